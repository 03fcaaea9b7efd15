// The bounded reader's overrun report and the stream hex dump.
#include "vx/fifo/reader.h"

#include <fmt/format.h>

namespace vesper::vx::cmd {

bool Reader::overrun(uint32_t count) {
  return fail("vesper::reader", fmt::format("Reader overrun: need {} bytes at offset {}, have {}",
                                            count, pos_, size_ - pos_));
}

std::string hex_dump(const uint8_t* data, uint32_t begin, uint32_t end, uint32_t mark) {
  std::string out;
  out.reserve((end - begin) * 3 + 2);
  for (uint32_t i = begin; i < end; ++i) {
    out += i == mark ? fmt::format("[{:02x}]", data[i]) : fmt::format(" {:02x}", data[i]);
  }
  return out;
}

}  // namespace vesper::vx::cmd

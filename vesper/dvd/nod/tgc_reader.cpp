// TGC images: a small console disc behind a header of its own. The disc is
// presented from the header's end, with its boot header and file table
// patched in memory so that their offsets point into that presentation.
#include <algorithm>
#include <cstring>

#include <fmt/format.h>

#include "dvd/nod/byte_order.h"
#include "dvd/nod/container.h"
#include "dvd/nod/nod_error.h"

namespace vesper::dvd::nod {
namespace {

// Presents the disc embedded in a TGC file as an image that starts at offset 0. The constructor
// checks the header, then builds patched in-memory copies of the boot header and file table. A
// read fetches file bytes from base_ onward and then lays those two copies over whatever part of
// the request they cover.
constexpr uint64_t kTgcHeader = 0x38;
constexpr uint64_t kBootSize = 0x440;
constexpr uint64_t kMaxFileTable = 16ull << 20;

class TgcReader final : public ContainerReader {
 public:
  explicit TgcReader(std::unique_ptr<ImageStream> s) : ContainerReader(std::move(s)) {
    const uint64_t file_size = stream().size();
    if (file_size < kTgcHeader) fail_format("TGC: header is truncated");
    uint8_t h[kTgcHeader];
    stream().read_exact(0, h, sizeof(h));
    base_ = load_be32(h + 0x08);
    const uint64_t fst = load_be32(h + 0x10);
    const uint64_t fst_size = load_be32(h + 0x14);
    const uint64_t fst_max = load_be32(h + 0x18);
    const uint64_t dol = load_be32(h + 0x1C);
    const uint64_t area = load_be32(h + 0x24);
    const uint64_t shift = load_be32(h + 0x34);
    // The tests run left to right: base_ must be known not to exceed file_size before the
    // subtraction, which would otherwise wrap.
    if (base_ < kTgcHeader || base_ > file_size || file_size - base_ < kBootSize) {
      fail_format(fmt::format("TGC: header size 0x{:X} leaves no disc in a 0x{:X}-byte file", base_, file_size));
    }
    size_ = file_size - base_;
    if (fst < base_ + kBootSize || fst_size < 12 || fst_size > kMaxFileTable || fst_size > file_size - fst) {
      fail_format(fmt::format("TGC: file table at 0x{:X} (0x{:X} bytes) is out of range", fst, fst_size));
    }
    if (dol != 0 && (dol < base_ || dol >= file_size)) fail_format(fmt::format("TGC: DOL offset 0x{:X} is out of range", dol));

    stream().read_exact(base_, boot_, kBootSize);
    // A DOL offset of 0 stays 0 instead of being moved. Otherwise a base_ of 0x8000 turns DOL
    // offset 0x9000 into 0x1000.
    store_be32(boot_ + 0x420, static_cast<uint32_t>(dol == 0 ? 0 : dol - base_));
    store_be32(boot_ + 0x424, static_cast<uint32_t>(fst - base_));
    store_be32(boot_ + 0x428, static_cast<uint32_t>(fst_size));
    store_be32(boot_ + 0x42C, static_cast<uint32_t>(fst_max));

    fst_offset_ = fst - base_;
    fst_.resize(fst_size);
    stream().read_exact(fst, fst_.data(), fst_.size());
    // The root entry's last word counts all entries, itself included, so the loop below starts at
    // 1.
    const uint64_t count = load_be32(fst_.data() + 8);
    if (count == 0 || count * 12 > fst_.size()) fail_format(fmt::format("TGC: file table entry count {} is out of range", count));
    // File offsets are virtual: real position = offset - shift + area,
    // which the presentation moves back by the header size.
    for (uint64_t i = 1; i < count; ++i) {
      uint8_t* e = fst_.data() + i * 12;
      // A first byte of 1 marks a directory, whose second word is a parent index and not a file
      // offset, so it must stay as it is.
      if (e[0] == 1) continue;
      // Signed arithmetic lets a negative result be caught below. With offset 0x5000, shift
      // 0x2000, area 0x10000 and base_ 0x8000, the entry moves to 0xB000.
      const int64_t moved = static_cast<int64_t>(load_be32(e + 4)) - static_cast<int64_t>(shift) +
                            static_cast<int64_t>(area) - static_cast<int64_t>(base_);
      if (moved < 0 || moved > 0xFFFFFFFF) {
        fail_format(fmt::format("TGC: file table entry {} moves to offset {}", i, moved));
      }
      store_be32(e + 4, static_cast<uint32_t>(moved));
    }
  }

  void read(uint64_t offset, std::span<uint8_t> out) override {
    stream().read_exact(base_ + offset, out.data(), out.size());
    overlay(offset, out, fst_offset_, fst_);
    overlay(offset, out, 0, std::span<const uint8_t>(boot_, kBootSize));
  }

 private:
  // Copies the intersection of the request and the patch, or nothing if they don't meet. A
  // 0x100-byte read at 0x400 against the 0x440-byte boot header gives begin 0x400 and end 0x440,
  // so 0x40 bytes are replaced.
  static void overlay(uint64_t offset, std::span<uint8_t> out, uint64_t at, std::span<const uint8_t> bytes) {
    const uint64_t begin = std::max(offset, at);
    const uint64_t end = std::min(offset + out.size(), at + bytes.size());
    if (begin < end) std::memcpy(out.data() + (begin - offset), bytes.data() + (begin - at), end - begin);
  }

  uint64_t base_ = 0;
  uint8_t boot_[kBootSize] = {};
  uint64_t fst_offset_ = 0;
  std::vector<uint8_t> fst_;
};

}  // namespace

std::unique_ptr<ContainerReader> make_tgc_reader(std::unique_ptr<ImageStream> stream) {
  return std::make_unique<TgcReader>(std::move(stream));
}

}  // namespace vesper::dvd::nod

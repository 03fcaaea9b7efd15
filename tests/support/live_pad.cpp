#include "support/live_pad.h"

#include <fstream>
#include <utility>

namespace test_support {

LivePad::LivePad(std::filesystem::path script) : path_(std::move(script)) {
  std::ofstream(path_, std::ios::binary | std::ios::trunc) << "# steps follow as the test sends them\n";
}

void LivePad::tap(const std::string& button) { send("+0 press " + button + "\n+2 release " + button + "\n"); }

void LivePad::send(const std::string& lines) {
  // One write of whole lines: the program reads only up to the last newline.
  std::ofstream out(path_, std::ios::binary | std::ios::app);
  out << lines;
  out.flush();
}

}  // namespace test_support

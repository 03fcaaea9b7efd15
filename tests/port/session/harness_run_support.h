// Helpers of the harness run tests: drive the tick input hook as the kit's
// pad read does, end a run as the frame pacer does, and read files back.
#pragma once

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "qstl/harness.h"
#include "qstl/session/tick_record.h"
#include "session/run_state.h"

namespace harness_test {

// Live pads of tick t as a fake pad source gives them: ports 0 and 1
// present with inputs derived from t, ports 2 and 3 absent.
inline void live_pads(std::uint32_t t, PadStatus* pads) {
  for (int i = 0; i < 4; ++i) {
    pads[i] = PadStatus{};
    if (i < 2) {
      pads[i].button = static_cast<std::uint16_t>(0x0100u * (t % 7) + static_cast<unsigned>(i));
      pads[i].stickX = static_cast<std::int8_t>(t * 3);
      pads[i].stickY = static_cast<std::int8_t>(-static_cast<int>(t % 100));
      pads[i].triggerL = static_cast<std::uint8_t>(t);
      pads[i].analogB = static_cast<std::uint8_t>(t * 5);
    } else {
      pads[i].err = -1;
    }
    pads[i].extra[0] = 0x5A;  // host buttons: never recorded
  }
}

// One pad read: live pads through the hook.
inline void pad_read(std::uint32_t t, PadStatus* pads) {
  live_pads(t, pads);
  qstl::harness::tick_input_hook(pads);
}

// A frame loop: pad reads until the frame pacer's end check holds (at most
// `limit` frames), then the end of the run. Returns the exit status.
inline int run_frames(std::uint32_t limit) {
  PadStatus pads[4];
  for (std::uint32_t frame = 0; frame < limit && !qstl::harness::run_should_end(); ++frame) {
    pad_read(frame, pads);
  }
  qstl::harness::finish_run();
  return qstl::harness::exit_code();
}

// The same ending the process as the frame pacer does.
[[noreturn]] inline void run_frames_and_exit(std::uint32_t limit) {
  qstl::harness::exit_now(run_frames(limit));
}

inline std::vector<std::uint8_t> read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

inline std::string read_text(const std::string& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void write_bytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline std::uint32_t le32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8 |
         static_cast<std::uint32_t>(b[at + 2]) << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

}  // namespace harness_test

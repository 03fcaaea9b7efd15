// The frame core and pass recorder brought up without a device: data
// areas are owned memory, passes are recorded on the CPU and the render
// worker runs their (empty) encoding. Log lines are collected.
#pragma once

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "gfx/frame/frame.h"
#include "gfx/pass/recorder.h"
#include "vesper/log.h"

namespace vesper::gfx::test {

inline std::mutex& log_mutex() {
  static std::mutex m;
  return m;
}
inline std::vector<std::string>& log_lines() {
  static std::vector<std::string> lines;
  return lines;
}
inline void collect(int32_t level, const char* module, const char* message, uint32_t length) {
  std::lock_guard lock(log_mutex());
  log_lines().push_back(fmt::format("[{}] [{}] {}", log_level_name(level), module,
                                    std::string_view(message, length)));
}
inline size_t count_lines(std::string_view text) {
  std::lock_guard lock(log_mutex());
  size_t n = 0;
  for (const std::string& line : log_lines()) n += line.find(text) != std::string::npos;
  return n;
}

class FrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    {
      std::lock_guard lock(log_mutex());
      log_lines().clear();
    }
    set_log_callback(collect);
    initialize();
  }
  void TearDown() override {
    if (detail::current_packet() != nullptr) {
      finish();
      end_frame({});
    }
    shutdown();
    set_log_callback(nullptr);
  }
  detail::FramePacket& packet() { return *detail::current_packet(); }
  detail::RenderPass& pass(size_t i) { return packet().passes[i]; }
};

// Runs a call with the log on standard error, where death tests look.
template <typename F>
void uncaptured(F&& call) {
  set_log_callback(nullptr);
  call();
}

}  // namespace vesper::gfx::test

// A decoding fixture: fresh emulated state and caches, the recording
// renderer installed with an open frame, and the log captured.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gfx/null/recording_renderer.h"
#include "gfx/renderer.h"
#include "gfx/texture/texture_lifetime.h"
#include "vesper/log.h"
#include "vx/copy_exec.h"
#include "vx/fifo/command_processor.h"
#include "vx/fifo/draw.h"
#include "vx/fifo/stream_builder.h"
#include "vx/state.h"

namespace vesper::vx::test {

struct LogLine {
  int32_t level;
  std::string module;
  std::string message;
};

inline std::vector<LogLine>* g_log_lines = nullptr;

inline void capture_log(int32_t level, const char* module, const char* message, uint32_t length) {
  if (g_log_lines != nullptr) g_log_lines->push_back({level, module, std::string(message, length)});
}

class DecodeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_state();
    cmd::reset_draw_state();
    clear_copy_cache();
    gfx::shutdown_texture_state();
    gfx::set_renderer(&renderer_);
    renderer_.set_target_size(640, 480);
    renderer_.begin_frame();
    g_log_lines = &log_;
    saved_level_ = log_level();
    set_log_level(kVesperLogDebug);
    set_log_callback(capture_log);
  }
  void TearDown() override {
    set_log_callback(nullptr);
    set_log_level(saved_level_);
    g_log_lines = nullptr;
    gfx::set_renderer(nullptr);
  }

  // Decodes the whole stream, run after run as the FIFO does; stops at the
  // first error.
  cmd::RunResult run(const cmd::StreamBuilder& stream) {
    cmd::RunResult total;
    uint32_t pos = 0;
    while (pos < stream.size()) {
      cmd::RunResult r = cmd::decode_commands(stream.data() + pos, stream.size() - pos);
      pos += r.consumed;
      total.draw_done |= r.draw_done;
      if (r.error) {
        total.error = r.error;
        break;
      }
      if (r.consumed == 0) break;
    }
    total.consumed = pos;
    return total;
  }
  // Expects a clean decode of every byte.
  void run_ok(const cmd::StreamBuilder& stream) {
    const cmd::RunResult r = run(stream);
    ASSERT_FALSE(r.error.has_value()) << r.error->message;
    ASSERT_EQ(r.consumed, stream.size());
  }
  bool logged(const std::string& message) const {
    for (const LogLine& line : log_) {
      if (line.message == message) return true;
    }
    return false;
  }

  gfx::null::RecordingRenderer renderer_;
  std::vector<LogLine> log_;
  int32_t saved_level_ = 0;
};

// Vertex format 0 with direct u8 positions (two components) and nothing
// else: 2-byte vertices.
inline void simple_format(cmd::StreamBuilder& s) {
  s.cp(CP_REG_VCD_LO_ID, VX_DIRECT << 9);  // position direct
  s.cp(CP_REG_VCD_HI_ID, 0);
  s.cp(CP_REG_VAT_A_ID, 0);  // POS_XY, U8
}

inline std::vector<uint8_t> vertices(uint32_t count, uint32_t size = 2) {
  std::vector<uint8_t> v(count * size);
  for (size_t i = 0; i < v.size(); ++i) v[i] = static_cast<uint8_t>(i);
  return v;
}

}  // namespace vesper::vx::test

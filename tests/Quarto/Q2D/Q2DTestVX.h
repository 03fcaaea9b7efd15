// File: tests/Quarto/Q2D/Q2DTestVX.h
//
// Runs 2D drawing code with its VX writes recorded into a buffer, then
// decodes the recording through the command processor into the emulated VX
// state, with the null renderer keeping the draws. Checks read the decoded
// state and draws, as the renderer would see them.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "gfx/null/recording_renderer.h"
#include "gfx/renderer.h"
#include "gfx/texture/texture_lifetime.h"
#include "vesper/vx/shadow.h"
#include "vx/fifo/fifo.h"
#include "vx/fifo/command_processor.h"
#include "vx/fifo/draw.h"
#include "vx/state.h"

namespace q2d_test {

class DecodedVX {
 public:
  // A fresh FIFO and VX interface; the initial state is decoded at once.
  DecodedVX() {
    vesper::vx::reset_state();
    vesper::vx::cmd::reset_draw_state();
    vesper::gfx::set_renderer(&mRenderer);
    mRenderer.set_target_size(640, 480);
    mRenderer.begin_frame();
    vesper::vx::fifo::init();
    vesper::vx::init(nullptr, 0);
    // Textures live in the tests' memory, not in the emulated main memory.
    vesper::vx::cmd::set_host_memory_guard([](std::uint64_t, std::uint64_t) { return true; });
    decodeWritten();
  }
  ~DecodedVX() {
    vesper::vx::cmd::set_host_memory_guard(nullptr);
    vesper::vx::fifo::clear_buffer();
    vesper::vx::fifo::end_frame();
    vesper::vx::fifo::shutdown();
    vesper::gfx::set_renderer(nullptr);
  }
  DecodedVX(const DecodedVX&) = delete;
  DecodedVX& operator=(const DecodedVX&) = delete;

  // Runs `body` and decodes what it wrote; false when the stream did not
  // decode cleanly.
  bool run(const std::function<void()>& body) {
    body();
    return decodeWritten();
  }
  const vesper::vx::VxState& state() const { return vesper::vx::state(); }
  std::vector<vesper::vx::cmd::DrawRecord> draws() const { return mRenderer.draws(); }
  const vesper::gfx::null::RecordingRenderer& renderer() const { return mRenderer; }

 private:
  bool decodeWritten() {
    vesper::vx::flush();
    const std::uint8_t* data = vesper::vx::fifo::buffer_data();
    const std::uint32_t size = vesper::vx::fifo::write_position();
    std::vector<std::uint8_t> bytes(data, data + size);
    vesper::vx::fifo::clear_buffer();
    std::uint32_t pos = 0;
    while (pos < size) {
      const auto r = vesper::vx::cmd::decode_commands(bytes.data() + pos, size - pos);
      if (r.error) {
        ADD_FAILURE() << r.error->message;
        return false;
      }
      if (r.consumed == 0) break;
      pos += r.consumed;
    }
    return true;
  }

  vesper::gfx::null::RecordingRenderer mRenderer;
};

}  // namespace q2d_test

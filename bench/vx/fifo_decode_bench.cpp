// Decode throughput of the command processor on a recorded synthetic
// frame of typical commands (matrix loads, TEV and texture state, texture
// objects, quads and triangle strips, a copy), into the null renderer; the
// same frame through the FIFO and its processor thread; and memcpy of the
// same bytes for comparison.
//
//   vx_fifo_bench [iterations]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "gfx/null/recording_renderer.h"
#include "gfx/renderer.h"
#include "vesper/log.h"
#include "vx/fifo/command_processor.h"
#include "vx/fifo/draw.h"
#include "vx/fifo/fifo.h"
#include "vx/fifo/stream_builder.h"
#include "vx/state.h"

namespace {

using namespace vesper::vx;
using Clock = std::chrono::steady_clock;

struct Frame {
  cmd::StreamBuilder stream;
  uint32_t draw_commands = 0;
};

uint32_t fbits(float f) {
  uint32_t b;
  std::memcpy(&b, &f, 4);
  return b;
}

// 600 objects: each loads its matrices, sets up to two TEV stages and a
// texture, then draws 24 quads or a 40-vertex strip of 20-byte vertices
// (position f32 XYZ, colour RGBA8, texture coordinate s16 ST).
Frame record_frame() {
  Frame f;
  cmd::StreamBuilder& s = f.stream;
  s.cp(CP_REG_VCD_LO_ID, VX_DIRECT << 9 | VX_DIRECT << 13);
  s.cp(CP_REG_VCD_HI_ID, VX_DIRECT);
  s.cp(CP_REG_VAT_A_ID, 1 | 4 << 1 | 1 << 13 | 5 << 14 | 1 << 21 | 3 << 22 | 8 << 25);
  s.bp(BP_REG_GEN_MODE_ID, 1 | 1 << 4 | 1 << 10);
  std::vector<uint8_t> quads(24 * 4 * 20), strip(40 * 20);
  for (size_t i = 0; i < quads.size(); ++i) quads[i] = static_cast<uint8_t>(i * 7);
  for (size_t i = 0; i < strip.size(); ++i) strip[i] = static_cast<uint8_t>(i * 3);
  for (uint32_t object = 0; object < 600; ++object) {
    s.xf(0x000, {fbits(1), 0, 0, fbits(object * 0.5f), 0, fbits(1), 0, 0, 0, 0, fbits(1),
                 fbits(-5)});
    s.xf(0x400, {fbits(1), 0, 0, 0, fbits(1), 0, 0, 0, fbits(1)});
    s.cp(CP_REG_MTXIDXA_ID, 0);
    if (object % 4 == 0) {
      // A material change every fourth object.
      s.bp(BP_REG_TEV_COLOR_ENV_ID, 0x08FAF + (object & 0x10));
      s.bp(BP_REG_TEV_ALPHA_ENV_ID, 0x08FF0);
      s.bp(BP_REG_TEV_ORDER_ID, 1 << 6 | 0 << 7);
      s.escape(VX_VESPER_LOAD_TEXOBJ).u8(0).u64(0x100000 + (object / 4) * 0x4000);
      s.u32(64).u32(64).u32(14).u32(0).u8(0).u32(object / 4 + 1).u32(1);
      s.bp(BP_REG_BLEND_MODE_ID, (object & 8) ? 0x4AC1 : 0x4AC0);
    }
    if (object % 3 == 0) {
      s.draw(VX_TRIANGLESTRIP, 40, strip.data(), strip.size());
    } else {
      s.draw(VX_QUADS, 96, quads.data(), quads.size());
    }
    ++f.draw_commands;
  }
  s.escape(VX_VESPER_SET_COPY_SRC).u32(0).u32(0).u32(320).u32(240);
  s.escape(VX_VESPER_SET_COPY_DST).u32(320).u32(240).u32(6).u8(0);
  s.escape(VX_VESPER_SET_COPY_ADDR).u64(0x800000);
  s.bp(BP_REG_COPY_EXECUTE_ID, 1 << 11);
  s.bp(BP_REG_DRAW_DONE_ID, 0);
  return f;
}

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  const int iterations = argc > 1 ? std::atoi(argv[1]) : 300;
  vesper::set_log_level(kVesperLogError);
  vesper::gfx::null::RecordingRenderer renderer;
  vesper::gfx::set_renderer(&renderer);
  const Frame frame = record_frame();
  const double mb = frame.stream.size() / 1e6;

  // Decode alone, as the processor's range step runs it.
  size_t records = 0;
  double decode_time = 0;
  for (int i = 0; i < iterations; ++i) {
    reset_state();
    cmd::reset_draw_state();
    renderer.begin_frame();
    const auto start = Clock::now();
    uint32_t pos = 0;
    while (pos < frame.stream.size()) {
      const cmd::RunResult r = cmd::decode_commands(frame.stream.data() + pos, frame.stream.size() - pos);
      if (r.error) {
        std::fprintf(stderr, "decode failed: %s\n", r.error->message.c_str());
        return 1;
      }
      pos += r.consumed;
    }
    decode_time += seconds_since(start);
    records = renderer.draws().size();
    renderer.end_frame();
  }

  // The same frame through the FIFO: written by this thread, decoded on
  // the processor thread, published synchronously.
  fifo::init();
  double fifo_time = 0;
  for (int i = 0; i < iterations; ++i) {
    renderer.begin_frame();
    const auto start = Clock::now();
    fifo::write(frame.stream.data(), frame.stream.size());
    fifo::publish();
    fifo_time += seconds_since(start);
    fifo::end_frame();
    renderer.end_frame();
  }
  fifo::shutdown();

  std::vector<uint8_t> target(frame.stream.size());
  volatile uint8_t sink = 0;
  const auto copy_start = Clock::now();
  for (int i = 0; i < iterations; ++i) {
    std::memcpy(target.data(), frame.stream.data(), frame.stream.size());
    sink = sink + target[static_cast<size_t>(i) % target.size()];
  }
  const double copy_time = seconds_since(copy_start);

  std::printf("frame: %.3f MB, %u draw commands, %zu draw records after merging\n", mb,
              frame.draw_commands, records);
  std::printf("decode:        %8.1f MB/s  %10.0f draws/s  (%.3f ms per frame)\n",
              mb * iterations / decode_time, frame.draw_commands * iterations / decode_time,
              1e3 * decode_time / iterations);
  std::printf("fifo publish:  %8.1f MB/s  %10.0f draws/s  (%.3f ms per frame)\n",
              mb * iterations / fifo_time, frame.draw_commands * iterations / fifo_time,
              1e3 * fifo_time / iterations);
  std::printf("memcpy:        %8.1f MB/s\n", mb * iterations / copy_time);
  vesper::gfx::set_renderer(nullptr);
  return 0;
}

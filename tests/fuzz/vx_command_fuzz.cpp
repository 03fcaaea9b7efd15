// Feeds arbitrary bytes to the command processor as one published stretch,
// run after run as the FIFO does, into the null renderer. A malformed
// stream must end in an error value, never in a read outside the input, a
// crash or a hang. Host addresses in the stream are only dereferenced
// inside one buffer owned here.
#include <cstdint>
#include <cstring>

#include "gfx/null/recording_renderer.h"
#include "gfx/renderer.h"
#include "gfx/texture/texture_lifetime.h"
#include "vesper/log.h"
#include "vx/copy_exec.h"
#include "vx/fifo/command_processor.h"
#include "vx/fifo/draw.h"
#include "vx/state.h"

namespace {

alignas(16) uint8_t g_host_memory[4096];

bool inside_host_memory(uint64_t address, uint64_t size) {
  const auto base = reinterpret_cast<uintptr_t>(g_host_memory);
  return address >= base && size <= sizeof g_host_memory &&
         address - base <= sizeof g_host_memory - size;
}

vesper::gfx::null::RecordingRenderer& recorder() {
  static auto* r = [] {
    auto* fresh = new vesper::gfx::null::RecordingRenderer;
    vesper::gfx::set_renderer(fresh);
    vesper::set_log_level(5);  // decoding logs heavily on noise
    vesper::vx::cmd::set_host_memory_guard(inside_host_memory);
    return fresh;
  }();
  return *r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto& renderer = recorder();
  vesper::vx::reset_state();
  vesper::vx::cmd::reset_draw_state();
  vesper::vx::clear_copy_cache();
  vesper::gfx::shutdown_texture_state();
  renderer.begin_frame();
  const auto total = static_cast<uint32_t>(size > 0xFFFFFFFFu ? 0xFFFFFFFFu : size);
  uint32_t pos = 0;
  while (pos < total) {
    const vesper::vx::cmd::RunResult run =
        vesper::vx::cmd::decode_commands(data + pos, total - pos);
    if (run.error || run.consumed == 0 || run.consumed > total - pos) break;
    pos += run.consumed;
  }
  renderer.end_frame();
  return 0;
}

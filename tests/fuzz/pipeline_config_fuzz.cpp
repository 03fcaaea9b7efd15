// VX pipeline keys as read back from the pipeline cache: a valid record
// patched byte by byte. A record that passes the row check must generate
// its WGSL without reaching a fatal error, and the check itself must never
// read outside the record or loop.
//
// Input: pairs of (u16 little-endian offset, u8 value) patched over a
// minimal valid record; offsets wrap at the record size.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "gfx/cache/pipeline_cache.h"
#include "gfx/pipeline/vx_config.h"
#include "gfx/shader/generate_shader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vesper::vx::PipelineConfig c = vesper::vx::default_pipeline_config();
  c.shader.numTevStages = 1;
  c.shader.vertexAttrs[9] = {1, 3, 4, 0, 0, 0, 0, 0};
  c.shader.vertexStride = 12;
  auto* bytes = reinterpret_cast<uint8_t*>(&c);
  for (size_t i = 0; i + 3 <= size; i += 3) {
    const size_t offset = (data[i] | size_t{data[i + 1]} << 8) % sizeof c;
    bytes[offset] = data[i + 2];
  }
  const uint64_t hash = vesper::gfx::pipeline_cache::config_hash(1, bytes, sizeof c);
  if (vesper::gfx::pipeline_cache::check_row(1, bytes, sizeof c, hash).empty()) {
    const std::string text = vesper::gfx::shader::generate_shader(c.shader, 0, -1);
    if (text.empty()) __builtin_trap();
  }
  return 0;
}

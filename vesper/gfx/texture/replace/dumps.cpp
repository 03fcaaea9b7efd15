// Texture dumps: a missing texture written as an RGBA8 DDS under the name
// its replacement must carry.
#include "gfx/texture/convert.h"
#include "gfx/texture/replace/registry_state.h"
#include "gfx/texture/texture_formats.h"
#include "vesper/vesper.h"
#include "vesper/webgpu/webgpu.h"
#include "vx/state.h"

namespace vesper::texture {
namespace {

// Texture addresses are used directly as host pointers, so the range must pass
// texture_memory_readable before anything is read through the result.
const uint8_t* host_bytes(uint64_t address) {
  return reinterpret_cast<const uint8_t*>(static_cast<uintptr_t>(address));
}

}  // namespace

bool dumps_enabled() { return vesper::config().dumpTextures; }

// Without a configured path the folder is relative to the working directory.
std::filesystem::path dump_folder() {
  const char* folder = vesper::config().configPath;
  return std::filesystem::path(folder != nullptr ? folder : "") / "texture_dumps";
}

// Decodes the base level only and gives up silently whenever something does not fit, so a texture
// that cannot be dumped has no further effect.
void dump_texture(const ReplacementKey& key, const gfx::TexObj& obj) {
  const uint32_t w = gfx::effective_width(obj), h = gfx::effective_height(obj);
  const uint32_t format = gfx::effective_format(obj);
  const uint64_t size = gfx::texture_data_size(format, w, h, 1);
  // The decode reads game memory: only a level that lies wholly in
  // readable memory is dumped.
  if (size == 0 || !gfx::texture_memory_readable(obj.image_address, size)) return;
  std::optional<gfx::ConvertedTexture> converted;
  if (gfx::is_color_indexed(format)) {
    // The bound on the 20 TLUT slots must be tested before the array is indexed.
    if (obj.tlut_name > 19) return;
    const gfx::TlutObj& tlut = vx::state().tluts[obj.tlut_name];
    const uint64_t palette = gfx::tlut_data_size(tlut.entry_count);
    // The palette is separate memory and needs its own check.
    if (tlut.address == 0 || !gfx::texture_memory_readable(tlut.address, palette)) return;
    converted = gfx::convert_indexed_to_rgba8(
        format, w, h, 1, {host_bytes(obj.image_address), size}, tlut.format, tlut.entry_count,
        {host_bytes(tlut.address), palette});
  } else {
    converted = gfx::convert_texture(format, w, h, 1, {host_bytes(obj.image_address), size});
  }
  // The file header will declare RGBA8 with one level, so another format or size would give a
  // corrupt file. A 64x32 texture must come to exactly 8192 bytes.
  if (!converted || converted->format != WGPUTextureFormat_RGBA8Unorm ||
      converted->data.size() != gfx::gpu_mip_chain_size(WGPUTextureFormat_RGBA8Unorm, w, h, 1)) {
    return;
  }
  write_dds_file(dump_folder() / replacement_file_name(key), w, h, converted->data.data(),
                 converted->data.size());
}

}  // namespace vesper::texture

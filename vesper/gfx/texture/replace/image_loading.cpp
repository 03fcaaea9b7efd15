// Replacement image loading on the texture workers.
#include "gfx/texture/replace/image_loading.h"

#include <cstring>
#include <system_error>

#include "gfx/texture/replace/png.h"
#include "gfx/texture/texture_formats.h"
#include "vesper/gpu/gpu.h"
#include "vesper/io/file_stream.h"
#include "vesper/log.h"
#include "vesper/webgpu/webgpu.h"

namespace vesper::texture {
namespace {

constexpr Module kLog{"vesper::texture"};

// Text form of a path for messages and name building, falling back to the native narrow string
// when the UTF-8 conversion throws.
std::string utf8(const std::filesystem::path& path) {
  try {
    return path_to_utf8(path);
  } catch (const std::exception&) {
    return path.string();
  }
}

bool has_png_extension(std::string_view name) {
  const size_t dot = name.rfind('.');
  return dot != std::string_view::npos && equals_ignore_case(name.substr(dot), ".png");
}

// Whatever is not named .png goes to the DDS reader, which rejects other content by its magic.
std::optional<ReplacementImage> decode_file(const std::filesystem::path& path) {
  if (has_png_extension(utf8(path.filename()))) return read_png_file(path);
  return read_dds_file(path);
}

std::optional<ReplacementImage> decode_bytes(std::string_view virtual_path,
                                             const std::vector<uint8_t>& bytes) {
  if (has_png_extension(virtual_path)) return decode_png(bytes.data(), bytes.size());
  return parse_dds_image(bytes.data(), bytes.size());
}

// Stem and extension of a virtual path: the extension starts at the last
// dot after the last slash.
std::pair<std::string, std::string> split_virtual(const std::string& path) {
  const size_t dot = path.rfind('.');
  const size_t slash = path.rfind('/');
  // A dot inside a folder name is no extension: "pack/v1.2/sky" stays whole with an empty
  // extension, while "pack/sky.dds" splits into "pack/sky" and ".dds".
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
    return {path, ""};
  }
  return {path.substr(0, dot), path.substr(dot)};
}

// The checks every decoded base image goes through; `name` for messages.
bool usable_base(const ReplacementImage& image, const std::string& name) {
  if (!format_usable(image.format)) {
    kLog.warn("texture_replacement: failed to load texture {} due to unsupported format: {}", name,
              image.format);
    return false;
  }
  return check_block_alignment(image.format, image.width, image.height, name);
}

// Appends separate mip levels to a single-level base. `next` gives the
// decoded mip of a level, or nothing to end probing silently.
template <typename Probe>
std::optional<ReplacementImage> add_mip_files(ReplacementImage base, Probe probe) {
  // A base that brings its own chain wins, and no separate mip files are looked for.
  if (base.mip_count >= 2) return base;
  std::vector<std::vector<uint8_t>> levels;
  const uint32_t full = gfx::full_mip_count(base.width, base.height);
  for (uint32_t l = 1; l < full; ++l) {
    std::string mip_name;
    // Two layers of optional: the outer one is empty when the level does not exist, the inner one
    // when it exists but could not be decoded. Only the second case is worth a warning.
    std::optional<std::optional<ReplacementImage>> decoded = probe(l, mip_name);
    if (!decoded) break;  // no such file
    if (!*decoded) {
      kLog.warn("texture_replacement: could not load mip {}", mip_name);
      break;
    }
    ReplacementImage& mip = **decoded;
    // Sides halve per level and stop at 1: for a 256x64 base, level 3 must be 32x8 and level 7
    // must be 2x1. A mismatch ends the loop but keeps the levels already gathered, so the chain
    // never has a gap.
    const uint32_t w = std::max(1u, base.width >> l), h = std::max(1u, base.height >> l);
    if (mip.format != base.format || mip.width != w || mip.height != h) {
      kLog.warn("texture_replacement: expected {}x{} for mip {}, got {}x{}", w, h, mip_name,
                mip.width, mip.height);
      break;
    }
    const uint64_t first = gfx::gpu_mip_chain_size(mip.format, w, h, 1);
    if (mip.pixels.size() < first) {
      kLog.warn("texture_replacement: could not slice first mip {}", mip_name);
      break;
    }
    // A mip file may carry a chain of its own; only its first level belongs here.
    mip.pixels.resize(first);
    levels.push_back(std::move(mip.pixels));
  }
  if (levels.empty()) return base;
  const uint32_t m = 1 + static_cast<uint32_t>(levels.size());
  const uint64_t chain = gfx::gpu_mip_chain_size(base.format, base.width, base.height, m);
  std::vector<uint8_t> pixels;
  pixels.reserve(chain);
  pixels.insert(pixels.end(), base.pixels.begin(), base.pixels.end());
  for (const auto& level : levels) pixels.insert(pixels.end(), level.begin(), level.end());
  // The upload relies on the buffer being exactly the declared chain. For RGBA8 at 4x4 with three
  // levels that is 64 + 16 + 4 = 84 bytes; another total drops the whole image.
  if (pixels.size() != chain) return std::nullopt;
  base.pixels = std::move(pixels);
  base.mip_count = m;
  return base;
}

}  // namespace

bool format_usable(uint32_t format) {
  const gpu::Capabilities caps = gpu::capabilities();
  // The BC codes are consecutive in the WebGPU enum, so one range covers them all; the ASTC test
  // below works alike.
  if (format >= WGPUTextureFormat_BC1RGBAUnorm && format <= WGPUTextureFormat_BC7RGBAUnormSrgb) {
    return caps.bc_compression;
  }
  if (format >= WGPUTextureFormat_ASTC4x4Unorm && format <= WGPUTextureFormat_ASTC12x12UnormSrgb) {
    return caps.astc_compression;
  }
  return true;
}

bool check_block_alignment(uint32_t format, uint32_t width, uint32_t height,
                           std::string_view name) {
  if (gfx::is_block_aligned(format, width, height)) return true;
  const gfx::FormatInfo info = gfx::format_info(format);
  kLog.warn(
      "texture_replacement: failed to load texture {} because {}x{} is not aligned to {}x{} "
      "texel blocks for format {}",
      name, width, height, info.block_width, info.block_height, format);
  return false;
}

// Loads the base file, then probes its siblings for further levels. The format and alignment
// checks come before the probing, so an unusable base costs no further file access.
std::optional<ReplacementImage> load_file_image(const LoadRequest& request) {
  const std::string name = utf8(request.file_path);
  std::optional<ReplacementImage> base = decode_file(request.file_path);
  if (!base) {
    kLog.warn("texture_replacement: failed to load texture {}", name);
    return std::nullopt;
  }
  if (!usable_base(*base, name)) return std::nullopt;
  const std::filesystem::path folder = request.file_path.parent_path();
  const std::string stem = utf8(request.file_path.stem());
  const std::string extension = utf8(request.file_path.extension());
  return add_mip_files(
      std::move(*base),
      [&](uint32_t l, std::string& mip_name) -> std::optional<std::optional<ReplacementImage>> {
        // For "sky.dds" level 1 is "sky_mip1.dds" in the same folder.
        const std::filesystem::path mip = folder / (stem + "_mip" + std::to_string(l) + extension);
        mip_name = utf8(mip);
        std::error_code ec;
        // The error_code overload makes a file system error count as a missing file instead of
        // throwing.
        if (!std::filesystem::is_regular_file(mip, ec)) return std::nullopt;
        return decode_file(mip);
      });
}

std::optional<ReplacementImage> load_virtual_image(const LoadRequest& request) {
  const std::string& name = request.virtual_path;
  std::vector<uint8_t> bytes;
  std::optional<ReplacementImage> base;
  // A failed read and a failed decode both leave base empty and share the warning below.
  if (invoke_virtual_read(request.read_state, request.read, request.user, name, bytes)) {
    base = decode_bytes(name, bytes);
  }
  if (!base) {
    kLog.warn("texture_replacement: failed to load texture {}", name);
    return std::nullopt;
  }
  if (!usable_base(*base, name)) return std::nullopt;
  // Named members, not a structured binding: clang 14 cannot capture one.
  const std::pair<std::string, std::string> parts = split_virtual(name);
  const std::string& stem = parts.first;
  const std::string& extension = parts.second;
  return add_mip_files(
      std::move(*base),
      [&](uint32_t l, std::string& mip_name) -> std::optional<std::optional<ReplacementImage>> {
        mip_name = stem + "_mip" + std::to_string(l) + extension;
        std::vector<uint8_t> mip_bytes;
        // The callback reports only success or failure, so a failed read is taken as the end of
        // the chain and passes without a warning.
        if (!invoke_virtual_read(request.read_state, request.read, request.user, mip_name,
                                 mip_bytes)) {
          return std::nullopt;
        }
        return decode_bytes(mip_name, mip_bytes);
      });
}

// Loads just the levels within kPreviewLimit; the bool is true when that already includes level 0.
// A file is read only in part, while a virtual source has to be fetched whole before its tail is
// cut out. Failures are not logged.
std::optional<std::pair<ReplacementImage, bool>> load_preview(const LoadRequest& request) {
  if (!is_dds_source(request)) return std::nullopt;
  if (request.kind == kKindFile) return read_dds_file_limited(request.file_path, kPreviewLimit);
  if (request.kind != kKindVirtual) return std::nullopt;
  std::vector<uint8_t> bytes;
  if (!invoke_virtual_read(request.read_state, request.read, request.user, request.virtual_path,
                           bytes)) {
    return std::nullopt;
  }
  return parse_dds_image_limited(bytes.data(), bytes.size(), kPreviewLimit);
}

// Runs the user's read callback, one call at a time per state, and reports success only if the
// state stayed open throughout. On false the content of out must not be used, since the callback
// may have filled it.
bool invoke_virtual_read(const std::shared_ptr<VirtualReadState>& state, VirtualReadFn read,
                         void* user, const std::string& path, std::vector<uint8_t>& out) {
  if (!state || read == nullptr) return false;
  {
    std::unique_lock lock(state->mutex);
    if (state->closed) return false;
    // The loop guards against spurious wakeups and against another reader taking the turn first;
    // closed is tested after each wait so that waiting readers leave on shutdown.
    while (state->busy == 1) {
      state->changed.wait(lock);
      if (state->closed) return false;
    }
    // The flag holds the turn while the mutex is free, so closed can be set during a slow
    // callback.
    state->busy = 1;
  }
  bool result = false;
  try {
    result = read(user, path.c_str(), out);
  } catch (...) {
    // An exception must stop here: if it escaped, busy would stay 1 and later readers would wait
    // forever.
    kLog.warn("texture_replacement: virtual read callback threw for {}", path);
    result = false;
  }
  bool closed = false;
  {
    std::lock_guard lock(state->mutex);
    // Read in the same locked section that gives up the turn, so a close during the callback
    // discards its result.
    closed = state->closed;
    state->busy = 0;
  }
  // Everyone waiting on changed is woken, as each waiter has to test closed and busy for itself.
  state->changed.notify_all();
  return result && !closed;
}

}  // namespace vesper::texture

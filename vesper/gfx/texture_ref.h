// File: gfx/texture_ref.h
//
// The handle of every GPU texture the renderer samples or renders into,
// shared by the texture caches, recorded frame commands and bind groups
// through an atomically counted pointer. The WebGPU objects are owned by
// the handle and released (attachment view, view, texture) with its last
// reference. Without a device (tests, runs on the null renderer) the
// WebGPU objects are null and the handle carries only its description.
// Any thread may hold a reference.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

struct WGPUTextureImpl;
struct WGPUTextureViewImpl;

namespace vesper::gfx {

struct ByteSpan;

// The VX format of a handle whose data needs no conversion.
inline constexpr uint32_t kNoVxFormat = 0xFFFFFFFF;

struct TextureSize {
  uint32_t width = 0, height = 0, depth_or_layers = 1;
};

struct Texture : std::enable_shared_from_this<Texture> {
  WGPUTextureImpl* texture = nullptr;
  WGPUTextureViewImpl* view = nullptr;             // sampling view, all mips
  WGPUTextureViewImpl* attachment_view = nullptr;  // render textures: the same view
  TextureSize size;
  uint32_t format = 0;  // WebGPU format code
  uint32_t mip_count = 1;
  uint32_t vx_format = kNoVxFormat;
  bool has_custom_mips = false;
  bool is_replacement = false;
  std::string label;
  uint64_t id = 0;  // unique per created handle, for logs and tests

  Texture() = default;
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;
  ~Texture();

  // Converts the data with the handle's own VX format, size and level
  // count and records the upload of every level into the texture again.
  // A span shorter than the levels need is refused with a warning.
  void write_texture(ByteSpan data);
};

using TextureRef = std::shared_ptr<Texture>;

}  // namespace vesper::gfx

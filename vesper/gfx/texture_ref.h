// File: gfx/texture_ref.h
//
// A texture the renderer owns, shared by the caches that refer to it
// (copy cache, copy registry, bound maps). Any thread may hold a reference.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace vesper::gfx {

struct Texture {
  uint64_t id = 0;          // unique per created texture
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t format = 0;      // console format (render textures) or copy format
  bool conversion = false;  // written by a copy-conversion pass
  std::string label;
  virtual ~Texture();
};

using TextureRef = std::shared_ptr<Texture>;

}  // namespace vesper::gfx

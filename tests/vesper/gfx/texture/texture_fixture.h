// The texture caches on the null renderer: every host range readable,
// caches, bindings and slots emptied before and after each test, and
// helpers that fill texture-object slots as the command processor does.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "gfx/null/recording_renderer.h"
#include "gfx/renderer.h"
#include "gfx/texture/texture_cache.h"
#include "gfx/texture/texture_cache_state.h"
#include "gfx/texture/texture_lifetime.h"
#include "vx/fifo/command_processor.h"
#include "vx/state.h"

namespace vesper::gfx::test {

inline bool any_range(uint64_t, uint64_t) { return true; }

inline uint64_t address_of(const void* p) { return reinterpret_cast<uintptr_t>(p); }

// A loaded texture object over `bytes`.
inline TexObj object(uint32_t id, uint32_t revision, const std::vector<uint8_t>& bytes,
                     uint32_t width, uint32_t height, uint32_t format) {
  TexObj obj{};
  obj.image0 = 0xFFFFFFFF;
  obj.image_address = address_of(bytes.data());
  obj.width = width;
  obj.height = height;
  obj.format = format;
  obj.id = id;
  obj.revision = revision;
  obj.flags = 2;
  return obj;
}

inline TlutObj tlut(uint32_t id, uint32_t revision, const std::vector<uint8_t>& entries,
                    uint32_t format) {
  TlutObj t{};
  t.address = address_of(entries.data());
  t.entry_count = static_cast<uint16_t>(entries.size() / 2);
  t.format = format;
  t.id = id;
  t.revision = revision;
  return t;
}

class TextureCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    shutdown_texture_state();
    vx::cmd::set_host_memory_guard(any_range);
    set_renderer(&renderer_);
    renderer_.begin_frame();
  }
  void TearDown() override {
    renderer_.end_frame();
    set_renderer(nullptr);
    vx::cmd::set_host_memory_guard(nullptr);
    shutdown_texture_state();
  }
  void end_frames(uint64_t count) {
    for (uint64_t i = 0; i < count; ++i) texture_end_frame();
  }
  TextureCaches& caches() { return texture_caches(); }

  null::RecordingRenderer renderer_;
};

}  // namespace vesper::gfx::test

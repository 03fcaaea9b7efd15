// Fuzz target: an enemy kind's texture file as its manager takes it (the
// treasure runners' and the Ruzoze kinds' alike; a header cut short,
// image or palette offsets past the file or before it, sizes and mip
// chains that overflow). A file the check accepts is put on
// a model's texture entry the way the kind's swap does, and everything a
// texture load reads through that entry (the whole image, the palette) is
// read from an exact copy of the input, so a read past it is caught.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "Game/Vodizo.h"
#include "Quarto/QKernel/QKRHeap.h"
#include "fuzz/game_input_heap.h"
#include "vesper/vx/texture_object.h"

namespace {

std::uint16_t be16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] << 8 | p[1]); }

std::int32_t be32s(const std::uint8_t* p) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
                                   static_cast<std::uint32_t>(p[2]) << 8 | p[3]);
}

std::uint32_t readAll(const std::uint8_t* at, std::uint64_t bytes) {
  std::uint32_t sum = 0;
  for (std::uint64_t i = 0; i < bytes; ++i) sum = sum * 31u + at[i];
  return sum;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fuzz_kit::InputHeap input_heap(4u << 20);
  if (size > (1u << 20)) return 0;
  const std::vector<std::uint8_t> file(data, data + size);
  if (!Game::VodizoBase::isSkinFile(file.data(), file.size())) return 0;
  // The model's entry and the loaded file both live in the kit's heap.
  auto* entry = static_cast<std::uint8_t*>(QKRHeap::allocFrom(32, 4, input_heap.heap()));
  auto* loaded = static_cast<std::uint8_t*>(QKRHeap::allocFrom(static_cast<std::uint32_t>(size), 32, input_heap.heap()));
  if (entry == nullptr || loaded == nullptr) return 0;
  for (size_t i = 0; i < size; ++i) loaded[i] = file[i];
  Game::VodizoBase::patchTextureEntry(entry, loaded);
  if (entry + be32s(entry + 28) != loaded + be32s(loaded + 28)) std::abort();
  if (entry + be32s(entry + 12) != loaded + be32s(loaded + 12)) std::abort();
  const std::uint8_t* h = file.data();
  const bool mipmap = h[16] == 1 && h[24] >= 2;
  std::uint64_t image = vesper::vx::get_tex_buffer_size(be16(h + 2), be16(h + 4), h[0] & 0xF, mipmap,
                                                        static_cast<std::uint8_t>(mipmap ? h[24] - 1 : 0));
  if (image < 32) image = 32;
  volatile std::uint32_t sink = readAll(h + be32s(h + 28), image);
  if (h[8] == 1) {
    const std::uint64_t palette = be16(h + 10) * 2ull < 32 ? 32 : be16(h + 10) * 2ull;
    sink = sink + readAll(h + be32s(h + 12), palette);
  }
  (void)sink;
  return 0;
}

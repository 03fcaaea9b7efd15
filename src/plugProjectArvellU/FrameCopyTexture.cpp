// A model's texture entry pointed at the frame-buffer copy.
#include "Game/FrameCopyTexture.h"

#include <cstdint>
#include <cstring>

namespace Game {

namespace {

std::uint32_t be32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
         static_cast<std::uint32_t>(p[2]) << 8 | p[3];
}

void putBe32(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v >> 24);
  p[1] = static_cast<std::uint8_t>(v >> 16);
  p[2] = static_cast<std::uint8_t>(v >> 8);
  p[3] = static_cast<std::uint8_t>(v);
}

constexpr int kPaletteOffset = 12;
constexpr int kImageOffset = 28;

}  // namespace

// The two offsets count from the address of the header that holds them, so moving the header means
// adding the distance between both places. With the copy at 0x2000, the entry at 0x1000 and an
// offset of 0x20, the new offset is 0x1020 and still leads to 0x2020.
bool pointTextureAtCopy(std::uint8_t* entry, const std::uint8_t* copy) {
  if (entry == nullptr || copy == nullptr) return false;
  const std::int64_t distance = static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(copy)) -
                                static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(entry));
  std::int64_t moved[2];
  const int fields[2] = {kPaletteOffset, kImageOffset};
  for (int i = 0; i < 2; ++i) {
    moved[i] = static_cast<std::int64_t>(static_cast<std::int32_t>(be32(copy + fields[i]))) + distance;
    // Both offsets are checked before anything is written, so a false return leaves the entry
    // untouched.
    if (moved[i] < INT32_MIN || moved[i] > INT32_MAX) return false;
  }
  std::memmove(entry, copy, 32);
  for (int i = 0; i < 2; ++i) putBe32(entry + fields[i], static_cast<std::uint32_t>(moved[i]));
  return true;
}

}  // namespace Game

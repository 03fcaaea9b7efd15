// File: Quarto/QUtility/QUTPalette.h
//
// One colour palette (a VX TLUT) for colour-indexed textures: its slot, entry
// format, entry count, transparency mode and data. The palette does not own
// its data. The thread that loads and draws; nothing is locked.
#pragma once

#include <cstdint>

#include "vesper/vx/texture_object.h"

class QUTPalette {
 public:
  QUTPalette() = default;

  // From a palette resource: byte 0 the entry format, byte 1 the
  // transparency mode, the u16 at 2 the entry count (read as stored), the
  // entries from offset 32. A null resource is fatal.
  void storeTLUT(std::uint8_t slot, const void* resource);
  // From separate values (the texture image header's).
  void storeTLUT(std::uint8_t slot, std::uint8_t format, std::uint8_t transparency,
                 std::uint16_t count, void* data);
  // Loads the palette under its slot; false (nothing loaded) for count 0.
  bool load();

  std::uint8_t getSlot() const { return mSlot; }
  std::uint8_t getFormat() const { return mFormat; }
  std::uint8_t getTransparency() const { return mTransparency; }
  std::uint16_t getCount() const { return mCount; }
  void* getData() const { return mData; }
  const VXTlutObj& getTlutObj() const { return mTlut; }

 private:
  VXTlutObj mTlut{};
  std::uint8_t mSlot = 0;
  std::uint8_t mFormat = 0;
  void* mData = nullptr;
  std::uint16_t mCount = 0;
  std::uint8_t mTransparency = 0;
};

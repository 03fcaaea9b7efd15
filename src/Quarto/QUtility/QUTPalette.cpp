// Palettes of colour-indexed textures.
#include "Quarto/QUtility/QUTPalette.h"

#include <cstring>

#include "qstl/fatal.h"

// Describes a colour palette to the graphics library and loads it into its slot on request. The
// resource form takes format, transparency and count from the first four bytes and the colours
// from byte 32.
void QUTPalette::storeTLUT(std::uint8_t slot, const void* resource) {
  if (resource == nullptr) OSPanic("src/Quarto/QUtility/QUTPalette", 35, "QUTTexture: TLUT is NULL\n");
  const auto* bytes = static_cast<const std::uint8_t*>(resource);
  std::uint16_t count;
  std::memcpy(&count, bytes + 2, 2);  // as stored
  storeTLUT(slot, bytes[0], bytes[1], count, const_cast<std::uint8_t*>(bytes) + 32);
}

void QUTPalette::storeTLUT(std::uint8_t slot, std::uint8_t format, std::uint8_t transparency,
                           std::uint16_t count, void* data) {
  mSlot = slot;
  mFormat = format;
  mTransparency = transparency;
  mCount = count;
  mData = data;
  vesper::vx::init_tlut_obj(&mTlut, data, format, count);
}

// An empty palette is not loaded, which the false result tells the caller.
bool QUTPalette::load() {
  if (mCount == 0) return false;
  vesper::vx::load_tlut(&mTlut, mSlot);
  return true;
}

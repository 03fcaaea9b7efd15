// File: Q2D/Q2DTexUtil.h
//
// What the 2D panes read of a texture object's image header (byte 1 the
// alpha flag, 6 and 7 the wrap modes, 8 the palette flag); texture,
// palette and font objects made on the current kit heap; colours as VX
// and the TEV registers take them.
#pragma once

#include <cstdint>

#include "Quarto/Q2D/Q2DTevBlock.h"
#include "Quarto/QKernel/QKRHeap.h"
#include "Quarto/QUtility/QUTPalette.h"
#include "Quarto/QUtility/QUTTexture.h"
#include "vesper/vx/copy.h"

class QUTFont;

namespace q2d {

// 0xRRGGBBAA as VX's colour record.
inline VXColor toVX(std::uint32_t c) {
  return VXColor{static_cast<std::uint8_t>(c >> 24), static_cast<std::uint8_t>(c >> 16),
                 static_cast<std::uint8_t>(c >> 8), static_cast<std::uint8_t>(c)};
}

// 0xRRGGBBAA as a TEV colour register's value.
inline Q2DRegisterColor toRegister(std::uint32_t c) {
  return Q2DRegisterColor{static_cast<std::int16_t>(c >> 24), static_cast<std::int16_t>(c >> 16 & 0xFF),
                          static_cast<std::int16_t>(c >> 8 & 0xFF), static_cast<std::int16_t>(c & 0xFF)};
}

// A font over a FONT resource found in a mounted volume (which gives its
// size); null for a null resource or when memory runs out.
QUTFont* newResFont(const void* resource);

inline bool hasImage(const QUTTexture* t) { return t != nullptr && t->getHeader() != nullptr; }
inline bool isIndexed(const QUTTexture* t) { return hasImage(t) && t->getHeader()[8] != 0; }
inline bool hasAlpha(const QUTTexture* t) { return hasImage(t) && t->getHeader()[1] != 0; }
inline std::uint8_t wrapS(const QUTTexture* t) { return hasImage(t) ? t->getHeader()[6] : 0; }

// A texture showing `image` under the palette slot; null when memory runs
// out.
inline QUTTexture* newTexture(const void* image, std::uint8_t slot) {
  auto* t = new (4) QUTTexture();
  if (t != nullptr && image != nullptr) t->storeImage(image, slot);
  return t;
}

inline QUTPalette* newPalette(std::uint8_t slot, const void* resource) {
  auto* p = new (4) QUTPalette();
  if (p != nullptr) p->storeTLUT(slot, resource);
  return p;
}

// Releases what the texture owns and frees it.
inline void deleteTexture(QUTTexture* t) {
  if (t == nullptr) return;
  t->releaseOwned();
  QKRDelete(t);
}

}  // namespace q2d

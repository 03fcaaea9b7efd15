// File: Quarto/QUtility/QUTTexture.h
//
// A texture image in the console's format (a 32-byte big-endian header, the
// image and optionally a palette) made into a bindable VX texture object,
// with a palette object for colour-indexed images. It can also own an
// image buffer and fill it from the rendered frame. The header is read in
// place (fields are swapped on reading; the resource is not converted).
// The owner calls `releaseOwned` when the texture goes away, or drops the
// heaps the texture and its palette live in. The thread
// that loads and draws; nothing is locked.
#pragma once

#include <cstdint>

#include "vesper/vx/texture_object.h"

class QKRHeap;
class QUTPalette;

class QUTTexture {
 public:
  static constexpr std::uint8_t kOwnsBuffer = 1 << 0;
  static constexpr std::uint8_t kOwnsPalette = 1 << 1;

  QUTTexture() = default;

  // A size that asks for no check: the caller vouches for the image.
  static constexpr std::uint32_t kUnchecked = 0xFFFFFFFF;

  // Sets up from an image header; nothing for a null header or a slot of
  // 16 or more. With `size` (bytes from the header on) given, a header
  // whose image or palette lies outside is refused (reported) and nothing
  // changes. A colour-indexed image's palette object, when the texture
  // has none of its own yet, is made in `heap` (null: the current kit
  // heap) and goes with that heap; without memory for it the texture is
  // left without an image (reported).
  void storeImage(const void* header, std::uint8_t paletteSlot, std::uint32_t size = kUnchecked,
                  QKRHeap* heap = nullptr);
  // An owned, empty image of that size and format.
  void createBuffer(std::uint16_t width, std::uint16_t height, std::uint8_t format);
  // The same in a kit heap (cleared; it goes with its heap): main memory,
  // so the drawing layer can read the image itself before a frame is
  // copied into it.
  void createBuffer(std::uint16_t width, std::uint16_t height, std::uint8_t format, QKRHeap* heap);
  // Sets up from a header with a palette owned by somebody else.
  void replaceImage(const void* header, QUTPalette* palette, std::uint8_t slot);
  void replaceImage(const void* header, QUTPalette* palette);
  // Uses `palette` (null: the owned one) for a colour-indexed image.
  void attachPalette(QUTPalette* palette);
  // Binds to texture map `map`, loading the palette first.
  void load(std::uint32_t map);
  // Copies a frame-buffer area into the owned image; nothing without one.
  void capture(int x, int y, std::uint32_t format, bool mipmap, bool clear);
  void releaseOwned();

  const VXTexObj& getTexObj() const { return mTexObj; }
  const std::uint8_t* getHeader() const { return mHeader; }
  const std::uint8_t* getImage() const { return mImage; }
  QUTPalette* getPalette() const { return mPalette; }
  QUTPalette* getOwnPalette() const { return mOwnPalette; }
  std::uint8_t getPaletteSlot() const { return mPaletteSlot; }
  std::uint8_t getFlags() const { return mFlags; }
  void setFlags(std::uint8_t flags) { mFlags = flags; }
  std::int16_t getMinLod() const { return mMinLod; }
  std::int16_t getMaxLod() const { return mMaxLod; }
  std::int16_t getLodBias() const { return mLodBias; }
  std::uint16_t getWidth() const;
  std::uint16_t getHeight() const;

 private:
  static void writeBufferHeader(std::uint8_t* h, std::uint16_t width, std::uint16_t height, std::uint8_t format);
  void copyHeaderFields();
  void initDirect();
  void initIndexed(std::uint8_t slot);
  void setUpLod();

  VXTexObj mTexObj{};
  const std::uint8_t* mHeader = nullptr;
  const std::uint8_t* mImage = nullptr;
  QUTPalette* mOwnPalette = nullptr;
  QUTPalette* mPalette = nullptr;
  std::uint8_t mWrapS = 0;
  std::uint8_t mWrapT = 0;
  std::uint8_t mMinFilter = 0;
  std::uint8_t mMagFilter = 0;
  std::int16_t mMinLod = 0;
  std::int16_t mMaxLod = 0;
  std::int16_t mLodBias = 0;
  std::uint8_t mPaletteSlot = 0;
  std::uint8_t mFlags = 0;
  std::uint8_t* mOwnBuffer = nullptr;
};

// File: Quarto/Q3D/Q3DTexture.h
//
// A model's texture table: the count and the 32-byte big-endian texture
// image headers inside the file image, which owns them. Made by the model
// loader, never freed on its own.
#pragma once

#include <cstdint>

class Q3DTexture {
 public:
  Q3DTexture(std::uint16_t count, const std::uint8_t* headers)
      : mCount(count), mHeaders(headers) {}
  virtual ~Q3DTexture();

  std::uint16_t getNum() const { return mCount; }
  // The header of texture `index`, null past the table.
  const std::uint8_t* getImage(std::uint32_t index) const {
    return index < mCount && mHeaders != nullptr ? mHeaders + 32u * index : nullptr;
  }

 private:
  std::uint16_t mCount;
  std::uint16_t mReserved = 0;
  const std::uint8_t* mHeaders;
};

// File: Quarto/QKernel/QKRMemArchive.h
//
// An archive held whole in main memory (decompressed at mount when the
// archive file is Yaz0 or Yay0); its files are served in place, compressed
// files as stored. Emulated console threads.
#pragma once

#include <cstdint>

#include "Quarto/QKernel/QKRArchive.h"

class QKRMemArchive : public QKRArchive {
 public:
  // Loads the disc file `entry` onto the archive heap (head for direction 1).
  QKRMemArchive(std::int32_t entry, int direction);
  // Over an image of `size` bytes in memory, not owned.
  QKRMemArchive(void* image, std::uint32_t size);
  ~QKRMemArchive() override;

  void releaseAll() override {}
  bool release(void* data) override { return detach(data); }
  std::uint32_t expandedSize(const void* data) override;
  void* fetchInto(void* buffer, std::uint32_t bufferSize, SEntry* entry,
                  std::uint32_t* sizeOut) override;
  void* fetch(SEntry* entry, std::uint32_t* sizeOut) override;

  // Copies (kind 0) or decompresses (kinds 1 and 2, through the
  // decompressor thread when it runs) at most bufferSize bytes; returns the
  // count, 0 for a malformed stream.
  static std::uint32_t copyFromImage(const std::uint8_t* source, std::uint32_t length,
                                     void* buffer, std::uint32_t bufferSize, std::uint32_t kind);

  std::uint32_t getCompression() const { return mCompression; }

 private:
  bool setUp(std::uint8_t* image, std::uint32_t size);
  // The data of an entry inside the image; null when it lies outside.
  std::uint8_t* dataOf(const SEntry* entry) const;

  std::uint32_t mCompression = 0;
  [[maybe_unused]] int mDirection = 1;
  std::uint8_t* mImage = nullptr;
  std::uint32_t mImageSize = 0;
  std::uint8_t* mDataBase = nullptr;
  bool mOwnsImage = false;
};

// File: Quarto/QKernel/QKRCompArchive.h
//
// An archive split three ways by its files' flags: a main-memory part kept
// with the tables, an ARAM part copied into one ARAM block at mount, and
// files read from the disc when asked for. Emulated console threads.
#pragma once

#include <cstdint>

#include "Quarto/QKernel/QKRArchive.h"

class QKRAramBlock;
class QKRDvdFile;

class QKRCompArchive : public QKRArchive {
 public:
  QKRCompArchive(std::int32_t entry, int direction);
  ~QKRCompArchive() override;

  void releaseAll() override;
  bool release(void* data) override;
  std::uint32_t expandedSize(const void* data) override;
  void* fetchInto(void* buffer, std::uint32_t bufferSize, SEntry* entry,
                  std::uint32_t* sizeOut) override;
  void* fetch(SEntry* entry, std::uint32_t* sizeOut) override;

  QKRAramBlock* getAramBlock() const { return mAramBlock; }

 private:
  bool open(std::int32_t entry);
  // The ARAM address of an entry of the ARAM part; false when it lies
  // outside the part.
  bool aramAddressOf(const SEntry* entry, std::uint32_t* address) const;

  std::uint32_t mCompression = 0;
  int mDirection = 1;
  std::uint8_t* mMainBase = nullptr;
  QKRAramBlock* mAramBlock = nullptr;
  std::uint32_t mDiscBase = 0;
  QKRDvdFile* mFile = nullptr;
};

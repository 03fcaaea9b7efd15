// File: Quarto/QKernel/QKRAramArchive.h
//
// An archive whose tables stay in main memory while its whole data area is
// copied into one ARAM block at mount; files are copied back (and
// decompressed) when first asked for. Emulated console threads.
#pragma once

#include <cstdint>

#include "Quarto/QKernel/QKRArchive.h"

class QKRAramBlock;
class QKRDvdFile;

class QKRAramArchive : public QKRArchive {
 public:
  QKRAramArchive(std::int32_t entry, int direction);
  ~QKRAramArchive() override;

  std::uint32_t expandedSize(const void* data) override;
  void* fetchInto(void* buffer, std::uint32_t bufferSize, SEntry* entry,
                  std::uint32_t* sizeOut) override;
  void* fetch(SEntry* entry, std::uint32_t* sizeOut) override;

  // A file of `size` stored bytes at an ARAM address, onto `heap`
  // (decompressed for kinds 1 and 2): the byte count, 0 on failure. A
  // misaligned address (only a malformed archive gives one) is refused.
  static std::uint32_t fetchFromAram(std::uint32_t address, std::uint32_t size, QKRHeap* heap,
                                     std::uint32_t kind, void** dataOut);
  static std::uint32_t fetchFromAramInto(std::uint32_t address, std::uint32_t size, void* buffer,
                                         std::uint32_t bufferSize, std::uint32_t kind);

  QKRAramBlock* getAramBlock() const { return mAramBlock; }

 private:
  bool open(std::int32_t entry);

  std::uint32_t mCompression = 0;
  int mDirection = 1;
  QKRAramBlock* mAramBlock = nullptr;
  QKRDvdFile* mFile = nullptr;
};

// File: Quarto/QKernel/QKRDvdArchive.h
//
// An archive whose tables are in main memory and whose files are read from
// the disc (and decompressed) when first asked for. A Yaz0 archive file is
// decompressed from its start on every read. Emulated console threads.
#pragma once

#include <cstdint>

#include "Quarto/QKernel/QKRArchive.h"

class QKRDvdFile;

class QKRDvdArchive : public QKRArchive {
 public:
  QKRDvdArchive(std::int32_t entry, int direction);
  ~QKRDvdArchive() override;

  std::uint32_t expandedSize(const void* data) override;
  void* fetchInto(void* buffer, std::uint32_t bufferSize, SEntry* entry,
                  std::uint32_t* sizeOut) override;
  void* fetch(SEntry* entry, std::uint32_t* sizeOut) override;

  // Loads `size` stored bytes at `fileOffset` of an archive file of kind
  // `archiveKind` onto `heap` (decompressed for a compressed entry of a
  // plain file); returns the byte count (0 on failure) and the data.
  static std::uint32_t fetchFromDisc(QKRDvdFile* file, std::uint32_t archiveKind, int direction,
                                     std::uint32_t fileOffset, std::uint32_t size, QKRHeap* heap,
                                     std::uint32_t entryKind, void** dataOut);
  // The same into a caller's buffer of `bufferSize` bytes (rounded down to
  // 32): the byte count, or for a compressed file of a plain archive file
  // its whole expanded size, also when the buffer held only its start.
  static std::uint32_t fetchFromDiscInto(QKRDvdFile* file, std::uint32_t archiveKind,
                                         std::uint32_t fileOffset, std::uint32_t size,
                                         void* buffer, std::uint32_t bufferSize,
                                         std::uint32_t entryKind);

  std::uint32_t getCompression() const { return mCompression; }

  // The bytes of a loaded entry that a read into a buffer copies: the
  // cached expanded size of a Yaz0 file when there is one, else its data
  // size; never more than a file of a compressed archive file was loaded
  // with.
  static std::uint32_t loadedSize(const SEntry* entry, std::uint32_t archiveKind,
                                  std::uint32_t cached);

 private:
  bool open(std::int32_t entry);

  std::uint32_t mCompression = 0;
  int mDirection = 1;
  std::uint32_t mDiscBase = 0;
  QKRDvdFile* mFile = nullptr;
};

// File: Quarto/QKernel/QKRDvdFile.h
//
// QKRFile, the kit's abstract file, and QKRDvdFile, a file of the game disc
// whose reads block the calling emulated thread (other emulated threads run
// meanwhile) and admit one reader at a time. Emulated console threads.
#pragma once

#include <cstdint>

#include "Quarto/QKernel/QKRHeap.h"
#include "Quarto/support/QSUPtrList.h"
#include "qstl/os/sync.h"
#include "vesper/dvd/dvd.h"

class QSUFileInputStream;

class QKRFile : public QKRDisposer {
 public:
  QKRFile() = default;
  ~QKRFile() override;

  virtual bool open(const char* path) = 0;
  virtual void close() = 0;
  // Bytes read, or negative (-6 cancelled, -1 any other failure).
  virtual std::int32_t read(void* buffer, std::int32_t length, std::int32_t offset) = 0;
  virtual std::int32_t write(const void* buffer, std::int32_t length, std::int32_t offset) = 0;
  virtual std::int32_t fileSize() const = 0;

  // Repeats the read, one retrace apart, until it returns exactly `length`;
  // gives up (returning the last result) after kReadRetries attempts.
  std::int32_t readFully(void* buffer, std::int32_t length, std::int32_t offset);
  bool isOpen() const { return mIsOpen; }

  static constexpr int kReadRetries = 8;

 protected:
  bool mIsOpen = false;
};

class QKRDvdFile : public QKRFile {
 public:
  QKRDvdFile();
  explicit QKRDvdFile(const char* path);
  explicit QKRDvdFile(std::int32_t entry);
  ~QKRDvdFile() override;

  bool open(const char* path) override;
  virtual bool openEntry(std::int32_t entry);
  // Ends the program when the disc refuses to close the file.
  void close() override;
  // -1 while another thread reads this file.
  std::int32_t read(void* buffer, std::int32_t length, std::int32_t offset) override;
  std::int32_t write(const void*, std::int32_t, std::int32_t) override { return -1; }
  std::int32_t fileSize() const override { return static_cast<std::int32_t>(mFileInfo.length); }

  std::int32_t getEntry() const { return mEntry; }
  vesper::dvd::FileInfo* getFileInfo() { return &mFileInfo; }

  // Every open disc file.
  static QSUPtrList& getOpenList();

  // ARAM loading (the ARAM stream's bookkeeping).
  qstl::os::Mutex mAramLock;
  void* mAramBlock = nullptr;
  qstl::os::Thread* mAramThread = nullptr;
  QSUFileInputStream* mAramStream = nullptr;  // read by the load's copy

 private:
  void initiate();

  qstl::os::Mutex mReadLock;
  vesper::dvd::FileInfo mFileInfo{};
  std::int32_t mEntry = -1;
  QSUPtrLink mOpenLink;
  qstl::os::Thread* mReadingThread = nullptr;
};

// Loads disc files into main memory, decompressing on the way.
class QKRDvdRipper {
 public:
  // Expand switch: 1 decompresses a compressed file, 0 and 2 read as stored.
  // Direction 1 allocates at the head of the heap (32-aligned), anything
  // else at its tail. A maximum size of 0 means none. With expansion the
  // offset counts decompressed bytes. Null on failure, after freeing what
  // the call allocated.
  static void* loadToMainRam(const char* path, void* buffer, int expandSwitch,
                             std::uint32_t maxSize, QKRHeap* heap, int direction,
                             std::uint32_t offset, std::uint32_t* kindOut, std::uint32_t* sizeOut);
  static void* loadEntryToMainRam(std::int32_t entry, void* buffer, int expandSwitch,
                                  std::uint32_t maxSize, QKRHeap* heap, int direction,
                                  std::uint32_t offset, std::uint32_t* kindOut,
                                  std::uint32_t* sizeOut);
  static void* loadFileToMainRam(QKRDvdFile* file, void* buffer, int expandSwitch,
                                 std::uint32_t maxSize, QKRHeap* heap, int direction,
                                 std::uint32_t offset, std::uint32_t* kindOut,
                                 std::uint32_t* sizeOut);
  // Streams a Yaz0 file from the disc into `destination`, dropping the first
  // `outputOffset` decompressed bytes and writing at most maxOutput. 0, or
  // -1 for a failed read or a malformed stream.
  static int unpackFromDisc(QKRDvdFile* file, std::uint8_t* destination, std::uint32_t fileSize,
                            std::uint32_t maxOutput, std::uint32_t outputOffset,
                            std::uint32_t fileOffset, std::uint32_t* sizeOut);
  // One read with the retries of the ripper: -1 when cancelled or when the
  // disc keeps failing.
  static std::int32_t readWithRetry(QKRDvdFile* file, void* buffer, std::uint32_t length,
                                    std::uint32_t offset);
};

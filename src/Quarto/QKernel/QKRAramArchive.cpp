// Archives whose data area lives in ARAM.
#include "Quarto/QKernel/QKRAramArchive.h"

#include <cstring>
#include <new>

#include "Quarto/QKernel/QKRAram.h"
#include "Quarto/QKernel/QKRAramStream.h"
#include "Quarto/QKernel/QKRDecomp.h"
#include "Quarto/QKernel/QKRDvdFile.h"

namespace {

// Rounds up to a multiple of 32, so 33 gives 64.
std::uint32_t aramArcRound32(std::uint32_t n) { return (n + 31u) & ~31u; }

}  // namespace

// A failed mount is shown by mMountMode being kMountFailed, which the owner has to check after
// construction.
QKRAramArchive::QKRAramArchive(std::int32_t entry, int direction)
    : QKRArchive(static_cast<std::uint32_t>(entry), kMountAram), mDirection(direction) {
  if (open(entry)) {
    completeMount();
  } else {
    mMountMode = kMountFailed;
  }
}

// Also cleans up after a failed open, which leaves the file object for this destructor. The tables
// are dropped before the info block they were set up from.
QKRAramArchive::~QKRAramArchive() {
  releaseAll();
  freeTables();
  if (mInfo != nullptr) QKRHeap::free(mInfo, nullptr);
  QKRDelete(mAramBlock);
  QKRDelete(mFile);
}

// Reads the header, loads the info block to main RAM and builds the tables from it, then sends the
// data area to ARAM. The order matters, because each step uses sizes found by the one before.
bool QKRAramArchive::open(std::int32_t entry) {
  QKRHeap* system = QKRHeap::getSystemHeap();
  mFile = new (system, mDirection == 1 ? 4 : -4) QKRDvdFile(entry);
  if (mFile == nullptr || !mFile->isOpen()) return false;
  std::uint32_t kind = 0;
  bool ok = readHeader(mFile, -32, &kind);
  mCompression = kind;
  if (!ok) return false;

  const int alignment = mDirection == 1 ? 32 : -32;
  auto* info = static_cast<std::uint8_t*>(QKRHeap::allocFrom(aramArcRound32(mInfoSize), alignment, mHeap));
  if (info == nullptr) return false;
  std::uint32_t got = 0;
  // Fewer bytes than mInfoSize count as failure, since the tables would be built from memory that
  // was never filled.
  if (QKRDvdRipper::loadFileToMainRam(mFile, info, 1, mInfoSize, mHeap, mDirection, mHeaderSize,
                                      nullptr, &got) == nullptr ||
      got < mInfoSize || !setUpTables(info)) {
    QKRHeap::free(info, nullptr);
    return false;
  }
  if (!makeExpandedSizeTable(false)) {
    freeTables();
    QKRHeap::free(info, nullptr);
    mInfo = nullptr;
    return false;
  }
  // The load is bounded by the end of the data area, so nothing after it
  // reaches past the block.
  const std::uint32_t size = aramArcRound32(mDataSize);
  QKRAramHeap* aram = QKRAram::getAramHeap();
  mAramBlock = aram != nullptr ? aram->alloc(size, mDirection != 1) : nullptr;
  ok = mAramBlock != nullptr;
  // An archive with an empty data area is mounted without any load.
  if (ok && size != 0) {
    // The last two offsets are the start and end within the file: a 32-byte header, 256 bytes of
    // info and 1000 of data give 288 and 1288.
    ok = QKRDvdAramLoader::loadFileToAram(mFile, mAramBlock->getAddress(), 1,
                                          mHeaderSize + mInfoSize,
                                          mHeaderSize + mInfoSize + mDataSize, nullptr) != nullptr;
  }
  if (!ok) {
    freeTables();
    QKRHeap::free(info, nullptr);
    // The info block has just been freed, so the pointer is cleared to stop the destructor from
    // freeing it again.
    mInfo = nullptr;
    return false;
  }
  return true;
}

// Allocates a buffer from heap and fills it with one file, expanded if kind is not 0. The caller
// owns *dataOut; a result of 0 means failure.
std::uint32_t QKRAramArchive::fetchFromAram(std::uint32_t address, std::uint32_t size,
                                            QKRHeap* heap, std::uint32_t kind, void** dataOut) {
  *dataOut = nullptr;
  if ((address & 31u) != 0) return 0;
  const std::uint32_t rounded = aramArcRound32(size);
  if (kind == 0) {
    auto* buffer = static_cast<std::uint8_t*>(QKRHeap::allocFrom(rounded, 32, heap));
    if (buffer == nullptr) return 0;
    QKRAram::copyFromAram(address, buffer, rounded, 0, rounded, heap, -1, nullptr);
    *dataOut = buffer;
    // The copy is rounded but the true size is reported: a 50-byte file fills a 64-byte buffer and
    // returns 50.
    return size;
  }
  alignas(32) std::uint8_t head[32] = {};
  // The expanded size stands in the stream's header, so that is read first in order to size the
  // buffer.
  QKRAram::copyFromAram(address, head, 32, 0, 0, heap, -1, nullptr);
  const std::uint32_t expanded = aramArcRound32(QKRDecomp::getExpandedSize(head, 32));
  auto* buffer = static_cast<std::uint8_t*>(QKRHeap::allocFrom(expanded, 32, heap));
  if (buffer == nullptr) return 0;
  std::uint32_t count = 0;
  if (QKRAram::copyFromAram(address, buffer, rounded, 1, expanded, heap, -1, &count) == nullptr) {
    QKRHeap::free(buffer, nullptr);
    return 0;
  }
  *dataOut = buffer;
  return count;
}

// Variant for a caller's buffer: output is limited to bufferSize and nothing is allocated for the
// result. It returns the number of bytes written, 0 on failure.
std::uint32_t QKRAramArchive::fetchFromAramInto(std::uint32_t address, std::uint32_t size,
                                                void* buffer, std::uint32_t bufferSize,
                                                std::uint32_t kind) {
  if ((address & 31u) != 0 || bufferSize == 0) return 0;
  const std::uint32_t length = aramArcRound32(size);
  std::uint32_t count = 0;
  auto* out = static_cast<std::uint8_t*>(buffer);
  if (kind != 0) {
    QKRAram::copyFromAram(address, out, length, 1, bufferSize, nullptr, -1, &count);
    return count;
  }
  const std::uint32_t n = length < bufferSize ? length : bufferSize;
  QKRAram::copyFromAram(address, out, n, 0, 0, nullptr, -1, &count);
  return count;
}

// Returns a file's data, loading it on first use. The pointer is kept in the entry, so later calls
// give the same memory and it stays with the archive.
void* QKRAramArchive::fetch(SEntry* entry, std::uint32_t* sizeOut) {
  if (((entry->flags_and_name >> 24) & 0x02) != 0) return nullptr;
  const std::uint32_t kind = compressionOf(entry);
  if (entry->data_address != 0) {
    if (sizeOut != nullptr) *sizeOut = kind == 2 ? expandedSizeOf(entry) : entry->data_size;
    return reinterpret_cast<void*>(entry->data_address);
  }
  // Summed in 64 bits, so a large offset plus size cannot wrap and pass the check.
  if (std::uint64_t{entry->data_offset} + entry->data_size > mDataSize) return nullptr;
  void* data = nullptr;
  const std::uint32_t size = fetchFromAram(mAramBlock->getAddress() + entry->data_offset,
                                           entry->data_size, mHeap, kind, &data);
  if (size == 0 || data == nullptr) return nullptr;
  entry->data_address = reinterpret_cast<std::uintptr_t>(data);
  // Stored so that later calls, which skip the load, can still report the expanded size.
  if (kind == 2) setExpandedSizeOf(entry, size);
  if (sizeOut != nullptr) *sizeOut = size;
  return data;
}

// Copies a file into the caller's buffer without keeping it in the entry. The buffer is returned
// even if nothing could be read, so *sizeOut being 0 is the sign of failure.
void* QKRAramArchive::fetchInto(void* buffer, std::uint32_t bufferSize, SEntry* entry,
                                std::uint32_t* sizeOut) {
  std::uint32_t n = 0;
  if (((entry->flags_and_name >> 24) & 0x02) == 0) {
    const std::uint32_t kind = compressionOf(entry);
    std::uint32_t size = entry->data_size;
    if (entry->data_address != 0) {
      if (kind == 2 && expandedSizeOf(entry) != 0) size = expandedSizeOf(entry);
      n = size < bufferSize ? size : bufferSize;
      std::memcpy(buffer, reinterpret_cast<const void*>(entry->data_address), n);
    } else if (std::uint64_t{entry->data_offset} + entry->data_size <= mDataSize) {
      n = size < bufferSize ? size : bufferSize;
      // A packed stream is passed with its full size, as cutting it to the buffer's size would cut
      // the input, not the output. The buffer size is rounded down to whole 32-byte units: 100
      // becomes 96.
      n = fetchFromAramInto(mAramBlock->getAddress() + entry->data_offset, kind != 0 ? size : n,
                            buffer, bufferSize & ~31u, kind);
    }
  }
  if (sizeOut != nullptr) *sizeOut = n;
  return buffer;
}

// Finds the expanded size without loading the file: from the entry, from the cached table, or else
// from the stream's header in ARAM. Data that matches no entry gives 0xFFFFFFFF.
std::uint32_t QKRAramArchive::expandedSize(const void* data) {
  if (mExpandedSizes == nullptr) return static_cast<std::uint32_t>(dataSize(data));
  SEntry* entry = findEntryByData(data);
  if (entry == nullptr) return 0xFFFF'FFFF;
  if (compressionOf(entry) == 0) return entry->data_size;
  // A cached 0 means the size is not known yet.
  if (const std::uint32_t cached = expandedSizeOf(entry)) return cached;
  const std::uint32_t address = mAramBlock->getAddress() + entry->data_offset;
  if ((address & 31u) != 0) return 0;
  alignas(32) std::uint8_t head[32] = {};
  QKRAram::copyFromAram(address, head, 32, 0, 0, mHeap, -1, nullptr);
  const std::uint32_t expanded = QKRDecomp::getExpandedSize(head, 32);
  setExpandedSizeOf(entry, expanded);
  return expanded;
}

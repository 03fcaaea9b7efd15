// Archives read from the disc file by file.
#include "Quarto/QKernel/QKRDvdArchive.h"

#include <cstring>
#include <new>

#include "Quarto/QKernel/QKRDecomp.h"
#include "Quarto/QKernel/QKRDvdFile.h"
#include "qstl/fatal.h"

namespace {

// Reads the 32-byte header of a compressed file on the disc into `head`;
// false when the disc cannot give it.
bool readCompressedHead(QKRDvdFile* file, std::uint32_t fileOffset, std::uint8_t (&head)[32]) {
  // The switch 2 makes the ripper hand over the bytes as stored. With 1 it would unpack them, and
  // the header that holds the unpacked size would never reach `head`.
  return QKRDvdRipper::loadFileToMainRam(file, head, 2, 32, nullptr, 1, fileOffset, nullptr,
                                         nullptr) != nullptr;
}

}  // namespace

// A failed mount still leaves a constructed object, marked kMountFailed, so the mount mode has to
// be checked before files are fetched. completeMount runs only once open has set up the tables and
// mDiscBase.
QKRDvdArchive::QKRDvdArchive(std::int32_t entry, int direction)
    : QKRArchive(static_cast<std::uint32_t>(entry), kMountDvd), mDirection(direction) {
  if (open(entry)) {
    completeMount();
  } else {
    mMountMode = kMountFailed;
  }
}

QKRDvdArchive::~QKRDvdArchive() {
  releaseAll();
  freeTables();
  if (mInfo != nullptr) QKRHeap::free(mInfo, nullptr);
  QKRDelete(mFile);
}

bool QKRDvdArchive::open(std::int32_t entry) {
  mFile = new (QKRHeap::getSystemHeap(), 0) QKRDvdFile(entry);
  if (mFile == nullptr || !mFile->isOpen()) return false;
  std::uint32_t kind = 0;
  // The kind found here is kept even when the header is refused. It later decides whether offsets
  // count stored bytes or unpacked ones.
  const bool ok = readHeader(mFile, 32, &kind);
  mCompression = kind;
  if (!ok) return false;
  // Direction 1 asks for alignment 32, any other value for -32. In an expandable heap the sign
  // picks the end of the heap: positive takes from the front, negative from the tail.
  auto* info = static_cast<std::uint8_t*>(
      QKRHeap::allocFrom(mInfoSize, mDirection == 1 ? 32 : -32, mHeap));
  if (info == nullptr) return false;
  std::uint32_t got = 0;
  // A short load counts as a failure too, because setUpTables works on the block as if all
  // mInfoSize bytes were there.
  if (QKRDvdRipper::loadFileToMainRam(mFile, info, 1, mInfoSize, mHeap, mDirection, mHeaderSize,
                                      nullptr, &got) == nullptr ||
      got < mInfoSize || !setUpTables(info)) {
    QKRHeap::free(info, mHeap);
    return false;
  }
  if (!makeExpandedSizeTable(false)) {
    freeTables();
    QKRHeap::free(info, mHeap);
    // The destructor frees mInfo when it is not null, so the pointer to the block just freed must
    // not stay behind.
    mInfo = nullptr;
    return false;
  }
  // The data_offset of an entry counts from here. With a 0x20 byte header and 0x1E0 bytes of info
  // the base is 0x200, and an entry at 0x40 is loaded from 0x240.
  mDiscBase = mHeaderSize + mInfoSize;
  return true;
}

std::uint32_t QKRDvdArchive::fetchFromDisc(QKRDvdFile* file, std::uint32_t archiveKind,
                                           int direction, std::uint32_t fileOffset,
                                           std::uint32_t size, QKRHeap* heap,
                                           std::uint32_t entryKind, void** dataOut) {
  *dataOut = nullptr;
  const int alignment = direction == 1 ? 32 : -32;
  if (archiveKind == kQKRCompressionYay0) {
    OSPanic("src/Quarto/QKernel/QKRDvdArchive", 756, "Sorry, not prepared for SZP archive.\n");
  }
  // In a plain archive an entry may be compressed on its own. Its unpacked size is known only from
  // its header, so that is read first and the block is allocated to fit the result.
  if (archiveKind == kQKRCompressionNone && entryKind != 0) {
    alignas(32) std::uint8_t head[32] = {};
    if (!readCompressedHead(file, fileOffset, head)) return 0;
    const std::uint32_t expanded = QKRDecomp::getExpandedSize(head, 32);
    if (expanded == 0) return 0;
    void* data = QKRHeap::allocFrom(expanded, alignment, heap);
    if (data == nullptr) return 0;
    std::uint32_t got = 0;
    if (QKRDvdRipper::loadFileToMainRam(file, data, 1, expanded, heap, direction, fileOffset,
                                        nullptr, &got) == nullptr) {
      QKRHeap::free(data, heap);
      return 0;
    }
    *dataOut = data;
    return expanded;
  }
  // Rounds up to whole 32-byte units: a size of 45 gives 76, masked to 64.
  const std::uint32_t rounded = (size + 31u) & ~31u;
  // An empty file loads nothing (a read without limit would run past it).
  if (rounded == 0) return 0;
  void* data = QKRHeap::allocFrom(rounded, alignment, heap);
  if (data == nullptr) return 0;
  const int expand = archiveKind == kQKRCompressionYaz0 ? 1 : 2;
  // For a compressed archive the limit counts unpacked bytes, so the exact size is asked for. A
  // plain one is read in whole 32-byte units, which the rounded block has room for.
  if (QKRDvdRipper::loadFileToMainRam(file, data, expand, archiveKind != 0 ? size : rounded,
                                      heap, direction, fileOffset, nullptr, nullptr) == nullptr) {
    QKRHeap::free(data, heap);
    return 0;
  }
  *dataOut = data;
  return rounded;
}

void* QKRDvdArchive::fetch(SEntry* entry, std::uint32_t* sizeOut) {
  // Entries with flag 0x02 have no data of their own to load.
  if (((entry->flags_and_name >> 24) & 0x02) != 0) return nullptr;
  const std::uint32_t kind = compressionOf(entry);
  if (entry->data_address == 0) {
    // The sum is taken in 64 bits, since two large 32-bit values could wrap round and pass the
    // check.
    if (std::uint64_t{entry->data_offset} + entry->data_size > mDataSize) return nullptr;
    void* data = nullptr;
    const std::uint32_t size = fetchFromDisc(mFile, mCompression, mDirection,
                                             mDiscBase + entry->data_offset, entry->data_size,
                                             mHeap, kind, &data);
    if (size == 0 || data == nullptr) return nullptr;
    // Later calls return this same block without touching the disc, so callers share it and must
    // not free it themselves.
    entry->data_address = reinterpret_cast<std::uintptr_t>(data);
    // data_size is the stored size of the entry, so the unpacked size has to be remembered for the
    // calls that find the data already loaded.
    if (kind == kQKRCompressionYaz0) setExpandedSizeOf(entry, size);
    if (sizeOut != nullptr) *sizeOut = size;
  } else if (sizeOut != nullptr) {
    *sizeOut = kind == kQKRCompressionYaz0 ? expandedSizeOf(entry) : entry->data_size;
  }
  return reinterpret_cast<void*>(entry->data_address);
}

// Gives the number of bytes that may be copied out of a loaded block. With data_size 100 and a
// cached size of 400, a plain archive gives 400, while a compressed one is held to 128, the size
// of the block fetchFromDisc allocated.
std::uint32_t QKRDvdArchive::loadedSize(const SEntry* entry, std::uint32_t archiveKind,
                                        std::uint32_t cached) {
  std::uint32_t size = entry->data_size;
  if (compressionOf(entry) == kQKRCompressionYaz0 && cached != 0) size = cached;
  // A file of a compressed archive file is loaded as stored, rounded to 32:
  // a size taken from elsewhere never reaches past that block.
  const std::uint32_t stored = (entry->data_size + 31u) & ~31u;
  if (archiveKind != kQKRCompressionNone && size > stored) size = stored;
  return size;
}

// Copies an entry that is already loaded, otherwise reads it straight into the buffer without
// keeping it. The buffer is returned even when nothing was loaded, so only a size of 0 in sizeOut
// tells of a failure.
void* QKRDvdArchive::fetchInto(void* buffer, std::uint32_t bufferSize, SEntry* entry,
                               std::uint32_t* sizeOut) {
  std::uint32_t n = 0;
  if (((entry->flags_and_name >> 24) & 0x02) == 0) {
    if (entry->data_address != 0) {
      const std::uint32_t size = loadedSize(entry, mCompression, expandedSizeOf(entry));
      n = size < bufferSize ? size : bufferSize;
      std::memcpy(buffer, reinterpret_cast<const void*>(entry->data_address), n);
    } else if (std::uint64_t{entry->data_offset} + entry->data_size <= mDataSize) {
      // A disc read fills whole 32-byte units only, so a buffer of 100 bytes takes at most 96. The
      // copy from memory above uses all 100.
      n = fetchFromDiscInto(mFile, mCompression, mDiscBase + entry->data_offset, entry->data_size,
                            buffer, bufferSize & ~31u, compressionOf(entry));
    }
  }
  if (sizeOut != nullptr) *sizeOut = n;
  return buffer;
}

std::uint32_t QKRDvdArchive::fetchFromDiscInto(QKRDvdFile* file, std::uint32_t archiveKind,
                                               std::uint32_t fileOffset, std::uint32_t size,
                                               void* buffer, std::uint32_t bufferSize,
                                               std::uint32_t entryKind) {
  if (archiveKind == kQKRCompressionYay0) {
    OSPanic("src/Quarto/QKernel/QKRDvdArchive", 649, "Sorry, not prepared for SZP archive.\n");
  }
  const std::uint32_t room = bufferSize & ~31u;
  // The ripper reads without limit when given 0: no room reads nothing.
  const auto read = [&](int expand, std::uint32_t limit) {
    return QKRDvdRipper::loadFileToMainRam(file, buffer, expand, limit, nullptr, 1, fileOffset,
                                           nullptr, nullptr) != nullptr;
  };
  if (archiveKind == kQKRCompressionNone && entryKind != 0) {
    alignas(32) std::uint8_t head[32] = {};
    if (!readCompressedHead(file, fileOffset, head)) return 0;
    // The whole file's size, also when the buffer holds only its start.
    const std::uint32_t expanded = QKRDecomp::getExpandedSize(head, 32);
    const std::uint64_t wanted = (std::uint64_t{expanded} + 31u) & ~std::uint64_t{31};
    // With no room nothing is unpacked but the full size is still returned, so the result can be
    // larger than what the buffer received.
    if (room != 0 && !read(1, wanted < room ? static_cast<std::uint32_t>(wanted) : room)) {
      return 0;
    }
    return expanded;
  }
  if (archiveKind == kQKRCompressionNone) {
    const std::uint32_t stored = (size + 31u) & ~31u;
    const std::uint32_t n = stored < room ? stored : room;
    if (n != 0 && !read(2, n)) return 0;
    return n;
  }
  // Here the limit counts unpacked bytes and needs no rounding up to disc units.
  const std::uint32_t n = size < room ? size : room;
  if (n != 0 && !read(1, n)) return 0;
  return n;
}

// Answers from the cache where it can and reads the entry's header from the disc otherwise. Data
// that belongs to no entry gives 0xFFFFFFFF, a header that cannot be read gives 0.
std::uint32_t QKRDvdArchive::expandedSize(const void* data) {
  if (mExpandedSizes == nullptr) return QKRArchive::expandedSize(data);
  SEntry* entry = findEntryByData(data);
  if (entry == nullptr) return 0xFFFF'FFFF;
  if (compressionOf(entry) == 0) return entry->data_size;
  // A cached 0 means the size is not known yet, so the header is read.
  if (const std::uint32_t cached = expandedSizeOf(entry)) return cached;
  alignas(32) std::uint8_t head[32] = {};
  if (!readCompressedHead(mFile, mDiscBase + entry->data_offset, head)) return 0;
  const std::uint32_t expanded = QKRDecomp::getExpandedSize(head, 32);
  setExpandedSizeOf(entry, expanded);
  return expanded;
}

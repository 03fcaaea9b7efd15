// Archives read from the disc file by file.
#include "Quarto/QKernel/QKRDvdArchive.h"

#include <cstring>
#include <new>

#include "Quarto/QKernel/QKRDecomp.h"
#include "Quarto/QKernel/QKRDvdFile.h"
#include "qstl/fatal.h"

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
  const bool ok = readHeader(mFile, 32, &kind);
  mCompression = kind;
  if (!ok) return false;
  auto* info = static_cast<std::uint8_t*>(
      QKRHeap::allocFrom(mInfoSize, mDirection == 1 ? 32 : -32, mHeap));
  if (info == nullptr) return false;
  std::uint32_t got = 0;
  if (QKRDvdRipper::loadFileToMainRam(mFile, info, 1, mInfoSize, mHeap, mDirection, mHeaderSize,
                                      nullptr, &got) == nullptr ||
      got < mInfoSize || !setUpTables(info)) {
    QKRHeap::free(info, mHeap);
    return false;
  }
  if (!makeExpandedSizeTable(false)) {
    freeTables();
    QKRHeap::free(info, mHeap);
    mInfo = nullptr;
    return false;
  }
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
  if (archiveKind == kQKRCompressionNone && entryKind != 0) {
    alignas(32) std::uint8_t head[32] = {};
    if (QKRDvdRipper::loadFileToMainRam(file, head, 2, 32, nullptr, 1, fileOffset, nullptr,
                                        nullptr) == nullptr) {
      return 0;
    }
    const std::uint32_t expanded = QKRDecomp::getExpandedSize(head, 32);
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
  const std::uint32_t rounded = (size + 31u) & ~31u;
  void* data = QKRHeap::allocFrom(rounded, alignment, heap);
  if (data == nullptr) return 0;
  const int expand = archiveKind == kQKRCompressionYaz0 ? 1 : 2;
  if (QKRDvdRipper::loadFileToMainRam(file, data, expand, archiveKind != 0 ? size : rounded,
                                      heap, direction, fileOffset, nullptr, nullptr) == nullptr) {
    QKRHeap::free(data, heap);
    return 0;
  }
  *dataOut = data;
  return rounded;
}

void* QKRDvdArchive::fetch(SEntry* entry, std::uint32_t* sizeOut) {
  if (((entry->flags_and_name >> 24) & 0x02) != 0) return nullptr;
  if (entry->data_address == 0) {
    if (std::uint64_t{entry->data_offset} + entry->data_size > mDataSize) return nullptr;
    void* data = nullptr;
    const std::uint32_t kind = compressionOf(entry);
    const std::uint32_t size = fetchFromDisc(mFile, mCompression, mDirection,
                                             mDiscBase + entry->data_offset, entry->data_size,
                                             mHeap, kind, &data);
    if (data == nullptr) return nullptr;
    entry->data_address = reinterpret_cast<std::uintptr_t>(data);
    if (kind != 0 && mCompression == 0) setExpandedSizeOf(entry, size);
    if (sizeOut != nullptr) *sizeOut = size;
  } else if (sizeOut != nullptr) {
    *sizeOut = entry->data_size;
  }
  return reinterpret_cast<void*>(entry->data_address);
}

void* QKRDvdArchive::fetchInto(void* buffer, std::uint32_t bufferSize, SEntry* entry,
                               std::uint32_t* sizeOut) {
  std::uint32_t n = 0;
  if (((entry->flags_and_name >> 24) & 0x02) == 0) {
    if (entry->data_address != 0) {
      n = entry->data_size < bufferSize ? entry->data_size : bufferSize;
      std::memcpy(buffer, reinterpret_cast<const void*>(entry->data_address), n);
    } else if (std::uint64_t{entry->data_offset} + entry->data_size <= mDataSize) {
      n = fetchFromDiscInto(mFile, mCompression, mDiscBase + entry->data_offset, entry->data_size,
                            buffer, bufferSize, compressionOf(entry));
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
  const bool compressed = entryKind != 0 && archiveKind == 0;
  const std::uint32_t stored = (size + 31u) & ~31u;
  const std::uint32_t limit = compressed ? room : (stored < room ? stored : room);
  const int expand = compressed || archiveKind == kQKRCompressionYaz0 ? 1 : 2;
  std::uint32_t got = 0;
  if (limit == 0 || QKRDvdRipper::loadFileToMainRam(file, buffer, expand, limit, nullptr, 1,
                                                    fileOffset, nullptr, &got) == nullptr) {
    return 0;
  }
  return got;
}

std::uint32_t QKRDvdArchive::expandedSize(const void* data) {
  SEntry* entry = findEntryByData(data);
  if (entry == nullptr) return 0xFFFF'FFFF;
  if (const std::uint32_t cached = expandedSizeOf(entry)) return cached;
  return entry->data_size;
}

// Archives held whole in main memory.
#include "Quarto/QKernel/QKRMemArchive.h"

#include <cstring>

#include "Quarto/QKernel/QKRDecomp.h"
#include "Quarto/QKernel/QKRDvdFile.h"

// Mounts an archive image that lies whole in memory, either loaded here by entry number or
// supplied by the caller, and serves its entries from it. Both constructors go through setUp,
// which checks the header and locates the tables and data, and call completeMount only if that
// succeeds; otherwise the mount mode is kMountFailed. After that, fetch returns pointers straight
// into the image, while fetchInto copies or expands into a caller's buffer. An image loaded here
// is freed with the archive.
QKRMemArchive::QKRMemArchive(std::int32_t entry, int direction)
    : QKRArchive(static_cast<std::uint32_t>(entry), kMountMem), mDirection(direction) {
  std::uint32_t kind = 0;
  std::uint32_t size = 0;
  auto* image = static_cast<std::uint8_t*>(QKRDvdRipper::loadEntryToMainRam(
      entry, nullptr, 1, 0, mHeap, direction, 0, &kind, &size));
  if (image == nullptr) {
    mMountMode = kMountFailed;
    return;
  }
  mCompression = kind;
  // Set as soon as the load succeeds, so the destructor frees the image even if setUp then rejects
  // it.
  mOwnsImage = true;
  mImage = image;
  if (setUp(image, size)) completeMount();
}

QKRMemArchive::QKRMemArchive(void* image, std::uint32_t size)
    : QKRArchive(static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(image)), kMountMem) {
  // The archive works in the heap that holds the image, if there is one. Ownership is not taken,
  // so the caller must keep the image alive as long as the archive or any pointer from fetch is in
  // use.
  QKRHeap* holder = QKRHeap::findFromRoot(image);
  if (holder != nullptr) mHeap = holder;
  mImage = static_cast<std::uint8_t*>(image);
  if (setUp(mImage, size)) completeMount();
}

QKRMemArchive::~QKRMemArchive() {
  freeTables();
  if (mOwnsImage && mImage != nullptr) QKRHeap::free(mImage, mHeap);
}

bool QKRMemArchive::setUp(std::uint8_t* image, std::uint32_t size) {
  mImageSize = size;
  // The order matters: the tables are located through mHeaderSize, so the header has to be parsed
  // first, and an image under 32 bytes is not parsed at all.
  if (size < 32 || !parseHeader(image, size) || !setUpTables(image + mHeaderSize)) {
    mMountMode = kMountFailed;
    return false;
  }
  // The data follows the header and the info block: with sizes 0x20 and 0x100 it begins at offset
  // 0x120.
  mDataBase = image + mHeaderSize + mInfoSize;
  return true;
}

std::uint8_t* QKRMemArchive::dataOf(const SEntry* entry) const {
  // The sum is taken in 64 bits. In 32 bits an offset of 0xFFFFFFF0 with size 0x20 would wrap to
  // 0x10 and pass the test.
  if (std::uint64_t{entry->data_offset} + entry->data_size > mDataSize) return nullptr;
  return mDataBase + entry->data_offset;
}

// Gives the stored bytes in place, without expanding them, and remembers the address in the entry.
// On a null return sizeOut is not written.
void* QKRMemArchive::fetch(SEntry* entry, std::uint32_t* sizeOut) {
  if (((entry->flags_and_name >> 24) & 0x02) != 0) return nullptr;
  if (entry->data_address == 0) {
    std::uint8_t* data = dataOf(entry);
    if (data == nullptr) return nullptr;
    entry->data_address = reinterpret_cast<std::uintptr_t>(data);
  }
  if (sizeOut != nullptr) *sizeOut = entry->data_size;
  return reinterpret_cast<void*>(entry->data_address);
}

// Always returns the buffer, so failure shows only as a size of 0 in sizeOut.
void* QKRMemArchive::fetchInto(void* buffer, std::uint32_t bufferSize, SEntry* entry,
                               std::uint32_t* sizeOut) {
  std::uint32_t n = 0;
  if (((entry->flags_and_name >> 24) & 0x02) == 0) {
    const std::uint32_t size = entry->data_size;
    n = size < bufferSize ? size : bufferSize;
    if (entry->data_address != 0) {
      std::memcpy(buffer, reinterpret_cast<const void*>(entry->data_address), n);
    } else if (const std::uint8_t* data = dataOf(entry)) {
      const std::uint32_t kind = compressionOf(entry);
      // An uncompressed entry can be cut to the buffer size, but a compressed one passes its full
      // stored size, as the source length says nothing about the output length.
      n = kind == 0 ? copyFromImage(data, n, buffer, bufferSize, 0)
                    : copyFromImage(data, size, buffer, bufferSize, kind);
    } else {
      n = 0;
    }
  }
  if (sizeOut != nullptr) *sizeOut = n;
  return buffer;
}

std::uint32_t QKRMemArchive::copyFromImage(const std::uint8_t* source, std::uint32_t length,
                                           void* buffer, std::uint32_t bufferSize,
                                           std::uint32_t kind) {
  // Kinds 1 and 2 are decoded and anything else is copied as it is. The output is cut to the
  // buffer: 1000 expanded bytes into a buffer of 600 decode just 600.
  if (kind == 1 || kind == 2) {
    const std::uint32_t expanded = QKRDecomp::getExpandedSize(source, length);
    const std::uint32_t n = expanded < bufferSize ? expanded : bufferSize;
    auto* out = static_cast<std::uint8_t*>(buffer);
    const bool ok = QKRDecomp::decodeAndWait(source, length, out, n, 0);
    return ok ? n : 0;
  }
  const std::uint32_t n = length < bufferSize ? length : bufferSize;
  std::memcpy(buffer, source, n);
  return n;
}

// Data that belongs to no entry gives 0xFFFFFFFF.
std::uint32_t QKRMemArchive::expandedSize(const void* data) {
  SEntry* entry = findEntryByData(data);
  if (entry == nullptr) return 0xFFFF'FFFF;
  if (compressionOf(entry) != 0 && entry->data_size >= 8) {
    const auto* p = static_cast<const std::uint8_t*>(data);
    // The expanded size is stored big-endian in bytes 4 to 7, so 00 01 02 03 reads as 0x00010203.
    // Shorter entries cannot hold it and report their stored size.
    return static_cast<std::uint32_t>(p[4]) << 24 | static_cast<std::uint32_t>(p[5]) << 16 |
           static_cast<std::uint32_t>(p[6]) << 8 | p[7];
  }
  return entry->data_size;
}

// Archives split into a main-memory part, an ARAM part and disc files.
#include "Quarto/QKernel/QKRCompArchive.h"

#include <cstring>
#include <new>

#include "Quarto/QKernel/QKRAram.h"
#include "Quarto/QKernel/QKRAramArchive.h"
#include "Quarto/QKernel/QKRDecomp.h"
#include "Quarto/QKernel/QKRDvdArchive.h"
#include "Quarto/QKernel/QKRDvdFile.h"
#include "Quarto/QKernel/QKRMemArchive.h"
#include "Quarto/QUtility/QUTException.h"

namespace {

// Mounts an archive whose entries live in one of three places and serves their data from there.
// The constructor runs open, which keeps the tables and the main-memory part in one heap block,
// copies the ARAM part into an ARAM block and leaves the disc part in the file. An entry's flag
// byte then picks the place in fetch, fetchInto and expandedSize. Offsets of all three parts count
// from the start of the main-memory part. A fetched entry holds its pointer in data_address until
// release or releaseAll clears it, and main-memory entries point into the mounted block, so they
// are not freed one by one.
constexpr std::uint8_t kCompMain = 0x10;
constexpr std::uint8_t kCompAram = 0x20;
constexpr std::uint8_t kCompDisc = 0x40;

std::uint8_t compFlags(const QKRArchive::SEntry* entry) {
  // Only the top byte holds flags, the low 24 bits are dropped: 0x11000004 gives 0x11, which has
  // kCompMain set.
  return static_cast<std::uint8_t>(entry->flags_and_name >> 24);
}

// Rounds up to the next multiple of 32: 33 becomes 64, while 32 stays 32.
std::uint32_t compRound32(std::uint32_t n) { return (n + 31u) & ~31u; }

}  // namespace

QKRCompArchive::QKRCompArchive(std::int32_t entry, int direction)
    : QKRArchive(static_cast<std::uint32_t>(entry), kMountComp), mDirection(direction) {
  if (open(entry)) {
    completeMount();
  } else {
    // A constructor has no result to return, so a failed open shows only in the mount mode.
    mMountMode = kMountFailed;
  }
}

// releaseAll comes first because it walks mEntries and does nothing once mInfo is null. The block
// and file that a failed open leaves in mAramBlock and mFile are deleted here too.
QKRCompArchive::~QKRCompArchive() {
  releaseAll();
  freeTables();
  if (mInfo != nullptr) QKRHeap::free(mInfo, nullptr);
  QKRDelete(mAramBlock);
  QKRDelete(mFile);
}

// Loads the info block and main-memory part together, then the ARAM part, and builds the tables
// last. On failure it frees its heap buffers itself but leaves mFile and mAramBlock to the
// destructor.
bool QKRCompArchive::open(std::int32_t entry) {
  QKRHeap* system = QKRHeap::getSystemHeap();
  mFile = new (system, 0) QKRDvdFile(entry);
  if (mFile == nullptr || !mFile->isOpen()) return false;
  std::uint32_t kind = 0;
  bool ok = readHeader(mFile, -32, &kind);
  mCompression = kind;
  if (!ok) return false;

  std::uint32_t got = 0;
  const int alignment = mDirection == 1 ? 32 : -32;
  // Added in 64 bits so that a sum past 32 bits is refused instead of wrapping to a small
  // allocation.
  const std::uint64_t mainSize = std::uint64_t{mMramSize} + mInfoSize;
  if (mainSize > 0xFFFF'FFFFu) return false;
  const auto m = static_cast<std::uint32_t>(mainSize);
  auto* info = static_cast<std::uint8_t*>(QKRHeap::allocFrom(m, alignment, mHeap));
  if (info == nullptr) return false;
  // The ARAM part goes through main memory in a staging block: its load is
  // bounded by the part's size, so nothing after it reaches the ARAM block.
  const std::uint32_t aramOffset = mHeaderSize + mInfoSize + mMramSize;
  std::uint8_t* staging = nullptr;
  if (mAramSize != 0) {
    QKRAramHeap* aram = QKRAram::getAramHeap();
    mAramBlock = aram != nullptr ? aram->alloc(mAramSize, false) : nullptr;
    // Rounded up because the copy to ARAM below moves the rounded length: a part of 100 bytes
    // needs 128 here.
    staging = static_cast<std::uint8_t*>(QKRHeap::allocFrom(compRound32(mAramSize), -32, mHeap));
    // Only clears ok instead of returning, so that the shared path below frees both staging and
    // info.
    if (mAramBlock == nullptr || staging == nullptr) ok = false;
  }
  if (ok && (kind == kQKRCompressionNone || kind == kQKRCompressionYaz0)) {
    got = 0;
    // Reading starts 32 bytes in, past the header. A short read counts as failure, since the
    // tables would be incomplete.
    ok = QKRDvdRipper::loadFileToMainRam(mFile, info, 1, m, mHeap, mDirection, 32, nullptr, &got) !=
             nullptr &&
         got >= m;
    if (ok && staging != nullptr) {
      got = 0;
      // A plain archive file is copied as stored, even where the ARAM part
      // starts with a compressed file; a Yaz0 one is expanded from its start.
      const int expand = kind == kQKRCompressionNone ? 2 : 1;
      ok = QKRDvdRipper::loadFileToMainRam(mFile, staging, expand, mAramSize, mHeap, mDirection,
                                           aramOffset, nullptr, &got) != nullptr &&
           got >= mAramSize;
    }
  } else if (ok && kind == kQKRCompressionYay0) {
    // For Yay0 the whole file is expanded into a temporary image, and both parts are cut from it
    // at their expanded offsets: the info block at 32, the ARAM part at aramOffset.
    std::uint32_t expanded = 0;
    auto* image = static_cast<std::uint8_t*>(QKRDvdRipper::loadFileToMainRam(
        mFile, nullptr, 1, 0, mHeap, mDirection == 1 ? 2 : 1, 0, nullptr, &expanded));
    ok = image != nullptr && std::uint64_t{aramOffset} + mAramSize <= expanded && m + 32u <= expanded;
    if (ok) {
      std::memcpy(info, image + 32, m);
      if (staging != nullptr) std::memcpy(staging, image + aramOffset, mAramSize);
    }
    if (image != nullptr) QKRHeap::free(image, nullptr);
  } else {
    ok = false;
  }
  if (ok && staging != nullptr) {
    std::uint32_t moved = 0;
    ok = QKRAram::copyToAram(staging, mAramBlock->getAddress(), compRound32(mAramSize), 0, 0, mHeap,
                             -1, &moved) != nullptr;
  }
  // Staging is only a stopover and goes on success and failure alike.
  if (staging != nullptr) QKRHeap::free(staging, nullptr);
  if (!ok || !setUpTables(info)) {
    QKRHeap::free(info, nullptr);
    return false;
  }
  // The main-memory part follows the info block directly. The disc base is the same point within
  // the file, not the start of the disc part, because disc entries count their offsets from there
  // as well.
  mMainBase = info + mInfoSize;
  mDiscBase = mHeaderSize + mInfoSize;
  if (!makeExpandedSizeTable(true)) {
    freeTables();
    QKRHeap::free(info, nullptr);
    // Cleared because info is already freed; otherwise the destructor would free it a second time.
    mInfo = nullptr;
    return false;
  }
  return true;
}

// Turns an entry's offset into an ARAM address, or returns false if the entry does not lie wholly
// inside the ARAM part. With mMramSize 0x1000 and a block at 0x4000, offset 0x1220 gives 0x4220,
// while 0x1210 gives 0x4210 and is refused as misaligned. Testing the lower bound first keeps the
// subtraction from wrapping.
bool QKRCompArchive::aramAddressOf(const SEntry* entry, std::uint32_t* address) const {
  if (mAramBlock == nullptr || entry->data_offset < mMramSize ||
      std::uint64_t{entry->data_offset - mMramSize} + entry->data_size > mAramSize) {
    return false;
  }
  *address = mAramBlock->getAddress() + entry->data_offset - mMramSize;
  // ARAM moves whole 32-byte units: only a malformed archive misaligns one.
  return (*address & 31u) == 0;
}

// Returns the entry's data, loading it on the first call and handing out the same pointer until it
// is released. Null means a refused flag, a range outside its part or a failed load.
void* QKRCompArchive::fetch(SEntry* entry, std::uint32_t* sizeOut) {
  const std::uint8_t flags = compFlags(entry);
  if ((flags & 0x02) != 0) return nullptr;
  if (entry->data_address != 0) {
    if (sizeOut != nullptr) *sizeOut = entry->data_size;
    return reinterpret_cast<void*>(entry->data_address);
  }
  const std::uint32_t kind = compressionOf(entry);
  std::uint32_t size = 0;
  void* data = nullptr;
  if ((flags & kCompMain) != 0) {
    if (std::uint64_t{entry->data_offset} + entry->data_size > mMramSize) return nullptr;
    // No copy and no decoding: the caller gets the bytes as stored, inside the mounted block, so
    // the pointer lasts only as long as the mount.
    data = mMainBase + entry->data_offset;
    size = entry->data_size;
  } else if ((flags & kCompAram) != 0) {
    std::uint32_t address = 0;
    if (!aramAddressOf(entry, &address)) return nullptr;
    size = QKRAramArchive::fetchFromAram(address, entry->data_size, mHeap, kind, &data);
  } else if ((flags & kCompDisc) != 0) {
    if (std::uint64_t{entry->data_offset} + entry->data_size > mDataSize) return nullptr;
    size = QKRDvdArchive::fetchFromDisc(mFile, mCompression, mDirection, mDiscBase + entry->data_offset,
                                        entry->data_size, mHeap, kind, &data);
  } else {
    return nullptr;
  }
  if (data == nullptr) return nullptr;
  // Recorded only after a successful load, so a failed one is tried again on the next call.
  entry->data_address = reinterpret_cast<std::uintptr_t>(data);
  if (kind == kQKRCompressionYaz0) setExpandedSizeOf(entry, size);
  if (sizeOut != nullptr) *sizeOut = size;
  return data;
}

// Copies an entry into the caller's buffer without recording it as loaded. The buffer is returned
// even when nothing was copied, so only a size of 0 tells of failure.
void* QKRCompArchive::fetchInto(void* buffer, std::uint32_t bufferSize, SEntry* entry,
                                std::uint32_t* sizeOut) {
  std::uint32_t n = 0;
  const std::uint8_t flags = compFlags(entry);
  if ((flags & 0x02) == 0) {
    // Transfers work in units of 32, so room is rounded down and length up: a 100-byte buffer
    // offers 96, and a 33-byte entry asks for 64.
    const std::uint32_t room = bufferSize & ~31u;
    const std::uint32_t length = compRound32(entry->data_size);
    const std::uint32_t kind = compressionOf(entry);
    if (entry->data_address != 0) {
      // Only a file read from the disc was loaded as the archive file
      // stores it.
      const bool fromDisc = (flags & (kCompMain | kCompAram)) == 0 && (flags & kCompDisc) != 0;
      const std::uint32_t archiveKind = fromDisc ? mCompression : kQKRCompressionNone;
      const std::uint32_t size =
          QKRDvdArchive::loadedSize(entry, archiveKind, expandedSizeOf(entry));
      n = size < bufferSize ? size : bufferSize;
      std::memcpy(buffer, reinterpret_cast<const void*>(entry->data_address), n);
    } else if ((flags & kCompMain) != 0) {
      if (std::uint64_t{entry->data_offset} + entry->data_size <= mMramSize) {
        // The stored length rounded up to 32, within the part.
        const std::uint32_t left = mMramSize - entry->data_offset;
        // Near the end of the part the rounded length may reach too far. With mMramSize 0x78, an
        // entry at 0x60 of 0x15 bytes rounds to 0x20, but only 0x18 are left, so 0x18 is passed.
        n = QKRMemArchive::copyFromImage(mMainBase + entry->data_offset,
                                         length < left ? length : left, buffer, room, kind);
      }
    } else if ((flags & kCompAram) != 0) {
      std::uint32_t address = 0;
      if (aramAddressOf(entry, &address)) {
        n = QKRAramArchive::fetchFromAramInto(address, length, buffer, room, kind);
      }
    } else if ((flags & kCompDisc) != 0) {
      if (std::uint64_t{entry->data_offset} + entry->data_size <= mDataSize) {
        n = QKRDvdArchive::fetchFromDiscInto(mFile, mCompression, mDiscBase + entry->data_offset,
                                             length, buffer, room, kind);
      }
    } else {
      QUTException::panic("src/Quarto/QKernel/QKRCompArchive", 776, "%s", "illegal archive.");
    }
  }
  if (sizeOut != nullptr) *sizeOut = n;
  return buffer;
}

// Finds the expanded size from the stored header. Main-memory data is still in stored form and can
// be read in place; for ARAM and disc entries the first 32 stored bytes are read again from their
// source. Data that belongs to no entry gives 0xFFFFFFFF.
std::uint32_t QKRCompArchive::expandedSize(const void* data) {
  if (mExpandedSizes == nullptr) return QKRArchive::expandedSize(data);
  SEntry* entry = findEntryByData(data);
  if (entry == nullptr) return 0xFFFF'FFFF;
  if (compressionOf(entry) == 0) return entry->data_size;
  const std::uint8_t flags = compFlags(entry);
  if ((flags & kCompMain) != 0) return QKRDecomp::getExpandedSize(data, entry->data_size);
  alignas(32) std::uint8_t head[32] = {};
  if ((flags & kCompAram) != 0) {
    std::uint32_t address = 0;
    if (!aramAddressOf(entry, &address)) return 0;
    QKRAram::copyFromAram(address, head, 32, 0, 0, mHeap, -1, nullptr);
  } else if ((flags & kCompDisc) != 0) {
    QKRDvdRipper::loadFileToMainRam(mFile, head, 2, 32, nullptr, 1, mDiscBase + entry->data_offset,
                                    nullptr, nullptr);
  } else {
    QUTException::panic("src/Quarto/QKernel/QKRCompArchive", 943, "%s", "illegal resource.");
  }
  const std::uint32_t expanded = QKRDecomp::getExpandedSize(head, 32);
  // Kept in the table, where fetchInto looks it up for data already loaded.
  setExpandedSizeOf(entry, expanded);
  return expanded;
}

void QKRCompArchive::releaseAll() {
  if (mInfo == nullptr || mEntries == nullptr) return;
  for (std::uint32_t i = 0; i < mFileCount; ++i) {
    SEntry& entry = mEntries[i];
    if (entry.data_address == 0) continue;
    // Main-memory data is part of the mInfo block and goes with it, so only the pointer is
    // cleared.
    if ((compFlags(&entry) & kCompMain) == 0) {
      QKRHeap::free(reinterpret_cast<void*>(entry.data_address), mHeap);
    }
    entry.data_address = 0;
  }
}

// Forgets one loaded entry, so the next fetch loads it anew. Returns false, freeing nothing, when
// the pointer belongs to no entry.
bool QKRCompArchive::release(void* data) {
  SEntry* entry = findEntryByData(data);
  if (entry == nullptr) return false;
  entry->data_address = 0;
  if ((compFlags(entry) & kCompMain) == 0) QKRHeap::free(data, mHeap);
  return true;
}

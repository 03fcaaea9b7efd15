// The disc ripper: whole or partial disc files into main memory, with
// Yaz0 streamed through a small read buffer and Yay0 through the
// decompressor thread.
#include <cstring>

#include "Quarto/QKernel/QKRDecomp.h"
#include "Quarto/QKernel/QKRDvdFile.h"
#include "qstl/fatal.h"
#include "qstl/os/retrace.h"
#include "QKRYaz0Stream.h"

namespace {

using qkr_yaz0::kReadBuffer;
using qkr_yaz0::kRing;

// The size fields are stored with the high byte first: 00 01 20 00 reads as 0x12000 on any host.
std::uint32_t ripperBe32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
         static_cast<std::uint32_t>(p[2]) << 8 | p[3];
}

// Held for the whole of unpackFromDisc, so only one Yaz0 stream is unpacked at a time and one set
// of work buffers is taken from the system heap.
qstl::os::Mutex gRipperMutex;
bool gRipperMutexReady = false;

void* allocByDirection(std::uint32_t size, QKRHeap* heap, int direction) {
  return QKRHeap::allocFrom(size, direction == 1 ? 32 : -32, heap);
}

}  // namespace

std::int32_t QKRDvdRipper::readWithRetry(QKRDvdFile* file, void* buffer, std::uint32_t length,
                                         std::uint32_t offset) {
  for (int attempt = 0;; ++attempt) {
    const std::int32_t result =
        file->read(buffer, static_cast<std::int32_t>(length), static_cast<std::int32_t>(offset));
    // Only a negative result counts as a failure. A short read comes back with its byte count and
    // is not tried again.
    if (result >= 0) return result;
    // A cancelled read ends the load; a disc image that keeps failing does
    // not become readable by waiting, so the retries are bounded.
    if (result == -6 || attempt + 1 >= QKRFile::kReadRetries) return -1;
    qstl::os::wait_for_retrace();
  }
}

void* QKRDvdRipper::loadToMainRam(const char* path, void* buffer, int expandSwitch,
                                  std::uint32_t maxSize, QKRHeap* heap, int direction,
                                  std::uint32_t offset, std::uint32_t* kindOut,
                                  std::uint32_t* sizeOut) {
  // The file lives only for this call: its destructor closes it on each return, also when the load
  // fails.
  QKRDvdFile file;
  if (!file.open(path)) return nullptr;
  return loadFileToMainRam(&file, buffer, expandSwitch, maxSize, heap, direction, offset, kindOut,
                           sizeOut);
}

void* QKRDvdRipper::loadEntryToMainRam(std::int32_t entry, void* buffer, int expandSwitch,
                                       std::uint32_t maxSize, QKRHeap* heap, int direction,
                                       std::uint32_t offset, std::uint32_t* kindOut,
                                       std::uint32_t* sizeOut) {
  QKRDvdFile file;
  if (!file.openEntry(entry)) return nullptr;
  return loadFileToMainRam(&file, buffer, expandSwitch, maxSize, heap, direction, offset, kindOut,
                           sizeOut);
}

// Loads from an open file, and `offset` has two meanings. When the file itself is compressed it
// counts unpacked bytes to skip; otherwise it is a place in the stored file, where a compressed
// resource may start. A null buffer makes the function allocate one from `heap`, which the caller
// then owns. On early failures sizeOut is left alone, so callers set it to 0 beforehand.
void* QKRDvdRipper::loadFileToMainRam(QKRDvdFile* file, void* buffer, int expandSwitch,
                                      std::uint32_t maxSize, QKRHeap* heap, int direction,
                                      std::uint32_t offset, std::uint32_t* kindOut,
                                      std::uint32_t* sizeOut) {
  const std::uint32_t fileSize = static_cast<std::uint32_t>(file->fileSize());
  const std::uint32_t rounded = (fileSize + 31u) & ~31u;
  std::uint32_t kind = kQKRCompressionNone;
  std::uint32_t expanded = 0;
  // The header is taken from the start of the file whatever the offset, since it is the whole
  // file's kind that decides how the offset is read. Other switch values skip this and load the
  // bytes as stored.
  if (expandSwitch == 1) {
    alignas(32) std::uint8_t head[32] = {};
    if (readWithRetry(file, head, 32, 0) < 0) return nullptr;
    kind = QKRDecomp::getCompressionKind(head);
    expanded = ripperBe32(head + 4);
  }
  if (kindOut != nullptr) *kindOut = kind;

  if (expandSwitch == 1 && kind != kQKRCompressionNone) {
    // A maximum of 0 means no limit. With 0x12000 unpacked bytes, a maximum of 0x8000 gives 0x8000
    // and one of 0x20000 gives 0x12000.
    const std::uint32_t size = maxSize != 0 && maxSize < expanded ? maxSize : expanded;
    auto* destination = static_cast<std::uint8_t*>(buffer);
    const bool allocated = destination == nullptr;
    if (allocated) {
      destination = static_cast<std::uint8_t*>(allocByDirection(size, heap, direction));
      if (destination == nullptr) return nullptr;
    }
    if (kind == kQKRCompressionYay0) {
      // Yay0 is not streamed: the whole stored file must be in memory before the decompressor
      // thread starts, so for a while both blocks are needed at once.
      auto* input = static_cast<std::uint8_t*>(allocByDirection(rounded, heap, direction));
      if (input == nullptr) {
        if (allocated) QKRHeap::free(destination, nullptr);
        return nullptr;
      }
      if (offset != 0) OSPanic("src/Quarto/QKernel/QKRDvdRipper", 332, ":::Not support SZP with offset read");
      const std::int32_t got = readWithRetry(file, input, rounded, 0);
      const bool ok = got >= 0 &&
                      QKRDecomp::decodeAndWait(input, static_cast<std::uint32_t>(got), destination,
                                               size, 0);
      // The input can go as soon as decodeAndWait is back, whether it succeeded or not.
      QKRHeap::free(input, nullptr);
      if (!ok) {
        if (allocated) QKRHeap::free(destination, nullptr);
        return nullptr;
      }
      if (sizeOut != nullptr) *sizeOut = size;
      return destination;
    }
    // The offset goes in as the output offset: the stream is decoded from its start and the first
    // `offset` unpacked bytes are dropped.
    if (unpackFromDisc(file, destination, fileSize, size, offset, 0, sizeOut) != 0) {
      if (allocated) QKRHeap::free(destination, nullptr);
      return nullptr;
    }
    return destination;
  }

  // Checked before the subtraction below, which would wrap to a huge size for an offset past the
  // end.
  if (offset > rounded) return nullptr;
  const std::uint32_t left = rounded - offset;
  const std::uint32_t size = maxSize != 0 && maxSize < left ? maxSize : left;
  auto* destination = static_cast<std::uint8_t*>(buffer);
  const bool allocated = destination == nullptr;
  if (allocated) {
    destination = static_cast<std::uint8_t*>(allocByDirection(size, heap, direction));
    if (destination == nullptr) return nullptr;
  }
  // The file as a whole is plain here, but the resource at `offset` can have a compression header
  // of its own, as entries of a plain archive do. At offset 0 the header has already been looked
  // at.
  if (offset != 0 && expandSwitch == 1) {
    alignas(32) std::uint8_t head[32] = {};
    if (readWithRetry(file, head, 32, offset) < 0) {
      if (allocated) QKRHeap::free(destination, nullptr);
      return nullptr;
    }
    const std::uint32_t inner = QKRDecomp::getCompressionKind(head);
    if (inner == kQKRCompressionYay0) {
      OSPanic("src/Quarto/QKernel/QKRDvdRipper", 322, "Sorry, not prepared for SZP resource\n");
    }
    if (inner == kQKRCompressionYaz0) {
      // A caller's buffer holds the maximum size; one of ours holds `size`.
      const std::uint32_t limit = !allocated && maxSize != 0 ? maxSize : size;
      // The two offsets trade places compared with the call above: nothing is skipped in the
      // output, and decoding starts at `offset` in the file.
      if (unpackFromDisc(file, destination, fileSize, limit, 0, offset, sizeOut) != 0) {
        if (allocated) QKRHeap::free(destination, nullptr);
        return nullptr;
      }
      return destination;
    }
  }
  const std::int32_t got = readWithRetry(file, destination, size, offset);
  if (got < 0) {
    if (allocated) QKRHeap::free(destination, nullptr);
    return nullptr;
  }
  if (sizeOut != nullptr) *sizeOut = size;
  return destination;
}

// Decodes one Yaz0 stream from fileOffset, reading through a small buffer so that the stored file
// is never in memory whole. Returns 0 on success; a failure to get the work buffers or an offset
// past the file's end gives -1.
int QKRDvdRipper::unpackFromDisc(QKRDvdFile* file, std::uint8_t* destination,
                                 std::uint32_t fileSize, std::uint32_t maxOutput,
                                 std::uint32_t outputOffset, std::uint32_t fileOffset,
                                 std::uint32_t* sizeOut) {
  if (!gRipperMutexReady) {
    qstl::os::init_mutex(&gRipperMutex);
    gRipperMutexReady = true;
  }
  qstl::os::lock_mutex(&gRipperMutex);
  std::uint32_t written = 0;
  if (sizeOut != nullptr) *sizeOut = 0;
  QKRHeap* system = QKRHeap::getSystemHeap();
  auto* readBuffer = static_cast<std::uint8_t*>(QKRHeap::allocFrom(kReadBuffer, -32, system));
  // When output is skipped, back-references can point at bytes that never reached the destination,
  // so the recent output has to be kept in a ring.
  auto* ring = outputOffset != 0
                   ? static_cast<std::uint8_t*>(QKRHeap::allocFrom(kRing, -32, system))
                   : nullptr;
  int result = -1;
  if (readBuffer != nullptr && (outputOffset == 0 || ring != nullptr) && fileOffset <= fileSize) {
    qkr_yaz0::DiscByteSource in(file, readBuffer, fileOffset, fileSize - fileOffset);
    // Without an offset every byte produced is in the destination, so
    // back-references read it there.
    result = qkr_yaz0::decode(
        in, outputOffset, maxOutput, ring, [&](std::uint8_t byte) { destination[written++] = byte; },
        [&](std::uint32_t distance) { return destination[written - distance]; });
  }
  // Written for failures too, so a stream that breaks off reports how many bytes it had produced.
  if (sizeOut != nullptr) *sizeOut = written;
  if (ring != nullptr) QKRHeap::free(ring, system);
  if (readBuffer != nullptr) QKRHeap::free(readBuffer, system);
  qstl::os::unlock_mutex(&gRipperMutex);
  return result;
}

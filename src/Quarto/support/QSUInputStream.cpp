// The kit's byte streams.
#include "Quarto/support/QSUInputStream.h"

#include <cstring>

// Builds checked reading and writing on top of the raw operations of the concrete streams. The raw
// calls return how much they managed, and the public ones compare that with the request and record
// kShort on a mismatch. Seekable streams add peeking, aligning and skipping on top of seekRaw. The
// memory stream supplies the raw calls for a buffer, and the output side writes the counted
// strings that the input side reads.
QSUIosBase::~QSUIosBase() = default;
QSUInputStream::~QSUInputStream() = default;
QSURandomInputStream::~QSURandomInputStream() = default;
QSUMemoryInputStream::~QSUMemoryInputStream() = default;
QSUOutputStream::~QSUOutputStream() = default;

std::int32_t QSUInputStream::read(void* destination, std::int32_t count) {
  const std::int32_t got = readRaw(destination, count);
  if (got != count) setState(kShort);
  return got;
}

// Without seeking, the way forward is to read and drop single bytes. The result is the number
// really skipped.
std::int32_t QSUInputStream::skipBytes(std::int32_t count) {
  std::int32_t skipped = 0;
  for (; skipped < count; ++skipped) {
    std::uint8_t byte;
    if (readRaw(&byte, 1) != 1) {
      setState(kShort);
      break;
    }
  }
  return skipped;
}

// The length is a 16-bit count in host order, and nothing limits it here: the buffer must have
// room for the longest string expected plus the closing zero, up to 65536 bytes. Null means that
// the count itself could not be read.
char* QSUInputStream::readCountedString(char* buffer) {
  std::uint16_t length;
  if (readRaw(&length, 2) != 2) {
    buffer[0] = 0;
    setState(kShort);
    return nullptr;
  }
  const std::int32_t got = readRaw(buffer, length);
  if (got != length) setState(kShort);
  buffer[got > 0 ? got : 0] = 0;
  return buffer;
}

char* QSUInputStream::readCountedString(char* buffer, std::uint32_t bufferSize) {
  if (bufferSize == 0) return nullptr;
  std::uint16_t length;
  if (readRaw(&length, 2) != 2) {
    buffer[0] = 0;
    setState(kShort);
    return nullptr;
  }
  const std::int32_t room = static_cast<std::int32_t>(bufferSize - 1);
  // One byte is kept for the closing zero. With a buffer of 8 and a string of 10, 7 bytes are read
  // and 3 skipped.
  const std::int32_t wanted = length < room ? length : room;
  std::int32_t got = readRaw(buffer, wanted);
  if (got < 0) got = 0;
  buffer[got] = 0;
  if (got != wanted) {
    setState(kShort);
  } else if (wanted < length) {
    // Skipping the rest leaves the stream at the next item; kShort then tells the caller that the
    // text was cut.
    skipBytes(length - wanted);
    setState(kShort);
  }
  return buffer;
}

std::int32_t QSURandomInputStream::bytesLeft() { return streamLength() - streamPosition(); }

std::int32_t QSURandomInputStream::skipBytes(std::int32_t count) {
  const std::int32_t moved = seekRaw(count, kFromCurrent);
  if (moved != count) setState(kShort);
  return moved;
}

// Clears kShort even when the seek was clamped, so a caller that must know has to check the
// distance returned.
std::int32_t QSURandomInputStream::seekTo(std::int32_t offset, int origin) {
  const std::int32_t moved = seekRaw(offset, origin);
  clearState(kShort);
  return moved;
}

std::int32_t QSURandomInputStream::peekBytes(void* destination, std::int32_t count) {
  const std::int32_t position = streamPosition();
  const std::int32_t got = read(destination, count);
  // Goes back with seekRaw, not seekTo, so a kShort set by the read survives.
  if (got > 0) seekRaw(position, kFromStart);
  return got;
}

// alignment must be a power of two for the mask to work. Position 13 with alignment 8 gives 16 and
// returns 3; if the stream ends at 14, it moves 1 and sets kShort.
std::int32_t QSURandomInputStream::alignTo(std::int32_t alignment) {
  const std::int32_t position = streamPosition();
  const std::int32_t target = (position + alignment - 1) & ~(alignment - 1);
  if (target == position) return 0;
  const std::int32_t moved = seekRaw(target, kFromStart);
  if (moved != target - position) setState(kShort);
  return moved;
}

// Keeps the pointer without copying, so the buffer must outlive its use here. A null buffer or
// negative length becomes an empty stream, and state flags are not reset.
void QSUMemoryInputStream::setBuffer(const void* buffer, std::int32_t length) {
  mBuffer = static_cast<const std::uint8_t*>(buffer);
  mLength = buffer != nullptr && length > 0 ? length : 0;
  mPosition = 0;
}

std::int32_t QSUMemoryInputStream::readRaw(void* destination, std::int32_t count) {
  const std::int32_t left = mLength - mPosition;
  const std::int32_t n = count < left ? count : left;
  // Covers the end of the buffer and negative counts, before the count is turned into an unsigned
  // size.
  if (n <= 0) return 0;
  std::memcpy(destination, mBuffer + mPosition, static_cast<std::size_t>(n));
  mPosition += n;
  return n;
}

std::int32_t QSUMemoryInputStream::seekRaw(std::int32_t offset, int origin) {
  const std::int32_t old = mPosition;
  std::int64_t position = old;
  switch (origin) {
    case kFromStart: position = offset; break;
    // Added in 64 bits, so a large offset is clamped below and cannot overflow.
    case kFromCurrent: position = static_cast<std::int64_t>(old) + offset; break;
    case kFromEnd: position = static_cast<std::int64_t>(mLength) - offset; break;
    default: break;
  }
  if (position < 0) position = 0;
  if (position > mLength) position = mLength;
  mPosition = static_cast<std::int32_t>(position);
  return mPosition - old;
}

std::int32_t QSUOutputStream::write(const void* source, std::int32_t count) {
  const std::int32_t written = writeRaw(source, count);
  if (written != count) setState(kShort);
  return written;
}

// Writes a 16-bit count and the characters without a closing zero: "abc" takes 5 bytes. A null
// text is written as a count of 0, just like an empty one.
void QSUOutputStream::writeString(const char* text) {
  if (text == nullptr) {
    const std::uint16_t zero = 0;
    write(&zero, 2);
    return;
  }
  const std::size_t length = std::strlen(text);
  // Checked before anything is written, so a text the count cannot express leaves no partial
  // record.
  if (length > 0xFFFF) {
    setState(kTooLong);
    return;
  }
  const auto counted = static_cast<std::uint16_t>(length);
  write(&counted, 2);
  write(text, static_cast<std::int32_t>(length));
}

// The stream's typed reads and writes, its tokeniser and text layout.
#include "sysCommonU/Stream.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "Quarto/QKernel/QKRHeap.h"
#include "sysCommonU/SysPanic.h"

namespace {

constexpr const char* kFile = "src/sysCommonU/stream";

// The bytes 12 34 (hex) join to 0x1234 when bigEndian is set and to 0x3412 otherwise.
std::uint16_t joinShort(const std::uint8_t* b, bool bigEndian) {
  return bigEndian ? static_cast<std::uint16_t>((b[0] << 8) | b[1])
                   : static_cast<std::uint16_t>((b[1] << 8) | b[0]);
}

std::uint32_t joinWord(const std::uint8_t* b, bool bigEndian) {
  if (bigEndian) {
    return (std::uint32_t{b[0]} << 24) | (std::uint32_t{b[1]} << 16) | (std::uint32_t{b[2]} << 8) |
           b[3];
  }
  return (std::uint32_t{b[3]} << 24) | (std::uint32_t{b[2]} << 16) | (std::uint32_t{b[1]} << 8) |
         b[0];
}

// Inverse of joinWord. With bigEndian the shifts run 24, 16, 8, 0, so 0x11223344 is stored as 11
// 22 33 44; otherwise they run 0, 8, 16, 24 and the bytes come out reversed.
void splitWord(std::uint32_t v, std::uint8_t* b, bool bigEndian) {
  for (int i = 0; i < 4; ++i) {
    const int shift = bigEndian ? 24 - 8 * i : 8 * i;
    b[i] = static_cast<std::uint8_t>(v >> shift);
  }
}

}  // namespace

Stream::Stream() : mIsBigEndian(1), mPosition(0), mMode(kModeBinary), mTokenLength(0), mTabCount(0) {
  std::memset(mToken, 0, sizeof mToken);
}

Stream::~Stream() = default;

// The base never reports an end. TagParameters::read asks this for binary streams, so with this
// answer a binary block stops only at its "end" key or on a failure.
bool Stream::isEOF() { return false; }

int Stream::getRemaining() { return -1; }

// The comment sign and both braces count as separators, so the group lines written by
// beginTextGroup and endTextGroup never reach a caller as tokens.
bool Stream::isSpace(char c) {
  return c == '\t' || c == '\n' || c == '\r' || c == ' ' || c == '#' || c == '{' || c == '}';
}

void Stream::readData(void* dst, int len) {
  if (len <= 0) return;
  // A failed stream hands out zeros, so callers that pass an uninitialised buffer, such as
  // readShort and readInt, still work on defined bytes.
  if (mFailed) {
    std::memset(dst, 0, static_cast<std::size_t>(len));
    return;
  }
  read(dst, len);
  // The position counts only bytes that really moved; a read that fails leaves it where it was.
  if (!mFailed) mPosition += len;
}

void Stream::writeData(const void* src, int len) {
  if (len <= 0 || mFailed) return;
  write(src, len);
  if (!mFailed) mPosition += len;
}

std::uint8_t Stream::readRawByte() {
  std::uint8_t c = 0;
  readData(&c, 1);
  return c;
}

void Stream::writeRawByte(std::uint8_t c) { writeData(&c, 1); }

// Consumes the first character that is neither separator nor comment and returns it, so the caller
// has to keep it: getNextToken stores it as the token's first character. Returns 0 at the end of
// the stream and outside text mode.
int Stream::skipSpace() {
  if (mMode != kModeText) return 0;
  mTokenLength = 0;
  bool inComment = false;
  while (!atEnd()) {
    const char c = static_cast<char>(readRawByte());
    if (inComment) {
      if (c == '\n' || c == '\r') inComment = false;
      continue;
    }
    if (c == '#') {
      inComment = true;
      continue;
    }
    if (isSpace(c)) continue;
    return c;
  }
  return 0;
}

// Returns the stream's own buffer, which the next call overwrites, so a caller must copy or parse
// the token first. A token has to be followed by a separator or a zero byte: one that runs right
// up to the end of the stream is treated as running out of data, and the result is empty.
const char* Stream::getNextToken() {
  mToken[0] = '\0';
  mTokenLength = 0;
  if (mMode != kModeText || mFailed) return mToken;
  mToken[0] = static_cast<char>(skipSpace());
  mTokenLength = 1;
  while (!atEnd()) {
    const char c = static_cast<char>(readRawByte());
    if (isSpace(c)) {
      mToken[mTokenLength] = '\0';
      // The separator is already consumed here. If it opened a comment, the rest of the line must
      // go too, or the next call would start inside the comment and return its words as tokens.
      if (c == '#') {
        while (!atEnd()) {
          const char d = static_cast<char>(readRawByte());
          if (d == '\n' || d == '\r') break;
        }
      }
      return mToken;
    }
    if (c == '\0') {
      mToken[mTokenLength] = '\0';
      return mToken;
    }
    // One slot stays free for the terminator. After fail() the break skips the end-of-stream panic
    // below, so an overlong token is reported once.
    if (mTokenLength >= kTokenCapacity - 1) {
      Sys::panic(kFile, __LINE__, "Stream: token longer than %d characters\n", kTokenCapacity - 1);
      fail();
      break;
    }
    mToken[mTokenLength++] = c;
  }
  if (!mFailed) Sys::panic(kFile, __LINE__, "Reached EOF\n");
  // Only a test's panic hook comes back here: the stream gives no more.
  fail();
  mToken[0] = '\0';
  mTokenLength = 0;
  return mToken;
}

// Text numbers are parsed as int and then narrowed, so "300" gives 44. A token that is not a
// number gives 0 and is counted in mBadNumbers; a failed stream also gives 0 but is not counted.
std::uint8_t Stream::readByte() {
  if (mMode != kModeText) return readRawByte();
  const char* token = getNextToken();
  int value = 0;
  if (!mFailed && std::sscanf(token, "%d", &value) != 1) ++mBadNumbers;
  return static_cast<std::uint8_t>(value);
}

std::uint16_t Stream::readShort() {
  if (mMode != kModeText) {
    std::uint8_t b[2];
    readData(b, 2);
    return joinShort(b, mIsBigEndian != 0);
  }
  const char* token = getNextToken();
  int value = 0;
  if (!mFailed && std::sscanf(token, "%d", &value) != 1) ++mBadNumbers;
  // The narrowing also undoes writeShort's signed text: "-1" comes back as 65535.
  return static_cast<std::uint16_t>(value);
}

std::int32_t Stream::readInt() {
  if (mMode != kModeText) {
    std::uint8_t b[4];
    readData(b, 4);
    return static_cast<std::int32_t>(joinWord(b, mIsBigEndian != 0));
  }
  const char* token = getNextToken();
  int value = 0;
  if (!mFailed && std::sscanf(token, "%d", &value) != 1) ++mBadNumbers;
  return value;
}

float Stream::readFloat() {
  if (mMode != kModeText) {
    std::uint8_t b[4];
    readData(b, 4);
    const std::uint32_t bits = joinWord(b, mIsBigEndian != 0);
    float value;
    // Copying the bits keeps the exact pattern and avoids reading an integer through a float
    // pointer.
    std::memcpy(&value, &bits, 4);
    return value;
  }
  const char* token = getNextToken();
  float value = 0.0f;
  if (!mFailed && std::sscanf(token, "%f", &value) != 1) ++mBadNumbers;
  return value;
}

// Three separate statements fix the order x, y, z, which Vector3<float>::write uses as well.
void Stream::readVector3(Vector3f& v) {
  v.x = readFloat();
  v.y = readFloat();
  v.z = readFloat();
}

// With a null dst the text goes into a new heap block of length + 1 bytes that the caller then
// owns. Otherwise capacity counts characters without the terminator, so dst needs capacity + 1
// bytes; that is why callers with a kTokenCapacity array pass kTokenCapacity - 1.
char* Stream::deliverString(const char* text, int length, char* dst, int capacity) {
  if (dst == nullptr) {
    dst = static_cast<char*>(QKRHeap::alloc(static_cast<std::uint32_t>(length + 1), 4, nullptr));
    if (dst == nullptr) {
      Sys::panic(kFile, __LINE__, "T2Assert");
      return nullptr;
    }
  } else if (capacity < length) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    // Reached only if the panic returns, as it does with a hook set. Ten characters into a
    // capacity of 4 copy four and put the terminator at dst[4]; a negative capacity leaves dst
    // untouched.
    length = capacity < 0 ? 0 : capacity;
    if (capacity < 0) return dst;
  }
  std::memcpy(dst, text, static_cast<std::size_t>(length));
  dst[length] = '\0';
  return dst;
}

// Text mode delivers one token, so a string containing spaces comes back one word at a time.
// Binary mode collects bytes up to a zero byte, and also accepts the end of the stream as the end
// of the string.
char* Stream::readString(char* dst, int capacity) {
  if (mMode == kModeText) {
    const char* token = getNextToken();
    return deliverString(token, mTokenLength, dst, capacity);
  }
  char work[kTokenCapacity];
  int length = 0;
  while (!atEnd()) {
    const char c = static_cast<char>(readRawByte());
    if (c == '\0' || mFailed) break;
    if (length >= kTokenCapacity - 1) {
      Sys::panic(kFile, __LINE__, "Stream: string longer than %d characters\n", kTokenCapacity - 1);
      fail();
      break;
    }
    work[length++] = c;
  }
  work[length] = '\0';
  return deliverString(work, length, dst, capacity);
}

void Stream::vtextWrite(const char* format, va_list args) {
  char buffer[kTokenCapacity];
  const int length = std::vsnprintf(buffer, sizeof buffer, format, args);
  // vsnprintf returns the length the full text needs, so a value of kTokenCapacity or more means
  // it was cut. Nothing is written then, rather than a partial text.
  if (length < 0 || length >= kTokenCapacity) {
    Sys::panic(kFile, __LINE__, "Stream::printf: text of %d characters, at most %d fit\n", length,
               kTokenCapacity - 1);
    return;
  }
  for (int i = 0; i < length; ++i) writeRawByte(static_cast<std::uint8_t>(buffer[i]));
}

// Does not check the mode, unlike printf: the typed writers call it only after testing for text
// mode themselves.
void Stream::textWrite(const char* format, ...) {
  va_list args;
  va_start(args, format);
  vtextWrite(format, args);
  va_end(args);
}

void Stream::printf(const char* format, ...) {
  if (mMode != kModeText) return;
  va_list args;
  va_start(args, format);
  vtextWrite(format, args);
  va_end(args);
}

void Stream::writeByte(std::uint8_t value) {
  if (mMode == kModeText) {
    // The trailing space is the separator getNextToken needs to end the number.
    textWrite("%d ", value);
  } else {
    writeRawByte(value);
  }
}

void Stream::writeShort(std::int16_t value) {
  if (mMode == kModeText) {
    textWrite("%d ", value);
    return;
  }
  const auto v = static_cast<std::uint16_t>(value);
  std::uint8_t b[2];
  b[0] = static_cast<std::uint8_t>(mIsBigEndian != 0 ? v >> 8 : v);
  b[1] = static_cast<std::uint8_t>(mIsBigEndian != 0 ? v : v >> 8);
  writeData(b, 2);
}

void Stream::writeInt(std::int32_t value) {
  if (mMode == kModeText) {
    textWrite("%d ", value);
    return;
  }
  std::uint8_t b[4];
  splitWord(static_cast<std::uint32_t>(value), b, mIsBigEndian != 0);
  writeData(b, 4);
}

void Stream::writeFloat(float value) {
  if (mMode == kModeText) {
    // %f keeps six decimals, so 0.0000001 is written as 0.000000. Only binary mode preserves the
    // exact value.
    textWrite("%f ", static_cast<double>(value));
    return;
  }
  std::uint32_t bits;
  std::memcpy(&bits, &value, 4);
  std::uint8_t b[4];
  splitWord(bits, b, mIsBigEndian != 0);
  writeData(b, 4);
}

// Goes straight to writeData, so the formatting buffer's limit does not apply here, though
// readString still has one. The closing byte is what readString looks for in each mode: a space
// for a token, a zero byte for binary.
void Stream::writeString(const char* text) {
  const int length = static_cast<int>(std::strlen(text));
  writeData(text, length);
  writeRawByte(mMode == kModeText ? ' ' : '\0');
}

void Plane::write(Stream& stream) const {
  mNormal.write(stream);
  stream.writeFloat(mOffset);
}

void Plane::read(Stream& stream) {
  stream.readVector3(mNormal);
  mOffset = stream.readFloat();
}

template <>
void Vector3<float>::write(Stream& stream) const {
  stream.writeFloat(x);
  stream.writeFloat(y);
  stream.writeFloat(z);
}

void Stream::writeIndent(int count) {
  if (mMode != kModeText) return;
  for (int i = 0; i < count; ++i) writeRawByte('\t');
}

// Layout for human readers only: the tokeniser skips the comment line and the brace, so reading
// code needs no matching call. The comment must stay on one line, since a line break ends it and
// the remainder would be read as tokens.
void Stream::beginTextGroup(const char* comment) {
  if (mMode != kModeText) return;
  writeIndent(mTabCount);
  printf("# %s\r\n", comment);
  writeIndent(mTabCount);
  printf("{\r\n");
  ++mTabCount;
}

void Stream::endTextGroup() {
  if (mMode != kModeText) return;
  // Lowered before indenting so that the closing brace lines up with its opening one. Each call
  // must pair with a beginTextGroup.
  --mTabCount;
  writeIndent(mTabCount);
  printf("}\r\n");
}

// In text mode count is ignored and the rest of the current line is dropped. In binary mode count
// bytes are skipped, or fewer if the stream ends first.
void Stream::skipReading(std::uint32_t count) {
  if (mMode == kModeText) {
    while (!atEnd()) {
      const char c = static_cast<char>(readRawByte());
      if (c == '\n' || c == '\r') break;
    }
    return;
  }
  for (std::uint32_t i = 0; i < count && !atEnd(); ++i) readByte();
}

// Text mode drops the rest of the line; binary mode skips one string including its closing zero
// byte.
void Stream::skipReadingText() {
  if (mMode == kModeText) {
    while (!atEnd()) {
      const char c = static_cast<char>(readRawByte());
      if (c == '\n' || c == '\r') break;
    }
    return;
  }
  while (!atEnd()) {
    if (readByte() == 0) break;
  }
}

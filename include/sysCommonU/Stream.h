// File: sysCommonU/Stream.h
//
// The one serialisation channel of the game's own data. A stream works in
// binary mode (raw bytes; 16- and 32-bit values byte-swapped, so stored
// big-endian, while the swap flag is set) or in text mode (values as
// tokens separated by tab, line feed, carriage return, space, '#', '{' and
// '}', with '#' comments to the end of the line). Every typed operation has
// both forms, so one reader or writer serves both file kinds.
//
// Errors go to Sys::panic ("Reached EOF\n" for a text read that finds no
// complete token, the memory stream's bound messages, "T2Assert" for a
// string longer than its buffer), which stops the game. Under a test's
// panic hook the stream is marked failed instead: it moves no more bytes,
// reads give 0 and empty strings, and the readers built on it stop.
// One stream belongs to one thread.
#pragma once

#include <cstdarg>
#include <cstdint>

#include "sysCommonU/Vector3.h"

class Stream {
 public:
  enum Mode : std::int32_t { kModeBinary = 0, kModeText = 1 };
  static constexpr int kTokenCapacity = 1024;  // 1,023 characters and the zero

  Stream();
  virtual ~Stream();

  // Raw transfers of len bytes; the position is the stream's business.
  virtual void read(void* dst, int len) = 0;
  virtual void write(const void* src, int len) = 0;
  // True at the end of the data; the base stream has none.
  virtual bool isEOF();
  // Bytes left to read, or -1 when the stream does not know (the base).
  virtual int getRemaining();

  // read / write, then the position moves by len. A failed stream moves
  // nothing and reads zeros.
  void readData(void* dst, int len);
  void writeData(const void* src, int len);

  std::uint8_t readByte();
  std::uint16_t readShort();
  std::int32_t readInt();
  float readFloat();
  // The next string: in text mode the next token, in binary mode the bytes
  // up to a zero byte (or the end). With dst null a block of length + 1
  // bytes is allocated on the current kit heap and belongs to the caller
  // (free it with QKRHeap::freeFromAnyHeap); otherwise a string longer than
  // capacity characters is refused with "T2Assert" (and cut there).
  char* readString(char* dst, int capacity);
  void readVector3(Vector3f& v);

  void writeByte(std::uint8_t value);
  void writeShort(std::int16_t value);
  void writeInt(std::int32_t value);
  void writeFloat(float value);
  void writeString(const char* text);

  // Text layout; nothing in binary mode. printf output is limited to 1,023
  // characters: a longer text is refused through the panic and not written.
  void printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void writeIndent(int count);
  void beginTextGroup(const char* comment);
  void endTextGroup();

  // Drops what a reader does not know: in text mode the rest of the line;
  // in binary mode count bytes (skipReading) or the bytes through a zero
  // byte (skipReadingText). Both stop at the end of the stream.
  void skipReading(std::uint32_t count);
  void skipReadingText();

  // The next token in text mode (empty in binary mode); "Reached EOF\n"
  // when the stream ends before a token is complete.
  const char* getNextToken();
  const char* getToken() const { return mToken; }
  static bool isSpace(char c);

  bool isText() const { return mMode == kModeText; }
  // A text mode with the indentation back at 0.
  void setTextMode() {
    mMode = kModeText;
    mTabCount = 0;
  }
  void setBinaryMode() { mMode = kModeBinary; }
  // Set once a transfer or token was refused; never cleared.
  bool hasFailed() const { return mFailed; }
  // How many text reads of a number found a token that is not one (the
  // value read was 0). Readers compare it before and after values that
  // must be numbers to find a broken record.
  int badNumberCount() const { return mBadNumbers; }
  bool hasBadNumber() const { return mBadNumbers != 0; }
  // The end as readers see it: failed, or at the end of the data.
  bool atEnd() { return mFailed || isEOF(); }

  std::int32_t mIsBigEndian;  // the swap flag, 1 after construction
  std::int32_t mPosition;
  std::int32_t mMode;
  std::int32_t mTokenLength;
  char mToken[kTokenCapacity];
  std::int32_t mTabCount;

 protected:
  // Called by a stream that refused a transfer.
  void fail() { mFailed = true; }

 private:
  int skipSpace();
  std::uint8_t readRawByte();
  void writeRawByte(std::uint8_t c);
  // The formatting path of the typed writers' text forms (either mode).
  void textWrite(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void vtextWrite(const char* format, va_list args);
  char* deliverString(const char* text, int length, char* dst, int capacity);

  bool mFailed = false;
  int mBadNumbers = 0;
};

// A stream over a caller's memory block: reads and writes at the position
// from the block's start. A bound of -1 means unbounded (the caller
// guarantees the data); otherwise a transfer that starts at or past the
// bound, or runs past it, is refused with "RamStream::read out of bounds
// (pos=%d,bound=%d)\n" (or the write message). Binary mode with the swap
// flag set after construction.
class RamStream : public Stream {
 public:
  RamStream(void* block, int bound);
  ~RamStream() override;

  void read(void* dst, int len) override;
  void write(const void* src, int len) override;
  bool isEOF() override;
  int getRemaining() override;
  // Text mode: whether a text read from here would find a whole token
  // (separators and comments skipped, then a token ended by a separator or
  // a zero byte before the bound), so a reader can stop at the end of a
  // text instead of reaching "Reached EOF". Always true without a bound.
  bool isTokenAhead() const;

  std::uint8_t* mRamBuffer;
  std::int32_t mBound;
};

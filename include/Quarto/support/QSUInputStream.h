// File: Quarto/support/QSUInputStream.h
//
// The kit's byte streams with a sticky error state instead of exceptions:
// QSUIosBase (the state), QSUInputStream (reading), QSURandomInputStream
// (length, position, seeking), QSUMemoryInputStream over a memory block and
// QSUOutputStream for writers. Bytes pass through unconverted; counted
// strings carry a host-order u16 length. The thread that owns the stream.
#pragma once

#include <cstdint>

class QSUIosBase {
 public:
  static constexpr std::uint8_t kShort = 0x01;     // a read or write came short or failed
  static constexpr std::uint8_t kTooLong = 0x02;   // a string was too long to write

  QSUIosBase() = default;
  virtual ~QSUIosBase();

  std::uint8_t getState() const { return mState; }
  bool isGood() const { return mState == 0; }
  void setState(std::uint8_t bits) { mState |= bits; }
  void clearState(std::uint8_t bits) { mState &= static_cast<std::uint8_t>(~bits); }

 protected:
  std::uint8_t mState = 0;
};

class QSUInputStream : public QSUIosBase {
 public:
  ~QSUInputStream() override;

  virtual std::int32_t bytesLeft() = 0;
  // Reads and drops one byte at a time; stops at the first failed read.
  virtual std::int32_t skipBytes(std::int32_t count);
  virtual std::int32_t readRaw(void* destination, std::int32_t count) = 0;

  // Sets the short bit when fewer than `count` bytes came.
  std::int32_t read(void* destination, std::int32_t count);
  // A u16 length then that many bytes, terminated by a 0 after what came.
  // `buffer` must hold 65,536 bytes unless the caller trusts the data. Null
  // (buffer[0] = 0) when not even the length could be read.
  char* readCountedString(char* buffer);
  // The same, bounded: at most bufferSize - 1 bytes are stored, the rest of
  // the string is skipped (and the short bit set).
  char* readCountedString(char* buffer, std::uint32_t bufferSize);
};

class QSURandomInputStream : public QSUInputStream {
 public:
  static constexpr int kFromStart = 0;
  static constexpr int kFromCurrent = 1;
  static constexpr int kFromEnd = 2;

  ~QSURandomInputStream() override;

  std::int32_t bytesLeft() override;
  std::int32_t skipBytes(std::int32_t count) override;
  virtual std::int32_t streamLength() = 0;
  virtual std::int32_t streamPosition() = 0;
  // Returns the distance moved; the position is clamped to [0, length].
  virtual std::int32_t seekRaw(std::int32_t offset, int origin) = 0;

  // seekRaw, then the short bit is cleared.
  std::int32_t seekTo(std::int32_t offset, int origin);
  std::int32_t peekBytes(void* destination, std::int32_t count);
  // Moves to the next multiple of `alignment` (a power of two).
  std::int32_t alignTo(std::int32_t alignment);
};

class QSUMemoryInputStream : public QSURandomInputStream {
 public:
  QSUMemoryInputStream() = default;
  QSUMemoryInputStream(const void* buffer, std::int32_t length) { setBuffer(buffer, length); }
  ~QSUMemoryInputStream() override;

  void setBuffer(const void* buffer, std::int32_t length);
  std::int32_t readRaw(void* destination, std::int32_t count) override;
  std::int32_t streamLength() override { return mLength; }
  std::int32_t streamPosition() override { return mPosition; }
  std::int32_t seekRaw(std::int32_t offset, int origin) override;

 private:
  const std::uint8_t* mBuffer = nullptr;
  std::int32_t mLength = 0;
  std::int32_t mPosition = 0;
};

class QSUOutputStream : public QSUIosBase {
 public:
  ~QSUOutputStream() override;

  virtual std::int32_t writeRaw(const void* source, std::int32_t count) = 0;

  std::int32_t write(const void* source, std::int32_t count);
  // Null writes a 16-bit 0; more than 0xFFFF bytes sets kTooLong and
  // writes nothing.
  void writeString(const char* text);
};

class QKRFile;

// Reads a kit file through its read at the stream position.
class QSUFileInputStream : public QSURandomInputStream {
 public:
  explicit QSUFileInputStream(QKRFile* file);
  ~QSUFileInputStream() override;

  std::int32_t readRaw(void* destination, std::int32_t count) override;
  std::int32_t streamLength() override;
  std::int32_t streamPosition() override { return mPosition; }
  std::int32_t seekRaw(std::int32_t offset, int origin) override;

 private:
  QKRFile* mFile;
  std::int32_t mPosition = 0;
};

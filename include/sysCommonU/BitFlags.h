// File: sysCommonU/BitFlags.h
//
// A fixed-size array of flags packed eight to a byte (flag i in byte i / 8,
// bit i & 7), with a stream form of its raw bytes. The byte count is
// flags / 8 + 1, so a multiple of eight flags still gets a spare byte. An
// index past the bytes is refused with "T2Assert" and touches nothing.
// Game thread only.
#pragma once

#include <cstdint>

class Stream;

class BitFlags {
 public:
  BitFlags() = default;

  // Uses the caller's buffer as it is, or allocates byte-count cleared
  // bytes on the current kit heap. The owner frees an allocated block
  // (BitFlags frees nothing).
  void create(std::uint16_t count, std::uint8_t* buffer);
  void read(Stream& stream);
  void write(Stream& stream);
  void resetAll();
  void setAll();
  void setFlag(std::uint16_t index);
  void resetFlag(std::uint16_t index);
  bool isFlag(std::uint16_t index);

  std::uint8_t* mData = nullptr;
  std::uint16_t mFlagCount = 0;
  std::uint16_t mByteCount = 0;

 private:
  bool checkIndex(std::uint16_t index);
};

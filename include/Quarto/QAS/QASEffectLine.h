// File: Quarto/QAS/QASEffectLine.h
//
// The four effect lines of the voice mixer (40-byte records the mixer could
// read: an enable, a buffer and its length, two destination codes, two
// values and eight coefficients) and their set-up from the effect section
// of the audio setup file. The port's mixer does not apply them; the engine
// keeps them so that the setup file's section is honoured and bounded.
// Audio system start-up (game thread) with interrupts disabled.
#pragma once

#include <cstdint>

class QKRHeap;

struct QASEffectLine {
  std::uint16_t mEnable;
  std::uint16_t mPad;
  std::uint32_t mLength;  // bytes of the buffer
  std::int16_t* mBuffer;
  std::uint16_t mDestination[2];
  std::uint16_t mValues[2];
  std::int16_t mCoefficients[8];

  // Line i off, then its settings (32-byte record, big-endian) and buffer;
  // on only when a buffer is present. A null record leaves the line off.
  static void set(int i, std::int16_t* buffer, std::uint32_t bufferBytes, const std::uint8_t* settings);
  static QASEffectLine* get(int i);
  // Every line off and without a buffer.
  static void resetAll();
  // Reads the effect section (`size` bytes): the group count at byte 3,
  // four big-endian buffer lengths in units of 160 bytes from byte 4, one
  // offset per group from byte 20; allocates the buffers on `heap` and sets
  // each line with a non-zero length from group 0. False, with the lines
  // left off, for a section whose counts or offsets run outside it.
  static bool setUpFromSection(const void* section, std::uint32_t size, QKRHeap* heap);
  // Clears every buffer (within its own size).
  static void clearBuffers();
};

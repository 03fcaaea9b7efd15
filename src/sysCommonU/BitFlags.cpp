// Packed flag arrays.
#include "sysCommonU/BitFlags.h"

#include <cstring>

#include "Quarto/QKernel/QKRHeap.h"
#include "sysCommonU/Stream.h"
#include "sysCommonU/SysPanic.h"

// Stores flags eight to a byte, lowest bit first, in a caller's buffer or in a zeroed heap block.
// A caller's buffer keeps its contents, and a failed allocation leaves a byte count of 0, so the
// loops do nothing and index checks fail.
void BitFlags::create(std::uint16_t count, std::uint8_t* buffer) {
  mFlagCount = count;
  mByteCount = static_cast<std::uint16_t>(count / 8 + 1);
  if (buffer != nullptr) {
    mData = buffer;
    return;
  }
  mData = static_cast<std::uint8_t*>(QKRHeap::alloc(mByteCount, 4, nullptr));
  if (mData == nullptr) {
    mByteCount = 0;
    return;
  }
  std::memset(mData, 0, mByteCount);
}

void BitFlags::read(Stream& stream) {
  for (int i = 0; i < mByteCount; ++i) mData[i] = stream.readByte();
}

void BitFlags::write(Stream& stream) {
  for (int i = 0; i < mByteCount; ++i) stream.writeByte(mData[i]);
}

void BitFlags::resetAll() {
  for (int i = 0; i < mByteCount; ++i) mData[i] = 0;
}

void BitFlags::setAll() {
  for (int i = 0; i < mByteCount; ++i) mData[i] = 0xFF;
}

// The limit is whole bytes, not mFlagCount: 10 flags take 2 bytes, so indices up to 15 pass.
bool BitFlags::checkIndex(std::uint16_t index) {
  if (index / 8 < mByteCount) return true;
  Sys::panic("src/sysCommonU/bitflags", __LINE__, "T2Assert");
  return false;
}

void BitFlags::setFlag(std::uint16_t index) {
  // Index 10 is byte 1, bit 2, mask 0x04.
  if (checkIndex(index)) mData[index / 8] |= static_cast<std::uint8_t>(1u << (index & 7));
}

void BitFlags::resetFlag(std::uint16_t index) {
  if (checkIndex(index)) mData[index / 8] &= static_cast<std::uint8_t>(~(1u << (index & 7)));
}

bool BitFlags::isFlag(std::uint16_t index) {
  return checkIndex(index) && (mData[index / 8] & (1u << (index & 7))) != 0;
}

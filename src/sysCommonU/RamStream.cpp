// The memory stream: a caller's block, with an optional bound.
#include <cstdint>
#include <cstring>

#include "sysCommonU/Stream.h"
#include "sysCommonU/SysPanic.h"

namespace {
// Reads and writes a caller's memory block, which it doesn't free, with -1 standing for no bound.
// The transfers here check the range and copy at mPosition but don't advance it. A refused
// transfer reports a panic and marks the stream failed.
constexpr const char* kFile = "src/sysCommonU/stream";
}  // namespace

RamStream::RamStream(void* block, int bound)
    : mRamBuffer(static_cast<std::uint8_t*>(block)), mBound(bound) {}

RamStream::~RamStream() = default;

bool RamStream::isEOF() { return mBound != -1 && mPosition >= mBound; }

// A token counts only if a space or zero byte ends it inside the bound: "12 " passes, "12" at the
// very end doesn't. Text from # to the line end is skipped.
bool RamStream::isTokenAhead() const {
  if (mBound == -1) return true;
  bool inComment = false;
  for (int pos = mPosition; pos < mBound; ++pos) {
    const char c = static_cast<char>(mRamBuffer[pos]);
    if (inComment) {
      if (c == '\n' || c == '\r') inComment = false;
      continue;
    }
    if (c == '#') {
      inComment = true;
      continue;
    }
    if (isSpace(c)) continue;
    for (++pos; pos < mBound; ++pos) {
      const char d = static_cast<char>(mRamBuffer[pos]);
      if (isSpace(d) || d == '\0') return true;
    }
    return false;
  }
  return false;
}

int RamStream::getRemaining() {
  if (mBound == -1) return -1;
  return mPosition >= mBound ? 0 : mBound - mPosition;
}

// A transfer must start inside the bound and end at it at the latest.
void RamStream::read(void* dst, int len) {
  // The sum is made in 64 bits so that a large len can't wrap round and pass the test.
  if (isEOF() ||
      (mBound != -1 && std::int64_t{mPosition} + std::int64_t{len} > std::int64_t{mBound})) {
    Sys::panic(kFile, __LINE__, "RamStream::read out of bounds (pos=%d,bound=%d)\n", mPosition,
               mBound);
    fail();
    // Callers get zeros rather than leftover memory.
    std::memset(dst, 0, static_cast<std::size_t>(len));
    return;
  }
  std::memcpy(dst, mRamBuffer + mPosition, static_cast<std::size_t>(len));
}

void RamStream::write(const void* src, int len) {
  if (isEOF() ||
      (mBound != -1 && std::int64_t{mPosition} + std::int64_t{len} > std::int64_t{mBound})) {
    Sys::panic(kFile, __LINE__, "RamStream::write out of bounds (pos=%d,bound=%d)\n", mPosition,
               mBound);
    fail();
    return;
  }
  std::memcpy(mRamBuffer + mPosition, src, static_cast<std::size_t>(len));
}

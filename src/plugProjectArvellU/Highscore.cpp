// The ranked result tables and their stream form.
#include "Game/Highscore.h"

#include "sysCommonU/Stream.h"
#include "sysCommonU/SysPanic.h"

namespace Game {

namespace {
// Keeps a fixed number of ranked 32-bit results, best first, with -1 marking an empty rank. The
// table must be sized by allocate before results go in through entry or a stream. Insertion leaves
// the ordering to isBetter, so Lowscore turns the ranking round just by reversing that comparison.
// The stream form is the bare values with no count, so reader and writer must have allocated the
// same size.
constexpr const char* kFile = "src/plugProjectArvellU/gameHighscore";
}  // namespace

Highscore::~Highscore() { QKRHeap::freeFromAnyHeap(mScores); }

void Highscore::allocate(int count) {
  QKRHeap::freeFromAnyHeap(mScores);
  mScores = nullptr;
  mCount = 0;
  if (count < 1) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return;
  }
  mCount = count;
  // In the current kit heap, which the tables go with.
  mScores = new (4) std::int32_t[static_cast<unsigned>(count)];
  if (mScores == nullptr) {
    mCount = 0;
    return;
  }
  clear();
}

void Highscore::clear() {
  for (int i = 0; i < mCount; ++i) mScores[i] = -1;
}

std::int32_t Highscore::get(int rank) const {
  if (mScores == nullptr || rank < 0 || rank >= mCount) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return -1;
  }
  return mScores[rank];
}

// Returns the rank taken, or -1 if the value did not place. With 50, 30, -1 stored, 40 loses to
// 50, beats 30 and gives 50, 40, 30 with rank 1; an equal value goes below the older one.
int Highscore::entry(std::int32_t value) {
  for (int rank = 0; rank < mCount; ++rank) {
    const std::int32_t old = mScores[rank];
    // Empty is tested first because -1 would win every comparison against positive results in a
    // Lowscore.
    if (old == -1 || (value != -1 && isBetter(value, old))) {
      for (int i = mCount - 1; i > rank; --i) mScores[i] = mScores[i - 1];
      mScores[rank] = value;
      return rank;
    }
  }
  return -1;
}

void Highscore::read(Stream& stream) {
  if (mCount < 1 || mScores == nullptr) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return;
  }
  for (int i = 0; i < mCount; ++i) mScores[i] = stream.readInt();
}

void Highscore::write(Stream& stream) {
  for (int i = 0; i < mCount; ++i) stream.writeInt(mScores[i]);
}

bool Highscore::isBetter(std::int32_t newValue, std::int32_t oldValue) const { return newValue > oldValue; }

Lowscore::~Lowscore() = default;

bool Lowscore::isBetter(std::int32_t newValue, std::int32_t oldValue) const { return newValue < oldValue; }

}  // namespace Game

// The pellet memories of the play data.
#include "Game/PelletMemory.h"

#include <cstring>

#include "Game/Pellet.h"
#include "Quarto/QKernel/QKRHeap.h"
#include "sysCommonU/Stream.h"
#include "sysCommonU/SysPanic.h"

namespace Game {

namespace {
constexpr const char* kFile = "gamePlayData";
}  // namespace

KindCounter::~KindCounter() { QKRHeap::freeFromAnyHeap(mData); }

// Works once per counter, since a second call would lose the first block. The upper limit is what
// the 16-bit mCount can hold.
void KindCounter::alloc(int count) {
  if (mData != nullptr || count < 0 || count > 0xFFFF) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return;
  }
  // A count of zero still takes one byte, so mData is set and a repeated alloc is noticed. mCount
  // is set only once the memory is there, so that clear covers exactly the new block.
  mData = static_cast<std::uint8_t*>(QKRHeap::alloc(count > 0 ? count : 1, 4, nullptr));
  if (mData == nullptr) return;
  mCount = static_cast<std::uint16_t>(count);
  clear();
}

void KindCounter::clear() {
  if (mData != nullptr) std::memset(mData, 0, mCount);
}

// Both counters must already have the same size; nothing is allocated or resized here.
void KindCounter::copyFrom(const KindCounter& other) {
  if (other.mCount != mCount) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return;
  }
  if (mCount > 0) std::memcpy(mData, other.mData, mCount);
}

// A bad index gets the spare byte, zeroed each time, so the caller can still read and write
// through the reference without touching a real entry.
std::uint8_t& KindCounter::at(int i) {
  if (i < 0 || i >= mCount) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    mSpare = 0;
    return mSpare;
  }
  return mData[i];
}

int KindCounter::countMarked() const {
  int marked = 0;
  for (int i = 0; i < mCount; ++i) {
    if ((mData[i] & 2) != 0) ++marked;
  }
  return marked;
}

// A counter without entries gives true.
bool KindCounter::allNonZero() const {
  for (int i = 0; i < mCount; ++i) {
    if (mData[i] == 0) return false;
  }
  return true;
}

// The stored count must equal the allocated one. On a mismatch the entries keep their values and
// the stream stands just after the count.
bool KindCounter::read(Stream& stream) {
  const int count = stream.readShort();
  if (count != mCount) {
    Sys::panic(kFile, __LINE__, "read count %d : mNumKinds %d : mismatch !\n", count, mCount);
    return false;
  }
  for (int i = 0; i < mCount; ++i) mData[i] = stream.readByte();
  return true;
}

void KindCounter::write(Stream& stream) {
  stream.writeShort(static_cast<std::int16_t>(mCount));
  stream.beginTextGroup("KindCounter");
  for (int i = 0; i < mCount; ++i) {
    stream.writeIndent(stream.mTabCount);
    stream.writeByte(mData[i]);
    stream.printf("\t# [%d]\r\n", i);
  }
  stream.endTextGroup();
}

PelletCropMemory::PelletCropMemory(int treasures, int items, int corpses) {
  mOtakara.alloc(treasures);
  mItem.alloc(items);
  mCarcass.alloc(corpses);
}

// The order has to be the one write uses. A failure stops the rest, but counters read before it
// already hold the new values.
bool PelletCropMemory::read(Stream& stream) {
  if (!mOtakara.read(stream)) return false;
  if (!mItem.read(stream)) return false;
  return mCarcass.read(stream);
}

void PelletCropMemory::write(Stream& stream) {
  stream.printf("# mOtakaraCounter\r\n");
  mOtakara.write(stream);
  stream.printf("# mItemCounter\r\n");
  mItem.write(stream);
  stream.printf("# mCarcassCounter\r\n");
  mCarcass.write(stream);
}

// Only treasures (3), items (4) and carcasses (1) are remembered; the other kinds get null, which
// firstCarry answers with false.
KindCounter* PelletCropMemory::counterOf(int pelletKind) {
  switch (pelletKind) {
    case 3: return &mOtakara;
    case 4: return &mItem;
    case 1: return &mCarcass;
    default: return nullptr;
  }
}

namespace {
struct ClonedMemory : public PelletCropMemory, public QKRHeapObject {
  using PelletCropMemory::PelletCropMemory;
};
}  // namespace

PelletCropMemory* PelletCropMemory::clone() {
  // Made with the same three counts, so each copyFrom below finds matching sizes.
  auto* copy = new ClonedMemory(mOtakara.mCount, mItem.mCount, mCarcass.mCount);
  if (copy == nullptr) return nullptr;
  copy->mOtakara.copyFrom(mOtakara);
  copy->mItem.copyFrom(mItem);
  copy->mCarcass.copyFrom(mCarcass);
  return copy;
}

void PelletCropMemory::add(PelletCropMemory& other) {
  KindCounter* mine[3] = {&mOtakara, &mItem, &mCarcass};
  KindCounter* theirs[3] = {&other.mOtakara, &other.mItem, &other.mCarcass};
  // All sizes are compared before anything is added, so a mismatch leaves every counter unchanged.
  for (int k = 0; k < 3; ++k) {
    if (mine[k]->mCount != theirs[k]->mCount) {
      Sys::panic(kFile, __LINE__, "T2Assert");
      return;
    }
  }
  for (int k = 0; k < 3; ++k) {
    // Sums are cut to eight bits: 200 + 100 leaves 44.
    for (int i = 0; i < mine[k]->mCount; ++i) mine[k]->mData[i] = static_cast<std::uint8_t>(mine[k]->mData[i] + theirs[k]->mData[i]);
  }
}

void PelletCropMemory::clear() {
  mOtakara.clear();
  mItem.clear();
  mCarcass.clear();
}

// Carcasses are left out of this test.
bool PelletCropMemory::allNonZero() const { return mOtakara.allNonZero() && mItem.allNonZero(); }

// Tests and marks in one step: for a valid entry the first call gives true and later ones false,
// until forget or clear removes the mark.
bool PelletFirstMemory::firstCarry(Pellet* pellet) {
  if (pellet == nullptr) return false;
  KindCounter* counter = counterOf(pellet->mListKind);
  if (counter == nullptr) return false;
  std::uint8_t& mark = counter->at(pellet->mConfigIndex);
  if ((mark & kCollected) != 0) return false;
  mark |= kCollected;
  return true;
}

int PelletFirstMemory::remember(int pelletKind, int index) {
  if (pelletKind != 3 && pelletKind != 4) {
    Sys::panic(kFile, __LINE__, "otakara or item !");
    return -1;
  }
  // The kind check above admits only 3 and 4, for which counterOf does not return null.
  counterOf(pelletKind)->at(index) |= kCollected;
  return index;
}

int PelletFirstMemory::forget(int pelletKind, int index) {
  if (pelletKind != 3 && pelletKind != 4) {
    Sys::panic(kFile, __LINE__, "otakara or item !");
    return -1;
  }
  std::uint8_t& mark = counterOf(pelletKind)->at(index);
  // Only the collected mark goes; the other bits of the entry stay.
  mark = static_cast<std::uint8_t>(mark & ~kCollected);
  return index;
}

}  // namespace Game

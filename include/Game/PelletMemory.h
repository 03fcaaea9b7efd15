// File: Game/PelletMemory.h
//
// What the play data remembers of pellets: `KindCounter`, a byte per
// pellet configuration of one kind; `PelletCropMemory`, three of them for
// treasures (pellet kind 3), items (kind 4) and corpses (kind 1), counting
// what was delivered; and `PelletFirstMemory`, the same three used as mark
// bytes over the whole game (bit 1 collected at least once, bit 2 seen in
// the picture book). Game thread only.
#pragma once

#include <cstdint>

class Stream;

namespace Game {

class Pellet;

struct KindCounter {
  KindCounter() = default;
  ~KindCounter();
  KindCounter(const KindCounter&) = delete;
  KindCounter& operator=(const KindCounter&) = delete;

  // Only once (a second call is fatal); the bytes start at 0.
  void alloc(int count);
  void clear();
  // The lengths must match (fatal otherwise).
  void copyFrom(const KindCounter& other);
  // 0 <= i < count, else fatal (then a spare byte that nothing reads).
  std::uint8_t& at(int i);
  // Bytes with bit 1 set.
  int countMarked() const;
  // True when there are no bytes or none is 0.
  bool allNonZero() const;
  // The count, then the bytes; a stored count other than this counter's
  // is fatal and reads nothing more (false).
  bool read(Stream& stream);
  void write(Stream& stream);

  std::uint16_t mCount = 0;
  std::uint8_t* mData = nullptr;
  std::uint8_t mSpare = 0;
};

struct PelletCropMemory {
  // Sized by the counts of the pellet lists' treasure, item and corpse
  // kinds.
  PelletCropMemory(int treasures, int items, int corpses);
  virtual ~PelletCropMemory() = default;
  // The three counters in the order treasures, items, corpses; false when
  // one of them did not match its kind's count.
  virtual bool read(Stream& stream);
  virtual void write(Stream& stream);

  // The counter of a pellet kind (3, 4 or 1), or null.
  KindCounter* counterOf(int pelletKind);
  // A fresh copy on the current heap.
  PelletCropMemory* clone();
  // Byte-wise sum; the lengths must match.
  void add(PelletCropMemory& other);
  void clear();
  // Treasures and items only.
  bool allNonZero() const;

  KindCounter mOtakara;
  KindCounter mItem;
  KindCounter mCarcass;
};

struct PelletFirstMemory : public PelletCropMemory {
  static constexpr std::uint8_t kCollected = 1 << 1;
  static constexpr std::uint8_t kSeen = 1 << 2;

  using PelletCropMemory::PelletCropMemory;
  // True the first time a pellet of its configuration is carried home
  // (kinds 3, 4 and 1; any other kind is false).
  virtual bool firstCarry(Pellet* pellet);
  // Sets / clears the collected bit of a treasure (3) or item (4)
  // configuration and returns the configuration index; any other kind is
  // the fatal "otakara or item !" (-1 after it).
  virtual int remember(int pelletKind, int index);
  virtual int forget(int pelletKind, int index);
};

}  // namespace Game

// File: Quarto/QAI/QAISeqDataCache.h
//
// Where the sequence control keeps sequence data when the game gives no
// data callback: a few auto slots of a fixed size, reused least recently
// claimed first, and a stay area from which entries that are kept for good
// are carved at 32-byte steps. All memory comes from the audio heap at
// `init`. Game thread only (a slot's buffer is filled by the task thread
// while its `loading` is set).
#pragma once

#include <cstdint>

namespace QAInter {

class SeqDataCache {
 public:
  static constexpr std::int32_t kNone = -1;
  static constexpr std::uint32_t kMaxSlots = 254;

  struct Slot {
    std::uint8_t loading = 0;
    std::uint8_t* buffer = nullptr;
    std::int32_t number = kNone;  // the data number held
    std::uint32_t stamp = 0;      // the use counter when last claimed
    std::int32_t inUse = kNone;   // kNone: no playing sequence uses it
    std::uint32_t size = 0;       // bytes of data held
  };

  // Tells whether a player is playing the given data number.
  using PlayingTest = bool (*)(std::int32_t number, void* user);

  SeqDataCache() = default;
  ~SeqDataCache();
  SeqDataCache(const SeqDataCache&) = delete;
  SeqDataCache& operator=(const SeqDataCache&) = delete;

  // Allocates the slots and the stay area. False (and nothing kept) when
  // the audio heap cannot hold them, or for more than kMaxSlots slots and
  // entries together.
  bool init(std::uint32_t autoSlots, std::uint32_t autoSlotSize, std::uint32_t staySlots,
            std::uint32_t stayDataSize);
  void clear();
  bool isReady() const { return mAuto != nullptr; }

  std::uint32_t getAutoSlots() const { return mAutoCount; }
  std::uint32_t getAutoSlotSize() const { return mAutoSize; }
  std::uint32_t getStaySlots() const { return mStayCount; }
  std::uint32_t getStayUsed() const { return mStayUsed; }

  // Index of the auto slot or stay entry holding `number`, or kNone.
  std::int32_t findAuto(std::int32_t number) const;
  std::int32_t findStay(std::int32_t number) const;
  Slot& autoSlot(std::uint32_t i) { return mAuto[i]; }
  Slot& stayEntry(std::uint32_t i) { return mStay[i]; }

  // Takes the slot for `number` as the newest use; the slot's buffer.
  std::uint8_t* claim(Slot& slot, std::int32_t number);
  // The auto slot to load into: an empty one, else the least recently
  // claimed one no sequence uses, else (after freeing every slot whose
  // number no player plays) the last one freed. A slot being read into
  // is never chosen, nor one whose number a player is playing (its data
  // is still being read by the tracks). kNone when none can be had.
  std::int32_t chooseAuto(PlayingTest playing, void* user);
  // A stay entry of `size` bytes for `number`; kNone when every entry is
  // used or the stay area has no room for it.
  std::int32_t carveStay(std::uint32_t size, std::int32_t number);

 private:
  Slot* mAuto = nullptr;
  Slot* mStay = nullptr;
  std::uint8_t* mStayArea = nullptr;
  std::uint32_t mAutoCount = 0;
  std::uint32_t mAutoSize = 0;
  std::uint32_t mStayCount = 0;
  std::uint32_t mStaySize = 0;
  std::uint32_t mStayUsed = 0;
  std::uint32_t mStayNext = 0;  // offset of the next entry in the stay area
  std::uint32_t mCounter = 0;
};

}  // namespace QAInter

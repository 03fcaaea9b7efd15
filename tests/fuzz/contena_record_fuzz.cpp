// Fuzz target: the nest container's moves on hostile record values. The
// first 32 bytes give the record's counts and limits (zero, negative and
// huge values alike, compared as unsigned numbers); every byte after them
// is one frame of the stick (up, down, both, neither; held or newly
// pressed). Every input ends in a bounded result: each move changes the
// counts by one in its direction only when its limits allow it, the net
// moved count and its magnitude agree, and a refusal names one of the six
// messages.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "cw/Contena.h"
#include "fuzz/game_input_heap.h"

namespace {

std::int32_t word(const std::uint8_t* data, std::size_t size, std::size_t i) {
  std::uint32_t v = 0;
  for (std::size_t k = 0; k < 4; ++k) v = v << 8 | (i + k < size ? data[i + k] : 0);
  return static_cast<std::int32_t>(v);
}

bool below(std::int32_t count, std::int32_t limit) {
  return static_cast<std::uint32_t>(count) < static_cast<std::uint32_t>(limit);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_kit::InputHeap input(1u << 18);
  auto* container = new cw::newScreen::ObjContena("fuzz contena");
  cw::Screen::DispMemberContena& r = container->mOwnRecord;
  container->mRecord = &r;
  r.mColour = 0;
  r.mNestCount = word(data, size, 0);
  r.mNestCapacity = word(data, size, 4);
  r.mPartyCount = word(data, size, 8);
  r.mPartyLimit = word(data, size, 12);
  r.mPartyTotal = word(data, size, 16);
  r.mFieldCount = word(data, size, 20);
  r.mFieldLimit = word(data, size, 24);
  r.mState = 1;
  int moved = 0;
  for (std::size_t i = 32; i < size; ++i) {
    const bool in = (data[i] & 1) != 0, repeating = (data[i] & 4) != 0;
    const bool out = (data[i] & 2) != 0;
    if (!in && !out) continue;
    const cw::Screen::DispMemberContena before = [&] {
      cw::Screen::DispMemberContena copy;
      copy.mNestCount = r.mNestCount, copy.mPartyCount = r.mPartyCount, copy.mFieldCount = r.mFieldCount;
      copy.mPartyTotal = r.mPartyTotal;
      return copy;
    }();
    bool allowed = false;
    int step = 0;
    if (in) {
      allowed = below(r.mNestCount, r.mNestCapacity) && r.mPartyCount != 0;
      step = 1;
      container->moveIn(repeating);
    } else {
      allowed = below(r.mPartyCount, r.mPartyLimit) && r.mNestCount != 0 && below(r.mFieldCount, r.mFieldLimit);
      step = -1;
      container->moveOut(repeating);
    }
    const int d = allowed ? step : 0;
    if (r.mNestCount != static_cast<std::int32_t>(static_cast<std::uint32_t>(before.mNestCount) + d)) std::abort();
    if (r.mPartyCount != static_cast<std::int32_t>(static_cast<std::uint32_t>(before.mPartyCount) - d)) std::abort();
    if (r.mFieldCount != static_cast<std::int32_t>(static_cast<std::uint32_t>(before.mFieldCount) - d)) std::abort();
    moved = static_cast<std::int16_t>(moved + d);
    if (r.mMoved != moved) std::abort();
    if (r.mMovedMagnitude != (moved < 0 ? -moved : moved)) std::abort();
    if (container->mMessageIndex < 0 || container->mMessageIndex >= cw::newScreen::ObjContena::kMessages) std::abort();
    if (allowed && container->mMessageIndex != 0) std::abort();
  }
  return 0;
}

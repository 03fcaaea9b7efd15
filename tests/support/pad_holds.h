// Pad scripts for versus runs built from holds: a pad's stick and buttons
// held over a span of ticks, either pad, for the program runs that stand
// the captains at their starts or throw their squads at an enemy by them.
#pragma once

#include <cstdint>
#include <vector>

namespace test_support {

// A pad held over [from, to): the stick (x, y), and `buttons` (the high
// byte first, as the pad sends them) for the first `held` ticks of every
// `every` (every tick with `every` 0). Holds of one pad that overlap set
// the stick of the later one and add their buttons.
struct PadHold {
  int pad;
  unsigned from;
  unsigned to;
  int x;
  int y;
  std::uint16_t buttons = 0;
  unsigned every = 0;
  unsigned held = 0;
};

// A versus run's pad script (the first stage, both captains) of `ticks`
// records from `seed`; a tick no hold covers leaves both pads at rest.
std::vector<std::uint8_t> pad_hold_script(std::uint32_t seed, unsigned ticks, const std::vector<PadHold>& holds);

// Adds to `holds` the throws of captain `pad` at an enemy the stick (x, y)
// points at from where he stands: every 7 ticks from `from` on (the last
// whole one before `to`), the stick for one tick (he turns to it) and A
// two ticks later (he throws a tufflet of his squad at the cursor before
// him, or punches with none at his side).
void add_throws_at(std::vector<PadHold>& holds, int pad, unsigned from, unsigned to, int x, int y);

}  // namespace test_support

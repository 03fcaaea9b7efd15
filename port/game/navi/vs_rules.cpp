// Versus decisions among several captains: nearest captains, a captain
// going down, and the per-tick hit marks of captains 2 and 3.
#include "qstl/game/navi_rules.h"

namespace {

// Picks captains by distance and rules on a captain's fall, with no state kept between calls. Both
// pick functions share this scan: a null teams skips no one, otherwise members of skip_team are
// left out. The strict comparison gives a tie to the lower index, and -1 means nobody qualified.
int nearest(const float d[], const std::uint8_t alive[], const int teams[], int n, int skip_team) {
  int best = -1;
  for (int i = 0; i < n; ++i) {
    if (alive[i] != 1 || (teams != nullptr && teams[i] == skip_team)) continue;
    if (best < 0 || d[i] < d[best]) best = i;
  }
  return best;
}

}  // namespace

extern "C" {

int t2_pick_nearest(const float d[], const std::uint8_t alive[], int n) {
  return n < 1 ? -1 : nearest(d, alive, nullptr, n, 0);
}

int t2_vs_pick_target(const float d[], const std::uint8_t alive[], const int teams[], int n, int team) {
  return n < 1 ? -1 : nearest(d, alive, teams, n, team);
}

int t2_vs_down_rule(const int teams[], const std::uint8_t alive[], int n, int downed, bool finishing) {
  for (int i = 0; i < n; ++i) {
    // The downed captain's own entry is skipped because it may still read alive.
    if (i != downed && teams[i] == teams[downed] && alive[i] != 0) return 1;
  }
  return finishing ? 0 : 2;
}

bool t2_mark_free(std::uint8_t bits, int captain) { return (bits & (1u << captain)) == 0; }

// Setting a bit twice changes nothing: 0x0C with captain 3 stays 0x0C.
std::uint8_t t2_mark_set(std::uint8_t bits, int captain) { return static_cast<std::uint8_t>(bits | (1u << captain)); }

}  // extern "C"

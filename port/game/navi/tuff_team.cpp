// Which team a plant creature belongs to, who may touch it, whom it fights
// and which captain a free one follows.
#include "qstl/game/navi_rules.h"

extern "C" {

int t2_color_team(int colour) {
  if (colour == 1) return 0;  // Red
  if (colour == 0) return 1;  // Blue
  return -1;
}

bool enemy_rule(int colour, int team) { return (colour == 0 && team == 0) || (colour == 1 && team == 1); }

int touch_rule(bool more_than_two, int owner, int toucher, bool owner_alive) {
  if (!more_than_two) return 1;
  if (owner == NO || owner == toucher) return 1;
  return owner_alive ? 0 : 1;
}

int bucket_rule(int n) { return n < 3 ? 2 : T2_NO_NAVI_BUCKET_N; }
int t2_no_navi_bucket() { return bucket_rule(t2_navi_count()); }

int search_pick(int team, int preferred, const float d[], const int teams[], const std::uint8_t alive[], int n,
                float radius) {
  if (team < 0 || n <= 0) return -1;
  int best = -1;
  float best_distance = radius;
  for (int i = 0; i < n; ++i) {
    if (alive[i] != 1 || teams[i] != team || !(d[i] < radius)) continue;
    if (i == preferred) return i;
    if (d[i] < best_distance) {
      best = i;
      best_distance = d[i];
    }
  }
  return best;
}

}  // extern "C"

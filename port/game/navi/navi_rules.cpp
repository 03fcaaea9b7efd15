// Captain, team, kind and camera rules, and the current game's count.
#include <algorithm>

#include "qstl/game/navi_rules.h"
#include "qstl/harness.h"

namespace {

// Derives a captain's team, kind, partner and camera range from its index and the number of
// captains. The _n functions take that number as an argument; their plain counterparts get it from
// t2_navi_count(), which asks the installed query again on each call.
qstl::navi::GameQuery g_query;

}  // namespace

namespace qstl::navi {
void set_game_query(const GameQuery& query) { g_query = query; }
}  // namespace qstl::navi

extern "C" {

int t2_navi_team_n(int i, int n) { return n < 3 ? i : i & 1; }
int t2_navi_kind_n(int i, int n) { return n < 3 ? i : i & 1; }
int t2_navi_other_n(int i, int n) {
  if (n < 3) return 1 - i;
  // Captains pair up as 0-1 and 2-3. With n = 3, captain 2 would get 3, which does not exist, so
  // it gets 0.
  const int partner = i ^ 1;
  return partner < n ? partner : 0;
}
int t2_cam_id_n(int i) { return i < 2 ? i : i | 0x100; }

bool t2_cam_range_n(int r[2], int camera_id, int n) {
  if (camera_id >= 0x100) {
    const int first = camera_id - 0x100;
    // Ids 0x100 and 0x101 are refused, since captains 0 and 1 use their bare index. 0x102 with n =
    // 3 gives the half-open range [2, 3).
    if (static_cast<unsigned>(camera_id) >= 0x102u && first < n) {
      r[0] = first;
      r[1] = camera_id - 0xFF;
      return true;
    }
    return false;
  }
  if (camera_id == 2 && n >= 3) {
    r[0] = 0;
    r[1] = n;
    return true;
  }
  return false;
}

int t2_navi_count() {
  const int created = g_query.navi_manager_count != nullptr ? g_query.navi_manager_count() : -1;
  // A missing query or a negative answer counts as two captains.
  return created < 0 ? 2 : std::clamp(created, 2, 4);
}
bool t2_nplayer() { return t2_navi_count() > 2; }
int t2_navi_team(int i) { return t2_navi_team_n(i, t2_navi_count()); }
int t2_navi_kind(int i) { return t2_navi_kind_n(i, t2_navi_count()); }
int t2_navi_other(int i) { return t2_navi_other_n(i, t2_navi_count()); }
int t2_cam_id(int i) { return t2_cam_id_n(i); }
bool t2_cam_range(int r[2], int camera_id) { return t2_cam_range_n(r, camera_id, t2_navi_count()); }

int t2_vs_players() {
  const int mode = g_query.game_mode != nullptr ? g_query.game_mode() : -1;
  if (mode != 1 || qstl::harness::vs_stage() < 0) return 2;
  const int n = qstl::harness::captains();
  return n == 3 || n == 4 ? n : 2;
}

}  // extern "C"

// The multi-captain decisions that keep state: each team's current captain
// for versus cards, who receives a card's effect or its hazards, a downed
// captain of a versus battle, and the captain manager's alive order.
#include <algorithm>

#include "qstl/game/navi_rules.h"
#include "qstl/game/nplayer.h"

namespace qstl::nplayer {
namespace {

// Decides whom a versus card helps or hits and what a captain's fall does to the battle. card_team
// records the captain it is given as its team's current one; team_captain_of and card_target read
// that record and fall back when it is unset or that captain is down. With two captains or fewer
// the captain index doubles as the team number, so the record is not used. reset_team_captains
// clears the records and captain_down's marks together.
int g_team_captain[2] = {-1, -1};
// Captains already handed to the captain manager's down sequence this
// battle.
std::uint8_t g_downed = 0;

int captains() { return std::min(t2_navi_count(), 4); }

// A missing hook or an absent captain counts as not alive and leaves position unwritten; a present
// captain that is down still has its position written.
bool alive_at(int i, Vec3* position) {
  Vec3 at;
  bool alive = false;
  if (game_ops().captain == nullptr || !game_ops().captain(i, &at, &alive)) return false;
  if (position != nullptr) *position = at;
  return alive;
}

}  // namespace

int team_captain(int team) { return team == 0 || team == 1 ? g_team_captain[team] : -1; }

void reset_team_captains() {
  g_team_captain[0] = -1;
  g_team_captain[1] = -1;
  g_downed = 0;
}

int card_team(int captain) {
  if (t2_navi_count() <= 2) return captain;
  const int team = t2_navi_team(captain);
  if (team == 0 || team == 1) g_team_captain[team] = captain;
  return team;
}

int team_captain_of(int team) {
  if (t2_navi_count() <= 2 || team < 0 || team > 1) return team;
  const int current = g_team_captain[team];
  if (current >= 0 && alive_at(current, nullptr)) return current;
  const int n = captains();
  for (int i = 0; i < n; ++i) {
    if (t2_navi_team(i) == team && alive_at(i, nullptr)) return i;
  }
  // With nobody on the team alive, the team number itself serves as the captain index.
  return team;
}

int card_target(int team) {
  if (t2_navi_count() <= 2 || team < 0 || team > 1) return 1 - team;
  Vec3 reference;
  const int current = g_team_captain[team];
  Vec3 at;
  if (current >= 0 && alive_at(current, &at)) {
    reference = at;
  } else if (game_ops().nest_position == nullptr || !game_ops().nest_position(team, &reference)) {
    reference = Vec3{};
  }
  const int n = captains();
  float d[4] = {};
  std::uint8_t alive[4] = {};
  int teams[4] = {};
  for (int i = 0; i < n; ++i) {
    Vec3 position;
    bool up = false;
    const bool present = game_ops().captain != nullptr && game_ops().captain(i, &position, &up);
    alive[i] = present && up ? 1 : 0;
    teams[i] = t2_navi_team(i);
    if (present) {
      const float dx = position.x - reference.x;
      const float dy = position.y - reference.y;
      const float dz = position.z - reference.z;
      // The squared distance is enough because the values are only compared. An absent captain
      // keeps 0 but cannot win, since its alive entry is 0 too.
      d[i] = dx * dx + dy * dy + dz * dz;
    }
  }
  const int picked = t2_vs_pick_target(d, alive, teams, n, team);
  return picked >= 0 ? picked : 1 - team;
}

// True means the rule was applied, even if it changed nothing; false means this is not a battle
// the rule covers.
bool captain_down(int captain, bool finishing, std::uint8_t lost[2]) {
  const int n = captains();
  const int mode = game_ops().game_mode != nullptr ? game_ops().game_mode() : -1;
  if (t2_navi_count() <= 2 || mode != 1 || captain < 0 || captain >= n) return false;
  int teams[4] = {};
  std::uint8_t alive[4] = {};
  for (int i = 0; i < n; ++i) {
    teams[i] = t2_navi_team(i);
    alive[i] = alive_at(i, nullptr) ? 1 : 0;
  }
  switch (t2_vs_down_rule(teams, alive, n, captain, finishing)) {
    case 1:
      // The bit lets record_down run once per captain until the reset: captain 2 sets 0x04 and a
      // second call finds it. clear_owner sits outside this check and runs again.
      if ((g_downed & (1u << captain)) == 0) {
        g_downed = static_cast<std::uint8_t>(g_downed | (1u << captain));
        if (game_ops().record_down != nullptr) game_ops().record_down(captain);
      }
      if (game_ops().clear_owner != nullptr) game_ops().clear_owner(captain);
      break;
    case 2:
      if (lost != nullptr) lost[teams[captain]] = static_cast<std::uint8_t>(lost[teams[captain]] | 1u);
      break;
    default:
      break;
  }
  return true;
}

// Living captains with a controller come first: alive {1,1,0,1} with controllers {0,1,0,1} gives 1
// for order 0 and 0 for any other order. Without a match the result is -1.
int alive_order(int order, const std::uint8_t alive[], const std::uint8_t has_controller[], int n) {
  int first = -1;
  for (int i = 0; i < n && first < 0; ++i) {
    if (alive[i] != 0 && has_controller[i] != 0) first = i;
  }
  for (int i = 0; i < n && first < 0; ++i) {
    if (alive[i] != 0) first = i;
  }
  if (order == 0) return first;
  for (int i = 0; i < n; ++i) {
    if (i != first && alive[i] != 0) return i;
  }
  return -1;
}

}  // namespace qstl::nplayer

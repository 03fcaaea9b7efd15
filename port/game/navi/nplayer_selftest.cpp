// The start-up self-test of the multi-captain rules, one group at a time.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "qstl/game/navi_rules.h"

namespace qstl::navi {
namespace {

// Plant-creature colours as the game numbers them.
namespace Game {
// Runs fixed cases through the callables of a Rules value and compares the answers with known
// results. Each group function goes through its cases to the end, prints the failed ones, then
// prints PASS or FAIL and returns 0 or 1. run_nplayer_selftest picks the group by name, and the
// environment entry point ends the process with that result, or returns to its caller when no
// known group is named.
constexpr int Blue = 0;
constexpr int Red = 1;
constexpr int Yellow = 2;
}  // namespace Game

using u8 = std::uint8_t;

int core(const Rules& rules) {
  const auto t2_navi_team_n = rules.navi_team_n;
  const auto t2_navi_kind_n = rules.navi_kind_n;
  const auto t2_navi_other_n = rules.navi_other_n;
  const auto t2_cam_id_n = rules.cam_id_n;
  const auto t2_cam_range_n = rules.cam_range_n;
  const auto t2_color_team = rules.color_team;
  const auto t2_pick_nearest = rules.pick_nearest;
  int failures = 0;
// A failed check is counted and the run goes on, so one run lists all failures. The macro needs a
// local named failures, and it is undefined at the end of the function because tuff defines its
// own form with file and line.
#define CHECK(expr)                                                           \
  do {                                                                        \
    if (!(expr)) {                                                            \
      ++failures;                                                             \
      std::fprintf(stderr, "qstl: nplayer selftest core: failed: %s\n", #expr); \
    }                                                                         \
  } while (0)
  const int team4[4] = {0, 1, 0, 1};
  const int other4[4] = {1, 0, 3, 2};
  CHECK(t2_navi_team_n(0, 2) == 0 && t2_navi_team_n(1, 2) == 1);
  CHECK(t2_navi_kind_n(0, 2) == 0 && t2_navi_kind_n(1, 2) == 1);
  CHECK(t2_navi_other_n(0, 2) == 1 && t2_navi_other_n(1, 2) == 0);
  for (int i = 0; i < 4; ++i) {
    CHECK(t2_navi_team_n(i, 4) == team4[i]);
    CHECK(t2_navi_kind_n(i, 4) == team4[i]);
    CHECK(t2_navi_other_n(i, 4) == other4[i]);
  }
  // With three captains there is no captain 3 to pair with captain 2, so the answer wraps to 0
  // instead of the 3 expected with four.
  CHECK(t2_navi_other_n(2, 3) == 0);
  CHECK(t2_cam_id_n(0) == 0 && t2_cam_id_n(1) == 1);
  // Captains 2 and 3 carry an extra 0x100, which keeps their ids apart from the plain 2 that the
  // range checks below use for all captains.
  CHECK(t2_cam_id_n(2) == 0x102 && t2_cam_id_n(3) == 0x103);
  // The start value -7 is no valid bound, so the first accepted range below must really have
  // written both entries.
  int r[2] = {-7, -7};
  CHECK(t2_cam_range_n(r, 2, 2) == 0);
  // The range is half-open: id 2 with four captains gives 0 up to but not including 4, while 0x102
  // gives captain 2 alone as 2 to 3.
  CHECK(t2_cam_range_n(r, 2, 4) == 1 && r[0] == 0 && r[1] == 4);
  CHECK(t2_cam_range_n(r, 0x102, 4) == 1 && r[0] == 2 && r[1] == 3);
  CHECK(t2_cam_range_n(r, 0x103, 4) == 1 && r[0] == 3 && r[1] == 4);
  CHECK(t2_cam_range_n(r, 0x104, 4) == 0);
  // Captains 0 and 1 have no range under either form of id: 0x100 and 0x101 are refused here, and
  // plain 0 and 1 two checks below.
  CHECK(t2_cam_range_n(r, 0x100, 4) == 0 && t2_cam_range_n(r, 0x101, 4) == 0);
  CHECK(t2_cam_range_n(r, 0x102, 2) == 0);
  CHECK(t2_cam_range_n(r, 0, 4) == 0 && t2_cam_range_n(r, 1, 4) == 0);
  CHECK(t2_color_team(1) == 0 && t2_color_team(0) == 1);
  CHECK(t2_color_team(2) == -1 && t2_color_team(3) == -1 && t2_color_team(-1) == -1);
  const float d[4] = {5, 3, 3, 1};
  const u8 a[4] = {1, 1, 1, 0};
  const u8 n0[4] = {0, 0, 0, 0};
  const u8 a2[4] = {1, 0, 0, 1};
  const float e[4] = {2, 2, 2, 2};
  // Index 3 is nearest at 1 but not alive, and indices 1 and 2 tie at 3, so the lower one wins.
  CHECK(t2_pick_nearest(d, a, 4) == 1);
  CHECK(t2_pick_nearest(d, n0, 4) == -1);
  CHECK(t2_pick_nearest(d, a2, 4) == 3);
  CHECK(t2_pick_nearest(e, a, 4) == 0);
  // Only the first n entries may count: with n of 1 the answer is 0, although index 1 is nearer.
  CHECK(t2_pick_nearest(d, a, 1) == 0);
#undef CHECK
  std::fprintf(stdout, "qstl: nplayer selftest core %s\n", failures == 0 ? "PASS" : "FAIL");
  return failures == 0 ? 0 : 1;
}

int tuff(const Rules& rules) {
  const auto touch_rule = rules.touch;
  const auto enemy_rule = rules.enemy;
  const auto bucket_rule = rules.bucket;
  const auto search_pick = rules.search;
  const auto t2_navi_team_n = rules.navi_team_n;
  const auto t2_color_team = rules.color_team;
  int failures = 0;
#define CHECK(expr)                                                                                   \
  do {                                                                                                \
    if (!(expr)) {                                                                                    \
      ++failures;                                                                                     \
      std::fprintf(stderr, "qstl: nplayer selftest tuff: failed %s:%d: %s\n", __FILE__, __LINE__, #expr); \
    }                                                                                                 \
  } while (0)
  // The arguments are whether more than two captains play, the owner, the toucher and whether the
  // owner is alive. With the first one 0, even another captain's creature may be touched.
  CHECK(touch_rule(0, NO, 0, 1) == 1);
  CHECK(touch_rule(0, 1, 0, 1) == 1);
  CHECK(touch_rule(0, 2, 3, 1) == 1);
  CHECK(touch_rule(1, NO, 0, 1) == 1);
  CHECK(touch_rule(1, 2, 2, 1) == 1);
  // Captains 0 and 2 share a team, yet 2 is refused while owner 0 lives: ownership is per captain,
  // not per team. The next check shows that a downed owner no longer blocks.
  CHECK(touch_rule(1, 0, 2, 1) == 0);
  CHECK(touch_rule(1, 0, 2, 0) == 1);
  CHECK(touch_rule(1, 3, 1, 1) == 0);
  CHECK(touch_rule(1, 3, 1, 0) == 1);
  CHECK(enemy_rule(Game::Blue, 0) == 1);
  CHECK(enemy_rule(Game::Blue, 1) == 0);
  CHECK(enemy_rule(Game::Red, 0) == 0);
  CHECK(enemy_rule(Game::Red, 1) == 1);
  CHECK(enemy_rule(Game::Yellow, 0) == 0);
  CHECK(enemy_rule(Game::Yellow, 1) == 0);
  // The two-captain game: Blue fights captain 0, Red captain 1.
  struct Stock {
    int kind;
    int idx;
    int stock;
  };
  const Stock stocks[6] = {{Game::Blue, 0, 1}, {Game::Blue, 1, 0},   {Game::Red, 0, 0},
                           {Game::Red, 1, 1},  {Game::Yellow, 0, 0}, {Game::Yellow, 1, 0}};
  for (const Stock& s : stocks) {
    const int kind = s.kind;
    const int idx = s.idx;
    const int stock = s.stock;
    // With two captains the team equals the captain index, so the rule by team must give the same
    // answers as the table by captain.
    CHECK(enemy_rule(kind, t2_navi_team_n(idx, 2)) == stock);
  }
  CHECK(bucket_rule(2) == 2);
  CHECK(bucket_rule(4) == T2_NO_NAVI_BUCKET_N);
  const int team4[4] = {0, 1, 0, 1};
  const u8 allA[4] = {1, 1, 1, 1};
  {
    const float d[4] = {50, 10, 200, 10};
    // The preferred captain 2 wins at 200 although captain 0 is nearer at 50, because being inside
    // the radius is enough. Captains 1 and 3 at 10 belong to the other team.
    CHECK(search_pick(0, 2, d, team4, allA, 4, 300.0f) == 2);
  }
  {
    const float d[4] = {120, 10, 80, 10};
    CHECK(search_pick(0, NO, d, team4, allA, 4, 300.0f) == 2);
  }
  {
    const float d[4] = {120, 10, 300, 10};
    // A distance equal to the radius is already outside, so preferred captain 2 at 300 loses to
    // captain 0 at 120.
    CHECK(search_pick(0, 2, d, team4, allA, 4, 300.0f) == 0);
  }
  {
    const float d[4] = {120, 10, 50, 10};
    const u8 alive[4] = {1, 1, 0, 1};
    // Being preferred does not help a captain that is down: 2 is nearer at 50, but 0 is chosen.
    CHECK(search_pick(0, 2, d, team4, alive, 4, 300.0f) == 0);
  }
  {
    const float d[4] = {80, 10, 80, 10};
    CHECK(search_pick(0, NO, d, team4, allA, 4, 300.0f) == 0);
  }
  {
    const float e[4] = {10, 40, 10, 40};
    CHECK(search_pick(1, NO, e, team4, allA, 4, 300.0f) == 1);
  }
  {
    const float d[4] = {300, 10, 999, 10};
    CHECK(search_pick(0, NO, d, team4, allA, 4, 300.0f) == -1);
  }
  {
    const float d[4] = {400, 10, 400, 20};
    // Preferring a captain of the other team must not let it through, even at distance 10; both
    // own captains are at 400, beyond the radius.
    CHECK(search_pick(0, 1, d, team4, allA, 4, 300.0f) == -1);
    CHECK(search_pick(0, 3, d, team4, allA, 4, 300.0f) == -1);
  }
  {
    const float d[4] = {1, 1, 1, 1};
    CHECK(search_pick(-1, NO, d, team4, allA, 4, 300.0f) == -1);
  }
  // A colour's own team is the opposite of the team enemy_rule makes it fight: Red belongs to 0
  // and fights 1.
  CHECK(t2_color_team(Game::Red) == 0);
  CHECK(t2_color_team(Game::Blue) == 1);
  CHECK(t2_color_team(Game::Yellow) == -1);
#undef CHECK
  std::fprintf(stderr, "qstl: nplayer selftest tuff %s\n", failures == 0 ? "PASS" : "FAIL");
  return failures == 0 ? 0 : 1;
}

// Checks with a description, for the "vs" and "view" groups.
class Described {
 public:
  // The group name is kept as a pointer, so it must outlive the object; the callers here pass
  // literals.
  explicit Described(const char* group) : group_(group) {}
  void check(bool ok, const char* what) {
    if (ok) return;
    ++failures_;
    std::fprintf(stderr, "qstl: nplayer selftest %s: FAILED %s\n", group_, what);
  }
  // Call this last: it prints the verdict on the checks made so far, and its return value is the
  // group's result.
  int finish() {
    std::fprintf(stdout, "qstl: nplayer selftest %s %s\n", group_, failures_ == 0 ? "PASS" : "FAIL");
    return failures_ == 0 ? 0 : 1;
  }

 private:
  const char* group_;
  int failures_ = 0;
};

int vs(const Rules& rules) {
  Described t("vs");
  const int team4[4] = {0, 1, 0, 1};
  const u8 allA[4] = {1, 1, 1, 1};
  // Captain 0 is still marked alive in allA while going down, so the rule has to ignore the downed
  // captain's own entry and look at teammate 2.
  t.check(rules.down(team4, allA, 4, 0, false) == 1, "0 down, 2 alive -> release");
  t.check(rules.down(team4, allA, 4, 2, false) == 1, "2 down, 0 alive -> release");
  t.check(rules.down(team4, allA, 4, 3, true) == 1, "release ignores the sub-state");
  const u8 no2[4] = {1, 1, 0, 1};
  t.check(rules.down(team4, no2, 4, 0, false) == 2, "0 down, 2 down -> Red loses");
  // The finishing flag turns the loss, 2, into 0; as the check with captain 3 above shows, it does
  // not change a release.
  t.check(rules.down(team4, no2, 4, 0, true) == 0, "team down in a sub-state -> nothing");
  t.check(rules.down(team4, no2, 4, 1, false) == 1, "1 down, 3 alive -> release");
  const u8 only12[4] = {0, 1, 1, 0};
  t.check(rules.down(team4, only12, 4, 1, false) == 2, "1 down, 3 down -> Blue loses");
  t.check(rules.down(team4, only12, 4, 2, false) == 2, "2 down, 0 down -> Red loses");
  // Two teammates falling in one tick are handled in order: captain 1 still sees 3 alive and is
  // released, then captain 3 finds 1 gone and the team loses once.
  t.check(rules.down(team4, allA, 4, 1, false) == 1, "same tick, first");
  const u8 no1[4] = {1, 0, 1, 1};
  t.check(rules.down(team4, no1, 4, 3, false) == 2, "same tick, second");
  const int team2[2] = {0, 1};
  const u8 both[2] = {1, 1};
  t.check(rules.down(team2, both, 2, 0, false) == 2, "n=2 0 down -> Red loses");

  const float d1[4] = {0, 50, 1, 50};
  // Captains 0 and 2 are nearest at 0 and 1 but are on the asking team, so the choice is between 1
  // and 3, both at 50.
  t.check(rules.pick_target(d1, allA, team4, 4, 0) == 1, "tie -> lower index (1)");
  t.check(rules.pick_target(d1, allA, team4, 4, 1) == 0, "Blue picks Red 0");
  const float d2[4] = {9, 70, 4, 60};
  t.check(rules.pick_target(d2, allA, team4, 4, 0) == 3, "nearest Blue (3)");
  t.check(rules.pick_target(d2, allA, team4, 4, 1) == 2, "nearest Red (2)");
  const float d3[4] = {4, 70, 4, 60};
  t.check(rules.pick_target(d3, allA, team4, 4, 1) == 0, "Red tie -> 0");
  const float d4[4] = {0, 50, 1, 10};
  const u8 no3[4] = {1, 1, 1, 0};
  t.check(rules.pick_target(d4, no3, team4, 4, 0) == 1, "dead 3 skipped");
  const u8 red_only[4] = {1, 0, 1, 0};
  t.check(rules.pick_target(d4, red_only, team4, 4, 0) == -1, "no enemy alive -> -1");

  t.check(rules.mark_free(0, 2) && rules.mark_free(0, 3), "fresh bits free");
  const std::uint8_t m2 = rules.mark_set(0, 2);
  // The mark is the bit at the captain's index: 1 shifted by 2 is 0x04, and adding captain 3's
  // 0x08 gives 0x0C below.
  t.check(m2 == 0x04, "mark 2 -> 0x04");
  t.check(!rules.mark_free(m2, 2) && rules.mark_free(m2, 3), "2 marked, 3 free");
  const std::uint8_t m3 = rules.mark_set(m2, 3);
  t.check(m3 == 0x0C, "mark 3 -> 0x0C");
  t.check(rules.mark_set(m3, 3) == 0x0C, "mark is idempotent");
  t.check(rules.mark_free(m3, 0) && rules.mark_free(m3, 1), "bits 0/1 never used");
  return t.finish();
}

int view(const Rules& rules) {
  Described t("view");
  t.check(rules.lod_band(0.1f, 0.07f, 0.02f) == 0, "lod near");
  t.check(rules.lod_band(0.05f, 0.07f, 0.02f) == 1, "lod mid");
  // Both thresholds are strict, so a size equal to one falls into the farther band: 0.02 gives 2
  // and 0.07 gives 1.
  t.check(rules.lod_band(0.02f, 0.07f, 0.02f) == 2, "lod close edge is far");
  t.check(rules.lod_band(0.01f, 0.07f, 0.02f) == 2, "lod far");
  t.check(rules.lod_band(0.07f, 0.07f, 0.02f) == 1, "lod far edge is mid");

  // With an identity view the camera sits at the origin looking along negative z, so points ahead
  // have a negative z.
  const float identity[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
  const auto project = [&](float x, float y, float z, float* sx, float* sy) {
    const float p[3] = {x, y, z};
    return rules.project(identity, 30.0f, 2.6666667f, 1.0f, 5000.0f, p, 0.0f, 240.0f, 640.0f, 240.0f, sx, sy);
  };
  float sx = 0;
  float sy = 0;
  // The viewport is 640 by 240 and starts at y 240, so its centre is x 320 and y 240 + 120 = 360.
  t.check(project(0, 0, -100, &sx, &sy) && std::fabs(sx - 320.0f) <= 0.01f && std::fabs(sy - 360.0f) <= 0.01f,
          "ahead lands at the centre");
  t.check(!project(0, 0, 100, &sx, &sy), "behind rejected");
  t.check(!project(1000, 0, -100, &sx, &sy), "off screen rejected");
  // Screen y grows downward, so a higher point must give a smaller sy.
  t.check(project(0, 10, -100, &sx, &sy) && sy < 360.0f, "up is up");

  const u8 both[2] = {1, 1};
  const int teams01[2] = {0, 1};
  t.check(rules.ghost_views(2, both, teams01, 1) == 16, "split ghost team 1");
  t.check(rules.ghost_views(2, both, teams01, 0) == 32, "split ghost team 0");
  const u8 first_only[2] = {1, 0};
  const int team1_shown[2] = {1, 0};
  // The second view would show team 0, but its active entry is 0, so it must not add bit 32.
  t.check(rules.ghost_views(2, first_only, team1_shown, 1) == 0, "single view own team");
  t.check(rules.ghost_views(2, first_only, team1_shown, 0) == 16, "single view other team");
  const int none[2] = {-1, -1};
  t.check(rules.ghost_views(2, both, none, 0) == 0, "no captain camera");

  // The split view has half of the 480 lines: 640 / 240 is 2.6667, times 3.6 is 9.6.
  t.check(std::fabs(rules.split_aspect(640, 480, 3.6f) - 9.6f) <= 0.0001f, "aspect k 3.6");
  t.check(std::fabs(rules.split_aspect(640, 480, 1.0f) - 2.6666667f) <= 0.00001f, "aspect k 1");
  return t.finish();
}

}  // namespace

// Returns 0 for a pass, 1 for a failure and -1 when no group ran, because the name is null or
// unknown.
int run_nplayer_selftest(const char* group, const Rules& rules) {
  if (group == nullptr) return -1;
  if (std::strcmp(group, "core") == 0) return core(rules);
  if (std::strcmp(group, "tuff") == 0) return tuff(rules);
  if (std::strcmp(group, "vs") == 0) return vs(rules);
  if (std::strcmp(group, "view") == 0) return view(rules);
  return -1;
}

void nplayer_selftest_from_environment() {
  const int code = run_nplayer_selftest(std::getenv("QSTL_NPLAYER_SELFTEST"), Rules{});
  if (code < 0) return;
  // _Exit need not flush the stdio buffers, so without these two calls the printed results could
  // be lost.
  std::fflush(stdout);
  std::fflush(stderr);
  std::_Exit(code);
}

}  // namespace qstl::navi

// File: qstl/game/navi_rules.h
//
// The rules that let two to four captains play the versus mode the game
// wrote for two: captain 0 and 2 form team 0 (Red), 1 and 3 team 1 (Blue).
// Each place where the game assumed one captain per team asks one of these
// instead; with two captains every rule gives the two-captain game's own
// answer. The `_n` rules and the others in the first block are pure; the
// current-game rules read the captain count through the game's query.
//
// Threads: pure rules on any thread; the current-game rules on the game
// thread.
#pragma once

#include <cstdint>

// The owning-captain value "no captain".
constexpr int NO = 255;
// The formation-counter row of creatures without a captain with more
// than two captains (row 2 with two).
constexpr int T2_NO_NAVI_BUCKET_N = 6;

extern "C" {

int t2_navi_team_n(int i, int n);
int t2_navi_kind_n(int i, int n);
int t2_navi_other_n(int i, int n);
int t2_cam_id_n(int i);
// Captain range [r[0], r[1]) of a camera id with n captains; false leaves
// ids 0 and 1 (and 2 with two captains) to the caller's own decoding.
bool t2_cam_range_n(int r[2], int camera_id, int n);
int t2_color_team(int colour);
bool enemy_rule(int colour, int team);
int touch_rule(bool more_than_two, int owner, int toucher, bool owner_alive);
int bucket_rule(int n);
int search_pick(int team, int preferred, const float d[], const int teams[], const std::uint8_t alive[], int n,
                float radius);
int t2_pick_nearest(const float d[], const std::uint8_t alive[], int n);
// 1 release the downed captain, 2 its team loses, 0 nothing.
int t2_vs_down_rule(const int teams[], const std::uint8_t alive[], int n, int downed, bool finishing);
int t2_vs_pick_target(const float d[], const std::uint8_t alive[], const int teams[], int n, int team);
bool t2_mark_free(std::uint8_t bits, int captain);
std::uint8_t t2_mark_set(std::uint8_t bits, int captain);
int t2_lod_band(float size, float near_threshold, float far_threshold);
float t2_split_aspect(int width, int height, float widescreen_factor);
int t2_ghost_views(int views, const std::uint8_t active[], const int shown[], int team);
bool t2_project_to_view(const float view[3][4], float fov_degrees, float aspect, float near_z, float far_z,
                        const float point[3], float vp_x, float vp_y, float vp_width, float vp_height,
                        float* screen_x, float* screen_y);

// The current game's rules.
int t2_navi_count();
bool t2_nplayer();
int t2_navi_team(int i);
int t2_navi_kind(int i);
int t2_navi_other(int i);
int t2_cam_id(int i);
bool t2_cam_range(int r[2], int camera_id);
int t2_vs_players();
// The formation-counter row of creatures without a captain in the
// current game (2 with two captains, else 6).
int t2_no_navi_bucket();

}  // extern "C"

namespace qstl::navi {

// What the current-game rules ask of the game: the number of captains the
// captain manager was created for (-1 without a manager) and the game
// system's mode (-1 without a game system).
struct GameQuery {
  int (*navi_manager_count)() = nullptr;
  int (*game_mode)() = nullptr;
};
void set_game_query(const GameQuery& query);

}  // namespace qstl::navi

namespace qstl::navi {

// The rules the start-up self-test checks; `real_rules` gives the ones
// above. Tests swap one to see its group fail.
struct Rules {
  int (*navi_team_n)(int, int) = t2_navi_team_n;
  int (*navi_kind_n)(int, int) = t2_navi_kind_n;
  int (*navi_other_n)(int, int) = t2_navi_other_n;
  int (*cam_id_n)(int) = t2_cam_id_n;
  bool (*cam_range_n)(int*, int, int) = t2_cam_range_n;
  int (*color_team)(int) = t2_color_team;
  bool (*enemy)(int, int) = enemy_rule;
  int (*touch)(bool, int, int, bool) = touch_rule;
  int (*bucket)(int) = bucket_rule;
  int (*search)(int, int, const float*, const int*, const std::uint8_t*, int, float) = search_pick;
  int (*pick_nearest)(const float*, const std::uint8_t*, int) = t2_pick_nearest;
  int (*down)(const int*, const std::uint8_t*, int, int, bool) = t2_vs_down_rule;
  int (*pick_target)(const float*, const std::uint8_t*, const int*, int, int) = t2_vs_pick_target;
  bool (*mark_free)(std::uint8_t, int) = t2_mark_free;
  std::uint8_t (*mark_set)(std::uint8_t, int) = t2_mark_set;
  int (*lod_band)(float, float, float) = t2_lod_band;
  float (*split_aspect)(int, int, float) = t2_split_aspect;
  int (*ghost_views)(int, const std::uint8_t*, const int*, int) = t2_ghost_views;
  bool (*project)(const float (*)[4], float, float, float, float, const float*, float, float, float, float, float*,
                  float*) = t2_project_to_view;
};

// Runs one self-test group ("core", "tuff", "vs" or "view") against the
// rules, printing its failure lines and final line; 0 when every check
// held, 1 otherwise, -1 for an unknown group.
int run_nplayer_selftest(const char* group, const Rules& rules);
// The start-up self-test: with QSTL_NPLAYER_SELFTEST naming a group, runs
// it, flushes the streams and ends the process at once with its result.
// Reads nothing but the environment, so it may run during static
// initialisation.
void nplayer_selftest_from_environment();

}  // namespace qstl::navi

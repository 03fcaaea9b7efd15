// The versus win/lose and reason screens' archives for their tests and
// drawn checks. "win_lose.szs": the result layouts "win", "lose" and
// "time_up" (a 200 x 60 picture centred at y 210 under a full-screen
// "ROOT", red, blue and yellow) and the wait layouts "win_wait",
// "lose_wait", "draw" and "time_up_wait" (200 x 40 at y 320, white, grey,
// green and white), each with its ".bck" and ".bpk" of kWinLoseResultFrames
// or kWinLoseWaitFrames frames. "win_lose_reason.szs": the game-over
// pictures of a captain or the tufflets down (support/delvane_files.h) and
// the treasure layout "otakara_get" with its animations.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "support/hud_files.h"

namespace test_support {

inline constexpr int kWinLoseResultFrames = 90;
inline constexpr int kWinLoseWaitFrames = 40;
inline constexpr float kWinLoseResultY = 210.0f;
inline constexpr float kWinLoseWaitY = 320.0f;

// The layout `name` ("win", "draw", ...): its picture's texture and tag
// ("Pwin", "Plose", "Ptime_up" for the results, "Wwin", "Wlose", "Wdraw",
// "Wtime_up" for the waits).
int win_lose_texture(const std::string& name);
std::string win_lose_mark(const std::string& name);
std::vector<HudNode> win_lose_nodes(const std::string& name);
std::vector<uint8_t> win_lose_archive();
std::vector<uint8_t> win_lose_reason_archive();

// Both archives at their disc paths, for a program run's disc
// (game_boot_files_with), and the sound's stream list with their jingles.
std::vector<std::pair<std::string, std::vector<uint8_t>>> win_lose_disc_files();

}  // namespace test_support

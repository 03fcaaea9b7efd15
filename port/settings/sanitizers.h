// Sanitisers of the settings table: each turns any input into an accepted
// value of its setting; none fails.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qstl::settings_detail {

// "video.frameRate": "original", "unlimited", "display" or 30..1000.
std::string sanitize_frame_rate(std::string_view text);
// "video.windowWidth"/"video.windowHeight": 0, or 320..16384.
int32_t sanitize_window_size(int32_t value);
// "video.anisotropy": 1, 2, 4, 8 or 16.
int32_t sanitize_power_of_two(int32_t value);
// "video.msaa": 1 or 4.
int32_t sanitize_sample_count(int32_t value);
// "interface.uiScale": 0, or 75..200 in steps of 5.
int32_t sanitize_ui_scale(int32_t value);
// "online.serverUrl": blanks trimmed from both ends.
std::string sanitize_server_url(std::string_view text);
// "online.playerName": no control bytes, at most 24 characters, spaces
// trimmed from both ends.
std::string sanitize_player_name(std::string_view text);

}  // namespace qstl::settings_detail

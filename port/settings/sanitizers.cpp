// The settings table's sanitisers.
#include "settings/sanitizers.h"

#include <algorithm>

namespace qstl::settings_detail {
namespace {

// Maps raw setting input to a form the setting accepts, without reporting errors: numbers are
// clamped or rounded, text is trimmed, and unusable text becomes a default or an empty string. The
// functions keep no state and can be called in any order.
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view trim_blanks(std::string_view text) {
  while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
  return text;
}

bool all_digits(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

std::string sanitize_frame_rate(std::string_view input) {
  const std::string_view trimmed = trim_blanks(input);
  if (trimmed.empty()) return "original";
  std::string text(trimmed);
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  if (text == "display" || text == "original" || text == "unlimited") return text;
  if (all_digits(text)) {
    // For "000" the search finds nothing and the bound keeps the last zero, which then means
    // "unlimited"; "0060" becomes "60".
    const size_t first = std::min(text.find_first_not_of('0'), text.size() - 1);
    text.erase(0, first);
  }
  if (text == "off" || text == "0" || text == "uncapped") return "unlimited";
  if (text == "match" || text == "auto") return "display";
  if (all_digits(text)) {
    // Leading zeros are gone by now, so more than six digits is far above 1000. Leaving here keeps
    // std::stoi from throwing on a huge number.
    if (text.size() > 6) return "1000";
    const int value = std::clamp(std::stoi(text), 30, 1000);
    return std::to_string(value);
  }
  return "original";
}

int32_t sanitize_window_size(int32_t value) {
  if (value <= 0) return 0;
  if (value <= 320) return 320;
  return std::min(value, 16384);
}

int32_t sanitize_power_of_two(int32_t value) {
  if (value < 2) return 1;
  if (value < 4) return 2;
  if (value < 8) return 4;
  if (value < 16) return 8;
  return 16;
}

int32_t sanitize_sample_count(int32_t value) { return value < 4 ? 1 : 4; }

int32_t sanitize_ui_scale(int32_t value) {
  if (value <= 0) return 0;
  value = std::clamp(value, 75, 200);
  const int32_t remainder = value % 5;
  // 77 leaves 2 and goes down to 75; 78 leaves 3 and goes up to 80. Both ends of the range are
  // multiples of 5, so rounding cannot leave it.
  return remainder <= 2 ? value - remainder : value + (5 - remainder);
}

std::string sanitize_server_url(std::string_view text) { return std::string(trim_blanks(text)); }

std::string sanitize_player_name(std::string_view text) {
  constexpr int kMaxCharacters = 24;
  std::string name;
  int characters = 0;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 32 || byte == 127) continue;
    // UTF-8 continuation bytes are not counted, and the limit is tested only where a character
    // begins, so the cut does not split one.
    if ((byte & 0xC0) != 0x80) {
      if (characters == kMaxCharacters) break;
      ++characters;
    }
    name += c;
  }
  // Trimming follows the cut, so leading spaces use up part of the 24 characters.
  const size_t first = name.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  const size_t last = name.find_last_not_of(' ');
  return name.substr(first, last - first + 1);
}

}  // namespace qstl::settings_detail

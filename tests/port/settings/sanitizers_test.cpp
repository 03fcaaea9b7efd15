// The settings table's sanitisers.
#include "settings/sanitizers.h"

#include <gtest/gtest.h>

namespace {

using namespace qstl::settings_detail;

TEST(Sanitizers, FrameRate) {
  // Outer whitespace and letter case do not matter, and leading zeros are ignored. A number of 0
  // means unlimited, others are held within 30 to 1000, so 15 gives 30 and 2000 gives 1000. A
  // sign, a point or trailing letters make the text invalid, which gives "original".
  const std::pair<const char*, const char*> cases[] = {
      {" 144 ", "144"},       {"UNCAPPED", "unlimited"}, {"Match", "display"},
      {"aUtO", "display"},    {"0", "unlimited"},        {"000", "unlimited"},
      {"off", "unlimited"},   {"15", "30"},              {"030", "30"},
      {"2000", "1000"},       {"12345678", "1000"},      {"60fps", "original"},
      {"-60", "original"},    {"59.94", "original"},     {"", "original"},
      {" \t\r\n", "original"}, {"Display", "display"},   {"unlimited", "unlimited"},
      {"0000060", "60"},      {"1000", "1000"},
  };
  for (const auto& [input, expected] : cases) {
    EXPECT_EQ(sanitize_frame_rate(input), expected) << '"' << input << '"';
  }
}

TEST(Sanitizers, Numbers) {
  EXPECT_EQ(sanitize_window_size(100), 320);
  // 0 passes through and negative sizes become 0; the limits of 320 and 16384 apply to positive
  // sizes.
  EXPECT_EQ(sanitize_window_size(0), 0);
  EXPECT_EQ(sanitize_window_size(-5), 0);
  EXPECT_EQ(sanitize_window_size(20000), 16384);
  EXPECT_EQ(sanitize_window_size(1280), 1280);
  // Rounds down to a power of two: 12 lies between 8 and 16 and gives 8.
  EXPECT_EQ(sanitize_power_of_two(12), 8);
  EXPECT_EQ(sanitize_power_of_two(1), 1);
  EXPECT_EQ(sanitize_power_of_two(16), 16);
  EXPECT_EQ(sanitize_power_of_two(3), 2);
  EXPECT_EQ(sanitize_sample_count(2), 1);
  EXPECT_EQ(sanitize_sample_count(8), 4);
  // Rounds to the nearest multiple of 5 within 75 to 200, so 77 gives 75 and 78 gives 80. Zero and
  // below give 0 and are not raised to 75.
  for (const auto& [input, expected] :
       {std::pair{50, 75}, {77, 75}, {78, 80}, {199, 200}, {250, 200}, {0, 0}, {-3, 0}, {100, 100}}) {
    EXPECT_EQ(sanitize_ui_scale(input), expected) << input;
  }
}

TEST(Sanitizers, Texts) {
  EXPECT_EQ(sanitize_server_url(" \r\n\t "), "");
  EXPECT_EQ(sanitize_server_url("  wss://lobby.example:443 \n"), "wss://lobby.example:443");
  EXPECT_EQ(sanitize_player_name("abcdefghijklmnopqrstuvwxyz1234"), "abcdefghijklmnopqrstuvwx");
  EXPECT_EQ(sanitize_player_name("Cap\ttain"), "Captain");
  // The control character has to go before the ends are trimmed, or the space in front of it would
  // remain. Spaces inside the name are kept.
  EXPECT_EQ(sanitize_player_name("  Olive  Oak \x7f "), "Olive  Oak");
  EXPECT_EQ(sanitize_player_name("    "), "");
  // Multi-byte characters count once: 24 "é" (2 bytes each) fit, the 25th does not.
  std::string accents;
  for (int i = 0; i < 25; ++i) accents += "\xC3\xA9";
  // 24 characters of 2 bytes are 48 bytes, so the cut falls between characters and never inside
  // one.
  EXPECT_EQ(sanitize_player_name(accents), accents.substr(0, 48));
}

}  // namespace

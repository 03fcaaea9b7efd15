// Settings services: the synced-settings hash and frame-rate numbers.
#include "qstl/settings/services.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

namespace {

// Checks the synced-settings hash against a local 32-bit FNV-1a, so the expected values come from
// text lines spelled out here. Frame-rate texts are checked too: one to four digits give a number,
// and the refused texts give 0.
uint32_t fnv1a(std::string_view bytes) {
  uint32_t hash = 0x811c9dc5u;
  for (char c : bytes) {
    // The cast matters where char is signed: a byte of 0x80 or more would be sign-extended and
    // flip the upper 24 bits.
    hash ^= static_cast<unsigned char>(c);
    hash *= 16777619u;
  }
  return hash;
}

TEST(SyncedSettingsHash, EmptyAndNonObjectsGiveTheOffsetBasis) {
  EXPECT_EQ(qstl::synced_settings_hash(nlohmann::json::object()), 0x811c9dc5u);
  EXPECT_EQ(qstl::synced_settings_hash(nlohmann::json::array({1, 2})), 0x811c9dc5u);
  EXPECT_EQ(qstl::synced_settings_hash(nlohmann::json("x")), 0x811c9dc5u);
}

TEST(SyncedSettingsHash, HashesSortedCompactLines) {
  const auto one = nlohmann::json::parse(R"({"cheat.daySpeed":100})");
  // The 19 bytes "cheat.daySpeed=100\n".
  EXPECT_EQ(qstl::synced_settings_hash(one), fnv1a("cheat.daySpeed=100\n"));
  // The keys arrive as b, a and the array has a blank, so this fails unless lines are sorted and
  // values written compactly.
  const auto two = nlohmann::json::parse(R"({"b":"x y","a":[1, 2]})");
  EXPECT_EQ(qstl::synced_settings_hash(two), fnv1a("a=[1,2]\nb=\"x y\"\n"));
}

TEST(FrameRateNumber, OnlyShortDigitTexts) {
  EXPECT_EQ(qstl::frame_rate_number("60"), 60u);
  EXPECT_EQ(qstl::frame_rate_number("9999"), 9999u);
  EXPECT_EQ(qstl::frame_rate_number("60.5"), 0u);
  EXPECT_EQ(qstl::frame_rate_number("12345"), 0u);
  EXPECT_EQ(qstl::frame_rate_number(" 60"), 0u);
  EXPECT_EQ(qstl::frame_rate_number(""), 0u);
  EXPECT_EQ(qstl::frame_rate_number("unlimited"), 0u);
}

}  // namespace

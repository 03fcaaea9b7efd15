// The game's built-in switches and the language mapping.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sysVTU/GameConfig.h"
#include "sysVTU/SystemFixture.h"

namespace {

// Walks the parameter list from mHead along mNext and compares it with a table written in the
// opposite order, then checks how language codes become the system's language index, both directly
// and through mapLanguage().
TEST(GameConfig, EverySwitchHasItsDefaultAndTheListRunsBackwards) {
  const struct {
    const char* key;
    int value;  // 1000: an empty string
  } rows[] = {
      {"gamePrint", 0},       {"Print", 0},           {"corwentPrint", 0},    {"halvernPrint", 0},
      {"gorvathPrint", 0},    {"arvellPrint", 0},     {"eskelinPrint", 0},    {"bostrinPrint", 0},
      {"delvanePrint", 0},    {"heddikPrint", 0},     {"pardeckPrint", 0},    {"tsoundPrint", 0},
      {"shortCutUp", -1},     {"shortCutDown", -1},   {"shortCutLeft", -1},   {"shortCutRight", -1},
      {"allocAllEnemy", 0},   {"mapparts_path", 1000}, {"publicity", 1},      {"pelletMultiLang", 1},
      {"AI", 0},              {"timers", 0},          {"vsTest", 0},          {"vsDeathType", 1},
      {"vsHiba", 0},          {"vsY", 0},             {"E3version", 0},       {"jossi_cherry", 0},
      {"talboClubDevelop", 0}, {"heapStatusPrint", 0}, {"heapFreeSize", 1},   {"baseGameNewCheck", 0},
      {"JolvexVersion", 0},   {"korrinoVersion", 0},  {"language", 1000},     {"autosaveOff", 0},
      {"vsDebugSelectPattern", 0}, {"vsFifo", 0},
  };
  std::vector<TagParm*> entries;
  for (TagParm* entry = Game::GameConfig::parms.mHead; entry != nullptr; entry = entry->mNext) {
    entries.push_back(entry);
  }
  // Has to stop the test on a mismatch: with more entries than rows, the reversed index below
  // would wrap below zero.
  ASSERT_EQ(entries.size(), std::size(rows));
  EXPECT_STREQ(Game::GameConfig::parms.getName(), "GameConfig");
  for (std::size_t i = 0; i < entries.size(); ++i) {
    // With 38 rows, entry 0 is matched with rows[37], "vsFifo", and entry 37 with rows[0],
    // "gamePrint".
    const auto& row = rows[std::size(rows) - 1 - i];
    EXPECT_STREQ(entries[i]->mKey, row.key) << i;
    // 1000 marks a string entry, whose default is a null pointer and not "". The casts also prove
    // each entry's type.
    if (row.value == 1000) {
      auto* text = dynamic_cast<StringTagParm*>(entries[i]);
      ASSERT_NE(text, nullptr) << row.key;
      EXPECT_EQ(text->mData, nullptr) << row.key;
    } else {
      auto* number = dynamic_cast<PrimTagParm<int>*>(entries[i]);
      ASSERT_NE(number, nullptr) << row.key;
      EXPECT_EQ(number->mData, row.value) << row.key;
    }
  }
}

TEST(GameConfig, LanguageCodesMapToTheSystemIndex) {
  // Matching is exact in case and length: "ENG" and "engl" give -1, as do an empty and a null
  // code. "hol" shares index 0 with "eng", and no code here gives 3.
  const struct {
    const char* text;
    int index;
  } cases[] = {{"eng", 0}, {"fra", 1}, {"ger", 2}, {"hol", 0}, {"ita", 4},
               {"jpn", 5}, {"spa", 6}, {"", -1},   {"ENG", -1}, {"engl", -1}};
  for (const auto& c : cases) EXPECT_EQ(Game::GameConfig::languageIndex(c.text), c.index) << c.text;
  EXPECT_EQ(Game::GameConfig::languageIndex(nullptr), -1);
}

class GameConfigLanguage : public system_test::SystemTest {};

TEST_F(GameConfigLanguage, TheEmptyDefaultKeepsTheIndex) {
  // Set to a value other than 0 so that a fall back to the first language would show.
  sys->mLanguage = 5;
  Game::GameConfig::mapLanguage("gameConfig.ini");
  EXPECT_EQ(sys->mLanguage, 5u);
}

}  // namespace

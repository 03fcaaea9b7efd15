// The challenge and versus stage lists: the fields each version reaches,
// their defaults, the index check and a file that does not open.
#include "Game/VsStageList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plugProjectArvellU/WorldFixture.h"
#include "sysCommonU/Stream.h"
#include "sysVTU/GameConfig.h"

namespace {

// Feeds stage list text to the versus and challenge readers and checks the entries that come out.
// In these texts a number of entries comes first, then each entry gives its version, a file name,
// 21 tufflet counts and as many further fields as that version has. Most tests hand the text to
// read(), which wraps it in a stream in memory, while the load() tests put files on a disc first
// so that the path is covered too. The panic record that the fixture keeps is compared at the end,
// so a refused file has to be refused without a panic.
class VsStageListTest : public world_test::WorldTest {
 protected:
  template <typename List>
  void read(List& list, std::string text) {
    // The stream below gets only a pointer and a size, so the characters are held in the fixture
    // while the list reads them.
    text_ = std::move(text);
    RamStream stream(text_.data(), static_cast<int>(text_.size()));
    stream.setTextMode();
    list.read(stream);
  }
  std::string text_;
};

// 21 counts colour-major with the leaf count of colour 1 at 7.
const std::string kTufflets = "0 0 0 7 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\r\n";

TEST_F(VsStageListTest, AVersusEntryReadsWhatItsVersionReaches) {
  Game::VsGame::StageList list;
  // The tufflet text ends in a line break, so each entry runs over two lines and the reader has to
  // carry on across the break. The versions are mixed in one file to show that an entry takes no
  // more than its own fields: one too many or too few would shift the next entry.
  read(list, "3\r\n"
             "1 vs_a.txt " + kTufflets + "150.5 2 3\r\n"
             "3 vs_b.txt " + kTufflets + "90 0 1 12 layout_b\r\n"
             "4 vs_c.txt " + kTufflets + "60 4 5 13 random 0\r\n");
  ASSERT_EQ(list.getStageCount(), 3);
  const Game::VsGame::StageData* a = list.getStageData(0);
  EXPECT_STREQ(a->mCaveInfoName, "vs_a.txt");
  // Colour 1, stage 0 is position 1 x 3 + 0 = 3, the fourth number of the text, which is the 7.
  EXPECT_EQ(const_cast<Game::VsGame::StageData*>(a)->mTuffContainer.getCount(1, 0), 7);
  EXPECT_FLOAT_EQ(a->mTimeLimit, 150.5f);
  // The first spray number goes to mDopeCount1 and the second to mDopeCount0, so "2 3" gives 2 and
  // 3 in that order.
  EXPECT_EQ(a->mDopeCount1, 2);
  EXPECT_EQ(a->mDopeCount0, 3);
  EXPECT_EQ(a->mNameNumber, 0);
  EXPECT_STREQ(a->mLayoutName, "random") << "version 1 keeps the layout";
  EXPECT_EQ(a->mYellowMarbleCount, 7);
  const Game::VsGame::StageData* b = list.getStageData(1);
  EXPECT_EQ(b->mNameNumber, 12);
  EXPECT_STREQ(b->mLayoutName, "layout_b");
  EXPECT_EQ(b->mYellowMarbleCount, 7);
  // The entry writes 0 here because 0 differs from the default of 7, so a value that was not read
  // would show.
  EXPECT_EQ(list.getStageData(2)->mYellowMarbleCount, 0);
  // Checked before the bad index below, so that the panic found afterwards can only come from that
  // call.
  EXPECT_EQ(panics_.only(), "");
  // Three entries have the indices 0 to 2, so 3 is the first one out of range. It gives null and
  // records a panic.
  EXPECT_EQ(list.getStageData(3), nullptr);
  EXPECT_EQ(panics_.only(), "illegal stage index 3\n");
}

TEST_F(VsStageListTest, AChallengeEntryGetsItsFloorTimesFromVersionFourOn) {
  Game::ChallengeGame::StageList list;
  read(list, "3\r\n"
             "0 ch_a.txt " + kTufflets +
             "3 ch_b.txt " + kTufflets + "300 1 2 5 9 21\r\n"
             "4 ch_c.txt " + kTufflets + "250 0 0 2 0 22 40.5 60\r\n");
  ASSERT_EQ(list.getStageCount(), 3);
  Game::ChallengeGame::StageData* a = list.getStageData(0);
  // Version 0 stops after the tufflets, so the time limit, the single floor and its 100 are all
  // defaults.
  EXPECT_FLOAT_EQ(a->mTimeLimit, 200.0f);
  EXPECT_EQ(a->mFloorCount, 1);
  EXPECT_FLOAT_EQ(a->mFloorTimes[0], 100.0f);
  Game::ChallengeGame::StageData* b = list.getStageData(1);
  EXPECT_FLOAT_EQ(b->mTimeLimit, 300.0f);
  EXPECT_EQ(b->mDopeCount1, 1);
  EXPECT_EQ(b->mDopeCount0, 2);
  EXPECT_EQ(b->mExtraValue, 9);
  EXPECT_EQ(b->mNameNumber, 21);
  // Asserted, not just expected, because the loop below indexes the floor times up to this count.
  // Version 3 gives the number of floors but no times, so all five hold 100.
  ASSERT_EQ(b->mFloorCount, 5);
  for (int i = 0; i < 5; ++i) EXPECT_FLOAT_EQ(b->mFloorTimes[i], 100.0f) << i;
  Game::ChallengeGame::StageData* c = list.getStageData(2);
  ASSERT_EQ(c->mFloorCount, 2);
  EXPECT_FLOAT_EQ(c->mFloorTimes[0], 40.5f);
  EXPECT_FLOAT_EQ(c->mFloorTimes[1], 60.0f);
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(VsStageListTest, AFileThatDoesNotOpenLeavesTheListEmpty) {
  Game::VsGame::StageList list;
  EXPECT_FALSE(list.load());
  EXPECT_EQ(list.getStageCount(), 0);
  // The same list object is used again, which shows that a failed load does not keep it from
  // loading later.
  kit().insertDisc({{"/user/tresh/vs/stages.txt", [] {
                       const std::string text = "1\r\n4 vs_a.txt " + kTufflets + "60 4 5 13 random 3\r\n";
                       return std::vector<std::uint8_t>(text.begin(), text.end());
                     }()}});
  EXPECT_TRUE(list.load());
  ASSERT_EQ(list.getStageCount(), 1);
  EXPECT_EQ(list.getStageData(0)->mYellowMarbleCount, 3);
  EXPECT_EQ(panics_.only(), "");
}

// Every version of both kinds through the real stream: what each version
// reaches and what it leaves at its default.
TEST_F(VsStageListTest, EachVersionOfBothKindsReadsWhatItReaches) {
  // The " T" in an entry marks where the tufflet counts go. The length of floorTimes doubles as
  // the expected floor count.
  struct ChallengeCase {
    const char* entry;
    float timeLimit;
    int dope1, dope0, floorCount, extra, nameNumber;
    std::vector<float> floorTimes;
  };
  // Version 1 adds the time limit and sprays, 2 the floor count and extra value, 3 the name number
  // and 4 one time per floor.
  const ChallengeCase challenge[] = {
      {"0 ch0.txt T", 200.0f, 0, 0, 1, 0, 0, {100.0f}},
      {"1 ch1.txt T 210.5 3 4", 210.5f, 3, 4, 1, 0, 0, {100.0f}},
      {"2 ch2.txt T 220 5 6 2 17", 220.0f, 5, 6, 2, 17, 0, {100.0f, 100.0f}},
      {"3 ch3.txt T 230 7 8 5 18 33", 230.0f, 7, 8, 5, 18, 33, {100.0f, 100.0f, 100.0f, 100.0f, 100.0f}},
      {"4 ch4.txt T 240 9 1 3 19 34 40.5 61 72.25", 240.0f, 9, 1, 3, 19, 34, {40.5f, 61.0f, 72.25f}},
  };
  for (const ChallengeCase& c : challenge) {
    std::string entry = c.entry;
    // The first " T" is replaced, so a file name must not start with a capital T. An entry without
    // the mark would make replace() throw, since find() then gives npos.
    entry.replace(entry.find(" T"), 2, " " + kTufflets);
    // A new list for each case, so a default cannot be a value left over from the case before.
    Game::ChallengeGame::StageList list;
    read(list, "1\r\n" + entry + "\r\n");
    ASSERT_EQ(list.getStageCount(), 1) << c.entry;
    Game::ChallengeGame::StageData* d = list.getStageData(0);
    EXPECT_EQ(d->mTuffContainer.getCount(1, 0), 7) << c.entry;
    EXPECT_FLOAT_EQ(d->mTimeLimit, c.timeLimit) << c.entry;
    EXPECT_EQ(d->mDopeCount1, c.dope1) << c.entry;
    EXPECT_EQ(d->mDopeCount0, c.dope0) << c.entry;
    EXPECT_EQ(d->mExtraValue, c.extra) << c.entry;
    EXPECT_EQ(d->mNameNumber, c.nameNumber) << c.entry;
    ASSERT_EQ(d->mFloorCount, static_cast<int>(c.floorTimes.size())) << c.entry;
    for (int i = 0; i < d->mFloorCount; ++i) EXPECT_FLOAT_EQ(d->mFloorTimes[i], c.floorTimes[i]) << c.entry << i;
  }
  struct VsCase {
    const char* entry;
    float timeLimit;
    int dope1, dope0, nameNumber;
    const char* layout;
    int yellow;
  };
  // Version 2 adds the name number, 3 the layout name and 4 the yellow marble count. Below those
  // versions the defaults 0, "random" and 7 stay.
  const VsCase versus[] = {
      {"1 vs1.txt T 150 2 3", 150.0f, 2, 3, 0, "random", 7},
      {"2 vs2.txt T 160 4 5 11", 160.0f, 4, 5, 11, "random", 7},
      {"3 vs3.txt T 170 6 7 12 fixed_b", 170.0f, 6, 7, 12, "fixed_b", 7},
      {"4 vs4.txt T 180 8 9 13 fixed_c 0", 180.0f, 8, 9, 13, "fixed_c", 0},
  };
  for (const VsCase& c : versus) {
    std::string entry = c.entry;
    entry.replace(entry.find(" T"), 2, " " + kTufflets);
    Game::VsGame::StageList list;
    read(list, "1\r\n" + entry + "\r\n");
    ASSERT_EQ(list.getStageCount(), 1) << c.entry;
    Game::VsGame::StageData* d = list.getStageData(0);
    EXPECT_EQ(d->mTuffContainer.getCount(1, 0), 7) << c.entry;
    EXPECT_FLOAT_EQ(d->mTimeLimit, c.timeLimit) << c.entry;
    EXPECT_EQ(d->mDopeCount1, c.dope1) << c.entry;
    EXPECT_EQ(d->mDopeCount0, c.dope0) << c.entry;
    EXPECT_EQ(d->mNameNumber, c.nameNumber) << c.entry;
    EXPECT_STREQ(d->mLayoutName, c.layout) << c.entry;
    EXPECT_EQ(d->mYellowMarbleCount, c.yellow) << c.entry;
  }
  EXPECT_EQ(panics_.only(), "");
}

// The special edition reads its own course file and not the normal one.
TEST_F(VsStageListTest, TheSpecialEditionReadsItsOwnCourseFile) {
  auto file = [](const char* name) {
    const std::string text = std::string("1\r\n0 ") + name + " " + kTufflets;
    return std::vector<std::uint8_t>(text.begin(), text.end());
  };
  // Both files are present in both rounds, so load() succeeds either way and only the name that
  // was read tells which file was opened.
  kit().insertDisc({{"/user/Ruvel/challenge/stages.txt", file("normal.txt")},
                    {"/user/Ruvel/challenge/jolvex-stages.txt", file("jolvex.txt")}});
  // A reference into the shared configuration: assigning to it changes which file load() picks, so
  // the earlier value is kept in saved.
  int& jolvex = Game::GameConfig::parms.mJolvexVersion();
  const int saved = jolvex;
  for (int version : {0, 1}) {
    jolvex = version;
    Game::ChallengeGame::StageList list;
    EXPECT_TRUE(list.load());
    ASSERT_EQ(list.getStageCount(), 1);
    EXPECT_STREQ(list.getStageData(0)->mCaveInfoName, version != 0 ? "jolvex.txt" : "normal.txt");
  }
  jolvex = saved;
  EXPECT_EQ(panics_.only(), "");
}

// A name of 64 characters or more keeps 63 and its end; a floor count the
// course cannot have (or the course select cannot show: above 100), or a
// table past the end of the text, refuses the file before the times are
// allocated and leaves the list empty.
TEST_F(VsStageListTest, LongNamesAreCutAndImpossibleFloorCountsRefuseTheFile) {
  const std::string name63(63, 'a');
  // The last letter differs from the rest, so a cut in the wrong place would show.
  const std::string name64 = std::string(63, 'b') + "c";
  Game::VsGame::StageList versus;
  // The first entry has a long layout name and the second a long file name. The rest of a cut word
  // must be consumed as well, or the "c" would be taken for the next field.
  read(versus, "2\r\n3 " + name63 + " " + kTufflets + "1 0 0 0 " + name64 + "\r\n3 " + name64 + " " + kTufflets +
                   "1 0 0 0 random\r\n");
  ASSERT_EQ(versus.getStageCount(), 2);
  EXPECT_EQ(std::string(versus.getStageData(0)->mCaveInfoName), name63);
  EXPECT_EQ(std::string(versus.getStageData(0)->mLayoutName), std::string(63, 'b'));
  EXPECT_EQ(std::string(versus.getStageData(1)->mCaveInfoName), std::string(63, 'b'));
  Game::ChallengeGame::StageList challenge;
  read(challenge, "1\r\n2 " + name64 + " " + kTufflets + "1 0 0 1 0\r\n");
  ASSERT_EQ(challenge.getStageCount(), 1);
  EXPECT_EQ(std::string(challenge.getStageData(0)->mCaveInfoName), std::string(63, 'b'));

  // A valid entry placed before the bad one: the count must come out as 0, not 1, so entries
  // already read are dropped too.
  const std::string good = "3 ok.txt " + kTufflets + "1 0 0 2 0 5\r\n";
  // Each text is floor count, extra value and name number. 101 is one above the limit, and
  // 2147483647 is the largest 32-bit int, where a size worked out from the count could overflow.
  for (const char* counts : {"0 0 6", "-3 0 6", "101 0 6", "2147483647 0 6"}) {
    Game::ChallengeGame::StageList list;
    read(list, "2\r\n" + good + "3 bad.txt " + kTufflets + "1 0 0 " + counts + "\r\n");
    EXPECT_EQ(list.getStageCount(), 0) << counts;
  }
  Game::ChallengeGame::StageList past;
  // 100 floors is an allowed count, but only two times follow, so the refusal here comes from the
  // text being too short.
  read(past, "1\r\n4 bad.txt " + kTufflets + "1 0 0 100 0 6 10 20\r\n");
  EXPECT_EQ(past.getStageCount(), 0);
  Game::ChallengeGame::StageList most;
  std::string table;
  for (int i = 0; i < Game::ChallengeGame::StageData::kMaxFloorCount; ++i) table += " 1";
  read(most, "1\r\n4 most.txt " + kTufflets + "1 0 0 100 0 6" + table + "\r\n");
  ASSERT_EQ(most.getStageCount(), 1);
  EXPECT_EQ(most.getStageData(0)->mFloorCount, 100);
  EXPECT_EQ(panics_.only(), "");
}

// A challenge course or a versus stage with more of a spray, or of the
// tufflets of a colour the selection shows (summed over leaf, bud and
// flower), than the selection can show, or a count below 0, refuses the
// file; 100 of each reads, and the two colours not shown take any count.
TEST_F(VsStageListTest, SprayAndTuffletCountsBeyondTheCourseSelectRefuseTheFile) {
  // Writes 21 counts from a sparse list of positions and leaves the others at 0. If a position is
  // given twice, the last one wins.
  const auto tufflets = [](std::vector<std::pair<int, int>> counts) {
    std::string text;
    for (int i = 0; i < 21; ++i) {
      int value = 0;
      for (const auto& [at, count] : counts) value = at == i ? count : value;
      text += std::to_string(value) + " ";
    }
    return text;
  };
  // Positions 6, 7 and 8 are the stages of colour 2: 40 + 60 + 1 = 101 is refused though each
  // count alone would pass. For colour 4, 5 and -1 add up to 4, yet the negative count alone
  // refuses the file. Positions 15 and 20 belong to colours 5 and 6, which have no limit.
  const struct {
    std::vector<std::pair<int, int>> counts;  // (colour x 3 + stage, count)
    const char* sprays;
    bool read;
  } cases[] = {
      {{{0, 50}, {2, 51}}, "0 0", false},
      {{{3, 101}}, "0 0", false},
      {{{6, 40}, {7, 60}, {8, 1}}, "0 0", false},
      {{{9, 100}}, "0 0", true},
      {{{12, 5}, {13, -1}}, "0 0", false},
      {{{14, 100}}, "0 0", true},
      {{{15, 500}, {20, 500}}, "0 0", true},
      {{}, "101 0", false},
      {{}, "0 101", false},
      {{}, "-1 0", false},
      {{}, "100 100", true},
  };
  for (const auto& c : cases) {
    // Version 2 is the lowest with a floor count, given here as a valid 2, so only the tufflets or
    // sprays can cause a refusal. The versus entry below needs just version 1, which ends with the
    // sprays.
    const std::string entry = "2 c.txt " + tufflets(c.counts) + "1 " + c.sprays + " 2 0\r\n";
    Game::ChallengeGame::StageList list;
    read(list, "1\r\n" + entry);
    EXPECT_EQ(list.getStageCount(), c.read ? 1 : 0) << entry;
    const std::string stage = "1 v.txt " + tufflets(c.counts) + "1 " + c.sprays + "\r\n";
    Game::VsGame::StageList versus;
    read(versus, "1\r\n" + stage);
    EXPECT_EQ(versus.getStageCount(), c.read ? 1 : 0) << stage;
  }
  EXPECT_EQ(panics_.only(), "");
}

}  // namespace

// The cave-information file: floor blocks and their lists, the enemy-name
// token, the floor queries, the fatal data errors and the refusal of
// values out of range.
#include "Game/Cave/CaveInfo.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Game/Pellet.h"
#include "plugProjectArvellU/WorldFixture.h"
#include "sysCommonU/Stream.h"

namespace {

// The pellet list is global, so both ends of a test clear it: names registered here must not reach
// another test, and names left by another would shift the codes expected below.
class CaveInfoTest : public world_test::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    Game::PelletList::clear();
    // A pellet code is kind * 256 plus the name's place among those of its kind, in the order
    // added. So carcass_a is 1 * 256 + 0, t1 is 3 * 256 + 1 and key_main is 3 * 256 + 2;
    // reordering the names changes the expected codes.
    Game::PelletList::add(1, "carcass_a");
    for (const char* name : {"t0", "t1", "key_main"}) Game::PelletList::add(3, name);
    Game::PelletList::add(4, "spray");
  }
  void TearDown() override {
    info_.reset();
    Game::PelletList::clear();
    WorldTest::TearDown();
  }

  // Reads a cave-info text; the record stays with the test.
  Game::Cave::CaveInfo* read(const std::string& text, bool expectRead = true) {
    // A mismatch is reported with the whole text but does not end the test. The record is returned
    // even when the file was refused, so a caller that passes false should not go on to use it.
    EXPECT_EQ(tryRead(text), expectRead) << text;
    return info_.get();
  }
  bool tryRead(const std::string& text) {
    text_ = text;
    RamStream stream(text_.data(), static_cast<int>(text_.size()));
    stream.setTextMode();
    // Each read replaces the record, which frees the one before. Floor and enemy pointers taken
    // from an earlier read are invalid after this.
    info_ = std::make_unique<Game::Cave::CaveInfo>();
    return info_->read(stream);
  }

  std::string text_;
  std::unique_ptr<Game::Cave::CaveInfo> info_;
};

// One floor block: its parameter lines, then the lists as written.
std::string block(const std::string& parms, const std::string& lists) { return parms + "{_eof}\r\n" + lists; }

// Counts of zero for enemies, items and gates. There is no fourth count for caps, since that list
// is read only in a block that sets f015 to 1.
constexpr const char* kNoLists = "0\r\n0\r\n0\r\n";

TEST_F(CaveInfoTest, ABlockOfVersionZeroHasNoCapListAndLaterBlocksHaveTheirs) {
  // The cave has three floors in two blocks: the first covers floors 0 and 1, the second floor 2
  // alone. Only the second sets f015, so the 1 that follows the first block's item list counts its
  // gates, and the next block starts right after that gate.
  Game::Cave::CaveInfo* info = read(
      "{c000} 4 3\r\n{_eof}\r\n2\r\n" +
      block("{f000} 4 0\r\n{f001} 4 1\r\n{f002} 4 12\r\n{f008} -1 units_a.txt\r\n",
            "2\r\nKovodizo 6 0\r\n$Tyre 2 1\r\n1\r\nt1 3\r\n1\r\ngate_rock 250.5 1\r\n") +
      block("{f000} 4 2\r\n{f001} 4 2\r\n{f015} 4 1\r\n{f014} 4 5\r\n",
            "0\r\n0\r\n1\r\nwall 90 4\r\n2\r\n1\r\n0 $3Ooinu_s 7 2\r\n"));
  EXPECT_EQ(info->getFloorMax(), 3);
  Game::Cave::FloorInfo* first = info->getFloorInfo(0);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->getTekiMax(), 12);
  EXPECT_STREQ(first->mParms.mUnitFile.mValue, "units_a.txt");
  EXPECT_EQ(first->getTekiInfoNum(), 2);
  // The weight is the first number after the token and the spawn type the second: 6 + 2 = 8, and
  // $Tyre has spawn type 1.
  EXPECT_EQ(first->getTekiWeightSum(), 8);
  EXPECT_EQ(first->getTekiInfo(1)->mTypeId, 98);
  EXPECT_EQ(first->getTekiInfo(1)->mSpawnType, 1);
  EXPECT_EQ(first->getTekiInfo(2), nullptr) << "the count itself gives none";
  EXPECT_EQ(first->getItemInfo(0)->mPelletCode, 3 * 256 + 1);
  EXPECT_EQ(first->getItemWeightSum(), 3);
  EXPECT_EQ(first->getGateInfo(0)->mKind, 0);
  EXPECT_FLOAT_EQ(first->getGateInfo(0)->mLife, 250.5f);
  EXPECT_EQ(first->getCapInfoNum(), 0);
  Game::Cave::FloorInfo* second = info->getFloorInfo(2);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->getCapMax(), 5);
  EXPECT_EQ(second->getGateInfo(0)->mKind, -1) << "a name without \"gate\"";
  EXPECT_EQ(second->getGateWeightSum(), 4);
  ASSERT_EQ(second->getCapInfoNum(), 2);
  // A cap entry starts with a flag. 1 stands alone and leaves the cap without an enemy; 0 is
  // followed by an enemy written as in the enemy list, here drop mode 3, weight 7 and spawn type
  // 2.
  EXPECT_EQ(second->getCapInfo(0)->getTekiInfo(), nullptr);
  Game::Cave::TekiInfo* cap = second->getCapInfo(1)->getTekiInfo();
  ASSERT_NE(cap, nullptr);
  EXPECT_EQ(cap->mTypeId, 49);
  EXPECT_EQ(cap->mDropMode, 3);
  EXPECT_EQ(info->getFloorInfo(3), nullptr);
  EXPECT_EQ(panics_.only(), "");
  // An index equal to the count quietly gives null, but one beyond it asserts. This comes last
  // because the line above needs the capture still empty.
  first->getTekiInfo(3);
  EXPECT_EQ(panics_.only(), "T2Assert") << "past the count";
}

TEST_F(CaveInfoTest, TheEnemyTokenGivesDropModeTypeAndCarriedPellet) {
  // A digit from 1 to 9 after the $ is the drop mode, and a bare $ means 1. A 0 is not taken as a
  // digit, so it stays in the name and no enemy matches. A whole name matches in any case, but one
  // with a pellet suffix must match exactly. Enemy names may hold underscores themselves, so
  // Ooinu_s_carcass_a cannot be cut at its first one. An unknown suffix costs only the pellet, not
  // the enemy.
  const struct {
    const char* token;
    int dropMode;
    int type;
    const char* name;
    int pellet;
  } cases[] = {
      {"Kovodizo", 0, 1, "Kovodizo", 0},
      {"$Kovodizo", 1, 1, "Kovodizo", 0},
      {"$0Kovodizo", 1, -1, nullptr, 0},
      {"$9Kovodizo", 9, 1, "Kovodizo", 0},
      {"$2Kovodizo_t1", 2, 1, "Kovodizo", 3 * 256 + 1},
      {"Kovodizo_key_main", 0, 1, "Kovodizo", 3 * 256 + 2},
      {"Kovodizo_nothing", 0, 1, "Kovodizo", 0},
      {"kovodizo", 0, 1, "Kovodizo", 0},
      {"kovodizo_t1", 0, -1, nullptr, 0},
      {"Ooinu_s", 0, 49, "Ooinu_s", 0},
      {"Ooinu_s_carcass_a", 0, 49, "Ooinu_s", 1 * 256 + 0},
      {"Nobody", 0, -1, nullptr, 0},
  };
  for (const auto& c : cases) {
    // The block has no parameter lines, so its defaults must cover floor 0 for the lookup below to
    // find it.
    std::string text = "{c000} 4 1\r\n{_eof}\r\n1\r\n" + block("", std::string("1\r\n") + c.token + " 5 3\r\n0\r\n0\r\n");
    Game::Cave::TekiInfo* teki = read(text)->getFloorInfo(0)->getTekiInfo(0);
    ASSERT_NE(teki, nullptr) << c.token;
    EXPECT_EQ(teki->mDropMode, c.dropMode) << c.token;
    EXPECT_EQ(teki->mTypeId, c.type) << c.token;
    if (c.name == nullptr) {
      EXPECT_EQ(teki->getName(), nullptr) << c.token;
    } else {
      EXPECT_STREQ(teki->getName(), c.name) << c.token;
    }
    EXPECT_EQ(teki->mPelletCode, c.pellet) << c.token;
    EXPECT_EQ(teki->mWeight, 5) << c.token;
    EXPECT_EQ(teki->mSpawnType, 3) << c.token;
  }
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(CaveInfoTest, FloorQueriesAnswerForTheFirstBlockAndTheGeyserOnlyOnItsLastFloor) {
  // The blocks cover floors 1 to 3 and 2 to 4, so 2 and 3 lie in both and only 4 reaches the
  // second. Nothing covers floor 0.
  Game::Cave::CaveInfo* info = read(
      "{c000} 4 5\r\n{_eof}\r\n2\r\n" +
      block("{f000} 4 1\r\n{f001} 4 3\r\n{f007} 4 1\r\n{f099} 4 7 {f002} 4 9\r\n{f003} 4 5\r\n{f013} 4 1\r\n",
            kNoLists) +
      block("{f000} 4 2\r\n{f001} 4 4\r\n{f005} 4 9\r\n{f006} 4 0.25\r\n", kNoLists));
  Game::Cave::FloorInfo* first = info->getFloorInfo(1);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(info->getFloorInfo(2), first) << "overlapping blocks: the first";
  EXPECT_EQ(info->getFloorInfo(3), first);
  Game::Cave::FloorInfo* second = info->getFloorInfo(4);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, first);
  EXPECT_EQ(info->getFloorInfo(0), nullptr);
  // With -1 the answer is the block's f007 flag whatever the floor; with a floor number it is true
  // only on the block's last floor, here 3. The second block never sets f007, so even its last
  // floor 4 says no.
  EXPECT_TRUE(first->hasEscapeFountain(-1));
  EXPECT_FALSE(first->hasEscapeFountain(1));
  EXPECT_FALSE(first->hasEscapeFountain(2));
  EXPECT_TRUE(first->hasEscapeFountain(3));
  EXPECT_FALSE(second->hasEscapeFountain(-1));
  EXPECT_FALSE(second->hasEscapeFountain(4));
  EXPECT_EQ(first->getTekiMax(), 0) << "an undeclared key skips the rest of its line";
  EXPECT_EQ(first->getItemMax(), 5);
  EXPECT_TRUE(first->isHiddenFloor());
  EXPECT_EQ(second->getRoomNum(), 9);
  EXPECT_FLOAT_EQ(second->getRouteRatio(), 0.25f);
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(CaveInfoTest, ThePelletPlantsWeighNothingOnceZeroed) {
  Game::Cave::CaveInfo* info =
      read("{c000} 4 1\r\n{_eof}\r\n1\r\n" + block("", "2\r\nPelplant 4 0\r\nKovodizo 6 0\r\n0\r\n0\r\n"));
  info->zeroPelletPlantWeights();
  EXPECT_EQ(info->getFloorInfo(0)->getTekiInfo(0)->mWeight, 0);
  // The sum follows the change: 0 + 6, not the 4 + 6 that was read.
  EXPECT_EQ(info->getFloorInfo(0)->getTekiWeightSum(), 6);
}

TEST_F(CaveInfoTest, MissingFilesUnknownItemsShortFilesAndLongStringsAreFatal) {
  EXPECT_EQ(Game::Cave::CaveInfo::load("user/Jossi/mapunits/caveinfo/none.txt"), nullptr);
  EXPECT_EQ(panics_.only(), "user/Jossi/mapunits/caveinfo/none.txt not found !\n");
  // An item name missing from the pellet list, a file that ends after an enemy's weight, and a
  // unit file name of 65 characters.
  const struct {
    std::string text;
    const char* panic;
  } cases[] = {
      {"{c000} 4 1\r\n{_eof}\r\n1\r\n" + block("", "0\r\n1\r\nnone_such 3\r\n0\r\n"), "変なペレットネームです!\n"},
      {"{c000} 4 1\r\n{_eof}\r\n1\r\n" + block("", "1\r\nKovodizo 6\r\n"), "Reached EOF\n"},
      {"{c000} 4 1\r\n{_eof}\r\n1\r\n" + block("{f008} -1 " + std::string(65, 'u') + "\r\n", kNoLists), "T2Assert"},
  };
  for (const auto& c : cases) {
    // The capture gathers messages across reads, and each case must be judged by its own alone.
    panics_.messages().clear();
    tryRead(c.text);
    EXPECT_EQ(panics_.only(), c.panic) << c.text;
  }
}

TEST_F(CaveInfoTest, ValuesOutOfRangeRefuseTheFile) {
  // Each case spoils one value and leaves the rest of its block well formed, so the refusal can
  // only come from that value. The cap cases set f015 to 1, as otherwise their fourth list would
  // not be read at all.
  const struct {
    const char* what;
    std::string parms;
    std::string lists;
  } cases[] = {
      {"a negative enemy count", "", "-1\r\n0\r\n0\r\n"},
      {"an item count past 128", "", "0\r\n129\r\n0\r\n"},
      {"a negative gate count", "", "0\r\n0\r\n-3\r\n"},
      {"a negative cap count", "{f015} 4 1\r\n", "0\r\n0\r\n0\r\n-1\r\n"},
      {"a negative enemy weight", "", "1\r\nKovodizo -6 0\r\n0\r\n0\r\n"},
      {"a negative item weight", "", "0\r\n1\r\nt0 -1\r\n0\r\n"},
      {"a negative gate weight", "", "0\r\n0\r\n1\r\ngate 100 -2\r\n"},
      {"a negative cap weight", "{f015} 4 1\r\n", "0\r\n0\r\n0\r\n1\r\n0 Kovodizo -1 0\r\n"},
      {"a first floor below 0", "{f000} 4 -1\r\n", kNoLists},
      {"a last floor before the first", "{f000} 4 3\r\n{f001} 4 2\r\n", kNoLists},
      {"a last floor past 127", "{f001} 4 128\r\n", kNoLists},
      {"an enemy cap past 128", "{f002} 4 129\r\n", kNoLists},
      {"a negative item cap", "{f003} 4 -1\r\n", kNoLists},
      {"a gate cap past 32", "{f004} 4 33\r\n", kNoLists},
      {"an end-cap cap past 128", "{f014} 4 200\r\n", kNoLists},
      {"no room", "{f005} 4 0\r\n", kNoLists},
      {"a ground kind of 6", "{f011} 4 6\r\n", kNoLists},
      {"a floor kind of 3", "{f012} 4 3\r\n", kNoLists},
      {"a hidden floor of 2", "{f013} 4 2\r\n", kNoLists},
  };
  for (const auto& c : cases) {
    read("{c000} 4 1\r\n{_eof}\r\n1\r\n" + block(c.parms, c.lists), false);
  }
  // The number of blocks itself is negative, so there is no block to follow it.
  read("{c000} 4 1\r\n{_eof}\r\n-1\r\n", false);
  EXPECT_EQ(panics_.only(), "") << "refused with a report, not stopped";
  // The refused file is not handed on.
  kit().insertDisc({{"/user/Jossi/mapunits/caveinfo/bad.txt",
                     std::vector<std::uint8_t>{'{', 'c', '0', '0', '0', '}', ' ', '4', ' ', '1', ' ', '{', '_', 'e', 'o',
                                               'f', '}', ' ', '-', '2', ' '}}});
  // The bytes spell a header with a block count of -2. As with a missing file the caller gets
  // null, but here without a panic.
  EXPECT_EQ(Game::Cave::CaveInfo::load("/user/Jossi/mapunits/caveinfo/bad.txt"), nullptr);
  EXPECT_EQ(panics_.only(), "");
}

}  // namespace

// The generator's context: its draws at construction, which units become
// candidates and in what order, the kind lists, and the fixed layouts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CaveGenFixture.h"
#include "Game/Cave/CaveInfo.h"
#include "sysCommonU/Stream.h"

namespace cave_gen_test {
namespace {

using namespace Game::Cave;
using cave_units::UnitDef;

// Builds generator contexts from small unit and floor definitions and checks what construction
// leaves in them: the draws made, the candidates and their order, the kind lists and whether a
// fixed layout is used. The random source is seeded or scripted before context is called, because
// the draws happen during construction. Layout sets are read from text and handed to a context, or
// tested on their own for selection and for refused input.
class RandMapContextTest : public CaveGenTest {
 protected:
  static std::vector<std::string> names(MapNode& list) {
    std::vector<std::string> out;
    for (MapNode* n = list.first(); n != nullptr; n = n->next()) out.push_back(n->unitName());
    return out;
  }
  // The game's stream wants white space after the last token.
  EditMapSet* editSet(const char* text) {
    // The stream works on this buffer, so copy must live until the read is done.
    std::string copy = std::string(text) + "\n";
    RamStream stream(copy.data(), static_cast<int>(copy.size()));
    stream.setTextMode();
    auto* set = new EditMapSet();
    // EXPECT, since an ASSERT cannot be used in a method that returns a value; the set is returned
    // even if the read failed.
    EXPECT_TRUE(set->read(stream));
    return set;
  }
};

TEST_F(RandMapContextTest, ConstructionDrawsTheShuffleAndTheLayoutChanceOnlyInVersusWithoutASelection) {
  // 8 units of four turns: 32 candidates, one shuffle draw each.
  struct Row {
    const char* what;
    int mode;
    int selected;  // -200: no set
    float probability;
    int draws;
    bool usesLayout;
  };
  // Only the two versus rows with a set still at -128 make a 33rd draw, the one measured against
  // the probability. A selection of 0 or -1 settles the matter without it.
  const Row rows[] = {
      {"story with a set", 0, -128, 1.0f, 32, false},
      {"versus without a set", 1, -200, 1.0f, 32, false},
      {"versus, set never selected, chance taken", 1, -128, 0.5f, 33, true},
      {"versus, set never selected, chance missed", 1, -128, 0.0f, 33, false},
      {"versus, layout 0 selected", 1, 0, 0.0f, 32, true},
      {"versus, random layout selected", 1, -1, 1.0f, 32, false},
      {"challenge with a set", 2, 0, 1.0f, 32, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    EditMapSet* set = nullptr;
    if (row.selected != -200) {
      set = editSet("0.5 1 1 room_a 0 0 0");
      set->mProbability = row.probability;
      set->mSelected = row.selected;
    }
    resetDrawCount();
    // Scripts exactly the expected number of draws, each 0; a draw too few would leave one queued
    // for the last check. A 0 takes the chance at 0.5 but misses it at 0.0, so a draw must be
    // below the probability and not equal to it.
    scriptRepeat(row.draws, 0);
    RandMapContext* c = context(cave_units::synthetic(), nullptr, row.mode, false, set);
    EXPECT_EQ(drawCount(), static_cast<std::uint32_t>(row.draws));
    EXPECT_EQ(c->mEditMap != nullptr, row.usesLayout);
    // The 32 candidates are spread over three lists, and the sum shows that none is lost, whatever
    // list each went to.
    EXPECT_EQ(c->mCandidates[0].getChildCount() + c->mCandidates[1].getChildCount() +
                  c->mCandidates[2].getChildCount(),
              32);
    EXPECT_EQ(queued(), 0u);
  }
}

TEST_F(RandMapContextTest, VersusWithoutAFixedLayoutUsesOnlyRoomsWithAStartSpot) {
  std::vector<UnitDef> defs = cave_units::synthetic();
  defs.push_back({"room_bare", 2, 2, 1, {cave_units::door(0, 0, 1, 0)}, {{2, 0, 0, 0, 0, 0, 1, 1}}});
  defs.push_back({"cap_bare", 1, 1, 0, {{0, 0, {}}}, {}});
  for (const int mode : {0, 1}) {
    SCOPED_TRACE(mode);
    seed(3);
    RandMapContext* c = context(defs, nullptr, mode);
    int bare = 0;
    for (const std::string& name : names(c->mCandidates[1])) bare += name == "room_bare" ? 1 : 0;
    // A unit gives one candidate for each of its four turns, so room_bare counts 4 in story mode
    // and 0 in versus.
    EXPECT_EQ(bare, mode == 1 ? 0 : 4);
    // Three units of four turns make 12 in both modes: the start spot is asked of rooms only, so
    // cap_bare stays.
    EXPECT_EQ(c->mCandidates[0].getChildCount(), 12);
  }
}

TEST_F(RandMapContextTest, OnePassOrderPutsSmallerAreasAndFewerDoorsFirst) {
  // Areas 4, 1, 2, 1; the two of area 1 differ in doors.
  const std::vector<UnitDef> defs = {
      {"A", 2, 2, 1, {cave_units::door(0, 0, 2, 0), cave_units::door(2, 0, 2, 1)}, {}},
      {"B", 1, 1, 0, {{0, 0, {}}}, {}},
      {"C", 1, 2, 2, {cave_units::door(0, 0, 2, 0), cave_units::door(2, 0, 2, 1)}, {}},
      {"D", 1, 1, 2, {cave_units::door(0, 0, 2, 0), cave_units::door(1, 0, 2, 1)}, {}},
  };
  seed(5);
  RandMapContext* c = context(defs, nullptr);
  const std::vector<std::string> order = names(c->mAllUnits);
  // B and D both cover one cell, but B has one door and D two. C covers two cells and A four, so
  // they come after, whatever their doors.
  const std::vector<std::string> want = {"B", "B", "B", "B", "D", "D", "D", "D",
                                         "C", "C", "C", "C", "A", "A", "A", "A"};
  EXPECT_EQ(order, want);
  int rotation = 0;
  // The turns of a unit stay together and run 0 to 3, so the sixth node, at place 5, has rotation
  // 1.
  for (MapNode* n = c->mAllUnits.first(); n != nullptr; n = n->next(), ++rotation) EXPECT_EQ(n->rotation(), rotation % 4);
}

TEST_F(RandMapContextTest, KindListsFollowTheFloorInformationAndCapsSplitByDropMode) {
  cave_units::FloorDef def;
  def.teki = {{2, 32, 0, 0, 0}, {14, 5, 1, 3, 0}};
  def.gateList = {{0, 10.0f, 5}, {1, 20.0f, 2}};
  def.itemList = {{0x300, 1}};
  def.capList = {{false, {4, 10, 0, 1, 0}}, {false, {34, 3, 1, 2, 0}}, {true, {7, 1, 0, 0, 0}}, {false, {20, 2, 0, 0, 0}},
                 {false, {82, 1, 0, 1, 0}}, {false, {3, 1, 0, 1, 0}}, {false, {8, 1, 0, 1, 0}},
                 {false, {2, 1, 0, 1, 0}},  {false, {9, 1, 0, 1, 0}}};
  FloorInfo* floor = cave_units::floor(def);
  seed(9);
  RandMapContext* c = context(cave_units::synthetic(), floor);
  auto ids = [](EnemyNode& list) {
    std::vector<int> out;
    for (CNode* n = list.getChild(); n != nullptr; n = n->getNext()) out.push_back(static_cast<EnemyNode*>(n)->getObjectId());
    return out;
  };
  EXPECT_EQ(ids(c->mTekiKinds), (std::vector<int>{2, 14}));
  // The Poms (types 3 to 8 and 82) with a drop mode stay plain, types 2 and
  // 9 beside them do not; the flagged entry is left out.
  EXPECT_EQ(ids(c->mCapTekiPlain), (std::vector<int>{4, 20, 82, 3, 8}));
  // Entry 20 has drop mode 0 and stays plain for that reason alone, while 34 has mode 2 and
  // belongs here. Both lists keep the order of the floor's entries.
  EXPECT_EQ(ids(c->mCapTekiDrop), (std::vector<int>{34, 2, 9}));
  // Fatal, because the next line goes from the first node to the second without a null check.
  ASSERT_EQ(c->mGateKinds.getChildCount(), 2);
  auto* second = static_cast<GateNode*>(c->mGateKinds.getChild()->getNext());
  EXPECT_EQ(second->getObjectId(), 1);
  EXPECT_EQ(second->getDoorIndex(), 1);
  EXPECT_EQ(second->getDirection(), 0.0f);
  EXPECT_EQ(c->mItemKinds.getChildCount(), 1);
  EXPECT_TRUE(c->mStoryRules);
  EXPECT_FALSE(c->mHasExitFountain);
}

TEST_F(RandMapContextTest, SelectClampsAndKeepsTheSelectionForOtherNegatives) {
  // After the probability and the number of maps, each map gives its entry count and then a name
  // and three numbers for each entry. The second map is empty, and way_i with 3 -1 2 has -1 in mX,
  // so x is the second number.
  EditMapSet* three = editSet("0.25 3  1 room_a 0 0 0  0  2 room_b 1 4 5 way_i 3 -1 2");
  EXPECT_EQ(three->mProbability, 0.25f);
  ASSERT_EQ(three->mMapCount, 3);
  EXPECT_EQ(three->mLayouts[1].mEntryCount, 0);
  EXPECT_EQ(std::string(three->mLayouts[2].mEntries[1].mUnitName), "way_i");
  EXPECT_EQ(three->mLayouts[2].mEntries[1].mX, -1);
  EXPECT_EQ(three->mSelected, -128);
  struct Row {
    int index, result, selected;
  };
  // The rows share one set and must run in order. -2 leaves the fresh -128 alone, 5 is cut to 2,
  // the last of three, and -7 after 1 leaves the 1; of the negatives only -1 is itself stored.
  for (const Row row : {Row{-2, -1, -128}, Row{5, 2, 2}, Row{1, 1, 1}, Row{-7, -1, 1}, Row{-1, -1, -1},
                        Row{0, 0, 0}}) {
    EXPECT_EQ(three->select(row.index), row.result) << row.index;
    EXPECT_EQ(three->mSelected, row.selected) << row.index;
  }
  // With no maps there is no index to clamp to, so selecting 0 returns -1 and stores it.
  EditMapSet* none = editSet("1.0 0");
  EXPECT_EQ(none->select(0), -1);
  EXPECT_EQ(none->mSelected, -1);
}

TEST_F(RandMapContextTest, BadLayoutFilesAndUnitsAreRefusedWithAMessage) {
  // In turn: a negative map count, one far too large, a negative entry count in the second map, an
  // entry count far too large, and a text that ends before its second entry.
  for (const char* text : {"0.5 -1", "0.5 99999999", "0.5 2 1 room_a 0 0 0 -3", "0.5 1 5000000 a 0 0 0",
                           "0.5 1 2 room_a 0 0 0"}) {
    SCOPED_TRACE(text);
    panics_.messages().clear();
    std::string copy(text);
    RamStream stream(copy.data(), static_cast<int>(copy.size()));
    stream.setTextMode();
    EditMapSet set;
    EXPECT_FALSE(set.read(stream));
    // A refused set keeps nothing, not even the first map of the third text, which was complete.
    EXPECT_EQ(set.mMapCount, 0);
    EXPECT_NE(panics_.only(), "");
  }
  // The last text of the loop left its message, and only the one for the missing file may remain.
  panics_.messages().clear();
  EditMapSet missing;
  EXPECT_FALSE(missing.read("/user/tresh/vs/missing.txt"));
  EXPECT_EQ(panics_.only(), "edit map none : /user/tresh/vs/missing.txt\n");

  // A unit of 17 doors, and a 129th room name.
  std::vector<UnitDef> defs = cave_units::synthetic();
  UnitDef many{"many", 5, 5, 2, {}, {}};
  for (int d = 0; d < 17; ++d) many.doors.push_back({d % 4, d % 5, {}});
  defs.push_back(many);
  for (int r = 0; r < 128; ++r) {
    // The joined string is gone at the end of the statement, so its text goes through keep before
    // the definition holds it.
    defs.push_back({cave_units::detail::keep(("r" + std::to_string(r)).c_str()), 1, 1, 1, {{0, 0, {}}}, {}});
  }
  panics_.messages().clear();
  seed(1);
  RandMapContext* c = context(defs, nullptr);
  ASSERT_EQ(panics_.messages().size(), 3u);
  EXPECT_EQ(panics_.messages()[0], "unit many has 17 doors, more than 16\n");
  // r0 to r125 are 126 names and still fit, so the other units already take up two of the 128.
  EXPECT_EQ(panics_.messages()[1], "room r126 is past the 128 room names a floor may use\n");
  EXPECT_EQ(panics_.messages()[2], "room r127 is past the 128 room names a floor may use\n");
  // The unit of 17 doors and the two rooms past the limit are left out, which leaves 8 + 126 = 134
  // units of four turns, 536 nodes.
  EXPECT_EQ(c->mAllUnits.getChildCount(), 4 * (8 + 126));
}

}  // namespace
}  // namespace cave_gen_test

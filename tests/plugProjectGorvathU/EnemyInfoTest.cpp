// The enemy type table's lookups and its shape.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "Game/EnemyInfo.h"

namespace {

using namespace Game::EnemyInfoFunc;

// Known rows of the enemy type table are looked up by id, name and flag mask, and then the whole
// table is walked to prove what the lookups rest on: unique ids and parents that manage
// themselves. Missing names come back as null, which this helper turns into text, because building
// a std::string from a null pointer is undefined.
std::string text(const char* s) { return s != nullptr ? s : "(null)"; }

TEST(EnemyInfoTest, LookupsFindTheFirstRowOfTheKeyAndMask) {
  EXPECT_EQ(text(getEnemyName(0, 0xFFFF)), "Pelplant");
  EXPECT_EQ(findInfoById(39, 0xFFFF), nullptr);
  EXPECT_EQ(findInfoById(64, 0xFFFF), nullptr);
  EXPECT_EQ(findInfoById(1, 0), nullptr) << "mask 0 matches no row";
  EXPECT_EQ(text(getEnemyName(82, 0x004)), "(null)") << "Pom carries only flag 0x001";
  EXPECT_EQ(text(getEnemyName(3, 0x004)), "BluePom");
  EXPECT_EQ(findIdByName("kovodizo"), 1) << "letter case ignored";
  EXPECT_EQ(findIdByName("KOVODIZO", 0x004), 1);
  EXPECT_EQ(findIdByName("Kovodiz"), -1);
  EXPECT_EQ(findIdByName("KovodizoA"), -1) << "a longer name is no match either";
  EXPECT_EQ(findIdByName("NoSuchEnemy"), -1);

  // Ids 39 and 64 have no row in the table yet still have a sound folder, so this lookup cannot
  // depend on finding a row.
  const struct {
    int id;
    const char* folder;
  } sounds[] = {{60, "Otakara"}, {59, "Otakara"}, {62, "Otakara"},  {58, "BombSarai"},
                {63, "Jigumo"},  {44, "Kovodizo"}, {1, "Kovodizo"},  {39, "PanHouse"},
                {64, "PanHouse"}, {101, "UmiMushi"}, {102, "(null)"}};
  for (const auto& c : sounds) EXPECT_EQ(text(getAnimSoundFolder(c.id)), c.folder) << c.id;

  EXPECT_EQ(getPlacementCount(22), 2);
  EXPECT_EQ(getPlacementCount(1), 1);
  EXPECT_EQ(getPlacementCount(39), 0);

  // A kind without its own manager answers with its parent's id, so 3 and 7 both give 82, and 82
  // gives itself. An id without a row gives -1.
  const struct {
    int id;
    int manager;
  } managers[] = {{7, 82}, {3, 82}, {1, 1}, {82, 82}, {74, 19}, {71, 100}, {101, 100}, {39, -1}, {-1, -1}};
  for (const auto& c : managers) EXPECT_EQ(getManagerType(c.id), c.manager) << c.id;
  EXPECT_EQ(text(getGeneratorName(44)), "青コチャッピー");
  EXPECT_EQ(text(getGeneratorName(39)), "パンモドキ巣");
  EXPECT_EQ(text(getGeneratorName(64)), "ジグモ巣");
  EXPECT_EQ(text(getGeneratorName(82)), "未登録");
  EXPECT_EQ(text(getGeneratorName(120)), "未登録");
}

TEST(EnemyInfoTest, EveryIdOfTheRangeButTwoHasOneRowAndNinetyOneKindsHaveAManager) {
  std::set<int> ids;
  int ownManagers = 0;
  for (const Game::EnemyInfo& info : Game::gEnemyInfo) {
    EXPECT_TRUE(ids.insert(info.mId).second) << "duplicate id " << int(info.mId);
    if ((info.mFlags & Game::EnemyInfoFlag::kOwnManager) != 0) {
      ++ownManagers;
      EXPECT_EQ(info.mParentId, -1) << info.mName;
    } else {
      // One step from a child must reach a kind that manages itself, so parents never form a
      // chain.
      EXPECT_EQ(getManagerType(info.mParentId), info.mParentId) << info.mName << ": its parent holds itself";
    }
  }
  // Ids 0 to 101 are 102 numbers; without 39 and 64 that leaves 100 rows.
  EXPECT_EQ(ids.size(), 100u);
  EXPECT_EQ(*ids.begin(), 0);
  EXPECT_EQ(*ids.rbegin(), 101);
  EXPECT_EQ(ids.count(39) + ids.count(64), 0u);
  EXPECT_EQ(ownManagers, 91);
}

}  // namespace

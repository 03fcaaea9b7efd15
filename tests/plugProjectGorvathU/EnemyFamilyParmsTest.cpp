// The families' "enemyParm.txt": the creature block, the enemy block and
// each family's own block third, every entry landing in its place.
#include <gtest/gtest.h>

#include <string>

#include "Game/KovodizoBase.h"
#include "Game/Pelplant.h"
#include "Game/VodizoBase.h"
#include "plugProjectGorvathU/EnemyFixture.h"

namespace {

using enemy_test::EnemyTest;

// Parses the text into a new parameter object that the caller owns and must delete. The length is
// passed along with the pointer, taken from the string.
template <class P>
P* readParms(const std::string& text) {
  auto* parms = new P();
  parms->readText(text.data(), static_cast<int>(text.size()));
  return parms;
}

// Builds a whole parameter text: the creature and enemy blocks are the same for each family, and
// the given entries become the third. Each block ends with its own _eof line.
const std::string kFile(const char* family) {
  return std::string("s003 4 0.5\n_eof\nfp00 4 640.0\nfp11 4 85.0\n_eof\n") + family + "_eof\n";
}

TEST_F(EnemyTest, EachFamilyReadsItsOwnBlockAfterTheCreatureAndEnemyBlocks) {
  // The keys fp01 to fp03 recur in each family with different meanings, so the values differ to
  // show which field received which entry.
  auto* vodizo = readParms<Game::VodizoBase::Parms>(kFile("fp01 4 41.0\nfp02 4 251.0\nfp03 4 352.0\n"));
  auto* kovodizo = readParms<Game::KovodizoBase::Parms>(kFile("fp01 4 3.5\nfp02 4 201.0\nfp03 4 61.0\n"));
  auto* plant = readParms<Game::Pelplant::Parms>(kFile("fp01 4 62.0\nfp02 4 93.0\nfp03 4 2.25\n"));
  const struct {
    const char* name;
    Game::EnemyParmsBase* parms;
    float first, second, third;
    // Filled while the table is built, so the parsing above has to be done by then.
    float got[3];
  } cases[] = {
      {"Vodizo", vodizo, 41.0f, 251.0f, 352.0f,
       {vodizo->mProperParms.mFootRange(), vodizo->mProperParms.mWhitePoison(),
        vodizo->mProperParms.mWakeDistance()}},
      {"Kovodizo", kovodizo, 3.5f, 201.0f, 61.0f,
       {kovodizo->mProperParms.mIdleTime(), kovodizo->mProperParms.mWhitePoison(),
        kovodizo->mProperParms.mTurnEndAngle()}},
      {"pellet plant", plant, 62.0f, 93.0f, 2.25f,
       {plant->mProperParms.mGrowToMiddle(), plant->mProperParms.mGrowToBig(), plant->mProperParms.mColourTime()}},
  };
  for (const auto& c : cases) {
    // The shared blocks are checked through the base pointer, which shows that the family's
    // entries did not overwrite them.
    EXPECT_FLOAT_EQ(c.parms->mProperty.mAccel(), 0.5f) << c.name;
    EXPECT_FLOAT_EQ(c.parms->mGeneral.mLife(), 640.0f) << c.name;
    EXPECT_FLOAT_EQ(c.parms->mGeneral.mPrivateDistance(), 85.0f) << c.name;
    EXPECT_FLOAT_EQ(c.got[0], c.first) << c.name;
    EXPECT_FLOAT_EQ(c.got[1], c.second) << c.name;
    EXPECT_FLOAT_EQ(c.got[2], c.third) << c.name;
  }
  EXPECT_STREQ(vodizo->mProperParms.mName, "VodizoParms");
  EXPECT_STREQ(kovodizo->mProperParms.mName, "EnemyParmsBase") << "the name is only a label";
  delete vodizo;
  delete kovodizo;
  delete plant;
}

}  // namespace

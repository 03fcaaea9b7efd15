// The "enemyParm.txt" of the cave's special families: the creature and
// enemy blocks, then each family's own block, every entry in its place.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/BlackMan.h"
#include "Game/Jigumo.h"
#include "Game/ShijimiChou.h"
#include "Game/TamagoMushi.h"
#include "Game/Tyre.h"
#include "Game/UmiMushi.h"
#include "plugProjectGorvathU/EnemyFixture.h"

namespace {

using enemy_test::EnemyTest;

// Builds a three-block text, each block closed by its own "_eof", and has a fresh P read it. `own`
// holds just the family's entries, since the closing "_eof" is added here. The caller owns the
// returned object and must delete it.
template <class P>
P* readParms(const std::string& own) {
  // The 640.0 and 77.0 come back as mGeneral's mLife and mSpeed. The tests check one of them
  // beside the family's values, so a block read into the wrong place shows.
  const std::string text = std::string("s003 4 0.5\n_eof\nfp00 4 640.0\nfp06 4 77.0\n_eof\n") + own + "_eof\n";
  auto* parms = new P();
  // The length comes from text.size(), so the terminating null is not counted.
  parms->readText(text.data(), static_cast<int>(text.size()));
  return parms;
}

TEST_F(EnemyTest, TheTyreAndBlackManBlocksFollowTheEnemyBlock) {
  auto* tyre = readParms<Game::Tyre::Parms>("fp01 4 0.75\n");
  EXPECT_FLOAT_EQ(tyre->mGeneral.mLife(), 640.0f);
  EXPECT_FLOAT_EQ(tyre->mProperParms.mRollSpeed(), 0.75f);
  delete tyre;
  // An object that has read nothing holds 0.5, so the 0.75 above can only have come from the text.
  auto* defaults = new Game::Tyre::Parms();
  EXPECT_FLOAT_EQ(defaults->mProperParms.mRollSpeed(), 0.5f);
  delete defaults;

  // The tags have gaps: fp07 is followed by fp11 and ip01 by ip03. mWalkSpeed must therefore take
  // fp11's 18.0 and mBendTimer ip03's 203.
  auto* man = readParms<Game::BlackMan::Parms>(
      "fp01 4 11.0\nfp02 4 12.0\nfp03 4 0.13\nfp04 4 14.0\nfp05 4 150.0\nfp06 4 0.16\nfp07 4 17.0\nfp11 4 18.0\n"
      "ip01 4 301\nip03 4 203\nip04 4 204\nip05 4 205\nip06 4 206\n");
  Game::BlackMan::Parms::ProperParms& p = man->mProperParms;
  EXPECT_FLOAT_EQ(man->mGeneral.mSpeed(), 77.0f) << "the enemy block's fp06 is apart from the family's";
  // Every entry has a value of its own, so two members bound to each other's tags could not pass.
  const std::vector<std::pair<float, float>> floats = {
      {p.mPodSpeed(), 11.0f},     {p.mEscapeSpeed(), 12.0f},   {p.mEscapeTurnRate(), 0.13f},
      {p.mEscapeMaxTurn(), 14.0f}, {p.mStage2Speed(), 150.0f}, {p.mStage2TurnRate(), 0.16f},
      {p.mStage2MaxTurn(), 17.0f}, {p.mWalkSpeed(), 18.0f}};
  // The streamed index names the failing pair, as the values alone would not say which member it
  // was.
  for (std::size_t i = 0; i < floats.size(); ++i) EXPECT_FLOAT_EQ(floats[i].first, floats[i].second) << i;
  const std::vector<std::pair<int, int>> ints = {
      {p.mStage2Timer(), 301}, {p.mBendTimer(), 203}, {p.mFreezeTimer(), 204}, {p.mEscapeTimer(), 205},
      {p.mTiredTimer(), 206}};
  for (std::size_t i = 0; i < ints.size(); ++i) EXPECT_EQ(ints[i].first, ints[i].second) << i;
  delete man;
}

}  // namespace

namespace {

TEST_F(EnemyTest, TheJigumoBlockFollowsTheEnemyBlock) {
  auto* spider = readParms<Game::Jigumo::Parms>(
      "fp01 4 110.0\nfp02 4 120.0\nfp03 4 0.9\nfp04 4 1.3\nfp05 4 350.0\nip01 4 45\n");
  // A reference into `spider`, valid until the delete at the end of the test.
  Game::Jigumo::Parms::ProperParms& p = spider->mProperParms;
  EXPECT_FLOAT_EQ(spider->mGeneral.mSpeed(), 77.0f);
  const std::vector<std::pair<float, float>> floats = {
      {p.mCarrySpeed(), 110.0f}, {p.mReturnSpeed(), 120.0f}, {p.mMinScale(), 0.9f},
      {p.mMaxScale(), 1.3f},     {p.mWhitePoison(), 350.0f}};
  for (std::size_t i = 0; i < floats.size(); ++i) EXPECT_FLOAT_EQ(floats[i].first, floats[i].second) << i;
  EXPECT_EQ(p.mHiddenTime(), 45);
  delete spider;
}

}  // namespace

namespace {

TEST_F(EnemyTest, TheUmiMushiBlockFollowsTheEnemyBlock) {
  // fp05 and fp08 are left out of the text. mSearchTurnRate has to come from fp06 (0.16) and
  // mPurpleRate from fp09 (0.25), not from the next number in a row.
  auto* umi = readParms<Game::UmiMushi::Parms>(
      "fp01 4 0.5\nfp02 4 61.0\nfp03 4 11.0\nfp04 4 12.0\nfp06 4 0.16\nfp07 4 6.0\nfp09 4 0.25\n"
      "fp10 4 210.0\nfp11 4 310.0\nfp12 4 1100.0\nfp13 4 190.0\nfp14 4 180.0\nip01 4 120\n");
  Game::UmiMushi::Parms::ProperParms& p = umi->mProperParms;
  // The family block has an fp06 too, 0.16, which must leave the enemy block's 77.0 alone.
  EXPECT_FLOAT_EQ(umi->mGeneral.mSpeed(), 77.0f);
  const std::vector<std::pair<float, float>> floats = {
      {p.mDamageRate(), 0.5f},      {p.mTurnStartAngle(), 61.0f}, {p.mTurnEndAngle(), 11.0f},
      {p.mSearchSpeed(), 12.0f},    {p.mSearchTurnRate(), 0.16f}, {p.mSearchMaxTurn(), 6.0f},
      {p.mPurpleRate(), 0.25f},     {p.mCaveTerritory(), 210.0f}, {p.mWhitePoison(), 310.0f},
      {p.mBlindLife(), 1100.0f},    {p.mBlindPause(), 190.0f},    {p.mBlindWalk(), 180.0f}};
  for (std::size_t i = 0; i < floats.size(); ++i) EXPECT_FLOAT_EQ(floats[i].first, floats[i].second) << i;
  EXPECT_EQ(p.mAttackWait(), 120);
  delete umi;
}

}  // namespace

namespace {

TEST_F(EnemyTest, TheShijimiChouAndTamagoMushiBlocksFollowTheEnemyBlock) {
  // fp08 stands second in the text, straight after fp01, and its 110.0 belongs to
  // mPlantFlightPeriod.
  auto* chou = readParms<Game::ShijimiChou::Parms>(
      "fp01 4 310.0\nfp08 4 110.0\nfp02 4 0.5\nfp03 4 120.0\nfp04 4 0.06\nfp05 4 2.0\nfp06 4 0.15\nfp07 4 0.25\n");
  Game::ShijimiChou::Parms::ProperParms& c = chou->mProperParms;
  EXPECT_FLOAT_EQ(chou->mGeneral.mSpeed(), 77.0f) << "the enemy block's fp06 is apart from the family's";
  const std::vector<std::pair<float, float>> chouFloats = {
      {c.mFlightPeriod(), 310.0f}, {c.mPlantFlightPeriod(), 110.0f}, {c.mHoneyRate(), 0.5f},
      {c.mFlightHeight(), 120.0f}, {c.mFlapRate(), 0.06f},           {c.mFlapHeight(), 2.0f},
      {c.mRedRate(), 0.15f},       {c.mBlackRate(), 0.25f}};
  for (std::size_t i = 0; i < chouFloats.size(); ++i) EXPECT_FLOAT_EQ(chouFloats[i].first, chouFloats[i].second) << i;
  EXPECT_EQ(chou->mGroupSize, 25) << "fixed, no file sets it";
  delete chou;

  auto* tamago = readParms<Game::TamagoMushi::Parms>(
      "fp01 4 320.0\nfp02 4 90.0\nfp03 4 0.75\nip01 4 61\nip02 4 102\nip03 4 13\nip04 4 54\n");
  Game::TamagoMushi::Parms::ProperParms& t = tamago->mProperParms;
  // mLife is the enemy block's fp00, a tag that the family's text does not use.
  EXPECT_FLOAT_EQ(tamago->mGeneral.mLife(), 640.0f);
  const std::vector<std::pair<float, float>> tamagoFloats = {
      {t.mLifeTime(), 320.0f}, {t.mNoticeRange(), 90.0f}, {t.mHoneyRate(), 0.75f}};
  for (std::size_t i = 0; i < tamagoFloats.size(); ++i) {
    EXPECT_FLOAT_EQ(tamagoFloats[i].first, tamagoFloats[i].second) << i;
  }
  // Lower and upper bounds differ in both pairs, 61 to 102 and 13 to 54, so a swapped minimum and
  // maximum would fail.
  const std::vector<std::pair<int, int>> ints = {
      {t.mWalkMin(), 61}, {t.mWalkMax(), 102}, {t.mAppearMin(), 13}, {t.mAppearMax(), 54}};
  for (std::size_t i = 0; i < ints.size(); ++i) EXPECT_EQ(ints[i].first, ints[i].second) << i;
  delete tamago;
}

}  // namespace

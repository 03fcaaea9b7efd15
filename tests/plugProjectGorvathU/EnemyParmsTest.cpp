// The enemy parameter block as "enemyParm.txt" gives it, and the
// shake-off threshold it sets.
#include <gtest/gtest.h>

#include <string>

#include "Game/EnemyParmsBase.h"
#include "plugProjectGorvathU/EnemyFixture.h"

namespace {

using enemy_test::EnemyTest;

// Reads short parameter texts into the probe's three blocks and checks which values change, then
// sets the stuck count and hit counter by hand to find where shake-off time begins. The blocks are
// read one after another and each ends at its own _eof, so an id takes effect only in the block it
// stands in, and an empty block still needs its _eof.
class EnemyParmsTest : public EnemyTest {
 protected:
  // The text read as a probe's file: creature block, enemy block, probe
  // block.
  void read(Probe::Parms& parms, std::string text) {
    // The text is taken by value because readText wants a writable buffer. The copy lasts only for
    // this call.
    parms.readText(text.data(), static_cast<int>(text.size()));
  }
};

TEST_F(EnemyParmsTest, AnEntryInTheFileSetsItsValueAndEveryOtherKeepsItsDefault) {
  auto* parms = new Probe::Parms();
  // The creature and probe blocks are empty here, and the enemy block holds the one entry.
  read(*parms, "_eof\nfp00 4 250.0 _eof\n_eof\n");
  const Game::EnemyParmsBase::Parms& g = parms->mGeneral;
  EXPECT_FLOAT_EQ(g.mLife(), 250.0f);
  EXPECT_FLOAT_EQ(g.mMapCollRadius(), 40.0f);
  EXPECT_FLOAT_EQ(g.mQuakeStunChance(), 0.05f);
  EXPECT_FLOAT_EQ(g.mStoneTime(), 1.0f);
  EXPECT_EQ(g.mShakeHitD(), 30);
  EXPECT_FLOAT_EQ(parms->mProperty.mAccel(), 0.1f);
  EXPECT_FLOAT_EQ(parms->mProbe.mValue(), 7.0f);
  EXPECT_EQ(parms->mGeneral.findParm(makeFourCharId("fp07")), nullptr) << "the gap is kept";
  EXPECT_EQ(parms->mDebugWord, 0u);
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(EnemyParmsTest, BlocksReadInOrderWithoutClampingAndSkipOnlyUnknownLines) {
  auto* parms = new Probe::Parms();
  // Life ends at 333.0 from the later fp00, whether or not the fp00 behind the unknown zz99 is
  // read. The id fp01 appears in two blocks and sets a different value in each.
  read(*parms,
       "# Creature::Property\n{s003} 4 0.5 # accel\n_eof\n"
       "fp37 4 2.0\nzz99 4 9.0 fp00 4 1.0\nfp01 4 12.5\nfp00 8 333.0\nip07 4 -4\n_eof\n"
       "fp01 4 9.5 _eof\n");
  EXPECT_FLOAT_EQ(parms->mProperty.mAccel(), 0.5f) << "braces and comments are not needed but allowed";
  EXPECT_FLOAT_EQ(parms->mGeneral.mQuakeStunChance(), 2.0f) << "no clamping to the declared maximum 1";
  EXPECT_FLOAT_EQ(parms->mGeneral.mMapCollRadius(), 12.5f) << "the line after an unknown id is read";
  EXPECT_FLOAT_EQ(parms->mGeneral.mLife(), 333.0f) << "a known entry reads by its kind whatever the size";
  EXPECT_EQ(parms->mGeneral.mShakeHitD(), -4);
  EXPECT_FLOAT_EQ(parms->mProbe.mValue(), 9.5f) << "the family block's fp01 is its own";
}

TEST_F(EnemyParmsTest, ShakeOffTimeNeedsMoreHitsThanTheThresholdOfTheStuckCount) {
  Probe::Obj* enemy = new Probe::Obj();
  const struct {
    int stuck;
    float hits;
    bool time;
  } cases[] = {{2, 3.4f, false},  {2, 3.6f, true},   {3, 8.4f, false},  {3, 8.6f, true},
               {4, 8.6f, true},   {5, 15.4f, false}, {9, 15.6f, true},  {10, 15.6f, false},
               {12, 30.4f, false}, {12, 30.6f, true}, {0, 256.4f, false}};
  // Hits are rounded and must then exceed the threshold. With 2 stuck, 3.4 becomes 3 and is not
  // enough, while 3.6 becomes 4 and is. With 12 stuck the change lies between 30 and 31, and 16
  // hits do for 9 stuck but not for 10.
  for (const auto& c : cases) {
    enemy->mStuckCount = c.stuck;
    enemy->mInstantDamage = c.hits;
    // The rounded counter's low 8 bits count (256 hits are 0).
    EXPECT_EQ(enemy->isShakeOffTime(false), c.time) << c.stuck << " stuck, " << c.hits << " hits";
    EXPECT_FLOAT_EQ(enemy->mInstantDamage, c.hits) << "no reset asked";
  }
  enemy->mStuckCount = 2;
  enemy->mInstantDamage = 4.0f;
  EXPECT_TRUE(enemy->isShakeOffTime(true));
  EXPECT_FLOAT_EQ(enemy->mInstantDamage, 0.0f);
  enemy->mInstantDamage = 3.0f;
  EXPECT_FALSE(enemy->isShakeOffTime(true));
  EXPECT_FLOAT_EQ(enemy->mInstantDamage, 3.0f) << "no reset below the threshold";
  // The hits are what it counts: a fourth hit makes it shake-off time,
  // while flags A bit 5 is clear hits add nothing.
  enemy->mFlagsA |= Game::EnemyFlagA::kInstantDamage;
  // The counter still stands at 3.0 with 2 stuck, just below shake-off time, so this one hit
  // decides the answer.
  enemy->damageCallback(nullptr, 1.0f, nullptr);
  EXPECT_TRUE(enemy->isShakeOffTime(false));
  // Put back to 3.0, because the hit above raised it. The cleared flag is then the only difference
  // between the two cases.
  enemy->mInstantDamage = 3.0f;
  enemy->mFlagsA &= ~Game::EnemyFlagA::kInstantDamage;
  enemy->damageCallback(nullptr, 1.0f, nullptr);
  EXPECT_FALSE(enemy->isShakeOffTime(false));
  delete enemy;
}

}  // namespace

// The Ruzoze family through its test kind: hiding, coming out for a
// captain, running and pausing, struck by a tuff into its rewards, going
// back in to vanish or to come out elsewhere in a cave.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/Cave/RandMapMgr.h"
#include "Game/GameSystem.h"
#include "Game/Interaction.h"
#include "Game/Ruzoze.h"
#include "Game/ShadowMgr.h"
#include "Quarto/Q3D/Q3DModelData.h"
#include "Quarto/Q3D/Q3DShape.h"
#include "plugProjectEskelinU/RuzozeProbe.h"
#include "plugProjectGorvathU/FamilyFixture.h"
#include "sysCommonU/MoveInfo.h"
#include "sysCommonU/SysMath.h"

namespace {

using enemy_test::FamilyTest;
using enemy_test::MotionSet;
namespace RZ = Game::Ruzoze;
namespace ID = Game::Ruzoze::StateID;

// The run and the pause loop; the hit reports 2, 3 and 4.
constexpr const char* kMotions =
    "3\n"
    "walk rw.bck 0 0 9 1 -1\n"
    "idle ri.bck 0 0 9 1 -1\n"
    "hit rh.bck 2 2 4 3 6 4 -1\n";

// The bell (list kind 3, index 0).
constexpr std::uint16_t kBell = 0x0300;

// A cave floor whose one enemy spot is given.
struct OneSpotFloor : public Game::Cave::ScriptedRandMapMgr {
  // Gives the same spot at every call and counts the calls, so a test can tell a Ruzoze that was
  // moved from one that was not.
  void getRandomEnemySpot(Vector3f& position, float& angle) override {
    ++mPicks;
    position = mSpot;
    angle = mAngle;
  }
  // Far from the captain whom outBeetle places near the origin, so a Ruzoze moved here stays
  // hidden.
  Vector3f mSpot{400.0f, 20.0f, -300.0f};
  float mAngle = 1.25f;
  int mPicks = 0;
};

// Runs the family's shared states through the probe kind, whose log shows which kind operations
// were called and in what order.
class RuzozeTest : public FamilyTest {
 protected:
  void SetUp() override {
    FamilyTest::SetUp();
    // The probe's settings and log are static and outlive a test, so both go back to their start
    // here.
    RuzozeProbe::config() = RuzozeProbe::Config();
    RuzozeProbe::log().clear();
    // The creator has to be registered, and the model inserted, before make asks for the manager.
    RuzozeProbe::install();
    insertModels({{"Ruzoze", {"root", "body"}}}, {{"Ruzoze", "karada"}});
    // Room for two, which the test with one hidden and one running Ruzoze needs. Tests that use
    // more kill the earlier ones first.
    mgr_ = static_cast<RuzozeProbe::Mgr*>(make(RZ::kType, 2));
    ASSERT_NE(mgr_, nullptr);
    animate(mgr_, motions_);
  }
  void TearDown() override {
    // The tests point this at a floor on their own stack, which no longer exists by now.
    Game::Cave::randMapMgr = nullptr;
    RuzozeProbe::log().clear();
    FamilyTest::TearDown();
  }
  RZ::Obj* beetle(std::uint16_t treasure = 0, const Vector3f& at = Vector3f(0.0f, 20.0f, 0.0f)) {
    Game::EnemyBirthArg arg;
    arg.mPosition = at;
    arg.mTreasureCode = treasure;
    auto* r = static_cast<RZ::Obj*>(general()->birth(RZ::kType, arg));
    if (r == nullptr) return nullptr;
    r->init(nullptr);
    r->mFlagsA &= ~Game::EnemyFlagA::kCulling;
    return r;
  }
  // Out and running: a captain came near.
  RZ::Obj* outBeetle(std::uint16_t treasure = 0) {
    // The captain stands 30 away, near enough for a single tick to bring the Ruzoze from hiding
    // into its run.
    RZ::Obj* r = beetle(treasure);
    captain(0, r->mPosition + Vector3f(30.0f, 0.0f, 0.0f));
    tick();
    return r;
  }
  // Sends a press of 10 damage and returns whether the Ruzoze accepted it.
  bool press(RZ::Obj* r, Game::Creature* by) {
    Game::InteractPress p(by, 10.0f, nullptr);
    return r->stimulate(p);
  }
  // Empties the log as it reads it, so each check sees only the calls since the one before.
  static std::vector<std::string> takeLog() {
    std::vector<std::string> out = RuzozeProbe::log();
    RuzozeProbe::log().clear();
    return out;
  }
  // Ticks until the hit's reward came and the hit motion ended.
  void finishHit(RZ::Obj* r) {
    // The limit of 30 ticks keeps a hit motion that never ends from hanging the test. The caller's
    // next check then fails instead.
    for (int i = 0; i < 30 && r->getCurrStateID() == ID::kPress; ++i) tick();
  }

  MotionSet motions_{kMotions, {10, 10, 10}};
  RuzozeProbe::Mgr* mgr_ = nullptr;
};

TEST_F(RuzozeTest, TheKindOperationsComeInTheirOrder) {
  RZ::Obj* r = beetle();
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(takeLog(), (std::vector<std::string>{"initKind"}));
  EXPECT_EQ(r->getCurrStateID(), ID::kAppear);
  EXPECT_TRUE(r->isEvent(Game::EnemyFlagA::kNotDrawn));
  EXPECT_FLOAT_EQ(r->mCurrentScale, RZ::kHiddenScale);
  tick();
  EXPECT_EQ(r->getCurrStateID(), ID::kAppear) << "nobody near";

  captain(0, r->mPosition + Vector3f(30.0f, 0.0f, 0.0f));
  tick();
  EXPECT_EQ(r->getCurrStateID(), ID::kMove);
  EXPECT_FALSE(r->isEvent(Game::EnemyFlagA::kNotDrawn));
  EXPECT_EQ(r->mDiveEffects, 1);
  // One tick makes both calls: the end of the hiding comes first, then the start of the run.
  EXPECT_EQ(takeLog(), (std::vector<std::string>{"onAppearFinished", "onMoveStart"}));

  ASSERT_TRUE(press(r, tuff(r->mPosition + Vector3f(0.0f, 10.0f, 0.0f))));
  EXPECT_EQ(r->getCurrStateID(), ID::kPress);
  EXPECT_EQ(r->mHitEffects, 1);
  finishHit(r);
  // The strike itself calls onPressStart. The motion's events bring onPressKey and then the
  // rewards, and onMoveStart follows because the Ruzoze runs again.
  EXPECT_EQ(takeLog(), (std::vector<std::string>{"onPressStart", "onPressKey", "createHitItems", "onMoveStart"}));
  EXPECT_TRUE(Game::playData->mTekiStat.getTekiInfo(RZ::kType)->mFlags & Game::TekiStat::TekiInfo::kMet);

  // Suspending the effects reaches the kind as kindStartMovie, and resuming them as kindEndMovie.
  r->suspendEffects();
  r->resumeEffects();
  EXPECT_EQ(takeLog(), (std::vector<std::string>{"kindStartMovie", "kindEndMovie"}));

  // Its time out is over: in at the end of the run, then gone.
  r->mAppearTimer = r->proper().mAppearMax() + 1.0f;
  // tickUntil has to give more than zero, so the Ruzoze may not be in the state already. It goes
  // in only when its run ends, not at once.
  EXPECT_GT(tickUntil(r, ID::kDisappear, 60), 0);
  // The count is 1 from coming out and 2 now that it dives back.
  EXPECT_EQ(r->mDiveEffects, 2);
  for (int i = 0; i < 10 && r->isAlive(); ++i) tick();
  EXPECT_FALSE(r->isAlive());
  // onVanish comes three times for one disappearance, so a kind's version has to bear being
  // repeated.
  EXPECT_EQ(takeLog(), (std::vector<std::string>{"onVanish", "onVanish", "onVanish"}))
      << "going in, ending its hiding, killed";
  EXPECT_EQ(r->mRecordStats, 0) << "a vanished Ruzoze is not counted as defeated";
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(RuzozeTest, InThePictureBookItIsOutAtOnceAndStaysOutForOver12800Seconds) {
  Game::gameSystem->mMode = Game::kModePictureBook;
  RZ::Obj* r = beetle();
  EXPECT_EQ(r->getCurrStateID(), ID::kMove);
  // The timer starts at kForeverOut instead of zero, and the usual limit still applies. That is
  // why the checks below can set it just under or over mAppearMax.
  EXPECT_FLOAT_EQ(r->mAppearTimer, RZ::kForeverOut);
  // 12829 s out it still pauses after a run; past 12830 s it goes in.
  r->mAppearTimer = r->proper().mAppearMax() - 1.0f;
  // Ends the present run early, so the choice between pausing and going in is made within a few
  // ticks.
  r->finishMotion();
  EXPECT_GT(tickUntil(r, ID::kWait, 20), 0);
  EXPECT_GT(tickUntil(r, ID::kMove, 120), 0);
  r->mAppearTimer = r->proper().mAppearMax() + 0.5f;
  EXPECT_GT(tickUntil(r, ID::kDisappear, 120), 0);
  // The mode is global, so it is put back for the tests that follow.
  Game::gameSystem->mMode = Game::kModeStory;
}

TEST_F(RuzozeTest, ATreasureCarrierDropsItOnTheFirstHitOnlyAndThenVanishesEvenInACave) {
  OneSpotFloor floor;
  Game::Cave::randMapMgr = &floor;
  Game::gameSystem->mIsInCave = 1;
  // Without the probe's own pellets, the treasure is all that the hit drops.
  RuzozeProbe::config().mPellets = 0;
  RZ::Obj* r = outBeetle(kBell);
  ASSERT_EQ(r->getCurrStateID(), ID::kMove);
  ASSERT_TRUE(press(r, tuff(r->mPosition)));
  finishHit(r);
  ASSERT_NE(r->mDroppedTreasure, nullptr);
  EXPECT_EQ(pellets(3).size(), 1u);
  // The hit count doubles as a mark here: this value records that the treasure is out, and
  // dropTreasure then refuses a second time.
  EXPECT_EQ(r->mHitCount, RZ::kTreasureDropped);
  EXPECT_EQ(r->getCurrStateID(), ID::kDisappear) << "in after the hit motion";
  EXPECT_EQ(r->mDroppedTreasure->getVelocity().y, 250.0f);
  EXPECT_FALSE(r->dropTreasure()) << "a second hit drops no treasure";
  for (int i = 0; i < 10 && r->isAlive(); ++i) tick();
  EXPECT_FALSE(r->isAlive());
  // The floor was never asked for a spot, so being in a cave does not save a carrier whose
  // treasure is gone.
  EXPECT_EQ(floor.mPicks, 0);
  Game::gameSystem->mIsInCave = 0;
}

// Coming out elsewhere needs both a cave and a treasure still carried. Each of the other two cases
// lacks one of them and ends in death.
TEST_F(RuzozeTest, AnUnstruckTreasureCarrierComesOutElsewhereInACaveAndVanishesOtherwise) {
  OneSpotFloor floor;
  const struct {
    const char* name;
    bool cave;
    std::uint16_t treasure;
    bool relocated;
  } cases[] = {
      {"cave, treasure", true, kBell, true},
      {"above ground, treasure", false, kBell, false},
      {"cave, no treasure", true, 0, false},
  };
  for (const auto& c : cases) {
    Game::Cave::randMapMgr = &floor;
    Game::gameSystem->mIsInCave = c.cave ? 1 : 0;
    // One floor serves all the cases, so its count starts again for each.
    floor.mPicks = 0;
    RZ::Obj* r = outBeetle(c.treasure);
    ASSERT_EQ(r->getCurrStateID(), ID::kMove) << c.name;
    // Puts the timer past its limit, which sends the Ruzoze in without a strike.
    r->mAppearTimer = r->proper().mAppearMax() + 1.0f;
    ASSERT_GT(tickUntil(r, ID::kDisappear, 60), 0) << c.name;
    for (int i = 0; i < 10 && r->getCurrStateID() == ID::kDisappear; ++i) tick();
    EXPECT_EQ(r->isAlive(), c.relocated) << c.name;
    EXPECT_EQ(floor.mPicks, c.relocated ? 1 : 0) << c.name;
    if (c.relocated) {
      // The captain is still at (30, 20, 0), about 476 from the new spot, so nothing brings it out
      // again.
      EXPECT_EQ(r->getCurrStateID(), ID::kAppear) << c.name << ": hidden, waiting at the new spot";
      EXPECT_EQ(r->mPosition, floor.mSpot) << c.name;
      // The home moves along with the position, so the Ruzoze does not belong to its old place any
      // more.
      EXPECT_EQ(r->mHomePosition, floor.mSpot) << c.name;
      EXPECT_FLOAT_EQ(r->mFaceDir, floor.mAngle) << c.name;
      EXPECT_FLOAT_EQ(r->mCurrentScale, RZ::kHiddenScale) << c.name;
      // Only the moved Ruzoze is still alive, and it would otherwise keep its place in the manager
      // during the next cases.
      r->kill(nullptr);
    }
  }
  Game::gameSystem->mIsInCave = 0;
}

TEST_F(RuzozeTest, NumberPelletsFanOutBehindInTheColoursMet) {
  RZ::Obj* r = outBeetle();
  r->mFaceDir = 0.5f;
  const struct {
    const char* name;
    int value, count;
    std::uint8_t met;
    const char* config;
    std::vector<int> colours;
  } cases[] = {
      {"none", 5, 0, 0x7, "", {}},
      {"no colour met", 5, 2, 0x0, "number5", {1, 1}},
      {"another value", 7, 1, 0x1, "number1", {0}},
      // Blue and yellow met: a draw of 3/4 picks the second.
      {"two met", 1, 1, 0x5, "number1", {2}},
  };
  for (const auto& c : cases) {
    // Pellets of earlier cases stay in the list, so only those after this index belong to the
    // present drop.
    const std::size_t before = pellets(0).size();
    Game::playData->mMeetTuffFlags = c.met;
    // 24576 is 3/4 of 32768, the draw named in the last case.
    enemy_test::scriptNextDraw(24576);
    markDraws();
    r->dropNumberPellets(c.value, c.count);
    const std::vector<Game::Pellet*> all = pellets(0);
    const std::vector<Game::Pellet*> born(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
    // A draw is made for each pellet even when no colour or just one was met and the result cannot
    // matter. Leaving it out would shift all later random numbers.
    EXPECT_EQ(draws(), c.count) << c.name << ": one draw a pellet";
    ASSERT_EQ(born.size(), c.colours.size()) << c.name;
    for (std::size_t i = 0; i < born.size(); ++i) {
      EXPECT_STREQ(born[i]->getConfigName(), c.config) << c.name;
      EXPECT_EQ(born[i]->mColour, c.colours[i]) << c.name;
      // The fan covers the 120 degrees behind the Ruzoze, from 120 to 240 degrees off its facing,
      // in count + 1 equal parts. Two pellets leave at 160 and 200 degrees, and a single one at
      // 180.
      const float angle = 0.5f + 2.0943952f + 2.0943952f / static_cast<float>(c.count + 1) * (i + 1);
      const Vector3f v = born[i]->getVelocity();
      EXPECT_NEAR(v.x, sinByTable(angle) * 50.0f, 1e-3f) << c.name << i;
      EXPECT_NEAR(v.z, cosByTable(angle) * 50.0f, 1e-3f) << c.name << i;
      EXPECT_FLOAT_EQ(v.y, 250.0f) << c.name;
    }
  }
  // One drop flies straight back.
  r->dropHoney(2, 1);
  ASSERT_EQ(honey().size(), 1u);
  EXPECT_EQ(honey()[0]->mHoneyKind, 2);
  // One drop gives 120 + 120 / 2 = 180 degrees, so it leaves opposite to the facing of 0.5.
  EXPECT_NEAR(honey()[0]->getVelocity().x, sinByTable(0.5f + kPi) * 50.0f, 1e-2f);
}

TEST_F(RuzozeTest, OnlyATuffsPressWhileItRunsOrPausesStrikesIt) {
  RZ::Obj* hidden = beetle();
  Game::Tuff* t = tuff(Vector3f(0.0f, 30.0f, 0.0f));
  EXPECT_FALSE(press(hidden, t)) << "still hidden";
  RZ::Obj* r = outBeetle();
  // outBeetle placed this captain, so it can be fetched only after that call.
  Game::Navi* navi = Game::naviMgr->getAt(0);
  EXPECT_FALSE(press(r, navi)) << "a captain's press";
  Game::InteractHipdrop drop(navi, 10.0f, nullptr);
  EXPECT_FALSE(r->stimulate(drop)) << "a captain's hip drop";
  EXPECT_TRUE(press(r, t));
  EXPECT_FALSE(press(r, t)) << "already struck";
  finishHit(r);
  r->mAppearTimer = r->proper().mAppearMax() + 1.0f;
  ASSERT_GT(tickUntil(r, ID::kDisappear, 60), 0);
  EXPECT_FALSE(press(r, t)) << "going in";
  Game::InteractEarthquake quake(t, 0.0f);
  EXPECT_FALSE(r->stimulate(quake)) << "going in";
  // Both places of the manager are freed for the Ruzoze born next.
  hidden->kill(nullptr);
  r->kill(nullptr);
  // Paused, a tuff's hip drop strikes it; running again, a tuff's quake.
  RZ::Obj* paused = outBeetle();
  // Goes straight to the pause instead of waiting for a run to end.
  paused->mFsm->transit(paused, ID::kWait, nullptr);
  Game::InteractHipdrop tuffDrop(t, 10.0f, nullptr);
  EXPECT_TRUE(paused->stimulate(tuffDrop));
  finishHit(paused);
  // The quake has to meet a running Ruzoze, so the hit must have led back to the run.
  ASSERT_EQ(paused->getCurrStateID(), ID::kMove);
  EXPECT_TRUE(paused->stimulate(quake));
}

TEST_F(RuzozeTest, PetrifiedItTakesDamageWithItsGaugeThenIsInvincibleAgain) {
  RZ::Obj* r = outBeetle();
  EXPECT_TRUE(r->isEvent(Game::EnemyFlagA::kInvincible));
  const float life = r->mLife;
  // The flag is set by hand before onStoneStart, and cleared before onStoneEnd, as only the
  // reactions of the Ruzoze are under test.
  r->mFlagsA |= Game::EnemyFlagA::kPetrified;
  r->onStoneStart();
  EXPECT_FALSE(r->isEvent(Game::EnemyFlagA::kInvincible));
  EXPECT_TRUE(r->isEvent(Game::EnemyFlagA::kLifeGauge));
  // The press is accepted, but as damage: the state stays kMove and no reward motion starts.
  EXPECT_TRUE(press(r, tuff(r->mPosition)));
  EXPECT_EQ(r->getCurrStateID(), ID::kMove) << "no hit motion while stone";
  // The press only stores its damage. The life falls by the 10 when it is applied here.
  r->applyDamage();
  EXPECT_FLOAT_EQ(r->mLife, life - 10.0f);
  r->mFlagsA &= ~Game::EnemyFlagA::kPetrified;
  r->onStoneEnd();
  EXPECT_TRUE(r->isEvent(Game::EnemyFlagA::kInvincible));
  EXPECT_FALSE(r->isEvent(Game::EnemyFlagA::kLifeGauge));
}

TEST_F(RuzozeTest, ARunTurnsAtRandomOnlyOnceLargerThanATenth) {
  RZ::Obj* r = beetle();
  r->mFaceDir = 0.0f;
  // A draw of 3/4 turns it by 2 x 45 x 0.75 - 45 = 22.5 degrees.
  const float turned = 22.5f / 180.0f * kPi;
  // The limit is exclusive: at a scale of exactly 0.1 there is no draw and the target lies
  // straight ahead, while 0.11 already turns it.
  const struct {
    float scale;
    int draws;
    float angle;
  } cases[] = {{0.1f, 0, 0.0f}, {0.11f, 1, turned}, {0.5f, 1, turned}};
  for (const auto& c : cases) {
    r->mCurrentScale = c.scale;
    enemy_test::scriptNextDraw(24576);
    markDraws();
    r->setTargetPosition();
    EXPECT_EQ(draws(), c.draws) << c.scale;
    const Vector3f to = r->mTargetPosition - r->mPosition;
    // The target keeps the height of the Ruzoze and lies 1000 away along the chosen angle.
    EXPECT_FLOAT_EQ(to.y, 0.0f);
    EXPECT_NEAR(to.x, sinByTable(c.angle) * 1000.0f, 1e-2f) << c.scale;
    EXPECT_NEAR(to.z, cosByTable(c.angle) * 1000.0f, 1e-2f) << c.scale;
  }
  // A wall sends it off along the wall's normal, kept level.
  MoveInfo info;
  // A unit normal that leans upwards. Its height is dropped and the rest is not stretched again,
  // so the target is 0.8 x 1000 = 800 away, not 1000.
  info.mWallNormal = Vector3f(-0.48f, 0.6f, 0.64f);
  r->wallCallback(info);
  EXPECT_EQ(r->mTargetPosition, r->mPosition + Vector3f(-0.48f * 1000.0f, 0.0f, 0.64f * 1000.0f));
}

TEST_F(RuzozeTest, TheManagerSharesOneModelWhoseShapesLoadTheirTextureMatrixAsKind2) {
  EXPECT_STREQ(mgr_->getName(), "コガネマネージャ");
  ASSERT_NE(mgr_->mModelData, nullptr);
  Q3DShapeTable& shapes = mgr_->mModelData->getShapeTable();
  ASSERT_GT(shapes.getShapeNum(), 0);
  // Every shape is checked, since a single one with other flags would load its matrix differently.
  for (std::uint16_t i = 0; i < shapes.getShapeNum(); ++i) {
    EXPECT_EQ(shapes.getShapeNodePointer(i)->getFlags() & Q3DShape::kTexMtxLoadMask, 0x2000u) << i;
  }
  // Its shadow sits under the body, 15 across at full size.
  RZ::Obj* r = outBeetle();
  r->mCurrentScale = 0.8f;
  Game::ShadowParam shadow;
  r->getShadowParam(shadow);
  // The radius follows the present scale: 15 x 0.8 = 12.
  EXPECT_FLOAT_EQ(shadow.mRadius, 12.0f);
  EXPECT_FLOAT_EQ(shadow.mPosition.y, r->getBodyPosition().y - 5.0f);
}

TEST_F(RuzozeTest, ItsBlockFollowsTheEnemyBlockEveryEntryInItsPlace) {
  // The tag fp01 stands in two sections on purpose. The 9.0 belongs to the enemy block and must
  // not reach mAppearMin, which takes the 11.0 from the section after it.
  const std::string text =
      "_eof\nfp01 4 9.0\nfp06 4 77.0\n_eof\nfp01 4 11.0\nfp02 4 22.0\nfp10 4 1.5\nfp11 4 3.5\nfp20 4 2.5\n"
      "fp21 4 4.5\nfp30 4 60.0\nfp40 4 1.25\n_eof\n";
  RZ::Parms parms;
  parms.readText(text.data(), static_cast<int>(text.size()));
  const RZ::Parms::ProperParms& p = parms.mProperParms;
  EXPECT_FLOAT_EQ(parms.mGeneral.mSpeed(), 77.0f);
  // All eight values differ, so two entries exchanged by mistake would show.
  const std::vector<std::pair<float, float>> entries = {
      {p.mAppearMin(), 11.0f}, {p.mAppearMax(), 22.0f}, {p.mMoveMin(), 1.5f},   {p.mMoveMax(), 3.5f},
      {p.mWaitMin(), 2.5f},    {p.mWaitMax(), 4.5f},    {p.mTurnAngle(), 60.0f}, {p.mScale(), 1.25f}};
  for (std::size_t i = 0; i < entries.size(); ++i) EXPECT_FLOAT_EQ(entries[i].first, entries[i].second) << i;
}

}  // namespace

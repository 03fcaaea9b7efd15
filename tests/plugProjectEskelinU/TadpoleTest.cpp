// The tadpole as the game runs it: tadpoles of the factory's manager on
// the flat floor, a pond over x < 0 whose surface stands at 100, captains
// as the threat and tuffs around, and test motions (the startle splashes
// at key 2; the leap splashes at keys 1 to 3 and steers from frame 15).
// It sees 200 ahead within 90 degrees, swims at 80 and keeps within its
// territory of 150 around home.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Game/Interaction.h"
#include "Game/SeaMgr.h"
#include "Game/Tadpole.h"
#include "Game/TuffState.h"
#include "TSM/EnemyBase.h"
#include "plugProjectGorvathU/FamilyFixture.h"
#include "sysCommonU/SysMath.h"

namespace {

using enemy_test::FamilyTest;
using enemy_test::MotionSet;
namespace TP = Game::Tadpole;
namespace ID = Game::Tadpole::StateID;

constexpr float kFloor = enemy_test::FlatMap::kFloor;
constexpr float kTerritory = 150.0f;  // fp09
// The tests place tuffs 5 either side of this distance or well inside it, so they follow if the
// value changes.
constexpr float kReach = 60.0f;       // fp19
// The water-landing sound of strength 0.3.
constexpr std::uint32_t kSplashSound = 14348;

class TadpoleTest : public FamilyTest {
 protected:
  void SetUp() override {
    FamilyTest::SetUp();
    insertModels({{"Tadpole", {"root"}}});
    Game::gameSystem->setFlag(Game::GameSystem::kPlayActive);
    pond_ = new Game::AABBWaterBox();
    // The box spans x from -2000 to 0, so the sign of x decides whether a tadpole is in water:
    // -500 is in the pond, 40 and 300 are on land.
    pond_->create(Vector3f(-2000.0f, 0.0f, -2000.0f), Vector3f(0.0f, 100.0f, 2000.0f));
    pond_->update();
    map_->mSeaMgr->addWaterBox(pond_);
    // Messages raised during the setup are dropped, so that the check closing a test counts just
    // what comes after this point.
    panics_.messages().clear();
    mgr_ = make(TP::kType, 6);
    ASSERT_NE(mgr_, nullptr);
    animate(mgr_, motions_);
    Game::EnemyParmsBase::Parms& g = mgr_->mParms->mGeneral;
    g.mMapCollRadius.mValue = 10.0f;
    g.mTerritory.mValue = kTerritory;
    g.mHomeRange.mValue = 30.0f;
    g.mShakeOffRange.mValue = kReach;
    // Without recovery, a life changes here only through damage, which the hip-drop cases compare.
    g.mLifeRecoverRate.mValue = 0.0f;
  }
  void TearDown() override {
    // The sea manager holds the bare pointer, so the box is taken out of it before it is deleted.
    map_->mSeaMgr->removeWaterBox(pond_);
    delete pond_;
    FamilyTest::TearDown();
  }
  TP::Obj* tadpole(const Vector3f& at, float faceDir = 0.0f) {
    auto* t = static_cast<TP::Obj*>(bearAt(TP::kType, at, faceDir));
    if (t == nullptr) return nullptr;
    // Home is the birthplace unless a test moves it afterwards, as the shore test does.
    t->mHomePosition = at;
    // As one that has stood there a while: it knows its water.
    t->checkWaterBox();
    return t;
  }
  // A tick with every tadpole updated as one a camera sees.
  void step() {
    // The flag is cleared before every tick, since a tadpole that counts as culled would not be
    // updated in full.
    for (int i = 0; i < mgr_->getMaxObjects(); ++i) mgr_->getEnemy(i)->mFlagsA &= ~Game::EnemyFlagA::kCulling;
    tick();
  }
  // Gives the present state followed by each change seen over n ticks, without repeats: wait,
  // wait, amaze, escape comes back as wait, amaze, escape. A state entered and left within one
  // tick does not show.
  std::vector<int> states(Game::EnemyBase* e, int n) {
    std::vector<int> out{e->getCurrStateID()};
    for (int i = 0; i < n; ++i) {
      step();
      if (out.back() != e->getCurrStateID()) out.push_back(e->getCurrStateID());
    }
    return out;
  }
  static float flat(const Vector3f& a, const Vector3f& b) {
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.z - b.z) * (a.z - b.z));
  }

  MotionSet motions_{
      "6\ndead td.bck 5 2 -1\nwait tw.bck 0 0 9 1 -1\nswim ts.bck 0 0 9 1 -1\nstartle ta.bck 4 2 8 3 -1\n"
      "leap tl.bck 0 0 5 2 10 3 16 4 20 1 -1\ncarcass tc.bck -1\n",
      {10, 10, 10, 12, 22, 10}};
  Game::AABBWaterBox* pond_ = nullptr;
  Game::EnemyMgrBase* mgr_ = nullptr;
};

TEST_F(TadpoleTest, TuffletsNeverScareItACaptainStartlesItFirstFlickingTuffsWithinFp19ThenItFlees) {
  EXPECT_STREQ(mgr_->getName(), "オタママネージャ");
  TP::Obj* t = tadpole(Vector3f(-500.0f, kFloor, 0.0f));
  ASSERT_TRUE(t->inWater());
  // Tuffs all round it, some in view: it only waits and swims.
  Game::Tuff* near = tuff(Vector3f(-500.0f, kFloor, kReach - 5.0f));
  // At 65 behind the tadpole this one is outside fp19's 60, while the near one, at 55, is inside.
  Game::Tuff* far = tuff(Vector3f(-500.0f, kFloor, -kReach - 5.0f));
  tuff(Vector3f(-460.0f, kFloor, 30.0f));
  for (int i = 0; i < 300; ++i) {
    step();
    // The comparison leans on the numbering of StateID: the startle, the escape and the leap have
    // to come after kMove for it to catch them.
    ASSERT_LE(t->getCurrStateID(), ID::kMove) << "tick " << i;
  }
  // A captain ahead in view: the startle (after the motion), then away.
  t->setPosition(t->mHomePosition, false);
  // The free swimming above may have left it in either state and facing anywhere. It is put back
  // home, waiting and facing +z, so that the captain 120 ahead is surely in view.
  t->mFsm->transit(t, ID::kWait, nullptr);
  t->mFaceDir = 0.0f;
  t->mRotation.y = 0.0f;
  const Vector3f tp = t->mPosition;
  // The offset (10, 45) lies about 46 away, inside the 60 of fp19. The far tuff is put 65 behind
  // again.
  near->setPosition(Vector3f(tp.x + 10.0f, tp.y, tp.z + kReach - 15.0f), false);
  far->setPosition(Vector3f(tp.x, tp.y, tp.z - kReach - 5.0f), false);
  Game::Navi* navi = captain(0, Vector3f(tp.x, tp.y, tp.z + 120.0f));
  const std::vector<int> passed = states(t, 90);
  ASSERT_GE(passed.size(), 3u);
  // passed[0] is the wait it started in, so the startle must be the first change and the escape
  // the second.
  EXPECT_EQ(passed[1], ID::kAmaze);
  EXPECT_EQ(passed[2], ID::kEscape);
  EXPECT_EQ(near->getStateID(), Game::TUFF_Blow) << "flicked within fp19 at the startle's key 2";
  EXPECT_NE(far->getStateID(), Game::TUFF_Blow);
  // The view reaches 90 degrees to either side, so the captain is lost from sight once the tadpole
  // has turned that far. 0.1 radians of slack is allowed.
  EXPECT_GT(std::fabs(angleDifference(t->mFaceDir, 0.0f)), kPi / 2.0f - 0.1f) << "turned away till out of view";
  // The captain gone from view: it ends its escape and waits.
  navi->setPosition(Vector3f(tp.x, tp.y, tp.z + 900.0f), false);
  EXPECT_GT(tickUntil(t, ID::kWait, 40), 0);
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(TadpoleTest, EscapePointsLieFp06AwayFromTheThreatAndNeverOutsideTheTerritory) {
  TP::Obj* t = tadpole(Vector3f(-500.0f, kFloor, 0.0f));
  const Vector3f home = t->mHomePosition;
  // An escape point lies 80 from the tadpole, straight away from the threat, and is then held
  // within 150 of home. From home that gives z = -80. From z = -100 it would be -180, so it stops
  // at -150. The last case starts about 172 from home, already outside, and is pushed further
  // along x.
  const struct {
    const char* what;
    Vector3f at, threat, expect;
  } cases[] = {
      {"at home, threat to +z", {-500.0f, kFloor, 0.0f}, {-500.0f, kFloor, 100.0f}, {-500.0f, kFloor, -80.0f}},
      {"near the edge, pushed out: on the circle", {-500.0f, kFloor, -100.0f}, {-500.0f, kFloor, 0.0f},
       {-500.0f, kFloor, -kTerritory}},
      {"outside already, pushed along x", {-400.0f, kFloor, -140.0f}, {-500.0f, kFloor, -140.0f}, {}},
  };
  for (const auto& c : cases) {
    t->mPosition = c.at;
    Game::Navi* navi = captain(0, c.threat);
    const Vector3f p = t->getEscapePoint(navi);
    EXPECT_LE(flat(p, home), kTerritory + 1e-3f) << c.what;
    // A zero y in expect marks a case without an exact point, where only the distance from home is
    // checked.
    if (c.expect.y != 0.0f) {
      EXPECT_NEAR(p.x, c.expect.x, 1e-3f) << c.what;
      EXPECT_NEAR(p.z, c.expect.z, 1e-3f) << c.what;
    } else {
      EXPECT_NEAR(flat(p, home), kTerritory, 1e-3f) << c.what << ": clamped onto the circle";
    }
  }
}

TEST_F(TadpoleTest, AHipDropKillsItWhateverItsLifeButNotWhilePetrified) {
  const struct {
    const char* what;
    float life;
    bool petrified, killed;
  } cases[] = {{"full life", 100.0f, false, true},
               {"a life of 5000", 5000.0f, false, true},
               {"petrified", 100.0f, true, false}};
  // Steps of 200 from -1500 keep the three tadpoles in the pond and clear of one another.
  float x = -1500.0f;
  for (const auto& c : cases) {
    TP::Obj* t = tadpole(Vector3f(x, kFloor, 0.0f));
    x += 200.0f;
    t->mLife = c.life;
    if (c.petrified) t->mFlagsA |= Game::EnemyFlagA::kPetrified;
    Game::Navi* navi = captain(0, Vector3f(t->mPosition.x, t->mPosition.y + 20.0f, t->mPosition.z));
    Game::InteractHipdrop drop(navi, 1.0f, nullptr);
    EXPECT_EQ(t->stimulate(drop), c.killed) << c.what;
    // The flag goes before the damage is applied, so a blow wrongly stored while petrified would
    // still show up in the life below.
    t->mFlagsA &= ~Game::EnemyFlagA::kPetrified;
    // The blow is only gathered by stimulate. The life drops here, and the exec that follows sees
    // it at zero and enters the dead state.
    t->applyDamage();
    EXPECT_EQ(t->mLife <= 0.0f, c.killed) << c.what;
    if (c.killed) {
      t->mFsm->exec(t);
      EXPECT_EQ(t->getCurrStateID(), ID::kDead) << c.what;
    }
    navi->setPosition(Vector3f(0.0f, kFloor, 3000.0f), false);
  }
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(TadpoleTest, ItSplashesOnlyWithinTwentyTwoBelowTheSurfaceAndOutOfWaterMakesTheSmallSplash) {
  startEffects({345, 346});
  TP::Obj* t = tadpole(Vector3f(-500.0f, kFloor, 0.0f));
  // depth is the height of the surface over the tadpole, negative when it is above the water. The
  // limit of 22 is strict: 21.9 splashes and 22.0 does not.
  const struct {
    const char* what;
    float depth;
    bool inWater;
    int dive, small, sounds;
  } cases[] = {
      {"21.9 below", 21.9f, true, 1, 1, 1},
      {"exactly 22 below", 22.0f, true, 0, 0, 0},
      {"deeper", 40.0f, true, 0, 0, 0},
      {"30 above the surface", -30.0f, true, 1, 1, 1},
      {"out of water", 0.0f, false, 0, 1, 0},
  };
  for (const auto& c : cases) {
    // Emitters and sounds add up over the cases, so each case is judged by the difference from the
    // counts taken before it.
    const int dive = emitters(345);
    const int small = emitters(346);
    const int sounds = t->getJAIObject()->countOf(kSplashSound);
    if (c.inWater) {
      t->mWaterBox = pond_;
      // The surface is moved instead of the tadpole, which keeps its position the same in every
      // case.
      pond_->mSurfaceHeight = t->mPosition.y + c.depth;
    } else {
      t->mWaterBox = nullptr;
    }
    t->splash();
    EXPECT_EQ(emitters(345) - dive, c.dive) << c.what;
    EXPECT_EQ(emitters(346) - small, c.small) << c.what;
    EXPECT_EQ(t->getJAIObject()->countOf(kSplashSound) - sounds, c.sounds) << c.what;
  }
  // The surface goes back to the height SetUp gave it, and the tadpole gets its pond again after
  // the case without water.
  pond_->mSurfaceHeight = 100.0f;
  t->mWaterBox = pond_;
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(TadpoleTest, OnLandItFlopsSpinningTowardTheHomeCircleUntilItIsBackInWater) {
  // Born on the shore, home in the pond: out of water at once.
  TP::Obj* t = tadpole(Vector3f(40.0f, kFloor, 0.0f));
  // With home at x = -20 and a home circle of 30, the far half of the circle spans x from -50 to
  // -20. Every target there lies in the pond, so the flopping must end in water.
  t->mHomePosition = Vector3f(-20.0f, kFloor, 0.0f);
  step();
  ASSERT_EQ(t->getCurrStateID(), ID::kLeap);
  EXPECT_NEAR(flat(t->mMoveTarget, t->mHomePosition), 30.0f, 1e-3f) << "on the home circle";
  EXPECT_LT(t->mMoveTarget.x, t->mHomePosition.x + 1e-3f) << "on the half away from the tadpole";
  bool spun = false;
  int ticks = 0;
  // The limit of 600 ticks only stops a tadpole that never arrives from hanging the test. The
  // state checked after the loop tells the two endings apart.
  for (; ticks < 600 && t->getCurrStateID() == ID::kLeap; ++ticks) {
    const float face = t->mFaceDir;
    step();
    spun = spun || std::fabs(angleDifference(t->mFaceDir, face)) > 0.1f;
  }
  EXPECT_TRUE(spun);
  EXPECT_EQ(t->getCurrStateID(), ID::kWait) << "back in water it waits";
  EXPECT_TRUE(t->inWater());
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(TadpoleTest, ALeapEndingOutOfWaterWithNoCaptainLeapsAgainAndWithOneInViewStartles) {
  kit().captureReports();
  // Home is 300 from the water as well, so no flop can bring it into the pond and the leap can
  // only end through its motion.
  TP::Obj* t = tadpole(Vector3f(300.0f, kFloor, 0.0f));
  step();
  ASSERT_EQ(t->getCurrStateID(), ID::kLeap);
  EXPECT_EQ(t->mNextState, -1);
  // Frame 5 is set so that the 0 read below proves a restart. The end of the motion is then forged
  // by hand: the event's type and its pending mark must both be set before exec.
  t->setMotionFrame(5.0f);
  t->mKeyEvent->mType = SysShape::KeyEvent::kAnimationEnd;
  t->mKeyEvent->mPending = 1;
  t->mFsm->exec(t);
  EXPECT_EQ(t->getCurrStateID(), ID::kLeap);
  EXPECT_EQ(t->getMotionFrameInt(), 0.0f) << "the leap plays again";
  EXPECT_NE(kit().reports().find("state leap ended its motion with no next state"), std::string::npos);
  captain(0, Vector3f(300.0f, kFloor, 100.0f));
  t->mFaceDir = 0.0f;
  // Only the pending mark is raised again. The type set above is relied on to be still
  // kAnimationEnd.
  t->mKeyEvent->mPending = 1;
  t->mFsm->exec(t);
  EXPECT_EQ(t->getCurrStateID(), ID::kAmaze);
  // The threat stands at +z, so an escape point lies on the -z side of the tadpole at z = 0.
  EXPECT_LT(t->mMoveTarget.z, 0.0f) << "its escape point";
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(TadpoleTest, ItsBlockFollowsTheEnemyBlock) {
  // fp19 belongs to the second block, the general parameters, and fp01 to the third, the tadpole's
  // own. The first block is empty but must still be closed.
  const std::string text = "_eof\nfp19 4 45.0\n_eof\nfp01 4 35.0\n_eof\n";
  TP::Parms parms;
  parms.readText(text.data(), static_cast<int>(text.size()));
  EXPECT_FLOAT_EQ(parms.mGeneral.mShakeOffRange(), 45.0f);
  EXPECT_FLOAT_EQ(parms.mProperParms.mFlopSpeed(), 35.0f);
}

}  // namespace

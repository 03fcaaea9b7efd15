// The UmiMushi family as the game runs it: both kinds from one manager
// on the flat floor, a captain and tuffs as prey, and test motions that
// step the keys the states wait for.
#include <gtest/gtest.h>

#include "Quarto/Q3D/Q3DMaterial.h"
#include "Quarto/Q3D/Q3DTevBlock.h"

#include <cmath>
#include <string>
#include <vector>

#include "Game/Interaction.h"
#include "Game/UmiMushi.h"
#include "TSM/EnemyBase.h"
#include "TSM/EnemyBoss.h"
#include "plugProjectGorvathU/FamilyFixture.h"
#include "support/q3d_anim_writer.h"
#include "sysVTU/Controller.h"

namespace {

using enemy_test::FamilyTest;
using enemy_test::MotionSet;
namespace UM = Game::UmiMushi;
namespace ID = Game::UmiMushi::StateID;

// Motions 0 to 10: the walk (4) and the search idle (6) loop; the attack
// (0) reports 3, 4, 5 and 6; the flick (3) reports 2.
constexpr const char* kMotions =
    "11\n"
    "attack a.bck 2 3 3 4 4 5 6 6 -1\n"
    "dead d.bck 2 2 3 3 4 4 -1\n"
    "eat e.bck -1\n"
    "flick f.bck 2 2 -1\n"
    "walk w.bck 0 0 19 1 -1\n"
    "find5 f5.bck -1\n"
    "idle i.bck 0 0 19 1 -1\n"
    "turn t.bck 0 0 9 1 -1\n"
    "carcass c.bck -1\n"
    "lost l.bck -1\n"
    "find f10.bck -1\n";

// The test model is built with these joint names, and code finds joints by name: the shadow test
// reads "weak_joint2". A renamed entry here has to be renamed there too.
const std::vector<std::string> kJoints = {
    "root",        "head_joint1", "eyes_joint1", "weak_joint1", "weak_joint2", "ef_eye_r",    "ef_eye_l",
    "bero_joint1", "kuti_joint1", "kamu_joint1", "kamu_joint2", "kamu_joint3", "kamu_joint4", "kamu_joint5",
    "kamu_joint6", "kamu_joint7"};

// The skin's texture animation (40 frames).
constexpr const char* kSkinAnimation = "/enemy/data/UmiMushi/umimusi_model1.btk";

// Tests call makeKinds first, which sets mgr_ and hands out the motions, and then umi for each
// creature they need. A test that wants other models or files has to insert them before makeKinds,
// since the manager looks for its animation file while it is being set up.
class UmiMushiTest : public FamilyTest {
 protected:
  void SetUp() override {
    FamilyTest::SetUp();
    // "cc_mat1_v" is the name the body material is looked up by; with another name the birth ends
    // in a report and a null mBodyMaterial.
    insertModels({{"UmiMushi", kJoints}}, {{"UmiMushi", "cc_mat1_v"}},
                 {{kSkinAnimation, test_support::sample_animation("btp1", 40)}});
  }
  void TearDown() override {
    // The fixture owns the pad. In tests that never ask for an active captain it is still null,
    // which delete accepts.
    delete pad_;
    FamilyTest::TearDown();
  }
  // Both counts have to be registered before allocateEnemys, which creates the objects. The seeing
  // ones take the first indices and the blind ones follow. A count of zero registers nothing for
  // that kind.
  void makeKinds(int seeing, int blind) {
    if (seeing > 0) general()->addEnemyNum(UM::kType, static_cast<std::uint8_t>(seeing), nullptr);
    if (blind > 0) general()->addEnemyNum(UM::kBlindType, static_cast<std::uint8_t>(blind), nullptr);
    general()->allocateEnemys(0, -1);
    mgr_ = static_cast<UM::Mgr*>(general()->getEnemyMgr(UM::kManagerType));
    ASSERT_NE(mgr_, nullptr);
    animate(mgr_, motions_);
  }
  // The cast holds for the two UmiMushi kinds only, so type must be kType or kBlindType, and
  // makeKinds must have allocated a free object of it.
  UM::Obj* umi(int type, const Vector3f& at = Vector3f(0.0f, 20.0f, 0.0f), float faceDir = 0.0f) {
    return static_cast<UM::Obj*>(bearAt(type, at, faceDir));
  }
  // The game's active captain (captain 0 with a pad) or captain 1.
  Game::Navi* activeCaptain(int index, const Vector3f& at) {
    // The pad is made once and used again on later calls, so a test can ask for a captain more
    // than once without a second Controller.
    Game::Navi* n = captain(index, at);
    if (pad_ == nullptr) pad_ = new Controller(-1);
    n->mController = pad_;
    return n;
  }
  // The new state's entry code runs inside transit: tests read its effects, such as a requested
  // music section, straight after this call and without an exec.
  static void go(UM::Obj* u, int id) { u->mFsm->transit(u, id, nullptr); }

  // The lengths go by position with the eleven lines of kMotions: 20 for the attack, 10 for dead
  // and so on to 12 for find. A length has to reach past the last key of its line, as the walk's
  // key on frame 19 needs 20 frames.
  MotionSet motions_{kMotions, {20, 10, 10, 10, 20, 60, 20, 10, 10, 10, 12}};
  UM::Mgr* mgr_ = nullptr;
  Controller* pad_ = nullptr;
};

TEST_F(UmiMushiTest, OneManagerHoldsBothKindsAndTheBlindOneIsSmallerWithItsOwnLife) {
  makeKinds(3, 2);
  ASSERT_EQ(mgr_->getMaxObjects(), 5);
  // Three seeing and two blind give indices 0 to 2 type 71 and indices 3 and 4 type 101.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(mgr_->getEnemy(i)->getEnemyTypeID(), i < 3 ? 71 : 101) << i;
  UM::Obj* seeing = umi(UM::kType, Vector3f(-500.0f, 20.0f, 0.0f));
  // Read after both kinds are allocated but before the first blind one is born, because that birth
  // changes the value. The check against 50 makes sure the comparison at the end of the test can
  // tell a change from a value that was there all along.
  const float mapRadiusBefore = seeing->parms()->mGeneral.mMapCollRadius();
  ASSERT_NE(mapRadiusBefore, 50.0f);
  UM::Obj* blind = umi(UM::kBlindType, Vector3f(500.0f, 20.0f, 0.0f));
  EXPECT_EQ(blind, mgr_->getEnemy(3)) << "the first free of objects 3 and 4";
  EXPECT_EQ(umi(UM::kBlindType, Vector3f(900.0f, 20.0f, 0.0f)), mgr_->getEnemy(4));

  const struct {
    const char* name;
    UM::Obj* u;
    float life, scale, mouth, stoneRadius;
  } kinds[] = {{"UmiMushi", seeing, seeing->parms()->mGeneral.mLife(), 1.0f, 30.0f, 100.0f},
               {"blind", blind, 1000.0f, 0.5f, 25.0f, 50.0f}};
  // The seeing kind takes its life from the parameter block, while the blind one has 1000 of its
  // own at half the scale. The body radius is 0 until the petrified flag is set, so the flag is
  // put on for one reading and taken off again.
  for (const auto& k : kinds) {
    EXPECT_FLOAT_EQ(k.u->mMaxLife, k.life) << k.name;
    EXPECT_FLOAT_EQ(k.u->mScaleFactor, k.scale) << k.name;
    for (int s = 0; s < UM::kMouths; ++s) EXPECT_FLOAT_EQ(k.u->mMouthSlots.getSlot(s)->mRadius, k.mouth) << k.name;
    EXPECT_FLOAT_EQ(k.u->getBodyRadius(), 0.0f) << k.name;
    k.u->mFlagsA |= Game::EnemyFlagA::kPetrified;
    EXPECT_FLOAT_EQ(k.u->getBodyRadius(), k.stoneRadius) << k.name;
    k.u->mFlagsA &= ~Game::EnemyFlagA::kPetrified;
  }
  // The blind kind's map radius lands in the shared block: the seeing
  // kind reads it too.
  EXPECT_FLOAT_EQ(seeing->parms()->mGeneral.mMapCollRadius(), 50.0f);

  // The blind kind never takes a captain.
  activeCaptain(0, Vector3f(520.0f, 20.0f, 0.0f));
  // The captain stands 20 units from the blind one, so distance cannot be the reason that he is
  // not taken.
  EXPECT_FALSE(blind->findNavi());
  EXPECT_EQ(blind->mTargetNavi, nullptr);
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(UmiMushiTest, APunchFromAboveDoesNothingAndPetrifiedEveryHitCounts) {
  makeKinds(1, 0);
  UM::Obj* u = umi(UM::kType);
  // With a rate of 0.5 a punch of 30 counts as 15. The petrified case expects the full 30, which
  // shows that stone leaves out both the rate and the height limit.
  u->proper().mDamageRate.mValue = 0.5f;
  Game::Navi* puncher = captain(0, Vector3f(0.0f, 20.0f, 40.0f));
  const struct {
    const char* name;
    float height;  // above the UmiMushi's y
    bool stone;
    bool taken;
    float damage;
  } cases[] = {
      {"from y + 49", 49.0f, false, true, 15.0f},
      {"from y + 50", 50.0f, false, false, 0.0f},
      {"from y + 80", 80.0f, false, false, 0.0f},
      {"petrified, from y + 80", 80.0f, true, true, 30.0f},
  };
  for (const auto& c : cases) {
    if (c.stone) u->mFlagsA |= Game::EnemyFlagA::kPetrified;
    puncher->setPosition(Vector3f(0.0f, u->mPosition.y + c.height, 40.0f), false);
    // Cleared for each case, so that a refused punch reads 0 and not the 15 left by the case
    // before.
    u->mDamageThisFrame = 0.0f;
    EXPECT_EQ(u->damageCallback(puncher, 30.0f, nullptr), c.taken) << c.name;
    EXPECT_FLOAT_EQ(u->mDamageThisFrame, c.damage) << c.name;
  }
  EXPECT_FLOAT_EQ(u->getDamageCoeStoneState(), 0.5f);

  // A swallowed white tuff deals fp11 whatever the killing routine passes.
  u->mFlagsA &= ~Game::EnemyFlagA::kPetrified;
  u->mDamageThisFrame = 0.0f;
  u->eatWhiteTuffCallback(tuff(Vector3f(0.0f, 20.0f, 10.0f), 4), 12.0f);
  EXPECT_FLOAT_EQ(u->mDamageThisFrame, 300.0f);
}

// The push two creatures give each other when they meet leaves either
// kind's velocity as it was.
TEST_F(UmiMushiTest, NeitherKindIsPushedByTheCreaturesItMeets) {
  makeKinds(1, 1);
  for (int type : {UM::kType, UM::kBlindType}) {
    UM::Obj* u = umi(type, Vector3f(type == UM::kType ? -500.0f : 500.0f, 20.0f, 0.0f));
    // A body without mass could keep its velocity for another reason, so the mass is checked
    // first.
    ASSERT_GT(u->mMass, 0.0f);
    // Both parts are non-zero and differ from the impulse, so a push and a velocity reset to zero
    // would both show.
    u->setVelocity(Vector3f(3.0f, 0.0f, -4.0f));
    Vector3f point = u->mPosition;
    Vector3f impulse(40.0f, 0.0f, 25.0f);
    static_cast<Game::Creature*>(u)->applyImpulse(point, impulse);
    const Vector3f v = u->getVelocity();
    EXPECT_FLOAT_EQ(v.x, 3.0f) << "type " << type;
    EXPECT_FLOAT_EQ(v.z, -4.0f) << "type " << type;
  }
}

TEST_F(UmiMushiTest, TheCurrentTintOfEitherKindIsWrittenIntoTheBodyMaterial) {
  makeKinds(1, 1);
  const struct {
    int type;
    Game::UmiMushi::Tint tint;
  } cases[] = {{UM::kType, {60, -115, -116, 7}}, {UM::kBlindType, {-30, -29, 50, 3}}};
  float x = -800.0f;
  for (const auto& c : cases) {
    UM::Obj* u = umi(c.type, Vector3f(x, 20.0f, 0.0f));
    x += 1600.0f;
    ASSERT_NE(u->mBodyMaterial, nullptr) << c.type;
    // The pointer leads to the register inside the material itself, so the checks below see what
    // changeMaterial writes there. The register is signed, which the negative tints need.
    Q3DColorS10* reg = u->mBodyMaterial->mTevBlock->getTevColor(0);
    ASSERT_NE(reg, nullptr);
    u->mCurrentTint = c.tint;
    u->changeMaterial();
    EXPECT_EQ(reg->r, c.tint.r) << c.type;
    EXPECT_EQ(reg->g, c.tint.g) << c.type;
    EXPECT_EQ(reg->b, c.tint.b) << c.type;
    EXPECT_EQ(reg->a, c.tint.a) << c.type;
  }
}

TEST_F(UmiMushiTest, BothKindsLoopTheManagersSkinAnimationAtThirtyFramesASecond) {
  makeKinds(1, 1);
  ASSERT_NE(mgr_->mTexAnimation, nullptr);
  UM::Obj* seeing = umi(UM::kType, Vector3f(-800.0f, 20.0f, 0.0f));
  UM::Obj* blind = umi(UM::kBlindType, Vector3f(800.0f, 20.0f, 0.0f));
  for (UM::Obj* u : {seeing, blind}) EXPECT_EQ(u->mMatAnimator.mAnimation, mgr_->mTexAnimation) << u->mKind;
  // One frame a 1/30 s tick; the 40-frame animation starts again at its end.
  for (int i = 0; i < 39; ++i) blind->changeMaterial();
  // 39 steps of one frame are summed in floating point, hence the tolerance. The next step would
  // reach 40, the length of the animation, and so lands on frame 0.
  EXPECT_NEAR(blind->mMatAnimator.mFrame, 39.0f, 1e-3f);
  EXPECT_FLOAT_EQ(seeing->mMatAnimator.mFrame, 0.0f) << "each UmiMushi has its own animator";
  blind->changeMaterial();
  EXPECT_FLOAT_EQ(blind->mMatAnimator.mFrame, 0.0f);
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(UmiMushiTest, WithoutItsAnimationFileOrItsBodyMaterialTheUmiMushiIsAFatalReport) {
  // The model names another material and the animation file is missing.
  insertModels({{"UmiMushi", kJoints}}, {{"UmiMushi", "cc_mat2_v"}});
  makeKinds(1, 0);
  EXPECT_EQ(mgr_->mTexAnimation, nullptr);
  UM::Obj* u = umi(UM::kType);
  ASSERT_NE(u, nullptr);
  EXPECT_EQ(u->mBodyMaterial, nullptr);
  const std::vector<std::string>& reports = panics_.messages();
  // The order is part of the check: the missing file is reported when the manager is set up, the
  // missing material when the UmiMushi is born.
  ASSERT_EQ(reports.size(), 2u) << panics_.only();
  EXPECT_EQ(reports[0], "no file \"/enemy/data/UmiMushi/umimusi_model1.btk\"\n");
  EXPECT_EQ(reports[1], "no material \"cc_mat1_v\"\n");
  // After the report it runs on without them.
  u->changeMaterial();
  tick();
}

TEST_F(UmiMushiTest, TheGlowAndItsSoundFollowTheCaptainsColour) {
  makeKinds(2, 0);
  const struct {
    const char* name;
    int captainIndex;
    std::uint32_t sound;
    bool red;
  } cases[] = {{"captain kind 0", 0, 22842u, true}, {"captain kind 1", 1, 22843u, false}};
  float x = -800.0f;
  for (const auto& c : cases) {
    UM::Obj* u = umi(UM::kType, Vector3f(x, 20.0f, 0.0f));
    x += 1600.0f;
    // The target is set by hand, so the colour depends on the captain's kind alone and not on
    // whether a search would find him.
    u->mTargetNavi = captain(c.captainIndex, u->mPosition + Vector3f(0.0f, 0.0f, 100.0f));
    u->createGlow();
    EXPECT_EQ(u->mRedGlows, c.red ? 1 : 0) << c.name;
    EXPECT_EQ(u->mBlueGlows, c.red ? 0 : 1) << c.name;
    TSM::EnemyBase* sound = u->getJAIObject();
    ASSERT_NE(sound, nullptr);
    // The count is taken after createGlow, so only sounds from the 90 frames below are compared:
    // one every 30 frames makes 3.
    const int before = sound->countOf(c.sound);
    for (int i = 0; i < 90; ++i) u->doAnimationCalc();
    EXPECT_EQ(sound->countOf(c.sound) - before, 3) << c.name << ": every 30 frames";
  }
}

TEST_F(UmiMushiTest, WaitDecidesAtOnceAndWalkPicksANewTargetEvery801stFrame) {
  makeKinds(1, 1);
  UM::Obj* u = umi(UM::kType, Vector3f(-800.0f, 20.0f, 0.0f));
  go(u, ID::kWait);
  u->mFsm->exec(u);
  EXPECT_EQ(u->getCurrStateID(), ID::kWalk) << "nothing to do: Walk on the first frame";

  // The target is 5000 away and nothing moves the UmiMushi in this loop, so isArrived(50) can be
  // true only through its frame counter. Each call counts one frame, and the count starts again
  // after the 801st, which gives 801 and 1602.
  u->mTargetPoint = u->mPosition + Vector3f(0.0f, 0.0f, 5000.0f);
  u->mRetargetCounter = 0;
  int retargets = 0;
  for (int frame = 1; frame <= 1602; ++frame) {
    if (u->isArrived(50.0f)) ++retargets;
  }
  EXPECT_EQ(retargets, 2) << "frames 801 and 1602";

  // The blind kind walks 201 frames, then pauses 200.
  UM::Obj* b = umi(UM::kBlindType, Vector3f(800.0f, 20.0f, 0.0f));
  go(b, ID::kWalk);
  // The pause counter belongs to the state object and not to the UmiMushi, so this cast is valid
  // only while Walk is the current state.
  auto* walk = static_cast<UM::StateWalk*>(b->mCurrentState);
  b->mTargetPoint = b->mPosition + Vector3f(0.0f, 0.0f, 5000.0f);
  int walked = 0;
  int paused = 0;
  for (int frame = 0; frame < 401; ++frame) {
    // Read before exec, because exec changes the counter. The 201st walking frame starts the pause
    // itself and still counts as walked, so the 401 frames split into 201 and 200.
    const bool pausing = walk->mPauseCounter > 0;
    b->mFsm->exec(b);
    if (pausing) {
      ++paused;
    } else {
      ++walked;
    }
  }
  EXPECT_EQ(walked, 201) << "the 201st walking frame starts the pause";
  EXPECT_EQ(paused, 200);
  EXPECT_EQ(walk->mPauseCounter, 0) << "the pause ends past 200";
}

TEST_F(UmiMushiTest, ItKeepsACaptainWithin1Point2TimesTheSearchDistance) {
  makeKinds(1, 0);
  UM::Obj* u = umi(UM::kType);
  const float fp14 = u->parms()->mGeneral.mSearchDistance();
  Game::Navi* navi = activeCaptain(0, Vector3f(0.0f, 20.0f, 0.9f * fp14));
  // findNavi returns whether the target changed, not whether there is one. That is why the cases
  // below expect false while a captain is kept and true at the moment he is dropped.
  EXPECT_TRUE(u->findNavi()) << "noticed within fp14";
  EXPECT_EQ(u->mTargetNavi, navi);
  const struct {
    float distance;
    bool changed;
    bool kept;
  } cases[] = {{1.1f, false, true}, {1.19f, false, true}, {1.2f, true, false}, {1.1f, false, false}};
  // The cases depend on their order. At 1.1 the captain is kept because he is already the target;
  // at 1.2 he is dropped; back at 1.1 he is not taken again, since noticing needs him within 1.0.
  for (const auto& c : cases) {
    navi->setPosition(Vector3f(0.0f, 20.0f, c.distance * fp14), false);
    EXPECT_EQ(u->findNavi(), c.changed) << c.distance;
    EXPECT_EQ(u->mTargetNavi != nullptr, c.kept) << c.distance;
  }
}

TEST_F(UmiMushiTest, BeyondItsTerritoryItHeadsForThePointOneAndAHalfTerritoriesOut) {
  makeKinds(1, 0);
  UM::Obj* u = umi(UM::kType);
  const float r = u->territory();
  Game::Navi* navi = activeCaptain(0, Vector3f(0.0f, 20.0f, 3.0f * r));
  u->mTargetNavi = navi;
  // Home is the birth point at the origin, and both creature and captain lie along z. At 1.2 r the
  // UmiMushi is outside its territory, and the expected point at 1.5 r is still ahead of it, short
  // of the captain at 3 r.
  u->mPosition = Vector3f(0.0f, 20.0f, 1.2f * r);
  u->mFaceDir = 0.0f;
  EXPECT_FALSE(u->canChase());
  EXPECT_FALSE(u->approachSearchPoint());
  EXPECT_NEAR(u->mSearchPoint.z, 1.5f * r, 1e-3f);
  const float speed = std::sqrt(u->mTargetVelocity.x * u->mTargetVelocity.x + u->mTargetVelocity.z * u->mTargetVelocity.z);
  EXPECT_NEAR(speed, 0.5f * u->proper().mSearchSpeed(), 1e-4f) << "half the search speed";
  // This leaves 9 units to go, just inside the arrival distance of 10, where the call returns true
  // and sets the target velocity to zero.
  u->mPosition = Vector3f(0.0f, 20.0f, 1.5f * r - 9.0f);
  EXPECT_TRUE(u->approachSearchPoint()) << "within 10: there";
  EXPECT_FLOAT_EQ(u->mTargetVelocity.z, 0.0f);
}

// The seeing kind's sound must be a boss's: an enemy's plain one stops the
// game where the sound layer checks the kind, at birth and every frame.
TEST_F(UmiMushiTest, ASeeingUmiMushiWithAPlainEnemySoundStopsTheGame) {
  makeKinds(1, 0);
  UM::Obj* u = umi(UM::kType);
  // The UmiMushi's own sound object is kept and put back below, because the plain one lives on the
  // stack and is gone when the test ends.
  TSM::EnemyBase* own = u->mSoundObj;
  TSM::EnemyBase plain(u);
  u->mSoundObj = &plain;
  panics_.messages().clear();
  u->doAnimationCalc();
  EXPECT_EQ(panics_.onlyWhere(), "TSSystem/TSMainSide_ObjSound:1108 T2Assert");
  panics_.messages().clear();
  u->mSoundObj = own;
  u->doAnimationCalc();
  EXPECT_EQ(panics_.only(), "") << "its own mid boss passes";
}

TEST_F(UmiMushiTest, TheSeeingKindAsksForMusicStatesOnFlickAndAttackTheBlindOneDoesNot) {
  makeKinds(1, 1);
  UM::Obj* seeing = umi(UM::kType, Vector3f(-800.0f, 20.0f, 0.0f));
  UM::Obj* blind = umi(UM::kBlindType, Vector3f(800.0f, 20.0f, 0.0f));
  auto* boss = static_cast<TSM::EnemyMidBoss*>(seeing->getJAIObject());
  ASSERT_EQ(seeing->getJAIObject()->getKindCode(), TSM::EnemyBase::kMidBoss);
  EXPECT_NE(blind->getJAIObject()->getKindCode(), TSM::EnemyBase::kMidBoss);
  go(seeing, ID::kFlick);
  EXPECT_EQ(boss->mRequestedSection, 4);
  go(seeing, ID::kAttack);
  EXPECT_EQ(boss->mRequestedSection, 3);
  go(blind, ID::kFlick);
  go(blind, ID::kAttack);
  // The blind one's sound is not a mid boss, so a music request through the boss check would have
  // left a report here.
  EXPECT_EQ(panics_.only(), "");
}

}  // namespace

namespace {

TEST_F(UmiMushiTest, UnderThirtyMovedIn121WalkStepsSendsItHomeAndOnlyRandomTargetsFor120Frames) {
  makeKinds(1, 0);
  // The cases mark both limits: the distance must be below 30, and the count must reach 121 steps,
  // so 29 units in 120 steps change nothing yet.
  const struct {
    const char* name;
    int steps;
    float moved;
    bool home;
  } cases[] = {{"29 in 121 steps", 121, 29.0f, true},
               {"31 in 121 steps", 121, 31.0f, false},
               {"29 in 120 steps", 120, 29.0f, false}};
  UM::Obj* u = umi(UM::kType, Vector3f(-300.0f, 20.0f, 0.0f));
  for (const auto& c : cases) {
    const Vector3f start = u->mPosition;
    const Vector3f far = u->mHomePosition + Vector3f(0.0f, 0.0f, 900.0f);
    // All cases share one UmiMushi, so the place, count and cooldown are set afresh; otherwise the
    // 120 left by the first case would carry into the second.
    u->mStuckCheckPosition = start;
    u->mStuckCheckCounter = 0;
    u->mStuckCooldown = 0;
    for (int step = 1; step <= c.steps; ++step) {
      // Set again on each step, so that no new target picked on the way is left standing. It
      // differs from home by 900 in z, which lets the check below tell the two apart by z alone.
      u->mTargetPoint = far;
      // The last step finds it `moved` from where the count began.
      if (step == c.steps) u->mPosition = start + Vector3f(c.moved, 0.0f, 0.0f);
      u->updateWalk();
    }
    EXPECT_EQ(u->mTargetPoint.z == u->mHomePosition.z, c.home) << c.name;
    EXPECT_EQ(u->mStuckCooldown, c.home ? 120 : 0) << c.name;
    u->mPosition = start;
  }
  // While the cooldown runs, a tuff in sight is not taken as a target.
  u->mStuckCooldown = 120;
  tuff(u->mPosition + Vector3f(0.0f, 0.0f, 100.0f));
  u->mFaceDir = 0.0f;
  // Without speed the simulation steps below do not carry it away from the tuff while the cooldown
  // runs down.
  u->mVelocity = u->mTargetVelocity = Vector3f(0.0f, 0.0f, 0.0f);
  int refused = 0;
  // Each refusal is followed by one simulation step, which takes one from the cooldown. After 120
  // of them the next call accepts the tuff. The limit of 200 ends the loop if that never happens.
  while (refused < 200 && !u->chooseWalkTarget()) {
    ++refused;
    u->doSimulation(sys->mDeltaTime);
  }
  EXPECT_EQ(refused, 120);
}

TEST_F(UmiMushiTest, ACaptainInThreeMouthSlotsAtTheBiteTakesThreeAttacks) {
  makeKinds(1, 0);
  UM::Obj* u = umi(UM::kType);
  Game::Navi* navi = activeCaptain(0, u->mPosition + Vector3f(0.0f, 0.0f, 20.0f));
  navi->init(nullptr);
  navi->setPosition(u->mPosition + Vector3f(0.0f, 0.0f, 20.0f), false);
  Game::gameSystem->setFlag(Game::GameSystem::kPlayActive);
  // Three slots reach the captain; the other four reach nothing.
  for (int s = 0; s < UM::kMouths; ++s) {
    Game::MouthCollPart* slot = u->mMouthSlots.getSlot(s);
    // The captain is about 20 units away, so a radius of 1000 surely reaches him and 0 does not.
    // Both fields are set so that the current radius and its base agree.
    slot->mBaseRadius = slot->mRadius = s < 3 ? 1000.0f : 0.0f;
  }
  const float life = navi->mLife;
  go(u, ID::kAttack);
  // The attack's keys lie on frames 2, 3, 4 and 6 of a 20-frame motion, so these ticks take in a
  // single bite.
  for (int i = 0; i < 8; ++i) tick();
  // The counter goes up for each slot that reaches the captain, even where he refuses the damage,
  // so it reads 3 while his life drops by one attack.
  EXPECT_EQ(u->mCaptainBites, 3);
  // The first bite hurts; the captain, flinching, refuses the other two.
  EXPECT_FLOAT_EQ(navi->mLife, life - u->parms()->mGeneral.mAttackDamage());
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(UmiMushiTest, ItsDiscShadowFollowsTheWeakPointAndTurnsRoundTheFrameItDies) {
  makeKinds(1, 0);
  UM::Obj* u = umi(UM::kType);
  ASSERT_NE(u, nullptr);
  tick();
  // Behind "weak_joint2" by 12.5 along its X axis, 12.5 lower.
  const Matrix34& weak = *u->mModel->getJoint("weak_joint2")->getWorldMatrix();
  // Column 3 holds the joint's position and column 0 its X axis, so this is the point 12.5 back
  // along that axis. The further 12.5 down is taken off in the y check.
  const Vector3f q = weak.getColumn(3) + weak.getColumn(0) * -12.5f;
  // A reference and not a copy: the checks after the death read the matrix as the later
  // doAnimationCalc leaves it.
  const Matrix34& disc = u->mShadows->mSphere->mWorldMatrix;
  EXPECT_NEAR(disc.mMatrix[0][3], q.x, 1e-3f);
  EXPECT_NEAR(disc.mMatrix[1][3], q.y - 12.5f, 1e-3f);
  EXPECT_NEAR(disc.mMatrix[2][3], q.z, 1e-3f);
  EXPECT_NEAR(disc.getColumn(0).x, weak.getColumn(0).x * 17.5f, 1e-3f) << "along the joint while alive";

  u->setAlive(false);
  u->doAnimationCalc();
  // Once dead the disc no longer follows the joint's direction: its X axis is the world's, scaled
  // by 15, where it was the joint's scaled by 17.5.
  EXPECT_FLOAT_EQ(disc.mMatrix[0][0], 15.0f);
  EXPECT_FLOAT_EQ(disc.mMatrix[1][0], 0.0f);
  EXPECT_FLOAT_EQ(disc.mMatrix[2][2], 15.0f);
  EXPECT_EQ(panics_.only(), "");
}

}  // namespace

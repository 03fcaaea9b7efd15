// The BigTreasure as the game runs it: a manager made by the factory over
// the flat floor with tuffs and captains, its five treasure configs in the
// treasure list, a collision file with the four treasure parts and the two
// back parts, and test motions (the landing sets its feet down at keys 2,
// 4, 6 and 8; the attacks start at key 2; death has keys 2 to 11 and 100).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Game/BigTreasure.h"
#include "Game/CollPart.h"
#include "Game/CutSceneRequest.h"
#include "Game/EnemyMgr.h"
#include "Game/Interaction.h"
#include "Game/MoviePlayer.h"
#include "Game/PelletList.h"
#include "Game/PelletMgr.h"
#include "Game/PlayData.h"
#include "Quarto/QKernel/QKRAram.h"
#include "TSM/EnemyBoss.h"
#include "plugProjectGorvathU/FamilyFixture.h"
#include "support/rarc_writer.h"
#include "sysVTU/AramMgr.h"

namespace {

using enemy_test::FamilyTest;
using enemy_test::MotionSet;
using enemy_test::scriptNextDraw;
namespace BT = Game::BigTreasure;
namespace ID = Game::BigTreasure::StateID;

// The order of the lines gives each motion its number, which the tests use directly. Three landing
// and waiting motions come first, so fire in direction d has its pre-attack at 3 + 3d and its
// attack at 4 + 3d: direction 2 gives 9 and 10. Water, gas and elec follow with their attacks at
// 16, 19 and 22. Six more make the 30 of the first line.
std::string motionList() {
  std::string s = "30\n";
  s += "land bl.bck 2 2 3 3 4 4 5 5 6 6 7 7 8 8 9 9 10 10 -1\n";
  s += "landbare bb.bck -1\n";
  s += "itemwait bi.bck -1\n";
  for (int dir = 0; dir < 4; ++dir) {
    s += "firepre f" + std::to_string(dir) + "p.bck 2 2 4 3 -1\n";
    s += "fire f" + std::to_string(dir) + "a.bck 2 2 -1\n";
    s += "fireput f" + std::to_string(dir) + "q.bck -1\n";
  }
  for (const char* e : {"water", "gas", "elec"}) {
    s += std::string(e) + "pre " + e + "p.bck 2 2 -1\n";
    s += std::string(e) + " " + e + "a.bck 2 2 -1\n";
    s += std::string(e) + "put " + e + "q.bck -1\n";
  }
  s += "drop bd.bck -1\n";
  s += "wait bw.bck 1 0 -1\n";
  s += "flick bf.bck 5 2 -1\n";
  s += "dead bx.bck 2 2 3 3 4 4 5 5 6 6 7 7 8 8 9 9 10 10 11 11 12 100 -1\n";
  s += "itemwalk bk.bck -1\n";
  s += "walk bv.bck -1\n";
  return s;
}

// One length for each line of motionList, in the same order: 3 + 4 x 3 + 3 x 3 + 6 = 30. The keys
// must fit inside them, as the landing's last key on frame 10 does in its 14 frames and the
// death's key 100 on frame 12 in its 20.
std::vector<int> motionFrames() {
  std::vector<int> f = {14, 10, 20};
  for (int i = 0; i < 4; ++i) f.insert(f.end(), {10, 20, 10});
  for (int i = 0; i < 3; ++i) f.insert(f.end(), {10, 20, 10});
  f.insert(f.end(), {10, 20, 10, 20, 20, 20});
  return f;
}

std::vector<std::string> joints() {
  std::vector<std::string> j = {"root",         "kosi",         "otakara_elec",     "otakara_fire",
                                "otakara_gas",  "otakara_water", "otakara_tobbo",   "otakara_elec_eff",
                                "otakara_fire_eff", "otakara_gas_eff", "otakara_water_eff", "larm1",
                                "larm2",        "larm3",        "rarm1",            "rarm2",
                                "rarm3",        "lantenna1",    "lantenna2",        "rantenna1",
                                "rantenna2"};
  for (const char* leg : {"rhand", "lhand", "rfoot", "lfoot"}) {
    for (int k = 1; k <= 3; ++k) j.push_back(std::string(leg) + std::to_string(k) + "jnt");
  }
  return j;
}

// The treasure parts on their holders, the back parts on the body.
constexpr const char* kColl =
    "6 300.0 root ____ 0.0 0.0 0.0 0 0\n0 30.0 elec ____ 0.0 0.0 0.0 2 0\n0 30.0 fire ____ 0.0 0.0 0.0 3 0\n"
    "0 30.0 gasi ____ 0.0 0.0 0.0 4 0\n0 30.0 mizu ____ 0.0 0.0 0.0 5 0\n0 40.0 tam1 _t__ 0.0 0.0 0.0 1 0\n"
    "0 40.0 tam2 _t__ 0.0 0.0 0.0 1 0\n";

// The first four names stand in the order of the elements, so an index from 0 to 3 fits this list,
// the treasure slots, their lives and their parts alike. The fifth has a slot but no life or part
// of its own in these tests.
constexpr const char* kConfigs[5] = {"elec", "fire", "gas", "water", "tobbo"};

class BigTreasureTest : public FamilyTest {
 protected:
  void SetUp() override {
    FamilyTest::SetUp();
    ASSERT_NE(QKRAram::create(0x100000, 0x200000, 8, 7, 6), nullptr);
    // The treasure list with the boss's five treasures.
    delete Game::pelletMgr;
    // The order matters: the configs go into the list first, then the pellet manager is made and
    // sets up its resources, and the play data comes last, since its memories take their size from
    // the lists. Both globals replace objects that already exist, so the old ones are deleted
    // first.
    for (const char* name : kConfigs) Game::PelletList::add(3, name);
    Game::pelletMgr = new Game::PelletMgr();
    Game::pelletMgr->setupResources();
    // The play data's memories sized for the lists.
    delete Game::playData;
    Game::playData = new Game::PlayData();
    Game::playData->setDemoFlag(39);
    // The cells reach 2000 out from the origin on each side, which leaves room for the captain
    // that a test below places about 1285 away.
    const float rect[4] = {-2000.0f, -2000.0f, 2000.0f, 2000.0f};
    cellPyramid(rect, 100.0f);
  }
  // The disc with the model of these joints and the collision file.
  void makeManager(const std::vector<std::string>& modelJoints = joints(), const std::string& coll = kColl) {
    test_support::RarcWriter parms("parm");
    parms.add("bigtreasure/enemycoll.txt", std::vector<std::uint8_t>(coll.begin(), coll.end()));
    insertModels({{"BigTreasure", modelJoints}}, {{"BigTreasure", "mat_body"}},
                 {{"/enemy/parm/enemyParms.szs", parms.build()}});
    ASSERT_NE(ARAM::gAramMgr->setFileList("/enemy/parm/enemyParms.szs", false), 0u);
    mgr_ = make(BT::kType, 1);
    ASSERT_NE(mgr_, nullptr);
    animate(mgr_, motions_);
  }
  // The boss comes back still buried, in its stay state with the boss music object inactive. Tests
  // that need it on its legs use landed().
  BT::Obj* boss(const Vector3f& at = Vector3f(0.0f, 0.0f, 0.0f)) {
    return static_cast<BT::Obj*>(bearAt(BT::kType, at));
  }
  // Out of the ground: the landing played out, the walker started.
  BT::Obj* landed() {
    BT::Obj* b = boss();
    b->mFsm->transit(b, ID::kLand, nullptr);
    // The landing has 14 frames, and a bare boss adds a second motion of 10, so 40 steps leave
    // room for either. The loop ends at the first step that leaves the state.
    for (int i = 0; i < 40 && b->getCurrStateID() == ID::kLand; ++i) step();
    return b;
  }
  void step() {
    // One slot is enough here, since the manager is made for a single boss.
    mgr_->getEnemy(0)->mFlagsA &= ~Game::EnemyFlagA::kCulling;
    tick();
  }
  Game::Tuff* placed(const Vector3f& at, int colour = 1) {
    Game::Tuff* t = tuff(at, colour);
    // The cell is brought up to date at once, so that a search made before the next tick already
    // meets the tuff where it was put.
    t->updateCell();
    return t;
  }
  // The length is given because the code is just four characters, with nothing here to show that a
  // terminator follows.
  static std::string code(Game::CollPart* part) { return std::string(part->mAttribute.mStr, 4); }
  // The array type accepts only literals of four characters and their terminator, so an id of the
  // wrong length does not compile.
  Game::CollPart* part(BT::Obj* b, const char (&id)[5]) { return b->mCollTree->getCollPart(makeFourCharId(id)); }
  static int rootCount(BT::Obj* b) { return b->mJointShadows->mRoot->getChildCount(); }

  MotionSet motions_{motionList(), motionFrames()};
  Game::EnemyMgrBase* mgr_ = nullptr;
};

TEST_F(BigTreasureTest, ItIsBornBuriedCarryingItsFiveTreasuresWithItsWholeShadowSetBound) {
  makeManager();
  EXPECT_STREQ(mgr_->getName(), "オオオタカラマネージャ");
  EXPECT_EQ(mgr_->getEnemyTypeID(), 73);
  BT::Obj* b = boss();
  EXPECT_EQ(b->getCurrStateID(), ID::kStay);
  ASSERT_NE(b->boss(), nullptr);
  EXPECT_FALSE(b->boss()->isActive());
  // Five slots are filled but only four count: the tobbo is no element treasure and is left out of
  // the number that the attacks and the phase go by.
  EXPECT_EQ(b->getTreasureCount(), 4);
  for (int e = 0; e < 5; ++e) EXPECT_NE(b->mTreasures[e], nullptr) << kConfigs[e];
  for (int e = 0; e < 4; ++e) EXPECT_FLOAT_EQ(b->mTreasureLife[e], 6000.0f);
  // While element treasures are carried, the code of the back parts begins with an underscore. It
  // changes to "st__", which tuffs can cling to, when the last one goes.
  EXPECT_EQ(code(part(b, "tam1")), "_t__");
  EXPECT_EQ(code(part(b, "tam2")), "_t__");
  EXPECT_EQ(b->mBodyColour[3], 255);
  EXPECT_EQ(rootCount(b), Game::BigTreasureJointShadows::kNodes) << "every node of the list on the root";
  for (auto& leg : b->mJointShadows->mLegTubes) {
    for (Game::TubeShadowSetNode* t : leg) EXPECT_NE(t->mJoint, nullptr);
  }
  EXPECT_EQ(panics_.only(), "");
}

// Only tuffs hurt it: through a treasure's part (a quarter while landing,
// a tenth of what reaches the treasure while petrified), through the body
// only once every element treasure is gone; a hip drop answers the
// opposite.
TEST_F(BigTreasureTest, TuffsHurtTheTreasuresFirstAndTheBodyOnlyOnceEveryElementTreasureIsGone) {
  makeManager();
  BT::Obj* b = boss();
  Game::Tuff* t = placed(Vector3f(40.0f, 0.0f, 0.0f));
  Game::Navi* n = captain(0, Vector3f(50.0f, 0.0f, 0.0f));
  Game::CollPart* fire = b->mTreasureParts[BT::Element::kFire];
  Game::CollPart* body = part(b, "tam1");
  ASSERT_NE(fire, nullptr);
  const float life = b->mLife;
  EXPECT_FALSE(b->damageCallback(n, 500.0f, fire)) << "a captain";
  EXPECT_FALSE(b->damageCallback(t, 500.0f, nullptr)) << "no part";
  EXPECT_FLOAT_EQ(b->mTreasureLife[BT::Element::kFire], 6000.0f);
  EXPECT_FALSE(b->damageCallback(t, 500.0f, body)) << "the body while treasures are carried";
  EXPECT_TRUE(b->hipdropCallback(t, 500.0f, body));
  EXPECT_FLOAT_EQ(b->mLife, life);
  const float shakes = b->mInstantDamage;
  // Both calls take life although they answer differently: 6000 - 500 - 500 = 5000. That is also
  // why the shake-off count rises by 2 and not by 1.
  EXPECT_TRUE(b->damageCallback(t, 500.0f, fire));
  EXPECT_FALSE(b->hipdropCallback(t, 500.0f, fire));
  EXPECT_FLOAT_EQ(b->mTreasureLife[BT::Element::kFire], 5000.0f);
  EXPECT_FLOAT_EQ(b->mInstantDamage, shakes + 2.0f) << "each treasure hit counts toward a shake-off";
  b->mFsm->transit(b, ID::kLand, nullptr);
  EXPECT_TRUE(b->damageCallback(t, 3500.0f, fire));
  EXPECT_FLOAT_EQ(b->mTreasureLife[BT::Element::kFire], 5000.0f - 875.0f) << "a quarter while landing";
  b->mFlagsA |= Game::EnemyFlagA::kPetrified;
  // Calls damageTreasure itself, so the quarter for the landing, still the current state, does not
  // come in: only a tenth of the 1000 is taken.
  EXPECT_TRUE(b->damageTreasure(BT::Element::kFire, 1000.0f));
  EXPECT_FLOAT_EQ(b->mTreasureLife[BT::Element::kFire], 4125.0f - 100.0f) << "a tenth while petrified";
  b->mFlagsA &= ~Game::EnemyFlagA::kPetrified;
  // Setting the lives to zero does not remove anything yet. The treasures go during the step
  // below, when the boss checks for losses.
  for (int e = 0; e < 4; ++e) b->mTreasureLife[e] = 0.0f;
  step();
  EXPECT_FALSE(b->hasTreasure());
  // Cleared first, so that the check below sees only what the two hits on the body added.
  b->mDamageThisFrame = 0.0f;
  EXPECT_TRUE(b->damageCallback(t, 30.0f, body));
  EXPECT_FALSE(b->hipdropCallback(t, 30.0f, body));
  EXPECT_GT(b->mDamageThisFrame, 0.0f) << "the body takes it";
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(BigTreasureTest, ATreasuresSmokeStartsOnceAsItsLifeFallsBelow3000) {
  makeManager();
  BT::Obj* b = boss();
  const struct {
    float life, damage;
    int smokes;
  } cases[] = {
      {6000.0f, 2999.0f, 0},  // to 3001
      {3100.0f, 200.0f, 1},   // to 2900
      {3000.0f, 1.0f, 1},     // from exactly 3000 to 2999
      {2999.0f, 1.0f, 0},     // already below: no second smoke
  };
  for (const auto& c : cases) {
    // The life is written directly, so every case starts from its own value whatever the one
    // before has left. Only a hit that takes it from 3000 or more to below 3000 starts the smoke.
    b->mTreasureLife[BT::Element::kGas] = c.life;
    const int before = b->mSmokeStarts;
    b->damageTreasure(BT::Element::kGas, c.damage);
    EXPECT_EQ(b->mSmokeStarts - before, c.smokes) << c.life << " - " << c.damage;
    EXPECT_FLOAT_EQ(b->mTreasureLife[BT::Element::kGas], c.life - c.damage);
  }
  EXPECT_FALSE(b->damageTreasure(BT::Element::kGas, 1.0f) && !b->hasTreasureOf(BT::Element::kGas));
}

// Steps of 1.4: rotated at 1.4, 2.8, 4.2 and 5.6, the fifth passes 2 pi
// and ends it; a hit while it wobbles does not restart it.
TEST_F(BigTreasureTest, AHitTreasureWobblesFourFramesAndEndsOnTheFifthAndANewHitDoesNotRestartIt) {
  makeManager();
  BT::Obj* b = boss();
  b->damageTreasure(BT::Element::kElec, 10.0f);
  std::vector<float> angles;
  for (int i = 0; i < 5; ++i) {
    // The second hit falls when the wobble stands at 2.8. Had it started again from 0, the fourth
    // frame would read 2.8 instead of the 5.6 checked below. The fifth step would make 7.0, more
    // than the 6.28 of a full turn, so the angle goes back to 0.
    if (i == 2) b->damageTreasure(BT::Element::kElec, 10.0f);
    b->updateTreasures();
    angles.push_back(b->mWobbleAngle[BT::Element::kElec]);
    EXPECT_EQ(b->mTreasureWobble[BT::Element::kElec], i < 4) << "frame " << i + 1;
  }
  EXPECT_NEAR(angles[3], 5.6f, 1e-5f);
  EXPECT_FLOAT_EQ(angles[4], 0.0f);
}

TEST_F(BigTreasureTest, TwoTreasuresLostInOneFrameSoundTwiceButAskTheMusicAndUpdateThePartsOnce) {
  makeManager();
  BT::Obj* b = boss();
  Game::Tuff* clinging = placed(Vector3f(0.0f, 0.0f, 0.0f));
  // The tuff has to cling to the part before the loss, since the loss itself is what must shake it
  // off.
  ASSERT_TRUE(clinging->startStick(b, b->mTreasureParts[BT::Element::kWater]));
  Game::CollPart* water = b->mTreasureParts[BT::Element::kWater];
  const int sounds = b->mSoundObj->countOf(BT::Se::kTreasureLost);
  const int requests = b->mTreasureBgmRequests;
  const int updates = b->mPartUpdates;
  // Both lives reach zero before the single check, so the counters separate what is done for each
  // treasure, the sound, from what is done once for each check, the music request and the part
  // update.
  b->mTreasureLife[BT::Element::kFire] = 0.0f;
  b->mTreasureLife[BT::Element::kWater] = 0.0f;
  b->checkTreasureLoss();
  EXPECT_EQ(b->mSoundObj->countOf(BT::Se::kTreasureLost) - sounds, 2);
  EXPECT_EQ(b->mTreasureBgmRequests - requests, 1);
  EXPECT_EQ(b->mSoundObj->countOf(BT::Se::kLastTreasureLost), 0);
  EXPECT_EQ(b->mPartUpdates - updates, 1);
  EXPECT_EQ(b->getTreasureCount(), 2);
  // The phase follows the number of treasures left: 9 with two and 11 with none.
  EXPECT_EQ(b->treasurePhase(), 9);
  EXPECT_EQ(b->mTreasureParts[BT::Element::kWater], nullptr);
  // The part stays in the tree but can no longer be touched: its radius is 0, its code is not
  // stickable, and the boss's own pointer to it is already null.
  EXPECT_FLOAT_EQ(water->mRadius, 0.0f);
  EXPECT_EQ(water->mExtra, 1);
  EXPECT_EQ(code(water), "_t__");
  EXPECT_FALSE(clinging->isStickTo()) << "a tuff on the lost treasure's part is flicked off";
  EXPECT_EQ(code(part(b, "tam1")), "_t__") << "two are left";
  b->mTreasureLife[BT::Element::kElec] = 0.0f;
  b->mTreasureLife[BT::Element::kGas] = 0.0f;
  b->checkTreasureLoss();
  EXPECT_EQ(code(part(b, "tam1")), "st__");
  EXPECT_EQ(code(part(b, "tam2")), "st__");
  EXPECT_EQ(b->treasurePhase(), 11);
  b->setAttackColour(false);
  EXPECT_EQ(b->mChangeEffects, 1) << "the last treasure gone: the change";
  EXPECT_EQ(b->mSoundObj->countOf(BT::Se::kLastTreasureLost), 1);
}

// Unique treasures already collected: empty slots from birth, the back
// parts stickable, the body colour without alpha and no change effects;
// its landing ends with animation 1 and it walks.
TEST_F(BigTreasureTest, ABossWhoseTreasuresWereCollectedIsBornBareLandsWithAnimation1AndWalks) {
  for (int e = 0; e < 4; ++e) {
    int kind = 0;
    // Only the four element treasures are made unique and remembered. This has to come before
    // makeManager, so that the birth finds them collected and leaves their slots empty. The tobbo
    // is not marked and is still carried.
    Game::PelletList::find(kConfigs[e], kind)->mParms.mUnique.mData = strdup("yes");
    Game::playData->mFirstMemory.remember(3, Game::PelletList::find(kConfigs[e], kind)->mIndex);
  }
  makeManager();
  BT::Obj* b = boss();
  EXPECT_FALSE(b->hasTreasure());
  EXPECT_NE(b->mTreasures[BT::kTobbo], nullptr) << "the tobbo is no unique one here";
  EXPECT_EQ(code(part(b, "tam1")), "st__");
  EXPECT_EQ(b->mBodyColour[3], 0);
  b->setAttackColour(false);
  // The change effect belongs to losing the last treasure during the fight. A boss born without
  // any has nothing to lose, so asking for the colour must not count one.
  EXPECT_EQ(b->mChangeEffects, 0);
  EXPECT_EQ(b->treasurePhase(), 11);
  b->mFsm->transit(b, ID::kLand, nullptr);
  int ended = -1;
  for (int i = 0; i < 40 && b->getCurrStateID() == ID::kLand; ++i) {
    step();
    // Notes the last step that showed the bare motion. Staying at -1 would mean the landing ended
    // without it.
    if (b->getCurrentMotion() == BT::Motion::kLandBare) ended = i;
  }
  EXPECT_GE(ended, 0) << "animation 1 ends the landing";
  EXPECT_EQ(b->getCurrStateID(), ID::kWalk);
  const float life = b->mLife;
  Game::Tuff* t = placed(Vector3f(30.0f, 0.0f, 0.0f));
  // With nothing carried, the body takes damage from the start. The hit is only gathered at first,
  // and applyDamage then takes it off the life.
  EXPECT_TRUE(b->damageCallback(t, 10.0f, part(b, "tam1")));
  b->applyDamage();
  EXPECT_LT(b->mLife, life);
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(BigTreasureTest, TheShadowScalesItsRadiiKeepsFiniteMatricesAndALostTreasuresDiscLeavesTheRoot) {
  makeManager();
  BT::Obj* b = boss();
  b->mJointShadows->update();
  // At scale 1 the first matrix element is the sphere's radius, 20 in front and 27 at the rear,
  // which makes the scaling easy to read from the matrix.
  EXPECT_FLOAT_EQ(b->mJointShadows->mBodyFront->mWorldMatrix.mMatrix[0][0], 20.0f);
  EXPECT_FLOAT_EQ(b->mJointShadows->mBodyRear->mWorldMatrix.mMatrix[0][0], 27.0f);
  // Almost nothing, but not zero: the rear sphere comes to 27 x 0.00001 = 0.00027, under the limit
  // of 0.001 below. The loop then checks that no entry of any node turned infinite or undefined at
  // such a size.
  b->mShadowScale = 0.00001f;
  b->mJointShadows->update();
  for (CNode* n = b->mJointShadows->mRoot->getChild(); n != nullptr; n = n->getNext()) {
    const Matrix34& m = static_cast<Game::JointShadowNode*>(n)->mWorldMatrix;
    for (const auto& row : m.mMatrix) {
      for (float v : row) ASSERT_TRUE(std::isfinite(v));
    }
  }
  EXPECT_LT(b->mJointShadows->mBodyRear->mWorldMatrix.mMatrix[0][0], 0.001f);
  b->mShadowScale = 1.0f;
  Game::SphereShadowNode* disc = b->mJointShadows->mTreasureSpheres[BT::Element::kGas];
  b->mTreasureLife[BT::Element::kGas] = 0.0f;
  // The loss is taken in by the animation step, which empties the slot. The disc leaves the root
  // only in the shadow's own update afterwards, so both calls are needed, in this order.
  b->doAnimationCalc();
  ASSERT_FALSE(b->hasTreasureOf(BT::Element::kGas));
  b->mJointShadows->update();
  EXPECT_EQ(disc->getParent(), nullptr) << "off the root at the first update without it";
  EXPECT_EQ(rootCount(b), Game::BigTreasureJointShadows::kNodes - 1);
  EXPECT_EQ(panics_.only(), "");
}

// The walker stopped, the leg points still come from the joints as the
// model is calculated: the second and third joints' origins.
TEST_F(BigTreasureTest, TheLegPointsFollowTheJointsWhileTheWalkerIsStopped) {
  makeManager();
  BT::Obj* b = landed();
  b->stopWalk();
  ASSERT_FALSE(b->mWalker->mStepping);
  const char* knees[4] = {"rhand2jnt", "lhand2jnt", "rfoot2jnt", "lfoot2jnt"};
  const char* feet[4] = {"rhand3jnt", "lhand3jnt", "rfoot3jnt", "lfoot3jnt"};
  // The first pass checks the points where the boss stands. The second moves the drawn body, so
  // points that had stopped with the walker would stay behind by 35 in x and 20 in z.
  for (const Vector3f& move : {Vector3f(0.0f, 0.0f, 0.0f), Vector3f(35.0f, 0.0f, -20.0f)}) {
    b->mWalker->mDrawnPosition = b->mWalker->mDrawnPosition + move;
    b->doAnimationCalc();
    for (int leg = 0; leg < 4; ++leg) {
      const Vector3f knee = b->getJointMatrix(knees[leg])->getColumn(3);
      const Vector3f foot = b->getJointMatrix(feet[leg])->getColumn(3);
      // Point 1 of a leg is its second joint and point 3 its third. Only x and z are compared.
      EXPECT_FLOAT_EQ(b->getLegPoint(leg, 1).x, knee.x) << leg;
      EXPECT_FLOAT_EQ(b->getLegPoint(leg, 1).z, knee.z) << leg;
      EXPECT_FLOAT_EQ(b->getLegPoint(leg, 3).x, foot.x) << leg;
      EXPECT_FLOAT_EQ(b->getLegPoint(leg, 3).z, foot.z) << leg;
    }
  }
  // The body point hangs 20 below its joint, so only its height is compared with an offset.
  EXPECT_FLOAT_EQ(b->mBodyPoint.y, b->getJointMatrix("kosi")->getColumn(3).y - 20.0f);
}

// Losing the element of the attack in hand sends it back to pre-attack
// with another element; losing the last sends it to drop its item.
TEST_F(BigTreasureTest, LosingTheCurrentElementRedrawsItAndLosingTheLastDropsTheItem) {
  makeManager();
  BT::Obj* b = landed();
  for (int state : {ID::kPreAttack, ID::kAttack}) {
    // On the second pass one treasure is already gone, so the new element has to come from the
    // remaining three, and after the pass from two.
    b->mFsm->transit(b, state, nullptr);
    const int lost = b->mAttackElement;
    ASSERT_GE(lost, 0);
    b->mTreasureLife[lost] = 0.0f;
    // The loss has to be taken in before the state runs, because the state decides by whether the
    // slot of its element is empty.
    b->doAnimationCalc();
    ASSERT_FALSE(b->hasTreasureOf(lost));
    b->mFsm->exec(b);
    EXPECT_EQ(b->getCurrStateID(), ID::kPreAttack);
    EXPECT_NE(b->mAttackElement, lost) << "a new element";
    EXPECT_TRUE(b->hasTreasureOf(b->mAttackElement));
  }
  for (int e = 0; e < 4; ++e) b->mTreasureLife[e] = 0.0f;
  b->doAnimationCalc();
  b->mFsm->exec(b);
  EXPECT_EQ(b->getCurrStateID(), ID::kDropItem);
  EXPECT_EQ(panics_.only(), "");
}

// The pre-attack motion plays to its last frame and reports its end: the
// attack motion then starts at once, not blended from it, so its key 2
// starts the element's attack.
TEST_F(BigTreasureTest, AnAttackAfterThePreAttacksEndStartsUnblendedAndItsKey2StartsTheElement) {
  makeManager();
  BT::Obj* b = landed();
  ASSERT_EQ(b->getCurrStateID(), ID::kItemWalk);
  b->mFsm->transit(b, ID::kPreAttack, nullptr);
  const int element = b->mAttackElement;
  ASSERT_GE(element, 0);
  BT::AttackMgr& a = *b->mAttackMgr;
  // The flags stand in element order, elec, fire, gas and water, so the element drawn for the
  // pre-attack picks the right one.
  const bool* active[4] = {&a.mElecActive, &a.mFireActive, &a.mGasActive, &a.mWaterActive};
  bool began = false;
  // -2 stands for no attack frame seen yet and cannot be mixed up with -1 or a motion's number.
  int firstAttackMotion = -2;
  for (int i = 0; i < 3000 && b->getCurrStateID() != ID::kPutItem; ++i) {
    step();
    if (b->getCurrStateID() != ID::kAttack) continue;
    // Only the first frame of the attack state is kept. A blend out of the pre-attack would still
    // show that motion's number here.
    if (firstAttackMotion == -2) firstAttackMotion = b->getCurrentMotion();
    began = began || *active[element];
  }
  EXPECT_EQ(b->getCurrStateID(), ID::kPutItem);
  // These are the attack motions by their place in motionList: 4, 7, 10 and 13 for fire in its
  // four directions, then water, gas and elec.
  const std::vector<int> attackMotions = {4, 7, 10, 13, 16, 19, 22};
  EXPECT_NE(std::find(attackMotions.begin(), attackMotions.end(), firstAttackMotion), attackMotions.end())
      << "the attack motion from the state's first frame, not the pre-attack's: " << firstAttackMotion;
  EXPECT_TRUE(began) << "element " << element;
  EXPECT_EQ(panics_.only(), "");
}

// A collision file without the water part: hits cannot reach that
// treasure, and its loss leaves the missing part alone.
TEST_F(BigTreasureTest, ATreasurePartTheCollisionFileLacksIsSkipped) {
  // The same tree as kColl with five parts under the root instead of six: the line of the water
  // treasure is left out and the leading count lowered to match.
  const std::string coll =
      "5 300.0 root ____ 0.0 0.0 0.0 0 0\n0 30.0 elec ____ 0.0 0.0 0.0 2 0\n0 30.0 fire ____ 0.0 0.0 0.0 3 0\n"
      "0 30.0 gasi ____ 0.0 0.0 0.0 4 0\n0 40.0 tam1 _t__ 0.0 0.0 0.0 1 0\n0 40.0 tam2 _t__ 0.0 0.0 0.0 1 0\n";
  makeManager(joints(), coll);
  BT::Obj* b = boss();
  EXPECT_EQ(b->mTreasureParts[BT::Element::kWater], nullptr);
  EXPECT_TRUE(b->hasTreasureOf(BT::Element::kWater));
  // The treasure is still carried and can still be lost. The check has to empty the slot and lower
  // the count without touching its null part pointer.
  b->mTreasureLife[BT::Element::kWater] = 0.0f;
  b->checkTreasureLoss();
  EXPECT_FALSE(b->hasTreasureOf(BT::Element::kWater));
  EXPECT_EQ(b->getTreasureCount(), 3);
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(BigTreasureTest, AModelWithoutAShadowJointStopsAtBindWithTheSetsReport) {
  std::vector<std::string> j = joints();
  // Every other joint stays, so the single report expected below can only come from this name. The
  // manager itself is still made, and the stop comes with the birth.
  j.erase(std::find(j.begin(), j.end(), "rantenna2"));
  makeManager(j);
  boss();
  EXPECT_EQ(panics_.onlyWhere(), "plugProjectEskelinU/BigTreasureShadow:65 T2Assert");
}

// With four element treasures an attack waits for a timer above 12, with
// three above 10; it gathers three times faster with a creature near that
// clings to another; only a creature strictly within 225 in x and z is
// found.
TEST_F(BigTreasureTest, AttackReadinessWaitsForItsThresholdAndFindsOnlyCreaturesStrictlyWithin225) {
  makeManager();
  BT::Obj* b = boss();
  Game::Navi* n = captain(0, Vector3f(225.0f, 0.0f, 0.0f));
  n->updateCell();
  const struct {
    int carried;
    float timer;
    bool ready;
  } cases[] = {{4, 12.0f, false}, {4, 12.01f, true}, {3, 10.0f, false}, {3, 10.01f, true}};
  for (const auto& c : cases) {
    // The readiness goes by how many slots are filled, so the tobbo's treasure can fill the water
    // slot in place of the real one. The slot is emptied again at the end of the test, so that one
    // treasure does not stay in two slots.
    b->mTreasures[BT::Element::kWater] = c.carried == 4 ? b->mTreasures[BT::kTobbo] : nullptr;
    n->setPosition(Vector3f(224.9f, 0.0f, 0.0f), false);
    n->updateCell();
    // The timer is set for each case because the call itself moves it on. At 12.0 the answer is no
    // although a frame's 1/30 would take it past 12, so the comparison is strict and made before
    // the time is added.
    b->mAttackTimer = c.timer;
    EXPECT_EQ(b->isAttackReady(), c.ready) << c.carried << " at " << c.timer;
  }
  // The last case left three treasures carried, so 10.5 is above the threshold of 10. From here on
  // only the captain's place decides the answer.
  b->mAttackTimer = 10.5f;
  n->setPosition(Vector3f(225.0f, 0.0f, 0.0f), false);
  n->updateCell();
  EXPECT_FALSE(b->isAttackReady()) << "exactly 225 in x";
  const struct {
    Vector3f at;
    // The area is a square and not a circle. Its corner at 200 and -200 is about 283 away and
    // still counts, since each axis alone stays under 225.
    bool ready;
  } square[] = {{{-225.0f, 0.0f, 0.0f}, false}, {{-224.9f, 0.0f, 0.0f}, true},
                {{0.0f, 0.0f, 225.0f}, false},  {{0.0f, 0.0f, -224.9f}, true},
                {{0.0f, 0.0f, -225.0f}, false}, {{200.0f, 0.0f, -200.0f}, true}};  // a corner, 283 away
  for (const auto& c : square) {
    n->setPosition(c.at, false);
    n->updateCell();
    b->mAttackTimer = 10.5f;
    EXPECT_EQ(b->isAttackReady(), c.ready) << c.at.x << " " << c.at.z;
  }
  // The captain still stands on the square's last place, inside the area but clinging to nothing,
  // so the timer gains one plain frame.
  b->mAttackTimer = 0.0f;
  b->isAttackReady();
  EXPECT_FLOAT_EQ(b->mAttackTimer, 1.0f / 30.0f);
  Game::Tuff* t = placed(Vector3f(100.0f, 0.0f, 0.0f));
  Game::Tuff* holder = placed(Vector3f(100.0f, 0.0f, 0.0f));
  // The tuff sticks to another tuff and not to the boss, which is the condition for the faster
  // gathering. Its frame then counts as 3/30.
  ASSERT_TRUE(t->startStick(holder, nullptr));
  b->mAttackTimer = 0.0f;
  b->isAttackReady();
  EXPECT_FLOAT_EQ(b->mAttackTimer, 3.0f / 30.0f) << "three times faster";
  t->endStick();
  b->mTreasures[BT::Element::kWater] = nullptr;
}

// Weights 12000 - life: a fresh treasure 6000, a nearly broken one
// 11999.5, the broken one chosen for draws past a third.
TEST_F(BigTreasureTest, TheAttackElementIsDrawnWeightedTowardTheMoreDamagedTreasure) {
  makeManager();
  BT::Obj* b = boss();
  b->mTreasureLife[BT::Element::kFire] = 0.5f;
  // Emptying these two slots leaves only fire and gas in the draw, so a single split decides
  // between them.
  b->mTreasures[BT::Element::kElec] = nullptr;
  b->mTreasures[BT::Element::kWater] = nullptr;
  // gas 6000, fire 11999.5: the fire first in element order.
  const double split = 11999.5 / 17999.5;
  // The weights add up to 17999.5 and the split is at about 0.6667. A draw 0.001 below it falls in
  // the fire's share, one 0.001 above in the gas's.
  scriptNextDraw(enemy_test::drawAt(split - 0.001));
  b->chooseAttackElement();
  EXPECT_EQ(b->mAttackElement, BT::Element::kFire);
  scriptNextDraw(enemy_test::drawAt(split + 0.001));
  b->chooseAttackElement();
  EXPECT_EQ(b->mAttackElement, BT::Element::kGas);
  b->mTreasures[BT::Element::kFire] = nullptr;
  b->mTreasures[BT::Element::kGas] = nullptr;
  b->chooseAttackElement();
  // With no treasure left there is nothing to weigh, and -1 marks that no element was chosen.
  EXPECT_EQ(b->mAttackElement, -1);
}

TEST_F(BigTreasureTest, AFireBlobAtScale125Reaches250AndHitsWithin31Point25AcrossAnd50Up) {
  makeManager();
  BT::Obj* b = boss();
  b->mTreasureLife[BT::Element::kFire] = 2000.0f;
  BT::AttackMgr& a = *b->mAttackMgr;
  // One above the limit of 3000, so the fire still takes its healthy settings. At 2000 the same
  // start gives a scale of 1.25.
  b->mTreasureLife[BT::Element::kFire] = 3001.0f;
  a.startFire();
  EXPECT_FLOAT_EQ(a.mSetting.mFireScale, 1.0f) << "a healthy fire treasure: ff00";
  a.stopAll();
  b->mTreasureLife[BT::Element::kFire] = 2000.0f;
  a.startFire();
  EXPECT_FLOAT_EQ(a.mSetting.mFireScale, 1.25f);
  auto* blob = static_cast<BT::BigTreasureFireAttack*>(a.mFireActiveList.getChild());
  ASSERT_NE(blob, nullptr);
  // A progress of 1 is the end of the path, 250 from the start along the blob's direction.
  blob->mProgress = 1.0f;
  const Vector3f end = blob->centre();
  EXPECT_NEAR(end.x - blob->mStart.x, 250.0f * blob->mDirection.x, 1e-3f);
  a.mFireActive = false;
  const struct {
    Vector3f offset;
    bool hit;
  } cases[] = {{{31.0f, 0.0f, 0.0f}, true},  {{0.0f, 0.0f, 31.2f}, true},  {{31.5f, 0.0f, 0.0f}, false},
               {{0.0f, 49.9f, 0.0f}, true},  {{0.0f, -49.9f, 0.0f}, true}, {{0.0f, 50.1f, 0.0f}, false},
               {{0.0f, -50.1f, 0.0f}, false}};
  // A captain (radius 10) is within the query's reach at these offsets.
  Game::Navi* n = captain(0, end);
  for (const auto& c : cases) {
    // The captain moves around the blob's end while the blob stays. Across, the limit is 31.25, so
    // 31.2 hits and 31.5 misses; up and down it is 50, tried just inside and just outside on both
    // sides.
    n->setPosition(end + c.offset, false);
    n->updateCell();
    const int hits = a.mHits[BT::Element::kFire];
    // Set back before every update, so that each case tests the same centre however far the update
    // carries the blob.
    blob->mProgress = 1.0f;
    blob->update();
    EXPECT_EQ(a.mHits[BT::Element::kFire] - hits, c.hit ? 1 : 0) << c.offset.x << " " << c.offset.y << " " << c.offset.z;
  }
}

TEST_F(BigTreasureTest, GasStreamsReverseEveryReverseTimeAndKeepTheirAngleWhilePetrified) {
  makeManager();
  BT::Obj* b = boss();
  BT::AttackMgr& a = *b->mAttackMgr;
  // Healthy above 3000: three streams at fg00 that never reverse; hurt,
  // four at fg10 reversing after fg30 or fg40 by a draw.
  b->proper().mGasReverse1.mValue = 7.0f;
  const struct {
    float life;
    double draw;  // the reversal's draw, when one is made
    int streams;
    float turn, reverseTime;
  } settings[] = {{3001.0f, -1.0, 3, 0.015f, 30.0f},
                  {3000.0f, 0.49, 4, 0.02f, 7.0f},
                  {3000.0f, 0.51, 4, 0.02f, 2.0f}};
  for (const auto& s : settings) {
    a.stopAll();
    b->mTreasureLife[BT::Element::kGas] = s.life;
    if (s.draw >= 0.0) scriptNextDraw(enemy_test::drawAt(s.draw));
    a.startGas();
    EXPECT_EQ(a.mSetting.mGasStreams, s.streams) << s.life << " " << s.draw;
    EXPECT_FLOAT_EQ(a.mSetting.mGasTurnSpeed, s.turn) << s.life << " " << s.draw;
    EXPECT_FLOAT_EQ(a.mSetting.mGasReverseTime, s.reverseTime) << s.life << " " << s.draw;
  }
  b->proper().mGasReverse1.mValue = 30.0f;
  const struct {
    float reverse;
    int flips;
  } cases[] = {{2.0f, 2}, {30.0f, 0}};
  for (const auto& c : cases) {
    a.stopAll();
    a.startGas();
    // Written after startGas, which would otherwise overwrite it with the time it chose itself.
    a.mSetting.mGasReverseTime = c.reverse;
    const bool start = a.mSetting.mGasTurnPlus;
    int flips = 0;
    bool last = start;
    // 150 updates of 1/30 s make 5 s. A reverse time of 2 turns the streams at about 2 s and 4 s,
    // two flips, and one of 30 is not reached.
    for (int i = 0; i < 150; ++i) {  // 5 s
      a.update();
      if (a.mSetting.mGasTurnPlus != last) ++flips;
      last = a.mSetting.mGasTurnPlus;
    }
    EXPECT_EQ(flips, c.flips) << c.reverse;
  }
  b->mFlagsA |= Game::EnemyFlagA::kPetrified;
  // Angle and puffs are noted after the boss turns to stone, so the two updates below can change
  // only what still runs while it is petrified. The puffs already out stay in the air, but the
  // angle must not move.
  const float angle = a.mGasAngles[0];
  const int puffs = a.mGasActiveList.getChildCount();
  a.update();
  a.update();
  EXPECT_FLOAT_EQ(a.mGasAngles[0], angle);
  EXPECT_GT(a.mGasActiveList.getChildCount(), 0);
  EXPECT_GE(a.mGasActiveList.getChildCount(), puffs - 3);
  b->mFlagsA &= ~Game::EnemyFlagA::kPetrified;
}

// At 1/60 s: launched at 350 / t / 20 = 1050 up, landing back at its
// height about 105 frames later at the aimed point; aimed at its own
// foot with a negative distance jitter it lands by the nozzle.
// A tuff 5 beyond fp12 or a captain 5 beyond 1280 (both still below the
// square of their distance) is not seen; 5 within, it is.
TEST_F(BigTreasureTest, ItWalksToATuffWithinFp12AndTurnsAndAimsWaterAtACaptainWithin1280) {
  makeManager();
  BT::Obj* b = landed();
  const float sight = b->parms()->mGeneral.mSightDistance();
  // The far cases have to stay below the square of the range, or they could not show that the
  // distance itself is compared.
  ASSERT_LT(sight + 10.0f, sight * sight);
  const Vector3f ahead(std::sin(b->mFaceDir), 0.0f, std::cos(b->mFaceDir));
  const Vector3f kept = b->mPosition + Vector3f(-30.0f, 0.0f, 0.0f);
  for (const float beyond : {5.0f, -5.0f}) {
    Game::Tuff* t = placed(b->mPosition + ahead * (sight + beyond));
    // The old target 30 away is put back for each tuff, so finding it unchanged means that the
    // tuff was not seen.
    b->mWalkTarget = kept;
    b->chooseWalkTarget();
    EXPECT_EQ(b->mWalkTarget, beyond < 0.0f ? t->getPosition() : kept) << beyond << " beyond fp12";
    t->kill(nullptr);
  }
  // A captain at its right: seen, motion 9; unseen, the direction is a
  // draw (0: straight ahead, motion 3), and the water shot, with no
  // coloured tuff, draws its landing point (two draws more).
  const float right = b->mFaceDir + 3.14159265f / 2.0f;
  // The captain stands a quarter turn from the heading, so a boss that sees it picks the motion
  // for that side, 9. Straight ahead would give 3 and could not be told from a draw of 0.
  const Vector3f side(std::sin(right), 0.0f, std::cos(right));
  Game::Navi* n = captain(0, b->mPosition + side * 1275.0f);
  BT::AttackMgr& a = *b->mAttackMgr;
  sys->mDeltaTime = 1.0f / 60.0f;
  a.readWaterEmitter();
  struct Case {
    float distance;
    int motion;
    int shotDraws;
  };
  std::vector<int> draws_;
  for (const Case c : {Case{1275.0f, 9, 0}, Case{1285.0f, 3, 2}}) {
    n->setPosition(b->mPosition + side * c.distance, false);
    n->updateCell();
    // Fixes the direction drawn when no captain is seen. Without it the unseen case would not be
    // sure to give motion 3.
    scriptNextDraw(0);
    EXPECT_EQ(b->getFireDirectionMotion(), c.motion) << c.distance;
    // The count starts after the direction is chosen, so it holds only the draws of the shot. The
    // two shots are compared with each other and not with a fixed number, which leaves out the
    // draws that both make.
    markDraws();
    a.shootWater();
    draws_.push_back(draws());
  }
  EXPECT_EQ(draws_[1], draws_[0] + 2) << "the captain 5 beyond 1280 is not aimed at";
  a.stopAll();
  // The frame time is a global, so it is put back to the 1/30 s that the other tests count with.
  sys->mDeltaTime = 1.0f / 30.0f;
}

TEST_F(BigTreasureTest, AWaterBombLeavesAt1050AndLandsAbout105FramesLaterAtTheAimedPoint) {
  makeManager();
  BT::Obj* b = boss();
  BT::AttackMgr& a = *b->mAttackMgr;
  sys->mDeltaTime = 1.0f / 60.0f;
  a.readWaterEmitter();
  const Vector3f origin = a.mWaterOrigin;
  Game::Tuff* t = placed(Vector3f(origin.x + 300.0f, origin.y, origin.z), 1);
  // Without jitter the bomb has to come down on the tuff itself, so the landing point can be
  // compared with where it stands.
  a.mSetting.mWaterAngleJitter = 0.0f;
  a.mSetting.mWaterDistanceJitter = 0.0f;
  scriptNextDraw(0);
  a.shootWater();
  auto* bomb = static_cast<BT::BigTreasureWaterAttack*>(a.mWaterActiveList.getChild());
  ASSERT_NE(bomb, nullptr);
  EXPECT_FLOAT_EQ(bomb->mVelocity.y, 1050.0f);
  int frames = 0;
  Vector3f at = bomb->mPosition;
  // Plays the flight by hand: the bomb moves, then loses 20 of its upward speed each frame. From
  // 1050 it reaches the top after 52.5 frames and is back at its starting height after about twice
  // that, 105.
  while (frames < 200) {
    ++frames;
    at = bomb->mPosition;
    if (bomb->mPosition.y < origin.y && bomb->mVelocity.y < 0.0f) break;
    bomb->mPosition += bomb->mVelocity * sys->mDeltaTime;
    bomb->mVelocity.y -= 20.0f;
  }
  EXPECT_NEAR(frames, 105, 2);
  EXPECT_NEAR(at.x, t->getPosition().x, 6.0f);
  a.stopAll();
  t->kill(nullptr);
  // Straight under the nozzle, the jitter taking the distance below 0.
  a.mSetting.mWaterDistanceJitter = 50.0f;
  Game::Navi* n = captain(0, Vector3f(origin.x, 0.0f, origin.z));
  n->updateCell();
  scriptNextDraw(0);  // r1: distance jitter -50
  a.shootWater();
  // The first bomb is still in the list after stopAll, and the new one stands behind it, so the
  // second entry is the one to measure.
  auto* near = static_cast<BT::BigTreasureWaterAttack*>(a.mWaterActiveList.getChild()->getNext());
  ASSERT_NE(near, nullptr);
  const float h = std::hypot(near->mVelocity.x, near->mVelocity.z);
  // The flight takes 1050 / 20 = 52.5 frames. Half a unit spread over them at 60 frames a second
  // is a speed of about 0.57.
  EXPECT_NEAR(h, 0.5f / (1050.0f / 20.0f) * 60.0f, 1e-3f) << "w = 0.5";
  sys->mDeltaTime = 1.0f / 30.0f;
}

TEST_F(BigTreasureTest, ANoFrameTimeOrAnEmptyPoolShootsNothingAndShadowsPastSixteenAreNotDrawn) {
  makeManager();
  BT::Obj* b = boss();
  BT::AttackMgr& a = *b->mAttackMgr;
  // The speeds are worked out from the frame time, so with none the shot must be given up before
  // it is counted.
  sys->mDeltaTime = 0.0f;
  a.shootWater();
  EXPECT_EQ(a.mWaterShots, 0);
  sys->mDeltaTime = 1.0f / 30.0f;
  // Three shots more than the pool holds: these find it empty and are counted as exhausted, not as
  // shots.
  for (int i = 0; i < BT::AttackMgr::kWaterPool + 3; ++i) a.shootWater();
  EXPECT_EQ(a.mWaterShots, BT::AttackMgr::kWaterPool);
  EXPECT_EQ(a.mExhausted, 3);
  // Sixteen bombs take every shadow: the balls get none.
  a.mSetting.mBallCount = 16;
  const int before = rootCount(b);
  // The bombs in the air already hold the shadows, so the number of nodes on the root must not
  // change.
  a.attachShadow(&b->mPosition, 7.5f);
  EXPECT_EQ(rootCount(b), before);
  for (CNode* n = a.mWaterActiveList.getChild(); n != nullptr; n = n->getNext()) {
    const Vector3f& v = static_cast<BT::BigTreasureWaterAttack*>(n)->mVelocity;
    ASSERT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z));
  }
}

// The chain: with no interval it forms whole at the discharge start; at
// 0.02 with twelve balls it takes thirteen steps; a tuff on the line
// between two balls is pushed straight up.
TEST_F(BigTreasureTest, TheElectricChainFormsByItsIntervalAndPushesATuffOnItsLineStraightUp) {
  makeManager();
  BT::Obj* b = boss();
  BT::AttackMgr& a = *b->mAttackMgr;
  BT::Parms& p = *static_cast<BT::Parms*>(b->parms());
  const struct {
    float interval;
    int balls, steps;
  } cases[] = {{0.0f, 10, 1}, {0.02f, 12, 13}};
  for (const auto& c : cases) {
    // Every electric setting gets the same values, so it makes no difference which one startElec
    // picks.
    for (auto& set : p.mProperParms.mElec) {
      set.mChainInterval.mValue = c.interval;
      set.mBallCount.mValue = c.balls;
      set.mDischargeStart.mValue = 0.5f;
    }
    a.stopAll();
    a.startElec();
    int steps = 0;
    int last = a.mSetting.mLinksMade;
    bool before = true;
    // 200 updates of 1/30 s are more than 6 s, enough for the start at 0.5 s and for the whole
    // chain after it.
    for (int i = 0; i < 200; ++i) {
      a.update();
      if (a.mSetting.mLinksMade != last) {
        ++steps;
        if (before) {
          // The first change in the number of links must not come before the discharge starts.
          // What is linked at that moment shows whether the chain forms at once, with ten links,
          // or begins with one.
          EXPECT_GT(a.mTimer, 0.5f);
          int first = 0;
          for (CNode* n = a.mElecActiveList.getChild(); n != nullptr; n = n->getNext()) {
            first += static_cast<BT::BigTreasureElecAttack*>(n)->mLink != nullptr ? 1 : 0;
          }
          EXPECT_EQ(first, c.interval == 0.0f ? c.balls : 1) << "the first step links the core";
        }
        before = false;
      }
      last = a.mSetting.mLinksMade;
    }
    EXPECT_EQ(steps, c.steps) << c.interval;
    int linked = 0;
    for (CNode* n = a.mElecActiveList.getChild(); n != nullptr; n = n->getNext()) {
      linked += static_cast<BT::BigTreasureElecAttack*>(n)->mLink != nullptr ? 1 : 0;
    }
    // Core and balls together are one more than the number of balls, and the last one links to
    // nothing, so there are as many links as balls.
    EXPECT_EQ(linked, c.balls) << "the core and every ball but the last";
  }
  a.stopAll();
  EXPECT_EQ(a.mElecActiveList.getChildCount(), 0);
  // Two balls along x; a tuff midway on the line.
  BT::BigTreasureElecAttack first(b, &a.mSetting);
  BT::BigTreasureElecAttack second(b, &a.mSetting);
  first.mPosition = Vector3f(0.0f, 0.0f, 0.0f);
  second.mPosition = Vector3f(100.0f, 0.0f, 0.0f);
  first.mLink = &second;
  placed(Vector3f(50.0f, 0.0f, 0.0f));
  const int hits = a.mHits[BT::Element::kElec];
  first.discharge();
  // The tuff at x 50 touches neither ball but lies on the line between them. One hit is counted,
  // and its push has no sideways part.
  EXPECT_EQ(a.mHits[BT::Element::kElec] - hits, 1);
  EXPECT_FLOAT_EQ(a.mLastKnockBack.x, 0.0f);
  EXPECT_FLOAT_EQ(a.mLastKnockBack.y, 150.0f);
  EXPECT_FLOAT_EQ(a.mLastKnockBack.z, 0.0f);
}

// The first boss found asks for its cut scene and lands 4 s later, under
// it; once the scene is seen, a boss found lands at once.
TEST_F(BigTreasureTest, TheFindCutSceneIsAskedForOncePerSaveAndABossFoundAfterItLandsAtOnce) {
  makeManager();
  Game::MoviePlayer player;
  // The global points to a player on this test's stack, so it is cleared again before the test
  // ends.
  Game::moviePlayer = &player;
  Game::cutSceneRequests().clear();
  BT::Obj* b = boss();
  // Ten inside the private distance, so the first step already finds the captain and makes the
  // request.
  captain(0, Vector3f(b->parms()->mGeneral.mPrivateDistance() - 10.0f, 0.0f, 0.0f));
  step();
  ASSERT_EQ(Game::cutSceneRequests().size(), 1u);
  EXPECT_EQ(Game::cutSceneRequests()[0], "g36_find_tobin");
  EXPECT_TRUE(Game::playData->isDemoFlag(23));
  // Counted from the step after the request. 4 s at 30 steps a second make 120, with 2 of room for
  // where the count begins.
  int ticks = 0;
  for (; ticks < 200 && b->getCurrStateID() == ID::kStay; ++ticks) step();
  EXPECT_EQ(b->getCurrStateID(), ID::kLand);
  EXPECT_NEAR(ticks, 120, 2) << "4 s at 30 ticks a second";
  b->kill(nullptr);
  // The manager holds one boss, so the first has to be killed and its place freed before the
  // second can be born.
  step();
  BT::Obj* second = boss();
  step();
  step();
  EXPECT_EQ(Game::cutSceneRequests().size(), 1u) << "seen: no second request";
  EXPECT_EQ(second->getCurrStateID(), ID::kLand);
  Game::moviePlayer = nullptr;
}

TEST_F(BigTreasureTest, ItsDeathShakesAtEvent10DropsAt100AndIsRemovedAt1000) {
  makeManager();
  BT::Obj* b = landed();
  b->mFsm->transit(b, ID::kDead, nullptr);
  auto* blend = static_cast<Game::EnemyBlendAnimatorBase*>(b->mAnimator);
  // The change into the death may still be blending. The current motion is then the old one and
  // the second animator holds the one it goes to, so the motion is read from there.
  const int toward = blend->mBlend.mBlending ? blend->mBlend.mAnimatorB.mCurrentAnim->mId : b->getCurrentMotion();
  EXPECT_EQ(toward, BT::Motion::kDead);
  Game::Pellet* tobbo = b->mTreasures[BT::kTobbo];
  ASSERT_NE(tobbo, nullptr);
  bool released = false;
  for (int i = 0; i < 120 && b->isEvent(Game::EnemyFlagA::kInUse); ++i) {
    step();
    // The treasure's slot turning empty is the sign of the drop, and only the first such step is
    // examined.
    if (!released && b->mTreasures[BT::kTobbo] == nullptr) {
      released = true;
      // The motion list puts key 100 on frame 12, so a drop at an earlier frame would have come
      // from another key.
      EXPECT_GE(b->getMotionFrameInt(), 12.0f) << "the drop at event 100";
    }
  }
  EXPECT_TRUE(released);
  EXPECT_FALSE(b->isEvent(Game::EnemyFlagA::kInUse)) << "removed at the end";
  EXPECT_EQ(panics_.only(), "");
}

}  // namespace

// The treasure runners as the game runs them: the element kinds' managers
// made by the factory on the flat floor (20), sharing one model in
// "FireOtakara" and test motions (the flicks discharge at key 3, frame 8,
// and shake off at key 2, frame 12; the take and the drop act at key 2,
// frame 5), with loose pellets made by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Game/Bomb.h"
#include "Game/CollPart.h"
#include "Game/Otakara.h"
#include "Game/Pellet.h"
#include "Game/Vodizo.h"
#include "Quarto/Q3D/Q3DMaterial.h"
#include "Quarto/Q3D/Q3DMaterialAnm.h"
#include "Quarto/Q3D/Q3DMaterialTable.h"
#include "Quarto/Q3D/Q3DModelData.h"
#include "Quarto/Q3D/Q3DTevBlock.h"
#include "Quarto/QKernel/QKRAram.h"
#include "TSM/EnemyBase.h"
#include "support/rarc_writer.h"
#include "sysVTU/AramMgr.h"
#include "plugProjectGorvathU/FamilyFixture.h"
#include "sysVTU/LoadResource.h"

namespace {

using enemy_test::FamilyTest;
using enemy_test::MotionSet;
namespace OB = Game::OtakaraBase;
namespace ID = Game::OtakaraBase::StateID;

constexpr float kFloor = 20.0f;

// The leading 12 counts the motions, and the pairs are frame then key: "8 3 12 2" fires key 3 at
// frame 8 and key 2 at frame 12. The lengths in motions_ go by this order, so a motion added here
// needs its length at the same place there.
constexpr const char* kMotions =
    "12\nwait ow.bck 0 0 9 1 -1\nmove om.bck 0 0 9 1 -1\nturn ot.bck 0 0 9 1 -1\nflick of.bck 8 3 12 2 -1\n"
    "take oa.bck 5 2 -1\nitemwait oj.bck 0 0 9 1 -1\nitemmove on.bck 0 0 9 1 -1\nitemturn ou.bck 0 0 9 1 -1\n"
    "itemflick og.bck 8 3 12 2 -1\nitemdrop oe.bck 5 2 -1\ndead od.bck -1\ncarcass oc.bck -1\n";
// Set-up asks for "otakara" and "center" and stops without them; a later test erases them in turn.
const std::vector<std::string> kJoints = {"root", "otakara", "center"};

using enemy_test::palettedSkinFile;
using enemy_test::skinFile;

// The parameter archive holding the runners' collision.
std::vector<std::uint8_t> collArchive(const std::string& coll) {
  // The text goes under the one path that the kinds' collision is read from. The archive has an
  // effect only once the test has created the auxiliary memory and loaded its file list, before
  // the runners are made.
  test_support::RarcWriter writer("parm");
  writer.add("otakara/enemycoll.txt", std::vector<std::uint8_t>(coll.begin(), coll.end()));
  return writer.build();
}

// Fixture for the runner kinds. A test calls insertDisc() and then makeKinds(), and gets its
// runner from runner(); the order is fixed because the managers load the model and textures when
// they are made. SetUp() leaves out the collision archive, and the tests that need body parts add
// it themselves.
class OtakaraTest : public FamilyTest {
 protected:
  void SetUp() override {
    FamilyTest::SetUp();
    const float rect[4] = {-2000.0f, -2000.0f, 2000.0f, 2000.0f};
    cellPyramid(rect, 100.0f);
    if (LoadResource::gLoadResourceMgr == nullptr) new LoadResource::Mgr();
  }
  // Deletes the pellets made by pellet() before the base fixture takes the rest down. Those from
  // listedPellet() belong to the pellet manager and are not in this list.
  void TearDown() override {
    for (Game::Pellet* p : pellets_) delete p;
    FamilyTest::TearDown();
  }
  // The kinds' disc; `extra` files join it (or replace the gas texture).
  void insertDisc(bool withGas = true, const std::vector<std::string>& joints = kJoints,
                  std::vector<std::pair<std::string, std::vector<std::uint8_t>>> extra = {},
                  std::vector<std::string> textures = {}) {
    test_support::Q3DModelWriter writer;
    // The joint count is taken from the same list as the names, so a test that erases a joint gets
    // a consistent model.
    writer.joints = static_cast<std::uint16_t>(joints.size());
    writer.joint_names = joints;
    writer.material_names = {"mat_body"};
    writer.textures = true;
    writer.texture_names = std::move(textures);
    writer.tex_coords = true;
    // The one model lies under FireOtakara and serves all the kinds; what differs between them on
    // the disc is the texture file.
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> files = {
        {"/enemy/data/FireOtakara/model.szs", modelFile(writer)},
        {"/enemy/data/ElecOtakara/otakara_yellow_s3tc.bti", skinFile(0x11)},
        {"/enemy/data/FireOtakara/otakara_red_s3tc.bti", skinFile(0x77)},
    };
    if (withGas) files.emplace_back("/enemy/data/GasOtakara/otakara_purple_s3tc.bti", skinFile(0x33));
    files.emplace_back("/enemy/data/BombOtakara/otakara_bomb_s3tc.bti", skinFile(0x55));
    files.emplace_back("/enemy/data/Bomb/model.szs", modelArchive({"root", "core1"}));
    // To replace the gas texture a test passes withGas as false along with its own file, so that
    // the path is on the disc once.
    for (auto& file : extra) files.push_back(std::move(file));
    kit().insertDisc(files);
  }
  // All the counts are registered first and then allocated in a single call. Only after that do
  // the managers exist and can be given their motions; a kind without a manager is skipped.
  void makeKinds(std::initializer_list<std::pair<int, int>> kinds) {
    for (const auto& [type, count] : kinds) general()->addEnemyNum(type, static_cast<std::uint8_t>(count), nullptr);
    general()->allocateEnemys(0, -1);
    for (const auto& kind : kinds) {
      if (Game::EnemyMgrBase* mgr = general()->getEnemyMgr(kind.first)) animate(mgr, motions_);
    }
    // When bombs are among the kinds, the loop above has handed them the runners' motions. This
    // call gives them their own and so has to come last.
    if (Game::EnemyMgrBase* b = general()->getEnemyMgr(Game::Bomb::kType)) animate(b, bombMotions_);
  }
  // Valid only for a bomb runner, whose held item is a bomb. Without one the result is null, which
  // tests check before using it.
  static Game::Bomb::Obj* bombOf(OB::Obj* o) { return static_cast<Game::Bomb::Obj*>(o->mHeldItem); }
  OB::Obj* runner(int type = Game::ElecOtakara::kType, const Vector3f& at = Vector3f(0.0f, kFloor, 0.0f)) {
    return static_cast<OB::Obj*>(bearAt(type, at, 0.0f));
  }
  // A pellet outside the pellet manager, so a runner's search does not come upon it and the test
  // must set it as the target. Its height of 12 is what later gives the body part an offset of 6.
  Game::Pellet* pellet(const Vector3f& at, float pRadius = 10.0f) {
    auto* p = new Game::Pellet();
    p->init(nullptr);
    p->setAlive(true);
    p->mPRadius = pRadius;
    p->mHeight = 12.0f;
    p->setPosition(at, false);
    pellets_.push_back(p);
    return p;
  }
  // A number pellet of the pellet manager, where a runner's search sees it.
  Game::Pellet* listedPellet(const Vector3f& at) {
    Game::PelletInitArg arg;
    arg.mListKind = 0;
    arg.mConfigIndex = 0;
    // The manager owns this pellet, so it is not added to pellets_. A null result means that the
    // manager had none to give.
    Game::Pellet* p = Game::pelletMgr->birth(arg);
    if (p == nullptr) return nullptr;
    p->init(&arg);
    p->setPosition(at, false);
    return p;
  }
  // The runner carrying a pellet just in front of it.
  Game::Pellet* carry(OB::Obj* o, float pRadius = 10.0f) {
    Game::Pellet* p = pellet(o->mPosition + Vector3f(0.0f, 0.0f, 10.0f), pRadius);
    // takeItem() takes whatever the target is, so the target has to be set first. This goes
    // straight to carrying, without the take state or its key.
    o->mTargetCreature = p;
    EXPECT_TRUE(o->takeItem());
    return p;
  }
  // One frame with the culling flag cleared on all runners of the kinds that were made. Kinds
  // without a manager are passed over.
  void step() {
    for (int type : OB::kKinds) {
      Game::EnemyMgrBase* mgr = general()->getEnemyMgr(type);
      if (mgr == nullptr) continue;
      for (int i = 0; i < mgr->getMaxObjects(); ++i) mgr->getEnemy(i)->mFlagsA &= ~Game::EnemyFlagA::kCulling;
    }
    tick();
  }
  // Returns a reference, so a test can overwrite a parameter through mValue.
  static Game::EnemyParmsBase::Parms& g(OB::Obj* o) { return o->parms()->mGeneral; }

  MotionSet motions_{kMotions, {10, 10, 10, 20, 10, 10, 10, 10, 20, 10, 10, 10}};
  // The fuse runs 20 frames with key 2 at frame 5, and the count runs 10 frames without a key.
  MotionSet bombMotions_{"2\nfuse bf.bck 5 2 -1\ncount bc.bck -1\n", {20, 10}};
  std::vector<Game::Pellet*> pellets_;
};

TEST_F(OtakaraTest, DamageWhileCarryingWearsTheTreasureNotTheRunner) {
  insertDisc();
  makeKinds({{Game::ElecOtakara::kType, 1}});
  OB::Obj* o = runner();
  Game::CollPart part;
  const float fp36 = g(o).mHipDropDamage();
  const float treasure = o->proper().mTreasureLife();
  const struct {
    const char* what;
    bool carrying;
    // Chooses which callback the row goes through in the switch below.
    int hit;  // 0 part damage, 1 bomb, 2 hip drop, 3 earthquake, 4 damage without a part
    float damage;
    float treasureLeft;
    float ownDamage;
  } cases[] = {
      {"a bite while carrying", true, 0, 30.0f, treasure - 30.0f, 0.0f},
      {"more than is left", true, 0, treasure + 50.0f, 0.0f, 0.0f},
      {"a blast while carrying", true, 1, 40.0f, treasure - 40.0f, 0.0f},
      {"a hip drop while carrying", true, 2, 5.0f, 0.0f, fp36},
      {"an earthquake while carrying", true, 3, 0.0f, 0.0f, 0.0f},
      {"a bite empty-handed", false, 0, 30.0f, 0.0f, 30.0f},
      {"no collision part", false, 4, 30.0f, 0.0f, 0.0f},
      {"a hip drop empty-handed", false, 2, 7.0f, 0.0f, 7.0f + fp36},
      {"a blast empty-handed", false, 1, 40.0f, 0.0f, 40.0f},
      {"an earthquake empty-handed", false, 3, 0.0f, 0.0f, 0.0f},
  };
  for (const auto& c : cases) {
    // Removes what the last row left, and the damage gathered so far is zeroed, so the rows do not
    // depend on each other. A new carry starts again from the full treasure life, which is why the
    // expected values are counted from it.
    o->releaseItem(false);
    o->mDamageThisFrame = 0.0f;
    if (c.carrying) carry(o);
    switch (c.hit) {
      case 0: EXPECT_TRUE(o->damageCallback(nullptr, c.damage, &part)) << c.what; break;
      case 1: o->bombCallback(nullptr, Vector3f(0.0f, 0.0f, 0.0f), c.damage); break;
      case 2: o->hipdropCallback(nullptr, c.damage, &part); break;
      case 3: o->earthquakeCallback(nullptr, 10.0f); break;
      // A hit with no collision part is refused and changes nothing, even empty-handed.
      default: EXPECT_FALSE(o->damageCallback(nullptr, c.damage, nullptr)) << c.what; break;
    }
    EXPECT_FLOAT_EQ(o->mTreasureLife, c.treasureLeft) << c.what;
    EXPECT_FLOAT_EQ(o->mDamageThisFrame, c.ownDamage) << c.what;
  }
}

TEST_F(OtakaraTest, AFlightPointBeyondTheTerritoryLandsOnItsRimAtHomeHeight) {
  insertDisc();
  makeKinds({{Game::ElecOtakara::kType, 1}});
  OB::Obj* o = runner();
  // Round numbers replace the parameters so that the points can be worked out by hand: one flight
  // is 80 long and the territory reaches 200 from home. Home is put at 35, above the floor at 20,
  // to show which height a point takes.
  g(o).mSpeed.mValue = 80.0f;
  g(o).mTerritory.mValue = 200.0f;
  o->mHomePosition = Vector3f(0.0f, 35.0f, 0.0f);
  Game::Tuff* threat = tuff(Vector3f(-30.0f, kFloor, -40.0f));
  // Inside: one speed straight away from the threat.
  o->mPosition = Vector3f(0.0f, kFloor, 0.0f);
  // The threat is 50 away, so the direction is (30, 40) / 50 = (0.6, 0.8), and 80 times that is
  // (48, 64). This is 80 from home and needs no limiting.
  Vector3f p = o->getFleePosition(threat);
  EXPECT_NEAR(p.x, 48.0f, 1e-3f);
  EXPECT_NEAR(p.z, 64.0f, 1e-3f);
  EXPECT_FLOAT_EQ(p.y, kFloor);
  // Outside: on the circle round home, at home's height.
  o->mPosition = Vector3f(150.0f, kFloor, 0.0f);
  threat->setPosition(Vector3f(100.0f, kFloor, 0.0f), false);
  // Running on from 150 would reach 230, beyond the 200 allowed, so the point is pulled back to
  // the circle and takes home's height of 35.
  p = o->getFleePosition(threat);
  EXPECT_NEAR(p.x, 200.0f, 1e-3f);
  EXPECT_NEAR(p.z, 0.0f, 1e-3f);
  EXPECT_FLOAT_EQ(p.y, 35.0f);
  // On the rim itself (200 from home) it stays on its own floor.
  o->mPosition = Vector3f(120.0f, kFloor, 0.0f);
  // 120 + 80 is exactly 200. The limit applies only beyond the rim, so the point keeps the
  // runner's own height of 20.
  p = o->getFleePosition(threat);
  EXPECT_NEAR(p.x, 200.0f, 1e-3f);
  EXPECT_FLOAT_EQ(p.y, kFloor);
  // A threat on its own spot gives no way to run: it stays.
  o->mPosition = Vector3f(100.0f, kFloor, 0.0f);
  // Runner and threat are both at x = 100, so there is no direction to normalise, and the point is
  // the runner's own place.
  p = o->getFleePosition(threat);
  EXPECT_FLOAT_EQ(p.x, 100.0f);
  EXPECT_FLOAT_EQ(p.z, 0.0f);
}

TEST_F(OtakaraTest, ItsCellSphereIsFp33EmptyHandedAndWiderWithAPelletOrABomb) {
  insertDisc();
  makeKinds({{Game::ElecOtakara::kType, 1}, {Game::BombOtakara::kType, 1}, {Game::Bomb::kType, 1}});
  OB::Obj* o = runner();
  g(o).mCellRadius.mValue = 33.0f;  // fp33
  // The runner was born with the old parameter; this takes the new value into its cell radius.
  o->resetCarry();
  EXPECT_FLOAT_EQ(o->getCellRadius(), 33.0f) << "empty-handed";
  carry(o, 17.0f);
  // The radius with a pellet is p_radius + 10, here 17 + 10 = 27. It replaces the empty-handed 33
  // even though it is smaller.
  EXPECT_FLOAT_EQ(o->getCellRadius(), 27.0f) << "a pellet of p_radius 17 on its back";
  o->releaseItem(false);
  EXPECT_FLOAT_EQ(o->getCellRadius(), 33.0f) << "the pellet dropped";
  // Needs the bomb kind made as well, since the runner is given its bomb at birth.
  OB::Obj* b = runner(Game::BombOtakara::kType, Vector3f(300.0f, kFloor, 0.0f));
  ASSERT_NE(bombOf(b), nullptr);
  EXPECT_FLOAT_EQ(b->getCellRadius(), 25.0f) << "with its bomb";
}

TEST_F(OtakaraTest, TheDropEffectScalesWithThePelletsRadius) {
  insertDisc();
  makeKinds({{Game::ElecOtakara::kType, 1}});
  OB::Obj* o = runner();
  const struct {
    float pRadius;
    float scale;
  } cases[] = {{5.0f, 0.57125f}, {50.0f, 1.425f}};
  // The map radius is 15 for the small pellet and 60 for the large one. Four times the radius
  // gives about two and a half times the effect scale, so the scale is not simply proportional.
  for (const auto& c : cases) {
    carry(o, c.pRadius);
    EXPECT_FLOAT_EQ(o->mMapCollisionRadius, c.pRadius + 10.0f);
    EXPECT_NEAR(o->dropEffectScale(), c.scale, 1e-5f) << c.pRadius;
    const int before = o->mDropEffects;
    EXPECT_TRUE(o->releaseItem(true));
    EXPECT_EQ(o->mDropEffects, before + 1);
    // The first release has already let the pellet go, so a second call has nothing to drop and
    // reports that.
    EXPECT_FALSE(o->releaseItem(true)) << "nothing is held any more";
  }
}

TEST_F(OtakaraTest, AWaitingRunnerWithAPelletInReachGoesToTakeItThatFrameThoughACaptainIsInSight) {
  insertDisc();
  makeKinds({{Game::ElecOtakara::kType, 1}});
  OB::Obj* o = runner();
  ASSERT_EQ(o->getCurrStateID(), ID::kWait);
  // The captain ahead would send it turning away; the pellet between
  // them, in front and within reach, wins.
  captain(0, Vector3f(0.0f, kFloor, 60.0f));
  // A pellet from the manager is used because the runner must find it by its own search.
  Game::Pellet* p = listedPellet(Vector3f(0.0f, kFloor, 15.0f));
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(o->findPellet(), p);
  // A speed left over from moving, so that the zero checked below proves that the runner was
  // stopped and was not merely standing.
  o->mTargetVelocity = Vector3f(5.0f, 0.0f, 5.0f);
  step();
  // The next state is chosen in the very frame of the search, while the current state is still the
  // wait. The loop below lets that state come to its end.
  EXPECT_EQ(o->mNextState, ID::kTake) << "the take, not the move toward it";
  EXPECT_EQ(o->mTargetCreature, p);
  EXPECT_FLOAT_EQ(o->mTargetVelocity.x, 0.0f) << "and it stops";
  for (int i = 0; i < 30 && o->getCurrStateID() == ID::kWait; ++i) step();
  EXPECT_EQ(o->getCurrStateID(), ID::kTake);
}

TEST_F(OtakaraTest, SoonAfterADropOnlyThreatsAreSought) {
  insertDisc();
  makeKinds({{Game::ElecOtakara::kType, 1}});
  OB::Obj* o = runner();
  // Below the catch time, so the runner is still in the period after a drop in which it looks for
  // threats alone.
  o->mCatchTimer = 1.0f;
  EXPECT_FALSE(o->findTarget(false)) << "no threat in sight";
  // The timer advances inside findTarget() even when nothing is found; otherwise the runner would
  // ignore pellets for good.
  EXPECT_GT(o->mCatchTimer, 1.0f) << "the catch timer runs while pellets are ignored";
  captain(0, Vector3f(0.0f, kFloor, 60.0f));
  EXPECT_TRUE(o->findTarget(false));
  // A flight has a place to go and no creature to go to. The captain is ahead at z = 60, so the
  // place must have a negative z.
  EXPECT_EQ(o->mTargetCreature, nullptr);
  EXPECT_LT(o->mTargetPosition.z, 0.0f) << "away from the captain";
}

TEST_F(OtakaraTest, APelletTakenAwayBeforeTheTakeKeyEndsInADropOfNothing) {
  insertDisc();
  makeKinds({{Game::ElecOtakara::kType, 1}});
  OB::Obj* o = runner();
  Game::Pellet* p = pellet(Vector3f(0.0f, kFloor, 15.0f));
  Matrix34 other;
  // The state is entered by hand, so the target and its place, which the search would have set,
  // must be filled in first.
  o->mTargetCreature = p;
  o->mTargetPosition = p->getPosition();
  o->mFsm->transit(o, ID::kTake, nullptr);
  // Makes the pellet look carried by something else after the take has begun. The runner finds out
  // at key 2, on frame 5 of the motion.
  p->mCaptureMatrix = &other;
  int frames = 0;
  while (o->getCurrStateID() == ID::kTake && frames < 60) {
    step();
    ++frames;
  }
  EXPECT_EQ(o->getCurrStateID(), ID::kItemDrop);
  EXPECT_EQ(o->mCarriedPellet, nullptr);
  for (int i = 0; i < 30 && o->getCurrStateID() == ID::kItemDrop; ++i) step();
  // The drop state is passed through with empty hands, so its key must not count a drop effect.
  // The catch timer is still restarted.
  EXPECT_EQ(o->mDropEffects, 0) << "nothing was dropped";
  EXPECT_LT(o->mCatchTimer, o->proper().mCatchTime()) << "pellets are ignored after the drop";
  // The matrix is a local of this test, while the pellet lives until TearDown(), so the pointer
  // must be cleared before the test ends.
  p->mCaptureMatrix = nullptr;
}

TEST_F(OtakaraTest, TheItemFlickDischargesAndATreasureUsedUpInItEndsInTheDrop) {
  insertDisc();
  makeKinds({{Game::ElecOtakara::kType, 1}});
  OB::Obj* o = runner();
  Game::Pellet* p = carry(o);
  o->mFsm->transit(o, ID::kItemFlick, nullptr);
  EXPECT_TRUE(o->mIsCharging);
  int frames = 0;
  // The attack timer falls below 1 at the discharge key. The frame limit keeps the loop from
  // running on if the key never comes.
  while (o->mAttackTimer >= 1.0f && frames < 60) {
    step();
    ++frames;
  }
  EXPECT_LT(o->mAttackTimer, 1.0f) << "the discharge key opens the hit window";
  EXPECT_FALSE(o->mIsCharging);
  Game::CollPart part;
  // Far more than the treasure has left, so it is used up while the flick is still playing.
  o->damageCallback(nullptr, 1000.0f, &part);
  EXPECT_EQ(o->getCurrStateID(), ID::kItemFlick) << "the flick plays to its end";
  std::vector<int> seen;
  // The frame counter goes on from the loop above, so the limit of 120 covers both. The last entry
  // in seen is the first state after the flick.
  while (o->getCurrStateID() == ID::kItemFlick && frames < 120) {
    step();
    ++frames;
    seen.push_back(o->getCurrStateID());
  }
  EXPECT_EQ(o->getCurrStateID(), ID::kItemDrop);
  EXPECT_EQ(seen.back(), ID::kItemDrop) << "straight from the flick, not through the carrying states";
  // Entering the drop state is not yet the drop: the pellet stays held until key 2 at frame 5.
  EXPECT_EQ(o->mCarriedPellet, p) << "dropped at the drop's key";
  for (int i = 0; i < 30 && o->getCurrStateID() == ID::kItemDrop; ++i) step();
  EXPECT_EQ(o->mCarriedPellet, nullptr);
  // Letting go clears the capture matrix, so the pellet is no longer moved by the runner, and
  // gives it an upward speed of 100.
  EXPECT_EQ(p->mCaptureMatrix, nullptr);
  EXPECT_FLOAT_EQ(p->getVelocity().y, 100.0f) << "the pellet hops up";
}

TEST_F(OtakaraTest, OnlyTheEmptyHandedFlickRequestsItsChargeSoundAndOnlyUntilItsDischarge) {
  insertDisc();
  makeKinds({{Game::ElecOtakara::kType, 1}});
  OB::Obj* o = runner();
  TSM::EnemyBase* sound = o->getJAIObject();
  ASSERT_NE(sound, nullptr);
  // The charge sounds asked for since the journal's count `from`.
  auto chargesSince = [sound](int from) {
    int n = 0;
    // The journal is a ring, so the running count is reduced to an index. The result is right as
    // long as no more than kJournal sounds were asked for since the given count.
    for (int k = from; k < sound->mAsked; ++k) n += sound->mJournal[k % TSM::EnemyBase::kJournal] == OB::kChargeSe;
    return n;
  };
  const struct {
    int state;
    bool carrying;
  } cases[] = {{ID::kFlick, false}, {ID::kItemFlick, true}};
  for (const auto& c : cases) {
    o->releaseItem(false);
    if (c.carrying) carry(o);
    o->mFsm->transit(o, c.state, nullptr);
    int charging = 0;
    int after = 0;
    for (int frames = 0; frames < 60 && o->getCurrStateID() == c.state; ++frames) {
      // Read before the frame runs, so the frame in which the discharge happens still counts as
      // charging and still requests the sound.
      const bool wasCharging = o->mIsCharging;
      const int before = sound->mAsked;
      step();
      const int requested = chargesSince(before);
      // A frame that leaves the state is not judged as a charging one, since another state may
      // have run in it.
      if (wasCharging && o->getCurrStateID() == c.state) {
        ++charging;
        EXPECT_EQ(requested, c.carrying ? 0 : 1) << c.state << " frame " << frames;
      } else if (!wasCharging) {
        ++after;
        EXPECT_EQ(requested, 0) << c.state << " frame " << frames << ": after the discharge";
      }
    }
    // Without these two checks the expectations inside the loop could pass by never being reached.
    EXPECT_GT(charging, 1) << c.state;
    EXPECT_GT(after, 1) << c.state;
  }
  o->releaseItem(false);
}

TEST_F(OtakaraTest, AFlickSpendsTheGatheredHitsSoTheRunnerDoesNotFlickAgainUnhit) {
  insertDisc();
  makeKinds({{Game::ElecOtakara::kType, 1}});
  OB::Obj* o = runner();
  Game::Tuff* t = tuff(o->mPosition + Vector3f(0.0f, 10.0f, 0.0f));
  t->startStick(o, nullptr);
  ASSERT_EQ(o->mStuckCount, 1);
  // A rate of 0 keeps the tufflet on through the flick. It must stay, because the test shows that
  // a clinging creature alone, without new hits, does not bring on another flick.
  g(o).mShakeOffRate.mValue = 0.0f;  // the tufflet holds on
  // Two hits over the first shake limit, enough for the shake-off to be due at once, as the next
  // check confirms.
  o->mInstantDamage = static_cast<float>(g(o).mShakeHitA() + 2);
  ASSERT_TRUE(o->isShakeOffTime(false));
  o->mFsm->transit(o, ID::kFlick, nullptr);
  int flicks = 0;
  // Starts as the flick so that the one begun by hand is not counted; only a later entry into the
  // state is.
  int last = ID::kFlick;
  for (int i = 0; i < 120; ++i) {
    step();
    if (o->getCurrStateID() == ID::kFlick && last != ID::kFlick) ++flicks;
    last = o->getCurrStateID();
  }
  EXPECT_EQ(flicks, 0) << "no flick again without new hits";
  // The flick has spent the gathered hits; had they remained, the shake-off would have been due
  // again.
  EXPECT_FLOAT_EQ(o->mInstantDamage, 0.0f);
  EXPECT_EQ(o->mStuckCount, 1) << "the tufflet still clings";
  t->endStick();
  EXPECT_EQ(o->mStuckCount, 0);
}

TEST_F(OtakaraTest, TheElectricPushLiftsOnlyTufflets) {
  insertDisc();
  makeKinds({{Game::ElecOtakara::kType, 1}});
  OB::Obj* o = runner(Game::ElecOtakara::kType, Vector3f(10.0f, kFloor, 20.0f));
  g(o).mSearchDistance.mValue = 90.0f;
  g(o).mSearchHeight.mValue = 40.0f;
  Game::Tuff* t = tuff(Vector3f(40.0f, kFloor, 60.0f));
  Game::Navi* n = captain(0, Vector3f(40.0f, kFloor, 60.0f));
  Game::Tuff* under = tuff(Vector3f(10.0f, kFloor + 5.0f, 20.0f));
  const struct {
    const char* what;
    Game::Creature* creature;
    Vector3f push;
  } cases[] = {
      {"a tufflet", t, {54.0f, 40.0f, 72.0f}},
      {"a captain", n, {54.0f, 0.0f, 72.0f}},
      {"one on the runner's spot", under, {0.0f, 40.0f, 0.0f}},
  };
  for (const auto& c : cases) {
    const Vector3f v = Game::ElecOtakara::knockBack(o, c.creature);
    EXPECT_NEAR(v.x, c.push.x, 1e-3f) << c.what;
    EXPECT_NEAR(v.y, c.push.y, 1e-3f) << c.what;
    EXPECT_NEAR(v.z, c.push.z, 1e-3f) << c.what;
  }
}

TEST_F(OtakaraTest, TwoKindsShareTheModelAndEachDrawsItsOwnTexture) {
  insertDisc();
  makeKinds({{Game::ElecOtakara::kType, 1}, {Game::FireOtakara::kType, 1}});
  OB::Obj* elec = runner(Game::ElecOtakara::kType);
  OB::Obj* fire = runner(Game::FireOtakara::kType, Vector3f(200.0f, kFloor, 0.0f));
  EXPECT_STREQ(elec->mMgr->getName(), "電気オタカラムシマネージャ");
  EXPECT_STREQ(fire->mMgr->getName(), "火オタカラムシマネージャ");
  // The same model data serves both managers, so a kind's texture cannot be kept in it without
  // changing the other's look.
  ASSERT_EQ(elec->mMgr->mModelData, fire->mMgr->mModelData) << "one model for the kinds";
  elec->changeMaterial();
  const std::vector<std::uint8_t> elecList = enemy_test::firstShapeDiffList(elec);
  fire->changeMaterial();
  const std::vector<std::uint8_t> fireList = enemy_test::firstShapeDiffList(fire);
  EXPECT_NE(elecList, fireList);
  // The electric runner's list is read again after the fire runner has recorded its own, to show
  // that the shared model did not carry one kind's texture over to the other.
  EXPECT_EQ(enemy_test::firstShapeDiffList(elec), elecList);
  EXPECT_EQ(panics_.only(), "");
}

// A texture-number animation on the body material: the recorded texture
// swap loads texture 1 (the model's own) in place of the kind's at 0.
TEST_F(OtakaraTest, TheTextureSwapRecordsTheMaterialsOwnCalculation) {
  // Stands for a texture animation by setting texture 1 in slot 0 whenever the material is
  // calculated.
  struct SecondTexture : Q3DMaterialAnm {
    void calc(Q3DMaterial* m) const override {
      if (m->mTevBlock != nullptr) m->mTevBlock->setTexNo(0, 1);
    }
  };
  // Two textures in the model: number 0 is the one that the kind's skin replaces, and number 1 is
  // the model's own.
  insertDisc(true, kJoints, {}, {"skin", "own"});
  makeKinds({{Game::FireOtakara::kType, 1}});
  OB::Obj* o = runner(Game::FireOtakara::kType);
  o->changeMaterial();
  const std::vector<std::uint8_t> still = enemy_test::firstShapeDiffList(o);
  ASSERT_FALSE(still.empty());
  Q3DMaterial* body = o->mMgr->mModelData->getMaterialTable().getMaterialNodePointer(0);
  SecondTexture animation;
  // The model data is shared and the animation is a local, so the old pointer is kept and put back
  // right after the recording.
  void* before = body->mMaterialAnm;
  body->mMaterialAnm = &animation;
  o->changeMaterial();
  body->mMaterialAnm = before;
  // Had the recording left out the material's own calculation, both lists would load texture 0 and
  // be equal.
  EXPECT_NE(enemy_test::firstShapeDiffList(o), still);
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(OtakaraTest, AMissingTextureStopsTheGameAtItsManagersLine) {
  insertDisc(false);
  makeKinds({{Game::GasOtakara::kType, 1}});
  // The line number is part of the expected text, so moving that assertion in the manager's source
  // means changing it here.
  EXPECT_EQ(panics_.onlyWhere(), "plugProjectEskelinU/GasOtakaraMgr:83 T2Assert");
  auto* mgr = static_cast<OB::Mgr*>(general()->getEnemyMgr(Game::GasOtakara::kType));
  ASSERT_NE(mgr, nullptr);
  // The manager outlives the stop but holds no texture.
  EXPECT_EQ(mgr->getChangeTexture(), nullptr);
  panics_.messages().clear();
}

TEST_F(OtakaraTest, ATextureFitsOnlyWithItsWholeImageAndPaletteInsideTheFile) {
  // The header is 32 bytes long, so 31 falls one byte short.
  std::vector<std::uint8_t> cut = skinFile(0x11);
  cut.resize(31);
  const struct {
    const char* what;
    std::vector<std::uint8_t> file;
    bool fits;
  } cases[] = {
      {"the plain image", skinFile(0x11), true},
      {"image and palette inside", palettedSkinFile(32, 64), true},
      {"shorter than its header", cut, false},
      {"an image running past the end", skinFile(0x11, 48), false},
      {"an image before the header", palettedSkinFile(0xFFFFFFE0u, 64), false},
      {"a palette running past the end", palettedSkinFile(32, 80), false},
      {"a palette before the header", palettedSkinFile(32, 0xFFFFFFC0u), false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Game::VodizoBase::isSkinFile(c.file.data(), c.file.size()), c.fits) << c.what;
  }
  // The manager refuses such a file at its line as it refuses a missing one.
  insertDisc(false, kJoints, {{"/enemy/data/GasOtakara/otakara_purple_s3tc.bti", skinFile(0x33, 48)}});
  makeKinds({{Game::GasOtakara::kType, 1}});
  // A file that is present but does not fit stops the load at the same line as a missing one, and
  // leaves no texture either.
  EXPECT_EQ(panics_.onlyWhere(), "plugProjectEskelinU/GasOtakaraMgr:83 T2Assert");
  EXPECT_EQ(static_cast<OB::Mgr*>(general()->getEnemyMgr(Game::GasOtakara::kType))->getChangeTexture(), nullptr);
  panics_.clear();
}

TEST_F(OtakaraTest, AMissingJointOrBodyPartStopsTheSetUpOnItsOwnLine) {
  ASSERT_NE(QKRAram::create(0x100000, 0x200000, 8, 7, 6), nullptr);
  // A well-formed collision whose one child is called "legs", so the lookup of "body" fails
  // without the file itself being at fault.
  const std::string withoutBody = "1 20.0 root ____ 0.0 0.0 0.0 0 0\n0 10.0 legs ____ 0.0 0.0 0.0 0 0\n";
  const struct {
    const char* what;
    const char* missingJoint;
    bool coll;
  } cases[] = {
      {"joint otakara", "otakara", false},
      {"joint center", "center", false},
      {"part body", nullptr, true},
  };
  std::vector<int> lines;
  for (const auto& c : cases) {
    std::vector<std::string> joints = kJoints;
    if (c.missingJoint != nullptr) joints.erase(std::find(joints.begin(), joints.end(), c.missingJoint));
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> extra;
    if (c.coll) extra.emplace_back("/enemy/parm/enemyParms.szs", collArchive(withoutBody));
    insertDisc(true, joints, std::move(extra));
    // The file list is loaded only when the case puts the archive on the disc, after the disc is
    // in and before the runners look for their parts.
    if (c.coll) {
      ASSERT_NE(ARAM::gAramMgr->setFileList("/enemy/parm/enemyParms.szs", false), 0u);
    }
    panics_.clear();
    makeKinds({{Game::ElecOtakara::kType, 2}});
    const std::vector<common_test::PanicStop> stops = panics_.stops();
    // Two runners are made and each one's set-up stops once. The first stop is enough for the
    // line.
    ASSERT_EQ(stops.size(), 2u) << c.what << ": one for each runner";
    EXPECT_EQ(stops[0].file, "plugProjectEskelinU/Otakara") << c.what;
    EXPECT_EQ(stops[0].message, "T2Assert") << c.what;
    lines.push_back(stops[0].line);
    // The stopped set-up leaves runners whose frames still do not fail.
    ASSERT_NE(runner(), nullptr) << c.what;
    // The loaded kind is still run for a few frames, so a missing joint or part must be tolerated
    // by the update as well as by the set-up.
    for (int i = 0; i < 3; ++i) step();
    panics_.clear();
    // The next case makes the same kind again from another disc, so the managers must go first.
    dropEnemies();
  }
  std::sort(lines.begin(), lines.end());
  EXPECT_EQ(std::unique(lines.begin(), lines.end()), lines.end()) << "each its own line";
}

TEST_F(OtakaraTest, TheBodyPartFoundAtSetUpIsTheOneACarriedPelletWidens) {
  ASSERT_NE(QKRAram::create(0x100000, 0x200000, 8, 7, 6), nullptr);
  insertDisc(true, kJoints,
             {{"/enemy/parm/enemyParms.szs",
               collArchive("1 20.0 root ____ 0.0 0.0 0.0 0 0\n0 10.0 body ____ 0.0 0.0 0.0 0 0\n")}});
  ASSERT_NE(ARAM::gAramMgr->setFileList("/enemy/parm/enemyParms.szs", false), 0u);
  makeKinds({{Game::ElecOtakara::kType, 1}});
  EXPECT_EQ(panics_.only(), "");
  OB::Obj* o = runner();
  ASSERT_NE(o->mBodyPart, nullptr);
  EXPECT_TRUE(o->mBodyPart->mPartId.match(makeFourCharId("body")));
  carry(o, 17.0f);
  // The body part takes the pellet's p_radius as it is, without the 10 added for the cell and map
  // radius, and moves up by 12 / 2 = 6. Letting go brings back the 10 and the zero offset of the
  // collision text.
  EXPECT_FLOAT_EQ(o->mBodyPart->mRadius, 17.0f);
  EXPECT_FLOAT_EQ(o->mBodyPart->mOffset.y, 6.0f) << "half the pellet's height";
  o->releaseItem(false);
  EXPECT_FLOAT_EQ(o->mBodyPart->mRadius, 10.0f);
  EXPECT_FLOAT_EQ(o->mBodyPart->mOffset.y, 0.0f);
}

TEST_F(OtakaraTest, HitsOnTheBombRunnerLightItsBombOrHurtItWhenPetrified) {
  insertDisc();
  makeKinds({{Game::BombOtakara::kType, 1}, {Game::Bomb::kType, 2}});
  Game::CollPart part;
  const struct {
    const char* what;
    int hit;  // 0 punch, 1 hip drop, 2 blast, 3 earthquake
    bool petrified;
    bool lit;
    bool bombHurt;
  } cases[] = {
      {"a punch", 0, false, true, false},
      {"a hip drop", 1, false, true, false},
      {"a blast", 2, false, true, false},
      {"an earthquake", 3, false, true, false},
      {"a punch on a petrified runner", 0, true, false, true},
      {"a hip drop on a petrified runner", 1, true, false, true},
      {"a blast on a petrified runner", 2, true, false, true},
      {"an earthquake on a petrified runner", 3, true, true, false},
  };
  for (const auto& c : cases) {
    OB::Obj* o = runner(Game::BombOtakara::kType);
    Game::Bomb::Obj* bomb = bombOf(o);
    ASSERT_NE(bomb, nullptr) << c.what;
    EXPECT_EQ(o->getCurrStateID(), ID::kBombWait);
    EXPECT_EQ(bomb->mCarrier, o);
    // Petrified with its runner, the bomb counts the hits that reach it.
    if (c.petrified) {
      // Both flags are set by hand, since the bomb does not take over its runner's condition
      // within this test.
      o->mFlagsA |= Game::EnemyFlagA::kPetrified;
      bomb->mFlagsA |= Game::EnemyFlagA::kPetrified;
    }
    bomb->mStoneHitCount = 0;
    const float life = o->mLife;
    switch (c.hit) {
      case 0: EXPECT_TRUE(o->damageCallback(nullptr, 10.0f, &part)) << c.what; break;
      case 1: o->hipdropCallback(nullptr, 10.0f, &part); break;
      case 2: EXPECT_TRUE(o->bombCallback(nullptr, Vector3f(0.0f, 0.0f, 0.0f), 10.0f)) << c.what; break;
      default: o->earthquakeCallback(nullptr, 10.0f); break;
    }
    EXPECT_EQ(bomb->getCurrStateID(), c.lit ? Game::Bomb::StateID::kBomb : Game::Bomb::StateID::kWait) << c.what;
    // Held, the bomb is proof against hits until its fuse burns.
    EXPECT_EQ((bomb->mFlagsA & Game::EnemyFlagA::kInvincible) != 0, !c.lit) << c.what;
    EXPECT_EQ(bomb->mStoneHitCount, c.bombHurt ? 1 : 0) << c.what;
    bomb->mFlagsA &= ~Game::EnemyFlagA::kPetrified;
    // The runner passes the hits on and takes no harm itself, neither to its life nor as damage
    // gathered in this frame.
    EXPECT_FLOAT_EQ(o->mLife, life) << c.what;
    EXPECT_FLOAT_EQ(o->mDamageThisFrame, 0.0f) << c.what;
    bomb->kill(nullptr);
    EXPECT_EQ(o->mHeldItem, nullptr) << "the bomb lets its runner go";
    // With the bomb gone there is nothing to pass the hit on to, so the callback refuses it.
    EXPECT_FALSE(o->damageCallback(nullptr, 10.0f, &part)) << "no live bomb: " << c.what;
    // There is one runner and a row for each kind of hit, so it must be given back before the next
    // row can have it.
    o->kill(nullptr);
  }
}

TEST_F(OtakaraTest, ABombRunnerWithoutItsBombIsGone) {
  insertDisc();
  makeKinds({{Game::BombOtakara::kType, 2}, {Game::Bomb::kType, 1}});
  // Its bomb blows while it waits: killed in the wait's next step.
  OB::Obj* o = runner(Game::BombOtakara::kType);
  ASSERT_NE(bombOf(o), nullptr);
  // Every bomb taken: the second runner is born without one.
  Game::EnemyMgrBase* bombs = general()->getEnemyMgr(Game::Bomb::kType);
  // Keeps making bombs until the manager has no more to give; the loop has no other work to do.
  for (Game::EnemyBirthArg arg; bombs->birth(arg) != nullptr;) {
  }
  OB::Obj* empty = runner(Game::BombOtakara::kType, Vector3f(300.0f, kFloor, 0.0f));
  EXPECT_EQ(empty->mHeldItem, nullptr);
  // Being born without a bomb does not kill the runner at once. That happens in its common update,
  // called directly further down.
  EXPECT_GT(empty->mLife, 0.0f);
  // Nor is there one to ask with no enemy managers at all.
  Game::GeneralEnemyMgr* general = Game::generalEnemyMgr;
  // The global is empty only around this one call and is restored before anything else uses it.
  // createBomb() must leave the runner without an item and not fail.
  Game::generalEnemyMgr = nullptr;
  empty->createBomb();
  Game::generalEnemyMgr = general;
  EXPECT_EQ(empty->mHeldItem, nullptr);
  empty->doUpdateCommon();
  EXPECT_FLOAT_EQ(empty->mLife, 0.0f) << "no bomb: no life at the next update";
  bombOf(o)->kill(nullptr);
  // Killing the bomb does not itself change the runner's state; the next step notices that it is
  // gone.
  ASSERT_EQ(o->getCurrStateID(), ID::kBombWait);
  EXPECT_TRUE(o->isEvent(Game::EnemyFlagA::kInUse));
  step();
  EXPECT_FALSE(o->isEvent(Game::EnemyFlagA::kInUse));
  EXPECT_FALSE(o->isEvent(Game::EnemyFlagA::kCarcass)) << "the bomb runner leaves no carcass";
}

TEST_F(OtakaraTest, ABombRunnerWhoseBombSticksToAnotherLetsItGoAndIsGone) {
  insertDisc();
  makeKinds({{Game::BombOtakara::kType, 1}, {Game::Bomb::kType, 1}});
  OB::Obj* o = runner(Game::BombOtakara::kType);
  Game::Bomb::Obj* bomb = bombOf(o);
  ASSERT_NE(bomb, nullptr);
  // An update with the bomb properly held, to show that the update does not itself cost the runner
  // its life.
  o->doUpdateCommon();
  ASSERT_GT(o->mLife, 0.0f) << "held and free, the bomb keeps its runner";
  Game::Tuff* t = tuff(o->mPosition + Vector3f(40.0f, 0.0f, 0.0f));
  // The bomb is still held at this moment but now sticks to another creature, which the next
  // update takes as having lost it.
  ASSERT_TRUE(bomb->startStick(t, nullptr));
  o->doUpdateCommon();
  EXPECT_EQ(o->mHeldItem, nullptr);
  EXPECT_FLOAT_EQ(o->mLife, 0.0f);
  EXPECT_TRUE(bomb->isAlive()) << "the bomb itself lives on";
  // The bomb lets go of its runner's matrix and so no longer moves with it, while its own life is
  // untouched.
  EXPECT_EQ(bomb->mCaptureMatrix, nullptr) << "no longer carried";
  bomb->endStick();
}

}  // namespace

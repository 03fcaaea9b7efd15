// The plants as the game runs them: managers made by the factory, plants
// born on the flat floor, tuffs, captains and quakes touching them, and a
// ten-frame sway motion.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Game/EnemyMgr.h"
#include "Game/GameSystem.h"
#include "Game/Interaction.h"
#include "Game/PlantsMgr.h"
#include "Game/ShijimiChou.h"
#include "Quarto/Q3D/Q3DAnm.h"
#include "Quarto/Q3D/Q3DModelData.h"
#include "Quarto/Q3D/Q3DMtxCalc.h"
#include "Quarto/Q3D/Q3DShape.h"
#include "TSM/Navi.h"
#include "plugProjectArvellU/WideView.h"
#include "plugProjectGorvathU/FamilyFixture.h"
#include "sysCommonU/SysMath.h"
#include "sysCommonU/PanicCapture.h"

namespace {

using enemy_test::FamilyTest;
using enemy_test::MotionSet;
namespace P = Game::Plants;

// Shared by the drift animation and the sway motion, so both have the same length. The tests also
// use multiples of it as tick limits: 2 x 10 or 3 x 10 ticks are more than one sway needs.
constexpr int kSwayFrames = 10;

// A sway that carries the root joint 10 + 2 x frame along x.
struct DriftMotion : Q3DAnmTransform {
  // One joint is animated, while the plant models have two, root and stem. The stem moves because
  // it hangs from the root.
  DriftMotion() {
    mFrameMax = kSwayFrames;
    mJointCount = 1;
  }
  // The joint index is ignored. Scale stays 1 and rotation 0, and the x offset follows the frame
  // the animation is set to: 10 at frame 0, 16 at frame 3. Any step of the motion therefore shows
  // up in the root's matrix.
  void getTransform(std::uint16_t, Q3DTransformInfo* out) const override {
    *out = Q3DTransformInfo{1.0f, 1.0f, 1.0f, 0, 0, 0, 10.0f + 2.0f * getFrame(), 0.0f, 0.0f};
  }
};

class PlantsTest : public FamilyTest {
 protected:
  // The base set-up has to run first, because the next statement writes through the global game
  // system.
  void SetUp() override {
    FamilyTest::SetUp();
    Game::gameSystem->mIsInCave = 1;
  }
  // The models of the kinds the tests place and the butterflies.
  void insertPlantModels(std::vector<std::pair<std::string, std::vector<std::uint8_t>>> extra = {}) {
    // Call this before makeAll, which builds the managers from these models. `extra` adds whole
    // disc files for kinds outside this list, as the red diode test does.
    insertModels({{"Tanpopo", {"root", "stem"}},
                  {"Watage", {"root", "stem"}},
                  {"HikariKinoko", {"root", "stem"}},
                  {"Nekojarashi", {"root", "stem"}},
                  {"DaiodoGreen", {"root", "stem"}},
                  {"ShijimiChou", {"root", "body"}}},
                 {{"ShijimiChou", "mat_shijimi_hane_v"}}, std::move(extra));
  }
  // The managers of these types (type, count), made at once.
  void makeAll(const std::vector<std::pair<int, int>>& types) {
    // Every type is registered before the single allocation, and motions are attached afterwards
    // because the managers exist only from then on. A count is cut to eight bits, so keep it
    // between 0 and 255. A type that ended up without a manager is skipped in the second loop.
    for (const auto& [type, count] : types) general()->addEnemyNum(type, static_cast<std::uint8_t>(count), nullptr);
    general()->allocateEnemys(0, -1);
    for (const auto& [type, count] : types) {
      if (Game::EnemyMgrBase* mgr = general()->getEnemyMgr(type)) animate(mgr, type == 77 ? butterflyMotions_ : sway_);
    }
  }
  // A plant born with this pellet info (colour, size), then initialised.
  P::Obj* plant(int type, const Vector3f& at, int colour = 3, int size = 1, float faceDir = 0.0f) {
    // Needs makeAll first, with enough slots for the kind. Returns null when the birth fails, so
    // callers check the result before touching it. The default colour 3, size 1 differs from the
    // 0, 1 pair with which the butterfly tests make a carrier.
    Game::EnemyBirthArg arg;
    arg.mPosition = at;
    arg.mFaceDir = faceDir;
    arg.mPelletInfo.mColour = static_cast<std::uint8_t>(colour);
    arg.mPelletInfo.mSize = static_cast<std::uint8_t>(size);
    auto* p = static_cast<P::Obj*>(general()->birth(type, arg));
    if (p == nullptr) return nullptr;
    p->init(nullptr);
    // Cleared after init, so the plant does not begin its test culled.
    p->mFlagsA &= ~Game::EnemyFlagA::kCulling;
    return p;
  }
  // The creature walks through the plant (seen through a viewport).
  static void touch(P::Obj* p, Game::Creature* c, bool inView = true) {
    // The view state is written straight into the bits, so no viewport has to be set up. In view
    // sets 0x04; out of view clears both 0x04 and 0x08, so 0x0F becomes 0x03.
    p->mLayoutLod = static_cast<std::uint8_t>(inView ? (p->mLayoutLod | 0x04) : (p->mLayoutLod & ~0x0C));
    Game::CollEvent event;
    event.mCollidingCreature = c;
    // The callback is called directly, with no collision search. Where the creature stands matters
    // only as far as the callback itself looks at it.
    p->collisionCallback(event);
  }
  int butterflies() {
    Game::EnemyMgrBase* mgr = general()->getEnemyMgr(77);
    int n = 0;
    // The null test comes first in the condition, so a missing manager gives 0. Slots are walked
    // up to the manager's maximum and those in use are counted, since free slots remain in the
    // array.
    for (int i = 0; mgr != nullptr && i < mgr->getMaxObjects(); ++i) {
      n += mgr->getEnemy(i)->isEvent(Game::EnemyFlagA::kInUse) ? 1 : 0;
    }
    return n;
  }
  // The stops so far as "file:line" words.
  std::string describeStops() {
    std::string out;
    for (const common_test::PanicStop& s : panics_.stops()) out += s.file + ":" + std::to_string(s.line) + " ";
    return out;
  }
  // File and line must both match one recorded stop; further stops do not matter.
  bool stopped(const std::string& file, int line) {
    for (const common_test::PanicStop& s : panics_.stops()) {
      if (s.file == file && s.line == line) return true;
    }
    return false;
  }

  // The motion info is given a plain pointer to this, so it is a member and lives as long as the
  // test does.
  DriftMotion drift_;
  // The text opens with the number of motions, and the braces give one length per motion in the
  // same order. The butterflies need three, a plant just the sway.
  MotionSet sway_{"1\nsway ps.bck -1\n", {kSwayFrames}};
  MotionSet butterflyMotions_{"3\ncarcass c.bck -1\ndead d.bck -1\nfly f.bck 0 0 19 1 -1\n", {10, 10, 20}};
};

TEST_F(PlantsTest, APlantStaysStillUntilTouchedThenSwaysOnceToTheEndAndCountsAsMet) {
  insertPlantModels();
  makeAll({{Game::Tanpopo::kType, 1}});
  P::Obj* p = plant(Game::Tanpopo::kType, Vector3f(0.0f, 20.0f, 0.0f));
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(p->isEvent(Game::EnemyFlagA::kInvincible));
  EXPECT_TRUE(p->isEvent(Game::EnemyFlagA::kNoStone));
  EXPECT_FALSE(p->isPushable()) << "touching creatures are not flicked";
  // Thirty ticks are three full motion lengths, so a motion that was running would have shown
  // itself.
  for (int i = 0; i < 3 * kSwayFrames; ++i) tick();
  EXPECT_FLOAT_EQ(p->getMotionFrameInt(), 0.0f) << "an untouched plant keeps its first frame";
  EXPECT_FALSE(p->mIsSwaying);
  EXPECT_FALSE(stat(Game::Tanpopo::kType).isMet());

  Game::Tuff* t = tuff(Vector3f(0.0f, 20.0f, 0.0f));
  t->setVelocity(Vector3f(3.0f, 0.0f, 0.0f));
  touch(p, t);
  ASSERT_TRUE(p->mIsSwaying);
  for (int i = 0; i < 3; ++i) tick();
  // Remembered to tell a continued sway from a restarted one: a restart would drop the frame back
  // to the beginning, and the single tick after the second touch could not lift it past this
  // value.
  const float frame = p->getMotionFrameInt();
  EXPECT_GT(frame, 0.0f);
  touch(p, t);
  tick();
  EXPECT_GT(p->getMotionFrameInt(), frame) << "a touch during the sway does not restart it";
  int ticks = 0;
  // The tick limit makes a sway that fails to end show up as a failed check below and not as an
  // endless loop.
  while (p->mIsSwaying && ticks < 3 * kSwayFrames) {
    tick();
    ++ticks;
  }
  EXPECT_FALSE(p->mIsSwaying) << "the sway ends with its motion";
  EXPECT_TRUE(stat(Game::Tanpopo::kType).isMet());
  // The plant rests on the frame where the sway stopped; it is compared with itself later, not
  // with frame 0.
  const float endFrame = p->getMotionFrameInt();
  for (int i = 0; i < 5; ++i) tick();
  EXPECT_FLOAT_EQ(p->getMotionFrameInt(), endFrame) << "still again, the pose is no longer stepped";
  // With life 1, a hit of 100 would be deadly if it counted. The tick gives a death the chance to
  // take effect before the check.
  p->mLife = 1.0f;
  p->damageCallback(t, 100.0f, nullptr);
  tick();
  EXPECT_TRUE(p->isAlive()) << "no damage, no death";
  EXPECT_FLOAT_EQ(p->mLife, 1.0f);
}

TEST_F(PlantsTest, AStillPlantKeepsTheFirstFramesPoseUntilASwayMovesIt) {
  insertPlantModels();
  // The sway's joint calculation, as a loaded motion has one (on the
  // test's kit heap).
  SysShape::AnimInfo* info = sway_.mgr.getFirstInfo();
  // Both the animation and its joint calculation must point at the drift before makeAll, where the
  // managers take over the sway motion, and before the plant is born and posed.
  info->mAnm = &drift_;
  info->mCalc = Q3DMtxCalcAnimation<void, void>::create(0, &drift_);
  ASSERT_NE(info->mCalc, nullptr);
  makeAll({{Game::Tanpopo::kType, 1}});
  P::Obj* p = plant(Game::Tanpopo::kType, Vector3f(40.0f, 20.0f, 0.0f));
  ASSERT_NE(p, nullptr);
  // In view all along, near.
  wide_view::WideView view;
  Sys::Sphere sphere;
  p->getLODSphere(sphere);
  view.look(sphere, wide_view::kAhead, view.depthFor(sphere, 0.05f));
  const Matrix34* stem = p->getJointMatrix("stem");
  ASSERT_NE(stem, nullptr);
  // The stem stands 1 along x from the root, the root 10 along at frame 0.
  EXPECT_FLOAT_EQ(stem->mMatrix[0][3], 51.0f) << "the onInit pose is the sway's first frame";
  // A copy is needed because `stem` points at the live matrix, which the ticks may rewrite. The
  // expected x is the plant's 40 plus the root's 10 plus the stem's 1, so 51.
  const Matrix34 still = *stem;
  // Compares all twelve entries exactly, with no tolerance, so even a tiny drift counts as a
  // change.
  const auto samePose = [&] {
    for (int r = 0; r < 3; ++r) {
      for (int c = 0; c < 4; ++c) {
        if (stem->mMatrix[r][c] != still.mMatrix[r][c]) return false;
      }
    }
    return true;
  };
  for (int i = 0; i < 3 * kSwayFrames; ++i) tick();
  // Guards the next check: for a plant out of view, an unchanged matrix would say little about
  // standing still.
  ASSERT_NE(p->mLod & 0x04, 0);
  EXPECT_TRUE(samePose()) << "untouched, the pose never changes";
  Game::Tuff* t = tuff(Vector3f(40.0f, 20.0f, 0.0f));
  t->setVelocity(Vector3f(3.0f, 0.0f, 0.0f));
  touch(p, t);
  for (int i = 0; i < 3; ++i) tick();
  // Each frame adds 2 along x, so frame 1 would already give 40 + 12 + 1 = 53.
  EXPECT_GT(stem->mMatrix[0][3], 51.0f) << "the sway steps the pose";
}

TEST_F(PlantsTest, OnlyAMovingCreatureAtTheBaseOrAboveInViewStartsASway) {
  insertPlantModels();
  // Seven cases and the pair at the end use nine of the ten slots; none is freed in between, so
  // raise this when adding cases.
  makeAll({{Game::Tanpopo::kType, 10}});
  // Horizontal speed decides. Components of 1 and -1, about 1.41 together, count as standing,
  // while 1.5 along one axis counts as walking in either direction. Falling at 50 adds nothing.
  // `below` is how far the creature is under the plant's base at 20: at 15 it still starts a sway,
  // at 14.5 it does not.
  const struct {
    const char* name;
    Vector3f velocity;
    float below;
    bool inView;
    bool sways;
  } cases[] = {
      {"standing still", {1.0f, 0.0f, -1.0f}, 0.0f, true, false},
      {"walking along x", {1.5f, 0.0f, 0.0f}, 0.0f, true, true},
      {"walking back along z", {0.0f, 0.0f, -1.5f}, 0.0f, true, true},
      {"falling straight down", {0.0f, -50.0f, 0.0f}, 0.0f, true, false},
      {"on a lower floor", {3.0f, 0.0f, 0.0f}, 5.5f, true, false},
      {"at the depth limit", {3.0f, 0.0f, 0.0f}, 5.0f, true, true},
      {"out of view", {3.0f, 0.0f, 0.0f}, 0.0f, false, false},
  };
  float x = 0.0f;
  for (const auto& c : cases) {
    P::Obj* p = plant(Game::Tanpopo::kType, Vector3f(x, 20.0f, 0.0f));
    ASSERT_NE(p, nullptr) << c.name;
    Game::Tuff* t = tuff(Vector3f(x, 20.0f - c.below, 0.0f));
    t->setVelocity(c.velocity);
    touch(p, t, c.inView);
    EXPECT_EQ(p->mIsSwaying, c.sways) << c.name;
    // The spacing gives each case a place of its own.
    x += 100.0f;
  }
  // Enemies pass through plants: the pair is never tested.
  P::Obj* p = plant(Game::Tanpopo::kType, Vector3f(x, 20.0f, 0.0f));
  P::Obj* other = plant(Game::Tanpopo::kType, Vector3f(x, 20.0f, 0.0f));
  EXPECT_TRUE(p->ignoresCollisionWith(other));
  EXPECT_FALSE(p->ignoresCollisionWith(tuff(Vector3f(x, 20.0f, 0.0f))));
}

TEST_F(PlantsTest, ACaptainHearsTheKindsRustleOnceASway) {
  insertPlantModels();
  makeAll({{Game::Tanpopo::kType, 1}, {Game::HikariKinoko::kType, 1}, {Game::DiodeGreen::kType, 1}});
  const struct {
    int type;
    int sound;
  } cases[] = {{Game::Tanpopo::kType, 0x80A}, {Game::HikariKinoko::kType, 0x81A}, {Game::DiodeGreen::kType, 0x819}};
  Game::Navi* n = captain(0, Vector3f(0.0f, 20.0f, 0.0f));
  ASSERT_NE(n->mSoundObj, nullptr);
  for (const auto& c : cases) {
    P::Obj* p = plant(c.type, Vector3f(0.0f, 20.0f, 0.0f));
    ASSERT_NE(p, nullptr) << c.type;
    // Clearing the log per kind lets the expected counts start from zero, though the same captain
    // is used throughout.
    n->mSoundObj->clearLog();
    n->mVelocity = Vector3f(0.0f, 0.0f, 80.0f);
    touch(p, n);
    // No tick lies between the two touches, so the second meets a plant that is already swaying
    // and must add no sound.
    touch(p, n);
    EXPECT_EQ(n->mSoundObj->countOf(c.sound), 1) << c.type << ": once a sway";
    for (int i = 0; i < 2 * kSwayFrames && p->mIsSwaying; ++i) tick();
    ASSERT_FALSE(p->mIsSwaying) << c.type;
    touch(p, n);
    EXPECT_EQ(n->mSoundObj->countOf(c.sound), 2) << c.type << ": the next sway rustles again";
    // Frees the slot. The Tanpopo manager was made for one plant, and another is born after the
    // loop.
    p->kill(nullptr);
  }
  // A Tufflet hears nothing and starts the sway all the same.
  P::Obj* p = plant(Game::Tanpopo::kType, Vector3f(0.0f, 20.0f, 0.0f));
  n->mSoundObj->clearLog();
  Game::Tuff* t = tuff(Vector3f(0.0f, 20.0f, 0.0f));
  t->setVelocity(Vector3f(5.0f, 0.0f, 0.0f));
  touch(p, t);
  EXPECT_TRUE(p->mIsSwaying);
  EXPECT_EQ(n->mSoundObj->countOf(0x80A), 0);
}

TEST_F(PlantsTest, ButterflyPelletInfoReleasesFiveButterfliesAtTheFirstSwayOnly) {
  insertPlantModels();
  // Three plants are needed: the carrier and the two with other pellet info, all alive together.
  makeAll({{Game::Tanpopo::kType, 3}, {77, 1}});
  P::Obj* carrier = plant(Game::Tanpopo::kType, Vector3f(0.0f, 20.0f, 0.0f), 0, 1);
  // Must be set before the touch, which releases the butterflies. The height is added to the
  // plant's base: 20 + 35 = 55.
  carrier->parms()->mGeneral.mLifeHeight.mValue = 35.0f;
  ASSERT_TRUE(carrier->mButterflyPending);
  Game::Tuff* t = tuff(Vector3f(0.0f, 20.0f, 0.0f));
  t->setVelocity(Vector3f(5.0f, 0.0f, 0.0f));
  touch(carrier, t);
  EXPECT_EQ(butterflies(), 5);
  EXPECT_FALSE(carrier->mButterflyPending);
  Game::EnemyMgrBase* flock = general()->getEnemyMgr(77);
  for (int i = 0; i < flock->getMaxObjects(); ++i) {
    auto* b = static_cast<Game::ShijimiChou::Obj*>(flock->getEnemy(i));
    // The leader is the butterfly that names itself as leader, and the birth height is checked on
    // it alone.
    if (b->isEvent(Game::EnemyFlagA::kInUse) && b->mLeader == b) {
      EXPECT_FLOAT_EQ(b->mHomePosition.y, 55.0f) << "born fp27 above the plant";
    }
  }
  for (int i = 0; i < 2 * kSwayFrames && carrier->mIsSwaying; ++i) tick();
  ASSERT_FALSE(carrier->mIsSwaying);
  // Counted afresh after the ticks and not assumed to be five, since the butterflies are stepped
  // during the sway as well.
  const int after = butterflies();
  touch(carrier, t);
  EXPECT_TRUE(carrier->mIsSwaying);
  EXPECT_EQ(butterflies(), after) << "the flock leaves once a plant life";
  // Any other pellet info carries none.
  for (const auto& [colour, size] : {std::pair{0, 2}, std::pair{1, 1}}) {
    P::Obj* p = plant(Game::Tanpopo::kType, Vector3f(200.0f, 20.0f, 0.0f), colour, size);
    EXPECT_FALSE(p->mButterflyPending) << colour << " " << size;
    touch(p, t);
    EXPECT_EQ(butterflies(), after) << colour << " " << size;
  }
}

// Type 77 is left out of makeAll, so the lookup for its manager gives null at the moment of
// release. The sway must start regardless, and the pending flag must not stay set for a later
// sway.
TEST_F(PlantsTest, WithoutAButterflyManagerTheFlagClearsAndNothingIsBorn) {
  insertPlantModels();
  makeAll({{Game::Tanpopo::kType, 1}});
  P::Obj* p = plant(Game::Tanpopo::kType, Vector3f(0.0f, 20.0f, 0.0f), 0, 1);
  ASSERT_TRUE(p->mButterflyPending);
  Game::Tuff* t = tuff(Vector3f(0.0f, 20.0f, 0.0f));
  t->setVelocity(Vector3f(5.0f, 0.0f, 0.0f));
  touch(p, t);
  EXPECT_TRUE(p->mIsSwaying);
  EXPECT_FALSE(p->mButterflyPending);
  EXPECT_EQ(general()->getEnemyMgr(77), nullptr);
}

TEST_F(PlantsTest, AQuakeSwaysStillPlantsAndIsNeverTakenAndFluffBlowsAtEverySway) {
  startEffects({484});
  insertPlantModels();
  makeAll({{Game::Watage::kType, 2}});
  P::Obj* fluff = plant(Game::Watage::kType, Vector3f(0.0f, 20.0f, 0.0f));
  Game::InteractEarthquake quake(nullptr, 1.0f);
  // The return value and the effect are separate: the quake is reported as not taken, yet the sway
  // has begun.
  EXPECT_FALSE(fluff->stimulate(quake));
  EXPECT_TRUE(fluff->mIsSwaying);
  EXPECT_EQ(emitters(484), 1);
  for (int i = 0; i < 3; ++i) tick();
  const float frame = fluff->getMotionFrameInt();
  EXPECT_FALSE(fluff->stimulate(quake));
  // No tick runs between the second quake and this check, so an equal frame is the expected
  // result. A restart would give a smaller one.
  EXPECT_GE(fluff->getMotionFrameInt(), frame) << "a swaying plant is not restarted";
  EXPECT_EQ(emitters(484), 1);
  for (int i = 0; i < 2 * kSwayFrames && fluff->mIsSwaying; ++i) tick();
  ASSERT_FALSE(fluff->mIsSwaying);
  EXPECT_FALSE(fluff->stimulate(quake));
  // The count adds up over the test: one from the first sway, none from the quake during it, one
  // from this sway. The plant has the default pellet info, so no butterflies are involved.
  EXPECT_EQ(emitters(484), 2) << "fluff at every sway start, butterflies or not";
}

TEST_F(PlantsTest, PlantsSwayOnThroughACutScene) {
  insertPlantModels();
  makeAll({{Game::Tanpopo::kType, 1}});
  EXPECT_TRUE(general()->getEnemyMgr(Game::Tanpopo::kType)->isAlwaysMovieActor());
  P::Obj* p = plant(Game::Tanpopo::kType, Vector3f(0.0f, 20.0f, 0.0f));
  Game::InteractEarthquake quake(nullptr, 1.0f);
  p->stimulate(quake);
  // Set after the sway has begun, so the ticks below run with the filter on. The plant itself is
  // not marked as being in the movie, which leaves the manager's standing as a permanent movie
  // actor to let it through.
  general()->mMovieFilter |= 1;
  ASSERT_FALSE(p->isInMovie());
  for (int i = 0; i < 3; ++i) tick();
  EXPECT_GT(p->getMotionFrameInt(), 0.0f) << "the movie filter passes plants by";
}

TEST_F(PlantsTest, TheLevelOfDetailIsTheRaisedSphereOrACylinderOverThePlant) {
  insertPlantModels();
  makeAll({{Game::Tanpopo::kType, 1}, {Game::HikariKinoko::kType, 1}, {Game::Nekojarashi::kType, 1}});
  for (int type : {Game::Tanpopo::kType, Game::HikariKinoko::kType, Game::Nekojarashi::kType}) {
    // Set on each manager before any plant is born, so the values are in place for init. Three
    // different numbers make a mix-up visible: 12 raises the sphere from 20 to 32, 7 is the
    // cylinder's radius, and 30 is its height, giving a top at 50 and a centre at 35.
    Game::EnemyParmsBase::Parms& g = general()->getEnemyMgr(type)->mParms->mGeneral;
    g.mTerritory.mValue = 12.0f;
    g.mHomeRange.mValue = 7.0f;
    g.mPrivateDistance.mValue = 30.0f;
  }
  // A quarter turn makes the sine 1 and the cosine about 0, so the set-back of 50 falls along x:
  // the bottom moves from 10 to -40 while z stays near 5.
  const float facing = kPi / 2.0f;
  P::Obj* sphere = plant(Game::Tanpopo::kType, Vector3f(10.0f, 20.0f, 5.0f));
  EXPECT_EQ(sphere->mLodParms.mUseCylinder, 0);
  Sys::Sphere s;
  sphere->getLODSphere(s);
  EXPECT_FLOAT_EQ(s.mPosition.y, 32.0f) << "raised by fp09";
  const struct {
    int type;
    float setBack;
  } cases[] = {{Game::HikariKinoko::kType, 0.0f}, {Game::Nekojarashi::kType, 50.0f}};
  for (const auto& c : cases) {
    P::Obj* p = plant(c.type, Vector3f(10.0f, 20.0f, 5.0f), 3, 1, facing);
    EXPECT_EQ(p->mLodParms.mUseCylinder, 1) << c.type;
    Sys::Cylinder cyl;
    p->getLODCylinder(cyl);
    // Uses the table sine and cosine to follow the game's own angles; the centre is then compared
    // with a small tolerance for rounding.
    const Vector3f bottom(10.0f - c.setBack * sinByTable(facing), 20.0f, 5.0f - c.setBack * cosByTable(facing));
    Sys::Cylinder expected;
    expected.set(Vector3f(bottom.x, 50.0f, bottom.z), bottom, 7.0f);
    EXPECT_NEAR(cyl.mCentre.x, expected.mCentre.x, 1e-3f) << c.type;
    EXPECT_NEAR(cyl.mCentre.y, expected.mCentre.y, 1e-3f) << c.type;
    EXPECT_NEAR(cyl.mCentre.y, 35.0f, 1e-3f) << c.type << ": half way up fp11";
    EXPECT_NEAR(cyl.mCentre.z, expected.mCentre.z, 1e-3f) << c.type;
    EXPECT_FLOAT_EQ(cyl.mLength, expected.mLength) << c.type;
    EXPECT_FLOAT_EQ(cyl.mRadius, 7.0f) << c.type;
  }
}

TEST_F(PlantsTest, DiodeModelsLoadTheirTextureMatricesInModeTwo) {
  insertPlantModels({{"/enemy/data/DaiodoRed/model.szs", modelArchive({"root", "stem"})}});
  makeAll({{Game::DiodeRed::kType, 1}, {Game::DiodeGreen::kType, 1}, {Game::Tanpopo::kType, 1}});
  const std::uint32_t plain =
      general()->getEnemyMgr(Game::Tanpopo::kType)->mModelData->getShapeTable().getShapeNodePointer(0)->getFlags();
  // The plain kind is the control. If its shapes already had 0x2000 in these four bits, the diode
  // checks below would pass without the loading having changed anything.
  ASSERT_NE(plain & 0xF000u, 0x2000u);
  for (int type : {Game::DiodeRed::kType, Game::DiodeGreen::kType}) {
    Game::EnemyMgrBase* mgr = general()->getEnemyMgr(type);
    ASSERT_NE(mgr->mModelData, nullptr) << type;
    const std::uint32_t flags = mgr->mModelData->getShapeTable().getShapeNodePointer(0)->getFlags();
    EXPECT_EQ(flags & 0xF000u, 0x2000u) << type;
  }
}

TEST_F(PlantsTest, ADiodeRefusesAMissingModelAndAnEmptyShapeEntry) {
  // Two shapes, the second never named by the hierarchy: an empty entry.
  test_support::Q3DModelWriter twoShapes;
  // One joint and two shapes leave the second shape without a joint that names it.
  twoShapes.joints = 1;
  twoShapes.shapes = 2;
  // The two line numbers are those recorded with each stop, so they tell the two refusals apart
  // and have to follow when the code in the stopping file moves.
  const struct {
    int type;
    const char* folder;
    int noModelLine;
    int emptyLine;
  } cases[] = {{Game::DiodeRed::kType, "DaiodoRed", 519, 523}, {Game::DiodeGreen::kType, "DaiodoGreen", 578, 582}};
  for (const auto& c : cases) {
    // Without this, a stop from the previous round could satisfy the check.
    panics_.clear();
    // The archive exists but holds no model, which is a different case from a missing file.
    kit().insertDisc({{std::string("/enemy/data/") + c.folder + "/model.szs", test_support::RarcWriter("model").build()}});
    makeAll({{c.type, 1}});
    EXPECT_TRUE(stopped("include/Game/plantsMgr", c.noModelLine)) << c.type << ": no model; " << describeStops();
    // The managers must go before the same type is made again, so that the second archive at the
    // same path is really loaded.
    dropEnemies();

    panics_.clear();
    kit().insertDisc({{std::string("/enemy/data/") + c.folder + "/model.szs", modelFile(twoShapes)}});
    makeAll({{c.type, 1}});
    EXPECT_TRUE(stopped("include/Game/plantsMgr", c.emptyLine)) << c.type << ": an empty entry; " << describeStops();
    dropEnemies();
  }
  // The stops were expected, so none is left recorded when the test body ends.
  panics_.clear();
}

}  // namespace

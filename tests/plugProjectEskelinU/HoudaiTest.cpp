// The Houdai as the game runs it: a manager of two made by the factory,
// over the flat floor with tuffs and captains in the cell grid, and test
// motions (the rise shakes off at keys 2, 4, 5 and 6; the wait loops;
// the flick throws at key 3; the shot stops to aim at key 2, fires at key
// 3 and may pause at key 4 in a loop of frames 4 to 11, and stops for the
// return at key 5).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Game/CollPart.h"
#include "Game/EnemyMgr.h"
#include "Game/GameSystem.h"
#include "Game/Houdai.h"
#include "Game/Interaction.h"
#include "Game/PlayData.h"
#include "Game/NaviState.h"
#include "Game/SeaMgr.h"
#include "Game/TuffState.h"
#include "Quarto/QPA/QPAEmitter.h"
#include "TSM/EnemyBoss.h"
#include "plugProjectGorvathU/FamilyFixture.h"
#include "plugProjectEskelinU/determinism/SceneCaveSection.h"
#include "sysCommonU/SysMath.h"

namespace {

using enemy_test::FamilyTest;
using enemy_test::MotionSet;
namespace HD = Game::Houdai;
namespace ID = Game::Houdai::StateID;

constexpr float kFloor = 20.0f;
constexpr int kEnd = SysShape::KeyEvent::kAnimationEnd;

// After the name and file come pairs of frame and key type, closed by -1. In the shot's line, 4 0
// and 11 1 bound the loop while 6 3 inside it is the firing key, so the gun can fire once in each
// round.
constexpr const char* kMotions =
    "5\n"
    "dead hd.bck -1\n"
    "land hl.bck 2 2 4 3 6 4 8 5 10 6 -1\n"
    "wait hw.bck 0 0 9 1 -1\n"
    "flick hf.bck 2 2 4 3 6 4 -1\n"
    "shot hs.bck 2 2 4 0 6 3 8 4 11 1 16 5 -1\n";

// Seven joints of the body and gun, then three for each of four legs, named like rhand1jnt: 19 in
// all.
std::vector<std::string> joints() {
  std::vector<std::string> j = {"root", "kosi", "tamajnt", "gun", "ef_01_loc", "ef_02_loc", "ef_03_loc"};
  for (const char* leg : {"rhand", "lhand", "rfoot", "lfoot"}) {
    for (int k = 1; k <= 3; ++k) j.push_back(std::string(leg) + std::to_string(k) + "jnt");
  }
  return j;
}

// A level of 35 lies 15 above the floor and 30 above the foot used in the test, so a splash at the
// surface cannot be taken for one at the foot.
struct Water : Game::WaterBox {
  float getSeaLevel() override { return 35.0f; }
};

// Runs real Houdai objects over the flat floor. Tests start either from houdai(), which leaves it
// asleep, or from landed(), which plays the rise until it waits. From there they step whole
// frames, or feed one key event and run the state machine directly when a single decision is to be
// seen alone.
class HoudaiTest : public FamilyTest {
 protected:
  void SetUp() override {
    FamilyTest::SetUp();
    // Made before the enemies' heap, which the floors take and give back.
    section_ = scene_cave::enter(nullptr, "none", sectionHeap_);
    const float rect[4] = {-3000.0f, -3000.0f, 3000.0f, 3000.0f};
    cellPyramid(rect, 100.0f);
    insertModels({{"Houdai", joints()}});
    // Two places are needed by the shell test, which sets a second Houdai in the line of fire.
    // Tests that make more than two in turn have to remove each one first.
    mgr_ = make(HD::kType, 2);
    ASSERT_NE(mgr_, nullptr);
    animate(mgr_, motions_);
  }
  // Some tests put the game in a cave or in versus play and point it at section_. All of that is
  // undone, and the pointer cleared, before leave takes the section and its heap away.
  void TearDown() override {
    Game::gameSystem->mIsInCave = 0;
    Game::gameSystem->mMode = Game::kModeStory;
    Game::gameSystem->mSection = nullptr;
    scene_cave::leave(Game::gameSystem, section_, sectionHeap_);
    FamilyTest::TearDown();
  }
  HD::Obj* houdai(const Vector3f& at = Vector3f(0.0f, kFloor, 0.0f)) {
    auto* h = static_cast<HD::Obj*>(bearAt(HD::kType, at));
    // Enters the new object in the cell grid. A birth that fails is handed on to the caller as
    // null.
    if (h != nullptr) h->updateCell();
    return h;
  }
  // Risen: the rise played out and the walker started.
  HD::Obj* landed(const Vector3f& at = Vector3f(0.0f, kFloor, 0.0f)) {
    HD::Obj* h = houdai(at);
    // Goes straight to the rise, so no captain or hit is needed to wake it.
    h->mFsm->transit(h, ID::kLand, nullptr);
    // The rise lasts 14 frames; the bound of 40 keeps a rise that never ends from hanging the
    // test.
    for (int i = 0; i < 40 && h->getCurrStateID() == ID::kLand; ++i) step();
    // Drops a key event left over from the rise, which the first state a test runs would otherwise
    // take for its own.
    h->mKeyEvent->mPending = 0;
    return h;
  }
  void step() {
    // The flag is cleared on all the manager's objects before every tick, not just once at birth,
    // so that no step runs with a Houdai marked as culled.
    for (int i = 0; i < mgr_->getMaxObjects(); ++i) mgr_->getEnemy(i)->mFlagsA &= ~Game::EnemyFlagA::kCulling;
    tick();
  }
  // This frame's key event, as the animator reports it.
  static void keyEvent(Game::EnemyBase* e, int type) {
    // Meant to be followed at once by a direct call of the state machine. A full tick in between
    // would let the animator write its own event here.
    e->mKeyEvent->mPending = 1;
    e->mKeyEvent->mType = type;
  }
  Game::Tuff* placedTuff(const Vector3f& at) {
    Game::Tuff* t = tuff(at);
    t->updateCell();
    return t;
  }
  // A free shell put in flight by hand.
  HD::HoudaiShotGunNode* launch(HD::Obj* h, const Vector3f& at, const Vector3f& velocity) {
    // Takes the first shell of the free list, so at least one must be free.
    auto* s = static_cast<HD::HoudaiShotGunNode*>(h->mGun.mFreeShells.getChild());
    // The shell must leave the free list before it joins the active one, since a node can hang in
    // only one list at a time.
    s->remove();
    h->mGun.mActiveShells.add(s);
    s->setPosition(at);
    s->setVelocity(velocity);
    // Shells are used again and again, and one still carrying its last flight time would reach the
    // limit of 8 s too early.
    s->mFlightTime = 0.0f;
    s->startEffect();
    return s;
  }
  // The height of the last live emitter of the resource, or -1e9.
  static float emitterHeight(std::uint16_t id) {
    // Far below any height in these tests, so a missing emitter fails a height comparison and
    // cannot pass for a real one.
    float y = -1.0e9f;
    QPAEmitterManager* m = ParticleMgr::sInstance->mEmitterManager;
    for (int g = 0; g < ParticleMgr::kGroupCount; ++g) {
      for (QSUPtrLink* l = m->mGroups[g].getFirst(); l != nullptr; l = l->getNext()) {
        auto* e = static_cast<QPAEmitter*>(l->getObject());
        // A later match overwrites an earlier one, so with several emitters of the same resource
        // the last one visited counts.
        if (e->mResource->mId == id) y = e->mGlobalTranslate[1];
      }
    }
    return y;
  }

  // Lengths in frames, in the order of the motion lines: dead 10, land 14, wait 10, flick 10, shot
  // 20.
  MotionSet motions_{kMotions, {10, 14, 10, 10, 20}};
  Game::EnemyMgrBase* mgr_ = nullptr;
  scene_cave::Section* section_ = nullptr;
  QKRExpHeap* sectionHeap_ = nullptr;
};

// ---- The object ----

TEST_F(HoudaiTest, OnlyAClingingTuffHurtsItAQuarterWhileItRisesAndACaptainNot) {
  EXPECT_STREQ(mgr_->getName(), "ホウダイマネージャ");
  HD::Obj* h = landed();
  ASSERT_NE(h->boss(), nullptr) << "a boss sound object";
  // Only the presence of a part matters to the damage check here, so one without any data will do.
  Game::CollPart part(nullptr);
  Game::Navi* navi = captain(0, Vector3f(30.0f, kFloor, 0.0f));
  Game::Tuff* loose = tuff(Vector3f(20.0f, kFloor, 0.0f));
  Game::Tuff* clinging = tuff(h->mPosition);
  ASSERT_TRUE(clinging->startStick(h, nullptr));
  // Damage needs a tuff that clings to the Houdai and a part that was hit. Of 10 points it then
  // takes all 10 while waiting, and a quarter, 2.5, while rising.
  const struct {
    const char* what;
    Game::Creature* source;
    bool withPart;
    int state;
    float damage;
  } cases[] = {
      {"a captain's punch", navi, true, ID::kWait, 0.0f},
      {"a loose tuff", loose, true, ID::kWait, 0.0f},
      {"a clinging tuff without a part", clinging, false, ID::kWait, 0.0f},
      {"a clinging tuff", clinging, true, ID::kWait, 10.0f},
      {"a clinging tuff while it rises", clinging, true, ID::kLand, 2.5f},
      {"a captain's punch while it rises", navi, true, ID::kLand, 0.0f},
  };
  for (const auto& c : cases) {
    // The state is swapped by hand and not by a transit, so neither the entry nor the exit code of
    // a state runs and the tuff keeps clinging.
    h->mCurrentState = h->mFsm->stateOfId(c.state);
    // Clears the invincible flag and the mark of an earlier punch, so that only the source, the
    // part and the state decide the damage.
    h->mFlagsA &= ~(Game::EnemyFlagA::kPunch1 | Game::EnemyFlagA::kInvincible);
    h->mDamageThisFrame = 0.0f;
    Game::InteractAttack attack(c.source, 10.0f, c.withPart ? &part : nullptr);
    h->stimulate(attack);
    EXPECT_FLOAT_EQ(h->mDamageThisFrame, c.damage) << c.what;
  }
  // Returns to the waiting state with no damage booked, and lets the tuff go before the objects
  // are taken down.
  h->mCurrentState = h->mFsm->stateOfId(ID::kWait);
  h->mDamageThisFrame = 0.0f;
  clinging->endStick();
}

// Below 0.35 the flag goes on and above it goes off, but exactly at 0.35 the old value stays. Both
// old values are therefore tried at the limit.
TEST_F(HoudaiTest, LifeExactlyAtThirtyFivePercentLeavesTheSmokeAsItIs) {
  HD::Obj* h = landed();
  const float max = h->parms()->mGeneral.mLife();
  const struct {
    bool before;
    float ratio;
    bool after;
  } cases[] = {{false, 0.35f, false}, {true, 0.35f, true}, {false, 0.34f, true}, {true, 0.36f, false}};
  for (const auto& c : cases) {
    h->mLowLife = c.before;
    h->mLife = max * c.ratio;
    // The ratio is worked out again from the stored life, so this makes sure that rounding has not
    // moved it off the intended value.
    ASSERT_FLOAT_EQ(h->lifeRatio(), c.ratio);
    h->checkWeak();
    EXPECT_EQ(h->mLowLife, c.after) << c.before << " at " << c.ratio;
  }
}

// A Houdai born in story mode in cave l_02 raises the territory in the shared block from 200 to
// 380. Another cave, or versus play in the same one, leaves it at 200.
TEST_F(HoudaiTest, InCaveL02OfTheStoryTheTerritoryIsFp20) {
  const struct {
    const char* what;
    std::uint32_t mode;
    const char* cave;
    const char* recorded;
    float territory;
  } cases[] = {{"story, l_02", Game::kModeStory, "l_02", "l_01", 380.0f},
               {"story, another cave", Game::kModeStory, "l_01", "l_02", 200.0f},
               {"versus, l_02", Game::kModeVersus, "l_02", "l_02", 200.0f}};
  for (const auto& c : cases) {
    // The section's cave counts, not the one the play data records.
    char id[5] = {c.cave[0], c.cave[1], c.cave[2], c.cave[3], 0};
    section_->mCave = makeFourCharId(id);
    Game::gameSystem->mSection = section_;
    Game::gameSystem->mMode = c.mode;
    Game::gameSystem->mIsInCave = 1;
    // In the two story cases the recorded cave differs from the section's, so a lookup in the play
    // data would give the opposite territory.
    Game::playData->mCaveSaveData.mCurrentCave.setText(c.recorded);
    // Each floor reads the block afresh.
    mgr_->mParms->mGeneral.mTerritory.mValue = 200.0f;
    HD::Obj* h = houdai();
    EXPECT_FLOAT_EQ(h->parms()->mGeneral.mTerritory(), c.territory) << c.what;
    // Three cases are born from a manager with two places, so each Houdai is removed before the
    // next.
    Game::EnemyKillArg quiet(Game::EnemyKillOption::kRemove);
    h->kill(&quiet);
  }
}

// The emitter depends on the leg as well as the ground: leg 0 uses 40 in water and 277 on land,
// while the hind legs tested use 84 and 83.
TEST_F(HoudaiTest, AFootInWaterSplashesAtTheSurfaceAndOnLandSmokesAtTheFoot) {
  startEffects({84, 85, 86, 83, 40, 41, 42, 277, 278});
  HD::Obj* h = landed();
  Water water;
  const struct {
    const char* what;
    int leg;
    bool wet;
    std::uint16_t emitter;
    float height;
  } cases[] = {{"a hind foot in water", 2, true, 84, 35.0f},
               {"the front right foot in water", 0, true, 40, 35.0f},
               {"a hind foot on land", 3, false, 83, 5.0f},
               {"the front right foot on land", 0, false, 277, 5.0f}};
  for (const auto& c : cases) {
    // Point 3 of the leg is the foot. Its height of 5 differs from the water's 35 and the floor's
    // 20, so the emitter's height tells which of them was used.
    h->mLegPoints[c.leg][3] = Vector3f(40.0f, 5.0f, 10.0f);
    // A null water box means that the foot came down on land.
    h->mGroundCallBack.onFootDown(c.leg, c.wet ? &water : nullptr);
    EXPECT_FLOAT_EQ(emitterHeight(c.emitter), c.height) << c.what;
  }
}

TEST_F(HoudaiTest, WalkingWithNothingInSightAndFarFromItsTargetKeepsItAndDrawsNothing) {
  HD::Obj* h = landed();
  const Game::EnemyParmsBase::Parms& g = h->parms()->mGeneral;
  // 30 away is just outside the 25 at which a target counts as reached, and nothing is in sight to
  // replace it.
  const Vector3f kept = h->mPosition + Vector3f(30.0f, 0.0f, 0.0f);
  h->mWalkTarget = kept;
  // Counts random draws from here on. A stray draw would shift the sequence for everything that
  // draws later, so the number matters as much as the target.
  markDraws();
  h->chooseWalkTarget();
  EXPECT_EQ(draws(), 0);
  EXPECT_EQ(h->mWalkTarget, kept);
  // The legs hold a target of their own, which has to agree with the Houdai's.
  EXPECT_EQ(h->mLegs.mWalkTarget, kept);
  // Within 25 of it: a new point on the ring beyond home, two draws.
  h->mWalkTarget = h->mPosition + Vector3f(10.0f, 0.0f, 10.0f);
  markDraws();
  h->chooseWalkTarget();
  // The new point lies on a ring around home, not around the Houdai, between the home range and
  // the territory. The slack of 0.01 is for rounding.
  EXPECT_EQ(draws(), 2);
  const Vector3f t = h->mWalkTarget - h->mHomePosition;
  const float r = std::sqrt(t.x * t.x + t.z * t.z);
  EXPECT_GE(r, g.mHomeRange() - 0.01f);
  EXPECT_LE(r, g.mTerritory() + 0.01f);
}

// The walk sees tuffs within fp12 ahead, the aim creatures within fp14
// all around; 5 beyond either distance (still below its square) is not
// seen.
TEST_F(HoudaiTest, ItWalksToATuffOnlyWithinItsSightAndAimsOnlyWithinItsSearchDistance) {
  HD::Obj* h = landed();
  const Game::EnemyParmsBase::Parms& g = h->parms()->mGeneral;
  const Vector3f ahead(std::sin(h->mFaceDir), 0.0f, std::cos(h->mFaceDir));
  // Behind the Houdai and 30 away, so the walk neither drops it as reached nor mistakes it for the
  // tuff ahead.
  const Vector3f kept = h->mPosition + Vector3f(-30.0f, 0.0f, 0.0f);
  struct Case {
    const char* what;
    bool walk;
    float beyond;
    bool chosen;
  };
  for (const Case c : {Case{"walk, 5 beyond fp12", true, 5.0f, false}, Case{"walk, 5 within fp12", true, -5.0f, true},
                       Case{"aim, 5 beyond fp14", false, 5.0f, false}, Case{"aim, 5 within fp14", false, -5.0f, true}}) {
    const float distance = (c.walk ? g.mSightDistance() : g.mSearchDistance()) + c.beyond;
    // Holds only if the distance is well below its own square. A check that mixed up a distance
    // with a squared limit would then see the tuff that stands 5 too far, and fail here.
    ASSERT_LT(distance + 10.0f, distance * distance) << c.what;
    Game::Tuff* t = placedTuff(h->mPosition + ahead * distance);
    h->mWalkTarget = kept;
    h->mShotTarget = kept;
    h->mCalmTimer = 0.0f;
    if (c.walk) {
      h->chooseWalkTarget();
    } else {
      h->updateShotTarget();
    }
    const Vector3f& got = c.walk ? h->mWalkTarget : h->mShotTarget;
    EXPECT_EQ(got, c.chosen ? t->getPosition() : kept) << c.what;
    // Removed so that the next case, with another distance, finds only its own tuff.
    t->kill(nullptr);
  }
}

// ---- The gun ----

TEST_F(HoudaiTest, ElevenShotsWithNoneFinishedPutTenInFlightAndTheEleventhOnlySounds) {
  HD::Obj* h = landed();
  const int sounds = h->mSoundObj->countOf(HD::Se::kFire);
  // The gun has ten shells, and none comes back since they are not updated here. The eleventh call
  // finds no free shell, launches nothing and leaves the fired count at 10, but still makes its
  // sound.
  for (int i = 0; i < 11; ++i) h->fireShot();
  EXPECT_EQ(h->mGun.shellsInFlight(), 10);
  EXPECT_EQ(h->mGun.mFired, 10);
  EXPECT_EQ(h->mSoundObj->countOf(HD::Se::kFire) - sounds, 11);
  // Takes back shells still in flight, so none is left for the teardown.
  h->mGun.killShells();
  EXPECT_EQ(h->mGun.shellsInFlight(), 0);
}

// A shell goes back at 1500 across, 1000 up or 8 s. At 20 a frame that is 75 frames flat, 40
// frames upward for the 800 left from its start at 200, and 240 frames with no speed. One more
// frame is allowed for the comparison and rounding.
TEST_F(HoudaiTest, AShellLeavingTheRangeBoxOrNeverArrivingIsTakenBackWithoutABurst) {
  HD::Obj* h = landed();
  const Vector3f o = h->mPosition;
  const struct {
    const char* what;
    Vector3f velocity;
    int most, least;
  } cases[] = {
      // 600 a second at 1/30 s a frame: 20 a frame.
      {"flat, beyond 1500 across", Vector3f(600.0f, 0.0f, 0.0f), 76, 75},
      {"up, beyond 1000 (from 200 up)", Vector3f(0.0f, 600.0f, 0.0f), 41, 40},
      {"no speed, after 8 s", Vector3f(0.0f, 0.0f, 0.0f), 241, 240},
  };
  for (const auto& c : cases) {
    launch(h, o + Vector3f(0.0f, 200.0f, 0.0f), c.velocity);
    const int bursts = h->mGun.mBursts;
    int frames = 0;
    // The bound of 400 lies above the longest flight of 241 frames, so a shell that is never taken
    // back ends the loop and fails the check.
    while (h->mGun.shellsInFlight() > 0 && frames < 400) {
      h->mGun.updateShells();
      ++frames;
    }
    EXPECT_LE(frames, c.most) << c.what;
    EXPECT_GE(frames, c.least) << c.what;
    EXPECT_EQ(h->mGun.mBursts, bursts) << c.what;
  }
}

TEST_F(HoudaiTest, AShellHitsEveryCaptainAndTuffInItsBoxInOneFrameButNeverItsOwner) {
  Game::gameSystem->setFlag(Game::GameSystem::kPlayActive);
  HD::Obj* h = landed();
  HD::Obj* other = houdai(Vector3f(600.0f, kFloor, 0.0f));
  // An invincible target would hide whether the shell reached it.
  other->mFlagsA &= ~Game::EnemyFlagA::kInvincible;
  step();
  h->updateCell();
  // Both Houdais are entered in the grid again after the step, so the shell's search meets them
  // where they now stand.
  other->updateCell();
  // A path along x 10 above the floor, from the owner past the others.
  Game::Tuff* a = placedTuff(Vector3f(100.0f, kFloor, 20.0f));
  Game::Tuff* b = placedTuff(Vector3f(300.0f, kFloor, -20.0f));
  Game::Tuff* far = placedTuff(Vector3f(300.0f, kFloor, 200.0f));
  Game::Navi* navi = captain(0, Vector3f(450.0f, kFloor, 0.0f));
  navi->updateCell();
  // The states before the shot. The tuff 200 aside must still be in its own afterwards.
  const int states[] = {a->getStateID(), b->getStateID(), far->getStateID()};
  h->mDamageThisFrame = 0.0f;
  other->mDamageThisFrame = 0.0f;
  // One frame covers the whole path (20000 a second).
  launch(h, Vector3f(-50.0f, kFloor + 40.0f, 0.0f), Vector3f(20000.0f, 0.0f, 0.0f));
  // At 1/30 s a frame the shell goes from x -50 to about 617 in this one update, past the tuffs,
  // the captain at 450 and the second Houdai at 600. The path also starts beside its owner, which
  // must stay unhurt.
  h->mGun.updateShells();
  EXPECT_EQ(h->mGun.mBursts, 0) << "in the air all the way";
  EXPECT_EQ(a->getStateID(), Game::TUFF_Blow);
  EXPECT_EQ(b->getStateID(), Game::TUFF_Blow);
  EXPECT_EQ(far->getStateID(), states[2]) << "outside the box";
  EXPECT_EQ(navi->getStateID(), Game::NSID_Flick);
  EXPECT_FLOAT_EQ(other->mDamageThisFrame, 500.0f) << "another enemy";
  EXPECT_FLOAT_EQ(h->mDamageThisFrame, 0.0f) << "never its owner";
  // The shell has not burst and is still flying, so it is taken back by hand.
  h->mGun.killShells();
}

TEST_F(HoudaiTest, AShellEndingJustAboveTheFloorIsLiftedToTenAndBurstsTenBelow) {
  startEffects({145, 146, 147, 156});
  HD::Obj* h = landed();
  // Into a wall 15 over the floor, clear of it: ended there, it is lifted
  // to 10 over it and bursts on the floor itself.
  map_->mWall = true;
  // The wall is 30 ahead of the shell, which covers 20 a frame, so it is met by the second frame.
  map_->mWallX = 230.0f;
  launch(h, Vector3f(200.0f, kFloor + 15.0f, 0.0f), Vector3f(600.0f, 0.0f, 0.0f));
  // The node is remembered because the shell leaves the active list when it bursts, and its final
  // position is read after that.
  auto* s = static_cast<HD::HoudaiShotGunNode*>(h->mGun.mActiveShells.getChild());
  int frames = 0;
  while (h->mGun.shellsInFlight() > 0 && frames++ < 10) h->mGun.updateShells();
  map_->mWall = false;
  EXPECT_EQ(h->mGun.mBursts, 1);
  EXPECT_FLOAT_EQ(s->mPosition.y, kFloor + 10.0f);
  EXPECT_FLOAT_EQ(emitterHeight(145), kFloor) << "the burst point, 10 below";
}

TEST_F(HoudaiTest, TheGunReturnsEachAngleToTheNearerRestAndALevelTargetTiltsTheBarrelToThreeHalfPi) {
  HD::Obj* h = landed();
  HD::HoudaiGun& gun = h->mGun;
  // The rest values are 0 and a full turn, with the split at half a turn: 3.0 goes down to 0,
  // while 3.3 goes up to 6.28.
  const struct {
    float from, rest;
  } cases[] = {{6.2f, 6.2831855f}, {3.0f, 0.0f}, {0.2f, 0.0f}, {3.3f, 6.2831855f}};
  for (const auto& c : cases) {
    gun.mYaw = c.from;
    gun.mPitch = c.from;
    gun.returnStep();
    // A step is 0.025, added or taken off depending on the side of the nearer rest value.
    const float toward = c.rest > c.from ? 0.025f : -0.025f;
    EXPECT_FLOAT_EQ(gun.mYaw, c.from + toward) << c.from;
    EXPECT_FLOAT_EQ(gun.mPitch, c.from + toward) << c.from;
    int steps = 0;
    // returnStep reports true once both angles are home. The longest way, 3.0 at 0.025 a step,
    // takes about 120 steps, well inside the bound of 400.
    while (!gun.returnStep() && steps++ < 400) {
    }
    // Done within 0.01 of the rest value.
    EXPECT_NEAR(gun.mYaw, c.rest, 0.01f) << c.from;
  }
  gun.start();
  // The offset has no height, so the target is level with the barrel whatever its direction.
  gun.setTarget(gun.barrelPosition() + Vector3f(300.0f, 0.0f, 100.0f));
  for (int i = 0; i < 200; ++i) gun.aimStep();
  EXPECT_NEAR(gun.mPitch, 3.0f * 3.1415927f / 2.0f, 1e-4f);
}

TEST_F(HoudaiTest, TheSightRayGivesUpAfterSixtyStepsAndTheSightFades) {
  startEffects({159});
  HD::Obj* h = landed();
  HD::HoudaiGun& gun = h->mGun;
  // The barrel at rest lies flat: its ray never meets the floor.
  const Vector3f g = gun.barrelPosition();
  const Vector3f d = gun.barrelAxis();
  ASSERT_FLOAT_EQ(d.y, 0.0f);
  gun.updateSight();
  // The ray starts 50 out and goes on by 10: sixty steps end at 50 + 600 = 650. The sight is left
  // there although no floor was met.
  const Vector3f expected = g + d * 650.0f;
  EXPECT_NEAR(gun.mSightPos.x, expected.x, 0.01f);
  EXPECT_NEAR(gun.mSightPos.z, expected.z, 0.01f);
  // With no floor under it, the sight's emitter must be gone.
  EXPECT_EQ(emitters(159), 0);
}

TEST_F(HoudaiTest, TheSightRayOfATiltedBarrelMeetsTheFloorAndTheSightStandsOnIt) {
  startEffects({159});
  HD::Obj* h = landed();
  HD::HoudaiGun& gun = h->mGun;
  // The test writes the barrel's pose into this matrix, so it has to exist first.
  ASSERT_NE(gun.mBarrelMatrix, nullptr);
  // The barrel 60 over the floor, pointing down 0.48 a unit: the ray's
  // steps (from 50 on, 10 apart) first pass below the floor at 130.
  Matrix34& m = *gun.mBarrelMatrix;
  // The first column is the barrel's direction, of length 1. From 60 up the ray is still 2.4 above
  // the floor at 120 and 2.4 below it at 130. The sight therefore stands at x 10 + 0.6 * 130 = 88
  // and z -20 + 0.64 * 130 = 63.2, lifted to the floor's height.
  const float axis[3] = {0.6f, -0.48f, 0.64f};
  const float at[3] = {10.0f, kFloor + 60.0f, -20.0f};
  for (int r = 0; r < 3; ++r) {
    m.mMatrix[r][0] = axis[r];
    m.mMatrix[r][3] = at[r];
  }
  gun.updateSight();
  EXPECT_NEAR(gun.mSightPos.x, 88.0f, 0.01f);
  EXPECT_FLOAT_EQ(gun.mSightPos.y, kFloor) << "on the floor, not below it";
  EXPECT_NEAR(gun.mSightPos.z, 63.2f, 0.01f);
  EXPECT_EQ(emitters(159), 1);
  EXPECT_FLOAT_EQ(emitterHeight(159), kFloor);
}

// ---- The states ----

TEST_F(HoudaiTest, ACaptainJustOutsideFp11NeverWakesItButABombThatHurtsItDoes) {
  HD::Obj* h = houdai();
  EXPECT_EQ(h->getCurrStateID(), ID::kStay);
  // Read from the parameters, so the captain stays exactly 1 outside the distance even if the
  // default changes.
  const float fp11 = h->parms()->mGeneral.mPrivateDistance();
  captain(0, Vector3f(fp11 + 1.0f, kFloor, 0.0f));
  for (int i = 0; i < 20; ++i) step();
  EXPECT_EQ(h->getCurrStateID(), ID::kStay);
  // A bomb without a source still wakes it, so the damage is what counts and not who dealt it.
  Game::InteractBomb blast(nullptr, 10.0f, Vector3f(0.0f, 0.0f, 0.0f));
  h->stimulate(blast);
  step();
  EXPECT_EQ(h->getCurrStateID(), ID::kLand);
}

TEST_F(HoudaiTest, WaitingWithLifeZeroAndAShakeOffDueChoosesDeath) {
  HD::Obj* h = landed();
  ASSERT_EQ(h->getCurrStateID(), ID::kWait);
  // The clinging tuffs and the large instant damage make a shake-off due. It competes with death
  // in the same decision, and death must win.
  for (int i = 0; i < 6; ++i) ASSERT_TRUE(tuff(h->mPosition)->startStick(h, nullptr));
  h->mInstantDamage = 1000.0f;
  ASSERT_TRUE(h->isShakeOffTime(false));
  h->mLife = 0.0f;
  // Runs the state once without a tick. It only notes the next state and asks the motion to
  // finish; the change itself comes when the motion ends.
  h->mFsm->exec(h);
  EXPECT_EQ(h->mNextState, ID::kDead);
  EXPECT_TRUE(h->isFinishMotion());
}

TEST_F(HoudaiTest, AWaitEndingWithNoNextStatePlaysItsMotionAgain) {
  HD::Obj* h = landed();
  ASSERT_EQ(h->getCurrStateID(), ID::kWait);
  // -1 stands for no state chosen, so the end of the motion has nowhere to go.
  h->mNextState = -1;
  // Any frame other than 0 will do: only a motion that starts again can then be back at 0.
  h->setMotionFrame(6.0f);
  keyEvent(h, kEnd);
  // Keeps whatever this path prints out of the test's output.
  testing::internal::CaptureStdout();
  h->mFsm->exec(h);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(h->getCurrStateID(), ID::kWait);
  EXPECT_FLOAT_EQ(h->getMotionFrameInt(), 0.0f);
}

TEST_F(HoudaiTest, WalkingWithLifeZeroGoesToDeadTheSameFrameInMidStep) {
  HD::Obj* h = landed();
  h->mFsm->transit(h, ID::kWalk, nullptr);
  // Three frames bring leg 0 into its step, which the next line confirms. Death must not wait for
  // the foot to come down.
  for (int i = 0; i < 3; ++i) step();
  ASSERT_EQ(h->mLegs.mLegStates[0], Game::LegSystem::kStepping) << "in mid-step";
  h->mLife = 0.0f;
  step();
  EXPECT_EQ(h->getCurrStateID(), ID::kDead);
}

TEST_F(HoudaiTest, TheShotFinishesFp15SecondsAfterTheFiringBeginsEvenWithATargetInRange) {
  HD::Obj* h = landed();
  // Widens the search angle, so the captain 150 ahead remains a target and the shot cannot end for
  // want of one.
  h->parms()->mGeneral.mSearchAngle.mValue = 3.0f;
  captain(0, h->mPosition + Vector3f(0.0f, 0.0f, 150.0f))->updateCell();
  h->mFsm->transit(h, ID::kShot, nullptr);
  int ticks = 0;
  while (!h->isGunActive() && ticks++ < 60) step();
  ASSERT_TRUE(h->isGunActive());
  // Both frames are found in one loop, and -1 marks what has not happened yet. Their difference
  // measures the firing alone, without the time spent aiming.
  int firing = -1;
  int finished = -1;
  for (int i = 1; i <= 600 && finished < 0; ++i) {
    step();
    if (firing < 0 && h->mFiring) firing = i;
    if (h->isFinishMotion()) finished = i;
  }
  ASSERT_GT(firing, 0);
  EXPECT_GT(h->mGun.mFired, 0);
  // 3 s of active gun at 30 frames a second after the firing began.
  EXPECT_GE(finished - firing, 89);
  EXPECT_LE(finished - firing, 91);
  // After the shot's motion has ended, the Houdai goes on to walk.
  EXPECT_GT(tickUntil(h, ID::kWalk, 400), 0);
  h->mGun.killShells();
}

TEST_F(HoudaiTest, ShotKeyThreeShakesTuffsOffAndFiresUnlessTheMotionIsFinishing) {
  const struct {
    const char* what;
    bool finishing;
    int shells;
    bool shaken;
  } cases[] = {{"firing", false, 1, true}, {"finishing", true, 0, false}};
  for (const auto& c : cases) {
    HD::Obj* h = landed();
    h->mFsm->transit(h, ID::kShot, nullptr);
    Game::Tuff* t = tuff(h->mPosition);
    ASSERT_TRUE(t->startStick(h, nullptr));
    // Shaking tuffs off sets the instant damage back to 0, so a value other than 0 shows whether
    // key 3 did it.
    h->mInstantDamage = 5.0f;
    if (c.finishing) h->finishMotion();
    keyEvent(h, 3);
    h->mFsm->exec(h);
    EXPECT_EQ(h->mGun.shellsInFlight(), c.shells) << c.what;
    EXPECT_EQ(!t->isStickTo(), c.shaken) << c.what;
    EXPECT_EQ(h->mInstantDamage == 0.0f, c.shaken) << c.what;
    // In the finishing case the tuff still clings, and it has to let go before the Houdai under it
    // is removed.
    if (t->isStickTo()) t->endStick();
    h->mGun.killShells();
    Game::EnemyKillArg quiet(Game::EnemyKillOption::kRemove);
    h->kill(&quiet);
  }
}

}  // namespace

namespace {

TEST(HoudaiParmsTest, ABlockWhoseSlowestStepNeverMovesIsRefusedAndKeepsItsDefaults) {
  const struct {
    const char* text;
    float base, slowest;
  } cases[] = {
      {"_eof\n_eof\nfp01 4 2.0\nfp04 4 -1.5\n_eof\n", 2.0f, -1.5f},
      {"_eof\n_eof\nfp01 4 1.0\nfp04 4 -1.0\n_eof\n", 5.0f, -3.0f},
  };
  for (const auto& c : cases) {
    std::string text = c.text;
    Game::Houdai::Parms parms;
    testing::internal::CaptureStdout();
    parms.readText(text.data(), static_cast<int>(text.size()));
    testing::internal::GetCapturedStdout();
    EXPECT_FLOAT_EQ(parms.mProperParms.mBaseSpeed(), c.base) << c.text;
    EXPECT_FLOAT_EQ(parms.mProperParms.mMinSpeed(), c.slowest) << c.text;
  }
}

}  // namespace

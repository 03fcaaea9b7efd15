// Insect swarms and their flight: the placement's draws and startle, the
// empty swarm, the drift between weight sets, the swats with their honey
// colours, the weight file's refusals, and the boid step's rules (the
// neighbour caches, the field of view measured from the neighbour, the
// landing leap, the home sphere, the frame time and the visibility gate).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "Game/CollPart.h"
#include "Game/ItemHoney.h"
#include "Game/ItemUjamushi.h"
#include "Game/ItemWeed.h"
#include "Game/PlayData.h"
#include "Game/Tuff.h"
#include "Game/TuffState.h"
#include "plugProjectArvellU/TuffWorldFixture.h"
#include "qstl/os/rng.h"
#include "sysCommonU/Camera.h"
#include "sysCommonU/PanicCapture.h"
#include "sysCommonU/Stream.h"
#include "sysCommonU/SysMath.h"
#include "sysVTU/Graphics.h"
#include "sysVTU/System.h"
#include "sysVTU/Viewport.h"

namespace {

using namespace Game;
using ItemUjamushi::BoidParms;
using ItemUjamushi::Uja;
using ItemUjamushi::UjaMgr;

// Repeats the game's random step outside the game, so a test can foretell its draws. The state
// wraps at 32 bits and the result lies in 0 to 32767; from state 1 the first draw is 16838.
// Divided by 32768 a draw gives a fraction below 1.
int nextDraw(std::uint32_t& state) {
  state = state * 1103515245u + 12345u;
  return static_cast<int>((state >> 16) & 0x7FFF);
}

// Works on its own copy of the state. Comparing the result with get_sim_state proves how many
// draws the code made, not merely that it drew.
std::uint32_t afterDraws(std::uint32_t state, int n) {
  for (int i = 0; i < n; ++i) nextDraw(state);
  return state;
}

// Every weight of the flight to 0: only what a test sets steers.
void stillWeights(BoidParms& p) {
  // The loop also clears the top speed, the field of view and the reach, so these three have to be
  // set after it.
  for (int i = 0; i < BoidParms::kCount; ++i) p.entry(i)->mValue = 0.0f;
  p.mMaxSpeed.mValue = 30.0f;
  p.mFov.mValue = 30.0f;
  p.mDistance.mValue = 50.0f;
}

// Keeps one insect manager for each test, reachable both as kind_ and through the global. With its
// default settings it already holds a parameter set, number 0.
class ItemUjamushiTest : public tuff_test::TuffWorldTest {
 protected:
  bool withModels() override { return false; }
  void SetUp() override {
    TuffWorldTest::SetUp();
    kind_ = new ItemUjamushi::Mgr();
    ItemUjamushi::mgr = kind_;
  }
  void TearDown() override {
    delete kind_;
    ItemUjamushi::mgr = nullptr;
    // Only the honey test makes this manager; in the others the pointer is null and the delete
    // does nothing.
    delete ItemHoney::mgr;
    ItemHoney::mgr = nullptr;
    TuffWorldTest::TearDown();
  }
  // Gives the live set, so a change here reaches flocks that were set up before it. Fetch it again
  // after parmsFile, which replaces the whole list.
  BoidParms& set0() {
    return static_cast<ItemUjamushi::BoidParameter::TNode*>(kind_->mParmSets.getChildAt(0))->mParms;
  }
  // The position comes last: the placement births the insects around it and startles the plant
  // creatures nearby, as the first test shows.
  ItemUjamushi::Item* swarm(int count, const Vector3f& at = kHome) {
    ItemUjamushi::Item* item = kind_->birth();
    ItemUjamushi::InitArg arg(count);
    item->init(&arg);
    item->setPosition(at, false);
    return item;
  }
  // A flock at kHome with the kind's settings, every insect flying.
  void place(UjaMgr& flock) { flock.setup(kHome, 90.0f, &kind_->mParmSets, &kind_->mUjaParms); }
  void parmsFile(const char* text) {
    // The reader takes a writable buffer, hence the copy, which lives only as long as the call.
    std::string bytes(text);
    kind_->readParmSets(bytes.data(), static_cast<int>(bytes.size()));
  }

  // The three coordinates differ and none is 0, so a swapped axis or a forgotten centre would show
  // in the checks.
  static inline const Vector3f kHome{40.0f, 10.0f, -25.0f};
  ItemUjamushi::Mgr* kind_ = nullptr;
};

TEST_F(ItemUjamushiTest, PlacementBirthsFlyingInsectsWithSixDrawsEachAndStartlesPlantCreaturesWithin500) {
  const std::uint32_t seed = 777u;
  qstl::rng::set_sim_state(seed);
  ItemUjamushi::Item* item = swarm(4);
  // Four insects with six draws each and one more for the blend make 25 draws.
  EXPECT_EQ(qstl::rng::get_sim_state(), afterDraws(seed, 4 * 6 + 1)) << "six an insect, then the blend phase";
  Tuff* near = born(Tuff::kRed);
  // The offset (300, 0, 400) is exactly 500 long. The second one, (300, 0, 401), is about 500.8
  // and just out of range.
  near->setPosition(kHome + Vector3f(300.0f, 0.0f, 400.0f), false);
  Tuff* far = born(Tuff::kRed);
  far->setPosition(kHome + Vector3f(300.0f, 0.0f, 401.0f), false);
  const int farState = far->getStateID();
  // Both plant creatures were born after the first swarm was placed, so it takes a second
  // placement at the same point to startle them.
  swarm(1);
  EXPECT_EQ(near->getStateID(), TUFF_Panic) << "500 away is startled";
  EXPECT_EQ(far->getStateID(), farState);
  UjaMgr* flock = item->mFlockMgr;
  ASSERT_EQ(flock->getNumObjects(), 4);
  // The first insect's heading from its third draw; the home points on the
  // ring of 120 at a quarter turn apart.
  std::uint32_t state = seed;
  // Two draws are passed over; the third becomes an angle between 0 and a full turn.
  nextDraw(state);
  nextDraw(state);
  const float heading = static_cast<float>(nextDraw(state)) / 32768.0f * 6.2831855f;
  EXPECT_FLOAT_EQ(flock->getMember(0)->mHeading, heading);
  for (int i = 0; i < 4; ++i) {
    Uja* uja = flock->getMember(i);
    // Placement takes the item into state 0 before there are insects to gather, so they keep the
    // flying state they are born with.
    EXPECT_EQ(uja->mState, Uja::kFlying) << "the gathering of state 0 came before the births";
    EXPECT_FLOAT_EQ(uja->x, kHome.x);
    EXPECT_NEAR(length(uja->mHomePoint - kHome), 120.0f, 0.05f) << i;
    EXPECT_GE(uja->mTimer, 20);
    EXPECT_LT(uja->mTimer, 120);
    EXPECT_FLOAT_EQ(uja->mLife, 0.0f);
  }
  // The four home points lie 90 degrees apart, so member 1 has its whole offset of 120 along x.
  EXPECT_NEAR(flock->getMember(1)->mHomePoint.x, kHome.x + 120.0f, 0.05f) << "a quarter turn: sin 90";
  EXPECT_EQ(item->getStateID(), 0);
  EXPECT_EQ(item->mObjectTypeID, 1041);
  EXPECT_FALSE(item->isPushable()) << "never pushed";
  EXPECT_EQ(item->mCollTree->mPart->mModel, &item->mDummyShape);
  EXPECT_FLOAT_EQ(item->mCollTree->mPart->mCentre.z, kHome.z) << "the sphere hangs on the item's matrix";
  EXPECT_STREQ(item->getCreatureName(), "item");
  // Ten seconds on, state 1 and still flying; the insects moved off the
  // centre.
  for (int frame = 0; frame < 610; ++frame) item->doAnimation();
  // At 1/60 of a second a frame, 610 frames are a little over ten seconds, which leaves some
  // frames to spare for the change of state.
  EXPECT_EQ(item->getStateID(), 1);
  bool moved = false;
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(flock->getMember(i)->mState, Uja::kFlying);
    // One insect more than 1 away from the centre is enough; which one moves first depends on the
    // draws.
    moved = moved || length(*flock->getMember(i) - kHome) > 1.0f;
  }
  EXPECT_TRUE(moved);
}

TEST_F(ItemUjamushiTest, AnEmptySwarmSwitchesOffOnItsFirstFrameButStillStartles) {
  Tuff* tuff = born(Tuff::kRed);
  tuff->setPosition(kHome + Vector3f(10.0f, 0.0f, 0.0f), false);
  ItemUjamushi::Item* item = swarm(0);
  EXPECT_EQ(tuff->getStateID(), TUFF_Panic);
  // Placing the swarm does not switch it off. That is left to the first doAnimation, after the
  // startle has done its work.
  EXPECT_TRUE(item->isAlive());
  item->doAnimation();
  EXPECT_FALSE(item->isAlive());
  ItemUjamushi::Item* full = swarm(2);
  full->doAnimation();
  EXPECT_TRUE(full->isAlive());
  common_test::PanicCapture panics;
  // This item is made outside the manager, so the test deletes it itself. Its init needs an
  // argument and asserts on null.
  auto* bare = new ItemUjamushi::Item();
  bare->init(nullptr);
  EXPECT_EQ(common_test::PanicCapture::only(), "T2Assert");
  EXPECT_EQ(common_test::PanicCapture::stops().back().where(), "src/plugProjectArvellU/itemUjamushi:1071 T2Assert");
  delete bare;
}

TEST_F(ItemUjamushiTest, TheBlendDriftsBetweenSetsAndWithOneSetAlwaysUsesIt) {
  struct Case {
    int sets;
    bool moves;
  };
  for (const Case& c : {Case{1, false}, Case{3, true}}) {
    std::string file = std::to_string(c.sets) + " ";
    // For three sets this gives p011, the top speed, the values 10, 30 and 50, so a blended speed
    // tells between which sets the swarm is.
    for (int i = 0; i < c.sets; ++i) file += "{p011} 4 " + std::to_string(10 + 20 * i) + " {_eof} ";
    parmsFile(file.c_str());
    ASSERT_EQ(kind_->mParmSets.getChildCount(), c.sets);
    qstl::rng::set_sim_state(31u);
    ItemUjamushi::Item* item = swarm(3);
    EXPECT_EQ(item->mSetCount, c.sets);
    EXPECT_GE(item->mBlendPeriod, 0.5f);
    EXPECT_LT(item->mBlendPeriod, 0.7f);
    bool otherSet = false;
    bool sawHold = false;
    for (int frame = 0; frame < 600; ++frame) {
      item->doAnimation();
      // The set indexes are looked at over all frames, because a swarm with several sets may well
      // stand on set 0 at the end.
      otherSet = otherSet || item->mBlendB != 0 || item->mBlendA != 0;
      // A factor of 1 or more means the blend has arrived at its second set and is held there for
      // a while.
      sawHold = sawHold || item->mBlendFactor >= 1.0f;
      EXPECT_EQ(item->mFlockMgr->mBlendB, item->mBlendB);
      const float speed = item->mFlockMgr->mParms.mMaxSpeed();
      EXPECT_GE(speed, 10.0f - 1e-3f);
      // A blend stays between its sets: at most 10 + 20 * 2 = 50 for three of them, and exactly
      // 10, within rounding, for one.
      EXPECT_LE(speed, 10.0f + 20.0f * static_cast<float>(c.sets - 1) + 1e-3f);
    }
    EXPECT_TRUE(sawHold);
    EXPECT_EQ(otherSet, c.moves) << c.sets;
  }
}

TEST_F(ItemUjamushiTest, ASwatOnAFreedSlotStillDropsHoneyWhoseColoursOpenWithEventFlags29And30) {
  ItemHoney::mgr = new ItemHoney::Mgr();
  ItemHoney::mgr->alloc(ItemHoney::Mgr::kItemCount);
  PlayData data;
  playData = &data;
  // Seeds whose draws give the chance above 0.4 and each pick m.
  std::uint32_t seeds[3] = {};
  int found = 0;
  // Looks for one seed for each pick. The search starts at 1 because 0 in the table stands for a
  // pick not found yet.
  for (std::uint32_t seed = 1; found < 3 && seed < 100000; ++seed) {
    std::uint32_t s = seed;
    // The first draw is the chance of a drop, and honey needs more than 0.4. The next three are
    // passed over and the fifth gives the pick: a draw of 16838 is 0.514, times 3 is 1.54, so pick
    // 1.
    if (static_cast<float>(nextDraw(s)) / 32768.0f <= 0.4f) continue;
    nextDraw(s);
    nextDraw(s);
    nextDraw(s);
    const int m = static_cast<int>(static_cast<float>(nextDraw(s)) / 32768.0f * 3.0f);
    if (seeds[m] == 0) {
      seeds[m] = seed;
      ++found;
    }
  }
  ASSERT_EQ(found, 3);
  struct Case {
    int pick;
    int flag;  // -1 none
    int colour;
  };
  // Pick 1 becomes colour 1 only with flag 29 set, and pick 2 colour 2 only with flag 30. Any
  // other pair falls back to colour 0, as pick 2 with flag 29 does.
  const Case cases[] = {{0, -1, 0}, {1, -1, 0}, {2, -1, 0}, {1, 29, 1}, {2, 29, 0},
                        {2, 30, 2}, {1, 30, 0}, {0, 29, 0}, {0, 30, 0}};
  ItemUjamushi::Item* item = swarm(2);
  // Copied by value before the hit, so the later positions can be compared with where the insect
  // was when it was alive.
  const Vector3f member = *item->mFlockMgr->getMember(1);
  InteractFlockAttack first(nullptr, 1, 1.0f);
  ASSERT_TRUE(item->stimulate(first));
  EXPECT_EQ(first.mResult, 1) << "life 0: any hit destroys";
  for (const Case& c : cases) {
    // The honey of the case before is removed, so the child count of 1 and the search below
    // concern this drop alone.
    ItemHoney::mgr->forEachObject([](ItemHoney::Item* h) { h->die(); });
    data.mDemoFlags.resetFlag(29);
    data.mDemoFlags.resetFlag(30);
    if (c.flag >= 0) data.setDemoFlag(c.flag);
    // Set right before the hit: a draw in between would shift the chance and the pick.
    qstl::rng::set_sim_state(seeds[c.pick]);
    InteractFlockAttack again(nullptr, 1, 1.0f);
    ASSERT_TRUE(item->stimulate(again));
    EXPECT_EQ(again.mResult, 1) << "the slot is free: result 2";
    EXPECT_FLOAT_EQ(again.mPosition.x, member.x);
    EXPECT_EQ(qstl::rng::get_sim_state(), afterDraws(seeds[c.pick], 6)) << "five here, the drop's own colour";
    ASSERT_EQ(ItemHoney::mgr->getChildCount(), 1);
    ItemHoney::Item* honey = nullptr;
    ItemHoney::mgr->forEachObject([&](ItemHoney::Item* h) { honey = h; });
    EXPECT_EQ(honey->mHoneyKind, c.colour) << c.pick << " flag " << c.flag;
    EXPECT_FLOAT_EQ(honey->getPosition().y, member.y + 10.0f);
    EXPECT_GE(honey->getVelocity().y, 200.0f);
  }
  // The play data is a local of this test, so the global must let go of it before it is destroyed.
  playData = nullptr;
}

TEST_F(ItemUjamushiTest, TheWeightFileIsRefusedWithoutASetAndOtherwiseReadSetBySet) {
  struct Case {
    const char* text;
    int sets;
    bool refused;
  };
  // The accepted file comes last, because the checks after the loop work on the two sets it leaves
  // behind.
  const Case cases[] = {{"0 ", 0, true},
                        {"", 0, true},
                        {"-3 {_eof} ", 0, true},
                        {"999999 {_eof} ", 0, true},
                        {"2 {p000} 4 4 {_eof} {p012} 4 90 {_eof} ", 2, false}};
  for (const Case& c : cases) {
    common_test::PanicCapture panics;
    parmsFile(c.text);
    // A refused file leaves the list empty; the sets read before it are gone as well.
    EXPECT_EQ(kind_->mParmSets.getChildCount(), c.sets) << c.text;
    if (c.refused) {
      EXPECT_EQ(common_test::PanicCapture::only(), "the swarm's \"parms.txt\" holds no parameter set") << c.text;
    } else {
      EXPECT_TRUE(common_test::PanicCapture::messages().empty()) << c.text;
    }
  }
  BoidParms& first = set0();
  EXPECT_FLOAT_EQ(first.mCohesion(), 4.0f);
  EXPECT_FLOAT_EQ(first.mFov(), 30.0f) << "an entry the block lacks keeps its default";
  BoidParms out;
  kind_->mParmSets.blend(0, 1, 0.25f, out);
  // Set 1 has no p000 and keeps the default 0.27, so a quarter of the way gives 3 + 0.0675 =
  // 3.0675.
  EXPECT_FLOAT_EQ(out.mCohesion(), 4.0f * 0.75f + 0.27f * 0.25f);
  // Here set 0 is the one with the default: 22.5 + 22.5 = 45.
  EXPECT_FLOAT_EQ(out.mFov(), 30.0f * 0.75f + 90.0f * 0.25f);
  common_test::PanicCapture panics;
  // With two sets the highest index is 1, so 2 is refused.
  kind_->mParmSets.blend(0, 2, 0.5f, out);
  EXPECT_EQ(common_test::PanicCapture::only(), "T2Assert");
  // A flock whose list is empty refuses any set.
  common_test::PanicCapture::messages().clear();
  ItemUjamushi::BoidParameter empty;
  empty.clearSets();
  UjaMgr flock(1);
  // Neither call may read a set that is not there; setup and setBlend together bring two panics.
  flock.setup(kHome, 90.0f, &empty, &kind_->mUjaParms);
  flock.setBlend(0, 0, 0.0f);
  EXPECT_EQ(common_test::PanicCapture::messages().size(), 2u);
}

TEST_F(ItemUjamushiTest, TheGeneratorRecordKeepsTheCountAndBirthsAPlacedSwarm) {
  ItemUjamushi::GenUjamushiParm written;
  EXPECT_EQ(written.mCount, 100);
  written.mCount = 37;
  // Cleared at the start, so the text written into it ends with a zero and can be turned into a
  // string.
  char buffer[128] = {};
  RamStream out(buffer, sizeof buffer);
  out.setTextMode();
  kind_->generatorWrite(out, &written);
  const std::string text(buffer);
  EXPECT_NE(text.find("37 \t#うじゃ王数\r\n"), std::string::npos) << text;
  // The stream is as long as the text, not the buffer, so reading cannot run on into the zeros.
  RamStream in(buffer, static_cast<int>(text.size()));
  in.setTextMode();
  ItemUjamushi::GenUjamushiParm read;
  kind_->generatorRead(in, &read, makeFourCharId("0000"));
  EXPECT_EQ(read.mCount, 37);
  BaseItem* born = kind_->generatorBirth(Vector3f(5.0f, 6.0f, 7.0f), Vector3f(0.0f, 1.0f, 0.0f), &read);
  ASSERT_NE(born, nullptr);
  auto* item = static_cast<ItemUjamushi::Item*>(born);
  EXPECT_EQ(item->mFlockMgr->getNumObjects(), 37);
  EXPECT_FLOAT_EQ(item->mFlockMgr->mHomeCentre.z, 7.0f);
  EXPECT_EQ(kind_->getItemID(), makeFourCharId("ujas"));
  // The name is compared only as far as its own length: something may follow it, but a name cut
  // short does not match.
  EXPECT_EQ(ItemUjamushi::Mgr::compareName("ujamushi2"), 0);
  EXPECT_EQ(ItemUjamushi::Mgr::compareName("ujamush"), -1);
  WorkRecord record;
  ASSERT_TRUE(item->getWorkRecord(record));
  EXPECT_EQ(record.mLimit, -1);
  EXPECT_FLOAT_EQ(record.mRadius, 90.0f);
  common_test::PanicCapture panics;
  // Null parameters are a panic in each of the three generator calls, and the birth gives no item.
  EXPECT_EQ(kind_->generatorBirth(Vector3f(0, 0, 0), Vector3f(0, 0, 0), nullptr), nullptr);
  kind_->generatorRead(in, nullptr, 0);
  kind_->generatorWrite(out, nullptr);
  EXPECT_EQ(common_test::PanicCapture::messages().size(), 3u);
}

TEST_F(ItemUjamushiTest, LifeDecidesWhichHitsDestroyAnInsect) {
  struct Case {
    float life;
    float hit;
    int result;
  };
  for (const Case& c : {Case{0.0f, 0.001f, 1}, Case{50.0f, 20.0f, 0}, Case{50.0f, 50.0f, 1}}) {
    kind_->mUjaParms.mLife.mValue = c.life;
    // The life is taken from the settings when the insects are placed, so it has to be set before
    // this flock is filled.
    UjaMgr flock(1);
    place(flock);
    const float life = flock.getMember(0)->mLife;
    EXPECT_GE(life, c.life);
    EXPECT_LE(life, c.life * 1.1f);
    // The placement draws up to a tenth on top of the set life, 50 to 55 for the second case. The
    // exact value is put back so that the hit of 50 meets a life of 50, which is enough to
    // destroy.
    flock.getMember(0)->mLife = c.life;
    EXPECT_EQ(flock.attackFlock(0, c.hit), c.result) << c.life << " " << c.hit;
  }
}

// Two insects; the second is moved around the first and only insect 0's
// step is looked at on its own update turn.
class UjaFlightTest : public ItemUjamushiTest {
 protected:
  void SetUp() override {
    ItemUjamushiTest::SetUp();
    // The sets are quietened before the flock is placed, so no steering from the default weights
    // gets into the insects.
    stillWeights(set0());
    flock_ = std::make_unique<UjaMgr>(2);
    place(*flock_);
    a_ = flock_->getMember(0);
    b_ = flock_->getMember(1);
    for (Uja* uja : {a_, b_}) {
      // The rest and the timer replace what the placement drew, so the two insects start alike
      // whatever the random state was.
      uja->mResting = true;
      uja->mTimer = 200;
    }
  }
  void TearDown() override {
    // The flock holds pointers to the sets and settings inside kind_, so it has to go before the
    // base class deletes that.
    flock_.reset();
    ItemUjamushiTest::TearDown();
  }
  // Updates until insect 0's turn comes (that update included).
  int runToTurn() {
    // An insect looks for its neighbours once in kUpdateSlots updates, so its turn must come
    // within this many. The result is the number of updates made, or -1 if the turn never came.
    for (int n = 1; n <= UjaMgr::kUpdateSlots; ++n) {
      flock_->update();
      if (a_->mUpdateContext.updatable()) return n;
    }
    return -1;
  }
  std::unique_ptr<UjaMgr> flock_;
  Uja* a_ = nullptr;
  Uja* b_ = nullptr;
};

TEST_F(UjaFlightTest, TheFieldOfViewIsMeasuredFromTheNeighbourAndLonelyTurnsKeepTheCaches) {
  a_->mHeading = 0.0f;  // facing +z
  struct Case {
    const char* name;
    Vector3f offset;
    bool counted;
  };
  // A value that the cases cannot produce, so finding it again shows that the turn left the cache
  // alone.
  const Vector3f marker(0.6f, 0.0f, 0.8f);
  // The angle is taken between the heading and the line from the neighbour to the insect. With the
  // neighbour behind, that line runs along +z like the heading, so it counts; with it ahead the
  // angle is 180 degrees. At 60 it is beyond the reach of 50.
  for (const Case& c : {Case{"ahead", Vector3f(0, 0, 20), false}, Case{"behind", Vector3f(0, 0, -20), true},
                        Case{"out of reach", Vector3f(0, 0, -60), false}}) {
    // The cast assigns the position alone and leaves the rest of the insect as it was.
    static_cast<Vector3f&>(*a_) = kHome;
    static_cast<Vector3f&>(*b_) = kHome + c.offset;
    b_->mVelocity = Vector3f(3.0f, 0.0f, 4.0f);
    a_->mCohesionCache = marker;
    a_->mAlignmentCache = marker;
    ASSERT_GT(runToTurn(), 0);
    if (c.counted) {
      // The cohesion cache holds the unit direction to the neighbour, here straight back, while
      // the alignment cache holds its velocity unscaled.
      EXPECT_NEAR(a_->mCohesionCache.z, -1.0f, 1e-5f) << c.name;
      EXPECT_FLOAT_EQ(a_->mAlignmentCache.x, 3.0f) << c.name;
    } else {
      EXPECT_FLOAT_EQ(a_->mCohesionCache.x, marker.x) << c.name;
      EXPECT_FLOAT_EQ(a_->mAlignmentCache.z, marker.z) << c.name;
    }
  }
  // Steering by cohesion alone: on a lonely turn the heading holds; on the
  // 29 updates after it the kept cache turns it.
  static_cast<Vector3f&>(*b_) = kHome + Vector3f(0, 0, -80);
  set0().mCohesion.mValue = 1.0f;
  a_->mCohesionCache = Vector3f(0.6f, 0.0f, 0.8f);
  a_->mHeading = 0.0f;
  // The loop above ended on insect 0's turn, so this update is off its turn and uses the cache as
  // it is.
  flock_->update();
  EXPECT_GT(a_->mHeading, 0.0f) << "off its turn the kept cache steers";
  float before = 0.0f;
  do {
    // Read ahead of every update, so after the loop it is the heading from just before the lonely
    // turn.
    before = a_->mHeading;
    flock_->update();
  } while (!a_->mUpdateContext.updatable());
  EXPECT_FLOAT_EQ(a_->mHeading, before) << "zero cohesion on the lonely turn";
  EXPECT_FLOAT_EQ(a_->mCohesionCache.x, 0.6f) << "the cache is kept";
  before = a_->mHeading;
  flock_->update();
  EXPECT_GT(a_->mHeading, before) << "the next update turns towards the cache again";
}

TEST_F(UjaFlightTest, LeapsLandAtHomeHeightAndTheHomeSphereHoldsTheInsects) {
  struct Case {
    const char* name;
    Vector3f offset;
    Vector3f velocity;
    std::uint8_t state;
    Vector3f wantOffset;
    Vector3f wantVelocity;
    std::uint8_t wantState;
  };
  const Case cases[] = {
      // At the home height: lands this frame, its rise cut to MaxSpeed.
      {"leap at home height", Vector3f(0, 0, 0), Vector3f(0, 100, 0), Uja::kLeaping, Vector3f(0, 0, 0),
       Vector3f(0, 30, 0), Uja::kFlying},
      // Outside the sphere: back on its surface, the outward part gone.
      {"outside", Vector3f(200, 20, 0), Vector3f(10, 0, 5), Uja::kFlying, Vector3f(0, 0, 0),
       Vector3f(0, 0, 0), Uja::kFlying},
      {"below", Vector3f(20, -30, 10), Vector3f(0, 0, 0), Uja::kFlying, Vector3f(20, 0, 10), Vector3f(0, 0, 0),
       Uja::kFlying},
      {"high above", Vector3f(0, 250, 0), Vector3f(0, 0, 0), Uja::kFlying, Vector3f(0, 90, 0), Vector3f(0, 0, 0),
       Uja::kFlying},
  };
  // At 80 from the centre the second insect is out of the reach of 50 in every case, so nothing
  // but the rules for height, sphere and speed acts on the first.
  static_cast<Vector3f&>(*b_) = kHome + Vector3f(-80, 0, 0);
  for (const Case& c : cases) {
    static_cast<Vector3f&>(*a_) = kHome + c.offset;
    a_->mVelocity = c.velocity;
    a_->mState = c.state;
    // The cases take one update each without waiting for insect 0's turn, so these rules do not
    // depend on it.
    flock_->update();
    const Vector3f off = *a_ - kHome;
    EXPECT_EQ(a_->mState, c.wantState) << c.name;
    if (std::strcmp(c.name, "outside") == 0) {
      // The sphere is left along the line from the centre, so the insect comes back to 90 along
      // the same direction. Only the velocity along that line is removed; z is across it and keeps
      // its 5. The want fields of this case are not used.
      const Vector3f n = Vector3f(200, 20, 0) * (1.0f / length(Vector3f(200, 20, 0)));
      EXPECT_NEAR(length(off), 90.0f, 1e-3f);
      EXPECT_NEAR(off.x, n.x * 90.0f, 1e-3f);
      EXPECT_NEAR(a_->mVelocity.dot(n), 0.0f, 1e-4f) << "no outward part";
      EXPECT_FLOAT_EQ(a_->mVelocity.z, 5.0f);
      continue;
    }
    EXPECT_NEAR(off.x, c.wantOffset.x, 1e-3f) << c.name;
    EXPECT_NEAR(off.y, c.wantOffset.y, 1e-3f) << c.name;
    EXPECT_NEAR(off.z, c.wantOffset.z, 1e-3f) << c.name;
    EXPECT_NEAR(a_->mVelocity.y, c.wantVelocity.y, 1e-3f) << c.name;
  }
}

TEST_F(UjaFlightTest, DiggingFollowsTheSystemFrameTimeAndUnseenSwarmsDoNotMove) {
  sys->mDeltaTime = 0.05f;
  flock_->digAll();
  flock_->update();
  // One frame of 0.05 seconds turns the insect by a fifth of a quarter turn, about 0.314.
  EXPECT_FLOAT_EQ(a_->mPitch, 0.05f * kHalfPi * 4.0f);
  // The bound only keeps the test from hanging; the state is checked right after.
  for (int i = 0; i < 200 && a_->mState != Uja::kHidden; ++i) flock_->update();
  EXPECT_EQ(a_->mState, Uja::kHidden);
  EXPECT_FLOAT_EQ(a_->mDepth, -15.0f);
  EXPECT_EQ(flock_->getNearestFlock(kHome), -1) << "hidden insects are not found";
  flock_->activateAll();
  EXPECT_EQ(a_->mState, Uja::kFlying);
  EXPECT_FLOAT_EQ(a_->mDepth, 0.0f);
  sys->mDeltaTime = 1.0f / 60.0f;

  // Both cameras look away: no insect moves and no draw is made.
  Graphics graphics;
  graphics.allocViewports(2);
  Viewport viewports[2];
  LookAtCamera cameras[2];
  for (int i = 0; i < 2; ++i) {
    viewports[i].setCamera(&cameras[i]);
    viewports[i].mIndex = i;
    graphics.addViewport(&viewports[i]);
    // Each camera stands 5000 from the swarm and looks further away from it, so the swarm is
    // behind both.
    cameras[i].mPosition = kHome + Vector3f(0, 0, i == 0 ? 5000.0f : -5000.0f);
    cameras[i].mTarget = kHome + Vector3f(0, 0, i == 0 ? 10000.0f : -10000.0f);
    cameras[i].update();
  }
  sys->mCurrentGraphics = &graphics;
  for (Uja* uja : {a_, b_}) {
    // Awake and with a velocity, the insects would move at once if the swarm were updated, so
    // standing still proves the gate.
    uja->mResting = false;
    uja->mVelocity = Vector3f(10.0f, 0.0f, 0.0f);
  }
  const Vector3f before = *a_;
  const std::uint32_t seed = 55u;
  qstl::rng::set_sim_state(seed);
  // 40 updates are more than one round of turns, so both insects have had theirs.
  for (int i = 0; i < 40; ++i) flock_->update();
  EXPECT_FALSE(flock_->mVisible[0] || flock_->mVisible[1]);
  EXPECT_TRUE(*a_ == before);
  EXPECT_EQ(qstl::rng::get_sim_state(), seed);
  // Only viewport 1 is turned to the swarm; being seen by one of the two is enough.
  cameras[1].mPosition = kHome + Vector3f(0, 60, -400);
  cameras[1].mTarget = kHome;
  cameras[1].update();
  flock_->update();
  EXPECT_TRUE(flock_->mVisible[1]);
  EXPECT_FALSE(*a_ == before) << "seen by viewport 1, it flies";
  // The graphics, viewports and cameras are locals, so the system must drop its pointer before
  // they are destroyed.
  sys->mCurrentGraphics = nullptr;
  graphics.clearViewports();
}

TEST_F(UjaFlightTest, AWideWindowDrawsTheSwarmAtItsEdgeButFliesItAsTheConsoleFrameDoes) {
  // Viewport 0 a full console frame (640 x 480) whose camera looks along
  // +z past the home sphere, off to the side by x: beyond the 4:3 side
  // plane, inside the plane a 16:9 window widens it to. Viewport 1 looks
  // away.
  Graphics graphics;
  graphics.allocViewports(2);
  Viewport viewports[2];
  LookAtCamera cameras[2];
  for (int i = 0; i < 2; ++i) {
    viewports[i].setCamera(&cameras[i]);
    viewports[i].mIndex = i;
    viewports[i].setBounds(0.0f, 0.0f, 640.0f, 480.0f);
    graphics.addViewport(&viewports[i]);
  }
  const float depth = 400.0f;
  const float radius = flock_->mHomeRadius;
  // Half the vertical field of view, in radians.
  const float a = cameras[0].mFieldOfView / 360.0f * 3.14159265f;
  auto reach = [&](float aspect) {
    // Half the horizontal angle for this aspect. The sphere just touches the side plane where x *
    // cos h - depth * sin h equals the radius, and the line below solves that for x.
    const float h = std::atan(std::tan(a) * aspect);
    return (radius + depth * std::sin(h)) / std::cos(h);
  };
  // Halfway between the two limits: wholly outside the side plane at 4:3, and partly inside it at
  // 16:9.
  const float x = 0.5f * (reach(4.0f / 3.0f) + reach(16.0f / 9.0f));
  // Position and target are shifted by the same x, so the view stays parallel to the z axis.
  cameras[0].mPosition = kHome + Vector3f(x, 0.0f, -depth);
  cameras[0].mTarget = kHome + Vector3f(x, 0.0f, depth);
  cameras[1].mPosition = kHome + Vector3f(0, 0, -5000.0f);
  cameras[1].mTarget = kHome + Vector3f(0, 0, -10000.0f);
  sys->mCurrentGraphics = &graphics;
  for (Uja* uja : {a_, b_}) {
    uja->mResting = false;
    uja->mVelocity = Vector3f(10.0f, 0.0f, 0.0f);
  }
  const Vector3f before = *a_;
  for (const float aspect : {4.0f / 3.0f, 16.0f / 9.0f}) {
    for (LookAtCamera& camera : cameras) {
      camera.mCullingAspect = aspect;
      // The new aspect is set before the update that works out the camera's planes.
      camera.update();
    }
    flock_->update();
    EXPECT_FALSE(flock_->mVisible[0]) << aspect;
    // There are two answers: mDrawVisible follows the camera's aspect, while mVisible, which lets
    // the insects move, keeps to the 4:3 frame.
    EXPECT_EQ(flock_->mDrawVisible[0], aspect > 1.5f) << "the wide window shows it";
    EXPECT_TRUE(*a_ == before) << "unseen in the console frame, it stays: " << aspect;
  }
  // Nearer the axis both see it, and it flies.
  cameras[0].mPosition.x = kHome.x;
  cameras[0].mTarget.x = kHome.x;
  cameras[0].update();
  flock_->update();
  EXPECT_TRUE(flock_->mVisible[0] && flock_->mDrawVisible[0]);
  EXPECT_FALSE(*a_ == before);
  sys->mCurrentGraphics = nullptr;
  graphics.clearViewports();
}

}  // namespace

// The ShijimiChou swarm as the game runs it: swarms born by the manager
// on the flat floor, tuffs and captains near them, and test motions whose
// death motion ends after ten frames.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Game/GameSystem.h"
#include "Game/ItemHoney.h"
#include "Game/PlayData.h"
#include "Game/ShijimiChou.h"
#include "Quarto/Q3D/Q3DDisplayListObj.h"
#include "Quarto/Q3D/Q3DMaterial.h"
#include "Quarto/Q3D/Q3DModel.h"
#include "Quarto/Q3D/Q3DPacket.h"
#include "Quarto/Q3D/Q3DTevBlock.h"
#include "plugProjectGorvathU/FamilyFixture.h"
#include "sysCommonU/SysMath.h"

namespace {

using enemy_test::FamilyTest;
using enemy_test::MotionSet;
namespace SC = Game::ShijimiChou;
namespace ID = Game::ShijimiChou::StateID;

// Raises butterfly swarms through the real manager and checks their birth, colours, honey, removal
// and flight states. SetUpManager() has to run before any helper that uses mgr_. A swarm then
// comes from swarm() or released(), or straight from one of the manager's group births, and
// followersOf() finds its members through mLeader. Some tests let time pass with tick() or
// tickInSight(), while others call a state transition or callback directly, so that nothing else
// moves in between. The objects belong to a fixed pool and are born again, so a pointer stands for
// a living butterfly only while its in-use flag is set.
constexpr const char* kMotions = "3\ncarcass c.bck -1\ndead d.bck -1\nfly f.bck 0 0 19 1 -1\n";

class ShijimiChouTest : public FamilyTest {
 protected:
  // The manager is not made here: a test that needs one calls SetUpManager() itself. The
  // colour-split test does without, and mgr_ stays null in it.
  void SetUp() override {
    FamilyTest::SetUp();
    insertModels({{"ShijimiChou", {"root", "body"}}}, {{"ShijimiChou", "mat_shijimi_hane_v"}});
  }
  // The manager of a cave floor: 25 objects.
  void SetUpManager() {
    // Set before make(), because the 25 objects checked below are the size of the pool in a cave.
    Game::gameSystem->mIsInCave = 1;
    mgr_ = static_cast<SC::Mgr*>(make(SC::kType, 1));
    ASSERT_NE(mgr_, nullptr);
    ASSERT_EQ(mgr_->getMaxObjects(), 25);
    animate(mgr_, motions_);
    inSight(true);
  }
  // Every butterfly in sight of a camera (or none).
  void inSight(bool on) {
    for (int i = 0; i < mgr_->getMaxObjects(); ++i) {
      Game::EnemyBase* e = mgr_->getEnemy(i);
      // Switching on sets bit 0x04 alone, while switching off clears 0x04 and 0x08 together. On
      // after off therefore does not bring 0x08 back: 0x0D becomes 0x01 and then 0x05. The other
      // bits stay as they are.
      e->mLod = static_cast<std::uint8_t>(on ? (e->mLod | 0x04) : (e->mLod & ~0x0C));
      e->mLayoutLod = e->mLod;
    }
  }
  // A tick with the butterflies that fly about updated as ones a camera
  // sees (the test has no viewport, so the level of detail never marks
  // them visible); leaving ones stay out of sight.
  void tickInSight() {
    for (int i = 0; i < mgr_->getMaxObjects(); ++i) {
      Game::EnemyBase* e = mgr_->getEnemy(i);
      // Cleared again before each tick, since one tick can set the flag anew. A butterfly in Leave
      // keeps whatever the level of detail gave it, and the check that followers vanish behind a
      // leaving leader relies on that.
      if (e->getCurrStateID() != ID::kLeave) e->mFlagsA &= ~Game::EnemyFlagA::kCulling;
    }
    tick();
  }
  // Returns how many ticks it took, from 1 to n, or -1 if the state never showed. It ticks before
  // it looks, so a state that is entered and left within one tick goes unseen.
  int tickInSightUntil(Game::EnemyBase* e, int id, int n) {
    for (int i = 1; i <= n; ++i) {
      tickInSight();
      if (e->getCurrStateID() == id) return i;
    }
    return -1;
  }
  // Counts from the in-use flags of the whole pool, so followers and leaders of every swarm are
  // taken off alike.
  int freeObjects() {
    int n = 0;
    for (int i = 0; i < mgr_->getMaxObjects(); ++i) n += mgr_->getEnemy(i)->isEvent(Game::EnemyFlagA::kInUse) ? 0 : 1;
    return n;
  }
  // A swarm born by a dying enemy: `count` members at one point.
  SC::Obj* released(const Vector3f& at, int count) {
    Game::EnemyBirthArg arg;
    arg.mPosition = at;
    SC::Obj* leader = mgr_->birthGroupFromEnemy(arg, count);
    // Done again after the birth so that the members just born are in sight as well; the loop
    // covers the whole pool, free objects included.
    inSight(true);
    return leader;
  }
  // A generator's swarm: the leader born fp03 above the point.
  SC::Obj* swarm(const Vector3f& at) {
    Game::EnemyBirthArg arg;
    arg.mPosition = at;
    auto* leader = static_cast<SC::Obj*>(mgr_->birth(arg));
    // Unlike released(), this helper calls init() itself, and skips it when the manager had no
    // object to give. The caller then receives null.
    if (leader != nullptr) leader->init(nullptr);
    inSight(true);
    return leader;
  }
  // Walks the pool in index order, so front() is the follower in the lowest slot. The in-use test
  // keeps out freed objects whose mLeader may still point at this leader. Callers take front()
  // unchecked, so they need a swarm of at least two.
  std::vector<SC::Obj*> followersOf(SC::Obj* leader) {
    std::vector<SC::Obj*> out;
    for (int i = 0; i < mgr_->getMaxObjects(); ++i) {
      auto* o = static_cast<SC::Obj*>(mgr_->getEnemy(i));
      if (o->isEvent(Game::EnemyFlagA::kInUse) && o->mLeader == leader && o != leader) out.push_back(o);
    }
    return out;
  }
  void pictureBook(bool on) { Game::gameSystem->mMode = on ? Game::kModePictureBook : Game::kModeStory; }

  // One length for each motion in the order of the table: carcass 10, dead 10, fly 20. The fly
  // motion needs its 20 frames because its last key sits on frame 19.
  MotionSet motions_{kMotions, {10, 10, 20}};
  SC::Mgr* mgr_ = nullptr;
};

// The leader takes one object and the followers take the rest: 25 free objects give 24 followers,
// and 10 free ones give 9.
TEST_F(ShijimiChouTest, ASwarmIsAnUndrawnLeaderAndAsManyFollowersAsObjectsAreFree) {
  SetUpManager();
  const struct {
    int free;
    int followers;
  } cases[] = {{25, 24}, {10, 9}};
  for (const auto& c : cases) {
    // Empties the pool first, otherwise the swarm of the previous case would still hold its
    // objects and the free count would be wrong.
    mgr_->killAll(nullptr);
    // The objects beyond the free ones go to a swarm of a dying enemy.
    if (c.free < 25) {
      // For the case of 10 free objects, 25 - 10 = 15 go to this other swarm. It has a leader of
      // its own, so followersOf() does not mix the two.
      ASSERT_NE(released(Vector3f(900.0f, 50.0f, 0.0f), 25 - c.free), nullptr);
    }
    ASSERT_EQ(freeObjects(), c.free);
    SC::Obj* leader = swarm(Vector3f(0.0f, 0.0f, 0.0f));
    ASSERT_NE(leader, nullptr) << c.free;
    EXPECT_FLOAT_EQ(leader->mPosition.y, 100.0f) << "born fp03 above the generator's point";
    EXPECT_EQ(leader->mFollowerCount, c.followers) << c.free;
    const std::vector<SC::Obj*> followers = followersOf(leader);
    ASSERT_EQ(static_cast<int>(followers.size()), c.followers) << c.free;
    for (SC::Obj* f : followers) {
      // The leader hovers over the origin, so a follower's own x and z are already its offset from
      // the leader. Height is left out here and bounded below to between 75 and 125.
      const float ring = std::hypot(f->mPosition.x, f->mPosition.z);
      EXPECT_NEAR(ring, 20.0f, 1e-3f) << "a generator swarm stands on a ring";
      EXPECT_LE(std::fabs(f->mPosition.y - 100.0f), 25.0f);
      // The home matters later: the distance at which an unseen follower is removed is measured
      // from it.
      EXPECT_EQ(f->mHomePosition.x, f->mPosition.x) << "its birth place is its home";
    }
    tick();
    EXPECT_FALSE(leader->isCollisionActive()) << "the leader's first Wait frames";
    EXPECT_TRUE(leader->isEvent(Game::EnemyFlagA::kNoStone));
    EXPECT_TRUE(followers.front()->isCollisionActive());
  }
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(ShijimiChouTest, TheLeaderIsDrawnAndCanBePetrifiedOnlyInThePictureBook) {
  SetUpManager();
  for (bool book : {false, true}) {
    pictureBook(book);
    // The first swarm is not killed before the second is born, so the two stand 1000 apart. A
    // count of 2 means one leader and one follower, enough for front().
    SC::Obj* leader = released(Vector3f(book ? 500.0f : -500.0f, 50.0f, 0.0f), 2);
    SC::Obj* follower = followersOf(leader).front();
    for (SC::Obj* o : {leader, follower}) {
      o->mLod |= 0x04;
      o->mLayoutLod |= 0x04;
      // Starts hidden, so that a 0 afterwards can only have been written by doEntry().
      o->mHidden = 1;
      o->doEntry();
    }
    EXPECT_EQ(leader->mHidden, book ? 0 : 1) << book;
    EXPECT_EQ(follower->mHidden, 0) << book;
    EXPECT_EQ(leader->isEvent(Game::EnemyFlagA::kNoStone), !book) << book;
  }
}

// The rates are laid end to end from zero. With 0.1 and 0.1, draws below 0.1 are red, draws from
// 0.1 up to 0.2 are black and the rest are normal; a draw exactly on a border belongs to the next
// band. A leader has a single border at 0.5 and is black or red. No manager is needed, as the
// functions depend on their arguments alone.
TEST_F(ShijimiChouTest, TheColourDrawsSplitAtTheRedAndBlackRates) {
  const struct {
    float draw;
    int follower;
  } cases[] = {{0.0f, SC::ColorKind::kRed},      {0.0999f, SC::ColorKind::kRed},   {0.1f, SC::ColorKind::kBlack},
               {0.1999f, SC::ColorKind::kBlack}, {0.2f, SC::ColorKind::kNormal}, {0.9f, SC::ColorKind::kNormal}};
  for (const auto& c : cases) EXPECT_EQ(SC::followerColour(c.draw, 0.1f, 0.1f), c.follower) << c.draw;
  EXPECT_EQ(SC::leaderColour(0.4999f), SC::ColorKind::kBlack);
  EXPECT_EQ(SC::leaderColour(0.5f), SC::ColorKind::kRed);
}

TEST_F(ShijimiChouTest, TheWingColoursOfEachKindAreWrittenIntoTheWingMaterial) {
  SetUpManager();
  SC::Obj* f = followersOf(swarm(Vector3f(0.0f, 0.0f, 0.0f))).front();
  ASSERT_NE(f->mWingMaterial, nullptr);
  Q3DTevBlock* tev = f->mWingMaterial->mTevBlock;
  ASSERT_NE(tev, nullptr);
  ASSERT_NE(tev->getTevColor(0), nullptr);
  // Kind 7 is none of the three named kinds and gets the colours of black, so black is also the
  // fallback for an unknown value. The same butterfly goes through all rows, which shows that each
  // call overwrites the colours of the one before.
  const struct {
    int kind;
    std::int16_t tev[3];
    std::uint8_t konst[3];
  } cases[] = {{SC::ColorKind::kNormal, {255, 255, 175}, {85, 45, 10}},
               {SC::ColorKind::kRed, {255, 120, 180}, {80, 10, 5}},
               {SC::ColorKind::kBlack, {90, 30, 210}, {5, 17, 5}},
               {7, {90, 30, 210}, {5, 17, 5}}};
  for (const auto& c : cases) {
    f->mColorKind = c.kind;
    f->changeMaterial();
    const Q3DColorS10 got = *tev->getTevColor(0);
    const Q3DColor k = *tev->getTevKColor(0);
    EXPECT_EQ(got.r, c.tev[0]) << c.kind;
    EXPECT_EQ(got.g, c.tev[1]) << c.kind;
    EXPECT_EQ(got.b, c.tev[2]) << c.kind;
    EXPECT_EQ(got.a, 0) << c.kind;
    EXPECT_EQ(k.r, c.konst[0]) << c.kind;
    EXPECT_EQ(k.g, c.konst[1]) << c.kind;
    EXPECT_EQ(k.b, c.konst[2]) << c.kind;
    EXPECT_EQ(k.a, 0) << c.kind;
  }
  // Each butterfly's wing shape has a difference list of its own, which
  // takes the colours of its kind.
  Q3DModel* kit = f->mModel->mModel;
  EXPECT_EQ(kit->mDiffFlag, 0x1000000u);
  const Q3DShapePacket* wing = kit->getShapePacket(0);
  EXPECT_EQ(wing->mDiffFlag, 0x1000000u);
  ASSERT_NE(wing->mDisplayList, nullptr);
  EXPECT_GT(wing->mDisplayList->getDisplayListSize(), 0u);
  // The swarm has 24 followers, so back() is a different butterfly from f. If the two shared one
  // list, changing the colours of one would recolour the other.
  EXPECT_NE(followersOf(f->mLeader).back()->mModel->mModel->getShapePacket(0)->mDisplayList, wing->mDisplayList);
}

TEST_F(ShijimiChouTest, AttacksPressesHipDropsAndEarthquakesChangeNothing) {
  SetUpManager();
  SC::Obj* f = followersOf(swarm(Vector3f(0.0f, 0.0f, 0.0f))).front();
  Game::Tuff* t = tuff(f->mPosition + Vector3f(0.0f, 0.0f, 5.0f));
  // Life and state are noted before the four calls, and one comparison afterwards covers them all.
  // Each call must also return false, meaning that the hit was not taken.
  const float life = f->mLife;
  const int state = f->getCurrStateID();
  EXPECT_FALSE(f->damageCallback(t, 50.0f, nullptr));
  EXPECT_FALSE(f->pressCallback(t, 50.0f, nullptr));
  EXPECT_FALSE(f->hipdropCallback(t, 50.0f, nullptr));
  EXPECT_FALSE(f->earthquakeCallback(t, 50.0f));
  EXPECT_FLOAT_EQ(f->mLife, life);
  // Damage can be gathered here before it comes off mLife, so an unchanged life alone would not
  // show that the hit was refused.
  EXPECT_FLOAT_EQ(f->mDamageThisFrame, 0.0f);
  EXPECT_EQ(f->getCurrStateID(), state);
}

TEST_F(ShijimiChouTest, HoneyFollowsTheColourAndTheStoryAndIsThrownWithEqualSides) {
  SetUpManager();
  SC::Obj* f = followersOf(swarm(Vector3f(0.0f, 0.0f, 0.0f))).front();
  // At a quarter turn the sine is 1 and the cosine 0. A z speed of 50 can then only come from the
  // sine; a cosine would give 0.
  f->mFaceDir = kPi / 2.0f;
  // The order of the rows matters, because demo flags set by one row stay set for the next ones.
  // Red has to be tried before flag 29 is set, and black is tried with 29 set but 30 not yet.
  const struct {
    const char* name;
    int colour;
    int demoFlag;  // set before the drop, or -1
    bool drops;
  } cases[] = {{"red before flag 29", SC::ColorKind::kRed, -1, false},
               {"black before flag 30", SC::ColorKind::kBlack, 29, false},
               {"red after flag 29", SC::ColorKind::kRed, 29, true},
               {"black after flag 30", SC::ColorKind::kBlack, 30, true},
               {"normal", SC::ColorKind::kNormal, -1, true}};
  for (const auto& c : cases) {
    if (c.demoFlag >= 0) Game::playData->setDemoFlag(c.demoFlag);
    f->mColorKind = c.colour;
    // Honey from earlier rows stays in the list, so a row is judged by the growth of the list and
    // back() is its own drop.
    const std::size_t before = honey().size();
    f->dropHoney();
    ASSERT_EQ(honey().size(), before + (c.drops ? 1 : 0)) << c.name;
    if (!c.drops) continue;
    Game::ItemHoney::Item* h = honey().back();
    EXPECT_EQ(h->mHoneyKind, c.colour) << c.name;
    const Vector3f v = h->getVelocity();
    EXPECT_NEAR(v.x, 50.0f, 1e-3f) << c.name;
    EXPECT_FLOAT_EQ(v.y, 200.0f) << c.name;
    EXPECT_NEAR(v.z, 50.0f, 1e-3f) << c.name << ": z is the sine too";
  }
  // Three of the five rows dropped honey and the value is still 1, so it works as a mark and not
  // as a count.
  EXPECT_EQ(f->mRecordStats, 1);
}

TEST_F(ShijimiChouTest, APlantSwarmIsAllNormalAndEachDropsHoneyWhateverTheRate) {
  SetUpManager();
  // The rates are changed before the birth, because the colours are chosen there. Red and black at
  // 0.5 each fill the whole range of draws, so an ordinary swarm would have no normal member, and
  // a honey rate of 0 stands against any drop.
  mgr_->shijimiParms()->mProperParms.mHoneyRate.mValue = 0.0f;
  mgr_->shijimiParms()->mProperParms.mRedRate.mValue = 0.5f;
  mgr_->shijimiParms()->mProperParms.mBlackRate.mValue = 0.5f;
  Game::EnemyBirthArg arg;
  arg.mPosition = Vector3f(0.0f, 50.0f, 0.0f);
  // The count includes the leader, so 5 gives 4 followers and, further down, 4 drops of honey.
  SC::Obj* leader = mgr_->birthGroupFromPlant(arg, 5);
  ASSERT_NE(leader, nullptr);
  const std::vector<SC::Obj*> followers = followersOf(leader);
  ASSERT_EQ(followers.size(), 4u);
  for (SC::Obj* f : followers) {
    EXPECT_EQ(f->mColorKind, SC::ColorKind::kNormal);
    EXPECT_EQ(f->mDownEffectStarts, 1) << "its down effect starts at birth";
    EXPECT_EQ(f->mGroupMode, SC::GroupMode::kPlant);
    f->dropHoney();
  }
  EXPECT_EQ(honey().size(), 4u);
}

TEST_F(ShijimiChouTest, AFallEndsInDeathByItsHundredAndSecondFrameAndTheDeathLeavesHoney) {
  SetUpManager();
  // The leader is born 100 above the point, at 1000, so its followers are far from the floor and
  // the fall has to end by its frame limit.
  SC::Obj* f = followersOf(swarm(Vector3f(0.0f, 900.0f, 0.0f))).front();
  f->mFsm->transit(f, ID::kFall, nullptr);
  f->mFlagsA &= ~Game::EnemyFlagA::kCulling;
  int frames = 0;
  // The limit of 200 keeps the loop from running forever if the fall never ended.
  while (f->getCurrStateID() == ID::kFall && frames < 200) {
    ++frames;
    // Steps the state machine alone instead of a whole tick, so one pass is exactly one frame of
    // the Fall state. The pass that changes to Dead is counted too, which makes 102.
    f->mFsm->exec(f);
  }
  EXPECT_EQ(frames, 102) << "no landing far above the floor";
  ASSERT_EQ(f->getCurrStateID(), ID::kDead);
  EXPECT_FALSE(f->isAlive());
  // The death motion's end drops the honey and kills the butterfly,
  // which leaves its body.
  f->mColorKind = SC::ColorKind::kNormal;
  // The kind was set to normal because red and black give nothing before their demo flags. Thirty
  // ticks leave room for the ten-frame death motion.
  for (int i = 0; i < 30 && honey().empty(); ++i) tick();
  EXPECT_EQ(honey().size(), 1u);
  // Both outcomes are accepted: the body is being carried as a carcass, or the object has already
  // gone back to the pool.
  EXPECT_TRUE(f->isCarried() || !f->isEvent(Game::EnemyFlagA::kInUse));
}

TEST_F(ShijimiChouTest, AFollowerOutOfSightIsRemovedOnlyBeyondThreeTerritories) {
  SetUpManager();
  SC::Obj* leader = swarm(Vector3f(0.0f, 0.0f, 0.0f));
  SC::Obj* f = followersOf(leader).front();
  // Read from the parameters, so the rows follow whatever territory is set. With a territory of
  // 100, an offset of 300 on one axis keeps the butterfly and 301 removes it: the border itself
  // still counts as inside.
  const float t = f->parms()->mGeneral.mTerritory();
  const struct {
    const char* name;
    Vector3f offset;
    bool kept;
  } offsets[] = {{"x at 3 territories", Vector3f(3.0f * t, 0.0f, 0.0f), true},
                 {"z at 3 territories", Vector3f(0.0f, 0.0f, -3.0f * t), true},
                 {"x at 3 territories + 1", Vector3f(3.0f * t + 1.0f, 0.0f, 0.0f), false},
                 {"z at 3 territories + 1", Vector3f(0.0f, 0.0f, 3.0f * t + 1.0f), false}};
  for (const auto& o : offsets) {
    // A row that removed the follower leaves f pointing at a freed object, so the next row starts
    // with a new swarm. swarm() puts all objects in sight again, which is why inSight(false)
    // follows in every row.
    if (!f->isEvent(Game::EnemyFlagA::kInUse)) {
      mgr_->killAll(nullptr);
      leader = swarm(Vector3f(0.0f, 0.0f, 0.0f));
      f = followersOf(leader).front();
    }
    f->mPosition = f->mHomePosition + o.offset;
    inSight(false);
    // Called directly, with no tick in between, so the butterfly is judged at exactly the offset
    // it was given.
    f->doAnimationCulled();
    EXPECT_EQ(f->isEvent(Game::EnemyFlagA::kInUse), o.kept) << o.name;
  }
}

TEST_F(ShijimiChouTest, OutsideRestAButterflyPassesThroughCaptainsAndEnemies) {
  SetUpManager();
  SC::Obj* leader = swarm(Vector3f(0.0f, 0.0f, 0.0f));
  std::vector<SC::Obj*> followers = followersOf(leader);
  Game::Navi* navi = captain(0, Vector3f(30.0f, 0.0f, 0.0f));
  Game::Tuff* t = tuff(Vector3f(-30.0f, 0.0f, 0.0f));
  const struct {
    const char* name;
    Game::Creature* other;
    bool ignoredFlying;
  } cases[] = {{"captain", navi, true}, {"another butterfly", followers[1], true}, {"tuff", t, false}};
  for (const auto& c : cases) {
    // Every row goes back to Fly first, because the row before it ended in Rest and the answer
    // depends on the state. A tuff is not passed through in either state.
    followers[0]->mFsm->transit(followers[0], ID::kFly, nullptr);
    EXPECT_EQ(followers[0]->ignoresCollisionWith(c.other), c.ignoredFlying) << c.name;
    followers[0]->mFsm->transit(followers[0], ID::kRest, nullptr);
    EXPECT_FALSE(followers[0]->ignoresCollisionWith(c.other)) << c.name << " while resting";
  }
}

TEST_F(ShijimiChouTest, FollowersOfAWaitingLeaderFlyForeverThenLeaveOnceItSetsOff) {
  SetUpManager();
  SC::Obj* leader = swarm(Vector3f(0.0f, 0.0f, 0.0f));
  SC::Obj* f = followersOf(leader).front();
  for (int i = 0; i < 600; ++i) tickInSight();
  EXPECT_EQ(leader->getCurrStateID(), ID::kWait);
  EXPECT_EQ(f->getCurrStateID(), ID::kFly);
  EXPECT_EQ(f->mFlightTimer, 0) << "its timer stands while the leader waits";
  // A tuff within 150 of the leader sets the swarm off: the followers'
  // timers run, and once the leader leaves after fp01 frames the followers
  // out of sight are removed.
  tuff(leader->mPosition + Vector3f(0.0f, -100.0f, 100.0f));
  // The tuff stands 100 below and 100 to the side of the leader, which is about 141 away and so
  // inside 150 even when height counts.
  ASSERT_GT(tickInSightUntil(leader, ID::kFly, 5), 0);
  for (int i = 0; i < 10; ++i) tickInSight();
  // Ten ticks give 11 because the tick on which the leader took off was already counted. In the
  // 600 ticks before that the timer did not move.
  EXPECT_EQ(f->mFlightTimer, 11) << "counted from the leader's first Fly frame";
  ASSERT_GT(tickInSightUntil(leader, ID::kLeave, 400), 0);
  EXPECT_EQ(leader->mFlightTimer, 301);
  EXPECT_FALSE(f->isEvent(Game::EnemyFlagA::kInUse)) << "out of sight while the leader leaves";
  EXPECT_EQ(panics_.only(), "");
}

}  // namespace

namespace {

TEST_F(ShijimiChouTest, APartnerSwarmRestsWhileItsPartnerIsStaticAndFliesOnceItWakes) {
  SetUpManager();
  SC::Obj* other = released(Vector3f(600.0f, 50.0f, 0.0f), 2);
  Game::EnemyBase* partner = followersOf(other).front();
  partner->mFaceDir = 0.0f;
  // Set before the new swarm is born and held through the 15 ticks below. It is the flag that
  // keeps the leader in Wait, and clearing it is the one change that precedes the take-off.
  partner->mFlagsA |= Game::EnemyFlagA::kStatic;
  Game::EnemyBirthArg arg;
  arg.mPosition = Vector3f(0.0f, 80.0f, 0.0f);
  SC::Obj* leader = mgr_->birthGroupWithPartner(arg, partner, 3, false);
  ASSERT_NE(leader, nullptr);
  inSight(true);
  // The partner faces angle 0, along plus z, so behind it means minus z.
  EXPECT_FLOAT_EQ(leader->mPosition.z, -75.0f) << "75 behind the partner";
  EXPECT_EQ(leader->mGroupMode, SC::GroupMode::kPartner);
  const std::vector<SC::Obj*> followers = followersOf(leader);
  ASSERT_EQ(followers.size(), 2u);
  for (int i = 0; i < 15; ++i) tickInSight();
  EXPECT_EQ(leader->getCurrStateID(), ID::kWait) << "the partner is static";
  for (SC::Obj* f : followers) EXPECT_EQ(f->getCurrStateID(), ID::kRest);
  partner->mFlagsA &= ~Game::EnemyFlagA::kStatic;
  tickInSight();
  EXPECT_EQ(leader->getCurrStateID(), ID::kFly) << "the partner woke";
  // The wake-up takes two ticks to pass through the swarm: the leader is looked at after the
  // first, its followers after the second.
  tickInSight();
  for (SC::Obj* f : followers) EXPECT_EQ(f->getCurrStateID(), ID::kFly) << "the resting ones take off";
  EXPECT_EQ(panics_.only(), "");
}

}  // namespace

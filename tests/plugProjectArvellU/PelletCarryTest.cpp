// The pellet's side of carrying: the ring of slots and its getters, the
// slot assertions, the goal nest's draw, putting down below the minimum,
// and the move arbiter between the carriers and a pellet thief. Draws are
// queued one at a time and each test checks that every queued draw was
// taken.
#include <gtest/gtest.h>

#include <string>

#include "Game/CarryInfoMgr.h"
#include "Game/Onyon.h"
#include "Game/Pellet.h"
#include "Game/PlayData.h"
#include "plugProjectArvellU/WorldFixture.h"
#include "qstl/os/rng.h"
#include "sysCommonU/PanicCapture.h"

namespace {

using world_test::WorldTest;

// The generator state whose next draw is `value` (0..32767).
std::uint32_t stateBefore(int value) {
  // The inverse of the multiplier modulo 2^32 (Newton's iteration).
  std::uint32_t inverse = 1103515245u;
  for (int i = 0; i < 5; ++i) inverse *= 2u - 1103515245u * inverse;
  const std::uint32_t next = static_cast<std::uint32_t>(value) << 16;
  return (next - 12345u) * inverse;
}

// Queues one draw of `value`; `taken` tells whether exactly it was drawn.
struct QueuedDraw {
  explicit QueuedDraw(int value) : after(stateBefore(value) * 1103515245u + 12345u) {
    qstl::rng::set_sim_state(stateBefore(value));
  }
  bool taken() const { return qstl::rng::get_sim_state() == after; }
  std::uint32_t after;
};

// A carrier that is no plant creature (a captain, for the counts).
struct Holder : public Game::BaseItem {};

class PelletCarryTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    makeGameSystem();
  }
  void TearDown() override {
    if (Game::ItemOnyon::mgr != nullptr) {
      for (Game::Onyon*& nest : Game::ItemOnyon::mgr->mSlots) {
        delete nest;
        nest = nullptr;
      }
      delete Game::ItemOnyon::mgr;
      Game::ItemOnyon::mgr = nullptr;
    }
    delete Game::playData;
    Game::playData = nullptr;
    WorldTest::TearDown();
  }
  // A pellet of kind `kind` with `min` and `max` carriers, a ring of
  // radius 20 and height 10.
  Game::Pellet* pellet(int min, int max, int kind = 0) {
    auto* p = new Game::Pellet();
    Game::PelletInitArg arg;
    p->init(&arg);
    p->setAlive(true);
    p->mListKind = kind;
    p->mMinCarry = min;
    p->mMaxCarry = max;
    p->mPRadius = 20.0f;
    p->mHeight = 10.0f;
    return p;
  }
  // Nests at the given slots (0..2 the colours, 3 the pod, 4 the ship).
  void nests(std::initializer_list<int> slots) {
    Game::ItemOnyon::mgr = new Game::ItemOnyon::Mgr();
    for (int slot : slots) Game::ItemOnyon::mgr->mSlots[slot] = new Game::Onyon();
  }
  Game::Onyon* nest(int slot) { return Game::ItemOnyon::mgr->mSlots[slot]; }

  common_test::PanicCapture panics_;
};

TEST_F(PelletCarryTest, AllSlotsTakenAnswerMinusOneAndTheRandomGetterStillDrawsOnce) {
  Game::Pellet* p = pellet(1, 3);
  Holder h;
  for (int slot = 0; slot < 3; ++slot) p->onSlotStickStart(&h, slot);
  EXPECT_EQ(p->mOtherCarriers, 3);
  Vector3f near(0.0f, 0.0f, 0.0f);
  EXPECT_EQ(p->getFreeStickSlot(), -1);
  EXPECT_EQ(p->getNearestFreeStickSlot(near), -1);
  const QueuedDraw draw(5000);
  EXPECT_EQ(p->getRandomFreeStickSlot(), -1);
  EXPECT_TRUE(draw.taken());
  EXPECT_TRUE(p->isSlotFree(Game::Pellet::kAnySlot));
  EXPECT_EQ(p->getAnyStickSlot(), Game::Pellet::kAnySlot);
  p->mCarryLock = 1;
  EXPECT_FALSE(p->isSlotFree(Game::Pellet::kAnySlot));
  EXPECT_EQ(p->getAnyStickSlot(), -1);
  EXPECT_EQ(panics_.only(), "");
  delete p;
}

TEST_F(PelletCarryTest, TheRandomSlotTakesTheNearestFreeAndTheLowerOnATie) {
  Game::Pellet* p = pellet(1, 8);
  Holder h;
  // Target int(16384 / 32768 * 8) = 4, taken: 3 and 5 are equally near.
  p->onSlotStickStart(&h, 4);
  const QueuedDraw tie(16384);
  EXPECT_EQ(p->getRandomFreeStickSlot(), 3);
  EXPECT_TRUE(tie.taken());
  p->onSlotStickStart(&h, 3);
  const QueuedDraw next(16384);
  EXPECT_EQ(p->getRandomFreeStickSlot(), 5);
  EXPECT_TRUE(next.taken());
  EXPECT_EQ(p->getFreeStickSlot(), 0);
  // The ring lies p_radius 20 about the pellet, slot 2 of 8 a quarter on,
  // half the height and 1 below its bottom (5 while lifted), turned with
  // the pellet: upside down (half a turn about z) the bottom is on top.
  p->mDynamicsMode = Game::Pellet::kDynamicsAlways;
  p->mPosition = Vector3f(100.0f, 0.0f, 50.0f);
  const struct {
    Quat orientation;
    std::uint8_t lifted;
    Vector3f slot2;
  } rings[] = {{Quat(1.0f, 0.0f, 0.0f, 0.0f), 0, {120.0f, -6.0f, 50.0f}},
               {Quat(1.0f, 0.0f, 0.0f, 0.0f), 1, {120.0f, -10.0f, 50.0f}},
               {Quat(0.0f, 0.0f, 0.0f, 1.0f), 0, {80.0f, -6.0f, 50.0f}},
               {Quat(0.0f, 0.0f, 0.0f, 1.0f), 1, {80.0f, -10.0f, 50.0f}}};
  for (const auto& ring : rings) {
    p->mRigid.mStates[0].mOrientation = ring.orientation;
    p->updateTrMatrix();
    p->mCarryFlags = ring.lifted;
    Vector3f at;
    p->calcStickSlotGlobal(2, at);
    EXPECT_NEAR(at.x, ring.slot2.x, 1e-3f) << "w " << ring.orientation.w << " lifted " << int(ring.lifted);
    EXPECT_NEAR(at.y, ring.slot2.y, 1e-3f) << "w " << ring.orientation.w << " lifted " << int(ring.lifted);
    EXPECT_NEAR(at.z, ring.slot2.z, 1e-3f) << "w " << ring.orientation.w << " lifted " << int(ring.lifted);
  }
  p->mCarryFlags = 0;
  p->mRigid.mStates[0].mOrientation = Quat(1.0f, 0.0f, 0.0f, 0.0f);
  p->updateTrMatrix();
  Vector3f wanted(100.0f, 0.0f, 30.0f);
  // Slots 3 and 4 (on the point itself) are taken: 5 is the nearest free.
  EXPECT_EQ(p->getNearestFreeStickSlot(wanted), 5);
  delete p;
}

// The carry numbers show over a pellet more than one can carry from its
// first carrier until no plant creature carries it: the carriers' power
// over the minimum, "height" + 30 above the body, in the goal's colour.
TEST_F(PelletCarryTest, TheCarryNumbersShowFromTheFirstCarrierToTheLast) {
  Game::CarryInfoMgr numbers(4);
  Game::carryNumberMgr = &numbers;
  Game::Pellet* single = pellet(1, 1);
  Game::Pellet* p = pellet(2, 5);
  p->mPosition = Vector3f(30.0f, 7.0f, -40.0f);
  p->mRigid.mStates[0].mPosition = p->mPosition;
  Holder a;
  Holder b;
  single->onSlotStickStart(&a, 0);
  EXPECT_EQ(single->mCarryInfo, nullptr) << "one carrier at most: no numbers";
  single->onSlotStickEnd(&a, 0);
  p->onSlotStickStart(&a, 0);
  ASSERT_NE(p->mCarryInfo, nullptr);
  p->onSlotStickStart(&b, 1);
  p->setGoalColour(1);
  numbers.update();
  const Game::CarryInfoParam& shown = p->mCarryInfo->mParam;
  EXPECT_EQ(shown.mUseType, Game::CarryInfoParam::kCarry);
  EXPECT_EQ(shown.mPosition, Vector3f(30.0f, 7.0f, -40.0f));
  EXPECT_FLOAT_EQ(shown.mRise, 40.0f);
  EXPECT_EQ(shown.mCurrent, 0) << "holders that are no plant creatures add no power";
  EXPECT_EQ(shown.mRequired, 2);
  EXPECT_EQ(shown.mColour, 1);
  EXPECT_EQ(numbers.getActiveCount(), 1);
  Game::CarryInfoList* display = p->mCarryInfo;
  // No plant creature carries it once a carrier leaves: the numbers close.
  p->onSlotStickEnd(&a, 0);
  EXPECT_EQ(p->mCarryInfo, nullptr);
  EXPECT_EQ(display->mState.mState, Game::CarryNumberState::kClosing);
  p->onSlotStickEnd(&b, 1);
  Game::carryNumberMgr = nullptr;
  EXPECT_EQ(panics_.only(), "");
  delete single;
  delete p;
}

TEST_F(PelletCarryTest, TheSlotAssertionsAndALeaveFromAFreeSlot) {
  Game::Pellet* p = pellet(1, 2);
  Holder h;
  p->onSlotStickStart(&h, 0);
  p->onSlotStickStart(&h, 0);
  EXPECT_EQ(panics_.only(), "T2Assert") << "sticking to a taken slot";
  common_test::PanicCapture::messages().clear();
  p->onSlotStickStart(&h, 2);
  EXPECT_EQ(panics_.only(), "T2Assert") << "outside the ring";
  common_test::PanicCapture::messages().clear();
  p->onSlotStickEnd(&h, 1);
  EXPECT_EQ(panics_.only(), "onSlotStickEnd\n");
  common_test::PanicCapture::messages().clear();
  p->onSlotStickEnd(&h, 0);
  EXPECT_EQ(panics_.only(), "");
  EXPECT_TRUE(p->isSlotFree(0));
  EXPECT_EQ(p->mOtherCarriers, 0);
  delete p;
}

TEST_F(PelletCarryTest, TheGoalNestDrawsAmongTiedColoursAndStillDrawsForAClearWinner) {
  Game::gameSystem->mMode = Game::kModeVersus;
  nests({0, 1, 2, 3});
  Game::Pellet* p = pellet(1, 8);
  const struct {
    int counts[3];
    int draw;
    int slot;
  } cases[] = {
      {{2, 2, 0}, 0, 0},      // blue and red tied: index 0 of (0, 1)
      {{2, 2, 0}, 16384, 1},  // index 1 of (0, 1)
      {{3, 3, 3}, 32767, 2},  // index 2 of (0, 1, 2)
      {{0, 1, 4}, 32767, 2},  // one winner, the draw still made
  };
  for (const auto& c : cases) {
    for (int i = 0; i < 3; ++i) p->mCarriersByColour[i] = c.counts[i];
    const QueuedDraw draw(c.draw);
    EXPECT_EQ(p->getGoalNest(), nest(c.slot)) << c.draw;
    EXPECT_TRUE(draw.taken());
  }
  // No yellow nest: nest 1.
  delete nest(2);
  Game::ItemOnyon::mgr->mSlots[2] = nullptr;
  const QueuedDraw draw(0);
  EXPECT_EQ(p->getGoalNest(), nest(1));
  EXPECT_TRUE(draw.taken());
  delete p;
}

TEST_F(PelletCarryTest, AStoryFruitGoesToTheShipAndANestMustBeWokenInTheStory) {
  nests({0, 1, 3, 4});
  Game::Pellet* fruit = pellet(1, 8, Game::PelletList::kFruit);
  fruit->mCarriersByColour[0] = 5;
  const std::uint32_t before = qstl::rng::get_sim_state();
  EXPECT_EQ(fruit->getGoalNest(), nest(4));
  EXPECT_EQ(qstl::rng::get_sim_state(), before) << "no draw for the ship";
  delete nest(4);
  Game::ItemOnyon::mgr->mSlots[4] = nullptr;
  EXPECT_EQ(fruit->getGoalNest(), nest(3)) << "the pod without the ship";
  // A number pellet carried by blues: the blue nest only once woken.
  Game::Pellet* number = pellet(1, 8, Game::PelletList::kNumber);
  number->mCarriersByColour[0] = 5;
  Game::playData = new Game::PlayData();
  const QueuedDraw sleeping(0);
  EXPECT_EQ(number->getGoalNest(), nest(1));
  EXPECT_TRUE(sleeping.taken());
  Game::playData->setBootContainer(0);
  const QueuedDraw woken(0);
  EXPECT_EQ(number->getGoalNest(), nest(0));
  EXPECT_TRUE(woken.taken());
  delete fruit;
  delete number;
}

TEST_F(PelletCarryTest, ALiftedPelletBelowItsMinimumIsPutDownInTheSameFrame) {
  Game::Pellet* p = pellet(3, 8);
  p->mCarriersByColour[1] = 3;
  p->startCarryMotion();
  ASSERT_TRUE(p->isLifted());
  p->setVelocity(Vector3f(5.0f, 0.0f, 5.0f));
  p->doAnimation();
  EXPECT_TRUE(p->isLifted()) << "power 3 holds it";
  p->mCarriersByColour[1] = 2;
  p->doAnimation();
  EXPECT_FALSE(p->isLifted());
  // Stopped where it was put down; only gravity pulls it (no floor here).
  EXPECT_EQ(p->getVelocity().x, 0.0f);
  EXPECT_EQ(p->getVelocity().z, 0.0f);
  EXPECT_LT(p->getVelocity().y, 0.0f);
  EXPECT_EQ(p->mGoalColour, 5);
  // A black carrier counts ten; the lifted-once bit stays.
  p->mCarriersByColour[1] = 0;
  p->mCarriersByColour[3] = 1;
  EXPECT_EQ(p->getCarryPower(), 10);
  EXPECT_EQ(p->mCarryFlags & 2, 2);
  delete p;
}

// A body carried as a pellet (a carcass) has no animation of its own: the
// pellet tells it when it is lifted and when it is put down short of a
// nest; an arrival tells it nothing.
TEST_F(PelletCarryTest, ABodyCarriedAsAPelletHearsOfItsLiftAndOfBeingPutDown) {
  struct Body : Game::PelletView {
    void viewStartCarryMotion() override { calls += "lift "; }
    void viewFinishMotion() override { calls += "down "; }
    std::string calls;
  } body;
  Game::Pellet* p = pellet(1, 2, 1);
  p->mView = &body;
  p->startCarryMotion();
  p->endCarryMotion(false);
  p->startCarryMotion();
  p->endCarryMotion(true);
  EXPECT_EQ(body.calls, "lift down lift ");
  p->mView = nullptr;
}

TEST_F(PelletCarryTest, TheArbiterLetsOnlyAStrongerRequesterTakeThePellet) {
  Game::PelletMoveArbiter arbiter;
  Vector3f out;
  EXPECT_FALSE(arbiter.getDirection(out));
  EXPECT_TRUE(arbiter.request(0, Vector3f(1.0f, 0.0f, 0.0f), 3.0f));
  EXPECT_TRUE(arbiter.request(0, Vector3f(2.0f, 0.0f, 0.0f), 1.0f)) << "the owner may always change";
  EXPECT_FALSE(arbiter.canRequest(7, 1.0f));
  EXPECT_FALSE(arbiter.request(7, Vector3f(0.0f, 0.0f, 9.0f), 1.0f)) << "not strictly stronger";
  ASSERT_TRUE(arbiter.getDirection(out));
  EXPECT_EQ(out, Vector3f(2.0f, 0.0f, 0.0f));
  EXPECT_TRUE(arbiter.request(7, Vector3f(0.0f, 0.0f, 9.0f), 1.5f));
  EXPECT_EQ(arbiter.mOwner, 7);
  // The half-second switch pause gives no movement, then the thief's.
  sys->mDeltaTime = 1.0f / 60.0f;
  int paused = 0;
  while (arbiter.getDirection(out) && out == Vector3f(0.0f, 0.0f, 0.0f) && paused < 100) ++paused;
  EXPECT_TRUE(paused == 30 || paused == 31) << paused << " frames for 0.5 s at 1/60 s";
  EXPECT_EQ(out, Vector3f(0.0f, 0.0f, 9.0f));
  arbiter.release(0);
  EXPECT_EQ(arbiter.mOwner, 7) << "only the owner releases";
  arbiter.release(7);
  EXPECT_FALSE(arbiter.getDirection(out));
}

}  // namespace

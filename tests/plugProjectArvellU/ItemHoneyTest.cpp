// Honey drops as the game drives them: the birth's colour draw, the
// landing with its sound and splash per colour, the wobble by who walks
// through at what speed, the drink in every state, the death at the
// shrink's key, a full array, fall-outs freeing their slots, the capture,
// the cut-scene drop and the "mitu1" material.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Game/ItemHoney.h"
#include "Game/Navi.h"
#include "Game/NaviState.h"
#include "Game/Tuff.h"
#include "Quarto/Q3D/Q3DMaterial.h"
#include "Quarto/Q3D/Q3DMaterialTable.h"
#include "Quarto/Q3D/Q3DModel.h"
#include "Quarto/Q3D/Q3DModelData.h"
#include "Quarto/Q3D/Q3DTevBlock.h"
#include "Quarto/QUtility/QUTNameTab.h"
#include "TSM/Navi.h"
#include "TSM/ObjBase.h"
#include "plugProjectArvellU/TuffWorldFixture.h"
#include "qstl/os/rng.h"
#include "support/world_writers.h"
#include "sysCommonU/MoveInfo.h"
#include "sysCommonU/Triangle.h"
#include "Quarto/QKernel/QKRSolidHeap.h"
#include "sysVTU/ModelMgr.h"
#include "sysVTU/ShapeModel.h"

namespace {

using namespace Game;

// Flat floor at y = 0: a swept sphere reaching it rests on it.
struct HoneyFloor : public MapMgr {
  void getBoundBox2d(float rect[4]) override { rect[0] = rect[1] = rect[2] = rect[3] = 0.0f; }
  void getBoundBox(BoundBox&) override {}
  bool findRayIntersection(RayProbe&) override { return false; }
  // The sphere is moved first and tested afterwards, so a fast fall may end below the floor and is
  // lifted back: with radius 5, a centre that reaches y = 3 is set to 5. Only the vertical speed
  // is stopped; sideways movement carries on.
  void traceMove(MoveInfo& info, float dt) override {
    Sys::Sphere& s = *info.mMoveSphere;
    s.mPosition += *info.mVelocity * dt;
    // A bottom at exactly 0 already counts as contact. In the air the move returns here and leaves
    // the floor triangle as the caller had it.
    if (s.mPosition.y - s.mRadius > 0.0f) return;
    s.mPosition.y = s.mRadius;
    info.mVelocity->y = 0.0f;
    info.mFloorTriangle = &floor;
  }
  float getHeight(const Vector3f&) override { return 0.0f; }
  void getGroundInfo(TriangleProbe&) override {}
  void gatherTriangles(TriangleGather&) override {}
  Sys::Triangle floor;
};

// The tests send this same event to end a bounce, a wobble and a shrink, so the drop's current
// state decides what the key does, not the event's type.
SysShape::KeyEvent anyKey() {
  SysShape::KeyEvent event;
  event.mType = 0;
  return event;
}

class ItemHoneyTest : public tuff_test::TuffWorldTest {
 protected:
  bool withModels() override { return false; }
  void SetUp() override {
    TuffWorldTest::SetUp();
    // The pointer is not kept here: TearDown deletes the object through TSM::ObjMgr::sInstance.
    new TSM::ObjMgr();
    // A map makes its sea, which reads the water archives.
    kit().insertDisc(test_support::water_files());
    floor_ = std::make_unique<HoneyFloor>();
    Game::mapMgr = floor_.get();
    // The log is shared by the tests and compared as a whole list, so an entry left by an earlier
    // test would fail a later comparison.
    itemEffectLog().clear();
  }
  void TearDown() override {
    if (ItemHoney::mgr != nullptr) {
      // The sound objects are reached through the drops, so they go before the manager that holds
      // the drops. The loop runs over all slots and not just the live ones, because a drop that
      // has died may still have its sound object.
      for (int i = 0; i < ItemHoney::mgr->mMax; ++i) {
        delete static_cast<TSM::Creature*>(ItemHoney::mgr->getAt(i)->mSoundObj);
      }
    }
    delete ItemHoney::mgr;
    ItemHoney::mgr = nullptr;
    delete TSM::ObjMgr::sInstance;
    // The global pointer does not own the floor, so it is cleared before the floor is destroyed
    // and never points at a dead map.
    Game::mapMgr = nullptr;
    floor_.reset();
    TuffWorldTest::TearDown();
  }
  // The manager as the section makes it: its files, then the 24 drops.
  ItemHoney::Mgr* manager() {
    // The files are read here, so a test that wants a certain model puts its disc in before
    // calling this. The global is simply overwritten: a test that makes a second manager deletes
    // the first one itself.
    ItemHoney::mgr = new ItemHoney::Mgr();
    ItemHoney::mgr->loadResources();
    return ItemHoney::mgr;
  }
  // A full array gives no drop, and that null is passed on for the caller to check. The position
  // is set after init, with the drop already in the state that the argument chose.
  ItemHoney::Item* drop(int colour, const Vector3f& at, bool demo = false) {
    ItemHoney::Item* honey = ItemHoney::mgr->birth();
    if (honey == nullptr) return nullptr;
    ItemHoney::InitArg arg(colour, demo);
    honey->init(&arg);
    honey->setPosition(at, false);
    return honey;
  }
  // One game frame of the honey manager.
  void frame() {
    ItemHoney::mgr->doSimulation(1.0f / 30.0f);
    ItemHoney::mgr->doAnimation();
  }
  // A drop that has landed and waits.
  ItemHoney::Item* waiting(int colour) {
    // The drop is put straight into Wait, so the fall, the landing sound and the splash are
    // skipped. The result of the birth is used unchecked, which needs a free slot.
    ItemHoney::Item* honey = drop(colour, Vector3f(0.0f, 0.0f, 0.0f));
    honey->mFsm->transit(honey, ItemHoney::kWait, nullptr);
    return honey;
  }

  std::unique_ptr<HoneyFloor> floor_;
};

TEST_F(ItemHoneyTest, ABirthWithoutArgumentDrawsItsColourOnceAndFalls) {
  manager();
  for (int i = 0; i < 6; ++i) {
    const std::uint32_t before = qstl::rng::get_sim_state();
    std::uint32_t expected = before;
    // This repeats one step of the generator by hand in unsigned arithmetic, which wraps at 32
    // bits. Comparing the full state afterwards shows that the birth drew exactly once.
    expected = expected * 1103515245u + 12345u;
    const int draw = static_cast<int>((expected >> 16) & 0x7FFF);
    auto* honey =
        static_cast<ItemHoney::Item*>(ItemHoney::mgr->generatorBirth(Vector3f(1.0f, 30.0f, 2.0f), Vector3f(), nullptr));
    ASSERT_NE(honey, nullptr);
    EXPECT_EQ(qstl::rng::get_sim_state(), expected) << "one draw";
    // The draw lies in 0 to 32767, so the quotient stays below 1 and the colour below 3. A draw of
    // 10922 gives 0.9999 and colour 0, 10923 gives 1.00003 and colour 1, and 32767 gives 2.9999
    // and colour 2.
    EXPECT_EQ(honey->mHoneyKind, static_cast<int>(static_cast<float>(draw) / 32768.0f * 3.0f));
    EXPECT_LE(honey->mHoneyKind, 2);
    EXPECT_EQ(honey->getStateID(), ItemHoney::kFall);
    EXPECT_TRUE(honey->isAlive());
    EXPECT_EQ(honey->getPosition(), Vector3f(1.0f, 30.0f, 2.0f));
    // Walkers go through a drop: the collision pass pushes neither, and a
    // thrown tufflet landing on it takes up no work by touch.
    EXPECT_FALSE(honey->isPushable());
  }
  // With an argument: no draw, and the demo flag starts it in Demo.
  const std::uint32_t before = qstl::rng::get_sim_state();
  ItemHoney::Item* actor = drop(ItemHoney::kRed, Vector3f(), true);
  EXPECT_EQ(qstl::rng::get_sim_state(), before);
  EXPECT_EQ(actor->mHoneyKind, ItemHoney::kRed);
  EXPECT_EQ(actor->getStateID(), ItemHoney::kDemo);
  EXPECT_FALSE(actor->isPushable());
}

TEST_F(ItemHoneyTest, AFallingDropLandsOnceWithSound14336AndItsColoursSplashThenWaitsAfterTheKey) {
  manager();
  struct Case {
    int colour;
    std::vector<std::string> splash;
  };
  // Colour 3 lies outside the three that a birth can draw. It lands with the same sound but adds
  // nothing to the effect log.
  const Case cases[] = {{0, {"THoneydownY"}}, {1, {"THoneydownR"}}, {2, {"THoneydownB"}}, {3, {}}};
  for (const Case& c : cases) {
    itemEffectLog().clear();
    ItemHoney::Item* honey = drop(c.colour, Vector3f(5.0f, 40.0f, -5.0f));
    int frames = 0;
    // The limit of 200 frames keeps a drop that never lands from hanging the test; the state check
    // after the loop then fails instead.
    while (honey->getStateID() == ItemHoney::kFall && frames < 200) {
      frame();
      ++frames;
    }
    ASSERT_EQ(honey->getStateID(), ItemHoney::kBounce) << c.colour;
    EXPECT_GT(frames, 3) << "it fell for a while first";
    EXPECT_NEAR(honey->getPosition().y, 0.0f, 1e-3f);
    EXPECT_EQ(honey->getVelocity(), Vector3f(0.0f, 0.0f, 0.0f));
    // Ten more frames on the floor must not land the drop again, so the sound count stays at 1 and
    // the splash is logged once. The bounce also outlasts them: only the key sent below ends it.
    for (int i = 0; i < 10; ++i) frame();
    EXPECT_EQ(honey->mSoundStarts, 1) << "one landing: " << c.colour;
    EXPECT_EQ(honey->mLastSoundId, 14336u);
    EXPECT_EQ(itemEffectLog(), c.splash) << c.colour;
    EXPECT_FALSE(honey->isAbsorbable()) << "not while it bounces";
    honey->onKeyEvent(anyKey());
    EXPECT_EQ(honey->getStateID(), ItemHoney::kWait);
    EXPECT_TRUE(honey->isWaiting());
    EXPECT_TRUE(honey->isAbsorbable());
  }
}

TEST_F(ItemHoneyTest, OnlyACreatureMovingAtTenOrMoreThatDoesNotDrinkTheColourMakesTheDropWobble) {
  manager();
  Navi* navi = captain(0, Vector3f(0.0f, 0.0f, 10.0f));
  Tuff* tuff = born(Tuff::kRed);
  ItemHoney::Item* other = drop(ItemHoney::kBlack, Vector3f(0.0f, 0.0f, -10.0f));
  struct Case {
    const char* who;
    Creature* creature;
    int colour;
    Vector3f velocity;
    bool wobbles;
  };
  // The limit is 10 and is itself enough: (6, 8) has length 10, while (6, 7.99) comes to about
  // 9.99. Vertical speed does not count, so a captain falling at 50 leaves the drop still. Another
  // drop starts no wobble at any of these colours or speeds, since it is no walker.
  const Case cases[] = {
      {"captain at speed 10 (6, 8), yellow", navi, 0, {6.0f, 0.0f, 8.0f}, true},
      {"captain just below 10, yellow", navi, 0, {6.0f, 0.0f, 7.99f}, false},
      {"captain fast, red (its drink)", navi, 1, {0.0f, 0.0f, 30.0f}, false},
      {"captain falling fast, yellow", navi, 0, {0.0f, -50.0f, 0.0f}, false},
      {"plant creature fast, yellow (its drink)", tuff, 0, {20.0f, 0.0f, 0.0f}, false},
      {"plant creature fast, black", tuff, 2, {20.0f, 0.0f, 0.0f}, true},
      {"another drop, red", other, 1, {20.0f, 0.0f, 0.0f}, false},
  };
  for (const Case& c : cases) {
    ItemHoney::Item* honey = waiting(c.colour);
    // The speed is given to the visitor and the waiting drop stays at rest, so the visitor's own
    // velocity is what decides.
    if (c.creature == navi) {
      navi->mVelocity = c.velocity;
    } else if (c.creature == tuff) {
      tuff->mVelocity = c.velocity;
    } else {
      other->mVelocity = c.velocity;
    }
    CollEvent event;
    event.mCollidingCreature = c.creature;
    honey->collisionCallback(event);
    EXPECT_EQ(honey->getStateID(), c.wobbles ? ItemHoney::kTouch : ItemHoney::kWait) << c.who;
    ItemHoney::mgr->kill(honey);
  }
  // A captain touching a wobbling drop hears 2059 once per wobble.
  navi->mSoundObj->clearLog();
  ItemHoney::Item* honey = waiting(ItemHoney::kYellow);
  navi->mVelocity = Vector3f(0.0f, 0.0f, 12.0f);
  CollEvent touch;
  touch.mCollidingCreature = navi;
  for (int wobble = 1; wobble <= 2; ++wobble) {
    honey->collisionCallback(touch);
    ASSERT_EQ(honey->getStateID(), ItemHoney::kTouch);
    // The touch that starts a wobble is silent. The first touch made during it plays 2059 and the
    // next one adds nothing, so the count equals the number of wobbles. The key then ends the
    // wobble and lets the next one sound again.
    honey->collisionCallback(touch);
    honey->collisionCallback(touch);
    EXPECT_EQ(navi->mSoundObj->countOf(2059), wobble);
    honey->onKeyEvent(anyKey());
    EXPECT_EQ(honey->getStateID(), ItemHoney::kWait) << "the wobble's key";
  }
  // A plant creature touching a wobble plays nothing.
  honey->collisionCallback(touch);
  ASSERT_EQ(honey->getStateID(), ItemHoney::kTouch);
  CollEvent byTuff;
  byTuff.mCollidingCreature = tuff;
  honey->collisionCallback(byTuff);
  // The captain's touch that started this third wobble was silent too, which is why the count is
  // still 2 and not 3.
  EXPECT_EQ(navi->mSoundObj->countOf(2059), 2);
}

TEST_F(ItemHoneyTest, ADrinkIsRefusedInFallBounceAndDemoAndInShrinkAcceptedWithoutRestartingIt) {
  manager();
  Tuff* tuff = born();
  struct Case {
    int state;
    bool accepted;
    int after;
  };
  const Case cases[] = {{ItemHoney::kFall, false, ItemHoney::kFall},     {ItemHoney::kBounce, false, ItemHoney::kBounce},
                        {ItemHoney::kWait, true, ItemHoney::kShrink},    {ItemHoney::kShrink, true, ItemHoney::kShrink},
                        {ItemHoney::kTouch, true, ItemHoney::kShrink},   {ItemHoney::kDemo, false, ItemHoney::kDemo}};
  for (const Case& c : cases) {
    ItemHoney::Item* honey = drop(ItemHoney::kYellow, Vector3f(0.0f, 0.0f, 0.0f));
    // The state is forced, so each row tests the drink alone without playing the drop through to
    // that state.
    honey->mFsm->transit(honey, c.state, nullptr);
    EXPECT_EQ(honey->isAbsorbable(), c.accepted) << c.state;
    // The drop came from Fall, so a second transit into Shrink would replace the remembered state
    // with Shrink. An unchanged value shows that the accepted drink did not start the shrink over.
    const int previous = honey->mFsm->mPreviousID;
    InteractAbsorb absorb(tuff);
    EXPECT_EQ(honey->stimulate(absorb), c.accepted) << c.state;
    EXPECT_EQ(honey->getStateID(), c.after) << c.state;
    if (c.state == ItemHoney::kShrink) {
      EXPECT_EQ(honey->mFsm->mPreviousID, previous) << "no new transit";
    }
    EXPECT_EQ(honey->isShrinking(), c.after == ItemHoney::kShrink);
    ItemHoney::mgr->kill(honey);
  }
  // The shrink's key: the drop dies and its slot is free again.
  ItemHoney::Item* honey = waiting(ItemHoney::kYellow);
  InteractAbsorb absorb(tuff);
  honey->stimulate(absorb);
  const int live = ItemHoney::mgr->getChildCount();
  // The key kills the drop at once, with no frame in between, and the next birth hands out the
  // same object.
  honey->onKeyEvent(anyKey());
  EXPECT_FALSE(honey->isAlive());
  EXPECT_EQ(ItemHoney::mgr->getChildCount(), live - 1);
  EXPECT_EQ(ItemHoney::mgr->birth(), honey) << "the freed slot";
}

// A walking captain who touches a red or black drop that takes a drink
// drinks it; a yellow drop, or one still falling, leaves him walking.
TEST_F(ItemHoneyTest, ACaptainWalkingIntoARedOrBlackDropThatTakesADrinkDrinksIt) {
  manager();
  const struct {
    int colour;
    bool landed;
    bool drinks;
  } cases[] = {
      {ItemHoney::kRed, true, true},
      {ItemHoney::kBlack, true, true},
      {ItemHoney::kYellow, true, false},
      {ItemHoney::kRed, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.colour << (c.landed ? " landed" : " falling"));
    Navi* navi = captain(0, Vector3f(0.0f, 0.0f, 0.0f));
    navi->init(nullptr);
    navi->transit(NSID_Walk, nullptr);
    // No frame runs in this test, so the drop born at height 50 is still in Fall when it is
    // touched.
    ItemHoney::Item* honey = c.landed ? waiting(c.colour) : drop(c.colour, Vector3f(0.0f, 50.0f, 0.0f));
    ASSERT_NE(honey, nullptr);
    CollEvent touch;
    touch.mCollidingCreature = honey;
    // Here the captain's state is told about the drop, the reverse of the wobble test, where the
    // drop is told about its visitor.
    navi->mCurrentState->onCollision(navi, touch);
    EXPECT_EQ(navi->getStateID(), c.drinks ? NSID_Absorb : NSID_Walk);
    // The captain is walking again before the drop is killed, so no drinking state is current when
    // its drop goes.
    navi->transit(NSID_Walk, nullptr);
    honey->kill(nullptr);
  }
}

TEST_F(ItemHoneyTest, The25thDropIsNoneWhile24LiveAndEachFallOutFreesItsSlot) {
  manager();
  std::vector<ItemHoney::Item*> drops;
  // The drops start 10 above the height at which they are removed. With the floor still in place
  // the first frame would lift them back to it, so the map is taken away before any frame runs.
  for (int i = 0; i < 24; ++i) drops.push_back(drop(i % 3, Vector3f(static_cast<float>(i), -490.0f, 0.0f)));
  for (ItemHoney::Item* d : drops) ASSERT_NE(d, nullptr);
  EXPECT_EQ(ItemHoney::mgr->birth(), nullptr) << "the 25th";
  // No floor under them: they fall past -500 and are gone.
  Game::mapMgr = nullptr;
  for (int i = 0; i < 30 && ItemHoney::mgr->getChildCount() > 0; ++i) frame();
  EXPECT_EQ(ItemHoney::mgr->getChildCount(), 0);
  for (ItemHoney::Item* d : drops) EXPECT_FALSE(d->isAlive());
  Game::mapMgr = floor_.get();
  // All 24 births must succeed: a single slot not given back would make the last one return null.
  for (int i = 0; i < 24; ++i) EXPECT_NE(drop(0, Vector3f(0.0f, 10.0f, 0.0f)), nullptr) << i;
}

TEST_F(ItemHoneyTest, ACapturedDropFallsAgainWhenReleasedAndADemoDropStaysInDemoWhenItsCutSceneEnds) {
  kit().insertDisc(test_support::honey_files("mitu1", true));
  manager();
  ASSERT_NE(ItemHoney::mgr->mAnimMgr, nullptr);
  ItemHoney::Item* honey = waiting(ItemHoney::kYellow);
  Matrix34 hand;
  hand.makeT(Vector3f(10.0f, 25.0f, 0.0f));
  // The drop is given a pointer to this matrix, so the matrix has to live for as long as the
  // capture lasts.
  honey->startCapture(&hand);
  EXPECT_EQ(honey->getStateID(), ItemHoney::kFall) << "the machine starts again";
  honey->setVelocity(Vector3f(0.0f, -40.0f, 0.0f));
  Matrix34 local;
  local.makeT(Vector3f(0.0f, 0.0f, 0.0f));
  // The local matrix has no offset, so the drop must stand exactly at the hand, (10, 25, 0). The
  // speed of -40 set just before must be gone after the frame.
  honey->updateCapture(local);
  frame();
  EXPECT_EQ(honey->getVelocity(), Vector3f(0.0f, 0.0f, 0.0f)) << "held, it does not fall";
  EXPECT_EQ(honey->getPosition(), Vector3f(10.0f, 25.0f, 0.0f));
  honey->endCapture();
  for (int i = 0; i < 100 && honey->getStateID() == ItemHoney::kFall; ++i) frame();
  EXPECT_EQ(honey->getStateID(), ItemHoney::kBounce);

  ItemHoney::Item* actor = drop(ItemHoney::kBlack, Vector3f(0.0f, 0.0f, 0.0f), true);
  actor->movie_begin(true);
  actor->onKeyEvent(anyKey());
  EXPECT_EQ(actor->getStateID(), ItemHoney::kDemo) << "its key restarts the wobble";
  actor->movie_end(true);
  // The scene's end settles it into the resting wobble that no state hears:
  // still a scene's drop, drunk by nobody.
  ASSERT_NE(actor->mAnimator.mCurrentAnim, nullptr);
  EXPECT_EQ(actor->mAnimator.mCurrentAnim->mId, 4);
  // With no listener, the end of this animation cannot reach the state machine, so the 45 frames
  // below leave the drop in Demo.
  EXPECT_EQ(actor->mAnimator.mListener, nullptr);
  for (int i = 0; i < 45; ++i) frame();
  EXPECT_EQ(actor->getStateID(), ItemHoney::kDemo);
  EXPECT_FALSE(actor->isAbsorbable());
  Navi* navi = captain(0, Vector3f(0.0f, 0.0f, 0.0f));
  navi->init(nullptr);
  navi->transit(NSID_Walk, nullptr);
  CollEvent touch;
  touch.mCollidingCreature = actor;
  navi->mCurrentState->onCollision(navi, touch);
  EXPECT_EQ(navi->getStateID(), NSID_Walk) << "a captain walking into it does not drink";
  InteractAbsorb absorb(navi);
  // This asks the drop directly, without the captain's state, so the refusal is shown to be the
  // drop's own as well.
  EXPECT_FALSE(actor->stimulate(absorb));
  EXPECT_EQ(actor->getStateID(), ItemHoney::kDemo);
}

TEST_F(ItemHoneyTest, TheColourGoesIntoTheMitu1MaterialAndAModelWithoutItStopsTheGame) {
  kit().insertDisc(test_support::honey_files("mitu1"));
  manager();
  ASSERT_NE(ItemHoney::mgr->mModelData, nullptr);
  ItemHoney::Item* honey = drop(ItemHoney::kRed, Vector3f(0.0f, 0.0f, 0.0f));
  ASSERT_NE(honey->mModel, nullptr);
  // The colour is written into the shared model data when a drop is entered for drawing, so the
  // call is made by hand before the material is read.
  honey->onEntryModel();
  Q3DMaterialTable& table = ItemHoney::mgr->mModelData->getMaterialTable();
  Q3DMaterial* material = table.getMaterialNodePointer(0);
  ASSERT_NE(material->mTevBlock, nullptr);
  const Q3DColorS10* colour = material->mTevBlock->getTevColor(0);
  ASSERT_NE(colour, nullptr);
  EXPECT_EQ(colour->r, 130);
  EXPECT_EQ(colour->g, 40);
  EXPECT_EQ(colour->b, 49);
  EXPECT_EQ(colour->a, 255);
  EXPECT_EQ(panics_.only(), "");
  // The first manager is taken down in the same order as in TearDown, because making the second
  // one overwrites the global pointer. The old drop pointer is invalid until it is assigned again
  // below.
  for (int i = 0; i < ItemHoney::mgr->mMax; ++i) delete static_cast<TSM::Creature*>(ItemHoney::mgr->getAt(i)->mSoundObj);
  delete ItemHoney::mgr;
  ItemHoney::mgr = nullptr;

  kit().insertDisc(test_support::honey_files("other"));
  manager();
  honey = drop(ItemHoney::kYellow, Vector3f(0.0f, 0.0f, 0.0f));
  honey->onEntryModel();
  // The fixture catches the panic, so the test goes on and can read the message that names the
  // material.
  EXPECT_EQ(panics_.only(), "no mat mitu1\n");
}

TEST_F(ItemHoneyTest, EachDropsModelIsBuiltAnewInItsSlotsOwnHeapOfThePool) {
  kit().insertDisc(test_support::honey_files("mitu1"));
  manager();
  ModelMgr* pool = ItemHoney::mgr->mModelMgr;
  ASSERT_NE(pool, nullptr);
  EXPECT_EQ(pool->mInstanceCount, 24);
  EXPECT_EQ(pool->mFlags, 0x80000u);
  EXPECT_EQ(pool->mMtxCalcMode, 2u) << "two views";
  EXPECT_EQ(ItemHoney::mgr->getAt(1)->mModel, nullptr) << "no model before the birth";
  // The model counts as inside when its address is at or after the heap's start and before its
  // end; the end itself is already outside.
  const auto inSlotHeap = [pool](ItemHoney::Item* honey, int slot) {
    auto* at = reinterpret_cast<char*>(honey->mModel);
    QKRSolidHeap* heap = pool->mHeaps[slot];
    return at >= heap->getStartAddr() && at < heap->getEndAddr();
  };
  ItemHoney::Item* first = drop(ItemHoney::kYellow, Vector3f(0.0f, 0.0f, 0.0f));
  ItemHoney::Item* second = drop(ItemHoney::kRed, Vector3f(30.0f, 0.0f, 0.0f));
  ASSERT_NE(second->mModel, nullptr);
  EXPECT_TRUE(inSlotHeap(first, 0));
  EXPECT_TRUE(inSlotHeap(second, 1));
  // Drunk and reborn: the same slot's heap holds the new model.
  second->die();
  ItemHoney::Item* again = drop(ItemHoney::kBlack, Vector3f(0.0f, 0.0f, 0.0f));
  // Slot 0 is still taken, so the birth must return slot 1, the one just freed. The drop is the
  // same object as before, and its new model must again lie in that slot's heap.
  ASSERT_EQ(again, second);
  EXPECT_TRUE(inSlotHeap(again, 1));
  EXPECT_TRUE(inSlotHeap(first, 0));
  EXPECT_EQ(panics_.only(), "");
}

}  // namespace

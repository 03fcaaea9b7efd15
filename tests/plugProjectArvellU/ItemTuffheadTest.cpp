// Buried sprouts: the birth limit beside the plant creatures, the landing
// rules near the ways out, the growth cycle and its timers (held by a cut
// scene), the whistle's auto-pluck by team colour, the exit timer, and the
// statistics kept by plucks but not by the manager's killAll.
#include "Game/ItemTuffhead.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Game/CellPyramid.h"
#include "Game/MoviePlayer.h"
#include "Game/PlayData.h"
#include "Game/TuffMgr.h"
#include "Game/TuffState.h"
#include "Quarto/Q2D/Q2DTestVX.h"
#include "Quarto/Q3D/Q3DModelData.h"
#include "Quarto/Q3D/Q3DModelLoader.h"
#include "TSM/ObjBase.h"
#include "TSM/Tuff.h"
#include "plugProjectArvellU/ItemModels.h"
#include "plugProjectArvellU/TestCreature.h"
#include "plugProjectArvellU/TuffWorldFixture.h"
#include "qstl/os/rng.h"
#include "sysCommonU/PanicCapture.h"
#include "sysCommonU/Triangle.h"
#include "support/q3d_model_writer.h"
#include "sysVTU/ShapeModel.h"
#include "sysVTU/System.h"
#include "sysVTU/Viewport.h"
#include "vesper/mtx/mtx.h"

namespace {

using namespace Game;
namespace TH = Game::ItemTuffhead;

// The tests play the part of the animation: they hand such an event to onKeyEvent at the moment a
// state should see its key, so key-driven steps happen on an exact frame.
SysShape::KeyEvent key(int type) {
  SysShape::KeyEvent event;
  event.mType = type;
  return event;
}

// Each test gets a fresh sprout manager, cell grid, play data and movie player on top of the plant
// creature world. The globals that point at them are set in SetUp and cleared in TearDown, so
// nothing is carried into the next test through them.
class ItemTuffheadTest : public tuff_test::TuffWorldTest {
 protected:
  bool withModels() override { return false; }
  void SetUp() override {
    TuffWorldTest::SetUp();
    // The returned pointer is not kept; TearDown frees the object through TSM::ObjMgr::sInstance.
    new TSM::ObjMgr();
    cellMgr = new CellPyramid();
    const float rect[4] = {-1000.0f, -1000.0f, 1000.0f, 1000.0f};
    cellMgr->create(rect, 100.0f);
    play_ = new PlayData();
    playData = play_;
    moviePlayer = &movie_;
    // The tests turn seconds into frames with this step: 6 seconds of a timer are about 180 calls
    // of doAI.
    sys->mDeltaTime = 1.0f / 30.0f;
    TH::mgr = new TH::Mgr();
  }
  void TearDown() override {
    // The sound objects are freed here by hand, before the manager whose slots point at them. The
    // loop covers every slot up to mMax, dead ones too; deleting a null pointer does nothing.
    for (int i = 0; i < TH::mgr->mMax; ++i) delete static_cast<TSM::Creature*>(TH::mgr->mArray[i].mSoundObj);
    delete TH::mgr;
    TH::mgr = nullptr;
    moviePlayer = nullptr;
    // The global is cleared before the object it points at is deleted, so it never dangles while
    // the rest is taken down.
    playData = nullptr;
    delete play_;
    delete cellMgr;
    cellMgr = nullptr;
    delete TSM::ObjMgr::sInstance;
    TuffWorldTest::TearDown();
  }
  // A sprout of the colour and head, falling or already sprouting.
  TH::Item* sprout(int colour, int head, bool sprouted, const Vector3f& at = Vector3f(10.0f, 0.0f, 20.0f),
                   float exitTimer = -1.0f) {
    // A refused birth is passed on as null, so a test that fills the manager can check for the
    // limit itself.
    TH::Item* item = TH::mgr->birth();
    if (item == nullptr) return nullptr;
    TH::InitArg arg;
    arg.mColour = colour;
    arg.mHead = static_cast<std::int16_t>(head);
    arg.mStartSprouted = sprouted ? 1 : 0;
    // The default of -1 leaves the sprout without an exit: the growth test runs such a sprout for
    // hundreds of frames and it stays in the ground. A positive value counts down in seconds.
    arg.mExitTimer = exitTimer;
    item->init(&arg);
    item->setPosition(at, false);
    return item;
  }
  // Waiting with its head out.
  TH::Item* waiting(int colour, int head, const Vector3f& at = Vector3f(10.0f, 0.0f, 20.0f)) {
    TH::Item* item = sprout(colour, head, true, at);
    // A sprout started with mStartSprouted is in kHatuga, and the first key there moves it to
    // kWait. Without this key it could not be plucked or whistled out.
    item->onKeyEvent(key(0));
    return item;
  }
  // Frames of the sprout's machine until it leaves the state (at most
  // `limit`); the frames run.
  static int framesIn(TH::Item* item, int state, int limit) {
    // The frame that leaves the state is counted too. A result equal to the limit therefore means
    // either that the state held or that it ended on the very last frame, and the caller checks
    // the state or isAlive where that matters.
    int frames = 0;
    while (item->getStateID() == state && frames < limit) {
      item->doAI();
      ++frames;
    }
    return frames;
  }
  // Returned by reference, so a test can change a value in place; a timer already drawn from the
  // old value is not touched by that.
  TuffParms::Parms& parms() { return tuffs_->mParms->mTuffParms; }

  PlayData* play_ = nullptr;
  MoviePlayer movie_;
};

// In mode 0 plant creatures and sprouts share a limit of 100; in mode 1 the sprouts alone are held
// to 100. Mode 2 is a panic and gives no sprout.
TEST_F(ItemTuffheadTest, TheBirthModeSetsTheLimitOfSproutsBesidePlantCreatures) {
  struct Case {
    int tuffs;
    int sprouts;
    int mode;
    bool born;
  };
  // The pairs sit on both sides of the limit: 60 + 39 = 99 leaves room for one more, 60 + 40 = 100
  // does not. With 100 plant creatures mode 1 still gives a sprout, but 100 sprouts fill it.
  const Case cases[] = {{99, 0, 0, true}, {100, 0, 0, false}, {60, 39, 0, true}, {60, 40, 0, false},
                        {100, 0, 1, true}, {0, 100, 1, false}};
  for (const Case& c : cases) {
    tuffs_->killAll();
    TH::mgr->killAll();
    ASSERT_EQ(TH::mgr->getChildCount(), 0);
    for (int i = 0; i < c.tuffs; ++i) ASSERT_NE(born(), nullptr);
    // Mode 1 looks at the sprouts alone, so the plant creatures born just before do not get in the
    // way of the filling. The mode under test is set only for the one birth that is checked.
    TuffMgr::sBirthMode = 1;
    for (int i = 0; i < c.sprouts; ++i) ASSERT_NE(sprout(0, TH::kLeaf, true), nullptr) << i;
    TuffMgr::sBirthMode = c.mode;
    TH::Item* extra = TH::mgr->birth();
    EXPECT_EQ(extra != nullptr, c.born) << c.tuffs << " + " << c.sprouts << " mode " << c.mode;
    // The extra sprout is initialised as well, which also shows that init accepts a null argument.
    if (extra != nullptr) extra->init(nullptr);
    // sBirthMode is static and would otherwise carry over into the next case and the next test.
    TuffMgr::sBirthMode = 0;
  }
  // The capture keeps the panic from ending the run, so the null result after it can be checked.
  common_test::PanicCapture panics;
  TuffMgr::sBirthMode = 2;
  EXPECT_EQ(TH::mgr->birth(), nullptr);
  TuffMgr::sBirthMode = 0;
  EXPECT_EQ(common_test::PanicCapture::only(), "これはありえないよ\n");
}

TEST_F(ItemTuffheadTest, ASeedDiesOnOrNearAWayOutAndElsewhereBuriesItself) {
  // Creature type ids: exit hole 1029, cave entrance 1034, geyser 1036;
  // 1035 is none of them.
  struct Case {
    int type;
    float gap;
    bool forbidden;
    bool buries;
  };
  // The gap is the whole distance, since both points share y and z. At 100 the seed dies and at
  // 101 it lives, so the edge itself belongs to the way out; 1035 is harmless even at 10. The last
  // case has no creature and kills through the floor alone.
  const Case cases[] = {{1029, 100.0f, false, false}, {1029, 101.0f, false, true}, {1034, 60.0f, false, false},
                        {1036, 99.0f, false, false},  {1035, 10.0f, false, true},  {0, 0.0f, true, false}};
  for (const Case& c : cases) {
    // Each case counts from zero, whatever the case before left in the statistics.
    GameStat::sproutTuffs.clear();
    world_test::TestCreature way;
    way.mObjectTypeID = static_cast<std::int16_t>(c.type);
    way.mPos = Vector3f(10.0f + c.gap, 0.0f, 20.0f);
    // The creature has to be entered in the cells at its new position, so this follows the
    // assignment of mPos. Type 0 stays out of them.
    if (c.type != 0) way.updateCell();
    TH::Item* seed = sprout(2, TH::kLeaf, false);
    ASSERT_EQ(seed->getStateID(), TH::kFall);
    EXPECT_EQ(GameStat::sproutTuffs.get(2), 1) << "counted at birth";
    Sys::Triangle floor;
    // The third argument marks the floor as forbidden ground; the other two stay 0 in every case.
    floor.mCode.setCode(0, 0, c.forbidden ? 1 : 0);
    seed->bounceCallback(&floor);
    EXPECT_EQ(seed->isAlive(), c.buries) << c.type << " at " << c.gap;
    EXPECT_EQ(GameStat::sproutTuffs.get(2), c.buries ? 1 : 0) << c.type;
    if (c.buries) {
      EXPECT_EQ(seed->getStateID(), TH::kBury);
      EXPECT_EQ(seed->mLastSoundId, TH::Item::kLandSound);
      // A buried seed still holds its slot. It is killed so that it does not disturb the next case
      // or the child count after the loop.
      seed->kill(nullptr);
    }
    // The creature is a local of the loop body and must leave the cells before it is destroyed, or
    // they would keep a pointer to it.
    if (c.type != 0) way.exitCell();
  }
  EXPECT_EQ(TH::mgr->getChildCount(), 0) << "every dead seed freed its slot";
  // A seed meeting a platform dies.
  TH::Item* seed = sprout(0, TH::kLeaf, false);
  PlatEvent event;
  seed->platCallback(event);
  EXPECT_FALSE(seed->isAlive());
}

TEST_F(ItemTuffheadTest, TheHeadGrowsToAFlowerWhichWiltsToALeafAndBuriesItselfAgain) {
  const float dt = sys->mDeltaTime;
  // The cast cuts off the fraction, so the upper bounds below allow one frame more.
  auto frames = [dt](float seconds) { return static_cast<int>(seconds / dt); };
  TH::Item* item = sprout(1, TH::kLeaf, true);
  ASSERT_EQ(item->getStateID(), TH::kHatuga);
  EXPECT_EQ(item->mLastSoundId, TH::Item::kSproutSound);
  item->onKeyEvent(key(0));
  ASSERT_EQ(item->getStateID(), TH::kWait);
  EXPECT_TRUE(item->canPluck());

  // A leaf waits p051 and up to 2 more seconds, then grows: key 2 raises
  // the head, the next key waits again.
  int n = framesIn(item, TH::kWait, 1000);
  EXPECT_GE(n, frames(parms().mp051()));
  EXPECT_LE(n, frames(parms().mp051() + 2.0f) + 1);
  ASSERT_EQ(item->getStateID(), TH::kGrow);
  // A growing sprout is closed to plucking until it is back in kWait.
  EXPECT_FALSE(item->canPluck());
  item->onKeyEvent(key(2));
  EXPECT_EQ(item->mHead, TH::kBud);
  EXPECT_EQ(item->mLastSoundId, TH::Item::kBudSound);
  item->onKeyEvent(key(1000));
  ASSERT_EQ(item->getStateID(), TH::kWait);

  // A bud grows to a flower.
  framesIn(item, TH::kWait, 1000);
  item->onKeyEvent(key(2));
  EXPECT_EQ(item->mHead, TH::kFlower);
  EXPECT_EQ(item->mLastSoundId, TH::Item::kFlowerSound);
  item->onKeyEvent(key(1000));
  ASSERT_EQ(item->getStateID(), TH::kWait);

  // A flower grows no further: after p052 it wilts, at the key it is a
  // leaf, and p053 later it buries itself; the bury's key and p049 later
  // it sprouts again.
  parms().mp052.mValue = 6.0f;
  // The timer is drawn on entering kWait. The flower is already in that state with a time from the
  // old p052, so it has to enter again for the 6 seconds to count.
  item->mFsm->transit(item, TH::kWait, nullptr);
  n = framesIn(item, TH::kWait, 1000);
  EXPECT_GE(n, frames(6.0f));
  EXPECT_LE(n, frames(8.0f) + 1);
  ASSERT_EQ(item->getStateID(), TH::kSiore);
  EXPECT_EQ(item->mLastSoundId, TH::Item::kWiltSound);
  // 200 frames are more than 6 seconds, and the head has not dropped in that time: the countdown
  // of p053 starts only with the key.
  EXPECT_EQ(framesIn(item, TH::kSiore, 200), 200) << "the timer waits for the key";
  item->onKeyEvent(key(0));
  EXPECT_EQ(item->mHead, TH::kLeaf);
  n = framesIn(item, TH::kSiore, 1000);
  EXPECT_LE(n, frames(parms().mp053() + 2.0f) + 1);
  ASSERT_EQ(item->getStateID(), TH::kBury);
  item->onKeyEvent(key(0));
  framesIn(item, TH::kBury, 1000);
  EXPECT_EQ(item->getStateID(), TH::kHatuga);
}

TEST_F(ItemTuffheadTest, ACutSceneHoldsTheWaitButATimerRunOutStillMovesOn) {
  TH::Item* item = waiting(0, TH::kBud);
  // The cast holds only while the sprout is in kWait, which waiting() has just brought about.
  auto* wait = static_cast<TH::WaitState*>(item->mCurrentState);
  const float timer = wait->mTimer;
  movie_.mFlags = MoviePlayer::kActive;
  ASSERT_TRUE(moviePlayer->isPlaying());
  EXPECT_EQ(framesIn(item, TH::kWait, 500), 500);
  // An exact comparison is right here, as a held timer is not written at all.
  EXPECT_EQ(wait->mTimer, timer);
  // The cut scene is still active at this point. It stops the countdown but not the check for a
  // finished timer, so one frame is enough to move on.
  wait->mTimer = 0.0f;
  item->doAI();
  EXPECT_EQ(item->getStateID(), TH::kGrow);
  movie_.mFlags = 0;
}

TEST_F(ItemTuffheadTest, TheWhistleWithTheThirdUpgradePullsOutWaitingSproutsNotOfTheCaptainsTeam) {
  Navi* navi = captain(0, Vector3f(0.0f, 0.0f, 0.0f));
  // Gives the result of stimulate: true when the sprout answered the whistle and was pulled out.
  auto whistle = [navi](TH::Item* item) {
    InteractFue fue(navi, false, true);
    return item->stimulate(fue);
  };
  TH::Item* bud = waiting(2, TH::kBud, Vector3f(30.0f, 0.0f, 5.0f));
  EXPECT_FALSE(whistle(bud)) << "without the upgrade";
  play_->setNaviItem(0, 3);
  TH::Item* falling = sprout(2, TH::kLeaf, false);
  EXPECT_FALSE(whistle(falling)) << "only a waiting sprout";
  // Taken after the falling seed was born, which is counted as well, so the difference below comes
  // from the bud alone.
  const int sprouts = GameStat::sproutTuffs.total();
  ASSERT_TRUE(whistle(bud));
  EXPECT_FALSE(bud->isAlive());
  EXPECT_EQ(GameStat::sproutTuffs.total(), sprouts - 1);
  // No plant creature was born before in this test, so the new one takes slot 0.
  Tuff* tuff = &tuffs_->mArray[0];
  ASSERT_TRUE(tuffs_->isLive(0));
  EXPECT_EQ(tuff->getStateID(), TUFF_AutoNuki);
  EXPECT_EQ(tuff->mColourKind, 2);
  EXPECT_EQ(tuff->mHappa, TH::kBud);
  EXPECT_EQ(tuff->mNavi, navi);
  EXPECT_EQ(tuff->getPosition(), Vector3f(30.0f, 0.0f, 5.0f));

  // Versus: captain 0's team is colour 0; its whistle leaves colour 0.
  gameSystem->mMode = kModeVersus;
  for (int colour : {0, 1}) {
    TH::Item* item = waiting(colour, TH::kLeaf);
    EXPECT_EQ(whistle(item), colour != 0) << colour;
    EXPECT_EQ(item->isAlive(), colour == 0) << colour;
  }
  gameSystem->mMode = kModeStory;
}

TEST_F(ItemTuffheadTest, TheExitTimerPopsThePlantCreatureOutAndANoRoomIsFatal) {
  TH::Item* item = sprout(1, TH::kFlower, true, Vector3f(-40.0f, 2.0f, 7.0f), 0.49f);
  // 14 frames use up 0.467 of the 0.49 seconds and leave about 0.023; the 15th frame, 0.033 long,
  // takes the timer below zero.
  EXPECT_EQ(framesIn(item, TH::kHatuga, 14), 14);
  EXPECT_TRUE(item->isAlive());
  item->doAI();
  EXPECT_FALSE(item->isAlive()) << "15 frames of 1/30 s";
  ASSERT_EQ(tuffs_->getChildCount(), 1);
  Tuff* tuff = &tuffs_->mArray[0];
  EXPECT_EQ(tuff->getStateID(), TUFF_AutoNuki);
  EXPECT_EQ(tuff->mColourKind, 1);
  EXPECT_EQ(tuff->mHappa, TH::kFlower);
  EXPECT_EQ(tuff->mNavi, nullptr);
  EXPECT_EQ(tuff->getPosition(), Vector3f(-40.0f, 2.0f, 7.0f));

  // No slot for the plant creature.
  while (born() != nullptr) {
  }
  // With the plant creatures at their limit, mode 0 would refuse the sprout itself. Mode 1 lets it
  // be born, so that the failure comes from its exit instead. Its 0.01 seconds end within the
  // first frame.
  TuffMgr::sBirthMode = 1;
  item = sprout(1, TH::kLeaf, true, Vector3f(0.0f, 0.0f, 0.0f), 0.01f);
  TuffMgr::sBirthMode = 0;
  ASSERT_NE(item, nullptr);
  common_test::PanicCapture panics;
  item->doAI();
  EXPECT_EQ(common_test::PanicCapture::only(), "exit failed !!\n");
}

TEST_F(ItemTuffheadTest, KillAllLeavesTheStatisticsAndAPluckLowersThem) {
  for (int colour : {0, 1, 1, 4}) waiting(colour, TH::kLeaf);
  sprout(-1, TH::kLeaf, true);
  EXPECT_EQ(GameStat::sproutTuffs.total(), 4) << "colour -1 is not counted";
  EXPECT_EQ(GameStat::sproutTuffs.get(1), 2);
  TH::Item* plucked = waiting(3, TH::kBud, Vector3f(5.0f, 0.0f, 6.0f));
  Navi* navi = captain(1, Vector3f(0.0f, 0.0f, 0.0f));
  // Plucked by hand the plant creature starts in TUFF_Nukare, where the whistle and the exit timer
  // start it in TUFF_AutoNuki.
  Tuff* tuff = plucked->becomeTuff(navi, true);
  ASSERT_NE(tuff, nullptr);
  EXPECT_EQ(tuff->getStateID(), TUFF_Nukare);
  EXPECT_EQ(tuff->mColourKind, 3);
  EXPECT_EQ(tuff->mHappa, TH::kBud);
  EXPECT_EQ(tuff->mNavi, navi);
  EXPECT_FALSE(plucked->isAlive());
  EXPECT_EQ(GameStat::sproutTuffs.total(), 4) << "plucked: counted in, then out";
  // Five sprouts are still in the ground, one of them with colour -1. They all go, yet the count
  // of 4 stays.
  TH::mgr->killAll();
  EXPECT_EQ(TH::mgr->getChildCount(), 0);
  EXPECT_EQ(GameStat::sproutTuffs.total(), 4);
  EXPECT_EQ(GameStat::sproutTuffs.get(1), 2);
}

TEST_F(ItemTuffheadTest, AFallingSeedLeadsWithItsRootAndHeadsPickTheirColoursModels) {
  TH::Item* seed = sprout(0, TH::kLeaf, false);
  // The velocity has length 50, so its direction is (0, -0.6, 0.8). The model's y axis is the
  // opposite, (0, 0.6, -0.8), which points the root along the flight; x becomes (1, 0, 0) and z
  // (0, 0.8, 0.6).
  seed->mVelocity = Vector3f(0.0f, -30.0f, 40.0f);
  seed->makeTrMatrix();
  const Matrix34& m = seed->mBaseTrMatrix;
  EXPECT_NEAR(m.mMatrix[1][1], 0.6f, 1e-5f);
  EXPECT_NEAR(m.mMatrix[2][1], -0.8f, 1e-5f);
  EXPECT_NEAR(m.mMatrix[0][0], 1.0f, 1e-5f) << "x = z cross v";
  EXPECT_NEAR(m.mMatrix[2][2], 0.6f, 1e-5f) << "z = x cross y";
  EXPECT_EQ(m.mMatrix[0][3], 10.0f);
  // Leaf, bud, flower for each colour.
  const int expected[5][3] = {{0, 1, 2}, {0, 1, 2}, {0, 1, 2}, {0, 3, 4}, {0, 3, 4}};
  // The leaf model is common to all colours. Colours 0 to 2 share bud 1 and flower 2, and colours
  // 3 and 4 share bud 3 and flower 4.
  for (int colour = 0; colour < 5; ++colour) {
    for (int head = 0; head < 3; ++head) {
      EXPECT_EQ(TH::Mgr::headModel(colour, head), expected[colour][head]) << colour << "/" << head;
    }
  }
}

TEST_F(ItemTuffheadTest, TheHeadsDrawInBatchesAtEachVisibleSproutsHeadJoint) {
  // The five head models of the plant creatures, one batch each; the
  // sprouts' own model carries the head joint.
  std::vector<std::vector<std::uint8_t>> files;
  for (Q3DModelData*& head : tuffs_->mLeafModels) {
    // The loader gets a pointer into these bytes, so they are kept until the test ends. When the
    // outer vector grows it moves the inner ones, and their data stays where it is.
    files.push_back(test_support::Q3DModelWriter().build());
    head = Q3DModelLoader::loadModel(files.back().data(), static_cast<std::uint32_t>(files.back().size()), 0x240000);
    ASSERT_NE(head, nullptr);
    head->allocSharedDisplayLists(0x40000);
    head->makeSharedDisplayLists();
  }
  TH::mgr->mModelData = item_test::meshModel({"root", "happajnt3"});
  ASSERT_NE(TH::mgr->mModelData, nullptr);
  // The manager was made before there was a model, so the slots are given theirs now. This needs
  // mModelData and must come before a sprout is born.
  for (int i = 0; i < TH::mgr->mMax; ++i) TH::mgr->onAlloc(&TH::mgr->mArray[i]);
  TH::Item* leaf = waiting(0, TH::kLeaf, Vector3f(10.0f, 0.0f, 0.0f));
  TH::Item* blackBud = waiting(3, TH::kBud, Vector3f(-30.0f, 5.0f, 50.0f));
  TH::Item* hidden = waiting(1, TH::kFlower, Vector3f(0.0f, 0.0f, 20.0f));
  for (TH::Item* sprout : {leaf, blackBud, hidden}) {
    sprout->doAnimation();
    // A zero mLod marks the sprout as unseen, and the draw passes it over.
    sprout->mLod = sprout == hidden ? 0 : 0x04;
  }
  ASSERT_NE(blackBud->mHeadJoint, nullptr);
  Matrix34 view;
  const float rows[3][4] = {{1, 0, 0, 3}, {0, 1, 0, -7}, {0, 0, 1, 11}};
  std::memcpy(view.mMatrix, rows, sizeof rows);
  Viewport viewport;
  viewport.mIndex = 0;
  viewport.mOwnMatrix = &view;
  GenericObjectMgr* pass = TH::mgr;
  q2d_test::DecodedVX vx;
  ASSERT_TRUE(vx.run([&] { pass->doViewportDraw(&viewport); }));
  EXPECT_EQ(vx.draws().size(), 2u) << "the leaf and the black bud, not the hidden flower";
  // The black bud's batch (model 3) comes after the leaf's: its matrix is
  // the one loaded.
  float want[3][4];
  // The head is drawn at the view matrix times the joint's world matrix, so the offsets in the
  // view rows show up in the result.
  vesper::mtx::concat(view.mMatrix, blackBud->mHeadJoint->getWorldMatrix()->mMatrix, want);
  const auto& loaded = vx.state().pos_nrm_mtx[0].pos;
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 4; ++c) EXPECT_FLOAT_EQ(loaded[r * 4 + c], want[r][c]) << r << "," << c;
  }
  EXPECT_NEAR(hidden->mEffectPosition.y, 3.0f, 1e-4f) << "an unseen sprout's effect point still follows it";
  // The models made by onAlloc are freed here, and the pointers cleared so that nothing finds them
  // during TearDown.
  for (int i = 0; i < TH::mgr->mMax; ++i) {
    delete TH::mgr->mArray[i].mModel;
    TH::mgr->mArray[i].mModel = nullptr;
  }
  TH::mgr->mModelData = nullptr;
}

}  // namespace

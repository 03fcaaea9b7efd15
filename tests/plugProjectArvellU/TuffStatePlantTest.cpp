// The plant creature's plant states: plucked by a captain, pulling itself
// out, the spray, honey and blooming.
#include "Game/TuffStatePlant.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Game/CutSceneRequest.h"
#include "Game/ItemHoney.h"
#include "Game/PlayData.h"
#include "Game/RumbleMgr.h"
#include "Game/TuffAI.h"
#include "TSM/Tuff.h"
#include "plugProjectArvellU/TuffWorldFixture.h"
#include "qstl/os/rng.h"

namespace {

using namespace Game;

// The list is a static inside a function because the hook's lambda captures nothing and still has
// to reach it. It outlives each test, so it has to be emptied before a count is taken.
std::vector<Tuff*>& metColours() {
  static std::vector<Tuff*> told;
  return told;
}

class TuffStatePlantTest : public tuff_test::TuffWorldTest {
 protected:
  // The global playData points at an object that this fixture owns and deletes in TearDown. The
  // told colours and the scene requests are emptied so that a test can compare them with exact
  // contents.
  void SetUp() override {
    TuffWorldTest::SetUp();
    playData_ = new PlayData();
    playData = playData_;
    metColours().clear();
    tuffColourMetHook = [](Tuff* tuff) { metColours().push_back(tuff); };
    cutSceneRequests().clear();
  }
  void TearDown() override {
    // The hook goes first, so nothing that happens during the rest of the teardown is written to
    // the list.
    tuffColourMetHook = nullptr;
    delete playData_;
    TuffWorldTest::TearDown();
  }
  // Animation and update ticks until the state is left (at most n).
  void runUntilLeft(Tuff* tuff, int state, int n = 400) {
    // The bound keeps a state that never ends from hanging the test. Reaching it reports nothing
    // here; the caller's own check of the state id afterwards is what fails.
    for (int i = 0; i < n && tuff->getStateID() == state; ++i) {
      tuff->doAnimation();
      tuff->update();
    }
  }
  // The random state after `draws` draws from `state`.
  static std::uint32_t after(std::uint32_t state, int draws) {
    // The generator is shared with the code under test, so its state is put back after the count.
    // A caller can therefore work out an expectation without moving the real sequence.
    const std::uint32_t saved = qstl::rng::get_sim_state();
    qstl::rng::set_sim_state(state);
    for (int i = 0; i < draws; ++i) (void)qstl::rng::rand();
    const std::uint32_t result = qstl::rng::get_sim_state();
    qstl::rng::set_sim_state(saved);
    return result;
  }
  PlayData* playData_ = nullptr;
};

TEST_F(TuffStatePlantTest, APluckedCreatureFollowsItsCaptainAndAnUnmetColourIsToldOnLanding) {
  // kind picks the pluck animation, 44 or 45, and met says whether the colour is already known
  // when the pluck begins.
  struct Case {
    int kind;
    bool met;
  };
  // The met case has to come last: setMeetTuff is not undone between rounds, while the flag and
  // the list are reset at the top of each one.
  for (const Case c : {Case{0, false}, Case{1, false}, Case{1, true}}) {
    gameSystem->resetFlag(GameSystem::kNewTuffMet);
    metColours().clear();
    if (c.met) playData_->setMeetTuff(Tuff::kYellow);
    Navi* navi = captain(0, Vector3f(20.0f, 0.0f, 0.0f));
    // An uncommon angle, so that finding it on the tuff after the transit shows it was taken from
    // the captain.
    navi->mFaceDir = 1.25f;
    Tuff* tuff = born(Tuff::kYellow);
    tuff->mSoundObject->clearLog();
    NukareStateArg arg(c.kind, navi);
    tuff->mFsm->transit(tuff, TUFF_Nukare, &arg);
    ASSERT_EQ(tuff->getStateID(), TUFF_Nukare);
    EXPECT_TRUE(tuff->isMotion(44 + c.kind));
    EXPECT_FLOAT_EQ(tuff->mFaceDir, 1.25f);
    EXPECT_EQ(tuff->mNavi, navi);
    // The flag is already set on entry, before any animation tick. The hook's list is checked only
    // after the state has been left.
    EXPECT_EQ(gameSystem->isFlag(GameSystem::kNewTuffMet), !c.met) << c.kind;
    runUntilLeft(tuff, TUFF_Nukare);
    EXPECT_EQ(tuff->getStateID(), TUFF_Walk);
    EXPECT_EQ(tuff->getCurrActionID(), 0) << "in the captain's formation";
    EXPECT_EQ(tuff->mSoundObject->countOf(10273), 1) << "the pull sound at leaving the ground";
    EXPECT_EQ(metColours().size(), c.met ? 0u : 1u);
    TuffKillArg quiet(1);
    tuff->kill(&quiet);
  }
  // Without its argument the state is refused.
  Tuff* tuff = born();
  tuff->mFsm->transit(tuff, TUFF_Nukare, nullptr);
  EXPECT_EQ(panics_.only(), "T2Assert");
  panics_.messages().clear();
}

// Leaving the ground rumbles the plucking captain's own pad (rumble 0);
// captain 2 of four has no pad among the two that rumble, so neither
// does.
TEST_F(TuffStatePlantTest, APluckRumblesThePluckingCaptainsOwnPadOnly) {
  auto text = [](const std::string& t) { return std::vector<std::uint8_t>(t.begin(), t.end()); };
  kit().insertDisc({{"/user/Eskelin/Rumble/rumbleParms.txt", text("{_eof}\r\n")},
                    {"/user/Eskelin/Rumble/rumbleData.txt", text("1\r\n2 0.0 0.5 1.0 0.0\r\n")}});
  auto rumble = std::make_unique<RumbleMgr>();
  rumble->init();
  rumble->reset();
  // The global is a bare pointer to what the unique_ptr owns, so it is set back to null before
  // that pointer leaves its scope.
  rumbleMgr = rumble.get();
  naviMgr = new NaviMgr(4);
  for (const int index : {0, 1, 2}) {
    SCOPED_TRACE(index);
    // Without this the pad started for captain 0 could still be running in the round for captain 1
    // and break the check of the idle pad.
    rumble->stopAllRumble(RumbleMgr::kSelectBoth);
    Navi* navi = captain(index, Vector3f(20.0f, 0.0f, 0.0f));
    Tuff* tuff = born(Tuff::kRed);
    NukareStateArg arg(0, navi);
    tuff->mFsm->transit(tuff, TUFF_Nukare, &arg);
    SysShape::KeyEvent ground;
    ground.mType = 2;
    // The key is handed straight to the state instead of playing the animation up to it, so this
    // one event is all that can start a rumble.
    tuff->mCurrentState->onKeyEvent(tuff, ground);
    for (int pad = 0; pad < 2; ++pad) {
      auto* running = static_cast<RumbleNode*>(rumble->mChannels[pad]->mRunning.getChild());
      // For captain 1, pad 0 must have no running node and pad 1 must have one. For captain 2 the
      // comparison is false for both pads, so both must be idle.
      EXPECT_EQ(running != nullptr, pad == index) << "pad " << pad;
      if (running != nullptr) {
        EXPECT_EQ(running->mNumber, 0);
      }
    }
    TuffKillArg quiet(1);
    tuff->kill(&quiet);
  }
  rumbleMgr = nullptr;
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(TuffStatePlantTest, PullingOutAndTheSprayEachTakeOneUnusedDraw) {
  // AUTONUKI: one draw at its start.
  Tuff* sprout = born(Tuff::kRed);
  // Taken after the birth, so draws made while the creature is set up do not count.
  const std::uint32_t start = qstl::rng::get_sim_state();
  sprout->mFsm->transit(sprout, TUFF_AutoNuki, nullptr);
  EXPECT_EQ(qstl::rng::get_sim_state(), after(start, 1));
  runUntilLeft(sprout, TUFF_AutoNuki);
  EXPECT_EQ(sprout->getStateID(), TUFF_Walk);
  EXPECT_EQ(sprout->getCurrActionID(), 1) << "free without a captain";

  // DOPE: the delay's draw, then one unused draw when the spray starts.
  Tuff* tuff = born(Tuff::kBlue);
  const std::uint32_t before = qstl::rng::get_sim_state();
  DopeStateArg spray(1);
  tuff->mFsm->transit(tuff, TUFF_Dope, &spray);
  auto* dope = static_cast<TuffDopeState*>(tuff->mCurrentState);
  EXPECT_EQ(qstl::rng::get_sim_state(), after(before, 1));
  EXPECT_LT(dope->mDelay, 0.3f);
  // A delay below 0.3 seconds is less than 18 ticks at 60 a second, so 30 updates are enough to
  // reach the start of the spray.
  for (int i = 0; i < 30 && dope->mStarted == 0; ++i) tuff->update();
  ASSERT_EQ(dope->mStarted, 1);
  // Still counted from before the transit: one draw for the delay and one for the start. The
  // updates spent waiting must therefore draw nothing.
  EXPECT_EQ(qstl::rng::get_sim_state(), after(before, 2));
  // A whistle meanwhile: the spray takes effect, then the creature joins.
  Navi* navi = captain(1, Vector3f(-20.0f, 0.0f, 0.0f));
  dope->onWhistle(tuff, navi);
  runUntilLeft(tuff, TUFF_Dope);
  EXPECT_EQ(tuff->mDopeKind, 1);
  EXPECT_EQ(tuff->getStateID(), TUFF_Walk);
  EXPECT_EQ(tuff->mNavi, navi);
  EXPECT_EQ(tuff->getCurrActionID(), 0);
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(TuffStatePlantTest, HoneyIsDrunkOnceAndAfter181TicksWithoutADrinkTheCreatureBloomsAnyway) {
  ItemHoney::Item honey;
  for (const bool drinks : {true, false}) {
    ItemHoney::InitArg yellow(ItemHoney::kYellow);
    // Both rounds use the same drop. It is initialised again because the first round leaves it
    // shrinking, and the second needs it waiting.
    honey.init(&yellow);
    honey.mFsm->transit(&honey, ItemHoney::kWait, nullptr);
    Tuff* tuff = born(Tuff::kRed);
    AbsorbStateArg arg(&honey);
    tuff->mFsm->transit(tuff, TUFF_Absorb, &arg);
    auto* absorb = static_cast<TuffAbsorbState*>(tuff->mCurrentState);
    ASSERT_EQ(tuff->getStateID(), TUFF_Absorb);
    EXPECT_EQ(tuff->mSoundObject->last(), 10291);
    if (drinks) {
      SysShape::KeyEvent start;
      start.mType = 0;
      absorb->onKeyEvent(tuff, start);
      // The start key and one tick are both given before the check, so the test does not depend on
      // which of the two makes the creature drink.
      absorb->exec(tuff);
      EXPECT_EQ(absorb->mDrunk, 1);
      EXPECT_TRUE(honey.isShrinking()) << "the drink started the shrink";
      // The loop key: the drop is shrinking, yet the creature has drunk.
      SysShape::KeyEvent loop;
      loop.mType = 1;
      absorb->onKeyEvent(tuff, loop);
      EXPECT_EQ(absorb->mPhase, 2);
    } else {
      // The first 180 ticks bring mTicks to 180 without giving up. The 181st finds the limit
      // reached and sets mDrunk without counting on, so mTicks stays at 180. mDrunk thus means
      // that drinking is over, not that honey was taken.
      for (int i = 0; i < 180; ++i) absorb->exec(tuff);
      EXPECT_EQ(absorb->mDrunk, 0);
      absorb->exec(tuff);
      EXPECT_EQ(absorb->mDrunk, 1) << "the 181st tick";
      EXPECT_EQ(absorb->mTicks, 180);
      EXPECT_EQ(honey.getStateID(), ItemHoney::kWait) << "nothing was drunk";
    }
    SysShape::KeyEvent end;
    end.mType = SysShape::KeyEvent::kAnimationEnd;
    absorb->onKeyEvent(tuff, end);
    EXPECT_EQ(tuff->getStateID(), TUFF_Growup);
    TuffKillArg quiet(1);
    tuff->kill(&quiet);
  }
  // A missing item is refused.
  Tuff* tuff = born();
  // Here the argument itself exists and only the item in it is null, which must be refused as
  // well.
  AbsorbStateArg none(nullptr);
  tuff->mFsm->transit(tuff, TUFF_Absorb, &none);
  EXPECT_EQ(panics_.only(), "T2Assert");
  panics_.messages().clear();
}

TEST_F(TuffStatePlantTest, BloomingGivesTheFlowerAndTheFirstBloomOfTheDayItsSceneOnce) {
  gameSystem->setFlag(GameSystem::kPlayActive);
  SysShape::KeyEvent bloom;
  bloom.mType = 2;
  // Both yellow creatures get the flower and the sound, but the scene list is compared after the
  // loop and must hold a single entry. The second bloom must therefore add none.
  for (int i = 0; i < 2; ++i) {
    Tuff* tuff = born(Tuff::kYellow);
    tuff->mFsm->transit(tuff, TUFF_Growup, nullptr);
    ASSERT_EQ(tuff->getStateID(), TUFF_Growup);
    // The key is sent by hand and the sound counted before the animation runs, so a key from the
    // animation itself cannot add to the count.
    static_cast<TuffGrowupState*>(tuff->mCurrentState)->onKeyEvent(tuff, bloom);
    EXPECT_EQ(tuff->mHappa, 2);
    EXPECT_EQ(tuff->mSoundObject->countOf(10309), 1);
    runUntilLeft(tuff, TUFF_Growup);
    EXPECT_EQ(tuff->getStateID(), TUFF_Walk);
  }
  EXPECT_EQ(cutSceneRequests(), (std::vector<std::string>{"g34_yellow_extract"}));
  EXPECT_TRUE(playData_->isDemoFlag(20));
  // A creature with its flower only plays the animation.
  Tuff* flowered = born(Tuff::kRed);
  // 2 is the value a bloom leaves in mHappa, so this creature enters the state with nothing left
  // to gain.
  flowered->changeHappa(2);
  flowered->mFsm->transit(flowered, TUFF_Growup, nullptr);
  static_cast<TuffGrowupState*>(flowered->mCurrentState)->onKeyEvent(flowered, bloom);
  EXPECT_EQ(flowered->mSoundObject->countOf(10309), 0);
}

}  // namespace

// A cave floor of the story as the section's machine runs it, with the
// cut scenes written down and played by hand and the play screens
// answering from a script: the floor's entry scene and its HUD, the
// floor lost when no tufflet is left on the field, the treasures the
// captains lose when they fall (once a visit), the pause menu's answers,
// the ways out to the next floor or the cave's result, each clearing the
// day-running flag, and the music's tufflet-number layer.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Game/BirthMgr.h"
#include "Game/Cave/CaveInfo.h"
#include "Game/GameStat.h"
#include "Game/GameSystem.h"
#include "Game/ItemBigFountain.h"
#include "Game/MovieConfig.h"
#include "Game/Navi.h"
#include "Game/Onyon.h"
#include "Game/PlayData.h"
#include "Game/SingleGameStates.h"
#include "Game/StoryCaveState.h"
#include "Game/StoryResultStates.h"
#include "Game/TimeMgr.h"
#include "Game/Tuff.h"
#include "Game/TuffMgr.h"
#include "Game/TuffState.h"
#include "TSM/DirectorMgr.h"
#include "TSSystem/Director.h"
#include "plugProjectArvellU/SoundSceneFixture.h"
#include "plugProjectArvellU/StoryFixture.h"
#include "qstl/os/rng.h"
#include "sysVTU/Controller.h"

namespace {

using Game::GameSystem;
using Game::SingleGame::CaveState;

// Steps a linear congruential generator from one state until it reaches the other and returns the
// number of steps, which is the number of random draws made in between. Equal states give 0; the
// unsigned arithmetic wraps at 32 bits as intended. If the second state is not met within the
// limit the result is -1, which no expected count can equal. The two constants must be those of
// the simulation's generator.
int drawsBetween(std::uint32_t from, std::uint32_t to) {
  for (int n = 0; n < 100000; ++n) {
    if (from == to) return n;
    from = from * 1103515245u + 12345u;
  }
  return -1;
}

class StoryCave : public story_test::StoryTest {
 protected:
  void SetUp() override {
    StoryTest::SetUp();
    makeStory();
    loadDay();
    // Each test starts from an empty field and makes the tufflets it counts.
    Game::tuffMgr->killAll();
  }
  void TearDown() override {
    if (pod_ != nullptr) {
      // The manager's slot is emptied before the pod is deleted, and both happen before the base
      // fixture is torn down, so nothing is left pointing at the deleted pod.
      Game::ItemOnyon::mgr->mSlots[Game::Onyon::kPodKind] = nullptr;
      delete pod_;
    }
    StoryTest::TearDown();
  }
  // Enters the cave state through the section's own machine, as play does, and keeps what it
  // prints out of the test output. It may be called again from any state, which the table-driven
  // tests do for every row. The cast holds only because the transit ends in the cave state.
  CaveState* enter() {
    testing::internal::CaptureStdout();
    section_->mFsm->transit(*section_, Game::SingleGame::kCaveState, nullptr);
    testing::internal::GetCapturedStdout();
    return static_cast<CaveState*>(section_->mCurrentState);
  }
  // Made on first use and put into the manager's slot for pods. The fixture owns it, so whoever
  // deletes it must empty the slot too.
  Game::Onyon* pod() {
    if (pod_ == nullptr) {
      pod_ = new Game::Onyon();
      Game::ItemOnyon::mgr->mSlots[Game::Onyon::kPodKind] = pod_;
    }
    return pod_;
  }

  Game::Onyon* pod_ = nullptr;
};

TEST_F(StoryCave, TheFloorOpensWithItsSceneThenTheHudAndOnTheLastFloorNoMusic) {
  // `seenBefore` decides whether a second scene comes between the entry scene and the HUD;
  // `lastFloor` changes the HUD title and leaves out the music.
  const struct {
    bool seenBefore;
    bool lastFloor;
    std::vector<std::string> movies;
    std::string hud;
    bool music;
  } cases[] = {
      {false, false, {"s0B_cv_coursein", "g07_cv_gamestart"}, "cave hud 0", true},
      {true, false, {"s0B_cv_coursein"}, "cave hud 0", true},
      {true, true, {"s0B_cv_coursein"}, "cave hud 2 last", false},
  };
  Game::Cave::CaveInfo info;
  // Floor indices start at 0, so with three floors index 2 is the last and index 1 is not.
  info.mParms.mFloorMax.mValue = 3;
  // `info` is a local, so the section gets its old pointer back before the test ends.
  Game::Cave::CaveInfo* was = section_->mCaveInfo;
  section_->mCaveInfo = &info;
  for (const auto& c : cases) {
    section_->movies.clear();
    section_->titles.clear();
    // The first row sets this flag by playing its scene, so it is reset for each row.
    play_.mDemoFlags.resetFlag(5);
    if (c.seenBefore) play_.setDemoFlag(5);
    section_->mFloorIndex = c.lastFloor ? 2 : 1;
    // Raised beforehand so that the check after entering proves that the entry itself lowers it;
    // it may come back only with the music.
    Game::gameSystem->setFlag(GameSystem::kPlayStarted);
    enter();
    EXPECT_TRUE(dayRunning());
    EXPECT_TRUE(Game::gameSystem->mTimeMgr->isStopped()) << "the clock stands underground";
    EXPECT_EQ(Game::gameSystem->mIsInCave, 1);
    EXPECT_FALSE(Game::gameSystem->isFlag(GameSystem::kPlayStarted));
    start("s0B_cv_coursein");
    done("s0B_cv_coursein");
    if (!c.seenBefore) {
      // The end of the entry scene marks the second one as seen, which is why a later visit skips
      // it.
      EXPECT_TRUE(play_.isDemoFlag(5));
      EXPECT_TRUE(section_->titles.empty()) << "the first floor's scene comes before the HUD";
      ASSERT_EQ(section_->movies.size(), 2u);
      EXPECT_TRUE(section_->movies[1].doneDelegate) << "the scene's end is reported: it opens the HUD";
      done("g07_cv_gamestart");
    }
    EXPECT_EQ(movies(), c.movies) << c.seenBefore << c.lastFloor;
    EXPECT_EQ(section_->titles, std::vector<std::string>{c.hud});
    EXPECT_EQ(Game::gameSystem->isFlag(GameSystem::kPlayStarted), c.music) << "the scene-music flag with the music";
  }
  section_->mCaveInfo = was;
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(StoryCave, NoTuffletOnTheFieldEndsTheFloorEvenWithAWildOneLeftToWhistle) {
  enter();
  // A wild tufflet of the caves is not counted on the field.
  Game::Tuff* wild = tuff(0, false);
  // The count is taken back by hand before the shape changes, so that the field count is 0 while
  // one live tufflet remains.
  Game::GameStat::aliveTuffs.decColor(0);
  wild->mMoveFlags |= Game::FakeTuff::kFollowsEnemy;
  wild->changeShape(Game::Tuff::kKovodizo);
  ASSERT_EQ(Game::GameStat::getMapTuffs(-1), 0);
  Game::Navi* lead = Game::naviMgr->getActiveNavi();
  ASSERT_NE(lead, nullptr);
  // An angle unlike any default, so that finding it in the scene's record proves it came from the
  // captain.
  lead->setFaceDir(1.25f);
  section_->movies.clear();
  // One frame is enough to start the scene, and the day-running flag falls at once, before the
  // scene has ended.
  exec();
  EXPECT_EQ(movies(), std::vector<std::string>{"s05_tuffletzero"});
  EXPECT_FLOAT_EQ(section_->movies[0].angle, 1.25f) << "the scene faces the way its captain does";
  EXPECT_FALSE(dayRunning());
  start("s05_tuffletzero");
  EXPECT_EQ(section_->titles.back(), "down 4");
  done("s05_tuffletzero");
  EXPECT_EQ(current(), Game::SingleGame::kCaveResultState);
  // Reason 3 is the floor lost for want of tufflets; fallen captains give 2, as the next test
  // shows.
  EXPECT_EQ(static_cast<Game::SingleGame::CaveResultState*>(section_->mCurrentState)->mReason, 3);
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(StoryCave, FallenCaptainsLoseEveryTreasureOfTheVisitOnceAndTheirTuffletsDie) {
  CaveState* cave = enter();
  // Three tufflets of the player and one wild one: all four panic, but only the three count as
  // deaths.
  for (int i = 0; i < 3; ++i) tuff(1);
  Game::Tuff* wild = tuff(2, false);
  wild->mMoveFlags |= Game::FakeTuff::kGenerated;
  Game::PelletCropMemory& crop = play_.mCaveCrop;
  // The crop holds two of treasure 1, one of item 0 and four corpses, so three units can be lost.
  story_test::CounterBytes treasures(crop.mOtakara, {0, 2});
  story_test::CounterBytes items(crop.mItem, {1});
  story_test::CounterBytes corpses(crop.mCarcass, {4});
  story_test::CounterBytes firstTreasures(play_.mFirstMemory.mOtakara, {0, 0});
  story_test::CounterBytes firstItems(play_.mFirstMemory.mItem, {0});
  ASSERT_NE(section_->mCaveLost, nullptr) << "made with the section's fix memory";
  // Filled with 7 so that old contents would show: the loss must leave 2 and 1 here, not 9 and 8.
  story_test::CounterBytes lostTreasures(section_->mCaveLost->mOtakara, {7, 7});
  story_test::CounterBytes lostItems(section_->mCaveLost->mItem, {7});
  // Marks treasure 1 and item 0 as collected for the first time, the marks that losing them must
  // take away again.
  play_.remember(3, 1);
  play_.remember(4, 0);
  ASSERT_NE(play_.mFirstMemory.mOtakara.mData[1] & Game::PelletFirstMemory::kCollected, 0);

  section_->movies.clear();
  section_->onNaviDown(0);
  ASSERT_EQ(section_->movies.size(), 1u);
  EXPECT_EQ(section_->movies[0].name, "s03_veskdown");
  EXPECT_EQ(section_->movies[0].variant, 0u);
  start("s03_veskdown", 0);
  EXPECT_EQ(section_->titles.back(), "down 1");
  // Before the manager counts the fall the command takes nothing.
  Game::naviMgr->mDeadCount = 0;
  // Taken before the command that should do nothing, so a draw made by that one would also spoil
  // the count below.
  std::uint32_t before = qstl::rng::get_sim_state();
  section_->onMovieCommand(0);
  EXPECT_FALSE(cave->mTreasureLossDone);
  EXPECT_EQ(crop.mOtakara.mData[1], 2);

  // Both captains are down, in which case everything is lost and not just a part.
  Game::naviMgr->mDeadCount = 2;
  Game::naviMgr->mDeadIndices[0] = 0;
  Game::naviMgr->mDeadIndices[1] = 1;
  section_->onMovieCommand(0);
  EXPECT_TRUE(cave->mTreasureLossDone);
  // Four tufflets with two draws each, one for the share and one for each of the three lost units:
  // 8 + 1 + 3 = 12. Corpses draw nothing.
  EXPECT_EQ(drawsBetween(before, qstl::rng::get_sim_state()), 4 * 2 + 1 + 3)
      << "two for each tufflet's panic, the share, then one a unit";
  EXPECT_EQ(wild->getStateID(), Game::TUFF_Panic);
  // The treasure with its two units is gone from the crop and stands in the lost list below, so
  // units are moved and not just removed.
  EXPECT_EQ(crop.mOtakara.mData[1], 0);
  EXPECT_EQ(crop.mItem.mData[0], 0);
  ASSERT_NE(section_->mCaveLost, nullptr);
  EXPECT_EQ(section_->mCaveLost->mOtakara.mData[1], 2);
  EXPECT_EQ(section_->mCaveLost->mItem.mData[0], 1);
  EXPECT_TRUE(section_->mTreasuresLost);
  EXPECT_EQ(play_.mFirstMemory.mOtakara.mData[1] & Game::PelletFirstMemory::kCollected, 0) << "forgotten";
  EXPECT_EQ(play_.mFirstMemory.mItem.mData[0] & Game::PelletFirstMemory::kCollected, 0);
  before = qstl::rng::get_sim_state();
  // The done flag set by the first command stops this one before it draws a random number.
  section_->onMovieCommand(0);
  EXPECT_EQ(qstl::rng::get_sim_state(), before) << "a second command in the visit does nothing";

  // Cave and day counts of cause 7 are added up, so the check holds whichever set the deaths go
  // into; the earlier sum is subtracted below.
  const int deaths = Game::DeathMgr::getCave(7) + Game::DeathMgr::getDay(7);
  done("s03_veskdown", 0);
  EXPECT_EQ(Game::DeathMgr::getCave(7) + Game::DeathMgr::getDay(7) - deaths, 3) << "the player's three, not the wild";
  EXPECT_EQ(Game::GameStat::getAliveTuffs(-1), 0);
  EXPECT_FALSE(dayRunning());
  EXPECT_EQ(current(), Game::SingleGame::kCaveResultState);
  EXPECT_EQ(static_cast<Game::SingleGame::CaveResultState*>(section_->mCurrentState)->mReason, 2);
  EXPECT_EQ(crop.mCarcass.mData[0], 4) << "the corpses stay in the crop (the result drops them)";
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(StoryCave, ThePauseMenusAnswers) {
  Controller* pad = section_->mControllers[0];
  ASSERT_NE(pad, nullptr);
  // One tufflet must be on the field, or the frame would start the scene for a floor without
  // tufflets.
  tuff(1);
  // Answer -1 means no answer, and the menu opens only if Start is pressed. 1 goes back to play
  // and 4 gives up, which needs the pod for its scene. 7 stands for any unknown answer: it is
  // reported and play goes on.
  const struct {
    int answer;
    bool pressStart;
    bool withPod;
    const char* panic;
    std::vector<std::string> movies;
    std::vector<std::string> titles;
    bool paused;
    bool running;
  } cases[] = {
      {-1, false, false, "", {}, {}, false, true},
      {-1, true, false, "", {}, {"pause menu"}, true, true},
      {1, false, false, "", {}, {}, false, true},
      {4, false, true, "", {"s12_cv_giveup"}, {}, true, false},
      {4, false, false, "no pod demo 12", {}, {}, true, false},
      {7, false, false, "Illegal return value 7.", {}, {}, false, true},
  };
  for (const auto& c : cases) {
    enter();
    if (c.withPod) pod();
    section_->movies.clear();
    section_->titles.clear();
    // Answers 1 and 4 come from an open menu, so the game is paused under the menu's name first.
    // Answer 1 must lift that pause, while giving up keeps it.
    Game::gameSystem->setPause(c.answer == 1 || c.answer == 4, "open-sm", 3);
    section_->pauseAnswer = c.answer;
    pad->mButton.mTrigger = c.pressStart ? 0x1000 : 0;
    exec();
    // Released again so that the press lasts one frame only.
    pad->mButton.mTrigger = 0;
    EXPECT_EQ(movies(), c.movies) << c.answer;
    EXPECT_EQ(section_->titles, c.titles) << c.answer;
    EXPECT_EQ(Game::gameSystem->paused(), c.paused) << c.answer;
    EXPECT_EQ(dayRunning(), c.running) << c.answer;
    EXPECT_EQ(panics_.only(), c.panic) << c.answer;
    // Two rows cause a message on purpose; without this it would be counted against the next row.
    panics_.messages().clear();
    Game::gameSystem->setPause(false, "test", 3);
    // The row after the one with the pod needs a field without it, so the pod goes at the end of
    // every row.
    if (pod_ != nullptr) {
      Game::ItemOnyon::mgr->mSlots[Game::Onyon::kPodKind] = nullptr;
      delete pod_;
      pod_ = nullptr;
    }
  }
}

// Every way off the floor clears the day-running flag before it leaves.
TEST_F(StoryCave, EachWayOutClearsTheDayRunningFlagAndLeadsOn) {
  // For the ways to the cave's result `reason` is the reason stored there; in the last row it is
  // the value handed to the load state.
  const struct {
    const char* name;
    std::function<void()> leave;
    int next;
    int reason;
  } cases[] = {
      {"escape", [this] {
         // No geyser is passed: the escape also works without an item to take into the scene.
         section_->onGeyserChosen(nullptr);
         start("s0C_cv_escape");
         done("s0C_cv_escape");
       }, Game::SingleGame::kCaveResultState, 1},
      {"give up", [this] {
         // The scene was never started here; its end alone is enough to leave the floor.
         done("s12_cv_giveup");
       }, Game::SingleGame::kCaveResultState, 4},
      {"tufflets lost", [this] {
         done("s05_tuffletzero");
       }, Game::SingleGame::kCaveResultState, 3},
      {"next floor", [this] {
         section_->onNextFloorChosen(nullptr);
         start("s09_holein");
         done("s09_holein");
         // The end of the scene opens the save prompt, and until that reports done the frames stay
         // in the cave state. Only the second frame, after the answer, moves on to the load state.
         exec();
         EXPECT_EQ(current(), Game::SingleGame::kCaveState) << "the save prompt holds the floor";
         section_->saveDone = true;
         exec();
       }, Game::SingleGame::kLoadState, 1},
  };
  for (const auto& c : cases) {
    // Leaving changes these fields, so each row sets them again and starts on floor index 1.
    section_->mFloorIndex = 1;
    section_->mInCave = true;
    section_->saveDone = false;
    enter();
    tuff(1);
    // Makes sure that the flag was up, otherwise finding it down after leaving would prove
    // nothing.
    ASSERT_TRUE(dayRunning()) << c.name;
    c.leave();
    EXPECT_FALSE(dayRunning()) << c.name;
    ASSERT_EQ(current(), c.next) << c.name;
    if (c.next == Game::SingleGame::kCaveResultState) {
      EXPECT_EQ(static_cast<Game::SingleGame::CaveResultState*>(section_->mCurrentState)->mReason, c.reason) << c.name;
    } else {
      auto* load = static_cast<Game::SingleGame::LoadState*>(section_->mCurrentState);
      EXPECT_EQ(load->mNextFloor, 1);
      EXPECT_EQ(load->mValue, c.reason);
      // Floor index 1 plus one: the save already names the floor that is about to load.
      EXPECT_EQ(play_.mCaveSaveData.mFloor, 2) << "the next floor is saved";
      EXPECT_EQ(play_.mCaveSaveData.mInCave, 1);
      EXPECT_EQ(section_->titles.back(), "save 1");
    }
  }
  EXPECT_EQ(panics_.only(), "");
}

// The geyser chosen goes into the escape scene as an extra; the scene's
// end lets it go again (the scene player's stop lets no item go).
TEST_F(StoryCave, TheEscapeScenesEndLetsTheGeyserItTookInGo) {
  // The manager is a local put in place of the global one, so the earlier pointer is restored
  // before the local goes out of scope.
  Game::ItemBigFountain::Mgr* previous = Game::ItemBigFountain::mgr;
  Game::ItemBigFountain::Mgr geysers;
  Game::ItemBigFountain::mgr = &geysers;
  Game::ItemBigFountain::Item* geyser = geysers.birth();
  ASSERT_NE(geyser, nullptr);
  enter();
  section_->onGeyserChosen(geyser);
  // The geyser is tied to the scene as soon as it is chosen, before the scene starts.
  EXPECT_TRUE(geyser->isMovieExtra());
  start("s0C_cv_escape");
  done("s0C_cv_escape");
  EXPECT_EQ(current(), Game::SingleGame::kCaveResultState);
  EXPECT_FALSE(geyser->isInMovie());
  EXPECT_FALSE(geyser->isMovieExtra());
  Game::ItemBigFountain::mgr = previous;
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(StoryCave, EscapingLeavesTheCavesOwnTuffletsBehindAndTheNextFloorKeepsThem) {
  // Each row starts with three tufflets, one of them of the caves' own kind. Through the hole all
  // three are stored and stay alive. The escape stores the other two, and the one left alive is
  // the cave's own.
  const struct {
    const char* scene;
    int stored;
    int left;
  } cases[] = {{"s09_holein", 3, 3}, {"s0C_cv_escape", 2, 1}};
  for (const auto& c : cases) {
    enter();
    Game::tuffMgr->killAll();
    // The formation would otherwise still hold the three stored by the first row.
    play_.mCaveSaveData.mFormation.clear();
    tuff(1);
    tuff(2);
    tuff(Game::Tuff::kKovodizo);
    start(c.scene);
    // For the hole the numbers are checked right after the scene starts, since its end would lead
    // on to the next floor.
    if (std::string(c.scene) == "s0C_cv_escape") done(c.scene);
    EXPECT_EQ(play_.mCaveSaveData.mFormation.getTotal(), c.stored) << c.scene;
    int left = 0;
    // Walks every slot of the manager, so it counts the live tufflets themselves and does not rely
    // on the field counters.
    for (int i = 0; i < Game::tuffMgr->mMax; ++i) left += Game::tuffMgr->isLive(i) ? 1 : 0;
    EXPECT_EQ(left, c.left) << c.scene;
  }
  EXPECT_EQ(panics_.only(), "");
}

// The floor under the sound system with a current cave scene, as in the
// program.
class StoryCaveSound : public StoryCave {
 protected:
  // The disc gets the sound files from the start, so the insert step of the sound scene has
  // nothing left to do.
  std::vector<std::pair<std::string, std::vector<std::uint8_t>>> discFiles() override {
    return test_support::game_boot_files_with(test_support::sound_scene_files());
  }
  void SetUp() override {
    StoryCave::SetUp();
    // Comes after the base set-up, since the sound system is created through the running system.
    // Kind 2 is the cave scene.
    sound_ = std::make_unique<sound_scene_test::SoundScene>(2, [](const auto&) {});
    ASSERT_TRUE(sound_->ready());
    ASSERT_TRUE(sound_->mScene->loadAndWait());
    // The scene has to be loaded before its music starts, and the tracks are bound last because
    // binding goes through the music's directors.
    sound_->mScene->startMainSeq();
    sound_->bindTracks();
  }
  void TearDown() override {
    // The sound scene ends first: its destructor deletes the current scene and needs the system
    // still standing.
    sound_.reset();
    StoryCave::TearDown();
  }
  std::unique_ptr<sound_scene_test::SoundScene> sound_;
};

// The floor's music plays its number layer once a tufflet has died on the
// floor and at most nine are left, by the same rule as above ground.
TEST_F(StoryCaveSound, TheMusicsNumberLayerNeedsADeathSinceTheFloorBeganAndNineLeft) {
  TSSystem::DirectorBase* number = TSM::getNumberDirector();
  ASSERT_NE(number, nullptr);
  // Nine with a death is the upper limit, ten is one too many, and nine without a death shows that
  // few tufflets alone are not enough.
  const struct {
    int tuffs;
    bool death;
    bool on;
  } cases[] = {{9, true, true}, {9, false, false}, {10, true, false}, {3, true, true}};
  for (const auto& c : cases) {
    // Entering again begins a new count of deaths. That is why the second row expects the layer
    // off although the first row had a death.
    enter();
    // Clearing the field this way does not count as a death for the rule, or the second row would
    // switch the layer on.
    Game::tuffMgr->killAll();
    for (int i = 0; i < c.tuffs; ++i) tuff(1);
    if (c.death) Game::DeathMgr::inc(1);
    exec();
    EXPECT_EQ(number->isOn(), c.on) << c.tuffs << " " << c.death;
  }
}

}  // namespace

// The exit hole and the geyser: hidden in the challenge modes until the
// key's scene, the scene's command lifting the pellets around them, a
// skipped, played or missing appear scene, a hole blocked by a barrel until the
// barrel breaks, the appear scene reaching the versus section, and the
// geyser erupting in story play at once and in the challenge modes once the
// plant creatures have beaten its life down.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "Game/MovieConfig.h"
#include "Game/MoviePlayer.h"
#include "Game/Onyon.h"
#include "Game/Pellet.h"
#include "Game/PelletList.h"
#include "Game/Platform.h"
#include "Game/VsGameSection.h"
#include "Quarto/QKernel/QKRExpHeap.h"
#include "plugProjectArvellU/ItemFixtures.h"
#include "sysVTU/System.h"

namespace {

using item_test::ItemWorldTest;
namespace HO = Game::ItemHole;
namespace BF = Game::ItemBigFountain;

// The fixture owns one manager for each kind of way out, plus a barrel manager and a movie player.
// The barrels and the movie player are also installed as globals. The hole and geyser managers are
// not, so a test that reaches them through HO::mgr and BF::mgr has to set those itself and clear
// them again before it ends.
class WaysOutTest : public ItemWorldTest {
 protected:
  void SetUp() override {
    ItemWorldTest::SetUp();
    holes_ = new HO::Mgr();
    // The joint names matter: the "flag" joint made here is the one the hidden-flag test looks up
    // by name.
    holes_->mModelData = item_test::meshModel({"root", "flag"});
    geysers_ = new BF::Mgr();
    geysers_->mModelData = item_test::stubModel({"root", "top"});
    geysers_->mAnimMgr = item_test::stubAnimMgr(2);
    barrels_ = new Game::ItemBarrel::Mgr();
    Game::ItemBarrel::mgr = barrels_;
    movies_ = new Game::MoviePlayer();
    Game::moviePlayer = movies_;
    // Every frame count in this file rests on this step of 2/60 s. A rise of 1.2 s, for example,
    // takes 1.2 / (2/60) = 36 calls of doAI.
    sys->mDeltaTime = 2.0f / 60.0f;
  }
  // Undoes SetUp in reverse. Each global is cleared before the object it points to is deleted, and
  // the base fixture goes last because the managers were made on top of its world.
  void TearDown() override {
    Game::moviePlayer = nullptr;
    delete movies_;
    Game::ItemBarrel::mgr = nullptr;
    delete barrels_;
    delete geysers_;
    delete holes_;
    ItemWorldTest::TearDown();
  }

 public:
  // Births a hole in the fixture's manager. A state of 0 or more is handed over in an InitArg; the
  // default -1 passes null, so init chooses the starting state itself. The position is set after
  // init, so nothing that depends on the place can be checked before this returns.
  HO::Item* hole(int state = -1, const Vector3f& at = Vector3f(0.0f, 0.0f, 0.0f)) {
    HO::Item* h = holes_->birth();
    HO::InitArg arg(state);
    h->init(state >= 0 ? &arg : nullptr);
    h->setPosition(at, false);
    return h;
  }
  // Works as hole() does: -1 passes no argument, and the geyser then starts in kWait, as the story
  // test checks.
  BF::Item* geyser(int state = -1, const Vector3f& at = Vector3f(0.0f, 0.0f, 0.0f)) {
    BF::Item* g = geysers_->birth();
    BF::InitArg arg(state);
    g->init(state >= 0 ? &arg : nullptr);
    g->setPosition(at, false);
    return g;
  }
  // Frames until the state changes (at most `limit`).
  template <typename T>
  static int framesInState(T& item, int limit = 200) {
    // The starting state is read once and doAI runs until it differs. The frame that makes the
    // change is counted, so a change during the third call gives 3. An item that stays in its
    // state gives `limit`, which fails the caller's upper bound instead of looping for ever.
    const int state = item.getStateID();
    int frames = 0;
    while (item.getStateID() == state && frames < limit) {
      item.doAI();
      ++frames;
    }
    return frames;
  }

  HO::Mgr* holes_ = nullptr;
  BF::Mgr* geysers_ = nullptr;
  Game::ItemBarrel::Mgr* barrels_ = nullptr;
  Game::MoviePlayer* movies_ = nullptr;
};

TEST_F(WaysOutTest, TheKeyReachesOnlyAClosedHoleOrGeyserWhilePlayIsLive) {
  struct Case {
    const char* what;
    // A factory rather than a finished item, so that each item is born after the play flag of its
    // own case has been set.
    std::function<Game::BaseItem*(WaysOutTest&)> make;
    bool live;
    bool taken;
    const char* scene;
  };
  const Case cases[] = {
      {"closed hole, live", [](WaysOutTest& t) { return t.hole(HO::FSM::kClose); }, true, true, "g2F_appear_hole"},
      {"closed hole, not live", [](WaysOutTest& t) { return t.hole(HO::FSM::kClose); }, false, false, nullptr},
      {"open hole, live", [](WaysOutTest& t) { return t.hole(HO::FSM::kNormal); }, true, false, nullptr},
      {"closed geyser, live", [](WaysOutTest& t) { return t.geyser(BF::FSM::kClose); }, true, true,
       "g30_appear_fountain"},
      {"closed geyser, not live", [](WaysOutTest& t) { return t.geyser(BF::FSM::kClose); }, false, false, nullptr},
      {"waiting geyser, live", [](WaysOutTest& t) { return t.geyser(BF::FSM::kWait); }, true, false, nullptr},
      {"erupting geyser, live", [](WaysOutTest& t) { return t.geyser(BF::FSM::kOut); }, true, false, nullptr},
  };
  for (const Case& c : cases) {
    // The request log is shared by all the cases, so it is emptied before each one. Items of
    // earlier cases stay in their managers, but the key goes straight to the one new item and
    // cannot reach them.
    Game::cutSceneRequests().clear();
    if (c.live) {
      Game::gameSystem->setFlag(Game::GameSystem::kPlayActive);
    } else {
      Game::gameSystem->resetFlag(Game::GameSystem::kPlayActive);
    }
    Game::BaseItem* item = c.make(*this);
    Game::InteractGotKey key(nullptr);
    EXPECT_EQ(item->stimulate(key), c.taken) << c.what;
    // The whole list is compared, so a refused key must have requested nothing and an accepted one
    // exactly one scene.
    EXPECT_EQ(Game::cutSceneRequests(), c.scene != nullptr ? std::vector<std::string>{c.scene} : std::vector<std::string>{})
        << c.what;
  }
}

// A way out's appear scene goes to the player with the versus section's
// two callbacks (its state shows the exit at the start and cues the exit
// music at the end) and leaves the item closed until the scene's command.
// One the disc does not hold ends at once, the state hears that end, and
// the item opens as after a skipped scene: the pellets around it lifted,
// the hole open with its warp zone, the geyser waiting alive to be beaten
// down, each with the opening sound.
TEST_F(WaysOutTest, TheAppearSceneCarriesTheSectionsCallbacksAndAMissingOneOpensTheWayAtOnce) {
  // Stands in as the section's current state and notes the folder of each movie whose end it is
  // told of. The names are copied into strings, so they stay valid after the config is deleted.
  struct EndRecorder : public Game::VsGame::State {
    void onMovieDone(Game::VsGameSection&, void* config, std::uint32_t, std::uint32_t) override {
      ends.push_back(static_cast<Game::MovieConfig*>(config)->mFolder);
    }
    std::vector<std::string> ends;
  };
  // The section on a heap of its own, which goes after it.
  QKRHeap* outer = QKRHeap::getCurrentHeap();
  QKRHeap* heap = QKRExpHeap::create(1u << 20, outer, false);
  ASSERT_NE(heap, nullptr);
  auto* section = new Game::VsGameSection(heap, true, false);
  // The outer heap is made current again, so that what the test takes from the current heap next
  // does not come from the section's heap, which is destroyed at the end.
  QKRHeap::makeCurrent(outer);
  Game::PelletMgr pellets;
  Game::pelletMgr = &pellets;
  pellets.setupResources();
  // The game system's own section is kept here and put back at the end, before the test's section
  // is deleted.
  Game::BaseGameSection* previous = Game::gameSystem->mSection;
  Game::gameSystem->mSection = section;
  Game::gameSystem->setFlag(Game::GameSystem::kPlayActive);
  // The x column does double duty: it places the item and also picks the kind, 0 for the hole and
  // 1000 for the geyser. The distance keeps each kind away from the other's pellets. A new row
  // needs the tests on k.x below changed as well.
  const struct {
    const char* scene;
    float x;
    int closeState;
    int openState;
    std::vector<std::string> effects;
  } kinds[] = {{"g2F_appear_hole", 0.0f, HO::FSM::kClose, HO::FSM::kNormal, {"WarpZone"}},
               {"g30_appear_fountain", 1000.0f, BF::FSM::kClose, BF::FSM::kWait, {}}};
  for (const auto& k : kinds) {
    Game::MovieList list;
    auto* appear = new Game::MovieConfig();
    std::snprintf(appear->mFolder, sizeof appear->mFolder, "%s", k.scene);
    list.mRoot.add(appear);
    for (const bool onDisc : {true, false}) {
      SCOPED_TRACE(std::string(k.scene) + (onDisc ? " on the disc" : " missing"));
      EndRecorder state;
      // The recorder lives for a single pass, so the section is pointed at a fresh one each time.
      // The pointer left by the last pass is cleared before the section is deleted.
      section->mCurrentState = &state;
      Game::itemEffectLog().clear();
      Game::itemSystemSeLog().clear();
      Game::Pellet* near = pellets.getMgrByKind(0)->birth();
      near->setAlive(true);
      // The pellet lies at the item's own z, so their distance is just the 50 along x. Less its
      // radius of 20 that is 30, well within the lifting range of 60.
      near->setPosition(Vector3f(k.x + 50.0f, 0.0f, 30.0f), false);
      near->mBoundingRadius = 20.0f;
      // On the disc: a scene under way makes the request wait in the
      // queue, where its arguments can be read.
      Game::movieList = onDisc ? &list : nullptr;
      movies_->mFlags = onDisc ? Game::MoviePlayer::kActive : 0;
      Game::BaseItem* item = k.x == 0.0f ? static_cast<Game::BaseItem*>(hole(HO::FSM::kClose, Vector3f(k.x, 0.0f, 30.0f)))
                                         : geyser(BF::FSM::kClose, Vector3f(k.x, 0.0f, 30.0f));
      // The state is read through the concrete item type, so the lambda casts by the same x that
      // chose the kind. It captures by reference and is used within this pass alone.
      auto stateOf = [&] {
        return k.x == 0.0f ? static_cast<HO::Item*>(item)->getStateID() : static_cast<BF::Item*>(item)->getStateID();
      };
      Game::InteractGotKey key(nullptr);
      EXPECT_TRUE(item->stimulate(key));
      EXPECT_EQ(movies_->mTargetCreature, item);
      if (onDisc) {
        // The request waiting in the queue is its first child. It is checked for null first,
        // because the lines after it read its arguments.
        auto* queued = static_cast<Game::MovieContext*>(movies_->mQueue.getChild());
        ASSERT_NE(queued, nullptr);
        EXPECT_STREQ(queued->mArg.mFolder, k.scene);
        EXPECT_EQ(queued->mArg.mLoadDoneCallback, &section->mMovieStartDelegate);
        EXPECT_EQ(queued->mArg.mDoneCallback, &section->mMovieDoneDelegate);
        EXPECT_TRUE(state.ends.empty());
        EXPECT_EQ(stateOf(), k.closeState) << "until the scene's command";
        EXPECT_FALSE(item->isAlive());
        EXPECT_FLOAT_EQ(near->mPosition.y, 0.0f);
        EXPECT_TRUE(Game::itemSystemSeLog().empty());
        // The waiting request is dropped and the active flag cleared, so that the pass with the
        // missing scene starts with an idle player.
        movies_->clearQueue();
        movies_->mFlags = 0;
      } else {
        EXPECT_EQ(state.ends, (std::vector<std::string>{k.scene}));
        EXPECT_EQ(stateOf(), k.openState);
        EXPECT_TRUE(item->isAlive());
        EXPECT_FLOAT_EQ(near->mPosition.y, 120.0f) << "lifted as by the scene's command";
        EXPECT_EQ(Game::itemSystemSeLog(), std::vector<std::uint32_t>{0x181c});
        EXPECT_EQ(Game::itemEffectLog(), k.effects);
      }
      // Both passes lay their pellet at the same place, so this one is removed before the next is
      // born there.
      near->kill(nullptr);
    }
    Game::movieList = nullptr;
    // The config is unlinked while the list is still in scope and only then deleted, so the list
    // is not left holding a freed node.
    appear->remove();
    delete appear;
  }
  Game::pelletMgr = nullptr;
  Game::gameSystem->mSection = previous;
  section->mCurrentState = nullptr;
  // The section was built with this heap, so it is deleted while the heap still exists, and the
  // heap is destroyed after it.
  delete section;
  heap->destroy();
}

// A pellet named "key" taken in by a nest in a challenge tells every
// geyser, then every hole: each closed one plays its appear scene. Outside
// the challenges the key is a pellet like any other.
TEST_F(WaysOutTest, AKeyTakenInByANestInAChallengeReachesTheGeysersThenTheHoles) {
  // The nest is not handed the two managers; it finds them through these globals. They are cleared
  // at the end because TearDown deletes the managers.
  HO::mgr = holes_;
  BF::mgr = geysers_;
  Game::ItemOnyon::Mgr nests;
  Game::Onyon* red = nests.birth(Game::Onyon::kOnyon, Game::Onyon::kRed);
  ASSERT_NE(red, nullptr);
  Game::PelletConfig config;
  static const char kName[] = "key";
  // sizeof counts the terminator, so 4 bytes are taken and copied for "key" and the config's name
  // is a complete string.
  config.mParms.mName.mData = static_cast<char*>(QKRHeap::alloc(sizeof kName, 4, nullptr));
  std::memcpy(config.mParms.mName.mData, kName, sizeof kName);
  Game::Pellet key;
  key.mListKind = 3;
  key.mConfig = &config;
  // The hole is born before the geyser, yet the expected lists name the geyser's scene first. The
  // order therefore comes from the nest telling the geysers before the holes, not from the order
  // of birth.
  HO::Item* h = hole(HO::FSM::kClose, Vector3f(0.0f, 0.0f, 0.0f));
  BF::Item* g = geyser(BF::FSM::kClose, Vector3f(500.0f, 0.0f, 0.0f));
  Game::gameSystem->setFlag(Game::GameSystem::kPlayActive);
  const struct {
    Game::GameMode mode;
    std::vector<std::string> scenes;
  } modes[] = {{Game::kModeStory, {}},
               {Game::kModeVersus, {}},
               {Game::kModeChallenge1P, {"g30_appear_fountain", "g2F_appear_hole"}},
               {Game::kModeChallenge2P, {"g30_appear_fountain", "g2F_appear_hole"}}};
  for (const auto& m : modes) {
    Game::cutSceneRequests().clear();
    Game::gameSystem->mMode = m.mode;
    // Closed again (a disc without the scenes opened them).
    HO::InitArg closedHole(HO::FSM::kClose);
    h->init(&closedHole);
    BF::InitArg closedGeyser(BF::FSM::kClose);
    g->init(&closedGeyser);
    Game::InteractSuckDone done(&key);
    // The nest accepts the pellet in all four modes. Just the list of requested scenes tells the
    // challenge modes from the others.
    EXPECT_TRUE(red->stimulate(done)) << m.mode;
    EXPECT_EQ(Game::cutSceneRequests(), m.scenes) << m.mode;
  }
  Game::gameSystem->mMode = Game::kModeStory;
  HO::mgr = nullptr;
  BF::mgr = nullptr;
}

TEST_F(WaysOutTest, TheKeysCommandLiftsThePelletsNearTheHoleOrGeyser) {
  Game::PelletMgr pellets;
  Game::pelletMgr = &pellets;
  pellets.setupResources();
  // Births a live pellet of radius 20 at the given x. Its z of 30 is that of the items below, so
  // distances can be read off x alone.
  auto lying = [&](float x) {
    Game::Pellet* p = pellets.getMgrByKind(0)->birth();
    p->setAlive(true);
    p->setPosition(Vector3f(x, 0.0f, 30.0f), false);
    p->mBoundingRadius = 20.0f;
    return p;
  };
  // Each kind at its own place: the pellets 50 and 90 along x from it.
  const struct {
    const char* kind;
    float x;
  } kinds[] = {{"hole", 0.0f}, {"geyser", 1000.0f}};
  for (const auto& k : kinds) {
    Game::Pellet* near = lying(k.x + 50.0f);
    Game::Pellet* far = lying(k.x + 90.0f);
    Game::BaseItem* item = k.x == 0.0f ? static_cast<Game::BaseItem*>(hole(HO::FSM::kClose, Vector3f(k.x, 0.0f, 30.0f)))
                                        : geyser(BF::FSM::kClose, Vector3f(k.x, 0.0f, 30.0f));
    // The pellet is checked after command 99 and again after 100, so the lift can be put down to
    // the second call. The later check alone would not show which command did it.
    item->cutSceneCommand(99, movies_);
    EXPECT_FLOAT_EQ(near->mPosition.y, 0.0f) << k.kind << ": only command 100";
    item->cutSceneCommand(100, movies_);
    EXPECT_FLOAT_EQ(near->mPosition.y, 120.0f) << k.kind << ": 50 - 20 is within 60";
    EXPECT_FLOAT_EQ(far->mPosition.y, 0.0f) << k.kind << ": 90 - 20 is not";
  }
  Game::pelletMgr = nullptr;
}

TEST_F(WaysOutTest, AChallengeHoleIsHiddenUntilTheKeyAndOpensAtOnceOrAfterItsRise) {
  HO::Item* closed = hole(HO::FSM::kClose);
  EXPECT_FALSE(closed->isAlive());
  EXPECT_FALSE(closed->isOpen());
  // The bits 0x34 are set by hand so that there is something to clear; without this line the check
  // after doAI could pass on a hole that does nothing.
  closed->mLod |= 0x34;
  closed->doAI();
  EXPECT_EQ(closed->mLod & 0x34, 0) << "hidden every frame";
  holes_->resolveDependencies();
  EXPECT_TRUE(Game::itemEffectLog().empty()) << "no warp zone while closed";

  // With the skipping flag set, command 100 takes the hole from closed to open within the call,
  // with no rise and no doAI in between. The flag is cleared again before the second hole, which
  // has to rise.
  movies_->mFlags |= Game::MoviePlayer::kSkipping;
  closed->cutSceneCommand(100, movies_);
  EXPECT_TRUE(closed->isOpen());
  EXPECT_TRUE(closed->isAlive());
  EXPECT_EQ(Game::itemSystemSeLog(), std::vector<std::uint32_t>{0x181c});
  EXPECT_EQ(Game::itemEffectLog(), std::vector<std::string>{"WarpZone"});

  movies_->mFlags &= ~Game::MoviePlayer::kSkipping;
  HO::Item* rising = hole(HO::FSM::kClose, Vector3f(300.0f, 0.0f, 0.0f));
  rising->cutSceneCommand(100, movies_);
  EXPECT_EQ(rising->getStateID(), HO::FSM::kAppear);
  // 36 frames of 2/60 s make 1.2 s. One frame more is allowed, because a sum of float steps may
  // fall just short of the end on the 36th.
  const int frames = framesInState(*rising);
  EXPECT_GE(frames, 36);
  EXPECT_LE(frames, 37);
  EXPECT_TRUE(rising->isOpen());
  // One entry comes from the skipped hole and one from this one. The sound count below stays at 1,
  // so a hole that rises does not add the opening sound, unlike the geyser.
  EXPECT_EQ(Game::itemEffectLog().size(), 2u) << "its warp zone once risen";
  EXPECT_EQ(Game::itemSystemSeLog().size(), 1u);
}

TEST_F(WaysOutTest, AHoleNeverShowsTheFlagJointOfTheEntrancesModel) {
  // The holes share their model data: each hides the flag as it enters.
  for (int state : {HO::FSM::kNormal, HO::FSM::kClose}) {
    HO::Item* h = hole(state);
    ASSERT_NE(h->mModel, nullptr);
    if (state == HO::FSM::kNormal) {
      EXPECT_FALSE(item_test::jointHidden(*h->mModel, "flag")) << "shown as loaded";
    }
    h->onEntryModel();
    EXPECT_TRUE(item_test::jointHidden(*h->mModel, "flag")) << state;
    EXPECT_FALSE(item_test::jointHidden(*h->mModel, "root")) << state;
  }
}

TEST_F(WaysOutTest, AHoleUnderABarrelIsBlockedUntilTheBarrelBreaks) {
  Game::ItemBarrel::Item* barrel = barrels_->birth();
  barrel->init(nullptr);
  // 39 from the hole at the origin is just inside the blocking distance of 40. The free hole at x
  // = 300 is 261 away from the barrel.
  barrel->setPosition(Vector3f(39.0f, 0.0f, 0.0f), false);
  HO::Item* under = hole();
  HO::Item* free = hole(-1, Vector3f(300.0f, 0.0f, 0.0f));
  holes_->resolveDependencies();
  EXPECT_EQ(under->mBlockingBarrel, barrel);
  EXPECT_EQ(free->mBlockingBarrel, nullptr) << "beyond 40";
  EXPECT_EQ(Game::itemEffectLog(), std::vector<std::string>{"WarpZone"}) << "only the free hole's";
  under->doAI();
  EXPECT_EQ(under->mBlockingBarrel, barrel);
  // A blow of 500 breaks the barrel at once. The hole is not told of it: its own next doAI finds
  // the barrel broken, drops the pointer and starts the warp zone, which is why that effect
  // follows TBarrelDead in the log.
  Game::InteractAttack blow(nullptr, 500.0f, nullptr);
  barrel->interactAttack(blow);
  under->doAI();
  EXPECT_EQ(under->mBlockingBarrel, nullptr) << "forgotten in the frame the barrel broke";
  EXPECT_EQ(Game::itemEffectLog(), (std::vector<std::string>{"WarpZone", "TBarrelDead", "WarpZone"}))
      << "its own warp zone";
}

}  // namespace

namespace {

TEST_F(WaysOutTest, AStoryGeyserEruptsAsSoonAsTheFloorIsBuilt) {
  Game::gameSystem->mMode = Game::kModeStory;
  // Set before the geyser is born and resolved, since the eruption is expected during
  // resolveDependencies itself, without a single doAI.
  Game::gameSystem->setFlag(Game::GameSystem::kFloorReady);
  BF::Item* g = geyser();
  ASSERT_EQ(g->getStateID(), BF::FSM::kWait);
  EXPECT_TRUE(g->isAlive());
  EXPECT_FALSE(g->isOpen());
  EXPECT_FALSE(g->isPushable()) << "nothing pushes a geyser away";
  geysers_->resolveDependencies();
  EXPECT_EQ(g->getStateID(), BF::FSM::kOut);
  EXPECT_FALSE(g->isAlive());
  EXPECT_TRUE(g->isOpen()) << "a captain may ride it";
  EXPECT_FLOAT_EQ(g->mLife, 0.0f);
  EXPECT_EQ(Game::itemEffectLog(), std::vector<std::string>{"TGeyserAct"});
  EXPECT_EQ(Game::itemSystemSeLog(), std::vector<std::uint32_t>{0x181c});

  // Elsewhere than story play the floor's set-up leaves it waiting.
  Game::gameSystem->mMode = Game::kModeChallenge1P;
  BF::Item* waiting = geyser(-1, Vector3f(500.0f, 0.0f, 0.0f));
  // The new geyser is resolved on its own. Going through the manager would resolve the one that
  // has already erupted a second time.
  waiting->resolveDependency();
  EXPECT_EQ(waiting->getStateID(), BF::FSM::kWait);
}

TEST_F(WaysOutTest, AChallengeGeyserOpensAtOnceWhenTheSceneIsSkippedElseRisesAndIsThenBeatenDown) {
  Game::gameSystem->mMode = Game::kModeChallenge1P;
  BF::Item* skipped = geyser(BF::FSM::kClose);
  EXPECT_FALSE(skipped->isAlive());
  // mSinkDepth runs from 45, fully sunk, to 0, fully up. Skipping the scene jumps to 0, while the
  // rise below passes through values in between.
  EXPECT_FLOAT_EQ(skipped->mSinkDepth, 45.0f);
  skipped->mLod |= 0x34;
  skipped->doAI();
  EXPECT_EQ(skipped->mLod & 0x34, 0) << "hidden every frame";
  movies_->mFlags |= Game::MoviePlayer::kSkipping;
  skipped->cutSceneCommand(100, movies_);
  EXPECT_EQ(skipped->getStateID(), BF::FSM::kWait) << "no rise";
  EXPECT_TRUE(skipped->isAlive()) << "plant creatures work only on a live geyser";
  EXPECT_FLOAT_EQ(skipped->mSinkDepth, 0.0f);
  EXPECT_EQ(Game::itemSystemSeLog(), std::vector<std::uint32_t>{0x181c});

  movies_->mFlags &= ~Game::MoviePlayer::kSkipping;
  BF::Item* rising = geyser(BF::FSM::kClose, Vector3f(300.0f, 0.0f, 0.0f));
  rising->cutSceneCommand(100, movies_);
  EXPECT_EQ(rising->getStateID(), BF::FSM::kAppear);
  EXPECT_TRUE(rising->isAlive());
  // This frame is run by hand to see the geyser part way up. It is one of the 36 frames of the
  // rise, so framesInState has 35 left to count, or 36 with the rounding of the summed steps.
  rising->doAI();
  EXPECT_GT(rising->mSinkDepth, 0.0f);
  EXPECT_LT(rising->mSinkDepth, 45.0f);
  const int frames = framesInState(*rising);
  EXPECT_GE(frames, 35) << "1.2 s of 2/60 s frames";
  EXPECT_LE(frames, 36);
  EXPECT_EQ(rising->getStateID(), BF::FSM::kWait);
  EXPECT_FLOAT_EQ(rising->mSinkDepth, 0.0f);
  EXPECT_EQ(Game::itemSystemSeLog().size(), 2u) << "the sound once risen";

  // Plant creatures work on it from 50 away; its life (1000) runs out.
  world_test::TestCreature tuff;
  tuff.mObjectTypeID = 0;
  // The sphere's centre is 80 away and the geyser's working radius is 50, which leaves 30. The
  // sphere's own radius of 5 is not taken off.
  EXPECT_FLOAT_EQ(rising->getWorkDistance(sphere(Vector3f(300.0f, 0.0f, 80.0f), 5.0f)), 30.0f);
  Vector3f towards;
  EXPECT_TRUE(rising->getVectorField(sphere(Vector3f(300.0f, 0.0f, 80.0f), 5.0f), towards));
  EXPECT_EQ(towards, Vector3f(0.0f, 0.0f, -1.0f));
  // With the sphere on the geyser's centre there is no direction to normalise. The call still
  // returns true, with a zero vector, so a caller cannot count on unit length.
  EXPECT_TRUE(rising->getVectorField(sphere(rising->mPosition, 5.0f), towards));
  EXPECT_EQ(towards, Vector3f(0.0f, 0.0f, 0.0f)) << "at its centre";
  // 999 of the 1000 life points go, so 1 is left and the geyser still waits. The hit of 5 further
  // down takes it past zero and starts the eruption.
  EXPECT_TRUE(hit(*rising, 999.0f, &tuff));
  EXPECT_EQ(rising->getStateID(), BF::FSM::kWait);
  EXPECT_FLOAT_EQ(rising->mAnimSpeed, 30.0f) << "the hit shakes it";
  rising->onKeyEvent(item_test::key());
  EXPECT_FLOAT_EQ(rising->mAnimSpeed, 0.0f) << "the shake stops at its key";
  hit(*rising, 5.0f, &tuff);
  EXPECT_EQ(rising->getStateID(), BF::FSM::kOut);
  EXPECT_FALSE(rising->isAlive());
  EXPECT_TRUE(rising->isOpen());
  EXPECT_EQ(Game::itemEffectLog().back(), "TGeyserAct");
}

TEST_F(WaysOutTest, AGeyserWithoutItsAnimationListStopsTheGame) {
  // The list is kept so that the manager can be given it back before TearDown. The fixture's panic
  // capture lets the test run on after the report and look at the state the geyser was left in.
  SysShape::AnimMgr* list = geysers_->mAnimMgr;
  geysers_->mAnimMgr = nullptr;
  BF::Item* g = geyser();
  EXPECT_EQ(panics_.only(), "animMgr null @ big fountain\n");
  EXPECT_EQ(g->getStateID(), BF::FSM::kWait) << "a safe state after the report";
  geysers_->mAnimMgr = list;
}

}  // namespace

// The captain and its manager: births, the dead list, damage, the nearby
// holes, caves, geysers and nests, cut-scene commands, the position
// history and the manager's parameters and queries.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/BaseItem.h"
#include "Game/CameraMgr.h"
#include "Game/CollPart.h"
#include "Game/RumbleMgr.h"
#include "Game/TimeMgr.h"
#include "plugProjectArvellU/ItemModels.h"
#include "plugProjectArvellU/NaviFixture.h"
#include "Quarto/Q3D/Q3DMaterial.h"
#include "Quarto/Q3D/Q3DMaterialTable.h"
#include "Quarto/Q3D/Q3DTevBlock.h"
#include "Quarto/Q3D/Q3DModel.h"
#include "Quarto/Q3D/Q3DModelData.h"
#include "Quarto/QUtility/QUTNameTab.h"
#include "TSSystem/UserCommand.h"
#include "efx/efxTuffSets.h"
#include "qstl/game/navi_rules.h"
#include "support/game_boot_files.h"
#include "sysCommonU/Stream.h"
#include "sysVTU/ShapeAnimation.h"
#include "sysVTU/ShapeModel.h"
#include "sysVTU/Graphics.h"
#include "sysVTU/Viewport.h"
#include "sysVTU/System.h"
#include "sysCommonU/Camera.h"

namespace {

using common_test::PanicCapture;
using navi_test::NaviWorldTest;

class NaviTest : public NaviWorldTest {
 protected:
  // Inserts the boot disc with the cursor folder and loads the captains'
  // resources and second model from it.
  void loadFromCursorDisc() {
    kit().insertDisc(test_support::game_boot_files_with(test_support::cursor_files()));
    navis_->loadResources();
    navis_->loadSecondModel();
  }
};

// Stands the fake tuff's animation manager aside while a test loads the
// captains' resources (which make one only where there is none), and at
// the test's end deletes the one it made and puts the earlier one back.
class TuffAnimsAside {
 public:
  TuffAnimsAside() { Game::FakeTuff::sAnimMgr = nullptr; }
  ~TuffAnimsAside() {
    delete Game::FakeTuff::sAnimMgr;
    Game::FakeTuff::sAnimMgr = previous_;
  }
  TuffAnimsAside(const TuffAnimsAside&) = delete;
  TuffAnimsAside& operator=(const TuffAnimsAside&) = delete;

 private:
  SysShape::AnimMgr* previous_ = Game::FakeTuff::sAnimMgr;
};

TEST_F(NaviTest, BirthsTakeTheUsedCountAsIndexAndCaptainsOfTheDeadListAreBornDead) {
  navis_->informDeath(1);
  Game::Navi* first = navis_->birth();
  Game::Navi* second = navis_->birth();
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(navis_->birth(), nullptr) << "two captains";
  EXPECT_EQ(first->mNaviIndex, 0);
  EXPECT_EQ(second->mNaviIndex, 1);
  first->init(nullptr);
  EXPECT_FALSE(second->isAlive()) << "marked dead at birth";
  second->init(nullptr);
  EXPECT_TRUE(first->isAlive());
  EXPECT_FALSE(second->isAlive()) << "and still dead after its init";
  // Scale, life and the Walk state by kind.
  EXPECT_FLOAT_EQ(first->mScale.x, 1.3f);
  EXPECT_FLOAT_EQ(second->mScale.y, 1.5f);
  EXPECT_FLOAT_EQ(first->mLife, 100.0f);
  EXPECT_EQ(first->getStateID(), Game::NSID_Walk);
  EXPECT_STREQ(first->getCreatureName(), "vesk");
  EXPECT_EQ(second->getCreatureID(), 1);
}

// The music's whistle follows one captain of each kind: with four
// captains, captains 2 and 3 (kinds 0 and 1) take their kind's reference
// at birth and hand it back to captains 0 and 1.
TEST_F(NaviTest, WithFourCaptainsTheSoundLayerKeepsFollowingTheFirstTwo) {
  qstl::navi::GameQuery query;
  query.navi_manager_count = [] { return 4; };
  qstl::navi::set_game_query(query);
  struct QueryReset {
    ~QueryReset() { qstl::navi::set_game_query(qstl::navi::GameQuery{}); }
  } reset;
  delete navis_;
  navis_ = new Game::NaviMgr(4);
  Game::Navi* born[4] = {};
  for (Game::Navi*& navi : born) {
    navi = navis_->birth();
    ASSERT_NE(navi, nullptr);
    ASSERT_NE(navi->mSoundObj, nullptr);
  }
  for (int kind = 0; kind < 2; ++kind) {
    SCOPED_TRACE(kind);
    EXPECT_EQ(born[kind + 2]->mSoundObj->mKind, kind) << "captain 2 sounds as captain 0, 3 as 1";
    EXPECT_EQ(TSGame::Rappa::sCaptains[kind], born[kind]->mSoundObj->mLipSync);
    EXPECT_EQ(born[kind]->mSoundObj->mLipSync->mSeId, kind == 0 ? 13 : 14);
  }
}

// Captains 2 and 3 are the first and second captain again: their effects
// take their kind's cursor and light, and their voices (the greeting of a
// following captain and of one lying down here) are their kind's, the
// president's for kind 1 when he plays the second captain.
TEST_F(NaviTest, WithFourCaptainsTheFurtherOnesLookAndSpeakLikeTheCaptainOfTheirKind) {
  qstl::navi::GameQuery query;
  query.navi_manager_count = [] { return 4; };
  qstl::navi::set_game_query(query);
  struct QueryReset {
    ~QueryReset() { qstl::navi::set_game_query(qstl::navi::GameQuery{}); }
  } reset;
  for (const bool president : {false, true}) {
    SCOPED_TRACE(president ? "president" : "second captain");
    Game::playData->mByte87 = president ? 1 : 0;
    delete navis_;
    navis_ = new Game::NaviMgr(4);
    Game::Navi* born[4] = {};
    for (Game::Navi*& navi : born) {
      navi = navis_->birth();
      ASSERT_NE(navi, nullptr);
      navi->init(nullptr);
    }
    for (int i = 0; i < 4; ++i) {
      SCOPED_TRACE(i);
      const int kind = i & 1;
      ASSERT_NE(born[i]->mEffects, nullptr);
      EXPECT_EQ(born[i]->mEffects->mCursor.mType, 0) << "the cursor of captains 0 and 1";
      EXPECT_EQ(born[i]->mEffects->mLight.mLightType, kind);
      EXPECT_EQ(born[i]->mSoundObj->getVoiceKind(), kind == 0 ? 0 : president ? 2 : 1);
      born[i]->mSoundObj->clearLog();
      Game::NaviFlagArg greeting(true);
      born[i]->transit(Game::NSID_Follow, &greeting);
      const int greets = kind == 0 ? 2197 : president ? 2204 : 2198;
      EXPECT_EQ(born[i]->mSoundObj->countOf(greets), 1);
      // Lying down as a pellet.
      born[i]->transit(Game::NSID_Pellet, nullptr);
      const int lies = kind == 0 ? 2199 : president ? 2205 : 2200;
      EXPECT_EQ(born[i]->mSoundObj->countOf(lies), 1);
    }
  }
}

TEST_F(NaviTest, ACollisionDescriptionWithoutARootStopsTheBirth) {
  PanicCapture panics;
  // The archive was there and its text gave no tree.
  navis_->mCollRequired = 1;
  Game::Navi* navi = navis_->birth();
  navi->init(nullptr);
  EXPECT_EQ(PanicCapture::only(), "ザンーー（・д・）−−ネン\n");
}

// The hits of the damage routine: the state it was in, equipment 5, the
// life before, the amount; the life and state after and whether it showed.
TEST_F(NaviTest, TakeDamageFollowsTheStateTheShieldAndTheLifeOfOne) {
  const struct {
    int state;
    bool shield;
    float life;
    float amount;
    float lifeAfter;
    int stateAfter;
    bool shown;
    std::uint8_t invincibleTicks = 0;
  } table[] = {
      {Game::NSID_Walk, false, 100.0f, 10.0f, 90.0f, Game::NSID_Damaged, true},
      {Game::NSID_Walk, true, 100.0f, 10.0f, 95.0f, Game::NSID_Damaged, true},
      {Game::NSID_Damaged, false, 100.0f, 10.0f, 100.0f, Game::NSID_Damaged, false},
      {Game::NSID_Walk, false, 11.0f, 10.0f, 1.0f, Game::NSID_Damaged, true},
      {Game::NSID_Walk, false, 10.999f, 10.0f, 0.999f, Game::NSID_Dead, true},
      {Game::NSID_Walk, false, 100.0f, 10.0f, 100.0f, Game::NSID_Walk, false, 1},  // a tick of invincibility left
  };
  both();
  Game::Navi* captain = navi(0);
  for (const auto& row : table) {
    captain->setAlive(true);
    Game::NaviDamageArg hurt(0.0f);
    captain->transit(row.state, &hurt);
    captain->mInvincibleTicks = row.invincibleTicks;
    captain->mLife = row.life;
    navi_test::equip(row.shield ? 5 : -1);
    const int hits = captain->mDamageBursts;
    const int sounds = captain->mSoundObj->countOf(2063);
    captain->takeDamage(row.amount);
    EXPECT_NEAR(captain->mLife, row.lifeAfter, 1e-4f) << row.life << " " << row.shield;
    EXPECT_EQ(captain->getStateID(), row.stateAfter) << row.life << " " << int{row.invincibleTicks};
    EXPECT_EQ(captain->mDamageBursts - hits, row.shown ? 1 : 0) << row.life;
    EXPECT_EQ(captain->mSoundObj->countOf(2063) - sounds, row.shown ? 1 : 0) << row.life;
  }
  // The life loss without the Damaged state still applies in Damaged, and
  // not while the play flag is clear.
  captain->setAlive(true);
  Game::NaviDamageArg hurt(0.0f);
  captain->transit(Game::NSID_Damaged, &hurt);
  captain->mInvincibleTicks = 1;
  captain->mLife = 50.0f;
  captain->loseLife(20.0f, false);
  EXPECT_FLOAT_EQ(captain->mLife, 50.0f) << "a tick of invincibility left";
  captain->mInvincibleTicks = 0;
  captain->loseLife(20.0f, false);
  EXPECT_FLOAT_EQ(captain->mLife, 30.0f);
  EXPECT_EQ(captain->getStateID(), Game::NSID_Damaged);
  Game::gameSystem->resetFlag(Game::GameSystem::kPlayActive);
  captain->loseLife(20.0f, true);
  EXPECT_FLOAT_EQ(captain->mLife, 30.0f);
  captain->takeDamage(20.0f);
  EXPECT_FLOAT_EQ(captain->mLife, 30.0f) << "invincible without the play flag";
}

// A hit shakes the hurt captain's own camera (vibration 29, the azimuth
// channel) and rumbles his own pad (rumble 1); the other captain's camera
// and pad keep still.
TEST_F(NaviTest, AHitShakesAndRumblesOnlyTheHurtCaptainsCameraAndPad) {
  auto bytes = [](const std::string& text) { return std::vector<std::uint8_t>(text.begin(), text.end()); };
  kit().insertDisc({{"/user/Eskelin/Camera/groundCameraParms.txt", bytes("{_eof}\r\n{_eof}\r\n{_eof}\r\n")},
                    {"/user/Eskelin/Rumble/rumbleParms.txt", bytes("{_eof}\r\n")},
                    {"/user/Eskelin/Rumble/rumbleData.txt", bytes("2\r\n0\r\n2 0.0 0.5 1.0 0.0\r\n")}});
  both(true);
  Game::PlayCamera* cameras[2] = {};
  Viewport* viewports[2] = {};
  for (int i = 0; i < 2; ++i) {
    cameras[i] = new Game::PlayCamera(navi(i));
    viewports[i] = new Viewport();
    viewports[i]->setCamera(cameras[i]);
  }
  auto* shaker = new Game::CameraMgr();
  shaker->init();
  for (int i = 0; i < 2; ++i) shaker->setViewport(viewports[i], i);
  shaker->initCameras(Game::CameraMgr::kModeFirst);
  Game::cameraMgr = shaker;
  auto* rumble = new Game::RumbleMgr();
  rumble->init();
  rumble->reset();
  Game::rumbleMgr = rumble;

  for (int hurt = 0; hurt < 2; ++hurt) {
    SCOPED_TRACE(hurt);
    for (Game::PlayCamera* camera : cameras) {
      for (Game::CameraVibration& channel : camera->mVibrations) channel.mActive = 0;
    }
    rumble->stopAllRumble(Game::RumbleMgr::kSelectBoth);
    Game::Navi* captain = navi(hurt);
    captain->mInvincibleTicks = 0;
    captain->mLife = 100.0f;
    captain->takeDamage(10.0f);
    ASSERT_EQ(captain->getStateID(), Game::NSID_Damaged);
    for (int i = 0; i < 2; ++i) {
      EXPECT_EQ(cameras[i]->mVibrations[0].mActive, i == hurt ? 1 : 0) << "camera " << i;
      EXPECT_EQ(cameras[i]->mVibrations[1].mActive, 0) << "camera " << i;
      auto* running = static_cast<Game::RumbleNode*>(rumble->mChannels[i]->mRunning.getChild());
      if (i == hurt) {
        ASSERT_NE(running, nullptr) << "pad " << i;
        EXPECT_EQ(running->mNumber, 1);
      } else {
        EXPECT_EQ(running, nullptr) << "pad " << i;
      }
    }
  }
  Game::rumbleMgr = nullptr;
  delete rumble;
  Game::cameraMgr = nullptr;
  delete shaker;
  for (int i = 0; i < 2; ++i) {
    delete viewports[i];
    delete cameras[i];
  }
}

// Hole, cave and geyser requests record what they were given.
struct RequestLog {
  static RequestLog& get() {
    static RequestLog log;
    return log;
  }
  int holes = 0;
  int caves = 0;
  int geysers = 0;
  Game::BaseItem* geyser = nullptr;
  int caveNavi = -1;
};

class NearbyTest : public NaviWorldTest {
 protected:
  void SetUp() override {
    NaviWorldTest::SetUp();
    RequestLog::get() = RequestLog();
    Game::NaviRequests& requests = Game::NaviRequests::get();
    requests.hole = [](Game::BaseItem*, Controller*) { ++RequestLog::get().holes; };
    requests.cave = [](Game::BaseItem*, int navi) {
      ++RequestLog::get().caves;
      RequestLog::get().caveNavi = navi;
    };
    requests.geyser = [](Game::BaseItem* geyser, Controller*) {
      ++RequestLog::get().geysers;
      RequestLog::get().geyser = geyser;
    };
    Game::ItemHole::mgr = new Game::ItemHole::Mgr();
    Game::ItemCave::mgr = new Game::ItemCave::Mgr();
    Game::ItemBigFountain::mgr = new Game::ItemBigFountain::Mgr();
    Game::ItemBigFountain::mgr->mAnimMgr = item_test::stubAnimMgr(2);
    Game::ItemOnyon::mgr = new Game::ItemOnyon::Mgr();
    both();
  }
  void TearDown() override {
    delete Game::ItemHole::mgr;
    Game::ItemHole::mgr = nullptr;
    delete Game::ItemCave::mgr;
    Game::ItemCave::mgr = nullptr;
    delete Game::ItemBigFountain::mgr;
    Game::ItemBigFountain::mgr = nullptr;
    delete Game::ItemOnyon::mgr;
    Game::ItemOnyon::mgr = nullptr;
    NaviWorldTest::TearDown();
  }
  template <typename T>
  static T* place(T* item, const Vector3f& at) {
    item->init(nullptr);
    item->setPosition(at, false);
    return item;
  }
};

TEST_F(NearbyTest, OneAPressUsesTheHoleBeforeTheCaveAndOnlyInWalk) {
  place(Game::ItemHole::mgr->birth(), Vector3f(50.0f, 0.0f, 0.0f));
  place(Game::ItemCave::mgr->birth(), Vector3f(0.0f, 0.0f, 50.0f));
  press(0, Game::Navi::kButtonA, Game::Navi::kButtonA);
  tick(0);
  EXPECT_EQ(RequestLog::get().holes, 1);
  EXPECT_EQ(RequestLog::get().caves, 0);
  EXPECT_EQ(navi(0)->getStateID(), Game::NSID_Walk) << "the request ends the tick";

  // Out of the hole's reach (60) the cave (80) answers, with the index.
  navi(0)->setPosition(Vector3f(-20.0f, 0.0f, 30.0f), false);
  tick(0);
  EXPECT_EQ(RequestLog::get().holes, 1);
  EXPECT_EQ(RequestLog::get().caves, 1);
  EXPECT_EQ(RequestLog::get().caveNavi, 0);

  // Outside Walk nothing is searched.
  navi(0)->setPosition(Vector3f(0.0f, 0.0f, 0.0f), false);
  navi(0)->transit(Game::NSID_ThrowWait, nullptr);
  tick(0);
  EXPECT_EQ(RequestLog::get().holes, 1);
  EXPECT_EQ(RequestLog::get().caves, 1);
}

TEST_F(NearbyTest, TheHoleAnswersBelowSixtyAndTheCaveAndTheEruptingGeyserBelowEighty) {
  namespace BF = Game::ItemBigFountain;
  place(Game::ItemHole::mgr->birth(), Vector3f(1000.0f, 0.0f, 0.0f));
  place(Game::ItemCave::mgr->birth(), Vector3f(-1000.0f, 0.0f, 0.0f));
  BF::Item* geyser = place(BF::mgr->birth(), Vector3f(0.0f, 0.0f, 1000.0f));
  geyser->machine()->transit(geyser, BF::FSM::kOut, nullptr);
  geyser->setAlive(false);
  struct Case {
    const char* what;
    Vector3f at;
    int holes, caves, geysers;
  };
  const Case cases[] = {
      {"the hole 59 away", Vector3f(1059.0f, 0.0f, 0.0f), 1, 0, 0},
      {"the hole 60 away", Vector3f(1000.0f, 0.0f, 60.0f), 0, 0, 0},
      {"the cave 79 away", Vector3f(-1079.0f, 0.0f, 0.0f), 0, 1, 0},
      {"the cave 80 away", Vector3f(-1000.0f, 0.0f, -80.0f), 0, 0, 0},
      {"the geyser 79 away", Vector3f(0.0f, 0.0f, 1079.0f), 0, 0, 1},
      {"the geyser 80 away", Vector3f(80.0f, 0.0f, 1000.0f), 0, 0, 0},
  };
  for (const Case& c : cases) {
    RequestLog::get() = RequestLog();
    navi(0)->transit(Game::NSID_Walk, nullptr);
    navi(0)->setPosition(c.at, false);
    press(0, Game::Navi::kButtonA, Game::Navi::kButtonA);
    tick(0);
    EXPECT_EQ(RequestLog::get().holes, c.holes) << c.what;
    EXPECT_EQ(RequestLog::get().caves, c.caves) << c.what;
    EXPECT_EQ(RequestLog::get().geysers, c.geysers) << c.what;
  }
}

TEST_F(NearbyTest, AGeyserIsRiddenOnlyWhileItEruptsAndTheFirstInTheListWins) {
  namespace BF = Game::ItemBigFountain;
  BF::Item* first = place(BF::mgr->birth(), Vector3f(0.0f, 0.0f, 70.0f));
  BF::Item* nearer = place(BF::mgr->birth(), Vector3f(0.0f, 0.0f, 10.0f));
  ASSERT_EQ(first->getStateID(), BF::FSM::kWait);
  press(0, Game::Navi::kButtonA, Game::Navi::kButtonA);
  tick(0);
  EXPECT_EQ(RequestLog::get().geysers, 0) << "a waiting geyser cannot be ridden";
  EXPECT_EQ(navi(0)->getStateID(), Game::NSID_ThrowWait) << "nothing asked: the press reaches Walk";

  navi(0)->transit(Game::NSID_Walk, nullptr);
  for (BF::Item* geyser : {first, nearer}) geyser->machine()->transit(geyser, BF::FSM::kOut, nullptr);
  first->setAlive(true);
  tick(0);
  EXPECT_EQ(RequestLog::get().geysers, 0) << "the first in the list is found and, alive, not ridden";
  first->setAlive(false);
  navi(0)->transit(Game::NSID_Walk, nullptr);
  tick(0);
  EXPECT_EQ(RequestLog::get().geysers, 1);
  EXPECT_EQ(RequestLog::get().geyser, first) << "the list's order, not the distance";
}

TEST_F(NearbyTest, TwoNestsInReachLightBothAndTheLaterOneIsFound) {
  Game::gameSystem->mTimeMgr->mDayCount = 1;
  Game::Onyon* blue = place(Game::ItemOnyon::mgr->birth(Game::Onyon::kOnyon, 0), Vector3f(10.0f, 0.0f, 0.0f));
  Game::Onyon* red = place(Game::ItemOnyon::mgr->birth(Game::Onyon::kOnyon, 1), Vector3f(-10.0f, 0.0f, 0.0f));
  Game::Onyon* far = place(Game::ItemOnyon::mgr->birth(Game::Onyon::kOnyon, 2), Vector3f(0.0f, 0.0f, 31.0f));
  far->mReachLight = 1;
  EXPECT_EQ(navi(0)->findOnyon(), red);
  EXPECT_EQ(blue->mReachLight, 1);
  EXPECT_EQ(red->mReachLight, 1);
  EXPECT_EQ(far->mReachLight, 0);
  // Day 0 and other modes find none.
  Game::gameSystem->mTimeMgr->mDayCount = 0;
  EXPECT_EQ(navi(0)->findOnyon(), nullptr);
}

TEST_F(NaviTest, CutSceneCommandsReachTheSquadTheShadowAndTheEffects) {
  both();
  Game::Navi* captain = navi(0);
  PanicCapture panics;
  Game::Navi target;
  const struct {
    int command;
    Game::Creature* target;
    const char* panic;
    int squad;
    int shadowOff;
    bool light;
  } table[] = {
      {100, nullptr, "", 100, 0, true},
      {102, nullptr, "no target!! HOLEIN\n", 100, 0, true},
      {102, &target, "", 102, 0, true},
      {103, nullptr, "no target!! FOUNTAINON\n", 102, 0, true},
      {103, &target, "", 103, 0, true},
      {104, nullptr, "", 103, 1, true},
      {105, nullptr, "", 103, 1, false},
      {106, nullptr, "", 103, 1, true},
      {107, nullptr, "", 103, 0, true},
  };
  for (const auto& row : table) {
    PanicCapture::messages().clear();
    captain->movieCommand(row.command, 0, row.target);
    EXPECT_EQ(PanicCapture::only(), row.panic) << row.command;
    EXPECT_EQ(captain->mSquadCommand, row.squad) << row.command;
    EXPECT_EQ(captain->mShadowOff, row.shadowOff) << row.command;
    EXPECT_EQ((captain->mEffects->mFlags & 0x02) != 0, row.light) << row.command;
  }
}

// Moved by a cut scene the captain keeps his near detail down to a
// screen size of 0.02 and his middle one down to 0.015; otherwise he
// takes the walking bodies' 0.01 and 0.009.
TEST_F(NaviTest, ACaptainInACutSceneChangesHisDetailAtTwoHundredthsAndFifteenThousandths) {
  both();
  Game::Navi* captain = navi(0);
  Graphics graphics;
  graphics.allocViewports(1);
  Viewport viewport;
  LookAtCamera camera;
  viewport.setCamera(&camera);
  graphics.addViewport(&viewport);
  sys->mCurrentGraphics = &graphics;
  const struct {
    float size;
    bool movie;
    int level;
  } cases[] = {{0.025f, true, 0},  {0.0175f, true, 1},  {0.0175f, false, 0},
               {0.0125f, true, 2}, {0.0125f, false, 0}, {0.0095f, false, 1}, {0.0085f, false, 2}};
  for (const auto& c : cases) {
    Sys::Sphere sphere;
    captain->getLODSphere(sphere);
    // The camera looks along +z at the captain from the distance that gives
    // the size.
    camera.mPosition = sphere.mPosition;
    camera.mTarget = sphere.mPosition + Vector3f(0.0f, 0.0f, 1.0f);
    camera.update();
    const float distance = camera.mCotHalfFieldOfView * sphere.mRadius * camera.mDepthScale / c.size;
    camera.mPosition = sphere.mPosition - Vector3f(0.0f, 0.0f, distance);
    camera.mTarget = sphere.mPosition;
    camera.update();
    captain->setMovieMotion(c.movie);
    captain->doAnimation();
    EXPECT_EQ(captain->mLod & 3, c.level) << c.size << (c.movie ? " in a cut scene" : "");
  }
  captain->setMovieMotion(false);
  sys->mCurrentGraphics = nullptr;
}

// While a cut scene hides the captains they are held still; once it shows
// them again they move on.
TEST_F(NaviTest, ACutSceneThatHidesTheCaptainsHoldsThemStill) {
  both();
  Game::Navi* captain = navi(0);
  for (const bool hidden : {true, false}) {
    Game::naviMgr->setMovieDraw(!hidden);
    const Vector3f from(30.0f, 0.0f, -40.0f);
    captain->setPosition(from, false);
    captain->mVelocity = Vector3f(60.0f, 0.0f, 0.0f);
    captain->doSimulation(sys->mDeltaTime);
    EXPECT_EQ(captain->getPosition().x == from.x, hidden) << (hidden ? "hidden" : "shown");
    EXPECT_EQ(captain->mVelocity.x == 0.0f, hidden) << (hidden ? "hidden" : "shown");
  }
  Game::naviMgr->setMovieDraw(true);
}

TEST_F(NaviTest, TheHistoryKeepsAPointEveryTenTicksAcrossTheCounterWrap) {
  both();
  Game::Navi* captain = navi(0);
  Game::gameSystem->mFrameCounter = Game::GameSystem::kFrameCounterMax - 3;
  captain->mHistory->add(Vector3f(-500.0f, 0.0f, 0.0f));
  captain->mHistory->get(0)->mFrame = Game::GameSystem::kFrameCounterMax - 3;
  const int before = captain->mHistory->getCount();
  captain->setPosition(Vector3f(100.0f, 0.0f, 0.0f), false);
  Game::gameSystem->mFrameCounter = 6;  // 9 ticks since
  captain->update();
  EXPECT_EQ(captain->mHistory->getCount(), before) << "9 ticks across the wrap are not more than 10";
  Game::gameSystem->mFrameCounter = 8;  // 11 ticks since
  captain->update();
  EXPECT_EQ(captain->mHistory->getCount(), before + 1);
}

TEST_F(NaviTest, ASecondP048GoesToTheCursorLookTimeAndTheClampStickKeepsItsDefault) {
  const char text[] =
      "{\r\n\t{s000} 4 0.5\r\n\t{_eof}\r\n}\r\n"
      "{\r\n\t{fp01} 4 7.0\r\n\t{_eof}\r\n}\r\n"
      "{\r\n\t{p048} 4 2.0\r\n\t{p048} 4 0.3\r\n\t{p004} 4 120.0\r\n\t{zzzz} 4 9\r\n\t{_eof}\r\n}\r\n";
  RamStream stream(const_cast<char*>(text), static_cast<int>(sizeof text - 1));
  stream.setTextMode();
  Game::NaviParms& parms = *navis_->mParms;
  EXPECT_FLOAT_EQ(parms.mProperty.mFriction(), 1.0f) << "the captain's own default";
  EXPECT_FLOAT_EQ(parms.mProperty.mFaceDirAdjust(), 0.5f);
  EXPECT_FLOAT_EQ(parms.mProperty.mAccel(), 0.1f);
  ASSERT_TRUE(navis_->readParms(stream));
  EXPECT_FLOAT_EQ(parms.mProperty.mFriction(), 0.5f);
  EXPECT_FLOAT_EQ(parms.mFakeTuffParms.mStepStart(), 7.0f);
  EXPECT_FLOAT_EQ(parms.mNaviParms.mCursorLookTime(), 0.3f) << "both entries go to the first";
  EXPECT_FLOAT_EQ(parms.mNaviParms.mClampStick(), 0.85f);
  EXPECT_FLOAT_EQ(parms.mNaviParms.mWalkSpeed(), 120.0f);
  EXPECT_FLOAT_EQ(parms.mNaviParms.mLife(), 100.0f);
}

TEST_F(NaviTest, AliveOrderActiveCaptainAndTheDeadList) {
  both();
  EXPECT_EQ(navis_->getActiveNavi(), navi(0));
  EXPECT_EQ(navis_->getAliveOrder(0), navi(0));
  EXPECT_EQ(navis_->getAliveOrder(1), navi(1));
  navi(0)->clearController();
  EXPECT_EQ(navis_->getActiveNavi(), nullptr) << "no captain holds a controller";
  EXPECT_EQ(navis_->getAliveOrder(0), navi(1)) << "no controller: entry 1 leads";

  Game::gameSystem->setFlag(Game::GameSystem::kPlayStarted);
  navi(1)->transit(Game::NSID_Follow, nullptr);
  navis_->informDeath(0);
  EXPECT_EQ(navi(0)->mSoundObj->mDisbandVoices, 1) << "the squad disbands and the follower stops";
  EXPECT_EQ(navi(1)->getStateID(), Game::NSID_Walk);
  EXPECT_EQ(navis_->getAliveOrder(0), navi(1));
  EXPECT_EQ(navis_->getAliveOrder(1), nullptr);
  EXPECT_EQ(navis_->getDeadOrder(0), navi(0));
  EXPECT_EQ(navis_->getDeadOrder(1), nullptr);
  // Reported again: the list does not grow and the squad is not disbanded
  // twice.
  const int voices = navi(0)->mSoundObj->mDisbandVoices;
  navis_->informDeath(0);
  EXPECT_EQ(navis_->mDeadCount, 1);
  EXPECT_EQ(navi(0)->mSoundObj->mDisbandVoices, voices);
  navis_->informDeath(1);
  EXPECT_EQ(navis_->getAliveOrder(0), nullptr) << "both dead";
  // Cleared: every index goes, so none reads as captain 0.
  navis_->clearDeadList();
  EXPECT_EQ(navis_->mDeadCount, 0);
  for (int index : navis_->mDeadIndices) EXPECT_EQ(index, -1);
  EXPECT_FALSE(navis_->isDead(0));
}

}  // namespace

namespace {

// The captain archive of the synthetic disc: the animation list with its
// motions from the models' archive, and the collision description.
TEST_F(NaviTest, TheArchiveGivesTheMotionsAndTheCollisionDescription) {
  kit().insertDisc(test_support::game_boot_files());
  const TuffAnimsAside anims;
  navis_->loadResources();
  ASSERT_NE(navis_->mCollFactory, nullptr);
  EXPECT_EQ(navis_->mCollRequired, 1);
  ASSERT_NE(Game::FakeTuff::sAnimMgr, nullptr);
  ASSERT_NE(Game::FakeTuff::sAnimMgr->getAnimInfo(30), nullptr);
  EXPECT_NE(Game::FakeTuff::sAnimMgr->getAnimInfo(30)->mAnm, nullptr);
  navis_->loadSecondModel();
  both();
  ASSERT_NE(navi(0)->mCollTree, nullptr);
  EXPECT_NE(navi(0)->mCollTree->mPart, nullptr);
  EXPECT_TRUE(navi(0)->isMotion(Game::FakeTuff::kMotionWalk));
  // Each captain has his own model, and his collision sphere sits 5 above
  // his own root joint (captain 1 stands at x 200).
  const char* const materials[2] = {"material0", "vesk3"};
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    ASSERT_NE(navi(i)->mModel, nullptr);
    const QUTNameTab* names = navi(i)->mModel->mModel->getModelData()->getMaterialTable().mMaterialName;
    ASSERT_NE(names, nullptr);
    EXPECT_STREQ(names->getName(0), materials[i]);
    navi(i)->doAnimation();
    ASSERT_NE(navi(i)->mCollTree, nullptr);
    ASSERT_NE(navi(i)->mCollTree->mPart, nullptr);
    const Vector3f centre = navi(i)->mCollTree->mPart->mCentre;
    EXPECT_FLOAT_EQ(centre.x, 200.0f * static_cast<float>(i));
    EXPECT_GT(centre.y, 0.0f);
  }
}

// The second captain's model by bit 0 of play-data byte 87: the
// president's "syatyou.bmd" with it set (whatever the byte's other bits),
// else "vesk3.bmd"; the first captain keeps "vesk1.bmd" either way.
TEST_F(NaviTest, TheSecondCaptainWearsThePresidentsModelWhenBitZeroOfByte87IsSet) {
  kit().insertDisc(test_support::game_boot_files());
  const TuffAnimsAside anims;
  navis_->loadResources();
  const struct {
    std::uint8_t byte87;
    const char* second;
  } table[] = {{0x00, "vesk3"}, {0x01, "syatyou"}, {0x02, "vesk3"}, {0xFF, "syatyou"}};
  for (const auto& row : table) {
    SCOPED_TRACE(static_cast<int>(row.byte87));
    Game::playData->mByte87 = row.byte87;
    navis_->loadSecondModel();
    navis_->killAll();
    both();
    const char* const expected[2] = {"material0", row.second};
    for (int i = 0; i < 2; ++i) {
      ASSERT_NE(navi(i)->mModel, nullptr) << i;
      const QUTNameTab* names = navi(i)->mModel->mModel->getModelData()->getMaterialTable().mMaterialName;
      ASSERT_NE(names, nullptr);
      EXPECT_STREQ(names->getName(0), expected[i]) << i;
    }
  }
}

// A disc with the cursor folder: the cursor and marker models, and each
// kind's ring and arrow animation from its own file (the fixture's files
// are 40, 41, 60 and 61 frames long), which each captain takes by kind.
TEST_F(NaviTest, TheCursorFolderGivesTheCursorModelsAndEachKindsRingAndArrow) {
  const TuffAnimsAside anims;
  loadFromCursorDisc();
  ASSERT_NE(navis_->mCursorModel, nullptr);
  ASSERT_NE(navis_->mMarkerModel, nullptr);
  const QUTNameTab* ring = navis_->mCursorModel->getMaterialTable().mMaterialName;
  const QUTNameTab* marker = navis_->mMarkerModel->getMaterialTable().mMaterialName;
  ASSERT_TRUE(ring != nullptr && marker != nullptr);
  EXPECT_STREQ(ring->getName(0), "wakka");
  EXPECT_STREQ(marker->getName(0), "marker");
  const float rings[2] = {40.0f, 41.0f};
  const float arrows[2] = {60.0f, 61.0f};
  both();
  for (int kind = 0; kind < 2; ++kind) {
    SCOPED_TRACE(kind);
    ASSERT_NE(navis_->mRingAnims[kind], nullptr);
    ASSERT_NE(navis_->mArrowAnims[kind], nullptr);
    EXPECT_FLOAT_EQ(navis_->mRingAnims[kind]->getFrameMax(), rings[kind]);
    EXPECT_FLOAT_EQ(navis_->mArrowAnims[kind]->getFrameMax(), arrows[kind]);
    EXPECT_EQ(navi(kind)->mRingAnimator.mAnimation, navis_->mRingAnims[kind]);
    EXPECT_EQ(navi(kind)->mArrowAnimator.mAnimation, navis_->mArrowAnims[kind]);
    ASSERT_NE(navi(kind)->mCursorModel, nullptr);
    ASSERT_NE(navi(kind)->mMarkerModel, nullptr);
    EXPECT_EQ(navi(kind)->mCursorModel->mModel->getModelData(), navis_->mCursorModel);
  }
}

// Each kind's ring animation plays on the ring's own material: its colour
// register 1 follows the keys (0 at frame 0, 200 from frame 10) on the
// cursor model the captain draws.
TEST_F(NaviTest, EachKindsRingAnimationColoursTheRingsMaterial) {
  const TuffAnimsAside anims;
  loadFromCursorDisc();
  both();
  ASSERT_NE(navis_->mCursorModel, nullptr);
  Q3DMaterial* ring = navis_->mCursorModel->getMaterialTable().getMaterialNodePointer(0);
  ASSERT_TRUE(ring != nullptr && ring->mTevBlock != nullptr && ring->mTevBlock->getTevColor(1) != nullptr);
  for (int kind = 0; kind < 2; ++kind) {
    SCOPED_TRACE(kind);
    Game::Navi* captain = navi(kind);
    ASSERT_TRUE(captain->mCursorModel != nullptr && captain->mCursorModel->mModel != nullptr);
    for (const auto& [frame, value] : {std::pair{10.0f, 200}, std::pair{0.0f, 0}, std::pair{20.0f, 200}}) {
      captain->mRingAnimator.setCurrFrame(frame);
      captain->mRingAnimator.animate(0.0f);
      captain->mCursorModel->mModel->calcMaterial();
      const Q3DColorS10& c = *ring->mTevBlock->getTevColor(1);
      EXPECT_EQ(c.r, value) << frame;
      EXPECT_EQ(c.g, value) << frame;
      EXPECT_EQ(c.b, value) << frame;
      EXPECT_EQ(c.a, value) << frame;
    }
  }
}

}  // namespace

// The game's effect handle and the listener choice: the random volume cut
// by the table entry's bits, pan and surround from the acos table (with a
// sound at the listener itself), the movie records' limiter, the fatal
// volume factor 0 of the deepest scene, and which captain's listener hears
// a position in split screen and during cut scenes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "Game/Navi.h"
#include "Quarto/QAI/QAIMath.h"
#include "Quarto/QAI/QAISoundInfo.h"
#include "TSM/CreaturePrm.h"
#include "TSM/ObjCalc.h"
#include "TSM/SeSound.h"
#include "plugProjectFaldrinU/SoundObjectFixture.h"

namespace {

// Packs the flags into the first four raw bytes with the most significant first, whatever the
// host's byte order, and leaves the rest of the entry zero. 0x00F0 is stored as 00 00 00 F0.
QAInter::SoundInfo infoWithFlags(std::uint32_t flags) {
  QAInter::SoundInfo info{};
  std::memset(info.mRaw, 0, sizeof info.mRaw);
  info.mRaw[0] = static_cast<std::uint8_t>(flags >> 24);
  info.mRaw[1] = static_cast<std::uint8_t>(flags >> 16);
  info.mRaw[2] = static_cast<std::uint8_t>(flags >> 8);
  info.mRaw[3] = static_cast<std::uint8_t>(flags);
  return info;
}

TEST(SoundHandle, TheVolumeCutFollowsBitsFourToSevenOfTheEntry) {
  struct Case {
    std::uint32_t flags;
    float below;     // every cut is below this
    float reaches;   // and some cut reaches at least this
  };
  // The upper limit is bits 4-7 taken as a number over 15: 0xF0 gives 15/15 = 1, 0x80 gives 8/15 =
  // 0.533. The last row's tiny bound lets a cut of exactly 0 pass the strict comparison.
  const Case cases[] = {
      {0x00F0, 1.0f, 0.99f},
      {0x0080, 8.0f / 15.0f, 0.52f},
      {0x000F, 1e-9f, 0.0f},  // bits outside 4-7: no cut
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    // Restarting the generator gives each row the same draws on every run, independent of the rows
    // before it.
    QAInter::resetRandom();
    const QAInter::SoundInfo info = infoWithFlags(c.flags);
    TSM::SeSound handle;
    float low = 1.0f, high = 0.0f;
    for (int i = 0; i < 2000; ++i) {
      // Each init draws a new cut, so one handle can be initialised again and again; 2000 draws
      // are enough to come close to the upper limit.
      handle.init(nullptr, nullptr, 0x0005, 0, 0, &info);
      low = std::fmin(low, handle.mVolumeCut);
      high = std::fmax(high, handle.mVolumeCut);
    }
    EXPECT_GE(low, 0.0f);
    EXPECT_LT(high, c.below);
    EXPECT_GE(high, c.reaches);
  }
}

TEST(SoundHandle, PanAndSurroundComeFromTheAcosTable) {
  struct Case {
    const char* what;
    float x, z, d;
    float pan, surround;
  };
  // Pan is acos(-x/d) * 0.98 / 3.1415, so x = -100 gives 0 and x = 100 gives 0.98. The table steps
  // by 0.02, so values between entries take the lower one: for x = -45 the ratio 0.45 falls on
  // index 72, acos(0.44) = 1.1152, and the pan is 0.34789.
  const Case cases[] = {
      {"straight ahead", 0.0f, -100.0f, 100.0f, 0.49f, 0.0f},
      {"fully to one side", -100.0f, 0.0f, 100.0f, 0.0f, 0.5f},
      {"fully to the other", 100.0f, 0.0f, 100.0f, 0.98f, 0.5f},
      {"behind", 0.0f, 100.0f, 100.0f, 0.49f, 1.0f},
      // Table index 72 (acos(0.44)) and 27 (acos(-0.46)): one row on each
      // rising stretch of the surround.
      {"ahead to one side", -45.0f, -45.0f, 100.0f, 0.34789f, 0.07752f},
      {"behind to the other", 45.0f, 45.0f, 100.0f, 0.63913f, 0.94324f},
      {"at the listener", 0.0f, 0.0f, 0.0f, 1.57f * 0.98f / 3.1415f, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const float pan = TSM::panOf(c.x, c.d);
    // With x and d both 0 a plain division would be 0/0, and the NaN would carry on into the pan.
    EXPECT_FALSE(std::isnan(pan));
    EXPECT_NEAR(pan, c.pan, 1e-4f);
    EXPECT_NEAR(TSM::surroundOf(c.z, c.d), c.surround, 1e-3f);
  }
  // The pan at the listener comes from 1.57 and not from the table's 1.5708; the 0.00025 between
  // the two results is more than the tolerance, so this tells them apart.
  EXPECT_NEAR(TSM::panOf(0.0f, 0.0f), 0.4898f, 1e-4f);
  // Table ends for values past -1 and 1.
  EXPECT_FLOAT_EQ(TSM::tableAcos(-1.5f), 3.141592f);
  EXPECT_FLOAT_EQ(TSM::tableAcos(1.5f), 0.0f);
  EXPECT_NEAR(TSM::tableAcos(0.0f), 1.5708f, 1e-4f);
}

TEST(SoundHandle, TheMovieLimiterShapesOnlyTheLimitedRecords) {
  // The selected record is shared state that limitMovieSample reads, so each selection must come
  // before the samples it is meant to shape.
  TSM::CreaturePrm::selectMovieAudio(0);  // "Opening1"
  EXPECT_NEAR(TSM::CreaturePrm::limitMovieSample(0.5f), 0.7613f, 1e-4f);
  EXPECT_NEAR(TSM::CreaturePrm::limitMovieSample(-0.5f), -0.7613f, 1e-4f);
  EXPECT_FLOAT_EQ(TSM::CreaturePrm::selectMovieAudio(5), 0.5f);  // "Play1"
  // This record only scales: 0.5 times its volume of 0.5 is 0.25, with none of the boost seen
  // above.
  EXPECT_FLOAT_EQ(TSM::CreaturePrm::limitMovieSample(0.5f), 0.25f);
  // Drops the selection so that later tests don't inherit it.
  TSM::CreaturePrm::clearMovieAudio();
}

// A scene whose listener volume factor is 0.
struct SilentScene : public TSM::Scene_Objects {
  using Scene_Objects::Scene_Objects;
  float getCamDistVol(std::uint32_t) override { return 0.0f; }
};

class SoundHandleScene : public sound_test::SoundObjectsQuietTest {
 protected:
  TSM::Scene_Objects* makeScene(const TSGame::SceneInfo& info) override {
    // The info arrives as a const reference, so the silent scene is given a clone.
    return silent_ ? new SilentScene(255, info.clone()) : sound_test::SoundObjectsQuietTest::makeScene(info);
  }
  bool silent_ = false;
};

class SoundHandleSilent : public SoundHandleScene {
 protected:
  void SetUp() override {
    // makeScene reads this flag while the fixture is set up, so it must be true before the base
    // SetUp runs; set later, the ordinary scene would already exist.
    silent_ = true;
    SoundHandleScene::SetUp();
  }
};

TEST_F(SoundHandleScene, APositionedSoundTakesTheCategoryCurveTheSceneFactorAndItsEcho) {
  const QAInter::SoundInfo info = infoWithFlags(0);
  TSM::SeSound handle;
  QAIListenerPosition position;
  handle.mListenerPositions = &position;
  handle.mListenerSlots = 1;
  const float place[3] = {0.0f, 0.0f, -410.0f};
  QAISoundActor actor{nullptr, place, nullptr, 0, 0};
  handle.init(nullptr, &actor, 0x0001, 0, 0, &info);
  EXPECT_NE(handle.mPosition, place) << "its own copy of the position";
  // Entered by hand to match the length of place, (0, 0, -410).
  position.distance = 410.0f;
  scene_->mCameras->update(0, 215.04f);  // the listener camera's factor 0.71
  const float curve = TSGame::SoundTable::CategoryMgr::sInstance->getCurve(0)->getVolume(410.0f, 0);
  EXPECT_NEAR(handle.calcGameVolume(0), curve * scene_->getCamDistVol(0), 1e-6f);
  EXPECT_FLOAT_EQ(handle.move(QAISe::kFx, 1).target, 0.07f);
  EXPECT_FLOAT_EQ(handle.move(QAISe::kFx, 2).target, 0.08f) << "the scene's echo";
  // The caller's own curve.
  TSGame::SoundTable::DistanceCurve own;
  own.set(1.0f, 400.0f, 0.8f, 700.0f, 0.0f);
  handle.setDistanceCurve(own);
  EXPECT_NEAR(handle.calcGameVolume(5), own.getVolume(410.0f, 0) * scene_->getCamDistVol(0), 1e-6f);
  // The position is declared after the handle and so is destroyed first; unhooking it keeps the
  // handle's destructor from seeing a dangling pointer.
  handle.mListenerPositions = nullptr;
}

TEST_F(SoundHandleSilent, AVolumeFactorOfZeroStopsWithTheSoundsId) {
  const QAInter::SoundInfo info = infoWithFlags(0);
  TSM::SeSound handle;
  handle.init(nullptr, nullptr, 0x0003, 0, 0, &info);
  handle.calcGameVolume(0);
  // The id 0x0003 given to init is printed as eight hex digits.
  EXPECT_EQ(panics_.only(), "\nSE called at invalid timming\n(00000003)\n");
}

class SoundListener : public sound_test::SoundObjectsQuietTest {
 protected:
  void SetUp() override {
    sound_test::SoundObjectsQuietTest::SetUp();
    navis_ = new Game::NaviMgr();
  }
  void TearDown() override {
    // Undoes SetUp in reverse, so the captains go before the base fixture is torn down.
    delete navis_;
    sound_test::SoundObjectsQuietTest::TearDown();
  }
  // A split-screen scene: its listener calculator is the two-player one.
  TSM::Scene_Objects* makeScene(const TSGame::SceneInfo& info) override {
    // The flag is set on a clone because the caller's info is const.
    TSGame::SceneInfo* split = info.clone();
    split->setFlag(1, TSGame::SceneInfo::kTwoPlayer);
    return new TSM::Scene_Objects(255, split);
  }
  Game::NaviMgr* navis_ = nullptr;
};

TEST_F(SoundListener, SplitScreenSoundsGoToTheNearerCaptainAndCutScenesToListenerZero) {
  // The cast also proves that the two-player flag set in makeScene selected this calculator.
  auto* split = dynamic_cast<TSM::ObjCalc_2PGame*>(TSM::ObjCalcBase::get());
  ASSERT_NE(split, nullptr);
  TSM::ObjCalc_2PGame& calc = *split;
  auto listener = [&](float x) {
    // 9 is no listener's number, so a call that left it unwritten would fail the checks.
    std::uint8_t l = 9;
    calc.calcListener(Vec{x, 0.0f, 0.0f}, &l);
    return static_cast<int>(l);
  };
  EXPECT_EQ(listener(0.0f), 0) << "no captain";
  Game::Navi* first = navis_->birth(0);
  first->mPosition = Vector3f(0.0f, 0.0f, 0.0f);
  EXPECT_EQ(listener(999.0f), 0) << "one captain, 999 units";
  // A lone first captain keeps sounds closer than 1000 units; from exactly 1000 they go to
  // listener 1.
  EXPECT_EQ(listener(1000.0f), 1) << "one captain, 1000 units";
  Game::Navi* second = navis_->birth(1);
  second->mPosition = Vector3f(200.0f, 0.0f, 0.0f);
  // The captains stand at 0 and 200, so 100 is a tie. At 99 the distances are 99 and 101, and the
  // first wins.
  EXPECT_EQ(listener(100.0f), 1) << "halfway goes to the second";
  EXPECT_EQ(listener(99.0f), 0);
  EXPECT_EQ(listener(101.0f), 1);

  sound_test::SoundCreature creature;
  // Set to 1 so that the expected answer differs from listener 0.
  creature.mNearestCamera = 1;
  TSM::CreatureObj object(&creature, 2);
  std::uint8_t l = 9;
  calc.calcListener(&object, &l);
  EXPECT_EQ(l, 1) << "the creature's own listener";

  calc.setMode(TSM::ObjCalcBase::kCutScene);
  // Without the cut-scene mode 150 would go to listener 1, being 50 units from the second captain
  // and 150 from the first.
  for (float x : {0.0f, 100.0f, 150.0f, 1000.0f, 5000.0f}) EXPECT_EQ(listener(x), 0) << x;
  // l still holds 1 from the earlier call, so reading 0 shows that this call wrote it.
  calc.calcListener(&object, &l);
  EXPECT_EQ(l, 0);
}

}  // namespace

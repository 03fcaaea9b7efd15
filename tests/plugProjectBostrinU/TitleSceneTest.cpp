// The title scene's first version: its logo tables and parameter texts as
// read from outside files, its loading from the title archives, the start
// timers and the event timeline on a fixed generator seed.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Game/ParticleMgr.h"
#include "Quarto/Q2D/Q2DTestVX.h"
#include "Quarto/Q3D/Q3DAnm.h"
#include "Quarto/Q3D/Q3DDrawBuffer.h"
#include "Quarto/Q3D/Q3DJoint.h"
#include "Quarto/Q3D/Q3DJointTree.h"
#include "Quarto/Q3D/Q3DModelData.h"
#include "Quarto/Q3D/Q3DMtxCalc.h"
#include "Quarto/Q3D/Q3DShape.h"
#include "Quarto/Q3D/Q3DModel.h"
#include "Quarto/Q3D/Q3DMtxBuffer.h"
#include "Quarto/Q3D/Q3DSys.h"
#include "Quarto/QKernel/QKRArchive.h"
#include "Quarto/QKernel/QKRExpHeap.h"
#include "bos/TCoordMgr.h"
#include "bos/TTitleMgr.h"
#include "bos/TitleParms.h"
#include "qstl/os/rng.h"
#include "support/game_boot_files.h"
#include "support/title_files.h"
#include "sysVTU/Controller.h"
#include "sysVTU/Graphics.h"
#include "sysVTU/SystemFixture.h"
#include "vesper/vi/vi.h"

namespace {

using bos::title::TCoordMgr;
using bos::title::TTitleMgr;

std::vector<std::string> gPanicFiles;
void recordPanic(const char* file, int, const char* message) {
  gPanicFiles.push_back(std::string(message) + " in " + file);
}

TEST(TitleCoordinates, CountsTruncationAndJunkKeepWhatWasRead) {
  std::string big = "150\n";
  for (int i = 0; i < 150; ++i) big += std::to_string(i) + " " + std::to_string(-i) + "\n";
  big += "2\n7 8\n9 10\n";
  const struct {
    const char* name;
    std::string text;
    std::vector<int> counts;
    float lastX;  // x of the last point of the last non-empty group
  } cases[] = {
      {"plain", "2 1 2 3 4\n1 5 6\n0\n-3\n1 11.5 12\n", {2, 1, 0, 0, 1}, 11.5f},
      {"150 keeps 100, skips 50", big, {100, 2, 0, 0, 0}, 9.0f},
      {"truncated pair", "3 1 2 3 4 5", {2, 0, 0, 0, 0}, 3.0f},
      {"junk token", "2 1 2 x 4\n5 1 1\n", {1, 0, 0, 0, 0}, 1.0f},
      {"junk count", "1 1 2\nabc 3 3\n", {1, 0, 0, 0, 0}, 1.0f},
      {"empty", "", {0, 0, 0, 0, 0}, 0.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TCoordMgr coords;
    coords.read(c.text.data(), static_cast<int>(c.text.size()));
    EXPECT_EQ(std::vector<int>(coords.mCounts, coords.mCounts + 5), c.counts);
    for (int g = 4; g >= 0; --g) {
      if (coords.mCounts[g] == 0) continue;
      EXPECT_FLOAT_EQ(coords.mPoints[g][coords.mCounts[g] - 1][0], c.lastX);
      break;
    }
  }
  // Copying writes only the points the groups hold.
  TCoordMgr coords;
  const std::string text = "1 1 2\n0\n2 5 6 7 8\n";
  coords.read(text.data(), static_cast<int>(text.size()));
  float points[500][2];
  for (auto& p : points) p[0] = p[1] = -1.0f;
  coords.copyTo(points);
  EXPECT_FLOAT_EQ(points[0][0], 1.0f);
  EXPECT_FLOAT_EQ(points[1][0], -1.0f);
  EXPECT_FLOAT_EQ(points[100][0], -1.0f);
  EXPECT_FLOAT_EQ(points[201][1], 8.0f);
  EXPECT_FLOAT_EQ(points[202][0], -1.0f);
}

TEST(TitleParameters, FileValuesAreHeldToTheirRangeAndAMissingEndStopsAtTheText) {
  const struct {
    const char* name;
    std::string text;
    float tp21, tp22, tp04;
  } cases[] = {
      {"in range", "{tp21} 4 1.5\r\n{tp22} 4 2.5\r\n{_eof}\r\n", 1.5f, 2.5f, -400.0f},
      {"above the maximum", "{tp21} 4 999\r\n{tp04} 4 -5000\r\n{_eof}\r\n", 60.0f, 3.5f, -2000.0f},
      {"below the minimum", "{tp22} 4 -1\r\n{_eof}\r\n", 2.0f, 0.0f, -400.0f},
      {"not a number", "{tp21} 4 nan\r\n{_eof}\r\n", 0.0f, 3.5f, -400.0f},
      {"no end", "{tp21} 4 4\r\n", 4.0f, 3.5f, -400.0f},
      {"unknown keys skipped", "{zz99} 4 1\r\n{tp22} 4 7\r\n{_eof}\r\n", 2.0f, 7.0f, -400.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    bos::title::TTitleParameters parms;
    Parameters* blocks[] = {&parms};
    bos::title::readParmText(c.text.data(), static_cast<int>(c.text.size()), blocks, 1);
    EXPECT_FLOAT_EQ(parms.tp21(), c.tp21);
    EXPECT_FLOAT_EQ(parms.tp22(), c.tp22);
    EXPECT_FLOAT_EQ(parms.tp04(), c.tp04);
  }
  // A light file with two blocks leaves the third at its defaults; ints and
  // bools are held to their range too.
  bos::title::TAmbParms amb;
  bos::title::TMainParms main;
  bos::title::TSpecParms spec;
  Parameters* light[] = {&amb, &main, &spec};
  const std::string text = "{tl00} 4 300\r\n{_eof}\r\n{tl53} 4 -3\r\n{tl58} 4 90\r\n{_eof}\r\n";
  bos::title::readParmText(text.data(), static_cast<int>(text.size()), light, 3);
  EXPECT_EQ(amb.tl00(), 255);
  EXPECT_FLOAT_EQ(main.tl53(), -1.0f);
  EXPECT_FLOAT_EQ(main.tl58(), 90.0f);
  EXPECT_FLOAT_EQ(spec.sp56(), 64.0f);
}

class TitleScene : public system_test::SystemTest {
 protected:
  void SetUp() override {
    SystemTest::SetUp();
    sys->mDeltaTime = 1.0f / 60.0f;
    qstl::rng::set_sim_state(12345);
    gPanicFiles.clear();
    graphics_ = new Graphics();
    sys->mCurrentGraphics = graphics_;
  }
  void TearDown() override {
    unload();
    sys->mCurrentGraphics = nullptr;
    delete graphics_;
    SystemTest::TearDown();
  }
  // A scene loaded from the test disc, with these files of the scene
  // archive replaced, these disc files left out and this file dropped from
  // the season's background archive.
  TTitleMgr* load(int season, const std::vector<std::pair<std::string, std::string>>& replace = {},
                  const std::vector<std::string>& skip = {}, const std::string& bgDrop = {}) {
    auto files = test_support::game_boot_files(skip);
    const char* seasons[4] = {"spring", "summer", "autumn", "winter"};
    for (auto& f : files) {
      if (f.first == "/user/Bostrin/title/title.szs") f.second = test_support::title_scene_archive(replace);
      if (!bgDrop.empty() && f.first == std::string("/user/Bostrin/title/bg_") + seasons[season] + ".szs") {
        f.second = test_support::title_background_archive(season, bgDrop);
      }
    }
    kit().insertDisc(files);
    // The scene lives on a heap of its own, as on the title section's.
    if (heap_ == nullptr) {
      outerHeap_ = QKRHeap::getCurrentHeap();
      heap_ = QKRExpHeap::create(0x800000, outerHeap_, false);
      QKRHeap::makeCurrent(heap_);
    }
    TTitleMgr* scene = TTitleMgr::createInstance();
    scene->setup();
    scene->mSeason = season;
    const Sys::PanicHook previous = Sys::setPanicHook(&recordPanic);
    scene->loadResource();
    scene->initUnits();
    Sys::setPanicHook(previous);
    pad_ = new Controller(0);
    scene->setController(pad_);
    return scene;
  }

  void unload() {
    TTitleMgr::deleteInstance();
    delete pad_;
    pad_ = nullptr;
    if (heap_ != nullptr) {
      // The viewport array the scene reserved lives on its heap.
      if (graphics_ != nullptr) graphics_->allocViewports(0);
      QKRHeap::makeCurrent(outerHeap_);
      heap_->destroy();
      heap_ = nullptr;
    }
  }

  Controller* pad_ = nullptr;
  QKRHeap* outerHeap_ = nullptr;
  QKRHeap* heap_ = nullptr;
  Graphics* graphics_ = nullptr;
};

TEST_F(TitleScene, NothingRunsBeforeStartAndTheTimersOpenThePromptAndTheKeys) {
  TTitleMgr* scene = load(1);
  ASSERT_TRUE(gPanicFiles.empty());
  EXPECT_TRUE(scene->isPressStartReady());
  EXPECT_TRUE(scene->isKeyAcceptReady());
  const std::uint32_t before = qstl::rng::get_sim_state();
  for (int i = 0; i < 30; ++i) scene->update();
  EXPECT_EQ(scene->mSceneState, TTitleMgr::kIdle);
  EXPECT_EQ(qstl::rng::get_sim_state(), before);

  scene->start();
  std::vector<std::string> trace;
  int lastState = scene->mSceneState;
  bool prompt = false, keys = false;
  for (int tick = 1; tick <= 1200; ++tick) {
    scene->update();
    if (!prompt && scene->isPressStartReady()) trace.push_back(std::to_string(tick) + " prompt"), prompt = true;
    if (!keys && scene->isKeyAcceptReady()) trace.push_back(std::to_string(tick) + " keys"), keys = true;
    if (scene->mSceneState != lastState) {
      trace.push_back(std::to_string(tick) + " state " + std::to_string(scene->mSceneState));
      lastState = scene->mSceneState;
    }
  }
  // 2 s, 3.5 s and the first event check at 10 s: a wind of 3 s, then the
  // next check 10 s later draws its event.
  // The wind's timer counts in the tick it starts: 179 ticks end at 777.
  // The second check at 1198 draws the third flocking state on this seed.
  EXPECT_EQ(trace, (std::vector<std::string>{"119 prompt", "209 keys", "599 state 2", "777 state 1", "1198 state 6"}));
  EXPECT_FALSE(scene->mWindDone);
  EXPECT_EQ(scene->mEventTimerStart, 599u);
  EXPECT_EQ(scene->mEventTimer, 597u);
}

TEST_F(TitleScene, TheLogoTablesFollowTheLanguageAndFormTheDestinations) {
  const struct {
    std::uint32_t language;
    const char* table;
    float firstX;
  } cases[] = {{0, "logo/coordinate_eng", 100.0f},
               {5, "logo/coordinate_jpn", 200.0f},
               {3, "logo/coordinate_eng", 100.0f},
               {4, "logo/coordinate_eng", 100.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.language);
    sys->mLanguage = c.language;
    TTitleMgr* scene = load(0);
    EXPECT_STREQ(scene->mMainCoordName, c.table);
    scene->start();
    EXPECT_FLOAT_EQ(scene->mFlock.mUnits[0].mDestination[0], c.firstX);
    EXPECT_FLOAT_EQ(scene->mFlock.mUnits[102].mDestination[0], c.firstX + 12.0f);  // group 1, point 2
    // Before the flock has first settled the logo keys do nothing.
    pad_->mButton.mTrigger = 0x40;
    scene->update();
    EXPECT_EQ(scene->mSceneState, TTitleMgr::kNormal);
    EXPECT_FALSE(scene->mCalmSeen);
    scene->skipOpening();
    // L and R together form only the Main logo; the Sub table is table 3.
    pad_->mButton.mTrigger = 0x60;
    scene->update();
    EXPECT_EQ(scene->mSceneState, TTitleMgr::kFlock1);
    EXPECT_FLOAT_EQ(scene->mFlock.mUnits[0].mDestination[0], c.firstX);
    pad_->mButton.mTrigger = 0x20;
    scene->update();
    EXPECT_FLOAT_EQ(scene->mFlock.mUnits[0].mDestination[0], 300.0f);
    pad_->mButton.mTrigger = 0;
    unload();
  }
  sys->mLanguage = 0;
}

TEST_F(TitleScene, StartDrawsTheRingFromTheSharedGeneratorAndTheFlockStatesRunTheirTimes) {
  TTitleMgr* scene = load(3);
  const std::uint32_t seed = qstl::rng::get_sim_state();
  scene->start();
  // Two rings of 500 points, two draws a point.
  qstl::rng::set_sim_state(seed);
  for (int i = 0; i < 2000; ++i) qstl::rng::rand();
  const std::uint32_t after = qstl::rng::get_sim_state();
  qstl::rng::set_sim_state(seed);
  TTitleMgr* again = scene;
  again->start();
  EXPECT_EQ(qstl::rng::get_sim_state(), after);
  // A ring point of a unit the logo does not use: on the ring.
  const float x = scene->mFlock.mUnits[499].mDestination[0], y = scene->mFlock.mUnits[499].mDestination[1];
  const float d = std::sqrt(x * x + y * y);
  EXPECT_GE(d, 499.0f);
  EXPECT_LE(d, 601.0f);
  EXPECT_GE(y, -d * 0.7072f) << "the quarter below the centre stays empty";

  scene->skipOpening();
  pad_->mButton.mTrigger = 0x40;
  scene->update();
  pad_->mButton.mTrigger = 0;
  std::vector<int> changes;
  int state = scene->mSceneState;
  for (int tick = 1; tick < 1000; ++tick) {
    scene->update();
    if (scene->mSceneState != state) changes.push_back(tick), state = scene->mSceneState;
  }
  // 3 s, 3 s and 10 s: 179, 179 and 599 ticks, the first counted from the
  // tick of the press.
  ASSERT_GE(changes.size(), 3u);
  EXPECT_EQ(changes[0], 178);
  EXPECT_EQ(changes[1], 178 + 179);
  EXPECT_EQ(changes[2], 178 + 179 + 599);
}

TEST_F(TitleScene, TheSeasonsLightAndFogFilesAreTheOnesRead) {
  const std::vector<std::pair<std::string, std::string>> files = {
      {"param/param_light_autumn.txt", "{tl00} 4 12\r\n{_eof}\r\n{tl51} 4 500\r\n{_eof}\r\n{sp56} 4 32\r\n{_eof}\r\n"},
      {"param/param_fog_autumn.txt", "{fg10} 1 0\r\n{fg00} 4 300\r\n{fg03} 4 999\r\n{_eof}\r\n"},
      {"param/param_light_summer.txt", "{tl00} 4 99\r\n{_eof}\r\n{_eof}\r\n{_eof}\r\n"},
      {"param/param_fog_summer.txt", "{fg00} 4 700\r\n{_eof}\r\n"},
  };
  const struct {
    int season;
    int ambient;
    float height, shine, fogStart;
    bool fogOn;
    int fogGreen;
  } cases[] = {{2, 12, 500.0f, 32.0f, 300.0f, false, 255}, {1, 99, 1000.0f, 64.0f, 700.0f, true, 255},
               {0, 0, 1000.0f, 64.0f, 100.0f, true, 255}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.season);
    TTitleMgr* scene = load(c.season, files);
    EXPECT_TRUE(gPanicFiles.empty());
    EXPECT_EQ(scene->mLightMgr.mAmb.tl00(), c.ambient);
    EXPECT_FLOAT_EQ(scene->mLightMgr.mMain.tl51(), c.height);
    EXPECT_FLOAT_EQ(scene->mLightMgr.mSpec.sp56(), c.shine);
    EXPECT_FLOAT_EQ(scene->mFogMgr.mParms.fg00(), c.fogStart);
    EXPECT_EQ(scene->mFogMgr.mParms.fg10(), c.fogOn);
    EXPECT_EQ(scene->mFogMgr.mParms.fg03(), c.fogGreen) << "held to 255";
    unload();
  }
}

TEST_F(TitleScene, MissingArchivesStopNamingTheSourceAndMissingTextsKeepTheDefaults) {
  {
    TTitleMgr* scene = load(1, {{"param/param_title.txt", ""}, {"logo/coordinate_eng", ""}});
    EXPECT_TRUE(gPanicFiles.empty());
    EXPECT_FLOAT_EQ(scene->mParms.tp21(), 2.0f);
    EXPECT_EQ(scene->mCoordMain.totalCount(), 0);
    EXPECT_EQ(scene->mCoordSub.totalCount(), 15);
    scene->start();
    const float x = scene->mFlock.mUnits[0].mDestination[0], y = scene->mFlock.mUnits[0].mDestination[1];
    EXPECT_GE(std::sqrt(x * x + y * y), 499.0f) << "ring points as destinations";
    unload();
  }
  const struct {
    int season;
    const char* missing;
  } cases[] = {{1, "/user/Bostrin/title/title.szs"}, {0, "/user/Bostrin/title/bg_spring.szs"},
               {3, "/user/Bostrin/title/bg_winter.szs"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.missing);
    gPanicFiles.clear();
    load(c.season, {}, {c.missing});
    EXPECT_EQ(gPanicFiles, (std::vector<std::string>{"T2Assert in src/plugProjectBostrinU/bosT2Title"}));
    unload();
  }
}

TEST_F(TitleScene, SetupInstallsTheDrawBuffersAndTheViewportAndTheSceneLetsGoOfThem) {
  TTitleMgr* scene = load(1);
  ASSERT_TRUE(gPanicFiles.empty());
  for (int i = 0; i < 2; ++i) {
    ASSERT_NE(scene->mDrawBuffers[i], nullptr);
    EXPECT_EQ(q3dSys.mDrawBuffer[i], scene->mDrawBuffers[i]);
    EXPECT_EQ(scene->mDrawBuffers[i]->mBufSize, 1024u);
  }
  EXPECT_EQ(scene->mDrawBuffers[0]->mSortMode, 0u);
  EXPECT_EQ(scene->mDrawBuffers[1]->mSortMode, 2u) << "the translucent buffer sorts by depth";
  ASSERT_EQ(graphics_->mViewportCount, 1);
  EXPECT_EQ(graphics_->getViewport(0), &scene->mViewport);
  EXPECT_EQ(scene->mViewport.mCamera, &scene->mCamera);
  const auto* mode = System::getRenderModeObj();
  EXPECT_FLOAT_EQ(scene->mViewport.mActual.x1, static_cast<float>(mode->fb_width));
  EXPECT_FLOAT_EQ(scene->mViewport.mActual.y1, static_cast<float>(mode->efb_height));
  EXPECT_FLOAT_EQ(scene->mCamera.mFieldOfView, 35.0f);
  std::vector<std::string> children;
  for (CNode* n = scene->getChild(); n != nullptr; n = n->getNext()) children.push_back(n->getName());
  EXPECT_EQ(children, (std::vector<std::string>{"LightMgr", "フォグマネージャ", "TCoordMgr Main", "TCoordMgr Sub",
                                                "TuffletMgr", "RuzozeMgr", "VodizoMgr"}));
  TTitleMgr::deleteInstance();
  EXPECT_EQ(q3dSys.mDrawBuffer[0], nullptr);
  EXPECT_EQ(q3dSys.mDrawBuffer[1], nullptr);
  EXPECT_EQ(graphics_->getViewport(0), nullptr) << "nothing draws through the deleted scene's viewport";
}

TEST_F(TitleScene, TheCameraRidesTheRigsJointDownAndSkippingPutsItAtTheEnd) {
  TTitleMgr* scene = load(1);
  scene->start();
  // The rig's joint comes down from 3000 to 924 over 60 frames at half a
  // frame a tick; the camera sits cam1 = 15 above it, looking straight down.
  EXPECT_GT(scene->mCamera.mPosition.y, 3000.0f);
  std::vector<float> heights;
  for (int tick = 1; tick <= 130; ++tick) {
    scene->update();
    if (tick == 60 || tick == 119 || tick == 120 || tick == 130) heights.push_back(scene->mCamera.mPosition.y);
  }
  EXPECT_GT(heights[0], 939.0f);
  EXPECT_LT(heights[0], 3015.0f);
  EXPECT_GT(heights[1], heights[2]);
  EXPECT_NEAR(heights[2], 939.0f, 1e-2f) << "the end of the path at frame 60";
  EXPECT_FLOAT_EQ(heights[3], heights[2]) << "and it stays there";
  EXPECT_FLOAT_EQ(scene->mCamera.mTarget.y, heights[3] - 1.0f);
  EXPECT_FLOAT_EQ(scene->mCamera.mUp.z, -1.0f);
  // The kit's view matrix is the camera's: the origin lies 939 ahead.
  EXPECT_NEAR(q3dSys.mViewMtx[2][3], -939.0f, 1e-2f);

  scene->start();
  scene->skipOpening();
  scene->update();
  EXPECT_NEAR(scene->mCamera.mPosition.y, 939.0f, 1e-2f);
}

TEST_F(TitleScene, TheTuffletsModelsStandWhereTheyAreWithTheirShadowShifted) {
  for (const std::uint32_t language : {0u, 5u}) {
    SCOPED_TRACE(language);
    sys->mLanguage = language;
    TTitleMgr* scene = load(1);
    scene->start();
    scene->skipOpening();
    scene->update();
    const auto& unit = scene->mFlock.mUnits[101];  // red, a logo point
    ASSERT_NE(unit.mModel, nullptr);
    const float scale = language == 5 ? 2.6f : 2.4f;
    const float(*base)[4] = unit.mModel->mBaseMtx;
    EXPECT_FLOAT_EQ(base[0][3], unit.mPosition[0]);
    EXPECT_FLOAT_EQ(base[2][3], -unit.mPosition[1]) << "scene y is world −z";
    EXPECT_NEAR(base[0][0] * base[0][0] + base[2][0] * base[2][0], scale * scale, 1e-3f);
    const Q3DMtxBuffer* matrices = unit.mModel->getMtxBuffer();
    ASSERT_NE(matrices, nullptr);
    EXPECT_FLOAT_EQ(matrices->mJointMtx[0][0][3], unit.mPosition[0]);
    EXPECT_FLOAT_EQ(matrices->mJointMtx[1][0][3], unit.mPosition[0] + 5.0f) << "shadow shifted by pk05";
    EXPECT_FLOAT_EQ(matrices->mJointMtx[1][2][3], -unit.mPosition[1] + 5.0f) << "and by pk06";
    unload();
  }
  sys->mLanguage = 0;
}

TEST_F(TitleScene, TheDrawSendsTheSeasonsLightsAndFogAndEmptiesTheBuffers) {
  const std::vector<std::pair<std::string, std::string>> files = {
      {"param/param_light_autumn.txt", "{tl00} 4 12\r\n{_eof}\r\n{tl05} 4 100\r\n{_eof}\r\n{sp06} 4 50\r\n{_eof}\r\n"},
      {"param/param_fog_autumn.txt", "{fg10} 1 0\r\n{fg02} 4 10\r\n{_eof}\r\n"},
      {"param/param_fog_summer.txt", "{fg00} 4 700\r\n{fg02} 4 10\r\n{fg05} 4 0\r\n{_eof}\r\n"},
  };
  const struct {
    int season;
    std::uint32_t fogType;
    float fogRed, ambientRed, mainGreen, specularBlue;
  } cases[] = {{2, 0u, 0xAD / 255.0f, 12.0f / 255.0f, 100.0f / 255.0f, 50.0f / 255.0f},
               {1, 2u, 10.0f / 255.0f, 0.0f, 1.0f, 1.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.season);
    TTitleMgr* scene = load(c.season, files);
    scene->start();
    scene->skipOpening();
    scene->update();
    q2d_test::DecodedVX vx;
    ASSERT_TRUE(vx.run([&] { scene->loadLightsAndFog(); }));
    const auto& s = vx.state();
    EXPECT_EQ(s.fog.type, c.fogType);
    // Fog off keeps the fog manager's own colour; fog on takes fg02 to fg04.
    EXPECT_NEAR(s.fog.color[0], c.fogRed, 1e-4f);
    EXPECT_NEAR(s.channel_color[0].amb[0], c.ambientRed, 1e-4f) << "ambient through channel 4";
    EXPECT_NEAR(s.lights[0].color[1], c.mainGreen, 1e-4f) << "the main light under mask 1";
    EXPECT_NEAR(s.lights[7].color[2], c.specularBlue, 1e-4f) << "the specular light under mask 128";
    // The floor, the background creature, the rig and the Tufflets.
    q2d_test::DecodedVX frame;
    ASSERT_TRUE(frame.run([&] { scene->draw(*graphics_); }));
    EXPECT_GE(frame.draws().size(), 4u);
    EXPECT_EQ(frame.state().fog.type, 0u) << "the graphics state is reset after the scene";
    for (Q3DDrawBuffer* buffer : scene->mDrawBuffers) {
      for (std::uint32_t i = 0; i < buffer->mBufSize; ++i) ASSERT_EQ(buffer->mBuffer[i], nullptr);
    }
    unload();
  }
}

TEST_F(TitleScene, MissingModelsAndAnimationsStopNamingTheirSource) {
  const struct {
    const char* sceneFile;  // dropped from the scene archive
    const char* bgFile;     // dropped from the background archive
    const char* source;
  } cases[] = {
      {"", "opening.bmd", "bosT2TitleUnit"},        {"", "opening_kaze.bck", "bosT2TitleUnit"},
      {"", "enemy.bmd", "bosT2TitleUnit"},          {"", "cam.bck", "bosT2TitleUnit"},
      {"", "cam.brk", "bosT2TitleUnit"},            {"tufflet/title_white_tuff.bmd", "", "bosT2TitleTufflet"},
      {"tufflet/wave.bck", "", "bosT2TitleTufflet"}, {"vodizo/swallow_model.bmd", "", "bosT2TitleVodizo"},
      {"ruzoze/ruzoze_title.bmd", "", "bosT2TitleRuzoze"}, {"vodizo/attack.bck", "", "bos3DGraph"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.sceneFile) + c.bgFile);
    gPanicFiles.clear();
    std::vector<std::pair<std::string, std::string>> replace;
    if (c.sceneFile[0] != 0) replace.emplace_back(c.sceneFile, "");
    TTitleMgr* scene = load(0, replace, {}, c.bgFile);
    EXPECT_EQ(gPanicFiles, (std::vector<std::string>{std::string("T2Assert in src/plugProjectBostrinU/") + c.source}));
    // What did load still runs.
    scene->start();
    for (int i = 0; i < 3; ++i) scene->update();
    q2d_test::DecodedVX vx;
    EXPECT_TRUE(vx.run([&] { scene->draw(*graphics_); }));
    unload();
  }
}

TEST_F(TitleScene, TheParticleManagerIsMadeOnlyWhenThereIsNone) {
  ASSERT_EQ(ParticleMgr::sInstance, nullptr);
  createParticleMgr();
  ParticleMgr* made = ParticleMgr::sInstance;
  ASSERT_NE(made, nullptr);
  createParticleMgr();
  EXPECT_EQ(ParticleMgr::sInstance, made);
  ParticleMgr::deleteInstance();
}

// 1,200 frames from the start on the default parameters with a scripted
// pad: L before the flock has first settled, then Y to call the Ruzoze, the
// C stick held to steer it and let go, and L and R together later. Each line
// is a change of the scene's state, the prompt and keys, the first calm and
// each creature's state, with the draws from the shared generator so far.
TEST_F(TitleScene, AScriptedPadOverTwentySecondsGivesTheGoldenTrace) {
  TTitleMgr* scene = load(1, {{"param/param_title.txt", ""}});
  ASSERT_TRUE(gPanicFiles.empty());
  qstl::rng::set_session(true);
  qstl::rng::Counters base;
  qstl::rng::get_counters(&base);
  scene->start();
  std::vector<std::string> trace;
  auto draws = [&] {
    qstl::rng::Counters now;
    qstl::rng::get_counters(&now);
    return std::to_string(now.sim - base.sim);
  };
  int sceneState = scene->mSceneState, ruzoze = 0, vodizo = 0;
  bool prompt = false, keys = false, calm = false;
  for (int tick = 1; tick <= 1200; ++tick) {
    std::uint32_t pressed = 0;
    if (tick == 250) pressed = 0x40;   // L: the flock has not settled yet
    if (tick == 470) pressed = 0x800;  // Y: the Ruzoze
    if (tick == 1000) pressed = 0x60;  // L and R: only the Main logo
    pad_->mButton.mTrigger = pressed;
    const bool steering = tick >= 500 && tick < 560;
    pad_->mSubStick.mX = steering ? 0.9f : 0.0f;
    pad_->mSubStick.mY = steering ? 0.2f : 0.0f;
    scene->update();
    auto line = [&](const std::string& what) { trace.push_back(std::to_string(tick) + " " + what + " @" + draws()); };
    if (!prompt && scene->isPressStartReady()) line("prompt"), prompt = true;
    if (!keys && scene->isKeyAcceptReady()) line("keys"), keys = true;
    if (!calm && scene->mCalmSeen) line("calm"), calm = true;
    if (scene->mSceneState != sceneState) line("scene " + std::to_string(sceneState = scene->mSceneState));
    if (scene->mRuzoze.mUnit.mState != ruzoze) line("ruzoze " + std::to_string(ruzoze = scene->mRuzoze.mUnit.mState));
    if (scene->mVodizo.mUnit.mState != vodizo) line("vodizo " + std::to_string(vodizo = scene->mVodizo.mUnit.mState));
  }
  pad_->mButton.mTrigger = 0;
  const std::vector<std::string> golden = {
      // The two scatter rings of the start: 2,000 draws.
      "119 prompt @2000", "209 keys @2000",
      // L at 250 changed nothing: the flock first settles at 457.
      "457 calm @2000",
      // Y: the Ruzoze comes on (its angle), is wholly inside at 488 and
      // starts a walk (its time).
      "470 scene 3 @2001", "470 ruzoze 4 @2001", "488 ruzoze 3 @2002",
      // Steered from 500 to 559; 5 s after the last input it leaves, and
      // once it has gone the flock regroups. The event checks at 599, 778
      // and 957 find the scene busy and draw nothing.
      "500 ruzoze 6 @2002", "857 ruzoze 5 @2002", "926 ruzoze 0 @2002", "927 scene 1 @2002",
      // L and R: the Main logo over a new ring; 3 s later the second
      // flocking state.
      "1000 scene 4 @3002", "1178 scene 5 @3002"};
  EXPECT_EQ(trace, golden);
}

// The joint calculator a model's root joint runs with this frame.
const Q3DMtxCalc* rootCalc(const Q3DModel* model) {
  return model->getModelData()->getJointTree().getJointNodePointer(0)->mMtxCalc;
}

TEST_F(TitleScene, TheJointAnimationsFollowTheWindAndTheCreaturesPlayer) {
  TTitleMgr* scene = load(1);
  scene->start();
  scene->skipOpening();
  scene->update();
  // At rest the floor runs its wait animation.
  EXPECT_EQ(rootCalc(scene->mMap.mModel), scene->mMap.mWaitCalc);
  // A wind of 2 s: the blend of wait and wind, by the wind's weight.
  scene->mMap.startWind(2.0f);
  for (int i = 0; i < 30; ++i) scene->update();
  EXPECT_EQ(rootCalc(scene->mMap.mModel), scene->mMap.mBlendCalc);
  const float w = 1.0f - static_cast<float>(scene->mMap.mWindTimer) / static_cast<float>(scene->mMap.mWindTimerStart);
  EXPECT_FLOAT_EQ(scene->mMap.mBlendCalc->getWeight(1), bos::title::TMapBase::windWeight(w));
  EXPECT_FLOAT_EQ(scene->mMap.mBlendCalc->getWeight(0), 1.0f - bos::title::TMapBase::windWeight(w));
  EXPECT_FLOAT_EQ(scene->mMap.mWaitAnm->getFrame(), scene->mMap.mWaitCtrl.mFrame);
  EXPECT_FLOAT_EQ(scene->mMap.mWindAnm->getFrame(), scene->mMap.mWindCtrl.mFrame);
  // A Tufflet knocked over: the wave joins its wait by the wave weight.
  auto& unit = scene->mFlock.mUnits[101];
  unit.setState(3);
  for (int i = 0; i < 20; ++i) scene->update();
  ASSERT_EQ(unit.mState, 3);
  EXPECT_GT(unit.mWaveWeight, 0.0f);
  EXPECT_FLOAT_EQ(scene->mFlock.mBlendCalc->getWeight(1), unit.mWaveWeight);
  EXPECT_FLOAT_EQ(scene->mFlock.mBlendCalc->getWeight(0), 1.0f - unit.mWaveWeight);

  // The Vodizo's player poses its model with the entry it plays.
  for (int i = 0; i < 2000 && (scene->mSceneState != TTitleMgr::kNormal || !scene->isCalm()); ++i) scene->update();
  ASSERT_TRUE(scene->callCreature(scene->mVodizo.mUnit));
  for (int i = 0; i < 5; ++i) scene->update();
  const auto& vodizo = scene->mVodizo.mUnit;
  ASSERT_NE(vodizo.mPlayer.mEntry, nullptr);
  EXPECT_EQ(vodizo.mPlayer.mEntry, &scene->mVodizo.mEntries[0]) << "walking in";
  EXPECT_EQ(rootCalc(vodizo.mModel), vodizo.mPlayer.mEntry->mCalc);
  EXPECT_FLOAT_EQ(vodizo.mPlayer.mEntry->mAnimation->getFrame(), vodizo.mPlayer.mFrame);
  EXPECT_FLOAT_EQ(vodizo.mModel->mBaseMtx[0][3], vodizo.mPosition[0]);
  // The Ruzoze's shapes draw with matrix kind 2.
  Q3DModelData* ruzoze = scene->mRuzoze.mModelData;
  ASSERT_GT(ruzoze->getShapeTable().getShapeNum(), 0);
  for (std::uint16_t i = 0; i < ruzoze->getShapeTable().getShapeNum(); ++i) {
    EXPECT_EQ(ruzoze->getShapeTable().getShapeNodePointer(i)->getFlags() >> 12 & 0xF, 2u);
  }
}

// Where a few Tufflets walk from the ring to the logo and where the Vodizo
// goes on one visit, on the fixed seed: a golden table each.
TEST_F(TitleScene, TheFlockAndTheVodizoFollowTheirGoldenPaths) {
  TTitleMgr* scene = load(1);
  scene->start();
  std::vector<std::string> flock;
  char text[96];
  for (int tick = 1; tick <= 360; ++tick) {
    scene->update();
    if (tick != 60 && tick != 120 && tick != 240 && tick != 360) continue;
    for (const int i : {0, 101, 250, 499}) {
      const auto& u = scene->mFlock.mUnits[i];
      std::snprintf(text, sizeof text, "%d #%d s%d (%.2f, %.2f)", tick, i, u.mState, u.mPosition[0], u.mPosition[1]);
      flock.push_back(text);
    }
  }
  // Units 0 and 101 walk in from the ring and settle on points 0 of group 0
  // and 1 of group 1; 250 and 499 have ring points off screen as both
  // position and destination and stay hidden.
  EXPECT_EQ(flock, (std::vector<std::string>{
                       "60 #0 s2 (395.00, 7.11)",       "60 #101 s2 (-385.95, 184.55)",
                       "60 #250 s0 (-540.42, 231.66)",  "60 #499 s0 (557.92, -60.14)",
                       "120 #0 s2 (282.21, -33.84)",    "120 #101 s2 (-282.82, 123.21)",
                       "120 #250 s0 (-540.42, 231.66)", "120 #499 s0 (557.92, -60.14)",
                       "240 #0 s1 (100.58, -99.79)",    "240 #101 s2 (-76.54, 0.53)",
                       "240 #250 s0 (-540.42, 231.66)", "240 #499 s0 (557.92, -60.14)",
                       "360 #0 s1 (100.00, -100.00)",   "360 #101 s1 (109.12, -109.88)",
                       "360 #250 s0 (-540.42, 231.66)", "360 #499 s0 (557.92, -60.14)",
                   }));

  for (int i = 0; i < 2000 && !scene->isCalm(); ++i) scene->update();
  ASSERT_TRUE(scene->callCreature(scene->mVodizo.mUnit));
  std::vector<std::string> vodizo;
  int state = -1;
  for (int tick = 1; tick <= 600; ++tick) {
    scene->update();
    const auto& v = scene->mVodizo.mUnit;
    if (v.mState == state) continue;
    state = v.mState;
    int eaten = 0;
    for (const auto& u : scene->mFlock.mUnits) eaten += u.mEaten ? 1 : 0;
    std::snprintf(text, sizeof text, "%d s%d (%.2f, %.2f) eaten %d", tick, v.mState, v.mPosition[0], v.mPosition[1],
                  eaten);
    vodizo.push_back(text);
  }
  // It enters from the placement circle, walks, bites at the end of its
  // first walk while the Tufflets run from it (the bite misses), wanders
  // and is sent away when the scene's 10 s are up.
  EXPECT_EQ(vodizo, (std::vector<std::string>{
                        "1 s5 (-504.95, 309.01) eaten 0",  "32 s3 (-293.42, 179.56) eaten 0",
                        "135 s4 (163.77, -100.22) eaten 0", "192 s2 (163.77, -100.22) eaten 0",
                        "247 s3 (163.77, -100.22) eaten 0", "348 s2 (-73.49, 240.00) eaten 0",
                        "409 s3 (-73.49, 240.00) eaten 0",  "504 s2 (87.74, 56.86) eaten 0",
                        "528 s3 (87.74, 56.86) eaten 0",    "599 s6 (-1.08, -138.27) eaten 0",
                    }));
}

}  // namespace

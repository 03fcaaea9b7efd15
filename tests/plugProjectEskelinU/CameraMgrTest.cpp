// The play camera and its manager: the parameter file and its defaults,
// the level, height and zoom controls with their sounds, the look-at
// centre, the turning, the map probe, the shakes and the view matrix.
#include "Game/CameraMgr.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Game/GameSystem.h"
#include "Game/NPlayerLink.h"
#include "Game/Navi.h"
#include "TSSystem/SysIF.h"
#include "qstl/game/navi_rules.h"
#include "qstl/game_hooks.h"
#include "plugProjectArvellU/WorldFixture.h"
#include "support/world_writers.h"
#include "sysCommonU/Stream.h"
#include "sysCommonU/SysMath.h"
#include "sysCommonU/TriDivider.h"
#include "sysVTU/Controller.h"
#include "sysVTU/System.h"
#include "sysVTU/Viewport.h"

namespace {

using world_test::WorldTest;

// Copies the characters without a terminating zero, so the file on the disc is exactly as long as
// the text.
std::vector<std::uint8_t> bytes(const std::string& text) { return std::vector<std::uint8_t>(text.begin(), text.end()); }

// Takes the place of the sound system while a test runs and keeps the ids in the order they were
// played. The second argument is dropped, and the caller gets null instead of a sound.
struct SoundLog : public TSSystem::SysIF {
  QAISound* playSystemSe(std::uint32_t id, std::uint32_t) override {
    ids.push_back(id);
    return nullptr;
  }
  std::vector<std::uint32_t> ids;
};

// A map with a floor at a fixed height under x < wallX and a high wall
// (floor 400) beyond it; `noFloor` answers no triangle anywhere.
struct ProbeMap : public Game::MapMgr {
  void getBoundBox2d(float rect[4]) override { rect[0] = rect[1] = rect[2] = rect[3] = 0.0f; }
  void getBoundBox(BoundBox&) override {}
  bool findRayIntersection(RayProbe&) override { return false; }
  void traceMove(MoveInfo&, float) override {}
  // Knows nothing of the wall: only getGroundInfo tells the two heights apart.
  float getHeight(const Vector3f&) override { return floor; }
  void getGroundInfo(TriangleProbe& probe) override {
    // Counted before the floor is looked at, so probes that find nothing count too.
    ++probes;
    if (noFloor) {
      // No triangle and mFound 0 are the answer for a hole; the heights are set to 0 as well, so
      // none is left over from an earlier probe.
      probe.mTriangle = nullptr;
      probe.mFound = 0;
      probe.mMinHeight = probe.mMaxHeight = 0.0f;
      return;
    }
    // The edge belongs to the wall: with wallX 150, x = 149.9 gives the floor and x = 150 gives
    // 400.
    const float h = probe.mPosition.x < wallX ? floor : 400.0f;
    probe.mMinHeight = probe.mMaxHeight = h;
    probe.mTriangle = &triangle;
    probe.mFound = 1;
  }
  void gatherTriangles(TriangleGather&) override {}
  bool noFloor = false;
  float floor = 0.0f;
  // So far out by default that the map is one flat floor until a test moves the wall in.
  float wallX = 1.0e9f;
  int probes = 0;
  Sys::Triangle triangle;
};

// The fixture owns all it builds through plain pointers. They start as null, so a test that never
// calls ready() can still be torn down: deleting null does nothing.
class CameraMgrTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    // Kept so that TearDown can put it back; sound_ dies with the fixture and must not stay behind
    // as the global sound system.
    previousSound_ = TSSystem::SysIF::sInstance;
    TSSystem::SysIF::sInstance = &sound_;
    // A fixed frame of a sixtieth of a second. The second of holding R and the turning speed of
    // 0.9 / 60 per frame are both counted on it.
    sys->mDeltaTime = 1.0f / 60.0f;
    kit().insertDisc(test_support::water_files());
  }
  void TearDown() override {
    // Taken down in the reverse order of building: the manager holds viewports, a viewport holds
    // its camera, and a camera holds its captain, who points to a pad.
    delete mgr_;
    for (int i = 0; i < 2; ++i) {
      delete viewports_[i];
      delete cameras_[i];
      delete pads_[i];
    }
    delete navis_;
    delete map_;
    TSSystem::SysIF::sInstance = previousSound_;
    WorldTest::TearDown();
  }
  void insertParms(const char* path, const std::string& text) { kit().insertDisc({{path, bytes(text)}}); }

  // Captains at (100, 0, 200) facing 0 and (-300, 0, 50), captain 0 in
  // control, each on its own pad, the cameras in viewports, single view.
  Game::CameraMgr& ready(const std::string& parms = "{_eof}\r\n{_eof}\r\n{_eof}\r\n") {
    // The file has to be on the disc before init() below looks for it. The default text is three
    // blocks with nothing in them, which leaves each parameter at its default.
    insertParms("/user/Eskelin/Camera/groundCameraParms.txt", parms);
    // A test that needs its own map makes the game system first; that one is then kept.
    if (Game::gameSystem == nullptr) makeGameSystem();
    navis_ = new Game::NaviMgr();
    const Vector3f at[2] = {Vector3f(100.0f, 0.0f, 200.0f), Vector3f(-300.0f, 0.0f, 50.0f)};
    for (int i = 0; i < 2; ++i) {
      Game::Navi* navi = navis_->birth(i);
      navi->mPosition = at[i];
      pads_[i] = new Controller(-1);
      navi->mController = pads_[i];
      cameras_[i] = new Game::PlayCamera(navi);
      viewports_[i] = new Viewport();
      // The camera must be in its viewport before the manager gets the viewport, since setViewport
      // asserts on one without a camera.
      viewports_[i]->setCamera(cameras_[i]);
    }
    mgr_ = new Game::CameraMgr();
    // The order matters: init() reads the parameter blocks, setViewport hands over the cameras,
    // and initCameras then needs both, as it panics when a camera is missing.
    mgr_->init();
    for (int i = 0; i < 2; ++i) mgr_->setViewport(viewports_[i], i);
    mgr_->initCameras(Game::CameraMgr::kModeFirst);
    return *mgr_;
  }
  // One frame of camera 0 with the pad's held and pressed buttons.
  void frame(std::uint32_t held, std::uint32_t pressed = 0) {
    // Both words are overwritten each frame, so a button held without the second argument is held
    // but not newly pressed. The analog trigger and the stick are not touched and keep their
    // values from frame to frame.
    pads_[0]->mButton.mButton = held;
    pads_[0]->mButton.mTrigger = pressed;
    // Updates the camera directly, not through the manager, so camera 1 and the manager's own
    // state stand still.
    cameras_[0]->update();
  }

  SoundLog sound_;
  TSSystem::SysIF* previousSound_ = nullptr;
  Game::NaviMgr* navis_ = nullptr;
  Controller* pads_[2] = {};
  Game::PlayCamera* cameras_[2] = {};
  Viewport* viewports_[2] = {};
  Game::CameraMgr* mgr_ = nullptr;
  ProbeMap* map_ = nullptr;
  // Messages pile up here until a test clears them, so a test that expects a second panic must
  // clear the first.
  common_test::PanicCapture panics_;
};

TEST_F(CameraMgrTest, TheBlocksHaveTheirIdsLabelsAndDefaults) {
  Game::CameraParms camera;
  Game::VibrationParms vibration;
  const struct {
    Parameters* block;
    const char* key;
    const char* label;
    float value;
  } table[] = {
      {&camera, "cnld", "Near(Low)距離", 600},       {&camera, "cmla", "Mid(Low)アングル", 21},
      {&camera, "cflf", "Far(Low)ＦＯＶ", 26},        {&camera, "cnho", "Near(High)オフセット", 40},
      {&camera, "cmhw", "Mid(High)ウェイト", 500},    {&camera, "fhdt", "Far(High)Detached", 165},
      {&camera, "mhnc", "Mid(High)Near", 1},          {&camera, "nlfc", "Near(Low)Far", 12800},
      {&camera, "cfhd", "Far(High)距離", 1200},       {&camera, "zmdt", "ZOOM 距離", 250},
      {&camera, "clnh", "コリジョン無し高", 25},      {&camera, "cmtb", "回転減衰率", 0.85f},
      {&vibration, "celv", "ELEVATION_LIGHT(vib)", 1}, {&vibration, "ceqt", "ELEVATION_HARD(Time)", 0.25f},
      {&vibration, "casv", "AZIMUTH_SHORT(Vib)", 0.06f}, {&vibration, "cmdm", "Vib Max Distance", 750},
  };
  // The cast below holds only because each row names a float parameter; a row of another type
  // would be read wrongly.
  for (const auto& row : table) {
    FourCharId key;
    key.setText(row.key);
    auto* parm = static_cast<Parm<float>*>(row.block->findParm(key.mId));
    // Stops the test here, before the null pointer would be read in the next lines.
    ASSERT_NE(parm, nullptr) << row.key;
    EXPECT_STREQ(parm->mComment, row.label) << row.key;
    EXPECT_FLOAT_EQ(parm->mValue, row.value) << row.key;
  }
  // Six views of eight, then thirteen; the vibrations nineteen.
  int count = 0;
  // Walks the whole linked list, so a parameter added or lost is noticed even if the table above
  // does not sample it.
  for (BaseParm* p = camera.mHead; p != nullptr; p = p->mNext) ++count;
  EXPECT_EQ(count, 6 * 8 + 13);
  EXPECT_STREQ(camera.mHead->mId.mStr, "cnld");
  count = 0;
  for (BaseParm* p = vibration.mHead; p != nullptr; p = p->mNext) ++count;
  EXPECT_EQ(count, 19);
}

TEST_F(CameraMgrTest, TheFileFeedsSingleSplitAndVibrationBlocksAndTheCaveHasItsOwn) {
  // The blocks are read in order, each closed by its own {_eof}. The key cnld stands in the first
  // two and must land in two different objects, 700 in the single one and 650 in the split one.
  ready("{cnld} 4 700.0\r\n{_eof}\r\n{cnld} 4 650.0\r\n{_eof}\r\n{cmdm} 4 500.0\r\n{_eof}\r\n");
  EXPECT_FLOAT_EQ(mgr_->mSingleParms->view(0, 0).mDistance(), 700.0f);
  EXPECT_FLOAT_EQ(mgr_->mSplitParms->view(0, 0).mDistance(), 650.0f);
  EXPECT_FLOAT_EQ(mgr_->mVibrationParms->mMaxDistance(), 500.0f);
  EXPECT_EQ(panics_.only(), "");

  // In a cave only the cave file counts.
  Game::gameSystem->mIsInCave = 1;
  Game::CameraMgr cave;
  cave.init();
  // The ground file is still on the disc, yet it does not serve as a fallback in a cave.
  EXPECT_EQ(panics_.only(), "camera parameter none\n");
  insertParms("/user/Eskelin/Camera/caveCameraParms.txt", "{cnld} 4 333.0\r\n{_eof}\r\n{_eof}\r\n{_eof}\r\n");
  // Without this the message of the first init() would still be there and the next check would
  // fail.
  panics_.messages().clear();
  cave.init();
  EXPECT_EQ(panics_.only(), "");
  EXPECT_FLOAT_EQ(cave.mSingleParms->view(0, 0).mDistance(), 333.0f);
  // The second block of the cave file is empty, so the split view keeps its default of 600 and
  // does not take over the 333 of the single view.
  EXPECT_FLOAT_EQ(cave.mSplitParms->view(0, 0).mDistance(), 600.0f);
}

TEST_F(CameraMgrTest, InitStartsAtMidLowBehindTheCaptain) {
  ready();
  Game::PlayCamera& c = *cameras_[0];
  // Level 1 is the middle view and height 0 the low one, so the values below come from the
  // Mid(Low) parameters.
  EXPECT_EQ(c.mLevel, 1);
  EXPECT_EQ(c.mHeight, 0);
  EXPECT_FLOAT_EQ(c.mDistance, 600.0f);
  // The parameter is in degrees and the camera keeps radians: 21 x 0.017453292 = 0.3665.
  EXPECT_FLOAT_EQ(c.mElevation, 21.0f * 0.017453292f);
  EXPECT_FLOAT_EQ(c.mFieldOfView, 23.0f);
  // The captain faces 0, and the camera stands half a turn round from that, at his back.
  EXPECT_FLOAT_EQ(c.mYaw, kPi);
  // Alone, the look-at point is the captain plus the offset.
  EXPECT_FLOAT_EQ(c.mTarget.x, 100.0f);
  EXPECT_FLOAT_EQ(c.mTarget.y, 38.0f);
  EXPECT_FLOAT_EQ(c.mTarget.z, 200.0f);

  // Missing blocks or captain.
  Game::PlayCamera bare;
  bare.init();
  EXPECT_EQ(panics_.only(), "T2Assert");
}

TEST_F(CameraMgrTest, ThreePressesOfRCycleTheLevelsWithTheirSound) {
  ready();
  Game::PlayCamera& c = *cameras_[0];
  // Starting from level 1, each press goes one up and wraps after 2: 1, 2, 0, 1.
  const int expected[] = {2, 0, 1};
  const float distance[] = {900.0f, 600.0f, 600.0f};
  for (int i = 0; i < 3; ++i) {
    frame(Game::PlayCamera::kButtonR, Game::PlayCamera::kButtonR);
    // Letting go after one frame keeps the hold far below the second that would start the zoom, so
    // the zoom sound never gets into the list.
    frame(0);
    EXPECT_EQ(c.mLevel, expected[i]);
    EXPECT_FLOAT_EQ(c.mTargetDistance, distance[i]);
  }
  EXPECT_EQ(sound_.ids, std::vector<std::uint32_t>(3, 0x180F));
  // Z toggles the height with the same sound.
  frame(0, Game::PlayCamera::kButtonZ);
  EXPECT_EQ(c.mHeight, 1);
  // Three presses have brought the level back to 1, so this is the middle view again: 900 when
  // high against 600 when low.
  EXPECT_FLOAT_EQ(c.mTargetDistance, 900.0f);
  EXPECT_EQ(sound_.ids.size(), 4u);
}

TEST_F(CameraMgrTest, HoldingRASecondZoomsOnceAndReleasingRestoresTheLevel) {
  ready();
  Game::PlayCamera& c = *cameras_[0];
  frame(Game::PlayCamera::kButtonR, Game::PlayCamera::kButtonR);
  EXPECT_EQ(c.mLevel, 2);
  EXPECT_EQ(sound_.ids, std::vector<std::uint32_t>{0x180F});
  int zoomFrame = -1;
  // Ten frames more than the sixty needed, so the checks below also see that holding on does not
  // start the zoom a second time.
  for (int i = 0; i < 70; ++i) {
    frame(Game::PlayCamera::kButtonR);
    // The entering bit together with the zoom bit marks the frame in which the zoom starts; the
    // test for a negative value keeps the first such frame.
    if (zoomFrame < 0 && c.mLastInput == (Game::PlayCamera::kEnterZoom | Game::PlayCamera::kZoom)) zoomFrame = i;
  }
  // The press restarted the zoom time: 60 more frames of holding.
  EXPECT_GE(zoomFrame, 58);
  // Sixty steps of 1/60 added up as floats may reach one second a frame early or late, hence a
  // range and not one number. The index counts from 0, so the sixtieth frame is 59.
  EXPECT_LE(zoomFrame, 60);
  EXPECT_EQ(sound_.ids, (std::vector<std::uint32_t>{0x180F, 0x1888}));
  EXPECT_TRUE(c.isZoomMode());
  EXPECT_FLOAT_EQ(c.mTargetDistance, 250.0f);
  EXPECT_FLOAT_EQ(c.mTargetFov, 35.0f);
  EXPECT_FLOAT_EQ(c.mDetached, 27.5f);
  frame(0);
  EXPECT_EQ(c.mLastInput, Game::PlayCamera::kLeaveZoom);
  EXPECT_FALSE(c.isZoomMode());
  // The level is still 2 from the first press: letting go of the zoom brings back the far view's
  // 900 and 26 degrees and does not count as another press.
  EXPECT_FLOAT_EQ(c.mTargetDistance, 900.0f);
  EXPECT_FLOAT_EQ(c.mTargetFov, 26.0f);
}

TEST_F(CameraMgrTest, TheLookAtCentreWeighsTheFollowersAndStaysWithinDetached) {
  ready();
  Game::PlayCamera& c = *cameras_[0];
  Game::Navi near(1);
  near.mPosition = Vector3f(110.0f, 0.0f, 200.0f);
  Game::Navi far(1);
  far.mPosition = Vector3f(5100.0f, 0.0f, 200.0f);
  Game::Navi* captain = navis_->getAt(0);
  // The captain weighs 500 and a follower 1, so one follower 10 away moves the centre by only 10 /
  // 501, about 0.02.
  captain->addFollower(&near);
  c.updateTarget();
  // (100 x 500 + 110) / 501.
  EXPECT_FLOAT_EQ(c.mTargetLookAt.x, (100.0f * 500.0f + 110.0f) / 501.0f);
  // The same captain is added fifty times, and each entry counts. The plain centre would be (50000
  // + 110 + 50 x 5100) / 551 = 553.7, which is 453.7 from the captain, so the limit of 55 takes
  // effect.
  for (int i = 0; i < 50; ++i) captain->addFollower(&far);
  c.updateTarget();
  EXPECT_NEAR(c.mTargetLookAt.x, 100.0f + 55.0f, 1e-3f);
  EXPECT_FLOAT_EQ(c.mTargetLookAt.y, 38.0f);
}

TEST_F(CameraMgrTest, TheYawTakesTheShorterWayRoundAndTheTriggerTurns) {
  ready();
  Game::PlayCamera& c = *cameras_[0];
  // Straight down from 6.2 to 0.1 would be 6.1 of turning; over 2 pi it is only 0.18.
  c.mYaw = 6.2f;
  c.mTargetYaw = 0.1f;
  frame(0);
  // 0.1 + 2 pi approached by 0.2, then wrapped: forward past 2 pi.
  EXPECT_NEAR(c.mYaw, (0.1f + kTwoPi) * 0.2f + 6.2f * 0.8f, 1e-4f);
  // Each frame leaves 0.8 of the gap, and 0.8 to the fortieth is about 0.0001. On the way the yaw
  // passes 2 pi, so it must end at 0.1 and not at 6.38.
  for (int i = 0; i < 40; ++i) frame(0);
  EXPECT_NEAR(c.mYaw, 0.1f, 1e-3f);
  // The other way round: 6.2 - 2 pi approached backward past 0; and a gap
  // under pi taken as it is.
  const struct {
    float yaw, target, after;
  } turns[] = {{0.1f, 6.2f, 0.1f * 0.8f + (6.2f - kTwoPi) * 0.2f}, {1.0f, 3.0f, 1.4f}, {3.0f, 1.0f, 2.6f}};
  for (const auto& t : turns) {
    // Both angles are set anew for each row, so no row depends on where the last one ended. The
    // first row gives 0.08 - 0.0166 = 0.0634.
    c.mYaw = t.yaw;
    c.mTargetYaw = t.target;
    frame(0);
    EXPECT_NEAR(c.mYaw, t.after, 1e-4f) << t.yaw << " to " << t.target;
  }
  // Closes the gap left by the last row, so that from here on only the trigger moves the target.
  c.mYaw = 0.1f;
  c.mTargetYaw = 0.1f;

  // The trigger with the stick right turns the target yaw by a speed
  // capped at 0.9 rad/s.
  pads_[0]->mButton.mAnalogL = 150;
  pads_[0]->mMainStick.mX = 1.0f;
  const float before = c.mTargetYaw;
  frame(0);
  // Stick right makes the target yaw smaller, hence before minus after. The first frame turns by
  // 0.005, a third of the cap of 0.015, so the speed builds up over several frames.
  EXPECT_NEAR(wrapAngle(before - c.mTargetYaw), 0.005f, 1e-5f);
  for (int i = 0; i < 60; ++i) frame(0);
  // mYawSpeed is an angle per frame, so 0.9 rad/s becomes 0.015 at sixty frames a second.
  EXPECT_LE(c.mYawSpeed, 0.9f / 60.0f + 1e-6f);
  EXPECT_GT(c.mYawSpeed, 0.0f);
}

TEST_F(CameraMgrTest, LSwingsTheCameraBehindTheCaptainFromTheCursor) {
  ready();
  Game::PlayCamera& c = *cameras_[0];
  // Cursor to the captain's +x: the camera goes to his -x side.
  navis_->getAt(0)->mCursorPosition = Vector3f(200.0f, 0.0f, 200.0f);
  frame(0, Game::PlayCamera::kButtonL);
  // From the cursor to the captain is (-100, 0) in x and z. With x given first this is the angle
  // -pi / 2, whose sine is -1: the camera's side is -x.
  EXPECT_NEAR(c.mTargetYaw, wrapAngle(atan2Radian(-100.0f, 0.0f)), 1e-5f);
  EXPECT_GT(c.mFollowTime, 0.0f);
}

TEST_F(CameraMgrTest, OnTheSurfaceOnlyGroundAboveTheViewLineRaisesTheElevation) {
  makeGameSystem();
  map_ = new ProbeMap();
  // Installed before ready() sets up the cameras, so they never meet another map.
  Game::mapMgr = map_;
  ready();
  Game::PlayCamera& c = *cameras_[0];

  // On the surface a floor below the view line changes nothing, a wall
  // raises e until the line clears floor + i x 5.
  Game::gameSystem->mIsInCave = 0;
  map_->noFloor = false;
  map_->floor = -1000.0f;
  EXPECT_FLOAT_EQ(c.getCollisionAngle(21.0f, 300.0f), 21.0f * 0.017453292f);
  // The look-at point is at x = 100, y = 38, so with the wall at 150 the captain himself still
  // stands on the low floor.
  map_->floor = 0.0f;
  map_->wallX = 150.0f;
  // Yaw pi: the probe runs towards -z, the wall is off to +x: unchanged.
  EXPECT_FLOAT_EQ(c.getCollisionAngle(21.0f, 300.0f), 21.0f * 0.017453292f);
  // The probe follows the target yaw, not the yaw the camera has now. At half pi it runs along +x
  // and reaches the wall.
  c.mTargetYaw = kHalfPi;
  const float raised = c.getCollisionAngle(21.0f, 300.0f);
  // With samples 20 apart, the third, at x = 160, is the first on the wall. Its ground is 362
  // above the look-at point and 60 out, which alone needs atan(362 / 60) = 1.41.
  EXPECT_GT(raised, 1.0f);
}

TEST_F(CameraMgrTest, ACaveProbeWithoutFloorRaisesByExactlyTheClearance) {
  makeGameSystem();
  map_ = new ProbeMap();
  map_->noFloor = true;
  Game::mapMgr = map_;
  ready();
  // Set only after ready(): had init() run in a cave, it would have asked for the cave file, which
  // this test does not supply.
  Game::gameSystem->mIsInCave = 1;
  Game::PlayCamera& c = *cameras_[0];
  c.mTargetLookAt = Vector3f(0.0f, 0.0f, 0.0f);
  // Elevation 0: the first sample (v = 20) sits at the look-at height and
  // needs 25 above it.
  const float e = c.getCollisionAngle(0.0f, 300.0f);
  // Works the answer out again sample by sample, 15 of them to cover the 300. Each one starts from
  // the angle the ones before it have raised.
  float expected = 0.0f;
  for (int i = 1; i <= 15; ++i) {
    const float vi = 20.0f * static_cast<float>(i);
    // The first sample needs atan(25 / 20) = 0.896. The second, 40 out, needs atan((31.2 + 25) /
    // 40) = 0.953 and raises it again; the third needs only 0.889 and changes nothing. The table
    // sine is used here so that the result agrees to float precision.
    const float needed = atan2Radian(sinByTable(expected) * vi + 25.0f, vi);
    if (needed > expected) expected = needed;
  }
  EXPECT_FLOAT_EQ(e, expected);
  EXPECT_GT(e, 0.0f);
}

TEST_F(CameraMgrTest, ShakesFollowTheirTypesAndTheStrongerTypeWins) {
  ready();
  Game::PlayCamera& c = *cameras_[0];
  // A disabled viewport is passed over even when all are selected, which the check of camera 1
  // below relies on.
  viewports_[1]->mFlags = Viewport::kDisabled;
  mgr_->startVibration(12, Game::CameraMgr::kSelectAll);
  // 12: middle amplitude (12 / 9 = 1), middle speed ((12 / 3) % 3 = 1),
  // short time (12 % 3 = 0), on the height channel.
  EXPECT_EQ(c.mVibrations[1].mActive, 1);
  EXPECT_FLOAT_EQ(c.mVibrations[1].mAmplitude, 3.0f);
  EXPECT_FLOAT_EQ(c.mVibrations[1].mSpeed, 25.0f);
  EXPECT_FLOAT_EQ(c.mVibrations[1].mDuration, 0.3f);
  EXPECT_EQ(cameras_[1]->isVibrating(), false);
  mgr_->startVibration(5, Game::CameraMgr::kSelectFirst);
  // Type 5 is of the lowest amplitude (5 / 9 = 0) and so leaves the running 12 as it was, though
  // its time class (5 % 3 = 2) is longer.
  EXPECT_FLOAT_EQ(c.mVibrations[1].mAmplitude, 3.0f);
  EXPECT_EQ(mgr_->mVibrationTypes[0], 12);

  // A roll running when a height shake starts ends at its next update.
  Game::PlayCamera d;
  // This camera has no captain and no manager; the vibration block is enough to start shakes on it
  // directly.
  d.setVibrationParms(mgr_->mVibrationParms);
  d.startVibration(29, 1.0f);
  EXPECT_FLOAT_EQ(d.mVibrations[0].mAmplitude, 0.06f);
  d.startVibration(27, 0.5f);
  EXPECT_FLOAT_EQ(d.mVibrations[1].mAmplitude, 20.0f);
  d.mVibrations[0].update(1.0f / 60.0f);
  EXPECT_EQ(d.mVibrations[0].mActive, 0);
  // The output goes to 0 as well as the flag, so no tilt stays behind in the view matrix.
  EXPECT_FLOAT_EQ(d.mVibrations[0].mOutput, 0.0f);

  // A positional shake weighs the distance to the camera's captain.
  Game::PlayCamera& e = *cameras_[1];
  // Switched on again, or the shakes below would pass this camera by.
  viewports_[1]->mFlags = 0;
  mgr_->startVibration(28, Vector3f(-300.0f, 0.0f, 50.0f + 375.0f), Game::CameraMgr::kSelectSecond);
  // The strength falls evenly to 0 at the maximum distance of 750: 1 - 375 / 750 = 0.5.
  EXPECT_FLOAT_EQ(e.mVibrations[2].mStrength, 0.5f);
  mgr_->startVibration(28, Vector3f(-300.0f, 0.0f, 50.0f + 750.0f), Game::CameraMgr::kSelectSecond);
  // At exactly 750 the weight is 0 and the shake is not started, so the 0.5 of the one before
  // still stands.
  EXPECT_FLOAT_EQ(e.mVibrations[2].mStrength, 0.5f);
  mgr_->startVibration(28, Vector3f(-300.0f, 0.0f, 50.0f + 600.0f), Game::CameraMgr::kSelectSecond);
  // 1 - 600 / 750 = 0.2. The same type starts anew even when it is weaker than the one still
  // running.
  EXPECT_FLOAT_EQ(e.mVibrations[2].mStrength, 0.2f) << "a fifth of the way in";
}

TEST_F(CameraMgrTest, AShakeFadesPastItsDurationAndStops) {
  Game::CameraVibration v;
  v.mActive = 1;
  v.mSpeed = 10.0f;
  v.mDuration = 0.5f;
  v.mStrength = 0.5f;
  v.mAmplitude = 4.0f;
  v.update(0.25f);
  // The phase is speed times time, 10 x 0.25 = 2.5, and within the duration nothing is faded.
  EXPECT_FLOAT_EQ(v.mOutput, 0.5f * 4.0f * sinByTable(2.5f));
  v.update(0.5f);  // 0.25 past: fade 0.5
  // The phase has reached 7.5 and is wrapped by 2 pi to 1.217.
  EXPECT_FLOAT_EQ(v.mOutput, 0.5f * 0.5f * 4.0f * sinByTable(7.5f - kTwoPi));
  v.update(0.3f);
  // The time is now 1.05. The fade lasts as long as the duration itself, so the shake is over at
  // 1.0.
  EXPECT_EQ(v.mActive, 0);
  EXPECT_FLOAT_EQ(v.mPhase, 0.0f);
}

TEST_F(CameraMgrTest, TheViewMatrixComposesDistanceRollElevationYawAndLookAt) {
  Game::PlayCamera c;
  c.mDistance = 500.0f;
  c.mYaw = 0.7f;
  c.mElevation = 0.4f;
  c.mTarget = Vector3f(10.0f, 20.0f, -30.0f);
  c.mVibrations[0].mOutput = 0.05f;
  c.mVibrations[1].mOutput = 3.0f;
  c.mVibrations[2].mOutput = 7.0f;
  c.updateMatrix();
  const float(*m)[4] = c.mLookAtMatrix.mMatrix;
  // A point p maps to T(0,0,7-500) Rz(0.05) Rx(0.4) Ry(-0.7) (p - look).
  const Vector3f p(40.0f, -5.0f, 60.0f);
  // The height shake of 3 lifts the look-at point from 20 to 23 before anything is turned, which
  // gives (30, -28, 90) to start with.
  double q[3] = {p.x - 10.0, p.y - 23.0, p.z + 30.0};
  // Turns the plane of axes a and b in double precision with the library's sine, so the check does
  // not lean on the code it tests. Both old values are read before either is written.
  auto rot = [&](int a, int b, double angle) {
    const double s = std::sin(angle);
    const double k = std::cos(angle);
    const double qa = q[a];
    const double qb = q[b];
    q[a] = k * qa - s * qb;
    q[b] = s * qa + k * qb;
  };
  // Yaw, then elevation, then roll: the turns do not commute, so changing their order would give
  // another matrix.
  rot(2, 0, -0.7);  // about y: x' = cos x + sin z
  rot(1, 2, 0.4);   // about x
  rot(0, 1, 0.05);  // about z
  // The third shake works along the line of sight: 7 brings the camera from 500 to 493 away.
  q[2] += 7.0 - 500.0;
  for (int r = 0; r < 3; ++r) {
    const double got = m[r][0] * p.x + m[r][1] * p.y + m[r][2] * p.z + m[r][3];
    EXPECT_NEAR(got, q[r], 1e-2) << r;
  }
  // Without shakes the eye is look-at + distance x (sin yaw cos e, sin e,
  // cos yaw cos e).
  c.mVibrations[0].mOutput = c.mVibrations[1].mOutput = c.mVibrations[2].mOutput = 0.0f;
  // The outputs reach the matrix only through this call.
  c.updateMatrix();
  // The qualified name asks the base class for the position, whatever PlayCamera itself may
  // answer.
  const Vector3f eye = c.Camera::getPosition();
  // Wide, because the distance magnifies small errors: 0.001 rad at 500 is already half a unit.
  EXPECT_NEAR(eye.x, 10.0f + 500.0f * std::sin(0.7f) * std::cos(0.4f), 0.5f);
  EXPECT_NEAR(eye.y, 20.0f + 500.0f * std::sin(0.4f), 0.5f);
  EXPECT_NEAR(eye.z, -30.0f + 500.0f * std::cos(0.7f) * std::cos(0.4f), 0.5f);
}

TEST_F(CameraMgrTest, TheControlledCaptainsCameraLeadsAndTheModeCallbackWaitsForTheTransition) {
  ready();
  cameras_[0]->mYaw = 1.0f;
  // Set together with the yaw, so camera 0 stays at 1.0 and does not begin to swing back.
  cameras_[0]->mTargetYaw = 1.0f;
  mgr_->update();
  EXPECT_FLOAT_EQ(cameras_[1]->mYaw, cameras_[0]->mYaw);
  // The matrix is the same too, not only the angle: in single view camera 1 shows what the leading
  // camera shows.
  EXPECT_FLOAT_EQ(cameras_[1]->mLookAtMatrix.mMatrix[0][3], cameras_[0]->mLookAtMatrix.mMatrix[0][3]);

  struct Recorder {
    void called(int mode) { modes.push_back(mode); }
    std::vector<int> modes;
  } recorder;
  Delegate1<Recorder, int> callback(&recorder, &Recorder::called);
  // The manager calls back only later, from update(), so the recorder and the callback must live
  // until the loop below is done.
  mgr_->changePlayerMode(Game::CameraMgr::kModeSplit, &callback);
  EXPECT_TRUE(mgr_->isBusy());
  // The split parameters are in place at once, while the transition is still running.
  EXPECT_EQ(cameras_[0]->mParms, mgr_->mSplitParms);
  EXPECT_EQ(cameras_[1]->mParms, mgr_->mSplitParms);
  // The limit of 600 frames, ten seconds of game time, makes a transition that never ends fail the
  // test instead of hanging it.
  for (int i = 0; i < 600 && mgr_->isBusy(); ++i) mgr_->update();
  EXPECT_FALSE(mgr_->isBusy());
  // One entry proves that the callback came exactly once and was given the new mode.
  EXPECT_EQ(recorder.modes, std::vector<int>{Game::CameraMgr::kModeSplit});

  // Locking and angles reach the selected cameras only.
  mgr_->controllerUnLock(Game::CameraMgr::kSelectSecond);
  EXPECT_EQ(cameras_[0]->mControllerEnabled, 1);
  EXPECT_EQ(cameras_[1]->mControllerEnabled, 0);
  // Sets the yaw and its target alike, so the view jumps and does not swing round.
  mgr_->setCameraAngle(2.5f, Game::CameraMgr::kSelectAll);
  EXPECT_FLOAT_EQ(cameras_[0]->mYaw, 2.5f);
  EXPECT_FLOAT_EQ(cameras_[1]->mTargetYaw, 2.5f);
}

TEST_F(CameraMgrTest, TheManagerRefusesMissingPiecesAndThePictureBookOutsideItsMode) {
  ready();
  mgr_->setViewport(nullptr, 0);
  EXPECT_EQ(panics_.only(), "T2Assert");
  panics_.messages().clear();
  Viewport empty;
  mgr_->setViewport(&empty, 1);
  EXPECT_EQ(panics_.only(), "T2Assert");
  panics_.messages().clear();
  mgr_->setZukanCamera(cameras_[0]);
  EXPECT_EQ(panics_.only(), "not zukan mode\n");
  EXPECT_EQ(mgr_->mZukanCamera, nullptr);
  panics_.messages().clear();
  Game::CameraMgr none;
  none.init();
  // Done after init(), so that the parameters are there and the missing camera is the only thing
  // to complain about.
  none.mCameras[0] = nullptr;
  none.initCameras(0);
  EXPECT_EQ(panics_.only(), "camera is none\n");
}

TEST_F(CameraMgrTest, WithFourCaptainsThereAreFourCamerasAndSelectorsReachThem) {
  qstl::navi::GameQuery query;
  query.navi_manager_count = [] { return 4; };
  qstl::navi::set_game_query(query);
  makeGameSystem();
  insertParms("/user/Eskelin/Camera/groundCameraParms.txt", "{_eof}\r\n{_eof}\r\n{_eof}\r\n");
  Game::CameraMgr four;
  four.init();
  // The count is read in init(), so it can be put back at once: the manager still has its four
  // cameras below, and ready() later gets two again.
  qstl::navi::set_game_query(qstl::navi::GameQuery{});
  EXPECT_EQ(four.getCameraCount(), 4);
  EXPECT_EQ(panics_.only(), "");
  const struct {
    int selector, first, end;
  } table[] = {{0, 0, 1}, {1, 1, 2}, {2, 0, 4}, {0x102, 2, 3}, {0x103, 3, 4}, {7, 0, 0},
               {0x101, 0, 0}, {0x104, 0, 0}};  // below the third's id; past the fourth camera
  for (const auto& row : table) {
    // Starting from -1 shows that selectRange writes both ends even for a selector it refuses. The
    // range excludes its end, so 0 to 0 selects nobody.
    int first = -1;
    int end = -1;
    four.selectRange(row.selector, first, end);
    EXPECT_EQ(first, row.first) << row.selector;
    EXPECT_EQ(end, row.end) << row.selector;
  }
  // With two captains "all" is the first two.
  int first = -1;
  int end = -1;
  ready().selectRange(2, first, end);
  EXPECT_EQ(mgr_->getCameraCount(), 2);
  EXPECT_EQ(end, 2);
}

}  // namespace

namespace {

TEST_F(CameraMgrTest, TheTickStartUpdatesTheCamerasWithTheirPadsOffWhilePausedAndNotInThePictureBookOrAFreeze) {
  ready();
  Game::installNPlayerLink();
  // The hook called below finds the manager through this global, not through the fixture.
  Game::cameraMgr = mgr_;
  const struct {
    const char* why;
    std::uint32_t mode;
    std::uint8_t freeze, paused, pauseDelay;
    bool moves;
    std::uint8_t padDuringUpdate;
  } cases[] = {
      {"playing", Game::kModeStory, 0, 0, 0, true, 1},
      {"soft pause: the pads are off for the update", Game::kModeStory, 0, 1, 0, true, 0},
      {"a pause still counting down is no soft pause", Game::kModeVersus, 0, 1, 3, true, 1},
      {"menu freeze", Game::kModeStory, 1, 0, 0, false, 1},
      {"picture book", Game::kModePictureBook, 0, 0, 0, false, 1},
      {"the picture book during a soft pause still holds them", Game::kModePictureBook, 0, 1, 0, false, 1},
  };
  for (const auto& c : cases) {
    Game::gameSystem->mMode = c.mode;
    Game::gameSystem->mIsMenuFreeze = c.freeze;
    Game::gameSystem->mIsPaused = c.paused;
    Game::gameSystem->mPauseDelay = c.pauseDelay;
    // Puts the pads on before each case, whatever the one before has left.
    mgr_->controllerLock(Game::CameraMgr::kSelectAll);
    Game::PlayCamera& camera = *cameras_[0];
    camera.mYaw = 0.5f;
    // A whole radian from the yaw, so one update must move it, to about 0.5 x 0.8 + 1.5 x 0.2 =
    // 0.7. If no update runs, it stays exactly 0.5.
    camera.mTargetYaw = 1.5f;
    // A pad held to the trigger's turn shows whether the update read it.
    pads_[0]->mButton.mAnalogL = 150;
    pads_[0]->mMainStick.mX = 1.0f;
    // Cleared so that a turn from the previous case cannot pass for one of this case.
    camera.mLastInput = 0;
    qstl::game_hooks::section_update_begin();
    EXPECT_EQ(camera.mYaw != 0.5f, c.moves) << c.why;
    // The input flags say something about the pad only if the camera was updated at all.
    if (c.moves) {
      EXPECT_EQ((camera.mLastInput & Game::PlayCamera::kTurn) != 0, c.padDuringUpdate != 0) << c.why;
    }
    EXPECT_EQ(camera.mControllerEnabled, 1) << c.why << ": the pads are on again afterwards";
  }
  pads_[0]->mButton.mAnalogL = 0;
  pads_[0]->mMainStick.mX = 0.0f;
  // TearDown deletes the manager, so the global must not go on pointing to it.
  Game::cameraMgr = nullptr;
}

}  // namespace

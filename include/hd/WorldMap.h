// File: hd/WorldMap.h
//
// The world map between the days of the story: it is given the state's
// heap, the course list, the controller, the day number, the course to
// show first and whether the picture books have news, loads "worldmap.szs"
// (the map, the ship and onion icons, the course panel) and runs the map:
// the reveal of the courses opened so far (with a reveal and a burst for
// each new one), the ship taking off, flying from course to course under
// the stick with the onions trailing it, the panel following the selection,
// the two question windows (quit, enter the course) and the ship's dive
// into the chosen course. Each frame it answers with a code and the
// selected course; it draws in four passes between which the state draws
// the particle groups. Game thread (the load on the disc thread).
#pragma once

#include <cstdint>

#include "Quarto/QKernel/QKRHeap.h"
#include "cw/DispMembers.h"
#include "cw/ScreenAnimators.h"
#include "efx2d/T2DEffects.h"
#include "hd/DayEndResult.h"
#include "hd/ScreenUtil.h"
#include "hd/WorldMapFlight.h"
#include "hd/WorldMapPanel.h"
#include "vesper/input/pad_types.h"

class Controller;
class Graphics;
class QKRArchive;
class Q2DPane;

namespace Game {
struct CourseInfo;
struct StageList;
}  // namespace Game

namespace hd::Screen {

struct WorldMapInitArg {
  QKRHeap* mHeap = nullptr;
  Game::StageList* mCourses = nullptr;
  Controller* mController = nullptr;
  std::int32_t mDay = 1;
  // The course the map opens on (an index into the course list).
  std::int32_t mCourse = 0;
  bool mNewCreature = false;
  bool mNewTreasure = false;
  // The map was shown before on this visit of the story.
  bool mShown = false;
};

class WorldMap : public QKRHeapObject {
 public:
  // The frame's answer.
  enum Answer : int {
    kNone = 0,
    kCourseChosen = 1,
    kBookOfFirstCourse = 2,
    kCreatureBookOfCourse = 3,
    kTreasureBookOfCourse = 4,
    kLeave = 5,
  };
  enum State : std::int32_t {
    kReveal = 0,
    kFlying = 1,
    kWaiting = 2,
    kCircle = 3,
    kEntering = 4,
    kChoosing = 5,
    kLeavingRight = 6,
    kLeavingLeft = 7,
    kQuitWindow = 8,
    kEnterWindow = 9,
    kTakeOff = 10,
    kPlacing = 11,
    kFlyToNew = 12,
    kOpening = 13,
    kApproach = 14,
  };
  enum Flag : std::uint32_t {
    kMarkLoop0 = 1u << 0,
    kMarkLoop1 = 1u << 1,
    kNewsPending = 1u << 2,
    kCircleAligned = 1u << 3,
    kOverlayRising = 1u << 4,
    kOverlayUnderPanel = 1u << 5,
  };
  // The buttons the map reads: the pad's directions and the stick's
  // (bits 0x1000000 to 0x8000000), held; the others triggered.
  static constexpr std::uint32_t kLeft = 0x0001 | 0x1000000;
  static constexpr std::uint32_t kRight = 0x0002 | 0x2000000;
  static constexpr std::uint32_t kDown = 0x0004 | 0x4000000;
  static constexpr std::uint32_t kUp = 0x0008 | 0x8000000;
  static constexpr std::uint32_t kButtonA = vesper::input::kButtonA;
  static constexpr std::uint32_t kButtonB = vesper::input::kButtonB;
  static constexpr std::uint32_t kButtonStart = vesper::input::kButtonStart;
  static constexpr std::uint32_t kButtonL = vesper::input::kButtonL;
  static constexpr std::uint32_t kButtonR = vesper::input::kButtonR;
  // Frames a held direction waits before it moves the selection again.
  static constexpr std::uint8_t kRepeatFrames = 8;
  static constexpr const char* kArchive = "worldmap.szs";

  // The system sounds the map plays.
  enum Sound : std::uint32_t {
    kSeMove = 0x1802,
    kSeReveal = 0x1812,
    kSeLeave = 0x181f,
    kSeMarks = 0x187f,
  };

  WorldMap();
  virtual ~WorldMap();
  void init(const WorldMapInitArg& arg);
  // "worldmap.szs" into the current heap: the map, the icons and the
  // panel; a missing archive or layout stops the game.
  void loadResources();
  // One frame: the code (0 while the map runs) and the selected course.
  virtual int update(Game::CourseInfo*& course);
  // Pass 1 to 4 of the map (the state draws the particles between).
  void draw(Graphics& graphics, int layer);
  void drawMap(Graphics& graphics);
  void drawIcons(Graphics& graphics);
  void drawMapOver(Graphics& graphics);
  void draw2D(Graphics& graphics);

  // The selected course (an index).
  std::int32_t cursor() const { return mSelected; }
  std::int32_t state() const { return mState; }
  // The course reached from the selected one by the held directions (-1
  // none).
  int courseInDirection() const;
  // The lowest newly opened course still to reveal: its reveal segment
  // starts (state 0); false when none is left.
  bool revealNextCourse();

  WorldMapInitArg mArg;

  QKRArchive* mArchive = nullptr;
  T2DScreen::Mgr_tuning* mMapScreen = nullptr;
  T2DScreen::Mgr* mIconScreen = nullptr;
  T2DScreen::Mgr_tuning* mInfoScreen = nullptr;
  // The map's reveal (the whole screen) and its second copy on the land
  // and light panes; colours; two texture scrolls; the icons' animations;
  // the panel's three texture scrolls.
  hdFrameAnm mReveal;
  hdFrameAnm mLandAnm;
  hdFrameAnm mMapColour;
  hdFrameAnm mMapScroll[2];
  hdFrameAnm mIconAnm;
  hdFrameAnm mIconPattern;
  hdFrameAnm mInfoScroll[3];
  float mRevealFrame = 0.0f;
  float mRevealEnd = 0.0f;
  float mEase = 1.0f;

  WorldMapShip mShip;
  WorldMapPoint mFlamePoint;
  WorldMapPoint mFlameDirection{0.0f, 1.0f};
  float mShipScale = 1.0f;
  int mFollowerCount = 0;
  WorldMapFollower mFollowers[3];
  WorldMapPanel mPanel;

  std::int32_t mSelected = 0;
  std::int32_t mState = kOpening;
  std::uint32_t mFlags = kNewsPending;
  std::uint8_t mRepeat = 1;
  std::uint8_t mOpenCount = 0;
  // Bits 0-3 the courses newly opened (cleared as revealed), 4-7 a copy.
  std::uint8_t mCourseFlags = 0;
  std::uint8_t mOverlayAlpha = 0;
  std::int32_t mAnswer = kNone;
  // The reveal segment's end frame while state 0 runs.
  float mSegmentEnd = 0.0f;

  // The effects' points.
  efx2d::Vector2f mFlarePoint;
  efx2d::Vector2f mStarPoint;
  efx2d::Vector2f mFlame;
  efx2d::Vector2f mFlameDir{0.0f, 1.0f};
  efx2d::Vector2f mGlints[3];
  efx2d::Vector2f mGlintDirs[3];
  efx2d::WorldMap::T2DRocketB mRocketB{&mFlame, &mFlameDir};
  efx2d::WorldMap::T2DRocketGlow mRocketGlow{&mFlame, &mFlameDir};
  efx2d::WorldMap::T2DMapFlare mMapFlare{&mFlarePoint};
  efx2d::WorldMap::T2DShstar1 mStar{&mStarPoint};
  efx2d::WorldMap::T2DOnyonKira mGlintEffects[3];

  // The new-entry marks' colour, the pulse of 'Ntbl'/'Ntbr' and the marks'
  // pop.
  hdUtilColorAnm* mMarkColour = nullptr;
  cw::Screen::Pulse mPulse;
  cw::Screen::ScaleMgr mMarkScale;
  std::uint32_t mDay = 1;
  // The records of the two question windows while they are open.
  cw::Screen::DispMemberWorldMapInfoWin0 mQuitWindow;
  cw::Screen::DispMemberWorldMapInfoWin1 mEnterWindow;

 private:
  Q2DPane* mapPane(const char* tag) const;
  Q2DPane* mapPane(const char* stem, int course) const;
  Q2DPane* iconPane(const char* tag) const;
  Q2DPane* infoPane(const char* tag) const;
  WorldMapPoint centreOf(const Q2DPane* pane) const;
  void setRocketSound(std::int32_t state);
  void runState();
  void handleInput();
  void choose();
  void placeShipAt(const WorldMapPoint& point);
  void steer(Q2DPane* pane);
  void hoverAt(Q2DPane* pane);
  void updateShipPose(Q2DPane* pane);
  void parkIcons();
  void updateFollowers();
  void placeFollowers();
  void killEffects();
  void showNewMarks();
  void revealDone();
  void raiseOverlay();
  void answer(int code);
  Q2DPane* mWaypoint = nullptr;
  Q2DPane* mPoint = nullptr;
};

}  // namespace hd::Screen

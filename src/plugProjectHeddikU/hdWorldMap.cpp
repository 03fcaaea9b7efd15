// The world map: its files, its states from the opening reveal to the
// ship's dive into a course, and its four draw passes.
#include "hd/WorldMap.h"

#include <algorithm>
#include <cstdio>

#include "Game/PlayData.h"
#include "Game/StageList.h"
#include "Quarto/Q2D/Q2DGrafContext.h"
#include "Quarto/Q2D/Q2DPane.h"
#include "Quarto/Q2D/Q2DPicture.h"
#include "Quarto/Q2D/Q2DTextBox.h"
#include "Quarto/QKernel/QKRArchive.h"
#include "Screen/Game2DMgr.h"
#include "TSSystem/SysIF.h"
#include "TSM/WorldMapRocket.h"
#include "cw/MessageCallback.h"
#include "cw/ScreenCounters.h"
#include "cw/DispMember.h"
#include "cw/ScreenTags.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/Controller.h"
#include "sysVTU/Graphics.h"
#include "vesper/vx/pixel.h"

namespace hd::Screen {

namespace {

constexpr const char* kFile = "hdWorldMap.cpp";

// The ship's pane scale and the new course burst's scale by open courses.
constexpr float kShipScale[5] = {0.8f, 1.0f, 0.9f, 0.8f, 0.8f};
// Both tables are indexed by min(mOpenCount, 4), so they need five entries, the first for no open
// course. With two open courses the ship gets 0.9 and a burst 1.2.
constexpr float kBurstScale[5] = {0.8f, 0.8f, 1.2f, 0.8f, 0.5f};
constexpr float kFlameMix = 0.8f;
// The approach becomes the circle inside this distance, about 77 units from the course's point.
constexpr float kCircleStart = 6000.0f;  // squared distance
constexpr float kEaseStep = -0.01f;
constexpr float kRevealStep = 1.5f;
// Reveal frames between two neighbouring courses: the land is open as far as course 2 at frame
// 600.
constexpr float kSegment = 300.0f;
constexpr float kParked = 1000.0f;
constexpr std::uint8_t kOverlayStep = 8;
// Shown in layer 1 and hidden in layer 3, while Nhapa is switched the other way round.
constexpr const char* const kMapPassPanes[] = {"Ngrand3", "Ngrand2", "Ngrand00", "Ngrand0", "Ngrand1", "Npoint"};
// The onions' panes and their colours.
constexpr const char* const kOnionPanes[3] = {"NRED", "NYELLOW", "NBLUE"};
// The container index for the pane at the same place in kOnionPanes, so both arrays must keep one
// order: NRED asks for 1, NBLUE for 0.
constexpr int kOnionColours[3] = {1, 2, 0};
constexpr Rgba kMarkColours[3] = {{255, 96, 80, 0}, {255, 160, 32, 255}, {255, 96, 80, 0}};

// Red goes to the top byte and alpha to the lowest, so {255, 160, 32, 255} becomes 0xFFA020FF.
std::uint32_t packed(const Rgba& c) {
  return (static_cast<std::uint32_t>(c.r) << 24) | (static_cast<std::uint32_t>(c.g) << 16) |
         (static_cast<std::uint32_t>(c.b) << 8) | c.a;
}

// Returns null when the archive is missing or the layout does not load. The half-made screen is
// deleted first, so the caller owns either a loaded screen or nothing.
T2DScreen::Mgr* loadPlainScreen(QKRArchive* archive, const char* name, std::uint32_t flags) {
  auto* screen = new (4) T2DScreen::Mgr();
  if (screen == nullptr) return nullptr;
  if (archive == nullptr || !screen->set(name, flags, archive)) {
    Sys::panic(kFile, __LINE__, "no name resource (%s) \n", name);
    QKRDelete(screen);
    return nullptr;
  }
  return screen;
}

void setVisible(Q2DPane* pane, bool visible) {
  if (pane != nullptr) pane->setVisible(visible);
}

}  // namespace

WorldMap::WorldMap() = default;

WorldMap::~WorldMap() {
  // The glint effects hold pointers into this object's mGlints and mGlintDirs, so they must end
  // before it does. killEffects() leaves the flare and the star running, hence the two extra
  // calls.
  killEffects();
  mMapFlare.forceKill();
  mStar.forceKill();
}

Q2DPane* WorldMap::mapPane(const char* tag) const {
  return mMapScreen != nullptr ? mMapScreen->findByTag(Q2DTag(tag)) : nullptr;
}

// Builds tags such as "Npoint2". The buffer holds 15 characters and snprintf cuts off the rest, so
// a longer stem would look up the wrong pane.
Q2DPane* WorldMap::mapPane(const char* stem, int course) const {
  char tag[16];
  std::snprintf(tag, sizeof tag, "%s%d", stem, course);
  return mapPane(tag);
}

Q2DPane* WorldMap::iconPane(const char* tag) const {
  return mIconScreen != nullptr ? mIconScreen->findByTag(Q2DTag(tag)) : nullptr;
}

Q2DPane* WorldMap::infoPane(const char* tag) const {
  return mInfoScreen != nullptr ? mInfoScreen->findByTag(Q2DTag(tag)) : nullptr;
}

WorldMapPoint WorldMap::centreOf(const Q2DPane* pane) const {
  // A missing pane yields the ship's own position, so flights towards it measure a distance of
  // zero and hovering leaves the ship in place.
  if (pane == nullptr) return mShip.mPosition;
  return {paneCentreX(pane), paneCentreY(pane)};
}

void WorldMap::setRocketSound(std::int32_t state) {
  if (TSM::WorldMapRocket* rocket = TSM::getWorldMapRocket()) rocket->setState(state);
}

// --- Set-up ---

void WorldMap::init(const WorldMapInitArg& arg) {
  mArg = arg;
  mDay = static_cast<std::uint32_t>(std::max(arg.mDay, 0));
  mOpenCount = 0;
  mCourseFlags = 0;
  Game::PlayData* data = Game::playData;
  // Capped at four because the flags below keep one bit per course in half a byte.
  const int courses = data != nullptr ? std::min(data->getCourseCount(), 4) : 0;
  for (int course = 0; course < courses; ++course) {
    // Later code takes courses 0 to mOpenCount - 1 as the open ones, so it relies on courses
    // opening in index order.
    if (data->isCourseOpen(course)) ++mOpenCount;
    // Open and never shown on the map before (the call marks it shown).
    if (data->visitCourse(course)) mCourseFlags |= static_cast<std::uint8_t>(1u << course);
  }
  // Two copies of the new-course bits: revealNextCourse() clears the low half as it plays each
  // reveal, and revealDone() reads the high half afterwards. If only course 2 is new, 0x04 becomes
  // 0x44.
  mCourseFlags = static_cast<std::uint8_t>((mCourseFlags & 0xF) | ((mCourseFlags & 0xF) << 4));
}

void WorldMap::loadResources() {
  char path[128];
  cw::Screen::makeScreenPath(path, sizeof path, kArchive);
  mArchive = QKRArchive::mount(path, QKRArchive::kMountMem, QKRHeap::getCurrentHeap(), 1);
  if (mArchive == nullptr) {
    Sys::panic(kFile, __LINE__, "failed\nT2Assert");
    return;
  }
  Game::PlayData* data = Game::playData;
  const bool repaid = data != nullptr && (data->mClearFlags & 1) != 0;

  // The map: the reveal drives the whole screen, its copy the land and
  // light panes.
  mMapScreen = loadTunedScreen(mArchive, "world_map_varnholt.blo", 0x1040000);
  // An early return here or below leaves at least one screen null, and update() then skips its
  // work and just returns mAnswer.
  if (mMapScreen == nullptr) return;
  if (mReveal.load(mArchive, "world_map_varnholt.bck")) mReveal.bind(mMapScreen);
  // The same animation is loaded a second time because it needs its own frame: mReveal follows
  // mRevealFrame, while this copy advances by itself on the land and light panes.
  if (mLandAnm.load(mArchive, "world_map_varnholt.bck")) {
    for (int i = 0; i < 4; ++i) {
      mLandAnm.bind(mapPane("Pland", i));
      mLandAnm.bind(mapPane("Plight", i));
    }
  }
  if (mMapColour.load(mArchive, "world_map_varnholt.bpk")) mMapColour.bind(mMapScreen);
  if (mMapScroll[0].load(mArchive, "world_map_varnholt.btk")) mMapScroll[0].bind(mMapScreen);
  if (mMapScroll[1].load(mArchive, "world_map_varnholt_02.btk")) mMapScroll[1].bind(mMapScreen);

  // The ship and the onions (the golden icons once the debt is repaid).
  const char* const icon = repaid ? "worldmap_gicon" : "worldmap_icon";
  char name[40];
  std::snprintf(name, sizeof name, "%s.blo", icon);
  mIconScreen = loadPlainScreen(mArchive, name, 0x40000);
  if (mIconScreen == nullptr) return;
  std::snprintf(name, sizeof name, "%s.bck", icon);
  if (mIconAnm.load(mArchive, name)) mIconAnm.bind(mIconScreen);
  std::snprintf(name, sizeof name, "%s.btp", icon);
  if (mIconPattern.load(mArchive, name)) mIconPattern.bind(mIconScreen);
  mFollowerCount = 0;
  for (int i = 0; i < 3; ++i) {
    Q2DPane* onion = iconPane(kOnionPanes[i]);
    // Onions the player does not have are hidden and take no slot, so mFollowers stays packed.
    // With yellow missing, NRED is follower 0 and NBLUE follower 1.
    if (data == nullptr || !data->hasBootContainer(kOnionColours[i])) {
      setVisible(onion, false);
      continue;
    }
    WorldMapFollower& follower = mFollowers[mFollowerCount++];
    follower.mPane = onion;
  }
  // Needs the final count to space the phases evenly, so it cannot be part of the loop above.
  for (int i = 0; i < mFollowerCount; ++i) mFollowers[i].mPhase = WorldMapFollower::startPhase(i, mFollowerCount);

  // The course panel.
  mInfoScreen = loadTunedScreen(mArchive, "world_map_info.blo", 0x40000);
  if (mInfoScreen == nullptr) return;
  const char* const scrolls[3] = {"world_map_info.btk", "world_map_info_02.btk", "world_map_info_03.btk"};
  for (int i = 0; i < 3; ++i) {
    if (mInfoScroll[i].load(mArchive, scrolls[i])) mInfoScroll[i].bind(mInfoScreen);
  }
  cw::Screen::setCallBackMessage(mInfoScreen);
  cw::Screen::setCallBackCounterDay(mInfoScreen, Q2DTag("Pday_r"), Q2DTag("Pday_l"), Q2DTag("Pday_c"), &mDay, 2,
                                    mArchive);
  mPanel.setup(mInfoScreen, mArchive);
  // The marks for new entries stay hidden until showNewMarks() runs at the end of the take-off.
  for (const char* tag : {"T_new_l", "T_new_r", "Nwinl", "Nwinr"}) setVisible(infoPane(tag), false);
  for (const char* tag : {"Ntbl", "Ntbr"}) setInheritAlphaTree(infoPane(tag));
  mPulse.mPhase = 0.0f;
  mPulse.mSpeed = 0.1f;
  mPulse.mAmplitude = 0.7f;
  mPulse.mBase = 0.3f;
  mMarkScale = cw::Screen::ScaleMgr();
  mMarkColour = new hdUtilColorAnm(nullptr, 0, 3, 100);
  if (mMarkColour != nullptr && mMarkColour->mColours != nullptr) {
    for (int i = 0; i < 3; ++i) mMarkColour->mColours[i] = kMarkColours[i];
    mMarkColour->mEnabled = 1;
  }

  // The looping effects: the flame and its glow, the map's flare, the
  // shooting star and each onion's glint.
  efx2d::Arg parked(kParked, 0.0f);
  // The ship has no place on the map yet, so its effects start at the parked x of 1000, as the
  // icons do.
  mFlame = {kParked, 0.0f};
  mRocketB.create(&parked);
  mRocketGlow.create(&parked);
  mMapFlare.create(&parked);
  mStar.create(&parked);
  for (int i = 0; i < mFollowerCount; ++i) {
    mGlints[i] = {kParked, 0.0f};
    mGlintDirs[i] = {0.0f, -1.0f};
    // The effect keeps these addresses, so placeFollowers() moves a glint just by writing to
    // mGlints and mGlintDirs.
    mGlintEffects[i].mPosition = &mGlints[i];
    mGlintEffects[i].mDirection = &mGlintDirs[i];
    mGlintEffects[i].create(&parked);
  }

  // The reveal runs up to the last course already known.
  mRevealEnd = 0.0f;
  // With three courses open and course 2 new, course 1 is the last known one and the opening stops
  // at frame 300. Course 2's own reveal then continues from there.
  for (int course = 0; course < mOpenCount && course < 4; ++course) {
    if ((mCourseFlags & (1u << course)) == 0) mRevealEnd = kSegment * static_cast<float>(course);
  }
  // Must follow the onion loop, since it parks mFollowerCount followers.
  parkIcons();
  for (int course = 0; course < 4; ++course) {
    // The Nwait panes are never shown by this code: they mark where the ship hovers beside a
    // course.
    setVisible(mapPane("Nwait", course), false);
    const bool known = course < mOpenCount && (mCourseFlags & (1u << course)) == 0;
    // The point of a course still to be revealed stays hidden until revealDone() shows it.
    if (!known) setVisible(mapPane("Npoint", course), false);
    if (course < mOpenCount) setVisible(mapPane("Plight", course), false);
  }
  if (::Screen::Game2DMgr::sInstance != nullptr) ::Screen::Game2DMgr::sInstance->setGamePad(mArg.mController);
}

// --- The frame ---

int WorldMap::update(Game::CourseInfo*& course) {
  // Read before runState(), so a selection changed in this frame reaches the caller with the next
  // one. It is also set when the screens failed to load.
  course = mArg.mCourses != nullptr ? mArg.mCourses->getCourseInfo(mSelected) : nullptr;
  if (mMapScreen == nullptr || mIconScreen == nullptr || mInfoScreen == nullptr) return mAnswer;

  // The animations at their frames.
  mReveal.applyAt(mRevealFrame, nullptr);
  for (hdFrameAnm* anm : {&mMapColour, &mMapScroll[0], &mMapScroll[1], &mIconAnm, &mIconPattern, &mInfoScroll[0],
                          &mInfoScroll[1], &mInfoScroll[2]}) {
    anm->apply(nullptr);
  }
  mLandAnm.apply(nullptr);
  mMapScreen->animateAll();
  mIconScreen->animateAll();
  mInfoScreen->animateAll();
  for (int i = 0; i < 4; ++i) {
    // The land and light panes get their own animation after the pass over the whole screen, at a
    // frame independent of the reveal.
    mLandAnm.apply(mapPane("Pland", i));
    mLandAnm.apply(mapPane("Plight", i));
  }
  for (hdFrameAnm* anm : {&mLandAnm, &mMapColour, &mMapScroll[0], &mMapScroll[1], &mIconAnm, &mIconPattern}) {
    anm->advance();
  }
  for (hdFrameAnm& anm : mInfoScroll) {
    // Half speed: a scroll of 60 frames takes 120 updates before it starts again at 0.
    anm.mFrame += 0.5f;
    if (anm.mFrame >= static_cast<float>(anm.length())) anm.mFrame = 0.0f;
  }

  // The pane is moved by the map's animation, so its centre is read again in each frame. If the
  // pane is missing, the last point stays.
  if (Q2DPane* flare = mapPane("light01")) mFlarePoint = {paneCentreX(flare), paneCentreY(flare)};
  if (Q2DPane* star = mapPane("star")) mStarPoint = {paneCentreX(star), paneCentreY(star)};
  // Both panes follow mSelected from here on. Code that changes mSelected inside runState() and
  // uses them in the same frame must look them up again itself, as choose() does.
  mWaypoint = mapPane("Nwait", mSelected);
  mPoint = mapPane("Npoint", mSelected);
  // Has to come before runState() moves the ship, since updateShipPose() takes the difference as
  // this frame's movement.
  mShip.mPrevious = mShip.mPosition;

  runState();

  // Without kOverlayRising the shade fades by 8 per frame. Values below 8 go straight to 0, as the
  // subtraction would otherwise wrap round to a nearly opaque shade.
  if ((mFlags & kOverlayRising) == 0 && mOverlayAlpha > 0) {
    mOverlayAlpha = mOverlayAlpha < kOverlayStep ? 0 : static_cast<std::uint8_t>(mOverlayAlpha - kOverlayStep);
  }
  if (mState != kReveal && mState != kPlacing && mState != kOpening) {
    // One light at a time, that of the selected course. During the opening and the reveals the
    // lights are left alone.
    for (int i = 0; i < mOpenCount && i < 4; ++i) setVisible(mapPane("Plight", i), i == mSelected);
  }
  // In these two states the ship is still parked, so its position would mean nothing to the sound.
  if (mState != kPlacing && mState != kOpening) {
    if (TSM::WorldMapRocket* rocket = TSM::getWorldMapRocket()) rocket->update(mShip.mPosition.x, mShip.mPosition.y);
  }

  mInfoScreen->update();
  if (mMarkColour != nullptr) mMarkColour->update();
  const float scale = mMarkScale.calc();
  for (const char* tag : {"T_new_l", "T_new_r"}) {
    Q2DPane* mark = infoPane(tag);
    if (mark == nullptr || mMarkColour == nullptr) continue;
    mark->setAlpha(mMarkColour->mColour.a);
    // Text boxes and pictures have separate setters, so the type is checked before the cast. Other
    // panes get just the alpha.
    if (mark->getTypeId() == Q2DTextBox::kTypeId) {
      static_cast<Q2DTextBox*>(mark)->setWhiteColor(packed(mMarkColour->mColour));
    } else if (mark->getTypeId() == Q2DPicture::kTypeId) {
      static_cast<Q2DPicture*>(mark)->setWhiteColor(packed(mMarkColour->mColour));
    }
  }
  for (const char* tag : {"Nwinl", "Nwinr"}) {
    if (Q2DPane* mark = infoPane(tag)) mark->setScale(scale, scale);
  }
  const float pulse = mPulse.calc();
  for (const char* tag : {"Ntbl", "Ntbr"}) {
    if (Q2DPane* pane = infoPane(tag)) {
      // Clamped before the cast, because converting a float outside 0 to 255 to a byte is
      // undefined.
      pane->setAlpha(static_cast<std::uint8_t>(std::clamp(255.0f * pulse, 0.0f, 255.0f)));
    }
  }
  return mAnswer;
}

void WorldMap::answer(int code) {
  // update() hands this code to the caller from this frame on. The states that can go on running
  // afterwards test mAnswer against kNone, so an answer is not given twice or taken back.
  mAnswer = code;
  killEffects();
}

void WorldMap::raiseOverlay() {
  // The shade behind a window stops partway: from 0 it climbs in steps of 8 to 184, where the test
  // fails.
  if (mOverlayAlpha <= 179) mOverlayAlpha = static_cast<std::uint8_t>(mOverlayAlpha + kOverlayStep);
}

void WorldMap::runState() {
  Controller* pad = mArg.mController;
  const bool b = pad != nullptr && (pad->mButton.mTrigger & kButtonB) != 0;
  // Cancels a flight into a course. The next update runs choose(), which sends the ship back to
  // its waiting place. mapFlags names the shade flags to drop along with it.
  auto backToChoice = [&](std::uint32_t mapFlags) {
    mState = kChoosing;
    mShip.mFlags &= ~(WorldMapShip::kMark0 | WorldMapShip::kMark1);
    mFlags &= ~mapFlags;
    mShip.mStep = 0;
  };
  ::Screen::Game2DMgr* screens = ::Screen::Game2DMgr::sInstance;
  switch (mState) {
    case kOpening: {
      parkIcons();
      mEase += kEaseStep;
      const float t2 = mEase * mEase;
      // Eases out as mEase falls: at 0.5 with an end of 600 the frame is already 0.9375 * 600 =
      // 562.5. The curve flattens near the end, so the last two frames are jumped. With an end of
      // 0 this state lasts one update.
      mRevealFrame = (1.0f - t2 * t2) * mRevealEnd;
      if (mRevealEnd - mRevealFrame < 2.0f) {
        mRevealFrame = mRevealEnd;
        mState = kPlacing;
        mShip.mStep = 0;
      }
      break;
    }
    case kPlacing:
      parkIcons();
      // Five updates pass with the icons parked, and the sixth places the ship.
      if (++mShip.mStep < 6) break;
      // A course that is not open, or a negative one, falls back to course 0.
      mSelected = mArg.mCourse >= 0 && mArg.mCourse < mOpenCount ? mArg.mCourse : 0;
      mPoint = mapPane("Npoint", mSelected);
      placeShipAt(centreOf(mPoint));
      // Starts almost at nothing, so the smoothing in updateShipPose() makes the ship grow out of
      // the point.
      mShip.mSmoothedScale = 0.01f;
      mPanel.mCourse = mSelected;
      mPanel.mCourseInfo = mArg.mCourses != nullptr ? mArg.mCourses->getCourseInfo(mSelected) : nullptr;
      mPanel.enable();
      mShip.mStep = 0;
      setRocketSound(TSM::WorldMapRocket::kLiftOff1);
      mState = kTakeOff;
      break;
    case kTakeOff: {
      const bool done = mShip.loopStep();
      updateShipPose(mPoint);
      updateFollowers();
      if (done) {
        // Set before the call, because revealNextCourse() replaces it with kReveal when a new
        // course is due.
        mState = kFlying;
        revealNextCourse();
        showNewMarks();
      }
      break;
    }
    case kReveal:
      mRevealFrame += kRevealStep;
      // The ship waits at the selected course while the land opens.
      hoverAt(mWaypoint);
      if (mRevealFrame >= mSegmentEnd) {
        mRevealFrame = mSegmentEnd;
        // New courses are revealed one after another. When none is left, revealDone() picks the
        // destination and the next state.
        if (!revealNextCourse()) revealDone();
      }
      break;
    case kFlyToNew:
      // Same flight as kFlying, but without handleInput(), so the player cannot turn away from the
      // new course.
      if (mShip.steerTo(centreOf(mWaypoint)) < WorldMapFlightTuning::kArrival) {
        mState = kWaiting;
        mShip.mStep = 0;
        setRocketSound(TSM::WorldMapRocket::kIdle);
      }
      updateShipPose(mWaypoint);
      updateFollowers();
      break;
    case kFlying:
      if (mShip.steerTo(centreOf(mWaypoint)) < WorldMapFlightTuning::kArrival) {
        mState = kWaiting;
        mShip.mStep = 0;
        setRocketSound(TSM::WorldMapRocket::kIdle);
      }
      updateShipPose(mWaypoint);
      updateFollowers();
      // Comes last so that input overrides the state chosen above, even in the frame of arrival.
      handleInput();
      break;
    case kWaiting:
      hoverAt(mWaypoint);
      handleInput();
      break;
    case kChoosing:
      choose();
      break;
    case kEnterWindow: {
      // The onions are posed but do not chase, so the group holds still while the window is open.
      placeFollowers();
      // Here 0 means enter and 1 means go back, and other values mean the window is still open.
      // Without a screen manager it counts as going back.
      const int result = screens != nullptr ? screens->checkWorldMapInfoWindow1() : 1;
      if (result == 0) {
        mState = kApproach;
        setRocketSound(TSM::WorldMapRocket::kLiftOff2);
        mShip.mStep = 0;
      } else if (result == 1) {
        mState = kChoosing;
        setRocketSound(TSM::WorldMapRocket::kRestore);
      }
      // raiseOverlay() still adds 8 in this frame and update() then takes 8 off, so the fade shows
      // from the next frame.
      if (result == 0 || result == 1) mFlags &= ~kOverlayRising;
      raiseOverlay();
      break;
    }
    case kQuitWindow: {
      placeFollowers();
      // The codes are the reverse of the other window's: 1 leaves the map and 0 returns to it,
      // which is also the result without a screen manager.
      const int result = screens != nullptr ? screens->checkWorldMapInfoWindow0() : 0;
      if (result == 1) {
        setRocketSound(TSM::WorldMapRocket::kRestore);
        answer(kLeave);
      } else if (result == 0) {
        setRocketSound(TSM::WorldMapRocket::kRestore);
        mState = kChoosing;
      }
      if (result == 0 || result == 1) mFlags &= ~kOverlayRising;
      raiseOverlay();
      break;
    }
    case kApproach:
      // From here on the ship heads for the course's point and no longer for the waiting place
      // beside it.
      if (mShip.steerTo(centreOf(mPoint)) < kCircleStart) {
        mState = kCircle;
        mShip.mStep = 0;
        setRocketSound(TSM::WorldMapRocket::kBoost);
      }
      updateShipPose(mPoint);
      updateFollowers();
      if (b) backToChoice(0);
      break;
    case kCircle:
      if (mShip.circleStep(centreOf(mPoint))) {
        mState = kEntering;
        mShip.mFlags &= ~(WorldMapShip::kMark0 | WorldMapShip::kAligned);
        // Dropping kOverlayUnderPanel moves the shade from drawMapOver() to draw2D(), so it now
        // covers the course panel too. kOverlayRising keeps update() from fading it.
        mFlags = (mFlags & ~(kOverlayRising | kOverlayUnderPanel)) | kOverlayRising;
        mShip.mStep = 0;
      }
      updateShipPose(mPoint);
      updateFollowers();
      if (b) backToChoice(0);
      break;
    case kEntering:
      // Rises by 4 per frame and stops at 248 when it starts from 0.
      if (mOverlayAlpha < 247) mOverlayAlpha = static_cast<std::uint8_t>(std::min(mOverlayAlpha + 4, 255));
      if (mShip.steerTo(centreOf(mPoint)) < WorldMapFlightTuning::kArrival && mAnswer == kNone) {
        mShip.mStep = 0;
        answer(kCourseChosen);
      }
      updateShipPose(mPoint);
      updateFollowers();
      // B works until the answer is given. The rising flag is dropped so that the shade fades
      // again.
      if (b && mAnswer == kNone) backToChoice(kOverlayRising);
      break;
    case kLeavingLeft:
    case kLeavingRight: {
      const WorldMapPoint target = centreOf(mWaypoint);
      const float dx = target.x - mShip.mPosition.x, dy = target.y - mShip.mPosition.y;
      if (dx * dx + dy * dy < WorldMapFlightTuning::kArrival) {
        hoverAt(mWaypoint);
      } else {
        mShip.steerTo(target);
        updateShipPose(mWaypoint);
        updateFollowers();
      }
      mFlags |= kOverlayRising;
      // From 0 the shade needs 31 frames to reach 247, and the answer is given in that same frame.
      // The ship keeps flying or hovering meanwhile.
      mOverlayAlpha = static_cast<std::uint8_t>(std::min(mOverlayAlpha + kOverlayStep, 247));
      if (mOverlayAlpha >= 247 && mAnswer == kNone) {
        answer(mState == kLeavingLeft ? kCreatureBookOfCourse : kTreasureBookOfCourse);
      }
      break;
    }
    default:
      break;
  }
}

int WorldMap::courseInDirection() const {
  const Controller* pad = mArg.mController;
  if (pad == nullptr) return -1;
  // Reads held buttons, not fresh presses, so a held direction moves on again whenever
  // handleInput() lets choose() run.
  const std::uint32_t held = pad->mButton.mButton;
  return hd::Screen::courseInDirection(mSelected, mOpenCount, (held & kLeft) != 0, (held & kRight) != 0,
                                       (held & kUp) != 0, (held & kDown) != 0);
}

void WorldMap::choose() {
  // Each path below ends in kFlying or kWaiting, so kChoosing does not outlast one call. That
  // makes it usable as the way back from a cancelled window or flight.
  const int next = courseInDirection();
  if (next >= 0) {
    mSelected = next;
    TSSystem::playSystemSe(kSeMove);
    setRocketSound(TSM::WorldMapRocket::kLiftOff2);
    mPanel.mCourse = next;
    mPanel.mCourseInfo = mArg.mCourses != nullptr ? mArg.mCourses->getCourseInfo(next) : nullptr;
    mPanel.fadeOut();
    // mSelected has just changed, and the steering below would otherwise still aim at the old
    // course.
    mWaypoint = mapPane("Nwait", mSelected);
    mPoint = mapPane("Npoint", mSelected);
    mShip.steerTo(centreOf(mWaypoint));
    updateShipPose(mWaypoint);
    updateFollowers();
    mState = kFlying;
    return;
  }
  const WorldMapPoint target = centreOf(mWaypoint);
  const float dx = target.x - mShip.mPosition.x, dy = target.y - mShip.mPosition.y;
  // No neighbour in that direction: the ship settles if it is already at its place and flies back
  // there if not.
  if (dx * dx + dy * dy < WorldMapFlightTuning::kArrival) {
    hoverAt(mWaypoint);
    mState = kWaiting;
    setRocketSound(TSM::WorldMapRocket::kIdle);
  } else {
    mShip.steerTo(target);
    updateShipPose(mWaypoint);
    updateFollowers();
    mState = kFlying;
    setRocketSound(TSM::WorldMapRocket::kLiftOff2);
  }
}

void WorldMap::handleInput() {
  Controller* pad = mArg.mController;
  if (pad == nullptr) return;
  const std::uint32_t trigger = pad->mButton.mTrigger;
  ::Screen::Game2DMgr* screens = ::Screen::Game2DMgr::sInstance;
  // The order sets the priority: Start, A, L, R, then the directions. Each button returns, so one
  // frame acts on one of them.
  if ((trigger & kButtonStart) != 0) {
    if (screens != nullptr) {
      screens->reset();
      mQuitWindow = cw::Screen::DispMemberWorldMapInfoWin0();
      mQuitWindow.mValue = 0;
      mQuitWindow.mInitialCursor = 0;
      // The state and the shade change only if the window really opened. Otherwise the ship
      // carries on as before.
      if (screens->openWorldMapInfoWindow0(mQuitWindow)) {
        mState = kQuitWindow;
        setRocketSound(TSM::WorldMapRocket::kDucked);
        mFlags |= kOverlayRising | kOverlayUnderPanel;
      }
    }
    return;
  }
  if ((trigger & kButtonA) != 0) {
    if (screens != nullptr) {
      screens->reset();
      mEnterWindow = cw::Screen::DispMemberWorldMapInfoWin1();
      mEnterWindow.mBackgroundAlpha = 0;
      if (screens->openWorldMapInfoWindow1(mEnterWindow)) {
        mState = kEnterWindow;
        setRocketSound(TSM::WorldMapRocket::kDucked);
        mFlags |= kOverlayRising | kOverlayUnderPanel;
      }
    }
    return;
  }
  if ((trigger & kButtonL) != 0) {
    TSSystem::playSystemSe(kSeLeave);
    mState = kLeavingLeft;
    return;
  }
  if ((trigger & kButtonR) != 0) {
    TSSystem::playSystemSe(kSeLeave);
    mState = kLeavingRight;
    return;
  }
  if (pad->mMainStick.mLength > 0.1f || (pad->mButton.mButton & 0xF) != 0) {
    // The first input acts at once, then a held direction is ignored for kRepeatFrames calls
    // before it acts again. Letting go clears the count, so quick taps are not held back.
    if (mRepeat == 0) {
      // The choice is made in the frame of the input.
      mRepeat = kRepeatFrames;
      mState = kChoosing;
      choose();
    } else {
      --mRepeat;
    }
  } else {
    mRepeat = 0;
  }
}

bool WorldMap::revealNextCourse() {
  for (int course = 1; course <= 3; ++course) {
    if ((mCourseFlags & (1u << course)) == 0) continue;
    // Clears the low bit so that a reveal plays once. The high copy stays for revealDone().
    mCourseFlags = static_cast<std::uint8_t>(mCourseFlags & ~(1u << course));
    // Course 2 runs from frame 300 to 600, which at 1.5 per frame takes 200 updates.
    mRevealFrame = kSegment * static_cast<float>(course - 1);
    mSegmentEnd = kSegment * static_cast<float>(course);
    mState = kReveal;
    return true;
  }
  return false;
}

void WorldMap::revealDone() {
  const float scale = kBurstScale[std::min<int>(mOpenCount, 4)];
  for (int course = 1; course <= 3; ++course) {
    // Tests the high copies, as the low bits have been used up by now. Points and bursts of all
    // new courses thus appear together.
    if ((mCourseFlags & (0x10u << course)) == 0) continue;
    Q2DPane* point = mapPane("Npoint", course);
    setVisible(point, true);
    const WorldMapPoint at = centreOf(point);
    efx2d::WorldMap::T2DNewmap burst;
    efx2d::ArgScale arg(at.x, at.y, scale);
    burst.create(&arg);
    if (course == 3) {
      efx2d::WorldMap::T2DShstar2 star;
      efx2d::ArgScale starArg(mStarPoint.x, mStarPoint.y, 1.0f);
      star.create(&starArg);
    }
  }
  // The newest course is the last open one, and the ship flies there by itself.
  mSelected = mOpenCount > 0 ? mOpenCount - 1 : 0;
  mWaypoint = mapPane("Nwait", mSelected);
  mPoint = mapPane("Npoint", mSelected);
  setRocketSound(TSM::WorldMapRocket::kLiftOff2);
  TSSystem::playSystemSe(kSeReveal);
  mPanel.mCourse = mSelected;
  mPanel.mCourseInfo = mArg.mCourses != nullptr ? mArg.mCourses->getCourseInfo(mSelected) : nullptr;
  mPanel.fadeOut();
  mState = kFlyToNew;
}

void WorldMap::showNewMarks() {
  const bool creature = mArg.mNewCreature, treasure = mArg.mNewTreasure;
  const struct {
    bool on;
    const char* text;
    const char* window;
  } marks[2] = {{creature, "T_new_l", "Nwinl"}, {treasure, "T_new_r", "Nwinr"}};
  for (const auto& mark : marks) {
    if (!mark.on) continue;
    Q2DPane* text = infoPane(mark.text);
    setVisible(text, true);
    setVisible(infoPane(mark.window), true);
    // Marks that the player has already seen appear without the puff, the growth and the sound.
    if (!mArg.mShown && text != nullptr) {
      efx2d::T2DChangesmoke puff;
      efx2d::onScreenFile(puff, 4);
      efx2d::Arg at(paneCentreX(text), paneCentreY(text));
      puff.create(&at);
    }
  }
  if (!creature && !treasure) return;
  if (mMarkColour != nullptr) mMarkColour->mFrame = 0;
  if (!mArg.mShown) {
    mMarkScale.upStandard();
    TSSystem::playSystemSe(kSeMarks);
  }
}

// --- The ship and the onions ---

void WorldMap::placeShipAt(const WorldMapPoint& point) {
  mShip.mPosition = point;
  // Keeps this frame's movement at zero. Otherwise the jump from the parking place would throw the
  // flame far off the ship.
  mShip.mPrevious = point;
  for (int i = 0; i < mFollowerCount; ++i) {
    mFollowers[i].mPosition = point;
    // The onions start at rest on the ship and spread out as they begin to chase.
    mFollowers[i].mVelocity = {};
  }
}

void WorldMap::hoverAt(Q2DPane* pane) {
  // The order matters: the pose needs the new position, and the onions need both the position and
  // mShipScale.
  mShip.hover(centreOf(pane));
  updateShipPose(pane);
  updateFollowers();
}

void WorldMap::updateShipPose(Q2DPane* pane) {
  Q2DPane* ship = iconPane("NROCKET");
  if (ship == nullptr) return;
  ship->moveTo(mShip.mPosition.x, mShip.mPosition.y);
  // The pane is turned to the opposite of the heading, so a ship flying up is rotated by half a
  // turn. The factor converts radians to degrees.
  ship->rotate(headingAngle({-mShip.mHeading.x, -mShip.mHeading.y}) * 57.295776f);
  // Moves gradually to the scale stored in the pane's user info, so the ship grows or shrinks on
  // its way between courses.
  mShip.mSmoothedScale =
      WorldMapFlightTuning::kHeadingWeight * mShip.mSmoothedScale + (1.0f - WorldMapFlightTuning::kHeadingWeight) * paneScale(pane);
  mShipScale = mShip.mSmoothedScale * kShipScale[std::min<int>(mOpenCount, 4)];
  ship->setScale(mShipScale, mShipScale);
  if (Q2DPane* flame = iconPane("Procket")) {
    const Q2DPoint3 c0 = flame->getGlobalCorner(0), c1 = flame->getGlobalCorner(1);
    const Q2DPoint3 c2 = flame->getGlobalCorner(2), c3 = flame->getGlobalCorner(3);
    const float keep = 1.0f - kFlameMix;
    // A point on the flame pane's middle line, 80 percent of the way from the edge between corners
    // 0 and 1 to the edge between corners 2 and 3, shifted by the ship's movement in this frame.
    mFlamePoint.x = keep * 0.5f * (c0.x + c1.x) + kFlameMix * 0.5f * (c2.x + c3.x) +
                    (mShip.mPosition.x - mShip.mPrevious.x);
    mFlamePoint.y = keep * 0.5f * (c0.y + c1.y) + kFlameMix * 0.5f * (c2.y + c3.y) +
                    (mShip.mPosition.y - mShip.mPrevious.y);
  } else {
    mFlamePoint = mShip.mPosition;
  }
  mFlameDirection = {-mShip.mHeading.x, -mShip.mHeading.y};
  mFlame = {mFlamePoint.x, mFlamePoint.y};
  mFlameDir = {mFlameDirection.x, mFlameDirection.y};
  // This burst is created anew with each call, while mRocketB and mRocketGlow keep running and are
  // just rescaled.
  efx2d::WorldMap::T2DRocketA burst;
  efx2d::WorldMap::ArgDirScale arg(mFlame.x, mFlame.y, mFlameDir.x, mFlameDir.y, mShipScale);
  burst.create(&arg);
  mRocketB.setScale(mShipScale);
  mRocketGlow.setScale(mShipScale);
}

void WorldMap::parkIcons() {
  // Only x changes. The positions are parked below as well, since the poses are worked out from
  // them and not from the panes.
  if (Q2DPane* ship = iconPane("NROCKET")) ship->moveTo(kParked, ship->getTranslateY());
  for (const char* tag : kOnionPanes) {
    if (Q2DPane* onion = iconPane(tag)) onion->moveTo(kParked, onion->getTranslateY());
  }
  mShip.mPosition.x = kParked;
  for (int i = 0; i < mFollowerCount; ++i) mFollowers[i].mPosition.x = kParked;
}

void WorldMap::updateFollowers() {
  for (int i = 0; i < mFollowerCount; ++i) {
    // A chain: the first onion chases the ship, the others the onion before them, which has
    // already moved in this frame.
    const WorldMapPoint leader = i == 0 ? mShip.mPosition : mFollowers[i - 1].mPosition;
    mFollowers[i].chase(leader, mShip.mPosition);
  }
  placeFollowers();
}

// Kept apart from the chase so that the window states can pose the onions without moving them.
void WorldMap::placeFollowers() {
  for (int i = 0; i < mFollowerCount; ++i) {
    mFollowers[i].applyPose(mShipScale);
    mGlints[i] = {mFollowers[i].mGlint.x, mFollowers[i].mGlint.y};
    mGlintDirs[i] = {mFollowers[i].mGlintDirection.x, mFollowers[i].mGlintDirection.y};
    mGlintEffects[i].setScale(mFollowers[i].mGlintScale);
  }
}

void WorldMap::killEffects() {
  // Ends what belongs to the ship and the onions. The map's flare and star go on until the
  // destructor.
  mRocketB.forceKill();
  mRocketGlow.forceKill();
  for (efx2d::WorldMap::T2DOnyonKira& glint : mGlintEffects) glint.forceKill();
}

// --- Drawing ---

void WorldMap::draw(Graphics& graphics, int layer) {
  // The layers are meant to be drawn in rising order, as the icons lie between the two map passes
  // and the windows go on top.
  switch (layer) {
    case 1: drawMap(graphics); break;
    case 2: drawIcons(graphics); break;
    case 3: drawMapOver(graphics); break;
    case 4: draw2D(graphics); break;
    default: break;
  }
}

void WorldMap::drawMap(Graphics& graphics) {
  if (mMapScreen == nullptr) return;
  Q2DGrafContext& persp = graphics.mPerspGraph;
  persp.setPort();
  // The map leaves the frame buffer's alpha untouched. Writing is switched on again at the end for
  // whatever draws next.
  vesper::vx::set_alpha_update(false);
  for (const char* tag : kMapPassPanes) setVisible(mapPane(tag), true);
  setVisible(mapPane("Nhapa"), false);
  mMapScreen->draw(graphics, persp);
  vesper::vx::set_alpha_update(true);
}

void WorldMap::drawIcons(Graphics& graphics) {
  if (mIconScreen == nullptr) return;
  Q2DGrafContext& persp = graphics.mPerspGraph;
  persp.setPort();
  mIconScreen->draw(graphics, persp);
}

void WorldMap::drawMapOver(Graphics& graphics) {
  if (mMapScreen == nullptr) return;
  Q2DGrafContext& persp = graphics.mPerspGraph;
  persp.setPort();
  vesper::vx::set_alpha_update(false);
  // Same screen as in drawMap(), now with the ground hidden, so Nhapa lands on top of the ship and
  // the onions.
  for (const char* tag : kMapPassPanes) setVisible(mapPane(tag), false);
  setVisible(mapPane("Nhapa"), true);
  mMapScreen->draw(graphics, persp);
  vesper::vx::set_alpha_update(true);
  // Drawn between the map and the panel, so the map darkens while the panel stays bright. The port
  // is set again afterwards for the panel.
  if ((mFlags & kOverlayUnderPanel) != 0 && mOverlayAlpha > 0) drawShade(graphics, mOverlayAlpha);
  persp.setPort();
  if (mInfoScreen != nullptr) mInfoScreen->draw(graphics, persp);
}

void WorldMap::draw2D(Graphics& graphics) {
  // The other place for the shade: over the panel, but still beneath the windows drawn next.
  if ((mFlags & kOverlayUnderPanel) == 0 && mOverlayAlpha > 0) drawShade(graphics, mOverlayAlpha);
  if (::Screen::Game2DMgr::sInstance != nullptr) ::Screen::Game2DMgr::sInstance->draw(graphics);
}

}  // namespace hd::Screen

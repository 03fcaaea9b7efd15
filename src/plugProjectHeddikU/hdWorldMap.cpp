// The world map's cursor over the open courses and the choice of one.
#include "hd/WorldMap.h"

#include "Game/PlayData.h"
#include "Game/StageList.h"
#include "hd/WorldMapFlight.h"
#include "sysVTU/Controller.h"

namespace hd::Screen {

int WorldMap::courseCount() const { return mArg.mCourses != nullptr ? mArg.mCourses->getCourseCount() : 0; }

bool WorldMap::isOpen(int course) const {
  if (course < 0 || course >= courseCount()) return false;
  return Game::playData == nullptr || (course < Game::playData->getCourseCount() && Game::playData->isCourseOpen(course));
}

int WorldMap::openCount() const {
  int open = 0;
  for (int course = 0; course < 4; ++course) open += isOpen(course) ? 1 : 0;
  return open;
}

void WorldMap::init(const WorldMapInitArg& arg) {
  mArg = arg;
  mCursor = isOpen(arg.mCourse) ? arg.mCourse : -1;
  for (int course = 0; mCursor < 0 && course < courseCount(); ++course) {
    if (isOpen(course)) mCursor = course;
  }
}

void WorldMap::loadResources() {}

void WorldMap::moveByDirection(const Controller& pad) {
  const std::uint32_t held = pad.mButton.mButton;
  if (pad.mMainStick.mLength <= 0.1f && (held & 0xF) == 0) {
    mRepeat = 0;
    return;
  }
  if (mRepeat != 0) {
    --mRepeat;
    return;
  }
  mRepeat = kRepeatFrames;
  const int next = courseInDirection(mCursor, openCount(), (held & kLeft) != 0, (held & kRight) != 0,
                                     (held & kUp) != 0, (held & kDown) != 0);
  if (next >= 0) mCursor = next;
}

int WorldMap::update(Game::CourseInfo*& course) {
  course = nullptr;
  Controller* pad = mArg.mController;
  if (pad == nullptr || mCursor < 0) return kNone;
  moveByDirection(*pad);
  if ((pad->mButton.mTrigger & kButtonA) == 0) return kNone;
  course = mArg.mCourses->getCourseInfo(mCursor);
  return kCourseChosen;
}

void WorldMap::draw(Graphics&, int) {}

}  // namespace hd::Screen

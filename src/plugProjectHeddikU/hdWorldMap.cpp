// The world map's first version: a cursor over the open courses and the
// choice of one.
#include "hd/WorldMap.h"

#include "Game/PlayData.h"
#include "Game/StageList.h"
#include "sysVTU/Controller.h"

namespace hd::Screen {

int WorldMap::courseCount() const { return mArg.mCourses != nullptr ? mArg.mCourses->getCourseCount() : 0; }

bool WorldMap::isOpen(int course) const {
  if (course < 0 || course >= courseCount()) return false;
  return Game::playData == nullptr || (course < Game::playData->getCourseCount() && Game::playData->isCourseOpen(course));
}

void WorldMap::init(const WorldMapInitArg& arg) {
  mArg = arg;
  mCursor = isOpen(arg.mCourse) ? arg.mCourse : -1;
  for (int course = 0; mCursor < 0 && course < courseCount(); ++course) {
    if (isOpen(course)) mCursor = course;
  }
}

void WorldMap::loadResources() {}

int WorldMap::update(Game::CourseInfo*& course) {
  course = nullptr;
  Controller* pad = mArg.mController;
  if (pad == nullptr || mCursor < 0) return kNone;
  const std::uint32_t pressed = pad->mButton.mTrigger | pad->mButton.mRepeat;
  const int count = courseCount();
  if ((pressed & (kLeft | kRight)) != 0) {
    const int step = (pressed & kRight) != 0 ? 1 : -1;
    // The next open course that way; the cursor stays at the last one.
    for (int next = mCursor + step; next >= 0 && next < count; next += step) {
      if (isOpen(next)) {
        mCursor = next;
        break;
      }
    }
  }
  if ((pad->mButton.mTrigger & kButtonA) == 0) return kNone;
  course = mArg.mCourses->getCourseInfo(mCursor);
  return kCourseChosen;
}

void WorldMap::draw(Graphics&, int) {}

}  // namespace hd::Screen

// File: hd/WorldMap.h
//
// The world map between the days of the story: it is given the state's
// heap, the course list, the controller, the day number, the course to
// show first and whether the picture books have news, and answers each
// frame with a code and a course. This version keeps a cursor on the open
// courses: a held direction of the pad or the stick moves it along the
// map's paths (at once, then every ninth frame while held) and A chooses
// the course under it; its four draw layers draw nothing yet. Game
// thread.
#pragma once

#include <cstdint>

#include "Quarto/QKernel/QKRHeap.h"

class Controller;
class Graphics;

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
  // The buttons the map reads: the pad's directions and the stick's
  // (bits 0x1000000 to 0x8000000), held.
  static constexpr std::uint32_t kLeft = 0x0001 | 0x1000000;
  static constexpr std::uint32_t kRight = 0x0002 | 0x2000000;
  static constexpr std::uint32_t kDown = 0x0004 | 0x4000000;
  static constexpr std::uint32_t kUp = 0x0008 | 0x8000000;
  static constexpr std::uint32_t kButtonA = 0x0100;
  // Frames a held direction waits before it moves the cursor again.
  static constexpr std::uint8_t kRepeatFrames = 8;

  virtual ~WorldMap() = default;
  void init(const WorldMapInitArg& arg);
  // The map's own files into the heap it was given (none yet).
  void loadResources();
  // One frame: the code and, for a chosen course, the course (else null).
  virtual int update(Game::CourseInfo*& course);
  // Layer 1 to 4 of the map.
  void draw(Graphics& graphics, int layer);

  // The course under the cursor (an index, -1 when no course is open).
  std::int32_t cursor() const { return mCursor; }

  WorldMapInitArg mArg;

 private:
  bool isOpen(int course) const;
  int courseCount() const;
  // The open courses among the map's four.
  int openCount() const;
  // A held direction: the course that way, at once and then after the
  // repeat wait.
  void moveByDirection(const Controller& pad);
  std::int32_t mCursor = -1;
  std::uint8_t mRepeat = 1;
};

}  // namespace hd::Screen

// File: hd/WorldMap.h
//
// The world map between the days of the story: it is given the state's
// heap, the course list, the controller, the day number, the course to
// show first and whether the picture books have news, and answers each
// frame with a code and a course. This first version keeps a cursor on
// the open courses (left and right move it, held for the repeat the
// controller was given) and chooses the course under it with A; its four
// draw layers draw nothing yet. Game thread.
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
  // The buttons the map reads (the stick's left and right are the
  // repeated bits 0x1000000 and 0x2000000).
  static constexpr std::uint32_t kLeft = 0x0001 | 0x1000000;
  static constexpr std::uint32_t kRight = 0x0002 | 0x2000000;
  static constexpr std::uint32_t kButtonA = 0x0100;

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
  std::int32_t mCursor = -1;
};

}  // namespace hd::Screen

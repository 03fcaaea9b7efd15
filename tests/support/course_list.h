// File: tests/support/course_list.h
//
// A story stage list built by hand and published as `Game::stageList` while
// it lives: courses with their caves (identifier and treasure count), their
// limited-generator counts and their treasure total, for the play data's
// per-course records.
#pragma once

#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

#include "Game/StageList.h"

namespace test_support {

struct CourseSpec {
  const char* name;
  std::vector<std::pair<const char*, int>> caves;  // identifier, treasures
  int nonLoops = 0;
  int loops = 0;
  int treasureTotal = 0;
};

class CourseList {
 public:
  explicit CourseList(std::initializer_list<CourseSpec> specs) : saved_(Game::stageList) {
    int index = 0;
    for (const CourseSpec& spec : specs) {
      auto course = std::make_unique<Game::CourseInfo>();
      course->mName = spec.name;
      course->mCourseIndex = static_cast<std::uint32_t>(index++);
      course->mNonLoopCount = spec.nonLoops;
      course->mLoopCount = spec.loops;
      course->mTrailing = spec.treasureTotal;
      for (const auto& [id, treasures] : spec.caves) {
        auto cave = std::make_unique<Game::CaveOtakara>();
        cave->mCaveId.setText(id);
        cave->mTreasureCount = static_cast<std::uint8_t>(treasures);
        course->mCaveList.add(cave.get());
        ++course->mCaveCount;
        caves_.push_back(std::move(cave));
      }
      list_.add(course.get());
      courses_.push_back(std::move(course));
    }
    list_.mCourseCount = static_cast<std::uint16_t>(courses_.size());
    Game::stageList = &list_;
  }
  ~CourseList() { Game::stageList = saved_; }
  CourseList(const CourseList&) = delete;
  CourseList& operator=(const CourseList&) = delete;

 private:
  Game::StageList list_;
  std::vector<std::unique_ptr<Game::CourseInfo>> courses_;
  std::vector<std::unique_ptr<Game::CaveOtakara>> caves_;
  Game::StageList* saved_;
};

}  // namespace test_support

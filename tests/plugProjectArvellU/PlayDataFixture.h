// File: tests/plugProjectArvellU/PlayDataFixture.h
//
// A world test with a story stage list of two courses and pellet lists of
// three treasures, two items and one corpse kind, so a play data made in
// the test sizes its per-course and per-kind records from them: course 0
// lists the caves "c0a0" (5 treasures) and "c0a1" (3), course 1 the cave
// "c1a0" (4); the courses have 3 non-loop and 9 loop limited generators.
#pragma once

#include <memory>

#include "Game/Pellet.h"
#include "Game/PlayData.h"
#include "plugProjectArvellU/WorldFixture.h"
#include "support/course_list.h"

namespace play_test {

inline constexpr int kTreasures = 3;
inline constexpr int kItems = 2;
inline constexpr int kCorpses = 1;

class PlayDataTest : public world_test::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    Game::PelletList::clear();
    for (const char* name : {"t0", "t1", "t2"}) Game::PelletList::add(3, name);
    for (const char* name : {"i0", "i1"}) Game::PelletList::add(4, name);
    Game::PelletList::add(1, "c0");
    courses_ = std::make_unique<test_support::CourseList>(std::initializer_list<test_support::CourseSpec>{
        {"course0", {{"c0a0", 5}, {"c0a1", 3}}, 3, 9, 30}, {"course1", {{"c1a0", 4}}, 3, 9, 40}});
    data_ = std::make_unique<Game::PlayData>();
  }
  void TearDown() override {
    data_.reset();
    courses_.reset();
    Game::PelletList::clear();
    WorldTest::TearDown();
  }

  static std::uint32_t id(const char* text) {
    FourCharId key;
    key.setText(text);
    return key.mId;
  }

  std::unique_ptr<test_support::CourseList> courses_;
  std::unique_ptr<Game::PlayData> data_;
};

}  // namespace play_test

// File: tests/plugProjectHeddikU/WorldMapFixture.h
//
// The world map over its test archive (support/world_map_files.h) on the
// game 2D manager's disc, a play data of four courses (three, four, four
// and three caves) and the map's particle file in slot 1 with resources 0
// to 8; `makeMap` makes, inits and loads a map as the world-map state does
// and `step` runs one frame of it under the scripted pad, drawn in its
// four passes as the state draws it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Game/Particle2dMgr.h"
#include "Game/PlayData.h"
#include "Game/StageList.h"
#include "Quarto/Q2D/Q2DPane.h"
#include "Quarto/QPA/QPAEmitter.h"
#include "Quarto/QPA/QPAResource.h"
#include "hd/WorldMap.h"
#include "plugProjectDelvaneU/Game2DFixture.h"
#include "support/course_list.h"
#include "support/qpa_writer.h"
#include "support/world_map_files.h"
#include "sysVTU/Graphics.h"

namespace world_map_test {

using hd::Screen::WorldMap;

class WorldMapTest : public screen_test::Game2DTest {
 protected:
  void SetUp() override {
    extraFiles_.push_back(test_support::world_map_disc_file());
    // The question windows' texts.
    withMessages_ = true;
    Game2DTest::SetUp();
    courses_ = std::make_unique<test_support::CourseList>(std::initializer_list<test_support::CourseSpec>{
        {"course0", {{"c0a0", 5}, {"c0a1", 3}, {"c0a2", 4}}, 1, 1, 12},
        {"course1", {{"c1a0", 4}, {"c1a1", 2}, {"c1a2", 12}, {"c1a3", 1}}, 1, 1, 19},
        {"course2", {{"c2a0", 2}, {"c2a1", 2}, {"c2a2", 2}, {"c2a3", 2}}, 1, 1, 8},
        {"course3", {{"c3a0", 3}, {"c3a1", 3}, {"c3a2", 3}}, 1, 1, 9}});
    // A play data of the four courses.
    delete Game::playData;
    Game::playData = new Game::PlayData();
    // The map's own particle file in slot 1, never calculated: every
    // effect made stays as its emitters.
    std::vector<test_support::QpaResource> list;
    for (std::uint16_t id = 0; id <= 8; ++id) {
      list.push_back({id, {test_support::qpa_emitter(), test_support::qpa_base_shape()}});
    }
    particleFile_ = test_support::qpa_container(list);
    TParticle2dMgr::createInstance();
    TParticle2dMgr* particles = TParticle2dMgr::sInstance;
    particles->mResourceManager =
        new (4) QPAResourceManager(particleFile_.data(), static_cast<std::uint32_t>(particleFile_.size()), nullptr);
    particles->mEmitterManager = new (4) QPAEmitterManager(4096, 1024, nullptr, 8, 2);
    particles->mEmitterManager->registerResourceManager(particles->mResourceManager, 1);
  }
  void TearDown() override {
    delete map_;
    map_ = nullptr;
    TParticle2dMgr::deleteInstance();
    courses_.reset();
    Game2DTest::TearDown();
  }
  // Courses 0 .. open-1 open; those below `known` shown on an earlier
  // visit.
  void openCourses(int open, int known) {
    for (int c = 1; c < open; ++c) Game::playData->openCourse(c);
    for (int c = 0; c < known; ++c) Game::playData->visitCourse(c);
  }
  WorldMap* makeMap(int start = 0, bool newCreature = false, bool shown = false) {
    map_ = new WorldMap();
    hd::Screen::WorldMapInitArg arg;
    arg.mCourses = Game::stageList;
    arg.mController = pad_;
    arg.mCourse = start;
    arg.mNewCreature = newCreature;
    arg.mShown = shown;
    map_->init(arg);
    map_->loadResources();
    return map_;
  }
  int step(std::uint32_t held = 0, std::uint32_t pressed = 0, float stick = 0.0f) {
    pad_->mButton.mButton = held;
    pad_->mButton.mTrigger = pressed;
    pad_->mMainStick.mLength = stick;
    TParticle2dMgr::sInstance->update();
    Game::CourseInfo* course = nullptr;
    Game::CourseInfo* selected = Game::stageList->getCourseInfo(map_->cursor());
    const int answer = map_->update(course);
    EXPECT_EQ(course, selected) << "the course selected as the frame began";
    // A screen's archive loads at once.
    if (Screen::SceneBase* current = mgr()->getCurrentScene()) {
      if (current->getState() == Screen::SceneBase::kLoading && current->mArchivePath[0] != '\0') {
        Resource::gResMgr2D->sync(&current->mCommand, true);
      }
    }
    screens_->update();
    // Drawn as the state draws it: the panes' places for the next frame.
    for (int pass = 1; pass <= 4; ++pass) map_->draw(graphics_, pass);
    return answer;
  }
  // Frames until the map is in `state` (at most `limit`); the frames run.
  int until(int state, int limit = 1000) {
    int n = 0;
    while (map_->state() != state && n < limit) {
      step();
      ++n;
    }
    EXPECT_EQ(map_->state(), state);
    return n;
  }
  int effects(std::uint16_t firstId) {
    int n = 0;
    QPAEmitterManager* m = TParticle2dMgr::sInstance->mEmitterManager;
    for (std::uint8_t g = 0; g < 8; ++g) {
      for (QSUPtrLink* l = m->mGroups[g].getFirst(); l != nullptr; l = l->getNext()) {
        n += static_cast<QPAEmitter*>(l->getObject())->mResource->mId == firstId;
      }
    }
    return n;
  }
  Q2DPane* mapPane(const std::string& tag) { return map_->mMapScreen->findByTag(Q2DTag(tag.c_str())); }
  int count(std::uint32_t id) {
    int n = 0;
    for (std::uint32_t s : sound_->mSystemSe) n += s == id;
    return n;
  }

  std::unique_ptr<test_support::CourseList> courses_;
  test_support::QpaBytes particleFile_;
  WorldMap* map_ = nullptr;
  Graphics graphics_;
};

}  // namespace world_map_test

// File: tests/plugProjectArvellU/StoryFixture.h
//
// The story section as the section loop runs it, without a display: the
// disc thread runs its steps at once, the section's menus answer from a
// script and its cut scenes are written down instead of played.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/BaseGameSection.h"
#include "Game/MapMgr.h"
#include "sysCommonU/MoveInfo.h"
#include "sysCommonU/Triangle.h"
#include "Game/PlayData.h"
#include "cw/DispMembers.h"
#include "Game/SingleGameSection.h"
#include "Quarto/QKernel/QKRExpHeap.h"
#include "plugProjectArvellU/WorldFixture.h"
#include "support/game_boot_files.h"
#include "sysVTU/SectionHooks.h"

namespace story_test {

struct PlayedMovie {
  std::string name;
  Vector3f position;
};

// Level ground at y = 0 over a 4000-unit square.
struct FlatMap : public Game::MapMgr {
  void getBoundBox2d(float rect[4]) override {
    rect[0] = rect[1] = -2000.0f;
    rect[2] = rect[3] = 2000.0f;
  }
  void getBoundBox(BoundBox& box) override {
    box.mMin = Vector3f(-2000.0f, 0.0f, -2000.0f);
    box.mMax = Vector3f(2000.0f, 10.0f, 2000.0f);
  }
  bool findRayIntersection(RayProbe&) override { return false; }
  void traceMove(MoveInfo& info, float dt) override {
    Vector3f& c = info.mMoveSphere->mPosition;
    Vector3f& v = *info.mVelocity;
    c += v * dt;
    if (c.y >= info.mMoveSphere->mRadius + 0.01f) return;
    c.y = info.mMoveSphere->mRadius;
    if (v.y < 0.0f) v.y = 0.0f;
    info.mFloorTriangle = &mTriangle;
    info.mFloorNormal = Vector3f(0.0f, 1.0f, 0.0f);
  }
  float getHeight(const Vector3f&) override { return 0.0f; }
  void getGroundInfo(TriangleProbe&) override {}
  void gatherTriangles(TriangleGather&) override {}
  Sys::Triangle mTriangle;
};

class TestStory : public Game::SingleGameSection {
 public:
  Game::MapMgr* makeGroundMap() override { return new FlatMap(); }
  explicit TestStory(QKRHeap* heap) : SingleGameSection(heap, false) {}
  bool openMenu(int menuBit, cw::Screen::DispMemberBase& record) override {
    opened.push_back(menuBit);
    lastRecord = &record;
    if (auto* demo = dynamic_cast<cw::Screen::DispMemberAnaDemo*>(&record)) lastCount = demo->mTuffCount;
    return menuOpens;
  }
  int readMenuAnswer(int menuBit) override {
    asked.push_back(menuBit);
    return answer;
  }
  int playMovie(Game::MoviePlayArg& arg) override {
    movies.push_back({arg.mFolder, arg.mPosition});
    return 0;
  }
  void startSoundScene(const Game::StorySceneRecord& record) override { areaIds.push_back(record.mAreaId); }

  bool menuOpens = true;
  int answer = 0;
  std::vector<int> opened;
  std::vector<int> asked;
  cw::Screen::DispMemberBase* lastRecord = nullptr;
  int lastCount = -1;
  std::vector<PlayedMovie> movies;
  std::vector<int> areaIds;
};

class StoryTest : public world_test::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    Game::reset_world_globals();
    kit().insertDisc(test_support::game_boot_files());
    Game::BaseGameSection::Hooks::restoreDefaults();
    Game::BaseGameSection::Hooks& hooks = Game::BaseGameSection::Hooks::get();
    hooks.runOnDiscThread = [](DvdThreadRequest* request, IDelegate* delegate) {
      request->setFunction(delegate);
      delegate->invoke();
      request->mState = DvdThreadRequest::kDone;
    };
    hooks.waitFrameLimit = 8;
    previous_ = QKRHeap::getCurrentHeap();
    parent_ = QKRExpHeap::create(12u << 20, previous_, false);
    Game::SingleGame::ScriptedState::sLog = nullptr;
    Game::SingleGame::ScriptedState::sRunStory = false;
    Game::playData = &play_;
  }
  void TearDown() override {
    if (section_ != nullptr) {
      if (section_->mFloatHeap != nullptr) section_->clearFloatMemory();
      delete section_;
    }
    QKRHeap::makeCurrent(previous_);
    parent_->destroy();
    Game::BaseGameSection::Hooks::restoreDefaults();
    Game::SingleGame::ScriptedState::sLog = nullptr;
    Game::SingleGame::ScriptedState::sRunStory = false;
    Game::reset_world_globals();
    Game::playData = nullptr;
    WorldTest::TearDown();
  }
  // Made and through init (fix memory, the state machine in the file
  // select).
  TestStory* makeStory() {
    section_ = new TestStory(parent_);
    testing::internal::CaptureStdout();
    section_->init();
    testing::internal::GetCapturedStdout();
    return section_;
  }
  void loadDay() {
    testing::internal::CaptureStdout();
    section_->setupFloatMemory();
    testing::internal::GetCapturedStdout();
  }

  Game::PlayData play_;
  QKRHeap* previous_ = nullptr;
  QKRExpHeap* parent_ = nullptr;
  TestStory* section_ = nullptr;
};

}  // namespace story_test

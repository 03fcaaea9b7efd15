// File: tests/plugProjectArvellU/SectionFixture.h
//
// The game sections as the section loop runs them, over the synthetic boot
// disc: the world's globals put back (WorldTest), the disc's treasures
// registered as the boot's pellet lists do, the disc thread's steps run at
// once, the section's steps and each empty frame written to the trace, and
// a 12 MB parent heap the section is made in. `intoPlay` runs a versus or
// challenge section's frames until its machine reaches play.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "Game/BaseGameSection.h"
#include "Game/GameSystem.h"
#include "Game/Pellet.h"
#include "Game/VsGameSection.h"
#include "Game/VsGameState.h"
#include "Quarto/QKernel/QKRExpHeap.h"
#include "plugProjectArvellU/WorldFixture.h"
#include "support/game_boot_files.h"
#include "sysVTU/Delegate.h"
#include "sysVTU/DvdThread.h"
#include "sysVTU/SectionHooks.h"

namespace section_test {

class SectionTest : public world_test::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    Game::reset_world_globals();
    kit().insertDisc(test_support::game_boot_files());
    // The disc's treasures, as the boot's pellet lists register them: the
    // versus floor places its marbles and flowers by these names.
    Game::PelletList::clear();
    for (const char* name : {"be_dama_red_l", "be_dama_blue_l", "be_dama_yellow_l", "flower_red"}) {
      Game::PelletList::add(3, name);
    }
    Game::BaseGameSection::Hooks::restoreDefaults();
    Game::BaseGameSection::Hooks& hooks = Game::BaseGameSection::Hooks::get();
    // The disc thread runs the step at once.
    hooks.runOnDiscThread = [](DvdThreadRequest* request, IDelegate* delegate) {
      request->setFunction(delegate);
      delegate->invoke();
      request->mState = DvdThreadRequest::kDone;
    };
    hooks.trace = [](const char* step) { trace().emplace_back(step); };
    hooks.waitFrameLimit = 8;
    // Each empty frame notes the game system's pause.
    SectionHooks::get().beginFrame = [] {
      std::string line = "beginFrame";
      if (Game::gameSystem != nullptr && Game::gameSystem->paused()) {
        line += " paused " + std::to_string(Game::gameSystem->mPauseDelay);
      }
      trace().push_back(line);
    };
    previous_ = QKRHeap::getCurrentHeap();
    parent_ = QKRExpHeap::create(12u << 20, previous_, false);
  }
  void TearDown() override {
    if (section_ != nullptr) {
      if (section_->mFloatHeap != nullptr) section_->clearFloatMemory();
      delete section_;
    }
    QKRHeap::makeCurrent(previous_);
    parent_->destroy();
    Game::BaseGameSection::Hooks::restoreDefaults();
    Game::reset_world_globals();
    Game::PelletList::clear();
    WorldTest::TearDown();
  }
  template <typename T>
  T* make() {
    auto* section = new T(parent_);
    section_ = section;
    return section;
  }
  // The lines from the first `from` on, up to (not including) `to`.
  static std::vector<std::string> span(const std::string& from, const std::string& to) {
    std::vector<std::string> out;
    bool in = false;
    for (const std::string& line : trace()) {
      if (line == from) in = true;
      if (in && line == to) break;
      if (in) out.push_back(line);
    }
    return out;
  }
  static bool traced(const std::string& line) {
    return std::find(trace().begin(), trace().end(), line) != trace().end();
  }

  QKRHeap* previous_ = nullptr;
  QKRExpHeap* parent_ = nullptr;
  Game::BaseGameSection* section_ = nullptr;
};

inline void intoPlay(Game::VsGameSection* section) {
  for (int frame = 0; frame < 8; ++frame) {
    Game::VsGame::State* state = section->mCurrentState;
    if (state != nullptr && (state->mId == Game::VsGame::kGame || state->mId == Game::VsGame::kVersusGame)) return;
    section->doUpdate();
  }
}

}  // namespace section_test

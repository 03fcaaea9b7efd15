// File: tests/plugProjectCorwentU/ScreenSoundRecorder.h
//
// A sound system that records the system sounds the screens start, with a
// running section scene whose pause state the screens change. Made on the
// current heap; the system fixture deletes it with the resident data.
#pragma once

#include <cstdint>
#include <vector>

#include "TSSystem/SceneMgr.h"
#include "TSSystem/SysIF.h"

namespace screen_test {

class SoundRecorder : public TSSystem::SysIF {
 public:
  SoundRecorder() {
    mSceneMgr = new TSM::SceneMgr();
    mSceneMgr->startScene(3);
    sInstance = this;
  }
  void startSystemSe(std::uint32_t id, std::uint32_t) override { mSystemSe.push_back(id); }
  TSM::Scene* scene() { return mSceneMgr->getCurrentScene(); }
  std::vector<std::uint32_t> mSystemSe;
};

}  // namespace screen_test

// File: tests/plugProjectArvellU/SoundSceneFixture.h
//
// The sound layer of a game section for a game test: the synthetic boot
// disc's sound files, the sound system (no audio output) and a current
// sound scene of a chosen kind (7 the versus battle), so that game code
// reaches the directors of the scene's music as it does in play; or the
// sound system alone, for a section that makes its scene itself. Open it
// after the test's SystemTest has been set up and close it before that is
// torn down.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Quarto/QAS/QASDriver.h"
#include "Quarto/QAS/QASTrack.h"
#include "Quarto/QAS/QASTestEngine.h"
#include "Quarto/QKernel/QKRHeap.h"
#include "TSM/BossBgmFader.h"
#include "TSM/SceneMgr.h"
#include "TSSystem/Director.h"
#include "TSSystem/Seq.h"
#include "TSSystem/SeqTrack.h"
#include "TSSystem/TSGame.h"
#include "support/game_boot_files.h"
#include "support/sound_disc.h"
#include "sysVTU/System.h"

namespace sound_scene_test {

// `base` with `extra`'s files in place of its files of the same names.
inline std::vector<std::pair<std::string, std::vector<std::uint8_t>>> withFiles(
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> base,
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> extra) {
  std::erase_if(base, [&extra](const auto& file) {
    return std::any_of(extra.begin(), extra.end(), [&file](const auto& e) { return e.first == file.first; });
  });
  for (auto& file : extra) base.push_back(std::move(file));
  return base;
}

// The boot's sound system over the boot disc with the sound files, with
// its global scene and no game scene yet: a section makes its own, as in
// play. `insert` puts the disc into the drive.
template <typename Insert>
void openSoundSystem(Insert insert) {
  TSSystem::SceneMgr::setFrameWait([] {
    if (QASDiscTask::getThread() != nullptr) qas_test::waitForDiscTasks();
  });
  auto files = test_support::game_boot_files_with(test_support::sound_scene_files());
  insert(files);
  QKRHeap* previous = QKRHeap::getCurrentHeap();
  QKRHeap::makeCurrent(sys->mSystemHeap);
  sys->createSoundSystem();
  QKRHeap::makeCurrent(previous);
}

class SoundScene {
 public:
  // `insert` puts the boot disc with the sound files into the drive;
  // `challenge`: the challenge stage's number (-1 none).
  template <typename Insert>
  SoundScene(int kind, Insert insert, std::int16_t challenge = -1) {
    openSoundSystem(insert);
    if (TSM::BossBgmFader::Mgr::sInstance == nullptr) new TSM::BossBgmFader::Mgr();
    mInfo.mKind = static_cast<std::uint8_t>(kind);
    mInfo.mCaveId = 't' << 24 | 'e' << 16 | 's' << 8 | 't';
    mInfo.mFloorMusic = TSGame::CaveFloorInfo::kNormal;
    mInfo.mChallenge = challenge;
    mScene = scenes()->newScene(mInfo);
  }
  ~SoundScene() {
    if (scenes() != nullptr && scenes()->getCurrentScene() != nullptr) scenes()->deleteCurrentScene();
  }
  SoundScene(const SoundScene&) = delete;
  SoundScene& operator=(const SoundScene&) = delete;

  // Every track of the scene's main music bound to a kit track of its own
  // (directors act only on bound tracks), and one frame of the directors.
  void bindTracks() {
    TSSystem::DirectedBgm* music = TSGame::getMainDirectedBgm();
    if (music == nullptr || music->mDirectors == nullptr) return;
    music->getRootTrack()->bindTrack(&mKit[16]);
    music->mDirectors->trackBound(&mKit[16]);
    for (int n = 0; n < 16; ++n) {
      mKit[n].setParamBlock(&mBlocks[n]);
      music->getChildTrack(n)->bindTrack(&mKit[n]);
      music->mDirectors->trackBound(&mKit[n]);
    }
    music->mDirectors->exec();
  }

  static TSM::SceneMgr* scenes() { return static_cast<TSM::SceneMgr*>(TSSystem::SceneMgr::sInstance); }
  bool ready() const { return mScene != nullptr; }

  TSGame::CaveFloorInfo mInfo;
  TSSystem::Scene* mScene = nullptr;
  QASTrack mKit[17];
  QASTrackParamBlock mBlocks[16] = {};
};

}  // namespace sound_scene_test

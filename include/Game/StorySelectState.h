// File: Game/StorySelectState.h
//
// The world map between the story's days: the courses the play has
// opened, the map and its particles and sound scene loaded on the disc
// thread into a heap of its own, then the player's choice of a course to
// load, a picture book to open, or leaving the story. The heap is given
// back whole when the state ends. Game thread (the load job runs on the
// disc thread).
#pragma once

#include <cstddef>

#include <cstdint>

#include "Game/SingleGameSection.h"

class Controller;
class QKRExpHeap;
class QPAEmitterManager;
class QPAResourceManager;

namespace hd::Screen {
class WorldMap;
}

namespace Game {
namespace SingleGame {

class SelectState : public State {
 public:
  enum Stage : std::int32_t { kSetup = 0, kLoading = 1, kRunning = 2 };
  // The sound scene of the map (one more when a course is new).
  static constexpr int kSoundScene = 11;
  static constexpr const char* kParticleFile = "user/Bostrin/effect/eff2d_world_map.qpc";

  SelectState();
  ~SelectState() override;
  void init(SingleGameSection& section, void* arg) override;
  void exec(SingleGameSection& section) override;
  void cleanup(SingleGameSection& section) override;
  void draw(SingleGameSection& section, Graphics& graphics) override;

  // The load job (on the disc thread): the sound scene, the map's
  // particles and the map's own files.
  void loadJob();

  std::int32_t mStage = kSetup;
  hd::Screen::WorldMap* mWorldMap = nullptr;
  QKRExpHeap* mHeap = nullptr;
  QKRHeap* mParentHeap = nullptr;
  // The course last shown in a picture book (-1 none), kept across visits.
  std::int32_t mLastCourse = -1;
  bool mNewCourseOpen = false;
  bool mHasSoundScene = false;
  // The map's particle resource and emitters while the map runs.
  QPAResourceManager* mParticles = nullptr;
  QPAEmitterManager* mEmitters = nullptr;
  Controller* mPad = nullptr;
  Delegate<SelectState> mLoadJob{this, &SelectState::loadJob};

  // The parent heap's free size at the last and the previous entry of the
  // map.
  static std::int32_t sFreeSize;
  static std::int32_t sPreviousFreeSize;
  // The heap check shown over the map: "* difference previous current"
  // when both remembered free sizes are known and differ; false (and
  // nothing written) otherwise.
  static bool heapLine(char* out, std::size_t size);

 private:
  void setup(SingleGameSection& section);
  void run(SingleGameSection& section);
  // The heap the map loads into must be the current one.
  void checkHeap();
};

}  // namespace SingleGame
}  // namespace Game

// File: tests/plugProjectArvellU/determinism/CrowdScene.h
//
// The crowd scene of the world's determinism check and benchmark: 100
// plant-creature stand-ins following two captain stand-ins in a
// formation-sized patch, and 30 enemy stand-ins walking between points
// (or other counts: the tuffs split between the captains, the enemies in
// rows of 30), pushed apart through the creature pyramid's collision pass and the
// creatures' pair answer. Each tick gives a digest of every position and
// velocity and the pass counter. The scene needs a current kit heap.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace Game {
class CellPyramid;
class Creature;
class UpdateMgr;
}  // namespace Game

namespace crowd_scene {

class Crowd {
 public:
  static constexpr int kTuffs = 100;
  static constexpr int kCaptains = 2;
  static constexpr int kEnemies = 30;

  Crowd() : Crowd(kTuffs, kCaptains, kEnemies) {}
  Crowd(int tuffs, int captains, int enemies);
  ~Crowd();
  Crowd(const Crowd&) = delete;
  Crowd& operator=(const Crowd&) = delete;

  // Steering and movement of every creature, the cells, then the pass.
  void tick();
  // The tick's three parts, in this order (the benchmark times each).
  void steer();
  void enterCells();
  void pass();
  // Positions, velocities and the pass counter of the current tick.
  std::uint64_t digest() const;
  // The pairs the last tick's pass resolved (creature indices, smaller
  // first), and how many pair tests ran.
  const std::vector<std::pair<int, int>>& resolvedPairs() const { return mResolved; }
  long checkCollisionCalls() const;

  std::vector<Game::Creature*> mCreatures;
  Game::CellPyramid* mPyramid = nullptr;
  Game::UpdateMgr* mUpdateMgr = nullptr;
  int mTuffs = kTuffs;
  int mCaptains = kCaptains;
  int mTick = 0;
  std::vector<std::pair<int, int>> mResolved;
};

// The per-tick digests of a run of the scene.
std::vector<std::uint64_t> run(int ticks);

}  // namespace crowd_scene

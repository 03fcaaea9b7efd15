// File: tests/plugProjectArvellU/determinism/TuffScene.h
//
// The tuff scene of the determinism check and the benchmark: tuffs of
// colours 0 to 2 and stages 0 to 2, born in WALK with the free action on
// a flat map, with the program-wide 3-slot update manager, the cell
// pyramid and two captain stand-ins circling the field; each tick every
// tuff is steered toward its captain and runs the tuff manager's
// animation, entry and simulation. A tick's digest covers positions,
// colours, stages, state ids, the alive flags, the draws of the game's
// generator that tick and its state. The scene needs a current kit heap
// and the math tables.
#pragma once

#include <cstdint>
#include <vector>

namespace Game {
class CellPyramid;
class MapMgr;
class NaviMgr;
class TuffMgr;
class UpdateMgr;
}  // namespace Game

namespace SysShape {
class Model;
}
namespace flat_world {
struct World;
}

namespace tuff_scene {

class Scene {
 public:
  explicit Scene(int tuffs = 20);
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  // With `update` false the tuffs' own per-tick work is skipped (the
  // benchmark's baseline: the captains and the steering only).
  void tick(bool update = true);
  std::uint64_t digest() const { return mDigest; }

  Game::TuffMgr* mTuffs = nullptr;
  Game::NaviMgr* mNavis = nullptr;
  flat_world::World* mWorld = nullptr;
  std::vector<SysShape::Model*> mModels;
  int mCount;
  int mTick = 0;
  std::uint64_t mDigest = 0;
  std::uint64_t mDraws = 0;
};

// The per-tick digests of a run of 20 tuffs.
std::vector<std::uint64_t> run(int ticks);

}  // namespace tuff_scene

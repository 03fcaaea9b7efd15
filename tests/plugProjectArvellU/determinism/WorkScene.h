// File: tests/plugProjectArvellU/determinism/WorkScene.h
//
// The work scene of the determinism check and the benchmark: free tuffs
// of colours 0 to 3 on a flat map with a game system, the 3-slot update
// manager, the cell pyramid, a five-way-point route with the path finder,
// the red onyon at its end and, near the tuffs, a number pellet to carry
// home and an enemy stand-in to attack. Nothing steers them: the tuffs'
// own work searches take the pellet and the enemy up. Each tick runs the
// tuff manager's animation, entry and simulation around the cell pass,
// then the pellet's step and the path finder. A tick's digest covers the
// tuffs (position, colour, state and action ids, alive flag), the pellet
// (position, alive, lifted, carriers), the nest (seeds pending, body
// animation, sprouts out), the enemy's life, the generator's draws that
// tick and its state. The scene needs a current kit heap and
// the math tables.
#pragma once

#include <cstdint>
#include <vector>

namespace Game {
class CellPyramid;
class GameSystem;
class MapMgr;
class Onyon;
class Pathfinder;
class Pellet;
class PelletConfig;
class PlayData;
class TuffMgr;
class UpdateMgr;
class GameRouteMgr;
namespace ItemOnyon {
class Mgr;
}
namespace ItemTuffhead {
class Mgr;
}
}  // namespace Game

namespace SysShape {
class Model;
}
namespace flat_world {
struct World;
}

namespace work_scene {

struct Dummy;

class Scene {
 public:
  // `pelletCarriers` tuffs stand on the pellet's slots from the start
  // (the benchmark's delivery); the others stand free around it.
  explicit Scene(int tuffs = 20, int pelletCarriers = 0);
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  void tick();
  std::uint64_t digest() const { return mDigest; }
  // The enemy's life and whether the pellet reached the nest.
  float enemyLife() const;
  bool delivered() const;

  Game::GameSystem* mGameSystem = nullptr;
  Game::TuffMgr* mTuffs = nullptr;
  flat_world::World* mWorld = nullptr;
  Game::GameRouteMgr* mRoute = nullptr;
  Game::Pathfinder* mFinder = nullptr;
  Game::ItemOnyon::Mgr* mNests = nullptr;
  Game::Onyon* mRed = nullptr;
  Game::ItemTuffhead::Mgr* mSeeds = nullptr;
  Game::PlayData* mPlayData = nullptr;
  Game::Pellet* mPellet = nullptr;
  Game::PelletConfig* mPelletConfig = nullptr;
  Dummy* mEnemy = nullptr;
  std::vector<SysShape::Model*> mModels;
  int mTick = 0;
  std::uint64_t mDigest = 0;
  std::uint64_t mDraws = 0;
};

// The per-tick digests and draw counts of a run.
std::vector<std::uint64_t> run(int ticks, std::vector<std::uint64_t>* draws = nullptr);

}  // namespace work_scene

// File: tests/plugProjectArvellU/determinism/SquadScene.h
//
// The squad scene of the determinism check and the benchmark: two
// captains and twenty tuffs of colours 0 to 2 and stages 0 to 2 on a flat
// map with a game system, the program-wide 3-slot update manager and the
// cell pyramid. The first captain follows a pad script (the stick
// forward, a whistle, walking back, A held and let go, X, a second
// whistle, C-stick sweeps, Y), the second idles. An enemy stand-in (the
// raider) sends fire, water, gas, a flick and a bomb to fixed groups of
// tuffs and the second captain by script, takes tuffs stuck to it and
// flicks them off, and a pond holds one of the free tuffs, which drowns
// until the whistle calls it out. Each tick the captain
// manager and the tuff manager run their animation, entry and simulation
// around the cell pyramid's collision pass. A tick's digest covers the
// captains (index, position, life, alive flag, state id, sprays) and the
// tuffs (position, colour, stage, state id, alive flag), the way point of
// the map's four-point square route nearest to each captain, the
// generator's draws that tick and its state; `invariants` names the first
// broken rule of the tick, empty when all hold (among them alive + dead =
// born). The scene needs a current kit heap and the math tables.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class Controller;

namespace Game {
class Creature;
class PlayData;
class WaterBox;
class CellPyramid;
class GameRouteMgr;
class GameSystem;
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

namespace squad_scene {

class Scene {
 public:
  explicit Scene(int tuffs = 20, bool withGameSystem = true);
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  void tick();
  std::uint64_t digest() const { return mDigest; }
  // The first rule the tick broke ("" when none): plate slots contiguous
  // and pointing back, the top layer's walker counts summing to the legs
  // of the tuffs and captains, no NaN, nobody below -300, state ids in
  // range.
  std::string invariants() const;
  // The pad words of a tick of the script.
  static void script(int tick, Controller& pad, std::uint32_t previous);
  // The raider's acts of a tick of the script.
  void raid(int tick);
  // Tuffs entering the pond get it as their water.
  void flood();

  Game::GameSystem* mGameSystem = nullptr;
  Game::TuffMgr* mTuffs = nullptr;
  Game::NaviMgr* mNavis = nullptr;
  flat_world::World* mWorld = nullptr;
  Controller* mPad = nullptr;
  std::vector<SysShape::Model*> mModels;
  Game::PlayData* mPlayData = nullptr;
  Game::Creature* mRaider = nullptr;
  Game::WaterBox* mPond = nullptr;
  Game::GameRouteMgr* mRoute = nullptr;
  int mTick = 0;
  std::uint64_t mDigest = 0;
  std::uint64_t mDraws = 0;
  // Tuffs born, and those that died since (a live slot that went).
  int mBorn = 0;
  int mDead = 0;
  std::vector<bool> mLive;
};

// The ticks of the script: the pad's moves, then the raider's.
constexpr int kTicks = 900;

// The per-tick digests and draw counts of a run.
std::vector<std::uint64_t> run(int ticks, std::vector<std::uint64_t>* draws = nullptr);

}  // namespace squad_scene

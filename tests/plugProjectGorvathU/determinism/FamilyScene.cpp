// The enemy families' scene (see FamilyScene.h).
#include "plugProjectGorvathU/determinism/FamilyScene.h"
#include "plugProjectGorvathU/determinism/FloorWorld.h"
#include "plugProjectGorvathU/determinism/SceneFamilies.h"
#include "plugProjectGorvathU/determinism/SceneWorld.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "Game/CreatureStick.h"
#include "Game/EnemyMgr.h"
#include "Game/GenObjects.h"
#include "Game/Generator.h"
#include "Game/Interaction.h"
#include "Game/Kovodizo.h"
#include "Game/MapMgr.h"
#include "Game/Navi.h"
#include "Game/Pelplant.h"
#include "Game/Pellet.h"
#include "Game/PlayData.h"
#include "Game/TimeMgr.h"
#include "Game/TuffMgr.h"
#include "Game/Vodizo.h"
#include "Quarto/Q3D/Q3DAnm.h"
#include "Quarto/QKernel/QKRArchive.h"
#include "qstl/os/rng.h"
#include "support/q3d_model_writer.h"
#include "support/rarc_writer.h"
#include "support/scene_run.h"
#include "sysCommonU/Stream.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/ShapeAnimation.h"
#include "sysVTU/System.h"

namespace family_scene {

namespace {

// Without a system the game's steps take 1/60 s; so does the scene, in
// every process alike.
constexpr float kFrame = 1.0f / 60.0f;

// A global because the panic hook is a plain function with no argument for scene data; run sets it
// to 0 at its start and copies it into the result at its end.
int gPanics = 0;
void countPanic(const char*, int, const char*) { ++gPanics; }

using floor_world::Hash;

using floor_world::FloorMap;
using floor_world::Motions;

// The Kovodizo with its back to the captain, the big plant and the
// sleeping Vodizo.
const char* kGenerators =
    "{v0.1} 0 0 0 180.0 3\r\n"
    "{v0.3} 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 "
    "0.0 0.0 150.0 0.0 0.0 0.0 {teki} {0005} 1 0 1 0.0 1 0.0 0.0 0 0 1 1 1 0.0 {????} {_eof}\r\n"
    "{v0.3} 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 "
    "400.0 0.0 0.0 0.0 0.0 0.0 {teki} {0005} 0 0 1 0.0 1 0.0 0.0 0 0 1 1 1 0.0 {0001} 0 1 2 {_eof}\r\n"
    "{v0.3} 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 "
    "-400.0 0.0 500.0 0.0 0.0 0.0 {teki} {0005} 2 0 1 0.0 1 0.0 0.0 0 0 1 1 1 0.0 {????} {_eof}\r\n";

// The creator functions take no scene data, so the motions reach them through these pointers. They
// point at locals of run and are set before the managers are made.
Motions* gKovodizoMotions = nullptr;
Motions* gVodizoMotions = nullptr;
Motions* gPlantMotions = nullptr;

// The families' managers with their model and motions from memory.
// (The enemy heap goes without destructors: the manager keeps no host
// memory.)
template <class Base>
class SceneMgr : public Base {
 public:
  // Keeps the address of the motions pointer, not its value, so the pointer is read when
  // loadAnimData runs.
  SceneMgr(int objects, std::uint8_t modelType, const std::vector<std::string>* joints, Motions** motions)
      : Base(objects, modelType), mJoints(joints), mMotions(motions) {}
  using Base::loadModelData;
  void loadModelData() override {
    Base::loadModelData(floor_world::mountModelArchive(*mJoints));
  }
  // The manager borrows the motion manager inside the scene's Motions, so that Motions must
  // outlive it.
  void loadAnimData() override { this->mAnimMgr = &(*mMotions)->mgr; }
  const std::vector<std::string>* mJoints;
  Motions** mMotions;
};

// At namespace scope because the managers hold a pointer to the list and read it when they load
// their model.
const std::vector<std::string> kKovodizoJoints = {"root", "ago", "kamu", "asiL", "asiR"};
const std::vector<std::string> kVodizoJoints = {"root",  "ago",   "head",  "kamu1", "kamu2",
                                                "kamu3", "kamu4", "kamu5", "asiL",  "asiR"};
const std::vector<std::string> kPlantJoints = {"root", "bodyjnt1", "bodyjnt2", "headjnt"};

Game::EnemyMgrBase* makeKovodizo(int objects, std::uint8_t modelType) {
  return new SceneMgr<Game::Kovodizo::Mgr>(objects, modelType, &kKovodizoJoints, &gKovodizoMotions);
}
Game::EnemyMgrBase* makeVodizo(int objects, std::uint8_t modelType) {
  return new SceneMgr<Game::Vodizo::Mgr>(objects, modelType, &kVodizoJoints, &gVodizoMotions);
}
Game::EnemyMgrBase* makePlant(int objects, std::uint8_t modelType) {
  return new SceneMgr<Game::Pelplant::Mgr>(objects, modelType, &kPlantJoints, &gPlantMotions);
}

using floor_world::stateName;

}  // namespace

// Builds the world, lets the captain act and the enemies step once per tick, then takes everything
// down and puts the replaced globals back, so it can be called again in the same process.
Result run(int ticks) {
  Result result;
  gPanics = 0;
  // Hooked before the world is built, so panics during setup are counted too.
  Sys::PanicHook previous = Sys::setPanicHook(&countPanic);
  // A fixed seed starts the generator from the same state in each run; without it a second run in
  // one process would go on from the first one's draws.
  qstl::rng::srand(8282);
  System* savedSys = sys;
  sys = nullptr;

  // Frame counts pair with the motions in list order: bite gets 30, dead 20, and turn, the eighth,
  // 12. Adding or moving a motion means changing both.
  Motions kovodizoMotions(
      "9\nbite b 10 2 15 3 -1\ndead d -1\nflick f 8 2 12 3 -1\nwalk w 0 0 19 1 -1\npress p -1\n"
      "carcass c -1\nidle i 40 9 0 0 5 2 39 1 -1\nturn t 0 0 11 1 -1\nempty e -1\n",
      {30, 20, 20, 20, 15, 10, 40, 12, 20});
  Motions vodizoMotions(
      "9\nbite b 10 2 15 3 -1\ndead d 10 2 -1\nflick f 8 2 -1\nwalk w 0 0 19 1 -1\n"
      "sleep s 72 0 80 3 90 4 96 1 -1\ncarcass c -1\nsettle st -1\nturn t 0 0 11 1 -1\nempty e 5 2 10 3 -1\n",
      {30, 20, 20, 20, 100, 10, 10, 12, 20});
  Motions plantMotions(
      "10\ndamage a -1\ndead b -1\ngrow1 c -1\ngrow2 d -1\nsmall e 0 0 9 1 -1\nmiddle f 0 0 9 1 -1\n"
      "big g 0 0 9 1 -1\ngrow2l h -1\nunused i -1\ndeadl j -1\n",
      {10, 10, 10, 10, 10, 10, 10, 10, 5, 10});
  gKovodizoMotions = &kovodizoMotions;
  gVodizoMotions = &vodizoMotions;
  gPlantMotions = &plantMotions;

  Game::Stickers::createStorage();
  floor_world::SceneWorld world({{0, "number1"}, {1, "Kovodizo"}});
  // The tuffs stand at x -700, -670, -640 and -610, and the captain at the origin, which makes the
  // Kovodizo's z of 150 its distance from him.
  world.placeCreatures(4, Vector3f(-700.0f, 0.0f, -700.0f), Vector3f(0.0f, 0.0f, 0.0f));
  world.readGenerators(kGenerators);
  // These copies are taken after the two calls above because the world's members are null until
  // then.
  Game::GeneratorMgr* generators = world.generators;
  Game::Navi* captain = world.captain;
  Game::PelletMgr* pellets = world.pellets;
  // The numbers are the types the generator text gives after {0005}: 0 for the plant, 1 for the
  // Kovodizo, 2 for the Vodizo. The types array below uses them as well.
  Game::GeneralEnemyMgr::setCreator(0, &makePlant);
  Game::GeneralEnemyMgr::setCreator(1, &makeKovodizo);
  Game::GeneralEnemyMgr::setCreator(2, &makeVodizo);
  auto* enemies = new Game::GeneralEnemyMgr();
  Game::generalEnemyMgr = enemies;
  generators->registerUse();
  enemies->allocateEnemys(0, -1);
  generators->generate();
  Game::EnemyBase* kinds[3] = {};
  const char* names[3] = {"kovodizo", "plant", "vodizo"};
  const int types[3] = {1, 0, 2};
  for (int k = 0; k < 3; ++k) {
    Game::EnemyMgrBase* mgr = enemies->getEnemyMgr(types[k]);
    kinds[k] = mgr != nullptr ? mgr->getEnemy(0) : nullptr;
    if (kinds[k] != nullptr) kinds[k]->mFlagsA &= ~Game::EnemyFlagA::kCulling;
  }
  Game::EnemyBase* kovodizo = kinds[0];
  if (kovodizo != nullptr) {
    // With no recovery, life lost to punches does not creep back between them.
    kovodizo->parms()->mGeneral.mLifeRecoverRate.mValue = 0.0f;
    const Vector3f d = kovodizo->getPosition() - captain->getPosition();
    result.kovodizoFromCaptain = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  }

  // Empty at first, so tick 0 writes a line for all three, even for one that is "gone".
  std::string last[3];
  int punches = 0;
  bool died = false;
  for (int tick = 0; tick < ticks; ++tick) {
    // Read before the captain acts, so draws made while a punch lands count toward this tick.
    const std::uint32_t before = qstl::rng::get_sim_state();
    Hash h;
    // The captain walks to the Kovodizo and punches it from close by.
    const bool alive = kovodizo != nullptr && kovodizo->isEvent(Game::EnemyFlagA::kInUse) && kovodizo->isAlive();
    if (alive) {
      const Vector3f d = kovodizo->getPosition() - captain->getPosition();
      // Squared distance on the floor plane, compared with 40 squared to save a root; height plays
      // no part.
      const float flat = d.x * d.x + d.z * d.z;
      if (flat > 40.0f * 40.0f) {
        // Scales the offset to a step of 2 units: at 150 away the factor is 2/150. If the Kovodizo
        // stands still, he is within 40 after about 55 steps, and the first punch falls on tick
        // 60.
        const float step = 2.0f / std::max(1.0f, std::sqrt(flat));
        captain->setPosition(captain->getPosition() + Vector3f(d.x * step, 0.0f, d.z * step), false);
      } else if (tick % 6 == 0) {
        Game::InteractAttack punch(captain, 9.0f, nullptr);
        // Counts a punch when the enemy accepts it, not when it is thrown.
        punches += kovodizo->stimulate(punch) ? 1 : 0;
      }
    }
    // The managers step after the captain has moved or punched, so this tick's digest already
    // shows what he did.
    enemies->doAnimation();
    enemies->doEntry();
    enemies->doSimulation(kFrame);
    for (int k = 0; k < 3; ++k) {
      Game::EnemyBase* e = kinds[k];
      const bool inUse = e != nullptr && e->isEvent(Game::EnemyFlagA::kInUse);
      // The suffix makes the change to a carcass a trace line of its own even if the state's name
      // stays the same.
      const std::string now = inUse ? std::string(stateName(e)) + (e->isCarried() ? " carcass" : "") : "gone";
      if (now != last[k]) {
        char line[96];
        std::snprintf(line, sizeof line, "%s %04d %s", names[k], tick, now.c_str());
        result.trace.push_back(line);
        last[k] = now;
      }
      if (!inUse) continue;
      h.mix(e->mPosition);
      h.mix(e->mFaceDir);
      h.mix(e->mLife);
      // The cast selects the 32-bit overload of mix, which hashes four bytes.
      h.mix(static_cast<std::int32_t>(e->getCurrStateID()));
      h.mix(static_cast<std::int32_t>(e->getCurrAnimIndex()));
    }
    // Latched so the total is written once, after the state lines of the first tick that finds the
    // Kovodizo not alive.
    if (!died && kovodizo != nullptr && !kovodizo->isAlive()) {
      died = true;
      result.trace.push_back("punches " + std::to_string(punches));
    }
    h.mix(captain->getPosition());
    h.mix(static_cast<std::int32_t>(punches));
    // Mixes the number of draws, not the generator's state, so an extra draw in one tick does not
    // by itself change later digests.
    h.mix(floor_world::drawsBetween(before, qstl::rng::get_sim_state()));
    h.mix(static_cast<std::int32_t>(pellets->getLiveCount()));
    // The hash starts afresh each tick, so the first digest that differs between two runs names
    // the tick where they parted.
    result.digests.push_back(h.value);
  }

  // The enemies go before the world whose map, captain and pellets they use; the pointers in kinds
  // must not be used from here on.
  enemies->releaseHeap();
  delete enemies;
  Game::generalEnemyMgr = nullptr;
  world.end();
  Game::GeneralEnemyMgr::clearCreators();
  Game::Stickers::destroyStorage();
  gKovodizoMotions = gVodizoMotions = gPlantMotions = nullptr;
  sys = savedSys;
  // Copied after the teardown, so panics raised there are included, and before the earlier hook
  // returns.
  result.panics = gPanics;
  Sys::setPanicHook(previous);
  return result;
}

std::string print(const Result& result) { return test_support::traceText(result); }

}  // namespace family_scene

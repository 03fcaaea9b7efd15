// The swarming families' scene (see SwarmScene.h).
#include "plugProjectDelvaneU/determinism/SwarmScene.h"
#include "plugProjectGorvathU/determinism/FloorWorld.h"
#include "plugProjectGorvathU/determinism/SceneFamilies.h"
#include "plugProjectGorvathU/determinism/SceneWorld.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "Game/CreatureStick.h"
#include "Game/EnemyMgr.h"
#include "Game/ItemHoney.h"
#include "Game/MapMgr.h"
#include "Game/Navi.h"
#include "Game/Pellet.h"
#include "Game/PlayData.h"
#include "Game/ShijimiChou.h"
#include "Game/TamagoMushi.h"
#include "Game/TimeMgr.h"
#include "Game/TuffMgr.h"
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

namespace swarm_scene {

namespace {

// One tick advances the simulation by this many seconds, so a run of 900 ticks covers 15 seconds.
constexpr float kFrame = 1.0f / 60.0f;

// The hook is a plain function without a context argument, so its count lives here; run zeroes it
// on entry and copies it into the result at the end.
int gPanics = 0;
void countPanic(const char*, int, const char*) { ++gPanics; }

using floor_world::FloorMap;
using floor_world::Hash;
using floor_world::Motions;

// Holds borrowed pointers only: the motions are locals of run, so a filled Family must not be used
// after run returns.
struct Family {
  const std::vector<std::string>* joints;
  const char* material;
  Motions* motions;
};
// The creator functions receive just a count and a model type, so the managers reach their joints,
// material and motions through these globals, which run fills before it registers the creators.
Family gChou = {};
Family gTamago = {};

// A family's manager with its model and motions from memory.
template <class Base>
class SceneMgr : public Base {
 public:
  SceneMgr(int objects, std::uint8_t modelType, Family* family) : Base(objects, modelType), mFamily(family) {}
  using Base::loadModelData;
  // Hands the base's archive overload a model built in memory, in place of the base's own load
  // without arguments.
  void loadModelData() override {
    Base::loadModelData(floor_world::mountModelArchive(*mFamily->joints, mFamily->material));
  }
  // The manager points into the Family's motions, which therefore have to outlive it.
  void loadAnimData() override { this->mAnimMgr = &mFamily->motions->mgr; }
  Family* mFamily;
};

const std::vector<std::string> kChouJoints = {"root", "body"};
const std::vector<std::string> kTamagoJoints = {"root", "koshijnt"};

Game::EnemyMgrBase* makeChou(int objects, std::uint8_t modelType) {
  return new SceneMgr<Game::ShijimiChou::Mgr>(objects, modelType, &gChou);
}
Game::EnemyMgrBase* makeTamago(int objects, std::uint8_t modelType) {
  return new SceneMgr<Game::TamagoMushi::Mgr>(objects, modelType, &gTamago);
}

using floor_world::stateName;

}  // namespace

// Sets the world up, advances it tick by tick and takes it down again, putting back the panic hook
// and sys so that a second call in the same process starts alike.
Result run(int ticks) {
  Result result;
  gPanics = 0;
  Sys::PanicHook previous = Sys::setPanicHook(&countPanic);
  // The fixed seed makes every run draw the same numbers; without it the digests of two runs could
  // not be compared.
  qstl::rng::srand(8383);
  System* savedSys = sys;
  sys = nullptr;

  Motions chouMotions("3\ncarcass c -1\ndead d -1\nfly f 0 0 19 1 -1\n", {10, 20, 20});
  Motions tamagoMotions("6\ndead d -1\nhide h -1\nwalk w 0 0 19 1 -1\nappear a 5 2 -1\nturn t 0 0 9 1 -1\ncarcass c -1\n",
                        {20, 20, 20, 20, 10, 10});
  gChou = {&kChouJoints, "mat_shijimi_hane_v", &chouMotions};
  gTamago = {&kTamagoJoints, nullptr, &tamagoMotions};

  Game::Stickers::createStorage();
  floor_world::SceneWorld world({{0, "number1"}});
  auto* honey = new Game::ItemHoney::Mgr();
  honey->alloc(Game::ItemHoney::Mgr::kItemCount);
  Game::ItemHoney::mgr = honey;
  // The captain starts at z = -400, so at 2 a tick he draws level with the group at z = 0 after
  // 200 ticks and stops at z = 400 after 400.
  world.placeCreatures(4, Vector3f(-300.0f, 0.0f, 380.0f), Vector3f(0.0f, 0.0f, -400.0f));
  Game::Navi* captain = world.captain;

  namespace SC = Game::ShijimiChou;
  namespace TM = Game::TamagoMushi;
  // Registered before the managers are allocated, so that the types come from the creators above;
  // the casts to each family's Mgr below rely on that.
  Game::GeneralEnemyMgr::setCreator(SC::kType, &makeChou);
  Game::GeneralEnemyMgr::setCreator(TM::kType, &makeTamago);
  auto* enemies = new Game::GeneralEnemyMgr();
  Game::generalEnemyMgr = enemies;
  enemies->addEnemyNum(SC::kType, 1, nullptr);
  enemies->addEnemyNum(TM::kType, 1, nullptr);
  enemies->allocateEnemys(0, -1);
  auto* chouMgr = static_cast<SC::Mgr*>(enemies->getEnemyMgr(SC::kType));
  auto* tamagoMgr = static_cast<TM::Mgr*>(enemies->getEnemyMgr(TM::kType));
  Game::EnemyBase* leaders[2] = {};
  if (chouMgr != nullptr) {
    Game::EnemyBirthArg arg;
    arg.mPosition = Vector3f(-250.0f, 0.0f, 400.0f);
    if (Game::EnemyBase* leader = chouMgr->birth(arg)) {
      leader->init(nullptr);
      leaders[0] = leader;
    }
  }
  if (tamagoMgr != nullptr) {
    Game::EnemyBirthArg arg;
    arg.mPosition = Vector3f(40.0f, 0.0f, 0.0f);
    leaders[1] = tamagoMgr->birth(arg);
  }
  const char* names[2] = {"swarm", "group"};

  // Empty at first, so tick 0 writes a line for both leaders, such as "swarm 0000 wait"; later
  // only a change does.
  std::string last[2];
  for (int tick = 0; tick < ticks; ++tick) {
    // Taken before anything in the tick can draw, so the draws of the setup stay out of the
    // digest.
    const std::uint32_t before = qstl::rng::get_sim_state();
    Hash h;
    // The captain walks north past the group at 2 a tick.
    if (captain->getPosition().z < 400.0f) captain->setPosition(captain->getPosition() + Vector3f(0.0f, 0.0f, 2.0f), false);
    for (Game::EnemyMgrBase* m : {static_cast<Game::EnemyMgrBase*>(chouMgr), static_cast<Game::EnemyMgrBase*>(tamagoMgr)}) {
      if (m == nullptr) continue;
      // Cleared again on each tick ahead of the update, for unused slots too, so that no member is
      // treated as out of view.
      for (int i = 0; i < m->getMaxObjects(); ++i) m->getEnemy(i)->mFlagsA &= ~Game::EnemyFlagA::kCulling;
    }
    enemies->doAnimation();
    enemies->doEntry();
    enemies->doSimulation(kFrame);
    for (int k = 0; k < 2; ++k) {
      Game::EnemyBase* e = leaders[k];
      // The pointer outlives the creature, so the in-use flag is tested before the state is read;
      // a leader that was never born also reads as "gone".
      const bool inUse = e != nullptr && e->isEvent(Game::EnemyFlagA::kInUse);
      const std::string now = inUse ? stateName(e) : "gone";
      if (now != last[k]) {
        char line[96];
        std::snprintf(line, sizeof line, "%s %04d %s", names[k], tick, now.c_str());
        result.trace.push_back(line);
        last[k] = now;
      }
    }
    for (Game::EnemyMgrBase* m : {static_cast<Game::EnemyMgrBase*>(chouMgr), static_cast<Game::EnemyMgrBase*>(tamagoMgr)}) {
      if (m == nullptr) continue;
      for (int i = 0; i < m->getMaxObjects(); ++i) {
        Game::EnemyBase* e = m->getEnemy(i);
        // Unused slots add nothing, so a removed follower changes the digest from that tick on.
        if (!e->isEvent(Game::EnemyFlagA::kInUse)) continue;
        h.mix(e->mPosition);
        h.mix(e->mFaceDir);
        h.mix(static_cast<std::int32_t>(e->getCurrStateID()));
      }
    }
    h.mix(captain->getPosition());
    // Two runs that differ only in their random draws already part here, before any position shows
    // it.
    h.mix(floor_world::drawsBetween(before, qstl::rng::get_sim_state()));
    result.digests.push_back(h.value);
  }

  // The managers go first, while the motions, the world and the sticker storage they were set up
  // with still exist.
  enemies->releaseHeap();
  delete enemies;
  Game::generalEnemyMgr = nullptr;
  delete honey;
  Game::ItemHoney::mgr = nullptr;
  world.end();
  Game::GeneralEnemyMgr::clearCreators();
  Game::Stickers::destroyStorage();
  // Drops the pointers to motions that end with this call.
  gChou = gTamago = Family{};
  sys = savedSys;
  // Read after the teardown, so panics raised there count too.
  result.panics = gPanics;
  Sys::setPanicHook(previous);
  return result;
}

std::string print(const Result& result) { return test_support::traceText(result); }

}  // namespace swarm_scene

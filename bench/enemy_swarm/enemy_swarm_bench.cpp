// The swarming enemy families under load: two ShijimiChou swarms (a
// leader and 24 followers each), two TamagoMushi groups of 10 and the
// BlackMan riding its tyre along a square route, with 100 tuffs and 2
// captains on a flat 2,000-unit field. Each family has a small model of
// its own joints and material. One tick is the general enemy manager's
// animation and simulation passes; the bench has no camera, so the
// butterflies' and bugs' culling flag is cleared before each tick and
// their states run every tick. It is timed beside the same tick after the
// swarms and groups are removed (the BlackMan rides on), in the same run.
//   enemy_swarm_bench [ticks]   (default 2000)
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Game/BlackMan.h"
#include "Game/CreatureStick.h"
#include "Game/EnemyMaterial.h"
#include "Game/EnemyMgr.h"
#include "Game/ItemHoney.h"
#include "Game/MapMgr.h"
#include "Game/Navi.h"
#include "Game/Pellet.h"
#include "Game/PlayData.h"
#include "Game/Route.h"
#include "Game/ShijimiChou.h"
#include "Game/TamagoMushi.h"
#include "Game/Tuff.h"
#include "Game/TuffMgr.h"
#include "Game/Tyre.h"
#include "Quarto/Q3D/Q3DAnm.h"
#include "Quarto/Q3D/Q3DModelData.h"
#include "bench/enemy_bench.h"
#include "bench/game_kit.h"
#include "plugProjectGorvathU/determinism/FloorWorld.h"
#include "plugProjectGorvathU/determinism/SceneFamilies.h"
#include "qstl/os/rng.h"
#include "support/q3d_anim_writer.h"
#include "support/q3d_model_writer.h"
#include "sysCommonU/Stream.h"
#include "sysCommonU/SysMath.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/ShapeAnimation.h"

namespace {

using bench::make;

using floor_world::FloorMap;
using floor_world::Motions;

using Clock = std::chrono::steady_clock;
// The step given to each simulation pass, whatever time the pass really takes.
constexpr float kFrame = 1.0f / 60.0f;
// Room for two swarms of 25, each a leader and its 24 followers.
constexpr int kSwarmObjects = 50;

// A family's model file: its joints and, when named, its one material.
struct ModelFile {
  ModelFile(const std::vector<std::string>& joints, const char* material)
      : bytes(floor_world::modelFile(joints, material)) {}
  // The loader is given a raw pointer into this vector, so it must not be resized or freed while a
  // manager may still read it.
  std::vector<std::uint8_t> bytes;
};

// Borrows its parts: the motions, model and texture animation belong to main, and nothing here
// frees them.
struct Family {
  Motions* motions;
  ModelFile* model;
  // The texture animation a family's manager binds (null: none).
  std::vector<std::uint8_t>* texAnimation = nullptr;
};
// Indexed by the Slot argument of BenchMgr: 0 is ShijimiChou, 1 TamagoMushi, 2 BlackMan and 3
// Tyre. The creators registered in main must use the same numbers, or a family would load
// another's joints and motions.
Family gFamilies[4] = {};

// A family's manager with the bench's model and motions.
template <class Base, int Slot>
class BenchMgr : public Base {
 public:
  using Base::Base;
  using Base::loadModelData;
  // Takes the place of the family's own loading with the file in this manager's slot. When the
  // file can't be read as a model, mModelData keeps its earlier value and no display lists are
  // built.
  void loadModelData() override {
    std::vector<std::uint8_t>& bytes = gFamilies[Slot].model->bytes;
    Q3DModelData* data = this->loadBmd(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    if (data == nullptr) return;
    this->mModelData = data;
    // The space for the lists has to be set aside before they are made.
    data->allocSharedDisplayLists(0x40000);
    data->makeSharedDisplayLists();
  }
  void loadAnimData() override { this->mAnimMgr = &gFamilies[Slot].motions->mgr; }
  void loadTexData() override {
    // Decided at compile time for each base: a manager without an mTexAnimation member gets an
    // empty function, so one template fits all four families.
    if constexpr (requires { this->mTexAnimation; }) {
      std::vector<std::uint8_t>* file = gFamilies[Slot].texAnimation;
      if (file != nullptr) {
        // Binds to mModelData, so the model must be loaded before this runs.
        this->mTexAnimation =
            Game::bindEnemyTexAnimation(this->mModelData, file->data(), static_cast<std::uint32_t>(file->size()));
      }
    }
  }
};

// The swarm manager holds both swarms.
template <class M>
Game::EnemyMgrBase* makeSwarms(int, std::uint8_t modelType) {
  // Ignores the count asked for. main requests a single ShijimiChou, and the manager still gets 50
  // places.
  return new M(kSwarmObjects, modelType);
}

}  // namespace

int main(int argc, char** argv) {
  const int ticks = argc > 1 ? std::atoi(argv[1]) : 2000;
  bench::start_game_kit(128u << 20, &bench::ignorePanic);
  qstl::rng::srand(83);

  Motions chouMotions("3\nc c -1\nd d -1\nf f 0 0 19 1 -1\n", {}, 20);
  Motions tamagoMotions("6\nd d -1\nh h -1\nw w 0 0 19 1 -1\na a 5 2 -1\nt t 0 0 19 1 -1\nc c -1\n", {}, 20);
  Motions manMotions("14\nb b 4 2 -1\nf f 4 2 -1\nd d 2 2 4 5 -1\nf3 f3 3 2 -1\nf4 f4 3 2 -1\ne e 2 2 4 3 -1\n"
                     "r r 0 0 19 1 -1\nrc rc 2 2 4 3 6 4 8 5 -1\nw w 0 0 19 1 -1\nwf wf 0 0 19 1 -1\nt t -1\n"
                     "wm wm 0 0 19 1 -1\nrp rp 0 0 19 1 -1\nfa fa 0 0 3 2 9 1 -1\n", {}, 20);
  Motions tyreMotions("2\nr r 0 0 19 1 -1\nd d -1\n", {}, 20);
  ModelFile chouModel({"root", "body"}, "mat_shijimi_hane_v");
  ModelFile tamagoModel({"root", "koshijnt"}, nullptr);
  ModelFile manModel({"root", "waist", "chest", "handLend", "handRend", "footL", "footR", "head", "handL", "handR",
                      "armBL", "armBR"},
                     "kage_mat");
  std::vector<std::uint8_t> shadeAnimation = test_support::sample_animation("btp1", 30);
  ModelFile tyreModel({"root", "tyrefront", "tyreback", "tyreFL", "TyreFR", "TyreBL", "tyreBR"}, nullptr);
  // The table keeps addresses of locals in main, so they have to outlive the managers' use of
  // them. It must be filled before a manager loads its model or motions.
  gFamilies[0] = {&chouMotions, &chouModel};
  gFamilies[1] = {&tamagoMotions, &tamagoModel};
  // The only slot with a texture animation; the others keep the null default, and their managers
  // skip the binding.
  gFamilies[2] = {&manMotions, &manModel, &shadeAnimation};
  gFamilies[3] = {&tyreMotions, &tyreModel};

  Game::Stickers::createStorage();
  auto* map = new FloorMap();
  Game::mapMgr = map;
  // The BlackMan's square route.
  auto* routes = new Game::EditorRouteMgr();
  const Vector3f corners[4] = {Vector3f(-500.0f, 0.0f, -500.0f), Vector3f(500.0f, 0.0f, -500.0f),
                               Vector3f(500.0f, 0.0f, 500.0f), Vector3f(-500.0f, 0.0f, 500.0f)};
  for (int i = 0; i < 4; ++i) {
    auto* w = new Game::WayPoint();
    w->mPosition = corners[i];
    w->mRadius = 10.0f;
    // Marks every link as empty first, so that just the two set below lead anywhere.
    for (auto& l : w->mLinks) l = -1;
    w->mNumLinks = 2;
    // Links each corner to the next and the previous one. Adding 3 steps back by one without going
    // negative: corner 0 gets 1 and 3, corner 3 gets 0 and 2.
    w->mLinks[0] = static_cast<std::int16_t>((i + 1) % 4);
    w->mLinks[1] = static_cast<std::int16_t>((i + 3) % 4);
    routes->addWayPoint(w);
  }
  // Runs once all four points and their links are in place, since it works from the finished
  // links.
  routes->computeIncoming();
  map->mRouteMgr = routes;
  Game::playData = new Game::PlayData();
  Game::playData->setDemoFlag(35);
  Game::PelletList::clear();
  Game::PelletList::add(0, "number1");
  Game::pelletMgr = new Game::PelletMgr();
  Game::pelletMgr->setupResources();
  Game::ItemHoney::mgr = new Game::ItemHoney::Mgr();
  bench::scatterTuffs(100, 2000.0f);
  auto* navis = new Game::NaviMgr();
  Game::naviMgr = navis;
  // No position is given here, because run places both captains before each timed pass.
  for (int i = 0; i < 2; ++i) navis->birth(i)->setAlive(true);

  namespace SC = Game::ShijimiChou;
  namespace TM = Game::TamagoMushi;
  Game::GeneralEnemyMgr::setCreator(SC::kType, &makeSwarms<BenchMgr<SC::Mgr, 0>>);
  Game::GeneralEnemyMgr::setCreator(TM::kType, &make<BenchMgr<TM::Mgr, 1>>);
  Game::GeneralEnemyMgr::setCreator(Game::BlackMan::kEnemyType, &make<BenchMgr<Game::BlackMan::Mgr, 2>>);
  Game::GeneralEnemyMgr::setCreator(Game::Tyre::kType, &make<BenchMgr<Game::Tyre::Mgr, 3>>);
  auto* general = new Game::GeneralEnemyMgr();
  Game::generalEnemyMgr = general;
  general->addEnemyNum(SC::kType, 1, nullptr);
  // Two groups of ten share this one manager.
  general->addEnemyNum(TM::kType, 20, nullptr);
  general->addEnemyNum(Game::BlackMan::kEnemyType, 1, nullptr);
  general->allocateEnemys(0, 16 << 20);
  auto* chou = static_cast<SC::Mgr*>(general->getEnemyMgr(SC::kType));
  auto* tamago = static_cast<TM::Mgr*>(general->getEnemyMgr(TM::kType));
  if (chou == nullptr || tamago == nullptr) return 1;
  // The swarms fly about and the groups wander for the whole run.
  chou->shijimiParms()->mProperParms.mFlightPeriod.mValue = 1.0e9f;

  int born = 0;
  for (int s = 0; s < 2; ++s) {
    Game::EnemyBirthArg arg;
    arg.mPosition = Vector3f(s == 0 ? -300.0f : 300.0f, 0.0f, 0.0f);
    auto* leader = static_cast<SC::Obj*>(chou->birth(arg));
    if (leader == nullptr) continue;
    leader->init(nullptr);
    // The followers are not born by this loop, so their number is read from the leader, after its
    // init. A full swarm adds 25; a leader that fails adds nothing, which the exit status then
    // shows.
    born += 1 + leader->mFollowerCount;
  }
  for (int g = 0; g < 2; ++g) {
    Game::EnemyBirthArg arg;
    arg.mPosition = Vector3f(0.0f, 50.0f, g == 0 ? -300.0f : 300.0f);
    // A group counts as ten or as nothing, by whether birthGroup returned one.
    if (tamago->birthGroup(arg, 10, Vector3f(0.0f, 200.0f, 0.0f)) != nullptr) born += 10;
  }
  // Covers each place in the manager, and comes after the births so that no value set at birth
  // replaces it.
  for (int i = 0; i < tamago->getMaxObjects(); ++i) static_cast<TM::Obj*>(tamago->getEnemy(i))->mLifeFrames = INT_MAX;
  Game::EnemyBirthArg manArg;
  manArg.mPosition = corners[0];
  auto* man = static_cast<Game::BlackMan::Obj*>(general->birth(Game::BlackMan::kEnemyType, manArg));
  if (man != nullptr) {
    man->init(nullptr);
    // Cleared once only: run clears the flag each tick for the swarms and groups, but not for the
    // BlackMan or its tyre.
    man->mFlagsA &= ~Game::EnemyFlagA::kCulling;
    // Without a tyre the BlackMan is not set walking and neither is counted, so the run ends as
    // failed.
    if (Game::Tyre::Obj* tyre = man->mTyre) {
      man->restoreMass();
      tyre->restoreMass();
      // Both are put at the same height before either changes state, so the ride starts level.
      man->mPosition.y = tyre->mPosition.y = 20.0f;
      tyre->mReleased = 1;
      tyre->mFlagsA &= ~Game::EnemyFlagA::kCulling;
      // The tyre is marked released and set moving before its rider starts to walk.
      tyre->mFsm->transit(tyre, Game::Tyre::StateID::kMove, nullptr);
      man->mFsm->transit(man, Game::BlackMan::StateID::kWalk, nullptr);
      born += 2;
    }
  }

  // Used for both measurements. The tick restarts at zero on each call, so the captains repeat the
  // same walk and the two means can be compared.
  auto run = [&](int count) {
    double total = 0.0;
    for (int tick = 0; tick < count; ++tick) {
      // The captains walk a circle through the field.
      for (int i = 0; i < 2; ++i) {
        // At 0.005 a tick a lap takes about 1,257 ticks, so the default 2,000 ticks make about 1.6
        // laps, with the captains on opposite sides.
        const float a = static_cast<float>(tick) * 0.005f + static_cast<float>(i) * kPi;
        navis->getAt(i)->setPosition(Vector3f(600.0f * cosByTable(a), 0.0f, 600.0f * sinByTable(a)), false);
      }
      for (Game::EnemyMgrBase* m : {static_cast<Game::EnemyMgrBase*>(chou), static_cast<Game::EnemyMgrBase*>(tamago)}) {
        // Done before the clock starts, so the clearing adds nothing to the time. Unused places
        // are cleared as well, which spares a test.
        for (int i = 0; i < m->getMaxObjects(); ++i) m->getEnemy(i)->mFlagsA &= ~Game::EnemyFlagA::kCulling;
      }
      // Only the animation and simulation passes fall between the two clock readings.
      const Clock::time_point start = Clock::now();
      general->doAnimation();
      general->doSimulation(kFrame);
      total += std::chrono::duration<double, std::micro>(Clock::now() - start).count();
    }
    return total / count;
  };
  const double withSwarms = run(ticks);
  int alive = 0;
  for (Game::EnemyMgrBase* m : {static_cast<Game::EnemyMgrBase*>(chou), static_cast<Game::EnemyMgrBase*>(tamago)}) {
    // The living have to be counted before killAll empties the same manager, so both happen in
    // this one loop.
    for (int i = 0; i < m->getMaxObjects(); ++i) alive += m->getEnemy(i)->isEvent(Game::EnemyFlagA::kInUse) ? 1 : 0;
    m->killAll(nullptr);
  }
  // What is left is the BlackMan, its tyre and the manager's own cost; the gap to the first figure
  // is the swarms' and groups' share.
  const double without = run(ticks);
  std::printf("enemy swarms: %d enemies (2 ShijimiChou swarms of 25, 2 TamagoMushi groups of 10, the BlackMan on "
              "its tyre), 100 tuffs, %d ticks; %d butterflies and bugs at the end\n",
              born, ticks, alive);
  std::printf("  enemy update       %9.2f us/tick\n", withSwarms);
  if (man != nullptr) {
    // Printed after both runs, so it shows where the BlackMan stands after twice the given number
    // of ticks.
    std::printf("  (the BlackMan in state %d at %.0f %.0f)\n", man->getCurrStateID(), man->mPosition.x, man->mPosition.z);
  }
  std::printf("  swarms removed     %9.2f us/tick\n", without);
  std::fflush(stdout);
  // 72 is two swarms of 25, two groups of 10, the BlackMan and its tyre. The status judges the
  // births alone; neither the times nor the number alive at the end affects it.
  std::_Exit(born == 72 ? 0 : 1);
}

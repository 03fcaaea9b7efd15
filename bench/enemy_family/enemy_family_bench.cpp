// The first enemy families under load: 60 Kovodizo, 20 Vodizo and 20
// pellet plants from their own managers (model-less: the bench has no
// disc, so the joints are the enemies' own positions) with 100 tuffs and
// 2 captains walking a flat 2,000-unit field. One tick is the general
// enemy manager's animation and simulation passes (every enemy's state
// machine with its searches); it is timed beside the same tick after
// every enemy is removed, in the same run, and the candidates the searches
// visit a tick are printed beside the time.
//   enemy_family_bench [ticks]   (default 2000)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Game/CreatureStick.h"
#include "Game/EnemyFunc.h"
#include "Game/EnemyMgr.h"
#include "Game/Kovodizo.h"
#include "Game/MapMgr.h"
#include "Game/Navi.h"
#include "Game/Pelplant.h"
#include "Game/Pellet.h"
#include "Game/PlayData.h"
#include "Game/Tuff.h"
#include "Game/TuffMgr.h"
#include "Game/Vodizo.h"
#include "Quarto/Q3D/Q3DAnm.h"
#include "Quarto/QKernel/QKRExpHeap.h"
#include "Quarto/math/QMath.h"
#include "bench/enemy_bench.h"
#include "bench/game_kit.h"
#include "plugProjectGorvathU/determinism/FloorWorld.h"
#include "plugProjectGorvathU/determinism/SceneFamilies.h"
#include "qstl/os/rng.h"
#include "sysCommonU/Stream.h"
#include "sysCommonU/SysMath.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/ShapeAnimation.h"

namespace {

using bench::make;

using floor_world::FloorMap;
using floor_world::Motions;

using Clock = std::chrono::steady_clock;
constexpr float kFrame = 1.0f / 60.0f;

float field() { return bench::across(2000.0f); }

Motions* gMotions[3] = {};

// A family's manager without a model, with the bench's motions.
template <class Base, int Slot>
class BenchMgr : public Base {
 public:
  using Base::Base;
  using Base::loadModelData;
  void loadModelData() override {}
  void loadAnimData() override { this->mAnimMgr = &gMotions[Slot]->mgr; }
};


}  // namespace

int main(int argc, char** argv) {
  const int ticks = argc > 1 ? std::atoi(argv[1]) : 2000;
  bench::start_game_kit(96u << 20, &bench::ignorePanic);
  qstl::rng::srand(82);

  Motions kovodizo("9\nb b 10 2 15 3 -1\nd d -1\nf f 8 2 -1\nw w 0 0 19 1 -1\np p -1\nc c -1\n"
                   "i i 19 9 0 0 5 2 19 1 -1\nt t 0 0 19 1 -1\ne e -1\n", {}, 20);
  Motions vodizo("9\nb b 10 2 15 3 -1\nd d 10 2 -1\nf f 8 2 -1\nw w 0 0 19 1 -1\ns s 0 0 19 1 -1\n"
                 "c c -1\ns6 s6 -1\nt t 0 0 19 1 -1\ne e 5 2 10 3 -1\n", {}, 20);
  Motions plant("10\na a -1\nb b -1\nc c -1\nd d -1\ne e 0 0 19 1 -1\nf f 0 0 19 1 -1\ng g 0 0 19 1 -1\n"
                "h h -1\ni i -1\nj j -1\n", {}, 20);
  gMotions[0] = &kovodizo;
  gMotions[1] = &vodizo;
  gMotions[2] = &plant;

  Game::Stickers::createStorage();
  Game::mapMgr = new FloorMap();
  Game::playData = new Game::PlayData();
  Game::playData->setDemoFlag(35);
  Game::PelletList::clear();
  Game::PelletList::add(0, "number1");
  Game::pelletMgr = new Game::PelletMgr();
  Game::pelletMgr->setupResources();
  bench::scatterTuffs(100, 2000.0f);
  auto* navis = new Game::NaviMgr();
  Game::naviMgr = navis;
  for (int i = 0; i < 2; ++i) {
    Game::Navi* n = navis->birth(i);
    n->setAlive(true);
  }

  Game::GeneralEnemyMgr::setCreator(1, &make<BenchMgr<Game::Kovodizo::Mgr, 0>>);
  Game::GeneralEnemyMgr::setCreator(2, &make<BenchMgr<Game::Vodizo::Mgr, 1>>);
  Game::GeneralEnemyMgr::setCreator(0, &make<BenchMgr<Game::Pelplant::Mgr, 2>>);
  auto* general = new Game::GeneralEnemyMgr();
  Game::generalEnemyMgr = general;
  const struct {
    int type, count;
  } kinds[] = {{1, 60}, {2, 20}, {0, 20}};
  for (const auto& k : kinds) general->addEnemyNum(k.type, static_cast<std::uint8_t>(k.count), nullptr);
  general->allocateEnemys(0, 16 << 20);
  int born = 0;
  for (const auto& k : kinds) {
    for (int i = 0; i < k.count; ++i) {
      Game::EnemyBirthArg arg;
      arg.mPosition = Vector3f(field(), 0.0f, field());
      arg.mFaceDir = static_cast<float>(i) * 0.3f;
      Game::EnemyBase* e = general->birth(k.type, arg);
      if (e == nullptr) continue;
      e->init(nullptr);
      e->mFlagsA &= ~Game::EnemyFlagA::kCulling;
      ++born;
    }
  }

  auto run = [&](int count, long long& visited) {
    Game::EnemyFunc::sVisited = 0;
    double total = 0.0;
    for (int tick = 0; tick < count; ++tick) {
      // The captains walk a circle through the field.
      for (int i = 0; i < 2; ++i) {
        const float a = static_cast<float>(tick) * 0.005f + static_cast<float>(i) * kPi;
        navis->getAt(i)->setPosition(Vector3f(600.0f * cosByTable(a), 0.0f, 600.0f * sinByTable(a)), false);
      }
      const Clock::time_point start = Clock::now();
      general->doAnimation();
      general->doSimulation(kFrame);
      total += std::chrono::duration<double, std::micro>(Clock::now() - start).count();
    }
    visited = Game::EnemyFunc::sVisited;
    return total / count;
  };
  long long visited = 0;
  const double withEnemies = run(ticks, visited);
  general->killAllEnemies();
  long long none = 0;
  const double without = run(ticks, none);
  std::printf("enemy families: %d enemies (60 Kovodizo, 20 Vodizo, 20 pellet plants), 100 tuffs, %d ticks\n", born,
              ticks);
  std::printf("  enemy update       %9.2f us/tick  %7lld candidates/tick\n", withEnemies, visited / ticks);
  std::printf("  enemies removed    %9.2f us/tick  %7lld candidates/tick\n", without, none / ticks);
  std::fflush(stdout);
  std::_Exit(born == 100 ? 0 : 1);
}

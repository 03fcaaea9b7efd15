// The enemy framework's per-frame fan-out under load: 300 probe enemies,
// 50 in each of 6 managers, all living; one tick is the animation, entry
// and simulation passes through the general enemy manager, timed beside
// a direct loop that makes the same calls on the same objects in the same
// run.
//   enemy_bench [ticks]   (default 2000)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "Game/EnemyMgr.h"
#include "Quarto/QKernel/QKRExpHeap.h"
#include "Quarto/math/QMath.h"
#include "bench/game_kit.h"
#include "plugProjectGorvathU/EnemyProbe.h"
#include "qstl/os/rng.h"
#include "sysCommonU/SysPanic.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr float kFrame = 1.0f / 60.0f;

}  // namespace

int main(int argc, char** argv) {
  const int ticks = argc > 1 ? std::atoi(argv[1]) : 2000;
  bench::start_game_kit(64u << 20, &bench::ignorePanic);
  qstl::rng::srand(79);

  Probe::config().mLogCalls = false;
  Probe::config().mNoCulling = true;
  Probe::install<1>();
  Probe::install<2>();
  Probe::install<9>();
  Probe::install<10>();
  Probe::install<11>();
  Probe::install<12>();
  auto* general = new Game::GeneralEnemyMgr();
  Game::generalEnemyMgr = general;
  const int types[] = {1, 2, 9, 10, 11, 12};
  for (int type : types) general->addEnemyNum(type, 50, nullptr);
  general->allocateEnemys(0, 8 << 20);
  std::vector<Game::EnemyBase*> enemies;
  for (int type : types) {
    for (int i = 0; i < 50; ++i) {
      Game::EnemyBirthArg arg;
      arg.mPosition = Vector3f(static_cast<float>(i) * 20.0f, 0.0f, static_cast<float>(type) * 20.0f);
      Game::EnemyBase* enemy = general->birth(type, arg);
      if (enemy == nullptr) {
        std::fprintf(stderr, "enemy_bench: birth of type %d failed\n", type);
        return 1;
      }
      enemy->init(nullptr);
      enemies.push_back(enemy);
    }
  }

  double fanOut = 0.0;
  double direct = 0.0;
  for (int tick = 0; tick < ticks; ++tick) {
    Clock::time_point start = Clock::now();
    general->doAnimation();
    general->doEntry();
    general->doSimulation(kFrame);
    fanOut += std::chrono::duration<double, std::micro>(Clock::now() - start).count();

    start = Clock::now();
    for (Game::EnemyBase* enemy : enemies) {
      enemy->update();
      enemy->doAnimation();
    }
    for (Game::EnemyBase* enemy : enemies) enemy->doEntry();
    for (Game::EnemyBase* enemy : enemies) enemy->doSimulation(kFrame);
    direct += std::chrono::duration<double, std::micro>(Clock::now() - start).count();
  }
  std::printf("enemy fan-out: %zu enemies in 6 managers, %d ticks\n", enemies.size(), ticks);
  std::printf("  general manager  %9.2f us/tick\n", fanOut / ticks);
  std::printf("  direct loop      %9.2f us/tick\n", direct / ticks);
  std::fflush(stdout);
  std::_Exit(0);
}

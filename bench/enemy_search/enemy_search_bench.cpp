// The enemies' nearest searches under load: 100 probe enemies, 100 tuffs
// and 2 captains on a 1,000-unit field; one tick is every enemy's
// getNearestTuffOrNavi through the tuff and captain managers, timed beside
// a brute-force scan of one list of every creature (enemies too) that
// makes the same tests in the same run. The two must choose the same
// targets; the candidates each visits a tick are printed beside the time.
//   enemy_search_bench [ticks]   (default 2000)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "Game/EnemyFunc.h"
#include "Game/EnemyMgr.h"
#include "Game/Navi.h"
#include "Game/Tuff.h"
#include "Game/TuffMgr.h"
#include "Quarto/QKernel/QKRExpHeap.h"
#include "Quarto/math/QMath.h"
#include "bench/enemy_bench.h"
#include "bench/game_kit.h"
#include "musl_math.h"
#include "plugProjectGorvathU/EnemyProbe.h"
#include "qstl/os/rng.h"
#include "sysCommonU/SysMath.h"
#include "sysCommonU/SysPanic.h"

namespace {

using Clock = std::chrono::steady_clock;

float field() { return bench::across(1000.0f); }

// The same choice as the search, over one list of every creature.
Game::Creature* bruteForce(Game::EnemyBase* enemy, const std::vector<Game::Creature*>& all, float halfAngle,
                           float range, long long& visited) {
  // Turns the half angle from degrees into radians: 60 becomes about 1.047, so an enemy sees a
  // wedge of 120 degrees, 60 to each side of its facing.
  const float limit = halfAngle * kPi / 180.0f;
  // Lowers the caller's best only when a creature passes both tests, so a rejected one leaves the
  // bar where it was.
  auto test = [&](Game::Creature* c, float& best) {
    const Vector3f d = c->getPosition() - enemy->getPosition();
    float direction = atan2Radian(d.x, d.z);
    // Brings a negative bearing into the range from zero to a full turn, so -1.0 becomes about
    // 5.28.
    if (direction < 0.0f) direction += kTwoPi;
    // The edge of the wedge counts as inside. Because the comparison is negated, a NaN angle is
    // rejected too.
    if (!(limit >= musl_fabsf(angleDifference(direction, enemy->getFaceDir())))) return false;
    const float squared = d.x * d.x + d.z * d.z;
    // Strictly nearer is required: at a range of 300 a creature exactly 300 off (90,000 squared)
    // is refused, and of two at equal distance the earlier in the list stays chosen.
    if (!(best > squared)) return false;
    best = squared;
    return true;
  };
  // One bar serves both passes, so the captain found first narrows the search for tuffs. A captain
  // 200 off leaves 40,000; a tuff 250 off (62,500) then loses, while one 150 off (22,500) wins.
  float best = range * range;
  Game::Creature* navi = nullptr;
  for (Game::Creature* c : all) {
    // Counted before the tests, so the full list is charged in both passes: 202 creatures cost 404
    // visits an enemy.
    ++visited;
    if (c->isNavi() && c->isAlive() && test(c, best)) navi = c;
  }
  Game::Creature* tuff = nullptr;
  for (Game::Creature* c : all) {
    ++visited;
    if (c->isTuff() && Game::EnemyFunc::isTarget(static_cast<Game::Tuff*>(c)) && test(c, best)) tuff = c;
  }
  // A tuff that got this far has already beaten the captain's distance, so it needs no further
  // comparison. Null means that nobody qualified.
  return tuff != nullptr ? tuff : navi;
}

}  // namespace

int main(int argc, char** argv) {
  const int ticks = argc > 1 ? std::atoi(argv[1]) : 2000;
  bench::start_game_kit(64u << 20, &bench::ignorePanic);
  qstl::rng::srand(80);

  std::vector<Game::Creature*> all;
  auto* tuffs = new Game::TuffMgr();
  tuffs->allocTuffs(100);
  Game::tuffMgr = tuffs;
  for (int i = 0; i < 100; ++i) {
    Game::Tuff* t = tuffs->birth();
    t->setPosition(Vector3f(field(), 0.0f, field()), false);
    t->setAlive(true);
    all.push_back(t);
  }
  auto* navis = new Game::NaviMgr();
  Game::naviMgr = navis;
  for (int i = 0; i < 2; ++i) {
    Game::Navi* n = navis->birth(i);
    n->setPosition(Vector3f(field(), 0.0f, field()), false);
    n->setAlive(true);
    all.push_back(n);
  }

  Probe::config().mLogCalls = false;
  Probe::config().mNoCulling = true;
  Probe::install<1>();
  auto* general = new Game::GeneralEnemyMgr();
  Game::generalEnemyMgr = general;
  general->addEnemyNum(1, 100, nullptr);
  general->allocateEnemys(0, 8 << 20);
  std::vector<Game::EnemyBase*> enemies;
  for (int i = 0; i < 100; ++i) {
    Game::EnemyBirthArg arg;
    arg.mPosition = Vector3f(field(), 0.0f, field());
    // A hundred steps of 0.0628 end at about 6.22, just short of a full turn, so the enemies face
    // all ways round.
    arg.mFaceDir = static_cast<float>(i) * 0.0628f;
    Game::EnemyBase* enemy = general->birth(1, arg);
    if (enemy == nullptr) {
      std::fprintf(stderr, "enemy_search_bench: birth %d failed\n", i);
      return 1;
    }
    enemy->init(nullptr);
    enemies.push_back(enemy);
    // Enemies only lengthen the brute-force list; the captain and tuff tests are what pick a
    // target.
    all.push_back(enemy);
  }

  const float halfAngle = 60.0f;
  const float range = 300.0f;
  double searchTime = 0.0;
  double bruteTime = 0.0;
  long long bruteVisited = 0;
  int mismatches = 0;
  std::vector<Game::Creature*> found(enemies.size());
  // Cleared after the setup, so the total printed below holds only visits made from here on.
  Game::EnemyFunc::sVisited = 0;
  for (int tick = 0; tick < ticks; ++tick) {
    // The captains walk, so the answers change from tick to tick.
    for (int i = 0; i < 2; ++i) {
      Game::Navi* n = navis->getAt(i);
      // The two captains stay half a turn apart on a circle of radius 400. A lap takes about 628
      // ticks, and both searches see the same positions because the move comes before either is
      // timed.
      const float a = static_cast<float>(tick) * 0.01f + static_cast<float>(i) * kPi;
      n->setPosition(Vector3f(400.0f * cosByTable(a), 0.0f, 400.0f * sinByTable(a)), false);
    }
    Clock::time_point start = Clock::now();
    for (std::size_t i = 0; i < enemies.size(); ++i) {
      // The answers are stored here and compared in the second timed loop, which keeps the
      // comparison out of this time.
      found[i] = Game::EnemyFunc::getNearestTuffOrNavi(enemies[i], halfAngle, range);
    }
    searchTime += std::chrono::duration<double, std::micro>(Clock::now() - start).count();
    start = Clock::now();
    for (std::size_t i = 0; i < enemies.size(); ++i) {
      // Compares the creatures themselves, not their distances; two null answers agree.
      if (bruteForce(enemies[i], all, halfAngle, range, bruteVisited) != found[i]) ++mismatches;
    }
    bruteTime += std::chrono::duration<double, std::micro>(Clock::now() - start).count();
  }
  std::printf("enemy searches: %zu enemies over %d tuffs and 2 captains, %d ticks\n", enemies.size(), 100, ticks);
  std::printf("  manager search   %9.2f us/tick  %7lld candidates/tick\n", searchTime / ticks,
              Game::EnemyFunc::sVisited / ticks);
  std::printf("  brute-force scan %9.2f us/tick  %7lld candidates/tick\n", bruteTime / ticks, bruteVisited / ticks);
  std::printf("  different answers %d\n", mismatches);
  std::fflush(stdout);
  // Leaves without running destructors or exit handlers, hence the flush before it. One differing
  // answer is enough to fail the run.
  std::_Exit(mismatches == 0 ? 0 : 1);
}

// Benchmark of the captain's throw wait: a captain holds A with a tuff in
// his hand and 100 followers on his plate, so that the plate is re-laid
// by colour (every pair of slots compared) on every tick; each tick is
// timed beside the same tick with the re-lay skipped (the layout timer
// still running) in the same run, and the re-lays are counted so that a
// run in which they stopped fails.
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "Game/Navi.h"
#include "Game/NaviState.h"
#include "Game/TuffAI.h"
#include "Game/TuffMgr.h"
#include "Game/TuffState.h"
#include "Quarto/QKernel/QKRExpHeap.h"
#include "Quarto/math/QMath.h"
#include "bench/game_kit.h"
#include "plugProjectArvellU/determinism/SquadScene.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/Controller.h"

namespace {

using Clock = std::chrono::steady_clock;

double microsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  const int ticks = argc > 1 ? std::atoi(argv[1]) : 600;
  bench::start_game_kit(96u << 20, &bench::ignorePanic);

  // 100 tuffs, all in the first captain's formation, spread behind him.
  squad_scene::Scene scene(100);
  Game::Navi* navi = scene.mNavis->getAt(0);
  for (int i = 0; i < scene.mTuffs->mMax; ++i) {
    if (!scene.mTuffs->isLive(i)) continue;
    Game::Tuff& tuff = scene.mTuffs->mArray[i];
    tuff.setPosition(Vector3f(static_cast<float>(i % 10) * 9.0f - 45.0f, 0.0f, -8.0f - static_cast<float>(i / 10) * 9.0f),
                     false);
    if (tuff.getCurrActionID() != 0) {
      tuff.mNavi = navi;
      TuffAI::ActFormationInitArg formation(navi, 0, 0);
      tuff.mBrain->start(0, &formation);
    }
  }
  scene.mTuffs->mArray[0].setPosition(Vector3f(0.0f, 0.0f, -5.0f), false);
  scene.mPad->mButton.mButton = Game::Navi::kButtonA;
  scene.mPad->mButton.mTrigger = 0;
  navi->transit(Game::NSID_ThrowWait, nullptr);
  auto* wait = static_cast<Game::NaviThrowWaitState*>(navi->mCurrentState);
  if (wait->mHeld == nullptr || navi->mPlate->mUsedCount != 100) {
    std::printf("the scene did not set up: held %p, %d followers\nFAILED\n", static_cast<void*>(wait->mHeld),
                navi->mPlate->mUsedCount);
    return 1;
  }

  double relaid = 0.0;
  double skipped = 0.0;
  int relays = 0;
  for (int t = 0; t < ticks; ++t) {
    // The layout timer has run out: the plate's first slot lies far from
    // the captain, so the tick re-lays the formation.
    wait->mLayoutTimer = 0.0f;
    const int before = wait->mRelays;
    Clock::time_point start = Clock::now();
    navi->update();
    relaid += microsSince(start);
    relays += wait->mRelays - before;
    // The same tick with the timer still running: no re-lay.
    wait->mLayoutTimer = 1.0e9f;
    start = Clock::now();
    navi->update();
    skipped += microsSince(start);
    if (navi->getStateID() != Game::NSID_ThrowWait) {
      std::printf("the captain left the throw wait at tick %d\nFAILED\n", t);
      return 1;
    }
  }
  std::printf("100 followers: %8.2f us/tick re-laid, %8.2f us/tick skipped; %d re-lays in %d ticks\n",
              relaid / ticks, skipped / ticks, relays, ticks);
  const bool ok = relays == ticks;
  std::printf("%s\n", ok ? "ok" : "FAILED");
  return ok ? 0 : 1;
}

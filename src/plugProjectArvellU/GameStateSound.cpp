// The game states' music and voice calls: the tufflet-number layer and the
// plant creatures' random voice.
#include "Game/GameStateSound.h"

#include <cinttypes>

#include "Game/BirthMgr.h"
#include "Game/GameStat.h"
#include "Game/Tuff.h"
#include "Game/TuffMgr.h"
#include "TSM/DirectorMgr.h"
#include "TSM/Directors.h"
#include "TSM/SceneMgr.h"
#include "TSM/Tuff.h"
#include "TSSystem/Director.h"
#include "qstl/harness.h"
#include "qstl/os/report.h"

namespace Game {

namespace {

// The limit is inclusive: 9 living tufflets still count as few.
constexpr int kFewTufflets = 9;
// The minimum voice-gate frames of a plant creature's voices.
constexpr std::int32_t kVoiceGate = 90;

}  // namespace

// Call it after the switch, with the state read before it; it reports a change, not each tick's
// state.
void traceMusicSwitch(const char* name, const TSSystem::DirectorBase* director, bool wasOn) {
  if (director == nullptr || !qstl::harness::tick_trace() || director->isOn() == wasOn) return;
  qstl::os::report("music tick %" PRIu32 " %s %s\n", qstl::harness::current_tick(), name,
                   director->isOn() ? "on" : "off");
}

void directTuffletNumberMusic() {
  TSSystem::DirectorBase* number = TSM::hasCurrentSoundScene() ? TSM::getNumberDirector() : nullptr;
  if (number == nullptr) return;
  const bool wasOn = number->isOn();
  // Both conditions must hold: 9 alive after one death turns the layer on, while 9 alive with no
  // death, or 10 alive, turns it off.
  if (DeathMgr::getDeathsSinceReset() >= 1 && GameStat::getAliveTuffs(-1) <= kFewTufflets) {
    number->directOn();
  } else {
    number->directOff();
  }
  traceMusicSwitch("number", number, wasOn);
}

int RandomVoice::update(bool playing) {
  if (!playing) return -1;
  if (++mFrames < kInterval) return -1;
  // The count restarts before the checks below, so a failed attempt waits a whole interval again.
  // The mMax test also keeps the modulo below from dividing by zero.
  mFrames = 0;
  TSM::SceneBase* scene = TSM::hasCurrentSoundScene() ? TSM::getCurrentScene() : nullptr;
  if (scene == nullptr || !scene->isGameScene() || tuffMgr == nullptr || tuffMgr->mMax <= 0) return -1;
  // The scene's answer draws the sound layer's own random number.
  if (!static_cast<TSM::Scene_Game*>(scene)->allowRandomVoice()) return -1;

  // The search starts after the last slot used and ends on that slot itself: with 4 slots and
  // mLast 2 it tries 3, 0, 1, 2, so the voices take turns.
  const int count = tuffMgr->mMax;
  for (int step = 1; step <= count; ++step) {
    const int slot = (mLast + step) % count;
    if (slot < 0 || !tuffMgr->isLive(slot)) continue;
    Tuff& tuff = tuffMgr->mArray[slot];
    if (!tuff.isAlive() || tuff.mSoundObject == nullptr) continue;
    // The turn passes on even if startSound gives null; the slot is returned either way.
    mLast = slot;
    const bool sounded = tuff.mSoundObject->startSound(static_cast<std::uint32_t>(kVoice), kVoiceGate, 0) != nullptr;
    if (qstl::harness::tick_trace()) {
      qstl::os::report("voice tick %" PRIu32 " %d tuff %d %d\n", qstl::harness::current_tick(), kVoice, slot,
                       sounded ? 1 : 0);
    }
    return slot;
  }
  return -1;
}

}  // namespace Game

// The treasure sensor's beep and pings.
#include "TSM/SensorSe.h"

#include "Quarto/QAI/QAIMath.h"
#include "Quarto/QAI/QAISound.h"
#include "TSM/SceneMgr.h"
#include "TSSystem/SysIF.h"

namespace TSM {

namespace {

// Plays the treasure sensor's two system sounds, tuned by a value x that is handled as running
// from 0 to 1. startSensorBeep plays one beep per call with the settings from sensorBeepAt.
// updateSensorPing counts its calls and pings when a slightly random interval has passed, keeping
// the counter and interval in the one shared SensorPing. Both lower their volume through
// bossThemeDuck while a boss theme is audible.
constexpr std::uint32_t kBeep = 6260;
constexpr std::uint32_t kPing = 6279;
constexpr float kThreshold = 0.77f;
constexpr float kHighPitch = 1.04f;
constexpr float kBeepCurve = 5.0f;
constexpr float kQuietBeep = 0.3f;
constexpr float kPingBase = 60.0f;
constexpr float kPingSpread = 8.0f;
constexpr float kFaintRange = 0.3f;
constexpr float kFaintCurve = 7.18f;

std::uint16_t nextInterval(float base, float spread) {
  const float r = QAInter::randomDeviation(spread, 1.0f, 0.5f);
  return static_cast<std::uint16_t>(static_cast<int>(base + r));
}

}  // namespace

SensorPing& sensorPing() {
  static SensorPing ping;
  return ping;
}

SensorBeep sensorBeepAt(float x) {
  SensorBeep beep{};
  // Volume climbs from 0.3 to 1.0 up to the threshold, then falls to 0.7 at x = 1, where the
  // raised pitch takes over. At exactly 0.77 the pitch is still normal.
  beep.volume = x < kThreshold ? QAInter::mapRangeCurve(x, 0.0f, kThreshold, kBeepCurve, kQuietBeep, 1.0f, 1)
                               : QAInter::mapRange(x, kThreshold, 1.0f, 1.0f, 0.7f, false);
  const int port = static_cast<int>(QAInter::mapRange(x, 0.3f, 1.0f, 0.0f, 127.0f, false));
  // The clamp must come before the narrowing: -1 cast to 16 bits would become 65535.
  beep.port = static_cast<std::uint16_t>(port > 127 ? 127 : (port < 0 ? 0 : port));
  beep.highPitch = x > kThreshold;
  return beep;
}

float bossThemeDuck() {
  TSSystem::SceneMgr* scenes = TSSystem::SceneMgr::sInstance;
  TSSystem::Scene* scene = scenes != nullptr ? scenes->getCurrentScene() : nullptr;
  TSSystem::JumpBgmSeq* boss = TSGame::getBossBgm(scene);
  QAISound* sound = boss != nullptr ? boss->getSound() : nullptr;
  const float v = sound != nullptr ? sound->getVolume(0) : 0.0f;
  // A boss theme at volume 1.0 leaves the sensor at 0.3, one at 0.5 leaves 0.65, and none leaves
  // it unchanged.
  return v > 0.0f ? 1.0f - 0.7f * v : 1.0f;
}

QAISound* startSensorBeep(float x) {
  QAISound* sound = TSSystem::playSystemSe(kBeep);
  if (sound == nullptr) return nullptr;
  const SensorBeep beep = sensorBeepAt(x);
  sound->setVolume(beep.volume * bossThemeDuck(), 0, 0);
  sound->setPortData(12, beep.port);
  if (beep.highPitch) sound->setPitch(kHighPitch, 0, 0);
  return sound;
}

QAISound* updateSensorPing(int state, float, float x) {
  // Other states do not advance the counter, so counting resumes where it stopped.
  if (state != 3 && state != 4) return nullptr;
  SensorPing& ping = sensorPing();
  ++ping.mCounter;
  // An interval of 60 fires on the 61st call.
  if (ping.mCounter <= ping.mInterval) return nullptr;
  ping.mCounter = 0;
  QAISound* sound = TSSystem::playSystemSe(kPing);
  if (state == 3) {
    // The next interval is drawn even if no sound started, so the rhythm does not depend on
    // playback.
    ping.mInterval = nextInterval(kPingBase, kPingSpread);
    if (sound != nullptr) {
      const float volume = QAInter::mapRangeCurve(x, 0.0f, kFaintRange, kFaintCurve, 0.25f, 0.5f, 1);
      sound->setVolume(volume * bossThemeDuck(), 0, 0);
    }
  } else {
    ping.mInterval = nextInterval(10.0f, 1.0f);
    if (sound != nullptr) {
      const float duck = bossThemeDuck();
      if (duck != 1.0f) sound->setVolume(duck, 0, 0);
      sound->setPitch(1.2f, 0, 0);
    }
  }
  return sound;
}

}  // namespace TSM

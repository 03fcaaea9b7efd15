// Positional sound helpers: the start at a position and the enemy, item
// and swarm sounds.
#include "TSM/PositionalSe.h"

#include "Quarto/QAI/QAIMath.h"
#include "Quarto/QAI/QAISound.h"
#include "TSM/Cluster.h"
#include "TSM/CreaturePrm.h"
#include "TSM/ObjBase.h"
#include "TSM/ObjCalc.h"
#include "TSM/SceneMgr.h"
#include "TSM/SeSound.h"
#include "TSSystem/SysIF.h"

namespace TSGame {

// Starts sound effects at a point in the world or on a creature, and sets their volume and pitch
// right after the start. The functions that return a SeTuning only compute an id, a volume and a
// pitch; the matching start functions play that id and then apply the two values to the handle.
// Creature sounds go through the creature's own play, while a positional sound first needs the
// deepest scene's permission and a listener chosen from its position. The last two functions
// supply part records for a swarm's cluster and build it.
QAISound* startSeAtPosition(std::uint32_t soundId, const float position[3]) {
  TSM::SceneBase* deepest = TSM::getDeepestScene();
  // The null object marks a sound that belongs to no creature. A scene may judge that case apart:
  // Scene_Demo answers it from mUnattachedAllowed.
  if (deepest == nullptr || !deepest->isSoundAllowed(nullptr, soundId)) return nullptr;
  const std::uint8_t listener = TSM::listenerFor(Vec{position[0], position[1], position[2]});
  TSSystem::SysIF* sound = TSSystem::SysIF::sInstance;
  if (sound == nullptr) return nullptr;
  QAISound* handle = nullptr;
  // The kit takes the listener in its listener argument.
  sound->startSoundById(&handle, soundId, position, 0, listener);
  return handle;
}

}  // namespace TSGame

namespace TSM {

namespace {

constexpr const char* kFile = "src/TSM/TSMPositionalSe";
constexpr std::uint32_t kDeathSe = 22538;
constexpr std::uint32_t kScaledSe = 22539;
constexpr std::uint32_t kItemSe = 12412;

// One volume and pitch shared by up to eight type ids. Slots left out of an initialiser become 0,
// so 0 cannot serve as a type id.
struct DeathRow {
  std::uint8_t ids[8];
  float volume;
  float pitch;
};
// Type ids 1 to 84 by row (0 ends a row's list).
constexpr DeathRow kDeathRows[] = {
    {{1}, 0.6f, 1.6f},
    {{2, 42, 43}, 1.0f, 1.0f},
    {{12, 13, 14, 16, 68}, 0.5f, 2.0f},
    {{15, 26, 54, 58}, 0.9f, 1.3f},
    {{17, 18, 24, 25}, 0.8f, 1.4f},
    {{23, 28, 32, 38, 41, 63, 67}, 0.7f, 1.5f},
    {{27, 31}, 0.6f, 1.7f},
    {{33, 35, 40}, 1.0f, 0.9f},
    {{34, 70, 75, 84}, 1.0f, 1.2f},
    {{44, 45, 76, 79}, 0.6f, 1.6f},
    {{53}, 1.0f, 0.8f},
    {{59, 60, 61, 62}, 0.6f, 1.8f},
    {{77}, 0.4f, 2.3f},
    {{78}, 1.0f, 1.1f},
};
// Must stay equal to the highest id in the rows above. deathSeFor refuses larger ids before it
// searches, so a row added for id 85 would not be found until this is raised.
constexpr int kLastTypeId = 84;

// Sound by scale thirds: below 0.3, below 0.7, the rest.
SeTuning byScale(float x, const std::uint32_t ids[3], const float pitches[3][4]) {
  if (x <= 0.0f) return SeTuning{0, 0.0f, 0.0f};
  // A bound belongs to the band above it: 0.3 picks ids[1] and 0.7 picks ids[2].
  const int band = x < 0.3f ? 0 : (x < 0.7f ? 1 : 2);
  const float* p = pitches[band];
  // The first two numbers of a row repeat its band's bounds and the last two are the pitches at
  // those ends. A landing at 0.5 uses {0.3, 0.7, 1.5, 0.6}, so its pitch lies between 1.5 and 0.6.
  return SeTuning{ids[band], 1.0f, QAInter::mapRange(x, p[0], p[1], p[2], p[3], false)};
}

QAISound* startTuned(Creature* object, const SeTuning& t) {
  // Id 0 is byScale's answer for a scale of zero or less and means that nothing is to be played.
  if (object == nullptr || t.soundId == 0) return nullptr;
  QAISound* sound = object->play(t.soundId);
  if (sound == nullptr) return nullptr;
  sound->setVolume(t.volume, 0, 0);
  sound->setPitch(t.pitch, 0, 0);
  return sound;
}

}  // namespace

// An id without a row still gets the death sound's id, with volume and pitch 0, so startTuned
// plays it and returns a handle. For example, 28 gives volume 0.7 and pitch 1.5, while 3 is in no
// row and gives zeros.
SeTuning deathSeFor(int enemyTypeId) {
  // Only ids the table covers are looked up.
  if (enemyTypeId >= 1 && enemyTypeId <= kLastTypeId) {
    for (const DeathRow& row : kDeathRows) {
      for (std::uint8_t id : row.ids) {
        if (id != 0 && id == enemyTypeId) return SeTuning{kDeathSe, row.volume, row.pitch};
      }
    }
  }
  return SeTuning{kDeathSe, 0.0f, 0.0f};
}

SeTuning scaledSeFor(float radius) {
  float volume = QAInter::mapRangeCurve(radius, 5.0f, 250.0f, 5.0f, 0.5f, 1.5f, 0);
  if (volume > 1.0f) volume = 1.0f;
  // The input ends are swapped against the volume call, so a small radius gets the high pitch and
  // a large one the low pitch.
  const float pitch = QAInter::mapRangeCurve(radius, 250.0f, 5.0f, 5.0f, 0.7f, 1.7f, 1);
  return SeTuning{kScaledSe, volume, pitch};
}

SeTuning landingSeFor(float scale) {
  static constexpr std::uint32_t ids[3] = {14344, 14345, 14346};
  static constexpr float pitches[3][4] = {{0.0f, 0.3f, 1.0f, 0.8f}, {0.3f, 0.7f, 1.5f, 0.6f}, {0.7f, 2.0f, 1.5f, 0.8f}};
  return byScale(scale, ids, pitches);
}

SeTuning splashSeFor(float scale) {
  static constexpr std::uint32_t ids[3] = {14347, 14348, 14349};
  static constexpr float pitches[3][4] = {{0.0f, 0.3f, 1.0f, 0.8f}, {0.3f, 0.7f, 1.5f, 0.6f}, {0.7f, 1.5f, 1.8f, 0.8f}};
  return byScale(scale, ids, pitches);
}

QAISound* startEnemyDeathSe(Creature* object, int enemyTypeId) { return startTuned(object, deathSeFor(enemyTypeId)); }

QAISound* startEnemyScaledSe(const float position[3], float radius) {
  const SeTuning t = scaledSeFor(radius);
  QAISound* sound = TSGame::startSeAtPosition(t.soundId, position);
  if (sound == nullptr) return nullptr;
  sound->setVolume(t.volume, 0, 0);
  sound->setPitch(t.pitch, 0, 0);
  return sound;
}

QAISound* startEnemyLandingSe(Creature* object, float scale) { return startTuned(object, landingSeFor(scale)); }
QAISound* startEnemySplashSe(Creature* object, float scale) { return startTuned(object, splashSeFor(scale)); }

QAISound* startItemSe(Creature* object) {
  if (object == nullptr) return nullptr;
  QAISound* sound = object->play(kItemSe);
  // The cast yields null both for a null sound and for a handle of another class, so only a
  // SeSound has its category curve replaced.
  if (auto* handle = dynamic_cast<SeSound*>(sound)) handle->setDistanceCurve(CreaturePrm::creatureCurve());
  return sound;
}

void ClusterFactory::fillPart(int index, TSSystem::ClusterSe::PartRecord& record) {
  static constexpr TSSystem::ClusterSe::PartRecord kParts[3] = {
      {25, 16, 25, 22, 12372}, {22, 8, 16, 14, 12371}, {14, 0, 8, 5, 12370}};
  // An index outside 0 to 2 leaves the caller's record as it was.
  if (index < 0 || index > 2) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return;
  }
  record = kParts[index];
}

Cluster* newSwarmCluster(Game::Creature* creature) {
  ClusterFactory factory;
  auto* cluster = new Cluster(creature, factory);
  // A half-built cluster is deleted here, so the caller receives either a built one or null.
  if (cluster != nullptr && !cluster->isBuilt()) {
    delete cluster;
    return nullptr;
  }
  return cluster;
}

}  // namespace TSM

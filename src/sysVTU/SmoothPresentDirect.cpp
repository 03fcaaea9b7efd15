// The objects a presented frame moves directly: the life gauges over hurt
// enemies, the carry numbers and the particles, each captured with its
// owner and drawn between its two captured states.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "Game/CarryInfoMgr.h"
#include "Game/LifeGaugeMgr.h"
#include "Game/ParticleMgr.h"
#include "Quarto/QPA/QPAEmitter.h"
#include "sysVTU/SmoothPresent.h"

namespace SmoothPresent {
namespace {

// The square of 300, so that near needs no square root; a move of exactly 300 still counts as
// near.
constexpr float kFarSquared = 90000.0f;  // 300 units
constexpr std::size_t kFirstCapacity = 256;

// Reserves 256 entries at first and doubles when full: 256, 512, 1024. After the first ticks a
// capture seldom needs to allocate.
void append(std::vector<DirectEntry>& list, const DirectEntry& entry) {
  if (list.capacity() == 0) list.reserve(kFirstCapacity);
  if (list.size() == list.capacity()) list.reserve(list.capacity() * 2);
  list.push_back(entry);
}

// pairOf searches by halves and needs this order, so a list must be sorted after its last append.
void sortByKey(std::vector<DirectEntry>& list) {
  std::sort(list.begin(), list.end(), [](const DirectEntry& a, const DirectEntry& b) { return a.key < b.key; });
}

// The previous entry of the same object and owner, null when there is none.
const DirectEntry* pairOf(const std::vector<DirectEntry>& previous, const DirectEntry& c) {
  const auto it = std::lower_bound(previous.begin(), previous.end(), c.key,
                                   [](const DirectEntry& e, const void* key) { return e.key < key; });
  // The key is an address that a new object may have taken over, so the owner has to match too.
  if (it == previous.end() || it->key != c.key || it->owner != c.owner) return nullptr;
  return &*it;
}

// The first three values are the position in every kind of entry, which lets one test serve them
// all.
bool near(const DirectEntry& p, const DirectEntry& c) {
  const float x = c.values[0] - p.values[0], y = c.values[1] - p.values[1], z = c.values[2] - p.values[2];
  return x * x + y * y + z * z <= kFarSquared;
}

// Alpha 0 gives p and 1 gives c: from 10 to 20 at 0.25 gives 12.5.
float lerp(float p, float c, float alpha) { return p + (c - p) * alpha; }

}  // namespace

namespace {

// Ordinary particles: keyed by their node, owned by their emitter; values
// are the position, the two scales, the age and the rotation.
void captureParticles(Snapshot& snapshot) {
  ParticleMgr* mgr = ParticleMgr::sInstance;
  QPAEmitterManager* emitters = mgr != nullptr ? mgr->mEmitterManager : nullptr;
  if (emitters == nullptr || emitters->mGroups == nullptr) return;
  for (std::uint8_t g = 0; g < emitters->mGroupCount; ++g) {
    for (QSUPtrLink* link = emitters->mGroups[g].getFirst(); link != nullptr; link = link->getNext()) {
      auto* emitter = static_cast<QPAEmitter*>(link->getObject());
      if (emitter == nullptr) continue;
      // Both lists go into one snapshot list; the emitter is the owner for either.
      for (QPAParticleList* list : {&emitter->mParticles, &emitter->mChildren}) {
        for (QPAParticleNode* node = list->mHead; node != nullptr; node = node->mNext) {
          const QPAParticle& q = node->mParticle;
          DirectEntry e{&node->mParticle, emitter, {}};
          std::memcpy(e.values, q.mPosition, 3 * sizeof(float));
          e.values[3] = q.mScaleX;
          e.values[4] = q.mScaleY;
          e.values[5] = static_cast<float>(q.mAge);
          e.values[6] = static_cast<float>(q.mRotAngle);
          // The angle is stored as a float with the rest; a float holds any 16-bit value exactly,
          // so it converts back without loss.
          append(snapshot.particles, e);
        }
      }
    }
  }
}

void interpolateParticles(const Snapshot& previous, const Snapshot& current, float alpha, RestoreLog& log,
                          Counters& counters) {
  for (const DirectEntry& c : current.particles) {
    const DirectEntry* p = pairOf(previous.particles, c);
    // A particle with no earlier state stays where the tick put it and is only counted.
    if (p == nullptr) {
      ++counters.unpaired;
      continue;
    }
    auto* q = static_cast<QPAParticle*>(const_cast<void*>(c.key));
    // The same particle one or two frames older, not a node taken again.
    const float aged = c.values[5] - p->values[5];
    // The live age must still be the captured one, or the values no longer describe this particle.
    // Ages 5 and then 6 pass; 40 and then 1 give -39, a reused node, and it is skipped.
    if (static_cast<float>(q->mAge) != c.values[5] || aged <= 0.0f || aged > 2.0f || !near(*p, c)) continue;
    log.save(q->mPosition, sizeof(q->mPosition));
    // Saves mScaleX and mScaleY together, which relies on the two being neighbours in the
    // particle.
    log.save(&q->mScaleX, 2 * sizeof(float));
    log.save(&q->mRotAngle, sizeof(q->mRotAngle));
    for (int k = 0; k < 3; ++k) q->mPosition[k] = lerp(p->values[k], c.values[k], alpha);
    q->mScaleX = lerp(p->values[3], c.values[3], alpha);
    q->mScaleY = lerp(p->values[4], c.values[4], alpha);
    // The cast to 16 bits picks the short way round. From 32000 to -32000 the difference of -64000
    // becomes 1536; at alpha 0.5 that adds 768, and 32768 wraps to -32768.
    const auto turn = static_cast<std::int16_t>(static_cast<int>(c.values[6]) - static_cast<int>(p->values[6]));
    q->mRotAngle = static_cast<std::int16_t>(static_cast<int>(p->values[6]) +
                                             static_cast<int>(std::lround(static_cast<float>(turn) * alpha)));
    ++counters.direct;
  }
}

}  // namespace

// Appends to the lists without emptying them, so the snapshot must have been cleared first. The
// sorting comes last, once each list is complete; captureShadows sorts its own.
void captureDirect(Snapshot& snapshot) {
  captureShadows(snapshot);
  if (Game::LifeGaugeMgr* gauges = Game::lifeGaugeMgr; gauges != nullptr) {
    for (Game::LifeGaugeList* g = gauges->mActiveHead.mNext; g != nullptr; g = g->mNext) {
      DirectEntry e{g, g->mEnemy, {}};
      std::memcpy(e.values, &g->mParam.mPosition, 3 * sizeof(float));
      append(snapshot.gauges, e);
    }
  }
  if (Game::CarryInfoMgr* carry = Game::carryNumberMgr; carry != nullptr) {
    for (Game::CarryInfoList* d = carry->mActive; d != nullptr; d = d->mNext) {
      DirectEntry e{d, d->mOwner, {}};
      std::memcpy(e.values, &d->mParam.mPosition, 3 * sizeof(float));
      // Slots 3 and 4 are read back by interpolateDirect under the same numbers, so both places
      // must change together.
      e.values[3] = d->mState.mHeight;
      e.values[4] = d->mState.mScale;
      append(snapshot.carries, e);
    }
  }
  captureParticles(snapshot);
  sortByKey(snapshot.gauges);
  sortByKey(snapshot.carries);
  sortByKey(snapshot.particles);
}

void interpolateDirect(const Snapshot& previous, const Snapshot& current, float alpha, RestoreLog& log,
                       Counters& counters) {
  for (const DirectEntry& c : current.gauges) {
    const DirectEntry* p = pairOf(previous.gauges, c);
    // An object that is new or has jumped keeps its current place instead of sliding across the
    // world.
    if (p == nullptr || !near(*p, c)) continue;
    auto* gauge = static_cast<Game::LifeGaugeList*>(const_cast<void*>(c.key));
    // Saved before the write, so that the log can put the tick's own value back after the frame.
    // The node is reached through its captured address and must still exist.
    log.save(&gauge->mParam.mPosition, sizeof(gauge->mParam.mPosition));
    gauge->mParam.mPosition = Vector3f(lerp(p->values[0], c.values[0], alpha), lerp(p->values[1], c.values[1], alpha),
                                       lerp(p->values[2], c.values[2], alpha));
    ++counters.direct;
  }
  for (const DirectEntry& c : current.carries) {
    const DirectEntry* p = pairOf(previous.carries, c);
    if (p == nullptr || !near(*p, c)) continue;
    auto* display = static_cast<Game::CarryInfoList*>(const_cast<void*>(c.key));
    log.save(&display->mParam.mPosition, sizeof(display->mParam.mPosition));
    log.save(&display->mState.mHeight, sizeof(display->mState.mHeight));
    log.save(&display->mState.mScale, sizeof(display->mState.mScale));
    display->mParam.mPosition = Vector3f(lerp(p->values[0], c.values[0], alpha),
                                         lerp(p->values[1], c.values[1], alpha), lerp(p->values[2], c.values[2], alpha));
    display->mState.mHeight = lerp(p->values[3], c.values[3], alpha);
    display->mState.mScale = lerp(p->values[4], c.values[4], alpha);
    // The same counter also takes the gauges, the particles and the shadows written in
    // interpolateShadows.
    ++counters.direct;
  }
  interpolateParticles(previous, current, alpha, log, counters);
}

}  // namespace SmoothPresent

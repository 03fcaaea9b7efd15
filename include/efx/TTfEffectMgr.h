// File: efx/TTfEffectMgr.h
//
// The plant creatures' and captains' shared effects: 17 continuous
// emitters (halo by colour, doping glow, thrown trail, burning, gas, water
// panic, ripples, burn smoke, falling head) that emit at every attached
// point each frame, and 27 one-shot emitters (death puffs, panic ends,
// splashes, petals, hits, walking dust) fed from one pool of 50 request
// records, of which at most 49 are handed out between two clears; a
// request beyond that is dropped without a word. 44 kit emitters serve
// every creature. Game thread only, inside the particle manager's update.
#pragma once

#include <cstdint>

#include "Quarto/QKernel/QKRHeap.h"
#include "Quarto/support/QSUPtrList.h"
#include "efx/efxOneEmitter.h"

namespace efx {

class TTfEffectMgr;

struct RequestRecord {
  RequestRecord() : mLink(this) {}
  QSUPtrLink mLink;
  Vector3f mPosition{0.0f, 0.0f, 0.0f};
};

// A one-shot emitter fed from the manager's request pool: every record is
// shown (or culled) once when drained.
class TTfOneEmitterSimple : public TOneEmitterBase {
 public:
  explicit TTfOneEmitterSimple(std::uint16_t id = 0) : TOneEmitterBase(id) {}
  void afterCalc(QPAEmitter* emitter) override;
  void forceKill() override;
  void fade() override;
  void request(const Vector3f& point);
  QSUPtrList mPending;

 protected:
  bool endless() const override { return true; }
};

// A halo context: the point and the colour it was attached with.
struct ContextKourin {
  ContextChasePos mContext;
  std::int32_t mColour = -1;
};

// Two contexts attached to the same point (burning, water panic).
struct ContextDouble {
  ContextChasePos mFirst;
  ContextChasePos mSecond;
};

class TTfEffectMgr : public QKRDisposer {
 public:
  enum Continuous {
    kKourin0, kKourin1, kKourin2, kKourin3, kKourin4, kKourin56,
    kDoping, kThrown, kBurn1, kBurn2, kGas, kWaterPanic1, kWaterPanic2,
    kRippleNear, kRippleFar, kBurnSmoke, kHeadFall,
    kContinuousCount
  };
  enum OneShot {
    kDead0, kDead1, kDead2, kDead3, kDead4, kExtraA, kExtraB, kExtraC1, kExtraC2, kExtraC3, kExtraC4,
    kBurnEnd1, kBurnEnd2, kGasEnd1, kGasEnd2, kWaterEnd1, kWaterEnd2, kWaterEnter1, kWaterEnter2,
    kPetalsA, kHit, kWalkDust, kHitB, kPetalsB, kHitC, kWalkDustB1, kWalkDustB2,
    kOneShotCount
  };
  static constexpr int kPoolSize = 50;
  static constexpr int kRequestLimit = 49;

  TTfEffectMgr();
  ~TTfEffectMgr() override;

  static void createInstance();
  static void deleteInstance();

  void startEmitters();
  void killEmitters();
  void clearRequests() { mRequestCount = 0; }

  void requestDead(const Vector3f& point, std::int32_t colour);
  void requestExtraA(const Vector3f& p) { queue(p, kExtraA, 1); }
  void requestExtraB(const Vector3f& p) { queue(p, kExtraB, 1); }
  void requestExtraC(const Vector3f& p) { queue(p, kExtraC1, 4); }
  void requestBurnEnd(const Vector3f& p) { queue(p, kBurnEnd1, 2); }
  void requestGasEnd(const Vector3f& p) { queue(p, kGasEnd1, 2); }
  void requestWaterEnd(const Vector3f& p) { queue(p, kWaterEnd1, 2); }
  void requestWaterEnter(const Vector3f& p) { queue(p, kWaterEnter1, 2); }
  void requestPetalsA(const Vector3f& p) { queue(p, kPetalsA, 1); }
  void requestPetalsB(const Vector3f& p) { queue(p, kPetalsB, 1); }
  void requestHit(const Vector3f& p) { queue(p, kHit, 1); }
  void requestHitB(const Vector3f& p) { queue(p, kHitB, 1); }
  void requestHitC(const Vector3f& p) { queue(p, kHitC, 1); }
  void requestWalkDust(const Vector3f& p) { queue(p, kWalkDust, 1); }
  void requestWalkDustB(const Vector3f& p) { queue(p, kWalkDustB1, 2); }

  void attachKourin(ContextKourin* context, const Vector3f* point, std::int32_t colour);
  void detachKourin(ContextKourin* context);
  void attachDoping(ContextChasePos* c, const Vector3f* p) { attach(kDoping, c, p); }
  void detachDoping(ContextChasePos* c) { detach(kDoping, c); }
  void attachThrown(ContextChasePos* c, const Vector3f* p) { attach(kThrown, c, p); }
  void detachThrown(ContextChasePos* c) { detach(kThrown, c); }
  void attachBurn(ContextDouble* c, const Vector3f* p);
  void detachBurn(ContextDouble* c);
  void attachGas(ContextChasePos* c, const Vector3f* p) { attach(kGas, c, p); }
  void detachGas(ContextChasePos* c) { detach(kGas, c); }
  void attachWaterPanic(ContextDouble* c, const Vector3f* p);
  void detachWaterPanic(ContextDouble* c);
  // Already attached: nothing changes (the callers attach every frame).
  void attachRippleNear(ContextChasePos* c, const Vector3f* p);
  void detachRippleNear(ContextChasePos* c) { detach(kRippleNear, c); }
  void attachRippleFar(ContextChasePos* c, const Vector3f* p);
  void detachRippleFar(ContextChasePos* c) { detach(kRippleFar, c); }
  void attachBurnSmoke(ContextChasePos* c, const Vector3f* p) { attach(kBurnSmoke, c, p); }
  void detachBurnSmoke(ContextChasePos* c) { detach(kBurnSmoke, c); }
  void attachHeadFall(ContextChasePos* c, const Vector3f* p) { attach(kHeadFall, c, p); }
  void detachHeadFall(ContextChasePos* c) { detach(kHeadFall, c); }

  // The next free pool record, or null when 49 are out.
  RequestRecord* takeRecord();

  static const std::uint16_t kContinuousIds[kContinuousCount];
  static const std::uint16_t kOneShotIds[kOneShotCount];

  TOneEmitterChasePos* mContinuous[kContinuousCount] = {};
  TTfOneEmitterSimple* mOneShot[kOneShotCount] = {};
  RequestRecord mPool[kPoolSize];
  std::int32_t mRequestCount = 0;

 private:
  void queue(const Vector3f& point, int row, int rows);
  void attach(int row, ContextChasePos* context, const Vector3f* point);
  void detach(int row, ContextChasePos* context);
};

// The manager every request and attach uses (null while none exists).
extern TTfEffectMgr* tfEffectMgr;

}  // namespace efx

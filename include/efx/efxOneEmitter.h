// File: efx/efxOneEmitter.h
//
// Shared-emitter effects: one kit emitter that never emits by itself and,
// right after the kit has calculated it each frame, emits at many points:
// - `TOneEmitter`: points held by value in registered `Context` nodes;
// - `TOneEmitterChasePos`: points read through registered `ContextChasePos`
//   nodes when particles are made (the effect follows them);
// - `TOneEmitterSimple`: points the owner queues in its own array, shown
//   once;
// (`TTfOneEmitterSimple`, queued from the plant creatures' request pool, is
// in efx/TTfEffectMgr.h). Every point is culled first; a culled point gets
// nothing. Registering a context appends it to the wrapper's root node
// (taking it out of any list it was in). Game thread only.
#pragma once

#include <cstdint>

#include "Quarto/QKernel/QKRHeap.h"
#include "efx/efxBase.h"
#include "sysCommonU/CNode.h"

namespace efx {

// Unlinks every child of a root node (their links cleared).
void unlinkChildren(CNode& root);

// A context leaves the wrapper it is registered with when it goes, and a
// wrapper unregisters its contexts when it goes: neither is left pointing
// at the other.
struct Context : public CNode {
  Context() : CNode("Context") {}
  ~Context() override { remove(); }
  Vector3f mPosition{0.0f, 0.0f, 0.0f};
};

struct ContextChasePos : public CNode {
  ContextChasePos() : CNode("ContextChasePos") {}
  ~ContextChasePos() override { remove(); }
  const Vector3f* mPosition = nullptr;
};

// The create, fade and kill every shared emitter has.
class TOneEmitterBase : public TBase, public QPAEmitterCallBack, public QKRHeapObject {
 public:
  explicit TOneEmitterBase(std::uint16_t id) : mEffectID(id) {}
  ~TOneEmitterBase() override;
  // Creates the emitter at the origin, not emitting on its own; false
  // when it already exists or cannot be made.
  bool create(Arg* arg) override;
  void forceKill() override;
  void fade() override;
  virtual void setDrawOff();
  virtual void setDrawOn();

  QPAEmitter* mEmitter = nullptr;
  std::uint16_t mEffectID;

 protected:
  virtual bool endless() const { return false; }
  virtual void clearPoints() {}
  // Particles at the point (each skipped that cannot be made).
  void emitAt(QPAEmitter* emitter, const Vector3f& point, std::uint32_t count);
};

class TOneEmitter : public TOneEmitterBase {
 public:
  explicit TOneEmitter(std::uint16_t id = 0) : TOneEmitterBase(id) {}
  ~TOneEmitter() override { unlinkChildren(mRoot); }
  void addContext(Context* context);
  void removeContext(Context* context);
  void afterCalc(QPAEmitter* emitter) override;
  Context mRoot;

 protected:
  void clearPoints() override;
};

class TOneEmitterChasePos : public TOneEmitterBase {
 public:
  explicit TOneEmitterChasePos(std::uint16_t id = 0) : TOneEmitterBase(id) {}
  ~TOneEmitterChasePos() override { unlinkChildren(mRoot); }
  void addContext(ContextChasePos* context);
  void removeContext(ContextChasePos* context);
  void afterCalc(QPAEmitter* emitter) override;
  ContextChasePos mRoot;

 protected:
  void clearPoints() override;
};

class TOneEmitterSimple : public TOneEmitterBase {
 public:
  TOneEmitterSimple(std::uint16_t id, Vector3f* points, std::int32_t capacity)
      : TOneEmitterBase(id), mPoints(points), mCapacity(capacity) {}
  bool create(Arg* arg) override;
  void afterCalc(QPAEmitter* emitter) override;
  // Queues a point; false (dropped) when the array is full.
  bool add(const Vector3f& point) {
    if (mCount >= mCapacity) return false;
    mPoints[mCount++] = point;
    return true;
  }

  Vector3f* mPoints;
  std::int32_t mCount = 0;
  std::int32_t mCapacity;

 protected:
  bool endless() const override { return true; }
};

}  // namespace efx

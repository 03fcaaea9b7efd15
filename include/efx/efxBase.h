// File: efx/efxBase.h
//
// The 3D effect framework over the particle manager's emitters. An effect
// names its particle resource ids and is started with `create`:
// - simple effects (`TSimple1`..`TSimple5`, matrix-placed `TSimpleMtx1`..
//   `TSimpleMtx4`) fire and forget; their emitters live on under the one
//   static clipping callback until their particles are gone;
// - synchronised effects (`TSync` and its kinds) keep one emitter, are its
//   callback and move it every frame to a position, a matrix or two points;
//   `fade` lets the particles live out, `forceKill` deletes at once;
// - groups (`TSyncGroup2`..`TSyncGroup6`) drive several synchronised
//   members as one effect.
// Effects own none of their targets' data: the owner fades or kills a
// persistent effect before the position or matrix it follows goes away.
// Programming errors (null argument or target, wrong argument kind) stop
// with "T2Assert". Game thread only, inside the particle manager's update.
#pragma once

#include <cstdint>
#include <cstring>

#include "Quarto/QPA/QPAEmitter.h"
#include "sysCommonU/Matrix34.h"
#include "sysCommonU/Vector3.h"

namespace efx {

// The fatal path of the effect code: "T2Assert" with the file and line.
void assertFail(const char* file, int line);

struct Arg {
  explicit Arg(const Vector3f& position) : mPosition(position) {}
  virtual ~Arg() = default;
  virtual const char* getName() { return "Arg"; }
  // The kind check every create of a derived kind makes.
  bool is(const char* name) { return std::strcmp(getName(), name) == 0; }
  Vector3f mPosition;
};

struct ArgScale : Arg {
  ArgScale(const Vector3f& position, float scale) : Arg(position), mScale(scale) {}
  const char* getName() override { return "ArgScale"; }
  float mScale;
};

struct ArgType : Arg {
  ArgType(const Vector3f& position, std::uint16_t type) : Arg(position), mType(type) {}
  const char* getName() override { return "ArgType"; }
  std::uint16_t mType;
};

struct ArgEnemyType : Arg {
  ArgEnemyType(const Vector3f& position, std::int32_t type, float scale)
      : Arg(position), mEnemyType(type), mScale(scale) {}
  const char* getName() override { return "ArgEnemyType"; }
  std::int32_t mEnemyType;
  float mScale;
};

struct ArgRotY : Arg {
  ArgRotY(const Vector3f& position, float angle) : Arg(position), mAngle(angle) {}
  const char* getName() override { return "ArgRotY"; }
  float mAngle;
};

// The argument cast after its kind check; a mismatch (or null) stops.
template <typename T>
T* argAs(Arg* arg, const char* name, const char* file, int line) {
  if (arg == nullptr || !arg->is(name)) {
    assertFail(file, line);
    return nullptr;
  }
  return static_cast<T*>(arg);
}

// Emitter adjustments the catalogues share.
void setScale(QPAEmitter* emitter, float scale);  // global scale x, y, z and particle scale x, y
void setFromMatrix(QPAEmitter* emitter, const Matrix34& matrix);  // rotation and translation
void setTranslation(QPAEmitter* emitter, const Vector3f& position);
// The rotation about y by the angle with the position as translation.
void makeRotY(Matrix34& out, const Vector3f& position, float angle);
// Axes from the first point to the second (z along it, x = up x z), the
// midpoint as translation; coinciding points give zero axes.
void makePosPosMatrix(Matrix34& out, const Vector3f& a, const Vector3f& b);

class TBase {
 public:
  virtual ~TBase() = default;
  virtual bool create(Arg* arg) = 0;
  virtual void forceKill() = 0;
  virtual void fade() = 0;
};

// The callback of every emitter no effect owns any longer: the light tint
// and the cull each frame.
class TCallBack_StaticClipping : public QPAEmitterCallBack {
 public:
  ~TCallBack_StaticClipping() override;
  void afterCalc(QPAEmitter* emitter) override;
  static TCallBack_StaticClipping sInstance;
};

// Simple effects of 1..5 emitters.
class TSimpleBase : public TBase {
 public:
  bool create(Arg* arg) override;
  void forceKill() override {}
  void fade() override {}

 protected:
  TSimpleBase(int count, std::uint16_t* ids, QPAEmitter** emitters) : mCount(count), mIdsPtr(ids), mEmittersPtr(emitters) {}
  // Every emitter created at the position, in order; false at the first
  // one that could not be made (later ids are not tried).
  bool createAt(const Vector3f& position);
  // Every emitter at the origin, then set from the matrix (required).
  bool createAtMatrix(const Matrix34* matrix);

 public:
  int mCount;
  std::uint16_t* mIdsPtr;
  QPAEmitter** mEmittersPtr;
};

// A simple effect of N emitters with their ids, over the simple base of
// either framework (the screens' effects use it too).
template <class Base, int N>
class TSimpleOf : public Base {
 public:
  template <typename... Ids>
  explicit TSimpleOf(Ids... ids) : Base(N, mEffectID, mEmitters), mEffectID{static_cast<std::uint16_t>(ids)...} {
    static_assert(sizeof...(Ids) == N, "one id per emitter");
  }
  std::uint16_t mEffectID[N];
  QPAEmitter* mEmitters[N] = {};
};

template <int N>
using TSimpleN = TSimpleOf<TSimpleBase, N>;

using TSimple1 = TSimpleN<1>;
using TSimple2 = TSimpleN<2>;
using TSimple3 = TSimpleN<3>;
using TSimple4 = TSimpleN<4>;
using TSimple5 = TSimpleN<5>;

// Simple effects placed by a matrix: made at the origin, then set from it.
template <int N>
class TSimpleMtxN : public TSimpleN<N> {
 public:
  template <typename... Ids>
  explicit TSimpleMtxN(const Matrix34* matrix, Ids... ids) : TSimpleN<N>(ids...), mMtx(matrix) {}
  bool create(Arg*) override { return this->createAtMatrix(mMtx); }
  const Matrix34* mMtx;
};

using TSimpleMtx1 = TSimpleMtxN<1>;
using TSimpleMtx2 = TSimpleMtxN<2>;
using TSimpleMtx3 = TSimpleMtxN<3>;
using TSimpleMtx4 = TSimpleMtxN<4>;

// One persistent emitter that is its own callback.
class TSync : public TBase, public QPAEmitterCallBack {
 public:
  static constexpr std::uint8_t kHidden = 0x01;

  explicit TSync(std::uint16_t id = 0) : mEffectID(id) {}
  ~TSync() override;
  bool create(Arg* arg) override;
  void forceKill() override;
  void fade() override;
  virtual void updateEmitter(QPAEmitter*) {}
  virtual void updateEmitterAfter(QPAEmitter*) {}
  virtual void setDrawOff() { mFlags |= kHidden; }
  virtual void setDrawOn() { mFlags &= static_cast<std::uint8_t>(~kHidden); }

  void beforeCalc(QPAEmitter* emitter) override;
  void afterCalc(QPAEmitter* emitter) override;

  QPAEmitter* mEmitter = nullptr;
  std::uint16_t mEffectID;
  std::uint8_t mFlags = 0;
};

class TForever : public TSync {
 public:
  explicit TForever(std::uint16_t id = 0) : TSync(id) {}
};

class TChasePos : public TSync {
 public:
  explicit TChasePos(const Vector3f* position = nullptr, std::uint16_t id = 0) : TSync(id), mPosition(position) {}
  void updateEmitter(QPAEmitter* emitter) override;
  const Vector3f* mPosition;
};

class TChasePosYRot : public TSync {
 public:
  TChasePosYRot(const Vector3f* position = nullptr, const float* rotation = nullptr, std::uint16_t id = 0)
      : TSync(id), mPosition(position), mRotation(rotation) {}
  void updateEmitter(QPAEmitter* emitter) override;
  const Vector3f* mPosition;
  const float* mRotation;
};

class TChaseMtx : public TSync {
 public:
  explicit TChaseMtx(const Matrix34* matrix = nullptr, std::uint16_t id = 0) : TSync(id), mMtx(matrix) {}
  void updateEmitter(QPAEmitter* emitter) override;
  const Matrix34* mMtx;
};

class TChaseMtxT : public TSync {
 public:
  explicit TChaseMtxT(const Matrix34* matrix = nullptr, std::uint16_t id = 0) : TSync(id), mMtx(matrix) {}
  void updateEmitter(QPAEmitter* emitter) override;
  const Matrix34* mMtx;
};

class TChasePosPos : public TSync {
 public:
  TChasePosPos(const Vector3f* a = nullptr, const Vector3f* b = nullptr, std::uint16_t id = 0)
      : TSync(id), mPosA(a), mPosB(b) {}
  void updateEmitter(QPAEmitter* emitter) override;
  const Vector3f* mPosA;
  const Vector3f* mPosB;

 protected:
  // Sets the emitter from the two points; the distance between them.
  float placeBetween(QPAEmitter* emitter);
};

class TChasePosPosLocalYScale : public TChasePosPos {
 public:
  TChasePosPosLocalYScale(const Vector3f* a = nullptr, const Vector3f* b = nullptr, float length = 1.0f,
                          std::uint16_t id = 0)
      : TChasePosPos(a, b, id), mBaseLength(length) {}
  void updateEmitter(QPAEmitter* emitter) override;
  float mBaseLength;
};

class TChasePosPosLocalZScale : public TChasePosPos {
 public:
  TChasePosPosLocalZScale(const Vector3f* a = nullptr, const Vector3f* b = nullptr, float length = 1.0f,
                          std::uint16_t id = 0)
      : TChasePosPos(a, b, id), mBaseLength(length) {}
  void updateEmitter(QPAEmitter* emitter) override;
  float mBaseLength;
};

// N synchronised members driven as one: create stops at the first member
// that fails (earlier ones keep running, later ones are not tried).
template <typename T, int N>
class TSyncGroupN : public TBase {
 public:
  bool create(Arg* arg) override {
    bool ok = false;
    for (int i = 0; i < N; ++i) {
      ok = mItems[i].create(arg);
      if (!ok) break;
    }
    return ok;
  }
  void forceKill() override {
    for (T& item : mItems) item.forceKill();
  }
  void fade() override {
    for (T& item : mItems) item.fade();
  }
  virtual void setDrawOff() {
    for (T& item : mItems) item.setDrawOff();
  }
  virtual void setDrawOn() {
    for (T& item : mItems) item.setDrawOn();
  }
  template <typename... Ids>
  void setIds(Ids... ids) {
    static_assert(sizeof...(Ids) == N, "one id per member");
    const std::uint16_t list[N] = {static_cast<std::uint16_t>(ids)...};
    for (int i = 0; i < N; ++i) mItems[i].mEffectID = list[i];
  }
  T mItems[N];
};

template <int N>
class TForeverN : public TSyncGroupN<TForever, N> {
 public:
  template <typename... Ids>
  explicit TForeverN(Ids... ids) {
    this->setIds(ids...);
  }
};
using TForever2 = TForeverN<2>;
using TForever3 = TForeverN<3>;
using TForever4 = TForeverN<4>;

template <int N>
class TChasePosN : public TSyncGroupN<TChasePos, N> {
 public:
  template <typename... Ids>
  explicit TChasePosN(const Vector3f* position, Ids... ids) {
    this->setIds(ids...);
    setPosition(position);
  }
  void setPosition(const Vector3f* position) {
    for (TChasePos& item : this->mItems) item.mPosition = position;
  }
};
using TChasePos2 = TChasePosN<2>;
using TChasePos3 = TChasePosN<3>;
using TChasePos4 = TChasePosN<4>;

template <typename T, int N>
class TChaseMtxGroup : public TSyncGroupN<T, N> {
 public:
  template <typename... Ids>
  explicit TChaseMtxGroup(const Matrix34* matrix, Ids... ids) {
    this->setIds(ids...);
    setMatrix(matrix);
  }
  void setMatrix(const Matrix34* matrix) {
    for (T& item : this->mItems) item.mMtx = matrix;
  }
};
using TChaseMtx2 = TChaseMtxGroup<TChaseMtx, 2>;
using TChaseMtx3 = TChaseMtxGroup<TChaseMtx, 3>;
using TChaseMtx4 = TChaseMtxGroup<TChaseMtx, 4>;
using TChaseMtx5 = TChaseMtxGroup<TChaseMtx, 5>;
using TChaseMtx6 = TChaseMtxGroup<TChaseMtx, 6>;
using TChaseMtxT2 = TChaseMtxGroup<TChaseMtxT, 2>;
using TChaseMtxT3 = TChaseMtxGroup<TChaseMtxT, 3>;
using TChaseMtxT4 = TChaseMtxGroup<TChaseMtxT, 4>;

template <int N>
class TChasePosYRotN : public TSyncGroupN<TChasePosYRot, N> {
 public:
  template <typename... Ids>
  TChasePosYRotN(const Vector3f* position, const float* rotation, Ids... ids) {
    this->setIds(ids...);
    setPosition(position);
    setRotation(rotation);
  }
  void setPosition(const Vector3f* position) {
    for (TChasePosYRot& item : this->mItems) item.mPosition = position;
  }
  void setRotation(const float* rotation) {
    for (TChasePosYRot& item : this->mItems) item.mRotation = rotation;
  }
};
using TChasePosYRot2 = TChasePosYRotN<2>;
using TChasePosYRot3 = TChasePosYRotN<3>;

template <typename T, int N>
class TChasePosPosGroup : public TSyncGroupN<T, N> {
 public:
  template <typename... Ids>
  TChasePosPosGroup(const Vector3f* a, const Vector3f* b, float length, Ids... ids) {
    this->setIds(ids...);
    setPositions(a, b);
    for (T& item : this->mItems) item.mBaseLength = length;
  }
  void setPositions(const Vector3f* a, const Vector3f* b) {
    for (T& item : this->mItems) {
      item.mPosA = a;
      item.mPosB = b;
    }
  }
};
using TChasePosPosLocalYScale2 = TChasePosPosGroup<TChasePosPosLocalYScale, 2>;
using TChasePosPosLocalYScale3 = TChasePosPosGroup<TChasePosPosLocalYScale, 3>;
using TChasePosPosLocalZScale2 = TChasePosPosGroup<TChasePosPosLocalZScale, 2>;
using TChasePosPosLocalZScale3 = TChasePosPosGroup<TChasePosPosLocalZScale, 3>;

}  // namespace efx

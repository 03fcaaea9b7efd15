// File: efx2d/efx2dBase.h
//
// The screens' particle effects over the 2D particle manager: positions are
// 2D (z is always 0), an effect names the resource slot (0 the common file,
// 1 the screen's own) and the group of its emitters, and there is no
// culling and no light tint. Kinds: simple effects (`TSimple1`..`TSimple3`,
// fire and forget), `TForever` (one emitter held until fade or kill), the
// chase kinds that move it to a position (and direction) the owner keeps,
// and `TForeverN` (several held emitters, every member tried). A missing
// argument or chase pointer stops with "T2Assert". Game thread only.
#pragma once

#include <cstdint>
#include <cstring>

#include "Quarto/QPA/QPAEmitter.h"
#include "efx/efxBase.h"

namespace efx2d {

// The fatal path and the emitter scale are the 3D effects' own.
using efx::assertFail;

struct Vector2f {
  float x = 0.0f, y = 0.0f;
};

struct Arg {
  Arg(float x, float y) : mPosition{x, y} {}
  virtual ~Arg() = default;
  virtual const char* getName() { return "Arg"; }
  bool is(const char* name) { return std::strcmp(getName(), name) == 0; }
  Vector2f mPosition;
};

struct Colour {
  std::uint8_t r = 255, g = 255, b = 255, a = 255;
};

struct ArgScale : Arg {
  ArgScale(float x, float y, float scale) : Arg(x, y), mScale(scale) {}
  const char* getName() override { return "ArgScale"; }
  float mScale;
};

struct ArgColor : Arg {
  ArgColor(float x, float y, Colour colour) : Arg(x, y), mColor(colour) {}
  const char* getName() override { return "ArgColor"; }
  Colour mColor;
};

struct ArgScaleColorColor : Arg {
  ArgScaleColorColor(float x, float y, float scale, Colour primary, Colour env)
      : Arg(x, y), mScale(scale), mPrmColor(primary), mEnvColor(env) {}
  const char* getName() override { return "ArgScaleColorColor"; }
  float mScale;
  Colour mPrmColor, mEnvColor;
};

// The argument after its kind check (null or a mismatch stops).
template <typename T>
T* argAs(Arg* arg, const char* name, const char* file, int line) {
  if (arg == nullptr || !arg->is(name)) {
    assertFail(file, line);
    return nullptr;
  }
  return static_cast<T*>(arg);
}

using efx::setScale;
void setEnvColor(QPAEmitter* emitter, const Colour& colour);
void setPrmColor(QPAEmitter* emitter, const Colour& colour);

class TBaseIF {
 public:
  virtual ~TBaseIF() = default;
  virtual bool create(Arg* arg) = 0;
  virtual void forceKill() = 0;
  virtual void fade() = 0;
  virtual void setGroup(std::uint8_t group) = 0;
};

class TBase : public TBaseIF {
 public:
  void setGroup(std::uint8_t group) override { mGroup = group; }
  std::uint8_t mResourceSlot = 0;
  std::uint8_t mGroup = 0;
};

class TSimpleBase : public TBase {
 public:
  bool create(Arg* arg) override;
  void forceKill() override {}
  void fade() override {}
  int mCount;
  std::uint16_t* mIdsPtr;
  QPAEmitter** mEmittersPtr;

 protected:
  TSimpleBase(int count, std::uint16_t* ids, QPAEmitter** emitters)
      : mCount(count), mIdsPtr(ids), mEmittersPtr(emitters) {}
};

template <int N>
using TSimpleN = efx::TSimpleOf<TSimpleBase, N>;
using TSimple1 = TSimpleN<1>;
using TSimple2 = TSimpleN<2>;
using TSimple3 = TSimpleN<3>;

class TForever : public TBase, public QPAEmitterCallBack {
 public:
  explicit TForever(std::uint16_t id = 0) : mEffectID(id) {}
  ~TForever() override;
  bool create(Arg* arg) override;
  void forceKill() override;
  void fade() override;
  void setGlobalScale(float scale);
  void setEnvColor(std::uint8_t r, std::uint8_t g, std::uint8_t b);
  void setAlpha(std::uint8_t alpha);

  std::uint16_t mEffectID;
  QPAEmitter* mEmitter = nullptr;

 protected:
  // The emitter at the point (false when one is held or none can be made).
  bool createAt(float x, float y, bool chase);
};

class TChasePos : public TForever {
 public:
  explicit TChasePos(const Vector2f* position = nullptr, std::uint16_t id = 0) : TForever(id), mPosition(position) {}
  bool create(Arg* arg) override;
  void beforeCalc(QPAEmitter* emitter) override;
  const Vector2f* mPosition;
};

class TChasePosDir : public TForever {
 public:
  TChasePosDir(const Vector2f* position = nullptr, const Vector2f* direction = nullptr, std::uint16_t id = 0)
      : TForever(id), mPosition(position), mDirection(direction) {}
  bool create(Arg* arg) override;
  void beforeCalc(QPAEmitter* emitter) override;
  const Vector2f* mPosition;
  const Vector2f* mDirection;
};

// Several held emitters: create tries every member and is true only when
// all succeeded.
class TForeverNBase : public TBaseIF {
 public:
  bool create(Arg* arg) override;
  void forceKill() override;
  void fade() override;
  void setGroup(std::uint8_t group) override;
  void setGlobalAlpha(std::uint8_t alpha);
  std::uint8_t mCount;
  TForever* mItems;

 protected:
  TForeverNBase(std::uint8_t count, TForever* items) : mCount(count), mItems(items) {}
};

template <int N>
class TForeverN : public TForeverNBase {
 public:
  template <typename... Ids>
  explicit TForeverN(Ids... ids) : TForeverNBase(N, mMembers) {
    static_assert(sizeof...(Ids) == N, "one id per member");
    const std::uint16_t list[N] = {static_cast<std::uint16_t>(ids)...};
    for (int i = 0; i < N; ++i) mMembers[i].mEffectID = list[i];
  }
  TForever mMembers[N];
};

}  // namespace efx2d

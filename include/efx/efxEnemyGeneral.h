// File: efx/efxEnemyGeneral.h
//
// The effects every enemy family shares: death puff, landing smoke and
// splash, explosion, appearance smoke, walking smoke, dizzy stars, poison,
// petrification, dive splash and water ripples. Most size themselves by
// the enemy type id from fixed per-type tables (value t, multiplied by the
// argument's scale s); a type a table lacks makes the create return false
// without an effect. "Scaled by s" sets the emitters' global scale x, y, z
// and particle scale x, y to s. Game thread only.
#pragma once

#include "efx/efxBase.h"

namespace efx {

// The per-type tables; each answers false for a type it lacks.
namespace EnemyTables {
bool piyo(int type, float* t);
bool dead(int type, float* t);
// Walking smoke: variant 0 small, 1 middle.
bool walkSmoke(int type, int* variant, float* t);
// Size class (0 none, 1 middle, 2 small) and value; 0 outside 1..99.
int size(int type, float* t);
bool hamon(int type, float* t);
// The ripple's depth limit (10000 for types it does not name).
float hamonLimit(int type);
}  // namespace EnemyTables

// Simple effects scaled by their "ArgScale" (or by a fixed value).
template <int N>
class TScaledSimple : public TSimpleN<N> {
 public:
  template <typename... Ids>
  explicit TScaledSimple(Ids... ids) : TSimpleN<N>(ids...) {}
  bool create(Arg* arg) override {
    auto* a = argAs<ArgScale>(arg, "ArgScale", "efxEnemyGeneral", __LINE__);
    if (a == nullptr || !TSimpleN<N>::create(a)) return false;
    for (QPAEmitter* e : this->mEmitters) setScale(e, a->mScale);
    return true;
  }
};

class TEnemyPiyo : public TChasePos {
 public:
  explicit TEnemyPiyo(const Vector3f* position = nullptr) : TChasePos(position, 657) {}
  bool create(Arg* arg) override;
};

class TEnemyDead : public TSimple1 {
 public:
  TEnemyDead() : TSimple1(82) {}
  bool create(Arg* arg) override;
};

struct TEnemyDead_ArgScale : TScaledSimple<1> { TEnemyDead_ArgScale() : TScaledSimple<1>(82) {} };
struct TEnemyWalkSmokeM : TScaledSimple<1> { TEnemyWalkSmokeM() : TScaledSimple<1>(90) {} };

// Any argument kind is taken (its scale field is read as "ArgScale").
class TEnemyWalkSmokeS : public TSimple1 {
 public:
  TEnemyWalkSmokeS() : TSimple1(89) {}
  bool create(Arg* arg) override;
};

class TEnemyWalkSmoke : public TBase {
 public:
  bool create(Arg* arg) override;
  void forceKill() override {}
  void fade() override {}
};

// Scaled by its own scale; any argument kind.
class TEnemyDownSmoke : public TSimple1 {
 public:
  explicit TEnemyDownSmoke(float scale = 1.0f) : TSimple1(83), mScale(scale) {}
  bool create(Arg* arg) override;
  float mScale;
};

// The pellet plant growing: small to middle, and middle to big by the
// pellet's value (1, 5, 10, 20).
struct TPplGrow1 : TSimple2 { TPplGrow1() : TSimple2(391, 392) {} };
struct TPplGrow2 : TSimple3 { TPplGrow2() : TSimple3(393, 394, 395) {} };
struct TPpl5Grow2 : TSimple3 { TPpl5Grow2() : TSimple3(393, 394, 605) {} };
struct TPpl10Grow2 : TSimple3 { TPpl10Grow2() : TSimple3(393, 394, 603) {} };
struct TPpl20Grow2 : TSimple3 { TPpl20Grow2() : TSimple3(393, 394, 604) {} };

struct TEnemyDownWat : TScaledSimple<3> { TEnemyDownWat() : TScaledSimple<3>(84, 85, 86) {} };
struct TEnemyDive : TScaledSimple<2> { TEnemyDive() : TScaledSimple<2>(345, 346) {} };
// The small dive splash at a position.
struct TTfDiveB : TSimple1 { TTfDiveB() : TSimple1(346) {} };
struct TEnemyBombM : TScaledSimple<4> { TEnemyBombM() : TScaledSimple<4>(74, 75, 76, 77) {} };
struct TEnemyBombS : TScaledSimple<4> { TEnemyBombS() : TScaledSimple<4>(78, 79, 80, 81) {} };
struct TEnemyApsmokeM : TScaledSimple<1> { TEnemyApsmokeM() : TScaledSimple<1>(687) {} };
struct TEnemyApsmokeS : TScaledSimple<1> { TEnemyApsmokeS() : TScaledSimple<1>(688) {} };
struct TEnemyPoisonL : TScaledSimple<1> { TEnemyPoisonL() : TScaledSimple<1>(558) {} };
struct TEnemyPoisonS : TScaledSimple<1> { TEnemyPoisonS() : TScaledSimple<1>(559) {} };
struct TSekikaLOn : TScaledSimple<1> { TSekikaLOn() : TScaledSimple<1>(428) {} };
struct TSekikaSOn : TScaledSimple<1> { TSekikaSOn() : TScaledSimple<1>(430) {} };
struct TSekikaLOff : TScaledSimple<1> { TSekikaLOff() : TScaledSimple<1>(427) {} };
struct TSekikaSOff : TScaledSimple<1> { TSekikaSOff() : TScaledSimple<1>(429) {} };

class TEnemyBomb : public TBase {
 public:
  bool create(Arg* arg) override;
  void forceKill() override {}
  void fade() override {}
};

class TEnemyApsmoke : public TBase {
 public:
  bool create(Arg* arg) override;
  void forceKill() override {}
  void fade() override {}
};

// A chasing ripple scaled by its "ArgScale".
class TEnemyHamonBase : public TChasePos {
 public:
  TEnemyHamonBase(const Vector3f* position, std::uint16_t id) : TChasePos(position, id) {}
  bool create(Arg* arg) override;
};
struct TEnemyHamonM : TEnemyHamonBase {
  explicit TEnemyHamonM(const Vector3f* p = nullptr) : TEnemyHamonBase(p, 87) {}
};
struct TEnemyHamonMInd : TEnemyHamonBase {
  explicit TEnemyHamonMInd(const Vector3f* p = nullptr) : TEnemyHamonBase(p, 88) {}
};

// Two ripples on one point; the second only above t x s 0.75.
class TEnemyHamonChasePos : public TBase {
 public:
  explicit TEnemyHamonChasePos(const Vector3f* position = nullptr) : mHamonM(position), mHamonMInd(position) {}
  bool create(Arg* arg) override;
  void forceKill() override;
  void fade() override;
  void setPosition(const Vector3f* position) {
    mHamonM.mPosition = position;
    mHamonMInd.mPosition = position;
  }
  TEnemyHamonM mHamonM;
  TEnemyHamonMInd mHamonMInd;
};

// The ripple of an enemy standing in water, from 0 deep to the type's
// limit times the scale.
class TEnemyHamon : public TBase {
 public:
  TEnemyHamon() : mHamon(&mPosition) {}
  bool create(Arg* arg) override;
  void forceKill() override;
  void fade() override;
  void update(const Vector3f& position);

  TEnemyHamonChasePos mHamon;
  const float* mSurfaceHeight = nullptr;
  Vector3f mPosition{0.0f, 0.0f, 0.0f};
  bool mActive = false;
  std::int32_t mEnemyType = 0;
  float mScale = 1.0f;
};

}  // namespace efx

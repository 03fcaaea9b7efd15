// File: efx/efxTuff.h
//
// The plant creatures', captains' and world objects' own effect classes:
// one-shot creators, the thrown blur picked by colour, the captain's lights
// and damage glow, the doping smoke, the cursor ring (a shared emitter over
// 16 turning points), the whistle (a circle drawn toward the cursor, never
// farther than 175, with two bolts), and the treasure, dew plant, gate,
// rock, pellet glint, pod and warp effects. Game thread only.
#pragma once

#include "efx/efxBase.h"
#include "efx/efxOneEmitter.h"

namespace efx {

struct ArgDopingSmoke : Arg {
  ArgDopingSmoke(const Vector3f& position, const Vector3f& direction, std::uint16_t type)
      : Arg(position), mDirection(direction), mType(type) {}
  const char* getName() override { return "ArgDopingSmoke"; }
  Vector3f mDirection;
  std::uint16_t mType;
};

struct ArgCursor : Arg {
  ArgCursor(const Vector3f& position, float radius) : Arg(position), mRadius(radius) {}
  const char* getName() override { return "ArgCursor"; }
  float mRadius;
};

struct ArgKouhai : Arg {
  ArgKouhai(const Vector3f& position, std::uint32_t size) : Arg(position), mSize(size) {}
  const char* getName() override { return "ArgKouhai"; }
  std::uint32_t mSize;
};

struct ArgPelType : Arg {
  ArgPelType(const Vector3f& position, std::uint32_t type) : Arg(position), mPelletType(type) {}
  const char* getName() override { return "ArgPelType"; }
  std::uint32_t mPelletType;
};

// Simple effects that check nothing beyond a present argument.
struct TTfAp : TSimple2 { TTfAp() : TSimple2(326, 327) {} };
struct TTfGlow2 : TSimple2 { TTfGlow2() : TSimple2(351, 352) {} };
struct TTfInstick : TSimple1 { TTfInstick() : TSimple1(356) {} };
struct TTfBlackDrop : TSimple3 { TTfBlackDrop() : TSimple3(331, 332, 333) {} };
struct TTfKanden : TSimple3 { TTfKanden() : TSimple3(357, 358, 359) {} };
struct TuffDamage : TSimple1 { TuffDamage() : TSimple1(328) {} };
struct TTfAttackDP : TSimple1 { TTfAttackDP() : TSimple1(329) {} };
struct TTufuDead : TSimple1 { TTufuDead() : TSimple1(630) {} };
struct TTufuBomb : TSimple1 { TTufuBomb() : TSimple1(629) {} };
struct TVeskpunch : TSimple1 { TVeskpunch() : TSimple1(621) {} };
struct TGate1Attack : TSimple2 { TGate1Attack() : TSimple2(118, 119) {} };
struct TGate2Attack : TSimple2 { TGate2Attack() : TSimple2(122, 123) {} };
struct TBridgeAttack : TSimple1 { TBridgeAttack() : TSimple1(16) {} };
struct TStoneAttack : TSimple1 { TStoneAttack() : TSimple1(431) {} };

struct TTfGlow1 : TChasePos { explicit TTfGlow1(const Vector3f* p = nullptr) : TChasePos(p, 350) {} };
struct TTfBlackDown : TChasePos { explicit TTfBlackDown(const Vector3f* p = nullptr) : TChasePos(p, 330) {} };
struct TTfMoeA : TChasePos { explicit TTfMoeA(const Vector3f* p = nullptr) : TChasePos(p, 367) {} };
struct TEgateA : TChaseMtx { explicit TEgateA(const Matrix34* m = nullptr) : TChaseMtx(m, 70) {} };
struct TVeskdamage : TChaseMtxT2 { explicit TVeskdamage(const Matrix34* m = nullptr) : TChaseMtxT2(m, 289, 290) {} };

// Thrown blur by colour ("ArgType"): 0..4 pick their ids, others keep it.
class TTfNageBlur : public TChaseMtx {
 public:
  explicit TTfNageBlur(const Matrix34* m = nullptr) : TChaseMtx(m, 372) {}
  bool create(Arg* arg) override;
};

// The captain's lights: ids by light type (0 or 1), then both members.
class TVeskLight : public TChaseMtx2 {
 public:
  explicit TVeskLight(const Matrix34* m = nullptr) : TChaseMtx2(m, 291, 291) {}
  bool create(Arg* arg) override;
  std::int32_t mLightType = 0;
};
class TVeskLightAct : public TChaseMtx2 {
 public:
  explicit TVeskLightAct(const Matrix34* m = nullptr) : TChaseMtx2(m, 292, 293) {}
  bool create(Arg* arg) override;
  std::int32_t mLightType = 0;
};

class TDopingSmoke : public TSimple1 {
 public:
  TDopingSmoke() : TSimple1(69) {}
  bool create(Arg* arg) override;
  QPAEmitter* mSecond = nullptr;
};

// 16 points at most on a turning circle about the centre.
class TCursor : public TOneEmitter {
 public:
  static constexpr int kMaxPoints = 16;
  static constexpr float kSpeed = 0.05235988f;  // 3 degrees a frame
  TCursor() : TOneEmitter(25) {}
  void init(std::uint16_t type, int count);
  bool create(Arg* arg) override;
  void update(Arg* arg);
  void computePoints(float radius);

  Context mPoints[kMaxPoints];
  std::uint16_t mType = 0;
  int mCount = kMaxPoints;
  float mSpeed = kSpeed;
  Vector3f mCentre{0.0f, 0.0f, 0.0f};
  float mPhase = 0.0f;
};

// The whistle: the circle toward the cursor point, two bolts along it.
class TFueactCircle : public TSync, public QPAParticleCallBack {
 public:
  static constexpr float kReach = 175.0f;
  TFueactCircle() : TSync(105) {}
  bool create(Arg* arg) override;
  void updateEmitter(QPAEmitter* emitter) override;
  void calc(QPAEmitter* emitter, QPAParticle* particle) override;
  const Matrix34* mMtx = nullptr;
  const Vector3f* mPoint = nullptr;
};

class TFueactBiriBase : public TSync {
 public:
  explicit TFueactBiriBase(std::uint16_t id) : TSync(id) {}
  void updateEmitter(QPAEmitter* emitter) override;
  const Matrix34* mMtx = nullptr;
  const Vector3f* mPoint = nullptr;
};
struct TFueactBiri1 : TFueactBiriBase { TFueactBiri1() : TFueactBiriBase(103) {} };
struct TFueactBiri2 : TFueactBiriBase { TFueactBiri2() : TFueactBiriBase(104) {} };

class TFueact : public TBase {
 public:
  void setTargets(const Matrix34* matrix, const Vector3f* point);
  bool create(Arg* arg) override;
  void forceKill() override;
  void fade() override;
  TFueactCircle mCircle;
  TFueactBiri1 mBiri1;
  TFueactBiri2 mBiri2;
};

// Treasure appearance and diving ("ArgScale"), scaled by scale / 35.
class TOtakaraDive : public TSimple3 {
 public:
  TOtakaraDive() : TSimple3(633, 634, 635) {}
  bool create(Arg* arg) override;
};
class TOtakaraApS : public TSimple2 {
 public:
  TOtakaraApS() : TSimple2(298, 299) {}
  bool create(Arg* arg) override;
};
class TOtakaraApL : public TSimple3 {
 public:
  TOtakaraApL() : TSimple3(295, 296, 297) {}
  bool create(Arg* arg) override;
};
class TOtakaraAp : public TBase {
 public:
  bool create(Arg* arg) override;
  void forceKill() override {}
  void fade() override {}
};

// Set from the argument's rotation about y ("ArgRotY").
class TTsuyuGrow0 : public TSimple1 {
 public:
  TTsuyuGrow0() : TSimple1(444) {}
  bool create(Arg* arg) override;
};
class TEgateBC : public TForever2 {
 public:
  TEgateBC() : TForever2(71, 72) {}
  bool create(Arg* arg) override;
};

// Scaled by the argument's size: 0.35, 0.6, 1.0, else 0.
class TKouhaiDamage : public TSimple1 {
 public:
  TKouhaiDamage() : TSimple1(205) {}
  bool create(Arg* arg) override;
};

class TPelkira_ver01 : public TChasePos {
 public:
  explicit TPelkira_ver01(const Vector3f* p = nullptr) : TChasePos(p, 690) {}
  bool create(Arg* arg) override;
};

class Container : public TForever {
 public:
  Container() : TForever(261) {}
  bool create(Arg* arg) override;
};
class ContainerAct : public TForever2 {
 public:
  ContainerAct() : TForever2(248, 249) {}
  bool create(Arg* arg) override;
};

class WarpZone : public TForever4 {
 public:
  WarpZone() : TForever4(175, 176, 177, 178) {}
  void setRateLevel(int level, bool closed);
};

}  // namespace efx

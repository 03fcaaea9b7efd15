// File: Game/TuffState.h
//
// The tuff's state machine: 32 states under the ids 0 to 32 (29 is never
// registered), the base state with its event hooks and the questions the
// world asks of the current state (may it be whistled, held, doped, does
// it count as dead, which transits does it accept or allow), and the
// machine's transit with its rules: a request in CARROT only runs CARROT's
// cleanup, a refused request is silent, a forbidden one stops the game.
// WALK and DEMOWAIT run the brain; LOOKAT turns to a whistling captain and
// then joins his formation. The other states answer their questions here;
// what they do comes with their own files. Game thread only.
#pragma once

#include "Game/StateMachine.h"
#include "Game/Tuff.h"

namespace Game {

struct CollEvent;
struct CollPart;
struct PlatEvent;
struct WallEvent;

enum TuffStateID {
  TUFF_Walk = 0,
  TUFF_DemoWait = 1,
  TUFF_LookAt = 2,
  TUFF_GoHang = 3,
  TUFF_Hanged = 4,
  TUFF_WaterHanged = 5,
  TUFF_Flying = 6,
  TUFF_KokeDamage = 7,
  TUFF_Blow = 8,
  TUFF_Flick = 9,
  TUFF_Drown = 10,
  TUFF_Swallowed = 11,
  TUFF_Nukare = 12,
  TUFF_Absorb = 13,
  TUFF_Growup = 14,
  TUFF_Tane = 15,
  TUFF_Dope = 16,
  TUFF_AutoNuki = 17,
  TUFF_HipDrop = 18,
  TUFF_Emotion = 19,
  TUFF_Pressed = 20,
  TUFF_Panic = 21,
  TUFF_DenkiDying = 22,
  TUFF_FallMeck = 23,
  TUFF_Dying = 24,
  TUFF_Dead = 25,
  TUFF_Suikomi = 26,
  TUFF_Holein = 27,
  TUFF_Fountainon = 28,
  TUFF_Koke = 30,
  TUFF_Escape = 31,
  TUFF_Carrot = 32,
  TUFF_StateCount = 33,
};

// Where a squad sent by a cut scene goes: the hole or the geyser.
struct HoleinStateArg : public StateArg {
  explicit HoleinStateArg(const Vector3f& target) : mTarget(target) {}
  Vector3f mTarget;
};

struct FountainonStateArg : public StateArg {
  explicit FountainonStateArg(const Vector3f& target) : mTarget(target) {}
  Vector3f mTarget;
};

// What blows a tuff away: its velocity, the flower-drop chance, whether
// the landing kills it, what happens after it gets up and who did it.
struct TuffBlowInitArg : public StateArg {
  static constexpr std::int16_t kFreeAfter = 0x2;
  static constexpr std::int16_t kDropFlower = 0x4;
  static constexpr std::int16_t kEmotionAfter = 0x8;
  TuffBlowInitArg(const Vector3f& velocity, float dropChance, std::uint8_t kill, std::int16_t flags,
                  Creature* attacker)
      : mVelocityX(velocity.x),
        mVerticalSpeed(velocity.y),
        mVelocityZ(velocity.z),
        mDropChance(dropChance),
        mKill(kill),
        mFlags(flags),
        mAttacker(attacker) {}
  TuffBlowInitArg() = default;
  float mVelocityX = 0.0f;
  float mVerticalSpeed = 0.0f;
  float mVelocityZ = 0.0f;
  float mDropChance = 0.0f;
  std::uint8_t mKill = 0;
  std::int16_t mFlags = 0;
  Creature* mAttacker = nullptr;
};

// Lying after a blow: the flags (bit 15 a whistle came) and the time.
struct TuffKokeDamageArg : public StateArg {
  static constexpr std::uint16_t kWhistled = 0x8000;
  TuffKokeDamageArg(std::uint16_t flags, float time) : mFlags(flags), mTime(time) {}
  std::uint16_t mFlags;
  float mTime;
};

// Carried out of the water by the rescuer.
struct WaterHangedStateArg : public StateArg {
  explicit WaterHangedStateArg(Creature* rescuer) : mRescuer(rescuer) {}
  Creature* mRescuer;
};

// Falling from above: 1 buries the tuff as a sprout wherever it lands.
struct FallMeckStateArg : public StateArg {
  explicit FallMeckStateArg(std::uint8_t bury) : mBury(bury) {}
  std::uint8_t mBury;
};

struct EmotionStateArg : public StateArg {
  explicit EmotionStateArg(int kind) : mKind(kind) {}
  int mKind;
};

// The panics: 0 fire, 1 water, 2 gas, 3 startled, 4 startled and dying.
struct PanicStateArg : public StateArg {
  static constexpr int kFire = 0;
  static constexpr int kWater = 1;
  static constexpr int kGas = 2;
  static constexpr int kStartled = 3;
  static constexpr int kStartledDying = 4;
  explicit PanicStateArg(int kind) : mKind(kind) {}
  int mKind;
};

// Sucked into an enemy: the part to stick to (or none) and its inside.
struct SuikomiStateArg : public StateArg {
  SuikomiStateArg(Creature* enemy, CollPart* stickPart, CollPart* insidePart)
      : mEnemy(enemy), mStickPart(stickPart), mInsidePart(insidePart) {}
  Creature* mEnemy;
  CollPart* mStickPart;
  CollPart* mInsidePart;
};

// The animation a swallowed creature plays in the mouth.
struct SwallowedStateArg : public StateArg {
  explicit SwallowedStateArg(int animation) : mAnimation(animation) {}
  int mAnimation;
};

// The dying animation (-1 for the default) and the kill kind (1: the
// kill is marked as a battle loss).
struct DyingStateArg : public StateArg {
  DyingStateArg(int animation, int killKind) : mAnimation(animation), mKillKind(killKind) {}
  int mAnimation;
  int mKillKind;
};

class TuffState : public FSMState<Tuff> {
 public:
  TuffState(int id, const char* name) : FSMState<Tuff>(id, name) {}

  virtual bool ignoresContactWith(Tuff*, Creature*) { return false; }
  virtual void onBounce(Tuff*, Sys::Triangle*) {}
  virtual void onCollision(Tuff*, CollEvent&) {}
  virtual void onPlatform(Tuff*, PlatEvent&) {}
  virtual void onKeyEvent(Tuff*, const SysShape::KeyEvent&) {}
  // Copies the name.
  virtual void getName(char* buffer);
  virtual void onLeaveWater(Tuff*) {}
  virtual void onWallHit(Tuff*, WallEvent&) {}
  virtual bool ignoresInteractions() { return false; }
  virtual bool canBeWhistled() { return false; }
  virtual bool aiActive() { return false; }
  virtual bool canBeDoped() { return false; }
  virtual bool canBeDisbanded() { return false; }
  virtual bool canBeHeld() { return false; }
  virtual bool isDead() { return false; }
  virtual bool canStartWork() { return false; }
  virtual bool canBePressed() { return true; }
  virtual bool allowsTransit(int) { return true; }
  virtual bool acceptsTransit(int) { return true; }
  virtual void onWhistle(Tuff*, Navi*) {}
  virtual void onExtra(Tuff*) {}
};

class TuffFSM : public StateMachine<Tuff> {
 public:
  // Registers the 32 states in id order.
  void init(Tuff* tuff) override;
  // The request path: CARROT's cleanup only, a silent refusal, a fatal
  // forbidden transit, or the transit.
  void transit(Tuff* tuff, int id, StateArg* arg) override;
  // Without the questions (CARROT still only runs its cleanup).
  void forceTransit(Tuff* tuff, int id, StateArg* arg);

  int mEnteringID = -1;
};

// ---- The states ----

class TuffWalkState : public TuffState {
 public:
  TuffWalkState() : TuffState(TUFF_Walk, "WALK") {}
  void init(Tuff* tuff, StateArg*) override;
  void exec(Tuff* tuff) override;
  bool canBeWhistled() override { return true; }
  bool aiActive() override { return true; }
  bool canBeDoped() override { return true; }
  bool canBeDisbanded() override { return true; }
  bool canBeHeld() override { return true; }
  bool canStartWork() override { return true; }
};

class TuffDemoWaitState : public TuffState {
 public:
  TuffDemoWaitState() : TuffState(TUFF_DemoWait, "DEMOWAIT") {}
  void init(Tuff* tuff, StateArg*) override;
  void exec(Tuff* tuff) override;
  bool ignoresInteractions() override { return true; }
};

class TuffLookAtState : public TuffState, public SysShape::MotionListener {
 public:
  TuffLookAtState() : TuffState(TUFF_LookAt, "LOOKAT") {}
  void init(Tuff* tuff, StateArg*) override;
  void exec(Tuff* tuff) override;
  void onKeyEvent(const SysShape::KeyEvent& event) override;
  void onWhistle(Tuff*, Navi*) override {}

  float mWaitTimer = 0.0f;
  short mPhase = 0;
};

class TuffGoHangState : public TuffState {
 public:
  TuffGoHangState() : TuffState(TUFF_GoHang, "GOHANG") {}
  void init(Tuff* tuff, StateArg*) override;
  void exec(Tuff* tuff) override;
  void cleanup(Tuff* tuff) override;
  bool canBeWhistled() override { return true; }
  bool canBeHeld() override { return true; }
};

class TuffHangedState : public TuffState, public SysShape::MotionListener {
 public:
  TuffHangedState() : TuffState(TUFF_Hanged, "HANGED") {}
  void init(Tuff* tuff, StateArg*) override;
  void exec(Tuff* tuff) override;
  void cleanup(Tuff* tuff) override;
  void onKeyEvent(const SysShape::KeyEvent&) override {}
  bool canBeHeld() override { return true; }
  bool ignoresContactWith(Tuff*, Creature* other) override;
};

class TuffWaterHangedState : public TuffState, public SysShape::MotionListener {
 public:
  TuffWaterHangedState() : TuffState(TUFF_WaterHanged, "WATERHANGED") {}
  void init(Tuff* tuff, StateArg* arg) override;
  void exec(Tuff* tuff) override;
  void cleanup(Tuff* tuff) override;
  void onKeyEvent(const SysShape::KeyEvent&) override {}
  bool canBeHeld() override { return true; }
  bool ignoresContactWith(Tuff*, Creature* other) override;

  Creature* mRescuer = nullptr;
};

class TuffFlyingState : public TuffState {
 public:
  TuffFlyingState() : TuffState(TUFF_Flying, "FLYING") {}
  void init(Tuff* tuff, StateArg*) override;
  void exec(Tuff* tuff) override;
  void cleanup(Tuff* tuff) override;
  void onBounce(Tuff* tuff, Sys::Triangle* triangle) override;
  void onCollision(Tuff* tuff, CollEvent& event) override;
  bool ignoresContactWith(Tuff*, Creature* other) override;
  virtual void onExtra2(Tuff*) {}
  virtual void onExtra3(Tuff*) {}

  std::uint8_t mFloating = 0;
  int mTicks = 0;
  float mFloatTimer = 0.0f;
  Vector3f mDirection{0.0f, 0.0f, 0.0f};
  float mSpeed[2] = {0.0f, 0.0f};
};

class TuffKokeDamageState : public TuffState {
 public:
  TuffKokeDamageState() : TuffState(TUFF_KokeDamage, "KOKEDAMAGE") {}
  void init(Tuff* tuff, StateArg* arg) override;
  void exec(Tuff* tuff) override;
  void cleanup(Tuff* tuff) override;
  void onKeyEvent(Tuff* tuff, const SysShape::KeyEvent& event) override;
  void onWhistle(Tuff* tuff, Navi* navi) override;

  float mTime = 0.0f;
  std::uint16_t mFlags = 0;
  int mPhase = 0;
};

class TuffBlowState : public TuffState {
 public:
  TuffBlowState() : TuffState(TUFF_Blow, "BLOW") {}
  void init(Tuff* tuff, StateArg* arg) override;
  void exec(Tuff* tuff) override;
  void onBounce(Tuff* tuff, Sys::Triangle* triangle) override;
  void onKeyEvent(Tuff* tuff, const SysShape::KeyEvent& event) override;
  void onWhistle(Tuff* tuff, Navi* navi) override;
  bool canBePressed() override { return false; }

  TuffBlowInitArg mArg;
  std::uint8_t mWhistled = 0;
  std::uint8_t mPhase = 0;
};

// Retired: nothing enters it.
class TuffFlickState : public TuffState {
 public:
  TuffFlickState() : TuffState(TUFF_Flick, "FLICK") {}
  void init(Tuff* tuff, StateArg*) override;
  void exec(Tuff* tuff) override;
};

class TuffDrownState : public TuffState {
 public:
  TuffDrownState() : TuffState(TUFF_Drown, "DROWN") {}
  void init(Tuff* tuff, StateArg*) override;
  void exec(Tuff* tuff) override;
  void onKeyEvent(Tuff* tuff, const SysShape::KeyEvent& event) override;
  void onWhistle(Tuff*, Navi* navi) override {
    mWhistler = navi;
    mWhistled = 1;
  }
  void onLeaveWater(Tuff*) override { mLeftWater = 1; }
  bool acceptsTransit(int id) override { return id == TUFF_WaterHanged || id == TUFF_Emotion || id == TUFF_Pressed; }

  // 0 rising, 1 struggling at the surface, 2 going under.
  std::int16_t mPhase = 0;
  std::int16_t mStruggles = 0;
  std::int16_t mSurface = 0;
  std::uint8_t mWhistled = 0;
  std::uint8_t mLeftWater = 0;
  Navi* mWhistler = nullptr;
  Vector3f mDesired{0.0f, 0.0f, 0.0f};

 private:
  void drown(Tuff* tuff);
};

class TuffSwallowedState : public TuffState {
 public:
  TuffSwallowedState() : TuffState(TUFF_Swallowed, "SWALLOWED") {}
  void init(Tuff* tuff, StateArg* arg) override;
  void exec(Tuff* tuff) override;
  void cleanup(Tuff* tuff) override;
  bool isDead() override { return true; }
  bool ignoresContactWith(Tuff*, Creature*) override { return true; }
};

// NUKARE, ABSORB, GROWUP, TANE, DOPE and AUTONUKI: TuffStatePlant.h.

class TuffHipDropState : public TuffState {
 public:
  TuffHipDropState() : TuffState(TUFF_HipDrop, "HIPDROP") {}
  void init(Tuff* tuff, StateArg*) override;
  void exec(Tuff* tuff) override;
  void cleanup(Tuff* tuff) override;
  void onBounce(Tuff* tuff, Sys::Triangle*) override;
  void onPlatform(Tuff* tuff, PlatEvent&) override;
  void onCollision(Tuff* tuff, CollEvent& event) override;

  float mTimer = 0.0f;
  std::int16_t mPhase = 0;

 private:
  void impact(Tuff* tuff, bool sound);
  void quake(Tuff* tuff);
};

class TuffEmotionState : public TuffState {
 public:
  TuffEmotionState() : TuffState(TUFF_Emotion, "EMOTION") {}
  void init(Tuff* tuff, StateArg* arg) override;
  void exec(Tuff* tuff) override;
  void onKeyEvent(Tuff* tuff, const SysShape::KeyEvent& event) override;
  bool canBeWhistled() override { return true; }

  std::int16_t mKind = 0;
  // -1 for none.
  std::int16_t mAnimation = -1;
  std::uint8_t mRepeats = 0;
};

class TuffPressedState : public TuffState {
 public:
  TuffPressedState() : TuffState(TUFF_Pressed, "PRESSED") {}
  void init(Tuff* tuff, StateArg*) override;
  void exec(Tuff* tuff) override;
  void cleanup(Tuff* tuff) override;
  bool isDead() override { return true; }
  bool canBePressed() override { return false; }
  bool acceptsTransit(int id) override { return id == TUFF_Dead; }
  bool allowsTransit(int id) override { return id == TUFF_Dead; }

  float mTimer = 0.0f;

 private:
  void buildMatrix(Tuff* tuff);
};

class TuffPanicState : public TuffState {
 public:
  TuffPanicState() : TuffState(TUFF_Panic, "PANIC") {}
  void init(Tuff* tuff, StateArg* arg) override;
  void exec(Tuff* tuff) override;
  void cleanup(Tuff* tuff) override;
  void onBounce(Tuff*, Sys::Triangle*) override { mBounced = 1; }
  void onKeyEvent(Tuff* tuff, const SysShape::KeyEvent& event) override;
  void onWhistle(Tuff* tuff, Navi* navi) override;
  bool acceptsTransit(int id) override { return id != TUFF_Blow && id != TUFF_Panic && id != TUFF_FallMeck; }
  bool allowsTransit(int id) override;

  std::int16_t mKind = 0;
  std::uint8_t mWhistled = 0;
  std::uint8_t mBounced = 0;
  std::uint8_t mPhase = 0;
  float mDeathTimer = 0.0f;
  float mVoiceTimer = 0.0f;
  float mRunAngle = 0.0f;
  float mSpeedFactor = 1.0f;
  float mMovieTimer = 0.0f;

 private:
  void voice(Tuff* tuff);
  // The turn of a run: left for an odd manager index.
  float side(Tuff* tuff) const;
};

class TuffDenkiDyingState : public TuffState {
 public:
  TuffDenkiDyingState() : TuffState(TUFF_DenkiDying, "DENKI_DYING") {}
  void init(Tuff* tuff, StateArg*) override;
  void exec(Tuff* tuff) override;
  bool isDead() override { return true; }
  bool canBePressed() override { return false; }
  bool acceptsTransit(int id) override { return id == TUFF_Dead; }
  bool allowsTransit(int id) override { return id == TUFF_Dead; }

  float mTimer = 0.0f;
};

class TuffFallMeckState : public TuffState {
 public:
  TuffFallMeckState() : TuffState(TUFF_FallMeck, "FALLMECK") {}
  void init(Tuff* tuff, StateArg* arg) override;
  void exec(Tuff* tuff) override;
  void onBounce(Tuff* tuff, Sys::Triangle* triangle) override;
  void onPlatform(Tuff* tuff, PlatEvent&) override;
  bool canBePressed() override { return false; }
  // True when a sprout took the tuff's place.
  bool bury(Tuff* tuff);

  std::uint8_t mBury = 0;
};

class TuffDyingState : public TuffState {
 public:
  TuffDyingState() : TuffState(TUFF_Dying, "DYING") {}
  void init(Tuff* tuff, StateArg* arg) override;
  void exec(Tuff* tuff) override;
  void onKeyEvent(Tuff* tuff, const SysShape::KeyEvent& event) override;
  bool isDead() override { return true; }
  bool canBePressed() override { return false; }
  bool acceptsTransit(int id) override { return id == TUFF_Dead; }

  int mAnimation = 5;
  int mKillKind = 0;
};

class TuffDeadState : public TuffState {
 public:
  TuffDeadState() : TuffState(TUFF_Dead, "DEAD") {}
  bool isDead() override { return true; }
  bool canBePressed() override { return false; }
  bool allowsTransit(int) override { return false; }
};

class TuffSuikomiState : public TuffState {
 public:
  TuffSuikomiState() : TuffState(TUFF_Suikomi, "SUIKOMI") {}
  void init(Tuff* tuff, StateArg* arg) override;
  void exec(Tuff* tuff) override;
  void cleanup(Tuff* tuff) override;
  void onKeyEvent(Tuff* tuff, const SysShape::KeyEvent& event) override;
  bool ignoresContactWith(Tuff*, Creature* other) override { return other != nullptr && other == mEnemy; }
  bool canBePressed() override { return false; }

  Creature* mEnemy = nullptr;
  CollPart* mStickPart = nullptr;
  CollPart* mInsidePart = nullptr;
  // 0 flying in, 1 sliding along the part, 2 inside, 3 shrinking.
  std::uint8_t mPhase = 0;
  float mTimer = 0.0f;

 private:
  void swallowed(Tuff* tuff);
};

class TuffHoleinState : public TuffState {
 public:
  TuffHoleinState() : TuffState(TUFF_Holein, "HOLEIN") {}
  void init(Tuff* tuff, StateArg* arg) override;
  void exec(Tuff* tuff) override;
  bool ignoresInteractions() override { return true; }
  bool acceptsTransit(int) override { return false; }

  Vector3f mMidpoint{0.0f, 0.0f, 0.0f};
  Vector3f mDirection{0.0f, 0.0f, 0.0f};
  float mHalf = 0.0f;
  float mT = 0.0f;
  float mWaitTimer = 0.0f;
  std::uint8_t mDone = 0;
  Vector3f mFinal{0.0f, 0.0f, 0.0f};
  std::uint8_t mSoundPlayed = 0;
  float mScale = 1.0f;
};

class TuffFountainonState : public TuffState {
 public:
  TuffFountainonState() : TuffState(TUFF_Fountainon, "FOUNTAINON") {}
  void init(Tuff* tuff, StateArg* arg) override;
  void exec(Tuff* tuff) override;
  bool ignoresInteractions() override { return true; }
  bool acceptsTransit(int) override { return false; }

  Vector3f mStart{0.0f, 0.0f, 0.0f};
  Vector3f mDirection{0.0f, 0.0f, 0.0f};
  float mDistance = 0.0f;
  float mT = 0.0f;
  float mWaitTimer = 0.0f;
};

class TuffKokeState : public TuffState {
 public:
  TuffKokeState() : TuffState(TUFF_Koke, "KOKE") {}
  void init(Tuff* tuff, StateArg*) override;
  void exec(Tuff* tuff) override;
  void onKeyEvent(Tuff* tuff, const SysShape::KeyEvent& event) override;
  void onWhistle(Tuff*, Navi*) override { mLoops = 0; }

  std::int8_t mLoops = 0;
  std::uint8_t mLong = 0;
};

class TuffEscapeState : public TuffState {
 public:
  TuffEscapeState() : TuffState(TUFF_Escape, "ESCAPE") {}
  void init(Tuff* tuff, StateArg*) override;
  void exec(Tuff* tuff) override;
  void onKeyEvent(Tuff* tuff, const SysShape::KeyEvent& event) override;

  // The side flag while running, the loop count while tripping.
  std::int8_t mSide = 0;
  // 0 running, 1 short trip, 2 long trip.
  std::uint8_t mMode = 0;
};

class TuffCarrotState : public TuffState {
 public:
  TuffCarrotState() : TuffState(TUFF_Carrot, "CARROT") {}
  void init(Tuff* tuff, StateArg*) override;
  void exec(Tuff* tuff) override;
  void onBounce(Tuff* tuff, Sys::Triangle*) override;
  // Ends the creature with its bomb effect.
  void cleanup(Tuff* tuff) override;

  float mTimer = 0.0f;
  std::uint8_t mLanded = 0;
  Vector3f mLanding{0.0f, 0.0f, 0.0f};
};

}  // namespace Game

#include "Game/TuffStatePlant.h"

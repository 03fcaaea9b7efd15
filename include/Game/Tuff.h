// File: Game/Tuff.h
//
// The tuff, the plant creature the captains gather, lead and throw: a
// walking body with a colour kind (0 blue, 1 red, 2 yellow, 3 black,
// 4 white, 5 the kind born following an enemy, 6 the carrot), a growth
// stage (0 leaf, 1 bud, 2 flower), a model per colour from the tuff
// manager, a state machine that decides what its body does, a brain of
// fourteen actions that decides what it works on while it walks, a sound
// object and an effect set. Tuffs live in the tuff manager's fixed array
// and are revived with `init` at every birth. Game thread only.
#pragma once

#include <cstdint>

#include "Game/FakeTuff.h"

namespace SysShape {
struct Joint;
}
namespace TSM {
class Tuff;
}
namespace TuffAI {
class Action;
class Brain;
}

namespace Game {

class Navi;
struct TuffParms;
class TuffEffectSet;
class TuffFSM;
class TuffState;
template <typename T>
class FSMState;

struct TuffInitArg : public CreatureInitArg {
  TuffInitArg() = default;
  TuffInitArg(int state, Creature* creature) : mInitState(state), mCreature(creature) {}
  const char* getName() override { return "TuffInitArg"; }
  // -1 starts in WALK.
  int mInitState = -1;
  // With a creature the tuff is born following it, as colour 5.
  Creature* mCreature = nullptr;
};

struct TuffKillArg : public CreatureKillArg {
  explicit TuffKillArg(std::int32_t flags) : CreatureKillArg(flags) {}
  const char* getName() override { return "TuffKillArg"; }
  // Bit 0: removed without dying (stored away).
  bool isNoDeath() const { return (mFlags & 1) != 0; }
};

// What the colour kinds differ in.
struct TuffColourInfo {
  const char* mModelName;
  std::uint8_t mTint[4];
  float mScale;
  float mSphereRadius;
  int mWeight;
  // -1 for none.
  int mRadarKind;
};

class Tuff : public FakeTuff {
 public:
  static constexpr int kColourCount = 7;
  static constexpr int kBlue = 0;
  static constexpr int kRed = 1;
  static constexpr int kYellow = 2;
  static constexpr int kBlack = 3;
  static constexpr int kWhite = 4;
  static constexpr int kKovodizo = 5;
  static constexpr int kCarrot = 6;
  static const TuffColourInfo kColours[kColourCount];
  // 1: a whistled tuff whose enemy leader died counts on the field again.
  static int sEnemyFollowSwitch;

  Tuff();
  ~Tuff() override;

  // Creature face.
  bool keepsTuffsLast() override { return true; }
  void onInit(CreatureInitArg* arg) override;
  void onKill(CreatureKillArg* arg) override;
  void doAnimation() override;
  void doDirectDraw(Graphics&) override {}
  void inWaterCallback(WaterBox* water) override;
  void outWaterCallback() override;
  bool isAlive() override;
  void bounceCallback(Sys::Triangle* triangle) override;
  void collisionCallback(CollEvent& event) override;
  void platCallback(PlatEvent& event) override;
  void* getSoundHolder() override { return mSoundObject; }
  void* getSoundObject() override { return mSoundObject; }
  void onMovieBegin(bool) override {}
  void onMovieEnd(bool resetAnim) override;
  void movieStartAnim(int animation) override { startMotion(animation, animation, nullptr, nullptr); }
  void movieStartDemoAnim(SysShape::AnimInfo* info) override;
  void moviePlace(const Vector3f& position, float faceDir) override;
  bool movieGotoPos(const Vector3f&) override { return false; }
  void movieCommand(int, MoviePlayer*) override {}
  void getShadowParam(ShadowParam& param) override;
  void getLODSphere(Sys::Sphere& sphere) override {
    sphere.mPosition = mPosition;
    sphere.mRadius = 15.0f;
  }
  void onStickStartSelf(Creature*) override {}
  void onStickEndSelf(Creature* holder) override;
  bool ignoresCollisionWith(Creature* other) override;
  bool stimulate(Interaction& interaction) override;
  const char* getCreatureName() override { return "tufflet"; }
  std::int32_t getCreatureID() override { return mMgrIndex; }
  void onKeyEvent(const SysShape::KeyEvent& event) override;

  // Walking-body face.
  int getDownfloorMass() override;
  bool isPlayerOwned() override;
  void updateJointPositions() override;
  void update() override;
  void wallCallback(WallEvent& event) override;
  void startMotion(int primaryId, int secondaryId, SysShape::MotionListener* primaryListener,
                   SysShape::MotionListener* secondaryListener) override;
  void lookAround() override;
  void updateBoundingSphere() override { mBoundingSphere.mPosition = mPosition; }
  bool isWalking() override;
  bool isMovieStopped() override;

  // The state machine's owner face.
  FSMState<Tuff>* getCurrState();
  void setCurrState(FSMState<Tuff>* state);
  int getStateID();
  bool canStartWork();
  bool canBeHeld();

  // The brain.
  int getCurrActionID();
  TuffAI::Action* getCurrAction();
  void clearCurrAction();
  bool isInFormationAction() { return getCurrActionID() == 0; }
  bool isFollowingEnemy() { return getCurrActionID() == 11; }
  bool isFollowing(Creature* creature);
  // Whether enemies may aim at, catch or hit the tuff: not while it is
  // being swallowed, nor while it follows an enemy.
  virtual bool isTargetable();
  Creature* getBattleEnemy();
  int getFormationSlotID();

  void changeShape(int colour);
  void changeHappa(int stage) { mHappa = static_cast<std::uint8_t>(stage); }
  float getColourScale() const;

  float getSpeed(float ratio);
  void setSpeed(float ratio, Vector3f& direction);
  float getSpeedWithin(float ratio, float distance);
  void setSpeed(float ratio, Vector3f& direction, float distance);
  float getAttackDamage();
  float getCarryPower();
  float getThrowHeight();
  // The tuff manager's parameters, or the defaults without one.
  static TuffParms* getTuffParms();

  bool isDoped() const { return mDopeKind != -1; }
  bool startDope(int kind);
  void updateDope();
  void endDope();
  void setDopeEffect(bool on);
  void setFreeGlow(bool on);

  bool isPanicImmune() const { return mPanicImmunity != 0; }
  void setPanicImmunity(int ticks) { mPanicImmunity = static_cast<std::uint8_t>(ticks); }
  void setKillerEnemyType(int id) { mKillerEnemyType = static_cast<std::int16_t>(id == 98 ? 99 : id); }
  void attachRadar();
  // False on a floor that forbids burying or with a cave hole, cave
  // entrance or big fountain within 100.
  bool canBury();

  // Sounds on the sound object, with the voice-gate minimum of 90 frames.
  // A voice kind of 0 to 7 spaces the voice through that repeat guard of
  // the effect manager (one tufflet of the crowd at a time); any other
  // kind plays it plainly.
  void playSound(int id, bool asVoice);
  void playVoice(int id, int kind);
  void playSoundWith(Creature* partner, int id, bool asVoice);

  TSM::Tuff* mSoundObject = nullptr;
  float mLookAroundTimer = 0.0f;
  // Membership in the tuff manager's 10-slot update manager (the creature's
  // own context is in the section's 3-slot one).
  UpdateContext mTuffUpdateContext;
  TuffEffectSet* mEffectSet = nullptr;
  Vector3f mLeafTip{0.0f, 0.0f, 0.0f};
  SysShape::Joint* mLeafTipJoint = nullptr;
  Vector3f mLeafBase{0.0f, 0.0f, 0.0f};
  SysShape::Joint* mLeafBaseJoint = nullptr;
  // The effect context's position (set to the leaf tip every tick).
  Vector3f mEffectContext{0.0f, 0.0f, 0.0f};
  std::int16_t mDopeKind = -1;
  float mDopeTimer = 0.0f;
  TuffFSM* mFsm = nullptr;
  TuffState* mCurrentState = nullptr;
  TuffAI::Brain* mBrain = nullptr;
  std::int16_t mKillerEnemyType = -1;
  std::uint8_t mPanicImmunity = 0;
  std::uint8_t mColourKind = 0;
  std::uint8_t mHappa = 0;
  std::int32_t mMgrIndex = 0;
  Navi* mNavi = nullptr;
  std::uint8_t mOwnerNaviIndex = 255;
  // The joint of the head (its turn applies there).
  SysShape::Joint* mHeadJoint = nullptr;

 private:
  void lookupLeafJoints();
};

}  // namespace Game

// The multi-captain rules' view of a tuff: its owning captain's index
// (255 for none), and the captain a tuff falls back to with more than two
// captains (null when none qualifies or there is no captain manager).
void t2_tuff_set_navi(Game::Tuff* tuff, Game::Navi* navi);
Game::Navi* t2_tuff_return_navi(Game::Tuff* tuff);
// Whether a captain may take the tuff by touch: with more than two
// captains a tuff owned by another living captain refuses.
bool t2_navi_can_touch(Game::Tuff* tuff, Game::Navi* navi);

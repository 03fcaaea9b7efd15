// File: Game/Navi.h
//
// The captains. A captain is a walking body steered by its controller's
// main stick relative to its camera (an AI captain, without a controller,
// idles or follows the other one), with a cursor and whistle, a formation
// plate for its followers, a 27-state machine, life, damage and death, and
// the nearby holes, caves, geysers and nests the player can use. The
// captain manager keeps the fixed array of captains (two, or the online
// count), their shared parameters, models, collision description and the
// animation list every walking body plays, the list of captains that died,
// and the queries for the active, alive-ordered and dead captains.
// Game thread only.
#pragma once

#include <cstdint>

#include "Game/CPlate.h"
#include "Game/FakeTuff.h"
#include "Game/PelletView.h"
#include "Game/Interaction.h"
#include "Game/NaviParms.h"
#include "Game/NaviWhistle.h"
#include "Game/PositionHistory.h"
#include "Game/StateMachine.h"
#include "Game/VsGameSection.h"
#include "Quarto/QKernel/QKRHeap.h"
#include "efx/efxTuffSets.h"
#include "sysCommonU/ObjectMgr.h"
#include "sysVTU/MaterialAnim.h"
#include "vesper/input/pad_types.h"

class Controller;
class Camera;
class QKRArchive;
struct Q3DModelData;
namespace TSM {
class DirectorVoter;
class Navi;
}
namespace Sys {
class MatTevRegAnimation;
}

namespace Game {

class NaviFSM;
class NaviState;
class Onyon;
class Tuff;
struct CollPartFactory;
class BaseItem;
class MoviePlayer;

// The versus card the player plays (button Y), for its owner.
struct GameMessageVsUseCard : public GameMessage {
  explicit GameMessageVsUseCard(int owner) : mOwner(owner) {}
  // The versus section's card machine plays the player's ready card.
  bool actVs(VsGameSection& section) override;
  int mOwner;
};

// What the captain asks of the game state: entering a hole, a cave or a
// geyser. The running state installs them; null asks nothing.
struct NaviRequests {
  void (*hole)(BaseItem* hole, Controller* pad) = nullptr;
  void (*cave)(BaseItem* cave, int naviIndex) = nullptr;
  void (*geyser)(BaseItem* geyser, Controller* pad) = nullptr;
  // The versus card; without it the message goes to the section.
  void (*vsCard)(GameMessageVsUseCard& message) = nullptr;
  // Debug switches: captains take no damage; versus sprays are never
  // used up.
  bool noDamage = false;
  bool unlimitedSprays = false;

  static NaviRequests& get();
};

struct NaviDamageArg : public StateArg {
  explicit NaviDamageArg(float damage) : mDamage(damage) {}
  float mDamage;
};

// The whistle of another captain (a creature to follow) or of this one.
struct InteractFue : public Interaction {
  InteractFue(Creature* sender, bool combine, bool newSquad)
      : Interaction(sender), mCombine(combine ? 1 : 0), mNewSquad(newSquad ? 1 : 0) {}
  bool actNavi(Navi* navi) override;
  bool actTuff(Tuff* tuff) override;
  // Items answer through their `interactFue`.
  bool actItem(BaseItem* item) override;
  std::uint8_t mCombine;
  std::uint8_t mNewSquad;
};

// A disband: a captain that follows the sender stops following.
struct InteractKaisan : public Interaction {
  explicit InteractKaisan(Creature* sender) : Interaction(sender) {}
  bool actNavi(Navi* navi) override;
};

class Navi : public FakeTuff, public PelletView {
 public:
  static constexpr int kPlateCapacity = 100;
  static constexpr int kHistoryEntries = 16;
  static constexpr float kHoleReach = 60.0f;
  static constexpr float kCaveReach = 80.0f;
  static constexpr float kNestReach = 30.0f;
  // The pad words the captain reads.
  static constexpr std::uint32_t kButtonA = vesper::input::kButtonA;
  static constexpr std::uint32_t kButtonB = vesper::input::kButtonB;
  static constexpr std::uint32_t kButtonX = vesper::input::kButtonX;
  static constexpr std::uint32_t kButtonY = vesper::input::kButtonY;
  static constexpr std::uint32_t kDpadLeft = vesper::input::kButtonLeft;
  static constexpr std::uint32_t kDpadRight = vesper::input::kButtonRight;
  static constexpr std::uint32_t kDpadDown = vesper::input::kButtonDown;
  static constexpr std::uint32_t kDpadUp = vesper::input::kButtonUp;
  static constexpr std::uint32_t kIdleMask = 0x0F7F;

  Navi();
  explicit Navi(int index);
  ~Navi() override;
  Navi(const Navi&) = delete;
  Navi& operator=(const Navi&) = delete;

  // The state machine's owner face.
  FSMState<Navi>* getCurrState();
  void setCurrState(FSMState<Navi>* state);
  int getStateID();
  void transit(int id, StateArg* arg);

  // Creature face.
  Vector3f getPosition() override;
  void getBoundingSphere(Sys::Sphere& sphere) override {
    sphere.mPosition = mPosition;
    sphere.mRadius = 10.0f;
  }
  // The rotation stays; the translation follows the position.
  void updateTrMatrix() override { mBaseTrMatrix.setColumn(3, mPosition); }
  bool isNavi() override { return true; }
  void onInit(CreatureInitArg* arg) override;
  void onKill(CreatureKillArg* arg) override;
  void doAnimation() override;
  void doEntry() override;
  // The body, then the cursor and marker models, shown in the viewport
  // by the captain's own visibility bit for it.
  void doSetView(int viewportNo) override;
  void doViewCalc() override;
  void doSimulation(float frameTime) override;
  void doDirectDraw(Graphics&) override {}
  void setVelocity(const Vector3f& velocity) override { mTargetVelocity = velocity; }
  void onSetPosition(const Vector3f& position) override;
  void inWaterCallback(WaterBox* water) override;
  void outWaterCallback() override;
  void bounceCallback(Sys::Triangle* triangle) override;
  void collisionCallback(CollEvent& event) override;
  void wallCallback(WallEvent& event) override;
  void platCallback(PlatEvent& event) override;
  void* getSoundObject() override { return mSoundObj; }
  void onMovieBegin(bool actor) override;
  void onMovieEnd(bool actor) override;
  void movieStartAnim(int animation) override;
  void movieStartDemoAnim(SysShape::AnimInfo* info) override;
  void moviePlace(const Vector3f& position, float faceDir) override;
  void movieSetFaceDir(float faceDir) override;
  bool movieGotoPos(const Vector3f& position) override;
  void movieCommand(int command, MoviePlayer* player) override;
  // The command with its flags and target (what the movie player's actor
  // hands on).
  void movieCommand(int command, std::uint32_t flags, Creature* target);
  void getShadowParam(ShadowParam& param) override;
  void getLODSphere(Sys::Sphere& sphere) override {
    sphere.mPosition = mBoundingSphere.mPosition;
    sphere.mRadius = 24.0f;
  }
  void onStickStart(Creature* other) override;
  void onStickEnd(Creature* other) override;
  bool ignoresCollisionWith(Creature* other) override;
  bool stimulate(Interaction& interaction) override;
  const char* getCreatureName() override { return "vesk"; }
  std::int32_t getCreatureID() override { return mNaviIndex; }
  float getMouthStickScale() override { return getModelScale(); }
  void onKeyEvent(const SysShape::KeyEvent& event) override;
  int getDownfloorMass() override;
  void update() override;
  float getMapCollisionRadius() override { return 8.5f; }
  void lookAround() override {}
  bool isWalking() override { return length(mTargetVelocity) > 10.0f; }
  // Held still while a cut scene hides the captains.
  bool isMovieStopped() override;
  // Without the animation list (no captain archive) no motion plays.
  void startMotion(int primaryId, int secondaryId, SysShape::MotionListener* primaryListener,
                   SysShape::MotionListener* secondaryListener) override;

  // Life and damage.
  bool isInvincible();
  void takeDamage(float amount);
  void loseLife(float amount, bool show);
  void resetLife();
  float getLifeRatio() const;
  void layDownDead();
  void onMovieDraw(bool on);
  // Put in the dead state at birth (the manager's dead list).
  void setDeadLaydown();

  // Control, cursor and whistle.
  void filterStick(const Vector3f& in, Vector3f& out);
  void moveByStick();
  void controlStep();
  // Stimulates every creature in the whistle circle but the captain.
  void sweepWhistle();
  void placeCursorModels();
  // The cursor's effects (its ring of particles and the whistle's) end.
  void resetCursorEffect();
  // Nearby objects.
  Onyon* findOnyon();

  bool isActionReady() const { return mActionCooldown == 0; }
  bool isDisbandDone() const { return mDisbandLock == 0; }
  void clearController() { mController = nullptr; }
  int getNextTuffKind();
  bool hasDope(int kind) const;
  int getDopeCount(int kind) const;
  void useDope(int kind);
  void addDope(int kind);

  // Squad commands. The formation follows the captain or the C-stick
  // every tick; the pluck search, the next tuff to throw, the throw's
  // launch, the disband into colour groups, the sprays and the cut-scene
  // orders that send the squad home, into a hole or onto a geyser.
  void steerFormation();
  bool isCStickNeutral();
  bool isCStickActive() const { return mCStickActive != 0; }
  bool isSquadAtRest() const { return mSquadAtRest != 0; }
  bool searchSprout();
  void pickNextTuff();
  void launchTuff(Tuff* tuff, const Vector3f& target);
  // True when a follower left, or the other captain was following.
  bool disbandSquad();
  void sprayDope(int kind, const Vector3f& point);
  void sendAllHome();
  void sendIntoHole(const Vector3f& target);
  void sendOntoGeyser(const Vector3f& target);
  void holdSquad();
  // A walking step (main or C-stick) turned into the world by the
  // camera's frame.
  Vector3f stickToWorld(const Vector3f& stick);
  void setFaceDir(float angle) { mFaceDir = angle; }
  // 1.3 for the first kind, 1.5 for the second.
  float getModelScale() const { return mKind == 0 ? 1.3f : 1.5f; }
  // Lying as a pellet: the pellet's suction shrinks him from his own
  // scale, and its collision sphere sits on his model.
  float viewGetBaseScale() override { return getModelScale(); }
  SysShape::Model* viewGetShape() override { return mModel; }
  int getKind() const { return mKind; }
  NaviParms* getParms();
  // The party: the creatures following this captain (the camera centres
  // on them too); false when full.
  bool addFollower(Creature* creature);
  void clearParty() { mPartyCount = 0; }

  static constexpr int kPartyCapacity = 128;

  CPlate* mPlate = nullptr;
  std::uint8_t mCStickHoldTicks = 0;
  std::uint8_t mStuckCount = 0;
  std::int32_t mSprays[2] = {0, 0};
  std::uint8_t mHiddenWhenDead = 0;
  std::uint8_t mPluckingInRow = 0;
  TSM::Navi* mSoundObj = nullptr;
  NaviFSM* mFsm = nullptr;
  NaviState* mCurrentState = nullptr;
  Controller* mController = nullptr;
  Camera* mCamera = nullptr;
  std::uint8_t mDisplayFlags = 0;
  NaviWhistle* mWhistle = nullptr;
  SysShape::Model* mCursorModel = nullptr;
  SysShape::Model* mMarkerModel = nullptr;
  // 1 when the last draw entry entered the cursor model.
  std::uint8_t mCursorDrawn = 0;
  // Where the cursor and marker models stand.
  Matrix34 mCursorMatrix = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}}};
  // The colour animations of the cursor's ring (forward and back) and
  // arrow (held at its first frame), of the captain's kind.
  Sys::MatRepeatAnimator mRingAnimator;
  Sys::MatLoopAnimator mArrowAnimator;
  float mLife = 100.0f;
  std::uint8_t mInvincibleTicks = 0;
  Tuff* mNextTuff = nullptr;
  float mThrowCharge = 0.0f;
  float mThrowDistance = 0.0f;
  float mThrowHeight = 0.0f;
  std::uint8_t mActionCooldown = 0;
  Vector3f mLeafTip{0.0f, 0.0f, 0.0f};
  efx::TNaviEffect* mEffects = nullptr;
  std::uint8_t mDisbandLock = 0;
  PositionHistory* mHistory = nullptr;
  Vector3f mLastCStick{0.0f, 0.0f, 0.0f};
  Vector3f mCStick{0.0f, 0.0f, 0.0f};
  float mFormationAngle = 0.0f;
  std::uint8_t mFormationLatch = 0;
  std::uint8_t mResortFlag = 0;
  // 0 near, 1 middle, 2 far, -1 before the first tick.
  std::int32_t mDistanceBand = -1;
  std::int32_t mBandTicks = 0;
  std::uint8_t mSquadAtRest = 0;
  std::uint8_t mCStickActive = 0;
  float mIdleTime = 0.0f;
  std::uint8_t mPortIndex = 0;
  std::uint8_t mPortTeam = 0;
  // The effects a cut scene switched off, to give back.
  std::uint8_t mEffectsRemembered = 0;
  std::uint8_t mLightWasOn = 0;
  std::uint8_t mShadowOff = 0;
  // How often the damage burst was shown.
  int mDamageBursts = 0;
  // Damage cues of the sound scene (none in the versus scene).
  int mDamageCues = 0;
  void startDamageCue();
  // The cursor (the camera reads it).
  Vector3f mCursorPosition{0.0f, 0.0f, 0.0f};
  int mNaviIndex = 0;
  int mKind = 0;
  Creature* mParty[kPartyCapacity] = {};
  int mPartyCount = 0;
  // What the last squad cut-scene command asked (100, 102, 103) and of
  // which target.
  int mSquadCommand = 0;
  Creature* mSquadTarget = nullptr;
  // While set, a captain in a cut scene reports its model's root joint as
  // its position (the movie player's actor-position flag).
  static bool sActorPosition;
  SysShape::Joint* mLeafJoint = nullptr;
  SysShape::Joint* mHeadJoint = nullptr;

  // The joint's world matrix, the body's own without one.
  const Matrix34* effectMatrix(SysShape::Joint* joint);

 private:
  void construct();
  void searchNearbyObjects(bool& requested);
  void showHit();
};

class NaviMgr : public GenericObjectMgr, public QKRHeapObject {
 public:
  static constexpr int kNaviCount = 2;
  static constexpr int kMaxNavis = 4;
  static constexpr int kDeadCapacity = 4;
  static constexpr std::uint8_t kMovieDrawOff = 0x01;

  // The array of captains (2, or up to 4 for a versus battle of more
  // captains), every one free.
  explicit NaviMgr(int count = kNaviCount);
  ~NaviMgr() override;
  NaviMgr(const NaviMgr&) = delete;
  NaviMgr& operator=(const NaviMgr&) = delete;

  const char* getMgrName() const { return "NaviMgr"; }
  // Captain i; null for other numbers or while it is not born.
  Navi* getAt(int index) const;
  int getCapacity() const { return mCount; }
  // Of entries 0 and 1, the first with a controller; null when none.
  Navi* getActiveNavi() const;
  Navi* getAliveOrder(int order) const;
  Navi* getDeadOrder(int i) const;
  int countAliveNavis() const { return countAlive(); }
  int countAlive() const;
  // The first free entry, now used; its index = the used count - 1.
  Navi* birth();
  // Entry index, now used, as the captain of that index.
  Navi* birth(int index);
  void killAll();
  // Frees the entries without killing (their float memory went).
  void forgetAll();
  // Every captain's sound holder, in the current heap: the section gives
  // them with each day's or floor's sound-object list, and takes them back
  // before that list and the day's memory go.
  void createSoundHolders();
  void releaseSoundHolders();
  void informDeath(int index);
  bool isDead(int index) const;
  void clearDeadList();
  void setMovieDraw(bool on);
  void setupNavi(Navi* navi);

  // Resources.
  void loadResources() override;
  void loadArchive();
  void loadSecondModel();
  bool readParms(Stream& stream);
  // The two-player games' low-life music: from now on every captain
  // votes on the tempo director (versus section, each floor).
  void createLifeSound() { mLifeAlarm = 1; }

  // Object-manager face.
  void doAnimation() override;
  void doEntry() override;
  void doSetView(int viewportNo) override;
  void doViewCalc() override;
  void doSimulation(float frameTime) override;
  void doDirectDraw(Graphics& graphics) override;
  void resetMgr() override { mLifeAlarm = 0; }
  // The current music's tempo director, by the captains' life: with the
  // two-player life alarm every living captain at half life or less votes
  // it on; otherwise the active captain at half life or less turns it on,
  // and anything else off. Nothing without a sound scene or a director.
  void directLowLifeMusic();
  // The captains run on under a nest screen's menu freeze: the captain at
  // the nest reads the screen's answer (their animators and idle voices
  // keep still by themselves).
  bool stopsOnMenuFreeze() override { return false; }

  std::uint8_t mFlags = 0;
  Sys::MatTevRegAnimation* mRingAnims[2] = {};
  Sys::MatTevRegAnimation* mArrowAnims[2] = {};
  Q3DModelData* mNaviModels[2] = {};
  Q3DModelData* mCursorModel = nullptr;
  Q3DModelData* mMarkerModel = nullptr;
  NaviParms* mParms = nullptr;
  CollPartFactory* mCollFactory = nullptr;
  // The captain archive was there: its "naviColl.txt" must describe a
  // root part.
  std::uint8_t mCollRequired = 0;
  int mDeadCount = 0;
  int mDeadIndices[kDeadCapacity] = {-1, -1, -1, -1};
  // The low-life music of the two-player games: made, and the voter of
  // the captains (k = captain k, any of them turns the tempo director on).
  std::uint8_t mLifeAlarm = 0;
  TSM::DirectorVoter* mLifeVoter = nullptr;
  QKRArchive* mTuffsArchive = nullptr;

  Navi* mNavis[kMaxNavis] = {};
  std::uint8_t mUsed[kMaxNavis] = {};
  int mCount = 0;
  int mUsedCount = 0;
  // Hidden from view while a cut scene runs.
  bool mMovieHidden = false;

 private:
  Navi* bornAt(int slot, int index);
};

extern NaviMgr* naviMgr;

}  // namespace Game

// File: Game/Onyon.h
//
// The nests: the three coloured onyons (kinds 0 blue, 1 red, 2 yellow),
// the pod that stands in for them in caves (3) and the ship (4, "ufo").
// A nest takes in delivered pellets and turns them into seeds it spits,
// takes in plant creatures that climb its legs (or are drawn into the
// ship) and calls them out again; the ship opens, takes in and closes in a
// cycle of six states. The plant creatures themselves are counted in the
// play data's container, never in the nest. `ItemOnyon::Mgr` makes the
// nests, keeps one per kind in five slots and reads and writes their
// generator settings. Game thread only.
#pragma once

#include <cstdint>

#include "Game/BaseItem.h"
#include "Game/Interaction.h"
#include "sysVTU/MaterialAnim.h"
#include "sysVTU/ModelEffect.h"
#include "sysVTU/ShapeAnimation.h"
#include "sysVTU/ShapeModel.h"

class Stream;
class QKRArchive;
class Q3DModelData;

namespace Game {
struct CollPartFactory;
struct CollPart;
class MoviePlayer;
class Onyon;
class Pellet;
class Tuff;
class WayPoint;
}  // namespace Game

namespace efx {

class TBase;

// A nest's lasting effect and whether the nest has it switched on. The
// effect is made at `*position` when a position is bound (with the type as
// its "ArgType" when one is given), else without an argument (it follows
// its own target). The nest owns the effect.
struct NestEffect {
  void bind(TBase* effect, const Vector3f* position = nullptr, int type = -1);
  void create();
  void fade();
  std::uint8_t mActive = 0;
  TBase* mEffect = nullptr;
  const Vector3f* mPosition = nullptr;
  std::int16_t mType = -1;
};

// The landing spot: a model effect kept in the particle manager's list,
// flattened to (level, 1, level) as it grows and shrinks.
struct OnyonSpotArg : public ModelEffectCreateArg {
  static constexpr std::uint64_t kId = 0x4F4E595F53504F54;  // "ONY_SPOT", the spot's type code
  OnyonSpotArg(const Vector3f& position, int colour) : ModelEffectCreateArg(kId), mPosition(position), mColour(colour) {}
  Vector3f mPosition;
  int mColour;
};

class OnyonSpot : public ModelEffect {
 public:
  ~OnyonSpot() override;
  // Before each entry of the model: the texture scrolls at 30 frames a
  // second unless the game is paused; the colour holds its frame.
  void onEntry() override;
  void getBoundingSphere(Sys::Sphere& out) override;
  bool useCylinderCulling(int) override { return true; }
  void getBoundingCylinder(Sys::Cylinder& out) override;

  Sys::MatLoopAnimator mTexAnimator;
  Sys::MatLoopAnimator mColourAnimator;
};

// One per game section: "onyonspot.bmd" of the model-effect archive with
// its texture scroll ("onyonspot.btk") and the colours of the three
// onyons, registered with the particle manager.
class OnyonSpotData : public ModelEffectData {
 public:
  static constexpr const char* kArchive = "/user/Arvell/effect/modeleffect.szs";
  static constexpr const char* kColourAnims[3] = {"onyonspot_blue.brk", "onyonspot_red.brk", "onyonspot_yellow.brk"};
  ~OnyonSpotData() override;
  // The archive and the model are required ("T2Assert"); a missing
  // animation file leaves that animation without frames.
  void init() override;
  std::uint64_t getId() override { return OnyonSpotArg::kId; }
  // A wrong type code is refused ("T2Assert") with null.
  ModelEffect* make(ModelEffectCreateArg& arg) override;

  QKRArchive* mArchive = nullptr;
  Sys::MatTexAnimation* mTexAnimation = nullptr;
  Sys::MatTevRegAnimation* mColourAnims[3] = {};
};

}  // namespace efx

namespace Game {

// A pellet that reached a nest (its goal) and is drawn in.
class InteractSuckArrive : public Interaction {
 public:
  explicit InteractSuckArrive(Creature* pellet) : Interaction(pellet) {}
  bool actOnyon(Onyon* onyon) override;
};

// A pellet taken in: money, seeds and records.
class InteractSuckDone : public Interaction {
 public:
  explicit InteractSuckDone(Creature* pellet) : Interaction(pellet) {}
  bool actOnyon(Onyon* onyon) override;
  // Set when a versus marble came back out of its own nest.
  std::uint8_t mReturned = 0;
};

// A key pellet reached a nest in a challenge cave.
class InteractGotKey : public Interaction {
 public:
  explicit InteractGotKey(Creature* nest) : Interaction(nest) {}
  // The item's own answer (`BaseItem::interactGotKey`).
  bool actItem(BaseItem* item) override;
};

// The five set-up values a positional nest sound starts with: its own
// distance curve (full volume, the volume reached at the near distance,
// silent from the far distance, the mode-7 near distance).
struct NestSoundSetup {
  float mVolume;
  float mNearDistance;
  float mNearVolume;
  float mFarDistance;
  float mMode7Near;
};

class Onyon : public BaseItem {
 public:
  // The nest kinds.
  static constexpr int kBlue = 0;
  static constexpr int kRed = 1;
  static constexpr int kYellow = 2;
  static constexpr int kPodKind = 3;
  static constexpr int kShipKind = 4;
  // The ship's ambient loop (the golden ship's own).
  static constexpr int kShipAmbientSe = 12355;
  static constexpr int kGoldenShipAmbientSe = 12328;
  // The parts of its lists a coloured model rewrites each frame: the TEV
  // registers.
  static constexpr std::uint32_t kColourDiffFlags = 0x01000000;
  // The birth kinds of the manager (also in `mKind`).
  static constexpr int kOnyon = 0;
  static constexpr int kPod = 1;
  static constexpr int kShip = 2;
  // Ship states.
  enum ShipState : std::uint8_t { kOpening = 0, kOpen = 1, kTakingIn = 2, kHolding = 3, kClosing = 4, kClosed = 5 };
  // Landing-spot states.
  enum SpotState : std::uint8_t { kSpotOff = 0, kSpotGrowing = 1, kSpotShrinking = 2, kSpotOn = 3 };

  Onyon();
  ~Onyon() override;

  // Kind set-up: the colour animation and the kind's effects.
  void setKind(int kind);
  int getKind() const { return mOnyonType; }
  bool isOnyon() const { return mOnyonType <= kYellow; }
  bool isPod() const { return mOnyonType == kPodKind; }
  bool isShip() const { return mOnyonType == kShipKind; }

  void onInit(CreatureInitArg* arg) override;
  void onKill(CreatureKillArg*) override {}
  void onSetPosition(const Vector3f& position) override;
  bool stimulate(Interaction& interaction) override;
  void movieCommand(int command, MoviePlayer* player) override;
  void onMovieEnd(bool actor) override;
  bool needShadow() override { return false; }
  bool isSoundCulled() override;
  void doAnimation() override;
  // The colour animation, then the model's view.
  void doViewCalc() override;
  // An onyon's colour follows its waking (animation 4) frame for frame and
  // rests on its last frame otherwise; the ship's two colours loop at 30
  // frames a second.
  virtual void doMaterialAnimation();

  // Where delivered pellets are drawn to, and where carriers meet the nest.
  Vector3f getIntakePos();
  Vector3f getDeliveryPos();
  // Whether the nest takes a pellet's arrival now (the closed ship starts
  // opening and answers false), and whether a pellet must wait first.
  bool isIntakeReady();
  bool isIntakeWaiting() const { return isShip() && mShipState == kClosing; }
  Vector3f getReturnPosition();
  Vector3f getShipApproachPoint();
  Vector3f getShipInPosition();
  Vector3f getShipOutPosition();
  // The collision parts "leg1".."leg3" and "fot1".."fot3" (index 0..2).
  CollPart* getLegPart(int i);
  CollPart* getFootPart(int i);
  // The legs become tubes the climbers follow ("bikkuri!\n" without leg3,
  // "I'am bikkuri-ed\n" without fot1).
  void markLegParts();
  bool isNear(const Vector3f& p);
  void setNearEffect(bool on);
  void startSuckEffect();
  void closeShip();
  void takeIn(Tuff* tuff);
  void startCallingOut(int count, int colour);
  void addVersusSeed();
  void setSpotState(int state);
  void setNestEffect(bool on);
  void startIdleAnimation();

  // The body's animation: listeners get the key events.
  void startAnimation(int id, bool listen);
  int getAnimationId() const;
  void onKeyEvent(const SysShape::KeyEvent& event) override;
  virtual void onShipKeyEvent(const SysShape::KeyEvent& event);
  virtual void onNestKeyEvent(const SysShape::KeyEvent& event);

  // One tick of the nest's own steps (the item base's animation step).
  void doItemStep(float frameTime);
  void doItemUpdate(float frameTime);
  // The ship's three part animators: animations 1 to 3 of its list, each
  // posing its joint ("pmotion1" to "pmotion3") at its own speed. A list
  // without one of them leaves that part still.
  void setupPartAnimators();
  void updateShipParts(float frameTime);

  // A sound through the nest's sound object.
  void startSound(int id, const NestSoundSetup* setup = nullptr);
  // Kills and destroys the particles the nest effects own.
  void dropNestEffects();
  // The world matrix of a joint of the nest's model (null without one).
  Matrix34* jointMatrix(const char* name);
  // Whether the level-of-detail pass found the nest in view.
  bool seen() const { return (mLod & 0x04) != 0; }
  // The one re-arm flag of the ships' 14343.
  static std::uint8_t sShipPassSoundArmed;

  // Call-out queue.
  std::int32_t mCallOutCount = 0;
  float mCallOutTimer = 0.0f;
  std::uint8_t mCallingOut = 0;
  std::int32_t mWhiteCount = 0;
  std::int32_t mBlackCount = 0;
  // Effects.
  efx::NestEffect mNestGlow;
  efx::NestEffect mNearEffect;
  efx::OnyonSpot* mSpot = nullptr;
  efx::NestEffect mPodOpenA;
  efx::NestEffect mPodOpenB;
  efx::NestEffect mPodSpot;
  efx::NestEffect mPodKira;
  efx::NestEffect mUfoSpot;
  efx::NestEffect mUfoSpotAct;
  efx::NestEffect mUfoPodOpen;
  efx::NestEffect mUfoPodOpenSuck;
  efx::NestEffect mUfoGasIn;
  efx::NestEffect mUfoGasOut;
  float mSpotLevel = 0.0f;
  std::uint8_t mSpotState = kSpotOff;
  std::uint16_t mSeedsPending = 0;
  std::uint16_t mOnyonType = kBlue;
  // The colour of an onyon ("kidou_*.brk") or the ship's first ("ufo.brk"),
  // and the ship's second ("ufo_2.brk", made by the kind set-up).
  Sys::MatLoopAnimator mColourAnimator;
  // The ship's second colour loop (held here, so nothing outlives the
  // section's heap); the pointer is set only for the ship.
  Sys::MatLoopAnimator mShipColourLoop;
  Sys::MatLoopAnimator* mShipColourAnimator = nullptr;
  WayPoint* mNearestWayPoint = nullptr;
  std::uint8_t mShipState = kClosed;
  float mShipHoldTimer = 0.0f;
  // Ship part animators and the joints they pose, found when they are set
  // up (null without a model or for a joint the model lacks).
  static constexpr const char* kPartJoints[3] = {"pmotion1", "pmotion2", "pmotion3"};
  int mPartCount = 0;
  SysShape::Animator mPartAnimators[3];
  SysShape::Joint* mPartJoints[3] = {};
  float mPartSpeeds[3] = {30.0f, 0.0f, 30.0f};
  float mThirdSpeedRate = 0.0f;
  // The body animation (an animation list of the kind, or none).
  SysShape::Animator mAnimator;
  int mAnimId = -1;
  float mAnimSpeed = 30.0f;
  // The nest's collision parts ("leg1".."leg3", "fot1".."fot3").
  CollPart* mLegs[3] = {};
  CollPart* mFeet[3] = {};
  // The ship's model joints "in1", "out" and "goal", looked up when the
  // ship is placed; null for the other kinds or a model without them.
  SysShape::Joint* mIn1Joint = nullptr;
  SysShape::Joint* mOutJoint = nullptr;
  SysShape::Joint* mGoalJoint = nullptr;
  // Birth kind and colour, as the older callers ask.
  int mKind = kOnyon;
  int mColour = 0;
  // The light a captain in reach switches on.
  std::uint8_t mReachLight = 0;
  // The sound object the item base makes (null without a sound scene).
  void* mSoundObject = nullptr;

 private:
  void spit();
  bool spitOne();
  void launchSeed(ItemTuffhead::Item* seed, bool fixedHeading);
  void callOutOne(bool& called);
  void giveWakingSeed();
  void leaveHolding();
};

// The generator settings of a nest: its index (0 blue, 1 red, 2 yellow,
// 3 pod, 4 ship; any other value is 0) and whether it stands only once its
// colour's container is held.
struct GenOnyonParm : public GenItemParm {
  int mOnyonIndex = 0;
  bool mAfterBoot = true;
};

namespace ItemOnyon {

class Mgr : public NodeItemMgr<Onyon> {
 public:
  Mgr();
  ~Mgr() override;

  // The models, animation lists, collision texts and colour animations of
  // the three kinds ("goal.bmd not found !!\n", "pot.bmd not found !!\n",
  // "ufo.bmd not found!\n"; the pod only in a challenge or, outside versus,
  // in a cave). The ship's two colours are required ("T2Assert"); an
  // onyon colour missing from the archive leaves that onyon uncoloured.
  void loadResources() override;
  virtual void setup() { loadResources(); }
  // kind 0 onyon `index`, 1 the pod, 2 the ship; null otherwise.
  virtual Onyon* birth(int kind, int index);
  // "illegal onyon index %d\n" outside 0..2.
  Onyon* getOnyon(int colour);

  std::uint32_t generatorLocalVersion() override { return makeFourCharId("0001"); }
  void generatorWrite(Stream& stream, GenItemParm* parm) override;
  void generatorRead(Stream& stream, GenItemParm* parm, std::uint32_t localVersion) override;
  GenItemParm* createGenParm() override { return new GenOnyonParm(); }
  BaseItem* generatorBirth(const Vector3f& position, const Vector3f& rotation, GenItemParm* parm) override;

  Q3DModelData* mModelData[3] = {};
  SysShape::AnimMgr* mAnimMgr[3] = {};
  CollPartFactory* mCollFactory[3] = {};
  Onyon* mSlots[5] = {};
  QKRArchive* mArchives[3] = {};
  // The onyons' colours (0 blue "kidou_blue.brk", 1 red, 2 yellow) and the
  // ship's two ("ufo.brk", "ufo_2.brk").
  static constexpr int kShipColour = 3;
  Sys::MatTevRegAnimation* mColourAnims[5] = {};
  // Whether the pod's files were asked for.
  std::uint8_t mPodLoaded = 0;
};

extern Mgr* mgr;

}  // namespace ItemOnyon

}  // namespace Game

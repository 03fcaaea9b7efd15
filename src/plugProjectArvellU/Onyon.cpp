// The nests: kinds, pellet intake and delivery, seeds, taking plant
// creatures in and calling them out, the ship's cycle and the landing spot.
#include "Game/Onyon.h"
#include "Game/Radar.h"

#include <cinttypes>
#include <cmath>
#include <cstring>

#include "Game/BaseGameSection.h"
#include "Game/BirthMgr.h"
#include "Game/CarryInfoMgr.h"
#include "Game/CollPart.h"
#include "Game/CutSceneRequest.h"
#include "Game/GameStat.h"
#include "Game/GameSystem.h"
#include "Game/MapMgr.h"
#include "Game/MoviePlayer.h"
#include "Game/Navi.h"
#include "Game/Pellet.h"
#include "Game/PlayData.h"
#include "Game/RoomMapMgr.h"
#include "Game/Route.h"
#include "Game/Tuff.h"
#include "Game/TuffAI.h"
#include "Game/TuffMgr.h"
#include "Game/VsGameSection.h"
#include "Game/WorkItem.h"
#include "Quarto/Q3D/Q3DJoint.h"
#include "Quarto/Q3D/Q3DModel.h"
#include "Quarto/Q3D/Q3DModelLoader.h"
#include "Quarto/QAI/QAIMath.h"
#include "Quarto/QAI/QAISound.h"
#include "Quarto/QKernel/QKRArchive.h"
#include "Quarto/QKernel/QKRFileLoader.h"
#include "TSM/ObjBase.h"
#include "TSM/SceneMgr.h"
#include "TSM/SeSound.h"
#include "TSSystem/SceneMgr.h"
#include "efx/efxBase.h"
#include "efx/efxOnyon.h"
#include "efx/efxTuff.h"
#include "qstl/harness.h"
#include "qstl/os/report.h"
#include "qstl/os/rng.h"
#include "sysCommonU/SysMath.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/DrawBuffer.h"
#include "sysVTU/ShapeModel.h"
#include "sysVTU/System.h"

namespace efx {

// Only stores the pointers. The position is read again at each create, so it has to live as long
// as the binding; a negative type means the effect takes none.
void NestEffect::bind(TBase* effect, const Vector3f* position, int type) {
  mEffect = effect;
  mPosition = position;
  mType = static_cast<std::int16_t>(type);
}

void NestEffect::create() {
  // Marked active even without an effect, so callers that test mActive act the same whether or not
  // particles exist.
  mActive = 1;
  if (mEffect == nullptr) return;
  if (mPosition == nullptr) {
    mEffect->create(nullptr);
  } else if (mType >= 0) {
    ArgType arg(*mPosition, static_cast<std::uint16_t>(mType));
    mEffect->create(&arg);
  } else {
    Arg arg(*mPosition);
    mEffect->create(&arg);
  }
}

void NestEffect::fade() {
  // A fade without a create before it, or a second one in a row, does nothing.
  if (mActive == 0) return;
  mActive = 0;
  if (mEffect != nullptr) mEffect->fade();
}

}  // namespace efx

namespace Game {

namespace {
constexpr const char* kFile = "onyon";
constexpr float kPi = 3.14159265f;
constexpr float kTwoPi = 6.2831855f;

float random01() { return static_cast<float>(qstl::rng::rand()) / 32768.0f; }
bool dayInProgress() { return gameSystem != nullptr && gameSystem->isFlag(GameSystem::kPlayActive); }
bool versusMode() { return gameSystem != nullptr && gameSystem->isVersusMode(); }
bool challengeMode() { return gameSystem != nullptr && gameSystem->isChallengeMode(); }
bool storyMode() { return gameSystem != nullptr && gameSystem->isMode(kModeStory); }
bool moviePlaying() { return moviePlayer != nullptr && moviePlayer->isPlaying(); }
BaseGameSection* section() { return gameSystem != nullptr ? gameSystem->mSection : nullptr; }

// A one-shot effect at a position, or at a matrix (none without one).
template <class Effect>
void playAt(const Vector3f& position) {
  Effect effect;
  efx::Arg arg(position);
  effect.create(&arg);
}
template <class Effect>
void playAt(const Matrix34* matrix) {
  if (matrix == nullptr) return;
  Effect effect(matrix);
  effect.create(nullptr);
}

constexpr NestSoundSetup kBreathSetup{1, 200.0f, 0.2f, 400.0f, 0};
constexpr NestSoundSetup kPuffSetup{1, 250.0f, 0.8f, 500.0f, 0};
constexpr NestSoundSetup kShipHumSetup{1, 200.0f, 0.4f, 400.0f, 0};
constexpr NestSoundSetup kShipPassSetup{1, 250.0f, 0.5f, 500.0f, 0};
constexpr NestSoundSetup kPodAmbientSetup{1, 400.0f, 0.3f, 1000.0f, 0};
constexpr NestSoundSetup kShipAmbientSetup{1, 300.0f, 0.5f, 1000.0f, 0};

bool goldenShip() { return playData != nullptr && playData->mGoldenShip; }
}  // namespace

// Lets the passing sound play once a turn: it is cleared when the sound plays between frames 5 and
// 8 and set again past frame 10. Being static, it is shared by all nests.
std::uint8_t Onyon::sShipPassSoundArmed = 1;

Onyon::Onyon() {
  mObjectTypeID = 1026;
  mBoundingRadius = 100.0f;
}

Onyon::~Onyon() {
  // This points at the nest's own mShipColourLoop, so it is cleared and not deleted. The effects
  // go before the model because some were made with matrices of its joints.
  mShipColourAnimator = nullptr;
  dropNestEffects();
  delete mModel;
  mModel = nullptr;
}

void Onyon::dropNestEffects() {
  // Each slot ends up empty, which lets setKind bind a new set on the same nest. An effect slot
  // added to the class belongs in this list too, or its effect would outlive the model's joints.
  for (efx::NestEffect* effect : {&mNestGlow, &mNearEffect, &mPodOpenA, &mPodOpenB, &mPodSpot, &mPodKira, &mUfoSpot,
                                  &mUfoSpotAct, &mUfoPodOpen, &mUfoPodOpenSuck, &mUfoGasIn, &mUfoGasOut}) {
    // Once the particle manager is gone its emitters went with it.
    if (effect->mEffect != nullptr && ParticleMgr::sInstance != nullptr) effect->mEffect->forceKill();
    dropItemEffect(effect->mEffect);
    *effect = efx::NestEffect();
  }
}

// Null without a model, without that joint or without matrices. The matrix version of playAt
// accepts null and plays nothing.
Matrix34* Onyon::jointMatrix(const char* name) {
  SysShape::Joint* joint = mModel != nullptr ? mModel->getJoint(name) : nullptr;
  return joint != nullptr ? joint->getWorldMatrix() : nullptr;
}

namespace {

// A joint's world position; null when the model has no matrices yet.
bool jointPosition(SysShape::Joint* joint, Vector3f& out) {
  Matrix34* m = joint != nullptr ? joint->getWorldMatrix() : nullptr;
  if (m == nullptr) return false;
  out = m->getColumn(3);
  return true;
}

}  // namespace

// Through the nest's sound object (made with the section's object list;
// a nest without one, or without the sound scenes, stays silent). A set-up
// becomes the started sound's own distance curve.
void Onyon::startSound(int id, const NestSoundSetup* setup) {
  // Every step can end in silence: no sound object, no sound scenes, or a started sound that is
  // not a TSM::SeSound. Nothing is reported, so callers can ask for a sound at any time.
  auto* object = static_cast<TSM::CreatureObj*>(mSoundObj);
  if (object == nullptr || TSSystem::SceneMgr::sInstance == nullptr) return;
  QAISound* started = object->play(static_cast<std::uint32_t>(id));
  auto* handle = dynamic_cast<TSM::SeSound*>(started);
  if (handle == nullptr) return;
  if (setup != nullptr) {
    TSGame::SoundTable::DistanceCurve curve;
    curve.set(setup->mVolume, setup->mNearDistance, setup->mNearVolume, setup->mFarDistance, setup->mMode7Near);
    handle->setDistanceCurve(curve);
  }
  // The ship's ambient loop swells with the game scene: a quarter at its
  // start, full once it has run 390 frames.
  if (id == kShipAmbientSe || id == kGoldenShipAmbientSe) {
    TSM::SceneBase* scene = TSM::getCurrentScene();
    if (scene != nullptr && scene->isGameScene()) {
      // Worked out afresh on each call. doAnimation asks for the ambient loop every frame once
      // play has started, which is how the loop follows the rising volume.
      const std::uint32_t n = static_cast<TSM::Scene_Game*>(scene)->mFrameCounter;
      const float volume = n >= 390 ? 1.0f : QAInter::mapRange(static_cast<float>(n), 0.0f, 390.0f, 0.25f, 1.0f, false);
      handle->setVolume(volume, 0, 0);
    }
  }
}

// Sets the kind, its colours and its effects. The model has to be in place first, because the
// pod's and the ship's effects hang on its joints.
void Onyon::setKind(int kind) {
  mOnyonType = static_cast<std::uint16_t>(kind);
  // The three onyons are the kinds up to kYellow; whatever is neither one of them nor the pod is
  // handled as the ship.
  mKind = kind <= kYellow ? kOnyon : (kind == kPodKind ? kPod : kShip);
  // The nest kind as the older callers read it (3 the pod, 4 the ship).
  mColour = kind;
  if (isShip()) mObjectTypeID = 1027;
  // The kind's colour: an onyon's own, the ship's two; the pod has none.
  Sys::MatTevRegAnimation* const* colours = ItemOnyon::mgr != nullptr ? ItemOnyon::mgr->mColourAnims : nullptr;
  mShipColourAnimator = nullptr;
  if (isOnyon()) {
    mColourAnimator.start(colours != nullptr ? colours[kind] : nullptr);
  } else if (isShip()) {
    mColourAnimator.start(colours != nullptr ? colours[ItemOnyon::Mgr::kShipColour] : nullptr);
    // The ship alone runs a second colour loop. Elsewhere this stays null, and doMaterialAnimation
    // tests it.
    mShipColourAnimator = &mShipColourLoop;
    mShipColourAnimator->start(colours != nullptr ? colours[ItemOnyon::Mgr::kShipColour + 1] : nullptr);
  }
  // The old kind's effects must go before new ones are bound, since bind simply overwrites the
  // pointer.
  dropNestEffects();
  if (isOnyon()) {
    // The glow and the captain-near effect are the colour's particles.
    mNestGlow.bind(makeItemEffect<efx::Container>(this), &mPosition, kind);
    mNearEffect.bind(makeItemEffect<efx::ContainerAct>(this), &mPosition, kind);
  } else if (isPod()) {
    // A pod model without its centre joint is broken; without any model
    // (none was loaded) the joint's effects are left out.
    Matrix34* centre = jointMatrix("pot_ctr");
    if (mModel != nullptr && centre == nullptr) Sys::panic(kFile, __LINE__, "T2Assert");
    mPodOpenA.bind(makeItemEffect<efx::TPodOpenA>(this), &mPosition);
    mPodSpot.bind(makeItemEffect<efx::TPodSpot>(this, &mPosition, &mFaceDir));
    if (centre != nullptr) {
      mPodOpenB.bind(makeItemEffect<efx::TPodOpenB>(this, centre));
      mPodKira.bind(makeItemEffect<efx::TPodKira>(this, centre));
    }
    // The only place that starts the pod's mPodKira. setNestEffect later switches the other three
    // on and off but leaves this one running.
    mPodKira.create();
    mPodOpenB.create();
    mPodSpot.create();
    mPodOpenA.create();
  } else {
    Matrix34* start = jointMatrix("start1");
    Matrix34* hatch = jointMatrix("pmotion3");
    Matrix34* in = jointMatrix("in1");
    Matrix34* out = jointMatrix("out");
    if (mModel != nullptr && in == nullptr) Sys::panic(kFile, __LINE__, "T2Assert");
    if (mModel != nullptr && out == nullptr) Sys::panic(kFile, __LINE__, "T2Assert");
    // A slot whose joint is missing stays unbound, and create and fade accept that.
    if (start != nullptr) {
      mUfoSpot.bind(makeItemEffect<efx::TUfoSpot>(this, start));
      mUfoPodOpenSuck.bind(makeItemEffect<efx::TUfoPodOpenSuck>(this, start));
      mUfoSpotAct.bind(makeItemEffect<efx::TUfoSpotact_ver01>(this, start));
    }
    if (hatch != nullptr) mUfoPodOpen.bind(makeItemEffect<efx::TUfoPodOpen>(this, hatch));
    if (in != nullptr) mUfoGasIn.bind(makeItemEffect<efx::TUfoGasIn>(this, in));
    if (out != nullptr) mUfoGasOut.bind(makeItemEffect<efx::TUfoGasOut>(this, out));
  }
}

void Onyon::setupPartAnimators() {
  // A count above zero is what turns updateShipParts on; a nest that has not been through here
  // returns from it at once.
  mPartCount = 3;
  for (int i = 0; i < mPartCount; ++i) {
    SysShape::Animator& part = mPartAnimators[i];
    part.mMgr = mAnimator.mMgr;
    // Part i plays animation i + 1, because animation 0 belongs to the ship's body.
    if (part.mMgr != nullptr && part.mMgr->getAnimInfo(i + 1) != nullptr) part.startAnim(i + 1, nullptr);
    mPartJoints[i] = mModel != nullptr ? mModel->getJoint(kPartJoints[i]) : nullptr;
  }
}

void Onyon::onInit(CreatureInitArg* arg) {
  BaseItem::onInit(arg);
  mSeedsPending = 0;
  mCallOutCount = 0;
  mCallOutTimer = 0.0f;
  mWhiteCount = 0;
  mBlackCount = 0;
  mCallingOut = 0;
  // The joints stay null until onSetPosition looks them up, so getShipInPosition and
  // getShipOutPosition must not be called before the ship is placed.
  mIn1Joint = nullptr;
  mOutJoint = nullptr;
  mGoalJoint = nullptr;
  mShipState = kClosed;
  setAlive(true);
}

void Onyon::onSetPosition(const Vector3f& position) {
  mPosition = position;
  // Placement: in a cave the nest stands on the room's floor.
  if (auto* rooms = dynamic_cast<RoomMapMgr*>(mapMgr)) mPosition.y = rooms->getHeight(mPosition);
  mNearestWayPoint = nullptr;
  if (mapMgr != nullptr && mapMgr->mRouteMgr != nullptr) {
    struct Open : public Condition<WayPoint> {
      // Closed way points are passed over. Without a route manager the nearest way point stays
      // null.
      bool satisfy(WayPoint* w) override { return !w->isFlag(WayPoint::kClosed); }
    } open;
    WPSearchArg arg(mPosition, &open, false, 10.0f);
    mNearestWayPoint = mapMgr->mRouteMgr->getNearestWayPoint(arg);
  }
  // Placement turns the nest's effect on in versus mode and off elsewhere; later changes come from
  // the spot state and the movie commands.
  setNestEffect(versusMode());
  if (isOnyon()) {
    // Made once and kept when the nest is placed again. It can remain null without a particle
    // manager, so each use of mSpot tests it.
    if (mSpot == nullptr) {
      efx::OnyonSpotArg spotArg(mPosition, mOnyonType);
      if (ParticleMgr::sInstance != nullptr) {
        mSpot = static_cast<efx::OnyonSpot*>(ParticleMgr::sInstance->createModelEffect(spotArg));
      }
    }
    // Off is the starting point; versus onyons and story onyons that have not been woken are then
    // switched to full light.
    setSpotState(kSpotOff);
    if (versusMode()) {
      setSpotState(kSpotOn);
    } else if (storyMode() && playData != nullptr && !playData->hasBootContainer(mOnyonType)) {
      // An onyon not woken yet stands in its light.
      setSpotState(kSpotOn);
      startIdleAnimation();
    }
  }
  if (isShip() && mModel != nullptr) {
    mIn1Joint = mModel->getJoint("in1");
    mOutJoint = mModel->getJoint("out");
    mGoalJoint = mModel->getJoint("goal");
    // The joints stand where the ship stands from its placement on.
    if (mModel->mModel != nullptr) {
      // Without this the joint matrices would hold no placed position until the first animated
      // frame, and the ship's entrance and exit points would be wrong until then.
      makeTrMatrix();
      std::memcpy(mModel->mModel->mBaseMtx, mBaseTrMatrix.mMatrix, sizeof(mBaseTrMatrix.mMatrix));
      mModel->mModel->calc();
    }
  } else {
    mIn1Joint = nullptr;
    mOutJoint = nullptr;
    mGoalJoint = nullptr;
  }
  // Blue, red and yellow onyons, the pod and the ship.
  static constexpr int kRadarKinds[5] = {Radar::kBlueNest, Radar::kRedNest, Radar::kYellowNest, Radar::kPod,
                                         Radar::kShip};
  // The bound matches the five entries of the table; a higher kind gets no radar mark.
  if (mOnyonType <= kShipKind) Radar::Mgr::attach(this, kRadarKinds[mOnyonType], 0);
}

bool Onyon::stimulate(Interaction& interaction) {
  // The interaction's common part is asked first and can refuse before the nest sees it.
  if (!interaction.actCommon(this)) return false;
  return interaction.actOnyon(this);
}

// The ship takes things in at its "goal" joint, or at its own position while that joint has no
// matrix. Onyon and pod use a point 95 above themselves.
Vector3f Onyon::getIntakePos() {
  if (isShip()) {
    Vector3f goal;
    return jointPosition(mGoalJoint, goal) ? goal : mPosition;
  }
  return mPosition + Vector3f(0.0f, 95.0f, 0.0f);
}

Vector3f Onyon::getDeliveryPos() {
  if (!isShip()) return mPosition;
  // A point 135 in front of the ship along its facing: a facing of 0 gives an offset of 135 on z
  // and none on x. isNear measures from here as well.
  return mPosition + Vector3f(135.0f * sinByTable(mFaceDir), 0.0f, 135.0f * cosByTable(mFaceDir));
}

bool Onyon::isIntakeReady() {
  if (!isShip()) return true;
  switch (mShipState) {
    case kOpen:
    case kTakingIn:
    case kHolding:
      return true;
    // Asking is not a plain question for a closed ship: it starts the opening and still answers
    // false. The caller has to ask again until the ship has reached kOpen.
    case kClosed: {
      // Calling actOnyon directly passes by stimulate and its common test. The null creature is
      // fine here because actOnyon does not read it for this interaction.
      InteractSuckArrive opening(nullptr);
      opening.actOnyon(this);
      return false;
    }
    default:
      return false;
  }
}

Vector3f Onyon::getReturnPosition() {
  return mPosition + Vector3f(100.0f * sinByTable(mFaceDir), 0.0f, 100.0f * cosByTable(mFaceDir));
}

Vector3f Onyon::getShipApproachPoint() {
  // The height is dropped before normalising, so the point lies 90 from the ship's centre on the
  // level, towards the entrance joint.
  Vector3f toward = getShipInPosition() - mPosition;
  toward.y = 0.0f;
  normalise(toward);
  return mPosition + toward * 90.0f;
}

Vector3f Onyon::getShipInPosition() {
  Vector3f in;
  if (mIn1Joint == nullptr) {
    Sys::panic(kFile, __LINE__, "not ufo\n");
    return mPosition;
  }
  return jointPosition(mIn1Joint, in) ? in : mPosition;
}

Vector3f Onyon::getShipOutPosition() {
  Vector3f out;
  if (mOutJoint == nullptr) {
    Sys::panic(kFile, __LINE__, "だめです");
    return mPosition;
  }
  return jointPosition(mOutJoint, out) ? out : mPosition;
}

CollPart* Onyon::getLegPart(int i) {
  // The legs and feet are filled in by markLegParts. A leg the model lacks comes back as null
  // without a report, while getFootPart reports a missing foot before returning it.
  if (i < 0 || i > 2) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return nullptr;
  }
  return mLegs[i];
}

CollPart* Onyon::getFootPart(int i) {
  if (i < 0 || i > 2) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return nullptr;
  }
  if (mFeet[i] == nullptr) Sys::panic(kFile, __LINE__, "oh! no!\n");
  return mFeet[i];
}

void Onyon::markLegParts() {
  // Without a collision text there are no parts to mark.
  if (mCollTree == nullptr) return;
  const std::uint32_t legs[3] = {makeFourCharId("leg1"), makeFourCharId("leg2"), makeFourCharId("leg3")};
  const std::uint32_t feet[3] = {makeFourCharId("fot1"), makeFourCharId("fot2"), makeFourCharId("fot3")};
  for (int i = 0; i < 3; ++i) {
    mLegs[i] = mCollTree != nullptr ? mCollTree->getCollPart(legs[i]) : nullptr;
    mFeet[i] = mCollTree != nullptr ? mCollTree->getCollPart(feet[i]) : nullptr;
    if (mLegs[i] != nullptr) mLegs[i]->mKind = CollPart::kTube;
  }
  if (mLegs[2] == nullptr) Sys::panic(kFile, __LINE__, "bikkuri!\n");
  if (mFeet[0] == nullptr) Sys::panic(kFile, __LINE__, "I'am bikkuri-ed\n");
}

bool Onyon::isNear(const Vector3f& p) {
  const Vector3f centre = isShip() ? getDeliveryPos() : mPosition;
  const float dx = p.x - centre.x;
  const float dz = p.z - centre.z;
  // Compares squares, so 900 means within 30. The height does not count.
  return dx * dx + dz * dz < 900.0f;
}

void Onyon::setNearEffect(bool on) {
  efx::NestEffect& effect = isShip() ? mUfoSpotAct : mNearEffect;
  if (isPod()) return;
  // Meant to be called repeatedly: a running effect is not started again. Outside the day's play
  // even a request for on fades it.
  if (on && dayInProgress()) {
    if (effect.mActive == 0) effect.create();
  } else {
    effect.fade();
  }
}

void Onyon::startSuckEffect() {
  if (isOnyon()) {
    playAt<efx::TOnyonEatC>(&mBaseTrMatrix);
    startSound(14340);
  } else if (isShip()) {
    startSound(14365);
    mUfoPodOpenSuck.create();
  } else {
    startSound(14365);
    playAt<efx::TPodSuck>(mPosition);
  }
}

void Onyon::closeShip() {
  if (!isShip()) return;
  // Goes straight to the closed pose. No end event is waited for, so the state is set here by
  // hand.
  mAnimator.setLastFrame();
  mAnimSpeed = 0.0f;
  mUfoPodOpenSuck.fade();
  mUfoPodOpen.fade();
  mShipState = kClosed;
}

void Onyon::setNestEffect(bool on) {
  if (isOnyon()) {
    if (on) {
      mNestGlow.create();
    } else {
      mNestGlow.fade();
    }
  } else if (isPod()) {
    if (on) {
      mPodOpenA.create();
      mPodOpenB.create();
      mPodSpot.create();
    } else {
      mPodOpenA.fade();
      mPodOpenB.fade();
      mPodSpot.fade();
    }
  } else if (on) {
    mUfoSpot.create();
  } else {
    mUfoSpot.fade();
  }
}

// Off and growing start from no light, on and shrinking from full light; doItemUpdate then moves
// the level for the two changing states. For a growing spot the glow waits until the light has
// reached full size.
void Onyon::setSpotState(int state) {
  if (!isOnyon()) return;
  mSpotState = static_cast<std::uint8_t>(state);
  if (mSpot != nullptr) mSpot->mHidden = 0;
  if (state == kSpotOff || state == kSpotGrowing) {
    mSpotLevel = 0.0f;
    mNestGlow.fade();
  } else {
    mSpotLevel = 1.0f;
    if (mNestGlow.mActive == 0) mNestGlow.create();
  }
  // Only width and depth follow the level. The height stays at 1, so the light opens and closes
  // sideways.
  if (mSpot != nullptr) mSpot->mWorldMatrix.makeST(Vector3f(mSpotLevel, 1.0f, mSpotLevel), mPosition);
}

void Onyon::startAnimation(int id, bool listen) {
  // Kept even when the model has no such animation, so decisions based on getAnimationId go on as
  // usual. In that case the animator is emptied and doAnimation skips it.
  mAnimId = id;
  SysShape::AnimInfo* info = mAnimator.mMgr != nullptr ? mAnimator.mMgr->getAnimInfo(id) : nullptr;
  if (info != nullptr) {
    mAnimator.startAnim(id, listen ? this : nullptr);
  } else {
    mAnimator.mCurrentAnim = nullptr;
    mAnimator.mNextKey = nullptr;
    mAnimator.mFlags = 0;
  }
}

int Onyon::getAnimationId() const { return mAnimId; }

void Onyon::startIdleAnimation() {
  if (isShip()) {
    // The ship keeps colours 3 and 4. While it holds any, its gas effects run and its second part
    // turns at 30, which also brings on the hum in updateShipParts.
    const int held = playData != nullptr ? playData->mContainer.getColorSum(4) + playData->mContainer.getColorSum(3) : 0;
    if (held > 0) {
      mPartSpeeds[1] = 30.0f;
      mUfoGasIn.create();
      mUfoGasOut.create();
    } else {
      mUfoGasIn.fade();
      mUfoGasOut.fade();
      mPartSpeeds[1] = 0.0f;
    }
    return;
  }
  mAnimSpeed = 30.0f;
  if (isPod()) {
    startAnimation(0, false);
    return;
  }
  // An empty onyon rests in animation 0, one with a stock breathes in animation 2. The current
  // animation is tested so that a running 2 is not restarted and a 4 is left to finish.
  const bool empty = playData == nullptr || playData->mContainer.getColorSum(mOnyonType) <= 0;
  if (empty) {
    startAnimation(0, true);
    return;
  }
  const int current = getAnimationId();
  if (current == 0 || current == 1 || current == 3) startAnimation(2, true);
}

void Onyon::onKeyEvent(const SysShape::KeyEvent& event) {
  if (isShip()) {
    onShipKeyEvent(event);
  } else {
    onNestKeyEvent(event);
  }
}

// Opening, taking in and closing are all stretches of animation 0, and the state decides which key
// counts. Key 0 stops an opening ship at kOpen, key 1 stops one that is taking in at kHolding, and
// the end of the animation closes it.
void Onyon::onShipKeyEvent(const SysShape::KeyEvent& event) {
  if (event.mType == SysShape::KeyEvent::kAnimationEnd) {
    mShipState = kClosed;
  } else if (event.mType == 1 && mShipState == kTakingIn) {
    mShipState = kHolding;
    mShipHoldTimer = 0.0f;
    mAnimSpeed = 0.0f;
  } else if (event.mType == 0 && mShipState == kOpening) {
    mAnimSpeed = 0.0f;
    mShipState = kOpen;
  }
}

void Onyon::onNestKeyEvent(const SysShape::KeyEvent& event) {
  const int a = getAnimationId();
  switch (event.mType) {
    case 1:
      if (isPod()) return;
      // Each round of the breathing checks the stock again, so an onyon that has been emptied
      // falls back to animation 0 here.
      if (a == 2) {
        startIdleAnimation();
      } else if (a == 1) {
        spit();
      }
      return;
    case 100:
      if (a == 2 && seen()) playAt<efx::TOnyonPuffKira>(jointMatrix("flow"));
      return;
    case SysShape::KeyEvent::kAnimationEnd:
      // Other animations are not broken off for seeds. Once one ends, waiting seeds start
      // animation 1, whose key 1 calls spit.
      if (mSeedsPending > 0) {
        if (isOnyon()) startAnimation(1, true);
      } else {
        startIdleAnimation();
      }
      return;
    default:
      return;
  }
}

void Onyon::spit() {
  if (mSeedsPending == 0) {
    // With no seeds left the loop is released, so animation 1 runs to its end and the end event
    // brings back the idle animation.
    mAnimator.mFlags |= SysShape::Animator::kLoopsDisabled;
    return;
  }
  // Half of what waits goes at each key, at least one: 9 seeds leave as 4, 2, 1, 1, 1. Each path
  // through spitOne takes exactly one off the count, so the loop always moves forward.
  const int half = mSeedsPending / 2;
  const int n = half > 1 ? half : 1;
  for (int i = 0; i < n && mSeedsPending > 0; ++i) spitOne();
}

// Returns true only when a seed really flies. Each way out has still used up one pending seed.
bool Onyon::spitOne() {
  // With 50 or more of its colour on the map, a versus nest drops the seed without a birth or a
  // place in the stock.
  if (versusMode() && (mOnyonType == kBlue || mOnyonType == kRed) && GameStat::getMapTuffs(mOnyonType) >= 50) {
    --mSeedsPending;
    return false;
  }
  ItemTuffhead::Item* seed = ItemTuffhead::mgr != nullptr ? ItemTuffhead::mgr->birth() : nullptr;
  if (seed != nullptr) {
    ItemTuffhead::InitArg arg;
    arg.mColour = mOnyonType;
    arg.mVelocity = Vector3f(0.0f, 0.0f, 0.0f);
    arg.mStartSprouted = 0;
    arg.mHead = ItemTuffhead::kLeaf;
    arg.mExitTimer = -1.0f;
    // The seed's own init counts it among the sprouts.
    seed->init(&arg);
    --mSeedsPending;
    BirthMgr::inc(mOnyonType);
    launchSeed(seed, false);
    return true;
  }
  // The seed manager is full: the seed grows in the nest.
  if (dayInProgress() && playData != nullptr && !playData->isDemoFlag(7)) {
    playData->setDemoFlag(7);
    const char* scene = GameStat::getWildTuffs(-1) > 0 ? "g16_95_tufflet" : "g16_100_tufflet";
    requestCutScene(scene, mPosition, mFaceDir, nullptr, this);
  }
  // The grown seed joins the nest's stock at stage 0 and counts as a birth, just as a launched one
  // does.
  if (playData != nullptr) playData->mContainer.getCount(mOnyonType, 0) += 1;
  BirthMgr::inc(mOnyonType);
  --mSeedsPending;
  return false;
}

void Onyon::launchSeed(ItemTuffhead::Item* seed, bool fixedHeading) {
  startSound(10262);
  playAt<efx::TOnyonLay>(mPosition);
  seed->setPosition(mPosition + Vector3f(0.0f, 110.0f, 0.0f), false);
  if (!versusMode() && moviePlayer != nullptr && moviePlayer->isPlaying("x18_exp_pellet")) {
    seed->movie_begin(false);
  }
  float h;
  if (versusMode()) {
    // Spreads the seeds over a quarter turn about the nest's facing: a random value of 0.5 goes
    // straight ahead, 0 goes 45 degrees to one side. The loops below bring the angle back into one
    // full turn.
    h = mFaceDir + random01() * (kPi / 2.0f) - kPi / 4.0f;
    while (h < 0.0f) h += kTwoPi;
    while (h >= kTwoPi) h -= kTwoPi;
  } else {
    // Drawn even when the heading is fixed, so the random sequence moves on by the same amount in
    // both cases.
    const float r = random01() * kTwoPi;
    h = fixedHeading ? 0.0f : r;
  }
  seed->setVelocity(Vector3f(130.0f * sinByTable(h), 700.0f, 130.0f * cosByTable(h)));
}

void Onyon::addVersusSeed() {
  if (!versusMode()) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return;
  }
  ++mSeedsPending;
  const int a = getAnimationId();
  // Only the idle animations are replaced. If 1 is running, its next key takes the new seed along;
  // after any other, the end event starts 1.
  if (a == 0 || a == 2) startAnimation(1, true);
}

void Onyon::takeIn(Tuff* tuff) {
  if (tuff == nullptr) return;
  // The colour and stage are noted in the stock before the kill, while the tufflet still has them.
  if (playData != nullptr) playData->mContainer.getCount(tuff->mColourKind, tuff->mHappa) += 1;
  TuffKillArg kill(1);
  tuff->kill(&kill);
  // Waiting seeds go first: the onyon starts or goes on with the spitting animation and does not
  // turn to idle.
  if (isOnyon() && mSeedsPending > 0) {
    if (getAnimationId() != 1) startAnimation(1, true);
    return;
  }
  startIdleAnimation();
}

void Onyon::startCallingOut(int count, int colour) {
  mCallingOut = 1;
  // The counts add up, so a second order during a running one extends it. The timer is cleared, so
  // the next one comes out at the next step.
  mCallOutCount += count;
  mCallOutTimer = 0.0f;
  if (colour == 4) mWhiteCount += count;
  if (colour == 3) mBlackCount += count;
}

// Takes one out of the stock and puts it on the field. If called stays false, doItemStep ends the
// whole order.
void Onyon::callOutOne(bool& called) {
  called = false;
  if (!dayInProgress()) return;
  int colour = mOnyonType;
  if (isShip()) {
    // The ship lets out all the requested colour 4 before any of colour 3.
    if (mWhiteCount > 0) {
      colour = 4;
    } else if (mBlackCount > 0) {
      colour = 3;
    } else {
      Sys::panic(kFile, __LINE__, "exitWhite/Black zero (UFO)\n");
      return;
    }
  }
  if (playData == nullptr) return;
  int stage = -1;
  // The highest stage in stock leaves first: 2, then 1, then 0.
  for (int s = 2; s >= 0; --s) {
    if (playData->mContainer.getCount(colour, s) > 0) {
      stage = s;
      break;
    }
  }
  if (stage < 0) return;
  Tuff* tuff = tuffMgr != nullptr ? tuffMgr->birth() : nullptr;
  if (tuff == nullptr) {
    // No free tufflet: the rest of the order is dropped instead of being tried again each step.
    // The stock has not been touched yet, so nothing is lost.
    mCallOutCount = 0;
    mWhiteCount = 0;
    mBlackCount = 0;
    mCallingOut = 0;
    return;
  }
  if (isShip()) {
    if (colour == 4) {
      --mWhiteCount;
    } else {
      --mBlackCount;
    }
  }
  // Taken off only now that a tufflet exists for it, which keeps stock and field in balance.
  playData->mContainer.getCount(colour, stage) -= 1;
  tuff->init(nullptr);
  tuff->changeShape(colour);
  tuff->changeHappa(stage);
  called = true;
  if (!isShip()) {
    if (tuff->mBrain != nullptr) {
      // The nest itself is handed to action 3 as its creature; position and speed are set here
      // only for those that leave the ship.
      TuffAI::CreatureActionArg arg(this);
      tuff->mBrain->start(3, &arg);
    }
    return;
  }
  const Vector3f out = getShipOutPosition();
  Vector3f direction = out - mPosition;
  normalise(direction);
  tuff->setPosition(out, false);
  // Thrown away from the ship's centre through the exit, at a speed of 100 plus a random part of
  // up to 30.
  tuff->setVelocity(direction * (100.0f + random01() * 30.0f));
  startSound(10270);
  tuff->mFaceDir = mFaceDir;
  if (tuff->mBrain != nullptr) {
    if (Navi* navi = tuff->mBrain->findNearestNavi()) {
      // The formation follows the tufflet's own captain: without it the
      // tufflet would leave the formation at once and stand free.
      tuff->mNavi = navi;
      t2_tuff_set_navi(tuff, navi);
      TuffAI::ActFormationInitArg arg(navi, 0, 0);
      tuff->mBrain->start(0, &arg);
    } else {
      tuff->mBrain->start(1, nullptr);
    }
  }
  // The last one has left, so the gas and the turning part stop now and need not wait for the next
  // idle check.
  if (playData->mContainer.getColorSum(4) + playData->mContainer.getColorSum(3) <= 0) {
    mUfoGasIn.fade();
    mUfoGasOut.fade();
    mPartSpeeds[1] = 0.0f;
  }
}

void Onyon::doItemStep(float dt) {
  updateTrMatrix();
  if (mCollTree != nullptr) mCollTree->update();
  (void)dt;
  const bool paused = gameSystem != nullptr && gameSystem->isPausedSoft();
  // The order keeps its counts and its timer through a pause or a movie and goes on afterwards.
  if (paused || moviePlaying() || mCallingOut == 0) return;
  if (mCallOutTimer <= 0.0f) {
    bool called = false;
    callOutOne(called);
    if (!called) {
      mCallOutCount = 0;
      mCallingOut = 0;
      return;
    }
    if (--mCallOutCount <= 0) {
      mCallOutCount = 0;
      mCallingOut = 0;
    }
    // Between 0.01 and 0.015 seconds. With steps of a thirtieth of a second, one step uses the
    // wait up and the next calls out, so one appears every second step.
    mCallOutTimer = (random01() * 0.1f + 0.2f) * 0.05f;
  } else {
    mCallOutTimer -= dt;
  }
}

void Onyon::leaveHolding() {
  // Jumps to the key where the hold stands and releases the loop, so the animation runs on to its
  // end event, which sets kClosed.
  mAnimator.setFrameByKeyType(1);
  mAnimator.mFlags |= SysShape::Animator::kLoopsDisabled;
  mAnimSpeed = 30.0f;
  mUfoPodOpenSuck.fade();
  mUfoPodOpen.fade();
  startSound(goldenShip() ? 14382 : 14389);
  mShipState = kClosing;
}

void Onyon::doItemUpdate(float dt) {
  if (isOnyon() && getAnimationId() == 2) {
    startSound(8212, &kBreathSetup);
    // Drawn once per update while breathing, so a puff comes in about one update in twenty, if the
    // chosen joint exists and the nest is seen.
    if (random01() <= 0.05f) {
      // One of the three puff joints, when the model has it and the nest
      // is in view.
      static constexpr const char* kJoints[3] = {"kasi1jnt1", "kass2jnt1", "kasi3jnt1"};
      const int joint = static_cast<int>(random01() * 3.0f);
      Matrix34* at = joint >= 0 && joint < 3 ? jointMatrix(kJoints[joint]) : nullptr;
      if (at != nullptr && seen()) {
        playAt<efx::TOnyonPuffPuff>(at);
        startSound(14385, &kPuffSetup);
      }
    }
  }
  if (mSpotState == kSpotGrowing) {
    // At 0.7 a second the light needs about 1.4 seconds to open fully, and the same to close. The
    // glow starts at full size and fades once the light is gone.
    mSpotLevel += 0.7f * dt;
    if (mSpotLevel >= 1.0f) {
      mSpotLevel = 1.0f;
      mSpotState = kSpotOn;
      if (mNestGlow.mActive == 0) mNestGlow.create();
    }
    if (mSpot != nullptr) mSpot->mWorldMatrix.makeST(Vector3f(mSpotLevel, 1.0f, mSpotLevel), mPosition);
  } else if (mSpotState == kSpotShrinking) {
    mSpotLevel -= 0.7f * dt;
    if (mSpotLevel <= 0.0f) {
      mSpotLevel = 0.0f;
      mSpotState = kSpotOff;
      mNestGlow.fade();
    }
    if (mSpot != nullptr) mSpot->mWorldMatrix.makeST(Vector3f(mSpotLevel, 1.0f, mSpotLevel), mPosition);
  }
  // The holding time stands still during a movie unless the ship is an extra in it.
  if (isShip() && !(isInMovie() && !isMovieExtra())) {
    if (mShipState == kHolding) {
      mShipHoldTimer += dt;
      // The timer is reset by each arrival and each finished intake, so the ship shuts three
      // seconds after the last of them.
      if (mShipHoldTimer > 3.0f) leaveHolding();
    } else if (mShipState == kClosing && mAnimSpeed < 1.0f) {
      mAnimSpeed = 30.0f;
    }
  }
}

void Onyon::updateShipParts(float dt) {
  if (mPartCount == 0) return;
  // The third part eases back to 30 under the cut scene's rate: the
  // speed moves by the rate each second, and once it has gone 20 away
  // from 30 (or the rate was cleared) it is put back at 30.
  if (mThirdSpeedRate != 0.0f) {
    // At a rate of 20 the speed climbs from 30 to 50 in one second and then snaps back to 30.
    mPartSpeeds[2] += mThirdSpeedRate * dt;
    if (mPartSpeeds[2] >= 50.0f || mPartSpeeds[2] <= 10.0f) {
      mPartSpeeds[2] = 30.0f;
      mThirdSpeedRate = 0.0f;
    }
  }
  for (int i = 0; i < mPartCount && i < 3; ++i) {
    SysShape::Animator& part = mPartAnimators[i];
    part.animate(mPartSpeeds[i] * dt);
    if (part.mCurrentAnim == nullptr || mModel == nullptr) continue;
    SysShape::Joint* joint = mPartJoints[i];
    if (joint == nullptr || joint->mKitJoint == nullptr) {
      Sys::panic(kFile, __LINE__, "no joint (%s)\n", kPartJoints[i]);
      continue;
    }
    // Each part's joint gets its own animator in place of the body's, so the parts can turn at
    // different speeds.
    joint->mKitJoint->mMtxCalc = part.getCalc();
  }
  if (mPartSpeeds[1] > 0.0f) {
    startSound(8224, &kShipHumSetup);
    const float frame = mPartAnimators[1].mFrame;
    if (sShipPassSoundArmed != 0 && frame > 5.0f && frame < 8.0f) {
      startSound(14343, &kShipPassSetup);
      sShipPassSoundArmed = 0;
    } else if (frame > 10.0f) {
      sShipPassSoundArmed = 1;
    }
  }
}

void Onyon::doAnimation() {
  const float dt = frameTime();
  // startAnimation empties the animator when an animation is missing, hence the test.
  if (mAnimator.mCurrentAnim != nullptr) mAnimator.animate(mAnimSpeed * dt);
  // The body animation moves the model (BaseItem's own animator is unused).
  if (mModel != nullptr && mModel->mJointCount > 0 && mModel->mJoints[0].mKitJoint != nullptr) {
    // Set on the first joint, which then drives the body; updateShipParts sets the part joints
    // after it.
    mModel->mJoints[0].mKitJoint->mMtxCalc = mAnimator.getCalc();
  }
  // The ship's parts and the pod's and ship's ambient loops.
  updateShipParts(dt);
  if (gameSystem != nullptr && gameSystem->isFlag(GameSystem::kPlayStarted)) {
    if (isPod()) startSound(goldenShip() ? 12331 : 12356, &kPodAmbientSetup);
    if (isShip()) startSound(goldenShip() ? kGoldenShipAmbientSe : kShipAmbientSe, &kShipAmbientSetup);
  }
  doItemStep(dt);
  doItemUpdate(dt);
  BaseItem::doAnimation();
}

void Onyon::doViewCalc() {
  doMaterialAnimation();
  BaseItem::doViewCalc();
}

void Onyon::doMaterialAnimation() {
  if (isOnyon()) {
    Sys::MatBaseAnimation* colour = mColourAnimator.mAnimation;
    if (colour == nullptr || colour->getAnimation() == nullptr) return;
    const float count = colour->getFrameMax();
    // An onyon normally shows the last frame of its colour animation. Only animation 4 runs
    // through the colours in step with the body: frame 30 of 120 shows a quarter of the way.
    float frame = count - 1.0f;
    if (getAnimationId() == 4) {
      const int length = mAnimator.mCurrentAnim != nullptr ? mAnimator.mCurrentAnim->getFrameCount() : 0;
      frame = count * (length != 0 ? mAnimator.mFrame / static_cast<float>(length) : 1.0f);
    }
    mColourAnimator.setCurrFrame(frame);
    // The frame was set by hand, so the animator must not move it on.
    mColourAnimator.hold();
    // The onyons share their materials: each writes its own colour into
    // its model's lists.
    if (mModel != nullptr && mModel->mModel != nullptr) {
      mModel->mModel->calcMaterial();
      mModel->mModel->diffMaterials();
    }
  } else if (isShip()) {
    mColourAnimator.animate(30.0f);
    if (mShipColourAnimator != nullptr) mShipColourAnimator->animate(30.0f);
    if (mModel != nullptr && mModel->mModel != nullptr) mModel->mModel->calcMaterial();
  }
}

bool Onyon::isSoundCulled() {
  // The pod and the ship are not culled. An onyon is culled when neither of the two bits is set in
  // mLod.
  if (!isOnyon()) return false;
  return (mLod & 0x0C) == 0;
}

// Makes the one seed that an awakened nest gives. If the seed manager is full, something on the
// field is moved into the nest's stock and the birth is tried again.
void Onyon::giveWakingSeed() {
  ItemTuffhead::Item* seed = ItemTuffhead::mgr != nullptr ? ItemTuffhead::mgr->birth() : nullptr;
  if (seed == nullptr && ItemTuffhead::mgr != nullptr) {
    // The section's draw buffers are emptied first: the one taken into
    // the nest below may have entries in them.
    if (BaseGameSection* game = section()) {
      if (game->mOpaBuffers != nullptr) game->mOpaBuffers->frameInitAll();
      if (game->mXluBuffers != nullptr) game->mXluBuffers->frameInitAll();
    }
    // Room is made by taking the farthest sprout, else the farthest
    // plant creature that a generator did not make, into the nest.
    ItemTuffhead::Item* farthestSprout = nullptr;
    float best = -1.0f;
    ItemTuffhead::mgr->forEach([&](ItemTuffhead::Item& sprout) {
      if (!sprout.isAlive()) return;
      const float gap = length(sprout.getPosition() - mPosition) - sprout.mBoundingRadius;
      if (gap > best) {
        best = gap;
        farthestSprout = &sprout;
      }
    });
    if (farthestSprout != nullptr) {
      const int colour = farthestSprout->mColour;
      // The sprout moves from the field's count to the stock of its own colour, which need not be
      // this nest's colour.
      GameStat::sproutTuffs.decColor(colour);
      if (playData != nullptr) playData->mContainer.getCount(colour, farthestSprout->mHead % 3) += 1;
      // Uncounted above: the kill itself counts nothing more.
      CreatureKillArg quiet(1);
      farthestSprout->kill(&quiet);
    } else if (tuffMgr != nullptr) {
      Tuff* farthest = nullptr;
      best = -1.0f;
      for (int i = 0; i < tuffMgr->mMax; ++i) {
        if (!tuffMgr->isLive(i)) continue;
        Tuff& tuff = tuffMgr->mArray[i];
        // Those made by a generator are passed over, so the search can come back with nothing.
        if (!tuff.isAlive() || tuff.isGenerated()) continue;
        const float gap = length(tuff.getPosition() - mPosition);
        if (gap > best) {
          best = gap;
          farthest = &tuff;
        }
      }
      if (farthest != nullptr) {
        if (playData != nullptr) playData->mContainer.getCount(farthest->mColourKind, farthest->mHappa) += 1;
        TuffKillArg kill(1);
        farthest->kill(&kill);
      }
    }
    // Tried once more whether or not room was made; the result can still be null and is tested
    // below.
    seed = ItemTuffhead::mgr->birth();
  }
  if (seed == nullptr) {
    // Every plant creature on the field came from a generator and no
    // sprout stands: the waking gives no seed, and the game goes on.
    if (qstl::harness::tick_trace()) {
      qstl::os::report("nest tick %" PRIu32 " wake %d no seed\n", qstl::harness::current_tick(),
                       static_cast<int>(mOnyonType));
    }
    return;
  }
  ItemTuffhead::InitArg arg;
  arg.mColour = mOnyonType;
  arg.mStartSprouted = 0;
  arg.mHead = ItemTuffhead::kLeaf;
  arg.mExitTimer = -1.0f;
  seed->init(&arg);
  BirthMgr::inc(mOnyonType);
  // The seed is born inside the scene, so it is told about the running movie itself. Unlike in
  // spitOne, mSeedsPending is not touched, because this seed did not come from a pellet.
  seed->movie_begin(false);
  launchSeed(seed, true);
  // The tick trace tells each waking seed: the nest's colour, where the
  // seed starts and how it is thrown.
  if (qstl::harness::tick_trace()) {
    const Vector3f at = seed->getPosition();
    const Vector3f speed = seed->getVelocity();
    qstl::os::report("nest tick %" PRIu32 " wake %d seed at %.1f %.1f %.1f moving %.1f %.1f %.1f\n",
                     qstl::harness::current_tick(), static_cast<int>(mOnyonType), static_cast<double>(at.x),
                     static_cast<double>(at.y), static_cast<double>(at.z), static_cast<double>(speed.x),
                     static_cast<double>(speed.y), static_cast<double>(speed.z));
  }
}

void Onyon::movieCommand(int command, MoviePlayer* player) {
  const bool skipping = player != nullptr && player->isSkipping();
  switch (command) {
    case 100:
    case 105: {
      if (playData == nullptr || !playData->hasBootContainer(mOnyonType)) {
        Sys::panic(kFile, __LINE__, "BIKKURI no boot!\n");
        return;
      }
      // Command 100 gives a seed only while this colour has none besides the wild ones. Command
      // 105 skips that test and always goes on.
      if (command == 100 && GameStat::getAllTuffs(mOnyonType) - GameStat::getWildTuffs(mOnyonType) >= 1) return;
      playData->setContainer(mOnyonType);
      giveWakingSeed();
      return;
    }
    case 101:
      if (isOnyon()) {
        // A skipped scene leaves no time for the light to move, so the end state is set directly.
        setSpotState(skipping ? kSpotOn : kSpotGrowing);
      } else {
        setNestEffect(true);
      }
      return;
    case 102:
      if (isOnyon()) {
        setSpotState(skipping ? kSpotOff : kSpotShrinking);
      } else {
        setNestEffect(false);
      }
      return;
    case 103:
      if (isShip()) mThirdSpeedRate = 20.0f;
      return;
    case 104:
      if (isShip()) mThirdSpeedRate = -20.0f;
      return;
    default:
      return;
  }
}

void Onyon::onMovieEnd(bool) {
  if (isShip()) {
    // A closed ship has to stand still after the movie; in the other states the speed is left
    // alone.
    if (mShipState == kClosed) mAnimSpeed = 0.0f;
    startIdleAnimation();
  } else if (isPod()) {
    mAnimSpeed = 30.0f;
    startIdleAnimation();
  } else {
    mAnimSpeed = 30.0f;
    // An onyon that is spitting seeds is not interrupted; its own keys lead it back to idle.
    if (getAnimationId() != 1) startIdleAnimation();
  }
}

// ---- Pellets at the nest ----

bool InteractSuckArrive::actOnyon(Onyon* onyon) {
  // Handles something arriving at the ship. True comes back only from the arrival that starts the
  // opening; with the ship already open it merely resets the holding timer.
  if (!onyon->isShip()) return false;
  playAt<efx::TUfoPodSuck>(onyon->jointMatrix("pmotion3"));
  onyon->mShipHoldTimer = 0.0f;
  switch (onyon->mShipState) {
    case Onyon::kClosed:
      onyon->startAnimation(0, true);
      onyon->startSound(goldenShip() ? 14383 : 14390);
      onyon->mAnimSpeed = 30.0f;
      onyon->mShipState = Onyon::kOpening;
      onyon->mUfoPodOpen.create();
      return true;
    case Onyon::kClosing:
      Sys::panic(kFile, __LINE__, "damedayo !: arrive  ufoSuckState=%d\n", onyon->mShipState);
      return false;
    default:
      return false;
  }
}

namespace {

bool nameIs(Pellet* pellet, const char* name) { return pellet->getConfig() != nullptr && pellet->getConfig()->isNamed(name); }

// These three give 0 for a pellet without a configuration, so it brings neither money nor seeds.
int moneyOf(Pellet* pellet) { return pellet->getConfig() != nullptr ? pellet->getConfig()->mParms.mMoney.mData : 0; }
int seedsMin(Pellet* pellet) { return pellet->getConfig() != nullptr ? pellet->getConfig()->mParms.mTuffCountMin.mData : 0; }
int seedsMax(Pellet* pellet) { return pellet->getConfig() != nullptr ? pellet->getConfig()->mParms.mTuffCountMax.mData : 0; }

bool sendToSection(GameMessage& message) {
  // Answers true with or without a section, because the caller passes the result on as its own and
  // the pellet has been taken in either way.
  BaseGameSection* s = section();
  if (s != nullptr) s->sendMessage(&message);
  return true;
}

}  // namespace

bool InteractSuckDone::actOnyon(Onyon* onyon) {
  // A nest that is acting in a movie refuses the pellet; one that is only an extra takes it.
  if (onyon->isInMovie() && !onyon->isMovieExtra()) return false;
  if (mCreature == nullptr || !mCreature->isPellet()) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return false;
  }
  auto* pellet = static_cast<Pellet*>(mCreature);
  const int kind = pellet->mListKind;
  const int money = moneyOf(pellet);
  const bool worthMoney = money > 0;
  // 1 carcass, 3 treasure, 4 item.
  const bool valuable = kind == 1 || kind == 3 || kind == 4;
  if (onyon->isOnyon()) {
    // The end event of this animation finds the seeds added further down and starts the spitting.
    onyon->startAnimation(3, true);
    onyon->startSound(14341);
  } else if (onyon->isPod()) {
    onyon->startAnimation(2, true);
    onyon->startSound(14341);
    playAt<efx::TPodGepu>(onyon->getPosition());
    if (moviePlayer != nullptr && !moviePlayer->isPlaying() && worthMoney && valuable && carryNumberMgr != nullptr) {
      carryNumberMgr->showMoney(onyon->getPosition() + Vector3f(0.0f, 80.0f, 0.0f), money);
    }
  } else {
    onyon->startAnimation(0, true);
    // Starts at the key where the hatch stands open, so the intake plays from there to key 1 and
    // does not show the opening again.
    onyon->mAnimator.setFrameByKeyType(0);
    onyon->mShipState = Onyon::kTakingIn;
    onyon->mAnimSpeed = 30.0f;
    onyon->startSound(14341);
    onyon->mShipHoldTimer = 0.0f;
    playAt<efx::TUfoPodGepu>(onyon->jointMatrix("pmotion3"));
    if (!moviePlaying() && worthMoney && carryNumberMgr != nullptr) {
      const float face = onyon->getFaceDir();
      carryNumberMgr->showMoney(
          onyon->getPosition() + Vector3f(20.0f * sinByTable(face), 117.0f, 20.0f * cosByTable(face)), money);
    }
  }
  if (onyon->isOnyon()) playAt<efx::TOnyonEatAB>(onyon->jointMatrix("body_1"));
  // In challenge mode the key is announced to every fountain and every hole, and each reacts for
  // itself.
  if (challengeMode() && nameIs(pellet, "key")) {
    InteractGotKey key(onyon);
    if (ItemBigFountain::mgr != nullptr) ItemBigFountain::mgr->forEach([&](ItemBigFountain::Item& f) { f.stimulate(key); });
    if (ItemHole::mgr != nullptr) ItemHole::mgr->forEach([&](ItemHole::Item& h) { h.stimulate(key); });
  }
  if (versusMode()) {
    const bool red = nameIs(pellet, "be_dama_red_l");
    const bool blue = nameIs(pellet, "be_dama_blue_l");
    if (red || blue) {
      const int own = red ? Onyon::kRed : Onyon::kBlue;
      // A marble brought to its own nest goes back into play in front of it. One brought to the
      // other nest ends the battle, with 1 sent for the red marble and 0 for the blue.
      if (onyon->getKind() == own) {
        mReturned = 1;
        const float height = pellet->getConfig() != nullptr ? pellet->getConfig()->mParms.mHeight.mData : 0.0f;
        // Half the pellet's height plus 2 keeps it clear of the ground: a height of 20 puts its
        // centre 12 up. It then jumps and grows into view.
        pellet->setPosition(onyon->getReturnPosition() + Vector3f(0.0f, height * 0.5f + 2.0f, 0.0f), false);
        pellet->setAlive(true);
        pellet->setVelocity(Vector3f(0.0f, 400.0f, 0.0f));
        pellet->onReturned();
        if (pellet->mFsm != nullptr) pellet->mFsm->transit(pellet, PELSTATE_ScaleAppear, nullptr);
      } else {
        GameMessageVsBattleFinished finished(red ? 1 : 0);
        return sendToSection(finished);
      }
    } else if (nameIs(pellet, "flower_red")) {
      // Turns the nest's kind into the other side's number: 0 becomes 1 and 1 becomes 0. The
      // yellow marble below does the same.
      GameMessageVsGotCard card(1 - onyon->getKind());
      return sendToSection(card);
    } else if (nameIs(pellet, "be_dama_yellow_l")) {
      GameMessageVsGetOtakara otakara(1 - onyon->getKind());
      return sendToSection(otakara);
    }
  } else {
    // Money earned in a cave is kept apart in the play data; above ground it goes to the section's
    // count.
    if (gameSystem != nullptr && gameSystem->mIsInCave != 0) {
      if (playData != nullptr) playData->mCaveMoney += money;
    } else if (BaseGameSection* s = section()) {
      s->mMoneyCount += money;
    }
    // Challenge mode also adds to the tally and ends here, so it gets no seeds and no records.
    if (challengeMode()) {
      if (BaseGameSection* s = section()) s->addToTally(money);
      return true;
    }
  }
  // Seeds and records.
  if (kind == 0) {
    const int max = seedsMax(pellet);
    const int min = seedsMin(pellet);
    // A pellet gives its larger number of seeds at a nest of its own colour and at the pod, and
    // the smaller number elsewhere. With 5 and 2 set, a red one gives 5 at the red onyon and 2 at
    // the blue.
    onyon->mSeedsPending = static_cast<std::uint16_t>(
        onyon->mSeedsPending + ((pellet->mColour == onyon->getKind() || onyon->isPod()) ? max : min));
  } else if (valuable && worthMoney) {
    if (onyon->isShip()) {
      if (playData != nullptr) {
        playData->addTodayCrop(pellet);
        BaseGameSection* s = section();
        // The configuration needs no null test here: without one the money would be 0 and this
        // branch would not be reached.
        if (pellet->getConfig()->isUnique() && s != nullptr && s->getCourseInfo() != nullptr) {
          playData->incCourseOtakara(playData->getCurrentCourse());
        }
      }
    } else if (onyon->isPod()) {
      if (playData != nullptr) playData->addCaveCrop(pellet);
    } else if (kind == 1) {
      onyon->mSeedsPending = static_cast<std::uint16_t>(onyon->mSeedsPending + seedsMax(pellet));
    }
  }
  return true;
}

// ---- The landing spot ----

}  // namespace Game

namespace efx {

OnyonSpot::~OnyonSpot() {
  // The spot owns its Model, while the model data under it belongs to OnyonSpotData and serves all
  // spots.
  delete mModel;
  mModel = nullptr;
}

void OnyonSpot::onEntry() {
  const bool paused = Game::gameSystem != nullptr && Game::gameSystem->isPausedSoft();
  if (paused) {
    // The moving texture stops while the game is paused. The colour is held in both cases, since
    // its frame is not meant to advance.
    mTexAnimator.hold();
  } else {
    mTexAnimator.animate(30.0f);
  }
  mColourAnimator.hold();
}

void OnyonSpot::getBoundingSphere(Sys::Sphere& out) {
  out.mPosition = mWorldMatrix.getColumn(3);
  out.mRadius = 10.0f;
}

void OnyonSpot::getBoundingCylinder(Sys::Cylinder& out) {
  // With its centre 100 up and a length of 200, the cylinder reaches from the spot's origin to the
  // top of the light.
  out.mCentre = mWorldMatrix.getColumn(3) + Vector3f(0.0f, 100.0f, 0.0f);
  out.mAxis = Vector3f(0.0f, 1.0f, 0.0f);
  out.mLength = 200.0f;
  out.mRadius = 20.0f;
}

namespace {

constexpr const char* kSpotFile = "onyonSpot";

// An animation file of the archive bound to the model data; without the
// file the animation stays without frames.
template <class Animation>
Animation* spotAnimation(QKRArchive* archive, const char* name, Q3DModelData* data) {
  auto* animation = new Animation();
  void* file = animation != nullptr ? QKRFileLoader::findResource(name, archive) : nullptr;
  const std::int32_t bytes = file != nullptr ? archive->dataSize(file) : 0;
  if (bytes > 0) animation->attachResource(file, static_cast<std::uint32_t>(bytes), data);
  return animation;
}

}  // namespace

OnyonSpotData::~OnyonSpotData() {
  // The animations were bound to files of the archive, so they go before it is dismounted.
  delete mTexAnimation;
  for (Sys::MatTevRegAnimation*& colour : mColourAnims) {
    delete colour;
    colour = nullptr;
  }
  if (mArchive != nullptr) mArchive->dismount();
}

void OnyonSpotData::init() {
  // The order matters: the archive gives the model file, and the model data must exist before the
  // animations are bound to it. If an early step fails, the later members are left as they were.
  mArchive = QKRArchive::mount(kArchive, QKRArchive::kMountMem, nullptr, 1);
  if (mArchive == nullptr) {
    Sys::panic(kSpotFile, __LINE__, "T2Assert");
    return;
  }
  allocModelData(1);
  void* file = QKRFileLoader::findResource("onyonspot.bmd", mArchive);
  const std::int32_t bytes = file != nullptr ? mArchive->dataSize(file) : 0;
  Q3DModelData* model =
      bytes > 0 ? Q3DModelLoader::loadModel(file, static_cast<std::uint32_t>(bytes), 0x21020000) : nullptr;
  if (model == nullptr || mModelDataCount < 1) {
    Sys::panic(kSpotFile, __LINE__, "T2Assert");
    return;
  }
  mModelData[0] = model;
  // The scroll and the colours play on the spot model's materials.
  SysShape::Model::enableMaterialAnimStatic(model, 0);
  mTexAnimation = spotAnimation<Sys::MatTexAnimation>(mArchive, "onyonspot.btk", model);
  for (int i = 0; i < 3; ++i) mColourAnims[i] = spotAnimation<Sys::MatTevRegAnimation>(mArchive, kColourAnims[i], model);
}

ModelEffect* OnyonSpotData::make(ModelEffectCreateArg& arg) {
  // The id is what makes the cast below valid, so a foreign argument is turned away first.
  if (arg.getId() != OnyonSpotArg::kId) {
    Sys::panic(kSpotFile, __LINE__, "T2Assert");
    return nullptr;
  }
  auto& spotArg = static_cast<OnyonSpotArg&>(arg);
  auto* spot = new OnyonSpot();
  if (spot == nullptr) return nullptr;
  // Without model data a spot is still made, with no model. The nest can then go on setting its
  // matrix and state as usual.
  if (mModelDataCount > 0 && mModelData[0] != nullptr) {
    spot->mModel = new SysShape::Model(mModelData[0], 0, 2);
  }
  spot->mVisible[0] = 1;
  spot->mVisible[1] = 1;
  spot->mHidden = 0;
  // Only the place is set here. The nest replaces the matrix with a scaled one as soon as it sets
  // the spot's state.
  spot->mWorldMatrix.makeT(spotArg.mPosition);
  spot->mTexAnimator.start(mTexAnimation);
  const int colour = spotArg.mColour;
  // A colour outside 0 to 2 starts without an animation instead of reading past the table.
  spot->mColourAnimator.start(colour >= 0 && colour < 3 ? mColourAnims[colour] : nullptr);
  return spot;
}

}  // namespace efx

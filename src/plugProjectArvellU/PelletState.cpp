// The pellet's state machine: entering the world (Appear, ScaleAppear,
// Zukan), lying and being carried (Normal), buried (Bury, Up), waiting for a
// cut scene (GoalWait), the suction into a nest (Goal) and the way home
// (Return); the pellet's own machine hooks.
#include "Game/PelletState.h"

#include <cmath>

#include "Game/CollPart.h"
#include "Game/MoviePlayer.h"
#include "Game/Onyon.h"
#include "Game/Pellet.h"
#include "Game/VsGameSection.h"
#include "Game/WorkItem.h"
#include "Game/EnemyBase.h"
#include "Game/EnemyMgr.h"
#include "Game/PlayCommonData.h"
#include "sysVTU/CommonSaveData.h"
#include "Game/PlayData.h"
#include "Game/ItemHoney.h"
#include "Game/Radar.h"
#include "efx/efxTuff.h"
#include "efx/efxEnemyGeneral.h"
#include "Game/Route.h"
#include "Game/Pathfinder.h"
#include "Game/MapMgr.h"
#include "TSM/SceneMgr.h"
#include "TSSystem/SceneMgr.h"
#include "Game/TuffMgr.h"
#include <cstring>
#include "TSM/ObjBase.h"
#include "efx/efxBase.h"
#include "qstl/os/rng.h"
#include "sysCommonU/SysMath.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/System.h"

namespace Game {

namespace {

// Runs a pellet through its states, from growing into the world to being drawn into a nest or
// hopping home. The constructor gives each pellet a machine, doAI runs the current state, and
// changes of state go through transit, with a nest or destination handed over in a state argument.
// The goal state may first start a cut scene, then moves and shrinks the pellet towards the intake
// and reports the arrival to the nest. The return state waits for a path search and then follows
// its nodes. Working values live in the state objects, which are reused, so init has to set them
// afresh on entry.
constexpr float kTwoPi = 6.2831855f;

// With a draw from 0 to 32767 the result stays below 1: 16384 gives 0.5.
float draw01() { return static_cast<float>(qstl::rng::rand()) / 32768.0f; }

bool versusMode() { return gameSystem != nullptr && gameSystem->isVersusMode(); }

}  // namespace

// ---- The pellet's hooks ----

Pellet::Pellet() {
  mObjectTypeID = 1025;
  mCollisionBuffer.alloc(this, 8);
  // The states keep timers, nests and paths as members, so a machine shared between pellets would
  // mix up their progress.
  mFsm = new PelletFSM();
  if (mFsm != nullptr) mFsm->init(this);
}

// The pellet owns its machine, collision tree and sound object. Deleting a null pointer does
// nothing, so a pellet that never got one of them can go the same way.
Pellet::~Pellet() {
  delete mFsm;
  mFsm = nullptr;
  delete mCollTree;
  mCollTree = nullptr;
  // Its sound object leaves the section's list with it.
  delete static_cast<TSM::Creature*>(mSoundObj);
  mSoundObj = nullptr;
}

void Pellet::doAI() {
  if (mFsm != nullptr) mFsm->exec(this);
}


// ---- The machine ----

void PelletFSM::init(Pellet*) {
  // The table is sized before the states are registered. A new state needs its line below, as
  // transit refuses an id that has no index.
  create(PELSTATE_Count);
  registerState(new PelletNormalState());
  registerState(new PelletGoalState());
  registerState(new PelletBuryState());
  registerState(new PelletUpState());
  registerState(new PelletAppearState());
  registerState(new PelletScaleAppearState());
  registerState(new PelletZukanState());
  registerState(new PelletGoalWaitState());
  registerState(new PelletReturnState());
}

void PelletFSM::transit(Pellet* pellet, int id, StateArg* arg) {
  // An unregistered id is stopped before the base machine sees it, so if the panic returns, the
  // current state stays in force.
  if (getStateIndex(id) < 0) {
    Sys::panic(PelletMgr::kFile, __LINE__, "T2Assert");
    return;
  }
  StateMachine<Pellet>::transit(pellet, id, arg);
}

// ---- Lying, buried, in the picture book ----

void PelletBuryState::init(Pellet* pellet, StateArg*) { pellet->mStuckCounter = 0; }

void PelletUpState::init(Pellet* pellet, StateArg*) { pellet->mStuckCounter = 0; }

void PelletZukanState::init(Pellet* pellet, StateArg*) { pellet->mStuckCounter = 0; }

// The matrix is rebuilt from the position on each call, so a pellet moved from outside is shown
// where it now is.
void PelletZukanState::exec(Pellet* pellet) { pellet->mBaseTrMatrix.makeT(pellet->mPosition); }

// ---- Appearing ----

void PelletAppearState::init(Pellet* pellet, StateArg*) {
  pellet->mStuckCounter = 0;
  pellet->mScale = Vector3f(0.01f, 0.01f, 0.01f);
  mAmplitude = 1.0f;
  mTime = 0.0f;
  mPhase = 0.0f;
  mEffectDone = 0;
  // The wobble speed is one turn a second plus up to a tenth of a turn, so pellets that appear
  // together drift out of step.
  mPhaseSpeed = 0.62831855f * draw01() + 6.2831855f;
  // Growing takes 0.3 to 0.7 seconds, the wobble 1.8 to 2.6 and the delay before them up to 0.7.
  // With each draw at 0.5 they are 0.5, 2.2 and 0.35, and the pellet becomes Normal after about
  // 3.05 seconds.
  mGrowTime = 0.4f * draw01() + 0.3f;
  mWobbleTime = 0.8f * draw01() + 1.8f;
  mDelay = 0.7f * draw01();
}

// Gives the scale for this frame: 0 during the delay, a rise from 0 to 1, then a sine about 1 that
// dies away. Both appearing states use it; quick chooses a linear rise, a smaller wobble and no
// effect or sound. Time advances at the end, so the first call works with time 0.
float PelletAppearState::step(Pellet* pellet, bool quick) {
  const float dt = frameTime();
  float s = 0.0f;
  if (mTime < mDelay) {
    s = 0.0f;
  } else if (mTime < mDelay + mGrowTime) {
    const float f = (mTime - mDelay) / mGrowTime;
    // Squaring makes the slow version start gently: halfway through the growth it stands at 0.25,
    // the quick one at 0.5.
    s = quick ? f : f * f;
  } else {
    // The flag limits the effect and sound to the first frame after growing.
    if (!quick && mEffectDone == 0) {
      mEffectDone = 1;
      efx::TSimple1 dew(449);
      efx::Arg at(Vector3f(pellet->mBaseTrMatrix.mMatrix[0][3], pellet->mBaseTrMatrix.mMatrix[1][3],
                           pellet->mBaseTrMatrix.mMatrix[2][3]));
      dew.create(&at);
      recordItemEffect("TTsuyuGrowon");
      if (pellet->mSoundObj != nullptr) pellet->startSound(14400);
    }
    mPhase += mPhaseSpeed * dt;
    // Keeps the phase within one turn. A single subtraction is enough while a frame adds less than
    // a turn, which at the fastest speed, 3.1 turns a second, holds for frames shorter than about
    // 0.32 seconds.
    if (mPhase >= kTwoPi) mPhase -= kTwoPi;
    s = (quick ? 0.1f : 0.2f) * mAmplitude * sinByTable(mPhase) + 1.0f;
    const float m = (mTime - mDelay - mGrowTime) / mWobbleTime;
    // The swing fades slowly at first and faster towards the end: halfway through the wobble m is
    // 0.5 and the amplitude 0.75, at the end 0. The new value is used from the next frame.
    mAmplitude = 1.0f - m * m;
    if (mTime >= mDelay + mGrowTime + mWobbleTime) {
      // Ends on exactly 1 instead of wherever the sine happens to be. The exec that called step
      // still writes this value to mScale after the transit.
      s = 1.0f;
      transit(pellet, PELSTATE_Normal, nullptr);
    }
  }
  mTime += dt;
  return s;
}

void PelletAppearState::exec(Pellet* pellet) {
  const float s = step(pellet, false);
  // A scale of 0 would give a matrix without an inverse, so during the delay the pellet is kept at
  // a hundredth of its size.
  const float scale = s == 0.0f ? 0.01f : s;
  pellet->mScale = Vector3f(scale, scale, scale);
}

void PelletScaleAppearState::init(Pellet* pellet, StateArg*) {
  pellet->mStuckCounter = 0;
  pellet->mScale = Vector3f(0.01f, 0.01f, 0.01f);
  mAmplitude = 1.0f;
  mTime = 0.0f;
  mPhase = 0.0f;
  mEffectDone = 0;
  // Three to 3.1 turns a second, with no delay, 0.1 to 0.15 seconds of growth and 0.6 to 0.8 of
  // wobble: the whole appearance lasts between 0.7 and 0.95 seconds.
  mPhaseSpeed = 0.62831855f * draw01() + 18.849556f;
  mGrowTime = 0.05f * draw01() + 0.1f;
  mWobbleTime = 0.2f * draw01() + 0.6f;
  mDelay = 0.0f;
  // Pushing is off while the pellet pops up. It is given back in cleanup and not at the end of
  // step, so leaving the state early restores it too.
  pellet->setPushable(false);
}

void PelletScaleAppearState::exec(Pellet* pellet) {
  const float s = step(pellet, true);
  const float scale = s == 0.0f ? 0.01f : s;
  pellet->mScale = Vector3f(scale, scale, scale);
}

void PelletScaleAppearState::cleanup(Pellet* pellet) { pellet->setPushable(true); }

// ---- Into the nest ----

void PelletGoalWaitState::init(Pellet* pellet, StateArg* arg) {
  // The nest reaches this state only through the argument, so a transit here has to bring a
  // PelletGoalStateArg.
  if (arg == nullptr) {
    Sys::panic(PelletMgr::kFile, __LINE__, "T2Assert");
    return;
  }
  mNest = static_cast<PelletGoalStateArg*>(arg)->mNest;
  (void)pellet;
}

void PelletGoalWaitState::exec(Pellet* pellet) {
  // Nothing to wait for without a movie player.
  if (moviePlayer != nullptr && moviePlayer->isPlaying()) return;
  // Only the nest pointer was kept from init, so a new argument is built for the goal state, which
  // reads the nest the same way.
  PelletGoalStateArg arg(mNest);
  transit(pellet, PELSTATE_Goal, &arg);
}

namespace {

bool storyMode() { return gameSystem != nullptr && gameSystem->isMode(kModeStory); }
bool challengeMode() { return gameSystem != nullptr && gameSystem->isChallengeMode(); }

// The section hears of a collection scene's start and end, as of its own
// scenes: its end closes the appraisal and lets the subject go.
class SectionMovieHook : public MovieCallback {
 public:
  explicit SectionMovieHook(bool done) : mDone(done) {}
  void invoke(MovieConfig* config, std::uint32_t extra, std::uint32_t value) override {
    BaseGameSection* section = gameSystem != nullptr ? gameSystem->mSection : nullptr;
    if (section == nullptr) return;
    if (mDone) {
      section->onMovieDone(config, extra, value);
    } else {
      section->onMovieStart(config, extra, value);
    }
  }

 private:
  bool mDone;
};

// The player calls these after playSuckScene has returned, so they have to outlive it; static
// objects do, and they serve all pellets because they hold nothing but the flag.
SectionMovieHook sSceneStarted(false);
SectionMovieHook sSceneDone(true);

// The scene asked of the movie player at the nest, facing its way; a
// carcass's body, else the pellet, plays in it.
bool playSuckScene(Pellet* pellet, Onyon* nest, const char* scene, const char* configName,
                   std::uint32_t variant = 0) {
  if (moviePlayer == nullptr) return false;
  MoviePlayArg arg;
  arg.mLoadDoneCallback = &sSceneStarted;
  arg.mDoneCallback = &sSceneDone;
  arg.mFolder = scene;
  arg.mDemoName = configName;
  arg.mCallbackParam = variant;
  arg.mPosition = nest->getPosition();
  arg.mAngle = nest->getFaceDir();
  // A result of 1 counts as refused: the section's subject stays as it was and the caller goes on
  // without a scene.
  if (moviePlayer->play(arg) == 1) return false;
  // Besides naming the scene's subject, this makes a treasure's entryShape leave out its separate
  // draw buffer.
  if (gameSystem != nullptr && gameSystem->mSection != nullptr) gameSystem->mSection->mAppraisalCreature = pellet;
  return true;
}

// The display flags of an equipment item's scene: the first eight items
// show one more.
std::uint32_t equipmentVariant(Pellet* pellet) {
  PelletConfig* config = pellet->getConfig();
  // Config index 3 gives 0xC001100B, index 8 gives 0xC001100A, and so does a pellet without a
  // config.
  return 0xC001100Au + (config != nullptr && config->mIndex < 8 ? 1u : 0u);
}

// The spray a completed juice makes, for its scene at the ship: a red
// spray for the red fruit, a black one for the purple, one of the scene's
// actors.
void birthSprayForScene(Onyon* ship, int colour) {
  if (ItemHoney::mgr == nullptr) return;
  ItemHoney::Item* spray = ItemHoney::mgr->birth();
  if (spray == nullptr) return;
  // Fruit colours 0 and 1 become spray kinds 1 and 2.
  ItemHoney::InitArg arg(colour + 1, true);
  spray->init(&arg);
  spray->setPosition(ship->getPosition(), false);
  spray->movie_begin(true);
}

}  // namespace

// True means that a scene has started and the caller must put nest and pellet into cut-scene mode.
// Delivery flags and the juice count are changed along the way and stay changed when the result is
// false.
bool PelletGoalState::startSuckDemo(Pellet* pellet) {
  const bool first = storyMode() && playData != nullptr && playData->firstCarry(pellet);
  PelletConfig* config = pellet->getConfig();
  const char* name = config != nullptr && config->mParms.mName.mData != nullptr ? config->mParms.mName.mData : "";
  PlayCommonData* common = sys != nullptr ? sys->getCommonSaveData() : nullptr;
  if (std::strcmp(name, "key") == 0) {
    if (!challengeMode() && common != nullptr) common->setKeyDelivered();
  } else if (challengeMode()) {
    // In challenge mode everything but the key leaves here, before any demo flag or juice count is
    // touched.
    return false;
  }
  if (std::strcmp(name, "tobbo") == 0) {
    if (common != nullptr) common->setTobboDelivered();
    if (playData != nullptr) playData->setDemoFlag(4);
  }
  const int kind = pellet->getKind();
  // Fruit passes every time because its juice must be counted even when no scene follows, and
  // number pellets because a demo flag limits their scene further down. Other kinds go on only at
  // their first carry in the story.
  if (kind != PelletList::kFruit && kind != PelletList::kNumber && !first) return false;
  // A scene shown once a save: its demo flag is set as it starts.
  auto once = [&](int flag, const char* scene) {
    // Without play data there is no record of what has been shown, so the scene is left out.
    if (playData == nullptr || playData->isDemoFlag(flag)) return false;
    if (!playSuckScene(pellet, mNest, scene, nullptr)) return false;
    // Set only once the player has accepted the scene; a refused one gets another chance with a
    // later pellet.
    playData->setDemoFlag(flag);
    return true;
  };
  if (mNest->isPod()) {
    if (kind == PelletList::kOtakara) return playSuckScene(pellet, mNest, "s22_cv_suck_treasure", name);
    if (kind == PelletList::kItem) {
      return playSuckScene(pellet, mNest, "s22_cv_suck_equipment", name, equipmentVariant(pellet));
    }
    if (kind == PelletList::kCarcass && pellet->mVsKind != 1) return once(40, "x08_cv_suck_carcass");
    return false;
  }
  if (mNest->isOnyon()) return kind == PelletList::kNumber && once(49, "x18_exp_pellet");
  // The ship's scenes need the section's view of the ship.
  if (!mNest->isShip() || gameSystem == nullptr || gameSystem->mSection == nullptr ||
      !gameSystem->mSection->hasShipView()) {
    return false;
  }
  if (kind == PelletList::kFruit) {
    const int colour = pellet->mColour;
    if ((colour != 0 && colour != 1) || playData == nullptr) return false;
    // One juice of the fruit's colour; every "dopecount" make a spray.
    const bool spray = playData->incDopeBerries(colour);
    // Colour 0 uses flags 27 and 29, colour 1 flags 28 and 30. The first-juice scene comes first:
    // until its flag is set, a completed spray does not get its own scene.
    if (!playData->isDemoFlag(27 + colour)) {
      return once(27 + colour, colour == 0 ? "s11_dope_first_r" : "s11_dope_first_b");
    }
    if (!spray || !once(29 + colour, colour == 0 ? "s11_dopebin_first_r" : "s11_dopebin_first_b")) return false;
    birthSprayForScene(mNest, colour);
    return true;
  }
  if (kind == PelletList::kOtakara) return playSuckScene(pellet, mNest, "s10_suck_treasure", name);
  if (kind == PelletList::kItem) {
    return playSuckScene(pellet, mNest, "s17_suck_equipment", name, equipmentVariant(pellet));
  }
  return playSuckScene(pellet, mNest, "suck_ufo", nullptr);
}

void PelletGoalState::init(Pellet* pellet, StateArg* arg) {
  pellet->mStuckCounter = 0;
  Creature* nest = arg != nullptr ? static_cast<PelletGoalStateArg*>(arg)->mNest : nullptr;
  // Only these two type ids are cast to Onyon; a static cast of some other creature would be
  // undefined. Anything else leaves mNest null, which exec tests before doing any work.
  mNest = nest != nullptr && (nest->mObjectTypeID == 1026 || nest->mObjectTypeID == 1027) ? static_cast<Onyon*>(nest)
                                                                                          : nullptr;
  if (mNest == nullptr) {
    Sys::panic(PelletMgr::kFile, __LINE__, "T2Assert");
    return;
  }
  // An equipment item brought home in the story gives the first captain
  // its equipment.
  if (storyMode() && pellet->getKind() == PelletList::kItem && playData != nullptr) {
    const int index = pellet->getConfig() != nullptr ? pellet->getConfig()->mIndex : -1;
    if (index >= 0 && index <= 11) playData->setNaviItem(0, index);
  }
  // The pellet stops counting as alive as soon as the suction starts, while its kill waits for
  // arrived().
  pellet->setAlive(false);
  mCutScene = 0;
  if (storyMode() || challengeMode()) {
    if (startSuckDemo(pellet)) {
      mNest->movie_begin(false);
      pellet->movie_begin(false);
      // Remembered for the whole state: it delays the suction effect, keeps the cut-scene mode of
      // other creatures from being ended below and decides in arrived() whether the pellet is
      // killed.
      mCutScene = 1;
    }
  }
  if (versusMode()) {
    const int character = pellet->mVsKind;
    if (character == Pellet::kVsYellowMarble || character == Pellet::kVsBlueMarble ||
        character == Pellet::kVsRedMarble) {
      if (character == Pellet::kVsYellowMarble && !mNest->isOnyon()) {
        Sys::panic(PelletMgr::kFile, __LINE__, "not onyon %d\n", mNest->mObjectTypeID);
        return;
      }
      mNest->movie_begin(false);
      pellet->movie_begin(false);
      // A yellow marble gives the number opposite the nest's kind: nest 0 gives team 1 and nest 1
      // gives team 0, which is why it needs an onyon. A blue marble gives 0 and a red one 1
      // whatever the nest.
      const int team = character == Pellet::kVsYellowMarble ? 1 - mNest->getKind()
                                                            : (character == Pellet::kVsBlueMarble ? 0 : 1);
      GameMessageVsRedOrSuckStart message(team, character == Pellet::kVsYellowMarble);
      // gameSystem needs no test here, as versusMode() is false without one.
      if (gameSystem->mSection != nullptr) gameSystem->mSection->sendMessage(&message);
    }
  }
  mStart = pellet->mPosition;
  // Used later to turn a speed into a fraction of the way.
  mDistance = length(mNest->getIntakePos() - pellet->mPosition);
  mProgress = 0.0f;
  mWaitTimer = kWaitTime;
  mSuckSpeed = 0.0f;
  mRestartMeasure = 0;
  mEffectStarted = 0;
  pellet->setVelocity(Vector3f(pellet->getVelocity().x, 0.0f, pellet->getVelocity().z));
  mBaseScale = pellet->mView != nullptr ? pellet->mView->viewGetBaseScale() : 1.0f;
  if (mCutScene == 0 && (mNest->isOnyon() || mNest->isShip())) {
    mNest->startSuckEffect();
    mEffectStarted = 1;
  }
  // Without a scene of its own every tuff and enemy leaves cut-scene mode.
  if (mCutScene == 0) {
    if (tuffMgr != nullptr) {
      for (int i = 0; i < tuffMgr->mMax; ++i) {
        if (tuffMgr->isLive(i)) tuffMgr->mArray[i].movie_end(false);
      }
    }
    for (CNode* n = generalEnemyMgr != nullptr ? generalEnemyMgr->mMgrNodes.getChild() : nullptr; n != nullptr;
         n = n->getNext()) {
      EnemyMgrBase* mgr = static_cast<EnemyMgrNode*>(n)->mMgr;
      if (mgr == nullptr || mgr->mNumObjects == 0) continue;
      Iterator<EnemyBase> it(mgr);
      for (it.first(); !it.isDone(); it.next()) (*it)->movie_end(false);
    }
  }
  pellet->onSuckStart();
  mArrivalPending = 1;
  // If the intake is not waiting, the nest is told at once; otherwise the flag stays set and exec
  // tells it later. Clearing the flag first keeps the message to one per suction.
  if (!mNest->isIntakeWaiting()) {
    mArrivalPending = 0;
    InteractSuckArrive arrive(pellet);
    mNest->stimulate(arrive);
  }
}

void PelletGoalState::exec(Pellet* pellet) {
  if (mNest == nullptr) return;
  const float dt = frameTime();
  // The cast of a null view gives null as well, so a pellet without a view reaches the second
  // branch, and a view that is not an enemy keeps its speed. At 30 frames a second, 60 * dt
  // advances the pellet's own animation by 2 frames.
  if (auto* enemy = dynamic_cast<EnemyBase*>(pellet->mView)) {
    enemy->setMotionFrameRate(90.0f);
  } else if (pellet->mView == nullptr) {
    pellet->mAnimSpeed = 60.0f * dt;
  }
  // With a scene, the nest's suction starts at the scene's stage 5.
  if (mCutScene != 0 && mEffectStarted == 0 && moviePlayer != nullptr && moviePlayer->mState == MoviePlayer::kPlaying &&
      (mNest->isOnyon() || mNest->isShip())) {
    mNest->startSuckEffect();
    mEffectStarted = 1;
  }
  // The pellet or the intake may have moved during the wait, so start, distance and progress are
  // taken anew on the first frame after it.
  if (mRestartMeasure != 0) {
    mStart = pellet->mPosition;
    mProgress = 0.0f;
    mDistance = length(mNest->getIntakePos() - pellet->mPosition);
    mSuckSpeed = 0.0f;
    mRestartMeasure = 0;
  }
  if (mArrivalPending != 0) {
    // Returning here leaves mWaitTimer untouched, so the wait starts to run down only after the
    // nest has been told.
    if (mNest->isIntakeWaiting()) return;
    mArrivalPending = 0;
    InteractSuckArrive arrive(pellet);
    mNest->stimulate(arrive);
  }
  // Both must hold before the pellet moves: the timer has run out and the intake is ready. Until
  // then it is held still and marked for a new measurement.
  if (mWaitTimer > 0.0f || !mNest->isIntakeReady()) {
    pellet->setVelocity(Vector3f(0.0f, 0.0f, 0.0f));
    mWaitTimer -= dt;
    mRestartMeasure = 1;
    return;
  }
  // The target is read anew each frame, so the path bends after an intake that moves while the
  // start stays fixed.
  const Vector3f target = mNest->getIntakePos();
  pellet->mPosition = mStart + (target - mStart) * mProgress;
  // The rigid body has its own copy of the position and must be moved along with the pellet, or
  // the two would disagree; the matrix is refreshed last from the new place.
  pellet->mRigid.mStates[0].mPosition = pellet->mPosition;
  pellet->updateTrMatrix();
  const float rest = 1.0f - mProgress;
  // Shrinks in step with the way left, with eight ripples of 0.03 on top. For a base scale of 1,
  // half the way gives four whole turns and a scale of 0.5; with 0.53125 left, the sine is at 4.25
  // turns and the scale 0.56125.
  const float scale = mBaseScale * rest + 0.03f * sinByTable(rest * kTwoPi * 8.0f);
  pellet->mScale = Vector3f(scale, scale, scale);
  // At speed 300 over a distance of 100, a thirtieth of a second adds 0.1. A pellet that already
  // sits at the intake has distance 0 and counts as arrived at once, which also avoids the
  // division.
  mProgress += mDistance > 0.0f ? dt * mSuckSpeed / mDistance : 1.0f;
  // Raised after the step, so the first moving frame runs at speed 0 and the pull builds up from
  // rest.
  mSuckSpeed += kSuckAcceleration * dt;
  if (mProgress >= 1.0f) arrived(pellet);
}

namespace {

// The last treasure or item of the place is in: the sound scene hears of
// it (a challenge floor's drones go quiet and, for anything but the key,
// the twin fanfare plays; the story's scene starts its event counter, or
// in a cave silences the drones). A world without the sound layer
// skips it.
void tellSoundOfLastTreasure(Pellet* pellet) {
  if (gameSystem == nullptr || gameSystem->isVersusMode()) return;
  const int kind = pellet->getKind();
  if (kind != PelletList::kOtakara && kind != PelletList::kItem) return;
  // arrived() asks before it kills the pellet, so a count of 1 is accepted as well as 0.
  if (Radar::Mgr::getTreasureCount() > 1) return;
  TSSystem::SceneMgr* scenes = TSSystem::SceneMgr::sInstance;
  auto* scene = scenes != nullptr ? static_cast<TSM::SceneBase*>(scenes->getCurrentScene()) : nullptr;
  if (scene == nullptr || !scene->isGameScene()) return;
  // The isGameScene test above is what permits this cast. The cave and ground scenes below are
  // found by dynamic casts, which give null for another scene.
  auto* game = static_cast<TSM::Scene_Game*>(scene);
  if (gameSystem->isChallengeMode()) {
    if (auto* cave = dynamic_cast<TSM::Scene_Cave*>(game)) cave->clearEventSeFlags();
    PelletConfig* config = pellet->getConfig();
    if (config == nullptr || !config->isNamed("key")) game->startTwinSe();
  } else if (gameSystem->isMode(kModeStory)) {
    if (auto* cave = dynamic_cast<TSM::Scene_Cave*>(game)) {
      cave->clearEventSeFlags();
    } else if (auto* ground = dynamic_cast<TSM::Scene_Ground*>(game)) {
      ground->startEventCounter();
    }
  }
}

}  // namespace

void PelletGoalState::arrived(Pellet* pellet) {
  // Whatever still sticks to it lets go.
  for (Creature* sticker = pellet->mStickerHead; sticker != nullptr;) {
    // The next sticker is read first, because the reaction may take this one off the list.
    Creature* next = sticker->mNextStick;
    InteractSuckFinish finish(pellet);
    sticker->stimulate(finish);
    sticker = next;
  }
  InteractSuckDone done(pellet);
  // The nest answers through this object: mReturned is read after the call, so the message has to
  // come before anything that ends the pellet.
  mNest->stimulate(done);
  tellSoundOfLastTreasure(pellet);
  // A versus marble back out of its own nest lives on.
  if (done.mReturned != 0) return;
  if (mCutScene == 0) {
    if (PelletConfig* config = pellet->getConfig(); config != nullptr && config->isNamed("vesk")) {
      if (pellet->mSoundObj != nullptr) pellet->startSound(14342);
    }
    // The pellet is still used after this, for its shadow, scale and state, so kill must not free
    // the object.
    pellet->kill(nullptr);
  } else {
    // In a scene carcasses and number pellets go; treasures and items stay
    // for it, slowly animated; fruit is left.
    const int kind = pellet->getKind();
    if (kind == PelletList::kCarcass || kind == PelletList::kNumber) {
      pellet->kill(nullptr);
    } else if (kind == PelletList::kOtakara || kind == PelletList::kItem) {
      pellet->mAnimSpeed = 30.0f * frameTime();
    }
  }
  pellet->disableShadow();
  // The suction left the pellet tiny; a treasure kept for its scene has to be seen at full size
  // again.
  pellet->mScale = Vector3f(1.0f, 1.0f, 1.0f);
  transit(pellet, PELSTATE_Normal, nullptr);
}

// ---- Home along the route ----

PelletReturnState::PelletReturnState() : PelletState(PELSTATE_Return, "RETURN") {
  // The mode is looked at once, when the pellet's machine is built. Both lights are made together,
  // so the later tests on mLight stand for the pair.
  if (gameSystem != nullptr && gameSystem->isVersusMode()) {
    mLight = new (4) efx::TVeskLight();
    mLightAct = new (4) efx::TVeskLightAct();
  }
}

void PelletReturnState::init(Pellet* pellet, StateArg* arg) {
  mHopTime = 0.0f;
  mVerticalScale = 1.0f;
  mPhase = 0;
  mLanded = 0;
  mLifted = 0;
  mPath = nullptr;
  mNode = nullptr;
  auto* going = static_cast<PelletReturnStateArg*>(arg);
  // The comma stores the destination before startPath reads it, and the null tests in front guard
  // the copy. A missing argument, a missing destination and a failed path request all end in
  // Normal.
  const bool started = going != nullptr && going->mDestination != nullptr &&
                       (mDestination = *going->mDestination, startPath(pellet));
  if (!started) {
    transit(pellet, PELSTATE_Normal, nullptr);
    return;
  }
  if (mLight != nullptr) {
    mLight->setMatrix(&pellet->mBaseTrMatrix);
    mLightAct->setMatrix(&pellet->mBaseTrMatrix);
    efx::Arg here(pellet->getPosition());
    mLight->create(&here);
    mLightAct->create(&here);
  }
  pellet->endCapture();
  // Once on its way the pellet is held by nobody: capture, its own sticking and whatever sticks to
  // it are ended, after the path request has succeeded.
  pellet->endStick();
  pellet->releaseAllStickers();
}

bool PelletReturnState::startPath(Pellet* pellet) {
  RouteMgr* route = mapMgr != nullptr ? mapMgr->mRouteMgr : nullptr;
  if (route == nullptr || pathfinder == nullptr) return false;
  WPEdgeSearchArg edge(pellet->getPosition());
  // A failed search is repeated once before the journey is given up.
  if (!route->getNearestEdge(edge) && !route->getNearestEdge(edge)) return false;
  WayPoint* start = edge.mWayPointA;
  // The search starts at the edge's first end; if that is missing or closed, at its other end.
  if (start == nullptr || start->isFlag(WayPoint::kClosed)) start = edge.mWayPointB;
  WPSearchArg nearest(mDestination, nullptr, false, 10.0f);
  WayPoint* goal = route->getNearestWayPoint(nearest);
  if (start == nullptr || goal == nullptr) return false;
  mPathHandle = pathfinder->start(PathfindRequest(start->mIndex, goal->mIndex, 0));
  // Handle 0 means that no request is running; exec and releasePath both rely on this.
  return mPathHandle != 0;
}

// May be called with nothing to release. The path pointers are cleared along with the handle, so
// no node is followed after its request is gone.
void PelletReturnState::releasePath() {
  if (mPathHandle != 0 && pathfinder != nullptr) pathfinder->release(mPathHandle);
  mPathHandle = 0;
  mPath = nullptr;
  mNode = nullptr;
}

void PelletReturnState::exec(Pellet* pellet) {
  RouteMgr* route = mapMgr != nullptr ? mapMgr->mRouteMgr : nullptr;
  if (mPhase == 0) {
    const std::uint8_t state =
        pathfinder != nullptr && mPathHandle != 0 ? pathfinder->check(mPathHandle)
                                                  : static_cast<std::uint8_t>(PathfindContext::kNoPath);
    if (state == PathfindContext::kSearching) return;
    if (state != PathfindContext::kFound || route == nullptr) {
      transit(pellet, PELSTATE_Normal, nullptr);
      return;
    }
    pathfinder->makepath(mPathHandle, &mPath);
    mNode = mPath;
    // No return follows, so the first hop starts in the frame in which the path is found.
    mPhase = 1;
  }
  WayPoint* at = mNode != nullptr && route != nullptr ? route->getWayPoint(mNode->mWpIndex) : nullptr;
  if (at != nullptr) {
    Vector3f to = at->mPosition - pellet->getPosition();
    // Only the level distance counts, because the hop lifts the pellet and would otherwise delay
    // reaching the point.
    to.y = 0.0f;
    if (length(to) < kReach) {
      mNode = mNode->mNext;
      at = mNode != nullptr ? route->getWayPoint(mNode->mWpIndex) : nullptr;
    }
  }
  // Covers both the end of the path and a node without a way point; the journey is over either
  // way.
  if (at == nullptr) {
    transit(pellet, PELSTATE_Normal, nullptr);
    return;
  }
  hop(pellet, at->mPosition);
}

// One hop lasts a second: it crouches until 0.1, is in the air until 0.9 and lands in the last
// tenth. The forward speed is steered the same way in all three parts.
void PelletReturnState::hop(Pellet* pellet, const Vector3f& target) {
  const float h = mHopTime;
  float lift = 0.0f;
  if (h < 0.1f) {
    mVerticalScale = 1.0f - 0.3f * ease(h / 0.1f);
  } else if (h < 0.9f) {
    // The first frame in the air makes the sound and flicks off the creatures that stuck to the
    // pellet; the flag keeps this to once per hop.
    if (mLifted == 0) {
      mLifted = 1;
      pellet->startSound(kHopSound);
      for (Creature* sticker = pellet->mStickerHead; sticker != nullptr;) {
        Creature* next = sticker->mNextStick;
        InteractFlick flick(pellet, 100.0f, 0.0f, -1000.0f);
        sticker->stimulate(flick);
        sticker = next;
      }
    }
    // Half a sine wave carries the lift. At h = 0.55 the angle is a quarter turn, so the pellet is
    // at its full hop height and stretched to 1.2.
    const float s = sinByTable(0.5f * kTwoPi * (h - 0.1f) / 0.9f);
    lift = kHopHeight * s;
    mVerticalScale = 0.5f * s + 0.7f;
  } else {
    if (mLanded == 0) {
      mLanded = 1;
      if (!pellet->inWater()) {
        pellet->startSound(kLandSound);
        efx::TEnemyDownSmoke smoke(0.5f);
        // The pellet's position is half its height above its foot, so the smoke is lowered by that
        // much to start at the floor.
        efx::Arg arg(pellet->getPosition() - Vector3f(0.0f, pellet->getConfigHeight() * 0.5f, 0.0f));
        smoke.create(&arg);
      }
    }
    mVerticalScale = 0.3f * ease((h - 0.9f) / 0.1f) + 0.7f;
  }
  mHopTime += frameTime();
  if (mHopTime > 1.0f) {
    // Clears both flags with the timer, so the next hop has its own sounds, flick and smoke.
    mHopTime = 0.0f;
    mLifted = 0;
    mLanded = 0;
  }
  // Toward the target at 200, a fifth of the way each frame; standing on
  // the floor, lifted by the hop.
  Vector3f to = target - pellet->getPosition();
  to.y = 0.0f;
  const float d = length(to);
  // Standing exactly over the target gives no direction; the test avoids a division by zero and
  // asks for no speed.
  const Vector3f want = d > 0.0f ? to * (kHopSpeed / d) : Vector3f(0.0f, 0.0f, 0.0f);
  Vector3f v = pellet->getVelocity();
  // Closes a fifth of the gap per call: from rest towards 200 the speed goes 40, 72, 97.6. The
  // share does not depend on the frame time.
  v.x += 0.2f * (want.x - v.x);
  v.z += 0.2f * (want.z - v.z);
  v.y *= 0.8f;
  pellet->setVelocity(v);
  Vector3f at = pellet->getPosition();
  const float floor = mapMgr != nullptr ? mapMgr->getHeight(at) : at.y - pellet->getConfigHeight() * 0.5f;
  at.y = floor + pellet->getConfigHeight() * 0.5f + lift;
  pellet->mPosition = at;
  // The rigid body gets the same position, since the height was set directly and not through the
  // velocity.
  pellet->mRigid.mStates[0].mPosition = at;
  pellet->mScale = Vector3f(1.0f, mVerticalScale, 1.0f);
}

// Undoes what the journey changed: the lights fade, the squashed scale returns to 1 and the path
// request is given back to the pathfinder.
void PelletReturnState::cleanup(Pellet* pellet) {
  if (mLight != nullptr) {
    mLight->fade();
    mLightAct->fade();
  }
  pellet->mScale = Vector3f(1.0f, 1.0f, 1.0f);
  releasePath();
}

}  // namespace Game

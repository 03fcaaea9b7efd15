// The title scene's Vodizo and Ruzoze.
#include "bos/bosT2TitleCreature.h"

#include "Quarto/Q3D/Q3DModelData.h"
#include "Quarto/Q3D/Q3DShape.h"
#include "bos/TTitleMgr.h"
#include "qstl/os/rng.h"
#include "sysCommonU/SysMath.h"
#include "sysVTU/Controller.h"
#include "sysVTU/System.h"

namespace bos::title {
namespace {

float random01() { return static_cast<float>(qstl::rng::rand()) / 32767.0f; }

float length(float x, float y) { return sqrtfSafe(x * x + y * y); }

// A vector of length zero is left as it is instead of being divided by zero.
void normalise(float* x, float* y) {
  const float d = length(*x, *y);
  if (d > 0.0f) *x /= d, *y /= d;
}

// The C stick's x, y and magnitude, or zeros without a controller.
void cStick(const Controller* pad, float* x, float* y, float* magnitude) {
  *x = pad != nullptr ? pad->mSubStick.mX : 0.0f;
  *y = pad != nullptr ? pad->mSubStick.mY : 0.0f;
  *magnitude = length(*x, *y);
}

// A new heading toward the destination spread by ± `spread` degrees.
void newHeading(const float pos[2], const float dest[2], float spread, float goal[2]) {
  // The random factor runs from -1 to 1. With a spread of 30 degrees, a destination along +X and a
  // random value of 0.75, the goal lies at +15 degrees.
  const float theta = atan2ByTable(dest[1] - pos[1], dest[0] - pos[0]) + (2.0f * random01() - 1.0f) * spread * kPi / 180.0f;
  goal[0] = cosByTable(theta);
  goal[1] = sinByTable(theta);
}

// A turn by t: the direction rotated by the small step and normalised.
void turnBy(float dir[2], float t) {
  // Positive t lowers the heading angle: (1, 0) with t = 0.05 becomes (1, -0.05), about 2.9
  // degrees. Without normalising, the direction would grow with every turn and the creature would
  // speed up.
  const float x = dir[0] + t * dir[1];
  const float y = dir[1] - t * dir[0];
  dir[0] = x, dir[1] = y;
  normalise(&dir[0], &dir[1]);
}

// The stage rules every creature follows: leaving ends outside the box,
// entering ends inside it, otherwise the creature stays inside.
template <typename Unit>
void stageRules(Unit& unit, int leaveState, int enterState, int insideState) {
  // Works for both creatures through the state numbers passed in; 0 stands for off stage in each.
  // Entering and leaving units are not clamped, because they have to cross the edge.
  TTitleMgr* scene = unit.mScene;
  if (scene == nullptr) return;
  const float r = unit.mVisibilityRadius;
  if (unit.mState == leaveState) {
    if (scene->isWhollyOutside(unit.mPosition[0], unit.mPosition[1], r)) unit.setState(0);
  } else if (unit.mState == enterState) {
    if (scene->isWhollyInside(unit.mPosition[0], unit.mPosition[1], r)) unit.setState(insideState);
  } else if (unit.mState != 0) {
    scene->clampInside(&unit.mPosition[0], &unit.mPosition[1], r);
  }
}

void toOrigin(float pos[2], float dir[2]) {
  // The direction is the negated position, so the unit has to stand away from the origin;
  // callCreature places it at distance tp11.
  dir[0] = -pos[0], dir[1] = -pos[1];
  normalise(&dir[0], &dir[1]);
}

}  // namespace

// Works like the scene's parameter macro: the member name supplies the id, then come label,
// default, minimum and maximum.
#define CP(id, label, value, min, max) id(this, makeFourCharId(#id), label, value, min, max)

namespace Vodizo {

// initUnit copies b000 to b003 into the unit, so later changes to those need another initUnit. The
// ch values are read through mParms as the unit runs and take effect at once.
Parms::Parms()
    : Parameters("VodizoParms"),
      CP(b000, "スケール", 2.0f, 0.0f, 10.0f),
      CP(b001, "カリング半径", 100.0f, 0.0f, 500.0f),
      CP(b002, "コリジョン半径", 150.0f, 0.0f, 500.0f),
      CP(b003, "タフレット反応半径", 300.0f, 0.0f, 500.0f),
      CP(ch20, "当たりOffset", 80.0f, 0.0f, 500.0f),
      CP(ch21, "当たり半径", 100.0f, 0.0f, 500.0f),
      CP(ch00, "歩行ランダム角度", 30.0f, 0.0f, 90.0f),
      CP(ch01, "歩行速度", 8.0f, 0.0f, 100.0f),
      CP(ch23, "旋回性能", 0.05f, 0.0f, 1.0f),
      CP(ch10, "待ち時間最小(秒)", 0.3f, 0.0f, 10.0f),
      CP(ch11, "待ち時間最大(秒)", 1.0f, 0.0f, 10.0f),
      CP(ch12, "移動時間最小(秒)", 0.5f, 0.0f, 10.0f),
      CP(ch13, "移動時間最大(秒)", 1.5f, 0.0f, 10.0f),
      CP(ch22, "コントローラ状態時間(秒)", 5.0f, 0.0f, 60.0f) {}

void TMgr::loadResource(QKRArchive* archive) {
  Parameters* parms[] = {&mParms};
  readParmFile(archive, "param/param_vodizo.txt", parms, 1);
  mModelData = loadModelData(archive, "vodizo/swallow_model.bmd", 0x100000, "src/plugProjectBostrinU/bosT2TitleVodizo");
  const char* files[4] = {"vodizo/move1.bck", "vodizo/waitact1.bck", "vodizo/attack.bck", "vodizo/waitact2.bck"};
  // The order of the files matters: startAnim picks them by index, 0 for walking, 1 for resting
  // and turning, 2 for the bite and 3 for the miss. The model data has to be loaded first, as each
  // entry receives it.
  for (int i = 0; i < 4; ++i) mEntries[i].loadEntry(archive, files[i], mModelData);
  // Walking repeats frames 5 to 34 and resting 8 to 19. The bite gets no loop here, since kBite
  // waits for its animation to finish.
  mEntries[0].mLoop = 1, mEntries[0].mLoopStart = 5.0f, mEntries[0].mLoopEnd = 34.0f;
  mEntries[1].mLoop = 1, mEntries[1].mLoopStart = 8.0f, mEntries[1].mLoopEnd = 19.0f;
}

// Connects the unit with scene, parameters and model and parks it. It follows loadResource, whose
// model data and parameters it uses. The model is made once and kept on later calls.
void TMgr::initUnit(TTitleMgr* scene) {
  mUnit.mScene = scene;
  mUnit.mParms = &mParms;
  if (mUnit.mModel == nullptr) mUnit.mModel = newModel(mModelData);
  mUnit.mPlayer.bind(&mFolder, mUnit.mModel);
  mUnit.mPosition[0] = scene->parkX(), mUnit.mPosition[1] = scene->parkY();
  mUnit.mSpeed = mParms.ch01();
  mUnit.mScale = mParms.b000();
  mUnit.mVisibilityRadius = mParms.b001();
  mUnit.mCollisionRadius = mParms.b002();
  mUnit.mReactionRadius = mParms.b003();
}

void TUnit::appear(float x, float y) {
  mPosition[0] = x, mPosition[1] = y;
  mDestination[0] = mDestination[1] = 0.0f;
  // With no current animation, the next update starts the wanted one at once instead of waiting
  // for an old one to end.
  mAnimState = kNone;
  mPending = false;
  setState(kEnter);
}

void TUnit::leave() {
  if (mState != kHidden) setState(kLeave);
}

// Entering the current state again is ignored, which keeps its timer and heading. Control is the
// exception: it restarts its timer, so the time runs only from the last input.
void TUnit::setState(int state) {
  if (state == mState) {
    if (state == kControl) mTimer = mTimerStart = ticks(mParms->ch22());
    return;
  }
  mState = state;
  switch (state) {
    case kHidden:
      if (mScene != nullptr) mPosition[0] = mScene->parkX(), mPosition[1] = mScene->parkY();
      mTimer = mTimerStart = ticks(mParms->ch22());
      break;
    case kWait:
      // A random time between the two limits: with 0.3 and 1.0 seconds, a random value of 0.5
      // gives 0.65.
      mTimer = mTimerStart = ticks(mParms->ch10() + random01() * (mParms->ch11() - mParms->ch10()));
      break;
    case kTurn:
      newHeading(mPosition, mDestination, mParms->ch00(), mGoalDirection);
      break;
    case kWalk:
      mTimer = mTimerStart = ticks(mParms->ch12() + random01() * (mParms->ch13() - mParms->ch12()));
      break;
    case kEnter:
      toOrigin(mPosition, mDirection);
      break;
    case kControl:
      mTimer = mTimerStart = ticks(mParms->ch22());
      break;
    // Leaving sets nothing up, so the creature walks on in the direction it already has until it
    // is out of the box.
    default:
      break;
  }
}

// The bite reaches ahead of the body: its centre lies ch20 along the heading, 80 units by default.
// update tests flock members against radius ch21 around it.
void TUnit::biteCircle(float* x, float* y) const {
  *x = mPosition[0] + mDirection[0] * mParms->ch20();
  *y = mPosition[1] + mDirection[1] * mParms->ch20();
}

// Resting and turning share entry 1 and differ in the second argument. A new bite clears the count
// that later decides between a hit and a miss.
void TUnit::startAnim(int anim) {
  mAnimState = anim;
  switch (anim) {
    case kRest: mPlayer.startAnim(1, 0.1f); break;
    case kTurning: mPlayer.startAnim(1, 1.0f); break;
    case kBiting:
      mPlayer.startAnim(2, 1.0f);
      mBiteCount = 0;
      break;
    case kMiss: mPlayer.startAnim(3, 1.0f); break;
    default: mPlayer.startAnim(0, 1.0f); break;
  }
  mPlayer.play();
}

// Runs two linked state machines. mState decides what is wanted, as turn a, forward f and bite b,
// whether from the creature's own behaviour or the stick. mAnimState follows once the running
// animation allows it, and it is what moves, turns or bites.
void TUnit::update() {
  if (mState == kHidden || mParms == nullptr) return;
  float sx, sy, magnitude;
  cStick(mController, &sx, &sy, &magnitude);
  const bool zPressed = mController != nullptr && (mController->mButton.mTrigger & 0x10) != 0;
  // Input takes over in any state except entering and leaving, where the creature has to cross the
  // edge by itself. While the stick is held this runs on every update and refills the control
  // time.
  if (mState != kEnter && mState != kLeave && mController != nullptr && (magnitude > 0.7f || zPressed)) {
    setState(kControl);
  }
  if (mTimer > 0) --mTimer;
  const bool expired = mTimer == 0;
  float a = 0.0f, f = 0.0f;
  bool b = false;
  Tufflet::TMgr* flock = mScene != nullptr ? &mScene->mFlock : nullptr;
  switch (mState) {
    case kWait:
      if (expired) setState(kTurn);
      break;
    case kTurn: {
      float delta = atan2ByTable(mDirection[1], mDirection[0]) - atan2ByTable(mGoalDirection[1], mGoalDirection[0]);
      while (delta >= kPi) delta -= 2.0f * kPi;
      while (delta < -kPi) delta += 2.0f * kPi;
      // Turning stops within pi/32, about 5.6 degrees. The wrap above keeps the turn on the short
      // side: headings of 170 and -170 degrees differ by 340, which becomes -20.
      if (delta < kPi / 32.0f && delta > -kPi / 32.0f) {
        setState(kWalk);
      } else {
        a = delta > 0.0f ? 1.0f : -1.0f;
      }
      break;
    }
    case kWalk:
      if (!expired) {
        f = 1.0f;
      } else if (mPlayer.mMode == TAnimPlayer::kFinished || mPlayer.mEntry == nullptr) {
        float cx, cy;
        biteCircle(&cx, &cy);
        bool found = false;
        for (int i = 0; flock != nullptr && i < Tufflet::TMgr::kUnits && !found; ++i) {
          const TObjBase& u = flock->mUnits[i];
          found = length(u.mPosition[0] - cx, u.mPosition[1] - cy) <= mParms->ch21();
        }
        // Bites only if some flock member is within reach, otherwise picks a new heading.
        setState(found ? kBite : kTurn);
      }
      break;
    case kBite:
      b = true;
      if (mPlayer.mMode == TAnimPlayer::kFinished) setState(kTurn);
      break;
    case kEnter:
    case kLeave:
      f = 1.0f;
      break;
    case kControl:
      // The stick replaces the creature's own wishes: x turns, y walks, and the button bites.
      a = sx, f = sy, b = zPressed;
      if (expired) setState(kLeave);
      break;
    default:
      break;
  }
  // The animation wanted; a change away from a moving one waits for it to end.
  int wanted = b ? kBiting : f > 0.7f ? kWalking : (a > 0.7f || a < -0.7f) ? kTurning : kRest;
  // While an animation is running out, rest is the only goal, so a new wish has to wait until the
  // creature has come to rest.
  if (mPending) wanted = kRest;
  if (wanted != mAnimState) {
    // From rest any animation starts at once. Others are first told to finish, and rest starts
    // when they have, so a walk turns into a bite by way of rest.
    if (mAnimState == kNone || mAnimState == kRest) {
      startAnim(wanted);
    } else if (!mPending) {
      mPlayer.finish();
      mPending = true;
    } else if (mPlayer.mMode == TAnimPlayer::kFinished) {
      mPending = false;
      startAnim(kRest);
    }
  }
  switch (mAnimState) {
    case kWalking: {
      // While the walk runs out the creature still creeps at 0.3 of its speed: with ch01 at 8 it
      // moves 8 units per update at full stick and 2.4 while stopping.
      const float s = mPending ? 0.3f : f > 0.7f ? f : 0.3f;
      mPosition[0] += mDirection[0] * s * mParms->ch01();
      mPosition[1] += mDirection[1] * s * mParms->ch01();
      break;
    }
    case kBiting: {
      const float frame = mPlayer.mFrame;
      // The bite works only between frames 8 and 10 and may run on several updates. eat is called
      // just for members within reach and counts only when it returns true.
      if (frame > 8.0f && frame < 10.0f && flock != nullptr && mScene != nullptr) {
        float cx, cy;
        biteCircle(&cx, &cy);
        for (int i = 0; i < Tufflet::TMgr::kUnits; ++i) {
          Tufflet::TUnit& u = flock->mUnits[i];
          if (length(u.mPosition[0] - cx, u.mPosition[1] - cy) <= mParms->ch21() &&
              u.eat(mScene->parkX(), mScene->parkY())) {
            ++mBiteCount;
          }
        }
      }
      // Comes after the window above has closed, so a count of 0 means nothing was caught, and the
      // miss animation replaces the rest of the bite.
      if (static_cast<int>(frame) == 10 && mBiteCount == 0) startAnim(kMiss);
      break;
    }
    case kTurning: {
      // a can drop to 0 while the turning animation still runs out; t is then 0 and the heading
      // stays.
      const float t = (a > 0.7f || a < -0.7f) ? a * mParms->ch23() : 0.0f;
      turnBy(mDirection, t);
      break;
    }
    default:
      break;
  }
  // Follows the movement and precedes the matrix, so the model is drawn at the corrected position,
  // or at the parking place if the creature has just been hidden.
  stageRules(*this, kLeave, kEnter, kWalk);
  buildBaseMatrix(mBaseMatrix);
  mPlayer.advance();
  calcModel(mModel, mBaseMatrix);
  entryModel(mModel);
}

}  // namespace Vodizo

namespace Ruzoze {

// As with the Vodizo, initUnit copies the b values, while the kg values are read as the unit runs.
Parms::Parms()
    : Parameters("RuzozeParms"),
      CP(b000, "スケール", 2.0f, 0.0f, 10.0f),
      CP(b001, "カリング半径", 50.0f, 0.0f, 500.0f),
      CP(b002, "コリジョン半径", 50.0f, 0.0f, 500.0f),
      CP(b003, "タフレット反応半径", 150.0f, 0.0f, 500.0f),
      CP(kg00, "歩行ランダム角度", 60.0f, 0.0f, 90.0f),
      CP(kg01, "歩行速度", 10.0f, 0.0f, 100.0f),
      CP(kg15, "旋回性能", 0.1f, 0.0f, 1.0f),
      CP(kg10, "待ち時間最小(秒)", 1.0f, 0.0f, 10.0f),
      CP(kg11, "待ち時間最大(秒)", 1.5f, 0.0f, 10.0f),
      CP(kg12, "移動時間最小(秒)", 0.3f, 0.0f, 10.0f),
      CP(kg13, "移動時間最大(秒)", 1.0f, 0.0f, 10.0f),
      CP(kg14, "コントローラ状態時間(秒)", 5.0f, 0.0f, 60.0f) {}

void TMgr::loadResource(QKRArchive* archive) {
  Parameters* parms[] = {&mParms};
  readParmFile(archive, "param/param_ruzoze.txt", parms, 1);
  mModelData = loadModelData(archive, "ruzoze/ruzoze_title.bmd", 0x240030, "src/plugProjectBostrinU/bosT2TitleRuzoze");
  if (mModelData != nullptr) {
    // Every shape draws with matrix kind 2.
    for (std::uint16_t i = 0; i < mModelData->getShapeTable().getShapeNum(); ++i) {
      if (Q3DShape* shape = mModelData->getShapeTable().getShapeNodePointer(i)) {
        // The field is cleared before it is set, otherwise old bits would mix with the new value
        // 0x2000.
        shape->offFlag(0xF000);
        shape->onFlag(2u << 12);
      }
    }
  }
  mEntries[0].loadEntry(archive, "ruzoze/ruzoze_move.bck", mModelData);
  mEntries[1].loadEntry(archive, "ruzoze/ruzoze_wait.bck", mModelData);
  // Both animations loop; no state of this creature waits for one to end.
  for (TAnimEntry& e : mEntries) e.mLoop = 1;
}

void TMgr::initUnit(TTitleMgr* scene) {
  mUnit.mScene = scene;
  mUnit.mParms = &mParms;
  if (mUnit.mModel == nullptr) mUnit.mModel = newModel(mModelData);
  mUnit.mPlayer.bind(&mFolder, mUnit.mModel);
  mUnit.mPosition[0] = scene->parkX(), mUnit.mPosition[1] = scene->parkY();
  mUnit.mSpeed = mParms.kg01();
  mUnit.mScale = mParms.b000();
  mUnit.mVisibilityRadius = mParms.b001();
  mUnit.mCollisionRadius = mParms.b002();
  mUnit.mReactionRadius = mParms.b003();
}

void TUnit::appear(float x, float y) {
  mPosition[0] = x, mPosition[1] = y;
  mDestination[0] = mDestination[1] = 0.0f;
  // No index matches -1, so the first update after appearing starts an animation.
  mAnimIndex = -1;
  setState(kEnter);
}

void TUnit::leave() {
  if (mState != kHidden) setState(kLeave);
}

// Unlike the Vodizo's, this repeats the entry work even for the current state, which is how a held
// stick refills the control time on every update.
void TUnit::setState(int state) {
  mState = state;
  switch (state) {
    case kHidden:
      if (mScene != nullptr) mPosition[0] = mScene->parkX(), mPosition[1] = mScene->parkY();
      mTimer = mTimerStart = ticks(mParms->kg14());
      break;
    case kWait:
      mTimer = mTimerStart = ticks(mParms->kg10() + random01() * (mParms->kg11() - mParms->kg10()));
      break;
    case kTurn:
      newHeading(mPosition, mDestination, mParms->kg00(), mGoalDirection);
      break;
    case kWalk:
      mTimer = mTimerStart = ticks(mParms->kg12() + random01() * (mParms->kg13() - mParms->kg12()));
      break;
    case kEnter:
      toOrigin(mPosition, mDirection);
      break;
    case kControl:
      mTimer = mTimerStart = ticks(mParms->kg14());
      break;
    default:
      break;
  }
}

// Left alone, the creature cycles through wait, turn and walk. Movement follows the state directly
// here, without waiting for animations, and the timer counts only in wait, walk and control.
void TUnit::update() {
  if (mState == kHidden || mParms == nullptr) return;
  float sx, sy, magnitude;
  cStick(mController, &sx, &sy, &magnitude);
  if (mState != kEnter && mState != kLeave && mController != nullptr && magnitude > 0.7f) setState(kControl);
  int anim = -1;
  switch (mState) {
    case kWait:
      anim = 0;
      if (mTimer > 0) --mTimer;
      if (mTimer == 0) setState(kTurn);
      break;
    case kTurn: {
      anim = 1;
      const float step = sceneRate() * 0.1f;
      // Adds a tenth of the goal direction per frame and normalises, so the heading swings round
      // gradually. The turn ends when the two unit vectors are less than 0.1 apart, about 5.7
      // degrees.
      mDirection[0] += mGoalDirection[0] * step;
      mDirection[1] += mGoalDirection[1] * step;
      normalise(&mDirection[0], &mDirection[1]);
      if (length(mDirection[0] - mGoalDirection[0], mDirection[1] - mGoalDirection[1]) < 0.1f) setState(kWalk);
      break;
    }
    case kWalk:
      anim = 2;
      if (mTimer > 0) --mTimer;
      if (mTimer == 0) {
        setState(kWait);
      } else {
        mPosition[0] += mDirection[0] * mParms->kg01();
        mPosition[1] += mDirection[1] * mParms->kg01();
      }
      break;
    case kEnter:
    case kLeave:
      anim = 2;
      // Entering and leaving go straight on at full walking speed; stageRules below ends them once
      // the circle is wholly inside or outside the box.
      normalise(&mDirection[0], &mDirection[1]);
      mPosition[0] += mDirection[0] * mParms->kg01();
      mPosition[1] += mDirection[1] * mParms->kg01();
      break;
    case kControl:
      anim = 0;
      if (mTimer > 0) --mTimer;
      if (mController != nullptr) {
        if (sx > 0.7f || sx < -0.7f) {
          turnBy(mDirection, sx * mParms->kg15());
          anim = 1;
        }
        // Only a forward push moves the creature: 0.8 with kg01 at 10 gives 8 units. It can turn
        // and walk in one update, and walking then decides the animation.
        if (sy > 0.7f) {
          mPosition[0] += mDirection[0] * sy * mParms->kg01();
          mPosition[1] += mDirection[1] * sy * mParms->kg01();
          anim = 2;
        }
      }
      // The time is refilled by each push beyond 0.7, so the creature leaves after kg14 seconds
      // without one.
      if (mTimer == 0) setState(kLeave);
      break;
    default:
      break;
  }
  stageRules(*this, kLeave, kEnter, kWalk);
  // Starting only on a change keeps the loop from restarting on every update. Turning and walking
  // both play entry 0, yet a switch between them starts it from anew.
  if (anim >= 0 && anim != mAnimIndex) {
    mAnimIndex = anim;
    mPlayer.startAnim(anim == 0 ? 1 : 0, 1.0f);
    mPlayer.play();
  }
  buildBaseMatrix(mBaseMatrix);
  mPlayer.advance();
  calcModel(mModel, mBaseMatrix);
  entryModel(mModel);
}

}  // namespace Ruzoze

#undef CP

}  // namespace bos::title

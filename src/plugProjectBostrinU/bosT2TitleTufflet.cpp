// The title scene's flock.
#include "bos/bosT2TitleTufflet.h"

#include "Quarto/Q3D/Q3DAnm.h"
#include "Quarto/Q3D/Q3DJointTree.h"
#include "Quarto/Q3D/Q3DModel.h"
#include "Quarto/Q3D/Q3DModelData.h"
#include "Quarto/Q3D/Q3DMtxBuffer.h"
#include "Quarto/Q3D/Q3DMtxCalc.h"
#include "Quarto/QUtility/QUTNameTab.h"
#include "bos/TTitleMgr.h"
#include "qstl/os/rng.h"
#include "sysCommonU/SysMath.h"
#include "sysVTU/System.h"

namespace bos::title::Tufflet {
namespace {

// Runs the flock: TMgr owns the units and the shared boid parameters, and each TUnit is a small
// state machine that reaches both through mMgr. A frame goes through TMgr::update, which blends
// the parameters, refreshes neighbour data for one slice of 50 units, then lets each unit steer
// and pose itself, and last pulls strays back inside a ring. loadResource has to come before
// initUnits, since the units take their models and tuning values from it. Orders such as walkIn or
// startFlocking just change states and start a parameter blend; the movement follows in later
// updates. Model data and animations are shared between units, so a unit sets frame and calculator
// right before its own model is computed.
constexpr const char* kFile = "src/plugProjectBostrinU/bosT2TitleTufflet";
constexpr std::uint32_t kModelLoadFlags = 0x20100000;

// The result lies in 0 to 1 as long as rand() stays within 0 to 32767.
float random01() { return static_cast<float>(qstl::rng::rand()) / 32767.0f; }

// A repeating frame control over an animation of `length` frames.
void wrapFrame(float* frame, const Q3DAnmTransform* anm) {
  // A null or empty animation gives 0 here, and the frame is then left as it is.
  const float end = anm != nullptr ? static_cast<float>(anm->getFrameMax()) : 0.0f;
  // Takes off whole lengths at once: with end 30, frame 65 loses 2 * 30 and becomes 5, and frame
  // 30 becomes 0.
  if (end > 0.0f && *frame >= end) *frame -= end * static_cast<float>(static_cast<int>(*frame / end));
}

float length(float x, float y) { return sqrtfSafe(x * x + y * y); }

// A zero vector stays zero.
void normalise(float* x, float* y) {
  const float d = length(*x, *y);
  // d was taken before x changes, so both parts are divided by the same length.
  if (d > 0.0f) *x /= d, *y /= d;
}

}  // namespace

// The id is made from the member's own name, so renaming a member also changes its id.
#define PK(id, label, value, min, max) id(this, makeFourCharId(#id), label, value, min, max)

// The numbers are start value, lower limit and upper limit. pk12 and pk13 differ in sign on
// purpose: kCreature multiplies the direction towards the creature by them, so 5 attracts and -5
// repels.
Parms::Parms()
    : Parameters("TuffletParms"),
      PK(pk00, "海外版スケール", 2.4f, 0.0f, 10.0f),
      PK(pk99, "日本語版スケール", 2.6f, 0.0f, 10.0f),
      PK(pk01, "コリジョン半径", 5.0f, 0.0f, 100.0f),
      PK(pk02, "停止距離", 20.0f, 0.0f, 100.0f),
      PK(pk05, "影ずらしX", 5.0f, 0.0f, 100.0f),
      PK(pk06, "影ずらしZ", 5.0f, 0.0f, 100.0f),
      PK(pk07, "アニメスピード歩く（速度比例）", 0.5f, 0.0f, 10.0f),
      PK(pk08, "アニメスピード風", 0.5f, 0.0f, 10.0f),
      PK(pk10, "アニメスピードWAIT最大", 0.5f, 0.0f, 10.0f),
      PK(pk09, "アニメスピードWAIT最小", 0.0f, 0.0f, 10.0f),
      PK(pk12, "コガネ好き好き係数", 5.0f, -10.0f, 10.0f),
      PK(pk13, "チャッピーから逃げる係数", -5.0f, -10.0f, 10.0f),
      PK(pk14, "追いかけあきらめ半径", 400.0f, 0.0f, 500.0f),
      PK(pk11, "風タイマー(秒)", 6.0f, 0.0f, 10.0f),
      PK(pk04, "距離比例速度係数", 0.2f, 0.0f, 1.0f) {}

// One object of this type is one complete flock behaviour. TBoidParamMgr holds kSets of them and
// mixes two at a time.
TTitleStateParameters::TTitleStateParameters()
    : Parameters("TTitleStateParameters"),
      PK(tsp0, "向き変えベクトルの大きさ", 0.2f, 0.0f, 10.0f),
      PK(tsp1, "向き変えベクトル最大", 0.4f, 0.0f, 10.0f),
      PK(tsp2, "最大歩く速度", 2.0f, 0.0f, 10.0f),
      PK(tsp5, "BOID衝突回避係数", 800.0f, 0.0f, 10000.0f),
      PK(tsp6, "BOID速度合わせ係数", 4.5f, 0.0f, 100.0f),
      PK(tsp7, "BOID中心集合係数", 0.005f, 0.0f, 10.0f),
      PK(tsp8, "BOID個体の近所サーチ半径", 30.0f, 0.0f, 500.0f),
      PK(tsp9, "群の中心と個体の目的地の割合", 0.0f, 0.0f, 1.0f) {}

#undef PK

// Fills mCurrent from set 0, so get() has values before the first update.
TBoidParamMgr::TBoidParamMgr() : CNode("TBoidParamMgr") { jumpTo(0); }

// Maps an index to a parameter so that update and jumpTo can mix all eight in a loop. An index
// without a case of its own yields tsp9.
float TBoidParamMgr::valueOf(const TTitleStateParameters& s, int value) {
  switch (value) {
    case kSteerMax: return s.tsp0();
    case kSteerLength: return s.tsp1();
    case kTopSpeed: return s.tsp2();
    case kSeparation: return s.tsp5();
    case kMatching: return s.tsp6();
    case kCohesion: return s.tsp7();
    case kRadius: return s.tsp8();
    default: return s.tsp9();
  }
}

void TBoidParamMgr::blendTo(int set, float seconds) {
  // The blend starts from the set last aimed at, not from the values mixed so far. An order given
  // halfway through a blend therefore starts from that earlier target set.
  mPrevSet = mNextSet;
  // A set number out of range falls back to set 0, which keeps the index into mSets valid.
  mNextSet = set >= 0 && set < kSets ? set : 0;
  mBlendTimer = mBlendTimerStart = ticks(seconds);
}

void TBoidParamMgr::jumpTo(int set) {
  mPrevSet = mNextSet = set >= 0 && set < kSets ? set : 0;
  mBlendTimer = mBlendTimerStart = 0;
  // Copies the values at once, so readers see the new set without waiting for update.
  for (int v = 0; v < 8; ++v) mCurrent[v] = valueOf(mSets[mNextSet], v);
}

void TBoidParamMgr::update() {
  if (mBlendTimer > 0) --mBlendTimer;
  // w is the share of the new set. With a start of 60 and 45 ticks left it is 1 - 45/60 = 0.25,
  // and it reaches 1 when the timer hits 0. A start of 0 means no blend, and testing for it avoids
  // dividing by zero.
  const float w = mBlendTimerStart == 0
                      ? 1.0f
                      : 1.0f - static_cast<float>(mBlendTimer) / static_cast<float>(mBlendTimerStart);
  for (int v = 0; v < 8; ++v) {
    mCurrent[v] = valueOf(mSets[mNextSet], v) * w + valueOf(mSets[mPrevSet], v) * (1.0f - w);
  }
}

void TUnit::setState(int state) {
  // Asking for the current state again changes nothing, so timers and random frames are not
  // restarted.
  if (state == mState) return;
  // An eaten unit can't leave kHidden. Whatever state is asked for, it is just put at its
  // destination, until mEaten is cleared.
  if (mEaten) {
    mState = kHidden;
    mPosition[0] = mDestination[0], mPosition[1] = mDestination[1];
    return;
  }
  mPreviousState = mState;
  mState = state;
  const float rate = sceneRate();
  switch (state) {
    case kWind:
      // The unit turns to face +x for the wind. mRateA is not touched, so the waiting animation
      // runs on at its previous rate beneath the wave.
      mDirection[0] = 1.0f, mDirection[1] = 0.0f;
      mWindTimer = mWindTimerStart = ticks(mMgr->mParms.pk11());
      mFrameB = random01() * 5.0f;
      mRateB = rate * mMgr->mParms.pk08();
      break;
    case kSettled:
      mSpeed = 0.0f;
      // Fixed here once because update leaves mRateA alone while the unit is settled.
      mRateA = rate * mWaitSpeed;
      break;
    case kHidden:
      mPosition[0] = mDestination[0], mPosition[1] = mDestination[1];
      break;
    default:
      break;
  }
}

void TUnit::goToDestination() {
  const float d = length(mDestination[0] - mPosition[0], mDestination[1] - mPosition[1]);
  // A unit already closer than pk02 settles directly, without a walk.
  setState(d < mMgr->mParms.pk02() ? kSettled : kWalking);
}

bool TUnit::eat(float parkX, float parkY) {
  // Gives true just once per life, so a caller can count the units eaten.
  if (mEaten) return false;
  mEaten = true;
  // Writes mState directly, because setState would move the unit to its destination instead of the
  // parking point.
  mState = kHidden;
  mPosition[0] = parkX, mPosition[1] = parkY;
  return true;
}

// Takes a wanted velocity and turns it into a capped speed and a limited turn. The step follows
// the new facing, not the wanted velocity, so units walk in curves.
void TUnit::steer(float vx, float vy) {
  const TBoidParamMgr& p = mMgr->mBoidParams;
  const float v = length(vx, vy);
  mSpeed = v < p.get(TBoidParamMgr::kTopSpeed) ? v : p.get(TBoidParamMgr::kTopSpeed);
  float sx = vx, sy = vy;
  normalise(&sx, &sy);
  sx *= p.get(TBoidParamMgr::kSteerLength), sy *= p.get(TBoidParamMgr::kSteerLength);
  // The turn vector ends up with the smaller of the two lengths: with 0.4 and a limit of 0.2 it is
  // 0.2. A unit facing (1, 0) that wants (0, 1) gets (1, 0.2) before normalising, a turn of about
  // 11 degrees per frame.
  if (length(sx, sy) > p.get(TBoidParamMgr::kSteerMax)) {
    normalise(&sx, &sy);
    sx *= p.get(TBoidParamMgr::kSteerMax), sy *= p.get(TBoidParamMgr::kSteerMax);
  }
  mDirection[0] += sx, mDirection[1] += sy;
  normalise(&mDirection[0], &mDirection[1]);
  mPosition[0] += mSpeed * mDirection[0];
  mPosition[1] += mSpeed * mDirection[1];
}

// Switches to kCreature once the assigned target is active, is of kind 5 or 6 and lies within its
// own reaction radius. assignTargets merely chooses the target; the reaction starts here.
void TUnit::creatureCheck() {
  if (mTarget == nullptr || !mTarget->isActive()) return;
  const int kind = mTarget->kind();
  if (kind != 5 && kind != 6) return;
  const float d = length(mTarget->mPosition[0] - mPosition[0], mTarget->mPosition[1] - mPosition[1]);
  if (d < mTarget->mReactionRadius) setState(kCreature);
}

void TUnit::update() {
  const Parms& parms = mMgr->mParms;
  const TBoidParamMgr& boid = mMgr->mBoidParams;
  // Hiding needs the destination outside the box as well. A unit outside that is heading for a
  // point inside stays live, so it can walk into view.
  if ((mState == kHidden || mMgr->isOutsideBox(mPosition[0], mPosition[1])) &&
      mMgr->isOutsideBox(mDestination[0], mDestination[1])) {
    setState(kHidden);
  }
  // Taken after the check above because hiding moves the unit onto its destination.
  const float tx = mDestination[0] - mPosition[0], ty = mDestination[1] - mPosition[1];
  switch (mState) {
    case kSettled:
      // Adding to x each frame turns the unit gradually towards +x.
      mDirection[0] += 0.2f;
      normalise(&mDirection[0], &mDirection[1]);
      // Closes a tenth of the remaining gap per frame: 10 units away becomes 9, then 8.1.
      mPosition[0] += tx * 0.1f, mPosition[1] += ty * 0.1f;
      creatureCheck();
      break;
    case kWalking: {
      // A unit that settles here still takes this frame's step.
      const float d = length(tx, ty);
      if (d < parms.pk02()) setState(kSettled);
      float vx = tx, vy = ty;
      normalise(&vx, &vy);
      // The wanted speed grows with distance and steer caps it: 30 away with pk04 at 0.2 asks for
      // 6, which a top speed of 2 cuts to 2.
      steer(vx * parms.pk04() * d, vy * parms.pk04() * d);
      if (mState == kSettled || mState == kWalking) creatureCheck();
      break;
    }
    case kWind:
      if (mWindTimer > 0) --mWindTimer;
      // The wind doesn't move the unit; when it ends, kSettled eases it back to its place.
      if (mWindTimer == 0) setState(kSettled);
      break;
    case kFlocking: {
      // The wanted velocity is the current one plus a pull to the goal, the neighbours' average
      // velocity and a push away from them. The neighbour values come from neighbourPass and may
      // be several frames old.
      const float vx = mSpeed * mDirection[0] + boid.get(TBoidParamMgr::kCohesion) * (mGoal[0] - mPosition[0]) +
                       boid.get(TBoidParamMgr::kMatching) * mNeighbourVelocity[0] +
                       boid.get(TBoidParamMgr::kSeparation) * mSeparation[0];
      const float vy = mSpeed * mDirection[1] + boid.get(TBoidParamMgr::kCohesion) * (mGoal[1] - mPosition[1]) +
                       boid.get(TBoidParamMgr::kMatching) * mNeighbourVelocity[1] +
                       boid.get(TBoidParamMgr::kSeparation) * mSeparation[1];
      steer(vx, vy);
      break;
    }
    case kCreature: {
      // Measured to the unit's destination, not to the creature: this is how far from its place a
      // unit may be drawn.
      const bool near = length(tx, ty) <= parms.pk14();
      if (near && mTarget != nullptr) {
        const int kind = mTarget->kind();
        if (mTarget->isActive() && (kind == 5 || kind == 6)) {
          float cx = mTarget->mPosition[0] - mPosition[0], cy = mTarget->mPosition[1] - mPosition[1];
          normalise(&cx, &cy);
          // Kind 6 uses pk13 and kind 5 uses pk12, so the sign of the parameter decides between
          // fleeing and chasing.
          const float c = kind == 6 ? parms.pk13() : parms.pk12();
          const float sep = boid.get(TBoidParamMgr::kSeparation);
          steer(mSpeed * mDirection[0] + c * cx + sep * mSeparation[0],
                mSpeed * mDirection[1] + c * cy + sep * mSeparation[1]);
        } else if (!mTarget->isActive()) {
          mTarget = nullptr;
        }
      }
      if (!near) mTarget = nullptr;
      // With the target gone or the limit passed, the unit walks home. The cleared target keeps
      // creatureCheck quiet until assignTargets sets one again.
      if (!near || mTarget == nullptr) setState(kWalking);
      break;
    }
    default:
      break;
  }
  // Hidden units leave before pose, so their models are not entered for drawing.
  if (mState == kHidden) return;
  // The animation frames; the models that show them are not drawn yet.
  const float rate = sceneRate();
  if (mState == kWind) {
    mFrameB += mRateB;
    mFrameA += mRateA;
    const float w = mWindTimerStart == 0
                        ? 1.0f
                        : 1.0f - static_cast<float>(mWindTimer) / static_cast<float>(mWindTimerStart);
    // The wave fades in over the first fifth, holds until half time and fades out: w 0.1 gives
    // 0.5, w 0.3 gives 1 and w 0.75 gives 0.5. The pieces meet without a jump.
    mWaveWeight = w <= 0.2f ? w / 0.2f : w <= 0.5f ? 1.0f : 2.0f - 2.0f * w;
  } else {
    mWaveWeight = 0.0f;
    // Ties the steps to the walking speed, with a factor per unit so that they don't all step in
    // time.
    if (mState != kSettled) mRateA = rate * mSpeed * parms.pk07() * mRandomFactor;
    mFrameA += mRateA;
  }
  pose();
}

void TUnit::pose() {
  if (mModel == nullptr) return;
  // Frames grow without limit in update, so they are brought back into range here before use.
  wrapFrame(&mFrameA, mMgr->mWaitAnm);
  wrapFrame(&mFrameB, mMgr->mWaveAnm);
  buildBaseMatrix(mBaseMatrix);
  if (mState == kWind && mMgr->mBlendCalc != nullptr) {
    // Both animations are sure to exist here, because loadResource creates mBlendCalc only when
    // both were loaded.
    mMgr->mWaitAnm->setFrame(mFrameA);
    mMgr->mWaveAnm->setFrame(mFrameB);
    mMgr->mBlendCalc->setWeight(0, 1.0f - mWaveWeight);
    mMgr->mBlendCalc->setWeight(1, mWaveWeight);
    // The calculator goes onto a joint of the model data, which a hundred units share. It has to
    // be set again for each unit, right before calcModel.
    setRootCalc(mModel, mMgr->mBlendCalc);
  } else {
    if (mMgr->mWaitAnm != nullptr) mMgr->mWaitAnm->setFrame(mFrameA);
    setRootCalc(mModel, mMgr->mWaitCalc);
  }
  calcModel(mModel, mBaseMatrix);
  // The shadow joint sits shifted on the floor.
  const int colour = static_cast<int>(this - mMgr->mUnits) / 100;
  const int shadow = colour >= 0 && colour < TMgr::kColours ? mMgr->mShadowJoint[colour] : -1;
  Q3DMtxBuffer* buffer = mModel->getMtxBuffer();
  if (shadow >= 0 && buffer != nullptr && buffer->mJointMtx != nullptr) {
    // Added to the translation column after calcModel has posed the joints and before the model is
    // entered.
    buffer->mJointMtx[shadow][0][3] += mMgr->mParms.pk05();
    buffer->mJointMtx[shadow][2][3] += mMgr->mParms.pk06();
  }
  entryModel(mModel);
}

TMgr::TMgr() : CNode("TuffletMgr") {
  for (TUnit& unit : mUnits) unit.mMgr = this;
  add(&mBoidParams);
}

// The order is the colour index: units 0 to 99 take the first file, 100 to 199 the second, and so
// on.
const char* const TMgr::kModelFiles[kColours] = {
    "tufflet/title_blue_tuff.bmd", "tufflet/title_red_tuff.bmd", "tufflet/title_yellow_tuff.bmd",
    "tufflet/title_black_tuff.bmd", "tufflet/title_white_tuff.bmd"};

void TMgr::loadResource(QKRArchive* archive) {
  for (int c = 0; c < kColours; ++c) {
    mModelData[c] = loadModelData(archive, kModelFiles[c], kModelLoadFlags, kFile);
    const QUTNameTab* names = mModelData[c] != nullptr ? mModelData[c]->getJointTree().mJointName : nullptr;
    mShadowJoint[c] = names != nullptr ? names->getIndex("shadow1") : -1;
    // An index past the last joint becomes -1, since pose tests just for a negative one before
    // writing to the matrix.
    if (mModelData[c] != nullptr && mShadowJoint[c] >= mModelData[c]->getJointTree().getJointNum()) {
      mShadowJoint[c] = -1;
    }
  }
  mWaitAnm = loadJointAnimation(archive, "tufflet/wait.bck", kFile);
  mWaveAnm = loadJointAnimation(archive, "tufflet/wave.bck", kFile);
  // One calculator serves all colours, so the scaling rule of model 1 is used for the five of
  // them.
  const std::uint32_t rule = scalingRule(mModelData[1]);
  if (mWaitAnm != nullptr) mWaitCalc = Q3DMtxCalcAnimation<>::create(rule, mWaitAnm);
  if (mWaitAnm != nullptr && mWaveAnm != nullptr) {
    mBlendCalc = Q3DMtxCalcBlendAnm<>::create(static_cast<std::int32_t>(rule), mWaitAnm, mWaveAnm, nullptr, nullptr, 0);
  }
  Parameters* parms[] = {&mParms};
  readParmFile(archive, "param/param_tufflet.txt", parms, 1);
  Parameters* sets[TBoidParamMgr::kSets];
  for (int i = 0; i < TBoidParamMgr::kSets; ++i) sets[i] = &mBoidParams.mSets[i];
  readParmFile(archive, "param/param_boid.txt", sets, TBoidParamMgr::kSets);
  // The constructor copied the built-in values, so the current ones are taken again now that the
  // file has been read.
  mBoidParams.jumpTo(mBoidParams.mNextSet);
}

void TMgr::initUnits() {
  const bool japanese = sys != nullptr && sys->mLanguage == 5;
  for (int i = 0; i < kUnits; ++i) {
    TUnit& unit = mUnits[i];
    // The model is made once and kept, so the function can be run again to reset the units.
    if (unit.mModel == nullptr) unit.mModel = newModel(mModelData[i / 100]);
    unit.mWaitSpeed = mParms.pk09() + random01() * (mParms.pk10() - mParms.pk09());
    unit.mScale = japanese ? mParms.pk99() : mParms.pk00();
    unit.mCollisionRadius = mParms.pk01();
    unit.mFrameA = random01() * 5.0f;
    // Gives a factor from 0.8 to 1.2 for the walking animation.
    unit.mRandomFactor = 0.8f + 0.4f * random01();
    unit.mEaten = false;
  }
}

bool TMgr::isOutsideBox(float x, float y) const {
  // Without a scene nothing counts as outside, so no unit gets hidden by the box test.
  if (mScene == nullptr) return false;
  return x < mScene->tp04() || x > mScene->tp05() || y < mScene->tp06() || y > mScene->tp07();
}

void TMgr::neighbourPass() {
  // Work is spread over ten frames of 50 units each, so a unit's neighbour data is renewed every
  // tenth frame. The flock's centre is renewed when the count wraps to 0.
  if (++mNeighbourStep > 9) {
    mNeighbourStep = 0;
    float sx = 0.0f, sy = 0.0f;
    int count = 0;
    for (TUnit& unit : mUnits) {
      if (!unit.isActive()) continue;
      sx += unit.mPosition[0], sy += unit.mPosition[1];
      ++count;
    }
    if (count > 0) mCentre[0] = sx / count, mCentre[1] = sy / count;
  }
  const float radius = mBoidParams.get(TBoidParamMgr::kRadius);
  const float share = mBoidParams.get(TBoidParamMgr::kCentreShare);
  for (int i = mNeighbourStep * 50; i < mNeighbourStep * 50 + 50; ++i) {
    TUnit& unit = mUnits[i];
    // Units in kCreature also steer by mSeparation, and use the value stored while they last
    // walked or flocked.
    if (unit.mState != TUnit::kWalking && unit.mState != TUnit::kFlocking) continue;
    float vx = 0.0f, vy = 0.0f, px = 0.0f, py = 0.0f;
    int count = 0;
    for (TUnit& other : mUnits) {
      if (!other.isActive()) continue;
      const float dx = unit.mPosition[0] - other.mPosition[0], dy = unit.mPosition[1] - other.mPosition[1];
      const float d = length(dx, dy);
      // Written as a negation so that a distance that is not a number is skipped too.
      if (!(d < radius)) continue;
      vx += other.mSpeed * other.mDirection[0], vy += other.mSpeed * other.mDirection[1];
      // An active unit also meets itself in this loop, at distance 0. It then counts towards the
      // average velocity, but gives no push.
      if (d > 0.0f) {
        // The push falls with the square of the distance, 1/4 at distance 2, and is held at 1
        // below distance 1 so that close pairs don't fly apart.
        const float m = d > 1.0f ? d : 1.0f;
        px += dx / d / (m * m), py += dy / d / (m * m);
      }
      ++count;
    }
    if (count > 0) {
      unit.mNeighbourVelocity[0] = vx / count, unit.mNeighbourVelocity[1] = vy / count;
      unit.mSeparation[0] = px / count, unit.mSeparation[1] = py / count;
    } else {
      unit.mNeighbourVelocity[0] = unit.mNeighbourVelocity[1] = 0.0f;
      unit.mSeparation[0] = unit.mSeparation[1] = 0.0f;
    }
    // A share of 0 aims at the unit's own destination and 1 at the flock's centre.
    unit.mGoal[0] = share * mCentre[0] + (1.0f - share) * unit.mDestination[0];
    unit.mGoal[1] = share * mCentre[1] + (1.0f - share) * unit.mDestination[1];
  }
}

void TMgr::update() {
  mBoidParams.update();
  neighbourPass();
  for (TUnit& unit : mUnits) unit.update();
  const float ring = mScene != nullptr ? mScene->tp11() : 600.0f;
  for (TUnit& unit : mUnits) {
    if (!unit.isActive()) continue;
    const float d = length(unit.mPosition[0], unit.mPosition[1]);
    // Scales the position back onto the ring around the origin: with ring 600, (600, 800) is 1000
    // away and becomes (360, 480). The model was posed before this, so the correction shows in the
    // next update.
    if (d > ring) unit.mPosition[0] *= ring / d, unit.mPosition[1] *= ring / d;
  }
}

// The array must hold kUnits points. States don't change.
void TMgr::setPositions(const float (*points)[2]) {
  for (int i = 0; i < kUnits; ++i) mUnits[i].mPosition[0] = points[i][0], mUnits[i].mPosition[1] = points[i][1];
}

void TMgr::setDestinations(const float (*points)[2]) {
  for (int i = 0; i < kUnits; ++i) {
    mUnits[i].mDestination[0] = points[i][0], mUnits[i].mDestination[1] = points[i][1];
  }
}

void TMgr::walkIn() {
  mBoidParams.blendTo(1, 1.0f);
  for (TUnit& unit : mUnits) unit.goToDestination();
}

void TMgr::reviveAndWalkIn() {
  // Has to come before walkIn, or setState would hide the eaten units again.
  for (TUnit& unit : mUnits) unit.mEaten = false;
  walkIn();
}

void TMgr::regroup() {
  mBoidParams.blendTo(0, 2.0f);
  for (TUnit& unit : mUnits) unit.goToDestination();
}

void TMgr::placeAtDestinations() {
  mBoidParams.jumpTo(0);
  for (TUnit& unit : mUnits) {
    // Cleared before setState, which would otherwise send the unit to kHidden.
    unit.mEaten = false;
    unit.mPosition[0] = unit.mDestination[0], unit.mPosition[1] = unit.mDestination[1];
    unit.setState(TUnit::kSettled);
  }
}

void TMgr::startFlocking(int set, float seconds) {
  // The parameters finish blending after half the given time: 4 seconds gives a blend of 2.
  mBoidParams.blendTo(set, seconds * 0.5f);
  for (TUnit& unit : mUnits) unit.setState(TUnit::kFlocking);
}

void TMgr::blowWind(const bos::TBox& box) {
  for (TUnit& unit : mUnits) {
    // A unit already in the wind keeps its running timer, as setState ignores a repeated state.
    if (unit.isActive() && !box.isOutside(unit.mPosition[0], unit.mPosition[1])) unit.setState(TUnit::kWind);
  }
}

bool TMgr::isAllSettled() const {
  for (const TUnit& unit : mUnits) {
    // Hidden units count as settled, so eaten ones don't hold up the answer.
    if (unit.mState != TUnit::kHidden && unit.mState != TUnit::kSettled) return false;
  }
  return true;
}

void TMgr::pushOut(TObjBase& creature) {
  if (!creature.isActive()) return;
  for (TUnit& unit : mUnits) {
    if (!unit.isActive()) continue;
    const float r = creature.mCollisionRadius + unit.mCollisionRadius;
    const float dx = unit.mPosition[0] - creature.mPosition[0], dy = unit.mPosition[1] - creature.mPosition[1];
    const float d = length(dx, dy);
    // At distance 0 there is no direction to push in, and r / d would divide by zero.
    if (d >= r || d <= 0.0f) continue;
    // Puts the unit exactly on the edge: with r 15 and distance 5 the offset is multiplied by 3.
    unit.mPosition[0] = creature.mPosition[0] + dx * (r / d);
    unit.mPosition[1] = creature.mPosition[1] + dy * (r / d);
  }
}

void TMgr::assignTargets(TObjBase* ruzoze, TObjBase* vodizo) {
  // Handles 50 units per call, so a full round takes ten calls.
  if (++mAssignStep > 9) mAssignStep = 0;
  for (int i = mAssignStep * 50; i < mAssignStep * 50 + 50; ++i) {
    TUnit& unit = mUnits[i];
    if (!unit.isActive()) continue;
    float best = 1000.0f;
    if (ruzoze != nullptr && ruzoze->isActive()) {
      const float d = length(ruzoze->mPosition[0] - unit.mPosition[0], ruzoze->mPosition[1] - unit.mPosition[1]);
      if (d < 1000.0f) unit.mTarget = ruzoze, best = d;
    }
    if (vodizo != nullptr && vodizo->isActive()) {
      const float d = length(vodizo->mPosition[0] - unit.mPosition[0], vodizo->mPosition[1] - unit.mPosition[1]);
      // best is still 1000 if the first creature was out of range or inactive; otherwise the
      // second must be nearer to win. With neither in range the unit keeps its earlier target.
      if (d < best) unit.mTarget = vodizo;
    }
  }
}

}  // namespace bos::title::Tufflet

// Crop work: the walk to the plant, the climb along its stem's tube
// segments, and the work on its top part, circling along a vertical great
// circle while striking, until the plant stops taking work.
#include "Game/CollPart.h"
#include "Game/Tuff.h"
#include "Game/TuffAI.h"
#include "qstl/os/rng.h"
#include "sysCommonU/SysMath.h"
#include "sysVTU/System.h"

namespace TuffAI {

namespace {

constexpr const char* kFile = "aiCrop";
constexpr float kTwoPi = 6.2831855f;
constexpr float kGotoDistance = 20.0f;

float draw() { return static_cast<float>(qstl::rng::rand()) * (1.0f / 32768.0f); }

bool isTops(const Game::CollPart* part) { return part != nullptr && part->mPartId.mId == makeFourCharId("tops"); }

}  // namespace

ActCrop::ActCrop(Game::Tuff* tuff)
    : Action(tuff, "Crop"), mStickAttack(new ActStickAttack(tuff)), mGoto(new ActGotoPos(tuff)) {}

ActCrop::~ActCrop() {
  delete mStickAttack;
  delete mGoto;
}

void ActCrop::init(ActionArg* arg) {
  auto* crop = static_cast<ActCropArg*>(checkArg(arg, ArgKind::Crop, "ActCropArg", kFile, 80));
  if (crop == nullptr) return;
  mWorker.raise(mTuff);
  mPlant = crop->mPlant;
  // Stays null until a segment or the top is taken; climbTick fails on a null part.
  mPart = nullptr;
  mPhase = kGoto;
  if (mTuff->isStickTo() && isTops(mTuff->mStickPart)) {
    // Thrown onto the top: no climb.
    if (startTop()) return;
  }
  GotoPosActionArg go(mPlant->getPosition(), kGotoDistance);
  mGoto->init(&go);
  mPhase = kGoto;
}

// Moves the tuff onto one stem segment. The length is checked before anything is changed, so a
// refused segment leaves the present hold and the stored axis as they were.
bool ActCrop::takeSegment(Game::CollPart* part) {
  Sys::Tube tube;
  part->getTube(tube);
  Vector3f axis = tube.mEnd - tube.mStart;
  const float l = length(axis);
  // A stem segment without length comes from a bad collision file: the
  // climb cannot go on along it.
  if (!(l > 0.0f)) return false;
  mPart = part;
  mTuff->startMotion(kClimbMotion, kClimbMotion, this, nullptr);
  // The old hold is released before the new segment is taken.
  mTuff->endStick();
  mTuff->startStick(mPlant, part);
  mAxis = axis * (1.0f / l);
  mInvLength = 1.0f / l;
  return true;
}

int ActCrop::exec() {
  if (mPlant == nullptr) return kFailed;
  switch (mPhase) {
    case kGoto: {
      // Any result but finished keeps the tuff in the walk, a failed one included.
      if (mGoto->exec() != kFinished) return kRunning;
      mPhase = kClimb;
      // The climb starts at the root part's first child, which must be a tube.
      Game::CollPart* first = mPlant->mCollTree != nullptr && mPlant->mCollTree->mPart != nullptr
                                  ? mPlant->mCollTree->mPart->getChild()
                                  : nullptr;
      if (first == nullptr || !first->isTube() || !takeSegment(first)) return kFailed;
      return kRunning;
    }
    case kClimb:
      return climbTick();
    default:
      return topTick();
  }
}

int ActCrop::climbTick() {
  if (mPart == nullptr || !mTuff->isStickTo()) return kFailed;
  mTuff->mVelocity = mAxis * kClimbSpeed;
  // One frame along the segment: the stick keeps the place on the axis as
  // the ratio from the segment's start.
  mTuff->mStickOffset.y += kClimbSpeed * frameTime() * mInvLength;
  mTuff->updateStick();
  const float t = mTuff->mStickOffset.y;
  // The change comes two units before the end: on a segment of 50 units that is a ratio above
  // 0.96. A further tube continues the climb, and anything else leads to the top.
  if (t > 1.0f - 2.0f * mInvLength) {
    Game::CollPart* next = mPart->getChild();
    if (next != nullptr && next->isTube()) return takeSegment(next) ? kRunning : kFailed;
    return startTop() ? kRunning : kFailed;
  }
  // Mirrors the upper end: two units below the start, -0.04 on a segment of 50, the tuff passes to
  // the parent tube, and without one the climb fails.
  if (t < -2.0f * mInvLength) {
    Game::CollPart* previous = mPart->getParent();
    if (previous != nullptr && previous->isTube()) return takeSegment(previous) ? kRunning : kFailed;
    return kFailed;
  }
  return kRunning;
}

bool ActCrop::startTop() {
  Game::CollPart* top = mPlant->mCollTree != nullptr ? mPlant->mCollTree->getCollPart(makeFourCharId("tops")) : nullptr;
  // Tested before the hold is released, so a plant without this part leaves the tuff attached as
  // it was.
  if (top == nullptr) return false;
  mTuff->endStick();
  // The angle fixes the upright plane the tuff circles in; it stays the same for this stay on the
  // top.
  mTopAngle = draw() * kTwoPi;
  mTuff->startStick(mPlant, top);
  mPart = top;
  startStrike();
  mPhase = kTop;
  mCircleSense = 1;
  return true;
}

void ActCrop::startStrike() {
  StickAttackActionArg arg(mTuff->getAttackDamage(), mPlant, -1, 0);
  mStickAttack->init(&arg);
}

int ActCrop::topTick() {
  // When the plant takes no more work the tuff is let go and thrown 200 upwards and 40 sideways in
  // a random direction, and the action fails.
  if (!mPlant->acceptsWork()) {
    const float a = draw() * kTwoPi;
    mTuff->endStick();
    mTuff->mVelocity = Vector3f(sinByTable(a) * 40.0f, 200.0f, cosByTable(a) * 40.0f);
    return kFailed;
  }
  const Vector3f d(sinByTable(mTopAngle), 0.0f, cosByTable(mTopAngle));
  Vector3f n = mTuff->getPosition() - mPart->mCentre;
  normalise(n);
  const float o = n.y;
  float f = d.dot(n);
  if (mCircleSense != 0) {
    // The sense changes only beyond 0.9 and changes back only below -0.9, so it holds steady
    // between the two ends.
    if (o > 0.9f) mCircleSense = 0;
  } else {
    if (o < -0.9f) mCircleSense = 1;
    f = -f;
  }
  mTuff->endStick();
  // In the first sense this is the tangent of the circle. With the tuff at 0.8 along d and 0.6 up,
  // f is 0.8 and o is 0.6, which gives 8 upwards and 6 against d.
  mTuff->mVelocity = (Vector3f(0.0f, f, 0.0f) - d * o) * 10.0f;
  mTuff->moveWithMapCollision(frameTime());
  // The hold is dropped for the free move and taken again here, before the stick attack runs.
  mTuff->startStick(mPlant, mPart);
  if (mStickAttack->exec() == kFinished) startStrike();
  return kRunning;
}

void ActCrop::cleanup() {
  mWorker.lower(mTuff);
  mTuff->endStick();
}

}  // namespace TuffAI

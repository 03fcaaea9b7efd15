// The pellet's side of carrying: the slot ring and its queries, the
// carriers' counts and strength, lifting and putting down, the goal nest,
// the move arbiter between the carriers and a pellet thief, and the
// carried pellet's step along the arbiter's direction.
#include "Game/GameSystem.h"
#include "Game/Onyon.h"
#include "Game/Pellet.h"

#include "Game/CarryInfoMgr.h"
#include "Game/PlayData.h"
#include "Game/Tuff.h"
#include "qstl/os/rng.h"
#include "sysCommonU/SysMath.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/System.h"

namespace Game {

namespace {

constexpr const char* kFile = "pelletMgr";
// A full turn in radians, by which calcStickSlotGlobal spreads the slots round the ring.
constexpr float kTwoPi = 6.2831855f;

float random01() { return static_cast<float>(qstl::rng::rand()) * (1.0f / 32768.0f); }

// A black carrier counts as ten and each other colour as one. This weight feeds getCarryPower and
// so the number on display; mCarryStrength is summed separately from each carrier's own power.
int strengthOf(int colour) { return colour == Tuff::kBlack ? 10 : 1; }

}  // namespace

// Clearing all the carry flags also forgets that the pellet was ever lifted, so the next lift
// calls onCarryStart and not onCarryRestart. Goal colour 5 is the value that endCarryMotion and a
// new sticker also put back.
void Pellet::resetCarry() {
  for (std::uint32_t& bits : mSlotBits) bits = 0;
  for (std::int32_t& count : mCarriersByColour) count = 0;
  mOtherCarriers = 0;
  mCarryStrength = 0.0f;
  mSlotAngleOffset = 0.0f;
  mCarryLock = 0;
  mCarryFlags = 0;
  mGoalColour = 5;
  mStuckCounter = 0;
  mWallCounter = 0;
  mMoveArbiter.reset();
}

// The result stays between 0 and kMaxSlots, which keeps slot numbers inside mSlotBits. A negative
// maximum counts as no slots, so the loops over the ring do not run.
int Pellet::getSlotCount() {
  const int max = getMaxCarry();
  if (max < 0) return 0;
  return max < kMaxSlots ? max : kMaxSlots;
}

bool Pellet::isSlotFree(int slot) {
  // kAnySlot is no place on the ring: it has no bit, and only the carry lock closes it.
  if (slot == kAnySlot) return mCarryLock == 0;
  if (slot < 0 || slot >= getSlotCount()) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return false;
  }
  // Each word holds 32 slots: slot 37 would be bit 5 of word 1.
  return (mSlotBits[slot >> 5] & (1u << (slot & 31))) == 0;
}

// A full ring counts as carried even before the lift. A pellet with no slots also gets -1 here,
// and so counts as carried too.
bool Pellet::isBeingCarried() { return getFreeStickSlot() == -1 || isLifted(); }

std::int16_t Pellet::getFreeStickSlot() {
  const int count = getSlotCount();
  for (int slot = 0; slot < count; ++slot) {
    if (isSlotFree(slot)) return static_cast<std::int16_t>(slot);
  }
  return -1;
}

std::int16_t Pellet::getNearestFreeStickSlot(Vector3f& position) {
  const int count = getSlotCount();
  std::int16_t best = -1;
  // This start value is also the reach: a free slot 12800 or more away is not chosen, and the
  // result can be -1 although slots are free. On equal distances the lower slot stays.
  float bestDistance = 12800.0f;
  for (int slot = 0; slot < count; ++slot) {
    if (!isSlotFree(slot)) continue;
    Vector3f at;
    calcStickSlotGlobal(slot, at);
    const float d = length(at - position);
    if (d < bestDistance) {
      bestDistance = d;
      best = static_cast<std::int16_t>(slot);
    }
  }
  return best;
}

std::int16_t Pellet::getRandomFreeStickSlot() {
  const int count = getSlotCount();
  // The draw picks a place on the ring, and the loop takes the free slot nearest to it by number,
  // without wrapping past the end. With 8 slots and a draw of 0.5 the target is 4; if 4 is taken
  // while 3 and 5 are free, 3 wins because it is met first.
  const int target = static_cast<int>(random01() * static_cast<float>(count));
  std::int16_t best = -1;
  int bestGap = 0;
  for (int slot = 0; slot < count; ++slot) {
    if (!isSlotFree(slot)) continue;
    const int gap = slot > target ? slot - target : target - slot;
    if (best == -1 || gap < bestGap) {
      best = static_cast<std::int16_t>(slot);
      bestGap = gap;
    }
  }
  return best;
}

// Books a carrier in: the slot bit, the count of its colour and its strength. A sticker on
// kAnySlot takes no bit but is still counted, so the bits alone do not tell how many hold on.
void Pellet::onSlotStickStart(Creature* sticker, int slot) {
  if (slot != kAnySlot) {
    if (slot < 0 || slot >= getSlotCount() || !isSlotFree(slot)) {
      Sys::panic(kFile, __LINE__, "T2Assert");
      return;
    }
    mSlotBits[slot >> 5] |= 1u << (slot & 31);
  }
  if (sticker->isTuff()) {
    auto* tuff = static_cast<Tuff*>(sticker);
    if (tuff->mColourKind > 6) {
      Sys::panic(kFile, __LINE__, "T2Assert");
      return;
    }
    ++mCarriersByColour[tuff->mColourKind];
    // onSlotStickEnd subtracts the carrier's power as it is at that time, so the two calls have to
    // come in pairs.
    mCarryStrength += tuff->getCarryPower();
  } else {
    ++mOtherCarriers;
  }
  // With more than one possible carrier, each newcomer sets the goal colour back to 5. The display
  // is asked for only while there is none, so later carriers share the first one.
  if (getMaxCarry() != 1) {
    mGoalColour = 5;
    if (mCarryInfo == nullptr && carryNumberMgr != nullptr) mCarryInfo = carryNumberMgr->showFor(this);
  }
}

void Pellet::getDisplayParam(CarryInfoParam& param) {
  param.mUseType = CarryInfoParam::kCarry;
  param.mPosition = mRigid.mStates[0].mPosition;
  param.mRise = getConfigHeight() + 30.0f;
  // This is the weighted sum and not a head count: two black carriers and three others show 23.
  param.mCurrent = static_cast<std::uint16_t>(getCarryPower());
  param.mRequired = static_cast<std::uint16_t>(getMinCarry());
  param.mColour = static_cast<std::uint8_t>(mGoalColour);
  param.mFlag = 1;
  param.mEmphasis = 1;
}

// The owner check keeps this pellet from closing a display that belongs to another owner. The
// pointer is dropped in either case, so the next sticker can ask for a new one.
void Pellet::removeCarryInfo() {
  // The display closes by itself; it may still ask while it fades.
  if (mCarryInfo != nullptr && carryNumberMgr != nullptr && mCarryInfo->mOwner == this) carryNumberMgr->close(mCarryInfo);
  mCarryInfo = nullptr;
}

void Pellet::onSlotStickEnd(Creature* sticker, int slot) {
  if (slot != kAnySlot) {
    if (slot < 0 || slot >= getSlotCount()) {
      Sys::panic(kFile, __LINE__, "T2Assert");
      return;
    }
    const std::uint32_t bit = 1u << (slot & 31);
    // A slot can be left only while its bit is set; leaving it twice stops here, before the counts
    // are touched.
    if ((mSlotBits[slot >> 5] & bit) == 0) {
      Sys::panic(kFile, __LINE__, "onSlotStickEnd\n");
      return;
    }
    mSlotBits[slot >> 5] &= ~bit;
  }
  if (sticker->isTuff()) {
    auto* tuff = static_cast<Tuff*>(sticker);
    if (tuff->mColourKind <= 6 && mCarriersByColour[tuff->mColourKind] > 0) --mCarriersByColour[tuff->mColourKind];
    mCarryStrength -= tuff->getCarryPower();
    // Rounding, or a power that differs from the one added at the start, could take the sum below
    // zero.
    if (mCarryStrength < 0.0f) mCarryStrength = 0.0f;
  } else if (mOtherCarriers > 0) {
    --mOtherCarriers;
  }
  // Only coloured carriers are counted here, so other creatures still sticking do not keep the
  // display open. The release takes effect only if id 0 owns the move; another owner keeps it.
  if (getTotalCarriers() == 0) {
    removeCarryInfo();
    mMoveArbiter.release(0);
  }
}

void Pellet::calcStickSlotGlobal(int slot, Vector3f& position) {
  if (slot == kAnySlot) {
    position = mPosition;
    return;
  }
  const int count = getSlotCount();
  if (slot < 0 || slot >= count) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    position = mPosition;
    return;
  }
  // The slots are spaced evenly: with 4 slots and no offset, slot 1 sits a quarter turn round, at
  // x = radius and z = 0. The range check above has already turned away a count of 0, so the
  // division is sound.
  const float a = static_cast<float>(slot) * kTwoPi / static_cast<float>(count) + mSlotAngleOffset;
  // The ring hangs just below the pellet's bottom, which is above it when
  // the pellet lies upside down or on its side; it turns with the pellet.
  const float below = mHeight * 0.5f + (isLifted() ? 5.0f : 1.0f);
  const Vector3f local(mPRadius * sinByTable(a), getUpSide() == 0 ? -below : below, mPRadius * cosByTable(a));
  position = mBaseTrMatrix.mtxMult(local);
}

// Leaves out mOtherCarriers, the creatures that are not coloured carriers.
int Pellet::getTotalCarriers() const {
  int total = 0;
  for (std::int32_t count : mCarriersByColour) total += count;
  return total;
}

int Pellet::getCarriers(int colour) const {
  if (colour < 0 || colour > 6) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return 0;
  }
  return mCarriersByColour[colour];
}

int Pellet::getCarryPower() const {
  int power = 0;
  for (int colour = 0; colour < 7; ++colour) power += mCarriersByColour[colour] * strengthOf(colour);
  return power;
}

void Pellet::startCarryMotion() {
  // Without this check a second call would raise the body by kLiftHeight again.
  if (isLifted()) return;
  PelletConfig* config = getConfig();
  if (config != nullptr && (config->mParms.mCode() & 1) != 0) enableShadow();
  if (mAnimator.mMgr != nullptr) {
    if (mAnimStopRequested == 0) mAnimator.startAnim(0, this);
    // The motion runs at 30 frames a second: a step of 1/60 s advances it by half a frame.
    mAnimSpeed = 30.0f * (sys != nullptr ? sys->mDeltaTime : 1.0f / 60.0f);
  } else if (mView != nullptr) {
    mView->viewStartCarryMotion();
  }
  // The body rises along its up axis and the particles stay on the ground.
  const bool upright = getUpSide() == 0;
  // The second column of the matrix is the body's up axis in the world. When the pellet lies
  // otherwise than upright the lift is taken against that axis, and the particles get the opposite
  // sign in local space.
  const Vector3f up(mBaseTrMatrix.mMatrix[0][1], mBaseTrMatrix.mMatrix[1][1], mBaseTrMatrix.mMatrix[2][1]);
  mRigid.mStates[0].mPosition += up * (upright ? kLiftHeight : -kLiftHeight);
  mPosition = mRigid.mStates[0].mPosition;
  for (DynParticle* p = mParticles; p != nullptr; p = p->mNext) p->mLocalPosition.y += upright ? -kLiftHeight : kLiftHeight;
  // Bit 1 stays once it was lifted: a later lift resumes the carry music.
  if ((mCarryFlags & 0x02) == 0) {
    mCarryFlags |= 0x02;
    onCarryStart();
  } else {
    onCarryRestart();
  }
  // Set after the hooks have run; endCarryMotion clears this bit alone.
  mCarryFlags |= 0x01;
}

// An arrived pellet keeps its motion and shadow as they are; only one put down on the way has them
// stopped. The particle offsets of the lift are undone, but the body itself is not lowered here.
void Pellet::endCarryMotion(bool arrived) {
  if (!isLifted()) return;
  mMoveArbiter.reset();
  mGoalColour = 5;
  onCarryEnd();
  PelletConfig* config = getConfig();
  if (!arrived) {
    if (mAnimator.mMgr != nullptr) {
      mAnimStopRequested = 1;
      mAnimator.mFlags |= SysShape::Animator::kLoopsDisabled;
    } else if (mView != nullptr) {
      mView->viewFinishMotion();
    }
    if (config != nullptr && (config->mParms.mCode() & 1) != 0) disableShadow();
  }
  mCarryFlags &= static_cast<std::uint8_t>(~0x01);
  const bool upright = getUpSide() == 0;
  for (DynParticle* p = mParticles; p != nullptr; p = p->mNext) p->mLocalPosition.y += upright ? kLiftHeight : -kLiftHeight;
}

// The new colour is stored before onCarryStart runs, so the hook already finds it. Setting the
// same colour again does not restart anything.
void Pellet::setGoalColour(int colour) {
  const bool changed = colour != mGoalColour;
  mGoalColour = colour;
  if (changed && gameSystem != nullptr && gameSystem->isVersusMode()) onCarryStart();
}

Onyon* Pellet::getGoalNest() {
  Onyon* const* slots = ItemOnyon::mgr != nullptr ? ItemOnyon::mgr->mSlots : nullptr;
  auto nest = [&](int slot) { return slots != nullptr ? slots[slot] : nullptr; };
  const bool versus = gameSystem != nullptr && gameSystem->isVersusMode();
  // Fruit, treasures and items go to the ship, or the pod without one.
  if (!versus && (mListKind == 2 || mListKind == 3 || mListKind == 4)) return nest(4) != nullptr ? nest(4) : nest(3);
  // Starting below zero lets colours without carriers tie as well: with none of the three present,
  // all tie at 0. Counts of 3, 5 and 5 leave colours 1 and 2 tied, and a draw of 0.6 then picks
  // colour 2. Colours above 2 have no vote.
  int most = -1;
  int tied[3] = {};
  int tiedCount = 0;
  for (int colour = 0; colour < 3; ++colour) {
    const int count = mCarriersByColour[colour];
    if (count > most) {
      most = count;
      tiedCount = 0;
    }
    if (count == most) tied[tiedCount++] = colour;
  }
  // One draw always, even for a clear winner.
  int pick = static_cast<int>(random01() * static_cast<float>(tiedCount));
  if (pick >= tiedCount) pick = 0;
  const int colour = tied[pick];
  const bool story = gameSystem != nullptr && gameSystem->isMode(kModeStory);
  Onyon* own = nest(colour);
  // In story mode with play data the nest must also have its boot container; otherwise its
  // presence is enough. The fallbacks are slot 1 and then slot 3, which may be null, so the caller
  // has to expect no nest.
  if (own != nullptr && (!story || playData == nullptr || playData->hasBootContainer(colour))) return own;
  if (nest(1) != nullptr) return nest(1);
  return nest(3);
}

void PelletMoveArbiter::reset() {
  mOwner = -1;
  mStrength = 0.0f;
  mDirection = Vector3f(0.0f, 0.0f, 0.0f);
  mPause = 0.0f;
}

// A rival must be strictly stronger, so equal strength leaves the owner in place. The owner may
// renew at any strength: if it drops from 5 to 3, a rival with 4 can take over.
bool PelletMoveArbiter::canRequest(int id, float strength) const {
  return mOwner == -1 || mOwner == id || strength > mStrength;
}

bool PelletMoveArbiter::request(int id, const Vector3f& direction, float strength) {
  if (!canRequest(id, strength)) return false;
  // Only a takeover from another owner starts the pause; a first request or a renewal does not.
  if (mOwner != -1 && mOwner != id) mPause = kSwitchPause;
  mOwner = static_cast<std::int16_t>(id);
  mStrength = strength;
  mDirection = direction;
  return true;
}

// The old strength and direction stay behind, but canRequest looks for a missing owner first, so
// they block nobody.
void PelletMoveArbiter::release(int id) {
  if (id == mOwner) mOwner = -1;
}

// During the pause the result is true with a zero direction: the pellet is owned but stands still,
// which differs from false, no owner. Each call uses up one frame of the pause, so a second call
// in the same frame would shorten it.
bool PelletMoveArbiter::getDirection(Vector3f& out) {
  if (mOwner == -1) return false;
  if (mPause > 0.0f) {
    mPause -= sys != nullptr && sys->mDeltaTime > 0.0f ? sys->mDeltaTime : 1.0f / 60.0f;
    out = Vector3f(0.0f, 0.0f, 0.0f);
    return true;
  }
  out = mDirection;
  return true;
}

void Pellet::resetCarryDynamics() {
  mMoveArbiter.reset();
  setVelocity(Vector3f(0.0f, 0.0f, 0.0f));
}

// A refusal leaves the pellet untouched. Otherwise the creature that sucks it in goes to the state
// machine as the goal, and the carry display is removed.
bool InteractSuck::actPellet(Pellet* pellet) {
  if (mCreature == nullptr || !pellet->isAlive() || pellet->mFsm == nullptr) return false;
  PelletGoalStateArg arg(mCreature);
  pellet->mFsm->transit(pellet, PELSTATE_GoalWait, &arg);
  pellet->removeCarryInfo();
  return true;
}

}  // namespace Game

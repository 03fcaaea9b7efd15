// The boss-fight music's request filters, frame counter and battle part.
#include "TSM/BossSeq.h"

#include "TSM/BossBgmFader.h"
#include "TSM/EnemyBoss.h"
#include "TSSystem/TSCommon.h"
#include "TSSystem/TSGame.h"

namespace TSM {

namespace {
// Decides which section a boss theme may jump to and for how long further requests are locked out.
// The three request methods go through filtered, which asks filterJump for a section and a lock
// time, hands the section to the base sequence and then starts the lock. When a section is
// reached, onJump notes on the boss that an intense one was heard or restarts the frame counter,
// and both feed the condition for section 4. BigBossSeq has its own rules for the two steps.
constexpr const char* kFile = "src/TSM/TSMBossSeq";
constexpr std::int32_t kLongLock = 180;
}  // namespace

MiddleBossSeq::MiddleBossSeq(const char* name, const TSSystem::SeqInfo& info, TSSystem::DirectorMgrBase* directors)
    : JumpBgmSeq(name, info, directors) {}

MiddleBossSeq::~MiddleBossSeq() = default;

void MiddleBossSeq::exec() {
  JumpBgmSeq::exec();
  const std::uint16_t frame = mFrame.load(std::memory_order_relaxed);
  // The counter rests at kNotCounting until onJump stores 0, then rises by one per exec.
  if (frame != kNotCounting) mFrame.store(static_cast<std::uint16_t>(frame + 1), std::memory_order_relaxed);
}

template <typename Op>
void MiddleBossSeq::filtered(std::int16_t n, Op op) {
  // filterJump also sets mLockTime, which is read after the jump is passed on. Starting the lock
  // first would make the base step drop the very request it belongs to.
  const std::uint16_t section = filterJump(n);
  if (section == kNoSection) return;
  op(static_cast<std::int16_t>(section));
  // Only when no lock runs: a request made during a lock was dropped by
  // the base step and starts no lock of its own.
  setCountdown(mLockTime);
}

void MiddleBossSeq::setPendingJump(std::int16_t n) {
  filtered(n, [this](std::int16_t s) { JumpBgmSeq::setPendingJump(s); });
}
void MiddleBossSeq::requestJumpB(std::int16_t n) {
  filtered(n, [this](std::int16_t s) { JumpBgmSeq::requestJumpB(s); });
}
void MiddleBossSeq::requestJumpA(std::int16_t n) {
  filtered(n, [this](std::int16_t s) { JumpBgmSeq::requestJumpA(s); });
}

bool MiddleBossSeq::bossHeardIntense() {
  EnemyBoss* boss = getBoss();
  TS_ASSERT(kFile, boss != nullptr);
  // The mark is kept on the boss, not on the sequence, so it follows the boss that was set.
  // Without a boss the answer is false.
  return boss != nullptr && boss->mIntenseHeard.load(std::memory_order_relaxed) != 0;
}

void MiddleBossSeq::markIntense() {
  EnemyBoss* boss = getBoss();
  TS_ASSERT(kFile, boss != nullptr);
  if (boss != nullptr) boss->mIntenseHeard.store(1, std::memory_order_relaxed);
}

// For requests that must get through a running lock: the countdown is cleared here, and filtered
// then starts a new one of 180.
std::uint16_t MiddleBossSeq::lockRule(std::int16_t request) {
  mLockTime = kLongLock;
  clearCountdown();
  return static_cast<std::uint16_t>(request);
}

void MiddleBossSeq::onJump(std::int16_t section) {
  switch (section) {
    case 3:
    case 5:
    case 6:
    case 7:
    case 8:
      markIntense();
      break;
    case 9:
      // Section 9 restarts the count that the request for section 4 is measured by.
      mFrame.store(0, std::memory_order_relaxed);
      break;
    default:
      break;
  }
}

std::uint16_t MiddleBossSeq::filterJump(std::int16_t request) {
  // Reset first, so a request without a lock of its own does not inherit the previous one's.
  mLockTime = 0;
  TS_ASSERT(kFile, request != 5 && request != 6 && request != 7);
  // Sections 5 to 7 are reached only through the turn taken by request 3.
  if (request == 5 || request == 6 || request == 7) return kNoSection;
  const std::int16_t current = getCurrentJump();
  // Section 8 is left only by requests 1 and 10; anything else is dropped, even 11.
  if (current == 8) {
    if (request == 1) return 1;
    if (request == 10) return lockRule(10);
    return kNoSection;
  }
  if (current == 1 && request == 1) return kNoSection;
  switch (request) {
    case 3: {
      // The intense sections take turns: 5, 6, 7, 3, 5, ...
      const std::uint16_t next = mCycleStep == 3 ? 5 : mCycleStep == 7 ? 3 : static_cast<std::uint16_t>(mCycleStep + 1);
      mCycleStep = next;
      mLockTime = 50;
      return next;
    }
    case 4:
      // The counter at 0xFFFF (not started) counts as long enough.
      if (getFrameCounter() >= 400 && bossHeardIntense()) {
        // Reached only after 400 frames of the counter and with an intense section heard by this
        // boss.
        mLockTime = 90;
        return 4;
      }
      return kNoSection;
    case 9:
      mLockTime = kLongLock;
      return 9;
    case 10:
      return lockRule(10);
    case 11:
      // Ends a running lock so that 11 passes, but starts none since mLockTime is still 0.
      clearCountdown();
      return 11;
    default:
      return static_cast<std::uint16_t>(request);
  }
}

void MiddleBossSeq::switchBattle(bool on, EnemyBoss* boss) {
  // The flag changes even without a boss; only the calls on the boss are left out.
  mBattle = on ? 1 : 0;
  if (boss == nullptr) return;
  if (on) {
    // The sequence learns its boss before the battle begins, as markIntense and bossHeardIntense
    // look it up.
    setBoss(boss);
    boss->enterBattle();
  } else {
    boss->leaveBattle();
  }
}

BigBossSeq::~BigBossSeq() = default;

void BigBossSeq::onJump(std::int16_t section) {
  switch (section) {
    case 3:
    case 5:
    case 6:
    case 7:
      markIntense();
      break;
    case 12:
      // Here section 12 restarts the counter, where the middle boss uses 9.
      mFrame.store(0, std::memory_order_relaxed);
      break;
    default:
      break;
  }
}

std::uint16_t BigBossSeq::filterJump(std::int16_t request) {
  mLockTime = 0;
  const std::int16_t current = getCurrentJump();
  const bool intense = current == 3 || current == 5 || current == 6 || current == 7;
  // The section itself is not asked for again.
  if (request == current && (current == 1 || (current >= 8 && current <= 11))) return kNoSection;
  // An intense section gives way only to 1, 8 to 11 and 13. Request 4 is dropped here whatever the
  // counter says, and so is 3, so the intense part is not restarted.
  if (intense) {
    switch (request) {
      case 1:
      case 8:
      case 9:
      case 10:
      case 11:
        return static_cast<std::uint16_t>(request);
      case 13:
        return lockRule(13);
      default:
        return kNoSection;
    }
  }
  switch (request) {
    case 4:
      // The climax: only after 800 frames of the counter and an intense
      // section heard.
      if (getFrameCounter() >= 800 && bossHeardIntense()) {
        mLockTime = 90;
        return 4;
      }
      return kNoSection;
    case 12:
    case 13:
      return lockRule(request);
    default:
      return static_cast<std::uint16_t>(request);
  }
}

// Null when the scene has no boss theme or when the theme is of another class.
MiddleBossSeq* getBossSeq(TSSystem::Scene* scene) {
  return dynamic_cast<MiddleBossSeq*>(TSGame::getBossBgm(scene));
}

}  // namespace TSM

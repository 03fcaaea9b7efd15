// The pad reader: the frame read of the four ports, port assignment, the pad
// update with the soft-reset combination and the long-press watchers.
#include "Quarto/QUtility/QUTGamePad.h"

#include "qstl/harness.h"
#include "vesper/input/pad.h"
#include "vesper/os/time.h"

// Reads the controller ports once per frame into static per-port tables and hands the results to
// the pads in a linked list. The read call fetches and clamps the statuses, derives buttons and
// sticks for each port, then lets each pad copy its port's state or take a status from its replay.
// Pads built without a valid port wait for a free, working one. The pad update also times the
// soft-reset combination and the long-press watchers and advances the rumble, so these depend on
// read being called regularly.
PadStatus QUTGamePad::mPadStatus[kPortCount];
QUTGamePad::Button QUTGamePad::mPadButton[kPortCount];
QUTGamePad::Stick QUTGamePad::mPadMainStick[kPortCount];
QUTGamePad::Stick QUTGamePad::mPadSubStick[kPortCount];
std::uint8_t QUTGamePad::mPadAssign[kPortCount];
std::uint8_t QUTGamePad::mMotorRunning[kPortCount];
std::uint32_t QUTGamePad::mEnabledMask = 0xF0000000u;
std::uint32_t QUTGamePad::mReadResult = 0;
QSUPtrList QUTGamePad::mPadList(false);
QSUPtrList QUTGamePad::mLongPressList(false);
std::uint8_t QUTGamePad::mResetOccurred = 0;
std::int32_t QUTGamePad::mResetPort = 0;
void (*QUTGamePad::mResetCallback)(int, void*) = nullptr;
void* QUTGamePad::mResetUserArg = nullptr;
std::uint8_t QUTGamePad::mResetButtonDown = 0;
std::uint32_t QUTGamePad::mStickMode = 1;
std::uint32_t QUTGamePad::mClampMode = 1;
std::uint32_t QUTGamePad::mAnalogMode = 0;
// The hardware is reached through these three pointers, so another source of statuses or time, or
// another motor sink, can be put in without touching the read path.
QUTGamePad::ReadSource QUTGamePad::sReadSource = &PADRead;
QUTGamePad::MotorSink QUTGamePad::sMotorSink = &vesper::input::control_motor;
QUTGamePad::TimeSource QUTGamePad::sTimeSource = &vesper::os::get_time;

namespace {

bool sListsReady = false;

void ensureLists() {
  // The lists are reset once, before the first pad is linked; a later reset would drop the pads
  // already in them.
  if (sListsReady) return;
  QUTGamePad::mPadList.reset();
  QUTGamePad::mLongPressList.reset();
  sListsReady = true;
}

// Step 4 of the frame read for one status: sticks and buttons by the
// status's error code.
void updateFromStatus(const PadStatus& status, QUTGamePad::Button& button,
                      QUTGamePad::Stick& main, QUTGamePad::Stick& sub, std::uint32_t* resetMask,
                      int port) {
  if (status.err == 0) {
    // The sticks need the buttons held before this read, because a direction between the press and
    // release bands keeps its old bit.
    const std::uint32_t previous = button.mButton;
    const std::uint32_t mainBits = main.update(status.stickX, status.stickY, QUTGamePad::mStickMode,
                                               QUTGamePad::kMainStick, previous);
    const std::uint32_t subBits = sub.update(status.substickX, status.substickY,
                                             QUTGamePad::mStickMode, QUTGamePad::kCStick, previous);
    // Main stick directions go to bits 24 to 27 and sub stick directions to bits 16 to 19. A main
    // stick result of 2 becomes 0x02000000, so directions trigger and repeat like buttons.
    button.update(&status, mainBits << 24 | subBits << 16);
  } else if (status.err == -1) {
    // This error centres the sticks and releases all buttons, which still yields release edges for
    // whatever was held.
    main.update(0, 0, QUTGamePad::mStickMode, QUTGamePad::kMainStick, 0);
    sub.update(0, 0, QUTGamePad::mStickMode, QUTGamePad::kCStick, 0);
    button.update(nullptr, 0);
    // A replayed status comes with a null mask and port -1, so it cannot ask for a port reset.
    if (resetMask != nullptr && port >= 0) *resetMask |= QUTGamePad::kPortBits[port];
  } else {
    // Other errors keep the held buttons and stick positions and clear just the one-frame edges,
    // so a passing failure does not look like a release.
    button.mTrigger = 0;
    button.mRelease = 0;
    button.mRepeat = 0;
  }
}

}  // namespace

// A port outside the table becomes -1, meaning unassigned, and read looks for one later. The port
// number is set before the rumble is cleared, because the clear reads it to stop the right motor.
QUTGamePad::QUTGamePad(int port) {
  mButton.clear();
  mMainStick.clear();
  mSubStick.clear();
  mPortNum = static_cast<std::int16_t>(port >= 0 && port < kPortCount ? port : -1);
  mRumble.clear(this);
  ensureLists();
  mPadList.append(&mLink);
  if (mPortNum >= 0) ++mPadAssign[mPortNum];
  update();
  mPadRecord = nullptr;
  mPadReplay = nullptr;
  mResetWatchArmed = 1;
}

QUTGamePad::~QUTGamePad() {
  // Giving up the count lets assignPort hand the port to another pad once no pad holds it.
  if (mPortNum >= 0 && mPadAssign[mPortNum] > 0) --mPadAssign[mPortNum];
  mPortNum = -1;
  mPadList.remove(&mLink);
}

void QUTGamePad::init() {
  vesper::input::set_spec(5);
  mAnalogMode = 3;
  vesper::input::set_analog_mode(mAnalogMode);
  PADInit();
}

std::uint32_t QUTGamePad::read() {
  ensureLists();
  mReadResult = sReadSource(mPadStatus);
  if (mClampMode == 1) {
    vesper::input::clamp(mPadStatus);
  } else if (mClampMode == 2) {
    vesper::input::clamp_circle(mPadStatus);
  }
  // The hook gets the clamped statuses before anything is derived from them, so what it leaves in
  // the array is what ports and pads see.
  qstl::harness::tick_input_hook(mPadStatus);

  std::uint32_t resetMask = 0;
  for (int port = 0; port < kPortCount; ++port) {
    updateFromStatus(mPadStatus[port], mPadButton[port], mPadMainStick[port], mPadSubStick[port],
                     &resetMask, port);
  }

  for (QSUPtrLink* link = mPadList.getFirst(); link != nullptr; link = link->getNext()) {
    QUTGamePad* pad = static_cast<QUTGamePad*>(link->getObject());
    // A replaying pad builds its state from the recorded status and does not go through update, so
    // its reset watch, long-press watchers and rumble do not run in that frame.
    if (pad->mPadReplay != nullptr && pad->mPadReplay->isActive()) {
      PadStatus status{};
      pad->mPadReplay->read(&status);
      updateFromStatus(status, pad->mButton, pad->mMainStick, pad->mSubStick, nullptr, -1);
    } else {
      if (pad->mPortNum < 0) pad->assignPort();
      pad->update();
    }
    // Recording takes the port's status after clamping and the hook, and leaves out reads that
    // ended in an error.
    if (pad->mPadRecord != nullptr && pad->mPadRecord->isActive() && pad->mPortNum >= 0 &&
        mPadStatus[pad->mPortNum].err == 0) {
      pad->mPadRecord->write(&mPadStatus[pad->mPortNum]);
    }
  }

  // Failing ports are gathered during the loop and reset with one call, after the pads have seen
  // the error.
  if (resetMask != 0) vesper::input::reset_after_error(resetMask);
  checkResetButton();
  return mReadResult;
}

// Takes the lowest port that no pad holds and whose last read had no error. If there is none the
// pad stays at -1 and tries again at the next read.
void QUTGamePad::assignPort() {
  for (int port = 0; port < kPortCount; ++port) {
    if (mPadAssign[port] != 0 || mPadStatus[port].err != 0) continue;
    mPortNum = static_cast<std::int16_t>(port);
    mPadAssign[port] = 1;
    // The pad's repeat settings move to the port record, since update copies that record over the
    // pad's own and would lose them.
    mPadButton[port].setRepeat(mButton.mRepeatMask, mButton.mRepeatDelay, mButton.mRepeatRate);
    mRumble.clear(this);
    return;
  }
}

void QUTGamePad::update() {
  if (mPortNum < 0 || mPortNum >= kPortCount) return;
  const int port = mPortNum;
  // This copy replaces the whole button record, repeat settings included.
  mButton = mPadButton[port];
  mMainStick = mPadMainStick[port];
  mSubStick = mPadSubStick[port];
  mErrorStatus = mPadStatus[port].err;

  const std::int64_t now = sTimeSource();
  const bool locked = qstl::harness::session_locked();
  // The masked buttons must equal the combination exactly, so another button inside the mask
  // breaks it. The first matching frame just starts the timer; a mismatch, a disarmed watch or a
  // locked session stops it, and the hold begins anew.
  if (mResetWatchArmed != 0 && (mButton.mButton & kResetMask) == kResetCombination && !locked) {
    // After a reset has been noted the hold is no longer checked, so the callback is not repeated
    // for it.
    if (mResetOccurred == 0) {
      if (mResetTimerRunning != 0) {
        checkResetCombination(this, now - mResetTimerStart);
      } else {
        mResetTimerRunning = 1;
        mResetTimerStart = now;
      }
    }
  } else {
    mResetTimerRunning = 0;
  }

  if (!locked) {
    for (QSUPtrLink* link = mLongPressList.getFirst(); link != nullptr; link = link->getNext()) {
      LongPress* watcher = static_cast<LongPress*>(link->getObject());
      if (watcher->mActive == 0) continue;
      if ((mButton.mButton & watcher->mMask) == watcher->mCombination) {
        // Held flags and start times are kept per port, so two pads can hold the same combination
        // independently.
        if (watcher->mHeld[port] != 0) {
          watcher->check(port, now - watcher->mStart[port]);
        } else {
          watcher->mHeld[port] = 1;
          watcher->mStart[port] = now;
        }
      } else {
        watcher->mHeld[port] = 0;
      }
    }
  }

  mRumble.update(port);
}

// Both records are set: the port's because the next update copies it over the pad's, the pad's so
// that assignPort can carry the settings to a port found later.
void QUTGamePad::setButtonRepeat(std::uint32_t mask, std::uint32_t delay, std::uint32_t rate) {
  mButton.setRepeat(mask, delay, rate);
  if (mPortNum >= 0) mPadButton[mPortNum].setRepeat(mask, delay, rate);
}

QUTGamePad* QUTGamePad::findByPort(int port) {
  for (QSUPtrLink* link = mPadList.getFirst(); link != nullptr; link = link->getNext()) {
    QUTGamePad* pad = static_cast<QUTGamePad*>(link->getObject());
    if (pad->mPortNum == port) return pad;
  }
  return nullptr;
}

void QUTGamePad::clearForReset() {
  // Rumble is switched off first, while the ports can still accept the motor stop.
  Rumble::setEnabled(0);
  reset(0xF0000000u);
}

bool QUTGamePad::reset(std::uint32_t mask) { return vesper::input::reset(mask) != 0; }

void QUTGamePad::checkResetCombination(QUTGamePad* pad, std::int64_t elapsed) {
  if (elapsed < kResetHoldTicks) return;
  // The flag is set before the callback runs, so a pad updated from inside it does not report the
  // reset again.
  mResetOccurred = 1;
  mResetPort = pad->mPortNum;
  if (mResetCallback != nullptr) mResetCallback(mResetPort, mResetUserArg);
}

void QUTGamePad::checkResetButton() {
  if (mResetOccurred != 0) return;
  // The console's reset button is always up on the host.
  const std::uint8_t down = 0;
  if (down == 0 && mResetButtonDown != 0) {
    mResetOccurred = 1;
    mResetPort = -1;
    if (mResetCallback != nullptr) mResetCallback(-1, mResetUserArg);
  }
  mResetButtonDown = down;
}

// Update calls this for every frame of the hold after the first, so past the threshold the
// callback runs each time until the buttons change or the watcher is made inactive.
void QUTGamePad::LongPress::check(int port, std::int64_t elapsed) {
  if (port < 0 || elapsed < static_cast<std::int64_t>(mThreshold)) return;
  mFired = 1;
  mFiredPort[port] = 1;
  if (mCallback != nullptr) mCallback(port, this, mUserArg);
}

// Puts the port tables, lists, reset state and the three function pointers back to their starting
// values. The stick, clamp and analog modes keep theirs.
void QUTGamePad::resetState() {
  for (int port = 0; port < kPortCount; ++port) {
    mPadStatus[port] = PadStatus{};
    mPadButton[port] = Button{};
    mPadMainStick[port] = Stick{};
    mPadSubStick[port] = Stick{};
    mPadAssign[port] = 0;
    mMotorRunning[port] = 0;
  }
  mEnabledMask = 0xF0000000u;
  mReadResult = 0;
  mPadList.reset();
  mLongPressList.reset();
  sListsReady = true;
  mResetOccurred = 0;
  mResetPort = 0;
  mResetCallback = nullptr;
  mResetUserArg = nullptr;
  mResetButtonDown = 0;
  sReadSource = &PADRead;
  sMotorSink = &vesper::input::control_motor;
  sTimeSource = &vesper::os::get_time;
}

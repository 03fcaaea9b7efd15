// The soft reset: request, wait, fade and restart.
#include "sysVTU/ResetManager.h"

#include <cmath>

#include "Quarto/QUtility/QUTGamePad.h"
#include "Quarto/framework/QFWDisplay.h"
#include "ScreenFill.h"
#include "TSSystem/SysIF.h"
#include "qstl/os/report.h"
#include "qstl/runtime/game_video.h"
#include "qstl/sdk/sdk.h"
#include "sysVTU/DvdStatus.h"
#include "sysVTU/System.h"
#include "sysVTU/SystemHooks.h"
#include "sysVTU/Tufflet2MemoryCardMgr.h"
#include "sysVTU/VMFPlayer.h"
#include "vesper/dvd/dvd.h"

namespace {

// Carries a soft reset from request to restart, one step per update() call. The state goes from
// idle to fading out to resetting, and the waits must all be clear in the same frame before the
// fade or the restart moves on. draw() darkens the screen from the mFade value that fadeStep()
// advances. Sound, movie, card and restart calls go through the sHooks table, which
// installDefaultHooks() puts back to its defaults.
constexpr double kConsoleTicksPerSecond = 40'500'000.0;

ResetManager::Hooks defaultHooks() {
  ResetManager::Hooks hooks;
  hooks.driveFatal = [] { return vesper::dvd::get_drive_status() == -1; };
  hooks.cardWriteBusy = [] { return sys != nullptr && sys->mCardMgr != nullptr && sys->mCardMgr->isWriting(); };
  // One answer for System and the reset: whether the sound system exists.
  hooks.soundSystemExists = [] {
    const auto exists = SystemHooks::get().soundSystemExists;
    return exists != nullptr && exists();
  };
  hooks.audioIdle = [] {
    // No sound interface counts as idle, so the reset does not wait for a fade that nobody runs.
    const TSSystem::SysIF* sound = TSSystem::SysIF::sInstance;
    return sound == nullptr || sound->isResetFadeDone();
  };
  hooks.stopAllSound = [] {
    if (TSSystem::SysIF::sInstance != nullptr) TSSystem::SysIF::sInstance->stopAllSoundForReset();
  };
  hooks.setMovieVolume = [](float volume, int milliseconds) { VMFPlayerSetVolume(volume, milliseconds); };
  hooks.stopMovie = [] { VMFPlayerStop(); };
  hooks.shutdownPads = [] { QUTGamePad::clearForReset(); };
  hooks.prepareDisplay = [] { QFWDisplay::shutdownAll(); };
  hooks.softReset = [](bool toStartMenu) { qstl::sdk::reset_system(0, 0, toStartMenu ? 1 : 0); };
  hooks.log = [](const char* line) { qstl::os::report("%s", line); };
  return hooks;
}

}  // namespace

ResetManager::Hooks ResetManager::sHooks = defaultHooks();

void ResetManager::installDefaultHooks() { sHooks = defaultHooks(); }

// A hold of 0.5 seconds becomes 20,250,000 ticks. The product is made in double because a float
// holds whole numbers exactly only up to 16,777,216.
ResetManager::ResetManager(float holdSeconds)
    : mHoldTicks(static_cast<std::int64_t>(static_cast<double>(holdSeconds) *
                                           kConsoleTicksPerSecond)) {}

ResetManager::~ResetManager() = default;

// The test is strict: a sum that lands exactly on kFadeSeconds still returns false, and the fade
// ends one step later.
bool ResetManager::fadeStep() {
  const float sum = mFade + sys->mDeltaTime;
  mFade = sum > kFadeSeconds ? kFadeSeconds : sum;
  return sum > kFadeSeconds;
}

void ResetManager::draw() {
  if (mState == kIdle || sHooks.driveFatal()) return;
  // Black is complete after a quarter of a second: mFade 0.125 gives 127.5, rounded to 128, and
  // 0.25 gives 255. Larger values are capped, since the cast to a byte would wrap them.
  const long alpha = std::lround(mFade * 255.0f * 4.0f);
  SysScreen::fill(0, 0, 0, static_cast<std::uint8_t>(alpha > 255 ? 255 : alpha));
}

void ResetManager::update() {
  // A fatal drive error freezes the whole sequence, and draw() stops painting for the same reason.
  if (sHooks.driveFatal()) return;
  // Worked out anew on each call, so losing permission during the fade pauses it.
  const bool permitted = (mFlags & kPermitted) != 0 || sys->mDvdStatus->mMessage >= 0;

  if (mState == kIdle) {
    const bool padReset = QUTGamePad::mResetOccurred != 0;
    if (!padReset && (mFlags & kRequested) == 0) return;
    bool start = false;
    if ((mFlags & kRequested) != 0) {
      // A request made through the flag needs only permission; one from a pad must also come from
      // port -1, 0 or 1.
      start = permitted;
    } else {
      const std::int32_t port = QUTGamePad::mResetPort;
      start = permitted && port >= -1 && port <= 1;
    }
    if (start) {
      if (sHooks.soundSystemExists()) sHooks.stopAllSound();
      sHooks.setMovieVolume(0.0f, 120);
      mFlags |= kRequested;
      mState = kFadingOut;
    } else {
      // A refused request is dropped together with the pad's latch. Otherwise it would start by
      // itself once permission came.
      mFlags &= ~(kRequested | kToStartMenu);
      QUTGamePad::mResetOccurred = 0;
    }
    return;
  }

  // The checks do not return early, so each pending cause logs its own line and the audio counter
  // keeps running during a card write.
  bool wait = false;
  if (sHooks.cardWriteBusy()) {
    sHooks.log("\tメモリーカード書き込み終了待ち\n");
    wait = true;
  }
  if (sHooks.soundSystemExists() && !sHooks.audioIdle()) {
    sHooks.log("\tオーディオ終了待ち\n");
    // Equality makes the movie stop a single call, on the third frame of waiting for audio.
    if (++mAudioWaitFrames == 3) sHooks.stopMovie();
    wait = true;
  }
  if ((mFlags & kGraphicsBusy) != 0) {
    sHooks.log("\tGP処理終了待ち\n");
    wait = true;
  }
  if (!permitted) {
    sHooks.log("許可が出ていない\n");
    wait = true;
  }
  if (wait) return;

  if (mState == kFadingOut) {
    if (fadeStep()) mState = kResetting;
    return;
  }
  // Reached only in an update after the fade has ended and with no wait pending, so the disc
  // thread and display are not torn down during a card write.
  sHooks.shutdownPads();
  sys->destroyDvdThread();
  sHooks.prepareDisplay();
  if ((mFlags & kToStartMenu) != 0) {
    sHooks.softReset(true);
  } else {
    // The record must be filled before the reset call. The start menu branch leaves it untouched.
    qstl::RestartRecord& record = qstl::restart_record();
    record.marker = qstl::kRestartMarker;
    record.render_mode = static_cast<std::uint8_t>(System::getRenderModeIndex());
    sHooks.softReset(false);
  }
}

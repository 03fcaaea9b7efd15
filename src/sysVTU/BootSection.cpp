// The boot section: the boot screens and the resident loads behind them.
#include "sysVTU/BootSection.h"

#include <cmath>

#include "Quarto/Q2D/Q2DPicture.h"
#include "Quarto/QKernel/QKRArchive.h"
#include "Quarto/QKernel/QKRExpHeap.h"
#include "Quarto/QUtility/QUTFader.h"
#include "Quarto/QUtility/QUTFrameTimeBar.h"
#include "Quarto/QUtility/QUTTexture.h"
#include "Quarto/framework/QFWDisplay.h"
#include "TSM/SoundScene.h"
#include "TSSystem/SceneMgr.h"
#include "TSSystem/SysIF.h"
#include "bos/TScreenProgre.h"
#include "musl_math.h"
#include "qstl/bindings/game_config.h"
#include "qstl/game_hooks.h"
#include "qstl/os/retrace.h"
#include "qstl/os/video_interface.h"
#include "qstl/runtime/game_video.h"
#include "sysVTU/AramMgr.h"
#include "sysVTU/BootLogoPieces.h"
#include "sysVTU/CommonSaveData.h"
#include "sysVTU/Controller.h"
#include "sysVTU/GameConfig.h"
#include "sysVTU/Graphics.h"
#include "sysVTU/SectionHooks.h"
#include "sysVTU/System.h"
#include "sysVTU/TickTrace.h"
#include "sysVTU/Tufflet2MemoryCardMgr.h"
#include "vesper/vi/vi.h"

namespace {

// Runs the boot sequence as a state machine stepped by doUpdate(), while doDraw() picks the
// picture for the same state. The usual path is card options (0, 1), warning (2, 3), logo (4),
// Dolby mark (9) and end (10); a progressive scan request goes from 4 through the prompt (5) and
// its confirmation (7 or 8), with 6 as a wait after the mode switch. Disc work runs as jobs on the
// DVD thread through one shared request, so state changes wait for the pending count to reach
// zero. mElapsed is the shared timer and is restarted by whichever step needs it.
constexpr const char* kFile = "src\\sysVTU\\bootSection";
constexpr const char* kArchivePath = "/user/gorvath/arc/boot_us.szs";
using vesper::input::kButtonA;
using vesper::input::kButtonB;
constexpr std::uint32_t kSoundDecide = 0x1800;
constexpr std::uint32_t kSoundLogo = 0xC001101F;
constexpr float kFadeSeconds = 0.5f;
constexpr float kWarningTimeout = 60.0f;
constexpr float kPromptSeconds = 10.0f;
constexpr std::uint32_t kWhite = 0xFFFFFFFFu;

const char* const kPieceNames[BootSection::kPieceKinds] = {
    "title_red_5a3.bti", "title_yellow_5a3.bti", "title_blue_5a3.bti", "title_white_5a3.bti",
    "title_violet_5a3.bti"};

// Converts seconds to whole frames at the current frame time, dropping the fraction: 0.5 seconds
// at 0.03 per frame gives 16. mDeltaTime must not be zero.
int fadeFramesOf(float seconds) { return static_cast<int>(seconds / sys->mDeltaTime); }

// An absent fader passes both this test and faderClear(), so neither reads through a null pointer.
bool faderDark(QUTFader* fader) { return fader == nullptr || fader->mStatus == QUTFader::kCovered; }
bool faderClear(QUTFader* fader) { return fader == nullptr || fader->mStatus == QUTFader::kClear; }

// Without a card manager the card counts as idle, so the boot can go on.
bool cardBusy() {
  Game::MemoryCard::Mgr* card = sys->mCardMgr;
  return card != nullptr && (!card->isQueueEmpty() || card->getStatus() == 11);
}

void updateCard() {
  if (sys->mCardMgr != nullptr) sys->mCardMgr->update();
}

// A picture of the boot archive, made from its image header; null when the
// file is missing.
Q2DPicture* makePicture(void* image) {
  // Lets callers pass a failed load straight in; the null result is then skipped by picture() when
  // drawing.
  if (image == nullptr) return nullptr;
  auto* texture = new (QKRHeap::getCurrentHeap(), 0) QUTTexture();
  texture->storeImage(image, 0);
  return new (QKRHeap::getCurrentHeap(), 0) Q2DPicture(texture);
}

}  // namespace

void (*BootSection::sDrawHook)(const DrawCall& call) = nullptr;

bool BootSection::skipsLogos() { return qstl::game_config().skip_boot_logos || LauncherSwitch::isOn(); }

BootSection::BootSection(QKRHeap* heap) : Game::BaseHIOSection(nullptr, heap, true) {
  sys->setFrameRate(1);
  if (QUTFrameTimeBar* meter = QUTFrameTimeBar::get()) {
    meter->mVisible = false;
    meter->mMemoryBarVisible = false;
  }
  mController = new Controller(0);
  mController2 = new Controller(1);
  sys->createRomFont(QKRHeap::getCurrentHeap());
  // Load mode 1 holds for the boot screens; run() sets it back to 0 once the main loop ends, and
  // updateConfirmation() may do so earlier.
  if (Tufflet2ARAM::gMgr != nullptr) Tufflet2ARAM::gMgr->setLoadMode(1);
  // Must exist before the first update, because doUpdate() steps the pieces in every state without
  // a null check.
  mPieces = new BootLogoPieces();
  mFadeTime = kFadeSeconds;
  TickTrace::sBootState = mState;
}

BootSection::~BootSection() {
  // Marks that no boot section is alive; while one is, the value mirrors mState.
  TickTrace::sBootState = -1;
  delete mPieces;
  delete mPrompt;
  delete mController2;
  delete mController;
  sys->deleteRomFont();
}

void BootSection::loadBootArchive() {
  // The mount comes first because the loads below look their files up in the mounted archive.
  mArchive = QKRArchive::mount(kArchivePath, QKRArchive::kMountMem, QKRHeap::getCurrentHeap(), 1);
  T2_ASSERT(kFile, mArchive != nullptr);
  if (mArchive == nullptr) return;
  mMakerLogo = makePicture(QKRFileLoader::loadGlobal("/data/timg/korrino_376x104.bti"));
  T2_ASSERT(kFile, mMakerLogo != nullptr);
  mDolby = makePicture(QKRFileLoader::loadGlobal("/data/timg/dolby_mark.bti"));
  T2_ASSERT(kFile, mDolby != nullptr);
  mWarning = makePicture(QKRFileLoader::loadGlobal("/data/timg/warning.bti"));
  T2_ASSERT(kFile, mWarning != nullptr);
  mPressStart = makePicture(QKRFileLoader::loadGlobal("/data/timg/warning_pstart.bti"));
  T2_ASSERT(kFile, mPressStart != nullptr);
  for (int i = 0; i < kPieceKinds; ++i) {
    char name[64];
    std::snprintf(name, sizeof name, "timg/%s", kPieceNames[i]);
    // A path from the archive's root folder ("data"): the same folder the
    // "/data/timg/..." names reach through the archive's volume name.
    void* image = mArchive->loadByPath(name);
    T2_ASSERT(kFile, image != nullptr);
    // One absent texture leaves its slot unset and the loop carries on; drawLogo() checks for null
    // before drawing.
    if (image == nullptr) continue;
    mPieceTextures[i] = new (QKRHeap::getCurrentHeap(), 0) QUTTexture();
    mPieceTextures[i]->storeImage(image, 0);
  }
}

void BootSection::runPreload() {
  // Makes the system heap current for the load, so what it takes from the current heap does not
  // come from this section's heap. The previous heap has to be put back for the code that follows.
  QKRHeap* previous = QKRHeap::makeCurrent(sys->mSystemHeap);
  if (Tufflet2ARAM::gMgr != nullptr) Tufflet2ARAM::gMgr->load();
  QKRHeap::makeCurrent(previous);
}

// mPrompt is already set while its resources are still loading, so a non-null pointer does not
// mean ready. updateLogo() waits for the pending count to reach zero before the prompt is opened
// or updated.
void BootSection::loadPrompt() {
  mPrompt = new bos::TScreenProgre();
  mPrompt->create();
  mPrompt->loadResource();
}

// Reuses the request that carried the archive and prompt jobs, so both callers queue it only when
// no disc request is pending.
void BootSection::queuePreload() { sys->runOnDvdThread(&mRequest, &mPreloadJob); }

// The archive job has to finish before the main loop starts, since the states draw its pictures.
// After the loop the function waits again, because the preload may still be using this object's
// request.
void BootSection::run() {
  QKRHeap::makeCurrent(mHeap);
  sys->runOnDvdThread(&mRequest, &mArchiveJob);
  while (sys->countPendingDvdRequests() != 0) idleFrame();
  sys->requestResidentSound();
  setState(0);
  Section::run();
  if (Tufflet2ARAM::gMgr != nullptr) Tufflet2ARAM::gMgr->setLoadMode(0);
  while (sys->countPendingDvdRequests() != 0) idleFrame();
  mIsMainActive = 0;
}

void BootSection::setState(int state) {
  // Setting the current state again does nothing, so the fade-in and timer reset below happen only
  // on a real change into state 4.
  if (state == mState) return;
  mState = state;
  TickTrace::sBootState = mState;
  if (state == 4) {
    if (mFader != nullptr) mFader->startFadeIn(fadeFramesOf(kFadeSeconds));
    mElapsed = 0.0f;
  }
}

// Called on each logo update, but queues the prompt job at most once: mNextState becomes 5 on the
// first request, and m2DActive shuts the choice once updateLogo() starts to leave the screen.
// Asking needs the cable plus either the stored progressive setting or the B button.
void BootSection::decidePrompt() {
  if (Game::GameConfig::parms.mKorrinoVersion() != 0 || System::getRenderModeIndex() == 1) return;
  const bool cable = qstl::os::dtv_status() == 1;
  if ((qstl::progressive_mode() == 1 || (mController->mButton.mButton & kButtonB) != 0) && cable) {
    if (mNextState != 5 && m2DActive == 0) {
      mNextState = 5;
      mAskProgressive = 1;
      sys->runOnDvdThread(&mRequest, &mPromptJob);
    }
  } else if (!cable) {
    // Without the cable the stored progressive setting is dropped.
    qstl::set_progressive_mode(0);
  }
}

void BootSection::updateWarning() {
  if (skipsLogos()) {
    if (sys->countPendingDvdRequests() == 0) {
      // This route jumps over the logo state, where the preload is normally queued, so it is
      // queued here.
      queuePreload();
      setState(10);
    }
    return;
  }
  // First pass: the screen is still covered, so the fade-in starts. The timer is zeroed here and
  // counts only once the fader is clear, so fade time is not part of the hold or the timeout.
  if (faderDark(mFader)) {
    if (mFader != nullptr) mFader->startFadeIn(fadeFramesOf(kFadeSeconds));
    mElapsed = 0.0f;
    return;
  }
  if (!faderClear(mFader)) return;
  mElapsed += sys->mDeltaTime;
  const bool pressed = mController->mButton.mTrigger != 0;
  // A press before the hold time is ignored rather than remembered. With no press the screen
  // leaves by itself after 60 seconds, without the sound.
  if (pressed && mElapsed > kHoldSeconds) {
    TSSystem::playSystemSe(kSoundDecide);
  } else if (pressed || mElapsed <= kWarningTimeout) {
    return;
  }
  if (mFader != nullptr) mFader->startFadeOut(fadeFramesOf(kFadeSeconds));
  setState(3);
}

// Leaves the logo once the hold time is over and no disc request is pending, which also means a
// requested prompt is loaded. With a prompt it goes straight to state 5; otherwise one pass starts
// the fade-out and later passes wait for the covered screen before state 9.
void BootSection::updateLogo() {
  decidePrompt();
  mElapsed += sys->mDeltaTime;
  const int before = mState;
  if (mElapsed > kHoldSeconds && sys->countPendingDvdRequests() == 0) {
    m2DActive = 1;
    if (mNextState == 5) {
      setState(5);
      mElapsed = 0.0f;
      if (mPrompt != nullptr) mPrompt->open(0, kFadeSeconds);
      qstl::set_progressive_mode(1);
    } else if (mNextState != 9) {
      mNextState = 9;
      if (mFader != nullptr) mFader->startFadeOut(fadeFramesOf(kFadeSeconds));
    } else if (faderDark(mFader)) {
      setState(9);
    }
  }
  // Both exits from the logo pass here, so the preload is queued once, on the update that changes
  // the state.
  if (mState != before) queuePreload();
}

void BootSection::updatePrompt() {
  // The timer stops at 10 seconds, so decideNow() is called at most once, on the update that
  // crosses the limit.
  if (mElapsed < kPromptSeconds) {
    mElapsed += sys->mDeltaTime;
    if (mElapsed >= kPromptSeconds && mPrompt != nullptr) mPrompt->decideNow();
  }
  if (mPrompt == nullptr) return;
  if (mPrompt->isDecided() && mPrompt->mOpen != 0) {
    mPrompt->close(kFadeSeconds);
    // Pushes the timer to its limit so that it cannot force a decision after the player has made
    // one.
    mElapsed = kPromptSeconds;
  }
  if (mPrompt->isFinished()) {
    // The same prompt object is opened again with page 2 for progressive or page 1 for the other
    // answer, and states 8 and 7 remember which one it was.
    const int next = mPrompt->isProgressiveChosen() ? 8 : 7;
    setState(next);
    mPrompt->open(next == 8 ? 2 : 1, kFadeSeconds);
    mElapsed = 0.0f;
  }
}

// Works in two phases split by mNextState. While it is not 9, the message stays for over a second,
// then the prompt closes and, once mOpen is 0, the fade-out starts. Afterwards it waits for a
// covered screen and a finished prompt before it touches the render mode.
void BootSection::updateConfirmation() {
  if (faderClear(mFader) && mNextState != 9) {
    mElapsed += sys->mDeltaTime;
    if ((mController->mButton.mTrigger & kButtonA) != 0 || mElapsed > 2.0f) {
      if (Tufflet2ARAM::gMgr != nullptr) Tufflet2ARAM::gMgr->setLoadMode(0);
    }
    if (mElapsed > 1.0f && sys->countPendingDvdRequests() == 0 && mPrompt != nullptr) {
      if (mPrompt->mOpen != 0) {
        mPrompt->close(kFadeSeconds);
      } else if (mFader != nullptr) {
        mFader->startFadeOut(fadeFramesOf(kFadeSeconds));
        mNextState = 9;
      }
    }
    return;
  }
  if (!faderDark(mFader) || mPrompt == nullptr || !mPrompt->isFinished()) return;
  if (mState == 7) {
    System::setRenderMode(0);
    setState(9);
  } else {
    qstl::os::video_stub(1);
    qstl::os::wait_for_retrace();
    qstl::os::wait_for_retrace();
    System::setRenderMode(1);
    // State 6 counts from zero, so the timer has to be cleared after the time spent on the
    // message.
    mElapsed = 0.0f;
    setState(6);
  }
}

bool BootSection::doUpdate() {
  mPieces->step(sys->mDeltaTime, mShake);
  switch (mState) {
    case 0:
      updateCard();
      // The card is read only after the disc requests are done, and state 1 then waits for the
      // card to go idle before it applies what was read.
      if (sys->countPendingDvdRequests() != 0) break;
      if (Game::GameConfig::parms.mKorrinoVersion() != 0) {
        if (CommonSaveData* save = sys->getCommonSaveData()) save->mRumble = 0;
      } else if (Game::GameConfig::parms.mE3version() == 0 && sys->mCardMgr != nullptr) {
        sys->mCardMgr->requestReadOptions();
        // In a harness run the read ends before the next frame, as disc
        // jobs do, so every machine boots tick for tick alike.
        qstl::game_hooks::dvd_wait([](void*) { return !cardBusy(); }, nullptr, true);
      }
      setState(1);
      break;
    case 1: {
      updateCard();
      const TSSystem::Scene* global =
          TSSystem::SceneMgr::sInstance != nullptr ? TSSystem::SceneMgr::sInstance->getGlobalScene() : nullptr;
      T2_ASSERT(kFile, global != nullptr);
      if (global == nullptr || cardBusy()) break;
      if (CommonSaveData* save = sys->getCommonSaveData()) save->applySettings();
      sys->requestResidentData();
      setState(2);
      sys->allowReset();
      break;
    }
    case 2:
      updateWarning();
      break;
    case 3:
      if (!faderDark(mFader)) break;
      setState(4);
      // The pieces have been stepping since the first update, behind the warning too, so they are
      // put back to their start to appear together with the jingle.
      mPieces->reset();
      TSM::startGlobalJingle(kSoundLogo);
      break;
    case 4:
      updateLogo();
      break;
    case 5:
      updatePrompt();
      break;
    case 6:
      // Counts updates here, not seconds: the state ends on the 151st one.
      mElapsed += 1.0f;
      if (mElapsed > 150.0f) {
        qstl::os::video_stub(0);
        qstl::os::wait_for_retrace();
        setState(9);
      }
      break;
    case 7:
    case 8:
      updateConfirmation();
      break;
    case 9:
      // The state is entered with the screen covered, so the first pass starts the fade-in; the
      // one second of display counts only after the fade is over.
      if (faderDark(mFader)) {
        if (mFader != nullptr) mFader->startFadeIn(fadeFramesOf(kFadeSeconds));
        mElapsed = 0.0f;
      } else if (faderClear(mFader)) {
        mElapsed += sys->mDeltaTime;
        if (mElapsed > 1.0f) setState(10);
      }
      break;
    case 10:
      mIsMainActive = 0;
      mFadeTime = kFadeSeconds;
      break;
    default:
      break;
  }
  // Set by updateLogo() only when no disc request is pending, so the prompt is not updated while
  // it is still loading.
  if (m2DActive != 0) {
    if (mPrompt != nullptr) mPrompt->update();
    updateCard();
  }
  return mIsMainActive != 0;
}

void BootSection::picture(const char* what, Q2DPicture* picture, float x, float y, float w, float h,
                          std::uint32_t colour, float angle) {
  // A set hook replaces the drawing and is called even for a null picture, as the null check comes
  // after it.
  if (sDrawHook != nullptr) {
    sDrawHook(DrawCall{what, x, y, w, h, colour, angle});
    return;
  }
  if (picture == nullptr) return;
  picture->setCornerColors(colour, colour, colour, colour);
  picture->setWhiteColor(colour);
  picture->drawAt(x, y, w, h, false, false, false);
}

void BootSection::drawLogo() {
  static const char* const kPieceLabels[kPieceKinds] = {"piece red", "piece yellow", "piece blue",
                                                        "piece white", "piece violet"};
  for (int i = 0; i < mPieces->mCount; ++i) {
    const BootLogoPieces::Piece& p = mPieces->mPieces[i];
    if (p.mState == BootLogoPieces::kGone) continue;
    QUTTexture* texture = mPieceTextures[p.mKind];
    const float w = texture != nullptr ? texture->getWidth() : 0.0f;
    const float h = texture != nullptr ? texture->getHeight() : 0.0f;
    const BootLogoPieces::Placement at = BootLogoPieces::placement(p);
    const float width = w * at.scaleX;
    const float height = h * at.scaleY;
    if (sDrawHook != nullptr) {
      // The hook gets the middle of the piece's bottom edge, as placement() returns it, while the
      // real drawing needs the top left corner. A 40 by 60 piece at 200, 300 is drawn from 180,
      // 240.
      sDrawHook(DrawCall{kPieceLabels[p.mKind], at.x, at.y, width, height, kWhite, at.angle});
    } else if (texture != nullptr) {
      Q2DPicture piece(texture);
      piece.drawAt(at.x - width * 0.5f, at.y - height, width, height, false, false, false);
    }
  }
  // The logo is shifted by up to half of mShake each way, so a fresh shake of 15 moves it by at
  // most 7.5.
  const float jy = (BootLogoPieces::random() - 0.5f) * mShake;
  const float jx = (BootLogoPieces::random() - 0.5f) * mShake;
  // The low byte is alpha: opaque blue for language 5, the "jpn/" index in DispMember.cpp, and
  // opaque red for the others.
  const std::uint32_t colour = sys->mLanguage == 5 ? 0x0046FFFFu : 0xDC0000FFu;
  picture("maker logo", mMakerLogo, 117.0f + jx, 154.0f + jy, 376.0f, 104.0f, colour);
  // Fades per draw, not by time: 15, 14.1, about 13.25 and so on.
  if (mShake > 0.0f) mShake *= 0.94f;
}

void BootSection::doDraw(Graphics& graphics) {
  if (skipsLogos()) return;
  graphics.setOrtho2D();
  switch (mState) {
    case 0:
    case 1:
    case 2:
    case 3:
      picture("warning", mWarning, 0.0f, 0.0f, 608.0f, 448.0f, kWhite);
      if (mElapsed > kHoldSeconds) {
        // Pulses once a second, starting from invisible: 0 at the end of the hold time, 255 half a
        // second later, 0 again after a full second.
        const float alpha = (1.0f - musl_cosf(2.0f * 3.14159265f * (mElapsed - kHoldSeconds))) * 127.5f;
        const auto a = static_cast<std::uint32_t>(alpha);
        picture("press start", mPressStart, 0.0f, 360.0f, 608.0f, 48.0f, 0xFFFFFF00u | (a & 0xFF));
      }
      break;
    case 4:
      drawLogo();
      break;
    case 5:
    case 7:
    case 8:
      drawLogo();
      if (mPrompt != nullptr) mPrompt->draw(graphics);
      break;
    case 9:
    case 10:
      picture("dolby", mDolby, 189.0f, 150.0f, 232.0f, 112.0f, kWhite);
      break;
    default:
      break;
  }
}

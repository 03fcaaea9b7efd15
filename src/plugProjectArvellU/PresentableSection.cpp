// The play section that frames between ticks may draw.
#include "Game/PresentableSection.h"

#include "Game/Cave/RandMapMgr.h"
#include "Game/GameSystem.h"
#include "Game/MoviePlayer.h"
#include "Game/SingleGameSection.h"
#include "Game/StoryCaveState.h"
#include "Game/StoryDayState.h"
#include "Game/VsGameSection.h"
#include "Game/VsGameState.h"
#include "Quarto/QUtility/QUTFader.h"
#include "Quarto/QUtility/QUTGamePad.h"
#include "sysVTU/DvdStatus.h"
#include "sysVTU/GameFlow.h"
#include "sysVTU/ResetManager.h"
#include "sysVTU/SmoothPresent.h"
#include "sysVTU/System.h"

namespace Game {
namespace {

// The story day or cave state with nothing holding it, or the versus
// battle while its status is not frozen.
bool playStateRuns(BaseGameSection* section) {
  if (auto* single = dynamic_cast<SingleGameSection*>(section); single != nullptr) {
    SingleGame::State* state = single->mCurrentState;
    // A section between states, or already leaving, counts as not running.
    if (state == nullptr || single->mIsExiting) return false;
    // The state's mId decides which type the static_cast goes to, so the id and the class must
    // stay paired.
    if (state->mId == SingleGame::kGameState) {
      const auto* day = static_cast<SingleGame::GameState*>(state);
      return !day->mExitStarted && !day->mSaveScreenOpen;
    }
    if (state->mId == SingleGame::kCaveState) {
      const auto* cave = static_cast<SingleGame::CaveState*>(state);
      return !cave->mExitStarted && !cave->mSaveScreenOpen;
    }
    // Any other story state is left to the normal frames.
    return false;
  }
  if (auto* versus = dynamic_cast<VsGameSection*>(section); versus != nullptr) {
    VsGame::State* state = versus->mCurrentState;
    if (state == nullptr || state->mId != VsGame::kGame) return false;
    // Bit 15 of the flags is the sign bit after the cast: 0x7FFF stays positive and the battle
    // runs, while 0x8000 becomes negative and it does not.
    return static_cast<std::int16_t>(static_cast<VsGame::GameState*>(state)->mFlags) >= 0;
  }
  return false;
}

}  // namespace

// Returns the section only if no test objects; the first that does gives null. The null tests come
// first because the later lines use sys, the game flow and gameSystem without asking again.
Section* presentableSection() {
  if (sys == nullptr || sys->mGameFlow == nullptr || gameSystem == nullptr || gameSystem->mSection == nullptr) {
    return nullptr;
  }
  BaseGameSection* section = gameSystem->mSection;
  // The section the game system holds must also be the one the game flow is running, which fails
  // while the flow has another section current.
  if (sys->mGameFlow->getCurrentSection() != section) return nullptr;
  if (!playStateRuns(section)) return nullptr;
  // The split screen of the two-player modes, and every pause.
  if (gameSystem->mMode == kModeVersus || gameSystem->mMode == kModeChallenge2P) return nullptr;
  if (gameSystem->isPausedSoft() || gameSystem->mIsMenuFreeze != 0 || gameSystem->mIsMoviePause != 0) return nullptr;
  // A missing movie player, disc status, reset manager or fader counts as no objection, unlike the
  // missing objects tested at the top.
  if (moviePlayer != nullptr && moviePlayer->isPlaying()) return nullptr;
  if (sys->mDvdStatus != nullptr && sys->mDvdStatus->isErrorOccurred()) return nullptr;
  if (sys->mResetManager != nullptr && sys->mResetManager->mState != ResetManager::kIdle) return nullptr;
  if (QUTGamePad::mResetOccurred != 0 || section->mIsResetRequested != 0) return nullptr;
  if (section->mIsMainActive == 0 || section->mDisplay == nullptr) return nullptr;
  // Just the fully clear state passes, so a fade in either direction blocks the section.
  if (section->mFader != nullptr && section->mFader->mStatus != QUTFader::kClear) return nullptr;
  if (section->mFadeObject != nullptr && section->mFadeObject->isRunning()) return nullptr;
  // A frame capture the next 2D pass serves.
  if ((section->mCaptureFlags & 3) != 0 || section->mExtraCaptureTexture != nullptr) return nullptr;
  // The dynamic_cast gives null both for no generator at all and for one of another type, and
  // neither blocks the section.
  if (auto* floor = dynamic_cast<Cave::GeneratedRandMapMgr*>(Cave::randMapMgr); floor != nullptr && floor->mRadarRequest) {
    return nullptr;
  }
  return section;
}

// Hands over the function, not a section, so the answer is worked out from the state at the time
// of the call.
void usePresentableSection() { SmoothPresent::setSectionSource(&presentableSection); }

}  // namespace Game

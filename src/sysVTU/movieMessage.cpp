// The cut-scene message window: the window pane on its arc, the blinking
// A-button panes, the pod icon's flight and the control's state machine.
#include "T2QME/movieMessage.h"

#include <cmath>
#include <cstdio>

#include "Game/GameSystem.h"
#include "Game/MoviePlayer.h"
#include "Game/PlayData.h"
#include "Quarto/Q2D/Q2DAnimation.h"
#include "Quarto/Q2D/Q2DAnmLoader.h"
#include "Quarto/Q2D/Q2DGrafContext.h"
#include "Quarto/Q2D/Q2DTextBox.h"
#include "Quarto/QKernel/QKRArchive.h"
#include "T2QME/messageMgr.h"
#include "TSSystem/SysIF.h"
#include "qstl/os/rng.h"
#include "sysCommonU/SysMath.h"
#include "sysVTU/LoadResource.h"
#include "sysVTU/System.h"
#include "vesper/mtx/mtx.h"
#include "vesper/vi/vi.h"
#include "vesper/vx/transform.h"

namespace T2QME::Movie {

namespace {

// Runs the cut-scene message window through four states: closed, opening, typing and closing.
// TControl::update first advances the panes and the pod icon, then looks at their modes to decide
// whether the state may change, and setState starts the sounds and movements that belong to the
// new state. Typing is held through kStopped on the sequence processor until the window has come
// to rest. The processor's page-wait flag in turn drives the blinking panes. When the control is
// tied to the movie player, finishing or skipping a message also releases the player's hold.
constexpr const char* kFile = "src\\sysVTU\\movieMessage";
constexpr float kPi = 3.1415927f;

// A random number in [0, 1) from the game's generator.
float unit() { return static_cast<float>(qstl::rng::rand()) / 32768.0f; }

void normalise(float v[3]) {
  const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  // A zero vector is left as it is, which avoids a division by zero.
  if (length <= 0.0f) return;
  for (int i = 0; i < 3; ++i) v[i] /= length;
}

// The pane is moved by a difference, so the current translation is subtracted to reach an absolute
// position.
void setTranslation(Q2DPane* pane, float x, float y) {
  pane->moveBy(x - pane->getTranslateX(), y - pane->getTranslateY());
}

QKRArchive* mountArchive(const char* path) {
  if (LoadResource::gLoadResourceMgr == nullptr) return nullptr;
  LoadResource::Request request(path);
  LoadResource::Node* node = LoadResource::gLoadResourceMgr->mountArchive(request);
  return node != nullptr ? node->mArchive : nullptr;
}

}  // namespace

bool usesGoldPod() { return Game::playData != nullptr && (Game::playData->mClearFlags & 1) != 0; }

// ---- window pane ------------------------------------------------------------

void WindowPane::init() {
  if (mPane == nullptr) return;
  mRestX = mPane->getTranslateX();
  mRestY = mPane->getTranslateY();
}

// Starts from the far end of the arc at 90 degrees. placeAt snaps the pane there, so no speed or
// position from an earlier closing carries over.
void WindowPane::open(float duration) {
  if (mPane != nullptr) mPane->show();
  mMode = kOpening;
  mTime = 0.0f;
  mDuration = duration;
  mAngle = 90.0f;
  placeAt(mAngle);
}

// Unlike open, this does not snap the pane: the next update works out the angle from mTime, and
// the pane swings away from wherever it is.
void WindowPane::close(float duration) {
  if (mPane != nullptr) mPane->show();
  mMode = kClosing;
  mTime = 0.0f;
  mDuration = duration;
  mAngle = 90.0f;
}

void WindowPane::update() {
  float a = 0.0f;
  switch (mMode) {
    case kHidden:
    case kClosed:
      if (mPane != nullptr) mPane->hide();
      // The inverse of the formula below the switch, so a hidden pane keeps its present angle.
      a = mMode == kClosed ? 0.0f : (mAngle - 90.0f) / 180.0f;
      break;
    case kOpening: {
      mTime += frameTime();
      if (mTime > mDuration) {
        mTime = mDuration;
        const float speed = std::sqrt(mVelocityX * mVelocityX + mVelocityY * mVelocityY);
        // The duration is only the least opening time. The pane trails its target, so kOpen waits
        // until the speed left by the last place call is under 10; until then mTime stays clamped
        // and the target stays at the end of the arc.
        if (speed < 10.0f) mMode = kOpen;
      }
      a = mDuration > 0.0f ? mTime / mDuration : 1.0f;
      break;
    }
    case kOpen:
      a = 1.0f;
      break;
    case kClosing:
      mTime += frameTime();
      if (mTime > mDuration) {
        mMode = kClosed;
        mTime = mDuration;
      }
      // Closing runs the same arc backwards, and a duration of zero puts it at its end at once.
      // kClosed is set in this call, but the pane is hidden only by the next one.
      a = 1.0f - (mDuration > 0.0f ? mTime / mDuration : 1.0f);
      break;
    default:
      break;
  }
  // Maps 0 to 90 degrees, the far end, and 1 to 270 degrees, the resting place.
  mAngle = a * 180.0f + 90.0f;
  place(mAngle);
}

// Puts the pane exactly on the arc with no speed. The place call that follows then finds no
// distance to cover and only sets the translation, rotation and scale.
void WindowPane::placeAt(float degrees) {
  const float d = degrees * kPi / 180.0f;
  mX = mRestX + 500.0f + 500.0f * sinByTable(d);
  mY = mRestY + 500.0f * cosByTable(d);
  mVelocityX = 0.0f;
  mVelocityY = 0.0f;
  place(degrees);
}

void WindowPane::place(float degrees) {
  const float d = degrees * kPi / 180.0f;
  // The arc is a circle of radius 500 centred 500 to the right of the rest position. At 90 degrees
  // the target is 1000 to the right, at 180 it is 500 to the right with y lower by 500, and at 270
  // it is the rest position itself.
  const float targetX = mRestX + 500.0f + 500.0f * sinByTable(d);
  const float targetY = mRestY + 500.0f * cosByTable(d);
  // A damped spring: a fifth of the gap is added to the speed, and 72 percent of the sum is kept.
  // A pane standing 100 away moves 14.4 in its first step. The step is per call and does not scale
  // with the frame time.
  mVelocityX = (mVelocityX + (targetX - mX) * 0.2f) * 0.72f;
  mVelocityY = (mVelocityY + (targetY - mY) * 0.2f) * 0.72f;
  mX += mVelocityX;
  mY += mVelocityY;
  if (mPane == nullptr) return;
  setTranslation(mPane, mX, mY);
  // Follows the pane's real position, not the target, so the tilt trails with the spring. At rest
  // the arctangent is -90 degrees and the sum is 0, which leaves the pane upright.
  mPane->rotate(atan2ByTable(mX - (mRestX + 500.0f), mY - mRestY) * 180.0f / kPi + 90.0f);
  // Twice the size at 90 degrees, shrinking to normal size at 270.
  const float scale = 1.0f + std::fabs(degrees - 270.0f) / 180.0f;
  mPane->setScale(scale, scale);
}

// ---- A-button pane ----------------------------------------------------------

void AbtnPane::init() {
  // The pane is shown with zero alpha and from then on appears and disappears through alpha alone.
  if (mPane != nullptr) {
    mPane->setAlpha(0);
    mPane->show();
  }
  mMode = kFadingOut;
}

void AbtnPane::update() {
  const float c = cosByTable(2.0f * kPi * mPhase);
  const float dt = frameTime();
  // Visibility takes half a unit of frame time to cross its full range and scales the blink, so
  // the pane fades smoothly whatever the phase.
  if (mMode == kFadingOut) {
    mVisibility -= 2.0f * dt;
    if (mVisibility < 0.0f) mVisibility = 0.0f;
  } else {
    mVisibility += 2.0f * dt;
    if (mVisibility > 1.0f) mVisibility = 1.0f;
  }
  mPhase += dt;
  if (mPhase > 1.0f) mPhase = 0.0f;
  // The cosine becomes a pulse from 0 to 1: phase 0 gives alpha 0, and phase 0.5 gives 255 times
  // the visibility.
  if (mPane != nullptr) mPane->setAlpha(static_cast<std::uint8_t>(std::lround((1.0f - c) * 0.5f * 255.0f * mVisibility)));
}

// ---- pod icon ---------------------------------------------------------------

namespace {
float frameWidth() {
  const vesper::vi::VideoMode* mode = System::getRenderModeObj();
  return mode != nullptr ? static_cast<float>(mode->fb_width) : 608.0f;
}
float frameHeight() {
  const vesper::vi::VideoMode* mode = System::getRenderModeObj();
  return mode != nullptr ? static_cast<float>(mode->efb_height) : 448.0f;
}
}  // namespace

PodIconScreen::PodIconScreen() {
  mPosition[0] = 0.75f * frameWidth();
  mPosition[1] = frameHeight();
  mPosition[2] = 100.0f;
  mShown = false;
}

// The position is not reset, so the flight starts wherever the icon is. The heading points right
// with a random slope, and update bends it towards the target at the origin.
void PodIconScreen::flyIn() {
  mHeading[0] = 1.0f;
  mHeading[1] = unit();
  mHeading[2] = 0.0f;
  normalise(mHeading);
  mTarget[0] = mTarget[1] = mTarget[2] = 0.0f;
  mShown = true;
  mState = kFlyingIn;
}

void PodIconScreen::flyOut() {
  // Either 0 or 1, as unit stays below 1; it picks one of two exit heights. The exit's x lies
  // between 0.3 and 0.8 of the frame width.
  const int k = static_cast<int>(unit() * 2.0f);
  const float x = frameWidth() * (unit() * 0.5f + 0.3f);
  mTarget[0] = x;
  mTarget[1] = k == 1 ? frameHeight() * 0.65f : -1.25f * frameHeight();
  mTarget[2] = 100.0f;
  const float w = unit();
  const float v = unit();
  mHeading[0] = v * 0.5f + 0.5f;
  mHeading[1] = w;
  mHeading[2] = 0.0f;
  normalise(mHeading);
  mState = kFlyingOut;
}

void PodIconScreen::update() {
  if (mState != kIdle) {
    for (int i = 0; i < 3; ++i) {
      if (mAnimations[i] == nullptr) continue;
      mFrames[i] += 1.0f;
      if (mFrames[i] >= mAnimations[i]->getFrameMax()) mFrames[i] = 0.0f;
      mAnimations[i]->setFrame(mFrames[i]);
    }
    animateAll();
    float d[3] = {mTarget[0] - mPosition[0], mTarget[1] - mPosition[1], mTarget[2] - mPosition[2]};
    const float distance = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    if (distance > 0.0001f) {
      float n[3] = {d[0] / distance, d[1] / distance, d[2] / distance};
      // How well the heading agrees with the target direction: 1 when flying straight at it, 0.5
      // when at right angles, 0 when flying away.
      const float s = (n[0] * mHeading[0] + n[1] * mHeading[1] + n[2] * mHeading[2] + 1.0f) * 0.5f;
      // The pull is stronger the further the heading is off, from 0.2 when aligned to 0.4 when
      // opposite.
      for (int i = 0; i < 3; ++i) mHeading[i] += n[i] * (2.0f - s) * 0.2f;
      normalise(mHeading);
      // The step shrinks with the distance, so the icon slows as it nears the target. Well aligned
      // and 100 away it moves 35; at right angles it moves only 8.75.
      for (int i = 0; i < 3; ++i) mPosition[i] += mHeading[i] * (s * s * distance * 0.35f);
    }
    const float o = usesGoldPod() ? -25.0f : -10.0f;
    mTuneOffsetX = mPosition[0] - 250.0f - 15.2f;
    mTuneOffsetY = mPosition[1] + o - 15.2f;
    const float z = mPosition[2] / 20.0f;
    // Depth acts as size: z of 100 gives 5.7, and any z of 10 or less gives 1.425 because of the
    // lower bound.
    mTuneScaleX = mTuneScaleY = ((z > 0.5f ? z : 0.5f) + 1.0f) * 0.95f;
    // This is the distance before the step above, so arrival is noticed one update after the icon
    // comes within 10.
    if (distance < 10.0f) {
      if (mState == kFlyingOut) {
        mState = kGone;
      } else if (mState == kFlyingIn) {
        mState = kArrived;
        TSSystem::playSystemSe(kFlySe, 0);
      }
    } else if (mState == kFlyingIn || mState == kArrived) {
      TSSystem::playSystemSe(kFlySe, 0);
    }
  }
  T2DScreen::Mgr_tuning::update();
}

// ---- control ----------------------------------------------------------------

TControl::TControl() = default;

TControl::~TControl() {
  // Panes are detached before they are deleted, and all of this happens while the screen they were
  // attached to still exists.
  for (AbtnPane*& pane : mAbtnPanes) {
    if (pane == nullptr) continue;
    pane->remove();
    delete pane;
  }
  if (mWindowPane != nullptr) {
    mWindowPane->remove();
    delete mWindowPane;
  }
  delete mWindowScreen;
  delete mPodScreen;
}

bool TControl::onInit() {
  Window::TControl::onInit();
  if (QKRArchive* archive = mountArchive(kWindowArchive)) {
    mWindowScreen = new MessageWindowScreen();
    if (mWindowScreen != nullptr && mWindowScreen->set("mg_window.blo", 0, archive)) {
      mWindowPane = new WindowPane();
      // Without this pane the control still works: setState skips its movements, and update counts
      // the window as open or closed at once.
      if (mWindowScreen->addCallBack(Q2DTag("mgnull00"), mWindowPane) == nullptr) mWindowPane = nullptr;
      const char* arrows[2] = {"mg_abtn_", "mg_yaji"};
      for (int i = 0; i < 2; ++i) {
        mAbtnPanes[i] = new AbtnPane();
        if (mWindowScreen->addCallBack(Q2DTag(arrows[i]), mAbtnPanes[i]) == nullptr) mAbtnPanes[i] = nullptr;
      }
      for (const char* tag : {"mg_yaji1", "PICT_001"})
        if (Q2DPane* pane = mWindowScreen->findByTag(Q2DTag(tag))) pane->setInheritAlpha(true, false);
      mTextBox = mWindowScreen->findByTag(Q2DTag("mg_demo_"));
      T2_ASSERT(kFile, mTextBox != nullptr && mTextBox->getTypeId() == Q2DTextBox::kTypeId);
      if (mTextBox != nullptr && mRenderer != nullptr) mRenderer->setupFromTextBox(mTextBox);
    }
  }
  const char* podPath = usesGoldPod() ? kGoldPodArchive : kPodArchive;
  if (QKRArchive* archive = mountArchive(podPath)) {
    mPodScreen = new PodIconScreen();
    if (mPodScreen != nullptr && mPodScreen->set("pod.blo", 0x40000, archive)) {
      const char* names[3] = {"anim/pod.btp", "anim/pod.bck", "anim/pod.bpk"};
      for (int i = 0; i < 3; ++i) {
        void* data = archive->loadByPath(names[i]);
        Q2DAnmBase* animation =
            data != nullptr ? Q2DAnmLoader::load(data, static_cast<std::uint32_t>(archive->dataSize(data))) : nullptr;
        T2_ASSERT(kFile, animation != nullptr);
        mPodScreen->mAnimations[i] = animation;
        if (animation != nullptr) mPodScreen->setAnimation(animation);
      }
    }
  } else {
    // The pod archive is required, whereas a window archive that fails to mount just leaves
    // mWindowScreen null, and drawDefault then draws nothing.
    Sys::panic(kFile, __LINE__, "%s is not found.\n", podPath);
  }
  initDrawInfoPool(1024);
  return true;
}

void TControl::reset() {
  Window::TControl::reset();
  setState(kClosed);
}

// Returns the state that was left. Entering kClosed is immediate, with no sound or movement; the
// visible closing is kClosing, which update ends through reset.
std::int32_t TControl::setState(std::int32_t state) {
  const std::int32_t old = mState;
  mState = state;
  T2QME::TSequenceProcessor* seq = mSequenceProcessor;
  switch (state) {
    case kClosed:
      mShown = 0;
      if (mWindowPane != nullptr) mWindowPane->mMode = WindowPane::kHidden;
      if (seq != nullptr) seq->mFlags |= T2QME::TSequenceProcessor::kStopped;
      break;
    case kOpening:
      TSSystem::playSystemSe(kOpenSe, 0);
      if (mWindowPane != nullptr) mWindowPane->open(0.5f);
      if (mPodScreen != nullptr) mPodScreen->flyIn();
      // Keeps characters from being typed into a window that is still moving; kTyping lifts the
      // stop.
      if (seq != nullptr) seq->mFlags |= T2QME::TSequenceProcessor::kStopped;
      break;
    case kTyping:
      if (seq != nullptr) seq->mFlags &= ~T2QME::TSequenceProcessor::kStopped;
      break;
    case kClosing:
      TSSystem::playSystemSe(kCloseSe, 0);
      if (mWindowPane != nullptr) mWindowPane->close(0.5f);
      if (mPodScreen != nullptr) mPodScreen->flyOut();
      break;
    default:
      break;
  }
  return old;
}

bool TControl::update(Controller* pad1, Controller* pad2) {
  Window::TControl::update(pad1, pad2);
  if ((mMovieFlags & kTiedToPlayer) != 0 && Game::moviePlayer != nullptr && Game::moviePlayer->isSkipping()) {
    // reset clears mShown, so the player's hold is released once per skipped message and not on
    // every call while the skip lasts.
    if (mShown == 1) {
      reset();
      Game::moviePlayer->releaseMessageHold(1, false);
    }
    return true;
  }
  if (mWindowScreen != nullptr) mWindowScreen->update();
  if (mPodScreen != nullptr) mPodScreen->update();
  switch (mState) {
    case kClosed:
      if ((getStatus() & T2QME::TControl::kRunning) != 0) {
        if (Game::gameSystem != nullptr) mPausedBefore = Game::gameSystem->setPause(true, "message", 3);
        setState(kOpening);
        mShown = 1;
      } else {
        mShown = 0;
      }
      break;
    case kOpening:
      if (mWindowPane == nullptr || mWindowPane->mMode == WindowPane::kOpen) setState(kTyping);
      break;
    case kTyping:
      if ((getStatus() & T2QME::TControl::kEnded) != 0) setState(kClosing);
      break;
    case kClosing: {
      const bool paneClosed = mWindowPane == nullptr || mWindowPane->mMode == WindowPane::kClosed;
      const bool podGone = mPodScreen == nullptr || mPodScreen->mState == PodIconScreen::kGone;
      // Both movements must have ended, since reset would cut the slower one short.
      if (paneClosed && podGone) {
        reset();
        if ((mMovieFlags & kTiedToPlayer) != 0 && Game::moviePlayer != nullptr)
          Game::moviePlayer->releaseMessageHold(1, true);
      }
      break;
    }
    default:
      break;
  }
  const bool waiting = mSequenceProcessor != nullptr &&
                       (mSequenceProcessor->mFlags & T2QME::TSequenceProcessor::kPageWaiting) != 0;
  // Set after the state switch, so the new mode reaches the panes with the next screen update.
  for (AbtnPane* pane : mAbtnPanes)
    if (pane != nullptr) pane->mMode = waiting ? AbtnPane::kFadingIn : AbtnPane::kFadingOut;
  return mShown != 0;
}

void TControl::drawDefault(Q2DGrafContext* graph) {
  if (mWindowScreen == nullptr || mPodScreen == nullptr || mState == kClosed || graph == nullptr) return;
  graph->setPort();
  Graphics* graphics = sys != nullptr ? sys->mCurrentGraphics : nullptr;
  if (graphics != nullptr) mWindowScreen->draw(*graphics, *graph);
  if (mTextBox != nullptr) {
    draw(mTextBox->getGlobalMtx(), graph->getViewMtx());
    // Loads the view matrix into slot 0 again after the text was drawn with the text box's own
    // matrix, before the pod is drawn last, over window and text.
    vesper::vx::load_pos_mtx_imm(graph->getViewMtx(), 0);
  }
  if (graphics != nullptr) mPodScreen->draw(*graphics, *graph);
}

}  // namespace T2QME::Movie

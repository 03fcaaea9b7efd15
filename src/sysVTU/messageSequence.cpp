// The message sequence processor: typing speed, page waits, A and B.
#include "T2QME/messageSequence.h"

#include "TSSystem/SysIF.h"
#include "TSSystem/TSGame.h"
#include "sysVTU/Controller.h"
#include "sysVTU/System.h"

namespace T2QME {

namespace {
// Paces a message's text with one countdown, mTimer. isReady drains it by the frame time and
// reports true at zero or below, onCharacter refills it with mWait, and onTag changes that wait or
// starts a page wait, during which isReady answers false until A turns the page. While kStopped is
// set, which the movie window's control does, the countdown stands still.
constexpr const char* kFile = "src\\sysVTU\\messageSequence";

bool pressed(const Controller* pad, std::uint32_t mask) {
  return pad != nullptr && (pad->mButton.mTrigger & mask) != 0;
}
bool held(const Controller* pad, std::uint32_t mask) { return pad != nullptr && (pad->mButton.mButton & mask) != 0; }
}  // namespace

TSequenceProcessor::TSequenceProcessor(const QMessage::TReference* reference, QMessage::TControl* control)
    : QMessage::TSequenceProcessor(reference, control) {}

TSequenceProcessor::~TSequenceProcessor() = default;

void TSequenceProcessor::onCharacter(std::uint32_t code) {
  // Adding keeps an overshoot, which shortens the next wait: -0.02 plus a wait of 0.05 leaves
  // 0.03.
  mTimer += mWait;
  // A line feed costs time but is not counted, so onFirstCharacter still gets the first other
  // character of the page.
  if (code == 10) return;
  if (mPageCharacters == 0) {
    onFirstCharacter(code);
  } else {
    onNextCharacter(code);
  }
  ++mPageCharacters;
}

bool TSequenceProcessor::onTag(std::uint32_t tag, const void* data, std::uint32_t size) {
  const std::uint32_t group = tag >> 16 & 0xFF;
  const std::uint32_t id = tag & 0xFFFF;
  if (group >= 192) return group == 255 && id <= 3;
  if (group != 2) return true;
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  switch (id) {
    case 0:
      T2_ASSERT(kFile, size == 0);
      startPageWait();
      return true;
    case 1:
      T2_ASSERT(kFile, size >= 1);
      if (size < 1) return true;
      if (bytes[0] == 255) {
        mWait = kDefaultWait;
        mTimer = kDefaultWait;
      } else {
        mWait = bytes[0] / 100.0f;
        mTimer = mWait;
      }
      return true;
    case 2:
      T2_ASSERT(kFile, size >= 1);
      if (size >= 1) mTextStyle = bytes[0];
      return true;
    default: T2_ASSERT(kFile, false); return true;
  }
}

void TSequenceProcessor::onBegin(const void*, const char*) {
  mWait = kDefaultWait;
  mTimer = kDefaultWait;
  // kStopped is left alone, so a message begun before the window has opened stays held until the
  // control starts typing.
  mFlags &= ~kFastForward;
  mPageCharacters = 0;
  mTextStyle = 0;
}

void TSequenceProcessor::startPageWait() {
  mTimer = kPageWait;
  mFlags &= ~(kPageWaiting | kPageTurned);
  mFlags |= kPageWaiting;
  onWaitBegin();
}

void TSequenceProcessor::onPageAdvance() { TSSystem::playSystemSe(kSystemSePageAdvance); }

bool TSequenceProcessor::isReady() {
  const float dt = frameTime();
  if ((mFlags & kStopped) != 0) return false;
  if ((mFlags & kPageWaiting) != 0) {
    mTimer -= dt;
    if (mTimer > 0.0f) return false;
    T2_ASSERT(kFile, mPad1 != nullptr || mPad2 != nullptr);
    if (pressed(mPad1, kButtonA) || pressed(mPad2, kButtonA)) {
      onPageAdvance();
      // The page wait has run mTimer to zero or below; without this restart the next characters
      // would come without delay until that debt was repaid.
      mTimer = mWait;
      mFlags &= ~(kPageWaiting | kPageTurned);
      mFlags |= kPageTurned;
      mPageCharacters = 0;
      mFlags &= ~kFastForward;
    }
    return false;
  }
  float rate = 1.0f;
  if ((mFlags & kFastForward) != 0) {
    rate = 10.0f;
  } else if (pressed(mPad1, kButtonB) || pressed(mPad2, kButtonB)) {
    onSkip();
    // This call still drains at the normal rate; the tenfold rate starts with the next one and
    // lasts until a page turn or a new message.
    mFlags |= kFastForward;
  } else if (held(mPad1, kButtonA) || held(mPad2, kButtonA)) {
    rate = 2.5f;
  }
  mTimer -= rate * dt;
  return mTimer <= 0.0f;
}

}  // namespace T2QME

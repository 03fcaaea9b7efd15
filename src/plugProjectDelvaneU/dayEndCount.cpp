// The day-end and challenge-end countdowns.
#include "Delvane/dayEndCount.h"

#include <algorithm>
#include <cmath>

#include "Quarto/Q2D/Q2DPicture.h"
#include "cw/DispMembers.h"
#include "cw/ScreenCounters.h"
#include "sysCommonU/SysMath.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/Graphics.h"
#include "sysVTU/TickTrace.h"

namespace Delvane {

namespace {
constexpr const char* kFile = "dayEndCount";
constexpr std::uint32_t kWhite = 0xFFFFFFFF;
constexpr float kTwoPi = 6.2831855f;

// The type id is checked before the cast, so a null pane or a pane of another kind both give null.
// Callers test the result, not the pane they passed in.
Q2DPicture* asPicture(Q2DPane* pane) {
  return pane != nullptr && pane->getTypeId() == Q2DPicture::kTypeId ? static_cast<Q2DPicture*>(pane) : nullptr;
}

void placeAt(Q2DPane* pane, float x, float y) {
  if (pane != nullptr) pane->moveTo(x, y);
}

// The colour of a digit range: 0 to 3 pink-red, 4 to 6 magenta, else white.
std::uint32_t rangeColour(int digit) {
  // The tests run upwards and the first match wins. updateMain passes 0 to 10, so 7 to 10 fall
  // through to white.
  if (digit <= 3) return 0xFF0064FF;
  if (digit <= 6) return 0xFF00FFFF;
  return kWhite;
}
}  // namespace

// Static, so one value serves every count. Each onCreate writes it again, and the last one to run
// decides the peak alpha.
std::uint8_t TDayEndCount::sMaxAlpha = 200;
std::uint32_t TDayEndCount::sTargetColour = kWhite;
const std::uint32_t TDayEndCount::kDigitTint = 0xFF0064FF;

// mReady is set only near the end, once every needed pane has been found and the resting texture
// coordinates are stored. An early return skips that step, and updateMain and onDraw do nothing
// while mReady is false.
void TDayEndCount::onCreate(QKRArchive* archive) {
  mArchive = archive;
  sMaxAlpha = 200;
  // The id is tested before each cast because the three member types are separate classes. If none
  // matches, no count is bound here, and a null mCountMember makes updateMain and onDraw return at
  // once.
  if (cw::Screen::DispMemberBase* member = getDispMember()) {
    using namespace cw::Screen;
    if (member->isId(kOwnerCW, DispMemberGround::kMember)) {
      // This points into the display member rather than copying it, so updateMain reads the
      // current values each frame. The member has to outlive this object.
      mCountMember = &static_cast<DispMemberGround*>(member)->mDayEndCount;
    } else if (member->isId(kOwnerCW, DispMemberChallenge1P::kMember)) {
      mCountMember = &static_cast<DispMemberChallenge1P*>(member)->mDayEndCount;
    } else if (member->isId(kOwnerCW, DispMemberChallenge2P::kMember)) {
      mCountMember = &static_cast<DispMemberChallenge2P*>(member)->mDayEndCount;
    }
  }
  auto* screen = new (4) T2DScreen::Mgr_tuning();
  if (screen == nullptr || !screen->set("count.blo", 0x20000, archive)) {
    Sys::panic(kFile, 85, "T2Assert");
    QKRDelete(screen);
    return;
  }
  mScreen = screen;
  mGathPane = needPane(mScreen, Q2DTag("gath"), kFile, 90);
  if (mGathPane == nullptr) return;
  const cw::Screen::PaneRect gath = cw::Screen::paneRect(mGathPane);
  mGathPos[0] = gath.x;
  mGathPos[1] = gath.y;
  for (int k = 0; k < kDigits; ++k) {
    // Builds a four-character tag from the digit: k = 7 gives "cd07" and k = 10 gives "cd10".
    const char tag[5] = {'c', 'd', static_cast<char>('0' + k / 10), static_cast<char>('0' + k % 10), 0};
    mDigitPanes[k] = needPane(mScreen, Q2DTag(tag), kFile, 100);
    if (mDigitPanes[k] == nullptr) return;
    mDigitPanes[k]->setAlpha(0);
  }
  Q2DPane* ten = needPane(mScreen, Q2DTag("cd10"), kFile, 105);
  if (ten == nullptr) return;
  // The base position is changed before paneRect reads the pane. Its x, and its y plus 25, become
  // the one point where every digit is placed.
  ten->setBasePosition(4);
  const cw::Screen::PaneRect r = cw::Screen::paneRect(ten);
  mDigitCentre[0] = r.x;
  mDigitCentre[1] = r.y + 25.0f;
  if (Q2DPicture* picture = asPicture(ten)) {
    const std::int16_t* coords = picture->getTexCoords();
    // Eight flat values become four corners of two: i = 5 lands in corner 2, second coordinate.
    for (int i = 0; i < 8; ++i) mBaseTexCoords[i / 2][i % 2] = coords[i];
  }
  // The base set stays untouched from here on. updateMain works out each frame's coordinates from
  // it, so the offsets do not add up over time.
  std::copy(&mBaseTexCoords[0][0], &mBaseTexCoords[0][0] + 8, &mTexCoords[0][0]);
  mReady = true;
  resetCount();
}

bool TDayEndCount::onStart(const ::Screen::StartSceneArg* arg) {
  TTestBase::onStart(arg);
  if (mReady) resetCount();
  return true;
}

// Puts the count back to its state before the first digit. The zero scale and alpha matter:
// updateMain uses the pane's present values as a floor while a digit grows in, so leftovers from
// an earlier run would show at once.
void TDayEndCount::resetCount() {
  sTargetColour = kWhite;
  if (mGathPane != nullptr) {
    if (Q2DPicture* gath = asPicture(mGathPane)) gath->setWhiteColor(kWhite);
    mGathPane->setAlpha(0);
  }
  Q2DPane* ten = mScreen != nullptr ? needPane(mScreen, Q2DTag("cd10"), kFile, 359) : nullptr;
  if (ten == nullptr) return;
  ten->setScale(0.0f, 0.0f);
  ten->setAlpha(0);
  // Covers 0 to 9 only. The "cd10" pane was zeroed above and becomes the current pane without
  // being hidden.
  for (int k = 0; k < 10; ++k) {
    Q2DPane* pane = mDigitPanes[k];
    if (pane == nullptr) {
      Sys::panic(kFile, 374, "T2Assert");
      return;
    }
    placeAt(pane, mDigitCentre[0], mDigitCentre[1]);
    pane->hide();
    pane->setScale(0.0f, 0.0f);
    pane->setAlpha(0);
  }
  mCurrentDigitPane = ten;
  std::copy(&mBaseTexCoords[0][0], &mBaseTexCoords[0][0] + 8, &mTexCoords[0][0]);
  mSoundArmed = true;
}

// Turns the time left into a digit and its animation phase, and returns true once the count is
// over. With mStart 0.5 and mCurrent 0.75, r is 0.5 and f is 5.5, so digit 5 is shown halfway
// through its turn.
bool TDayEndCount::updateMain() {
  // For the tick trace: the digit shown this frame, -1 for none.
  TickTrace::sDayEndCount = -1;
  if (!mReady || mCountMember == nullptr) return false;
  const float current = mCountMember->mCurrent, start = mCountMember->mStart;
  // A count that would begin at sunset (or past it) has no span: it is
  // over once the sun has set and not begun before.
  const float span = 1.0f - start;
  if (!(span > 0.0f)) {
    if (current >= 1.0f) return true;
    resetCount();
    return false;
  }
  const float r = (1.0f - current) / span;
  // Ends the count with a hundredth of the span left. f is then about 0.11, so digit 0 stops at a
  // phase near 0.89 and does not run to 1.
  if (r < 0.01f) return true;
  // r reaches 1 while mCurrent is at or before mStart, so the count has not begun. The negated
  // test also sends a NaN here.
  if (!(r < 1.0f)) {
    resetCount();
    return false;
  }
  // Splits the span into eleven equal turns, for 10 down to 0. If f comes out as exactly 11, g is
  // 11, which is why digit is capped at 10 before it indexes the panes.
  const float f = std::max(std::min(r * 10.0f * 1.1f, 11.0f), 0.0f);
  const int g = static_cast<int>(f);
  const int digit = std::min(g, 10);
  TickTrace::sDayEndCount = digit;
  if (digit != mCurrentDigit) {
    // Hides every digit above the new one, not just the previous one, so a jump from 10 to 7 in
    // one frame also clears 8 and 9.
    for (int k = g + 1; k <= 10 && g <= 9; ++k) {
      if (mDigitPanes[k] == nullptr) {
        Sys::panic(kFile, 164, "T2Assert");
        return false;
      }
      mDigitPanes[k]->hide();
    }
    mCurrentDigit = digit;
    mCurrentDigitPane = mDigitPanes[digit];
    if (mCurrentDigitPane == nullptr) {
      Sys::panic(kFile, 172, "T2Assert");
      return false;
    }
    mCurrentDigitPane->show();
    mSoundArmed = true;
  }
  Q2DPane* pane = mCurrentDigitPane;
  const int a = sMaxAlpha;
  // The phase within the digit's turn, rising from 0 to 1 as f falls. For digit 5, f = 5.8 gives
  // 0.2 (growing in), 5.5 gives 0.5 (held) and 5.1 gives 0.9 (fading out).
  const float x = static_cast<float>(digit) - f + 1.0f;
  int alpha;
  float s;
  if (x < 0.3f) {
    // With a peak of 200, phase 0.15 gives an alpha of about 100 and a scale of about 0.5. Taking
    // the maximum keeps a digit from shrinking or dimming while it grows in.
    alpha = std::max(static_cast<int>(pane->getAlpha()), static_cast<int>(static_cast<float>(a) * x / 0.3f));
    s = std::max(x / 0.3f, pane->getScaleX());
  } else if (x <= 0.7f) {
    alpha = a;
    s = 1.0f;
  } else {
    // The digit fades while it swells towards double size: phase 0.85 gives about half the peak
    // alpha and a scale of about 1.5.
    alpha = static_cast<int>(static_cast<float>(a) * (1.0f - x) / 0.3f);
    s = 1.0f + (x - 0.7f) / 0.3f;
  }
  alpha = std::clamp(alpha, 0, 255);
  placeAt(pane, mDigitCentre[0], mDigitCentre[1] + mYOffset);
  // Each digit ticks once, on the first frame of its hold.
  if (s == 1.0f && mPlaySound && mSoundArmed) {
    playScreenSe(6168, kFile, 228);
    mSoundArmed = false;
  }
  // The floor of 100 keeps the gath pane visible between digits and keeps b below from going
  // negative.
  const int ga = alpha > 100 ? alpha : 100;
  std::uint32_t gathColour = sTargetColour;
  if (alpha < a) {
    sTargetColour = rangeColour(digit);
    // Weight of the range colour against white: 0 at an alpha of 100 or less, 1 at 200. For digit
    // 2 at alpha 150 it is 0.5, so the two mixed channels become 127 and 177.
    const float b = static_cast<float>(ga) / 100.0f - 1.0f;
    auto mix = [&](int shift) {
      const float range = static_cast<float>(sTargetColour >> shift & 0xFF);
      return static_cast<std::uint32_t>(static_cast<int>(range * b + 255.0f * (1.0f - b)) & 0xFF) << shift;
    };
    gathColour = 0xFF000000u | mix(16) | mix(8) | 0xFFu;
  }
  if (Q2DPicture* gath = asPicture(mGathPane)) gath->setWhiteColor(gathColour);
  // The digit's texture wobbles outward with its alpha.
  const float theta = 2.0f * kTwoPi * static_cast<float>(alpha) / static_cast<float>(std::max(a, 1));
  const float ax = 5.0f * sinByTable(theta), ay = 5.0f * cosByTable(theta);
  const float dx[4] = {-ax, ax, ax, -ax}, dy[4] = {-ay, -ay, ay, ay};
  for (int c = 0; c < 4; ++c) {
    mTexCoords[c][0] = static_cast<std::int16_t>(static_cast<float>(mBaseTexCoords[c][0]) + dx[c]);
    mTexCoords[c][1] = static_cast<std::int16_t>(static_cast<float>(mBaseTexCoords[c][1]) + dy[c]);
  }
  Q2DPicture* shown = asPicture(pane);
  if (shown != nullptr) shown->setTexCoords(&mTexCoords[0][0]);
  mScreen->mTuneScaleX = 0.95f * mScaleFactor;
  mScreen->mTuneScaleY = 0.95f * mScaleFactor;
  if (mTintDigits && shown != nullptr) shown->setWhiteColor(kDigitTint);
  // The scene's fade scales the digit as well. alpha is already clamped to 255 and stepFade keeps
  // the ratio between 0 and 1, so the narrowing cast does not wrap.
  pane->setAlpha(static_cast<std::uint8_t>(static_cast<int>(static_cast<float>(alpha) * mFadeRatio)));
  pane->setScale(s * mScaleFactor, s * mScaleFactor);
  if (mGathPane != nullptr) {
    placeAt(mGathPane, mGathPos[0], mGathPos[1] + mYOffset);
    mGathPane->setAlpha(static_cast<std::uint8_t>(static_cast<int>(static_cast<float>(ga) * mFadeRatio)));
  }
  mScreen->update();
  return false;
}

// Draws nothing before mStart is reached, the stretch in which updateMain keeps resetting the
// count.
void TDayEndCount::onDraw(Graphics& graphics) {
  if (!mReady || mCountMember == nullptr) return;
  if (mCountMember->mStart > mCountMember->mCurrent) return;
  graphics.mPerspGraph.setPort();
  mScreen->draw(graphics, graphics.mPerspGraph);
}

void TChallengeEndCount::onCreate(QKRArchive* archive) {
  TDayEndCount::onCreate(archive);
  // Has to follow the base onCreate, which sets the shared peak back to 200.
  sMaxAlpha = 128;
  // resetCount and updateMain change this pane's alpha, colour and position but never show it, so
  // it stays hidden.
  if (mGathPane != nullptr) mGathPane->hide();
}

}  // namespace Delvane

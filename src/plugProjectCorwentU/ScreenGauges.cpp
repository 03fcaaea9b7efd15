// Gauges and meters of the field HUD.
#include "cw/ScreenGauges.h"

#include <cmath>
#include <cstdio>

#include "Quarto/Q2D/Q2DPicture.h"
#include "Quarto/QKernel/QKRArchive.h"
#include "Quarto/QUtility/QUTTexture.h"
#include "cw/ScreenCounters.h"
#include "cw/ScreenSound.h"
#include "cw/ScreenTags.h"
#include "qstl/runtime/widescreen.h"
#include "sysCommonU/SysMath.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/System.h"
#include "vesper/mtx/mtx.h"
#include "vesper/vx/transform.h"

namespace cw::Screen {

namespace {
constexpr const char* kFile = "screenGauges";
constexpr float kPi = 3.1415927f;
constexpr float kTwoPi = 6.2831855f;
constexpr std::uint32_t kTimg = 0x54494D47;  // "TIMG"

// Brings an angle into one turn from zero, so -0.5 becomes about 5.78. The loops also cope with
// several turns.
float wrapTurn(float a) {
  while (a >= kTwoPi) a -= kTwoPi;
  while (a < 0.0f) a += kTwoPi;
  return a;
}

void scaleAboutCentre(Q2DPane* pane, float s) {
  pane->setBasePosition(4);
  pane->setScale(s, s);
}
}  // namespace

// --- AngleMover ---

void AngleMover::moveTo(float target, float speed) {
  mTarget = wrapTurn(target);
  // The speed is an angle per calc() call, limited to a quarter turn. Its sign picks the first
  // direction, and calc() may reverse it.
  mVelocity = std::fmin(std::fmax(speed, -kPi / 2.0f), kPi / 2.0f);
  mMoverState = kMoving;
}

// Takes one step and turns back when the target has been passed, so the angle swings around it
// until the velocity dies out. Meant to be called once per update, as the step is not scaled by
// the frame time.
float AngleMover::calc() {
  if (mMoverState != kMoving) return mAngle;
  mAngle = wrapTurn(mAngle + mVelocity);
  const float toward = mTarget - mAngle;
  const float d = std::fabs(toward);
  // Misses smaller than this share of a step do not cause a turn.
  const float reach = std::fabs(mSnap * mVelocity);
  bool wrong;
  // Going from 6.2 to 0.1, the direct difference is -6.1 but the way across zero is about 0.18. A
  // negative velocity would then take the long way round.
  if (d > kPi) {
    // The short way crosses 0: turning in the direct direction is the long way.
    wrong = mVelocity * toward > 0.0f && kTwoPi - d > reach;
  } else {
    wrong = mVelocity * toward < 0.0f && d > reach;
  }
  // The velocity is scaled by the bounce factor at each reversal, so a factor below 1 makes the
  // swings shrink.
  if (wrong) mVelocity = -mVelocity * mBounce;
  if (std::fabs(mVelocity) < 0.001f) {
    // Lands exactly on the target, dropping the small remaining error.
    mAngle = mTarget;
    mVelocity = 0.0f;
    mMoverState = kArrived;
  }
  return mAngle;
}

// --- CallBack_LifeGauge ---

void CallBack_LifeGauge::setup(T2DScreen::Mgr* screen, const NaviStatus* status, int faceType) {
  // The first status given is kept for good; later calls and a null status do nothing.
  if (mData != nullptr || status == nullptr) return;
  mData = status;
  mScreen = screen;
  mLife = status->mLife;
  // Life is a fraction here and the gauge has 128 steps, so a life of 0.5 starts it at 64.
  mGauge.init(128, mLife * 128.0f);
  mPin1 = tagSearch(screen, Q2DTag("pin1"));
  mPin2 = tagSearch(screen, Q2DTag("pin2"));
  mFace = tagSearch(screen, Q2DTag("na_i"));
  mIcon = tagSearch(screen, Q2DTag("li_i"));
  if (mPin1 == nullptr || mPin2 == nullptr || mFace == nullptr || mIcon == nullptr) return;
  const PaneRect face = paneRect(mFace), icon = paneRect(mIcon);
  // flip() rewrites both positions on every update, so it needs the original ones to start from.
  mFaceHomeX = face.x, mFaceHomeY = face.y;
  mIconHomeX = icon.x, mIconHomeY = icon.y;
  mPin1->hide();
  mPin2->hide();
  // The first three are the face pictures and the last three their frames, so a type's frame lies
  // three entries after its picture.
  const char* faces[6] = {"i_navi", "i_2navi", "i_3navi", "navi", "2navi", "3navi"};
  for (int i = 0; i < 6; ++i) mFacePanes[i] = screen->findByTag(Q2DTag(faces[i]));
  if (mFacePanes[4] != nullptr && mFacePanes[5] != nullptr) {
    mFacePanes[4]->hide();
    mFacePanes[5]->hide();
    setFaceType(faceType);
  }
  mActive = mWasActive = status->mActive;
  // Zero is the active side of the orbit and half a turn the inactive one. Starting there avoids a
  // flip on the first update.
  mFlipAngle = mActive != 0 ? 0.0f : kPi;
  mMover.set(mFlipAngle, 0.3f, 0.4f);
  mFlipPending = false;
}

// Dresses entries 0 and 3 in the look of another type: type 2 copies the texture of entry 2 and
// the colours of entry 5. Type 0 is what these entries show already, so it returns early.
void CallBack_LifeGauge::setFaceType(int faceType) {
  if (faceType != 1 && faceType != 2) return;
  mFaceType = faceType;
  auto* picture = static_cast<Q2DPicture*>(mFacePanes[faceType]);
  auto* frame = static_cast<Q2DPicture*>(mFacePanes[3 + faceType]);
  auto* face = static_cast<Q2DPicture*>(mFacePanes[0]);
  auto* navi = static_cast<Q2DPicture*>(mFacePanes[3]);
  auto isPicture = [](Q2DPane* p) { return p != nullptr && p->getTypeId() == Q2DPicture::kTypeId; };
  if (isPicture(face) && isPicture(picture) && picture->getTexture(0) != nullptr) {
    face->replaceTexture(picture->getTexture(0)->getHeader(), 0);
  }
  if (isPicture(navi) && isPicture(frame)) {
    navi->setBlackWhiteColors(frame->getBlackColor(), frame->getWhiteColor());
    navi->setCornerColors(frame->getCornerColor(0), frame->getCornerColor(1), frame->getCornerColor(2),
                          frame->getCornerColor(3));
  }
}

void CallBack_LifeGauge::setCenter(float x, float y) {
  if (mPane == nullptr) {
    Sys::panic(kFile, __LINE__, "ERR! : NULL Pane !!!\n");
    return;
  }
  // The arguments are the pane's corner, so half its size is added to get the centre.
  mCentreX = x + mPane->getWidth() / 2.0f;
  mCentreY = y + mPane->getHeight() / 2.0f;
}

// Swings face and icon around an ellipse when the navi becomes active or inactive, and scales them
// along the way.
void CallBack_LifeGauge::flip() {
  mWasActive = mActive;
  mActive = mData->mActive;
  if (mActive != mWasActive) {
    // Starting from the current angle lets a change in the middle of a swing continue without a
    // jump.
    mMover.set(mMover.mAngle, 0.3f, 0.4f);
    if (mActive != 0) {
      mMover.moveTo(0.0f, 0.6f);
      mFlipPending = true;
      // The pop waits 0.4 seconds, so the face is well on its way to the front by then.
      mFlipDelay = 0.4f;
    } else {
      mMover.moveTo(kPi, 0.6f);
    }
  }
  if (mFlipPending) {
    mFlipDelay -= frameTime();
    if (mFlipDelay <= 1e-5f) {
      mFlipPending = false;
      mScale.up(0.4f, 30.0f, 0.6f, 0.0f);
    }
  }
  const float a = mMover.calc();
  mFlipAngle = a;
  mOffsetX = sinByTable(a) * 50.0f;
  mOffsetY = cosByTable(a) * 30.0f;
  // This is 1 on the active side and 0 on the inactive one, which makes the scale run from 1 down
  // to 0.7; halfway it is 0.85.
  const float e = (cosByTable(a) + 1.0f) / 2.0f;
  const float s = mScale.calc() * ((1.0f - e) * 0.7f + e);
  // On the active side the cosine term cancels the 30, so the face sits at its home. On the
  // inactive side it is 60 higher.
  mFace->moveTo(mFaceHomeX - mOffsetX, mFaceHomeY - 30.0f + mOffsetY);
  // The distance between icon and face shrinks with the scale: 40 units apart at home become 28 at
  // a scale of 0.7.
  mIcon->moveTo(mFaceHomeX - mOffsetX + (mIconHomeX - mFaceHomeX) * s, mIconHomeY - 30.0f + mOffsetY);
  mFace->setScale(s, s);
  mIcon->setScale(s, s);
}

void CallBack_LifeGauge::update() {
  if (mData == nullptr || mFace == nullptr || isMoviePlaying()) return;
  flip();
  mLife = mData->mLife;
  mGauge.setValue(mLife);
  if (mLife < 0.5f) {
    mPin1->show();
    mPin2->show();
    mPulseTimer += mPulseSpeed * frameTime();
    // The tolerance lets summed frame times that fall just short of 1 complete the cycle.
    if (mPulseTimer >= 1.0f - 1e-5f) {
      mPulseTimer = 0.0f;
      // Sounds once per pulse, and not for an inactive or dead navi.
      if (mLife > 0.0f && mActive != 0) screenSound.lifeAlarm();
    }
    const float lag = 0.3f * mPulseSpeed;
    const float p1 = mPulseTimer;
    // The second pin runs the same cycle a little behind. At pulse speed 1 the lag is 0.3, so a
    // timer of 0.5 gives 0.2, and a timer of 0.1 wraps round to 0.8.
    const float p2 = mPulseTimer < lag ? mPulseTimer + 1.0f - lag : mPulseTimer - lag;
    // Over one cycle a pin grows to one and a half times its size while fading out completely.
    scaleAboutCentre(mPin1, p1 * 0.5f + 1.0f);
    mPin1->setAlpha(static_cast<std::uint8_t>(255.0f - 255.0f * p1));
    scaleAboutCentre(mPin2, p2 * 0.5f + 1.0f);
    mPin2->setAlpha(static_cast<std::uint8_t>(255.0f - 255.0f * p2));
    mFace->setVisible(mLife > 0.0f);
    mIcon->setVisible(mLife > 0.0f);
  } else {
    mPin1->hide();
    mPin2->hide();
  }
}

void CallBack_LifeGauge::draw(Graphics&, Q2DGrafContext& context) {
  if (mPane == nullptr || mLife <= 0.0f) return;
  Game::LifeGaugeDrawer::initDrawState();
  float m[3][4];
  // With the pane's matrix loaded, the gauge is drawn in the pane's own coordinates, which is why
  // setCenter() measures from the pane.
  vesper::mtx::concat(context.getViewMtx(), mPane->getGlobalMtx(), m);
  vesper::vx::load_pos_mtx_imm(m, 0);
  mGauge.draw(mRadius, mCentreX, mCentreY);
  // Below one half the second pin pulses once more over the gauge's centre.
  if (mLife >= 0.5f || mPin2 == nullptr || mPin2->getTypeId() != Q2DPicture::kTypeId) return;
  const Q2DPoint3 tl = mPane->getGlobalCorner(0), br = mPane->getGlobalCorner(3);
  const float width = mPin2->getWidth(), height = mPin2->getHeight();
  // The gauge loaded a matrix of its own, so the port is set again before the picture is drawn.
  context.setPort();
  static_cast<Q2DPicture*>(mPin2)->drawAt((tl.x + br.x - width) / 2.0f, (tl.y + br.y - height) / 2.0f, width, height,
                                          false, false, false);
}

// --- CallBack_DrawAfter ---

CallBack_DrawAfter* setCallBackDrawAfter(T2DScreen::Mgr* screen, std::uint64_t tag) {
  Q2DPane* pane = tagSearch(screen, tag);
  if (pane == nullptr) return nullptr;
  auto* node = new CallBack_DrawAfter();
  if (node == nullptr) return nullptr;
  node->mSource = pane;
  // A pane that is not a picture gets no copy, and draw() then shows nothing in its place.
  if (pane->getTypeId() == Q2DPicture::kTypeId) {
    node->mCopy = makeDrawCopy(static_cast<Q2DPicture*>(pane), Q2DTag("cwDAcopy"));
  }
  // The original is hidden because the copy is drawn in its stead, from this callback.
  pane->hide();
  screen->addCallBackPane(pane, node);
  return node;
}

void CallBack_DrawAfter::draw(Graphics&, Q2DGrafContext& context) {
  if (mEnabled == 0 || mCopy == nullptr || mSource == nullptr) return;
  // The corners are read on every draw, so the copy follows the source when it moves or is scaled.
  const Q2DPoint3 tl = mSource->getGlobalCorner(0), br = mSource->getGlobalCorner(3);
  context.setPort();
  mCopy->drawAt(tl.x, tl.y, br.x - tl.x, br.y - tl.y, false, false, false);
}

// --- NaviLifeGauge ---

void NaviLifeGauge::setup(const NaviStatus* status, int faceType) {
  if (mStatus != nullptr) return;
  mStatus = status;
  setInheritAlphaAll(this);
  mGauge = new CallBack_LifeGauge();
  if (mGauge == nullptr) return;
  Q2DPane* life = addCallBack(Q2DTag("life"), mGauge);
  if (life == nullptr) {
    tagSearch(this, Q2DTag("life"));
    return;
  }
  // setCenter() needs the gauge's pane and reports an error without it, so the callback is added
  // to the screen before these calls.
  mGauge->setup(this, status, faceType);
  mGauge->setCenter(life->getLocalBounds().x0, life->getLocalBounds().y0);
  mDrawAfter = setCallBackDrawAfter(this, Q2DTag("mete"));
}

void NaviLifeGauge::update() {
  T2DScreen::Mgr::update();
  // The copy goes away together with the gauge, which is not drawn at zero life either.
  if (mDrawAfter != nullptr && mStatus != nullptr) mDrawAfter->mEnabled = mStatus->mLife > 0.0f;
}

// --- Sun meter ---

void SunMeter::setup() {
  setInheritAlphaAll(this);
  mMeter = new CallBack_SunMeter();
  if (mMeter == nullptr) return;
  mMeter->mScreen = this;
  // The callback reads the time through this pointer, so writing the screen's field is enough to
  // move the sun.
  mMeter->mDayTime = &mDayTime;
  mMeter->mStart = findByTag(Q2DTag("stat"));
  mMeter->mGoal = findByTag(Q2DTag("goal"));
  mMeter->mSun = findByTag(Q2DTag("suni"));
  mMeter->mRays = findByTag(Q2DTag("sun1"));
  // The callback hangs on the sun's pane; without that pane the meter does not run at all.
  if (mMeter->mSun != nullptr) {
    mMeter->mSun->setBasePosition(4);
    addCallBackPane(mMeter->mSun, mMeter);
  }
}

void CallBack_SunMeter::update() {
  if (mDayTime == nullptr) return;
  const float t = *mDayTime;
  static constexpr float kAt[3] = {0.3f, 0.5f, 0.7f};
  for (int i = 0; i < 3; ++i) {
    // A chime sounds when an update falls into the short stretch just before its mark, from 0.297
    // to 0.3 for the first. A meter first shown at 0.4 therefore does not ring the mark it has
    // already passed.
    if (!mChimed[i] && t > kAt[i] - 0.003f && t < kAt[i]) {
      mChimed[i] = true;
      if (i == 1) {
        screenSound.sunNoon();
      } else {
        screenSound.sunTick();
        mScale.up(0.3f, 30.0f, 0.7f, 0.0f);
      }
    }
  }
  mFrames += 1.0f;
  // Must come before the sun is placed, since it can move the start and goal panes the sun travels
  // between.
  stretch();
  if (mSun != nullptr && mStart != nullptr && mGoal != nullptr) {
    const float xs = paneRect(mStart).x, xg = paneRect(mGoal).x;
    const PaneRect sun = paneRect(mSun);
    // With the start at 100 and the goal at 500, a time of 0.25 puts the sun at 200.
    mSun->moveTo(xs + t * (xg - xs), sun.y);
    const float s = mScale.calc();
    mSun->setScale(s, s);
  }
  if (mRays != nullptr) {
    mRays->setBasePosition(4);
    mRays->rotate(-mFrames);
    const float pulse = sinByTable(-kTwoPi * mFrames / 180.0f);
    // The alpha swings between 127 and 255, one full wave taking 180 updates.
    mRays->setAlpha(static_cast<std::uint8_t>(std::lround(191.0f + 64.0f * pulse)));
  }
}

void CallBack_SunMeter::stretch() {
  if (mScreen == nullptr || mScreen->mAnchorMode != 2 || mStart == nullptr || mGoal == nullptr) return;
  // A negative count means the home positions are not recorded yet. They are taken once, before
  // any pane is moved, so later offsets do not add up.
  if (mWideCount < 0) {
    mWideCount = 0;
    if (Q2DPane* parent = mStart->getParentPane()) {
      for (Q2DPane* p = parent->getFirstChild(); p != nullptr && mWideCount < kMaxWidePanes; p = p->getNextSibling()) {
        // The sun is placed by update() and must not be stretched as well.
        if (p == mSun) continue;
        mWidePanes[mWideCount] = p;
        mWideHomeX[mWideCount] = paneRect(p).x;
        ++mWideCount;
      }
    }
    const PaneRect s = paneRect(mStart), g = paneRect(mGoal);
    mStartCentre = s.x + s.width / 2.0f;
    mGoalCentre = g.x + g.width / 2.0f;
  }
  const float scaleX = mScreen->mTuneScaleX;
  const float b = qstl::widescreen::right_anchor_offset() / (scaleX != 0.0f ? scaleX : 1.0f);
  // An unchanged offset needs no work, and equal centres would divide by zero below.
  if (b == mAppliedOffset || mGoalCentre == mStartCentre) return;
  mAppliedOffset = b;
  for (int i = 0; i < mWideCount; ++i) {
    Q2DPane* p = mWidePanes[i];
    const float home = mWideHomeX[i];
    // The factor runs from -1 at the start to 1 at the goal, spreading the panes outwards from the
    // middle. With centres at 100 and 500, a pane centred at 400 gets 0.5 and moves by half the
    // offset.
    const float k = 2.0f * (home + p->getWidth() / 2.0f - mStartCentre) / (mGoalCentre - mStartCentre) - 1.0f;
    p->moveTo(home + b * k, paneRect(p).y);
  }
}

// --- CallBack_CatchTuff ---

const void* CallBack_CatchTuff::sTextures[kIconCount] = {};

void CallBack_CatchTuff::setup(T2DScreen::Mgr* screen, std::uint64_t tag, const std::int32_t* watched,
                               QKRArchive* archive) {
  static const char* const kNames[kIconCount] = {
      "toumei_tuff.bti", "bp_l64.bti",  "bp_b64.bti",  "bp_f64.bti",  "rp_l64.bti", "rp_b64.bti", "rp_f64.bti",
      "yp_l64.bti",      "yp_b64.bti",  "yp_f64.bti",  "blp_l64.bti", "blp_b64.bti", "blp_f64.bti", "wp_l64.bti",
      "wp_b64.bti",      "wp_f64.bti",  "cha_l.bti",   "cha_b.bti",   "cha_f.bti"};
  mIcon = screen->findByTag(tag);
  mWatched = watched;
  mShown = watched != nullptr ? *watched : 0;
  for (int i = 0; i < kIconCount; ++i) {
    // The table is shared by all instances, so each setup refills it for the others too.
    sTextures[i] = archive != nullptr ? QKRArchive::findTypedResource(kTimg, kNames[i], archive)
                                      : Q2DFindResource(kNames[i]);
  }
  // The first value may lie outside the table, so it is checked before it is used as an index.
  if (mIcon != nullptr && mIcon->getTypeId() == Q2DPicture::kTypeId && mShown >= 0 && mShown < kIconCount &&
      sTextures[mShown] != nullptr) {
    static_cast<Q2DPicture*>(mIcon)->replaceTexture(sTextures[mShown], 0);
  }
  update();
}

void CallBack_CatchTuff::update() {
  if (mIcon == nullptr || mWatched == nullptr) return;
  const int index = *mWatched;
  // An index outside the table keeps the last icon (a negative one too).
  if (index >= 0 && index < kIconCount && index != mShown) {
    // Remembered even when the texture is missing, so the pop below plays once per change.
    mShown = index;
    if (mIcon->getTypeId() == Q2DPicture::kTypeId && sTextures[index] != nullptr) {
      static_cast<Q2DPicture*>(mIcon)->replaceTexture(sTextures[index], 0);
    }
    mScale.up(0.4f, 30.0f, 0.7f, 0.0f);
  }
  scaleAboutCentre(mIcon, mScale.calc());
}

// --- CallBack_Furiko ---

CallBack_Furiko* CallBack_Furiko::create(T2DScreen::Mgr* screen, std::uint64_t tag) {
  Q2DPane* pane = screen != nullptr ? screen->findByTag(tag) : nullptr;
  if (pane == nullptr) {
    Sys::panic(kFile, __LINE__, "NULL pane.\n");
    return nullptr;
  }
  auto* node = new CallBack_Furiko();
  if (node == nullptr) return nullptr;
  screen->addCallBackPane(pane, node);
  pane->rotate(0.0f);
  // The pane carries the pointer to its node, which is how get() finds it again. get() must be
  // used on panes prepared here, because it takes the user info as such a pointer.
  pane->setUserInfo(reinterpret_cast<std::uintptr_t>(node));
  return node;
}

CallBack_Furiko* CallBack_Furiko::get(T2DScreen::Mgr* screen, std::uint64_t tag) {
  Q2DPane* pane = screen != nullptr ? screen->findByTag(tag) : nullptr;
  return pane != nullptr ? reinterpret_cast<CallBack_Furiko*>(static_cast<std::uintptr_t>(pane->getUserInfo()))
                         : nullptr;
}

void CallBack_Furiko::createAll(T2DScreen::Mgr* screen) {
  for (int i = 0; i < 100; ++i) {
    const std::uint64_t tag = makeTwoDigitTag(Q2DTag("furiko00"), i);
    // Tested first, as create() reports a missing pane as an error and gaps in the numbering are
    // normal here.
    if (screen->findByTag(tag) != nullptr) create(screen, tag);
  }
}

void CallBack_Furiko::reset() {
  mAnchorX = mAnchorY = 0.0f;
  mBobX = 0.0f;
  mBobY = mLength;
  mVelocityX = mVelocityY = 0.0f;
  // The real anchor is known only when the pane is drawn, so the next draw() hangs the bob
  // straight below it.
  mReanchor = true;
}

// Draws nothing itself; it uses the draw pass to read where the pane ended up on the screen.
void CallBack_Furiko::draw(Graphics&, Q2DGrafContext&) {
  if (mPane == nullptr) return;
  const Q2DPoint3 tl = mPane->getGlobalCorner(0), br = mPane->getGlobalCorner(3);
  const std::uint8_t base = mPane->getBasePosition();
  const float fx[3] = {tl.x, (tl.x + br.x) / 2.0f, br.x};
  const float fy[3] = {tl.y, (tl.y + br.y) / 2.0f, br.y};
  // Base positions count through a grid of three by three, row by row: 4 is the centre, and 7 is
  // column 1 of row 2, the middle of the bottom edge.
  mAnchorX = fx[base % 3];
  mAnchorY = fy[(base / 3) % 3];
  if (mReanchor) {
    mReanchor = false;
    mBobX = mAnchorX;
    mBobY = mAnchorY + mLength;
    mVelocityX = mVelocityY = 0.0f;
  }
  // Allows one step per draw, so a pane that is not drawn does not swing.
  mNeedsStep = true;
}

void CallBack_Furiko::update() {
  if (!mNeedsStep || mPane == nullptr) return;
  const float dx = mAnchorX - mBobX, dy = mAnchorY - mBobY;
  const float r = std::sqrt(dx * dx + dy * dy);
  // A bob exactly on its anchor has no direction to be pulled in, and dividing by the distance
  // would fail.
  if (r > 0.0f) {
    // The constants are tuned for 30 updates a second: this is 1 there and 0.5 at 60.
    const float o = frameTime() / (1.0f / 30.0f);
    const float stretch = r - mLength;
    // A spring pulls the bob back when it is further away than the length and pushes it when
    // nearer, while the damping takes off part of the speed.
    mVelocityX = mVelocityX * (1.0f - mDamping * o) + o * o * stretch * dx / r;
    mVelocityY = mVelocityY * (1.0f - mDamping * o) + o * o * stretch * dy / r + mGravity * o;
    mBobX += o * mVelocityX;
    mBobY += o * mVelocityY;
    const float ax = mAnchorX - mBobX, ay = mAnchorY - mBobY;
    // A bob hanging straight down gives -90 degrees from the arc tangent, so adding 90 leaves the
    // pane upright.
    mAngle = atan2ByTable(ay, -ax) * (180.0f / kPi) + 90.0f;
    mPane->rotate(mAngle);
  }
  mNeedsStep = false;
}

}  // namespace cw::Screen

// Screen, picture, message and choice widgets of the HUD and menus.
#include "cw/ScreenWidgets.h"

#include "Quarto/Q2D/Q2DPicture.h"
#include "Quarto/Q2D/Q2DTextBox.h"
#include "T2QME/messageMgr.h"
#include "cw/ScreenSound.h"
#include "cw/ScreenTags.h"
#include "sysCommonU/SysMath.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/System.h"
#include "vesper/mtx/mtx.h"
#include "vesper/vx/transform.h"

namespace cw::Screen {

namespace {
constexpr const char* kFile = "screenWidgets";
constexpr float kTwoPi = 6.2831855f;

// The pause menus' palette of the balloon types 1 ... 3 (0xRRGGBBAA):
// text colours, back colours; the blink pair.
constexpr std::uint32_t kTypeText[3][2] = {{0xFFFFFF31, 0xFDFFFF00}, {0x0000FF40, 0xFFFFBB00}, {0x0000FFFF, 0xFFFFFF00}};
constexpr std::uint32_t kTypeBack[3][2] = {{0x004980C8, 0xAFAFFF00}, {0x4C4A00FF, 0xFFFFFF00}, {0xFFFFFFFF, 0x00FFFF00}};
constexpr std::uint32_t kBlinkA = 0xFD911527;
constexpr std::uint32_t kBlinkB = 0xFF6B00FF;

T2DScreen::Mgr* loadSubScreen(QKRArchive* archive, const char* layout) {
  // A layout that does not load leaves an empty screen: its panes are
  // then missing and their search stops the game.
  auto* screen = new (4) T2DScreen::Mgr();
  if (screen != nullptr) screen->set(layout, 0x1040000, archive);
  return screen;
}

// The type id is checked before the cast, so null and panes that are not text boxes are passed
// over silently.
void setTextColour(Q2DPane* pane, std::uint32_t colour) {
  if (pane != nullptr && pane->getTypeId() == Q2DTextBox::kTypeId) static_cast<Q2DTextBox*>(pane)->setCharColor(colour);
}
void setGradColour(Q2DPane* pane, std::uint32_t colour) {
  if (pane != nullptr && pane->getTypeId() == Q2DTextBox::kTypeId) static_cast<Q2DTextBox*>(pane)->setGradColor(colour);
}
}  // namespace

// --- CallBack_Screen and CallBack_Picture ---

CallBack_Screen::CallBack_Screen(T2DScreen::Mgr* subScreen, std::uint64_t tag)
    : mSubScreen(subScreen), mSubPane(subScreen != nullptr ? tagSearch(subScreen, tag) : nullptr) {}

void CallBack_Screen::update() {
  if (mSubScreen != nullptr) mSubScreen->update();
}

// Leaves the sub pane alone unless both panes were found. The offsets are added to the top left of
// the host's global bounds and are not scaled.
void CallBack_Screen::placeSubPane() {
  if (mSubPane == nullptr || mHostPane == nullptr) return;
  // At the host's place in the frame, scaled and offset.
  mSubPane->moveTo(mHostPane->getGlobalBounds().x0 + mSubOffsetX, mHostPane->getGlobalBounds().y0 + mSubOffsetY);
  mSubPane->setScale(mSubScale, mSubScale);
}

void CallBack_Screen::draw(Graphics& graphics, Q2DGrafContext& context) {
  if (mSubScreen == nullptr) return;
  // Placed again on every draw, so the sub screen follows a host pane that moves.
  placeSubPane();
  mSubScreen->draw(graphics, context);
}

// The pattern animation steps first, so that animateAll and the screen update work with this
// frame's state.
void CallBack_Picture::update() {
  if (mSubScreen == nullptr) return;
  if (mAnim != nullptr) mAnim->update();
  mSubScreen->animateAll();
  mSubScreen->update();
}

// The host pane serves as a template: its size, colours and alpha are copied to the sub pane on
// each draw, so changes to the host show up without further calls. The base class then places and
// draws the sub screen.
void CallBack_Picture::draw(Graphics& graphics, Q2DGrafContext& context) {
  if (mSubScreen == nullptr) return;
  if (mSubPane != nullptr && mHostPane != nullptr) {
    mSubPane->resize(mHostPane->getWidth(), mHostPane->getHeight());
    // Both panes must be pictures for the casts to hold. For other types only the size and alpha
    // are carried over.
    if (mSubPane->getTypeId() == Q2DPicture::kTypeId && mHostPane->getTypeId() == Q2DPicture::kTypeId) {
      auto* sub = static_cast<Q2DPicture*>(mSubPane);
      auto* host = static_cast<Q2DPicture*>(mHostPane);
      sub->setBlackWhiteColors(host->getBlackColor(), host->getWhiteColor());
      sub->setCornerColors(host->getCornerColor(0), host->getCornerColor(1), host->getCornerColor(2),
                           host->getCornerColor(3));
    }
    mSubPane->setAlpha(mHostPane->getAlpha());
  }
  CallBack_Screen::draw(graphics, context);
}

// Loads the layout into its own screen and hangs it on a pane of the host. If the host pane is not
// found, the callback is still returned but is not registered, so the host will not run it.
CallBack_Picture* setCallBackPicture(QKRArchive* archive, const char* layout, std::uint64_t subTag,
                                     T2DScreen::Mgr* host, std::uint64_t hostTag) {
  T2DScreen::Mgr* sub = loadSubScreen(archive, layout);
  auto* callback = new CallBack_Picture(sub, subTag);
  if (callback == nullptr) return nullptr;
  callback->mHostPane = tagSearch(host, hostTag);
  if (callback->mHostPane == nullptr) return callback;
  // The host pane is hidden so that only its replacement is seen; its bounds and colours are still
  // read by draw.
  callback->mHostPane->hide();
  host->addCallBack(hostTag, callback);
  return callback;
}

namespace {
CallBack_Picture* treasure(QKRArchive* archive, T2DScreen::Mgr* host, std::uint64_t hostTag, const char* layout,
                           const char* subTag, const char* pattern) {
  CallBack_Picture* picture = setCallBackPicture(archive, layout, Q2DTag(subTag), host, hostTag);
  if (picture == nullptr) return nullptr;
  // The callback is already registered here with no animation, which update allows for by testing
  // mAnim.
  picture->mAnim = new AnimGroup(1);
  if (picture->mAnim != nullptr) picture->mAnim->addScreenAnim(archive, picture->mSubScreen, pattern, 0.25f);
  return picture;
}
}  // namespace

CallBack_Picture* setCallBackTreasure3D(QKRArchive* archive, T2DScreen::Mgr* host, std::uint64_t hostTag) {
  return treasure(archive, host, hostTag, "tga_3d_anim_otah.blo", "ota3dl", "tga_3d_anim_otah.btp");
}

CallBack_Picture* setCallBackTreasure3DSmall(QKRArchive* archive, T2DScreen::Mgr* host, std::uint64_t hostTag) {
  return treasure(archive, host, hostTag, "tga_3d_anim_otah_32.blo", "ota3ds", "tga_3d_anim_otah_32.btp");
}

// --- TreasurePicture ---

void TreasurePicture::playNow(float start, float end) {
  if (AnimGroup* g = group()) {
    g->setRange(start, end);
    g->restart();
  }
}

// Frames 0 to 20 form the first half and 21 to 40 the second. With nothing played yet the range
// starts at once; otherwise a switch is queued at the end of the half now running. From the whole
// range at frame 10 that is 20, at frame 30 it is 40.
void TreasurePicture::playSecondHalf() {
  AnimGroup* g = group();
  if (mRangeState == kSecondHalf || g == nullptr) return;
  if (mRangeState == kNone) playNow(21.0f, 40.0f);
  else if (mRangeState == kFirstHalf) g->queueSwitch(20.0f, 21.0f, 40.0f);
  else g->queueSwitch(g->getFrame() >= 21 ? 40.0f : 20.0f, 21.0f, 40.0f);
  mRangeState = kSecondHalf;
}

void TreasurePicture::playFirstHalf() {
  AnimGroup* g = group();
  // Asking again for the range already chosen does nothing, so this may be called each frame
  // without restarting the animation.
  if (mRangeState == kFirstHalf || g == nullptr) return;
  if (mRangeState == kNone) playNow(0.0f, 20.0f);
  else if (mRangeState == kSecondHalf) g->queueSwitch(40.0f, 0.0f, 20.0f);
  else g->queueSwitch(g->getFrame() < 21 ? 20.0f : 40.0f, 0.0f, 20.0f);
  mRangeState = kFirstHalf;
}

// Here the end comes from the animation's own last frame, not from a fixed 40. A running half is
// left at its end, 20 or 40, before the full range begins.
void TreasurePicture::playWhole() {
  AnimGroup* g = group();
  if (mRangeState == kWhole || g == nullptr) return;
  const float last = static_cast<float>(g->getLastFrame());
  if (mRangeState == kNone) {
    g->setFullRange();
    g->restart();
  } else {
    g->queueSwitch(mRangeState == kFirstHalf ? 20.0f : 40.0f, 0.0f, last);
  }
  mRangeState = kWhole;
}

// --- AnimText_Screen ---

AnimText_Screen::AnimText_Screen(T2DScreen::Mgr* subScreen, int colorType)
    : CallBack_Screen(subScreen, Q2DTag("joint")), mColorType(colorType) {
  mBody = tagSearch(subScreen, Q2DTag("msg_body"));
  mBack = tagSearch(subScreen, Q2DTag("msg_back"));
  // Rows 1 to 3 match the colour types, one above the table index: type 2 takes kTypeText[1]. Row
  // 0 of the back colours is filled below from the layout's own back pane, for type 0.
  for (int t = 0; t < 3; ++t) {
    mText[t + 1][0] = kTypeText[t][0], mText[t + 1][1] = kTypeText[t][1];
    mBackColours[t + 1][0] = kTypeBack[t][0], mBackColours[t + 1][1] = kTypeBack[t][1];
  }
  if (mBack != nullptr && mBack->getTypeId() == Q2DTextBox::kTypeId) {
    mBackColours[0][0] = static_cast<Q2DTextBox*>(mBack)->getCharColor();
    mBackColours[0][1] = static_cast<Q2DTextBox*>(mBack)->getGradColor();
  }
  mBlinkA = kBlinkA;
  mBlinkB = kBlinkB;
  // Gives the fade-out in update a starting colour even if no blink has run yet.
  mLastTextColor = mText[1][0];
}

// Body and back show the same message, so both panes must be given the same id.
void AnimText_Screen::setMessageId(std::uint64_t id) {
  if (mBody != nullptr) mBody->setUserInfo(id);
  if (mBack != nullptr) mBack->setUserInfo(id);
}

// Holds the animation at its first frame with speed zero, until open gives it a speed.
void AnimText_Screen::resetAnim() {
  if (mAnim == nullptr) return;
  mAnim->mSpeed = 0.0f;
  mAnim->mFrame = 0.0f;
}

void AnimText_Screen::open(float delay) {
  if (mAnim == nullptr) return;
  mAnim->mSpeed = 1.0f;
  mAnim->mFrame = 0.0f;
  mAnim->mFresh = true;
  mAnim->setDelay(delay);
}

// Plays the opening animation backwards, from the last frame with speed -1.
void AnimText_Screen::close() {
  if (mAnim == nullptr) return;
  mAnim->mSpeed = -1.0f;
  mAnim->mFrame = mAnim->mLastFrame;
  mAnim->start();
}

// A period of zero or less does not clear mBlinkOn; update then fades a running blink out.
// Otherwise the smoothed value starts at the phase given: phase 0 gives (0 + 1) / 2 = 0.5, and a
// quarter period gives 1.
void AnimText_Screen::setBlink(float period, float phase) {
  mBlinkPeriod = period;
  mBlinkTime = phase;
  if (period > 0.0f) {
    mBlinkOn = true;
    mBlinkSmoothed = (sinByTable(phase * kTwoPi / period) + 1.0f) / 2.0f;
  }
}

// Steps the animation, applies a requested message change, then sets colours and alpha anew.
// Without an animation it stops early and the panes keep the colours they have.
void AnimText_Screen::update() {
  if (mSubScreen != nullptr) mSubScreen->update();
  if (mAnim == nullptr) {
    mPlaying = false;
    return;
  }
  mPlaying = mAnim->step();
  // A message change waits until the animation has stopped, so the text is not swapped in
  // mid-movement. A pending id of 0 means there is no new text: the request is just dropped and
  // nothing reopens.
  if (mChangeRequested && !mPlaying) {
    if (mPendingMessageId != 0) {
      setMessageId(mPendingMessageId);
      mPendingMessageId = 0;
      mChangeRequested = false;
      open(0.0f);
    } else {
      mChangeRequested = false;
    }
  }
  std::uint32_t text0, text1, back0, back1;
  switch (mColorType) {
    case 0: {
      // Type 0 takes its text colours from the host pane on each update, so recolouring the host
      // recolours the message. A host that is no text box gives white.
      const bool box = mHostPane != nullptr && mHostPane->getTypeId() == Q2DTextBox::kTypeId;
      text0 = box ? static_cast<Q2DTextBox*>(mHostPane)->getCharColor() : 0xFFFFFFFF;
      text1 = box ? static_cast<Q2DTextBox*>(mHostPane)->getGradColor() : 0xFFFFFFFF;
      back0 = mBackColours[0][0];
      back1 = mBackColours[0][1];
      break;
    }
    case 1:
    case 2:
    case 3:
      text0 = mText[mColorType][0];
      text1 = mText[mColorType][1];
      back0 = mBackColours[mColorType][0];
      back1 = mBackColours[mColorType][1];
      break;
    default:
      Sys::panic(kFile, __LINE__, "ColorType ERR!!\n");
      // Returning here keeps the four colours from being used without a value.
      return;
  }
  setGradColour(mBody, text1);
  setTextColour(mBack, back0);
  setGradColour(mBack, back1);
  std::uint32_t colour = text0;
  const std::uint32_t base = mText[1][0];
  if (mBlinkOn) {
    if (mBlinkPeriod > 0.0f) {
      mBlinkTime += frameTime();
      if (mBlinkTime >= mBlinkPeriod) mBlinkTime = 0.0f;
      // The fade falls by 0.1 per update to 0, so from 1 the blink takes over from the base colour
      // in about ten updates.
      mBlinkFade = mBlinkFade - 0.1f > 0.0f ? mBlinkFade - 0.1f : 0.0f;
      const float target = (sinByTable(kTwoPi * mBlinkTime / mBlinkPeriod) + 1.0f) / 2.0f;
      // Moves a third of the remaining way to the target each update, which softens jumps when the
      // period or time changes. From 0.4 towards 1.0 it goes to 0.6.
      mBlinkSmoothed += (target - mBlinkSmoothed) / 3.0f;
      std::uint32_t blink;
      blendColor(mBlinkA, mBlinkB, mBlinkSmoothed, &blink);
      blendColor(blink, base, mBlinkFade, &colour);
      // Kept so that the fade-out below starts from the colour last shown.
      mLastTextColor = colour;
    } else {
      // With the period at zero the weight climbs by 0.05 per update and stops at 1, leading back
      // to the base colour.
      mBlinkFade = mBlinkFade + 0.05f < 1.0f ? mBlinkFade + 0.05f : 1.0f;
      blendColor(mLastTextColor, base, mBlinkFade, &colour);
    }
  }
  setTextColour(mBody, colour);
  // Type 2 takes its alpha from the low byte of its text colour, 0x40 or 64 in the table, and
  // ignores mAlphaFactor. The other types scale mAlphaFactor, expected in 0 to 1, to 0 to 255.
  const std::uint8_t alpha = mColorType == 2 ? static_cast<std::uint8_t>(mText[2][0] & 0xFF)
                                             : static_cast<std::uint8_t>(mAlphaFactor * 255.0f);
  if (mBody != nullptr) mBody->setAlpha(alpha);
  if (mBack != nullptr) mBack->setAlpha(alpha);
}

// Replaces a host pane by the animated text layout. The message id comes from the host pane's user
// info, so it has to be set there beforehand. Returns null if the host pane is missing.
AnimText_Screen* setCallBackAnimText(QKRArchive* archive, T2DScreen::Mgr* host, std::uint64_t hostTag, int colorType) {
  T2DScreen::Mgr* sub = loadSubScreen(archive, "anim_text.blo");
  Q2DPane* hostPane = tagSearch(host, hostTag);
  if (hostPane == nullptr) return nullptr;
  if (hostPane->getTypeId() == Q2DTextBox::kTypeId) {
    auto* box = static_cast<Q2DTextBox*>(hostPane);
    if (box->getText() != nullptr) box->setText("");
  }
  hostPane->hide();
  auto* callback = new AnimText_Screen(sub, colorType);
  if (callback == nullptr) return nullptr;
  callback->mHostPane = hostPane;
  callback->setMessageId(hostPane->getUserInfo());
  callback->mAnim = new AnimScreen();
  if (callback->mAnim != nullptr) callback->mAnim->load(archive, sub, "anim_text.bck");
  host->addCallBack(hostTag, callback);
  setCallBackMessage(sub);
  if (callback->mAnim != nullptr) callback->mAnim->mLoop = false;
  // Comes last, after loading, so that the text waits at its first frame until open is called.
  callback->resetAnim();
  return callback;
}

// --- ChoiceCursor ---

void ChoiceCursor::init() {
  *this = ChoiceCursor();
  // The assignment above also overwrote the cursors and their position pointers, so they are set
  // up again.
  createCursors();
}

// The pointers lead into this object's own array. After copying or moving a ChoiceCursor this must
// run again, or the effects would follow the old object's positions.
void ChoiceCursor::createCursors() {
  for (int k = 0; k < 2; ++k) {
    // Each cursor effect follows its own copy of the cursor's position.
    mCursors[k].mPosition = &mCursors[k].mCursorPosition;
    mCursors[k].mCursorPosition = {mPos[k][0], mPos[k][1]};
    mCursors[k].create(nullptr);
  }
}

// Each tag array holds, in order, the choice pane, its label, the left anchor and the right
// anchor.
void ChoiceCursor::setupPair(T2DScreen::Mgr* screen, const std::uint64_t tags0[4], const std::uint64_t tags1[4]) {
  mChoiceCount = 2;
  const std::uint64_t* tags[2] = {tags0, tags1};
  for (int i = 0; i < 2; ++i) {
    mChoicePanes[i] = tagSearch(screen, tags[i][0]);
    mLabelPanes[i] = tagSearch(screen, tags[i][1]);
    mHighlightPanes[i] = nullptr;
  }
  // Must stand between the two loops: it selects choice 0, which uses the count and panes set
  // above, and it clears the anchors that are looked up below.
  reset();
  for (int i = 0; i < 2; ++i) {
    mLeftAnchors[i] = tagSearch(screen, tags[i][2]);
    mRightAnchors[i] = tagSearch(screen, tags[i][3]);
    // Anchors only mark where the cursors go, so they are not drawn themselves.
    if (mLeftAnchors[i] != nullptr) mLeftAnchors[i]->hide();
    if (mRightAnchors[i] != nullptr) mRightAnchors[i]->hide();
  }
}

namespace {
// Numbers wrap after 99 to stay within two digits: first 98 with i = 3 gives 101 % 100, thus "01".
std::uint64_t numbered(std::uint64_t tag, int first, int i) { return makeTwoDigitTag(tag, (first + i) % 100); }
// A tag of 0 means not used and is kept away from MojiToNum, which would panic on its bytes.
int firstNumber(std::uint64_t tag) { return tag == 0 ? 0 : MojiToNum(tag, 2); }
}  // namespace

// Finds panes whose tags count up from the number in each given tag: one ending in "05" with a
// count of 3 gives 05, 06 and 07. Unlike setupPair it uses findByTag, so gaps are allowed and
// leave null entries, which the other methods skip. The count is held to 0 ... kMaxChoices.
void ChoiceCursor::setupNumbered(T2DScreen::Mgr* screen, int count, std::uint64_t choiceTag,
                                 std::uint64_t highlightTag, std::uint64_t labelTag) {
  mChoiceCount = static_cast<std::int16_t>(count < 0 ? 0 : count > kMaxChoices ? kMaxChoices : count);
  const int c0 = firstNumber(choiceTag), h0 = highlightTag != 0 ? firstNumber(highlightTag) : 0,
            l0 = labelTag != 0 ? firstNumber(labelTag) : 0;
  for (int i = 0; i < mChoiceCount; ++i) {
    mChoicePanes[i] = choiceTag != 0 ? screen->findByTag(numbered(choiceTag, c0, i)) : nullptr;
    mHighlightPanes[i] = highlightTag != 0 ? screen->findByTag(numbered(highlightTag, h0, i)) : nullptr;
    mLabelPanes[i] = labelTag != 0 ? screen->findByTag(numbered(labelTag, l0, i)) : nullptr;
  }
  reset();
}

// The anchors are looked up after setupNumbered because its reset clears them. Unlike the choice
// panes, each anchor must exist, since tagSearch panics on a missing one.
void ChoiceCursor::setupNumberedWithAnchors(T2DScreen::Mgr* screen, int count, std::uint64_t choiceTag,
                                            std::uint64_t highlightTag, std::uint64_t labelTag,
                                            std::uint64_t leftTag, std::uint64_t rightTag) {
  setupNumbered(screen, count, choiceTag, highlightTag, labelTag);
  const int a = firstNumber(leftTag), b = firstNumber(rightTag);
  for (int i = 0; i < mChoiceCount; ++i) {
    mLeftAnchors[i] = tagSearch(screen, numbered(leftTag, a, i));
    mRightAnchors[i] = tagSearch(screen, numbered(rightTag, b, i));
    if (mLeftAnchors[i] != nullptr) mLeftAnchors[i]->hide();
    if (mRightAnchors[i] != nullptr) mRightAnchors[i]->hide();
  }
}

void ChoiceCursor::reset() {
  mPulseTime = 0.0f;
  mPulsePeriod = 1.0f;
  mSelected = 0;
  mCursorState = kOff;
  mDelay = 0.0f;
  // Clears the full arrays, not just the current count, so no pane of an earlier, longer setup
  // remains.
  for (int i = 0; i < kMaxChoices; ++i) mLeftAnchors[i] = mRightAnchors[i] = nullptr;
  select(0);
}

// An index out of range is ignored and the old choice stays. Otherwise the old choice is kept in
// mPrevious, from which updateCursor slides the cursors, and the new one gets a scale effect that
// updateScale reads.
void ChoiceCursor::select(int n) {
  if (n < 0 || n >= mChoiceCount) return;
  mPrevious = mSelected;
  mSelected = static_cast<std::int16_t>(n);
  mMoving = true;
  mMoveTimer = 0.0f;
  if (mRecolor) {
    for (int i = 0; i < mChoiceCount; ++i) {
      // Only the chosen entry's highlight is visible, while all labels are made opaque.
      if (mHighlightPanes[i] != nullptr) mHighlightPanes[i]->setAlpha(i == n ? 255 : 0);
      if (mLabelPanes[i] != nullptr) mLabelPanes[i]->setAlpha(255);
    }
  }
  mScales[n].up(0.2f, 50.0f, 0.5f, 0.0f);
  mPulseTime = 0.0f;
}

void ChoiceCursor::selectWithSound(int n) {
  select(n);
  screenSound.choiceCursor();
}

// Setting both indices alike leaves no distance to slide, so the cursors jump. There is no range
// check: n must be a valid choice, as updateCursor indexes the anchors with it.
void ChoiceCursor::setSelectedNow(int n) {
  mPrevious = mSelected = static_cast<std::int16_t>(n);
  mMoveTimer = 0.0f;
}

// With a delay the cursor effects are not created here but by updateCursor once the time has run
// out, so that must be called every frame. mShown is already true while waiting.
void ChoiceCursor::show(float delay) {
  mShown = true;
  if (delay == 0.0f) {
    mCursorState = kShown;
    createCursors();
  } else {
    mCursorState = kWaiting;
    mDelay = delay;
  }
}

void ChoiceCursor::hide() {
  mCursorState = kHidden;
  mShown = false;
  mCursors[0].forceKill();
  mCursors[1].forceKill();
}

// Works out both cursor positions from the anchors of the chosen entry and hands them to the
// effects. The state decides whether it counts down, slides or just follows.
void ChoiceCursor::updateCursor() {
  Q2DPane* const* anchors[2] = {mLeftAnchors, mRightAnchors};
  switch (mCursorState) {
    case kWaiting:
      mDelay -= frameTime();
      if (mDelay < 0.0f) {
        mCursorState = kShown;
        mShown = true;
        createCursors();
      }
      break;
    case kShown:
      if (mMoving) mMoveTimer += frameTime();
      for (int k = 0; k < 2; ++k) {
        Q2DPane* target = anchors[k][mSelected];
        if (target == nullptr) continue;
        float tx, ty;
        getPaneCenter(target, &tx, &ty);
        Q2DPane* from = anchors[k][mPrevious];
        // The slide lasts 0.2 seconds and is linear: at 0.05 seconds t is 0.25, so from x 100 to
        // 180 the cursor stands at 120. The small tolerance covers rounding in the summed frame
        // times. Without an earlier anchor the cursor goes straight to the target.
        if (mMoving && mMoveTimer < 0.2f - 1e-5f && from != nullptr) {
          float fx, fy;
          getPaneCenter(from, &fx, &fy);
          const float t = mMoveTimer / 0.2f;
          mPos[k][0] = fx + (tx - fx) * t;
          mPos[k][1] = fy + (ty - fy) * t;
        } else {
          mPos[k][0] = tx;
          mPos[k][1] = ty;
        }
      }
      // Cleared only after the loop, so that the left and right cursors see the same state in this
      // frame.
      if (mMoving && mMoveTimer >= 0.2f - 1e-5f) mMoving = false;
      break;
    case kHidden:
      for (int k = 0; k < 2; ++k) {
        // Positions are kept up while hidden, so that effects created by the next show start at
        // the chosen entry.
        if (Q2DPane* target = anchors[k][mSelected]) getPaneCenter(target, &mPos[k][0], &mPos[k][1]);
      }
      break;
    default: break;
  }
  // The effects read their position through a pointer to this copy, so it has to be refreshed each
  // time.
  for (int k = 0; k < 2; ++k) mCursors[k].mCursorPosition = {mPos[k][0], mPos[k][1]};
}

void ChoiceCursor::updateScale() {
  if (mChoiceCount <= 0 || !mScaleEnabled) return;
  for (int i = 0; i < mChoiceCount; ++i) {
    if (mChoicePanes[i] == nullptr) continue;
    // The effect's scale and the lasting enlargement multiply: 1.1 with an mSelectedScale of 1.2
    // gives 1.32 for the chosen entry.
    float s = mScales[i].calc();
    if (i == mSelected) s *= mSelectedScale;
    mChoicePanes[i]->setScale(s, s);
  }
  mPulseTime += frameTime();
  // Subtracting the period keeps the remainder, so 1.02 with a period of 1 carries on at 0.02 and
  // the pulse does not drift.
  if (mPulseTime > mPulsePeriod) mPulseTime -= mPulsePeriod;
}

}  // namespace cw::Screen

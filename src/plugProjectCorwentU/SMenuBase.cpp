// The pause menu's page machinery: slide, page change, arrows, finish codes.
#include "cw/SMenuBase.h"

#include "Quarto/Q2D/Q2DGrafContext.h"
#include "Screen/screenMgr.h"
#include "cw/MessageCallback.h"
#include "cw/ScreenGauges.h"
#include "cw/ScreenSound.h"
#include "cw/ScreenTags.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/Controller.h"
#include "sysVTU/System.h"

namespace cw::newScreen {

// Scenes decide which scene may follow a menu page, and page objects run one visit to it: slide
// in, read the pad, slide out, hand over. A visit goes through startSlideIn, updateFadeIn,
// finishFadeIn, updateMain, finishMain, updateFadeOut and finishFadeOut. mSlideMode and
// mSlideClock carry the slide from step to step, while mExitRequest keeps the button's choice
// until the slide out has ended and finishPageExit acts on it. A slide mode or exit request that a
// step does not expect ends in Sys::panic.
std::uint8_t gControllerPageOn = 0;

namespace {
constexpr const char* kFile = "cwObjSMenuBase";
constexpr std::uint32_t kCancelButtons = 0x0200 | 0x1000;
constexpr float kPageOffset = -15.2f;
}  // namespace

SceneSMenuBase::SceneSMenuBase(std::uint32_t type) : TableScene(*::Screen::findSceneEntry(type)) {}

// The first group of targets is accepted from every page. A target of the second group is refused
// from itself: 10012 to 10010 passes, 10012 to 10012 does not.
bool SceneSMenuBase::onConfirmSetScene(const ::Screen::SceneArgBase* arg) {
  const std::uint32_t target = arg->getSceneType();
  switch (target) {
    case 10000:
    case 10001:
    case 10002:
    case 10020:
    case 10023: return true;
    case 10010:
    case 10011:
    case 10012:
    case 10013:
    case 10027: {
      const std::uint32_t self = getSceneType();
      // A pause page never follows the other pause page.
      if (self == 10010 || self == 10011) return target != 10010 && target != 10011;
      return target != self;
    }
    default: return false;
  }
}

// Clears mRemember for three page types only; for the others, pause pages included, the argument
// keeps the value it came with.
void SceneSMenuBase::prepareBack(::Screen::SetSceneArg* arg) {
  const std::uint32_t self = getSceneType();
  if (self == 10012 || self == 10013 || self == 10027) arg->mRemember = false;
}

void SceneSMenuBase::doCreateObj(QKRArchive* archive) {
  if (::Screen::ObjBase* page = makePage()) addObject(page, archive);
}

ObjSMenuBase::ObjSMenuBase(const char* name) { setName(name); }

void ObjSMenuBase::slideOutToLeft() {
  mSlideMode = kOutToLeft;
  cw::Screen::screenSound.play(6150);
}

void ObjSMenuBase::slideOutToRight() {
  mSlideMode = kOutToRight;
  cw::Screen::screenSound.play(6150);
}

// The result 0 stands both for no press and for no pad, so callers need no test of their own.
std::uint32_t ObjSMenuBase::triggered() const {
  // A menu without a pad takes no input.
  const Controller* pad = mOwner != nullptr && mOwner->mOwner != nullptr ? mOwner->mOwner->mController : nullptr;
  return pad != nullptr ? pad->mButton.mTrigger : 0;
}

// The ids are compared before the cast because static_cast checks nothing itself. Callers must
// expect null, as inCave() does by answering false.
cw::Screen::DispMemberSMenuAll* ObjSMenuBase::sharedRecord() const {
  cw::Screen::DispMemberBase* member = mOwner != nullptr ? getDispMember() : nullptr;
  if (member == nullptr || !member->isId(cw::Screen::kOwnerCW, cw::Screen::DispMemberSMenuAll::kMember)) {
    return nullptr;
  }
  return static_cast<cw::Screen::DispMemberSMenuAll*>(member);
}

bool ObjSMenuBase::inCave() const {
  const cw::Screen::DispMemberSMenuAll* shared = sharedRecord();
  return shared != nullptr && shared->mInCave != 0;
}

// The screen must be loaded and not null. The arrows have their own layout; when it fails to load,
// the page screen is already recorded and the arrow code skips a null mArrowScreen.
void ObjSMenuBase::setupPage(QKRArchive* archive, T2DScreen::Mgr_tuning* screen) {
  mPageScreen = screen;
  cw::Screen::tagSearch(screen, Q2DTag("Peffect"));
  mSizePane = screen->findByTag(Q2DTag("Nsize"));
  cw::Screen::setInheritAlphaAll(screen);
  cw::Screen::setCallBackMessage(screen);
  cw::Screen::CallBack_Furiko::createAll(screen);

  auto* arrows = new (4) T2DScreen::Mgr_tuning();
  if (arrows == nullptr || !arrows->set("s_menu_yajirushi_LR.blo", kLoadOptions, archive)) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    QKRDelete(arrows);
    return;
  }
  mArrowScreen = arrows;
  cw::Screen::setInheritAlphaAll(arrows);
  const char* const panes[2] = {"Nyaji_l", "Nyaji_r"};
  const char* const texts[2] = {"Tyaji_l", "Tyaji_r"};
  for (int i = 0; i < 2; ++i) {
    mArrows[i] = cw::Screen::tagSearch(arrows, Q2DTag(panes[i]));
    if (mArrows[i] != nullptr) {
      // updateArrows() puts the arrows back to this place on each call, so it is read before
      // anything can move them.
      mArrowHome[i][0] = mArrows[i]->getTranslateX();
      mArrowHome[i][1] = mArrows[i]->getTranslateY();
    }
    mArrowTexts[i] = cw::Screen::tagSearch(arrows, Q2DTag(texts[i]));
  }
  cw::Screen::setCallBackMessage(arrows);
}

// The offset is set along with the mode because updateFadeIn() updates the screens before it steps
// the slide: the first frame must already show the page a full slide distance away.
bool ObjSMenuBase::startSlideIn(const ::Screen::StartSceneArg* arg) {
  mSlideClock = 0.0f;
  bool fromRight = true;
  if (arg != nullptr) {
    switch (arg->getSceneType()) {
      case 10010:
      case 10011:
      case 10012:
      case 10013:
      case 10024:
      // Only these scene types are cast to StartSceneArgSMenu. A null argument or another type
      // keeps the default, in from the right.
      case 10027: fromRight = static_cast<const StartSceneArgSMenu*>(arg)->mFromRight != 0; break;
      default: break;
    }
  }
  if (fromRight) {
    mSlideOffset = kSlideDistance;
    slideInFromRight();
  } else {
    mSlideOffset = -kSlideDistance;
    slideInFromLeft();
  }
  return true;
}

void ObjSMenuBase::setYajiName(std::uint64_t left, std::uint64_t right) {
  if (mArrowTexts[0] == nullptr || mArrowTexts[1] == nullptr) {
    Sys::panic(kFile, __LINE__, "setYajiName ERR! \n");
    return;
  }
  mArrowTexts[0]->setUserInfo(left);
  mArrowTexts[1]->setUserInfo(right);
}

// A refused setScene() leaves the current page in place without a report. Once it is accepted, a
// failing startScene() is a panic, since the new scene is then set but not running.
void ObjSMenuBase::changePage(std::uint32_t target, std::uint8_t fromRight) {
  if (mOwner == nullptr) return;
  ::Screen::SetSceneArg set(target, mOwner->getDispMember(), false, false);
  if (!mOwner->setScene(&set)) return;
  StartSceneArgSMenu start(target, fromRight);
  if (!mOwner->startScene(&start)) Sys::panic(kFile, __LINE__, "だめです\n");
}

void ObjSMenuBase::returnToHud() {
  if (mOwner == nullptr || !mOwner->setChildScene()) return;
  if (!mOwner->startScene(nullptr)) Sys::panic(kFile, __LINE__, "だめです\n");
}

void ObjSMenuBase::setFinishCode(int code) {
  // The cast relies on the owner being a SceneSMenuBase.
  if (mOwner != nullptr) static_cast<SceneSMenuBase*>(mOwner)->mFinishCode = code;
}

void ObjSMenuBase::setSizeScale(float x, float y) {
  if (mSizePane != nullptr) mSizePane->setScale(x, y);
}

void ObjSMenuBase::placePage() {
  if (mPageScreen == nullptr) return;
  mPageScreen->mTuneOffsetX = mSlideOffset + kPageOffset;
  mPageScreen->mTuneOffsetY = kPageOffset;
  mPageScreen->update();
}

void ObjSMenuBase::updateArrows() {
  for (int i = 0; i < 2; ++i) {
    if (mArrows[i] != nullptr) mArrows[i]->moveTo(mArrowHome[i][0], mArrowHome[i][1]);
  }
  if (mArrowsShown) {
    // Adds a seventh of the remaining distance plus 1, so the rise cannot stall: 0 goes to 37, 254
    // to 255, and the sum never passes 255.
    if (mArrowAlpha < 255) mArrowAlpha = static_cast<std::uint8_t>(mArrowAlpha + (255 - mArrowAlpha) / 7 + 1);
  } else if (mArrowAlpha > 0) {
    // Takes off half plus 1: 255 goes to 127, 3 to 1 and 1 to 0, never below zero.
    mArrowAlpha = static_cast<std::uint8_t>(mArrowAlpha - mArrowAlpha / 2 - 1);
  }
  mArrowPulse.setSpeed(0.1f);
  const float v = mArrowPulse.calc();
  const auto alpha = static_cast<std::uint8_t>(static_cast<float>(mArrowAlpha) * v);
  for (Q2DPane* arrow : mArrows) {
    if (arrow != nullptr) arrow->setAlpha(alpha);
  }
  if (mArrowScreen != nullptr) {
    mArrowScreen->setAlpha(mArrowAlpha);
    mArrowScreen->update();
  }
}

void ObjSMenuBase::drawArrows(Graphics& graphics) {
  if (mArrowScreen == nullptr) return;
  Q2DOrthoGraph ortho(0.0f, 0.0f, 640.0f, 480.0f, -1.0f, 1.0f);
  ortho.setPort();
  mArrowScreen->draw(graphics, ortho);
}

bool ObjSMenuBase::startRingPage(const ::Screen::StartSceneArg* arg, cw::Screen::AnimGroup* anims, const char* left,
                                 const char* right) {
  if (anims != nullptr) {
    anims->setFrame(0.0f);
    anims->setSpeed(1.0f);
    anims->setLoop(true);
    anims->restart();
  }
  setYajiName(Q2DTag(left), Q2DTag(right));
  hideArrows();
  return startSlideIn(arg);
}

// Returns true in the frame in which the clock passes kSlideSeconds, and false while resting. A
// button counts only up to that moment.
bool ObjSMenuBase::stepSlideIn() {
  switch (mSlideMode) {
    case kResting: return false;
    case kInFromRight:
    case kInFromLeft: {
      mSlideClock += frameTime();
      const float side = mSlideMode == kInFromRight ? kSlideDistance : -kSlideDistance;
      // The eased progress p leaves 1 - p of the distance: at p = 0.75 a page from the right still
      // stands a quarter of kSlideDistance away.
      mSlideOffset = (1.0f - cw::Screen::easeOutEnd(mSlideClock, kSlideSeconds)) * side;
      if (mSlideClock <= kSlideSeconds) {
        // The button of the slide's own direction carries straight on.
        const std::uint32_t pressed = triggered();
        if (mSlideMode == kInFromRight && (pressed & mRightMask) != 0) {
          mExitRequest = kRightPage;
          mChained = true;
        } else if (mSlideMode == kInFromLeft && (pressed & mLeftMask) != 0) {
          mExitRequest = kLeftPage;
          mChained = true;
        }
      }
      return mSlideClock > kSlideSeconds;
    }
    default: Sys::panic(kFile, __LINE__, "FadeIn ERR!\n"); return false;
  }
}

// The reverse of stepSlideIn(): the offset grows with the progress, so the clock must start from
// 0, which finishMain() sees to.
bool ObjSMenuBase::stepSlideOut() {
  switch (mSlideMode) {
    case kResting: return false;
    case kOutToLeft:
    case kOutToRight: {
      mSlideClock += frameTime();
      const float side = mSlideMode == kOutToLeft ? -kSlideDistance : kSlideDistance;
      mSlideOffset = cw::Screen::easeOutEnd(mSlideClock, kSlideSeconds) * side;
      return mSlideClock > kSlideSeconds;
    }
    default: Sys::panic(kFile, __LINE__, "FadeOut ERR!\n"); return false;
  }
}

bool ObjSMenuBase::updateFadeIn() {
  updateScreens();
  if (stepSlideIn()) return true;
  if (!mChained) return false;
  // A chained slide need not wait for the clock: it ends once the offset reaches or crosses the
  // centre from its own side.
  return mSlideMode == kInFromLeft ? mSlideOffset >= 0.0f : mSlideOffset <= 0.0f;
}

// A chained page keeps its arrows hidden and its slide unstopped, because updateMain() then
// returns true at once and finishMain() starts the slide out.
void ObjSMenuBase::finishFadeIn() {
  if (!mChained) {
    mArrowsShown = true;
    stopSlide();
  }
  mSlideClock = 0.0f;
}

bool ObjSMenuBase::updateMain() {
  if (mChained) {
    if (mExitRequest == kLeftPage || mExitRequest == kRightPage) return true;
    Sys::panic(kFile, __LINE__, "Cancel ERR!\n");
    return false;
  }
  // Right is tested before left and left before cancel, so several buttons in one frame still give
  // one exit. The choice is only recorded here.
  const std::uint32_t pressed = triggered();
  if ((pressed & mRightMask) != 0) {
    mExitRequest = kRightPage;
  } else if ((pressed & mLeftMask) != 0) {
    mExitRequest = kLeftPage;
  } else if ((pressed & kCancelButtons) != 0) {
    mExitRequest = kCancel;
    onCancel();
  } else {
    return false;
  }
  return true;
}

void ObjSMenuBase::finishMain() {
  hideArrows();
  mSlideClock = 0.0f;
  // The page leaves on the side opposite to the chosen one: for the right page it moves left. No
  // exit request slides out in the same way.
  switch (mExitRequest) {
    case kNoExit:
    case kRightPage: slideOutToLeft(); break;
    case kCancel:
      // The mode is set directly, since slideOutToLeft() would play its own sound on top of
      // windowClose().
      mSlideMode = kOutToLeft;
      cw::Screen::screenSound.windowClose();
      break;
    case kLeftPage: slideOutToRight(); break;
    default: Sys::panic(kFile, __LINE__, "updateFinish ERR!\n"); break;
  }
}

bool ObjSMenuBase::updateFadeOut() {
  updateScreens();
  return stepSlideOut();
}

// Runs after the slide out, so the scene changes while the page is away from the centre. The
// finish code is 2 for the return to the HUD and 1 for a page change; false means that no scene
// change was asked for.
bool ObjSMenuBase::finishPageExit() {
  switch (mExitRequest) {
    case kCancel:
      returnToHud();
      setFinishCode(2);
      return true;
    case kLeftPage:
      goToLeftPage();
      setFinishCode(1);
      return true;
    case kRightPage:
      goToRightPage();
      setFinishCode(1);
      return true;
    default: return false;
  }
}

void ObjSMenuBase::finishFadeOut() {
  if (finishPageExit()) return;
  if (mExitRequest == kNoExit) {
    setFinishCode(1);
    return;
  }
  Sys::panic(kFile, __LINE__, "updateFinish ERR!\n");
}

}  // namespace cw::newScreen

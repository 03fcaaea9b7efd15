// The floor title: the black cover, the place's name in animated letters,
// the floor number, and the versus stages' rule tip and A-button prompt.
#include "cw/FloorTitle.h"

#include <algorithm>

#include "Game/Particle2dMgr.h"
#include "Quarto/Q2D/Q2DGrafContext.h"
#include "Quarto/Q2D/Q2DPicture.h"
#include "Quarto/Q3D/Q3DSys.h"
#include "Quarto/QKernel/QKRArchive.h"
#include "cw/MessageCallback.h"
#include "cw/ScreenCounters.h"
#include "cw/ScreenTags.h"
#include "cw/TitleArchive.h"
#include "qstl/os/rng.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/Graphics.h"
#include "sysVTU/System.h"
#include "vesper/vi/vi.h"

namespace cw::newScreen {

namespace {
constexpr const char* kFile = "ObjFloor";
constexpr std::uint32_t kLoadOptions = 0x1040000;
constexpr std::uint32_t kJapanese = 5;
constexpr std::uint8_t kLetterGroup = 2;

// Indexed by mTip, in step with the Nsub_i00 panes that setupRuleWindow() shows.
constexpr const char* kTipMessages[ObjFloor::kTips] = {"2021_00", "2022_00", "2023_00", "2024_00", "2025_00", "2026_00"};

// Letter bodies and floor digits by stage kind: white, black.
constexpr std::uint32_t kKindColours[3][2] = {
    {0xFFFFC8FF, 0x00003200},
    {0xFFFFFFFF, 0x64640000},
    {0xFFFF9CFF, 0x0000FFFF},
};

bool isJapanese() { return sys != nullptr && sys->mLanguage == kJapanese; }

template <typename Screen>
Screen* loadScreen(const char* layout, QKRArchive* archive) {
  auto* screen = new (4) Screen();
  if (screen == nullptr || !screen->set(layout, kLoadOptions, archive)) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return nullptr;
  }
  return screen;
}

// Moves by the difference from the current position, so the result is absolute and repeated calls
// don't add up: a pane at 30 sent to 45 moves 15, then 0 on the next call. updateFloor() relies on
// this, as it repeats the call on every update.
void setTranslation(Q2DPane* pane, float x, float y) {
  pane->moveBy(x - pane->getTranslateX(), y - pane->getTranslateY());
}

void drawScreen(T2DScreen::Mgr* screen, Graphics& graphics, std::uint8_t alpha) {
  if (screen == nullptr) return;
  screen->setAlpha(alpha);
  Q2DOrthoGraph ortho(0.0f, 0.0f, 640.0f, 480.0f, -1.0f, 1.0f);
  ortho.setPort();
  screen->draw(graphics, ortho);
}

// The clamp keeps the conversion to a byte in range. A ratio of 0.5 gives 127.5, cut to 127.
std::uint8_t ratioAlpha(float ratio) { return static_cast<std::uint8_t>(std::clamp(ratio, 0.0f, 1.0f) * 255.0f); }
}  // namespace

// ---- ObjFloor ----

// The scene loads no archive of its own, so nothing frees a node group
// for it: the object puts its parts away itself.
ObjFloor::~ObjFloor() {
  // The titles and the animation were built on the screens below, so they are deleted first.
  delete mTitle;
  delete mSecondTitle;
  delete mRuleAnim;
  QKRDelete(mFontScreen);
  QKRDelete(mNameScreen);
  QKRDelete(mRuleWindow);
}

void ObjFloor::onCreate(QKRArchive* archive) {
  cw::Screen::DispMemberBase* member = getDispMember();
  // With no record, or a dummy one, the object shows floor 55 of cave t_01 from its own record, so
  // the rest of the setup needs no special case.
  if (member == nullptr || member->isId(cw::Screen::kOwnerCW, cw::Screen::DispMemberDummy::kMember)) {
    mOwnRecord.mFloor = 55;
    mOwnRecord.mCaveId = cw::Screen::fourCC("t_01");
    mRecord = &mOwnRecord;
  } else if (member->isId(cw::Screen::kOwnerCW, cw::Screen::DispMemberFloor::kMember)) {
    mRecord = static_cast<cw::Screen::DispMemberFloor*>(member);
  } else {
    Sys::panic(kFile, __LINE__, "ERR! in ObjFloor Create失敗！\n");
    return;
  }
  mCave = cw::Screen::getCaveInfo(mRecord->mCaveId);
  mFontScreen = loadScreen<T2DScreen::Mgr>(isJapanese() ? "new_font_0.blo" : "new_font_0_eng_pal.blo", archive);
  mNameScreen = loadScreen<T2DScreen::Mgr_tuning>("font_name.blo", archive);
  if (mFontScreen == nullptr || mNameScreen == nullptr) return;
  if (isVsStage()) setupRuleWindow(archive);

  // The counter below is built from fc_r and fc_l alone, so the centre digit has no counter to
  // drive it and is taken out of the layout.
  if (Q2DPane* centre = mNameScreen->findByTag(Q2DTag("fc_c"))) {
    if (Q2DPane* parent = centre->getParentPane()) parent->removeChild(centre);
  }
  // The counter is handed the address of the record's floor number, so mRecord has to be settled
  // before this point and must stay alive as long as the counter.
  if (auto* digits = cw::Screen::setCallBackCounter(
          mNameScreen, Q2DTag("fc_r"), Q2DTag("fc_l"), 0, reinterpret_cast<const std::uint32_t*>(&mRecord->mFloor), 3,
          2, false, archive)) {
    digits->setAlignment(2);
  }
  cw::Screen::setInheritAlphaAll(mNameScreen);

  Q2DPane* title = cw::Screen::tagSearch(mNameScreen, Q2DTag("title"));
  // The title is copied into a member buffer before the title objects get it. A name too long for
  // the buffer is cut short but still terminated.
  std::snprintf(mTitleMessage, sizeof mTitleMessage, "%s", mCave.mTitle);
  if (title != nullptr) {
    // The versus test comes first, then listed story caves get the dropping letters; every other
    // place gets the wave.
    if (isVsStage()) {
      mTitle = new TitleMsgClash(mFontScreen, title, mTitleMessage);
      mTitle->setEffectHeight(3.0f);
    } else if (mCave.mKind == cw::Screen::kStoryCave && mCave.mListed) {
      mTitle = new TitleMsgDrop(mFontScreen, title, mTitleMessage);
      mTitle->setEffectHeight(10.0f);
    } else {
      auto* wave = new TitleMsgWave(mFontScreen, title, mTitleMessage);
      if (wave != nullptr) wave->setWave(0.12f, 7.0f, 1.5f, 0.06f);
      mTitle = wave;
      if (mTitle != nullptr) mTitle->setEffectHeight(0.0f);
    }
    if (mTitle != nullptr) {
      mTitle->layout(TitleMsg::kCentre);
      mTitle->start();
    }
  }
  if (Q2DPane* chika = cw::Screen::tagSearch(mNameScreen, Q2DTag("chika"))) {
    // This one is laid out but not started, and on closing updateFloor() kills only mTitle.
    mSecondTitle = new TitleMsg(mFontScreen, chika, "8382_00");
    if (mSecondTitle != nullptr) mSecondTitle->layout(TitleMsg::kRight);
  }
  mKaisuu = cw::Screen::tagSearch(mNameScreen, Q2DTag("kaisuu"));
  if (mKaisuu != nullptr) {
    // updateFloor() places the pane relative to this home position, so it must be read before the
    // first update moves the pane.
    mKaisuuX = mKaisuu->getTranslateX();
    mKaisuuY = mKaisuu->getTranslateY();
  }
}

void ObjFloor::setupRuleWindow(QKRArchive* archive) {
  mRuleWindow = loadScreen<T2DScreen::Mgr_tuning>("vs_title_rule_window.blo", archive);
  if (mRuleWindow == nullptr) return;
  // The window opens in its loading state. updateFloor() swaps to the button once the record's
  // mLoaded becomes 1.
  if (Q2DPane* button = mRuleWindow->findByTag(Q2DTag("Pabutton"))) button->hide();
  if (Q2DPane* loading = mRuleWindow->findByTag(Q2DTag("Tloading"))) loading->show();
  Q2DPane* subs[kTips] = {};
  for (int i = 0; i < kTips; ++i) {
    // Adding i steps the last character of the tag, so i = 2 looks for Nsub_i02. This depends on
    // that character sitting in the tag's lowest byte.
    subs[i] = mRuleWindow->findByTag(Q2DTag("Nsub_i00") + static_cast<std::uint64_t>(i));
    if (subs[i] != nullptr) subs[i]->hide();
  }
  // Scales the random number to a tip: 16384 / 32768 is 0.5, which picks the tip halfway through
  // the list. The clamp guarantees a valid index for subs and kTipMessages.
  mTip = std::clamp(static_cast<int>(static_cast<float>(qstl::rng::rand()) / 32768.0f * kTips), 0, kTips - 1);
  if (Q2DPane* rule = cw::Screen::tagSearch(mRuleWindow, Q2DTag("Trule_m5"))) rule->setUserInfo(Q2DTag(kTipMessages[mTip]));
  if (subs[mTip] != nullptr) subs[mTip]->show();
  cw::Screen::setInheritAlphaAll(mRuleWindow);
  cw::Screen::setCallBackMessage(mRuleWindow);
  mRuleAnim = new cw::Screen::AnimGroup(2);
  if (mRuleAnim == nullptr) return;
  mRuleAnim->addScreenAnim(archive, mRuleWindow, "vs_title_rule_window.btk", 1.0f);
  mRuleAnim->addScreenAnim(archive, mRuleWindow, "vs_title_rule_window_02.btk", 1.0f);
  mRuleAnim->setFrame(0.0f);
  mRuleAnim->setLoop(true);
  mRuleAnim->setSpeed(1.0f);
  mRuleAnim->restart();
}

// Returns true when the title may close. Both fades call this too and drop the result, so a close
// request that arrives during the fade-in already starts the countdown.
bool ObjFloor::updateFloor() {
  if (mRecord == nullptr) return true;
  const float dt = frameTime();
  // mAButtonShown makes this a one-time switch; without it the blink would be restarted on every
  // update after loading ends.
  if (isVsStage() && mRecord->mLoaded == 1 && !mAButtonShown && mRuleWindow != nullptr) {
    if (Q2DPane* button = mRuleWindow->findByTag(Q2DTag("Pabutton"))) button->show();
    mRuleFade.setBlinkRange(0.5f, 1.0f);
    mRuleFade.blink(0.5f);
    mAButtonShown = true;
  }
  if (mRuleWindow != nullptr) {
    if (mAButtonShown) {
      mRuleWindow->setAlpha(static_cast<std::uint8_t>(mRuleFade.calc()));
      // At twice the frame time, a drop from 1 to 0 takes half a second, and the floor at 0 keeps
      // the byte conversion below valid.
      mLoadingFactor = std::max(mLoadingFactor - 2.0f * dt, 0.0f);
      if (Q2DPane* loading = mRuleWindow->findByTag(Q2DTag("Tloading"))) {
        loading->setAlpha(static_cast<std::uint8_t>(mLoadingFactor * 255.0f));
      }
    }
    if (mRuleAnim != nullptr) mRuleAnim->update();
  }
  if (!isVsStage() && mKaisuu != nullptr) {
    // Two-digit floors shift the pane 15 to the left of home, and single digits cancel the shift.
    // With a home x of 100, floor 12 gives 85 and floor 5 gives 100.
    setTranslation(mKaisuu, mKaisuuX - 15.0f + (mRecord->mFloor < 10 ? 15.0f : 0.0f), mKaisuuY);
    mKaisuu->setScale(1.5f, 1.5f);
  }
  if (mRuleWindow != nullptr) mRuleWindow->update();
  // The colour table has three rows, so a kind outside 0 to 2 must be brought into range before it
  // is used as an index.
  const int kind = std::clamp(mCave.mKind, 0, 2);
  const std::uint32_t white = kKindColours[kind][0], black = kKindColours[kind][1];
  if (mTitle != nullptr) mTitle->setBodyColors(white, black);
  if (mSecondTitle != nullptr) mSecondTitle->setBodyColors(white, black);
  for (std::uint64_t tag : {Q2DTag("fc_r"), Q2DTag("fc_l")}) {
    Q2DPane* digit = mNameScreen != nullptr ? mNameScreen->findByTag(tag) : nullptr;
    // The type is checked before the cast because a tag lookup only promises a pane. Note the
    // argument order: this call takes black first, while setBodyColors() takes white first.
    if (digit != nullptr && digit->getTypeId() == Q2DPicture::kTypeId) {
      static_cast<Q2DPicture*>(digit)->setBlackWhiteColors(black, white);
    }
  }
  if (mNameScreen != nullptr) {
    mNameScreen->mTuneOffsetX = -15.2f;
    mNameScreen->mTuneOffsetY = isVsStage() ? -65.2f : -30.2f;
    mNameScreen->mTuneScaleX = mNameScreen->mTuneScaleY = 0.95f;
    mNameScreen->update();
  }
  if (mTitle != nullptr) mTitle->update();
  if (mSecondTitle != nullptr) mSecondTitle->update();
  // Tested before the request below, so the frame that sees the request returns false and the
  // delay starts counting on the next one.
  if (mClosing) {
    mCloseDelay -= dt;
    return mCloseDelay < 0.0f;
  }
  if (mRecord->mCloseRequest == 1) {
    mClosing = true;
    mCover.reveal();
    if (mTitle != nullptr) mTitle->kill();
  }
  // Opens the cover while leaving the title up. reveal() is called again on each update for as
  // long as the request stays 1 and closing hasn't begun.
  if (mRecord->mRevealRequest == 1) mCover.reveal();
  return false;
}

bool ObjFloor::onStart(const ::Screen::StartSceneArg*) {
  mFadeTime = 0.0f;
  // Clears all 2D particles left from before the title, whereas finishMain() kills only the
  // letters' group.
  if (TParticle2dMgr::sInstance != nullptr) TParticle2dMgr::sInstance->killAll();
  return true;
}

bool ObjFloor::onEnd(const ::Screen::EndSceneArg*) {
  mFadeTime = 0.0f;
  return true;
}

bool ObjFloor::updateFadeIn() {
  updateFloor();
  // Capping the time makes the ratio land on exactly 1 at the end instead of overshooting.
  mFadeTime = std::min(mFadeTime + frameTime(), kFadeInSeconds);
  mFadeRatio = mFadeTime / kFadeInSeconds;
  return mFadeTime >= kFadeInSeconds;
}

void ObjFloor::finishMain() {
  // The fades share mFadeTime, which the fade-in left at its limit, so it must go back to 0 before
  // updateFadeOut() counts with it.
  mFadeTime = 0.0f;
  if (TParticle2dMgr::sInstance != nullptr) TParticle2dMgr::sInstance->killGroup(kLetterGroup);
}

bool ObjFloor::updateFadeOut() {
  updateFloor();
  mFadeTime = std::min(mFadeTime + frameTime(), kFadeOutSeconds);
  mFadeRatio = 1.0f - mFadeTime / kFadeOutSeconds;
  // The scene also waits for the cover to stop fading. The cover is stepped in onDraw(), not here.
  return mFadeTime >= kFadeOutSeconds && !mCover.mFading;
}

void ObjFloor::onDraw(Graphics& graphics) {
  q3dSys.reinitGraphics();
  // The cover is drawn first so that the rule window, the letter particles and the name all appear
  // on top of it. Its box uses the render mode's size, while the layouts use a fixed 640 by 480
  // space.
  if (mCover.step() != 0) {
    const vesper::vi::VideoMode* mode = System::getRenderModeObj();
    Q2DBox box;
    box.x1 = mode != nullptr ? static_cast<float>(mode->fb_width) : 640.0f;
    box.y1 = mode != nullptr ? static_cast<float>(mode->efb_height) : 480.0f;
    graphics.mOrthoGraph.setPort();
    graphics.mOrthoGraph.setColor(mCover.mAlpha);
    graphics.mOrthoGraph.fillBox(box);
  }
  drawScreen(mRuleWindow, graphics, ratioAlpha(mFadeRatio));
  if (TParticle2dMgr::sInstance != nullptr) TParticle2dMgr::sInstance->draw(kLetterGroup);
  if (mKaisuu != nullptr) mKaisuu->setVisible(!isVsStage());
  drawScreen(mNameScreen, graphics, ratioAlpha(mFadeRatio));
  q3dSys.reinitGraphics();
}

// ---- Floor ----

Floor::~Floor() {
  if (mFloorObject != nullptr) {
    // The object is removed from the scene before it is deleted, and the archive is dismounted
    // last because the object's screens were loaded from it.
    mFloorObject->remove();
    delete mFloorObject;
  }
  if (mArchive != nullptr) mArchive->dismount();
}

const char* Floor::getArchiveName() { return isJapanese() ? "res_floor_name_jpn.szs" : "res_floor_name_eng_pal.szs"; }

void Floor::doCreateObj(QKRArchive*) {
  cw::Screen::DispMemberBase* member = getDispMember();
  if (member == nullptr || !member->isId(cw::Screen::kOwnerCW, cw::Screen::DispMemberFloor::kMember)) {
    Sys::panic(kFile, __LINE__, "DispMember is not 'FLOOR'!");
    return;
  }
  // The archive passed in is ignored. The object loads from this one, which the scene keeps in
  // mArchive and dismounts in its destructor.
  mArchive = cw::Screen::mountPreloadedArchive(getArchiveName(), kFile);
  if (mArchive == nullptr) return;
  mFloorObject = new ObjFloor(mEntry.mObjectName);
  if (mFloorObject == nullptr) return;
  addObject(mFloorObject, mArchive);
  setColorBG(0, 0, 0, 0);
}

}  // namespace cw::newScreen

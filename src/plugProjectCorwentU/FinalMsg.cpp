// The final message's yes/no window.
#include "cw/FinalMsg.h"

#include "Quarto/Q2D/Q2DGrafContext.h"
#include "cw/MessageCallback.h"
#include "cw/ScreenAnimators.h"
#include "cw/ScreenGauges.h"
#include "cw/ScreenSound.h"
#include "cw/ScreenTags.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/Controller.h"
#include "sysVTU/System.h"

namespace cw::newScreen {

namespace {
constexpr const char* kFile = "ObjFinalMsg";
constexpr std::uint32_t kLoadOptions = 0x1100000;
constexpr std::uint32_t kUp = 0x08000008, kDown = 0x04000004, kA = 0x100, kB = 0x200;
}  // namespace

void ObjFinalMsg::onCreate(QKRArchive* archive) {
  cw::Screen::DispMemberBase* member = getDispMember();
  // When the scene's member is absent or of another kind, the answer goes to the object's own
  // record, so updateMain() can write mAnswer without a null test. FinalMsg::getResult() checks
  // the member the same way and returns 0 in that case.
  mRecord = member != nullptr && member->isId(cw::Screen::kOwnerCW, cw::Screen::DispMemberFinalMessage::kMember)
                ? static_cast<cw::Screen::DispMemberFinalMessage*>(member)
                : &mOwnRecord;
  mScreen = new (4) T2DScreen::Mgr_tuning();
  if (mScreen == nullptr || !mScreen->set("info_window.blo", kLoadOptions, archive)) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    mScreen = nullptr;
    return;
  }
  for (const char* tag : {"Nmenu01", "Nmenu02"}) {
    if (Q2DPane* pane = mScreen->findByTag(Q2DTag(tag))) pane->hide();
  }
  cw::Screen::CallBack_Furiko::createAll(mScreen);
  // Yes is given first and no second, matching mChoice, where 0 is yes and 1 is no. In mTexts the
  // same two sit one place higher, because entry 0 is the question.
  const std::uint64_t yes[4] = {Q2DTag("Nm00y"), Q2DTag("Tm00y"), Q2DTag("Pm00y_il"), Q2DTag("Pm00y_ir")};
  const std::uint64_t no[4] = {Q2DTag("Nm00n"), Q2DTag("Tm00n"), Q2DTag("Pm00n_il"), Q2DTag("Pm00n_ir")};
  mCursor.setupPair(mScreen, yes, no);
  mChoice = 0;
  const char* ids[3][2] = {{"Tm00q", "8480_00"}, {"Tm00y", "8481_00"}, {"Tm00n", "8482_00"}};
  for (const auto& [tag, id] : ids) {
    if (Q2DPane* pane = cw::Screen::tagSearch(mScreen, Q2DTag(tag))) pane->setUserInfo(Q2DTag(id));
  }
  cw::Screen::setCallBackMessage(mScreen);
  mTexts[0] = cw::Screen::setCallBackAnimText(archive, mScreen, Q2DTag("Tm00q"), 3);
  mTexts[1] = cw::Screen::setCallBackAnimText(archive, mScreen, Q2DTag("Tm00y"), 1);
  mTexts[2] = cw::Screen::setCallBackAnimText(archive, mScreen, Q2DTag("Tm00n"), 1);
  highlight();
}

void ObjFinalMsg::highlight() {
  if (mTexts[1] != nullptr) mTexts[1]->setBlink(mChoice == 0 ? 0.6f : 0.0f, 0.0f);
  if (mTexts[2] != nullptr) mTexts[2]->setBlink(mChoice == 1 ? 0.6f : 0.0f, 0.0f);
}

bool ObjFinalMsg::onStart(const ::Screen::StartSceneArg*) {
  if (mScreen != nullptr) {
    if (cw::Screen::CallBack_Furiko* swing = cw::Screen::CallBack_Furiko::get(mScreen, Q2DTag("furiko00"))) {
      swing->reset();
    }
  }
  // updateFadeIn() calls place() before it computes a new offset, so the first frame is placed
  // with the value left here.
  mSlideOffset = kSlideDistance;
  mSlideTime = 0.0f;
  cw::Screen::screenSound.finalMessageOpen();
  return true;
}

void ObjFinalMsg::place() {
  // Without a layout nothing is placed, but the fade methods still advance mSlideTime, so both
  // fades end after the usual time.
  if (mScreen == nullptr) return;
  mScreen->mTuneOffsetX = -15.2f + mSlideOffset;
  mScreen->mTuneOffsetY = -15.2f;
  mScreen->update();
}

bool ObjFinalMsg::updateFadeIn() {
  place();
  mSlideTime += frameTime();
  // The offset shrinks from kSlideDistance towards 0 as the eased value nears 1. It is used by the
  // next place(), one call later.
  mSlideOffset = (1.0f - cw::Screen::easeOutEnd(mSlideTime, kSlideSeconds)) * kSlideDistance;
  return mSlideTime > kSlideSeconds;
}

void ObjFinalMsg::finishFadeIn() {
  mCursor.show(0.0f);
  const float delays[3] = {0.0f, 0.1f, 0.2f};
  for (int i = 0; i < 3; ++i) {
    if (mTexts[i] != nullptr) mTexts[i]->open(delays[i]);
  }
}

bool ObjFinalMsg::updateMain() {
  place();
  mCursor.updateCursor();
  const Controller* pad = getGamePad();
  // A missing pad reads as no buttons pressed, so the window just stays open.
  const std::uint32_t buttons = pad != nullptr ? pad->mButton.mTrigger : 0;
  // Up works only from no and down only from yes, so the choice never wraps. A press that can't
  // move the cursor falls through: up and A together on yes answers 1, while on no they only move
  // the cursor.
  if ((buttons & kUp) != 0 && mChoice == 1) {
    mChoice = 0;
    mCursor.selectWithSound(mChoice);
    highlight();
  } else if ((buttons & kDown) != 0 && mChoice == 0) {
    mChoice = 1;
    mCursor.selectWithSound(mChoice);
    highlight();
  } else if ((buttons & kA) != 0) {
    mRecord->mAnswer = mChoice == 0 ? 1 : 2;
    cw::Screen::screenSound.cursor();
    return true;
  } else if ((buttons & kB) != 0) {
    // B answers no wherever the cursor stands.
    mRecord->mAnswer = 2;
    cw::Screen::screenSound.windowClose();
    return true;
  }
  return false;
}

void ObjFinalMsg::finishMain() {
  mCursor.hide();
  // Both slides share this timer. It is already past kSlideSeconds after the fade-in, so without
  // the reset updateFadeOut() would finish on its first call.
  mSlideTime = 0.0f;
}

bool ObjFinalMsg::updateFadeOut() {
  place();
  mSlideTime += frameTime();
  // The sign is the reverse of the fade-in's, so the window leaves on the side opposite the one it
  // came from.
  mSlideOffset = -kSlideDistance * cw::Screen::easeOutEnd(mSlideTime, kSlideSeconds);
  return mSlideTime > kSlideSeconds;
}

void ObjFinalMsg::finishFadeOut() {
  if (mOwner != nullptr) mOwner->endScene(nullptr);
}

void ObjFinalMsg::onDraw(Graphics& graphics) {
  if (mScreen == nullptr) return;
  Q2DOrthoGraph ortho(0.0f, 0.0f, 640.0f, 480.0f, -1.0f, 1.0f);
  ortho.setPort();
  mScreen->draw(graphics, ortho);
}

void FinalMsg::doCreateObj(QKRArchive* archive) {
  addObject(new ObjFinalMsg(mEntry.mObjectName), archive);
  setColorBG(0, 0, 0, 180);
}

// Returns 1 for yes, 2 for no once updateMain() has stored an answer, and 0 when the scene has no
// final message record.
int FinalMsg::getResult() {
  cw::Screen::DispMemberBase* member = getDispMember();
  if (member == nullptr || !member->isId(cw::Screen::kOwnerCW, cw::Screen::DispMemberFinalMessage::kMember)) return 0;
  return static_cast<cw::Screen::DispMemberFinalMessage*>(member)->mAnswer;
}

}  // namespace cw::newScreen

// The in-game save prompt.
#include "cw/SavePrompt.h"

#include "Screen/screenMgr.h"
#include "bos/bosCardAccess.h"
#include "bos/bosSaveMgr.h"
#include "cw/ScreenAnimators.h"
#include "cw/ScreenSound.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/System.h"

namespace cw::newScreen {

namespace {
constexpr const char* kFile = "cwObjSave";
}  // namespace

void Save::doCreateObj(QKRArchive* archive) {
  // The manager and its screens' resources live on the heap of the first
  // prompt; later prompts reuse them.
  mSaveMgr = bos::Save::TMgr::createInstance();
  if (mSaveMgr == nullptr) return;
  mSaveMgr->loadResources();
  addObject(new ObjSave("save menu", mSaveMgr), archive);
  // The save screens stand on opaque blue, not on the field.
  setColorBG(0, 0, 255, 255);
}

void ObjSave::onCreate(QKRArchive*) {
  cw::Screen::DispMemberBase* member = getDispMember();
  if (member == nullptr || !member->isId(cw::Screen::kOwnerCW, cw::Screen::DispMemberSave::kMember)) {
    Sys::panic(kFile, __LINE__, "ERR! in ObjSave Create失敗！\n");
    return;
  }
  mRecord = static_cast<cw::Screen::DispMemberSave*>(member);
  mSaveState = kWaiting;
  mClock = 0.0f;
}

bool ObjSave::updateMain() {
  if (mRecord == nullptr || mSaveMgr == nullptr) return true;
  if (mRecord->mNotice != 0) cw::Screen::screenSound.saveNotice();
  mSaveMgr->update();
  switch (mSaveState) {
    case kWaiting:
      mClock += frameTime();
      if (mClock > kStartDelay) {
        mSaveState = kSaving;
        Controller* pad = mOwner != nullptr && mOwner->mOwner != nullptr ? mOwner->mOwner->mController : nullptr;
        mSaveMgr->mController = pad;
        mSaveMgr->mMenu.mController = pad;
        mSaveMgr->mCardErrorMgr.mScreen.mController = pad;
        mSaveMgr->mSaveKind = 0;
        // Straight to the card check: no question whether to save.
        mSaveMgr->mNoContinueQuestion = 1;
        mSaveMgr->mSkipSaveQuestion = 1;
        mSaveMgr->start();
        mSaveMgr->update();
      }
      return false;
    case kSaving:
      if (mSaveMgr->isFinish()) mSaveState = kDone;
      return false;
    default: mSaveState = kWaiting; return true;
  }
}

void ObjSave::finishFadeOut() {
  if (mOwner != nullptr) mOwner->endScene(nullptr);
}

void ObjSave::onDraw(Graphics&) {
  if (mSaveState == kSaving && mSaveMgr != nullptr) mSaveMgr->draw();
}

}  // namespace cw::newScreen

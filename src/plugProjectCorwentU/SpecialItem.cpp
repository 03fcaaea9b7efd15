// The special item backdrop.
#include "cw/SpecialItem.h"

#include <algorithm>

#include "Quarto/Q2D/Q2DGrafContext.h"
#include "TSSystem/SceneMgr.h"
#include "cw/ScreenAnimators.h"
#include "cw/ScreenTags.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/System.h"

namespace cw::newScreen {

namespace {
constexpr const char* kFile = "ObjSpecialItem";
constexpr std::uint32_t kLoadOptions = 0x1040000;
}  // namespace

// Walks from the sound scene manager to the current scene and on to its child. A null at any step
// ends the walk, so with no scene running the call does nothing.
void startScreenSceneSeq() {
  TSSystem::SceneMgr* scenes = TSSystem::SceneMgr::sInstance;
  TSSystem::Scene* current = scenes != nullptr ? scenes->getCurrentScene() : nullptr;
  if (TSSystem::Scene* own = current != nullptr ? current->getChild() : nullptr) own->startMainSeq();
}

// The pane is dereferenced unchecked, so callers must pass a non-null one.
Rectf paneGlobalRect(const Q2DPane* pane) {
  const Q2DBox& box = pane->getGlobalBounds();
  Rectf rect;
  rect.x0 = box.x0;
  rect.y0 = box.y0;
  rect.x1 = box.x1;
  rect.y1 = box.y1;
  return rect;
}

// Picks the record that the later steps read. With no display member, or the dummy one, it falls
// back to the object's own record. A member of any other kind panics and returns before a screen
// is made.
void ObjSpecialItem::onCreate(QKRArchive* archive) {
  cw::Screen::DispMemberBase* member = getDispMember();
  if (member == nullptr || member->isId(cw::Screen::kOwnerCW, cw::Screen::DispMemberDummy::kMember)) {
    mRecord = &mOwnRecord;
  } else if (member->isId(cw::Screen::kOwnerCW, cw::Screen::DispMemberSpecialItem::kMember)) {
    mRecord = static_cast<cw::Screen::DispMemberSpecialItem*>(member);
  } else {
    Sys::panic(kFile, __LINE__, "ERR! in ObjTest Create失敗！\n");
    return;
  }
  mScreen = new (4) T2DScreen::Mgr_tuning();
  if (mScreen == nullptr || !mScreen->set("ok_bg_tokushu.blo", kLoadOptions, archive)) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    // Update and draw test mScreen, so a failed load must leave it null.
    mScreen = nullptr;
    return;
  }
  cw::Screen::setInheritAlphaAll(mScreen);
  if (Q2DPane* item = mScreen->findByTag(Q2DTag("item"))) item->hide();
  mArea = cw::Screen::tagSearch(mScreen, Q2DTag("Notsetp"));
  // Arms the single placement callback made from onDraw.
  mFirstDraw = true;
}

bool ObjSpecialItem::onStart(const ::Screen::StartSceneArg*) {
  mFadeTime = 0.0f;
  mFadeRatio = 0.0f;
  // The scene's main sequence starts only for a record that carries a nonzero sound cue.
  if (mRecord != nullptr && mRecord->mSoundCue != 0) startScreenSceneSeq();
  return true;
}

bool ObjSpecialItem::onEnd(const ::Screen::EndSceneArg*) {
  mFadeTime = 0.0f;
  return true;
}

bool ObjSpecialItem::updateFadeIn() {
  // Stopping the time at the limit makes the ratio end on exactly 1 and lets the >= test below
  // succeed.
  mFadeTime = std::min(mFadeTime + frameTime(), kFadeInSeconds);
  mFadeRatio = mFadeTime / kFadeInSeconds;
  return mFadeTime >= kFadeInSeconds;
}

bool ObjSpecialItem::updateMain() {
  if (mRecord != nullptr && mScreen != nullptr) mScreen->update();
  return false;
}

bool ObjSpecialItem::updateFadeOut() {
  mFadeTime = std::min(mFadeTime + frameTime(), kFadeOutSeconds);
  mFadeRatio = 1.0f - mFadeTime / kFadeOutSeconds;
  return mFadeTime >= kFadeOutSeconds;
}

void ObjSpecialItem::onDraw(Graphics& graphics) {
  if (mScreen == nullptr) return;
  // The clamp keeps the product within 0 to 255 before the narrowing cast; a ratio of 0.5 gives
  // 127.
  mScreen->setAlpha(static_cast<std::uint8_t>(std::clamp(mFadeRatio, 0.0f, 1.0f) * 255.0f));
  Q2DOrthoGraph ortho(0.0f, 0.0f, 640.0f, 480.0f, -1.0f, 1.0f);
  ortho.setPort();
  mScreen->draw(graphics, ortho);
  if (mArea == nullptr) return;
  // The area is read after the draw, so the callback gets the bounds as they stand once this frame
  // is drawn.
  mAreaRect = paneGlobalRect(mArea);
  if (mFirstDraw && mRecord != nullptr && mRecord->mPlaceCallback != nullptr) {
    mRecord->mPlaceCallback->invoke(mAreaRect);
    // Cleared only after a call was really made, so a callback set on a later frame still gets its
    // one call.
    mFirstDraw = false;
  }
}

void SpecialItem::doCreateObj(QKRArchive* archive) { addObject(new ObjSpecialItem(mEntry.mObjectName), archive); }

bool SpecialItem::onConfirmSetScene(const ::Screen::SceneArgBase* arg) {
  // A missing argument is accepted; scene type 10019 is the single refusal.
  return arg == nullptr || arg->getSceneType() != 10019;
}

}  // namespace cw::newScreen

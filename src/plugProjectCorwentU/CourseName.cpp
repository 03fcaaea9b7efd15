// The course name over its black cover.
#include "cw/CourseName.h"

#include <algorithm>
#include <cstdio>

#include "Quarto/Q2D/Q2DGrafContext.h"
#include "Quarto/Q2D/Q2DMaterial.h"
#include "Quarto/Q2D/Q2DPicture.h"
#include "Quarto/Q2D/Q2DTextBox.h"
#include "Quarto/Q3D/Q3DSys.h"
#include "Quarto/QKernel/QKRArchive.h"
#include "cw/ScreenAnimators.h"
#include "cw/ScreenTags.h"
#include "cw/TitleArchive.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/Graphics.h"
#include "sysVTU/System.h"
#include "vesper/vi/vi.h"
#include "vesper/vx/pixel.h"

namespace cw::newScreen {

namespace {
// Shows a course's name from a layout chosen by course number, over a cover that can fade to
// reveal what lies behind. The scene mounts the matching archive and builds one object from it.
// That object reads a shared record for reveal and close requests, and both fades run updateCourse
// so that animations and requests keep moving meanwhile. Drawing is layered: the cover, then a
// fill of destination alpha, then the layout with the fade ratio as its alpha.
constexpr const char* kFile = "ObjCourseName";
constexpr std::uint32_t kLoadOptions = 0x1040000;

// The cast is made only after the type id matches. Null, or a pane that is neither picture nor
// text box, gives null, which setPixelSetting accepts.
Q2DMaterial* materialOf(Q2DPane* pane) {
  if (pane == nullptr) return nullptr;
  if (pane->getTypeId() == Q2DPicture::kTypeId) return static_cast<Q2DPicture*>(pane)->getMaterial();
  if (pane->getTypeId() == Q2DTextBox::kTypeId) return static_cast<Q2DTextBox*>(pane)->getMaterial();
  return nullptr;
}

Q2DBox renderBox() {
  const vesper::vi::VideoMode* mode = System::getRenderModeObj();
  Q2DBox box;
  box.x1 = mode != nullptr ? static_cast<float>(mode->fb_width) : 640.0f;
  box.y1 = mode != nullptr ? static_cast<float>(mode->efb_height) : 480.0f;
  return box;
}
}  // namespace

// Stores the word lowest byte first, whatever the machine's byte order: 0x04030201 gives 1, 2, 3,
// 4.
void setPixelSetting(Q2DMaterial* material, std::uint32_t word) {
  if (material == nullptr) return;
  for (int b = 0; b < 4; ++b) material->mPixelBlock.mBlend[b] = static_cast<std::uint8_t>(word >> (8 * b));
}

// The scene loads no archive of its own, so nothing frees a node group
// for it: the object puts its parts away itself.
ObjCourseName::~ObjCourseName() {
  delete mAnims;
  QKRDelete(mScreen);
}

void ObjCourseName::onCreate(QKRArchive* archive) {
  cw::Screen::DispMemberBase* member = getDispMember();
  // With no record, or just the dummy, the object uses its own, so updateCourse still has one to
  // read. A record of another kind stops creation before anything is loaded.
  if (member == nullptr || member->isId(cw::Screen::kOwnerCW, cw::Screen::DispMemberDummy::kMember)) {
    mRecord = &mOwnRecord;
  } else if (member->isId(cw::Screen::kOwnerCW, cw::Screen::DispMemberCourseName::kMember)) {
    mRecord = static_cast<cw::Screen::DispMemberCourseName*>(member);
  } else {
    Sys::panic(kFile, __LINE__, "ERR! in ObjCourseName Create失敗！\n");
    return;
  }
  char name[32];
  std::snprintf(name, sizeof name, "course_name%02d.blo", mCourse);
  mScreen = new (4) T2DScreen::Mgr_tuning();
  if (mScreen == nullptr || !mScreen->set(name, kLoadOptions, archive)) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    QKRDelete(mScreen);
    mScreen = nullptr;
    return;
  }
  // The 3 matches the three kinds added below, so the two have to change together. Course 2 asks
  // for course_name02.bck, .btk and .bpk.
  mAnims = new cw::Screen::AnimGroup(3);
  if (mAnims != nullptr) {
    for (const char* kind : {"bck", "btk", "bpk"}) {
      std::snprintf(name, sizeof name, "course_name%02d.%s", mCourse, kind);
      mAnims->addScreenAnim(archive, mScreen, name, 1.0f);
    }
  }
  cw::Screen::setInheritAlphaAll(mScreen);
  Q2DPane* cutOut = mScreen->findByTag(Q2DTag("nuki_tex"));
  Q2DPane* effects[2] = {mScreen->findByTag(Q2DTag("efect_00")), mScreen->findByTag(Q2DTag("efect_01"))};
  for (Q2DPane* pane : {cutOut, effects[0], effects[1]}) setPixelSetting(materialOf(pane), kCutOutBlend);
  // Without the cut-out pane the effect panes keep the visibility the layout gave them.
  if (cutOut == nullptr) return;
  mScreen->appendChild(cutOut);
  for (Q2DPane* effect : effects) {
    if (effect != nullptr) effect->hide();
  }
}

bool ObjCourseName::updateCourse() {
  if (mAnims != nullptr) mAnims->update();
  if (mScreen != nullptr) {
    mScreen->animateAll();
    mScreen->update();
  }
  // The update that sees the close request still returns false; the delay starts counting on the
  // next one. From then on the record is no longer read.
  if (mClosing) {
    mCloseDelay -= frameTime();
    return mCloseDelay < 0.0f;
  }
  if (mRecord == nullptr) return false;
  if (mRecord->mCloseRequest != 0) mClosing = true;
  // A request that stays set starts the fade once.
  if (mRecord->mRevealRequest != 0) mCover.reveal();
  return false;
}

bool ObjCourseName::onStart(const ::Screen::StartSceneArg*) {
  mFadeTime = 0.0f;
  return true;
}

// Both fades count in mFadeTime. Without this reset the fade-out would start from the time the
// fade-in had reached.
bool ObjCourseName::onEnd(const ::Screen::EndSceneArg*) {
  mFadeTime = 0.0f;
  return true;
}

bool ObjCourseName::updateFadeIn() {
  updateCourse();
  mFadeTime = std::min(mFadeTime + frameTime(), kFadeInSeconds);
  mFadeRatio = mFadeTime / kFadeInSeconds;
  return mFadeTime >= kFadeInSeconds;
}

bool ObjCourseName::updateFadeOut() {
  updateCourse();
  mFadeTime = std::min(mFadeTime + frameTime(), kFadeOutSeconds);
  mFadeRatio = 1.0f - mFadeTime / kFadeOutSeconds;
  // The time is clamped to its limit, so this test stays true while the scene waits for the cover
  // to finish fading.
  return mFadeTime >= kFadeOutSeconds && !mCover.mFading;
}

void ObjCourseName::onDraw(Graphics& graphics) {
  q3dSys.reinitGraphics();
  const Q2DBox box = renderBox();
  // The cover advances once per draw, not in updateCourse.
  if (mCover.step() != 0) {
    graphics.mOrthoGraph.setPort();
    graphics.mOrthoGraph.setColor(mCover.mAlpha);
    graphics.mOrthoGraph.fillBox(box);
  }
  // Destination alpha to 255 everywhere, colours untouched.
  graphics.mOrthoGraph.setPort();
  // With colour writes off, the white fill changes alpha alone. They must be back on before the
  // layout is drawn, or its colours would not reach the frame buffer.
  vesper::vx::set_color_update(false);
  vesper::vx::set_alpha_update(true);
  graphics.mOrthoGraph.setColor(0xFFFFFFFFu);
  graphics.mOrthoGraph.fillBox(box);
  vesper::vx::set_color_update(true);
  if (mScreen != nullptr) {
    // The clamp keeps the product within a byte before the cast: a ratio of 0.5 gives 127.
    mScreen->setAlpha(static_cast<std::uint8_t>(std::clamp(mFadeRatio, 0.0f, 1.0f) * 255.0f));
    Q2DOrthoGraph ortho(0.0f, 0.0f, 640.0f, 480.0f, -1.0f, 1.0f);
    ortho.setPort();
    mScreen->draw(graphics, ortho);
  }
  q3dSys.reinitGraphics();
}

CourseName::~CourseName() {
  // The object goes before the archive is dismounted, because its screen and animations were
  // loaded from it.
  if (mCourseObject != nullptr) {
    mCourseObject->remove();
    delete mCourseObject;
  }
  if (mArchive != nullptr) mArchive->dismount();
}

const char* CourseName::getArchiveName(std::int32_t index) {
  static constexpr const char* kNames[4] = {"res_course_name00.szs", "res_course_name01.szs", "res_course_name02.szs",
                                            "res_course_name03.szs"};
  return kNames[courseOf(index)];
}

void CourseName::doCreateObj(QKRArchive*) {
  cw::Screen::DispMemberBase* member = getDispMember();
  if (member == nullptr || !member->isId(cw::Screen::kOwnerCW, cw::Screen::DispMemberCourseName::kMember)) {
    Sys::panic(kFile, __LINE__, "DispMember ERR!\n");
    return;
  }
  const std::int32_t index = static_cast<cw::Screen::DispMemberCourseName*>(member)->mCourseIndex;
  mArchive = cw::Screen::mountPreloadedArchive(getArchiveName(index), kFile);
  if (mArchive == nullptr) return;
  // The same courseOf result picks the archive and numbers the object, so the layout names it
  // builds match the archive that was mounted.
  mCourseObject = new ObjCourseName(mEntry.mObjectName, courseOf(index));
  if (mCourseObject != nullptr) addObject(mCourseObject, mArchive);
}

}  // namespace cw::newScreen

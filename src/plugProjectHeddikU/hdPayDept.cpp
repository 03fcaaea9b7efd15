// The debt payment screen and its scene.
#include <cstdio>

#include "Quarto/Q2D/Q2DPicture.h"
#include "Screen/screenScene.h"
#include "TSM/SoundScene.h"
#include "cw/ScreenSound.h"
#include "hd/DayEndResult.h"
#include "hd/ResultScenes.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/Graphics.h"

namespace hd::Screen {

namespace {
constexpr const char* kFile = "hdPayDept";

// Checks owner and member id before the cast, which has no check of its own. The caller passes its
// own line so that the panic points at the caller.
const DispPayDept* payRecord(cw::Screen::DispMemberBase* member, int line) {
  if (member == nullptr || !member->isId(kOwnerHD, DispPayDept::kMember)) {
    Sys::panic(kFile, line, "disp member err");
    return nullptr;
  }
  return static_cast<const DispPayDept*>(member);
}

// Every picture of the tree whose user information is `marker` shows the
// digit's texture.
void showDigit(Q2DPane* pane, std::uint64_t marker, int digit) {
  if (pane == nullptr) return;
  // The type is tested as well as the marker, because only a picture may be cast and given a
  // texture. Digit 7 loads "7_48.bti".
  if (pane->getUserInfo() == marker && pane->getTypeId() == Q2DPicture::kTypeId) {
    char name[16];
    std::snprintf(name, sizeof name, "%d_48.bti", digit);
    static_cast<Q2DPicture*>(pane)->replaceTexture(name, 0);
  }
  // The children are searched even below a pane that matched, so one marker can sit on several
  // pictures.
  for (Q2DPane* child = pane->getFirstChild(); child != nullptr; child = child->getNextSibling()) {
    showDigit(child, marker, digit);
  }
}
}  // namespace

// Indexed by mKind, in the same order as kArchives in prepareLoad; the two must change together.
// The name is the common stem of the layout and its two animations.
const ObjPayDept::Kind ObjPayDept::kKinds[3] = {
    {"hensai_demo_parsent", 0xC0011021, 6181},
    {"hensai_demo_kanryo", 0xC0011020, 6212},
    {"hensai_demo_otakara", 0xC0011020, 6213},
};

// Chooses the archive from the record's kind. With a bad record or kind, mArchiveName keeps the
// value it had.
void ScenePayDept::prepareLoad() {
  const DispPayDept* record = payRecord(getDispMember(), __LINE__);
  if (record == nullptr) return;
  static const char* const kArchives[3] = {"hensai_demo_parsent.szs", "hensai_demo_kanryo.szs",
                                           "hensai_demo_otakara.szs"};
  // Only kinds 0 to 2 have a screen.
  if (record->mKind < 0 || record->mKind > 2) {
    Sys::panic(kFile, __LINE__, "failed");
    return;
  }
  mArchiveName = kArchives[record->mKind];
}

void ScenePayDept::doCreateObj(QKRArchive* archive) {
  if (archive == nullptr) return;
  if (auto* object = new ObjPayDept()) addObject(object, archive);
}

void ObjPayDept::onCreate(QKRArchive* archive) {
  const DispPayDept* record = payRecord(getDispMember(), __LINE__);
  // The kind is checked again here because it indexes kKinds below, and later in updateFadeIn.
  if (record == nullptr || record->mKind < 0 || record->mKind > 2) return;
  mKind = record->mKind;
  const Kind& kind = kKinds[mKind];
  char name[48];
  std::snprintf(name, sizeof name, "%s.blo", kind.mName);
  mScreen = loadTunedScreen(archive, name, 0x40000);
  if (mScreen == nullptr) return;
  std::snprintf(name, sizeof name, "%s.bck", kind.mName);
  // An animation is bound only if it loaded; the screen carries on without one that did not.
  if (mBck.load(archive, name)) mBck.bind(mScreen);
  std::snprintf(name, sizeof name, "%s.bpk", kind.mName);
  if (mBpk.load(archive, name)) mBpk.bind(mScreen);
  // Only kind 0 has digits to fill. For 47 percent, "atek2" gets 4 and "atek1" gets 7.
  if (mKind == 0) {
    const int percent = record->mPercent;
    showDigit(mScreen, Q2DTag("atek2"), percent / 10 % 10);
    showDigit(mScreen, Q2DTag("atek1"), percent % 10);
  }
  // Reached only with a loaded layout, so a screen that failed to load starts no jingle.
  TSM::startGlobalJingle(kind.mJingle);
}

bool ObjPayDept::updateFadeIn() {
  cw::Screen::screenSound.play(kKinds[mKind].mSound);
  return true;
}

bool ObjPayDept::updateMain() {
  // Without a layout there is nothing to play, so this reports true at once and does not wait for
  // an animation.
  if (mScreen == nullptr) return true;
  mBck.apply(nullptr);
  mBpk.apply(nullptr);
  mScreen->animateAll();
  mBck.mFrame += 1.0f;
  mBpk.mFrame += 1.0f;
  // Whichever animation ends first decides. With lengths of 90 and 120 this turns true when the
  // frames reach 90.
  return mBck.mFrame >= static_cast<float>(mBck.length()) || mBpk.mFrame >= static_cast<float>(mBpk.length());
}

// Stops the jingle for each kind, but only kind 0 goes on to another scene, and that is started
// only if the owner accepted it as a child.
void ObjPayDept::finishFadeOut() {
  TSM::stopGlobalJingle(30);
  if (mKind != 0 || mOwner == nullptr) return;
  if (mOwner->setChildScene()) mOwner->startScene(nullptr);
}

void ObjPayDept::onDraw(Graphics& graphics) {
  graphics.mOrthoGraph.setPort();
  if (mScreen != nullptr) mScreen->draw(graphics, graphics.mOrthoGraph);
}

}  // namespace hd::Screen

// The yes/no information window.
#include "cw/InfoWindow0.h"

#include <algorithm>

#include "Quarto/Q2D/Q2DGrafContext.h"
#include "cw/DispMembers.h"
#include "cw/MessageCallback.h"
#include "cw/ScreenAnimators.h"
#include "sysCommonU/SysPanic.h"

namespace cw::newScreen {

namespace {
// Shows a two-row message window whose texts and starting row come from a record found through the
// display member. onCreate loads the layout and finds the two row panes, so it has to run before
// onStart, which writes the record's message ids into them. The two fades move one shared clock,
// mSlideTime, up and down, and placePage turns it into the vertical offset that onDraw uses.
constexpr const char* kFile = "ObjWorldMapInfoWindow0";
}  // namespace

// The id is kept even when there is no pane to show it.
void InfoWindowText::setMessageId(std::uint64_t id) {
  mMessageId = id;
  if (mPane != nullptr) mPane->setUserInfo(id);
}

bool ObjSMenuPauseVS::updateFadeIn() {
  mSlideTime = std::min(mSlideTime + cw::Screen::frameTime(), kSlideSeconds);
  placePage(mSlideTime / kSlideSeconds);
  return mSlideTime >= kSlideSeconds;
}

// Runs the fade-in clock backwards from wherever it stands, clamped so that the page ends exactly
// at progress 0.
bool ObjSMenuPauseVS::updateFadeOut() {
  mSlideTime = std::max(mSlideTime - cw::Screen::frameTime(), 0.0f);
  placePage(mSlideTime / kSlideSeconds);
  return mSlideTime <= 0.0f;
}

// Progress 0 gives an offset of 464.8, 0.5 gives 224.8 and 1 gives the resting -15.2.
void ObjSMenuPauseVS::placePage(float progress) {
  if (mScreen != nullptr) mScreen->mTuneOffsetY = -15.2f + (1.0f - progress) * 480.0f;
}

void ObjSMenuPauseVS::onDraw(Graphics& graphics) {
  if (mScreen == nullptr) return;
  Q2DOrthoGraph ortho(0.0f, 0.0f, 640.0f, 480.0f, -1.0f, 1.0f);
  ortho.setPort();
  mScreen->draw(graphics, ortho);
}

cw::Screen::DispMemberWorldMapInfoWin0* ObjWorldMapInfoWindow0::findRecord() const {
  cw::Screen::DispMemberBase* member = getDispMember();
  if (member == nullptr) return nullptr;
  using cw::Screen::DispMemberWorldMapInfoWin0;
  if (member->isId(cw::Screen::kOwnerCW, DispMemberWorldMapInfoWin0::kMember)) {
    return static_cast<DispMemberWorldMapInfoWin0*>(member);
  }
  constexpr std::uint32_t kDL = cw::Screen::makeId("DLDL");
  // A DLDL member with one of these ids is not the record itself but is asked for it as a
  // sub-member.
  for (std::uint32_t id : {cw::Screen::makeId("LECT"), cw::Screen::makeId("NEMY"), cw::Screen::makeId("ITEM")}) {
    if (!member->isId(kDL, id)) continue;
    return static_cast<DispMemberWorldMapInfoWin0*>(
        member->getSubMember(cw::Screen::kOwnerCW, DispMemberWorldMapInfoWin0::kMember));
  }
  return nullptr;
}

void ObjWorldMapInfoWindow0::onCreate(QKRArchive* archive) {
  auto* screen = new (4) T2DScreen::Mgr_tuning();
  if (screen == nullptr || !screen->set("info_window.blo", 0x1040000, archive)) {
    Sys::panic(kFile, 60, "T2Assert");
    QKRDelete(screen);
    return;
  }
  mScreen = screen;
  cw::Screen::attachMessageCallbacks(mScreen);
  const std::uint64_t tags[2] = {Q2DTag("Tm01y"), Q2DTag("Tm01n")};
  for (int i = 0; i < 2; ++i) {
    mTexts[i].mPane = mScreen->findByTag(tags[i]);
    if (mTexts[i].mPane == nullptr) Sys::panic(kFile, 70, "T2Assert");
  }
}

bool ObjWorldMapInfoWindow0::onStart(const ::Screen::StartSceneArg*) {
  mSlideTime = 0.0f;
  if (cw::Screen::DispMemberWorldMapInfoWin0* record = findRecord()) {
    // Any starting cursor other than 0 means the second row.
    mChoice = record->mInitialCursor == 0 ? 0 : 1;
    // An id of 0 leaves that row with the message it already has.
    if (record->mMessageId1 != 0) mTexts[0].setMessageId(record->mMessageId1);
    if (record->mMessageId2 != 0) mTexts[1].setMessageId(record->mMessageId2);
  }
  placePage(0.0f);
  return true;
}

}  // namespace cw::newScreen

// The item, controller and radar map pages of the pause-menu ring.
#include <string>

#include "Quarto/Q2D/Q2DGrafContext.h"
#include "Quarto/Q2D/Q2DPicture.h"
#include "cw/CaveNames.h"
#include "cw/HudScreens.h"
#include "cw/SMenuPages.h"
#include "cw/ScreenCounters.h"
#include "cw/ScreenTags.h"
#include "sysCommonU/SysPanic.h"

namespace cw::newScreen {

namespace {
// Builds and runs the item and controller pages, which offer no choices of their own: they refresh
// their panes, let ObjSMenuBase::updateMain decide whether the page ends, and then animate the
// screen. The item page combines three layouts. Its icons are moved into the page's pane tree once
// at creation, while the spray screen stays separate and copies its matrices from the page at each
// draw. Ownership and spray flags are read from mRecord at creation, whereas the counters keep
// pointers into it.
const std::uint32_t* watch(const std::int32_t& field) { return reinterpret_cast<const std::uint32_t*>(&field); }

// Valid for 0 to 99: 7 gives "07" and 11 gives "11". Beyond that the first character is no longer
// a digit.
std::string twoDigits(int n) { return std::string(1, static_cast<char>('0' + n / 10)) + static_cast<char>('0' + n % 10); }

// Takes the result of new directly, so a failed allocation and a failed load end in the same null
// return.
template <typename Screen>
Screen* loadInto(Screen* screen, const char* layout, std::uint32_t options, QKRArchive* archive, const char* file) {
  if (screen == nullptr || !screen->set(layout, options, archive)) {
    Sys::panic(file, __LINE__, "T2Assert");
    QKRDelete(screen);
    return nullptr;
  }
  return screen;
}

void drawPage(T2DScreen::Mgr* screen, Graphics& graphics) {
  if (screen == nullptr) return;
  Q2DOrthoGraph ortho(0.0f, 0.0f, 640.0f, 480.0f, -1.0f, 1.0f);
  ortho.setPort();
  screen->draw(graphics, ortho);
}

void setPaneVisible(T2DScreen::Mgr* screen, const char* tag, bool visible) {
  if (Q2DPane* pane = cw::Screen::tagSearch(screen, Q2DTag(tag))) pane->setVisible(visible);
}

// The shift is relative, so repeating it moves the pane further. arrangeSprayWindows therefore
// must not run twice on one screen.
void movePane(T2DScreen::Mgr* screen, const char* tag, float dx, float dy) {
  if (Q2DPane* pane = cw::Screen::tagSearch(screen, Q2DTag(tag))) pane->moveBy(dx, dy);
}

// The equipment item of each slot and its title when owned.
struct EquipmentSlot {
  // Index into the record's mEquipmentOwned, which is not the slot number.
  int mItem;
  const char* mTitle;
};
// Ordered by slot on the screen: slot 5 shows item 1 and slot 11 shows item 9. Items 0 to 11
// appear once each.
constexpr EquipmentSlot kEquipment[ObjSMenuItem::kSlots] = {
    {2, "6122_00"}, {3, "6119_00"}, {4, "6126_00"}, {5, "6116_00"},  {6, "6117_00"},  {1, "6129_00"},
    {7, "6120_00"}, {0, "6118_00"}, {8, "6121_00"}, {10, "6127_00"}, {11, "6128_00"}, {9, "6123_00"},
};
constexpr std::uint32_t kFrameWhite = 0x006EB0FF, kFrameBlack = 0x000064FF;
constexpr std::uint32_t kUnownedWhite = 0xFFFFFFA0, kUnownedBlack = 0x00000000;

void setPictureColours(Q2DPane* pane, std::uint32_t white, std::uint32_t black) {
  // The cast below is valid only for picture panes, so null and other pane types are left alone.
  // Note that the setter takes black first, while this function takes white first.
  if (pane == nullptr || pane->getTypeId() != Q2DPicture::kTypeId) return;
  static_cast<Q2DPicture*>(pane)->setBlackWhiteColors(black, white);
}
}  // namespace

// ---- Items ----

void ObjSMenuItem::onCreate(QKRArchive* archive) {
  constexpr const char* kFile = "cwObjSMenuItem";
  mRecord = cw::Screen::DispMemberSMenuAll::findPage<cw::Screen::DispMemberSMenuItem>(getDispMember(), &mDefaults);
  mScreen = loadInto(new (4) T2DScreen::Mgr_tuning(), "s_menu_item_l.blo", kLoadOptions, archive, kFile);
  mIconScreen = loadInto(new (4) T2DScreen::Mgr(), "s_menu_powerup_icon.blo", kLoadOptions, archive, kFile);
  if (mScreen == nullptr || mIconScreen == nullptr) return;
  for (int i = 0; i < kSlots; ++i) {
    const std::string n = twoDigits(i);
    Q2DPane* icon = mIconScreen->findByTag(Q2DTag(("Picon" + n).c_str()));
    Q2DPane* frame = cw::Screen::tagSearch(mScreen, Q2DTag(("Pitemb" + n).c_str()));
    Q2DPane* holder = cw::Screen::tagSearch(mScreen, Q2DTag(("Nitem" + n).c_str()));
    if (icon == nullptr) {
      Sys::panic(kFile, __LINE__, "icon tag not found !!\n");
      continue;
    }
    if (frame == nullptr || holder == nullptr) continue;
    // The icon takes over its frame's position and size inside the slot's holder. Moving it into
    // this tree is also what lets fillSlots find it through mScreen, so fillSlots has to come
    // after this loop.
    icon->setBasePosition(frame->getBasePosition());
    holder->appendChild(icon);
    icon->place(frame->getBounds());
  }
  mSprayScreen = loadInto(new (4) T2DScreen::Mgr(), "s_menu_item_spray.blo", kLoadOptions, archive, kFile);
  if (mSprayScreen == nullptr) return;
  for (int i = 0; i < 2; ++i) {
    // The same tag is looked up in both screens: the page's pane gives the place, and the spray
    // screen's pane is drawn there.
    const std::uint64_t tag = Q2DTag(i == 0 ? "Nspray00" : "Nspray01");
    mPageSpray[i] = cw::Screen::tagSearch(mScreen, tag);
    mScreenSpray[i] = cw::Screen::tagSearch(mSprayScreen, tag);
    if (mPageSpray[i] != nullptr) mPageSpray[i]->moveTo(-27.0f, -27.0f);
  }
  // Needs mScreenSpray filled in, since it hides the panes of sprays that have no window.
  arrangeSprayWindows();
  mAnims = new cw::Screen::AnimGroup(5);
  if (mAnims != nullptr) {
    for (const char* name : {"s_menu_item_l.btk", "s_menu_item_l_02.btk", "s_menu_item_l_03.btk",
                             "s_menu_item_l_04.btk", "s_menu_item_l_05.btk"}) {
      mAnims->addScreenAnim(archive, mScreen, name, 1.0f);
    }
  }
  mSprayAnims = new cw::Screen::AnimGroup(1);
  if (mSprayAnims != nullptr) mSprayAnims->addScreenAnim(archive, mSprayScreen, "s_menu_item_spray.btk", 1.0f);
  struct Counter {
    const char* mTag;
    const std::int32_t* mValue;
    int mDigits;
  };
  // The "up" tags read the values numbered 1 and the "down" tags those numbered 0.
  const Counter counters[4] = {{"Pup_1", &mRecord->mSprayCount1, 3},
                               {"PupS_1", &mRecord->mMaterialCount1, 2},
                               {"Pdown_1", &mRecord->mSprayCount0, 3},
                               {"PdownS_1", &mRecord->mMaterialCount0, 2}};
  for (const Counter& c : counters) {
    cw::Screen::setCallBackCounterByTag(mScreen, Q2DTag(c.mTag), watch(*c.mValue), c.mDigits, false, true, archive);
  }
  fillSlots();
  setupPage(archive, mScreen);
}

void ObjSMenuItem::fillSlots() {
  for (int i = 0; i < kSlots; ++i) {
    const std::string n = twoDigits(i);
    Q2DPane* frame = mScreen->findByTag(Q2DTag(("Pitemb" + n).c_str()));
    setPictureColours(frame, kFrameWhite, kFrameBlack);
    Q2DPane* icon = mScreen->findByTag(Q2DTag(("Picon" + n).c_str()));
    // The extra zero makes three digits here: slot 7 is Titem007, but Picon07 and Pitemb07.
    Q2DPane* title = cw::Screen::tagSearch(mScreen, Q2DTag(("Titem0" + n).c_str()));
    if (icon != nullptr) icon->show();
    if (title == nullptr) continue;
    title->show();
    title->setUserInfo(Q2DTag(kEquipment[i].mTitle));
    // Only the value 1 counts as owned. Otherwise the title set just above is replaced, and icon
    // and title are dimmed; alpha 128 of 255 is about half.
    if (mRecord->mEquipmentOwned[kEquipment[i].mItem] != 1) {
      setPictureColours(icon, kUnownedWhite, kUnownedBlack);
      title->setUserInfo(Q2DTag("6130_00"));
      title->setAlpha(128);
    }
  }
}

void ObjSMenuItem::arrangeSprayWindows() {
  const bool a = mRecord->mSprayWindowA != 0;
  const bool b = mRecord->mSprayWindowB != 0;
  // With both windows present the layout is used as it was made; the other cases close the gap
  // left by a missing window.
  if (a && b) return;
  if (a) {
    movePane(mScreen, "Nwin0", 0.0f, 80.0f);
    setPaneVisible(mScreen, "Nwin1", false);
    // The spray picture belongs to another screen, so hiding the page's window does not hide it.
    if (mScreenSpray[1] != nullptr) mScreenSpray[1]->hide();
  } else if (b) {
    setPaneVisible(mScreen, "Nwin0", false);
    movePane(mScreen, "Nwin1", 0.0f, -100.0f);
    if (mScreenSpray[0] != nullptr) mScreenSpray[0]->hide();
  } else {
    setPaneVisible(mScreen, "Nwin0", false);
    setPaneVisible(mScreen, "Nwin1", false);
    movePane(mScreen, "NULL_002", -96.0f, 0.0f);
    for (Q2DPane* spray : mScreenSpray) {
      if (spray != nullptr) spray->hide();
    }
  }
}

bool ObjSMenuItem::onStart(const ::Screen::StartSceneArg* arg) {
  if (mSprayAnims != nullptr) {
    mSprayAnims->setFrame(0.0f);
    mSprayAnims->setSpeed(1.0f);
    mSprayAnims->setLoop(true);
    mSprayAnims->restart();
  }
  return startRingPage(arg, mAnims, "6052_00", "6050_00");
}

bool ObjSMenuItem::updateMain() {
  updateScreens();
  // The result is held back so that the screen is still animated on the frame that ends the page.
  const bool done = ObjSMenuBase::updateMain();
  if (mScreen != nullptr) mScreen->animateAll();
  return done;
}

void ObjSMenuItem::goToLeftPage() { changePage(gControllerPageOn != 0 ? 10027 : pausePage(), 0); }

void ObjSMenuItem::goToRightPage() { changePage(10013, 1); }

void ObjSMenuItem::updateScreens() {
  updateArrows();
  setSizeScale(0.95f, 0.9f);
  for (Q2DPane* spray : mPageSpray) {
    // This position is absolute, so setting it again on each update causes no drift.
    if (spray != nullptr) spray->moveTo(-27.0f, -27.0f);
  }
  if (mAnims != nullptr) mAnims->update();
  if (mSprayAnims != nullptr) mSprayAnims->update();
  placePage();
  if (mSprayScreen != nullptr) mSprayScreen->update();
}

void ObjSMenuItem::onDraw(Graphics& graphics) {
  drawPage(mScreen, graphics);
  if (mSprayScreen != nullptr) {
    // Done after the page is drawn and before the spray screen is, so the sprays follow the page
    // as it slides or scales.
    for (int i = 0; i < 2; ++i) {
      if (mScreenSpray[i] != nullptr && mPageSpray[i] != nullptr) {
        mScreenSpray[i]->setGlobalMtx(mPageSpray[i]->getGlobalMtx());
      }
    }
    drawPage(mSprayScreen, graphics);
  }
  drawArrows(graphics);
}

// ---- Controller ----

void ObjSMenuCont::onCreate(QKRArchive* archive) {
  mRecord = cw::Screen::DispMemberSMenuAll::findPage<cw::Screen::DispMemberSMenuCont>(getDispMember(), &mDefaults);
  mScreen = loadInto(new (4) T2DScreen::Mgr_tuning(), "s_menu_controller.blo", kLoadOptions, archive,
                     "cwObjSMenuCont");
  if (mScreen == nullptr) return;
  mAnims = new cw::Screen::AnimGroup(2);
  if (mAnims != nullptr) {
    for (const char* name : {"s_menu_controller.btk", "s_menu_controller_02.btk"}) {
      mAnims->addScreenAnim(archive, mScreen, name, 1.0f);
    }
  }
  setupPage(archive, mScreen);
}

bool ObjSMenuCont::onStart(const ::Screen::StartSceneArg* arg) {
  return startRingPage(arg, mAnims, "6052_00", "6050_00");
}

bool ObjSMenuCont::updateMain() {
  updateScreens();
  const bool done = ObjSMenuBase::updateMain();
  if (mScreen != nullptr) mScreen->animateAll();
  return done;
}

// This page lies between the pause page and 10012, matching the turns that the pause pages and
// ObjSMenuItem make when gControllerPageOn is set.
void ObjSMenuCont::goToLeftPage() { changePage(pausePage(), 0); }

void ObjSMenuCont::goToRightPage() { changePage(10012, 1); }

void ObjSMenuCont::updateScreens() {
  updateArrows();
  setSizeScale(1.0f, 1.0f);
  if (mAnims != nullptr) mAnims->update();
  placePage();
}

void ObjSMenuCont::onDraw(Graphics& graphics) {
  drawPage(mScreen, graphics);
  drawArrows(graphics);
}

}  // namespace cw::newScreen

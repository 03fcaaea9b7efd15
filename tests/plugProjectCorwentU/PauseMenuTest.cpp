// The pause menu's ring of pages driven by a scripted pad through the game
// 2D manager, as golden traces of the page, its slide, its exit request,
// its arrows and the manager's answer: page changes in both directions, a
// page change carried on while the page still enters, the buttons that
// close the menu, the arrow fades, the pages' fatal stops and a refused
// page change.
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "Game/Cave/RandMapMgr.h"
#include "Game/Navi.h"
#include "Game/Radar.h"
#include "Quarto/Q2D/Q2DPicture.h"
#include "Quarto/Q2D/Q2DTextBox.h"
#include "Quarto/QUtility/QUTTexture.h"
#include "cw/SMenuPages.h"
#include "cw/ScreenCounters.h"
#include "plugProjectCorwentU/TitleScreenFixture.h"
#include "support/layout_writer.h"
#include "support/pause_menu_files.h"

namespace {

using cw::newScreen::ObjSMenuBase;
// Pad bits; a script entry may OR several together to press them on one frame.
constexpr std::uint32_t kUp = 0x08, kDown = 0x04, kA = 0x100, kB = 0x200, kL = 0x40, kR = 0x20, kStart = 0x1000;
using Script = std::vector<std::pair<int, std::uint32_t>>;

// Maps a menu scene's type to the name its page object is looked up by. Other scenes, such as the
// ground HUD at 10000, give null, and page() passes that null on.
const char* objectName(std::uint32_t type) {
  switch (type) {
    case 10010: return "SMenuPause screen";
    case 10011: return "SMenuPauseDoukutu screen";
    case 10012: return "SMenuItem screen";
    case 10013: return "SMenuMap screen";
    case 10027: return "SMenuCont screen";
    default: return nullptr;
  }
}

// Drives the real menu through the 2D manager: open() puts it over a HUD, run() steps frames and
// returns a trace, rest() steps until a page takes input again. closeAll() empties the manager, so
// one test can open the menu several times.
class PauseMenu : public title_test::TitleScreenTest {
 protected:
  // The page switch and the floor are globals that outlive a test, so both are put back here. The
  // radar texture is a local of the test that lent it and is already gone by now, so the floor's
  // pointer to it is cleared before the floor is deleted.
  void TearDown() override {
    cw::newScreen::gControllerPageOn = 0;
    if (floor_ != nullptr) {
      Game::Cave::randMapMgr = nullptr;
      floor_->mRadarTexture = nullptr;
      delete floor_;
    }
    TitleScreenTest::TearDown();
  }
  // Opens the menu over the ground HUD (or the cave HUD, over a generated
  // floor unless `noFloor`).
  void open(cw::Screen::DispMemberSMenuAll& record, bool cave = false, bool noFloor = false) {
    // A floor already set is kept, so a test can put its own in place before it opens the menu,
    // and a second cave opening uses the first one's floor again.
    if (cave && !noFloor && floor_ == nullptr) {
      floor_ = new Game::Cave::GeneratedRandMapMgr(0);
      Game::Cave::randMapMgr = floor_;
    }
    if (cave) {
      cw::Screen::DispMemberCave hud;
      screens_->openCave(hud, 0);
      mgr()->mIsCaveMode = 1;
    } else {
      cw::Screen::DispMemberGround hud;
      screens_->openGround(hud);
    }
    settle();
    // A failed ASSERT leaves this function only and the caller runs on, which is why callers check
    // the page from rest() for null.
    ASSERT_TRUE(screens_->openPauseMenu(record));
  }
  // Lets a pending scene load, then clears the manager.
  void closeAll() {
    settle();
    mgr()->reset();
  }
  // Null while no menu page is the current scene. A page that is found may still be in state 0,
  // which run() tests for itself.
  ObjSMenuBase* page() {
    const char* name = objectName(screens_->getSceneType());
    return name != nullptr ? object<ObjSMenuBase>(name) : nullptr;
  }
  // A line for every change of the scene, the page's slide mode, exit
  // request, chained flag and arrows, and the manager's answer.
  std::string run(const Script& script, int frames, bool alpha = false) {
    std::ostringstream trace;
    // Starts empty, so the first frame of a call always writes a line. Frame numbers also start
    // again from 0 with each call.
    std::string last;
    for (int f = 0; f < frames; ++f) {
      std::uint32_t buttons = 0;
      for (const auto& [at, pressed] : script) buttons |= at == f ? pressed : 0;
      // A scene still loading its archive is synced before the frame steps, so the frame numbers
      // in the traces do not hang on how long a read takes. A scene without an archive path is
      // left alone.
      if (Screen::SceneBase* current = mgr()->getCurrentScene()) {
        if (current->getState() == Screen::SceneBase::kLoading && current->mArchivePath[0] != '\0') {
          Resource::gResMgr2D->sync(&current->mCommand, true);
        }
      }
      frame(buttons);
      std::ostringstream line;
      line << "scene=" << screens_->getSceneType();
      // In state 0 the page's fields are left out of the line. That is why a page that has slid
      // out still shows for a while as a bare scene and answer, as in "f68 scene=10013 check=0".
      if (ObjSMenuBase* p = page(); p != nullptr && p->getState() != 0) {
        line << " state=" << p->getState() << " mode=" << p->mSlideMode << " exit=" << p->mExitRequest
             << (p->mChained ? " chained" : "") << (p->mArrowsShown ? " arrows" : "");
        if (alpha) line << " alpha=" << int(p->mArrowAlpha);
      }
      line << " check=" << screens_->checkPauseMenu();
      // Writes a frame only where its line differs from the one before. A page that enters from
      // f26 and rests from f42 gives two lines, and the frames between are known to be the same as
      // f26.
      if (line.str() != last) trace << "f" << f << " " << line.str() << "\n";
      last = line.str();
    }
    return trace.str();
  }
  // Frames until the page of that scene rests.
  ObjSMenuBase* rest(std::uint32_t type) {
    // The test comes before the step, so a page already at rest costs no frame. State and slide
    // mode are both needed: a chained page reaches the main state with mode 0 and leaves on the
    // next frame without ever resting.
    for (int f = 0; f < 120; ++f) {
      if (screens_->getSceneType() == type) {
        ObjSMenuBase* p = page();
        if (p != nullptr && p->getState() == Screen::ObjBase::kMain && p->mSlideMode == ObjSMenuBase::kResting) {
          return p;
        }
      }
      // Steps through run() rather than frame(), so that a page still loading gets its archive
      // synced here too.
      run({}, 1);
    }
    ADD_FAILURE() << "no resting page " << type;
    return nullptr;
  }

  Game::Cave::GeneratedRandMapMgr* floor_ = nullptr;
};

TEST_F(PauseMenu, TheRingTurnsWithLAndRAndCarriesAPressOnWhileAPageStillEnters) {
  cw::Screen::DispMemberSMenuAll record;
  open(record);
  // The map page rests, R to the pause page, R again while it enters:
  // straight on to the item page; L while that enters is ignored; L and R
  // together at rest: R, to the map page.
  const std::string trace = run({{50, kR}, {72, kR}, {94, kL}, {130, kL | kR}}, 170);
  // Entering takes 16 frames (f26 to f42) and leaving 18 (f50 to f68). The R of frame 72 is stored
  // as exit 3 with the chained flag and acted on at f89, after the entry. The L of frame 94 falls
  // while the pause page is already leaving, so it adds no line and the item page still follows.
  EXPECT_EQ(trace,
            "f0 scene=10000 check=-1\n"
            "f24 scene=10013 check=0\n"
            "f26 scene=10013 state=1 mode=0 exit=0 check=0\n"
            "f42 scene=10013 state=2 mode=4 exit=0 arrows check=0\n"
            "f50 scene=10013 state=3 mode=2 exit=3 check=0\n"
            "f68 scene=10013 check=0\n"
            "f70 scene=10010 check=0\n"
            "f72 scene=10010 state=1 mode=0 exit=3 chained check=0\n"
            "f88 scene=10010 state=2 mode=0 exit=3 chained check=0\n"
            "f89 scene=10010 state=3 mode=2 exit=3 chained check=0\n"
            "f107 scene=10010 check=0\n"
            "f109 scene=10012 check=0\n"
            "f111 scene=10012 state=1 mode=0 exit=0 check=0\n"
            "f127 scene=10012 state=2 mode=4 exit=0 arrows check=0\n"
            "f130 scene=10012 state=3 mode=2 exit=3 check=0\n"
            "f148 scene=10012 check=0\n"
            "f150 scene=10013 check=0\n"
            "f152 scene=10013 state=1 mode=0 exit=0 check=0\n"
            "f168 scene=10013 state=2 mode=4 exit=0 arrows check=0\n");
  // One sound for each of the exits at f50, f89 and f130; the chained exit sounds like the others.
  EXPECT_EQ(count(6150), 3) << "every page left with L or R";
  EXPECT_EQ(count(6148), 0);
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(PauseMenu, BAndStartCloseTheMenuAlikeWithTheWindowCloseSound) {
  for (std::uint32_t button : {kB, kStart}) {
    cw::Screen::DispMemberSMenuAll record;
    open(record);
    ASSERT_NE(rest(10013), nullptr);
    // Drops the sounds made by opening the menu and by the round before, so the counts below
    // belong to this button alone.
    sound_->mSystemSe.clear();
    const std::string trace = run({{0, button}}, 30);
    // Exit 1 closes the menu, where L and R ask for 2 and 3. The answer 1 stands for a single
    // frame, f19, before the ground HUD is current again and the answer falls to -1, so a caller
    // has to ask on each frame to see it.
    EXPECT_EQ(trace,
              "f0 scene=10013 state=3 mode=2 exit=1 check=0\n"
              "f18 scene=10013 check=0\n"
              "f19 scene=10013 check=1\n"
              "f20 scene=10000 check=-1\n")
        << button;
    EXPECT_EQ(count(6148), 1);
    EXPECT_EQ(count(6150), 0) << "the page sound is replaced";
    closeAll();
  }
  EXPECT_EQ(panics_.only(), "");
}

// Calls updateArrows() directly with no frames between, so each entry of the two lists is exactly
// one step of the fade.
TEST_F(PauseMenu, TheArrowsFadeInInFiniteStepsAndOutByHalves) {
  cw::Screen::DispMemberSMenuAll record;
  open(record);
  ObjSMenuBase* p = rest(10013);
  ASSERT_NE(p, nullptr);
  // The resting page already shows its arrows, so setting only the alpha back to 0 makes the fade
  // in run again from its start.
  p->mArrowAlpha = 0;
  std::vector<int> up;
  // The limit of 100 ends the loop if the alpha sticks below 255, as a fade by rounded fractions
  // could; the test then fails instead of hanging.
  while (p->mArrowAlpha < 255 && up.size() < 100) {
    p->updateArrows();
    up.push_back(p->mArrowAlpha);
  }
  EXPECT_EQ(p->mArrowAlpha, 255);
  EXPECT_LT(up.size(), 40u);
  p->hideArrows();
  std::vector<int> down;
  for (int i = 0; i < 9; ++i) {
    p->updateArrows();
    down.push_back(p->mArrowAlpha);
  }
  // Whole-number halving from 255: 127, 63, and so on down to 1, then 0 on the eighth step. The
  // ninth shows that it stays at 0.
  EXPECT_EQ(down, (std::vector<int>{127, 63, 31, 15, 7, 3, 1, 0, 0}));
  EXPECT_EQ(panics_.only(), "");
}

}  // namespace

namespace {

// The fixture records each fatal stop and lets the code run on, so one page can go through all the
// cases in turn.
TEST_F(PauseMenu, EveryBrokenStepOfAPageStopsTheGameWithItsText) {
  cw::Screen::DispMemberSMenuAll record;
  open(record);
  ObjSMenuBase* p = rest(10013);
  ASSERT_NE(p, nullptr);
  struct Case {
    const char* text;
    void (*breakIt)(ObjSMenuBase&);
  };
  // Each case puts the page in a state the called step does not accept: the leaving mode 2 while
  // sliding in, the entering mode 0 while sliding out, a chained exit of 1, which closes the menu
  // and is no page change, an exit number 9, and a missing arrow text.
  const Case cases[] = {
      {"FadeIn ERR!\n", [](ObjSMenuBase& o) { o.mSlideMode = 2, o.stepSlideIn(); }},
      {"FadeOut ERR!\n", [](ObjSMenuBase& o) { o.mSlideMode = 0, o.stepSlideOut(); }},
      {"Cancel ERR!\n", [](ObjSMenuBase& o) { o.mChained = true, o.mExitRequest = 1, o.updateMain(); }},
      {"updateFinish ERR!\n", [](ObjSMenuBase& o) { o.mExitRequest = 9, o.finishMain(); }},
      {"updateFinish ERR!\n", [](ObjSMenuBase& o) { o.mExitRequest = 9, o.finishFadeOut(); }},
      {"setYajiName ERR! \n", [](ObjSMenuBase& o) { o.mArrowTexts[1] = nullptr, o.setYajiName(1, 2); }},
  };
  for (const Case& c : cases) {
    // Each case breaks a copy of the resting page's fields.
    const int mode = p->mSlideMode, exit = p->mExitRequest;
    Q2DPane* text = p->mArrowTexts[1];
    c.breakIt(*p);
    EXPECT_EQ(panics_.only(), c.text);
    panics_.messages().clear();
    // The cases act on the page itself, so what they changed is put back before the next one runs.
    // A new case that breaks another field has to save and restore it here as well.
    p->mSlideMode = mode, p->mExitRequest = exit, p->mChained = false, p->mArrowTexts[1] = text;
  }
  // A page change whose start finds no free command: four sets waiting
  // hold eight of the manager's ten, the page change's set the last two.
  Screen::SetSceneArg hud(10000, nullptr, false, false);
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(mgr()->setScene(&hud));
  p->changePage(10012, 1);
  // Stops here on a wrong count, since the next two lines read both entries by index.
  ASSERT_EQ(panics_.messages().size(), 2u);
  EXPECT_EQ(panics_.messages()[0], "screen command buffer is empty.\n");
  EXPECT_EQ(panics_.messages()[1], "だめです\n");
  panics_.messages().clear();
  closeAll();
}

TEST_F(PauseMenu, ARefusedPageChangeLeavesThePageFinishedAndTheMenuOpen) {
  cw::Screen::DispMemberSMenuAll record;
  open(record);
  ObjSMenuBase* p = rest(10013);
  ASSERT_NE(p, nullptr);
  // The map page may not follow itself, nor may the versus page follow it.
  for (std::uint32_t target : {10013u, 10024u, 10009u}) {
    p->changePage(target, 1);
    EXPECT_FALSE(mgr()->isSetOrStartPending()) << target;
  }
  // Ends the slide by hand with no exit asked for. Unlike the unknown exit 9 in the test above,
  // this is accepted: the page takes finish code 1, no text is recorded and the map scene stays
  // current.
  p->mExitRequest = ObjSMenuBase::kNoExit;
  p->finishFadeOut();
  EXPECT_EQ(screens_->getSceneType(), 10013u);
  EXPECT_EQ(static_cast<cw::newScreen::SceneSMenuBase*>(mgr()->getCurrentScene())->mFinishCode, 1);
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(PauseMenu, TheControllerPageJoinsTheRingOnlyWithItsSwitchOn) {
  // R from the pause page: the item page with the switch off (its build
  // value), the controller page with it on; R again to the item page.
  EXPECT_EQ(cw::newScreen::gControllerPageOn, 0);
  for (std::uint8_t on : {0, 1}) {
    // Set before the menu opens. The second round leaves the switch at 1, and TearDown puts it
    // back to 0 for the tests that follow.
    cw::newScreen::gControllerPageOn = on;
    cw::Screen::DispMemberSMenuAll record;
    open(record);
    ASSERT_NE(rest(10013), nullptr);
    run({{0, kR}}, 1);
    ASSERT_NE(rest(10010), nullptr);
    run({{0, kR}}, 1);
    ASSERT_NE(rest(on != 0 ? 10027u : 10012u), nullptr) << int(on);
    // With the switch on, the ring is walked both ways around the new page: R from the pause page,
    // L back to it, R again, R on to the item page, and L back from there.
    if (on != 0) {
      run({{0, kL}}, 1);
      ASSERT_NE(rest(10010), nullptr) << "left of the controller page";
      run({{0, kR}}, 1);
      ASSERT_NE(rest(10027), nullptr);
      run({{0, kR}}, 1);
      ASSERT_NE(rest(10012), nullptr) << "right of the controller page";
      run({{0, kL}}, 1);
      ASSERT_NE(rest(10027), nullptr) << "left of the item page";
    }
    closeAll();
  }
  EXPECT_EQ(panics_.only(), "");
}

}  // namespace

namespace {

using cw::newScreen::ObjSMenuItem;
using cw::newScreen::ObjSMenuPause;
using cw::newScreen::ObjSMenuPauseDoukutu;

// Adds the way to the pause page and short presses. The helpers go through run(), so archives are
// synced here as well, and they throw its trace away.
class PausePages : public PauseMenu {
 protected:
  // The menu opened on the map page and turned once to the pause page.
  template <typename Page>
  Page* pausePage(cw::Screen::DispMemberSMenuAll& record, bool cave = false) {
    open(record, cave);
    if (rest(10013) == nullptr) return nullptr;
    run({{0, kR}}, 1);
    // The cast is not checked, so Page has to match the flag: ObjSMenuPause without a cave,
    // ObjSMenuPauseDoukutu with one.
    return static_cast<Page*>(rest(cave ? 10011 : 10010));
  }
  // Runs frames, pressing `buttons` on the first.
  void press(std::uint32_t buttons, int frames = 1) { run({{0, buttons}}, frames); }
  // The counter on the pane of that tag in the screen.
  static cw::Screen::CallBack_CounterRV* counter(T2DScreen::Mgr* screen, const char* tag) {
    for (CNode* n = screen->mNodes.getChild(); n != nullptr; n = n->getNext()) {
      auto* node = static_cast<T2DScreen::CallBackNode*>(n);
      if (node->mPane != nullptr && node->mPane->getTag() == Q2DTag(tag)) {
        // The search ends at the first node on a pane with that tag. If that node is no counter
        // the cast gives null, the same result as finding no node.
        return dynamic_cast<cw::Screen::CallBack_CounterRV*>(node);
      }
    }
    return nullptr;
  }
  // Frames until the scene changes or the menu answers.
  int finishMenu() {
    // Returns the manager's first answer that is not 0. Asking before each step catches an answer
    // that stands for one frame only. A page change keeps the answer at 0 throughout, so it runs
    // all 60 frames, long enough for the next page to come up, and returns 0.
    for (int f = 0; f < 60; ++f) {
      const int answer = screens_->checkPauseMenu();
      if (answer != 0) return answer;
      run({}, 1);
    }
    return 0;
  }
};

TEST_F(PausePages, OnTheFirstDayTheEndingsAreGreyedAndRefusedButThePageStillLeaves) {
  for (std::uint32_t leave : {kL, kR, kB, kStart}) {
    cw::Screen::DispMemberSMenuAll record;
    record.mChoicesDisabled = 1;
    ObjSMenuPause* p = pausePage<ObjSMenuPause>(record);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->mTexts[1]->mColorType, 2);
    EXPECT_EQ(p->mTexts[2]->mColorType, 2);
    EXPECT_EQ(p->mTexts[0]->mColorType, 1);
    // A does nothing in the page's first second. Waiting 60 frames makes sure that the refusals
    // counted below come from the greyed rows and not from that delay.
    press(0, 60);
    sound_->mSystemSe.clear();
    for (int row = 1; row <= 2; ++row) {
      press(kDown, 2);
      // A greyed row can still be moved onto; only choosing it is refused, with sound 6151 and no
      // confirmation opened.
      ASSERT_EQ(p->mLists[0].mRow, row);
      // A greyed row is never highlighted, and the first row only while current.
      for (int i = 0; i < 3; ++i) EXPECT_FALSE(p->mTexts[i]->mBlinkPeriod > 0.0f) << row << " text " << i;
      press(kA, 2);
      EXPECT_EQ(p->mActive, ObjSMenuPause::kMain) << row;
    }
    EXPECT_EQ(count(6151), 2);
    EXPECT_EQ(count(6144), 0);
    press(leave, 1);
    // Read after a single frame, while the page that got the press is still the current one.
    EXPECT_EQ(p->mExitRequest, leave == kL ? 2 : leave == kR ? 3 : 1) << leave;
    const int answer = finishMenu();
    const std::uint32_t next = leave == kL ? 10013 : leave == kR ? 10012 : 10000;
    // After B or Start, finishMenu() returns on the frame of the answer, when the finished page is
    // still current. The HUD needs a frame more to come back.
    for (int f = 0; f < 10 && screens_->getSceneType() != next; ++f) run({}, 1);
    EXPECT_EQ(screens_->getSceneType(), next) << leave;
    EXPECT_EQ(answer, leave == kB || leave == kStart ? 1 : 0) << "a page change keeps the menu open";
    closeAll();
  }
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(PausePages, AInTheFirstSecondDoesNothingWhileBClosesTheMenu) {
  cw::Screen::DispMemberSMenuAll record;
  ObjSMenuPause* p = pausePage<ObjSMenuPause>(record);
  ASSERT_NE(p, nullptr);
  sound_->mSystemSe.clear();
  press(kA, 30);
  EXPECT_EQ(p->mExitRequest, 0);
  EXPECT_EQ(count(6144), 0);
  press(kB);
  EXPECT_EQ(finishMenu(), 1) << "finish code 2";
  // No frame has run since the answer, so the current scene is still the finished page and its
  // code can be read. Code 2 reaches the game as answer 1.
  EXPECT_EQ(static_cast<cw::newScreen::SceneSMenuBase*>(mgr()->getCurrentScene())->mFinishCode, 2);
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(PausePages, TheChoicesEndTheMenuWithTheirCodes) {
  // Row, the buttons on the confirmation after its first second, the
  // answer of the 2D manager (finish codes 2, 3, 4 and B within the
  // confirmation's first second: 2).
  struct Case {
    int row;
    bool yes;
    bool early;
    int answer;
    std::uint32_t after;
  };
  // Closing the menu, by the first row or by an early B, leads back to the HUD at 10000. The two
  // endings stay on the pause page at 10010.
  const Case cases[] = {{0, false, false, 1, 10000}, {1, true, false, 2, 10010}, {2, true, false, 3, 10010},
                        {1, false, true, 1, 10000}};
  for (const Case& c : cases) {
    cw::Screen::DispMemberSMenuAll record;
    ObjSMenuPause* p = pausePage<ObjSMenuPause>(record);
    ASSERT_NE(p, nullptr);
    press(0, 60);
    // The button is down on the first of the two frames only, so the next Down counts as a new
    // press and not as one held.
    for (int i = 0; i < c.row; ++i) press(kDown, 2);
    press(kA, 2);
    if (c.row != 0) {
      ASSERT_EQ(p->mActive, c.row == 1 ? ObjSMenuPause::kFirstConfirm : ObjSMenuPause::kSecondConfirm);
      // List 0 is the page's own, lists 1 and 2 belong to the confirmations of rows 1 and 2. Each
      // opens on row 1, so yes needs an Up first.
      EXPECT_EQ(p->mLists[c.row].mRow, 1) << "the confirmation opens on no";
      // B counts at once, while A has to wait out the confirmation's first second. B here closes
      // the whole menu with answer 1 and does not step back to the page's list.
      if (c.early) {
        press(kB, 2);
      } else {
        press(0, 60);
        press(kUp, 2);
        press(kA, 2);
      }
    }
    EXPECT_EQ(finishMenu(), c.answer) << c.row;
    for (int f = 0; f < 10; ++f) run({}, 1);
    EXPECT_EQ(screens_->getSceneType(), c.after) << "an ending leaves the finished page current";
    closeAll();
  }
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(PausePages, TheMoneyPanelSwitchesAtTenThousand) {
  // The two amounts on either side of the limit: 9999 still shows Nfin, 10000 already shows Ncomp.
  // The counter on Pfin01 carries the amount in both.
  for (int money : {9999, 10000}) {
    cw::Screen::DispMemberSMenuAll record;
    record.mPause.mMoneyPaid = money;
    ObjSMenuPause* p = pausePage<ObjSMenuPause>(record);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->mPageScreen->findByTag(Q2DTag("Nfin"))->isVisible(), money < 10000);
    EXPECT_EQ(p->mPageScreen->findByTag(Q2DTag("Ncomp"))->isVisible(), money >= 10000);
    EXPECT_EQ(counter(p->mPageScreen, "Pfin01")->mValue, static_cast<std::uint32_t>(money));
    closeAll();
  }
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(PausePages, TheCavePageWarnsBeforeGivingUpAndClearsTheBackground) {
  struct Case {
    std::uint8_t warning;
    std::uint8_t disabled;
  };
  // No warning, a warning, and a warning with the choices disabled. The third shows that the
  // warning texts are set even where giving up is refused.
  for (const Case c : {Case{0, 0}, Case{1, 0}, Case{1, 1}}) {
    cw::Screen::DispMemberSMenuAll record;
    record.mCave.mGiveUpWarning = c.warning;
    record.mChoicesDisabled = c.disabled;
    ObjSMenuPauseDoukutu* p = pausePage<ObjSMenuPauseDoukutu>(record, true);
    ASSERT_NE(p, nullptr);
    const char* const tags[3] = {"h_03", "h_04", "h_05"};
    const char* const warned[3] = {"8610_00", "8611_00", "8612_00"};
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(p->mPageScreen->findByTag(Q2DTag(tags[i]))->getUserInfo(), c.warning != 0 ? Q2DTag(warned[i]) : 0u)
          << tags[i];
    }
    press(0, 60);
    press(kDown, 2);
    sound_->mSystemSe.clear();
    press(kA);
    if (c.disabled != 0) {
      EXPECT_EQ(count(6151), 1);
      EXPECT_EQ(p->mActive, ObjSMenuPauseDoukutu::kMain);
      // The refused choice opened no confirmation, so there is no timer sound or ending left to
      // check in this round.
      closeAll();
      continue;
    }
    ASSERT_EQ(p->mActive, ObjSMenuPauseDoukutu::kConfirm);
    // 0.5 s: the timer sound about the 30th frame after the opening.
    press(0, 29);
    // 30 frames have run, the one with A included. The sound has to come in the next two, which
    // leaves a frame of play around the half second.
    EXPECT_EQ(count(6291), 0);
    press(0, 2);
    EXPECT_EQ(count(6291), c.warning != 0 ? 1 : 0);
    // These frames serve twice: they show that the sound does not repeat, and they take the
    // confirmation past the first second in which its A is ignored.
    press(0, 60);
    EXPECT_EQ(count(6291), c.warning != 0 ? 1 : 0) << "once";
    press(kUp, 2);
    press(kA, 2);
    EXPECT_EQ(finishMenu(), 4) << "give up: finish code 6";
    EXPECT_EQ(mgr()->mRequestedColour[3], 0) << "transparent black";
    closeAll();
  }
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(PausePages, TheItemPageDimsTheEquipmentNotOwnedAndCountsTheSprays) {
  cw::Screen::DispMemberSMenuAll record;
  record.mItem.mEquipmentOwned[8] = 1;  // slot 8's item
  record.mItem.mSprayCount1 = 1234;
  record.mItem.mMaterialCount1 = 7;
  open(record);
  ASSERT_NE(rest(10013), nullptr);
  run({{0, kL}}, 1);
  auto* p = static_cast<ObjSMenuItem*>(rest(10012));
  ASSERT_NE(p, nullptr);
  for (int slot = 0; slot < 12; ++slot) {
    // Always two digits, so slot 8 gives "Titem008" and "Picon08". The title's tag then fills the
    // eight characters a tag can hold.
    const std::string n = std::string(1, static_cast<char>('0' + slot / 10)) + static_cast<char>('0' + slot % 10);
    Q2DPane* title = p->mScreen->findByTag(Q2DTag(("Titem0" + n).c_str()));
    auto* icon = static_cast<Q2DPicture*>(p->mScreen->findByTag(Q2DTag(("Picon" + n).c_str())));
    ASSERT_NE(icon, nullptr) << "the icon hangs in the page";
    const bool owned = slot == 8;
    EXPECT_EQ(title->getUserInfo(), owned ? Q2DTag("6121_00") : Q2DTag("6130_00")) << slot;
    EXPECT_EQ(title->getAlpha(), owned ? 255 : 128) << slot;
    EXPECT_EQ(icon->getWhiteColor(), owned ? 0xFFFFFFFFu : 0xFFFFFFA0u) << slot;
    EXPECT_EQ(icon->getBlackColor(), 0u) << slot;
  }
  const std::pair<const char*, int> digits[] = {{"Pup_1", 3}, {"PupS_1", 2}, {"Pdown_1", 3}, {"PdownS_1", 2}};
  for (auto [tag, max] : digits) {
    ASSERT_NE(counter(p->mScreen, tag), nullptr) << tag;
    EXPECT_EQ(counter(p->mScreen, tag)->mMaxDigits, max) << tag;
  }
  // The counter on Pup_1 shows at most three digits but keeps the whole 1234; the limit does not
  // cut the stored value.
  EXPECT_EQ(counter(p->mScreen, "Pup_1")->mValue, 1234u);
  EXPECT_EQ(panics_.only(), "");
}

}  // namespace

namespace {

using cw::newScreen::ObjSMenuMap;

// Builds point lists by hand and passes them to the map page's own methods, so a test chooses the
// exact kinds, places and order of the points without a game world behind them.
class RadarMap : public PauseMenu {
 protected:
  void TearDown() override {
    for (Game::CwDummy* d : dummies_) delete d;
    PauseMenu::TearDown();
  }
  ObjSMenuMap* map(cw::Screen::DispMemberSMenuAll& record) {
    open(record);
    return static_cast<ObjSMenuMap*>(rest(10013));
  }
  // A point of that kind at (x, z) in the list.
  Game::Radar::Point& point(int kind, float x, float z, int parameter = 0) {
    // The point is reset before its fields are set, as a reset afterwards could wipe them. It
    // joins the end of the list and stays until clearList(), so later calls add to what is there.
    points_.emplace_back();
    Game::Radar::Point& p = points_.back();
    p.reset();
    p.mKind = kind;
    dummies_.push_back(new Game::CwDummy(x, 0.0f, z));
    p.mDummy = dummies_.back();
    p.mParameter = parameter;
    list_.add(&p);
    return p;
  }
  // Takes the points out of the list only. The points and their dummies live on until the test
  // ends.
  void clearList() {
    while (CNode* n = list_.getChild()) n->remove();
  }
  CNode list_{"points"};
  // A deque, because the list and the returned references hold the points' addresses. Growing at
  // the end does not move a deque's elements; a vector would move them and leave both dangling.
  std::deque<Game::Radar::Point> points_;
  // Owned by the fixture and deleted in TearDown; the points only refer to them.
  std::vector<Game::CwDummy*> dummies_;
};

TEST_F(RadarMap, ScrollingFollowsTheMapAngleAndStaysOnTheMap) {
  cw::Screen::DispMemberSMenuAll record;
  ObjSMenuMap* m = map(record);
  ASSERT_NE(m, nullptr);
  const float w = m->mTextureW, h = m->mTextureH;
  ASSERT_GT(w, 0.0f);
  // Right at 90 degrees moves along -y; each input, held long enough,
  // ends on an edge of [-w, 0] x [-h, 0].
  struct Case {
    float angle, x, y;
    float endX, endY;  // NAN: unchanged
  };
  // The offset runs against the stick: at angle 0, right ends at -w and up ends at 0. At 90
  // degrees the same push to the right ends at -h on the other axis, with x left alone.
  const Case cases[] = {{90, 1, 0, NAN, -h}, {90, -1, 0, NAN, 0}, {0, 1, 0, -w, NAN},
                        {0, -1, 0, 0, NAN},  {0, 0, 1, NAN, 0},   {0, 0, -1, NAN, -h}};
  for (const Case& c : cases) {
    m->mAngle = c.angle;
    // Starts in the middle, so a move either way has room before an edge stops it.
    m->mOffsetX = -w / 2, m->mOffsetY = -h / 2;
    m->scrollBy(c.x, c.y);
    if (std::isnan(c.endX)) { EXPECT_NEAR(m->mOffsetX, -w / 2, 0.01f) << c.angle << " " << c.x << " " << c.y; }
    if (std::isnan(c.endY)) { EXPECT_NEAR(m->mOffsetY, -h / 2, 0.01f) << c.angle << " " << c.x << " " << c.y; }
    if (!std::isnan(c.endY)) { EXPECT_NE(m->mOffsetY, -h / 2) << "moved"; }
    // Enough further steps to reach the edge and go on pushing against it, which shows that the
    // offset is held there exactly.
    for (int i = 0; i < 400; ++i) m->scrollBy(c.x, c.y);
    if (!std::isnan(c.endX)) { EXPECT_FLOAT_EQ(m->mOffsetX, c.endX); }
    if (!std::isnan(c.endY)) { EXPECT_FLOAT_EQ(m->mOffsetY, c.endY); }
    EXPECT_TRUE(m->mOffsetX >= -w && m->mOffsetX <= 0 && m->mOffsetY >= -h && m->mOffsetY <= 0);
  }
  sound_->mSystemSe.clear();
  m->scrollBy(0.05f, 0.0f);
  EXPECT_EQ(count(4106), 0) << "inside the dead zone";
  m->scrollBy(1.0f, 0.0f);
  EXPECT_EQ(count(4106), 1);
  // The count goes on from the 1 above, so this diagonal push adds two, one for each axis.
  m->scrollBy(-0.8f, 0.8f);
  EXPECT_EQ(count(4106), 3) << "a move across and one along";
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(RadarMap, ZoomingOutFadesTheCaveNamesAndZoomingInKeepsThem) {
  cw::Screen::DispMemberSMenuAll record;
  ObjSMenuMap* m = map(record);
  ASSERT_NE(m, nullptr);
  point(11, 100, 200, cw::Screen::makeId("t_02"));
  point(20, -100, 50, cw::Screen::makeId("f_04"));
  m->buildIcons(list_.getChild());
  ASSERT_EQ(m->mLabelCount, 2);
  for (int i = 0; i < 100; ++i) {
    m->zoomBy(1.0f);
    m->transform();
    EXPECT_EQ(m->mLabelAlpha, 255);
  }
  EXPECT_FLOAT_EQ(m->mZoom, ObjSMenuMap::kMaxZoom);
  // Only the zoom is set back; the labels are still at full alpha from the loop above. Zooming out
  // must then never raise the alpha and must end at 0 at the smallest zoom.
  m->mZoom = ObjSMenuMap::kInitialZoom;
  int previous = 255;
  for (int i = 0; i < 60; ++i) {
    m->zoomBy(-1.0f);
    m->transform();
    EXPECT_LE(m->mLabelAlpha, previous);
    previous = m->mLabelAlpha;
  }
  EXPECT_FLOAT_EQ(m->mZoom, ObjSMenuMap::kMinZoom);
  EXPECT_EQ(m->mLabelAlpha, 0);
  EXPECT_EQ(m->mLabels[0]->getAlpha(), 0);
  EXPECT_EQ(m->mLabels[1]->getAlpha(), 0);
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(RadarMap, IconsForThePointsUpToTwoHundredWithoutTreasuresAndNewCaves) {
  cw::Screen::DispMemberSMenuAll record;
  ObjSMenuMap* m = map(record);
  ASSERT_NE(m, nullptr);
  for (int kind = 16; kind <= 19; ++kind) point(kind, 0, 0);
  m->buildIcons(list_.getChild());
  EXPECT_EQ(m->mIconCount, 0) << "kinds 16 to 19 have no icon";
  for (int i = 0; i < 250; ++i) point(3 + i % 5, static_cast<float>(i), 0);
  m->buildIcons(list_.getChild());
  // The list holds 254 points. The first four have no icon and take no number, so icon_000 belongs
  // to the first of the 250 that follow. The last 50 of those are dropped with no fatal stop.
  EXPECT_EQ(m->mIconCount, ObjSMenuMap::kMaxIcons);
  EXPECT_EQ(m->mIcons[0]->getTag(), Q2DTag("icon_000"));
  EXPECT_EQ(m->mIcons[199]->getTag(), Q2DTag("icon_199"));
  // Only the blue tufflets' icons (kind 4) have their own colours.
  for (int i : {0, 1, 2}) {
    auto* icon = static_cast<Q2DPicture*>(m->mIcons[i]);
    EXPECT_EQ(icon->getWhiteColor(), i == 1 ? 0x0080FFFFu : 0xFFFFFFFFu) << i;
    EXPECT_EQ(icon->getBlackColor(), i == 1 ? 0x00FFFF00u : 0u) << i;
  }
  // The projection of the area map: the icon of point i sits 0.058 i to
  // the right of point 0's.
  const float dx = m->mIcons[10]->getTranslateX() - m->mIcons[0]->getTranslateX();
  EXPECT_NEAR(dx, 0.058f * 10, 0.01f);
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(RadarMap, TheAreaChoosesItsPaintedMapAndTheMapNeedsTheSharedRecord) {
  // The map images load with the scene by area: 0 the tutorial's (its
  // map), 1 the forest's, 4 the tutorial's again but no painted map (the
  // layout's 8 x 8 picture stays); Yakushima's file is no archive and the
  // last area's is missing: both stop the game and the page keeps the
  // layout's picture.
  struct Case {
    int area;
    float w, h;
    std::vector<std::string> panics;
  };
  const Case cases[] = {{0, test_support::kTutorialMapW, test_support::kTutorialMapH, {}},
                        {1, 120, 88, {}},
                        {4, 8, 8, {}},
                        {2, 8, 8, {"mount arc failure", "arc is NULL!!\n"}},
                        {3, 8, 8, {"node is NULL!!\n"}}};
  for (const Case& c : cases) {
    cw::Screen::DispMemberSMenuAll record;
    record.mMap.mAreaNumber = c.area;
    ObjSMenuMap* m = map(record);
    ASSERT_NE(m, nullptr);
    // The images are missing exactly in the rows that list a fatal text. Area 4 has its images and
    // still keeps the 8 x 8 picture, so the size alone does not tell a failed load.
    EXPECT_EQ(m->mMapImages != nullptr, c.panics.empty()) << c.area;
    EXPECT_FLOAT_EQ(m->mTextureW, c.w) << c.area;
    EXPECT_FLOAT_EQ(m->mTextureH, c.h) << c.area;
    EXPECT_FLOAT_EQ(m->mMap->getWidth(), c.w) << c.area;
    EXPECT_EQ(m->mMap->getTag(), Q2DTag("new_map"));
    EXPECT_FALSE(m->mWindow->isVisible()) << "the copy shows instead";
    EXPECT_EQ(panics_.messages(), c.panics) << c.area;
    panics_.messages().clear();
    closeAll();
  }
  Screen::SetSceneArg set(10013, nullptr, true);
  ASSERT_TRUE(mgr()->setScene(&set));
  EXPECT_EQ(panics_.only(), "DispMember ERR! (UMMY)\n");
  panics_.messages().clear();
  // Resets at once, without the settle() in closeAll(), which would let the pending page without a
  // record go on loading.
  mgr()->reset();
}

TEST_F(RadarMap, InACaveTheFloorsRadarImageShowsAroundTheCaptain) {
  // Without a generated floor the cave map stops the game.
  {
    cw::Screen::DispMemberSMenuAll record;
    open(record, true, true);
    ObjSMenuMap* m = static_cast<ObjSMenuMap*>(rest(10013));
    ASSERT_NE(m, nullptr);
    ASSERT_TRUE(m->caveMap());
    EXPECT_EQ(panics_.only(), "SMenuMap : randMapMgr is not found!!!\n");
    panics_.messages().clear();
    closeAll();
  }
  const std::vector<std::uint8_t> image = test_support::timg(6, 64, 48, 0x40C040FF);
  QUTTexture radar;
  radar.storeImage(image.data(), 0, static_cast<std::uint32_t>(image.size()));
  Game::naviMgr->getAt(0)->setPosition(Vector3f(425.0f, 0.0f, 850.0f), false);
  floor_ = new Game::Cave::GeneratedRandMapMgr(0);
  floor_->mRadarTexture = &radar;
  Game::Cave::randMapMgr = floor_;
  cw::Screen::DispMemberSMenuAll record;
  open(record, true);
  ObjSMenuMap* m = static_cast<ObjSMenuMap*>(rest(10013));
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(static_cast<Q2DPicture*>(m->mMap)->getTexture(0), &radar);
  EXPECT_FLOAT_EQ(m->mTextureW, 64.0f);
  EXPECT_FLOAT_EQ(m->mTextureH, 48.0f);
  // The floor's own conversion (1/21.25 a unit), less the cave map's shift.
  EXPECT_NEAR(m->mOffsetX, -(425.0f / 21.25f - 0.2f), 1e-3f);
  // 850 / 21.25 is 40, less 0.6 gives 39.4, so the offset is -39.4. For x, 425 / 21.25 is 20, less
  // 0.2 gives -19.8.
  EXPECT_NEAR(m->mOffsetY, -(850.0f / 21.25f - 0.6f), 1e-3f);
  // The floor was asked to paint the image; the page takes it again at the
  // first draw, once.
  EXPECT_TRUE(floor_->mRadarRequest);
  EXPECT_EQ(m->mRefreshMap, 0) << "drawn while the page entered";
  EXPECT_EQ(panics_.only(), "");
  // The page's picture points at the local radar texture, so the menu has to be gone before the
  // test's locals are.
  closeAll();
}

TEST_F(RadarMap, ABrokenPointListStopsTheGame) {
  cw::Screen::DispMemberSMenuAll record;
  ObjSMenuMap* m = map(record);
  ASSERT_NE(m, nullptr);
  // Kinds 11 and 20 both carry a name and share the limit of five labels, so the sixth point is
  // the one that stops the game.
  for (int i = 0; i < 6; ++i) point(i % 2 == 0 ? 11 : 20, 0, 0, cw::Screen::makeId("t_01"));
  m->buildIcons(list_.getChild());
  EXPECT_EQ(m->mLabelCount, 5);
  EXPECT_EQ(panics_.only(), "cave name number is overflow!!\n");
  panics_.messages().clear();
  clearList();
  point(22, 0, 0);
  m->buildIcons(list_.getChild());
  EXPECT_EQ(panics_.only(), "Radar type ERR!! (22)\n");
  panics_.messages().clear();
  // A kind whose template the icon layout lacks: the red tufflet's.
  clearList();
  Q2DPane* red = m->mIconScreenA->findByTag(Q2DTag("tuff_r"));
  ASSERT_NE(red, nullptr);
  Q2DPane* holder = red->getParentPane();
  ASSERT_NE(holder, nullptr);
  // Takes the template out of the live layout, so the lookup by tag fails for kind 3 while kind 4
  // still finds its own.
  holder->removeChild(red);
  const int before = m->mIconCount;
  point(4, 0, 0);
  point(3, 0, 0);
  m->buildIcons(list_.getChild());
  // The name has six characters, so two of the tag's eight bytes are empty and print as question
  // marks.
  EXPECT_EQ(panics_.only(), "tag[??tuff_r] is not exist!!\n");
  EXPECT_EQ(m->mIconCount, before + 1) << "the blue tufflet's icon only";
  panics_.messages().clear();
  // Hung back so that the layout is whole again when the fixture closes the page.
  holder->appendChild(red);
}

TEST_F(RadarMap, TheCaveNamesAreCentredLabelsOf24PixelGlyphsOnTheirIcons) {
  cw::Screen::DispMemberSMenuAll record;
  ObjSMenuMap* m = map(record);
  ASSERT_NE(m, nullptr);
  point(3, 0, 0);  // icon 0, no name
  point(11, 100, 200, cw::Screen::makeId("t_02"));
  point(20, -100, 50, cw::Screen::makeId("f_04"));
  m->buildIcons(list_.getChild());
  ASSERT_EQ(m->mIconCount, 3);
  ASSERT_EQ(m->mLabelCount, 2);
  struct Case {
    int icon;
    const char* tag;
    const char* message;  // the cave's name message, its last character '3'
  };
  // The unnamed point at the front shifts the two counts apart: label 0 belongs to icon 1 and
  // label 1 to icon 2. A label hung on the icon of its own index would fail here.
  const Case cases[] = {{1, "caveTx01", "8399_03"}, {2, "caveTx02", "8410_03"}};
  for (int i = 0; i < 2; ++i) {
    const Case& c = cases[i];
    auto* label = static_cast<Q2DTextBox*>(m->mLabels[i]);
    // Confirms the type the cast took for granted before the text box's own fields are read.
    ASSERT_EQ(label->getTypeId(), Q2DTextBox::kTypeId);
    EXPECT_EQ(label->getTag(), Q2DTag(c.tag)) << i;
    EXPECT_EQ(label->getParentPane(), m->mIcons[c.icon]) << i;
    EXPECT_EQ(label->getUserInfo(), Q2DTag(c.message)) << i;
    const Q2DBox& box = label->getBounds();
    EXPECT_EQ((std::vector<float>{box.x0, box.y0, box.x1, box.y1}), (std::vector<float>{30, 0, 40, 10})) << i;
    EXPECT_FLOAT_EQ(label->getFontWidth(), 24.0f) << i;
    EXPECT_FLOAT_EQ(label->getFontHeight(), 24.0f) << i;
    EXPECT_EQ(label->getBinding(), 0) << "centred both ways: " << i;
    EXPECT_STREQ(label->getText() != nullptr ? label->getText() : "", "") << i;
  }
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(RadarMap, TheActiveCaptainsCursorLiesAboveTheOthers) {
  Game::Navi* second = Game::naviMgr->birth(1);
  ASSERT_NE(second, nullptr);
  second->mFlags |= Game::Creature::kAlive;
  for (int active : {0, 1}) {
    // The active captain is the one that holds the pad, so handing it over and reopening the menu
    // is all that changes between the rounds.
    Game::naviMgr->getAt(0)->mController = active == 0 ? pad_ : nullptr;
    second->mController = active == 1 ? pad_ : nullptr;
    cw::Screen::DispMemberSMenuAll record;
    ObjSMenuMap* m = map(record);
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->mRecord->mRadarAvailable, 1);
    // Both rounds use the same points in the same order, so a change in the drawing order can only
    // come from the active captain.
    point(14, 10, 10);
    point(13, 20, 20);
    m->buildIcons(list_.getChild());
    ASSERT_NE(m->mCursors[0], nullptr);
    ASSERT_NE(m->mCursors[1], nullptr);
    // The later child is drawn above.
    int order[2] = {-1, -1}, n = 0;
    for (Q2DPane* c = m->mMap->getFirstChild(); c != nullptr; c = c->getNextSibling(), ++n) {
      if (c == m->mCursors[0]) order[0] = n;
      if (c == m->mCursors[1]) order[1] = n;
    }
    EXPECT_GT(order[active], order[1 - active]) << active;
    // Without this the next round would add its two points to these, and the list would hold each
    // cursor twice.
    clearList();
    closeAll();
  }
  // The second round left the first captain without the pad, so it is given back before the
  // fixture tears down.
  Game::naviMgr->getAt(0)->mController = pad_;
  EXPECT_EQ(panics_.only(), "");
}

}  // namespace

// The nest container and the ship menu driven by a scripted pad through
// the game 2D manager: a held stick's first move, wait and repeats up to
// a limit and the one refusal; moves undone by B; the refusals' order;
// the arrow's pop; the returns to the ship menu or the field; the ship
// menu's rows and its default group; the records the screen refuses.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "cw/Contena.h"
#include "cw/ScreenCounters.h"
#include "plugProjectCorwentU/TitleScreenFixture.h"

namespace {

using cw::newScreen::ObjContena;
using cw::newScreen::ObjUfoMenu;
// Bits of the pad's button word. The same masks serve for the held and the newly pressed argument
// of step.
constexpr std::uint32_t kUp = 0x08, kDown = 0x04, kA = 0x100, kB = 0x200;

// Fixture for the container tests: open puts the field up first, so that leaving has a scene to go
// back to, then steps idle frames until the record runs. Tests press through step or tap and read
// the outcome from the screen's mRecord, the sound list and the manager's answers.
class Container : public title_test::TitleScreenTest {
 protected:
  void openField() {
    cw::Screen::DispMemberGround hud;
    screens_->openGround(hud);
    settle();
  }
  // One frame with `held` held and `pressed` newly pressed.
  void step(std::uint32_t held, std::uint32_t pressed = 0) {
    // A scene still loading a named archive has its command synced before the update, so that the
    // frame limits in the loops below do not depend on how long a load takes. An empty path means
    // there is no archive to wait for.
    if (Screen::SceneBase* current = mgr()->getCurrentScene()) {
      if (current->getState() == Screen::SceneBase::kLoading && current->mArchivePath[0] != '\0') {
        Resource::gResMgr2D->sync(&current->mCommand, true);
      }
    }
    // The trigger is set by hand and not derived from the held bits: step(kUp) goes on holding
    // without a new press, and step(0, kB) is a press with nothing held. Both are cleared after
    // the update, so a frame run by settle sees no leftover input.
    pad_->mButton.mButton = held;
    pad_->mButton.mTrigger = pressed;
    screens_->update();
    pad_->mButton.mButton = 0;
    pad_->mButton.mTrigger = 0;
    screens_->draw(graphics_);
  }
  // The second, released frame ends the hold, so the next tap counts as a first press and not as
  // part of a held stick.
  void tap(std::uint32_t button) {
    step(button, button);
    step(0);
  }
  ObjContena* container() {
    const std::uint32_t type = screens_->getSceneType();
    // Checks the scene type before the lookup, because object is asked for a screen that exists
    // only in these five scenes. Callers must expect null while another scene is current.
    return type >= 10004 && type <= 10008 ? object<ObjContena>("contena screen") : nullptr;
  }
  // Frames until the container takes input (its record runs).
  ObjContena* running() {
    // The screen can exist before its record is set or running, so all three are tested before
    // each idle frame. After 60 frames the test fails and the caller gets null, which it has to
    // assert on.
    for (int f = 0; f < 60; ++f) {
      ObjContena* c = container();
      if (c != nullptr && c->mRecord != nullptr && c->mRecord->mState == 1) return c;
      step(0);
    }
    ADD_FAILURE() << "no running container";
    return nullptr;
  }
  ObjContena* open(cw::Screen::DispMemberContena& record) {
    openField();
    EXPECT_TRUE(screens_->openContena(record));
    return running();
  }
  // Frames until the scene is `type` and runs.
  bool reach(std::uint32_t type) {
    // Tests before stepping, so a scene that already runs costs no frame. The type is compared
    // first, so the current scene's state is asked for only once the right scene is up.
    for (int f = 0; f < 90; ++f) {
      if (screens_->getSceneType() == type && mgr()->getCurrentScene()->getState() == Screen::SceneBase::kRunning) {
        return true;
      }
      step(0);
    }
    return false;
  }
  void closeAll() {
    settle();
    mgr()->reset();
  }
};

TEST_F(Container, AHeldStickMovesOnceWaitsHalfASecondThenRepeatsToTheLimitAndRefusesOnce) {
  cw::Screen::DispMemberContena record;
  record.mColour = 0;
  // Room for just four moves: 10 + 4 = 14 fills the nest while the party still has 16, so the
  // refusal at the end comes from the nest and not from an empty party.
  record.mNestCount = 10;
  record.mNestCapacity = 14;
  record.mPartyCount = 20;
  ObjContena* c = open(record);
  ASSERT_NE(c, nullptr);
  sound_->mSystemSe.clear();
  std::ostringstream trace;
  std::string last;
  for (int f = 0; f < 50; ++f) {
    // Sounds before this mark belong to earlier frames; only those added by this step go into the
    // line.
    const std::size_t before = sound_->mSystemSe.size();
    step(kUp, f == 0 ? kUp : 0);
    std::ostringstream line;
    line << "nest=" << c->mRecord->mNestCount << " party=" << c->mRecord->mPartyCount << " hold=" << c->mHoldState
         << " message=" << c->mMessageIndex;
    for (std::size_t i = before; i < sound_->mSystemSe.size(); ++i) line << " se=" << sound_->mSystemSe[i];
    // Only changes are written. A frame with a sound also differs from the silent one after it,
    // which is why f1 and f35 appear, while f2 to f29 repeat f1 and are left out.
    if (line.str() != last) trace << "f" << f << " " << line.str() << "\n";
    last = line.str();
  }
  // The press moves one at once, the hold turns to repeating at f30, and f31 to f33 move one a
  // frame. The refusal sounds at f34 only, although the stick is held to f49.
  EXPECT_EQ(trace.str(),
            "f0 nest=11 party=19 hold=1 message=0 se=6150\n"
            "f1 nest=11 party=19 hold=1 message=0\n"
            "f30 nest=11 party=19 hold=2 message=0\n"
            "f31 nest=12 party=18 hold=2 message=0 se=4128\n"
            "f32 nest=13 party=17 hold=2 message=0 se=4128\n"
            "f33 nest=14 party=16 hold=2 message=0 se=4128\n"
            "f34 nest=14 party=16 hold=2 message=1 se=6151\n"
            "f35 nest=14 party=16 hold=2 message=1\n");
  EXPECT_EQ(c->mRecord->mMoved, 4);
  EXPECT_EQ(c->mRecord->mMovedMagnitude, 4);
  // Each move into the nest also leaves these totals: 50 - 4 = 46 and 60 - 4 = 56, from the
  // defaults that the undo test below gets back.
  EXPECT_EQ(c->mRecord->mPartyTotal, 46);
  EXPECT_EQ(c->mRecord->mFieldCount, 56);
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(Container, MovesThatCancelOutLeaveNothingMovedAndBUndoesEveryMove) {
  cw::Screen::DispMemberContena record;
  record.mColour = 1;
  record.mNestCount = 30;
  record.mPartyCount = 5;
  ObjContena* c = open(record);
  ASSERT_NE(c, nullptr);
  for (int i = 0; i < 3; ++i) tap(kUp);
  for (int i = 0; i < 3; ++i) tap(kDown);
  EXPECT_EQ(c->mRecord->mMoved, 0);
  EXPECT_EQ(c->mRecord->mMovedMagnitude, 0);
  // Two moves out of the nest make the signed count -2 and its magnitude 2, and the party grows
  // from 5 to 7.
  for (int i = 0; i < 2; ++i) tap(kDown);
  EXPECT_EQ(c->mRecord->mMoved, -2);
  EXPECT_EQ(c->mRecord->mMovedMagnitude, 2);
  EXPECT_EQ(c->mRecord->mPartyCount, 7);
  sound_->mSystemSe.clear();
  step(0, kB);
  const cw::Screen::DispMemberContena& r = *c->mRecord;
  EXPECT_EQ(r.mNestCount, 30);
  EXPECT_EQ(r.mPartyCount, 5);
  EXPECT_EQ(r.mPartyTotal, 50);
  EXPECT_EQ(r.mFieldCount, 60);
  EXPECT_EQ(r.mMoved, 0);
  EXPECT_EQ(count(6148), 1) << "from a nest the window closes";
  int answer = 0;
  // The answer stays 0 until the screen has finished, so the loop stops at the first result and
  // gives up after 30 frames.
  for (int f = 0; f < 30 && answer == 0; ++f) {
    step(0);
    answer = screens_->checkContena();
  }
  EXPECT_EQ(answer, 1) << "cancelled";
  EXPECT_EQ(r.mState, 3);
  EXPECT_TRUE(reach(10000)) << "back to the field";
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(Container, AnEmptyVisitConfirmsWithNothingMoved) {
  cw::Screen::DispMemberContena record;
  record.mColour = 2;
  ObjContena* c = open(record);
  ASSERT_NE(c, nullptr);
  step(0, kA);
  int answer = 0;
  for (int f = 0; f < 30 && answer == 0; ++f) {
    step(0);
    answer = screens_->checkContena();
  }
  // Confirming gives answer 2 and state 4 even with nothing moved, where B gives 1 and 3.
  EXPECT_EQ(answer, 2);
  EXPECT_EQ(c->mRecord->mState, 4);
  EXPECT_EQ(screens_->getContenaMoved(), 0);
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(Container, EveryRefusalShowsItsMessageInTheOrderTheLimitsAreTested) {
  struct Case {
    const char* what;
    std::int32_t nest, capacity, party, partyLimit, field, fieldLimit;
    std::uint32_t button;
    int message;
  };
  // Several rows meet two limits at once, so the message shows which is tested first. With zero
  // limits both the party (0 of 0) and the field (0 of 0) are full, and message 2 proves the party
  // comes first. A nest of -1 read as unsigned is 4294967295, which is over 1000 and so full.
  const Case cases[] = {
      {"nest full", 1000, 1000, 5, 20, 60, 200, kUp, 1},
      {"negative nest as unsigned", -1, 1000, 5, 20, 60, 200, kUp, 1},
      {"empty party", 10, 1000, 0, 20, 60, 200, kUp, 4},
      {"party at its limit before the empty nest", 0, 1000, 20, 20, 60, 200, kDown, 2},
      {"empty nest", 0, 1000, 5, 20, 60, 200, kDown, 3},
      {"field at its limit", 10, 1000, 5, 20, 200, 200, kDown, 5},
      {"zero limits", 10, 0, 0, 0, 0, 0, kDown, 2},
  };
  for (const Case& k : cases) {
    cw::Screen::DispMemberContena record;
    record.mColour = 0;
    record.mNestCount = k.nest, record.mNestCapacity = k.capacity, record.mPartyCount = k.party;
    record.mPartyLimit = k.partyLimit, record.mFieldCount = k.field, record.mFieldLimit = k.fieldLimit;
    ObjContena* c = open(record);
    ASSERT_NE(c, nullptr) << k.what;
    sound_->mSystemSe.clear();
    tap(k.button);
    EXPECT_EQ(c->mMessageIndex, k.message) << k.what;
    EXPECT_EQ(c->mRecord->mMoved, 0) << k.what;
    EXPECT_EQ(count(6151), 1) << k.what;
    tap(k.button);
    EXPECT_EQ(count(6151), 2) << "a new press on the same limit: decide again, " << k.what;
    // Takes the screen down while this pass's record still exists, and lets the next case open
    // from the field again.
    closeAll();
  }
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(Container, TheUpArrowPopsAtMostOnceEveryPopCooldown) {
  cw::Screen::DispMemberContena record;
  record.mColour = 0;
  // A party of 100 cannot run out in 60 frames, so no refusal cuts the repeats short.
  record.mPartyCount = 100;
  record.mPartyLimit = 100;
  ObjContena* c = open(record);
  ASSERT_NE(c, nullptr);
  int pops = 0, moves = 0;
  float previous = c->mPopCooldown[0];
  for (int f = 0; f < 60; ++f) {
    const int before = c->mRecord->mMoved;
    step(kUp, f == 0 ? kUp : 0);
    moves += c->mRecord->mMoved - before;
    // The cooldown falls between pops, so a rise from one frame to the next means that it was set
    // again, which is one pop.
    if (c->mPopCooldown[0] > previous) ++pops;
    previous = c->mPopCooldown[0];
  }
  EXPECT_EQ(moves, 30) << "the first press and 29 repeats";
  // 0.0668 s is a little over four frames: a pop every fifth move.
  EXPECT_EQ(pops, 7);
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(Container, RecordsTheScreenCannotUseStopTheGame) {
  // A record without a valid colour, a group choosing neither container,
  // a record of another kind.
  cw::Screen::DispMemberContena noColour;
  Screen::SetSceneArg plain(10004, &noColour, true);
  ASSERT_TRUE(mgr()->setScene(&plain));
  settle();
  EXPECT_EQ(panics_.only(), "ERR! unknwon contena type!\n");
  // The capture keeps its messages, so each case clears them; otherwise only() would see the
  // previous case's report as well.
  panics_.messages().clear();
  mgr()->reset();
  cw::Screen::DispMemberUfoGroup group;
  group.mMenu.mChoice = 3;
  Screen::SetSceneArg ship(10007, &group, true);
  ASSERT_TRUE(mgr()->setScene(&ship));
  settle();
  EXPECT_EQ(panics_.only(), "UFOMENU --> CONTENA ERR!\n");
  panics_.messages().clear();
  mgr()->reset();
  cw::Screen::DispMemberSMenuAll other;
  // The foreign record carries a container record below it, which lets setScene accept it; the
  // screen itself still refuses the outer record.
  ASSERT_TRUE(other.addSubMember(&noColour));
  Screen::SetSceneArg wrong(10004, &other, true);
  ASSERT_TRUE(mgr()->setScene(&wrong));
  settle();
  EXPECT_EQ(panics_.only(), "ERR! in ObjContena Create失敗！\n");
  panics_.messages().clear();
  mgr()->reset();
}

TEST_F(Container, WithoutARecordTheScreenBuildsARedContainerOfItsOwn) {
  Screen::SetSceneArg none(10004, nullptr, true);
  ASSERT_TRUE(mgr()->setScene(&none));
  ASSERT_TRUE(mgr()->startScene(nullptr));
  settle();
  ObjContena* c = container();
  ASSERT_NE(c, nullptr);
  // The pointer leads to the screen's own member, so the code that reads the record needs no
  // separate path for a missing one.
  EXPECT_EQ(c->mRecord, &c->mOwnRecord);
  EXPECT_EQ(c->mRecord->mColour, ObjContena::kDummyColour);
  EXPECT_EQ(c->mRecord->mNestCount, 100);
  EXPECT_NE(c->mPageScreen->findByTag(Q2DTag("Pback")), nullptr);
  for (int f = 0; f < 40; ++f) step(0);
  EXPECT_EQ(c->mRecord->mState, 1) << "it runs";
  EXPECT_EQ(panics_.only(), "");
  mgr()->reset();
}

class ShipMenu : public Container {
 protected:
  ObjUfoMenu* menu() { return screens_->getSceneType() == 10009 ? object<ObjUfoMenu>("ufo menu screen") : nullptr; }
  ObjUfoMenu* openShip(cw::Screen::DispMemberUfoGroup& group) {
    openField();
    EXPECT_TRUE(screens_->openUfoMenu(group));
    if (!reach(10009)) return nullptr;
    // A running scene is not enough: the menu object has to reach its main state before the tests
    // press anything.
    for (int f = 0; f < 30 && menu()->getState() != Screen::ObjBase::kMain; ++f) step(0);
    return menu();
  }
};

TEST_F(ShipMenu, TheRowsMoveOnlyWhereTheyCanAndAChoosesTheContainerOfTheRow) {
  // Row 0: the white container (colour 4) at 10007; row 1: the purple one
  // (colour 3) at 10008.
  for (int row : {0, 1}) {
    cw::Screen::DispMemberUfoGroup group;
    group.mAvailable0 = group.mAvailable1 = 1;
    // Different counts, 40 and 70, show later that the opened container got the record of the
    // chosen row and not the other one.
    group.mContainer0.mNestCount = 40;
    group.mContainer1.mNestCount = 70;
    ObjUfoMenu* m = openShip(group);
    ASSERT_NE(m, nullptr);
    sound_->mSystemSe.clear();
    tap(kUp);
    EXPECT_EQ(count(6146), 0) << "up on row 0";
    // The first press moves to row 1 with one sound; the second finds no row below and stays
    // silent, so the count is 1.
    tap(kDown);
    tap(kDown);
    EXPECT_EQ(m->mRow, 1);
    EXPECT_EQ(count(6146), 1) << "down on row 1";
    EXPECT_EQ(m->mIcons[3]->getAlpha(), 255) << "the purple container looks selected";
    // Both passes stand on row 1 here, so the pass for row 0 has to go back up before A.
    if (row == 0) tap(kUp);
    step(0, kA);
    const std::uint32_t type = row == 0 ? 10007 : 10008;
    ASSERT_TRUE(reach(type)) << row;
    ObjContena* c = running();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->mRecord->mColour, row == 0 ? 4 : 3);
    EXPECT_EQ(c->mRecord->mNestCount, row == 0 ? 40 : 70);
    EXPECT_NE(c->mPageScreen->findByTag(Q2DTag("Pback")), nullptr);
    // B returns to the ship menu with the page-change cue.
    sound_->mSystemSe.clear();
    step(0, kB);
    EXPECT_EQ(count(6145), 1);
    EXPECT_EQ(count(6148), 0);
    EXPECT_TRUE(reach(10009)) << "back to the ship menu";
    EXPECT_EQ(screens_->checkUfoMenu(), 0) << "the ship menu comes back: no result yet";
    ASSERT_NE(menu(), nullptr);
    EXPECT_EQ(menu()->mRow, 0) << "a new menu starts on row 0";
    closeAll();
  }
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(ShipMenu, BTwiceAsksForTheReturnOnce) {
  cw::Screen::DispMemberUfoGroup group;
  group.mAvailable0 = group.mAvailable1 = 1;
  ObjUfoMenu* m = openShip(group);
  ASSERT_NE(m, nullptr);
  sound_->mSystemSe.clear();
  const int pending = mgr()->getActiveCount();
  step(0, kB);
  // Pressed on the very next frame, while the first request is still being carried out; mReturned
  // is what shows that the return was already asked for.
  step(0, kB);
  EXPECT_TRUE(m->mReturned);
  EXPECT_EQ(count(6148), 1);
  // A second request would queue its own commands and push the difference above three.
  EXPECT_LE(mgr()->getActiveCount() - pending, 3) << "one end, one set, one start";
  int answer = 0;
  for (int f = 0; f < 40 && answer == 0; ++f) {
    step(0);
    answer = screens_->checkUfoMenu();
  }
  EXPECT_EQ(answer, 1) << "left with B";
  EXPECT_TRUE(reach(10000));
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(ShipMenu, WithoutAGroupTheMenuShowsItsDefaultsAndIgnoresTheStick) {
  openField();
  Screen::SetSceneArg none(10009, nullptr);
  ASSERT_TRUE(mgr()->setScene(&none));
  ASSERT_TRUE(mgr()->startScene(nullptr));
  ASSERT_TRUE(reach(10009));
  for (int f = 0; f < 30 && menu()->getState() != Screen::ObjBase::kMain; ++f) step(0);
  ObjUfoMenu* m = menu();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->mGroupRecord, &m->mDefaultGroup);
  EXPECT_EQ(m->mGroupRecord->mContainer0.mNestCount, 100);
  EXPECT_EQ(m->mGroupRecord->mContainer1.mNestCount, 100);
  EXPECT_EQ(m->mRow, 0);
  sound_->mSystemSe.clear();
  // With both rows available this same tap would move to row 1 and sound 6146; here neither
  // happens.
  tap(kDown);
  EXPECT_EQ(m->mRow, 0);
  EXPECT_EQ(count(6146), 0);
  EXPECT_EQ(panics_.only(), "");
  closeAll();
}

}  // namespace

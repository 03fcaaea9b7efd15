// The cave prompts driven by a scripted pad, as golden traces of their
// states, answers and scenes: the entry prompt's error panel, the exit
// prompt with all or some tufflets left behind, a plain yes; the moves
// that change nothing; the cave name and icons of the entry prompt.
#include <gtest/gtest.h>

#include <sstream>
#include <utility>
#include <vector>

#include "cw/AnaDemo.h"
#include "plugProjectCorwentU/TitleScreenFixture.h"

namespace {

using cw::newScreen::ObjAnaDemo;
constexpr std::uint32_t kUp = 0x08, kDown = 0x04, kA = 0x100, kB = 0x200, kY = 0x800;

// Turns a whole run of a prompt into text, so that one comparison covers the states, their timing,
// the choice and the answer. In these traces an answer of 0 means undecided, 1 yes, 2 no, and -1
// comes once the scene has gone back to the one below.
class CavePrompt : public title_test::TitleScreenTest {
 protected:
  // Opens the prompt over its HUD; `script` presses buttons on frames
  // counted from the open. A line for every change of the prompt's state,
  // its choice, the manager's answer or the scene.
  std::string run(std::uint32_t type, cw::Screen::AnaDemoRecord& record,
                  const std::vector<std::pair<int, std::uint32_t>>& script, int frames = 150) {
    // The entry prompt belongs over the ground scene and the two others over the cave scene, which
    // is why a no ends in scene 10000 for the first and 10001 for the rest.
    if (type == 10015) {
      cw::Screen::DispMemberGround ground;
      screens_->openGround(ground);
    } else {
      cw::Screen::DispMemberCave cave;
      screens_->openCave(cave, 0);
    }
    // The scene below has to settle before the prompt is opened over it. The prompt settles too,
    // further down, before frame 0 is counted.
    settle();
    bool opened = false;
    switch (type) {
      case 10015: opened = screens_->openCaveEntry(static_cast<cw::Screen::DispMemberAnaDemo&>(record)); break;
      case 10016: opened = screens_->openKanketuMenu(static_cast<cw::Screen::DispMemberKanketuMenu&>(record)); break;
      default: opened = screens_->openCaveMoreMenu(static_cast<cw::Screen::DispMemberCaveMore&>(record)); break;
    }
    // A fatal ASSERT needs a function that returns void, and this one returns the trace. After a
    // failed open it therefore goes on, and the trace differs as well.
    EXPECT_TRUE(opened);
    settle();
    std::ostringstream trace;
    std::string last;
    for (int f = 0; f < frames; ++f) {
      std::uint32_t buttons = 0;
      // Buttons listed for the same frame are combined, and a frame without an entry gets none.
      // Each press lasts a single frame.
      for (const auto& [at, pressed] : script) buttons |= at == f ? pressed : 0;
      frame(buttons);
      // The object is looked up only while its own scene is current. After that the line holds
      // just the scene and the answer, as in "scene=10000 answer=-1".
      ObjAnaDemo* prompt = type == screens_->getSceneType() ? object<ObjAnaDemo>("ana demo screen") : nullptr;
      std::ostringstream line;
      line << "scene=" << screens_->getSceneType();
      if (prompt != nullptr) {
        line << " state=" << prompt->mPromptState << " choice=" << prompt->mChoice
             << " cursor=" << prompt->mCursor.mCursorState;
      }
      const int answer = type == 10015 ? screens_->checkCaveEntry()
                         : type == 10016 ? screens_->checkKanketuMenu()
                                         : screens_->checkCaveMoreMenu();
      line << " answer=" << answer;
      // Writes a line only when something changed, so a press that does nothing leaves no mark.
      // The frame number is kept out of the comparison, or every line would count as new.
      if (line.str() != last) trace << "f" << f << " " << line.str() << "\n";
      last = line.str();
    }
    return trace.str();
  }
};

TEST_F(CavePrompt, AnEntryWithoutTuffletsShowsTheErrorPanelAndAnyButtonAnswersNo) {
  cw::Screen::DispMemberAnaDemo record;
  record.mTuffletsWith = 0;
  // The A at 90 accepts yes, but without tufflets it leads to state 5, the error panel. The Y at
  // 160 closes it, and the answer is 2, no, although the choice still reads 0. It needs 220 frames
  // because the scene ends only at 181.
  const std::string trace = run(10015, record, {{90, kA}, {160, kY}}, 220);
  EXPECT_EQ(trace,
            "f0 scene=10015 state=1 choice=0 cursor=0 answer=0\n"
            "f16 scene=10015 state=2 choice=0 cursor=0 answer=0\n"
            "f77 scene=10015 state=3 choice=0 cursor=2 answer=0\n"
            "f90 scene=10015 state=5 choice=0 cursor=3 answer=0\n"
            "f160 scene=10015 state=4 choice=0 cursor=3 answer=0\n"
            "f178 scene=10015 state=0 choice=0 cursor=3 answer=2\n"
            "f181 scene=10000 answer=-1\n");
  EXPECT_EQ(count(6151), 1) << "decide with the error panel";
  EXPECT_EQ(count(6148), 1) << "window close with the acknowledgement";
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(CavePrompt, WithEveryTuffletLeftBehindTheExitPromptOnlyAcknowledgesAndAnswersNo) {
  cw::Screen::DispMemberKanketuMenu record;
  // Both flags are set, and all left behind takes precedence: the prompt goes to state 6 instead
  // of the choice in state 3. A single A then closes it with the answer no, and no cursor takes
  // part.
  record.mAllLeftBehind = 1;
  record.mSomeLeftBehind = 1;
  const std::string trace = run(10016, record, {{90, kA}}, 130);
  EXPECT_EQ(trace,
            "f0 scene=10016 state=1 choice=0 cursor=0 answer=0\n"
            "f16 scene=10016 state=2 choice=0 cursor=0 answer=0\n"
            "f77 scene=10016 state=6 choice=0 cursor=2 answer=0\n"
            "f90 scene=10016 state=4 choice=0 cursor=2 answer=0\n"
            "f108 scene=10016 state=0 choice=0 cursor=2 answer=2\n"
            "f111 scene=10001 answer=-1\n");
  EXPECT_EQ(count(6151), 1) << "decide after 0.3 s";
  EXPECT_EQ(count(6146), 0);
  EXPECT_EQ(record.mOpen, 1) << "the caller's record is a copy";
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(CavePrompt, WithSomeLeftBehindTheCursorStartsOnNoAndMovesOnlyWhereItCan) {
  cw::Screen::DispMemberCaveMore record;
  record.mSomeLeftBehind = 1;
  // Choice 1 is no and 0 is yes. Down at 80 finds no lower entry, up at 85 moves to yes, and up at
  // 90 has nowhere to go, so only 85 appears in the trace. B at 95 answers no even though the
  // cursor stands on yes.
  const std::string trace = run(10017, record, {{80, kDown}, {85, kUp}, {90, kUp}, {95, kB}}, 130);
  EXPECT_EQ(trace,
            "f0 scene=10017 state=1 choice=1 cursor=0 answer=0\n"
            "f16 scene=10017 state=2 choice=1 cursor=0 answer=0\n"
            "f77 scene=10017 state=3 choice=1 cursor=2 answer=0\n"
            "f85 scene=10017 state=3 choice=0 cursor=2 answer=0\n"
            "f95 scene=10017 state=4 choice=0 cursor=3 answer=0\n"
            "f113 scene=10017 state=0 choice=0 cursor=3 answer=2\n"
            "f116 scene=10001 answer=-1\n");
  EXPECT_EQ(count(6291), 1) << "the warning sound";
  EXPECT_EQ(count(6146), 1) << "one move: down on no was nothing, the second up too";
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(CavePrompt, AYesOnTheEntryPromptEndsTheSceneWithTheAnswerYes) {
  cw::Screen::DispMemberAnaDemo record;
  // Closing takes 18 frames, from 90 to 108, as it does for a no. After a no the scene changes
  // three frames later; here the trace stops at 108, so the scene is still 10015 when the run ends
  // at frame 129.
  const std::string trace = run(10015, record, {{80, kUp}, {90, kA}}, 130);
  EXPECT_EQ(trace,
            "f0 scene=10015 state=1 choice=0 cursor=0 answer=0\n"
            "f16 scene=10015 state=2 choice=0 cursor=0 answer=0\n"
            "f77 scene=10015 state=3 choice=0 cursor=2 answer=0\n"
            "f90 scene=10015 state=4 choice=0 cursor=3 answer=0\n"
            "f108 scene=10015 state=0 choice=0 cursor=3 answer=1\n");
  EXPECT_EQ(count(6146), 0) << "up on yes";
  EXPECT_EQ(count(6144), 1);
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(CavePrompt, TheEntryPromptNamesTheCaveAndDimsTheIconsItLacks) {
  struct Case {
    // Four characters and the terminator; fourCC() turns them into the id that the record carries.
    char cave[5];
    const char* name;
    std::uint8_t alpha[4];  // Picon00 ... Picon03
  };
  // An alpha of 255 is a lit icon and 32 a dimmed one. The last id expects all four dimmed and
  // still has a name to show.
  const Case cases[] = {{"t_02", "8399_00", {255, 32, 255, 255}}, {"f_04", "8410_00", {32, 255, 255, 255}},
                        {"zz_9", "8395_00", {32, 32, 32, 32}}};
  for (const Case& c : cases) {
    // Starts each cave from an empty manager, so the lookup below cannot find the prompt of the
    // case before.
    ASSERT_TRUE(mgr()->reset());
    cw::Screen::DispMemberGround ground;
    screens_->openGround(ground);
    settle();
    cw::Screen::DispMemberAnaDemo record;
    record.mCaveId = cw::Screen::fourCC(c.cave);
    ASSERT_TRUE(screens_->openCaveEntry(record));
    settle();
    ObjAnaDemo* prompt = object<ObjAnaDemo>("ana demo screen");
    ASSERT_NE(prompt, nullptr);
    // Compares the message tag stored in the pane, not the text drawn from it.
    EXPECT_EQ(prompt->mScreen->findByTag(Q2DTag("ana_name"))->getUserInfo(), Q2DTag(c.name)) << c.cave;
    for (int i = 0; i < 4; ++i) {
      // Adding i to the tag steps its last digit, from Picon00 to Picon03.
      EXPECT_EQ(prompt->mScreen->findByTag(Q2DTag("Picon00") + i)->getAlpha(), c.alpha[i]) << c.cave << i;
    }
  }
  EXPECT_EQ(panics_.only(), "");
}

}  // namespace

// The final message as the game opens and polls it, driven by a scripted
// pad: A answers the choice under the cursor, B answers no wherever it is,
// up on yes and down on no change nothing and play nothing, and the
// finish state is -2 while the window runs and 0 without its record.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "cw/FinalMsg.h"
#include "plugProjectCorwentU/TitleScreenFixture.h"

namespace {

constexpr std::uint32_t kUp = 0x08, kDown = 0x04, kA = 0x100, kB = 0x200;

class FinalMessage : public title_test::TitleScreenTest {
 protected:
  // The answer the scene ends with after the script (frames from the
  // open); -2 while it still runs.
  int answer(const std::vector<std::pair<int, std::uint32_t>>& script) {
    cw::Screen::DispMemberFinalMessage record;
    EXPECT_TRUE(screens_->openFinalMsg(record));
    settle();
    EXPECT_EQ(screens_->getFinalMsgState(), -2);
    for (int f = 0; f < 120 && !mgr()->isSceneFinished(); ++f) {
      std::uint32_t buttons = 0;
      for (const auto& [at, pressed] : script) buttons |= at == f ? pressed : 0;
      frame(buttons);
    }
    const int state = screens_->getFinalMsgState();
    settle();
    EXPECT_TRUE(mgr()->reset());
    return state;
  }
};

TEST_F(FinalMessage, AAnswersTheChoiceAndBAnswersNoWhereverTheCursorIs) {
  struct Case {
    std::vector<std::pair<int, std::uint32_t>> script;
    int answer;
    int moves;
  };
  const Case cases[] = {
      {{{30, kA}}, 1, 0},
      {{{30, kDown}, {35, kA}}, 2, 1},
      {{{30, kB}}, 2, 0},
      {{{30, kDown}, {35, kB}}, 2, 1},
      {{{30, kUp}, {33, kDown}, {36, kDown}, {40, kUp}, {45, kA}}, 1, 2},
  };
  for (const Case& c : cases) {
    const int before = count(6146);
    EXPECT_EQ(answer(c.script), c.answer);
    EXPECT_EQ(count(6146) - before, c.moves) << "up on yes and down on no play nothing";
  }
  EXPECT_EQ(count(6161), 5) << "opened";
  EXPECT_EQ(count(6148), 2) << "B";
  EXPECT_EQ(count(6144), 3) << "A";
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(FinalMessage, WithoutItsRecordTheFinishStateStaysZero) {
  Screen::SetSceneArg arg(10022, nullptr);
  ASSERT_TRUE(mgr()->setScene(&arg));
  mgr()->startScene(nullptr);
  settle();
  for (int f = 0; f < 120 && !mgr()->isSceneFinished(); ++f) frame(f == 30 ? kA : 0);
  EXPECT_TRUE(mgr()->isSceneFinished());
  EXPECT_EQ(screens_->getFinalMsgState(), 0);
  EXPECT_EQ(panics_.only(), "");
}

}  // namespace

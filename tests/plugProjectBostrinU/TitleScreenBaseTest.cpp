// The title screens' base: archive once, refused opens and closes, the
// default pass through the four states, finishing while opening.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bos/bosScreenBase.h"

namespace {

using bos::Screen::TScreenBase;

// Records every hook; the update hooks answer what the test says.
struct RecordingScreen : TScreenBase {
  void onSetArchive(QKRArchive*) override { calls.push_back("build"); }
  void onOpen(bos::Screen::ArgOpen*) override { calls.push_back("onOpen"); }
  void onClose(bos::Screen::ArgClose*) override { calls.push_back("onClose"); }
  void onFinish() override { calls.push_back("onFinish"); }
  void onOpened() override { calls.push_back("onOpened"); }
  // Each answer decides whether an update may leave its state: true moves the screen on, false
  // holds it there. The flags all start as true, so a test only turns off the states in which it
  // wants to wait.
  bool updateOpening() override { return openingDone; }
  bool updateOpen() override { return wantsClose; }
  bool updateClosing() override { return closingDone; }
  void onDraw() override { calls.push_back("draw"); }

  bool openingDone = true, wantsClose = true, closingDone = true;
  std::vector<std::string> calls;
};

// A screen with every update hook left as the base has it.
struct DefaultScreen : TScreenBase {
  void onOpened() override { ++opened; }
  void onDraw() override { ++draws; }
  int opened = 0, draws = 0;
};

TEST(TitleScreenBase, TheFirstArchiveBuildsTheScreenOnce) {
  RecordingScreen screen;
  // Made-up addresses serve as two distinct values to compare. The recording hook ignores its
  // argument, so neither may be dereferenced on this path.
  auto* first = reinterpret_cast<QKRArchive*>(0x1000);
  screen.setArchive(first);
  screen.setArchive(reinterpret_cast<QKRArchive*>(0x2000));
  EXPECT_EQ(screen.mArchive, first);
  EXPECT_EQ(screen.calls, std::vector<std::string>{"build"});
}

// Writes mState directly to reach a state without running the hooks that lead there. From kOpen,
// for example, open() returns false, records nothing and leaves kOpen, while close() returns true,
// records onClose once and moves to kClosing.
TEST(TitleScreenBase, OpenAndCloseAreRefusedOutsideTheirStateWithNoHook) {
  const struct {
    int state;
    bool opens, closes;
  } cases[] = {
      {TScreenBase::kClosed, true, false},
      {TScreenBase::kOpening, false, false},
      {TScreenBase::kOpen, false, true},
      {TScreenBase::kClosing, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.state);
    RecordingScreen a;
    a.mState = c.state;
    EXPECT_EQ(a.open(nullptr), c.opens);
    EXPECT_EQ(a.calls, c.opens ? std::vector<std::string>{"onOpen"} : std::vector<std::string>{});
    EXPECT_EQ(a.mState, c.opens ? TScreenBase::kOpening : c.state);
    // A second screen is needed because an accepted open on the first has already changed its
    // state and its call list.
    RecordingScreen b;
    b.mState = c.state;
    EXPECT_EQ(b.close(nullptr), c.closes);
    EXPECT_EQ(b.calls, c.closes ? std::vector<std::string>{"onClose"} : std::vector<std::string>{});
    EXPECT_EQ(b.mState, c.closes ? TScreenBase::kClosing : c.state);
  }
}

TEST(TitleScreenBase, DefaultHooksPassToClosedInThreeUpdatesAndThenDrawNothing) {
  DefaultScreen screen;
  screen.update();  // closed: nothing
  screen.draw();
  EXPECT_EQ(screen.draws, 0);
  ASSERT_TRUE(screen.open(nullptr));
  std::vector<int> states;
  // Drawing comes before updating, so the three draws fall in opening, open and closing, one in
  // each. The update then moves on a single state, and the fourth draw after the loop meets a
  // closed screen and adds nothing.
  for (int i = 0; i < 3; ++i) {
    screen.draw();
    screen.update();
    states.push_back(screen.mState);
  }
  EXPECT_EQ(states, (std::vector<int>{TScreenBase::kOpen, TScreenBase::kClosing, TScreenBase::kClosed}));
  EXPECT_EQ(screen.opened, 1);
  EXPECT_EQ(screen.draws, 3);
  screen.draw();
  EXPECT_EQ(screen.draws, 3);
  EXPECT_TRUE(screen.isClosed());
}

TEST(TitleScreenBase, HooksRunInTheirOrderAndFinishWhileOpeningSkipsOnOpened) {
  RecordingScreen screen;
  screen.openingDone = false;
  screen.wantsClose = false;
  ASSERT_TRUE(screen.open(nullptr));
  // With openingDone false this update has to leave the screen in opening. finish() then goes
  // straight to closed, and the call list shows that neither onOpened nor onClose runs on that
  // way.
  screen.update();
  EXPECT_TRUE(screen.isOpening());
  screen.finish();
  EXPECT_TRUE(screen.isClosed());
  EXPECT_EQ(screen.calls, (std::vector<std::string>{"onOpen", "onFinish"}));

  // The same screen is opened again after finish(), which shows that a finished screen is
  // reusable. The list is cleared so that it holds the second pass alone.
  screen.calls.clear();
  screen.openingDone = true;
  ASSERT_TRUE(screen.open(nullptr));
  screen.update();
  screen.update();  // stays open
  EXPECT_TRUE(screen.isOpen());
  // The test never calls close() here: the open hook's true answer makes update() start the
  // closing itself, and onClose still runs.
  screen.wantsClose = true;
  screen.closingDone = false;
  screen.update();
  EXPECT_TRUE(screen.isClosing());
  screen.closingDone = true;
  screen.update();
  EXPECT_EQ(screen.calls, (std::vector<std::string>{"onOpen", "onOpened", "onClose", "onFinish"}));
}

TEST(TitleScreenBase, ArgumentsNameTheirKind) {
  EXPECT_STREQ(bos::Screen::ArgOpen().getName(), "ArgOpen");
  EXPECT_STREQ(bos::Screen::ArgClose().getName(), "ArgClose");
  RecordingScreen screen;
  EXPECT_STREQ(static_cast<TScreenBase&>(screen).getName(), "NoNameScreen");
}

}  // namespace

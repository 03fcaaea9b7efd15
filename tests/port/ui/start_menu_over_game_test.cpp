// The start menu in front of a game that boots behind it, on a headless
// context, a fake clock and a fake graphics runtime: while the menu's
// backdrop covers the window the game's frames reach the screen only when
// the menu's picture changes or a window event asks for it; a menu that
// lets the game through, or a launch, shows every frame.
#include <SDL3/SDL_events.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "launcher/launcher_testing.h"
#include "port/runtime/pacing_fakes.h"
#include "port/ui/start_menu_fixture.h"
#include "qstl/os/retrace.h"
#include "qstl/os/sync.h"
#include "qstl/runtime/frame.h"
#include "qstl/runtime/pacing.h"

namespace qstl::ui::test {
namespace {

using qstl::testing_support::FakeClock;
using qstl::testing_support::FakeRuntime;

class StartMenuOverGame : public StartMenu {
 protected:
  void SetUp() override {
    StartMenu::SetUp();
    settle();
    qstl::settings().video.vsync.set(false);
    qstl::settings().video.frameRate.set("display");
    qstl::frame::reset_pacing_state();
    clock_.now = qstl::os::retrace_time(qstl::os::get_retrace_count());
    qstl::frame::set_host_clock(&clock_);
    // The render back end takes the frame's draw list as it presents.
    runtime_.on_end_frame = [this](bool present) {
      if (present) draw_list_for_frame(*context_);
    };
    qstl::frame::set_frame_runtime(&runtime_);
    qstl::launcher::testing::set_ui_up(true);
    qstl::launcher::testing::set_start_menu(menu_);
  }
  void TearDown() override {
    qstl::launcher::testing::set_start_menu(nullptr);
    qstl::launcher::testing::set_ui_up(false);
    qstl::frame::set_frame_runtime(nullptr);
    qstl::frame::set_host_clock(nullptr);
    qstl::frame::reset_pacing_state();
    StartMenu::TearDown();
  }
  // `n` game frames, one a retrace, with the menu's tick after each; which
  // of them reached the screen.
  std::vector<bool> game_frames(int n) {
    const std::int64_t period = qstl::period_ns(60.0);
    std::vector<bool> shown;
    for (int i = 0; i < n; ++i) {
      clock_.now += period;
      now_ += static_cast<uint64_t>(period);
      const size_t before = runtime_.ended.size();
      qstl::frame::set_frame_open(true);
      qstl::frame::set_pacing_active(true);
      qstl::frame::end_of_frame();
      shown.push_back(runtime_.ended.size() > before && runtime_.ended.back());
    }
    return shown;
  }
  static int count(const std::vector<bool>& shown) {
    int n = 0;
    for (const bool s : shown) n += s ? 1 : 0;
    return n;
  }

  FakeClock clock_;
  FakeRuntime runtime_;
};

TEST_F(StartMenuOverGame, ACoveringMenuShowsTheGamesFramesOnlyWhenItsPictureChanges) {
  ASSERT_TRUE(menu_->hides_game());
  const std::vector<bool> first = game_frames(10);
  EXPECT_TRUE(first.front()) << "the window's first picture";
  EXPECT_EQ(count(first), 1) << "a still menu over the game";
  // The frames the menu hides are not drawn either.
  EXPECT_EQ(runtime_.unseen, 9);

  // The focus moves: the new picture is shown, then the frames stop again.
  key(SDLK_DOWN);
  const std::vector<bool> moved = game_frames(60);
  EXPECT_TRUE(moved.front()) << "the change is shown at once";
  EXPECT_EQ(count(std::vector<bool>(moved.end() - 10, moved.end())), 0) << "still again";
  EXPECT_EQ(runtime_.unseen, 9 + 60 - count(moved));

  // A window event (the window uncovered) shows the picture once more.
  SDL_Event exposed{};
  exposed.type = SDL_EVENT_WINDOW_EXPOSED;
  runtime_.next_event.kind = kVesperEventSdlEvent;
  std::memcpy(runtime_.next_event.payload, &exposed, sizeof exposed);
  EXPECT_EQ(count(game_frames(5)), 1);
}

// A still picture is built and compared again at most every 250 ms, as the
// start menu alone waits for events: a change no input made (a document's
// own update) shows within that time, once; input is looked at at once.
TEST_F(StartMenuOverGame, AStillMenuIsComparedAtMostEveryQuarterSecond) {
  ASSERT_TRUE(menu_->hides_game());
  EXPECT_EQ(count(game_frames(10)), 1);  // compared at the first two frames
  Rml::Element* backdrop = menu_->document()->QuerySelector("prelaunch-background");
  ASSERT_NE(backdrop, nullptr);
  ASSERT_TRUE(backdrop->SetProperty("background-color", "rgb(20, 60, 20)"));
  frame();
  ASSERT_TRUE(menu_->hides_game());
  // 250 ms after the second frame's comparison: the seventh frame from here.
  const std::vector<bool> later = game_frames(16);
  EXPECT_EQ(count(later), 1);
  EXPECT_EQ(std::find(later.begin(), later.end(), true) - later.begin(), 6);
  backdrop->RemoveProperty("background-color");
  frame();
  key(SDLK_DOWN);
  EXPECT_TRUE(game_frames(1).front()) << "a key's change is shown at once";
}

// A shown frame samples the input as late as it can, just before the
// retrace that releases the next tick; the game behind a covering menu has
// no frame shown and goes straight to that retrace's wait.
TEST_F(StartMenuOverGame, TheHiddenGameDoesNotWaitToSampleInputLate) {
  qstl::os::MessageQueue queue{};
  void* slots[8] = {};
  qstl::os::init_message_queue(&queue, slots, 8);
  // A tick released by a retrace, then its frame's end: how far the clock
  // moved in the end.
  auto ticked_frame = [&] {
    const auto retrace = static_cast<std::int32_t>(qstl::os::get_retrace_count());
    EXPECT_TRUE(qstl::os::send_message(&queue, reinterpret_cast<void*>(static_cast<std::uintptr_t>(retrace)), 0));
    std::int32_t target = retrace;
    clock_.now = qstl::os::retrace_time(static_cast<std::uint32_t>(retrace));
    qstl::frame::set_pacing_active(true);
    EXPECT_TRUE(qstl::frame::wait_for_tick(&queue, &target, 1));
    qstl::frame::set_frame_open(true);
    qstl::frame::set_pacing_active(true);
    const std::int64_t before = clock_.now;
    qstl::frame::end_of_frame();
    return clock_.now - before;
  };
  ASSERT_TRUE(menu_->hides_game());
  game_frames(2);  // the window's first picture; still from here
  const int unseen = runtime_.unseen;
  EXPECT_EQ(ticked_frame(), 0);
  EXPECT_EQ(runtime_.unseen, unseen + 1) << "the frame was one the menu hid";

  menu_->start_launch();
  frame();
  ASSERT_FALSE(menu_->hides_game());
  EXPECT_GT(ticked_frame(), 10'000'000) << "a seen frame waits to sample late";
}

// Whatever lets the game be seen shows every frame of it: a backdrop that
// is not opaque, one that is gone, a faded menu, and a launch under way.
TEST_F(StartMenuOverGame, AMenuThatLetsTheGameThroughShowsEveryFrame) {
  struct Case {
    const char* what;
    const char* selector;  // the element changed ("" the document); null starts the launch
    const char* property;
    const char* value;
  };
  const Case cases[] = {
      {"a translucent backdrop", "prelaunch-background", "background-color", "rgba(10, 10, 40, 80%)"},
      {"no backdrop", "prelaunch-background", "display", "none"},
      {"a faded menu", "", "opacity", "0.9"},
      {"a launch", nullptr, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Rml::Element* element = c.selector == nullptr   ? nullptr
                            : c.selector[0] == '\0' ? menu_->document()
                                                     : menu_->document()->QuerySelector(c.selector);
    if (c.selector != nullptr) {
      ASSERT_NE(element, nullptr);
      ASSERT_TRUE(element->SetProperty(c.property, c.value));
    } else {
      menu_->start_launch();
    }
    frame();
    EXPECT_FALSE(menu_->hides_game());
    EXPECT_EQ(count(game_frames(5)), 5);
    EXPECT_EQ(runtime_.unseen, 0);
    if (element != nullptr) element->RemoveProperty(c.property);
    frame();
  }
}

}  // namespace
}  // namespace qstl::ui::test

// The start-menu loop on a fake clock with a headless document context: a
// frame is presented only when the UI picture changed or a window event
// came. A transition (as a toast coming in) runs at the UI rate; while the
// picture stands still nothing is presented and the loop waits for events.
#include <SDL3/SDL_events.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "port/runtime/pacing_fakes.h"
#include "port/settings/settings_fixture.h"
#include "qstl/os/retrace.h"
#include "qstl/runtime/frame.h"
#include "qstl/runtime/pacing.h"
#include "qstl/ui/ui.h"
#include "rml/rml.h"

namespace {

using qstl::testing_support::FakeClock;
using qstl::testing_support::FakeRuntime;

constexpr std::int64_t kMs = 1'000'000;
constexpr std::int64_t kSecond = 1000 * kMs;

constexpr const char* kMenu = R"(<rml><head><style>
body { width: 100%; height: 100%; }
toast { display: block; position: absolute; left: 40px; top: 30px; width: 200px; height: 60px;
        background-color: #3a6ea5; opacity: 0; transition: opacity 0.5s linear-in-out; }
toast.shown { opacity: 1; }
</style></head><body><toast id="toast"/></body></rml>)";

class StartMenuPresentsTest : public qstl::testing_support::SettingsTest {
 protected:
  void SetUp() override {
    SettingsTest::SetUp();
    qstl::frame::reset_pacing_state();
    clock_.now = qstl::os::retrace_time(qstl::os::get_retrace_count());
    qstl::frame::set_host_clock(&clock_);
    runtime_.clock = &clock_;
    // The render back end takes the frame's draw list as it presents.
    runtime_.on_end_frame = [this](bool present) {
      if (!present) return;
      qstl::ui::draw_list_for_frame(*context_);
      presented_at_.push_back(clock_.now);
    };
    qstl::frame::set_frame_runtime(&runtime_);
    qstl::frame::set_start_menu_picture_query([] {
      using qstl::frame::MenuPicture;
      if (qstl::ui::picture_changed()) return MenuPicture::changed;
      return qstl::ui::picture_in_motion() ? MenuPicture::moving : MenuPicture::still;
    });
    context_ = std::make_unique<Rml::Context>("menu", 640, 480);
    qstl::ui::set_context(context_.get());
    qstl::ui::set_clock([this] { return static_cast<std::uint64_t>(clock_.now); });
    Rml::ElementDocument* document = context_->LoadDocumentFromMemory(kMenu);
    document->Show();
    toast_ = document->GetElementById("toast");
    ASSERT_NE(toast_, nullptr);
  }
  void TearDown() override {
    qstl::frame::set_start_menu_picture_query(nullptr);
    qstl::frame::set_frame_runtime(nullptr);
    qstl::frame::set_host_clock(nullptr);
    qstl::frame::reset_pacing_state();
    qstl::ui::shutdown();
    qstl::ui::set_clock({});
    context_.reset();
    SettingsTest::TearDown();
  }

  // The start-menu loop for `ns` of the fake clock: its frame, then the
  // UI's update (the menu's tick).
  void run_for(std::int64_t ns) {
    const std::int64_t end = clock_.now + ns;
    while (clock_.now < end) {
      qstl::frame::launcher_frame();
      qstl::ui::update();
    }
  }
  int presents_since(std::int64_t from) const {
    int n = 0;
    for (const std::int64_t t : presented_at_) n += t >= from ? 1 : 0;
    return n;
  }

  FakeClock clock_;
  FakeRuntime runtime_;
  std::unique_ptr<Rml::Context> context_;
  Rml::Element* toast_ = nullptr;
  std::vector<std::int64_t> presented_at_;
};

TEST_F(StartMenuPresentsTest, TransitionsRunAtTheUiRateAndAStillPictureIsNotPresented) {
  const std::int64_t period = qstl::frame::timing().ui_sleep_period_ns;
  ASSERT_GT(period, 0);
  run_for(kSecond);
  EXPECT_EQ(runtime_.presents, 1) << "the first picture, then nothing new";

  // Ten seconds of a still picture: no present, the loop waits for events.
  std::int64_t from = clock_.now;
  runtime_.waits.clear();
  run_for(10 * kSecond);
  EXPECT_EQ(presents_since(from), 0);
  EXPECT_GE(runtime_.waits.size(), 39u);
  EXPECT_LE(runtime_.waits.size(), 41u);
  for (const std::int64_t w : runtime_.waits) EXPECT_EQ(w, 250 * kMs);

  // A toast fading in for 0.5 s: every frame of the transition is
  // presented, one UI period apart, and the still picture after it is not.
  from = clock_.now;
  toast_->SetClass("shown", true);
  run_for(2 * kSecond);
  const int during = presents_since(from);
  EXPECT_GE(during, 29);
  EXPECT_LE(during, 32);
  std::vector<std::int64_t> transition;
  for (const std::int64_t t : presented_at_) {
    if (t >= from) transition.push_back(t);
  }
  ASSERT_FALSE(transition.empty());
  // The fade's first frame still looks as before; the second shows it.
  EXPECT_LE(transition.front() - from, 2 * period) << "the change is shown at once";
  for (size_t i = 1; i < transition.size(); ++i) {
    EXPECT_EQ(transition[i] - transition[i - 1], period) << "present " << i;
  }
  EXPECT_LT(transition.back() - from, 600 * kMs);

  from = clock_.now;
  run_for(10 * kSecond);
  EXPECT_EQ(presents_since(from), 0);
}

TEST_F(StartMenuPresentsTest, AWindowEventPresentsTheStillPictureOnceAndWakesTheWait) {
  run_for(kSecond);
  ASSERT_EQ(runtime_.presents, 1);
  // The window is uncovered 100 ms into a wait: the wait ends then and the
  // picture is presented again, once.
  SDL_Event exposed{};
  exposed.type = SDL_EVENT_WINDOW_EXPOSED;
  runtime_.next_event.kind = kVesperEventSdlEvent;
  std::memcpy(runtime_.next_event.payload, &exposed, sizeof exposed);
  const std::int64_t from = clock_.now;
  runtime_.event_at = from + 100 * kMs;
  run_for(2 * kSecond);
  ASSERT_EQ(presents_since(from), 1);
  EXPECT_EQ(presented_at_.back(), from + 100 * kMs);

  // A key press that changes nothing on screen presents nothing.
  SDL_Event key{};
  key.type = SDL_EVENT_KEY_DOWN;
  key.key.key = SDLK_A;
  key.key.down = true;
  runtime_.next_event.kind = kVesperEventSdlEvent;
  std::memcpy(runtime_.next_event.payload, &key, sizeof key);
  const std::int64_t after = clock_.now;
  run_for(2 * kSecond);
  EXPECT_EQ(presents_since(after), 0);
}

}  // namespace

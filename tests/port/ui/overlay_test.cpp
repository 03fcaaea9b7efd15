// The overlay on a headless context: toast times by kind, opening on the
// update after a toast is built, closing after its time and leaving after
// the closing transition, markup titles and bodies, the frame-rate badge by
// corner, and navigation passing through to the window below.
#include <gtest/gtest.h>

#include "port/ui/ui_fixture.h"
#include "qstl/ui/overlay.h"
#include "qstl/ui/window.h"

namespace qstl::ui::test {
namespace {

constexpr int64_t kS = 1'000'000'000;

TEST(ToastDuration, ByKindUnlessGiven) {
  struct Case {
    const char* kind;
    int64_t given, want;
  };
  const Case cases[] = {{"error", 0, 6 * kS},       {"warning", -5, 6 * kS}, {"info", 0, 4 * kS},
                        {"success", 0, 4 * kS},     {"", 0, 4 * kS},         {"error", 2 * kS, 2 * kS},
                        {"info", 1, 1}};
  for (const Case& c : cases) {
    EXPECT_EQ(toast_duration_ns(Toast{c.kind, "t", "", c.given, ""}), c.want) << c.kind << " " << c.given;
  }
}

class OverlayTest : public HeadlessUi {
 protected:
  void SetUp() override {
    HeadlessUi::SetUp();
    overlay_ = install_overlay();
    ASSERT_NE(overlay_, nullptr);
  }
  void TearDown() override {
    set_fps_source({});
    HeadlessUi::TearDown();
  }
  Overlay* overlay_ = nullptr;
};

TEST_F(OverlayTest, ToastsOpenCloseAndLeaveOnTheirTimers) {
  EXPECT_EQ(install_overlay(), overlay_) << "installed once";
  push_toast(Toast{"warning", "Controller <b>disconnected</b>", "Reconnect it &amp; retry.", 0, ""});
  push_toast(Toast{"info", "Saved", "", 1 * kS, ""});
  frame(0);
  auto toasts = overlay_->toast_elements();
  ASSERT_EQ(toasts.size(), 2u);
  Rml::Element* warning = toasts[0];
  EXPECT_TRUE(warning->IsClassSet("warning"));
  EXPECT_FALSE(warning->HasAttribute("open")) << "not on the update that builds it";
  EXPECT_EQ(text_of(warning->QuerySelector("heading toast-title")), "Controller disconnected");
  EXPECT_NE(warning->QuerySelector("toast-title b"), nullptr) << "the title is markup";
  EXPECT_TRUE(warning->QuerySelector("heading icon")->IsClassSet("warning"));
  EXPECT_EQ(text_of(warning->QuerySelector("message toast-message-text")), "Reconnect it & retry.");
  EXPECT_EQ(toasts[1]->QuerySelector("message"), nullptr) << "no body, no message";
  frame();
  EXPECT_TRUE(warning->HasAttribute("open"));
  EXPECT_TRUE(toasts[1]->HasAttribute("open"));

  frame(1000);  // the info toast's second has passed
  EXPECT_FALSE(toasts[1]->HasAttribute("open"));
  EXPECT_EQ(overlay_->toast_elements().size(), 2u) << "still closing";
  frame(400);
  EXPECT_EQ(overlay_->toast_elements().size(), 1u);
  frame(4600);  // 6 s after the warning was built
  EXPECT_FALSE(warning->HasAttribute("open"));
  frame(2000);  // far past the closing transition: gone at once
  EXPECT_TRUE(overlay_->toast_elements().empty());
  EXPECT_EQ(overlay_->get("toasts")->GetNumChildren(), 0);
}

// The style sheet's fade runs on the UI's clock: a test's clock moves it
// exactly, with no real time passing.
TEST_F(OverlayTest, ToastsFadeInOnTheUiClock) {
  push_toast(Toast{"info", "Saved", "", 0, ""});
  frame(0);
  Rml::Element* toast = overlay_->toast_elements().at(0);
  frame(0);  // opens
  ASSERT_TRUE(toast->HasAttribute("open"));
  EXPECT_LT(toast->GetComputedValues().opacity, 0.05f);
  frame(150);
  const float halfway = toast->GetComputedValues().opacity;
  EXPECT_GT(halfway, 0.3f);
  EXPECT_LT(halfway, 0.99f);
  frame(200);
  EXPECT_FLOAT_EQ(toast->GetComputedValues().opacity, 1.0f);
}

TEST_F(OverlayTest, TheFrameRateBadgeFollowsItsCornerSetting) {
  float fps = 59.6f;
  set_fps_source([&] { return fps; });
  Rml::Element* badge = overlay_->fps_element();
  struct Case {
    qstl::FpsCounter setting;
    const char* corner;  // null: hidden
  };
  const Case cases[] = {{qstl::FpsCounter::off, nullptr},
                        {qstl::FpsCounter::top_left, "tl"},
                        {qstl::FpsCounter::bottom_right, "br"},
                        {qstl::FpsCounter::bottom_left, "bl"},
                        {qstl::FpsCounter::top_right, "tr"}};
  for (const Case& c : cases) {
    qstl::settings().video.fpsCounter.set(c.setting);
    frame();
    EXPECT_EQ(badge->HasAttribute("open"), c.corner != nullptr) << static_cast<int>(c.setting);
    if (c.corner != nullptr) {
      EXPECT_EQ(badge->GetAttribute("corner"), c.corner);
    }
  }
  EXPECT_EQ(text_of(badge), "60 FPS");
  fps = -1.0f;  // nothing measured
  frame();
  EXPECT_FALSE(badge->HasAttribute("open"));
  qstl::settings().video.fpsCounter.set(qstl::FpsCounter::off);
}

TEST_F(OverlayTest, TakesNoInputAndHandsNavigationToTheWindow) {
  EXPECT_FALSE(any_document_captures_input());
  auto* w = static_cast<Window*>(push_document(std::make_unique<Window>(Window::Props{false, {}}), true));
  w->set_content_builder([w](Rml::Element* page) {
    Pane* pane = w->add_pane(page, Pane::Type::list);
    pane->add_button("One");
    pane->add_button("Two");
  });
  frame();
  ASSERT_TRUE(w->focus_default());
  push_toast(Toast{"info", "Hello", "", 0, ""});
  frame();
  frame();
  key(SDLK_DOWN);
  EXPECT_EQ(focused_text(), "Two");
  hide_all_documents();
  frame();
  EXPECT_EQ(Overlay::instance(), overlay_) << "the overlay stays when every document is hidden";
}

}  // namespace
}  // namespace qstl::ui::test

// The gallery's overlay samples on a fake steady clock: "open" from the
// second update, closing at 6 s after construction, gone at 6.4 s, a late
// update doing both at once, two presses giving four samples with their
// own timers, and samples outliving the gallery.
#include <gtest/gtest.h>

#include "port/ui/ui_fixture.h"
#include "qstl/ui/gallery.h"
#include "ui/foundation/ui_state.h"
#include "ui/gallery/gallery.h"

namespace qstl::ui::test {
namespace {

constexpr uint64_t kMs = 1'000'000;

std::vector<OverlaySample*> samples() {
  std::vector<OverlaySample*> out;
  for (auto& d : detail::state().overlay_stack) {
    if (auto* s = dynamic_cast<OverlaySample*>(d.get()); s != nullptr && !s->is_closed()) out.push_back(s);
  }
  return out;
}

// Whether every "toast, popup, fps" element of the sample carries "open".
int open_elements(OverlaySample& sample) {
  std::vector<Rml::Element*> found;
  sample.document()->QuerySelectorAll(found, "toast, popup, fps");
  int open = 0;
  for (Rml::Element* e : found) open += e->HasAttribute("open") ? 1 : 0;
  return open;
}

class OverlaySamples : public HeadlessUi {};

TEST_F(OverlaySamples, OpenFromTheSecondUpdateCloseAtSixAndLeaveAtSixPointFour) {
  const uint64_t made = now_;
  show_overlay_samples();
  std::vector<OverlaySample*> shown = samples();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0]->close_at(), static_cast<int64_t>(made + 6000 * kMs));
  std::vector<Rml::Element*> toasts;
  shown[0]->document()->QuerySelectorAll(toasts, "toast, popup, fps");
  EXPECT_EQ(toasts.size(), 4u);  // three toasts and the FPS badge
  std::vector<Rml::Element*> popup;
  shown[1]->document()->QuerySelectorAll(popup, "toast, popup, fps");
  EXPECT_EQ(popup.size(), 1u);

  frame(0);  // the first update
  EXPECT_EQ(open_elements(*shown[0]), 0);
  EXPECT_EQ(open_elements(*shown[1]), 0);
  frame(16);
  EXPECT_EQ(open_elements(*shown[0]), 4);
  EXPECT_EQ(open_elements(*shown[1]), 1);
  now_ = made + 5999 * kMs;
  frame(0);
  EXPECT_EQ(open_elements(*shown[0]), 4);
  now_ = made + 6000 * kMs;
  frame(0);
  EXPECT_EQ(open_elements(*shown[0]), 0);
  EXPECT_TRUE(shown[0]->closing());
  EXPECT_EQ(samples().size(), 2u);
  now_ = made + 6399 * kMs;
  frame(0);
  EXPECT_EQ(samples().size(), 2u);
  now_ = made + 6400 * kMs;
  frame(0);
  EXPECT_TRUE(samples().empty());
  EXPECT_EQ(stack_size(true), 0);
}

TEST_F(OverlaySamples, ALateUpdateStartsAndEndsTheClosing) {
  const uint64_t made = now_;
  show_overlay_samples();
  frame(0);
  frame(16);
  now_ = made + 7000 * kMs;
  frame(0);
  EXPECT_TRUE(samples().empty());
}

TEST_F(OverlaySamples, TwoPressesGiveFourSamplesWithTheirOwnTimersAndOutliveTheGallery) {
  install_gallery_opener();
  open_gallery();
  frame();
  Gallery* gallery = nullptr;
  for_each_document([&](Document& d) {
    if (auto* g = dynamic_cast<Gallery*>(&d)) gallery = g;
  });
  ASSERT_NE(gallery, nullptr);
  ASSERT_TRUE(gallery->select_tab(1));
  frame();
  auto press_samples = [&] {
    std::vector<Rml::Element*> buttons;
    gallery->content()->GetElementsByTagName(buttons, "button");
    for (Rml::Element* b : buttons) {
      if (text_of(b) == "Overlay Samples") click(b);
    }
  };
  const uint64_t first = now_;
  press_samples();
  frame(2000);
  const uint64_t second = now_;
  press_samples();
  EXPECT_EQ(samples().size(), 4u);
  gallery->request_close();
  frame(16);
  EXPECT_EQ(stack_size(), 0);
  EXPECT_EQ(samples().size(), 4u);
  now_ = first + 6400 * kMs;
  frame(0);
  EXPECT_EQ(samples().size(), 2u);
  for (OverlaySample* s : samples()) EXPECT_EQ(s->close_at(), static_cast<int64_t>(second + 6000 * kMs));
  now_ = second + 6400 * kMs;
  frame(0);
  EXPECT_TRUE(samples().empty());
  set_gallery_opener({});
}

}  // namespace
}  // namespace qstl::ui::test

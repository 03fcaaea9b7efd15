// The gallery's overlay samples on a fake steady clock: "open" from the
// second update, closing at 6 s after construction, gone at 6.4 s, a late
// update doing both at once, two presses giving four samples with their
// own timers, samples outliving the gallery, and samples that leave the
// pointer to the gallery beneath them.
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

class OverlaySamples : public HeadlessUi {
 protected:
  // Opens the gallery on the tab that holds "Overlay Samples".
  Gallery* open_samples_tab() {
    install_gallery_opener();
    open_gallery();
    frame();
    Gallery* gallery = nullptr;
    for_each_document([&](Document& d) {
      if (auto* g = dynamic_cast<Gallery*>(&d)) gallery = g;
    });
    EXPECT_NE(gallery, nullptr);
    if (gallery == nullptr || !gallery->select_tab(1)) return nullptr;
    frame();
    return gallery;
  }
  static Rml::Element* samples_button(Gallery& gallery) {
    std::vector<Rml::Element*> buttons;
    gallery.content()->GetElementsByTagName(buttons, "button");
    for (Rml::Element* b : buttons) {
      if (text_of(b) == "Overlay Samples") return b;
    }
    return nullptr;
  }
};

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
  Gallery* gallery = open_samples_tab();
  ASSERT_NE(gallery, nullptr);
  auto press_samples = [&] { click(samples_button(*gallery)); };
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

// Each sample's body covers the window, as every body does; it is the
// overlay's body, which takes no pointer, so the gallery beneath keeps it,
// and the lone menu bar keeps clear of the window's sides.
TEST_F(OverlaySamples, TheSamplesLeaveThePointerToTheGalleryBeneath) {
  Gallery* gallery = open_samples_tab();
  ASSERT_NE(gallery, nullptr);
  Rml::Element* button = samples_button(*gallery);
  ASSERT_NE(button, nullptr);
  click(button);
  frame(16);
  frame(16);
  const std::vector<OverlaySample*> shown = samples();
  ASSERT_EQ(shown.size(), 2u);
  for (OverlaySample* sample : shown) {
    Rml::ElementDocument* body = sample->document();
    EXPECT_EQ(body->GetTagName(), "body");
    EXPECT_TRUE(body->IsClassSet("overlay"));
    EXPECT_EQ(body->GetBox().width, 1920.0f);
    EXPECT_EQ(body->GetBox().height, 1080.0f);
  }
  context_->Update();
  const Rml::LayoutBox& at = button->GetBox();
  Rml::Element* hit = context_->GetElementAtPoint(at.x + at.width / 2, at.y + at.height / 2);
  ASSERT_NE(hit, nullptr);
  EXPECT_TRUE(button->Contains(hit) || hit == button) << "the pointer reaches <" << hit->GetTagName() << ">";
  // Over the samples' own boxes the pointer passes through them too.
  for (const char* selector : {"toast", "popup", "fps"}) {
    for (OverlaySample* sample : shown) {
      Rml::Element* element = sample->document()->QuerySelector(selector);
      if (element == nullptr) continue;
      const Rml::LayoutBox& box = element->GetBox();
      Rml::Element* under = context_->GetElementAtPoint(box.x + box.width / 2, box.y + box.height / 2);
      EXPECT_TRUE(under == nullptr || under->GetOwnerDocument() != sample->document()) << selector;
    }
  }
  Rml::Element* popup = shown[1]->document()->QuerySelector("popup");
  ASSERT_NE(popup, nullptr);
  EXPECT_GE(popup->GetBox().x, 160.0f);
  EXPECT_LE(popup->GetBox().x + popup->GetBox().width, 1920.0f - 160.0f);
  set_gallery_opener({});
}

}  // namespace
}  // namespace qstl::ui::test

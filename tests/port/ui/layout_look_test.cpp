// Windows as a person sees them, drawn through the reference rasterizer and
// saved beside the test results: a broken mod's problem lines, the online
// status window's player rows, the start menu in a small window and the
// controller picture, each without missing-glyph boxes or parts drawn over
// one another.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "port/ui/controller/controller_fixture.h"
#include "port/ui/mods/mods_fixture.h"
#include "port/ui/online/online_fixture.h"
#include "port/ui/raster_probes.h"
#include "port/ui/settings/settings_fixture.h"
#include "port/ui/start_menu_fixture.h"
#include "qstl/ui/online_status_window.h"

namespace qstl::ui::test {
namespace {

// A null root gives an empty list, so a missing element shows up in the caller's size check and
// not as a crash.
std::vector<Rml::Element*> all_of(Rml::Element* root, const std::string& selector) {
  std::vector<Rml::Element*> found;
  if (root != nullptr) root->QuerySelectorAll(found, selector);
  return found;
}

// Adds nothing to ModsUi; it only gives these tests a suite name of their own. The other empty
// fixtures below do the same for their bases.
class BrokenModLook : public ModsUi {};

TEST_F(BrokenModLook, EachProblemHasItsIconAndItsPathOnALineOfItsOwn) {
  auto broken = mod("broken", true, true, true, false);
  broken.issues.push_back({qstl::mods::Severity::error, "files/x.bin", "The file is larger than 64 MiB."});
  broken.issues.push_back({qstl::mods::Severity::warning, "archives/a.szs/b.txt", "The archive has no such file."});
  // A mod without added problems comes first, so the broken one sits at index 1, which is what
  // select(1) picks.
  give({mod("a", true, true), broken});
  open();
  select(1);
  frame(300);
  draw_context(*context_, "look_broken_mod.png");
  // Comparing with an empty list, not just asking whether it is empty, makes a failure print the
  // texts that lack glyphs.
  EXPECT_EQ(missing_glyph_texts(*context_, detail().element()), std::vector<std::string>{});
  const std::vector<Rml::Element*> notes = all_of(detail().element(), ".mods-issues help-note");
  ASSERT_EQ(notes.size(), 2u);
  for (Rml::Element* note : notes) {
    Rml::Element* icon = note->QuerySelector("note-icon");
    Rml::Element* text = note->QuerySelector("note-text");
    Rml::Element* path = note->QuerySelector("issue-path");
    ASSERT_TRUE(icon != nullptr && text != nullptr && path != nullptr);
    EXPECT_FALSE(boxes_overlap(icon, text)) << text_of(text);
    // The path must start more than 8 pixels below the top of the message. With the message at
    // 100, a path at 104 would still be on the same line and fails.
    EXPECT_GT(path->GetBox().y, text->GetBox().y + 8) << "the path sits below its message: " << text_of(text);
  }
  // The second note may start no higher than the bottom edge of the first, so notes placed side by
  // side fail too.
  EXPECT_GE(notes[1]->GetBox().y, notes[0]->GetBox().y + notes[0]->GetBox().height) << "one problem a line";
}

// A path longer than its pane is wide, with no space to break at, breaks
// inside the pane instead of running past its edge.
TEST_F(BrokenModLook, ALongFolderPathBreaksInsideThePane) {
  auto deep = mod("deep", true, true);
  deep.folder = std::filesystem::path("/home/someone/.local/share/qstl/mods") /
                "a_mod_folder_whose_name_goes_on_and_on_without_any_space_to_break_it_at_all";
  give({mod("a", true, true), deep});
  open();
  select(1);
  frame(300);
  context_->Update();
  draw_context(*context_, "look_long_path.png");
  const std::vector<Rml::Element*> paths = all_of(detail().element(), "file-path");
  // Without this check the loop would pass with nothing to measure.
  ASSERT_FALSE(paths.empty());
  for (Rml::Element* path : paths) {
    // The scroll width is what the content needs and the client width is what the pane shows. One
    // pixel is allowed for rounding: with 400 shown, 401 passes and 402 fails.
    EXPECT_LE(path->GetScrollWidth(), path->GetClientWidth() + 1) << text_of(path) << " runs past its pane";
  }
}

class OnlineStatusLook : public OnlineUi {};

TEST_F(OnlineStatusLook, TwoPlayersEachHaveARowOfTheirOwn) {
  session_.state = online::Snapshot{};
  session_.state.phase = 4;
  session_.state.local_role = 1;
  session_.state.code = "ABCD-EFGH";
  session_.state.server = "https://lobby.test";
  online::Member guest = member(7, "Ana", 1);
  guest.latency_ms = 40;
  guest.link = 3;
  session_.state.seats = 2;
  session_.state.members = {member(1, "Hosty", 0, true, true), guest};
  step();
  ASSERT_TRUE(OnlineStatusWindow::open());
  step();
  Rml::Element* content = nullptr;
  for_each_document([&](Document& d) {
    // The walk can also visit documents that are already closed, so those are left out.
    if (auto* s = dynamic_cast<OnlineStatusWindow*>(&d); s != nullptr && !d.is_closed()) content = s->content();
  });
  ASSERT_NE(content, nullptr);
  frame(300);
  draw_context(*context_, "look_online_status.png");
  EXPECT_EQ(missing_glyph_texts(*context_, content), std::vector<std::string>{});
  const std::vector<Rml::Element*> rows = all_of(content, "member-row");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_FALSE(boxes_overlap(rows[0], rows[1]));
  // Rows that do not overlap could still stand side by side, so the second must also begin at or
  // below the bottom of the first.
  EXPECT_GE(rows[1]->GetBox().y, rows[0]->GetBox().y + rows[0]->GetBox().height) << "the rows stand one under the other";
  for (Rml::Element* row : rows) {
    const std::vector<Rml::Element*> parts = all_of(row, "seat-line > *");
    // Only neighbours are compared, starting from the second part; a line with one part has
    // nothing to check.
    for (size_t i = 1; i < parts.size(); ++i) {
      EXPECT_FALSE(boxes_overlap(parts[i - 1], parts[i])) << parts[i - 1]->GetTagName() << " / " << parts[i]->GetTagName();
    }
  }
}

class SmallStartMenu : public StartMenu {};

TEST_F(SmallStartMenu, AtSixHundredFortyByFourHundredTheDiscPanelLeavesTheMenuFree) {
  context_->SetDimensions(640, 400);
  // The context and the UI's own idea of the window size are set separately and must agree, or the
  // layout would not be that of a 640 by 400 window.
  set_window_size(640, 400, 1.0f);
  settle();
  frame(300);
  draw_context(*context_, "look_start_menu_640x400.png");
  Rml::Element* disc = menu_->document()->QuerySelector("disc-info");
  ASSERT_NE(disc, nullptr);
  // With at least two entries, the loop below cannot pass on an empty menu.
  ASSERT_GE(menu_->items().size(), 2u);
  for (const auto& entry : menu_->items()) {
    Rml::Element* button = entry.button->element();
    EXPECT_FALSE(boxes_overlap(disc, button)) << text_of(entry.label);
    const Rml::LayoutBox& box = button->GetBox();
    EXPECT_LE(box.y + box.height, 400.0f) << text_of(entry.label) << " is inside the window";
  }
  EXPECT_EQ(missing_glyph_texts(*context_, menu_->document()), std::vector<std::string>{});
}

class LongSettingsPageLook : public SettingsTabs {};

// A page longer than its pane shows a scrollbar, and its rows scrolled up
// stay below the tab bar.
TEST_F(LongSettingsPageLook, TheInterfacePageScrollsUnderItsOwnEdgeWithABar) {
  open(false, "Interface");
  frame(300);
  Pane* list = dynamic_cast<Pane*>(window_->page_components().at(0).get());
  ASSERT_NE(list, nullptr);
  Rml::Element* pane = list->element();
  Rml::Element* tabs = window_->window_element()->QuerySelector("tab-bar");
  ASSERT_NE(tabs, nullptr);
  context_->Update();
  // The page must exceed the pane by more than 40 pixels, which leaves room for the scroll
  // distance asserted further down.
  ASSERT_GT(pane->GetScrollHeight(), pane->GetClientHeight() + 40) << "the page is longer than its pane";
  // The bar: the run of pixels at the pane's right edge lighter than those
  // beside it; its top, or -1 without one.
  const auto bar_top = [&](const Rml::Image& image) {
    const Rml::LayoutBox& box = pane->GetBox();
    // The column lies 5 pixels inside the right edge, where the bar is drawn, and is compared with
    // one 12 pixels further left.
    const int x = static_cast<int>(box.x + box.width) - 5;
    int run = 0;
    for (int y = static_cast<int>(box.y); y < static_cast<int>(box.y + box.height); ++y) {
      const Rml::Colour bar = image.pixel(x, y), beside = image.pixel(x - 12, y);
      // A pixel counts as bar when its three channels add up to more than 60 above its
      // neighbour's. Any other pixel sets the run back to 0, so scattered light pixels never add
      // up to a bar.
      run = bar.red + bar.green + bar.blue > beside.red + beside.green + beside.blue + 60 ? run + 1 : 0;
      // The run must reach 16 pixels. One that starts at y = 200 gets there at y = 215, and 215 -
      // 15 gives back its top, 200.
      if (run == 16) return y - 15;
    }
    return -1;
  };
  const Rml::Image before = draw_context(*context_, "look_interface_top.png");
  const MeanColour tabs_before = mean_colour(before, tabs);
  const float scroll_before = pane->GetScrollTop();
  // The pointer away, so no row lights up beside the bar.
  mouse_move(1, 1);
  // The full height is further than the page can scroll, so the offset really reached is read back
  // below.
  pane->SetScrollTop(pane->GetScrollHeight());
  context_->Update();
  const float scroll_after = pane->GetScrollTop();
  ASSERT_GT(scroll_after, scroll_before + 40);
  const Rml::Image after = draw_context(*context_, "look_interface_scrolled.png");
  // The tab bar's average colour must stay almost the same; rows sliding over it would shift the
  // average.
  EXPECT_LT(mean_colour(after, tabs).distance(tabs_before), 1.0) << "rows drawn over the tab bar";
  const int top_before = bar_top(before), top_after = bar_top(after);
  EXPECT_GE(top_before, 0) << "no bar";
  // A second picture without a bar gives -1 and fails here as well.
  EXPECT_GT(top_after, top_before + 20) << "the bar moves down with the page";
}

class PadPictureLook : public ControllerUi {};

TEST_F(PadPictureLook, TheButtonsLieOnThePadAndCoverNoneOfEachOther) {
  open();
  frame(300);
  draw_context(*context_, "look_pad_picture.png");
  Rml::Element* diagram = window_->document()->GetElementById("pad-diagram");
  ASSERT_NE(diagram, nullptr);
  const std::vector<Rml::Element*> parts = all_of(diagram, "pad-part");
  // A minimum number of parts keeps the loops below from passing on an empty diagram.
  ASSERT_GE(parts.size(), 10u);
  // The pad's body spans 28 to 212 of the picture's 240 units across.
  const Rml::LayoutBox& pad = diagram->GetBox();
  // Pixels for each unit of the picture. A diagram 480 pixels wide gives 2, so the pad's body runs
  // from 56 to 424 pixels from the diagram's left edge.
  const float unit = pad.width / 240.0f;
  for (size_t i = 0; i < parts.size(); ++i) {
    const std::string name = parts[i]->GetAttribute("part");
    const Rml::LayoutBox& box = parts[i]->GetBox();
    // Half a pixel is allowed on either side for rounding in the layout.
    EXPECT_GE(box.x, pad.x + 28 * unit - 0.5f) << name;
    EXPECT_LE(box.x + box.width, pad.x + 212 * unit + 0.5f) << name;
    // Starting at i + 1 compares each pair once and never a part with itself; 10 parts make 45
    // comparisons.
    for (size_t j = i + 1; j < parts.size(); ++j) {
      EXPECT_FALSE(boxes_overlap(parts[i], parts[j])) << name << " / " << parts[j]->GetAttribute("part");
    }
  }
}

}  // namespace
}  // namespace qstl::ui::test

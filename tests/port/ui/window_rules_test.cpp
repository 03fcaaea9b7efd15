// Window navigation beside the main paths: confirm on the tab bar enters the
// page as down does, the close control closes like Back, a pane's focus goes
// to its selected row first, and pop_to_or_push brings a window below others
// back with the default focus.
#include <gtest/gtest.h>

#include "port/ui/ui_fixture.h"
#include "qstl/ui/window.h"

namespace qstl::ui::test {
namespace {

// A window of two tabs with one row per page. The row's text begins with the tab's name, so
// focused_text() alone tells which page is in front.
class Tabbed : public Window {
 public:
  Tabbed() : Window(Props{true, {}}) {
    for (const char* name : {"Video", "Audio"}) {
      // The name is captured by value as a pointer to a string literal, so it stays valid after
      // the loop, whenever the page is built.
      add_tab(name, [this, name](Rml::Element* page) {
        Pane* pane = add_pane(page, Pane::Type::list);
        pane->add_button(std::string(name) + " row");
      });
    }
  }
};

class Plain : public Window {
 public:
  Plain() : Window(Props{false, {}}) {
    set_content_builder([this](Rml::Element* page) { add_pane(page, Pane::Type::list)->add_button("Only row"); });
  }
};

class WindowRules : public HeadlessUi {};

TEST_F(WindowRules, ConfirmOnTheSelectedTabEntersThePage) {
  auto* w = static_cast<Tabbed*>(push_document(std::make_unique<Tabbed>(), true));
  frame();
  ASSERT_EQ(focused(), w->tab_button(0)->element());
  cues_.clear();
  // The first tab is already selected, so there is nothing left for confirm to select and it moves
  // the focus down instead.
  key(SDLK_RETURN);
  EXPECT_EQ(focused_text(), "Video row");
  EXPECT_EQ(cues_, std::vector<int>{9});
  // Up from the only row returns to the tab bar, where Right both selects and focuses the next
  // tab.
  key(SDLK_UP);
  key(SDLK_RIGHT);
  ASSERT_EQ(focused(), w->tab_button(1)->element());
  EXPECT_EQ(w->selected_tab(), 1);
  pad(SDL_GAMEPAD_BUTTON_SOUTH);
  EXPECT_EQ(focused_text(), "Audio row");
  EXPECT_EQ(w->selected_tab(), 1);
}

TEST_F(WindowRules, TheCloseControlClosesLikeBack) {
  auto* w = static_cast<Plain*>(push_document(std::make_unique<Plain>(), true));
  frame();
  ASSERT_NE(w->close_button(), nullptr);
  EXPECT_TRUE(w->close_button()->element()->IsClassSet("icon-button"));
  cues_.clear();
  click(w->close_button()->element());
  EXPECT_TRUE(w->is_closed());
  EXPECT_EQ(cues_, std::vector<int>{7});
  // The window counts as closed at once but leaves the stack with the frame, so w is not used
  // after it.
  frame();
  EXPECT_EQ(stack_size(), 0);
}

TEST_F(WindowRules, APaneFocusesItsSelectedRowFirstAndNothingWhenAllRefuse) {
  auto* w = static_cast<Plain*>(push_document(std::make_unique<Plain>(), true));
  frame();
  Pane* pane = w->add_pane(w->content(), Pane::Type::list);
  Button* rows[3];
  for (int i = 0; i < 3; ++i) rows[i] = pane->add_button("Pick " + std::to_string(i));
  frame();
  ASSERT_TRUE(pane->focus());
  EXPECT_EQ(focused(), rows[0]->element());
  // Selecting does not move the focus; it changes where the next focus() call goes, from row 0 to
  // row 2.
  pane->select(2);
  EXPECT_TRUE(rows[2]->is_selected());
  ASSERT_TRUE(pane->focus());
  EXPECT_EQ(focused(), rows[2]->element()) << "the selected row first";
  // The selection is cleared first, so the refusals below come from the disabled rows alone.
  pane->select(-1);
  for (Button* row : rows) {
    EXPECT_FALSE(row->is_selected());
    row->set_disabled(true);
  }
  EXPECT_FALSE(pane->focus());
  EXPECT_FALSE(pane->focus_last());
  pane->focus_disabled = true;
  EXPECT_TRUE(pane->focus_last()) << "focus_disabled lets a disabled row take the focus to be read";
  EXPECT_EQ(focused(), rows[2]->element());
}

TEST_F(WindowRules, PopToOrPushBringsAWindowBackFromBelowOthers) {
  int made = 0;
  // Counts the windows built, which tells a window brought back from a new one.
  const auto factory = [&] {
    ++made;
    return std::make_unique<Tabbed>();
  };
  // No such window is on the stack yet, so the factory has to run.
  Tabbed* first = pop_to_or_push<Tabbed>(factory, {});
  ASSERT_EQ(made, 1);
  auto* other = push_document(std::make_unique<Plain>(), true);
  frame();
  EXPECT_EQ(focused_text(), "Only row");
  int ran = 0;
  // The callback is handed the existing window, not a new one.
  Tabbed* again = pop_to_or_push<Tabbed>(factory, [&](Tabbed& t) {
    ++ran;
    EXPECT_EQ(&t, first);
  });
  EXPECT_EQ(again, first);
  EXPECT_EQ(made, 1);
  EXPECT_EQ(ran, 1);
  EXPECT_FALSE(other->is_open());
  EXPECT_FALSE(other->is_closed()) << "the window above is hidden, not closed";
  EXPECT_EQ(focused(), first->tab_button(0)->element());
  // Hiding with true closes the window for good, unlike the plain hiding of the window above, so
  // the next call has to build a second one.
  first->hide(true);
  frame();
  Tabbed* fresh = pop_to_or_push<Tabbed>(factory, {});
  EXPECT_EQ(made, 2) << "a closed window is not brought back";
  EXPECT_TRUE(fresh->is_open());
}

}  // namespace
}  // namespace qstl::ui::test

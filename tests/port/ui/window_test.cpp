// Windows on a headless context driven through the input bridge: tabs and
// pages rebuilt on selection, the open mark and cues, closing and a window
// that keeps itself open, panes (list steps over disabled rows, selection on
// activation, neighbouring panes, help filled on focus), and modals.
#include <gtest/gtest.h>

#include "port/ui/ui_fixture.h"
#include "qstl/ui/window.h"

namespace qstl::ui::test {
namespace {

// A tabbed window of two tabs with two buttons each; counts page builds.
class TwoTabs : public Window {
 public:
  // The members have their initial values before this body runs. That matters because the first
  // add_tab builds its page right here, and builds has to count up from 0.
  TwoTabs() : Window(Props{true, {}}) {
    set_title("Settings");
    for (const char* name : {"Video", "Audio"}) {
      add_tab(name, [this, name](Rml::Element* page) {
        ++builds;
        Pane* pane = add_pane(page, Pane::Type::list);
        pane->add_button(std::string(name) + " one");
        pane->add_button(std::string(name) + " two");
      });
    }
  }
  // Returning true swallows the request and the window stays as it is.
  bool consume_close_request() override { return keep_open; }
  int builds = 0;
  bool keep_open = false;
};

class Windows : public HeadlessUi {};

TEST_F(Windows, TabsBuildTheirPageAnewOnSelection) {
  auto* w = static_cast<TwoTabs*>(push_document(std::make_unique<TwoTabs>(), true));
  frame();
  EXPECT_EQ(w->builds, 1) << "the first tab's page is built when it is added";
  EXPECT_TRUE(w->window_element()->HasAttribute("open"));
  EXPECT_TRUE(w->is_open());
  EXPECT_EQ(cues_, (std::vector<int>{6}));
  EXPECT_EQ(focused(), w->tab_button(0)->element()) << "the tab bar takes the default focus";
  EXPECT_EQ(w->close_button(), nullptr);
  EXPECT_EQ(text_of(w->get("window-title")), "Settings");

  struct Case {
    int index;
    bool selects;
  };
  // The first tab is selected to begin with. -1 and 2 are outside the two tabs and 0 is the
  // current one, so these are refused without a build; 1 and then 0 are real changes with one
  // build each. The loop ends on tab 0, where the keys below start.
  for (const Case& c : {Case{-1, false}, Case{2, false}, Case{0, false}, Case{1, true}, Case{0, true}}) {
    const int before = w->builds;
    EXPECT_EQ(w->select_tab(c.index), c.selects) << c.index;
    EXPECT_EQ(w->builds - before, c.selects ? 1 : 0) << c.index;
  }
  key(SDLK_PAGEDOWN);
  frame();
  EXPECT_EQ(w->selected_tab(), 1);
  EXPECT_TRUE(w->tab_button(1)->is_selected());
  EXPECT_FALSE(w->tab_button(0)->is_selected());
  // The texts of both buttons run together without a separator, so anything left over from the
  // Video page would show up in this string.
  EXPECT_EQ(text_of(w->content()), "Audio oneAudio two") << "the old page's elements are gone";
  key(SDLK_PAGEDOWN);  // no tab after the last
  EXPECT_EQ(w->selected_tab(), 1);
  key(SDLK_LEFT);  // on the tab bar, left and right step through the tabs
  EXPECT_EQ(w->selected_tab(), 0);

  key(SDLK_DOWN);  // from the tab bar into the page
  EXPECT_EQ(focused_text(), "Video one");
  key(SDLK_DOWN);
  EXPECT_EQ(focused_text(), "Video two");
  key(SDLK_UP);
  key(SDLK_UP);  // above the first row: back to the tabs
  EXPECT_EQ(focused(), w->tab_button(0)->element());

  // Rebuilding works on the selected tab, for which select_tab would refuse.
  const int builds = w->builds;
  w->rebuild_page();
  EXPECT_EQ(w->builds, builds + 1);
  // Hiding with false does not close the window, so it can be shown again.
  w->hide(false);
  w->show();
  EXPECT_EQ(std::count(cues_.begin(), cues_.end(), 6), 1) << "cue 6 on the first show only";
}

TEST_F(Windows, CloseHidesAndRemovesAtFrameEndUnlessTheWindowKeepsItself) {
  auto* w = static_cast<TwoTabs*>(push_document(std::make_unique<TwoTabs>(), true));
  frame();
  // While the window keeps itself open, Back must have no trace at all: no hiding and no closing
  // cue.
  w->keep_open = true;
  cues_.clear();
  key(SDLK_ESCAPE);
  EXPECT_TRUE(w->is_open());
  EXPECT_TRUE(cues_.empty());
  w->keep_open = false;
  key(SDLK_ESCAPE);
  EXPECT_FALSE(w->is_open());
  EXPECT_FALSE(w->window_element()->HasAttribute("open"));
  EXPECT_TRUE(w->is_closed());
  EXPECT_EQ(cues_, (std::vector<int>{7}));
  // Hiding and closing are done by the key; only the removal from the stack waits for the frame.
  frame();
  EXPECT_EQ(stack_size(), 0);
}

// An untabbed window: a list pane of rows (the second disabled) beside a
// help pane that the rows fill when focused.
class ListAndHelp : public Window {
 public:
  ListAndHelp() : Window(Props{false, {}}) {
    set_content_builder([this](Rml::Element* page) {
      list = add_pane(page, Pane::Type::list);
      help = add_pane(page, Pane::Type::plain);
      for (int i = 0; i < 4; ++i) {
        Button* row = list->add_button("Row " + std::to_string(i));
        row->on_pressed([this, i] { pressed.push_back(i); });
        if (i == 1) row->set_disabled(true);
        // The index is copied, since the callback runs long after the loop. The fill adds a button
        // beside the text so that the help pane has something to take the focus later on.
        list->register_control(row, help, [i](Pane& pane) {
          pane.add_div("Help " + std::to_string(i));
          pane.add_button("More " + std::to_string(i));
        });
      }
    });
  }
  Pane* list = nullptr;
  Pane* help = nullptr;
  std::vector<int> pressed;
};

TEST_F(Windows, ListPanesStepSelectAndFillTheirHelp) {
  auto* w = static_cast<ListAndHelp*>(push_document(std::make_unique<ListAndHelp>(), true));
  frame();
  ASSERT_NE(w->close_button(), nullptr) << "an untabbed window has a close control";
  EXPECT_EQ(focused_text(), "Row 0") << "the first component takes the default focus";
  // No key has been pressed yet: the default focus on Row 0 was enough to fill the help.
  EXPECT_EQ(text_of(w->help->element()), "Help 0More 0");
  cues_.clear();
  key(SDLK_DOWN);
  EXPECT_EQ(focused_text(), "Row 2") << "the disabled row is stepped over";
  EXPECT_EQ(text_of(w->help->element()), "Help 2More 2");
  EXPECT_EQ(cues_, (std::vector<int>{9}));
  key(SDLK_DOWN);
  key(SDLK_DOWN);  // the last row stays
  EXPECT_EQ(focused_text(), "Row 3");

  // Confirm both reports the press and selects the row.
  key(SDLK_RETURN);
  EXPECT_EQ(w->pressed, (std::vector<int>{3}));
  EXPECT_EQ(w->list->selected_index(), 3);
  key(SDLK_RETURN);
  EXPECT_EQ(w->list->selected_index(), -1) << "activating the selected row deselects it";
  // Row 3 is selected once more so that there is a selection to lose. Up then lands on Row 2 and
  // fills its help, which the step to the right relies on.
  key(SDLK_RETURN);
  key(SDLK_UP);  // focusing another row clears the selection
  EXPECT_EQ(w->list->selected_index(), -1);

  key(SDLK_RIGHT);
  EXPECT_EQ(focused_text(), "More 2") << "the focus moves into the neighbouring pane";
  EXPECT_TRUE(w->help->contains(focused()));
  key(SDLK_LEFT);
  EXPECT_TRUE(w->list->contains(focused()));

  // The pane's children are just the four rows, so index 2 is Row 2, right below the disabled one.
  w->list->focus_disabled = true;
  ASSERT_TRUE(w->list->children()[2]->focus());
  key(SDLK_UP);
  EXPECT_EQ(focused_text(), "Row 1") << "with focus_disabled the disabled row takes the focus";
  EXPECT_EQ(text_of(w->help->element()), "Help 1More 1");
  // The refresh in a frame takes the focus from a row that becomes disabled while it has it. This
  // row was disabled beforehand and got the focus by permission, so it must keep it.
  frame();
  EXPECT_EQ(focused_text(), "Row 1") << "a row focused while disabled keeps the focus";
  EXPECT_TRUE(w->list->focus_last());
  EXPECT_EQ(focused_text(), "Row 3");

  // The builder runs again and points list and help at the new panes; pointers to the old ones are
  // stale from here on. Had the old panes stayed, the content would have four children.
  w->rebuild_content();
  frame();
  EXPECT_EQ(w->list->children().size(), 4u);
  EXPECT_EQ(w->content()->GetNumChildren(), 2) << "the old panes left the content";
}

TEST_F(Windows, ModalBuildsItsPartsAndRunsItsActions) {
  auto* below = static_cast<TwoTabs*>(push_document(std::make_unique<TwoTabs>(), true));
  frame();
  // Cleared so that the 6 checked below is the modal's own and not that of the window under it.
  cues_.clear();
  std::vector<std::string> ran;
  Modal::Props props;
  // Title and message are plain text, so the angle brackets, quotes and ampersand have to show as
  // typed. Markup goes into body instead.
  props.title = "Delete <save>?";
  props.message = "\"Slot 1\" & its <backups> go";
  props.icon = "warning";
  props.extra_class = "danger";
  props.vertical_actions = true;
  // An action is a label, what it runs, an optional disabled predicate and an icon class. Only
  // Delete closes the modal; Cancel merely records its call, so the modal is still there for the
  // keys that follow.
  props.actions = {{"Delete", [&](Modal& m) { ran.push_back("delete"); m.close_and_resume(); }, {}, "danger-icon"},
                   {"Keep", [&](Modal&) { ran.push_back("keep"); }, [] { return true; }, ""},
                   {"Cancel", [&](Modal&) { ran.push_back("cancel"); }, {}, ""}};
  auto* modal = static_cast<Modal*>(push_document(std::make_unique<Modal>(std::move(props)), true));
  frame();
  EXPECT_EQ(cues_, (std::vector<int>{6}));
  Rml::Element* root = modal->window_element();
  // The modal carries its open mark as a class, where the tabbed window was checked for an
  // attribute.
  EXPECT_TRUE(root->IsClassSet("modal") && root->IsClassSet("danger") && root->IsClassSet("open"));
  EXPECT_EQ(text_of(root->QuerySelector("modal-header modal-title")), "Delete <save>?");
  EXPECT_TRUE(root->QuerySelector("modal-header icon")->IsClassSet("warning"));
  EXPECT_EQ(text_of(root->QuerySelector("modal-body")), "\"Slot 1\" & its <backups> go");
  EXPECT_TRUE(root->QuerySelector("modal-actions")->IsClassSet("vertical"));
  std::vector<Rml::Element*> buttons;
  root->QuerySelectorAll(buttons, "modal-actions button.modal-btn");
  ASSERT_EQ(buttons.size(), 3u);
  EXPECT_EQ(text_of(buttons[0]), "Delete");
  EXPECT_TRUE(buttons[0]->QuerySelector("icon")->IsClassSet("danger-icon"));
  EXPECT_TRUE(buttons[1]->IsDisabled()) << "the action's disabled callback";
  EXPECT_EQ(focused(), buttons[0]);

  key(SDLK_DOWN);  // over the disabled action
  EXPECT_EQ(focused(), buttons[2]);
  // The focus is on Cancel, which leaves the modal open. Up passes the disabled Keep again and
  // reaches Delete, and that closes it, hence the order cancel, delete.
  key(SDLK_RETURN);
  key(SDLK_UP);
  key(SDLK_RETURN);
  EXPECT_EQ(ran, (std::vector<std::string>{"cancel", "delete"}));
  EXPECT_TRUE(modal->is_closed());
  EXPECT_EQ(focused(), below->tab_button(0)->element()) << "the window below has the focus again";
}

TEST_F(Windows, ModalBackRunsTheCancelOrCloses) {
  // With a cancel callback, Back runs it and leaves the modal open for the callback to decide;
  // without one, Back closes it. The closing cue plays either way.
  for (const bool with_cancel : {true, false}) {
    int cancelled = 0;
    Modal::Props props;
    props.title = "Notice";
    // Unlike message, this is parsed: the tag becomes an element and the entity a single
    // ampersand.
    props.body = "<b>bold</b> &amp; plain";
    props.actions = {{"OK", {}, {}, ""}};
    if (with_cancel) props.on_cancel = [&](Modal&) { ++cancelled; };
    auto* modal = static_cast<Modal*>(push_document(std::make_unique<Modal>(std::move(props)), true));
    frame();
    EXPECT_NE(modal->window_element()->QuerySelector("modal-body b"), nullptr) << "the body is markup";
    EXPECT_EQ(text_of(modal->window_element()->QuerySelector("modal-body")), "bold & plain");
    cues_.clear();
    key(SDLK_ESCAPE);
    EXPECT_EQ(cues_, (std::vector<int>{7}));
    EXPECT_EQ(cancelled, with_cancel ? 1 : 0);
    EXPECT_EQ(modal->is_closed(), !with_cancel);
    // After a cancel callback the modal is still open, so it is closed by hand. The frame then
    // removes it before cancelled, which its callback refers to, goes out of scope, and the next
    // round starts without it.
    modal->hide(true);
    frame();
  }
}

}  // namespace
}  // namespace qstl::ui::test

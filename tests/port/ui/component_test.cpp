// The element helpers and the component base on a headless context: texts
// set and appended, children removed, display switched, the icon table,
// tooltips, focus (refused while disabled, handed to children, scrolled
// centred in the closest scrolling ancestor only), the navigation handler
// fed by clicks and keys, owned listeners, and buttons.
#include <gtest/gtest.h>

#include "port/ui/ui_fixture.h"
#include "qstl/ui/component.h"

namespace qstl::ui::test {
namespace {

// Provides a page with two nested scrollers and runs the element helpers, Component and Button
// against it in a headless context. The Components fixture pushes the page and runs one frame, so
// a test begins with a finished layout. Tests then build children under root or list, send clicks,
// keys and pad presses through the fixture, and read back element state, focus or counters.
// Changes to style or layout show up only after a context update or a frame, which is why those
// calls stand between a change and its check.
class Page : public Document {
 public:
  // The 2000dp filler makes outer overflow and the rows added to list overflow its 300dp, so both
  // could scroll and the focus test can tell which one did. The document base is built before root
  // and list, which look their elements up in it.
  Page()
      : Document("<rml><head><style>"
                 "outer { display: block; height: 600dp; overflow-y: scroll; }"
                 "list { display: block; height: 300dp; overflow-y: scroll; }"
                 "button { display: block; height: 40dp; }"
                 "</style></head><body><outer id=\"outer\"><div id=\"root\"/>"
                 "<list id=\"list\"/><div style=\"height: 2000dp;\"/></outer></body></rml>",
                 false, kScopeWindow),
        root(get("root")),
        list(get("list")) {}
  Component root;
  Component list;
};

class Components : public HeadlessUi {
 protected:
  void SetUp() override {
    HeadlessUi::SetUp();
    // Ownership of the page moves into push_document; page_ is a plain pointer that is valid while
    // the document lives.
    page_ = static_cast<Page*>(push_document(std::make_unique<Page>(), true));
    frame();
  }
  Page* page_ = nullptr;
};

TEST_F(Components, ElementHelpers) {
  Rml::Element* root = page_->root.element();
  // A null parent gives null back instead of a new element.
  EXPECT_EQ(append_element(nullptr, "div"), nullptr);
  Rml::Element* line = append_element_with_text(root, "line", "one");
  EXPECT_EQ(line->GetTagName(), "line");
  // Appending adds a second text node and leaves the first as it is, hence two children with the
  // joined text "one two".
  append_text(line, " two");
  EXPECT_EQ(text_of(line), "one two");
  EXPECT_EQ(line->GetNumChildren(), 2);
  // With two text children present, set_text has to reduce them to a single one.
  set_text(line, "three");
  ASSERT_EQ(line->GetNumChildren(), 1);
  Rml::Element* node = line->GetFirstChild();
  set_text(line, "four");
  EXPECT_EQ(line->GetFirstChild(), node) << "a single text child is reused";
  EXPECT_EQ(text_of(line), "four");

  add_section_heading(page_->root, "Display");
  EXPECT_EQ(text_of(root->QuerySelector("section-heading")), "Display");
  Rml::Element* div = add_rml_div(page_->root, "<b>bold</b> &amp; plain");
  EXPECT_NE(div->QuerySelector("b"), nullptr);
  EXPECT_EQ(text_of(div), "bold & plain");

  set_displayed(line, 0);
  // Computed values are refreshed by the update, so reading display without it would show the
  // previous state.
  context_->Update();
  EXPECT_EQ(line->GetComputedValues().display, Rml::Display::none);
  set_displayed(line, 5);
  context_->Update();
  EXPECT_EQ(line->GetComputedValues().display, Rml::Display::flex);
  set_displayed(line, false);
  // Undoes the hiding above. The check asks just for something other than none, as the resulting
  // display type is not fixed here.
  show_element(line);
  context_->Update();
  EXPECT_NE(line->GetComputedValues().display, Rml::Display::none);

  set_class(line, "on", true);
  EXPECT_TRUE(line->IsClassSet("on"));
  set_class(line, "on", false);
  EXPECT_FALSE(line->IsClassSet("on"));

  remove_children(root);
  EXPECT_EQ(root->GetNumChildren(), 0);
  set_text(nullptr, "x");  // null elements are ignored
  remove_children(nullptr);
}

TEST_F(Components, IconGlyphsAreMaterialSymbolsCodePoints) {
  struct Case {
    const char* name;
    const char* glyph;
  };
  // Lookup is exact: an unknown name, an empty one and "Warning" with a capital give an empty
  // text, not a fallback glyph.
  const Case cases[] = {
      {"schedule", "\uE8B5"}, {"check_circle", "\uE86C"}, {"warning", "\uE002"}, {"info", "\uE88E"},
      {"link", "\uE157"},     {"expand_more", "\uE5CF"},  {"check", "\uE5CA"},   {"content_copy", "\uE14D"},
      {"nonexistent", ""},    {"", ""},                   {"Warning", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(icon_glyph(c.name), c.glyph) << c.name;
}

TEST_F(Components, TooltipIsCreatedUpdatedRemovedAndSurvivesALabelChange) {
  Button* button = page_->root.add<Button>("Save");
  button->set_tooltip("Writes the file");
  Rml::Element* tip = button->element()->QuerySelector("tooltip");
  ASSERT_NE(tip, nullptr);
  EXPECT_EQ(text_of(tip), "Writes the file");
  EXPECT_EQ(text_of(button->element()), "Save") << "the tooltip is not part of the label";
  button->set_label("Save now");
  EXPECT_EQ(text_of(button->element()), "Save now");
  ASSERT_EQ(button->element()->QuerySelector("tooltip"), tip) << "a new label keeps the tooltip";
  button->set_tooltip("Writes it now");
  EXPECT_EQ(text_of(tip), "Writes it now");
  // An empty text removes the tooltip element, so tip must not be used after this line. The later
  // set_tooltip has to create a new element.
  button->set_tooltip("");
  EXPECT_EQ(button->element()->QuerySelector("tooltip"), nullptr);
  button->set_label("Save");
  button->set_tooltip("Again");
  EXPECT_EQ(text_of(button->element()->QuerySelector("tooltip")), "Again");
}

TEST_F(Components, FocusIsRefusedWhileDisabledAndHandedToChildren) {
  // A plain div does not take the focus; its first focusable child does.
  Component holder(append_element(page_->root.element(), "div"));
  Component* group = &holder;
  group->add<Button>("inner one")->set_disabled(true);
  Button* second = group->add<Button>("inner two");
  // The first button is disabled, so the focus passes over it to the second.
  EXPECT_TRUE(group->focus());
  EXPECT_EQ(focused(), second->element());
  EXPECT_TRUE(group->focus_from(NavCommand::up));

  second->set_disabled(true);
  EXPECT_EQ(focused(), nullptr) << "a focused element that becomes disabled gives up the focus";
  EXPECT_FALSE(second->focus());
  // With both buttons disabled nobody below the group can take the focus, and the group reports
  // that by returning false.
  EXPECT_FALSE(group->focus());
  second->set_disabled(false);
  EXPECT_FALSE(second->is_disabled());

  EXPECT_FALSE(second->is_selected());
  second->set_selected(true);
  EXPECT_TRUE(second->element()->IsPseudoClassSet("selected"));
  EXPECT_TRUE(second->is_selected());
  EXPECT_TRUE(group->contains(second->element()));
  EXPECT_FALSE(second->contains(group->element()));
  EXPECT_FALSE(group->contains(nullptr));
}

TEST_F(Components, FocusScrollsTheRowToTheCentreOfItsClosestScroller) {
  std::vector<Button*> rows;
  for (int i = 0; i < 30; ++i) rows.push_back(page_->list.add<Button>("Row " + std::to_string(i)));
  // The rows need a layout pass before their boxes are read.
  frame();
  Rml::Element* list = page_->list.element();
  Rml::Element* outer = page_->get("outer");
  const Rml::LayoutBox row = rows[20]->element()->GetBox();
  const Rml::LayoutBox box = list->GetBox();
  // Row top relative to the inside of the list's border, plus half the row, minus half the visible
  // height. For rows of 40 without gaps and a view of 300, row 20 starts at 800, so the target is
  // 800 + 20 - 150 = 670.
  const float want = row.y - (box.y + box.border[qstl::rml::kTop]) + row.height / 2 - box.client_height() / 2;
  // A target of zero or less would be met by a list that never scrolled, and the test would prove
  // nothing.
  ASSERT_GT(want, 0.0f);
  ASSERT_TRUE(rows[20]->focus());
  for (int i = 0; i < 60; ++i) frame();  // the scroll glides on the UI clock
  EXPECT_NEAR(list->GetScrollTop(), want, 1.0f);
  EXPECT_EQ(outer->GetScrollTop(), 0.0f) << "only the closest scrolling ancestor moves";
  EXPECT_EQ(focused(), rows[20]->element());
  EXPECT_TRUE(rows[20]->element()->IsPseudoClassSet("focus-visible"));
}

TEST_F(Components, NavigationHandlerTakesClicksAsConfirmAndKeysAsTheirCommand) {
  std::vector<NavCommand> seen;
  int reached_parent = 0;
  bool answer = true;
  // Sits on the parent and counts the key events that bubble up to it, which shows whether the row
  // stopped them.
  page_->root.listen(nullptr, Rml::EventId::Keydown, [&](Rml::Event&) { ++reached_parent; });
  auto* row = page_->root.add<Button>("row");
  // The return value decides whether the event stops here. It is read from answer by reference, so
  // the test can change it later without a new handler.
  row->on_nav_command([&](Rml::Event&, NavCommand c) {
    seen.push_back(c);
    return answer;
  });
  ASSERT_TRUE(row->focus());
  key(SDLK_DOWN);
  key(SDLK_PAGEUP);
  key(SDLK_A);  // no command: not handed over
  click(row->element());
  EXPECT_EQ(seen, (std::vector<NavCommand>{NavCommand::down, NavCommand::previous_tab, NavCommand::confirm}));
  EXPECT_EQ(reached_parent, 1) << "handled keys stop; the unmapped one goes on";

  answer = false;
  key(SDLK_UP);
  EXPECT_EQ(reached_parent, 2) << "an unhandled command goes on";
  row->set_disabled(true);
  seen.clear();
  // Goes straight to the element, past the component's own refusal to focus, so that the key has a
  // chance to reach the disabled row.
  row->element()->Focus(true);
  key(SDLK_DOWN);
  click(row->element());
  EXPECT_TRUE(seen.empty()) << "nothing reaches a disabled component";
}

TEST_F(Components, OwnedListenersGoWithTheirComponent) {
  int downs = 0;
  {
    // make_button hands the component to the caller, whereas root.add returned a plain pointer.
    // The test can therefore destroy the component and keep its element.
    auto owned = make_button(page_->root.element(), "Pointer");
    owned->listen(nullptr, Rml::EventId::Mousedown, [&](Rml::Event&) { ++downs; });
    click(owned->element());
    EXPECT_EQ(downs, 1);
    Rml::Element* element = owned->element();
    owned.reset();
    // The element stays in the page; its listener left with the component.
    frame();
    click(element);
    EXPECT_EQ(downs, 1);
  }
}

TEST_F(Components, ButtonsPressOnClickAndConfirmButNotWhileDisabled) {
  int presses = 0;
  std::unique_ptr<Button> owned = make_button(page_->root.element(), "Play");
  Button& button = owned->on_pressed([&] { ++presses; });
  EXPECT_EQ(&button, owned.get());
  EXPECT_EQ(owned->element()->GetTagName(), "button");
  click(owned->element());
  ASSERT_TRUE(owned->focus());
  key(SDLK_RETURN);
  pad(SDL_GAMEPAD_BUTTON_SOUTH);
  // One press each from the click, the Return key and the pad's south button. A disabled button
  // ignores a direct press() too, so the count stays at 3 below.
  EXPECT_EQ(presses, 3);
  owned->set_disabled(true);
  click(owned->element());
  owned->press();
  EXPECT_EQ(presses, 3);

  Button* tagged = page_->root.add<Button>("Tab", "tab");
  EXPECT_EQ(tagged->element()->GetTagName(), "tab");
  // The text node is remembered because a rebuilt label would read the same; an unchanged pointer
  // proves that nothing was replaced.
  Rml::Element* text = tagged->element()->GetFirstChild();
  tagged->set_label("Tab");
  EXPECT_EQ(tagged->element()->GetFirstChild(), text) << "the same label changes nothing";
  tagged->set_label("Other");
  EXPECT_EQ(tagged->label(), "Other");
  EXPECT_EQ(text_of(tagged->element()), "Other");
}

}  // namespace
}  // namespace qstl::ui::test

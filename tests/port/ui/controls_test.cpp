// The controls whose state follows callbacks (controlled, icon and group
// buttons, the bound select row), the string row, the layout row and the
// battery icon table, on a headless context.
#include <gtest/gtest.h>

#include <SDL3/SDL_power.h>

#include "port/ui/ui_fixture.h"
#include "qstl/ui/controls.h"

namespace qstl::ui::test {
namespace {

// Puts single controls on a bare page with one pane and checks how their state follows the
// callbacks they were given. Page is the document: its update() refreshes the root component, so a
// test changes a captured variable, runs frame() and reads the control back. Controls pushes a new
// page for each test, and controls are added under page_->root. The battery icon test at the end
// needs no UI and checks a plain function against a table.
class Page : public Document {
 public:
  // The Document base is built first, so get() can already find the pane that root wraps.
  Page() : Document("<rml><body><pane id=\"pane\"/></body></rml>", false, kScopeWindow), root(get("pane")) {}
  void update() override { root.refresh(); }
  Component root;
};

class Controls : public HeadlessUi {
 protected:
  void SetUp() override {
    // The UI has to be up before a document can be pushed.
    HeadlessUi::SetUp();
    page_ = static_cast<Page*>(push_document(std::make_unique<Page>(), true));
  }
  // Borrowed: push_document() takes the ownership.
  Page* page_ = nullptr;
};

TEST_F(Controls, StatesFollowTheirCallbacksOnEveryRefresh) {
  // The callbacks hold references to these flags, so setting a flag changes what the controls
  // answer without touching them.
  bool selected = false, disabled = false;
  auto pick = [&] { return selected; };
  auto lock = [&] { return disabled; };
  int pressed = 0;
  auto* plain = page_->root.add<ControlledButton>(ControlledButton::Props{"Plain", pick, lock});
  auto* icon = page_->root.add<IconButton>(IconButton::Props{"content_copy", "Copy", lock, [&] { ++pressed; }});
  auto* group = page_->root.add<GroupButton>(GroupButton::Props{"Group", pick, lock});
  const std::vector<Component*> all = {plain, icon, group};
  EXPECT_TRUE(icon->element()->IsClassSet("icon-button"));
  EXPECT_EQ(text_of(icon->icon_element()), "content_copy") << "the ligature name is the icon's text";
  // The element's text is the ligature name followed directly by the label, with nothing in
  // between.
  EXPECT_EQ(text_of(icon->element()), "content_copyCopy");
  EXPECT_TRUE(group->element()->IsClassSet("group-button"));
  EXPECT_EQ(text_of(group->key_element()), "Group");

  struct Case {
    bool selected, disabled;
  };
  // Covers the four combinations and ends with both flags off, which leaves the icon button
  // enabled for the press below.
  for (const Case& c : {Case{true, false}, Case{false, true}, Case{true, true}, Case{false, false}}) {
    selected = c.selected;
    disabled = c.disabled;
    frame();
    EXPECT_EQ(plain->is_selected(), c.selected);
    EXPECT_EQ(group->is_selected(), c.selected);
    for (Component* component : all) EXPECT_EQ(component->is_disabled(), c.disabled);
    EXPECT_FALSE(icon->is_selected()) << "the icon button has no selected callback";
  }
  ASSERT_TRUE(icon->focus());
  key(SDLK_RETURN);
  EXPECT_EQ(pressed, 1);
  disabled = true;
  frame();
  // The second press must not reach the button either, so the count stays at 1.
  EXPECT_NE(focused(), icon->element()) << "a focused button that becomes disabled gives up the focus";
  key(SDLK_RETURN);
  EXPECT_EQ(pressed, 1);
}

TEST_F(Controls, AControlledButtonAnswersItsCallbacksBetweenRefreshes) {
  bool selected = false, disabled = false;
  int pressed = 0;
  auto* button = page_->root.add<ControlledButton>(
      ControlledButton::Props{"Reset", [&] { return selected; }, [&] { return disabled; }});
  button->on_pressed([&] { ++pressed; });
  // The refresh runs while both flags are off, so the button's element is enabled when the lock
  // sets in below.
  frame();
  ASSERT_TRUE(button->focus());
  // A lock that sets in after the frame's refresh holds at once.
  selected = true;
  disabled = true;
  EXPECT_TRUE(button->is_selected());
  EXPECT_TRUE(button->is_disabled());
  key(SDLK_RETURN);
  EXPECT_EQ(pressed, 0) << "a press before the next refresh is refused";
  EXPECT_FALSE(button->focus());
  // Without callbacks the element's own state answers.
  auto* plain = page_->root.add<ControlledButton>(ControlledButton::Props{"Plain", {}, {}});
  // An empty callback leaves the state to set_disabled() and set_selected(), and the getters
  // return what was set.
  plain->set_disabled(true);
  plain->set_selected(true);
  EXPECT_TRUE(plain->is_disabled());
  EXPECT_TRUE(plain->is_selected());
}

TEST_F(Controls, BoundSelectRowsShowTheirTextAndActivateOnlyWhenPressable) {
  // Declared outside the loop, so the second row starts with the text that the first pass left,
  // angle brackets included.
  std::string value = "1280 x 720";
  for (const bool pressable : {true, false}) {
    int activated = 0;
    auto* row = page_->root.add<ControlledSelectButton>(
        ControlledSelectButton::Props{"Resolution", [&] { return value; }, {}, [] { return true; }, pressable});
    row->on_pressed([&] { ++activated; });
    frame();
    EXPECT_EQ(text_of(row->value_element()), value);
    // The callback that returns true marks the value as modified.
    EXPECT_TRUE(row->value_element()->IsClassSet("modified"));
    ASSERT_TRUE(row->focus());
    key(SDLK_RETURN);
    // A row that is not pressable still takes the focus, but Enter does not call its handler.
    EXPECT_EQ(activated, pressable ? 1 : 0) << pressable;
    value = "<1920 & 1080>";
    frame();
    // Inserted as markup, the brackets and the ampersand would be parsed; the row has to show them
    // as plain characters.
    EXPECT_EQ(text_of(row->value_element()), "<1920 & 1080>") << "shown as written";
  }
}

TEST_F(Controls, StringRowCommitsWhileTypingWithinItsLength) {
  std::string name = "ab";
  std::vector<std::string> sets;
  auto* row = page_->root.add<StringButton>(
      StringButton::Props{"Room", [&] { return name; }, [&](const std::string& v) { name = v; sets.push_back(v); },
                          {}, {}, 4, true});
  frame();
  EXPECT_TRUE(row->element()->IsClassSet("string-button"));
  ASSERT_TRUE(row->focus());
  key(SDLK_RETURN);
  ASSERT_TRUE(row->editing());
  // The 4 given in the props reaches the entry as its maxlength attribute.
  EXPECT_EQ(row->entry()->GetAttribute("maxlength"), "4");
  type_text("c");
  type_text("de");
  // Each typed piece is committed without a closing Enter. "c" makes "abc"; of "de" just the d
  // fits into four characters, so the second commit is "abcd".
  EXPECT_EQ(sets, (std::vector<std::string>{"abc", "abcd"}));
}

TEST_F(Controls, RowAlignmentAndWrapping) {
  using Rml::AlignItems;
  struct Case {
    int align;
    AlignItems want;  // the sheet's stretch unless 1 to 3
    bool wrap;
  };
  // Values outside 1 to 3, here 0, 4 and -1, leave the alignment to the style sheet. Wrapping is
  // set independently, as the case of 4 with wrap shows.
  const Case cases[] = {{0, AlignItems::stretch, false},  {1, AlignItems::flex_start, true},
                        {2, AlignItems::center, false},   {3, AlignItems::flex_end, false},
                        {4, AlignItems::stretch, true},   {-1, AlignItems::stretch, false}};
  std::vector<Row*> rows;
  for (const Case& c : cases) rows.push_back(page_->root.add<Row>(Row::Props{c.align, c.wrap}));
  frame();
  // Brings the computed styles up to date before they are read.
  context_->Update();
  for (size_t i = 0; i < rows.size(); ++i) {
    const Case& c = cases[i];
    const Rml::ComputedValues& v = rows[i]->element()->GetComputedValues();
    EXPECT_EQ(rows[i]->element()->GetTagName(), "ui-row");
    EXPECT_EQ(v.align_items, c.want) << c.align;
    EXPECT_EQ(v.flex_wrap, c.wrap ? Rml::FlexWrap::wrap : Rml::FlexWrap::nowrap) << c.align;
  }
}

TEST_F(Controls, ClampedTextKeepsToItsLinesAndReclampsWhenWidened) {
  Rml::Element* box = page_->get("pane");
  // A fixed narrow width makes the long text need more than two lines.
  box->SetProperty("width", "240px");
  // The accented letters take two bytes each in UTF-8, so a cut by bytes could split one.
  const std::string long_text =
      "Adds new outfits for every character, a palette editor and twelve stages \u00e9t\u00e9 "
      "with \u00fcml\u00e4uts that run on and on well past what two lines can hold";
  struct Case {
    std::string text;
    int max_lines;
    bool clamped;
  };
  const Case cases[] = {
      {"Short", 2, false},
      {long_text, 2, true},
      {long_text, 0, true},  // at least one line
      {"one\ntwo\nthree", 2, true},  // kept line breaks count
      {"one\ntwo", 2, false},
  };
  for (const Case& c : cases) {
    auto* clamp = page_->root.add<ClampedText>(c.text, c.max_lines);
    frame();
    const float line = clamp->element()->GetComputedValues().used_line_height();
    // Mirrors the control's lower bound: a limit of 0 is treated as one line.
    const int lines = std::max(c.max_lines, 1);
    EXPECT_EQ(clamp->clamped(), c.clamped) << c.text << " / " << c.max_lines;
    // The extra pixel allows for rounding in the layout.
    EXPECT_LE(clamp->element()->GetBox().content_height(), line * lines + 1) << c.text;
    EXPECT_EQ(text_of(clamp->element()), clamp->shown());
    if (c.clamped) {
      // The ellipsis is three bytes in UTF-8, so the last three bytes must be exactly that
      // character.
      EXPECT_EQ(clamp->shown().substr(clamp->shown().size() - 3), "\u2026") << clamp->shown();
      const std::string kept = clamp->shown().substr(0, clamp->shown().size() - 3);
      // What stands before the ellipsis must be the unchanged beginning of the text.
      EXPECT_EQ(c.text.compare(0, kept.size(), kept), 0) << "a prefix cut at a code point: " << kept;
    }
    // The pane is emptied after each case, so the next text is laid out alone.
    clamp->element()->GetParentNode()->RemoveChild(clamp->element());
    page_->root.clear_children();
  }
  auto* wide = page_->root.add<ClampedText>(long_text, 2);
  frame();
  ASSERT_TRUE(wide->clamped());
  // Measured in bytes with the ellipsis included, to compare with the wider box.
  const size_t narrow_length = wide->shown().size();
  box->SetProperty("width", "1200px");
  frame();
  frame();  // the refresh after the width changed clamps again
  EXPECT_GT(wide->shown().size(), narrow_length);
  // At 1200 px the whole text fits in two lines, so the control has to work from the full text
  // again and not from its shortened copy.
  EXPECT_FALSE(wide->clamped()) << wide->shown();
}

// The result is the code point as hexadecimal text, not the character itself. Neighbouring
// percentages mark where the icon changes: 90 and 89, 60 and 59, 20 and 19 while charging, 80 and
// 79, 50 and 49 on battery.
TEST(BatteryIcon, CodePointsByStateAndCharge) {
  struct Case {
    int state, percent;
    const char* icon;
  };
  // The state comes before the charge: CHARGED at 40 gives the same icon as 100. On battery, -1,
  // SDL's value for an unknown percentage, falls into the lowest step with 19. UNKNOWN and
  // NO_BATTERY share an icon, while ERROR has its own.
  const Case cases[] = {
      {SDL_POWERSTATE_CHARGED, 40, "e1a4"},     {SDL_POWERSTATE_CHARGING, 100, "e1a4"},
      {SDL_POWERSTATE_ON_BATTERY, 100, "e1a4"}, {SDL_POWERSTATE_CHARGING, 90, "f0a7"},
      {SDL_POWERSTATE_CHARGING, 89, "f0a6"},    {SDL_POWERSTATE_CHARGING, 60, "f0a5"},
      {SDL_POWERSTATE_CHARGING, 59, "f0a4"},    {SDL_POWERSTATE_CHARGING, 30, "f0a3"},
      {SDL_POWERSTATE_CHARGING, 20, "f0a2"},    {SDL_POWERSTATE_CHARGING, 19, "e1a3"},
      {SDL_POWERSTATE_ON_BATTERY, 95, "ebd2"},  {SDL_POWERSTATE_ON_BATTERY, 80, "ebd4"},
      {SDL_POWERSTATE_ON_BATTERY, 79, "ebe2"},  {SDL_POWERSTATE_ON_BATTERY, 50, "ebdd"},
      {SDL_POWERSTATE_ON_BATTERY, 49, "ebe0"},  {SDL_POWERSTATE_ON_BATTERY, 29, "ebd9"},
      {SDL_POWERSTATE_ON_BATTERY, 19, "e19c"},  {SDL_POWERSTATE_ON_BATTERY, -1, "e19c"},
      {SDL_POWERSTATE_UNKNOWN, 50, "e1a6"},     {SDL_POWERSTATE_NO_BATTERY, 0, "e1a6"},
      {SDL_POWERSTATE_ERROR, 50, "f7ea"},
  };
  // The state and percentage are added to the message, since the icon text alone would not tell
  // which case failed.
  for (const Case& c : cases) EXPECT_EQ(battery_icon(c.state, c.percent), c.icon) << c.state << " " << c.percent;
}

}  // namespace
}  // namespace qstl::ui::test

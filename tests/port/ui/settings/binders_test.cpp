// The binders over a variable that counts its writes: the stepper walks
// its list (keys and chevrons, ends, a locked row), the choice binder finds,
// shows and picks choices and follows an override, and the toggle and
// number binders keep the caller's callbacks and take the variable's range.
#include <gtest/gtest.h>

#include <climits>

#include "port/ui/settings/settings_fixture.h"
#include "qstl/settings/overrides.h"
#include "qstl/ui/setting_binders.h"
#include "ui/settings/row_controls.h"

namespace qstl::ui::test {
namespace {

// Checks the setting binders through FakeVar, a variable that counts its writes and can be locked,
// so a test sees both what a control shows and whether it wrote. Some tests put a bound row on the
// page, act by key, click or pick, and run a frame before reading the element, because rows pick
// up the variable's state in a frame. Others call the functions of the bound props directly. A row
// keeps reading its variable, so loops clear the page before the variable of that round goes out
// of scope. The stepper tests walk the list built here: 0, then 25 to 400 in steps of 25.
std::vector<int> day_speeds() {
  std::vector<int> values{0};
  for (int v = 25; v <= 400; v += 25) values.push_back(v);
  return values;
}

class Binders : public HeadlessUi {
 protected:
  void SetUp() override {
    HeadlessUi::SetUp();
    // The document stack owns the page; this pointer is for adding and clearing rows.
    page_ = static_cast<RowPage*>(push_document(std::make_unique<RowPage>(), true));
  }
  StepperButton* add_stepper(FakeVar<int>& var) {
    StepperButton::Props props;
    props.label = "Day Speed";
    props.values = day_speeds();
    props.format = [](int v) { return std::to_string(v) + "%"; };
    // The row follows var after this call, so var has to outlive the row.
    StepperButton* row = page_->root.add<StepperButton>(bind_stepper(var, std::move(props)));
    frame();
    return row;
  }
  RowPage* page_ = nullptr;
};

TEST_F(Binders, StepperWalksItsListByKeys) {
  struct Case {
    int start;
    SDL_Keycode key;
    int want;
  };
  // Return steps up like Right, but wraps from 400 to 0 where Right stays. A value off the list
  // goes to its neighbour on that side, so 60 gives 50 or 75, and -10, below the whole list, goes
  // to 0 even on Left.
  const Case cases[] = {
      {100, SDLK_LEFT, 75},  {100, SDLK_RIGHT, 125}, {100, SDLK_RETURN, 125}, {400, SDLK_RIGHT, 400},
      {400, SDLK_RETURN, 0}, {0, SDLK_LEFT, 0},       {60, SDLK_LEFT, 50},     {60, SDLK_RIGHT, 75},
      {-10, SDLK_LEFT, 0},
  };
  for (const Case& c : cases) {
    FakeVar<int> var{c.start, 100};
    StepperButton* row = add_stepper(var);
    ASSERT_TRUE(row->focus());
    cues_.clear();
    key(c.key);
    const bool moved = c.want != c.start;
    EXPECT_EQ(var.value, c.want) << c.start << " key " << c.key;
    // A step that ends on the same value must not write at all, so 400 with Right counts zero
    // writes and plays no cue.
    EXPECT_EQ(var.writes, moved ? 1 : 0) << c.start << " key " << c.key;
    EXPECT_EQ(cues_, moved ? std::vector<int>{10} : std::vector<int>{}) << c.start << " key " << c.key;
    frame();
    EXPECT_EQ(text_of(row->value_element()), std::to_string(c.want) + "%");
    page_->root.clear_children();
  }
}

TEST_F(Binders, StepperChevronsMarkTheEndsAndStepUnlessLocked) {
  FakeVar<int> var{0, 100};
  StepperButton* row = add_stepper(var);
  // The first refresh writes the ends: at 0 only the left one is reached.
  EXPECT_TRUE(row->left_chevron()->IsClassSet("end"));
  EXPECT_FALSE(row->right_chevron()->IsClassSet("end"));
  // The second value given to FakeVar is its default, here 100, so a value of 0 counts as
  // modified.
  EXPECT_TRUE(row->is_modified());
  int row_clicks = 0;
  // Counts clicks that bubble up to the row. A chevron click has to stop at the chevron, or the
  // row's own activation could step a second time.
  page_->listen(row->element(), Rml::EventId::Click, [&](Rml::Event&) { ++row_clicks; });

  click(row->right_chevron());
  EXPECT_EQ(var.value, 25);
  EXPECT_EQ(focused(), row->element());
  frame();
  EXPECT_FALSE(row->left_chevron()->IsClassSet("end"));
  // Set behind the control's back: the next frame has to move the end mark without any click.
  var.value = 400;
  frame();
  EXPECT_TRUE(row->right_chevron()->IsClassSet("end"));

  var.locked = true;
  var.writes = 0;
  frame();
  EXPECT_TRUE(row->element()->HasAttribute("disabled"));
  cues_.clear();
  // Unlocked, this click would step from 400 to 375, so an unchanged value shows that the lock
  // held.
  click(row->left_chevron());
  EXPECT_EQ(var.writes, 0);
  EXPECT_EQ(var.value, 400);
  EXPECT_NE(focused(), row->element());
  EXPECT_TRUE(cues_.empty());
  EXPECT_EQ(row_clicks, 0);  // neither chevron click reached the row
}

// A dropdown bound through a choice list, opened by its own activation.
struct ChoiceCase {
  const char* what;
  // The last field of a choice says whether it can be picked.
  std::vector<Choice<int>> choices;
  int value;
  // A position in the list, not a value; -1 when no choice holds the variable's value.
  int want_index;
  std::string want_text;
  // The row is disabled when it has no choice that can be picked, as with an empty list. A current
  // value that sits on a disabled choice is not enough.
  bool want_disabled;
};

TEST_F(Binders, ChoicesFindShowAndPick) {
  const ChoiceCase cases[] = {
      {"empty list", {}, 3, -1, "", true},
      {"current value on a disabled choice", {{1, "One", true}, {2, "Two", false}}, 2, 1, "Two", false},
      {"two equal values", {{5, "First five", true}, {5, "Second five", true}, {6, "Six", true}}, 5, 0, "First five",
       false},
      {"no matching choice", {{1, "One", true}, {2, "Two", true}}, 9, -1, "", false},
      {"all disabled", {{1, "One", false}}, 1, 0, "One", true},
  };
  for (const ChoiceCase& c : cases) {
    FakeVar<int> var{c.value, 1};
    DropdownButton::Props bound = bind_choices(var, c.choices, {});
    // With two equal values the first one wins: 5 gives index 0, not 1.
    EXPECT_EQ(bound.get(), c.want_index) << c.what;
    auto* row = page_->root.add<DropdownButton>(std::move(bound));
    frame();
    EXPECT_EQ(text_of(row->value_element()), c.want_text) << c.what;
    EXPECT_EQ(row->is_disabled(), c.want_disabled) << c.what;
    // A disabled row cannot be opened, so its menu is not examined.
    if (!c.want_disabled) {
      ASSERT_TRUE(row->focus());
      key(SDLK_RETURN);
      ASSERT_TRUE(row->expanded()) << c.what;
      int checked = -1;
      for (int i = 0; i < row->menu()->GetNumChildren(); ++i) {
        Rml::Element* entry = row->menu()->GetChild(i);
        if (entry->IsPseudoClassSet("selected")) checked = i;
        // The entry's first child holds the check mark and is empty on all but the current entry.
        // checked is updated just before, so the comparison already covers this entry.
        EXPECT_EQ(text_of(entry->GetChild(0)).empty(), checked != i) << c.what << " entry " << i;
      }
      EXPECT_EQ(checked, c.want_index) << c.what;
      // Picking the current choice writes nothing and plays nothing.
      cues_.clear();
      if (c.want_index >= 0) {
        row->pick(c.want_index);
        EXPECT_EQ(var.writes, 0) << c.what;
        EXPECT_TRUE(cues_.empty()) << c.what;
      }
    }
    page_->root.clear_children();
  }
}

TEST_F(Binders, ChoicePickWritesTheChoiceAndAnOverrideDisablesUntilItGoes) {
  FakeVar<int> var{9, 1};
  auto* row = page_->root.add<DropdownButton>(
      bind_choices(var, std::vector<Choice<int>>{{1, "One", true}, {2, "Two", true}}, {}));
  frame();
  cues_.clear();
  // pick takes a position: index 1 is the choice with value 2. The start value 9 matches no
  // choice, and picking still works from there.
  row->pick(1);
  EXPECT_EQ(var.value, 2);
  EXPECT_EQ(var.writes, 1);
  EXPECT_EQ(cues_, std::vector<int>{10});
  // An override forcing a non-default value: disabled and modified at once.
  var.locked = true;
  frame();
  EXPECT_TRUE(row->element()->HasAttribute("disabled"));
  EXPECT_TRUE(row->value_element()->IsClassSet("modified"));
  var.locked = false;
  // Back at the default of 1, so the modified mark has to go together with the lock.
  var.value = 1;
  frame();
  EXPECT_FALSE(row->element()->HasAttribute("disabled"));
  EXPECT_FALSE(row->value_element()->IsClassSet("modified"));
}

TEST_F(Binders, ToggleKeepsCallerCallbacksAndAlwaysWrapsTheLock) {
  FakeVar<bool> var{false, false};
  int own_sets = 0;
  BoolButton::Props props;
  props.set = [&](bool) { ++own_sets; };
  props.modified = [] { return true; };
  props.disabled = [] { return false; };
  // The caller's set and modified replace the binder's own, which is why the variable counts no
  // write below. The missing get is filled in from the variable. disabled is combined instead: the
  // caller's answer is false, yet a lock still disables the row.
  BoolButton::Props bound = bind(var, std::move(props));
  bound.set(true);
  EXPECT_EQ(own_sets, 1);
  EXPECT_EQ(var.writes, 0);
  EXPECT_TRUE(bound.modified());
  EXPECT_FALSE(bound.get());
  EXPECT_FALSE(bound.disabled());
  var.locked = true;
  EXPECT_TRUE(bound.disabled());
}

TEST_F(Binders, AChoiceRowKeepsItsOwnGetterAndTheLockTestNeedsNoInnerTest) {
  FakeVar<int> var{2, 1};
  DropdownButton::Props props;
  props.get = [] { return 0; };
  DropdownButton::Props bound = bind_choices(var, std::vector<Choice<int>>{{1, "One", true}, {2, "Two", true}}, props);
  EXPECT_EQ(bound.get(), 0);  // the caller's rule, not the variable's value
  // Counts as a write although the variable already holds 2, because by the caller's getter the
  // current index is 0.
  bound.set(1);
  EXPECT_EQ(var.value, 2);
  EXPECT_EQ(var.writes, 1);
  bound.set(2);  // out of the list: nothing
  bound.set(-1);
  EXPECT_EQ(var.writes, 1);
  EXPECT_TRUE(bound.modified());

  auto& vsync = qstl::settings().video.vsync;
  // The inner test is an empty function. Calling it would throw, so the lock test has to check for
  // it first.
  const std::function<bool()> locked = detail::config_disabled(vsync, {});
  EXPECT_FALSE(locked());
  // Any value on the environment layer locks the setting, even false; what counts is that the
  // layer holds one.
  vsync.set_on_layer(environment_layer(), false);
  EXPECT_TRUE(locked());
  // Also clears the shared setting, so the override does not outlast this test.
  environment_layer().release(vsync);
  EXPECT_FALSE(locked());
}

TEST_F(Binders, NumberBinderTakesTheVariablesRange) {
  FakeVar<int> var{40, 50};
  var.bounds.min = 0;
  var.bounds.max = 100;
  NumberButton::Props props;
  props.min = 5;
  props.max = 50;
  NumberButton::Props bound = bind(var, std::move(props));
  // The variable's range replaces the caller's 5 to 50, and so the 60 set below is taken although
  // it lies above the caller's maximum.
  EXPECT_EQ(bound.min, 0);
  EXPECT_EQ(bound.max, 100);
  EXPECT_TRUE(bound.modified());
  bound.set(60);
  EXPECT_EQ(var.value, 60);
  // An undeclared bound leaves the caller's.
  FakeVar<int> open{1, 1};
  NumberButton::Props unbounded;
  unbounded.max = 7;
  EXPECT_EQ(bind(open, std::move(unbounded)).max, 7);
}

}  // namespace
}  // namespace qstl::ui::test

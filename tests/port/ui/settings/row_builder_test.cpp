// The row builder on a settings page: lazy section headings, advanced and
// experimental rows left out and counted with the footer, external actions
// and the registry, the caller's number range, and where the badges go.
#include <gtest/gtest.h>

#include "port/ui/settings/settings_fixture.h"
#include "qstl/settings/overrides.h"
#include "ui/settings/row_controls.h"

namespace qstl::ui::test {
namespace {

using Level = RowSpec::Level;

// The level decides whether a row is built at all: with advanced settings off, the builder leaves
// out Advanced and Experimental rows and only notes their variables.
RowSpec spec(const char* label, Level level = Level::Basic) {
  RowSpec s;
  s.label = label;
  s.level = level;
  return s;
}

TEST_F(SettingsPage, HeadingsAreWrittenOnlyBeforeAShownRow) {
  auto& s = qstl::settings();
  open([&](RowBuilder& rows) {
    // Assigning a section writes nothing yet; the next shown row or notice writes it. The only row
    // under this one is left out, so the heading never appears.
    rows.section = "Only advanced";
    rows.toggle(s.tools.perfOverlay, spec("Performance overlay", Level::Advanced));
    // Overwritten before any row could use it, so it leaves no trace.
    rows.section = "Replaced";
    rows.section = "Display";
    rows.toggle(s.video.fullscreen, spec("Fullscreen"));
    // The second row of the same section: the heading was used up by Fullscreen and is not written
    // again.
    rows.toggle(s.video.vsync, spec("VSync"));
    rows.section = "About";
    rows.info(spec("Version"), "0.1.0");
    rows.section = "Warnings";
    rows.notice("<b>Careful</b>", "danger");
  });
  // There is no footer at the end although a row was left out, because that row's setting is still
  // at its default.
  const std::vector<std::string> want = {
      "section-heading:Display", "select-button:Fullscreen", "select-button:VSync", "section-heading:About",
      "select-button:Version",   "section-heading:Warnings", "div:<b>Careful</b>",
  };
  EXPECT_EQ(list_outline(), want);
  ASSERT_EQ(window_->page.rows.size(), 3u);  // a notice is no row
  EXPECT_EQ(row(0).default_text, "Off");
  EXPECT_EQ(row(1).default_text, "On");
  EXPECT_EQ(row(1).setting, find_setting_binding(&s.video.vsync));
  EXPECT_EQ(row(2).var, nullptr);
  EXPECT_TRUE(row(2).control->element()->IsClassSet("info-row"));
  // The notice is the seventh and last entry of the outline above, hence index 6.
  Rml::Element* notice = list_->element()->GetChild(6);
  EXPECT_TRUE(notice->IsClassSet("settings-notice"));
  EXPECT_TRUE(notice->IsClassSet("danger"));
}

TEST_F(SettingsPage, LeftOutAdvancedRowsAreCountedInTheFooter) {
  auto& s = qstl::settings();
  struct Case {
    std::vector<Var<bool>*> changed;
    std::string note;
  };
  // None, one and two changed settings: no footer at all, then the singular and the plural
  // wording.
  const Case cases[] = {
      {{}, ""},
      {{&s.tools.perfOverlay}, "<advanced-note>1 advanced option is changed.</advanced-note>"},
      {{&s.tools.perfOverlay, &s.tools.logFps}, "<advanced-note>2 advanced options are changed.</advanced-note>"},
  };
  for (const Case& c : cases) {
    for (Var<bool>* var : c.changed) var->set(true, false);
    open(
        [&](RowBuilder& rows) {
          rows.section = "Developer";
          rows.toggle(s.tools.perfOverlay, spec("Performance overlay", Level::Advanced));
          rows.toggle(s.tools.logFps, spec("Log FPS", Level::Experimental));
        },
        {&s.tools.perfOverlay, &s.tools.logFps});
    // Both left-out variables are listed in the order of their rows, changed or not. Only the
    // count in hidden_changed depends on their values.
    const std::vector<skellan::config::VarBase*> hidden = {&s.tools.perfOverlay, &s.tools.logFps};
    EXPECT_EQ(window_->page.hidden_vars, hidden);
    EXPECT_EQ(window_->page.hidden_changed, static_cast<int>(c.changed.size()));
    const std::vector<std::string> outline = list_outline();
    if (c.note.empty()) {
      // The streamed message is evaluated only when the check fails, so front() is never called on
      // an empty outline.
      EXPECT_TRUE(outline.empty()) << outline.front();
      EXPECT_TRUE(window_->page.rows.empty());
    } else {
      const std::vector<std::string> want = {"div:" + c.note, "select-button:Show Advanced Settings"};
      EXPECT_EQ(outline, want);
      // The footer's button is a row like the others, while the note above it is not.
      ASSERT_EQ(window_->page.rows.size(), 1u);
      EXPECT_EQ(window_->page.rows[0]->spec.label, "Show Advanced Settings");
    }
    window_->request_close();
    frame();
    // Back to the defaults, so that the next case counts only its own changes.
    for (Var<bool>* var : c.changed) var->reset();
  }
}

TEST_F(SettingsPage, ShowAdvancedSettingsTurnsThemOnAndTheyShow) {
  auto& s = qstl::settings();
  // A changed hidden setting is what brings up the footer; without it the page would be empty and
  // row(0) would throw.
  s.tools.perfOverlay.set(true, false);
  open([&](RowBuilder& rows) { rows.toggle(s.tools.perfOverlay, spec("Performance overlay", Level::Advanced)); },
       {&s.tools.perfOverlay});
  ASSERT_EQ(window_->page.rows.size(), 1u);
  auto* show = dynamic_cast<ControlledSelectButton*>(row(0).control);
  ASSERT_NE(show, nullptr);
  cues_.clear();
  show->activate();
  EXPECT_TRUE(s.interface.advancedSettings.get());
  EXPECT_EQ(cues_, std::vector<int>{1});
  // Builds the page afresh, now with the advanced row in it. `show` belongs to the page that is
  // replaced here and must not be used any more.
  window_->rebuild_page();
  frame();
  EXPECT_EQ(list_outline(), std::vector<std::string>{"select-button:Performance overlay"});
  // The setting is still changed, but its row now shows, so nothing is left to count and the
  // footer goes.
  EXPECT_TRUE(window_->page.hidden_vars.empty());
}

TEST_F(SettingsPage, ExternalActionsFollowTheRegistry) {
  // Out of range: ignored.
  register_settings_action(static_cast<SettingsAction>(5), [] {}, [] { return std::string("x"); });
  EXPECT_FALSE(settings_action_entry(static_cast<SettingsAction>(5)).run);
  // Registering empty functions clears the entry, whatever an earlier test left there.
  register_settings_action(SettingsAction::VerifyDisc, {}, {});
  EXPECT_EQ(settings_action_value(SettingsAction::VerifyDisc), "Not available yet");
  bool blocked = false;
  open([&](RowBuilder& rows) {
    // Two rows share one action. This one has no disabled note of its own and gets the standard
    // one; the second keeps the note it brings.
    rows.external_action(spec("Verify Disc"), SettingsAction::VerifyDisc);
    RowSpec save = spec("Save Manager");
    save.disabled = [&] { return blocked; };
    save.disabled_note = "Choose a working disc image first.";
    rows.external_action(std::move(save), SettingsAction::VerifyDisc);
  });
  auto* verify = static_cast<ControlledSelectButton*>(row(0).control);
  EXPECT_TRUE(verify->is_disabled());
  EXPECT_EQ(text_of(verify->value_element()), "Not available yet");
  EXPECT_EQ(row(0).spec.disabled_note, "Not available yet.");
  EXPECT_EQ(row(1).spec.disabled_note, "Choose a working disc image first.");
  show_help(0);
  ASSERT_NE(help_child("help-notes"), nullptr);
  EXPECT_NE(help_child("help-notes")->GetInnerRML().find("<note-text>Not available yet.</note-text>"),
            std::string::npos);

  // Registered later: the next refresh takes it.
  int runs = 0;
  register_settings_action(SettingsAction::VerifyDisc, [&] { ++runs; }, [] { return std::string("Verified"); });
  // The refresh reads the registry again without rebuilding the page, so `verify` still points to
  // a live control.
  frame();
  EXPECT_FALSE(verify->is_disabled());
  EXPECT_EQ(text_of(verify->value_element()), "Verified");
  verify->activate();
  EXPECT_EQ(runs, 1);
  // The row's own condition still counts once the action is registered: either reason is enough to
  // grey it.
  blocked = true;
  frame();
  EXPECT_TRUE(row(1).control->is_disabled());
  // An action that can run but has no value function shows an empty value, unlike the missing
  // action above with its "Not available yet".
  register_settings_action(SettingsAction::VerifyDisc, [&] { ++runs; }, {});
  frame();
  EXPECT_EQ(text_of(verify->value_element()), "");
  EXPECT_EQ(settings_action_value(SettingsAction::VerifyDisc), "");
  // The registry outlives the test, and the function registered last refers to the local `runs`,
  // so it has to be cleared before that goes.
  register_settings_action(SettingsAction::VerifyDisc, {}, {});
}

TEST_F(SettingsPage, NumberRowKeepsTheCallersRangeAndBadgesSitBeforeTheValue) {
  auto& s = qstl::settings();
  // Starts at the row's upper end, so the first key press already meets the limit.
  s.audio.musicVolume.set(50, false);
  open(
      [&](RowBuilder& rows) {
        NumberButton::Props props;
        props.min = 5;
        props.max = 50;
        props.step = 5;
        props.suffix = "%";
        rows.number(s.audio.musicVolume, std::move(props), spec("Music Volume"));
        rows.stepper(s.cheat.daySpeed, {0, 25, 100}, [](int v) { return std::to_string(v) + "%"; }, spec("Day Speed"));
      },
      {&s.audio.musicVolume, &s.cheat.daySpeed});
  // The default comes from the variable and is not cut to the row's range: it reads 100% although
  // this row ends at 50.
  EXPECT_EQ(row(0).default_text, "100%");
  ASSERT_TRUE(row(0).control->focus());
  key(SDLK_RIGHT);
  EXPECT_EQ(s.audio.musicVolume.get(), 50);  // the variable allows 100, the row stops at 50
  // The lower end: a step of 5 to the left would give 0, which is below the row's minimum of 5.
  s.audio.musicVolume.set(5, false);
  frame();
  key(SDLK_LEFT);
  EXPECT_EQ(s.audio.musicVolume.get(), 5);
  // Badges: before "value" on a select button, before the left chevron on
  // a stepper.
  Rml::Element* number = row(0).control->element();
  EXPECT_EQ(row(0).badges->GetParentNode(), number);
  // The badges' next sibling has to be the value, which checks that they sit directly before it
  // and not merely somewhere earlier.
  EXPECT_EQ(number->GetChild(row(0).badges->GetChildIndex() + 1)->GetTagName(), "value");
  auto* stepper = static_cast<StepperButton*>(row(1).control);
  EXPECT_EQ(stepper->element()->GetChild(row(1).badges->GetChildIndex() + 1), stepper->left_chevron());
  // The default runs through the stepper's own formatter, so 100 becomes "100%".
  EXPECT_EQ(row(1).default_text, "100%");
}

}  // namespace
}  // namespace qstl::ui::test

// The "Interface" page: the program's own menus, the start menu and its
// live scene, the update check, notifications, the game's HUD and the
// switch that shows the advanced rows of every page.
#include <fmt/format.h>

#include <algorithm>

#include "qstl/ui/settings_rows.h"
#include "qstl/ui/settings_testing.h"
#include "qstl/ui/ui.h"
#include "ui/settings/row_controls.h"

namespace qstl::ui {
namespace {

// Turns the interface settings, plus one backend setting, into rows that a RowBuilder lays out in
// the page's list and help panes. Rows are given references into the live settings object, so no
// separate copy of the values is kept here. Disabled checks, notes and status texts are passed as
// callables that look at the current state when they run, which lets an open page change without
// being rebuilt. The size helpers work from the same ceiling, so the stepper's text and the note
// in its help agree.
constexpr const char* kIconInfo = "\xEE\xA2\x8E";  // U+E88E

// Set by the first press of "Check Now" in the life of the process; from
// then on every Interface page shows the check's status.
bool update_check_requested = false;

// The ceiling never drops below 100, even when the window reports less room: a fit of 90 gives
// 100, a fit of 115 gives 115. menu_size_note repeats the formula because it also needs the raw
// fit, so change both together.
int menu_size_cap() { return std::max(max_ui_scale_percent(), 100); }

}  // namespace

// Zero is the stored form of Automatic and is handled before the ceiling is looked up. A size
// above the ceiling keeps its own number and adds the one in use: with a ceiling of 115, 130 reads
// "130% (using 115%)" while 110 reads "110%". The stored value is not lowered here.
std::string menu_size_text(int value) {
  if (value == 0) return "Automatic";
  const int cap = menu_size_cap();
  return value > cap ? fmt::format("{}% (using {}%)", value, cap) : fmt::format("{}%", value);
}

// Returns an empty string when the stored size is within the ceiling, which covers Automatic too,
// since 0 is below 100. The wording depends on whether the fit reaches 130, the stepper's top
// step. With a fit of 110 and a size of 125 the text says the window has room for 110%. With a fit
// of 130, only a stored size beyond the stepper's range, such as 150, gets a note.
std::string menu_size_note() {
  const int fit = max_ui_scale_percent();
  const int cap = std::max(fit, 100);
  if (qstl::settings().interface.uiScale.get() <= cap) return {};
  const std::string text =
      fit >= 130 ? fmt::format("Menus are using {}%, the largest size their layout fits.", cap)
                 : fmt::format("This window has room for {}% at most; menus grow further when the window does.", cap);
  return help_note("info", kIconInfo, text);
}

void SettingsWindow::build_interface(Rml::Element* page_element) {
  const PagePanes panes = make_panes(page_element);
  RowBuilder rows(*this, *panes.list, *panes.help);
  auto& ui = qstl::settings().interface;
  auto& backend = qstl::settings().backend;
  const char* product = product_name();

  // The section is state on the builder, set ahead of the rows it heads. Moving a row past one of
  // these assignments moves it to another section.
  rows.section = product;
  // Zero comes first so that Automatic sits at one end of the stepper, followed by twelve sizes
  // from 75 to 130. If the upper bound changes, the 130 in menu_size_note has to change with it.
  std::vector<int> sizes{0};
  for (int v = 75; v <= 130; v += 5) sizes.push_back(v);
  RowSpec menu_size = row_spec(
      "Menu Size",
      fmt::format("Size of {}'s own menus. 100% fits the menus to the window and grows with it. This does not change "
                  "the game's HUD.",
                  product));
  // Has to be set before the spec is moved into the stepper call. The inner lambda captures
  // nothing and asks for the note afresh, so the text can follow a change of window size.
  menu_size.extra_help = [](Pane& help) { help.add<LiveRml>("help-notes", [] { return menu_size_note(); }); };
  rows.stepper(ui.uiScale, std::move(sizes), menu_size_text, std::move(menu_size));
  rows.toggle(ui.reduceMotion,
              row_spec("Reduce Motion", "Replace sliding and bouncing menu animations with quick fades."));
  rows.toggle(ui.highContrast, row_spec("High Contrast", "Solid panels and stronger outlines for easier reading."));
  rows.choice(ui.glassEffects,
              std::vector<Choice<GlassEffects>>{
                  {GlassEffects::off, "Off"}, {GlassEffects::blur, "Blur"}, {GlassEffects::full, "Full"}},
              row_spec("Glass Effects", fmt::format("How see-through {}'s panels are. Off is fastest.", product)));
  // This value is stored with the backend settings, not the interface ones, although its row
  // belongs with the menus.
  rows.toggle(backend.skipLauncher,
              row_spec("Skip Start Menu",
                       fmt::format("Start the game as soon as {} opens. You can still reach every setting with F1 in "
                                   "game.",
                                   product)));
  rows.toggle(ui.liveBackground,
              row_spec("Live Start Menu",
                       "Show Brask and his Tufflet behind the start menu. Turn this off for a still backdrop, which "
                       "starts faster on slow computers."));

  // The live scene's rows wait for "Live Start Menu"; they follow it at
  // every refresh.
  auto scene_row = [live = &ui.liveBackground](std::string label, std::string help) {
    RowSpec spec = row_spec(std::move(label), std::move(help));
    // Holds the setting's address, not its value: a captured bool would freeze the answer at the
    // moment the page was built. The settings object must therefore outlive the rows.
    spec.disabled = [live] { return !live->get(); };
    spec.disabled_note = "Turn on Live Start Menu to choose this.";
    return spec;
  };
  rows.section = "Start Menu";
  rows.choice(ui.sceneArea,
              std::vector<Choice<SceneArea>>{{SceneArea::forest, "Awakening Wood"},
                                             {SceneArea::tutorial, "Valley of Repose", false},
                                             {SceneArea::last, "Wistful Wild", false},
                                             {SceneArea::season, "Follow the Season", false}},
              scene_row("Location", "Where Brask's ship has landed behind the start menu."));
  rows.choice(ui.sceneTime,
              std::vector<Choice<SceneTime>>{{SceneTime::morning, "Morning"},
                                             {SceneTime::day, "Day"},
                                             {SceneTime::evening, "Evening"},
                                             {SceneTime::night, "Night"},
                                             {SceneTime::clock, "Follow the Clock"}},
              scene_row("Time of Day",
                        "The light behind the start menu. Follow the Clock matches the time on your computer."));
  rows.choice(ui.sceneMusic,
              std::vector<Choice<SceneMusic>>{{SceneMusic::tuffopedia, "Tuflopedia"},
                                              {SceneMusic::worldmap, "World Map"},
                                              {SceneMusic::challenge, "Challenge Mode"},
                                              {SceneMusic::hiscore, "High Scores"},
                                              {SceneMusic::off, "Off"}},
              scene_row("Music", "The tune that plays in the start menu, from the game's own soundtrack."));
  // The take-off plays in the live scene, so this row goes through scene_row as well and is
  // disabled together with the others.
  rows.choice(ui.launchAnimation,
              std::vector<Choice<LaunchAnimation>>{{LaunchAnimation::full, "On"}, {LaunchAnimation::off, "Off"}},
              scene_row("Take-off",
                        "The take-off when you press Play. Press any button to skip it. Reduce Motion keeps the "
                        "cameras still."));

  rows.section = "Updates";
  rows.toggle(ui.checkForUpdates,
              row_spec("Check for Updates",
                       fmt::format("Look for a new {0} release when the start menu opens. {0} only tells you about "
                                   "it; it never downloads or installs anything. The check contacts GitHub and sends "
                                   "no personal information.",
                                   product)));
  RowSpec check_now = row_spec("Check Now", fmt::format("Look for a new {} release now.", product));
  // Looks the action up at each check, so the row becomes usable once a handler exists, with no
  // rebuild of the page.
  check_now.disabled = [] { return !settings_action_entry(SettingsAction::CheckForUpdates).run; };
  check_now.disabled_note = "Not available yet.";
  rows.add_action(
      std::move(check_now),
      [] {
        // Tests the handler again at the moment of the press, so the press does not rely on an
        // earlier disabled check. Without a handler nothing runs and the flag stays unset.
        const auto& run = settings_action_entry(SettingsAction::CheckForUpdates).run;
        if (!run) return;
        // Set before the handler runs, so a refresh that happens during the check can already show
        // its status.
        update_check_requested = true;
        run();
      },
      [] {
        // Until the first press the row shows no value, even if the action already has one to
        // report.
        return update_check_requested ? settings_action_value(SettingsAction::CheckForUpdates) : std::string();
      },
      nullptr);

  rows.section = "Notifications";
  rows.toggle(ui.controllerToasts,
              row_spec("Controller Messages", "Tell you when a controller connects or disconnects."));
  rows.toggle(ui.menuHint,
              row_spec("Menu Reminder", "Show \"Press F1 for the menu\" for a moment when the game starts."));
  rows.toggle(ui.shaderIndicator,
              row_spec("Shader Activity",
                       "Show a small spinner while the graphics card prepares new effects. Short stutters while it "
                       "is visible are normal the first time you see something."));

  rows.section = "Game";
  rows.toggle(ui.hideHud,
              row_spec("Hide HUD",
                       "Hide the game's on-screen display: Tufflet counts, the sun meter and health. Handy for "
                       "screenshots."));
  rows.choice(ui.hudLayout,
              std::vector<Choice<HudLayout>>{
                  {HudLayout::centered, "Centred"}, {HudLayout::edges, "At the Edges"}, {HudLayout::stretched, "Stretched"}},
              row_spec("HUD Layout",
                       "Where the HUD sits on wide screens. At the Edges keeps each part in its corner; Centred keeps "
                       "the original 4:3 layout in the middle."));
  rows.choice(ui.hudMaxAspect,
              std::vector<Choice<HudMaxAspect>>{{HudMaxAspect::wide_16_9, "16:9"},
                                                {HudMaxAspect::wide_21_9, "21:9"},
                                                {HudMaxAspect::unlimited, "Unlimited"}},
              row_spec("HUD Width Limit",
                       "On very wide screens, keep the HUD within this shape so it stays in view."));

  rows.section = "Advanced";
  // Built without the Advanced level: with it, the switch would be hidden by the very setting it
  // controls.
  rows.toggle(ui.advancedSettings,
              row_spec("Advanced Settings",
                       "Show extra options meant for troubleshooting and testing, including experimental features "
                       "that may not work properly."));
}

namespace testing {
// The flag outlives windows and pages, so without this a press in one test would make the status
// show up in the next.
void forget_update_check_request() { update_check_requested = false; }
}  // namespace testing

}  // namespace qstl::ui

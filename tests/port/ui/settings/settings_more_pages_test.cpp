// The settings window's "Gameplay", "Cheats", "Online", "Interface" and
// "Tools" pages headless, over the program's real settings: a dump of
// every row of each page, the host's values during a match, the day-speed
// and menu-size steppers, typed names, the live-scene rows, "Check Now",
// and "Reset All Settings" against a settings file in a scratch folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "port/settings/settings_fixture.h"
#include "port/ui/settings/settings_fixture.h"
#include "qstl/session/game_thread.h"
#include "qstl/settings/config_file.h"
#include "qstl/settings/overrides.h"
#include "qstl/settings/restart.h"
#include "qstl/ui/online_ui.h"
#include "qstl/ui/preset_window.h"
#include "qstl/ui/settings_testing.h"
#include "qstl/ui/ui.h"
#include "support/permissions.h"
#include "ui/settings/row_controls.h"

namespace qstl::ui::test {
namespace {

// Goes with the name "lock" in the help_note calls below. The tests search a row's help for the
// whole note, so name, icon and text have to match together.
constexpr const char* kIconLock = "\xEE\xA2\x97";
constexpr const char* kIconInfo = "\xEE\xA2\x8E";

// A match runs while installed.
class RunningMatch : public qstl::session::GameThread {
 public:
  bool match_started() override { return true; }
  bool ended() override { return false; }
  bool exists() override { return true; }
};

// Copies the file character by character through stream-buffer iterators, which skip no
// whitespace, so two reads can be compared exactly. A file that cannot be opened gives an empty
// string.
std::string read_text(const std::filesystem::path& path) {
  std::ifstream file(path);
  return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// Settings, the restart baseline, registered actions, host values and the installed match all live
// outside the fixture object. They are cleared around each test so that one test's changes cannot
// show up in another's rows.
class MorePages : public SettingsTabs {
 protected:
  // The settings are reset before the headless UI starts, so it comes up over default values. The
  // restart baseline is recorded after the reset for the same reason.
  void SetUp() override {
    qstl::testing_support::reset_all_settings();
    HeadlessUi::SetUp();
    record_restart_baseline();
    forget_actions();
  }
  // The window goes first, while the UI it belongs to is still up, and the base class tears down
  // last. Some tests never open a window or have closed theirs already, hence the null check.
  void TearDown() override {
    if (window_ != nullptr) close();
    online_ui::release_host_settings();
    qstl::session::install(nullptr);
    forget_actions();
    qstl::testing_support::reset_all_settings();
    record_restart_baseline();
    SettingsTabs::TearDown();
  }
  // Focuses a row and presses its key.
  void press(const std::string& label, SDL_Keycode keycode = SDLK_RETURN) {
    // The ASSERT macros return from this helper only, which is also why it returns void. After a
    // failed press the calling test carries on with its next statement.
    ASSERT_NE(row(label), nullptr) << label;
    ASSERT_TRUE(row(label)->control->focus()) << label;
    key(keycode);
    frame();
  }
  // The tags of the list pane's last child and its text.
  std::string last_in_list() const {
    Rml::Element* list = window_->page_components().at(0)->element();
    Rml::Element* last = list->GetChild(list->GetNumChildren() - 1);
    return last == nullptr ? std::string() : last->GetTagName() + ":" + text_of(last);
  }
};

// ---- Golden dumps

TEST_F(MorePages, EveryPageShowsItsRowsWithAdvancedSettingsOffAndOn) {
  // Each expected line reads "label | value | enabled or disabled | default or modified | control
  // tag". The whole vector is compared, so a missing, extra or moved row fails just as a wrong
  // value does.
  struct Page {
    const char* tab;
    bool advanced;
    std::vector<std::string> rows;
  };
  const std::vector<std::string> interface_rows = {
      "Menu Size | 100% | enabled | default | stepper-button",
      "Reduce Motion | Off | enabled | default | bool-button",
      "High Contrast | Off | enabled | default | bool-button",
      "Glass Effects | Blur | enabled | default | dropdown-button",
      "Skip Start Menu | Off | enabled | default | bool-button",
      "Live Start Menu | On | enabled | default | bool-button",
      "Location | Awakening Wood | enabled | default | dropdown-button",
      "Time of Day | Morning | enabled | default | dropdown-button",
      "Music | Tuflopedia | enabled | default | dropdown-button",
      "Take-off | On | enabled | default | dropdown-button",
      "Check for Updates | On | enabled | default | bool-button",
      "Check Now |  | disabled | default | action-row",
      "Controller Messages | On | enabled | default | bool-button",
      "Menu Reminder | On | enabled | default | bool-button",
      "Shader Activity | On | enabled | default | bool-button",
      "Hide HUD | Off | enabled | default | bool-button",
      "HUD Layout | At the Edges | enabled | default | dropdown-button",
      "HUD Width Limit | 16:9 | enabled | default | dropdown-button",
  };
  // The two Interface lists differ only in their last line. Turning Advanced Settings on moves it
  // off its default, so the same row then reads "modified".
  std::vector<std::string> interface_on = interface_rows;
  interface_on.push_back("Advanced Settings | On | enabled | modified | bool-button");
  std::vector<std::string> interface_off = interface_rows;
  interface_off.push_back("Advanced Settings | Off | enabled | default | bool-button");
  // SetUp forgets all registered actions, which is why Save Manager and Reset All Controls read
  // "Not available yet" here. The Data Folder line is built at run time because the path depends
  // on the machine.
  const std::vector<std::string> tools_basic = {
      "Save Manager | Not available yet | disabled | default | action-row",
      "Data Folder | " + shorten_home(data_folder_path()) + " | enabled | default | action-row",
      "Reset All Settings |  | enabled | default | action-row",
      "Reset All Controls | Not available yet | disabled | default | action-row",
      "Choose Preset |  | enabled | default | action-row",
  };
  // Advanced settings only add rows after the basic ones on this page, so the longer list starts
  // as a copy of the basic one.
  std::vector<std::string> tools_on = tools_basic;
  for (const char* line : {"Performance Overlay | Off | enabled | default | bool-button",
                           "Log Detail | Info | enabled | default | dropdown-button",
                           "Show Crash Screen | Off | enabled | default | bool-button",
                           "Log Frame Rate | Off | enabled | default | bool-button",
                           "Scheduler Log | Off | enabled | default | bool-button",
                           "Audio Log | Off | enabled | default | bool-button",
                           "Audio Voice Log | Off | enabled | default | bool-button"}) {
    tools_on.push_back(line);
  }
  const std::vector<std::string> gameplay = {
      "Pause While Menu Is Open | On | enabled | default | bool-button",
      "Pause in Background | Off | enabled | default | bool-button",
      "Skip Boot Logos | On | enabled | default | bool-button",
      "Demo Movies When Idle | On | enabled | default | bool-button",
      "Season | As Original | enabled | default | dropdown-button",
  };
  const std::vector<std::string> cheats = {
      "Unlock Challenge Mode | Off | enabled | default | bool-button",
      "Day Speed | Normal | enabled | default | stepper-button",
      "Allow Sunset on Day 1 | Off | enabled | default | bool-button",
      "Invincible Captains | Off | enabled | default | bool-button",
      "Unlimited Sprays | Off | enabled | default | bool-button",
  };
  const std::vector<std::string> online = {
      "Player Name | Player | enabled | default | text-field",
      "Lobby Server | None | enabled | default | text-field",
  };
  // Gameplay, Cheats and Online appear twice with the same rows, which checks that the advanced
  // switch leaves those three pages alone.
  const std::vector<Page> pages = {
      {"Gameplay", false, gameplay}, {"Gameplay", true, gameplay},       {"Cheats", false, cheats},
      {"Cheats", true, cheats},      {"Online", false, online},          {"Online", true, online},
      {"Interface", false, interface_off}, {"Interface", true, interface_on}, {"Tools", false, tools_basic},
      {"Tools", true, tools_on},
  };
  for (const Page& page : pages) {
    // The switch is set before the window opens so that the page is built with it. Each case gets
    // a window of its own.
    qstl::settings().interface.advancedSettings.set(page.advanced, false);
    open(false, page.tab);
    EXPECT_EQ(dump(), page.rows) << page.tab << (page.advanced ? " advanced" : "");
    close();
  }
}

// ---- Gameplay and Cheats

TEST_F(MorePages, GameplayNamesTheProgramAndShowsNoSeasonItDoesNotKnow) {
  open(false, "Gameplay");
  EXPECT_NE(row("Pause While Menu Is Open")->spec.help.find("while the Quistal menu is open"), std::string::npos);
  close();
  // 9 matches no entry of the Season dropdown. The row must then show an empty value, not the name
  // of some other season.
  qstl::settings().game.titleSeason.set(static_cast<TitleSeason>(9), false);
  open(false, "Gameplay");
  EXPECT_EQ(value("Season"), "");
}

TEST_F(MorePages, TheHostsValuesLockThePauseAndCheatRowsUntilTheMatchEnds) {
  auto& s = qstl::settings();
  // Each of the player's values is the opposite of, or a different number from, what the match
  // imposes. Day Speed is 50 here and 300 from the host, so the text shown tells which of the two
  // is in effect.
  s.game.pauseInMenu.set(true, false);
  s.game.pauseInBackground.set(true, false);
  s.cheat.daySpeed.set(50, false);
  s.cheat.infiniteSprays.set(false, false);
  RunningMatch match;
  qstl::session::install(&match);
  const OnlineInPhase online(4);
  // The host's text names only the two cheats. The pause rows are not in it, yet both must read
  // Off and be locked while the match runs.
  ASSERT_TRUE(online_ui::apply_host_settings_text("{\"cheat.daySpeed\": 300, \"cheat.infiniteSprays\": true}"));
  const std::string host_note = help_note("lock", kIconLock, "Set by the host of this online game.");
  struct Case {
    const char* tab;
    const char* label;
    std::string host, own;
  };
  const Case cases[] = {
      {"Gameplay", "Pause While Menu Is Open", "Off", "On"},
      {"Gameplay", "Pause in Background", "Off", "On"},
      {"Cheats", "Day Speed", "300%", "50%"},
      {"Cheats", "Unlimited Sprays", "On", "Off"},
  };
  for (const Case& c : cases) {
    open(false, c.tab);
    EXPECT_EQ(value(c.label), c.host) << c.label;
    EXPECT_TRUE(disabled(c.label)) << c.label;
    EXPECT_NE(help_of(c.label).find(host_note), std::string::npos) << c.label;
    // The match ends: the player's own values are back on the next frame.
    online_ui::release_host_settings();
    frame();
    EXPECT_EQ(value(c.label), c.own) << c.label;
    EXPECT_FALSE(disabled(c.label)) << c.label;
    close();
    // The release above ended the hold for the cheats too, so it is applied again before the next
    // case opens its window.
    ASSERT_TRUE(online_ui::apply_host_settings_text("{\"cheat.daySpeed\": 300, \"cheat.infiniteSprays\": true}"));
  }
}

TEST_F(MorePages, DaySpeedStepsThroughItsListAndWrapsOnlyWhenActivated) {
  auto& speed = qstl::settings().cheat.daySpeed;
  struct Case {
    int start;
    SDL_Keycode key;
    std::string shown, after;
  };
  // Left from 100 gives 75 and right gives 125. Left from 25 reaches the bottom entry, "Sun
  // stopped". At 400 the right key stays put while Return wraps round to the bottom. 1000 is
  // outside the list, and left brings it to the nearest listed value, 400.
  const Case cases[] = {
      {100, SDLK_LEFT, "Normal", "75%"},        {100, SDLK_RIGHT, "Normal", "125%"},
      {25, SDLK_LEFT, "25%", "Sun stopped"},    {400, SDLK_RIGHT, "400%", "400%"},
      {400, SDLK_RETURN, "400%", "Sun stopped"}, {1000, SDLK_LEFT, "1000%", "400%"},
  };
  for (const Case& c : cases) {
    speed.set(c.start, false);
    open(false, "Cheats");
    EXPECT_EQ(value("Day Speed"), c.shown) << c.start;
    // A row stores a general control, so the cast both proves that this one is a stepper and gives
    // access to its chevron.
    auto* stepper = dynamic_cast<StepperButton*>(row("Day Speed")->control);
    ASSERT_NE(stepper, nullptr);
    // The right chevron carries the "end" class from 400 upwards, so a stored 1000 counts as being
    // at the end as well.
    EXPECT_EQ(stepper->right_chevron()->IsClassSet("end"), c.start >= 400) << c.start;
    // Drops whatever cues opening the window produced, so that the check after the press sees only
    // what the press caused.
    cues_.clear();
    press("Day Speed", c.key);
    EXPECT_EQ(value("Day Speed"), c.after) << c.start << " " << SDL_GetKeyName(c.key);
    // A step that stays put writes nothing and plays nothing.
    if (c.shown == c.after) {
      EXPECT_TRUE(cues_.empty());
    }
    close();
  }
  // Pins the length and the top of the list, because the cases above rely on 400 being its last
  // entry.
  EXPECT_EQ(day_speed_values().size(), 17u);
  EXPECT_EQ(day_speed_values().back(), 400);
}

// ---- Online

TEST_F(MorePages, TypedNamesAndServersAreStoredNormalised) {
  auto& online = qstl::settings().online;
  open(false, "Online");
  // Empty: the placeholder in its style, and the server's default named.
  auto* name_field = dynamic_cast<TextField*>(row("Player Name")->control);
  ASSERT_NE(name_field, nullptr);
  EXPECT_EQ(value("Player Name"), "Player");
  EXPECT_TRUE(name_field->value_element()->IsClassSet("placeholder"));
  EXPECT_EQ(value("Lobby Server"), "None");
  EXPECT_NE(help_of("Lobby Server").find("Default: none yet"), std::string::npos);
  struct Case {
    const char* label;
    std::string typed, stored;
  };
  // Covers trimming of spaces, tabs and line ends, removal of control characters inside a name,
  // and the cut from 30 characters to 24. The second literal is split before its last "a" because
  // the compiler would otherwise read that letter as part of the hex escape.
  const Case cases[] = {
      {"Player Name", "  Ana  ", "Ana"},
      {"Player Name", "A\x01n\x7F" "a", "Ana"},
      {"Player Name", std::string(30, 'x'), std::string(24, 'x')},
      {"Lobby Server", " \twss://lobby.example\r\n", "wss://lobby.example"},
  };
  for (const Case& c : cases) {
    // Return opens the field, select-all with Backspace clears what is there, and the second
    // Return commits. Without the clearing, the second Player Name case would be typed on to the
    // "Ana" left by the first.
    press(c.label);
    key(SDLK_A, SDL_KMOD_CTRL);
    key(SDLK_BACKSPACE);
    type_text(c.typed.c_str());
    key(SDLK_RETURN);
    frame();
    const std::string stored = std::string(c.label) == "Player Name" ? online.playerName.get() : online.serverUrl.get();
    EXPECT_EQ(stored, c.stored) << c.label << " typed \"" << c.typed << "\"";
  }
  EXPECT_FALSE(name_field->value_element()->IsClassSet("placeholder"));
  // A name set: the default line names "Player"; the server's own extra
  // line goes once an address is set, and the default line says it.
  const std::string name_help = help_of("Player Name");
  EXPECT_NE(name_help.find("Default: Player"), std::string::npos) << name_help;
  const std::string server_help = help_of("Lobby Server");
  // Equal first and last positions mean that the text occurs at most once. They are also equal
  // when it is absent, so the next check is needed to make it exactly once.
  EXPECT_EQ(server_help.find("Default: none yet"), server_help.rfind("Default: none yet")) << server_help;
  EXPECT_NE(server_help.find("Default: none yet"), std::string::npos) << server_help;
  close();

  // A value on the environment layer locks the row, and the help has to name the variable
  // responsible. The window was closed first so that the page is built over the held value.
  online.serverUrl.set_on_layer(environment_layer(), "wss://held.example");
  open(false, "Online");
  EXPECT_TRUE(disabled("Lobby Server"));
  EXPECT_EQ(value("Lobby Server"), "wss://held.example");
  EXPECT_NE(help_of("Lobby Server").find("<b>QSTL_SERVER_URL</b>"), std::string::npos);
}

// ---- Interface

TEST_F(MorePages, TheLiveSceneRowsFollowLiveStartMenuWithoutARebuild) {
  auto& ui = qstl::settings().interface;
  ui.liveBackground.set(false, false);
  open(false, "Interface");
  const std::vector<std::unique_ptr<SettingsWindow::Row>>* rows = &window_->page.rows;
  // Remembers the address of the first row object. If it is unchanged after Live Start Menu is
  // pressed, the four scene rows were enabled in place and the page was not built again.
  SettingsWindow::Row* first = rows->front().get();
  const char* scene[] = {"Location", "Time of Day", "Music", "Take-off"};
  const std::string note = help_note("info", kIconInfo, "Turn on Live Start Menu to choose this.");
  for (const char* label : scene) {
    EXPECT_TRUE(disabled(label)) << label;
    EXPECT_NE(help_of(label).find(note), std::string::npos) << label;
  }
  press("Live Start Menu");
  EXPECT_TRUE(ui.liveBackground.get());
  for (const char* label : scene) EXPECT_FALSE(disabled(label)) << label;
  EXPECT_EQ(window_->page.rows.front().get(), first) << "no rebuild";

  // Location: four entries, only the first can be picked; a stored 2 shows
  // nothing until that pick.
  close();
  ui.sceneArea.set(SceneArea::yakushima, false);
  open(false, "Interface");
  EXPECT_EQ(value("Location"), "");
  press("Location");
  auto* dropdown = dynamic_cast<DropdownButton*>(row("Location")->control);
  ASSERT_NE(dropdown, nullptr);
  std::vector<Rml::Element*> entries;
  dropdown->element()->GetElementsByTagName(entries, "context-menu-entry");
  ASSERT_EQ(entries.size(), 4u);
  std::vector<std::string> shown;
  for (Rml::Element* e : entries) {
    // An entry's second child holds its label. Adding "(greyed)" for the disabled attribute lets
    // one comparison cover the names, their order and which of them can be picked.
    shown.push_back(text_of(e->GetChild(1)) + (e->HasAttribute("disabled") ? " (greyed)" : ""));
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"Awakening Wood", "Valley of Repose (greyed)", "Wistful Wild (greyed)",
                                             "Follow the Season (greyed)"}));
  click(entries[2]);
  frame();
  EXPECT_EQ(ui.sceneArea.get(), SceneArea::yakushima) << "a greyed entry cannot be picked";
  // Clicks an element collected before the refused click, so the dropdown's entries must still be
  // there after a greyed one was clicked.
  click(entries[0]);
  frame();
  EXPECT_EQ(ui.sceneArea.get(), SceneArea::forest);
  EXPECT_EQ(value("Location"), "Awakening Wood");
}

TEST_F(MorePages, MenuSizeNamesTheSizeInUseAndWhyWhenTheWindowHoldsItBack) {
  auto& scale = qstl::settings().interface.uiScale;
  // There are two reasons for a smaller size than the one asked for: the window is too small, or
  // the layout has reached its largest size. Each has its own note, and the cases check that the
  // right one appears.
  const std::string small_room =
      help_note("info", kIconInfo, "This window has room for 110% at most; menus grow further when the window does.");
  const std::string largest = help_note("info", kIconInfo, "Menus are using 133%, the largest size their layout fits.");
  struct Case {
    int width, height;  // the window, which sets the largest fit
    int value;
    std::string shown, note;
  };
  // At 704 by 600 there is room for 110%, so 130 is shown as "130% (using 110%)" while 100 fits
  // and needs no note. At 1920 by 1080 the limit is 133%, so 150 is held back and 130 is not. 0
  // reads "Automatic" and gets no note even in the small window.
  const Case cases[] = {
      {704, 600, 130, "130% (using 110%)", small_room},
      {704, 600, 100, "100%", ""},
      {1920, 1080, 150, "150% (using 133%)", largest},
      {1920, 1080, 130, "130%", ""},
      {704, 600, 0, "Automatic", ""},
  };
  for (const Case& c : cases) {
    set_window_size(c.width, c.height, 1.0f);
    scale.set(c.value, false);
    open(false, "Interface");
    EXPECT_EQ(value("Menu Size"), c.shown) << c.width << " " << c.value;
    EXPECT_EQ(menu_size_note(), c.note) << c.width << " " << c.value;
    // A case without a note is left out here, because a search for empty text succeeds in any
    // string and would prove nothing.
    if (!c.note.empty()) {
      EXPECT_NE(help_of("Menu Size").find(c.note), std::string::npos);
    }
    close();
  }
  // 150 from the file: left gives the nearest listed size, right writes
  // nothing.
  set_window_size(1920, 1080, 1.0f);
  scale.set(150, false);
  open(false, "Interface");
  cues_.clear();
  // Right is tried first because it must leave 150 in place, which is then the starting point for
  // the step to the left.
  press("Menu Size", SDLK_RIGHT);
  EXPECT_EQ(scale.get(), 150);
  EXPECT_TRUE(cues_.empty());
  press("Menu Size", SDLK_LEFT);
  EXPECT_EQ(scale.get(), 130);
}

TEST_F(MorePages, NextStartNotesDependOnWhereTheWindowWasOpened) {
  const std::string next_time = "Takes effect the next time Quistal starts.";
  const std::string each_time = "Used each time Quistal starts.";
  struct Case {
    bool start_menu;
    const char* label;
    std::string note;  // empty: neither note
  };
  // Opened from the menu bar, the start menu rows other than Take-off say that they wait for the
  // next start. Opened from the start menu, only Skip Start Menu has a note, and it is the other
  // one.
  const Case cases[] = {
      {false, "Skip Start Menu", next_time}, {false, "Live Start Menu", next_time},
      {false, "Location", next_time},        {false, "Time of Day", next_time},
      {false, "Music", next_time},           {false, "Take-off", ""},
      {false, "Reduce Motion", ""},          {true, "Skip Start Menu", each_time},
      {true, "Live Start Menu", ""},         {true, "Location", ""},
      {true, "Time of Day", ""},             {true, "Music", ""},
  };
  for (const Case& c : cases) {
    open(c.start_menu, "Interface");
    const std::string help = help_of(c.label);
    for (const std::string& note : {next_time, each_time}) {
      // Holds only if the note is present exactly when the case expects it. For a case with an
      // empty note this demands that both notes are absent.
      EXPECT_EQ(help.find(note) != std::string::npos, note == c.note)
          << (c.start_menu ? "start menu, " : "menu bar, ") << c.label << ": " << note;
    }
    close();
  }
}

TEST_F(MorePages, CheckNowFollowsTheCheckOnceItWasPressed) {
  open(false, "Interface");
  EXPECT_TRUE(disabled("Check Now"));
  EXPECT_NE(help_of("Check Now").find("Not available yet."), std::string::npos);
  close();

  int runs = 0;
  std::string status = "Checking for updates...";
  // Both callbacks capture by reference. The test can therefore change the status text later and
  // see it on the row after a frame, without registering the action again.
  register_settings_action(SettingsAction::CheckForUpdates, [&] { ++runs; }, [&] { return status; });
  open(false, "Interface");
  EXPECT_FALSE(disabled("Check Now"));
  EXPECT_EQ(value("Check Now"), "") << "no status before the first press";
  press("Check Now");
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(value("Check Now"), "Checking for updates...");
  status = "You're up to date (v1.0).";
  frame();
  EXPECT_EQ(value("Check Now"), status);
  close();
  // A window opened later in the same run shows the status at once.
  open(true, "Interface");
  EXPECT_EQ(value("Check Now"), status);
  // That the button was pressed is remembered beyond the window, but opening a new window must not
  // start another check.
  EXPECT_EQ(runs, 1);
}

TEST_F(MorePages, AdvancedSettingsRebuildsThePageAndShowsTheDeveloperRows) {
  open(false, "Interface");
  // Kept only to be compared with the new first row. The rebuild replaces the row objects, so this
  // pointer must not be read after it.
  SettingsWindow::Row* first = window_->page.rows.front().get();
  press("Advanced Settings");
  frame();
  EXPECT_NE(window_->page.rows.front().get(), first) << "rebuilt on the next update";
  ASSERT_TRUE(window_->select_tab("Tools"));
  frame();
  EXPECT_NE(row("Log Detail"), nullptr);
  ASSERT_TRUE(window_->select_tab("Interface"));
  frame();
  press("Advanced Settings");
  frame();
  ASSERT_TRUE(window_->select_tab("Tools"));
  frame();
  EXPECT_EQ(row("Log Detail"), nullptr);
}

// ---- Tools

TEST_F(MorePages, SaveManagerWaitsForTheStartMenuAndTheRowsSayWhatIsMissing) {
  int opened = 0;
  // The action is registered in both halves of this test. What disables the row in the first half
  // is that the window was not opened from the start menu.
  register_settings_action(SettingsAction::SaveManager, [&] { ++opened; }, {});
  open(false, "Tools");
  EXPECT_TRUE(disabled("Save Manager"));
  EXPECT_NE(help_of("Save Manager").find("Return to the start menu to manage saves."), std::string::npos);
  EXPECT_TRUE(disabled("Reset All Controls"));
  EXPECT_NE(help_of("Reset All Controls").find("Not available yet."), std::string::npos);
  close();
  open(true, "Tools");
  EXPECT_FALSE(disabled("Save Manager"));
  press("Save Manager");
  EXPECT_EQ(opened, 1);
}

TEST_F(MorePages, ToolsEndsAfterChoosePresetUnlessAHiddenOptionChanged) {
  open(false, "Tools");
  // Searching backwards from position 0 can match only at the very start, so this is a prefix
  // test. The text after the label does not matter.
  EXPECT_EQ(last_in_list().rfind("select-button:Choose Preset", 0), 0u) << last_in_list();
  close();
  // As QSTL_FPS=1 sets it.
  qstl::settings().tools.logFps.set_on_layer(environment_layer(), true);
  open(false, "Tools");
  // Log Frame Rate is a row that shows only with advanced settings on. They are off here, so its
  // changed value is counted as hidden, and that count brings in the extra row and the message.
  EXPECT_EQ(window_->page.hidden_changed, 1);
  EXPECT_NE(row("Show Advanced Settings"), nullptr);
  Rml::Element* list = window_->page_components().at(0)->element();
  EXPECT_NE(list->GetInnerRML().find("1 advanced option is changed."), std::string::npos);
}

TEST_F(MorePages, ChoosePresetOpensTheOrdinaryChooser) {
  // No preset has been chosen yet, and still the chooser opened from this row must not report
  // itself as the first-run one.
  ASSERT_FALSE(qstl::settings().interface.presetChosen.get());
  open(true, "Tools");
  press("Choose Preset");
  auto* chooser = dynamic_cast<PresetWindow*>(top_interactive_document());
  ASSERT_NE(chooser, nullptr);
  EXPECT_FALSE(chooser->first_run());
  chooser->hide(true);
  frame();
}

// ---- Reset All Settings

class ResetAllSettings : public MorePages {
 protected:
  void SetUp() override {
    MorePages::SetUp();
    // Loading gives code 1 here, before anything has been saved to the scratch file. The same load
    // gives 0 once a saved file is read back.
    ASSERT_EQ(settings_file_.load().code, 1);
    auto& s = qstl::settings();
    // The three disc values and the chosen preset must survive a reset. The other five values are
    // set away from their defaults so that the tests can see them go.
    s.backend.discPath.set("/discs/tufflet.iso", false);
    s.backend.discVerification.set(DiscVerification::verified, false);
    s.backend.discFingerprint.set("f00d", false);
    s.interface.presetChosen.set(true, false);
    s.online.playerName.set("Ana", false);
    s.interface.lastSeenVersion.set("0.9.0", false);
    s.interface.advancedSettings.set(true, false);
    s.audio.masterVolume.set(35, false);
    s.interface.reduceMotion.set(true, false);
    save_settings_if_loaded();
    before_ = read_text(path_);
  }
  // Uses EXPECT because ASSERT cannot be used in a function that returns a value. It may return
  // null, so each caller checks the pointer itself.
  Modal* open_modal() {
    open(true, "Tools");
    press("Reset All Settings");
    auto* modal = dynamic_cast<Modal*>(top_interactive_document());
    EXPECT_NE(modal, nullptr);
    return modal;
  }
  void expect_unchanged(const char* how) {
    auto& s = qstl::settings();
    EXPECT_EQ(s.online.playerName.get(), "Ana") << how;
    EXPECT_EQ(s.audio.masterVolume.get(), 35) << how;
    EXPECT_TRUE(s.interface.advancedSettings.get()) << how;
    EXPECT_EQ(read_text(path_), before_) << how;
  }

  // Has to be declared before path_, because members are initialised in the order of declaration
  // and path_ is taken from this one.
  qstl::testing_support::ScratchSettingsFile settings_file_{"qstl-reset-all"};
  std::filesystem::path path_ = settings_file_.path();
  std::string before_;
};

TEST_F(ResetAllSettings, CancelOrBackChangesNothing) {
  Modal* modal = open_modal();
  ASSERT_NE(modal, nullptr);
  ASSERT_EQ(modal->action_buttons().size(), 2u);
  EXPECT_EQ(text_of(modal->action_buttons()[0]->element()), "Cancel");
  click(modal->action_buttons()[0]->element());
  frame();
  // The pointer is only compared, not read, since the modal may be gone by now.
  EXPECT_NE(dynamic_cast<Modal*>(top_interactive_document()), modal);
  expect_unchanged("cancel");
  close();
  modal = open_modal();
  ASSERT_NE(modal, nullptr);
  key(SDLK_ESCAPE);
  frame();
  EXPECT_NE(dynamic_cast<Modal*>(top_interactive_document()), modal);
  expect_unchanged("back");
}

TEST_F(ResetAllSettings, ResetKeepsTheDiscAndPresetAndHeldValuesAndSavesOnce) {
  auto& s = qstl::settings();
  // Held by the environment, the command line and the host of a match,
  // over values of the player's own. The program's own "--cvar" layer
  // yields to the player, so it holds nothing a reset must keep: a
  // command-line layer that locks stands in for it.
  skellan::config::Layer forced("command line", 150, false);
  // These two values lie beneath the holds set next. A reset has to reach them there, which shows
  // only when the holds are released: 20 and 50 must both have become 100.
  s.audio.musicVolume.set(20, false);
  s.cheat.daySpeed.set(50, false);
  s.video.vsync.set_on_layer(environment_layer(), false);
  s.audio.musicVolume.set_on_layer(forced, 40);
  RunningMatch match;
  qstl::session::install(&match);
  const OnlineInPhase online(4);
  ASSERT_TRUE(online_ui::apply_host_settings_text("{\"cheat.daySpeed\": 300}"));
  Modal* modal = open_modal();
  ASSERT_NE(modal, nullptr);
  EXPECT_EQ(text_of(modal->action_buttons()[1]->element()), "Reset");
  cues_.clear();
  click(modal->action_buttons()[1]->element());
  frame();
  // The click may play other cues as well, so this one is looked for anywhere in the list.
  EXPECT_NE(std::find(cues_.begin(), cues_.end(), 10), cues_.end());
  EXPECT_EQ(s.backend.discPath.get(), "/discs/tufflet.iso");
  EXPECT_EQ(s.backend.discVerification.get(), DiscVerification::verified);
  EXPECT_EQ(s.backend.discFingerprint.get(), "f00d");
  EXPECT_TRUE(s.interface.presetChosen.get());
  // Walks the table of bindings, so a setting bound there later is checked without a change here.
  // The four kept settings are skipped, and so are locked ones, whose override may differ from the
  // default.
  for (const SettingBinding& binding : settings_env_overrides()) {
    if (binding.var == &s.backend.discPath || binding.var == &s.backend.discVerification ||
        binding.var == &s.backend.discFingerprint || binding.var == &s.interface.presetChosen ||
        binding.var->is_locked()) {
      continue;
    }
    EXPECT_FALSE(differs_from_default(*binding.var)) << binding.var->key();
  }
  EXPECT_EQ(s.online.playerName.get(), "");
  EXPECT_EQ(s.interface.lastSeenVersion.get(), "");
  // A held setting keeps its override's value and its lock note.
  struct Held {
    const char* tab;
    const char* label;
    std::string shown, note;
  };
  const Held held[] = {
      {"Video", "VSync", "Off", "Set by the environment variable <b>QSTL_VSYNC</b>. Remove it to change this here."},
      {"Audio", "Music Volume", "40%", "Set by command line."},
      {"Cheats", "Day Speed", "300%", "Set by the host of this online game."},
  };
  for (const Held& h : held) {
    ASSERT_TRUE(window_->select_tab(h.tab));
    frame();
    EXPECT_EQ(value(h.label), h.shown) << h.label;
    EXPECT_NE(help_of(h.label).find(help_note("lock", kIconLock, h.note)), std::string::npos) << h.label;
  }
  // Once the holds go, the player's own values are gone too.
  online_ui::release_host_settings();
  forced.release(s.audio.musicVolume);
  EXPECT_EQ(s.cheat.daySpeed.get(), 100);
  EXPECT_EQ(s.audio.musicVolume.get(), 100);
  ASSERT_TRUE(window_->select_tab("Tools"));
  // The Developer rows went on the update after the reset.
  frame();
  EXPECT_EQ(row("Log Detail"), nullptr);
  // The file written parses back to the values in effect.
  const nlohmann::json saved = nlohmann::json::parse(read_text(path_));
  EXPECT_EQ(saved.value("backend.discPath", ""), "/discs/tufflet.iso");
  EXPECT_EQ(saved.value("interface.presetChosen", false), true);
  // Settings back at their defaults are left out of the file. They are not written with their
  // default value.
  for (const char* gone : {"online.playerName", "interface.lastSeenVersion", "interface.advancedSettings",
                           "audio.masterVolume", "interface.reduceMotion"}) {
    EXPECT_FALSE(saved.contains(gone)) << gone;
  }
  // Clears the values in memory first, so that the disc path and fingerprint checked below can
  // only have come from the file.
  qstl::testing_support::reset_all_settings();
  ASSERT_EQ(qstl::load_settings(path_.string()).code, 0);
  EXPECT_EQ(s.backend.discPath.get(), "/discs/tufflet.iso");
  EXPECT_EQ(s.backend.discFingerprint.get(), "f00d");
  EXPECT_EQ(s.audio.masterVolume.get(), 80);
  EXPECT_EQ(s.online.playerName.get(), "");
}

TEST_F(ResetAllSettings, AReadOnlyFolderKeepsThePreviousFileWhole) {
  using std::filesystem::perms;
  // Without write permission on the folder no new file can be created in it. The save must fail
  // there and leave the old file untouched.
  std::filesystem::permissions(settings_file_.dir(), perms::owner_read | perms::owner_exec);
  const bool ran = test_support::run_held_by_file_permissions([] { reset_all_settings(); });
  // Given back before the skip and before the checks, so that the folder is writable again on
  // either path.
  std::filesystem::permissions(settings_file_.dir(), perms::owner_all);
  if (!ran) GTEST_SKIP() << "running as root without the right to give up capabilities";
  EXPECT_EQ(qstl::settings().online.playerName.get(), "") << "the reset itself went through";
  EXPECT_EQ(read_text(path_), before_);
  // A failed save must not leave a temporary file behind next to the settings file.
  for (const auto& entry : std::filesystem::directory_iterator(settings_file_.dir())) {
    EXPECT_NE(entry.path().extension(), ".tmp") << entry.path();
  }
}

}  // namespace
}  // namespace qstl::ui::test

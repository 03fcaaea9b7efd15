// The in-game menu bar on a headless context: its tabs follow the menu
// bar's entries in order and availability, the menu key, back and Resume
// open and close it, the arrows move along it and confirm runs an entry;
// "Reset Game" asks first; "Reset All Controls" asks with its own texts and
// puts the bindings back; "Settings" opens the in-game settings window; the
// start-menu layer installs and drives it.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "launcher/launcher_testing.h"
#include "port/ui/ui_fixture.h"
#include "qstl/launcher.h"
#include "qstl/launcher/integration.h"
#include "qstl/runtime/game_loop_hooks.h"
#include "qstl/ui/menu_bar.h"
#include "qstl/ui/menu_entries.h"
#include "qstl/ui/menu_entries_testing.h"
#include "qstl/ui/settings_window.h"
#include "qstl/ui/window.h"
#include "vesper/input/bindings.h"
#include "video/video_testing.h"

namespace qstl::ui::test {
namespace {

namespace integration = qstl::launcher::integration;

// Entries live for the whole run, so what they read lives as long.
bool g_extra_available = true;
int g_extra_runs = 0;
std::vector<int> g_resets;
std::vector<bool> g_soft_resets;

// The ids of the bar's tabs that these tests check (the program registers
// more of its own).
const std::vector<std::string> kKnown = {"resume", "test.extra", "reset", "start-menu", "quit"};

class InGameUi : public HeadlessUi {
 protected:
  void SetUp() override {
    HeadlessUi::SetUp();
    g_extra_available = true;
    g_extra_runs = 0;
    g_resets.clear();
    g_soft_resets.clear();
    integration::testing::set_soft_reset([](bool to_menu) { g_soft_resets.push_back(to_menu); });
    // The bar shows what the list holds, and other tests of the run register
    // entries of their own in it: start from the program's entries alone.
    testing::forget_menu_entries(MenuList::menu_bar);
    register_menu_entry(MenuList::menu_bar, {"test.extra", "Extra", 29, [] { return g_extra_available; }, [] {
                                               ++g_extra_runs;
                                             }});
    integration::register_menu_entries();
    GameLoopBindings bindings;
    bindings.raise_pad_reset = [](int port) { g_resets.push_back(port); };
    set_game_loop_bindings(bindings);
    install_in_game_ui();
    bar_ = MenuBar::instance();
    ASSERT_NE(bar_, nullptr);
    frame();
  }
  void TearDown() override {
    set_game_loop_bindings({});
    integration::testing::set_soft_reset([](bool to_menu) { qstl::launcher::soft_reset(to_menu); });
    integration::set_ui_hold(false);
    HeadlessUi::TearDown();
  }

  // The labels of the tabs these tests know, in the bar's order.
  std::vector<std::string> labels() const {
    std::vector<std::string> out;
    for (const auto& tab : bar_->tabs()) {
      const std::string id = tab->element()->GetAttribute("entry");
      if (std::find(kKnown.begin(), kKnown.end(), id) != kKnown.end()) out.push_back(tab->label());
    }
    return out;
  }
  Button* tab(const std::string& id) const {
    for (const auto& t : bar_->tabs()) {
      if (t->element()->GetAttribute("entry") == id) return t.get();
    }
    return nullptr;
  }
  std::string focused_entry() const { return focused() != nullptr ? focused()->GetAttribute("entry") : ""; }
  // The topmost open modal, or null.
  Modal* top_modal() const {
    Modal* found = nullptr;
    for_each_open_document([&](Document& d) {
      if (auto* m = dynamic_cast<Modal*>(&d)) found = m;
    });
    return found;
  }
  static std::vector<std::string> action_labels(const Modal& modal) {
    std::vector<std::string> out;
    for (const ControlledButton* b : modal.action_buttons()) out.push_back(b->label());
    return out;
  }
  void open_bar() {
    key(SDLK_F1);
    frame();
    ASSERT_TRUE(bar_->is_open());
  }

  MenuBar* bar_ = nullptr;
};

TEST_F(InGameUi, BarListsTheAvailableEntriesInOrderAndFollowsTheirTests) {
  EXPECT_FALSE(bar_->is_open()) << "the bar waits for the menu key";
  open_bar();
  EXPECT_EQ(labels(), (std::vector<std::string>{"Resume", "Extra", "Reset Game", "Start Menu", "Quit"}));
  EXPECT_EQ(focused_entry(), "resume");
  // An entry whose test fails leaves the open bar at its next update.
  g_extra_available = false;
  frame();
  EXPECT_EQ(labels(), (std::vector<std::string>{"Resume", "Reset Game", "Start Menu", "Quit"}));
  EXPECT_TRUE(bar_->has_focus());

  // While a start menu takes the input there is no game to reset, and the
  // menu key leaves the bar shut.
  key(SDLK_ESCAPE);
  Document* start_menu = push_document(std::make_unique<Document>("<rml><body/></rml>", false, kScopeStartMenu), false);
  MenuEntry* reset = nullptr;
  for (MenuEntry* e : all_menu_entries(MenuList::menu_bar)) {
    if (e->id == "reset") reset = e;
  }
  ASSERT_NE(reset, nullptr);
  EXPECT_EQ(reset->label, "Reset Game");
  EXPECT_EQ(reset->order, 80);
  EXPECT_FALSE(reset->available());
  key(SDLK_F1);
  frame();
  EXPECT_FALSE(bar_->is_open());
  start_menu->hide(true);
  frame();
  EXPECT_TRUE(reset->available());
  open_bar();
}

TEST_F(InGameUi, MenuKeyBackAndResumeOpenAndCloseTheBar) {
  struct Case {
    const char* name;
    std::function<void()> open, close;
  };
  const Case cases[] = {
      {"F1 twice", [&] { key(SDLK_F1); }, [&] { key(SDLK_F1); }},
      {"F1 then Escape", [&] { key(SDLK_F1); }, [&] { key(SDLK_ESCAPE); }},
      {"Back then East", [&] { pad(SDL_GAMEPAD_BUTTON_BACK); }, [&] { pad(SDL_GAMEPAD_BUTTON_EAST); }},
      {"Back then Back", [&] { pad(SDL_GAMEPAD_BUTTON_BACK); }, [&] { pad(SDL_GAMEPAD_BUTTON_BACK); }},
      {"F1 then Resume", [&] { key(SDLK_F1); }, [&] { key(SDLK_RETURN); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cues_.clear();
    c.open();
    frame();
    EXPECT_TRUE(bar_->is_open());
    EXPECT_TRUE(any_document_captures_input());
    EXPECT_EQ(cues_.front(), 4);
    frame();
    EXPECT_TRUE(bar_->popup()->HasAttribute("open")) << "the bar slides in";
    EXPECT_TRUE(Scrim::instance()->element()->HasAttribute("open"));
    cues_.clear();
    c.close();
    frame();
    EXPECT_FALSE(bar_->is_open());
    EXPECT_FALSE(any_document_captures_input());
    EXPECT_FALSE(Scrim::instance()->element()->HasAttribute("open"));
    EXPECT_NE(std::find(cues_.begin(), cues_.end(), 5), cues_.end());
  }
  // The same key event handed to the bar directly toggles it.
  Rml::Event f1(Rml::EventId::Keydown, "keydown", nullptr, {{"key_identifier", static_cast<int>(Rml::Input::KI_F1)}},
                true);
  EXPECT_TRUE(bar_->dispatch_nav_event(f1));
  EXPECT_TRUE(bar_->is_open());
  Rml::Event escape(Rml::EventId::Keydown, "keydown", nullptr,
                    {{"key_identifier", static_cast<int>(Rml::Input::KI_ESCAPE)}}, true);
  EXPECT_TRUE(bar_->dispatch_nav_event(escape));
  EXPECT_FALSE(bar_->is_open());
  EXPECT_FALSE(bar_->dispatch_nav_event(escape)) << "back means nothing to a closed bar";
}

TEST_F(InGameUi, ArrowsWalkTheTabsRoundTheEndsAndConfirmRunsTheEntry) {
  open_bar();
  cues_.clear();
  key(SDLK_RIGHT);
  EXPECT_EQ(focused_entry(), "settings");
  EXPECT_EQ(cues_, std::vector<int>{9});
  key(SDLK_RIGHT);
  EXPECT_EQ(focused_entry(), "test.extra");
  key(SDLK_LEFT);
  key(SDLK_LEFT);
  key(SDLK_LEFT);
  EXPECT_EQ(focused_entry(), bar_->tabs().back()->element()->GetAttribute("entry")) << "left of the first is the last";
  pad(SDL_GAMEPAD_BUTTON_DPAD_RIGHT);
  EXPECT_EQ(focused_entry(), "resume");
  pad(SDL_GAMEPAD_BUTTON_DPAD_RIGHT);
  pad(SDL_GAMEPAD_BUTTON_DPAD_RIGHT);
  cues_.clear();
  pad(SDL_GAMEPAD_BUTTON_SOUTH);
  EXPECT_EQ(g_extra_runs, 1);
  EXPECT_EQ(cues_, std::vector<int>{1});
  EXPECT_TRUE(bar_->is_open()) << "an entry that opens nothing leaves the bar open";
}

TEST_F(InGameUi, TheSettingsEntryOpensTheInGameSettingsWindow) {
  open_bar();
  ASSERT_TRUE(tab("settings")->focus());
  key(SDLK_RETURN);
  frame();
  SettingsWindow* window = launcher::live::find_settings_window();
  ASSERT_NE(window, nullptr);
  EXPECT_FALSE(window->from_start_menu);
  EXPECT_EQ(window->tab_names(), (std::vector<std::string>{"Video", "Input", "Audio", "Gameplay", "Cheats",
                                                           "Interface", "Online", "Tools"}));
  EXPECT_EQ(window->current_tab(), "Video");
  // Closed without the restart prompt, which a change of an earlier test
  // of the run could bring.
  window->hide(true);
  frame();
  EXPECT_EQ(launcher::live::find_settings_window(), nullptr);
}

TEST_F(InGameUi, ResetGameAsksFirstAndResetsOnlyOnReset) {
  open_bar();
  ASSERT_NE(tab("reset"), nullptr);
  ASSERT_TRUE(tab("reset")->focus());
  key(SDLK_RETURN);
  frame();
  Modal* modal = top_modal();
  ASSERT_NE(modal, nullptr);
  EXPECT_EQ(text_of(modal->window_element()->QuerySelector("modal-title")), "Reset Game");
  EXPECT_EQ(action_labels(*modal), (std::vector<std::string>{"Cancel", "Reset"}));
  EXPECT_TRUE(modal->window_element()->IsClassSet("danger"));
  EXPECT_FALSE(bar_->is_open()) << "the modal takes the bar's place";
  EXPECT_EQ(focused_text(), "Cancel");

  // Cancel, and back on the modal, bring the bar back and reset nothing.
  key(SDLK_RETURN);
  frame();
  EXPECT_EQ(top_modal(), nullptr);
  EXPECT_TRUE(bar_->is_open());
  EXPECT_TRUE(bar_->has_focus());
  ASSERT_TRUE(tab("reset")->focus());
  key(SDLK_RETURN);
  frame();
  key(SDLK_ESCAPE);
  frame();
  EXPECT_TRUE(bar_->is_open());
  EXPECT_TRUE(g_resets.empty());

  ASSERT_TRUE(tab("reset")->focus());
  key(SDLK_RETURN);
  frame();
  key(SDLK_RIGHT);
  EXPECT_EQ(focused_text(), "Reset");
  key(SDLK_RETURN);
  frame();
  EXPECT_EQ(g_resets, std::vector<int>{0});
  EXPECT_EQ(top_modal(), nullptr);
  EXPECT_FALSE(bar_->is_open());
  EXPECT_FALSE(any_document_captures_input()) << "the game gets the input back";
  // Nothing brings the bar back by itself afterwards.
  apply_top_document_state();
  frame();
  EXPECT_FALSE(bar_->is_open());
}

// Going back to the start menu drops the game's unsaved progress as a
// reset does, so it asks the same way.
TEST_F(InGameUi, StartMenuAsksFirstAndLeavesOnlyOnLeave) {
  open_bar();
  ASSERT_TRUE(tab("start-menu")->focus());
  key(SDLK_RETURN);
  frame();
  Modal* modal = top_modal();
  ASSERT_NE(modal, nullptr);
  EXPECT_EQ(text_of(modal->window_element()->QuerySelector("modal-title")), "Start Menu");
  EXPECT_EQ(action_labels(*modal), (std::vector<std::string>{"Cancel", "Leave"}));
  key(SDLK_RETURN);
  frame();
  EXPECT_EQ(top_modal(), nullptr);
  EXPECT_TRUE(bar_->is_open());
  EXPECT_TRUE(g_soft_resets.empty());

  ASSERT_TRUE(tab("start-menu")->focus());
  key(SDLK_RETURN);
  frame();
  key(SDLK_RIGHT);
  EXPECT_EQ(focused_text(), "Leave");
  key(SDLK_RETURN);
  frame();
  EXPECT_EQ(g_soft_resets, std::vector<bool>{true});
  EXPECT_FALSE(bar_->is_open());
}

TEST_F(InGameUi, ResetAllControlsAsksThenPutsEveryBindingBack) {
  using namespace vesper::input;
  const uint16_t bit = 0x0100;  // A
  const int32_t default_key = default_key_for(0, false, bit);
  ASSERT_NE(default_key, -1);
  auto changed = [&] {
    // The tables as the pad start leaves them, then the player's changes.
    keyboard_table(0) = unbound_keyboard_table();
    keyboard_table(1) = unbound_keyboard_table();
    set_keyboard_enabled(0, true);
    set_keyboard_enabled(1, true);
    set_key_button_binding(0, {default_key + 1, bit, 0});
    set_key_button_binding(1, {default_key, bit, 0});
    set_key_axis_binding(0, {default_key + 2, 0, 0});
  };
  auto key_of = [](uint32_t port, uint16_t b) {
    for (const ButtonBinding& binding : keyboard_table(port).buttons) {
      if (binding.bit == b) return binding.host;
    }
    return -2;
  };
  changed();
  integration::reset_all_controls();
  frame();
  Modal* modal = top_modal();
  ASSERT_NE(modal, nullptr);
  EXPECT_EQ(text_of(modal->window_element()->QuerySelector("modal-title")), "Reset All Controls");
  EXPECT_EQ(text_of(modal->window_element()->QuerySelector("modal-body")),
            "Put every player's buttons, sticks and keys back to their defaults? Dead zones and rumble strength stay "
            "as they are.");
  EXPECT_EQ(action_labels(*modal), (std::vector<std::string>{"Cancel", "Reset"}));
  EXPECT_TRUE(modal->window_element()->IsClassSet("danger"));
  key(SDLK_RETURN);  // Cancel has the focus
  frame();
  EXPECT_EQ(top_modal(), nullptr);
  EXPECT_EQ(key_of(0, bit), default_key + 1) << "Cancel changes nothing";

  // Over the open bar the modal takes its place; Reset restores every
  // port's keys and the bar comes back.
  open_bar();
  integration::reset_all_controls();
  frame();
  EXPECT_FALSE(bar_->is_open());
  key(SDLK_RIGHT);
  key(SDLK_RETURN);
  frame();
  EXPECT_EQ(top_modal(), nullptr);
  EXPECT_EQ(key_of(0, bit), default_key);
  EXPECT_EQ(keyboard_table(0).axes[0].key, default_key_for(0, true, 0));
  EXPECT_EQ(key_of(1, bit), -1) << "port 1 has no default keys";
  EXPECT_EQ(keyboard_table(1).enabled, 1) << "a keyboard stays enabled";
  EXPECT_TRUE(bar_->is_open());
  set_keyboard_enabled(1, false);
}

TEST_F(InGameUi, HoldShowsPausedOnlyOnChange) {
  integration::set_ui_hold(true);
  EXPECT_TRUE(bar_->paused());
  EXPECT_TRUE(bar_->document()->IsClassSet("paused"));
  EXPECT_EQ(text_of(bar_->get("paused")), "Paused");
  // A change made behind the integration's back is put right by its
  // update, not by repeating the same hold.
  bar_->set_paused(false);
  integration::set_ui_hold(true);
  EXPECT_FALSE(bar_->paused());
  integration::update();
  EXPECT_TRUE(bar_->paused());
  integration::set_ui_hold(false);
  EXPECT_FALSE(bar_->document()->IsClassSet("paused"));
}

// The start-menu layer brings the in-game documents up with the UI, routes
// the menu key to the bar and hands the hold of the game to the bar.
class StartMenuLayer : public HeadlessUi {
 protected:
  // The UI's start brings the video module up, which would stay up for the
  // process and follow the settings later tests change.
  void TearDown() override {
    qstl::video::testing::reset();
    HeadlessUi::TearDown();
  }
};

TEST_F(StartMenuLayer, InstallsAndDrivesTheInGameUi) {
  const bool pause_in_menu = qstl::settings().game.pauseInMenu.get();
  ASSERT_TRUE(qstl::launcher::init_ui());
  MenuBar* bar = MenuBar::instance();
  ASSERT_NE(bar, nullptr);
  EXPECT_NE(Scrim::instance(), nullptr);
  EXPECT_TRUE(bar->document()->IsClassSet("in-game-bar"));
  qstl::settings().game.pauseInMenu.set(true);
  qstl::launcher::tick();
  SDL_Event e{};
  e.type = SDL_EVENT_KEY_DOWN;
  e.key.key = SDLK_F1;
  e.key.down = true;
  qstl::launcher::route_sdl_event(&e);
  qstl::launcher::tick();
  EXPECT_TRUE(bar->is_open());
  EXPECT_TRUE(qstl::launcher::ui_holds_game());
  EXPECT_TRUE(bar->paused());
  qstl::launcher::route_sdl_event(&e);
  qstl::launcher::tick();
  EXPECT_FALSE(qstl::launcher::ui_holds_game());
  EXPECT_FALSE(bar->paused());
  qstl::launcher::shutdown_ui();
  qstl::launcher::testing::set_ui_up(false);
  qstl::settings().game.pauseInMenu.set(pause_in_menu);
  EXPECT_EQ(MenuBar::instance(), nullptr);
}

}  // namespace
}  // namespace qstl::ui::test

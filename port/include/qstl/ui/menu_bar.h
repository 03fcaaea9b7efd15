// The in-game interface over the running game: the menu bar that the menu
// key (F1, or Back on a gamepad) opens and closes, the scrim that dims the
// game while a menu covers it, and their installation beside the overlay.
// Main thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "qstl/ui/component.h"
#include "qstl/ui/menu_entries.h"

namespace qstl::ui {

// The bar lists the available entries of the `menu_bar` list in their
// order, one tab each, and runs an entry's action when its tab is chosen.
// It stays on the main stack for the whole run: hidden, it still takes the
// menu key so that it can open on it.
class MenuBar : public Document {
 public:
  MenuBar();
  ~MenuBar() override;
  // The bar, or null before it exists.
  static MenuBar* instance();

  // Rebuilds the tabs when the available entries changed and gives the
  // first tab the focus.
  void show() override;
  void hide(bool close) override;
  void update() override;
  bool focus_default() override;
  bool is_persistent() const override { return true; }
  void suspend() override;
  void resume() override;
  // The menu key toggles the bar (the base rule); back closes it; the
  // arrows move along the tabs.
  bool handle_nav_command(Rml::Event& event, NavCommand command) override;

  // Closes the bar as the player does (cue 5) and gives the input back.
  void close();
  // Pushes the window shown above the bar and suspends the bar; closing the
  // window brings the bar back.
  Document* open_window(std::unique_ptr<Document> window);
  // "Paused" shows while a menu holds the game.
  void set_paused(bool paused);
  bool paused() const { return paused_; }

  // The tabs and the entries they run, in order.
  const std::vector<std::unique_ptr<Button>>& tabs() const { return tabs_; }
  const std::vector<MenuEntry*>& entries() const { return entries_; }
  Rml::Element* popup() const { return popup_; }

 private:
  void rebuild_tabs();
  bool tabs_current() const;
  void run(MenuEntry* entry);
  bool step(int direction);

  Rml::Element* popup_ = nullptr;
  Rml::Element* tab_bar_ = nullptr;
  std::vector<std::unique_ptr<Button>> tabs_;
  std::vector<MenuEntry*> entries_;
  std::vector<std::string> built_ids_;
  bool reopen_ = false;      // suspended while open: resume shows it again
  bool open_pending_ = false;  // "open" goes on at the next update, so it fades in
  bool paused_ = false;
  int running_ = 0;          // inside an entry's action
};

// The dim layer under every menu while the game runs behind it: "open" on
// its element while a document takes the input and no start menu is
// interactive. It never takes input.
class Scrim : public Document {
 public:
  Scrim();
  ~Scrim() override;
  static Scrim* instance();
  void update() override;
  bool is_persistent() const override { return true; }
  Rml::Element* element() const { return scrim_; }

 private:
  Rml::Element* scrim_ = nullptr;
};

// Once per UI: the menu bar on the main stack (hidden), the overlay and the
// scrim on the overlay stack. Nothing without a context.
void install_in_game_ui();

}  // namespace qstl::ui

// The in-game menu bar: a pop-up strip of tabs, one per available entry of
// the menu bar's list, opened and closed by the menu key over the running
// game. Its own entries (Resume, Start Menu, Quit) sit in the same list as
// the ones other parts of the program register.
#include "qstl/ui/menu_bar.h"

#include <SDL3/SDL_events.h>
#include <SDL3/SDL_timer.h>

#include "qstl/launcher.h"
#include "qstl/ui/elements.h"
#include "qstl/ui/settings_window.h"

namespace qstl::ui {
namespace {

constexpr const char* kTemplate = R"(<rml>
<head>
<link type="text/rcss" href="res/rml/theme.rcss"/>
<link type="text/rcss" href="res/rml/controls.rcss"/>
<link type="text/rcss" href="res/rml/tabbing.rcss"/>
<link type="text/rcss" href="res/rml/popup.rcss"/>
<link type="text/rcss" href="res/rml/ingame.rcss"/>
</head>
<body class="in-game-bar">
<popup id="popup"><mark class="orb"><leaf class="l"/><leaf class="r"/></mark><tab-bar id="tab-bar"/></popup>
<paused-tag id="paused">Paused</paused-tag>
</body>
</rml>)";

// The bar's own entries, registered unless an entry with the id exists.
void register_own_entries() {
  // One lookup made before anything is registered serves all four checks, since the ids differ
  // from each other. A bar constructed later finds the ids in place and adds nothing twice.
  const auto all = all_menu_entries(MenuList::menu_bar);
  auto has = [&](const char* id) {
    for (const MenuEntry* e : all) {
      if (e->id == id) return true;
    }
    return false;
  };
  if (!has("resume")) {
    // The action looks the bar up when it is pressed instead of capturing it, because the entry
    // stays registered after the bar that added it is destroyed.
    register_menu_entry(MenuList::menu_bar, MenuEntry{"resume", "Resume", 0, {}, [] {
                          if (MenuBar* bar = MenuBar::instance()) bar->close();
                        }});
  }
  if (!has("settings")) {
    register_menu_entry(MenuList::menu_bar, MenuEntry{"settings", "Settings", 20, {}, [] {
                          if (MenuBar* bar = MenuBar::instance()) bar->open_window(std::make_unique<SettingsWindow>(false));
                        }});
  }
  if (!has("start-menu")) {
    register_menu_entry(MenuList::menu_bar,
                        MenuEntry{"start-menu", "Start Menu", 90, {}, [] { qstl::launcher::soft_reset(true); }});
  }
  if (!has("quit")) {
    register_menu_entry(MenuList::menu_bar, MenuEntry{"quit", "Quit", 100, {}, [] {
                          // Quitting goes through the event queue, so the program leaves by the
                          // same path as for a quit event from the system, not from inside a tab's
                          // handler.
                          SDL_Event event{};
                          event.type = SDL_EVENT_QUIT;
                          event.quit.timestamp = SDL_GetTicksNS();
                          SDL_PushEvent(&event);
                        }});
  }
}

MenuBar* g_bar = nullptr;

}  // namespace

MenuBar::MenuBar() : Document(kTemplate, false, kScopeMenuBar) {
  g_bar = this;
  popup_ = get("popup");
  tab_bar_ = get("tab-bar");
  register_own_entries();
  rebuild_tabs();
}

MenuBar::~MenuBar() {
  tabs_.clear();
  // Cleared only while it still points here, so destroying an older bar does not hide a newer one
  // from instance().
  if (g_bar == this) g_bar = nullptr;
}

MenuBar* MenuBar::instance() { return g_bar; }

// Compares order, ids and labels with what the tabs were built from. The ids are kept as copies
// because a pointer alone cannot tell an entry from a different one that later sits at the same
// address.
bool MenuBar::tabs_current() const {
  const auto available = available_menu_entries(MenuList::menu_bar);
  if (available.size() != entries_.size()) return false;
  for (size_t i = 0; i < available.size(); ++i) {
    if (available[i] != entries_[i] || available[i]->id != built_ids_[i] || available[i]->label != tabs_[i]->label()) {
      return false;
    }
  }
  return true;
}

void MenuBar::rebuild_tabs() {
  if (tab_bar_ == nullptr) return;
  // Focus is noted before the tabs go, since removing the focused element would lose the answer.
  // Afterwards it returns to the first tab that accepts it.
  const bool had_focus = has_focus();
  tabs_.clear();
  remove_children(tab_bar_);
  entries_ = available_menu_entries(MenuList::menu_bar);
  built_ids_.clear();
  for (MenuEntry* entry : entries_) {
    auto tab = std::make_unique<Button>(tab_bar_, entry->label, "tab");
    tab->element()->SetAttribute("entry", entry->id);
    tab->on_pressed([this, entry] { run(entry); });
    tabs_.push_back(std::move(tab));
    built_ids_.push_back(entry->id);
  }
  if (had_focus || (is_open() && !has_focus())) focus_default();
}

void MenuBar::run(MenuEntry* entry) {
  play_sound(1);
  // While this count is above zero, show() and update() leave the tabs alone: a rebuild would
  // destroy the button whose handler is still on the stack. It is a count, not a flag, so nested
  // runs also work.
  ++running_;
  if (entry->action) entry->action();
  --running_;
}

void MenuBar::show() {
  reopen_ = false;
  // Inside an entry's action its tab is still running: the update rebuilds.
  if (running_ == 0 && !tabs_current()) rebuild_tabs();
  if (popup_ != nullptr) popup_->RemoveAttribute("open");
  open_pending_ = true;
  Document::show();
}

void MenuBar::hide(bool close) {
  reopen_ = false;
  open_pending_ = false;
  if (popup_ != nullptr) popup_->RemoveAttribute("open");
  Document::hide(close);
}

void MenuBar::close() {
  if (!is_open()) return;
  hide(false);
  play_sound(5);
  update_input_capture();
}

void MenuBar::update() {
  if (!is_open()) return;
  if (running_ == 0 && !tabs_current()) rebuild_tabs();
  // The mark goes on one update after showing, so the bar slides in.
  if (open_pending_) {
    // The first update after show() just clears this flag. The second finds it false and sets
    // "open", so the closed style is in place before the slide starts.
    open_pending_ = false;
  } else if (popup_ != nullptr && !popup_->HasAttribute("open")) {
    popup_->SetAttribute("open", "");
  }
  for (auto& tab : tabs_) tab->refresh();
}

bool MenuBar::focus_default() {
  if (!is_open()) return false;
  for (auto& tab : tabs_) {
    if (tab->focus()) return true;
  }
  return false;
}

void MenuBar::suspend() {
  const bool was_open = is_open();
  hide(false);
  // Set after hide(), which clears it. A bar that was closed when suspended therefore stays closed
  // on resume().
  reopen_ = was_open;
}

void MenuBar::resume() {
  if (!reopen_) return;
  reopen_ = false;
  show();
}

// Returns true even when nothing moved, so the key counts as handled.
bool MenuBar::step(int direction) {
  const int count = static_cast<int>(tabs_.size());
  if (count == 0) return true;
  int at = -1;
  for (int i = 0; i < count; ++i) {
    if (tabs_[static_cast<size_t>(i)]->contains(context()->GetFocusElement())) at = i;
  }
  if (at < 0) return focus_default();
  // Along the bar and round its ends, past tabs that refuse the focus.
  for (int n = 1; n < count; ++n) {
    // The added count keeps the index from going negative, as % follows the sign of its left side:
    // with 4 tabs, at 0 and direction -1, (-1 % 4 + 4) % 4 is 3. From 3 with direction 1 it gives
    // 0.
    const int i = ((at + direction * n) % count + count) % count;
    if (tabs_[static_cast<size_t>(i)]->focus()) {
      play_sound(9);
      return true;
    }
  }
  return true;
}

bool MenuBar::handle_nav_command(Rml::Event& event, NavCommand command) {
  switch (command) {
    case NavCommand::close:
      close();
      return true;
    case NavCommand::left:
    case NavCommand::up: return step(-1);
    case NavCommand::right:
    case NavCommand::down: return step(1);
    // With the bar closed over an interactive start menu the key is swallowed here; otherwise the
    // base class handles it.
    case NavCommand::menu:
      // The start menu has no bar over it.
      if (!is_open() && any_prelaunch_interactive()) return true;
      return Document::handle_nav_command(event, command);
    default: return false;
  }
}

Document* MenuBar::open_window(std::unique_ptr<Document> window) {
  if (window == nullptr) return nullptr;
  // The bar is suspended rather than closed, so resume() can bring it back if it was open. A null
  // window returns earlier and leaves the bar as it was.
  suspend();
  Document* pushed = push_document(std::move(window), true, false);
  if (pushed != nullptr && !pushed->has_focus()) pushed->focus_default();
  update_input_capture();
  return pushed;
}

void MenuBar::set_paused(bool paused) {
  paused_ = paused;
  if (document() != nullptr) set_class(document(), "paused", paused);
}

}  // namespace qstl::ui

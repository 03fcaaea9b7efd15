// The menu entry registry: entries that parts of the program add to the
// start menu and the in-game menu bar. UI thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace qstl::ui {

enum class MenuList : int { start_menu = 0, menu_bar = 1 };

struct MenuEntry {
  std::string id;
  std::string label;
  int order = 0;
  std::function<bool()> available;  // empty: always available
  std::function<void()> action;
};

// Replaces the entry with the same id in place, else appends it. Entries
// live until the process ends and never move.
void register_menu_entry(MenuList list, MenuEntry entry);
// Every entry, stably sorted by order.
std::vector<MenuEntry*> all_menu_entries(MenuList list);
// The entries whose test passes (each run once, in registration order),
// stably sorted by order.
std::vector<MenuEntry*> available_menu_entries(MenuList list);

}  // namespace qstl::ui

// The menu entry registry.
#include "qstl/ui/menu_entries.h"

#include <algorithm>
#include <memory>

#include "qstl/ui/menu_entries_testing.h"

namespace qstl::ui {
namespace {

// Keeps two lists of menu entries, one for the menu bar and one for the start menu, and hands them
// out as raw pointers sorted by order. Registering a known id overwrites that entry where it lies,
// so pointers handed out earlier stay valid and show the new contents. Clearing a list ends them.
std::vector<std::unique_ptr<MenuEntry>>& entries_of(MenuList list) {
  static auto* lists = new std::vector<std::unique_ptr<MenuEntry>>[2];  // lives for the whole run
  return lists[list == MenuList::menu_bar ? 1 : 0];
}

std::vector<MenuEntry*> sorted(std::vector<MenuEntry*> entries) {
  // Entries with equal order keep the sequence in which they were registered.
  std::stable_sort(entries.begin(), entries.end(), [](const MenuEntry* a, const MenuEntry* b) { return a->order < b->order; });
  return entries;
}

}  // namespace

void register_menu_entry(MenuList list, MenuEntry entry) {
  auto& entries = entries_of(list);
  for (auto& existing : entries) {
    if (existing->id == entry.id) {
      *existing = std::move(entry);
      return;
    }
  }
  entries.push_back(std::make_unique<MenuEntry>(std::move(entry)));
}

std::vector<MenuEntry*> all_menu_entries(MenuList list) {
  std::vector<MenuEntry*> out;
  for (auto& entry : entries_of(list)) out.push_back(entry.get());
  return sorted(std::move(out));
}

std::vector<MenuEntry*> available_menu_entries(MenuList list) {
  std::vector<MenuEntry*> out;
  for (auto& entry : entries_of(list)) {
    // Without a callback an entry counts as available; otherwise the callback is asked anew on
    // each call.
    if (!entry->available || entry->available()) out.push_back(entry.get());
  }
  return sorted(std::move(out));
}

void testing::forget_menu_entries(MenuList list) { entries_of(list).clear(); }

}  // namespace qstl::ui

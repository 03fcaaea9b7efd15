// The menu entry registry: replacement in place, stable order, availability
// and pointers that survive growth.
#include <gtest/gtest.h>

#include <algorithm>

#include "qstl/ui/menu_entries.h"

namespace qstl::ui {
namespace {

// The ids of a listing that start with a prefix (the registry is shared by
// the whole test run).
std::vector<std::string> ids(const std::vector<MenuEntry*>& entries, const std::string& prefix) {
  std::vector<std::string> out;
  for (const MenuEntry* e : entries) {
    if (e->id.rfind(prefix, 0) == 0) out.push_back(e->id + "=" + e->label);
  }
  return out;
}

TEST(MenuEntries, ReplacesInPlaceSortsStablyAndFiltersAvailability) {
  const MenuList list = MenuList::menu_bar;
  register_menu_entry(list, {"t1.c", "C", 50, {}, {}});
  register_menu_entry(list, {"t1.a", "A", 20, {}, {}});
  register_menu_entry(list, {"t1.b", "B", 30, {}, {}});
  register_menu_entry(list, {"t1.b2", "B2", 30, [] { return false; }, {}});
  register_menu_entry(list, {"t1.c", "C again", 50, {}, {}});
  EXPECT_EQ(ids(all_menu_entries(list), "t1."),
            (std::vector<std::string>{"t1.a=A", "t1.b=B", "t1.b2=B2", "t1.c=C again"}));
  EXPECT_EQ(ids(available_menu_entries(list), "t1."), (std::vector<std::string>{"t1.a=A", "t1.b=B", "t1.c=C again"}));
  // The same id in the other list is another entry.
  register_menu_entry(MenuList::start_menu, {"t1.a", "Start A", 10, [] { return false; }, {}});
  EXPECT_EQ(ids(all_menu_entries(list), "t1.a"), std::vector<std::string>{"t1.a=A"});
  EXPECT_EQ(ids(all_menu_entries(MenuList::start_menu), "t1.a"), std::vector<std::string>{"t1.a=Start A"});
}

TEST(MenuEntries, TestsRunOncePerCallInRegistrationOrderAndPointersStay) {
  std::vector<std::string> calls;
  register_menu_entry(MenuList::menu_bar, {"t2.late", "L", 1, [&] { calls.push_back("late"); return true; }, {}});
  register_menu_entry(MenuList::menu_bar, {"t2.early", "E", 0, [&] { calls.push_back("early"); return true; }, {}});
  available_menu_entries(MenuList::menu_bar);
  EXPECT_EQ(calls, (std::vector<std::string>{"late", "early"}));
  MenuEntry* kept = all_menu_entries(MenuList::menu_bar).front();
  const std::string id = kept->id;
  for (int i = 0; i < 100; ++i) register_menu_entry(MenuList::menu_bar, {"t2.n" + std::to_string(i), "n", 900, {}, {}});
  EXPECT_EQ(kept->id, id);
  register_menu_entry(MenuList::menu_bar, {"t2.late", "Replaced", 1, {}, {}});
  auto all = all_menu_entries(MenuList::menu_bar);
  auto it = std::find_if(all.begin(), all.end(), [](MenuEntry* e) { return e->id == "t2.late"; });
  ASSERT_NE(it, all.end());
  EXPECT_EQ((*it)->label, "Replaced");
  // The entries outlive this test; their tests must not reach its locals.
  register_menu_entry(MenuList::menu_bar, {"t2.early", "E", 0, {}, {}});
}

}  // namespace
}  // namespace qstl::ui

// A way back to the menu entries of a new process, for tests that read a
// whole list. UI thread.
#pragma once

#include "qstl/ui/menu_entries.h"

namespace qstl::ui::testing {

// Drops every entry of the list, as before anything registered one; no
// document may hold one of its entries.
void forget_menu_entries(MenuList list);

}  // namespace qstl::ui::testing

// Test access to the start-menu layer's state.
#pragma once

namespace qstl::ui {
class Prelaunch;
}

namespace qstl::launcher::testing {

// Marks the UI layer up or down without bringing it up, so the start-mode
// rules can be tested where no UI context exists.
void set_ui_up(bool up);
// Forgets that the pre-launch phase was marked done.
void reset_prelaunch_done();
// Takes the document as the start-menu document (null forgets it).
void set_start_menu(qstl::ui::Prelaunch* menu);

}  // namespace qstl::launcher::testing

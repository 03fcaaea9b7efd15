// The controller window's tabs and device page: the note of the third and
// fourth players, the empty device list, moving a controller from another
// player, the keyboard switch, restoring the defaults with its notice,
// opening it again and a controller that goes away.
#include <filesystem>

#include "port/ui/controller/controller_fixture.h"
#include "qstl/launcher/integration.h"
#include "qstl/ui/menu_entries.h"
#include "qstl/ui/settings_rows.h"

namespace qstl::ui::test {
namespace {

// Drives the controller window as a player would, by focusing entries, pressing buttons and
// plugging pads, and checks both what the page shows and what the input layer then holds. The
// fixture's open() puts the window on a port, and entries are then found by label. A change of
// device or of the keyboard switch shows on the page after the next frame, which can rebuild the
// tab, so the tests run frame() and look components up anew. Ports count from 0 while the texts
// name players from 1: port 1 is Player 2.
class ControllerDevices : public ControllerUi {
 protected:
  // Searches the page list, not the page pane that page_notes() reads, and gives an empty list
  // when no element has the class.
  std::vector<std::string> port_notes() const {
    std::vector<Rml::Element*> found;
    page_list().element()->GetElementsByClassName(found, "port-note");
    std::vector<std::string> out;
    for (Rml::Element* e : found) out.push_back(text_of(e));
    return out;
  }
  static bool contains(const std::vector<std::string>& list, const std::string& text) {
    return std::find(list.begin(), list.end(), text) != list.end();
  }
};

TEST_F(ControllerDevices, OnlyPlayersThreeAndFourCarryTheTwoControllerNote) {
  open();
  // One window serves the four tabs: asking for another port must return the same pointer, and the
  // tab index equals the port.
  for (int port = 0; port < 4; ++port) {
    SCOPED_TRACE(port);
    ASSERT_TRUE(open_controller_config(port) == window_);
    frame();
    EXPECT_EQ(window_->current_port(), port);
    EXPECT_EQ(window_->selected_tab(), port);
    // Ports 2 and 3 are Players 3 and 4. Comparing the whole list also catches a note that appears
    // twice.
    EXPECT_EQ(port_notes(), port >= 2 ? std::vector<std::string>{"Tufflet 2 uses two controllers."}
                                      : std::vector<std::string>{});
    // Every page is still offered.
    EXPECT_TRUE(contains(entry_labels(), "Restore Defaults"));
  }
}

TEST_F(ControllerDevices, WithoutAGamepadNoneIsSelectedAndTheNoteSaysHowToAddOne) {
  open();
  EXPECT_EQ(window_->current_page(), Page::controller);
  ControlledButton* none = option("None");
  ASSERT_NE(none, nullptr);
  EXPECT_TRUE(none->is_selected());
  EXPECT_EQ(page_notes(), std::vector<std::string>{"No controllers connected. Plug one in and it appears here."});
  // Without a pad its pages lose their list entries, while the Controller row stays and names the
  // selected option.
  EXPECT_FALSE(contains(entry_labels(), "Buttons"));
  EXPECT_EQ(value(static_cast<SelectButton*>(entry("Controller"))), "None");
  EXPECT_EQ(info("info-text"), "Playing with the keyboard.");
}

TEST_F(ControllerDevices, PickingAnotherPlayersGamepadMovesItAndRecordsThePorts) {
  // The pad starts on port 1 and the window opens on port 0, so the option belongs to another
  // player.
  plug(1);
  open();
  ControlledButton* pad = option("Test Pad");
  ASSERT_NE(pad, nullptr);
  // Down steps from "None" to the next option, as a pad or the keys do.
  ASSERT_TRUE(option("None")->focus());
  key(SDLK_DOWN);
  EXPECT_TRUE(pad->contains(focused()));
  key(SDLK_UP);
  EXPECT_TRUE(option("None")->contains(focused()));
  Rml::Element* owner = pad->element()->QuerySelector("device-tag.owner");
  ASSERT_NE(owner, nullptr);
  EXPECT_EQ(text_of(owner), "Player 2");
  ASSERT_TRUE(pad->focus());
  frame();
  EXPECT_EQ(info("info-text"), "Player 2 uses it now. Picking it moves it to Player 1.");

  const auto ports_file = dir_->path() / "controller_ports.dat";
  // Removing the file first means that finding it afterwards proves the move wrote it. real_saves_
  // is false here, so the window's saver only counts and the file has to come from another path.
  std::filesystem::remove(ports_file);
  // The focus moves above may have recorded cues; after clearing, the list holds those of the
  // press alone.
  cues_.clear();
  pad->press();
  frame();
  EXPECT_EQ(cues_, std::vector<int>{1});
  // The single pad has index 0, and a port without a pad answers -1.
  EXPECT_EQ(vesper::input::controller_index_for_port(0), 0);
  EXPECT_EQ(vesper::input::controller_index_for_port(1), -1);
  EXPECT_TRUE(std::filesystem::is_regular_file(ports_file));
  // The next frame rebuilt the tab from the new assignment.
  EXPECT_TRUE(contains(entry_labels(), "Buttons"));
  EXPECT_EQ(value(static_cast<SelectButton*>(entry("Controller"))), "Test Pad");
  // The option is fetched again because pad may point into the tab that was replaced. The owner
  // tag marks another player's pad, so it must be gone once Player 1 has it.
  EXPECT_EQ(option("Test Pad")->element()->QuerySelector("device-tag.owner"), nullptr);
}

TEST_F(ControllerDevices, TurningTheKeyboardOffDropsKeysAndKeepsTheFocus) {
  open();
  ASSERT_TRUE(contains(entry_labels(), "Keys"));
  go("Keyboard");
  // Zeroed after the focus move, so that the count covers the key press alone.
  saves_ = 0;
  press_enter();
  EXPECT_FALSE(vesper::input::keyboard_table(0).enabled);
  // This switch saves within the two frames of press_enter(), whereas the tuning rows wait for a
  // delay.
  EXPECT_EQ(saves_, 1);
  frame();
  EXPECT_FALSE(contains(entry_labels(), "Keys"));
  // The list has lost an entry, yet the focus must still be on the switch that was pressed.
  EXPECT_TRUE(entry("Keyboard")->contains(focused()));
  EXPECT_EQ(info("info-title"), "Keyboard");
}

TEST_F(ControllerDevices, RestoringPortZeroBringsBackTheKeyboardAndTheNoticeGoesAfterFourSeconds) {
  open();
  // Two departures from the defaults, a changed key and a disabled keyboard, give the restore
  // something to undo in both.
  ASSERT_TRUE(ControllerConfigWindow::set_binding(0, Device::keyboard, {0, 0x0100}, {SDL_SCANCODE_G, -1, 1, -1}));
  vesper::input::set_keyboard_enabled(0, false);
  frame();
  go("Restore Defaults");
  EXPECT_EQ(page_notes().size(), 1u);
  cues_.clear();
  // This press only asks for confirmation; the restore happens on the modal's second button.
  static_cast<Button*>(entry("Restore Defaults"))->press();
  frame();
  auto* modal = dynamic_cast<Modal*>(top_interactive_document());
  ASSERT_NE(modal, nullptr);
  ASSERT_EQ(modal->action_buttons().size(), 2u);
  EXPECT_EQ(modal->action_buttons()[1]->label(), "Restore");
  modal->action_buttons()[1]->press();
  frame();
  frame();
  EXPECT_TRUE(vesper::input::keyboard_table(0).enabled);
  EXPECT_EQ(ControllerConfigWindow::binding_name(0, Device::keyboard, {0, 0x0100}), "Space");
  // The modal may add cues of its own, so cue 3 is counted instead of comparing the whole list.
  EXPECT_EQ(count_cue(3), 1);
  EXPECT_EQ(notice(), "Player 1's controls are back to their defaults.");
  EXPECT_TRUE(entry("Restore Defaults")->contains(focused()));
  // 3800 and 300 add up to 4100 ms: the notice must outlast the first wait and be gone after the
  // second.
  frame(3800);
  EXPECT_EQ(notice(), "Player 1's controls are back to their defaults.");
  frame(300);
  EXPECT_EQ(notice(), "");
}

TEST_F(ControllerDevices, RestoringAnotherPortLeavesItsKeyboardOff) {
  open(1);
  ASSERT_EQ(window_->current_port(), 1);
  // Port 1's keyboard is off before anything is restored, unlike port 0's, so a restore that
  // switched it on would show.
  ASSERT_FALSE(vesper::input::keyboard_table(1).enabled);
  go("Restore Defaults");
  static_cast<Button*>(entry("Restore Defaults"))->press();
  frame();
  auto* modal = dynamic_cast<Modal*>(top_interactive_document());
  ASSERT_NE(modal, nullptr);
  modal->action_buttons()[1]->press();
  frame();
  EXPECT_FALSE(vesper::input::keyboard_table(1).enabled);
  // A notice of port 1 is not shown on port 0's tab.
  ASSERT_NE(notice(), "");
  ASSERT_TRUE(window_->select_tab(0));
  frame();
  EXPECT_EQ(window_->current_port(), 0);
  EXPECT_EQ(notice(), "");
}

TEST_F(ControllerDevices, OpeningAgainRaisesTheWindowOnTheAskedTab) {
  open();
  Modal::Props props;
  props.title = "Above";
  Document* above = push_document(std::make_unique<Modal>(std::move(props)), true);
  frame();
  ASSERT_TRUE(above->is_open());
  // The modal lies on top, so raising the existing window has to close what is above it and not
  // create a second window.
  EXPECT_EQ(open_controller_config(2), window_);
  frame();
  EXPECT_FALSE(above->is_open());
  EXPECT_EQ(window_->current_port(), 2);
  EXPECT_TRUE(window_->is_open());
}

TEST_F(ControllerDevices, AGamepadThatGoesAwayRebuildsTheTabOnTheDevicePage) {
  const uint32_t pad = plug(0);
  open();
  go("Dead Zones");
  EXPECT_EQ(window_->current_page(), Page::dead_zones);
  // The focus is put on a row of the page that is about to vanish, so the rebuild cannot simply
  // leave it there.
  ASSERT_TRUE(row("Use Dead Zones")->focus());
  frame();
  unplug(pad);
  frame();
  EXPECT_EQ(window_->current_page(), Page::controller);
  EXPECT_FALSE(contains(entry_labels(), "Dead Zones"));
  ASSERT_NE(option("None"), nullptr);
  EXPECT_TRUE(option("None")->is_selected());
}

TEST_F(ControllerDevices, TheSettingsActionAndTheMenuBarEntryOpenPlayerOnesTab) {
  qstl::launcher::integration::register_settings_actions();
  qstl::launcher::integration::register_menu_entries();
  settings_action_entry(SettingsAction::ConfigureControllers).run();
  frame();
  // open() is not used in this test, so window_ stays null and the window is taken from the top of
  // the document stack.
  auto* window = dynamic_cast<ControllerConfigWindow*>(top_interactive_document());
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->current_port(), 0);
  // Moving to tab 3 first makes the return to port 0 the work of the menu entry.
  window->select_tab(3);
  frame();
  for (MenuEntry* e : all_menu_entries(MenuList::menu_bar)) {
    if (e->id == "controllers") e->action();
  }
  frame();
  EXPECT_EQ(top_interactive_document(), window);
  EXPECT_EQ(window->current_port(), 0);
}

}  // namespace
}  // namespace qstl::ui::test

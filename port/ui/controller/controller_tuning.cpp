// The controller window's tuning rows: trigger clicks and their press
// points, the stick dead zones and the rumble strengths with the rumble
// test. Values are shown as whole percentages of 0-32767 and written to the
// binding file shortly after the last change.
#include <algorithm>

#include "qstl/ui/controller_window.h"
#include "qstl/ui/controls.h"
#include "qstl/ui/elements.h"
#include "vesper/input/bindings.h"
#include "vesper/input/controllers.h"

namespace qstl::ui {
namespace {

// v × 100 / 32767, to the nearest whole number (halves up).
int percent_of(uint16_t value) { return static_cast<int>((200 * static_cast<int64_t>(value) + 32767) / 65534); }

// The input is clamped first and the product truncated, so 50 gives 16383 and 100 gives 32767.
// Truncation loses less than one unit, while one percent is worth about 328, so percent_of returns
// the same percentage and a row doesn't jump after it is set.
uint16_t value_of(int percent) {
  const int p = std::clamp(percent, 0, 100);
  return static_cast<uint16_t>(static_cast<int64_t>(p) * 32767 / 100);
}

}  // namespace

void ControllerConfigWindow::render_trigger_clicks(Pane& pane, int port) {
  add_section_heading(pane, "Click");
  // Each callback below looks the settings up again instead of keeping the pointer: the callbacks
  // outlive this call, and the lookup can return null by the time they run.
  auto settings = [port] { return vesper::input::get_analog_settings(port); };

  BoolButton::Props clicks;
  clicks.label = "Press L and R from the Triggers";
  clicks.get = [settings] { return settings() != nullptr && settings()->digital_triggers != 0; };
  clicks.set = [this, settings](bool on) {
    if (auto* s = settings()) {
      s->digital_triggers = on ? 1 : 0;
      schedule_save();
    }
  };
  // Without settings the row reads as off and is disabled. The setter checks for null on its own
  // as well, and then neither writes nor schedules a save.
  clicks.disabled = [settings] { return settings() == nullptr; };
  BoolButton* clicks_row = pane.add_bool(std::move(clicks));
  on_focus(clicks_row, {"Trigger Clicks",
                        "A Vantor trigger clicks at the end of its travel. Most controllers have no click, so pushing "
                        "the trigger past the press point below presses L or R.",
                        "l r", "", ""});
  items_.push_back(clicks_row);

  constexpr const char* kPressPoint = "How far the trigger travels before it counts as a click.";
  // Both press points depend on digital_triggers, so their rows are disabled while trigger clicks
  // are off. The lowest choice is 5 percent, stored as 1638, and each step moves by 5.
  add_percent_row(pane, port, "L Press Point", &vesper::input::AnalogSettings::l_threshold,
                  &vesper::input::AnalogSettings::digital_triggers, 5, 5,
                  {"L Press Point", kPressPoint, "l", "", ""});
  add_percent_row(pane, port, "R Press Point", &vesper::input::AnalogSettings::r_threshold,
                  &vesper::input::AnalogSettings::digital_triggers, 5, 5,
                  {"R Press Point", kPressPoint, "r", "", ""});
}

void ControllerConfigWindow::render_dead_zones(Pane& pane, int port) {
  auto settings = [port] { return vesper::input::get_analog_settings(port); };
  // With no settings the page holds just the note and adds nothing to items_, so up and down find
  // no row to move to. The callbacks further down still test for null, because the settings can go
  // away while the rows are on screen.
  if (settings() == nullptr) {
    add_page_note(pane, "No controller selected.");
    return;
  }
  BoolButton::Props use;
  use.label = "Use Dead Zones";
  use.get = [settings] { return settings() != nullptr && settings()->dead_zones != 0; };
  use.set = [this, settings](bool on) {
    if (auto* s = settings()) {
      s->dead_zones = on ? 1 : 0;
      schedule_save();
    }
  };
  BoolButton* use_row = pane.add_bool(std::move(use));
  on_focus(use_row, {"Dead Zones", "Ignore stick movement close to the centre. Turn off only for a perfectly centred stick.",
                     "stick cstick", "", ""});
  items_.push_back(use_row);

  // Dead zones start at 0 and move in steps of 1, finer than the press points: 1 percent is stored
  // as 327. Both rows are disabled while dead_zones is 0, but their stored values stay.
  add_percent_row(pane, port, "Control Stick", &vesper::input::AnalogSettings::main_dead_zone,
                  &vesper::input::AnalogSettings::dead_zones, 0, 1,
                  {"Control Stick Dead Zone", "Raise it if your captain walks on his own; lower it if small moves are ignored.",
                   "stick", "", ""});
  add_percent_row(pane, port, "C-Stick", &vesper::input::AnalogSettings::c_dead_zone,
                  &vesper::input::AnalogSettings::dead_zones, 0, 1,
                  {"C-Stick Dead Zone", "Raise it if your Tufflet drift on their own.", "cstick", "", ""});
}

// field selects the value the row edits, and enabled_by the switch that must be non-zero for the
// row to be usable. Both are pointers to members, not to data, so they can be applied to whatever
// settings object the lookup returns later. The caller chooses the lower limit and the step; the
// upper limit is fixed at 100.
void ControllerConfigWindow::add_percent_row(Pane& pane, int port, const char* label,
                                             uint16_t vesper::input::AnalogSettings::*field,
                                             uint8_t vesper::input::AnalogSettings::*enabled_by, int min,
                                             int step, Info info) {
  auto settings = [port] { return vesper::input::get_analog_settings(port); };
  NumberButton::Props props;
  props.label = label;
  props.get = [settings, field] { return settings() != nullptr ? percent_of(settings()->*field) : 0; };
  props.set = [this, settings, field](int p) {
    if (auto* s = settings()) {
      s->*field = value_of(p);
      schedule_save();
    }
  };
  // The null test has to stand first, since the second half dereferences the result.
  props.disabled = [settings, enabled_by] { return settings() == nullptr || settings()->*enabled_by == 0; };
  props.min = min;
  props.max = 100;
  props.step = step;
  props.suffix = "%";
  NumberButton* row = pane.add_number(std::move(props));
  on_focus(row, std::move(info));
  // The order of items_ is the order in which up and down walk the rows, so a row is pushed right
  // after it is added to the pane.
  items_.push_back(row);
}

void ControllerConfigWindow::render_rumble(Pane& pane, int port) {
  ControlledSelectButton::Props test;
  test.label = "Test Rumble";
  // The text follows rumble_port_, so it goes back to "Start" once stop_rumble_test sets that to
  // -1, without the row being told.
  test.value_text = [this, port] { return std::string(rumble_port_ == port ? "Rumbling\u2026" : "Start"); };
  test.pressable = true;
  ControlledSelectButton* test_row = pane.add_select(std::move(test));
  test_row->on_pressed([this, port] {
    play_sound(10);
    start_rumble_test(port);
  });
  on_focus(test_row, {"Test Rumble", "Vibrates the controller for a second at the strengths below.", "", "", ""});
  items_.push_back(test_row);

  if (vesper::input::supports_rumble_strength(port)) {
    // The helper captures by reference because it is used only inside this block. The callbacks it
    // creates outlive the block and therefore capture port and low by value.
    auto strength = [&](const char* label, bool low, const char* text) {
      NumberButton::Props props;
      props.label = label;
      props.get = [port, low] {
        uint16_t l = 0, h = 0;
        vesper::input::get_rumble_strength(port, &l, &h);
        return percent_of(low ? l : h);
      };
      // The two strengths can only be written as a pair. The current pair is read first and one
      // half replaced, so changing the low motor leaves the high one as it was.
      props.set = [this, port, low](int p) {
        uint16_t l = 0, h = 0;
        vesper::input::get_rumble_strength(port, &l, &h);
        (low ? l : h) = value_of(p);
        // A save is scheduled only when the new strengths were accepted.
        if (vesper::input::set_rumble_strength(port, l, h)) schedule_save();
      };
      props.min = 0;
      props.max = 100;
      props.step = 5;
      props.suffix = "%";
      NumberButton* row = pane.add_number(std::move(props));
      on_focus(row, {label, text, "", "", ""});
      items_.push_back(row);
    };
    strength("Low-Frequency Strength", true, "The heavy motor: deep rumbles.");
    strength("High-Frequency Strength", false, "The light motor: buzzes and taps.");
  } else {
    add_page_note(pane, vesper::input::is_adapter_port(port) != 0 ? "Vantor controllers rumble at one fixed strength."
                                                                   : "This controller reports no adjustable rumble.");
  }

  // Tested apart from the strength rows, so a port can get this switch whether or not its
  // strengths are adjustable.
  if (vesper::input::has_device_rumble(port)) {
    BoolButton::Props device;
    device.label = "Use the Device's Own Rumble";
    device.get = [port] { return vesper::input::get_use_device_rumble(port); };
    device.set = [this, port](bool on) {
      if (vesper::input::set_use_device_rumble(port, on)) schedule_save();
    };
    BoolButton* row = pane.add_bool(std::move(device));
    on_focus(row, {"Device Rumble",
                   "Vibrate the device this controller is built into (a handheld PC, for example) instead of the "
                   "controller.",
                   "", "", ""});
    items_.push_back(row);
  }
  add_page_note(pane, "Rumble in the game itself is switched in Settings, under Input.");
}

}  // namespace qstl::ui

// The binding pages of the controller window: the rows of each group, how a
// binding reads and writes through the input layer's tables, and the
// capture that takes the next key, mouse button, gamepad button or stick
// movement as a new binding, swapping it with an input that had it.
#include <SDL3/SDL_gamepad.h>
#include <SDL3/SDL_mouse.h>
#include <SDL3/SDL_scancode.h>

#include <cmath>
#include <cstdlib>

#include <fmt/format.h>

#include "qstl/ui/controller_window.h"
#include "qstl/ui/controls.h"
#include "qstl/ui/elements.h"
#include "ui/controller/controller_host.h"
#include "ui/controller/controller_inputs.h"
#include "vesper/input/bindings.h"
#include "vesper/input/controllers.h"

namespace qstl::ui {
namespace {

using controller_inputs::find_input;
using controller_inputs::input_table;
using Device = ControllerConfigWindow::Device;
using HostBinding = ControllerConfigWindow::HostBinding;
using Input = ControllerConfigWindow::Input;

// Counted from start_capture, so time spent waiting for held inputs to be released uses it up too.
// The note in capture_info spells out the same 5 seconds and has to change with it.
constexpr double kCaptureSeconds = 5.0;
constexpr HostBinding kUnbound{};
// These repeat the L and R bits of the input table; binding_name uses them to find the two buttons
// that can also be pressed through an analog trigger.
constexpr uint16_t kButtonL = 0x0040;
constexpr uint16_t kButtonR = 0x0020;

double now_seconds() { return static_cast<double>(now_ns()) / 1e9; }

// The key scan of update_capture skips these. Esc, Delete and Backspace are handled before the
// scan, while F1 and F11 are simply passed over. The note on the keyboard page names the same five
// keys.
bool is_reserved_key(int sc) {
  return sc == SDL_SCANCODE_ESCAPE || sc == SDL_SCANCODE_BACKSPACE || sc == SDL_SCANCODE_F1 ||
         sc == SDL_SCANCODE_F11 || sc == SDL_SCANCODE_DELETE;
}

// A row of a binding page: the glyph, the label over its hint, the value
// (or the capture prompt) and the ring that shrinks while a capture waits.
class BindingRow : public SelectButton {
 public:
  struct Callbacks {
    std::function<std::string()> value_text;
    std::function<bool()> unbound;
    std::function<bool()> modified;
    // A negative result means this row isn't capturing; otherwise it is the share of the time
    // left, from 1 down to 0.
    std::function<double()> progress;
    std::function<std::string()> prompt;
  };
  BindingRow(Rml::Element* parent, const controller_inputs::InputInfo& info, Callbacks callbacks)
      : SelectButton(parent, Props{info.label, {}, info.description}), callbacks_(std::move(callbacks)) {
    element_->SetClass("binding-row", true);
    Rml::Element* label = key_element();
    Rml::Element* glyph = append_element(element_, "pad-glyph");
    glyph->SetClass(info.glyph_class, true);
    if (info.icon) glyph->SetClass("icon-glyph", true);
    glyph->SetInnerRML(info.glyph);
    // New elements are appended at the end, so the glyph is taken out and put back in front of the
    // label. The holder then goes between them and takes the label in, which leaves the glyph
    // first and the label stacked over its hint.
    element_->InsertBefore(element_->RemoveChild(glyph), label);
    Rml::Element* holder = append_element(element_, "binding-label");
    Rml::ElementPtr moved_holder = element_->RemoveChild(holder);
    holder = element_->InsertBefore(std::move(moved_holder), label);
    holder->AppendChild(element_->RemoveChild(label));
    append_element_with_text(holder, "binding-hint", info.description);
    ring_ = append_element(element_, "capture-ring");
  }
  ~BindingRow() override;

  void refresh() override {
    const double p = callbacks_.progress();
    // One progress value switches the whole row between its two looks, so the unbound and modified
    // marks are held back while the prompt is shown.
    element_->SetClass("capturing", p >= 0);
    set_value_text(p >= 0 ? callbacks_.prompt() : callbacks_.value_text());
    value_element()->SetClass("unbound", p < 0 && callbacks_.unbound());
    if (p >= 0) {
      set_modified(false);
      // Two seconds into a capture the progress is 1 - 2/5 = 0.6, which gives 216 degrees. The
      // gradient is rebuilt only when the whole degree changes.
      const int angle = static_cast<int>(std::lround(std::min(p, 1.0) * 360.0));
      if (angle != last_angle_) {
        last_angle_ = angle;
        ring_->SetProperty("decorator",
                           fmt::format("conic-gradient(#8CE04A 0deg, #8CE04A {0}deg, rgba(255,255,255,16%) {0}deg)",
                                       angle));
      }
    } else {
      set_modified(callbacks_.modified());
      // No real angle is -1, so the first refresh of the next capture is sure to redraw the ring.
      last_angle_ = -1;
    }
    Component::refresh();
  }

  Rml::Element* ring() const { return ring_; }

 private:
  Callbacks callbacks_;
  Rml::Element* ring_ = nullptr;
  int last_angle_ = -1;
};

BindingRow::~BindingRow() = default;

// Over the sticks (left X and Y, right X and Y) the strongest push past
// half travel, a later axis winning only when strictly stronger; the
// triggers compete with their forward travel only.
bool strongest_axis(SDL_Gamepad* pad, int32_t& axis, int32_t& sign) {
  // A push has to reach 16384 to count, the same limit pad_active uses. Since arming needs every
  // axis below it, an axis found here was pushed after the capture was armed.
  int best = 16383;
  axis = -1;
  for (int a = 0; a < SDL_GAMEPAD_AXIS_COUNT; ++a) {
    const int value = SDL_GetGamepadAxis(pad, static_cast<SDL_GamepadAxis>(a));
    if (a <= SDL_GAMEPAD_AXIS_RIGHTY) {
      const int magnitude = std::abs(value);
      if (magnitude > best) {
        best = magnitude;
        axis = a;
        sign = value < 0 ? -1 : 1;
      }
    } else if (value >= 0 && value > best) {
      best = value;
      axis = a;
      sign = 1;
    }
  }
  return axis >= 0;
}

}  // namespace

// ---- Bindings through the input layer's tables

HostBinding ControllerConfigWindow::get_binding(int port, Device device, Input input) {
  if (port < 0 || port >= vesper::input::kPortCount) return kUnbound;
  uint32_t count = 0;
  if (device == Device::keyboard) {
    if (input.kind == 0) {
      const auto* table = vesper::input::get_key_button_bindings(static_cast<uint32_t>(port), &count);
      for (uint32_t i = 0; table != nullptr && i < count; ++i) {
        // The result holds key, axis, sign and button in that order. Parts that don't apply get
        // -1, or 1 for the sign, just as in the bindings update_capture builds, so apply_captured
        // can compare the two directly.
        if (table[i].bit == input.code) return {table[i].host, -1, 1, -1};
      }
    } else {
      const auto* table = vesper::input::get_key_axis_bindings(static_cast<uint32_t>(port), &count);
      for (uint32_t i = 0; table != nullptr && i < count; ++i) {
        if (table[i].id == input.code) return {table[i].key, -1, 1, -1};
      }
    }
    return kUnbound;
  }
  if (input.kind == 0) {
    const auto* table = vesper::input::get_controller_button_bindings(port, &count);
    for (uint32_t i = 0; table != nullptr && i < count; ++i) {
      if (table[i].bit == input.code) return {-1, -1, 1, table[i].host};
    }
    return kUnbound;
  }
  const auto* table = vesper::input::get_controller_axis_bindings(port, &count);
  for (uint32_t i = 0; table != nullptr && i < count; ++i) {
    if (table[i].id != input.code) continue;
    // An axis wins over a button if an entry names both. set_binding keeps to one of them by
    // resetting the other to -1.
    if (table[i].axis >= 0) return {-1, table[i].axis, table[i].sign, -1};
    if (table[i].button >= 0) return {-1, -1, 1, table[i].button};
    return kUnbound;
  }
  return kUnbound;
}

// Returns false when the port, the input or the kind of binding doesn't fit, and apply_captured
// relies on that to notice a swap that can't be done. Changes go to the input layer's tables only;
// finish_capture is what saves them.
bool ControllerConfigWindow::set_binding(int port, Device device, Input input, HostBinding binding) {
  if (port < 0 || port >= vesper::input::kPortCount || find_input(input) == nullptr) return false;
  const auto p = static_cast<uint32_t>(port);
  if (device == Device::keyboard) {
    if (input.kind == 0) return vesper::input::set_key_button_binding(p, {binding.key, input.code, 0});
    return vesper::input::set_key_axis_binding(p, {binding.key, input.code, 0});
  }
  uint32_t count = 0;
  if (input.kind == 0) {
    const auto* table = vesper::input::get_controller_button_bindings(port, &count);
    // A button input can't be driven by an axis, while an axis input further down accepts either
    // an axis or a button.
    if (table == nullptr || binding.axis >= 0) return false;
    for (uint32_t i = 0; i < count; ++i) {
      if (table[i].bit != input.code) continue;
      // The entry is copied and only its host button replaced, so its other fields go back
      // unchanged.
      vesper::input::ButtonBinding entry = table[i];
      entry.host = binding.button;
      vesper::input::set_controller_button_binding(port, entry);
      return true;
    }
    return false;
  }
  const auto* table = vesper::input::get_controller_axis_bindings(port, &count);
  if (table == nullptr) return false;
  for (uint32_t i = 0; i < count; ++i) {
    if (table[i].id != input.code) continue;
    vesper::input::AxisBinding entry = table[i];
    if (binding.axis >= 0) {
      entry.axis = binding.axis;
      entry.sign = binding.sign;
      entry.button = -1;
    } else {
      entry.axis = -1;
      entry.sign = 1;
      entry.button = binding.button;
    }
    vesper::input::set_controller_axis_binding(port, entry);
    return true;
  }
  return false;
}

// The text "Not bound" doubles as a signal: add_binding_row compares against it to mark a row as
// unbound. It has to stay the same here, in key_name and in that comparison.
std::string ControllerConfigWindow::binding_name(int port, Device device, Input input) {
  const HostBinding b = get_binding(port, device, input);
  if (device == Device::keyboard) return controller_inputs::key_name(b.key);
  const int type = controller_host::pad_type(port);
  if (b.axis >= 0) return controller_inputs::axis_name(type, b.axis, b.sign);
  if (b.button >= 0) return controller_inputs::button_name(controller_host::port_pad(port), type, b.button);
  // With digital triggers on, an L or R without a button of its own is shown by the trigger its
  // analog input uses. For L on pad type 5 with axis input 8 on the left trigger, the row reads
  // "L2 press" and isn't marked unbound.
  if (input.kind == 0 && (input.code == kButtonL || input.code == kButtonR)) {
    const vesper::input::AnalogSettings* settings = vesper::input::get_analog_settings(port);
    if (settings != nullptr && settings->digital_triggers != 0) {
      const Input analog{1, static_cast<uint16_t>(input.code == kButtonL ? 8 : 9)};
      const HostBinding a = get_binding(port, Device::controller, analog);
      if (a.axis >= 0) return fmt::format("{} press", controller_inputs::axis_name(type, a.axis, a.sign));
    }
  }
  return "Not bound";
}

// ---- Binding pages

void ControllerConfigWindow::render_bindings(Pane& pane, int port, Device device, Page page) {
  // Each name has to be one that controller_inputs::group knows; another would give a heading with
  // no rows under it.
  auto groups = [&](std::initializer_list<const char*> names) {
    for (const char* name : names) {
      const controller_inputs::Group g = controller_inputs::group(name);
      add_section_heading(pane, g.title);
      for (const Input& input : g.inputs) add_binding_row(pane, port, device, input);
    }
  };
  // The keyboard shows its groups on a single page, so the page argument matters for controllers
  // only.
  if (device == Device::keyboard) {
    groups({"Buttons", "L and R", "Analog L and R", "D-Pad", "Control Stick", "C-Stick"});
    add_page_note(pane, "F1, F11, Esc, Delete and Backspace keep their own jobs and can't be bound.");
    return;
  }
  if (vesper::input::controller_index_for_port(port) < 0) {
    add_page_note(pane, "No controller selected.");
    return;
  }
  if (page == Page::buttons) groups({"Buttons", "L and R", "D-Pad"});
  if (page == Page::sticks) groups({"Control Stick", "C-Stick"});
  if (page == Page::triggers) {
    groups({"Analog"});
    render_trigger_clicks(pane, port);
  }
}

// The callbacks run long after this call, so port, device and input are captured by value. Some
// also capture the window itself, which therefore has to outlive its rows. An input missing from
// the table gets no row.
void ControllerConfigWindow::add_binding_row(Pane& pane, int port, Device device, Input input) {
  const controller_inputs::InputInfo* info = find_input(input);
  if (info == nullptr) return;
  BindingRow::Callbacks callbacks;
  callbacks.value_text = [port, device, input] { return binding_name(port, device, input); };
  callbacks.unbound = [port, device, input] { return binding_name(port, device, input) == "Not bound"; };
  callbacks.modified = [port, device, input] {
    // Defaults are looked up for keys only, so a controller row isn't marked as modified.
    if (device != Device::keyboard) return false;
    return get_binding(port, device, input).key !=
           vesper::input::default_key_for(static_cast<uint32_t>(port), input.kind == 1, input.code);
  };
  callbacks.progress = [this, port, device, input] {
    if (!is_capturing(port, device, input)) return -1.0;
    return 1.0 - (now_seconds() - capture_start_) / kCaptureSeconds;
  };
  callbacks.prompt = [this, device, input] {
    if (!armed_) return std::string("Release to start\u2026");
    if (device == Device::keyboard) return std::string("Press a key\u2026");
    return std::string(input.kind == 1 ? "Move a stick or press\u2026" : "Press a button\u2026");
  };
  BindingRow* row = pane.add<BindingRow>(*info, std::move(callbacks));
  row->on_pressed([this, port, device, input] { start_capture(port, device, input); });

  const int32_t default_key =
      device == Device::keyboard ? vesper::input::default_key_for(static_cast<uint32_t>(port), input.kind == 1, input.code)
                                 : -1;
  // The default is named only for real keys. Mouse codes and the unbound code are negative, so
  // they fall back to the plain sentence, as controller rows do with their -1.
  Info row_info{info->title, info->description, info->part, info->direction,
                default_key >= 0 ? fmt::format("Default: {}. Confirm, then press the new input.",
                                               controller_inputs::key_name(default_key))
                                 : std::string("Confirm, then press the new input.")};
  row->listen(nullptr, Rml::EventId::Focus, [this, row_info](Rml::Event&) { set_info(row_info); });
  row->listen(nullptr, Rml::EventId::Mouseover, [this, row_info](Rml::Event&) { set_info(row_info); });
  items_.push_back(row);
}

// ---- Capture

bool ControllerConfigWindow::is_capturing(int port, Device device, Input input) const {
  // The flag has to be tested too, because the port, device and input of the last capture stay in
  // place after it ends.
  return capturing_ && capture_port_ == port && capture_device_ == device && capture_input_ == input;
}

// Pressing the row that is already capturing changes nothing, so its time isn't extended. Pressing
// another row moves the capture there with a fresh deadline, without going through finish_capture.
void ControllerConfigWindow::start_capture(int port, Device device, Input input) {
  if (is_capturing(port, device, input)) return;
  play_sound(1);
  capture_port_ = port;
  capture_device_ = device;
  capture_input_ = input;
  capture_start_ = now_seconds();
  // The key or button that confirmed the row is probably still down. Leaving the capture unarmed
  // until everything is released keeps that press from becoming the new binding.
  armed_ = false;
  capturing_ = true;
  refresh_info();
}

// Meant to be called repeatedly, with now on the same clock as now_seconds. The order matters: the
// release wait is settled even with no capture running, then come the timeout, the device check,
// arming, the cancel and clear keys, and only then the search for a new input.
void ControllerConfigWindow::update_capture(double now) {
  const bool keys_free = !controller_host::any_key_held() && controller_host::mouse_buttons() == 0;
  // The pad is checked only after a controller capture. If it has since gone, pad_active gives
  // false for null, so a missing pad can't keep the wait going.
  if (await_release_ && keys_free &&
      (release_port_ == -1 || !controller_host::pad_active(controller_host::port_pad(release_port_)))) {
    await_release_ = false;
  }
  if (!capturing_) return;
  if (now - capture_start_ >= kCaptureSeconds) {
    cancel_capture();
    return;
  }
  const bool keyboard = capture_device_ == Device::keyboard;
  SDL_Gamepad* pad = keyboard ? nullptr : controller_host::port_pad(capture_port_);
  // A capture ends as cancelled when its pad disappears or the port's keyboard table is switched
  // off, since nothing could complete it.
  if ((!keyboard && pad == nullptr) ||
      (keyboard && vesper::input::keyboard_table(static_cast<uint32_t>(capture_port_)).enabled == 0)) {
    cancel_capture();
    return;
  }
  if (!armed_) {
    if (keys_free && (keyboard || !controller_host::pad_active(pad))) {
      armed_ = true;
      refresh_info();
    }
    // Returning even when just armed means an input is looked for from the next call on.
    return;
  }
  // These keys are read from the keyboard for controller captures too, so a pad binding can be
  // cancelled or cleared without the pad.
  if (controller_host::key_held(SDL_SCANCODE_ESCAPE)) {
    cancel_capture();
    return;
  }
  if (controller_host::key_held(SDL_SCANCODE_DELETE) || controller_host::key_held(SDL_SCANCODE_BACKSPACE)) {
    clear_captured();
    return;
  }
  if (keyboard) {
    // Scancode 0 is SDL's unknown key, so the scan starts at 1. With several keys down the lowest
    // scancode wins: A (4) is taken before Space (44).
    for (int sc = 1; sc < SDL_SCANCODE_COUNT; ++sc) {
      if (!is_reserved_key(sc) && controller_host::key_held(sc)) {
        apply_captured({sc, -1, 1, -1});
        return;
      }
    }
    const uint32_t mouse = controller_host::mouse_buttons();
    // The negative codes share the key field with scancodes and must match the cases in key_name.
    // Mouse buttons are looked at only when no bindable key is down, in this order. The left
    // button isn't listed, so a left click is not captured.
    static constexpr struct {
      uint32_t mask;
      int32_t code;
    } kMouse[] = {{SDL_BUTTON_MMASK, -3}, {SDL_BUTTON_RMASK, -4}, {SDL_BUTTON_X1MASK, -5}, {SDL_BUTTON_X2MASK, -6}};
    for (const auto& m : kMouse) {
      if ((mouse & m.mask) != 0) {
        apply_captured({m.code, -1, 1, -1});
        return;
      }
    }
    return;
  }
  int32_t axis = -1, sign = 1;
  // Only an axis input listens to sticks and triggers, and it falls through to the buttons when
  // none is pushed far enough. For a button input, a trigger pull is ignored.
  if (capture_input_.kind == 1 && strongest_axis(pad, axis, sign)) {
    apply_captured({-1, axis, sign, -1});
    return;
  }
  for (int b = 0; b < SDL_GAMEPAD_BUTTON_COUNT; ++b) {
    // pad_active leaves out the same two buttons. If they could be captured here, one held since
    // before arming would be taken at once.
    if (b == SDL_GAMEPAD_BUTTON_BACK || b == SDL_GAMEPAD_BUTTON_GUIDE) continue;
    if (SDL_GetGamepadButton(pad, static_cast<SDL_GamepadButton>(b))) {
      apply_captured({-1, -1, 1, b});
      return;
    }
  }
}

void ControllerConfigWindow::apply_captured(HostBinding binding) {
  const int port = capture_port_;
  const Device device = capture_device_;
  const Input input = capture_input_;
  // Read before anything is written, because this is what the other input receives in a swap.
  const HostBinding old = get_binding(port, device, input);
  if (binding == old) {
    finish_capture(false);
    return;
  }
  const controller_inputs::InputInfo* conflict = nullptr;
  for (const auto& row : input_table()) {
    if (row.input == input) continue;
    const HostBinding b = get_binding(port, device, row.input);
    // Unbound parts are left out, or two unbound inputs would count as a conflict. Keys are tested
    // against -1 and not for being positive, since mouse codes from -3 down are real bindings. An
    // axis must match in sign as well, so the two directions of a stick can serve different
    // inputs.
    if ((binding.key != -1 && b.key == binding.key) ||
        (binding.axis >= 0 && b.axis == binding.axis && b.sign == binding.sign) ||
        (binding.button >= 0 && b.button == binding.button)) {
      conflict = &row;
      break;
    }
  }
  set_binding(port, device, input, binding);
  if (conflict != nullptr) {
    // The other input takes the old binding if it can. Say L Pressure sits on a trigger axis and
    // is given the button that L uses: L can't take an axis, so set_binding returns false and L is
    // left unbound. With two keys, each input simply gets the other's key.
    if (old == kUnbound || !set_binding(port, device, conflict->input, old)) {
      set_binding(port, device, conflict->input, kUnbound);
      show_notice(fmt::format("{} is now unbound.", conflict->title));
    } else {
      show_notice(fmt::format("Swapped with {} ({}).", conflict->title, conflict->description));
    }
  }
  finish_capture(true);
}

// The old binding is read first, so clearing an input that had none ends the capture without a
// save or a sound.
void ControllerConfigWindow::clear_captured() {
  const HostBinding b = get_binding(capture_port_, capture_device_, capture_input_);
  set_binding(capture_port_, capture_device_, capture_input_, kUnbound);
  finish_capture(b.key != -1 || b.axis >= 0 || b.button >= 0);
}

void ControllerConfigWindow::cancel_capture() {
  if (!capturing_) return;
  finish_capture(false);
  play_sound(5);
}

// Ends the capture with no sound, save or info refresh, and also drops the wait for release that
// finish_capture would set.
void ControllerConfigWindow::drop_capture() {
  capturing_ = false;
  armed_ = false;
  await_release_ = false;
}

void ControllerConfigWindow::finish_capture(bool changed) {
  // Has to come before capturing_ is cleared, because it depends on that flag. A port number makes
  // update_capture wait for that pad as well; -1 leaves only keys and mouse buttons to wait for.
  release_port_ = !capturing_ ? -1 : (capture_device_ == Device::keyboard ? -1 : capture_port_);
  capturing_ = false;
  await_release_ = true;
  if (changed) {
    save_now();
    play_sound(3);
  }
  refresh_info();
}

ControllerConfigWindow::Info ControllerConfigWindow::capture_info() const {
  const controller_inputs::InputInfo* info = find_input(capture_input_);
  Info out;
  // The note is left empty here and filled in below by device, so it is present even if the input
  // isn't in the table.
  if (info != nullptr) out = {info->title, info->description, info->part, info->direction, ""};
  if (capture_device_ == Device::keyboard) {
    out.note = "Press a key. Esc cancels; Delete or Backspace clears the key.";
  } else {
    out.note = fmt::format("Press a button{} on {}. Waiting 5 seconds cancels; Delete clears it.",
                           capture_input_.kind == 1 ? " or move a stick" : "", [this] {
                             const auto name = vesper::input::controller_name_for_port(capture_port_);
                             return (name && !name->empty()) ? *name : std::string("None");
                           }());
  }
  return out;
}

}  // namespace qstl::ui

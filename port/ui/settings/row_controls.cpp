// LiveRml, the reset button, the stepper and the lock-aware disabled test.
#include "ui/settings/row_controls.h"

#include <SDL3/SDL_keyboard.h>
#include <SDL3/SDL_scancode.h>

#include "qstl/ui/elements.h"
#include "vesper/input/bindings.h"

namespace qstl::ui {
namespace {

// The name of the key bound to the controller's Y on port 0, or empty.
std::string reset_key_name() {
  // The first binding to that button decides: a host code outside SDL's scancodes ends the search
  // with an empty name, and ResetButton then shows the controller hint alone.
  uint32_t count = 0;
  const vesper::input::ButtonBinding* bindings = vesper::input::get_key_button_bindings(0, &count);
  if (bindings == nullptr) return {};
  for (uint32_t i = 0; i < count; ++i) {
    if (bindings[i].bit != vesper::input::kButtonY) continue;
    if (bindings[i].host < 0 || bindings[i].host >= SDL_SCANCODE_COUNT) return {};
    const char* name = SDL_GetScancodeName(static_cast<SDL_Scancode>(bindings[i].host));
    return name != nullptr ? name : "";
  }
  return {};
}

void show_as(Rml::Element* element, const char* display) {
  if (element != nullptr) element->SetProperty("display", display);
}

}  // namespace

namespace detail {

std::function<bool()> config_disabled(const skellan::config::VarBase& var, std::function<bool()> inner) {
  return lock_wrapper(var, std::move(inner));
}

}  // namespace detail

// ---- LiveRml

LiveRml::LiveRml(Rml::Element* parent, const std::string& tag, std::function<std::string()> producer)
    : Component(append_element(parent, tag)), producer_(std::move(producer)), last_(1, '\x01') {
  // last_ starts as a control character that ordinary markup doesn't equal, so this first refresh
  // goes through the update even for empty text, and hides the element.
  refresh();
}

void LiveRml::refresh() {
  if (element_ != nullptr && producer_) {
    std::string text = producer_();
    if (text != last_) {
      element_->SetInnerRML(text);
      show_as(element_, text.empty() ? "none" : "block");
      last_ = std::move(text);
    }
  }
  Component::refresh();
}

// ---- ResetButton

ResetButton::ResetButton(Rml::Element* parent, skellan::config::VarBase& var,
                         std::function<bool(const skellan::config::VarBase&)> can_reset)
    : ControlledButton(parent, Props{"Reset to Default", {}, [v = &var] { return v->is_locked(); }}),
      var_(&var),
      can_reset_(std::move(can_reset)) {
  element_->SetClass("compact", true);
  element_->SetClass("reset-button", true);
  // Read once at construction, so a key rebound later shows on the next button built.
  if (const std::string name = reset_key_name(); !name.empty()) {
    key_hint_ = append_element_with_text(element_, "reset-key", name);
  }
  pad_hint_ = append_element_with_text(element_, "reset-key", "Y");
  pad_hint_->SetClass("pad", true);
  refresh();
}

// shown_ and pad_shown_ both start at -1, so the first pass sets the display properties whatever
// the answers are.
void ResetButton::refresh() {
  ControlledButton::refresh();
  if (!can_reset_ || var_ == nullptr) return;
  const int8_t can = can_reset_(*var_) ? 1 : 0;
  if (can != shown_) {
    shown_ = can;
    show_as(element_, can != 0 ? "block" : "none");
  }
  const bool gamepad = input::using_gamepad();
  // Without a key name the pad hint is the only one there is, so it stays on for keyboard users
  // too. With one, the two hints swap when the input device changes.
  const int8_t pad = (key_hint_ == nullptr || gamepad) ? 1 : 0;
  if (pad != pad_shown_) {
    pad_shown_ = pad;
    show_as(key_hint_, gamepad ? "none" : "inline-block");
    show_as(pad_hint_, pad != 0 ? "inline-block" : "none");
  }
}

// A hidden button has to refuse the focus, or navigation into the help panel could land on
// something invisible.
bool ResetButton::focus() { return shown_ == 1 && ControlledButton::focus(); }

// ---- StepperButton

StepperButton::StepperButton(Rml::Element* parent, Props props)
    : BaseControlledSelectButton(parent, props.label), props_(std::move(props)) {
  element_->SetClass("stepper-button", true);
  Rml::Element* value = value_element();
  Rml::ElementPtr left = Rml::create_element("step-chev");
  left->SetClass("l", true);
  // The left chevron goes in front of the value and the right one to the end; badge_anchor in
  // row_builder.cpp relies on meeting the left one first.
  left_ = element_->InsertBefore(std::move(left), value);
  append_text(left_, icon_glyph("chevron_left"));
  right_ = append_element_with_text(element_, "step-chev", icon_glyph("chevron_right"));
  right_->SetClass("r", true);
  for (Rml::Element* chevron : {left_, right_}) {
    const int direction = chevron == left_ ? -1 : 1;
    listen(chevron, Rml::EventId::Mousedown, [this](Rml::Event& event) {
      if (!is_disabled()) element_->Focus(true);
      // Stopped here so that the press doesn't also reach the handlers of the row around the
      // chevron; the click below does the same.
      event.StopPropagation();
    });
    listen(chevron, Rml::EventId::Click, [this, direction](Rml::Event& event) {
      if (!is_disabled()) step(direction, false);
      event.StopPropagation();
    });
  }
  refresh();
}

void StepperButton::refresh() {
  BaseControlledSelectButton::refresh();
  const int c = props_.get ? props_.get() : 0;
  const std::vector<int>& v = props_.values;
  // A value off the list counts too: with 30, 60, 120, a current 10 marks the start, 200 marks the
  // end and 90 marks neither. An empty list marks both.
  const int at_start = (v.empty() || c <= v.front()) ? 1 : 0;
  const int at_end = (v.empty() || c >= v.back()) ? 1 : 0;
  if (at_start != at_start_) {
    at_start_ = at_start;
    left_->SetClass("end", at_start != 0);
  }
  if (at_end != at_end_) {
    at_end_ = at_end;
    right_->SetClass("end", at_end != 0);
  }
}

bool StepperButton::is_disabled() const { return props_.disabled ? props_.disabled() : false; }

bool StepperButton::is_modified() const { return props_.modified ? props_.modified() : false; }

std::string StepperButton::value_text() const {
  const int c = props_.get ? props_.get() : 0;
  return props_.format ? props_.format(c) : std::to_string(c);
}

bool StepperButton::handle_nav_command(Rml::Event&, NavCommand command) {
  switch (command) {
    case NavCommand::left: step(-1, false); return true;
    case NavCommand::right: step(1, false); return true;
    case NavCommand::confirm: step(1, true); return true;
    default: return false;
  }
}

// Works from values and not from an index, so the current value need not be in the list, but the
// list must ascend. With 30, 60, 120 and 90 set, down gives 60 and up gives 120. From 120, up does
// nothing unless wrap is set, which gives 30.
void StepperButton::step(int direction, bool wrap) {
  const std::vector<int>& v = props_.values;
  if (v.empty() || !props_.set) return;
  const int c = props_.get ? props_.get() : 0;
  if (direction < 1) {
    // With no smaller value, down lands on the first: 10 becomes 30. At 30 the target equals the
    // current value, and move_to drops it without a sound.
    int target = v.front();
    for (int value : v) {
      if (value < c) target = value;
    }
    move_to(target);
    return;
  }
  for (int value : v) {
    if (value > c) {
      move_to(value);
      return;
    }
  }
  if (wrap) move_to(v.front());
}

void StepperButton::move_to(int target) {
  const int c = props_.get ? props_.get() : 0;
  if (target == c) return;
  props_.set(target);
  play_sound(10);
}

}  // namespace qstl::ui

// Buttons and rows whose state follows callbacks, the string row, the
// layout row and the battery icon.
#include "qstl/ui/controls.h"

#include <SDL3/SDL_power.h>

#include "qstl/ui/elements.h"

namespace qstl::ui {

// The base is initialised first, so it reads props.label before props is moved from. refresh()
// then applies the callbacks, so the button starts in the right state.
ControlledButton::ControlledButton(Rml::Element* parent, Props props, const std::string& tag)
    : Button(parent, props.label, tag), props_(std::move(props)) {
  refresh();
}

void ControlledButton::refresh() {
  if (props_.disabled) set_disabled(props_.disabled());
  if (props_.selected) set_selected(props_.selected());
  Button::refresh();
}

bool ControlledButton::is_selected() const { return props_.selected ? props_.selected() : Button::is_selected(); }

// Asks the callback directly, so a press is refused as soon as the answer changes, even before the
// next refresh() updates the element.
bool ControlledButton::is_disabled() const { return props_.disabled ? props_.disabled() : Button::is_disabled(); }

// The base gets an empty label because the icon and the optional label are separate child
// elements.
IconButton::IconButton(Rml::Element* parent, Props props) : Button(parent, ""), props_(std::move(props)) {
  element_->SetClass("icon-button", true);
  icon_ = append_element_with_text(element_, "icon", props_.icon);
  if (!props_.label.empty()) append_element_with_text(element_, "button-label", props_.label);
  if (props_.pressed) on_pressed(props_.pressed);
  refresh();
}

void IconButton::refresh() {
  if (props_.disabled) set_disabled(props_.disabled());
  Button::refresh();
}

GroupButton::GroupButton(Rml::Element* parent, Props props)
    : SelectButton(parent, SelectButton::Props{props.label, {}, {}}), group_props_(std::move(props)) {
  element_->SetClass("group-button", true);
  refresh();
}

void GroupButton::refresh() {
  if (group_props_.selected) set_selected(group_props_.selected());
  if (group_props_.disabled) set_disabled(group_props_.disabled());
  SelectButton::refresh();
}

ControlledSelectButton::ControlledSelectButton(Rml::Element* parent, Props props)
    : BaseControlledSelectButton(parent, props.label), props_(std::move(props)) {
  // The base class reads its own copies of these callbacks in refresh(), so they must be in place
  // before the call below. That call also writes the first value, since the base constructor only
  // sets an empty one.
  disabled_ = props_.disabled;
  modified_ = props_.modified;
  pressable_ = props_.pressable;
  refresh();
}

std::string ControlledSelectButton::value_text() const { return props_.value_text ? props_.value_text() : ""; }

// The fields are passed by position, so their order must follow TextField::Props.
StringButton::StringButton(Rml::Element* parent, Props props)
    : TextField(parent, TextField::Props{std::move(props.label), std::move(props.get), std::move(props.set), {},
                                         std::move(props.disabled), std::move(props.modified), props.max_length,
                                         props.commit_while_typing, false}) {
  element_->SetClass("string-button", true);
}

Row::Row(Rml::Element* parent, Props props) : Component(append_element(parent, "ui-row")) {
  static constexpr const char* kAlign[] = {"flex-start", "center", "flex-end"};
  if (element_ == nullptr) return;
  // 1, 2 and 3 select flex-start, center and flex-end; any other value leaves the alignment to the
  // style sheet.
  if (props.align >= 1 && props.align <= 3) element_->SetProperty("align-items", kAlign[props.align - 1]);
  if (props.wrap) element_->SetProperty("flex-wrap", "wrap");
}

// Maps the SDL power state and charge to an icon code. At 85 percent the 90 step fails and the 80
// step matches, giving "f0a6" while charging and "ebd4" on battery. States without a case of their
// own use the default.
std::string battery_icon(int power_state, int percent) {
  struct Step {
    int from;
    const char* charging;
    const char* on_battery;
  };
  // Must stay in descending order, because the first step at or below the charge wins.
  static constexpr Step kSteps[] = {{90, "f0a7", "ebd2"}, {80, "f0a6", "ebd4"}, {60, "f0a5", "ebe2"},
                                    {50, "f0a4", "ebdd"}, {30, "f0a3", "ebe0"}, {20, "f0a2", "ebd9"}};
  switch (power_state) {
    case SDL_POWERSTATE_ERROR: return "f7ea";
    case SDL_POWERSTATE_CHARGED: return "e1a4";
    case SDL_POWERSTATE_CHARGING:
    case SDL_POWERSTATE_ON_BATTERY: {
      if (percent >= 100) return "e1a4";
      const bool charging = power_state == SDL_POWERSTATE_CHARGING;
      for (const Step& step : kSteps) {
        if (percent >= step.from) return charging ? step.charging : step.on_battery;
      }
      // Below 20 percent, which includes the -1 SDL uses for an unknown charge.
      return charging ? "e1a3" : "e19c";
    }
    default: return "e1a6";
  }
}

}  // namespace qstl::ui

namespace qstl::ui {
namespace {

// Byte offsets where code points start, and the end.
std::vector<size_t> code_point_starts(const std::string& text) {
  std::vector<size_t> starts;
  for (size_t i = 0; i < text.size(); ++i) {
    // UTF-8 continuation bytes have the form 10xxxxxx and start nothing. "aé" takes three bytes
    // and yields 0, 1, 3, so cutting at an entry never splits a character.
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) starts.push_back(i);
  }
  starts.push_back(text.size());
  return starts;
}

}  // namespace

ClampedText::ClampedText(Rml::Element* parent, const std::string& text, int max_lines, const std::string& tag)
    : Component(append_element(parent, tag)), text_(text), max_lines_(max_lines < 1 ? 1 : max_lines) {
  if (element_ == nullptr) return;
  element_->SetProperty("white-space", "pre-line");
  element_->SetProperty("word-break", "break-word");
  clamp();
}

// Hides ui::set_text(), which is why clamp() has to qualify its calls.
void ClampedText::set_text(const std::string& text) {
  if (text == text_) return;
  text_ = text;
  clamp();
}

void ClampedText::refresh() {
  Component::refresh();
  if (element_ == nullptr) return;
  // A new width changes the line breaks, so the cut has to be found again.
  if (element_->GetBox().content_width() != clamped_width_) clamp();
}

// Measures by laying out each candidate in the real element, so the element holds the last one
// tried until the final text is written.
void ClampedText::clamp() {
  if (element_ == nullptr) return;
  Rml::Context* context = element_->GetContext();
  auto height_of = [&](const std::string& text) {
    ui::set_text(element_, text);
    if (context != nullptr) context->Update();
    return element_->GetBox().content_height();
  };
  shown_ = text_;
  const float full = height_of(text_);  // styles the element too
  const float line = element_->GetComputedValues().used_line_height();
  // Half a line of slack absorbs rounding without admitting another line: with 20 px lines and a
  // maximum of 2, the limit is 50, so 40 fits and 60 does not.
  const float limit = line * static_cast<float>(max_lines_) + line * 0.5f;
  if (full <= limit || context == nullptr) {
    clamped_width_ = element_->GetBox().content_width();
    return;
  }
  // The longest prefix (in code points) that fits with the ellipsis.
  const std::vector<size_t> starts = code_point_starts(text_);
  size_t low = 0, high = starts.size() - 1;
  while (low < high) {
    // Rounds up so that low = mid always advances: with low 3 and high 4, rounding down would try
    // 3 forever. If no prefix fits, low stays 0 and only the ellipsis is shown.
    const size_t mid = (low + high + 1) / 2;
    if (height_of(text_.substr(0, starts[mid]) + "\u2026") <= limit) {
      low = mid;
    } else {
      high = mid - 1;
    }
  }
  std::string cut = text_.substr(0, starts[low]);
  while (!cut.empty() && (cut.back() == ' ' || cut.back() == '\n')) cut.pop_back();
  // The loop above drops trailing spaces and newlines, so the ellipsis follows the last visible
  // character.
  shown_ = cut + "\u2026";
  ui::set_text(element_, shown_);
  // Lays out the final text, so the stored width belongs to it and not to the last candidate; a
  // stale width would make refresh() clamp again.
  context->Update();
  clamped_width_ = element_->GetBox().content_width();
}

}  // namespace qstl::ui

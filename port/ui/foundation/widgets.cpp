// The bound widgets: on/off, number, dropdown and text rows. Elements that
// go away while one of their own events runs (a picked menu, a finished
// text entry) are hidden at once and removed on the next refresh.
#include "qstl/ui/widgets.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "qstl/ui/elements.h"

namespace qstl::ui {
namespace {

// A signed decimal with optional surrounding spaces; false for anything
// else.
bool parse_int(const std::string& text, long long& out) {
  size_t begin = text.find_first_not_of(" \t");
  size_t end = text.find_last_not_of(" \t");
  if (begin == std::string::npos) return false;
  const char* first = text.data() + begin;
  const char* last = text.data() + end + 1;
  // from_chars accepts a leading minus but not a plus, so the plus is stepped over by hand.
  if (*first == '+') ++first;
  auto [ptr, ec] = std::from_chars(first, last, out);
  // On overflow from_chars leaves out unchanged but still moves ptr past the digits. The sign then
  // picks the limit, which clamp_to turns into the nearest bound: twenty nines with a maximum of
  // 100 become 100.
  if (ec == std::errc::result_out_of_range) {
    out = *first == '-' ? LLONG_MIN : LLONG_MAX;
    return ptr == last;
  }
  return ec == std::errc() && ptr == last;
}

// Takes a long long so that the value is brought into range before it is narrowed. If max lies
// below min, min is used for both, because std::clamp needs ordered bounds.
int clamp_to(long long value, int min, int max) {
  return static_cast<int>(std::clamp<long long>(value, min, std::max(min, max)));
}

std::string masked(const std::string& text) {
  std::string out;
  for (unsigned char c : text) {
    // UTF-8 continuation bytes have the form 10xxxxxx and are skipped, so a two-byte letter gives
    // one bullet.
    if ((c & 0xC0) != 0x80) out += "\xE2\x80\xA2";  // one bullet per code point
  }
  return out;
}

}  // namespace

// ---- BoolButton

BoolButton::BoolButton(Rml::Element* parent, Props props)
    : BaseControlledSelectButton(parent, props.label, props.description), props_(std::move(props)) {
  element_->SetClass("bool-button", true);
  // These hooks and props_ must be in place before refresh, which shows the row's state and value.
  disabled_ = props_.disabled;
  modified_ = props_.modified;
  refresh();
}

std::string BoolButton::value_text() const { return props_.get && props_.get() ? "On" : "Off"; }

// Both callbacks are needed. Asking for the value already held makes no sound and calls no setter,
// so left on a row that is Off is taken but has no effect.
void BoolButton::change(bool on) {
  if (!props_.get || !props_.set || props_.get() == on) return;
  props_.set(on);
  play_sound(on ? 11 : 12);
  refresh_value();
}

bool BoolButton::handle_nav_command(Rml::Event&, NavCommand command) {
  switch (command) {
    case NavCommand::confirm: change(!(props_.get && props_.get())); return true;
    case NavCommand::left: change(false); return true;
    case NavCommand::right: change(true); return true;
    default: return false;
  }
}

// ---- NumberButton

NumberButton::NumberButton(Rml::Element* parent, Props props)
    : BaseControlledSelectButton(parent, props.label), props_(std::move(props)) {
  element_->SetClass("number-button", true);
  disabled_ = props_.disabled;
  modified_ = props_.modified;
  // value_at divides by the step, so zero or less is replaced by 1.
  if (props_.step <= 0) props_.step = 1;
  // A bar needs a finite upper end, and min below max keeps the span that refresh_meter divides by
  // above zero. Without the meter the row still steps and takes typed numbers.
  if (props_.max != INT_MAX && props_.min < props_.max) {
    meter_ = append_element(element_, "meter");
    Rml::Element* left = append_element(meter_, "chev");
    left->SetClass("l", true);
    track_ = append_element(meter_, "track");
    fill_ = append_element(track_, "fill");
    knob_ = append_element(track_, "knob");
    Rml::Element* right = append_element(meter_, "chev");
    right->SetClass("r", true);
    listen(left, Rml::EventId::Click, [this](Rml::Event& e) {
      if (!is_disabled() && props_.get) apply(props_.get() - props_.step);
      e.StopPropagation();
    });
    listen(right, Rml::EventId::Click, [this](Rml::Event& e) {
      if (!is_disabled() && props_.get) apply(props_.get() + props_.step);
      e.StopPropagation();
    });
    // Shared by press and drag, so the value follows the pointer; apply ignores positions that
    // give the value already set.
    auto pick = [this](Rml::Event& e) {
      if (!is_disabled()) apply(value_at(e.GetParameter("mouse_x", 0.0f)));
      e.StopPropagation();
    };
    listen(track_, Rml::EventId::Mousedown, pick);
    listen(track_, Rml::EventId::Drag, pick);
    // The click that ends a press on the track stops here and does not reach the row.
    listen(track_, Rml::EventId::Click, [](Rml::Event& e) { e.StopPropagation(); });
  }
  refresh();
}

NumberButton::~NumberButton() = default;

int NumberButton::value_at(float x) const {
  if (track_ == nullptr) return props_.get ? props_.get() : props_.min;
  const Rml::LayoutBox& box = track_->GetBox();
  const float fraction = box.width > 0 ? std::clamp((x - box.x) / box.width, 0.0f, 1.0f) : 0.0f;
  const double span = static_cast<double>(props_.max) - props_.min;
  // Steps are counted from min and the clamp comes last. With 0 to 95 in steps of 10, the right
  // end gives 9.5, rounded to 10 steps or 100, and then held to 95, so max can be reached even off
  // the step grid.
  const long long steps = std::llround(fraction * span / props_.step);
  return clamp_to(props_.min + steps * props_.step, props_.min, props_.max);
}

void NumberButton::refresh() {
  BaseControlledSelectButton::refresh();
  refresh_meter();
}

void NumberButton::refresh_meter() {
  if (meter_ != nullptr && props_.get) {
    const double span = static_cast<double>(props_.max) - props_.min;
    // Only the drawn value is clamped; a setting outside the range is left as it is.
    const double value = std::clamp<double>(props_.get(), props_.min, props_.max);
    const int fraction = static_cast<int>(std::lround((value - props_.min) / span * 1000.0));
    // The fill is kept in thousandths and its style is touched only when that number changes. A
    // value of 3 in 0 to 8 is 375, so 37.5 percent.
    if (fraction != shown_fraction_) {
      shown_fraction_ = fraction;
      fill_->SetProperty("width", std::to_string(fraction / 10.0) + "%");
    }
  }
}

std::string NumberButton::value_text() const {
  const int value = props_.get ? props_.get() : 0;
  const std::string digits = props_.format ? props_.format(value) : std::to_string(value);
  return props_.prefix + digits + props_.suffix;
}

// The meter, the arrow commands and typed entries all end here, so range, sound and redraw are
// handled in one place. An unchanged value after clamping is silent.
void NumberButton::apply(int value) {
  if (!props_.get || !props_.set) return;
  value = clamp_to(value, props_.min, props_.max);
  if (value == props_.get()) return;
  props_.set(value);
  play_sound(10);
  refresh_value();
  refresh_meter();
}

bool NumberButton::handle_nav_command(Rml::Event&, NavCommand command) {
  // While a number is being typed, just the close command is taken, to cancel; the rest is
  // reported as not handled, so left and right do not step the value.
  if (entry_ != nullptr) {
    if (command == NavCommand::close) {
      end_entry(false);
      return true;
    }
    return false;
  }
  if (!props_.get) return false;
  // Widened so that adding or subtracting the step cannot overflow an int before clamp_to sees it.
  const long long value = props_.get();
  switch (command) {
    case NavCommand::left: apply(clamp_to(value - props_.step, props_.min, props_.max)); return true;
    case NavCommand::right: apply(clamp_to(value + props_.step, props_.min, props_.max)); return true;
    case NavCommand::confirm: begin_entry(); return true;
    default: return false;
  }
}

void NumberButton::begin_entry() {
  if (entry_ != nullptr || is_disabled()) return;
  entry_ = append_element(element_, "input");
  auto* input = static_cast<Rml::ElementFormControlInput*>(entry_);
  input->SetAttribute("type", "text");
  input->SetAttribute("maxlength", "12");
  input->SetValue(props_.get ? std::to_string(props_.get()) : std::string());
  // The old number starts out selected, so typing replaces it.
  input->SetSelection(0, static_cast<int>(input->GetValue().size()));
  set_displayed(value_element(), false);
  listen(entry_, Rml::EventId::Change, [this](Rml::Event& e) {
    if (e.GetParameter("linebreak", 0) != 0) end_entry(true);
  });
  // Leaving the field by any route commits, just as Enter does; cancelling goes through
  // end_entry(false).
  listen(entry_, Rml::EventId::Blur, [this](Rml::Event&) { end_entry(true); });
  entry_->Focus(true);
}

void NumberButton::end_entry(bool commit) {
  if (entry_ == nullptr) return;
  Rml::Element* entry = entry_;
  // Cleared before focus moves back to the row: the field's Blur listener calls end_entry again,
  // and the test above must then turn it away.
  entry_ = nullptr;
  const std::string text = static_cast<Rml::ElementFormControlInput*>(entry)->GetValue();
  long long typed = 0;
  // Text that is not a number leaves the value alone, while a number out of range is clamped: 500
  // with a maximum of 100 sets 100.
  if (commit && parse_int(text, typed)) apply(clamp_to(typed, props_.min, props_.max));
  show_element(value_element());
  // The entry is still running its own event; it goes on the next refresh.
  remove_later(entry);
  element_->Focus(true);
}

// ---- DropdownButton

DropdownButton::DropdownButton(Rml::Element* parent, Props&& props)
    : BaseControlledSelectButton(parent, props.label), props_(std::move(props)) {
  element_->SetClass("dropdown-button", true);
  Rml::Element* indicator = append_element_with_text(element_, "dropdown-indicator", icon_glyph("expand_more"));
  indicator->SetClass("icon", true);
  disabled_ = props_.disabled;
  modified_ = props_.modified;
  refresh();
}

DropdownButton::~DropdownButton() = default;

std::string DropdownButton::value_text() const {
  const int at = props_.get ? props_.get() : -1;
  // An index outside the options, or no getter, shows an empty value.
  if (at < 0 || at >= static_cast<int>(props_.options.size())) return {};
  return props_.options[static_cast<size_t>(at)].label;
}

// Besides the base rule, the row is disabled when it has no setter or no option that could be
// picked, so open can count on at least one enabled entry.
bool DropdownButton::is_disabled() const {
  if (!props_.set || props_.options.empty()) return true;
  if (std::none_of(props_.options.begin(), props_.options.end(), [](const Option& o) { return o.enabled; })) {
    return true;
  }
  return BaseControlledSelectButton::is_disabled();
}

bool DropdownButton::handle_nav_command(Rml::Event&, NavCommand command) {
  if (command == NavCommand::confirm) {
    if (menu_ != nullptr) {
      close();
    } else {
      open();
    }
    return true;
  }
  // With no menu open, close is left unhandled here.
  if (command == NavCommand::close && menu_ != nullptr) {
    close();
    return true;
  }
  return false;
}

// The list is built anew at each opening, so it shows the options and the check mark as they stand
// now.
void DropdownButton::open() {
  if (menu_ != nullptr || is_disabled()) return;
  menu_ = append_element(element_, "context-menu");
  entries_.clear();
  const int current = props_.get ? props_.get() : -1;
  for (size_t i = 0; i < props_.options.size(); ++i) {
    const Option& option = props_.options[i];
    Rml::Element* entry = append_element(menu_, "context-menu-entry");
    append_element_with_text(entry, "icon", static_cast<int>(i) == current ? icon_glyph("check") : std::string());
    append_element_with_text(entry, "label", option.label);
    if (!option.enabled) entry->SetAttribute("disabled", "");
    if (static_cast<int>(i) == current) entry->SetPseudoClass("selected", true);
    // Each listener needs its own copy of the position, since i has moved on by the time of the
    // click.
    const int index = static_cast<int>(i);
    listen(entry, Rml::EventId::Click, [this, index](Rml::Event& e) {
      e.StopPropagation();
      pick(index);
    });
    entries_.push_back(entry);
  }
  // Clicks inside the list (on disabled entries too) never reach the row.
  listen(menu_, Rml::EventId::Click, [](Rml::Event& e) { e.StopPropagation(); });
  listen(menu_, Rml::EventId::Keydown, [this](Rml::Event& e) {
    const NavCommand command = nav_command_of(e);
    // Keys that are no command go on to other listeners. Every command stops at the menu, even
    // those without effect here; a confirm that reached the row would toggle the menu a second
    // time.
    if (command == NavCommand::none) return;
    const auto it = std::find(entries_.begin(), entries_.end(), e.GetTargetElement());
    const int at = it == entries_.end() ? -1 : static_cast<int>(it - entries_.begin());
    switch (command) {
      case NavCommand::up: move_focus(at, -1); break;
      case NavCommand::down: move_focus(at, 1); break;
      case NavCommand::confirm:
        if (at >= 0) pick(at);
        break;
      case NavCommand::close: close(); break;
      default: break;
    }
    e.StopPropagation();
  });
  element_->SetClass("expanded", true);
  // If there is no valid current option, or its entry refuses focus, the search starts before the
  // list and takes the first entry that accepts.
  if (current < 0 || current >= static_cast<int>(entries_.size()) || !entries_[static_cast<size_t>(current)]->Focus(true)) {
    move_focus(-1, 1);
  }
}

// Entries that refuse focus are passed over and the ends do not wrap. Going down from 0 with entry
// 1 refusing lands on 2; from the last entry nothing moves and the result is false.
bool DropdownButton::move_focus(int from, int direction) {
  for (int i = from + direction; i >= 0 && i < static_cast<int>(entries_.size()); i += direction) {
    if (entries_[static_cast<size_t>(i)]->Focus(true)) {
      play_sound(9);
      return true;
    }
  }
  return false;
}

void DropdownButton::close() {
  if (menu_ == nullptr) return;
  Rml::Element* menu = menu_;
  // The members are cleared first, so a second close does nothing and no pointer to an entry
  // outlives the menu. Removal is put off because the menu's own event may still be running.
  menu_ = nullptr;
  entries_.clear();
  element_->SetClass("expanded", false);
  element_->Focus(true);
  remove_later(menu);
}

void DropdownButton::pick(int index) {
  if (index < 0 || index >= static_cast<int>(props_.options.size())) return;
  if (!props_.options[static_cast<size_t>(index)].enabled) return;
  // Read before closing. Picking the option already set just closes the menu, with no sound and no
  // setter call, while a disabled option leaves it open.
  const bool same = props_.get && props_.get() == index;
  close();
  if (same || !props_.set) return;
  play_sound(10);
  props_.set(index);
  refresh_value();
}

// ---- TextField

TextField::TextField(Rml::Element* parent, Props props)
    : BaseControlledSelectButton(parent, props.label), props_(std::move(props)) {
  element_->SetClass("text-field", true);
  disabled_ = props_.disabled;
  modified_ = props_.modified;
  refresh();
}

TextField::~TextField() = default;

void TextField::refresh() {
  BaseControlledSelectButton::refresh();
  const bool empty = !props_.get || props_.get().empty();
  // The class is set only when a placeholder text is really shown in place of an empty value.
  set_class(value_element(), "placeholder", empty && !props_.placeholder.empty());
}

std::string TextField::value_text() const {
  const std::string text = props_.get ? props_.get() : std::string();
  // The placeholder is returned before masking, so it stays readable in a password field.
  if (text.empty()) return props_.placeholder;
  return props_.password ? masked(text) : text;
}

bool TextField::handle_nav_command(Rml::Event&, NavCommand command) {
  if (entry_ != nullptr) {
    if (command == NavCommand::close) {
      end_entry(false);
      return true;
    }
    return false;
  }
  if (command != NavCommand::confirm) return false;
  begin_entry();
  return true;
}

void TextField::begin_entry() {
  if (entry_ != nullptr || is_disabled()) return;
  entry_ = static_cast<Rml::ElementFormControlInput*>(append_element(element_, "input"));
  entry_->SetAttribute("type", props_.password ? "password" : "text");
  // A negative max_length means no limit is set on the field.
  if (props_.max_length >= 0) entry_->SetAttribute("maxlength", std::to_string(props_.max_length));
  if (!props_.placeholder.empty()) entry_->SetAttribute("placeholder", props_.placeholder);
  before_edit_ = props_.get ? props_.get() : std::string();
  entry_->SetValue(before_edit_);
  set_displayed(value_element(), false);
  listen(entry_, Rml::EventId::Change, [this](Rml::Event& e) {
    // An event can still come from a field whose entry has ended but which has not been removed
    // yet.
    if (entry_ == nullptr) return;
    if (e.GetParameter("linebreak", 0) != 0) {
      end_entry(true);
    } else if (props_.commit_while_typing && props_.set) {
      props_.set(entry_->GetValue());
    }
  });
  listen(entry_, Rml::EventId::Blur, [this](Rml::Event&) { end_entry(true); });
  entry_->Focus(true);
}

void TextField::end_entry(bool commit) {
  if (entry_ == nullptr) return;
  Rml::ElementFormControlInput* entry = entry_;
  // Cleared first for the same reason as in NumberButton: the Blur that follows must find no open
  // entry.
  entry_ = nullptr;
  if (props_.set) {
    const std::string text = entry->GetValue();
    const std::string current = props_.get ? props_.get() : std::string();
    if (commit && text != current) {
      props_.set(text);
    } else if (!commit && !props_.commit_while_typing && current != before_edit_) {
      props_.set(before_edit_);
    }
  }
  show_element(value_element());
  remove_later(entry);
  element_->Focus(true);
  refresh_value();
}

}  // namespace qstl::ui

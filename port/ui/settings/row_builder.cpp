// The row builder: gate, heading, control, row record, badges and help
// registration for each row of a settings page, and the page's footer on
// the changed advanced settings it left out.
#include <fmt/format.h>

#include "qstl/settings/overrides.h"
#include "qstl/ui/elements.h"
#include "qstl/ui/settings_rows.h"
#include "ui/settings/row_controls.h"

namespace qstl::ui {
namespace {

// Where the badges go among the control's children: before the first
// "step-chev" (ending the walk) or before the last "value"; null appends.
Rml::Element* badge_anchor(Rml::Element* element) {
  // In a stepper the walk meets the left chevron before the value and returns it, so the badges
  // sit left of both. In a row without chevrons the value itself is the anchor.
  Rml::Element* anchor = nullptr;
  for (int i = 0; i < element->GetNumChildren(); ++i) {
    Rml::Element* child = element->GetChild(i);
    if (child->GetTagName() == "step-chev") {
      if (anchor == nullptr) anchor = child;
      break;
    }
    if (child->GetTagName() == "value") anchor = child;
  }
  return anchor;
}

}  // namespace

// The builder keeps pointers to all three and its destructor still uses them, so window, pane and
// help must outlive it.
RowBuilder::RowBuilder(SettingsWindow& window, Pane& pane, Pane& help) : window(&window), pane(&pane), help(&help) {}

// The footer goes in on destruction, when the page's hidden rows have all been counted, so the
// builder has to live until the last row is added.
RowBuilder::~RowBuilder() {
  // A heading still waiting here belongs to a section that showed no row; without the clear,
  // add_action would flush it above the footer's button.
  section.clear();
  const int changed = window->page.hidden_changed;
  if (changed <= 0) return;
  // Reads "1 advanced option is changed." or "3 advanced options are changed."
  add_rml_div(*pane, fmt::format("<advanced-note>{} advanced option{} changed.</advanced-note>", changed,
                                 changed == 1 ? " is" : "s are"));
  RowSpec spec;
  spec.label = "Show Advanced Settings";
  spec.help = "Advanced settings are hidden. Turn on Advanced Settings in INTERFACE to see and change them.";
  add_action(std::move(spec), [] { qstl::settings().interface.advancedSettings.set(true, false); }, {}, nullptr);
}

// The toggle, number, stepper and text rows ask here first. False means the row is hidden: its
// variable goes to hidden_vars, which SettingsWindow::update walks to see whether hidden_changed
// still holds. True flushes the pending heading, so a section with no visible row gets none.
bool RowBuilder::begin_row(skellan::config::VarBase* var, RowSpec::Level level) {
  if (level != RowSpec::Level::Basic && !qstl::settings().interface.advancedSettings.get()) {
    window->page.hidden_vars.push_back(var);
    if (var != nullptr && differs_from_default(*var)) ++window->page.hidden_changed;
    return false;
  }
  flush();
  return true;
}

void RowBuilder::flush() {
  if (section.empty()) return;
  add_section_heading(*pane, section);
  section.clear();
}

void RowBuilder::toggle(Var<bool>& var, RowSpec spec) {
  if (!begin_row(&var, spec.level)) return;
  BoolButton::Props props;
  props.label = spec.label;
  props.disabled = spec.disabled;
  BoolButton* button = pane->add<BoolButton>(bind(var, std::move(props)));
  finish(*button, &var, var.default_value() ? "On" : "Off", std::move(spec));
}

void RowBuilder::number(Var<int>& var, NumberButton::Props props, RowSpec spec) {
  if (!begin_row(&var, spec.level)) return;
  props.label = spec.label;
  props.disabled = spec.disabled;
  std::string default_text = fmt::format("{}{}{}", props.prefix, var.default_value(), props.suffix);
  // The range is kept across bind, so the caller's min and max win over whatever the binding puts
  // there.
  const int min = props.min, max = props.max;
  props = bind(var, std::move(props));
  props.min = min;
  props.max = max;
  NumberButton* button = pane->add<NumberButton>(std::move(props));
  finish(*button, &var, std::move(default_text), std::move(spec));
}

void RowBuilder::stepper(Var<int>& var, std::vector<int> values, std::function<std::string(int)> format,
                         RowSpec spec) {
  if (!begin_row(&var, spec.level)) return;
  // Formatted before format is moved into props; after the move the function can't be relied on.
  std::string default_text = format ? format(var.default_value()) : std::to_string(var.default_value());
  StepperButton::Props props;
  props.label = spec.label;
  props.values = std::move(values);
  props.format = std::move(format);
  props.disabled = spec.disabled;
  StepperButton* button = pane->add<StepperButton>(bind_stepper(var, std::move(props)));
  finish(*button, &var, std::move(default_text), std::move(spec));
}

void RowBuilder::text(Var<std::string>& var, std::string placeholder, int max_length, std::string default_text,
                      RowSpec spec) {
  if (!begin_row(&var, spec.level)) return;
  TextField::Props props;
  props.label = spec.label;
  props.get = [v = &var] { return v->get(); };
  props.set = [v = &var](const std::string& text) { v->set(text, false); };
  props.placeholder = std::move(placeholder);
  props.disabled = detail::config_disabled(var, spec.disabled);
  props.modified = [v = &var] { return v->get() != v->default_value(); };
  props.max_length = max_length;
  TextField* field = pane->add<TextField>(std::move(props));
  finish(*field, &var, std::move(default_text), std::move(spec));
}

ControlledSelectButton* RowBuilder::info(RowSpec spec, std::string value) {
  flush();
  ControlledSelectButton::Props props;
  props.label = spec.label;
  // The value is captured once, so the row keeps showing it until the page is rebuilt.
  props.value_text = [value = std::move(value)] { return value; };
  ControlledSelectButton* button = pane->add<ControlledSelectButton>(std::move(props));
  button->element()->SetClass("info-row", true);
  finish(*button, nullptr, {}, std::move(spec));
  return button;
}

void RowBuilder::notice(const std::string& rml, const char* class_name) {
  flush();
  Rml::Element* div = add_rml_div(*pane, rml);
  if (div == nullptr) return;
  div->SetClass("settings-notice", true);
  if (class_name != nullptr && class_name[0] != '\0') div->SetClass(class_name, true);
}

ControlledSelectButton* RowBuilder::add_action(RowSpec spec, std::function<void()> action,
                                               std::function<std::string()> value, skellan::config::VarBase* var) {
  flush();
  ControlledSelectButton::Props props;
  props.label = spec.label;
  props.value_text = std::move(value);
  props.disabled = spec.disabled;
  props.pressable = true;
  ControlledSelectButton* button = pane->add<ControlledSelectButton>(std::move(props));
  button->element()->SetClass("action-row", true);
  if (action) {
    button->on_pressed([action = std::move(action)] {
      play_sound(1);
      action();
    });
  }
  finish(*button, var, {}, std::move(spec));
  return button;
}

// The callbacks look the entry up anew instead of capturing it, so an action registered after the
// page was built starts working, and one withdrawn disables the row, without a rebuild.
ControlledSelectButton* RowBuilder::external_action(RowSpec spec, SettingsAction action) {
  spec.disabled = [action, previous = std::move(spec.disabled)] {
    // A missing run outranks the caller's own test, which is asked only once an action exists.
    if (!settings_action_entry(action).run) return true;
    return previous ? previous() : false;
  };
  if (spec.disabled_note.empty()) spec.disabled_note = "Not available yet.";
  return add_action(
      std::move(spec),
      [action] {
        if (const auto& run = settings_action_entry(action).run) run();
      },
      [action] {
        const SettingsActionEntry& entry = settings_action_entry(action);
        if (!entry.run) return std::string("Not available yet");
        return entry.value ? entry.value() : std::string();
      },
      nullptr);
}

// Ties a finished control to a Row record, which is what badges, the reset key, navigation and the
// focus restore search. The record merely points at the control, so it must be dropped before the
// page's components go.
void RowBuilder::finish(Component& control, skellan::config::VarBase* var, std::string default_text, RowSpec spec) {
  auto row = std::make_unique<SettingsWindow::Row>();
  row->spec = std::move(spec);
  row->window = window;
  row->pane = pane;
  row->control = &control;
  row->var = var;
  row->setting = var != nullptr ? find_setting_binding(var) : nullptr;
  row->default_text = std::move(default_text);
  // No real mask is negative, so the first update_badges writes the markup even for a row with no
  // bits set.
  row->badge_bits = -1;
  Rml::Element* element = control.element();
  Rml::ElementPtr badges = Rml::create_element("row-badges");
  if (Rml::Element* anchor = badge_anchor(element); anchor != nullptr) {
    row->badges = element->InsertBefore(std::move(badges), anchor);
  } else {
    row->badges = element->AppendChild(std::move(badges));
  }
  // The Row lives on the heap behind its unique_ptr, so this pointer stays good when page.rows
  // grows and moves its elements.
  SettingsWindow::Row* record = row.get();
  // Copied to a local so that the lambdas capture the pane and not this builder, which may be gone
  // by the time they run.
  Pane* help_pane = help;
  pane->register_control(&control, help_pane, [record](Pane& target) { build_help(target, *record); });
  control.listen(nullptr, Rml::EventId::Mouseover, [&control, help_pane, record](Rml::Event&) {
    // An enabled control is left alone here; for a disabled one the hover fills the help panel, so
    // the player can still read about the row.
    if (!control.is_disabled()) return;
    help_pane->clear();
    build_help(*help_pane, *record);
  });
  window->page.rows.push_back(std::move(row));
}

}  // namespace qstl::ui

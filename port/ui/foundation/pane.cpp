// Panes: list navigation with cue 9, selection on activation, help filling
// on focus and hover.
#include "qstl/ui/pane.h"

#include <memory>

#include "qstl/ui/controls.h"
#include "qstl/ui/elements.h"

namespace qstl::ui {

// Holds a series of components and moves focus and selection among them. In a list pane the
// constructor adds listeners: up and down step the focus, and a click or confirm toggles the
// selected row. Focus is read from the context, while selection is a flag on each child, so the
// two can point at different rows. register_control links a row to a second pane, whose content is
// rebuilt when the row is hovered or focused.
Pane::Pane(Rml::Element* parent, Type type) : Component(append_element(parent, "pane")), type_(type) {
  if (element_ == nullptr) return;
  element_->SetClass(type == Type::list ? "list" : "plain", true);
  if (type_ != Type::list) return;
  listen(nullptr, Rml::EventId::Keydown, [this](Rml::Event& event) {
    const NavCommand command = nav_command_of(event);
    if (command != NavCommand::up && command != NavCommand::down) return;
    if (is_text_entry(event.GetTargetElement())) return;
    // The event stops here just when the focus moved; at either end of the list it goes on, so an
    // outer handler can use it.
    if (step(command == NavCommand::down ? 1 : -1)) event.StopPropagation();
  });
  // Activation of a pressable row selects it, or deselects it when it was
  // selected; seen on the way down, before the row handles it.
  listen(nullptr, Rml::EventId::Click, [this](Rml::Event& event) { toggle_selection(event.GetTargetElement()); }, true);
  listen(nullptr, Rml::EventId::Keydown, [this](Rml::Event& event) {
    if (nav_command_of(event) == NavCommand::confirm && !is_text_entry(event.GetTargetElement())) {
      toggle_selection(event.GetTargetElement());
    }
  }, true);
}

int Pane::focused_index() const {
  Rml::Context* context = element_ != nullptr ? element_->GetContext() : nullptr;
  if (context == nullptr) return -1;
  const Rml::Element* focus = context->GetFocusElement();
  for (size_t i = 0; i < children().size(); ++i) {
    // Testing with contains means that focus on an element inside a row counts as focus on that
    // row.
    if (children()[i]->contains(focus)) return static_cast<int>(i);
  }
  return -1;
}

int Pane::selected_index() const {
  for (size_t i = 0; i < children().size(); ++i) {
    if (children()[i]->is_selected()) return static_cast<int>(i);
  }
  return -1;
}

bool Pane::focus_child(Component& child) {
  if (child.focus()) return true;
  Rml::Element* element = child.element();
  // The fallback is for a visible, disabled row in a pane with focus_disabled set; any other
  // refusal stands.
  if (!focus_disabled || element == nullptr || !child.is_disabled() || !element->IsVisible()) return false;
  // A disabled row still takes the focus so that it can be read.
  Rml::Context* context = element->GetContext();
  if (context == nullptr || !context->set_focus(element, true)) return false;
  Rml::ScrollIntoViewOptions options;
  options.vertical = Rml::ScrollAlignment::center;
  options.horizontal = Rml::ScrollAlignment::nearest;
  options.behavior = Rml::ScrollBehavior::smooth;
  options.parent_only = true;
  element->ScrollIntoView(options);
  return true;
}

bool Pane::step(int direction) {
  const int count = static_cast<int>(children().size());
  const int from = focused_index();
  // Without this test a step down from -1 would enter the pane at row 0.
  if (from < 0) return false;
  // Rows that cannot take the focus are skipped and the ends do not wrap: from row 1 with row 2
  // refusing, a step down reaches row 3.
  for (int i = from + direction; i >= 0 && i < count; i += direction) {
    if (focus_child(*children()[static_cast<size_t>(i)])) {
      play_sound(9);
      return true;
    }
  }
  return false;
}

bool Pane::focus() {
  if (is_disabled()) return false;
  const int selected = selected_index();
  // The selected row comes first, so returning to the pane lands where the user left off; if it
  // refuses, the first row that accepts is used.
  if (selected >= 0 && focus_child(*children()[static_cast<size_t>(selected)])) return true;
  for (auto& child : children()) {
    if (focus_child(*child)) return true;
  }
  return false;
}

bool Pane::focus_last() {
  for (auto it = children().rbegin(); it != children().rend(); ++it) {
    if (focus_child(**it)) return true;
  }
  return false;
}

void Pane::select(int index) {
  // An index that matches no row, such as -1, clears the selection.
  for (size_t i = 0; i < children().size(); ++i) children()[i]->set_selected(static_cast<int>(i) == index);
}

void Pane::toggle_selection(const Rml::Element* target) {
  for (size_t i = 0; i < children().size(); ++i) {
    Component& child = *children()[i];
    if (!child.contains(target)) continue;
    const auto* row = dynamic_cast<const SelectButton*>(&child);
    const bool pressable = dynamic_cast<const Button*>(&child) != nullptr || (row != nullptr && row->is_pressable());
    // The first child holding the target settles the matter: if it is disabled or not pressable,
    // the selection stays as it is.
    if (!pressable || child.is_disabled()) return;
    // Activating selected row 2 again calls select(-1) and leaves no row selected; activating row
    // 3 instead moves the selection there.
    select(child.is_selected() ? -1 : static_cast<int>(i));
    return;
  }
}

void Pane::clear() { clear_children(); }

Button* Pane::add_button(const std::string& label) { return add<Button>(label); }

Rml::Element* Pane::add_div(const std::string& text) { return append_element_with_text(element_, "div", text); }

Component* Pane::register_control(Component* control, Pane* help, std::function<void(Pane&)> builder) {
  // The control is handed back even when nothing is registered, so the call can wrap the
  // expression that creates it.
  if (control == nullptr || help == nullptr) return control;
  // Shared, so that the hover and focus listeners run one and the same builder, including any
  // state it keeps.
  auto fill = std::make_shared<std::function<void(Pane&)>>(std::move(builder));
  // The listeners hold plain pointers to this pane and to help, so both must exist for as long as
  // the control can receive events.
  control->listen(nullptr, Rml::EventId::Mouseover, [this, control, help, fill](Rml::Event&) {
    if (control->is_disabled()) return;
    // A row pressed for a change keeps its help while the pointer passes
    // over others; a group row, which only marks the page shown, does not.
    const int selected = selected_index();
    if (selected >= 0) {
      const Component& row = *children()[static_cast<size_t>(selected)];
      if (&row == control || dynamic_cast<const GroupButton*>(&row) == nullptr) return;
    }
    help->clear();
    if (*fill) (*fill)(*help);
  });
  control->listen(nullptr, Rml::EventId::Focus, [this, control, help, fill](Rml::Event&) {
    if (control->is_disabled() && !focus_disabled) return;
    // The old help goes before the builder runs, since builders add to the pane; with an empty
    // builder the pane stays blank.
    help->clear();
    // Taking the focus ends the selection, and with no row selected, hovering can change the help
    // again.
    select(-1);
    if (*fill) (*fill)(*help);
  });
  return control;
}

Component* Pane::register_control(Pane& list, Component* control, Pane& help, std::function<void(Pane&)> builder) {
  return list.register_control(control, &help, std::move(builder));
}

}  // namespace qstl::ui

// The component base, buttons and select-button rows.
#include "qstl/ui/component.h"

#include "qstl/ui/elements.h"

namespace qstl::ui {

// The element may be null: focus(), listen() and the state setters then do nothing.
Component::Component(Rml::Element* element) : element_(element) {}

// Listeners go first, because their callbacks capture this and must not fire while the children
// are being destroyed.
Component::~Component() {
  listeners_.clear();
  children_.clear();
}

// Carries out the removals queued by remove_later(), then refreshes the children. The queue holds
// observer pointers, so an element destroyed in the meantime reads as null and is skipped.
void Component::refresh() {
  for (auto& doomed : doomed_) {
    if (Rml::Element* element = doomed.get(); element != nullptr && element->GetParentNode() != nullptr) {
      element->GetParentNode()->RemoveChild(element);
    }
  }
  doomed_.clear();
  for (auto& child : children_) child->refresh();
}

// Hides the element now and leaves the removal to the next refresh(), so an element can be dropped
// from within its own event handler.
void Component::remove_later(Rml::Element* element) {
  if (element == nullptr) return;
  set_displayed(element, false);
  doomed_.push_back(element->GetObserverPtr());
}

// Tries its own element first, then the children in order, depth first. Disabled components are
// skipped together with everything below them.
bool Component::focus() {
  if (element_ == nullptr || is_disabled()) return false;
  // Elements built this frame have no style yet: bring it up to date before
  // asking whether the element takes the focus.
  if (Rml::Context* context = element_->GetContext()) context->Update();
  if (element_->IsFocusable()) {
    // A focusable element that refuses the focus ends the search; the children are not tried.
    if (!element_->Focus(true)) return false;
    Rml::ScrollIntoViewOptions options;
    options.vertical = Rml::ScrollAlignment::center;
    options.horizontal = Rml::ScrollAlignment::nearest;
    options.behavior = Rml::ScrollBehavior::smooth;
    options.parent_only = true;
    element_->ScrollIntoView(options);
    return true;
  }
  for (auto& child : children_) {
    if (child->focus()) return true;
  }
  return false;
}

// The default ignores the direction the focus comes from.
bool Component::focus_from(NavCommand) { return focus(); }

bool Component::is_selected() const { return element_ != nullptr && element_->IsPseudoClassSet("selected"); }

void Component::set_selected(bool selected) {
  if (element_ != nullptr && is_selected() != selected) element_->SetPseudoClass("selected", selected);
}

bool Component::is_disabled() const { return element_ != nullptr && element_->IsDisabled(); }

void Component::set_disabled(bool disabled) {
  // Compares with the attribute, not is_disabled(): subclasses answer that from a callback, so it
  // can already give the new value while the element still has the old state.
  if (element_ == nullptr || element_->HasAttribute("disabled") == disabled) return;
  Rml::Context* context = element_->GetContext();
  // Worked out before the attribute changes, since disabling may affect the focus.
  const bool had_focus = context != nullptr && context->GetFocusElement() != nullptr &&
                         element_->Contains(context->GetFocusElement());
  if (disabled) {
    element_->SetAttribute("disabled", "");
    // Without this, key events would keep going to a disabled element. had_focus implies that
    // context is not null.
    if (had_focus) context->set_focus(nullptr, false);
  } else {
    element_->RemoveAttribute("disabled");
  }
}

// An empty text removes the tooltip element; otherwise one element is created on demand and
// reused.
void Component::set_tooltip(const std::string& text) {
  if (element_ == nullptr) return;
  if (text.empty()) {
    if (tooltip_ != nullptr) element_->RemoveChild(tooltip_);
    tooltip_ = nullptr;
    return;
  }
  if (tooltip_ == nullptr) {
    tooltip_ = append_element(element_, "tooltip");
    tooltip_->set_internal(true);
  }
  set_text(tooltip_, text);
}

// A null element means the component's own. The listener is owned by the component and goes away
// with it.
void Component::listen(Rml::Element* element, Rml::EventId id, EventCallback callback, bool capture) {
  Rml::Element* on = element != nullptr ? element : element_;
  if (on == nullptr) return;
  listeners_.push_back(std::make_unique<OwnedListener>(on, id, std::move(callback), capture));
}

bool Component::contains(const Rml::Element* element) const {
  return element_ != nullptr && element != nullptr && element_->Contains(element);
}

// Feeds clicks, as confirm, and translated key presses to one handler. Returning true stops the
// event; returning false lets it bubble, so an ancestor can act on it.
Component& Component::on_nav_command(NavHandler handler) {
  // Both listeners share this one handler, so state it keeps is the same for mouse and keys.
  auto shared = std::make_shared<NavHandler>(std::move(handler));
  listen(nullptr, Rml::EventId::Click, [this, shared](Rml::Event& event) {
    if (is_disabled()) return;
    if ((*shared)(event, NavCommand::confirm)) event.StopPropagation();
  });
  listen(nullptr, Rml::EventId::Keydown, [this, shared](Rml::Event& event) {
    const NavCommand command = nav_command_of(event);
    if (command == NavCommand::none || is_disabled()) return;
    // While typing, keys belong to the text field; only close still gets through.
    if (is_text_entry(event.GetTargetElement()) && command != NavCommand::close) return;
    if ((*shared)(event, command)) event.StopPropagation();
  });
  return *this;
}

Component* Component::adopt(std::unique_ptr<Component> child) {
  children_.push_back(std::move(child));
  return children_.back().get();
}

// Children are destroyed while their elements still exist. tooltip_ is reset because its element
// is removed along with the rest.
void Component::clear_children() {
  children_.clear();
  tooltip_ = nullptr;
  remove_children(element_);
}

// Only confirm is consumed; commands such as left and right bubble on, for instance to a window
// that moves the focus between its buttons.
Button::Button(Rml::Element* parent, const std::string& label, const std::string& tag)
    : Component(append_element(parent, tag)), label_(label) {
  set_text(element_, label);
  on_nav_command([this](Rml::Event&, NavCommand command) {
    if (command != NavCommand::confirm) return false;
    press();
    return true;
  });
}

Button& Button::on_pressed(std::function<void()> callback) {
  pressed_ = std::move(callback);
  return *this;
}

void Button::set_label(const std::string& label) {
  if (label == label_) return;
  label_ = label;
  set_text(element_, label);
}

// Checks the disabled state itself, because it can be called without going through the event
// handler.
void Button::press() {
  if (!is_disabled() && pressed_) pressed_();
}

std::unique_ptr<Button> make_button(Rml::Element* parent, const std::string& label) {
  return std::make_unique<Button>(parent, label);
}

SelectButton::SelectButton(Rml::Element* parent, Props props)
    : FluentComponent(append_element(parent, "select-button")), props_(std::move(props)) {
  key_ = append_element_with_text(element_, "key", props_.label);
  icon_ = append_element(element_, "icon");
  value_ = append_element(element_, "value");
  set_value_text(props_.value);
  on_nav_command([this](Rml::Event& event, NavCommand command) { return handle_nav_command(event, command); });
}

void SelectButton::set_value_text(const std::string& text) {
  // The child count test lets an empty first value through, which would otherwise look unchanged.
  if (text == shown_value_ && value_->GetNumChildren() > 0) return;
  shown_value_ = text;
  set_text(value_, text);
}

void SelectButton::set_modified(bool modified) {
  modified_flag_ = modified;
  set_class(value_, "modified", modified);
}

bool SelectButton::handle_nav_command(Rml::Event&, NavCommand command) {
  // A row that is not pressable leaves confirm unhandled, so the event bubbles on.
  if (command != NavCommand::confirm || !pressable_) return false;
  activate();
  return true;
}

SelectButton& SelectButton::on_pressed(std::function<void()> callback) {
  pressed_ = std::move(callback);
  return *this;
}

void SelectButton::activate() {
  if (!is_disabled() && pressed_) pressed_();
}

BaseControlledSelectButton::BaseControlledSelectButton(Rml::Element* parent, const std::string& label,
                                                       const std::string& description)
    : SelectButton(parent, Props{label, {}, description}) {}

// Copies the callbacks' answers onto the elements. Without a disabled_ callback, is_disabled()
// reads the attribute back, so a state set by hand survives.
void BaseControlledSelectButton::refresh() {
  set_disabled(is_disabled());
  set_value_text(value_text());
  set_modified(is_modified());
  Component::refresh();
}

// Updates value and modified mark only, leaving the disabled state and the children alone.
void BaseControlledSelectButton::refresh_value() {
  set_value_text(value_text());
  set_modified(is_modified());
}

bool BaseControlledSelectButton::is_modified() const { return modified_ ? modified_() : false; }

bool BaseControlledSelectButton::is_disabled() const {
  if (disabled_) return disabled_();
  return element_ != nullptr && element_->HasAttribute("disabled");
}

}  // namespace qstl::ui

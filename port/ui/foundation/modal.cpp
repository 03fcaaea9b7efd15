// The modal: header with title and icon, a text or markup body, and its
// actions in order; left and right move between the actions.
#include "qstl/ui/elements.h"
#include "qstl/ui/window.h"

namespace qstl::ui {

// Builds a small dialog from its props and lets the user move between its action buttons. The
// buttons are made in the order of the actions, so an index means the same entry in both lists;
// buttons_ holds plain pointers for focus moves while own takes the objects. Directions are
// handled here, and other commands go on to WindowSmall.
Modal::Modal(Props props) : WindowSmall("modal"), props_(std::move(props)) {
  if (window_element() == nullptr) return;
  if (!props_.extra_class.empty()) window_element()->SetClass(props_.extra_class, true);
  Rml::Element* header = append_element(dialog(), "modal-header");
  if (!props_.icon.empty()) {
    Rml::Element* icon = append_element_with_text(header, "icon", icon_glyph(props_.icon));
    icon->SetClass(props_.icon, true);
  }
  append_element_with_text(header, "modal-title", props_.title);
  Rml::Element* body = append_element(dialog(), "modal-body");
  // A message is added as plain text and wins over body, which is parsed as markup and used when
  // the message is empty.
  if (!props_.message.empty()) {
    append_text(body, props_.message);
  } else {
    body->SetInnerRML(props_.body);
  }
  Rml::Element* actions = append_element(dialog(), "modal-actions");
  if (props_.vertical_actions) actions->SetClass("vertical", true);
  for (size_t i = 0; i < props_.actions.size(); ++i) {
    const ModalAction& action = props_.actions[i];
    auto button = std::make_unique<ControlledButton>(actions, ControlledButton::Props{action.label, {}, action.disabled});
    Rml::Element* element = button->element();
    element->SetClass("modal-btn", true);
    if (!action.icon.empty()) {
      element->InsertBefore(Rml::create_element("icon"), element->GetFirstChild())->SetClass(action.icon, true);
    }
    button->on_pressed([this, i] {
      // The action is looked up by index at the time of the press, so props_.actions must keep its
      // order while the modal lives.
      if (props_.actions[i].on_pressed) props_.actions[i].on_pressed(*this);
    });
    // The plain pointer is taken before the move on the next line empties button.
    buttons_.push_back(button.get());
    own(std::move(button));
  }
  play_sound(6);
}

Modal::~Modal() = default;

void Modal::cancel() {
  play_sound(7);
  if (props_.on_cancel) {
    props_.on_cancel(*this);
  } else {
    close_and_resume();
  }
}

bool Modal::handle_nav_command(Rml::Event& event, NavCommand command) {
  if (command == NavCommand::left || command == NavCommand::right || command == NavCommand::up ||
      command == NavCommand::down) {
    const bool forward = command == NavCommand::right || command == NavCommand::down;
    const int count = static_cast<int>(buttons_.size());
    int at = -1;
    for (int i = 0; i < count; ++i) {
      if (buttons_[static_cast<size_t>(i)]->contains(context()->GetFocusElement())) at = i;
    }
    // With no button focused there is no place to step from, so the default focus is set instead.
    if (at < 0) return focus_default();
    // Buttons that refuse the focus are passed over and the ends do not wrap: from button 0 of 3
    // with button 1 refusing, right lands on 2.
    for (int i = at + (forward ? 1 : -1); i >= 0 && i < count; i += forward ? 1 : -1) {
      if (buttons_[static_cast<size_t>(i)]->focus()) {
        play_sound(9);
        return true;
      }
    }
    // The command counts as handled even at the end of the row, so it does not travel on to
    // another handler.
    return true;
  }
  return WindowSmall::handle_nav_command(event, command);
}

}  // namespace qstl::ui

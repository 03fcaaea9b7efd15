// Components: the widgets documents are built from. A component has its
// element, the child components it owns (refreshed and destroyed with it),
// the listeners it owns and an optional tooltip. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "qstl/ui/document.h"

namespace qstl::ui {

using NavHandler = std::function<bool(Rml::Event&, NavCommand)>;

class ControlledButton;
class GroupButton;
class BoolButton;
class NumberButton;
class ControlledSelectButton;
class TextField;

class Component {
 public:
  explicit Component(Rml::Element* element);
  virtual ~Component();
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  virtual void refresh();
  // Fails while disabled; else focuses the element (shown, scrolled into
  // view centred in its closest scrollable ancestor) when it can take the
  // focus, else the first child that takes it.
  virtual bool focus();
  virtual bool focus_from(NavCommand direction);
  virtual bool is_selected() const;
  virtual void set_selected(bool selected);
  virtual bool is_disabled() const;
  virtual void set_disabled(bool disabled);
  virtual void set_tooltip(const std::string& text);

  // A listener on `element` (null: the component's own) that the component
  // owns.
  void listen(Rml::Element* element, Rml::EventId id, EventCallback callback, bool capture = false);
  bool contains(const Rml::Element* element) const;
  // Clicks reach the handler as the confirm command, key presses as their
  // command; nothing while disabled. A true answer stops the event.
  Component& on_nav_command(NavHandler handler);

  template <typename T, typename... Args>
  T* add(Args&&... args) {
    auto child = std::make_unique<T>(element_, std::forward<Args>(args)...);
    T* raw = child.get();
    children_.push_back(std::move(child));
    return raw;
  }
  Component* adopt(std::unique_ptr<Component> child);

  // The builders windows add their rows and buttons with; each row is kept
  // among this component's children (refreshed and destroyed with it). The
  // types are complete once "qstl/ui/controls.h" is included.
  template <typename T = ControlledButton>
  T* add_button(const std::string& label) {
    typename T::Props props;
    props.label = label;
    return add<T>(std::move(props));
  }
  template <typename T = ControlledButton>
  T* add_controlled_button(typename T::Props props) {
    return add<T>(std::move(props));
  }
  template <typename T = GroupButton>
  T* add_group_button(typename T::Props props) {
    return add<T>(std::move(props));
  }
  template <typename T = BoolButton>
  T* add_bool(typename T::Props props) {
    return add<T>(std::move(props));
  }
  template <typename T = NumberButton>
  T* add_number(typename T::Props props) {
    return add<T>(std::move(props));
  }
  // A row showing a label and the text a callback gives.
  template <typename T = ControlledSelectButton>
  T* add_select(typename T::Props props) {
    return add<T>(std::move(props));
  }
  // The same, disabled while its predicate holds.
  template <typename T = ControlledSelectButton>
  T* add_controlled_select(typename T::Props props) {
    return add<T>(std::move(props));
  }
  template <typename T = TextField>
  T* add_text_field(typename T::Props props) {
    return add<T>(std::move(props));
  }
  // Destroys every child component and removes every child element.
  void clear_children();

  Rml::Element* element() const { return element_; }
  const std::vector<std::unique_ptr<Component>>& children() const { return children_; }

 protected:
  // Hides an element now and removes it on the next refresh: for elements
  // whose own event is still running.
  void remove_later(Rml::Element* element);

  Rml::Element* element_;

 private:
  std::vector<Rml::ObserverPtr<Rml::Element>> doomed_;
  std::vector<std::unique_ptr<Component>> children_;
  std::vector<std::unique_ptr<OwnedListener>> listeners_;
  Rml::Element* tooltip_ = nullptr;
};

// A component whose chained set-up calls return its own type.
template <typename T>
class FluentComponent : public Component {
 public:
  using Component::Component;
  T& on_nav_command(NavHandler handler) {
    Component::on_nav_command(std::move(handler));
    return static_cast<T&>(*this);
  }
};

// A pressable "button" (or another tag) with a label.
class Button : public Component {
 public:
  Button(Rml::Element* parent, const std::string& label, const std::string& tag = "button");
  // Runs on a click or the confirm command.
  Button& on_pressed(std::function<void()> callback);
  void set_label(const std::string& label);
  const std::string& label() const { return label_; }
  void press();

 private:
  std::function<void()> pressed_;
  std::string label_;
};
std::unique_ptr<Button> make_button(Rml::Element* parent, const std::string& label);

// A focusable row: "select-button" holding "key" (the label), "icon" and
// "value".
class SelectButton : public FluentComponent<SelectButton> {
 public:
  struct Props {
    std::string label;
    std::string value;
    std::string description;
  };
  SelectButton(Rml::Element* parent, Props props);
  void set_value_text(const std::string& text);
  void set_modified(bool modified);
  virtual bool is_modified() const { return modified_flag_; }
  // The row's own navigation; the base turns confirm on a pressable row
  // into its activation.
  virtual bool handle_nav_command(Rml::Event& event, NavCommand command);
  SelectButton& on_pressed(std::function<void()> callback);
  void activate();
  // Whether confirm on the row activates it.
  bool is_pressable() const { return pressable_; }
  const std::string& label() const { return props_.label; }
  const std::string& description() const { return props_.description; }

  Rml::Element* key_element() const { return key_; }
  Rml::Element* icon_element() const { return icon_; }
  Rml::Element* value_element() const { return value_; }

 protected:
  bool pressable_ = true;

 private:
  Props props_;
  Rml::Element* key_;
  Rml::Element* icon_;
  Rml::Element* value_;
  std::string shown_value_;
  bool modified_flag_ = false;
  std::function<void()> pressed_;
};

// A row bound to a value: each refresh takes the disabled state, the value
// text and the modified look from the row's own operations.
class BaseControlledSelectButton : public SelectButton {
 public:
  BaseControlledSelectButton(Rml::Element* parent, const std::string& label, const std::string& description = {});
  void refresh() override;
  bool is_modified() const override;
  // The disabled callback when given, else the element's state.
  bool is_disabled() const override;
  virtual std::string value_text() const = 0;

 protected:
  // Shows the current value and modified look without a full refresh.
  void refresh_value();
  std::function<bool()> disabled_;
  std::function<bool()> modified_;
};

}  // namespace qstl::ui

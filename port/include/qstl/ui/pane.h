// A column of a window's page: a list column that moves the focus among its
// rows and marks the selected one, or a plain detail column. The pane owns
// the components added to it and refreshes them with itself. Main thread.
#pragma once

#include <functional>
#include <string>

#include "qstl/ui/component.h"

namespace qstl::ui {

class Pane : public Component {
 public:
  enum class Type : int { list = 0, plain = 1 };

  Pane(Rml::Element* parent, Type type);

  // The selected child, else the first child that takes the focus.
  bool focus() override;
  // The last child that takes the focus; false when none does.
  bool focus_last();
  // Marks the child at `index` selected and the others not; -1 clears all.
  void select(int index);
  int selected_index() const;
  // Destroys every child component and removes every child element.
  void clear();
  Button* add_button(const std::string& label);
  Rml::Element* add_div(const std::string& text);
  // Fills `help` through `builder` when `control` takes the focus, or when
  // the pointer moves over it while no row of this list is selected; a
  // disabled control fills nothing (on focus only while focus_disabled is
  // clear). Returns the control.
  Component* register_control(Component* control, Pane* help, std::function<void(Pane&)> builder);
  // The list pane's version, for a control of `list`.
  static Component* register_control(Pane& list, Component* control, Pane& help, std::function<void(Pane&)> builder);

  Type type() const { return type_; }
  // The index of the child that holds the focus, or -1.
  int focused_index() const;

  // When set, list navigation also moves the focus onto disabled children.
  bool focus_disabled = false;

 private:
  bool step(int direction);
  bool focus_child(Component& child);
  void toggle_selection(const Rml::Element* target);
  Type type_;
};

}  // namespace qstl::ui

// The remaining controls: buttons whose state follows callbacks, the icon
// button, the group row, the bound select row, the string row and the
// layout row. Every text they show is shown as written. Main thread only.
#pragma once

#include <functional>
#include <string>

#include "qstl/ui/widgets.h"

namespace qstl::ui {

// A button whose selected and disabled states follow the callbacks given,
// on every refresh.
class ControlledButton : public Button {
 public:
  struct Props {
    std::string label;
    std::function<bool()> selected;
    std::function<bool()> disabled;
  };
  ControlledButton(Rml::Element* parent, Props props, const std::string& tag = "button");
  void refresh() override;
  // The callbacks' answers when given, so a press or a focus between two
  // refreshes sees the state of the moment; else the element's own.
  bool is_selected() const override;
  bool is_disabled() const override;

 private:
  Props props_;
};

// A button with an icon-font ligature name ("content_copy") in front of its
// label; class "icon-button".
class IconButton : public Button {
 public:
  struct Props {
    std::string icon;
    std::string label;
    std::function<bool()> disabled;
    std::function<void()> pressed;
  };
  IconButton(Rml::Element* parent, Props props);
  void refresh() override;
  Rml::Element* icon_element() const { return icon_; }

 private:
  Props props_;
  Rml::Element* icon_ = nullptr;
};

// A focusable row of class "group-button" with its label in "key"; its
// selected and disabled states follow the callbacks given.
class GroupButton : public SelectButton {
 public:
  struct Props {
    std::string label;
    std::function<bool()> selected;
    std::function<bool()> disabled;
  };
  GroupButton(Rml::Element* parent, Props props);
  void refresh() override;

 private:
  Props group_props_;
};

// A row that shows the text a callback gives; confirm raises its
// activation when it is pressable.
class ControlledSelectButton : public BaseControlledSelectButton {
 public:
  struct Props {
    std::string label;
    std::function<std::string()> value_text;
    std::function<bool()> disabled;
    std::function<bool()> modified;
    bool pressable = false;
  };
  ControlledSelectButton(Rml::Element* parent, Props props);
  std::string value_text() const override;

 private:
  Props props_;
};

// A text row without a placeholder: the text field under its own name.
class StringButton : public TextField {
 public:
  struct Props {
    std::string label;
    std::function<std::string()> get;
    std::function<void(const std::string&)> set;
    std::function<bool()> disabled;
    std::function<bool()> modified;
    int max_length = -1;
    bool commit_while_typing = false;
  };
  StringButton(Rml::Element* parent, Props props);
};

// A "ui-row" whose children it owns: `align` 1 to 3 aligns its children at
// the start, the centre or the end (any other value leaves the sheet's);
// `wrap` lets them wrap onto further lines.
class Row : public Component {
 public:
  struct Props {
    int align = 0;
    bool wrap = false;
  };
  Row(Rml::Element* parent, Props props);
};

// The hexadecimal text of the Material Symbols code point for a power
// state (an SDL_PowerState) and a charge in percent.
std::string battery_icon(int power_state, int percent);

}  // namespace qstl::ui

namespace qstl::ui {

// A plain text shown in at most `max_lines` lines (at least 1) of its
// element, cut at a code point and ended with "…" when it would take more;
// clamped again on refresh when the element's width changed. The element
// keeps the text's line breaks and breaks long words.
class ClampedText : public Component {
 public:
  ClampedText(Rml::Element* parent, const std::string& text, int max_lines, const std::string& tag = "clamped-text");
  void refresh() override;
  void set_text(const std::string& text);
  const std::string& text() const { return text_; }
  // The text shown now.
  const std::string& shown() const { return shown_; }
  bool clamped() const { return shown_ != text_; }

 private:
  void clamp();
  std::string text_;
  std::string shown_;
  int max_lines_;
  float clamped_width_ = -1.0f;
};

}  // namespace qstl::ui

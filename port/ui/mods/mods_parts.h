// The small components of the mods window's source: texts and markup that
// follow a producer, the clamped page heading, the row of input prompts and
// the list header.
#pragma once

#include <functional>
#include <string>

#include "qstl/ui/component.h"
#include "qstl/ui/controls.h"
#include "qstl/ui/mods_window.h"

namespace qstl::ui::mods_ui {

// An element whose text comes from a producer, written only when it
// changes; it never hides.
class LiveText : public Component {
 public:
  LiveText(Rml::Element* parent, const std::string& tag, std::function<std::string()> producer);
  ~LiveText() override;
  void refresh() override;

 private:
  std::function<std::string()> producer_;
  std::string last_ = "\x01";
};

// An element whose inner markup comes from a producer, written only when it
// changes, and hidden while it is empty.
class LiveRml : public Component {
 public:
  LiveRml(Rml::Element* parent, const std::string& tag, std::function<std::string()> producer);
  ~LiveRml() override;
  void refresh() override;

 private:
  std::function<std::string()> producer_;
  std::string last_ = "\x01";
};

// A "heading" holding a text clamped to a number of lines; never focused.
class ClampedHeading : public Component {
 public:
  ClampedHeading(Rml::Element* parent, const std::string& text, int lines);
  ~ClampedHeading() override;
  bool focus() override { return false; }
};

// The row of input prompts under the window: Select and Back with the
// glyphs of the last input device, hidden after mouse input.
class Prompts : public Component {
 public:
  Prompts(Rml::Element* parent, const std::string& extra_class);
  ~Prompts() override;
  void refresh() override;

 private:
  Rml::Element* select_glyph_ = nullptr;
  Rml::Element* back_glyph_ = nullptr;
  int kind_ = -1;  // 0 keyboard, 1 gamepad
};

}  // namespace qstl::ui::mods_ui

namespace qstl::ui {

// One note of a page: `<help-note class=…><note-icon>…</note-icon><note-text>…</note-text></help-note>`
// with the text inserted as markup (callers escape plain text).
std::string mods_help_note(const char* class_name, const char* icon, const std::string& rml);
// The glyph of a note class ("info", "lock", "restart", "restart pending",
// "error", "warning").
const char* note_icon(const std::string& class_name);
// A "file://" opening of a folder; the "Open folder" message when it fails.
void open_in_file_manager(const std::filesystem::path& folder);
// Focuses a component, or its element when it is disabled (so that its
// note can be read).
bool focus_readable(Component* component);
std::string utf8_path(const std::filesystem::path& path);
void mods_message(const std::string& title, const std::string& text);

}  // namespace qstl::ui

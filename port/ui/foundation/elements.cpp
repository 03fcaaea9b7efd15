// Element helpers: creating, filling and showing elements.
#include "qstl/ui/elements.h"

#include <array>
#include <utility>
#include <vector>

#include "qstl/ui/component.h"

namespace qstl::ui {

// Builds, fills and toggles elements for the components, windows and overlay. The parent takes
// ownership of an appended element and callers get a plain pointer, valid while the element
// exists. Null elements are accepted by the element helpers, so a chain of appends under a missing
// parent yields null instead of failing. Text helpers add text nodes, whereas add_rml_div parses
// its string as markup.
Rml::Element* append_element(Rml::Element* parent, const std::string& tag) {
  if (parent == nullptr) return nullptr;
  return parent->AppendChild(Rml::create_element(tag));
}

Rml::Element* append_element_with_text(Rml::Element* parent, const std::string& tag, const std::string& text) {
  Rml::Element* element = append_element(parent, tag);
  append_text(element, text);
  return element;
}

void append_text(Rml::Element* element, const std::string& text) {
  if (element == nullptr) return;
  element->AppendChild(std::make_unique<Rml::ElementText>(text));
}

void set_text(Rml::Element* element, const std::string& text) {
  if (element == nullptr) return;
  // Internal children (a tooltip) belong to the element's owner, not to its
  // content: they stay.
  std::vector<Rml::Element*> content;
  for (const auto& child : element->children_list()) {
    if (!child->IsInternal()) content.push_back(child.get());
  }
  // A lone text node is reused, and equal text leaves it untouched, so repeated calls with the
  // same string change nothing in the tree.
  if (content.size() == 1 && content.front()->IsTextNode()) {
    auto* node = static_cast<Rml::ElementText*>(content.front());
    if (node->GetText() != text) node->SetText(text);
    return;
  }
  // The pointers were gathered beforehand because removing a child changes the list that the loop
  // above walks.
  for (Rml::Element* child : content) element->RemoveChild(child);
  // Whatever is left is internal, and the text goes in front of it: a text, a child element and a
  // tooltip become the new text and the tooltip.
  Rml::Element* first = element->GetFirstChild();
  if (first == nullptr) {
    append_text(element, text);
  } else {
    element->InsertBefore(std::make_unique<Rml::ElementText>(text), first);
  }
}

std::string text_of(const Rml::Element* element) {
  std::string out;
  if (element == nullptr) return out;
  for (const auto& child : element->children_list()) {
    if (child->IsTextNode()) {
      out += static_cast<const Rml::ElementText&>(*child).GetText();
    } else if (!child->IsInternal()) {
      // Nested elements add their text in document order, so "a" followed by an element holding
      // "b" gives "ab".
      out += text_of(child.get());
    }
  }
  return out;
}

void remove_children(Rml::Element* element) {
  if (element != nullptr) element->RemoveAllChildren();
}

void set_displayed(Rml::Element* element, int display_keyword) {
  if (element == nullptr) return;
  // Names must stand in the order of the Rml::Display values, since one integer both indexes this
  // table and is cast to the enum: 5 sets "flex" and compares with the value 5.
  static constexpr std::array<const char*, 7> kNames = {"none", "block", "inline", "inline-block", "flow-root",
                                                        "flex", "inline-flex"};
  if (display_keyword < 0 || display_keyword >= static_cast<int>(kNames.size())) return;
  const auto want = static_cast<Rml::Display>(display_keyword);
  // Computed values count only while the style is not dirty; with a change pending, the property
  // is set even if they seem to match.
  if (!element->style_dirty() && element->GetComputedValues().display == want) return;
  element->SetProperty("display", kNames[static_cast<size_t>(display_keyword)]);
}

// Showing here means "block", also for an element the style sheet lays out as flex. show_element
// drops the local property instead and lets the style sheet decide.
void set_displayed(Rml::Element* element, bool displayed) { set_displayed(element, displayed ? 1 : 0); }

void set_class(Rml::Element* element, const std::string& name, bool on) {
  if (element != nullptr && element->IsClassSet(name) != on) element->SetClass(name, on);
}

void show_element(Rml::Element* element) {
  if (element == nullptr) return;
  element->RemoveProperty("display");
}

std::string escape_rml(std::string_view text) { return Rml::escape_rml(text); }

void add_section_heading(Component& component, const std::string& text) {
  append_element_with_text(component.element(), "section-heading", text);
}

Rml::Element* add_rml_div(Component& component, const std::string& rml) {
  Rml::Element* div = append_element(component.element(), "div");
  if (div != nullptr) div->SetInnerRML(rml);
  return div;
}

std::string icon_glyph(std::string_view name) {
  // Material Symbols code points of the icons the UI names.
  static constexpr std::pair<std::string_view, char32_t> kIcons[] = {
      {"add", 0xE145},          {"arrow_back", 0xE5C4},   {"block", 0xE14B},        {"check", 0xE5CA},
      {"check_circle", 0xE86C}, {"chevron_left", 0xE5CB}, {"chevron_right", 0xE5CC}, {"close", 0xE5CD},
      {"content_copy", 0xE14D}, {"delete", 0xE872},       {"download", 0xF090},     {"edit", 0xE3C9},
      {"error", 0xE000},        {"expand_more", 0xE5CF},  {"extension", 0xE87B},    {"folder", 0xE2C7},
      {"folder_open", 0xE2C8},  {"gamepad", 0xE30F},      {"group", 0xE7EF},        {"help", 0xE887},
      {"history", 0xE889},      {"info", 0xE88E},         {"keyboard", 0xE312},     {"link", 0xE157},
      {"lock", 0xE897},         {"login", 0xEA77},        {"logout", 0xE9BA},       {"more_horiz", 0xE5D3},
      {"person", 0xE7FD},       {"play_arrow", 0xE037},   {"power_settings_new", 0xE8AC}, {"progress_activity", 0xE9D0},
      {"refresh", 0xE5D5},      {"restart_alt", 0xF053},  {"save", 0xE161},         {"schedule", 0xE8B5},
      {"search", 0xE8B6},       {"settings", 0xE8B8},     {"star", 0xE838},         {"upload", 0xF09B},
      {"warning", 0xE002},
  };
  for (const auto& [icon, code] : kIcons) {
    if (icon != name) continue;
    std::string out;
    // Encodes the code point as three UTF-8 bytes, which fits 0x0800 to 0xFFFF and so each entry
    // above. For "add", 0xE145 splits into 0xE, 0x05 and 0x05 and gives the bytes EE 85 85.
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
    return out;
  }
  // An unknown name gives an empty string, so the icon element is still made but shows no glyph.
  return {};
}

}  // namespace qstl::ui

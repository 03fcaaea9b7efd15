// Element helpers the documents and widgets share. Texts given to them are
// shown as written: nothing in a text is read as markup.
#pragma once

#include <string>
#include <string_view>

#include "rml/rml.h"

namespace qstl::ui {

class Component;

// Creates an element in the parent's document and appends it (null for a
// null parent).
Rml::Element* append_element(Rml::Element* parent, const std::string& tag);
Rml::Element* append_element_with_text(Rml::Element* parent, const std::string& tag, const std::string& text);
void append_text(Rml::Element* element, const std::string& text);
// Replaces the element's content by a text, reusing a single text child.
void set_text(Rml::Element* element, const std::string& text);
// The text of an element's text nodes, in order.
std::string text_of(const Rml::Element* element);
void remove_children(Rml::Element* element);
// Sets "display" (0 none, 5 flex; 1 block) only when it changes.
void set_displayed(Rml::Element* element, int display_keyword);
void set_displayed(Rml::Element* element, bool displayed);
void set_class(Rml::Element* element, const std::string& name, bool on);
void show_element(Rml::Element* element);
// "&", "<", ">" and the quotes as entities.
std::string escape_rml(std::string_view text);
void add_section_heading(Component& component, const std::string& text);
Rml::Element* add_rml_div(Component& component, const std::string& rml);
// The Material Symbols glyph (UTF-8) of an icon name; empty when unknown.
std::string icon_glyph(std::string_view name);

}  // namespace qstl::ui

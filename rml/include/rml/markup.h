// File: rml/markup.h
//
// RML markup: the XML subset documents are written in (elements, attributes,
// entities, comments; unknown tags are generic elements), and its writer.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qstl::rml {

class Element;

// Elements nest at most this deep; deeper open tags become siblings at the
// limit, so no stage of the engine recurses further.
inline constexpr int kMaxNestingDepth = 512;

// What the head of a document held.
struct DocumentHead {
  std::string title;
  std::vector<std::string> style_links;  // href of <link type="text/rcss">
  std::vector<std::string> style_blocks;  // <style> contents, in order
};

// Parses markup into children of `parent`. With `head` set, <rml>, <head>
// and <body> are taken apart: the head goes into `head` and the body's
// attributes onto `parent`. Never fails: malformed markup yields what could
// be read.
void parse_rml(std::string_view rml, Element& parent, DocumentHead* head);

// Escapes "&", "<", ">", '"' and "'" as entities.
std::string escape_rml(std::string_view text);
// Decodes the entities of a text ("&amp;", "&#x41;", ...); unknown ones
// stay as written.
std::string decode_entities(std::string_view text);
// The markup of an element's children.
std::string write_inner_rml(const Element& element);

}  // namespace qstl::rml

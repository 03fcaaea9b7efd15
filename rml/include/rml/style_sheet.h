// File: rml/style_sheet.h
//
// RCSS: parsed style sheets (rules with selector lists, declarations with
// !important, custom properties and var(), @keyframes) and the selector
// matching the cascade and queries use.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qstl::rml {

class Element;

// One declaration of a longhand property, a custom property ("--name") or,
// while it holds var(), a shorthand expanded once the value is known.
struct Declaration {
  std::string name;
  std::string value;
  bool important = false;
  bool has_var = false;
};

enum class AttributeOp : uint8_t { exists, equals, includes, dash, prefix, suffix, substring };
enum class Combinator : uint8_t { none, descendant, child, adjacent, sibling };

struct AttributeTest {
  std::string name;
  AttributeOp op = AttributeOp::exists;
  std::string value;
};

struct CompoundSelector;

struct PseudoTest {
  std::string name;                          // "hover", "first-child", "nth-child", "not", ...
  int a = 0, b = 0;                          // an+b of the nth- forms
  std::vector<CompoundSelector> negated;     // :not() arguments
};

struct CompoundSelector {
  std::string tag;  // empty: any
  std::string id;
  std::vector<std::string> classes;
  std::vector<AttributeTest> attributes;
  std::vector<PseudoTest> pseudos;
  // How this compound relates to the one to its left.
  Combinator combinator = Combinator::none;
};

// Compounds left to right; specificity as (ids, classes, tags) packed.
struct Selector {
  std::vector<CompoundSelector> compounds;
  uint32_t specificity = 0;
};

struct Rule {
  Selector selector;
  std::shared_ptr<const std::vector<Declaration>> declarations;
  uint32_t order = 0;  // position in the sheet
};

struct KeyframeBlock {
  std::vector<float> offsets;  // 0 to 1
  std::vector<Declaration> declarations;
};

struct Keyframes {
  std::string name;
  std::vector<KeyframeBlock> blocks;
};

class StyleSheet {
 public:
  // Parses a sheet. On a syntax error or an invalid value returns null and
  // writes a message naming the line to `error`; unknown properties are
  // left out with a warning.
  static std::shared_ptr<StyleSheet> Parse(std::string_view text, const std::string& source,
                                           std::string* error = nullptr);

  const std::vector<Rule>& rules() const { return rules_; }
  const std::map<std::string, Keyframes>& keyframes() const { return keyframes_; }
  bool has_sibling_selectors() const { return sibling_selectors_; }
  const std::string& source() const { return source_; }
  // Unknown property names met while parsing, in order.
  const std::vector<std::string>& unknown_properties() const { return unknown_; }

  std::vector<Rule> rules_;
  std::map<std::string, Keyframes> keyframes_;
  std::vector<std::string> unknown_;
  std::string source_;
  bool sibling_selectors_ = false;
};

// Parses a selector list ("toast, popup, fps"); false when invalid.
bool parse_selector_list(std::string_view text, std::vector<Selector>& out);
bool selector_matches(const Selector& selector, const Element& element);
uint32_t specificity_of(const Selector& selector);

// Parses a declaration block's body ("a: 1; b: 2 !important") as in a
// style attribute; false when it does not parse (`out` then unchanged,
// and `refused`, when given, holds the declaration that failed).
bool parse_declaration_block(std::string_view text, std::vector<Declaration>& out,
                             std::vector<std::string>* unknown = nullptr, std::string* refused = nullptr);

}  // namespace qstl::rml

// The RCSS reader: comments, rules with selector lists, declaration blocks,
// @keyframes; other at-rules are skipped. Errors refuse the whole sheet.
#include <algorithm>
#include <cctype>

#include <fmt/format.h>
#include <skellan/log/log.h>

#include "rml/style_sheet.h"
#include "style/properties.h"
#include "style/values.h"

namespace qstl::rml {
namespace {

// Turns RCSS text into a StyleSheet in one forward pass. StyleSheet::Parse strips comments first,
// then cuts the clean text into preludes and brace-matched blocks, with selector lists and
// keyframe offsets read from the preludes and declarations from the blocks. Rule bodies and
// keyframe bodies go through the same parse_declaration_block, which expands shorthands into
// longhands. The first error ends the parse with a null sheet and a "source:line: message" text,
// while unknown properties are merely collected and logged once the whole sheet has passed.
constexpr skellan::log::Logger kLog{"rml"};

std::string strip_comments(std::string_view text, bool& ok) {
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  char quote = 0;
  while (i < text.size()) {
    char c = text[i];
    if (quote != 0) {
      out += c;
      if (c == quote) quote = 0;
      ++i;
      continue;
    }
    if (c == '"' || c == '\'') quote = c;
    if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
      size_t end = text.find("*/", i + 2);
      if (end == std::string_view::npos) {
        ok = false;
        return out;
      }
      // Keep the newlines so line numbers stay right.
      for (size_t k = i; k < end; ++k) {
        if (text[k] == '\n') out += '\n';
      }
      out += ' ';
      i = end + 2;
      continue;
    }
    out += c;
    ++i;
  }
  if (quote != 0) ok = false;
  return out;
}

// Finds the '}' that closes the block opened at `open` ('{'); npos if none.
size_t matching_brace(std::string_view s, size_t open) {
  // Counting starts on the opening brace itself, which takes depth to 1. In "{a{b}c}" the inner
  // '}' brings it from 2 to 1 and the last one to 0, which is the index returned. Braces inside
  // quotes don't count.
  int depth = 0;
  char quote = 0;
  for (size_t i = open; i < s.size(); ++i) {
    char c = s[i];
    if (quote != 0) {
      if (c == quote) quote = 0;
      continue;
    }
    if (c == '"' || c == '\'') quote = c;
    else if (c == '{') ++depth;
    else if (c == '}' && --depth == 0) return i;
  }
  return std::string_view::npos;
}

int line_of(std::string_view s, size_t pos) {
  int line = 1;
  for (size_t i = 0; i < pos && i < s.size(); ++i) line += s[i] == '\n';
  return line;
}

// Offsets are stored as fractions: "from, 50%" gives 0 and 0.5. A unit other than percent, or a
// value outside 0 to 100, fails the list, and `out` may then already hold earlier entries.
bool parse_keyframe_offsets(std::string_view text, std::vector<float>& out) {
  for (std::string_view part : style::split_commas(text)) {
    std::string k = style::to_lower(part);
    if (k == "from") out.push_back(0.0f);
    else if (k == "to") out.push_back(1.0f);
    else {
      auto d = style::parse_dimension(part);
      if (!d || d->unit != style::Unit::percent || d->value < 0 || d->value > 100) return false;
      out.push_back(d->value / 100.0f);
    }
  }
  return !out.empty();
}

}  // namespace

// Appends to `out` only after the whole block has passed, so a refusal leaves it as it was; names
// may still have been added to `unknown` by then. Both pointers may be null.
bool parse_declaration_block(std::string_view text, std::vector<Declaration>& out,
                             std::vector<std::string>* unknown, std::string* refused) {
  std::vector<Declaration> parsed;
  // Split at top-level semicolons.
  size_t start = 0;
  int depth = 0;
  char quote = 0;
  const auto refuse = [&](std::string_view declaration) {
    if (refused != nullptr) *refused = std::string(style::trim(declaration));
    return false;
  };
  // Runs one step past the end with a made-up ';', so a last declaration without a semicolon is
  // still handled. A quote still open at that step refuses the block.
  for (size_t i = 0; i <= text.size(); ++i) {
    char c = i < text.size() ? text[i] : ';';
    if (quote != 0) {
      if (c == quote) quote = 0;
      if (i < text.size()) continue;
      return refuse(text.substr(start));
    }
    if (c == '"' || c == '\'') {
      quote = c;
      continue;
    }
    // Semicolons inside parentheses don't split: "url(a;b)" stays in one piece.
    if (c == '(') ++depth;
    else if (c == ')') {
      if (--depth < 0) return refuse(text.substr(start, i + 1 - start));
    } else if (c == '{' || c == '}') {
      return refuse(text.substr(start, std::min(i + 1, text.size()) - start));
    }
    if (c != ';' || depth > 0) continue;
    std::string_view decl = style::trim(text.substr(start, std::min(i, text.size()) - start));
    start = i + 1;
    if (decl.empty()) continue;
    // Splits at the first colon; later ones stay in the value.
    size_t colon = decl.find(':');
    if (colon == std::string_view::npos) return refuse(decl);
    std::string name = style::to_lower(style::trim(decl.substr(0, colon)));
    std::string_view value = style::trim(decl.substr(colon + 1));
    if (name.empty()) return refuse(decl);
    for (char n : name) {
      if (!(std::isalnum(static_cast<unsigned char>(n)) || n == '-' || n == '_')) return refuse(decl);
    }
    bool important = false;
    // Looks from the right and accepts spaces after the mark, so "red ! important" gives "red"
    // with the flag set. Any other text after '!' leaves the value whole.
    size_t bang = value.rfind('!');
    if (bang != std::string_view::npos && style::to_lower(style::trim(value.substr(bang + 1))) == "important") {
      important = true;
      value = style::trim(value.substr(0, bang));
    }
    // Custom properties skip the property table and the value check. A bare "--" is too short to
    // count as one and is looked up like an ordinary name.
    if (name.size() > 2 && name[0] == '-' && name[1] == '-') {
      // Custom properties keep their text as written (original case).
      parsed.push_back({std::string(style::trim(decl.substr(0, colon))), std::string(value), important,
                        style::has_var(value)});
      continue;
    }
    // An unknown name drops just this declaration, whereas a bad value for a known property
    // refuses the block.
    if (!style::is_known_property(name)) {
      if (unknown != nullptr) unknown->push_back(name);
      continue;
    }
    if (!style::expand_declaration(name, value, important, parsed)) return refuse(decl);
  }
  // With a parenthesis still open, the made-up final ';' did not end the declaration, so it is
  // caught here.
  if (depth != 0) return refuse(text.substr(std::min(start, text.size())));
  for (Declaration& d : parsed) out.push_back(std::move(d));
  return true;
}

std::shared_ptr<StyleSheet> StyleSheet::Parse(std::string_view text, const std::string& source,
                                              std::string* error) {
  auto sheet = std::make_shared<StyleSheet>();
  sheet->source_ = source;
  auto fail = [&](std::string_view s, size_t pos, const std::string& what) -> std::shared_ptr<StyleSheet> {
    if (error != nullptr) *error = fmt::format("{}:{}: {}", source.empty() ? "<style>" : source, line_of(s, pos), what);
    return nullptr;
  };
  bool ok = true;
  std::string clean = strip_comments(text, ok);
  std::string_view s = clean;
  // The text ends where stripping stopped, so an unterminated comment is reported at the line
  // where it began.
  if (!ok) return fail(s, s.size(), "unterminated comment or string");
  size_t pos = 0;
  uint32_t order = 0;
  while (pos < s.size()) {
    while (pos < s.size() && std::isspace(static_cast<unsigned char>(s[pos]))) ++pos;
    if (pos >= s.size()) break;
    size_t open = s.find('{', pos);
    size_t semi = s.find(';', pos);
    // A ';' before any '{' marks an at-rule without a block.
    if (s[pos] == '@' && semi != std::string_view::npos && (open == std::string_view::npos || semi < open)) {
      pos = semi + 1;  // @import, @charset and the like: skipped
      continue;
    }
    if (open == std::string_view::npos) {
      return fail(s, pos, "text without a block");
    }
    size_t close = matching_brace(s, open);
    if (close == std::string_view::npos) return fail(s, open, "unclosed block");
    std::string_view prelude = style::trim(s.substr(pos, open - pos));
    std::string_view body = s.substr(open + 1, close - open - 1);
    if (prelude.find('}') != std::string_view::npos) return fail(s, pos, "stray '}'");
    if (!prelude.empty() && prelude[0] == '@') {
      // Lowercasing serves the keyword test alone; the animation name is cut from the original
      // prelude and keeps its case.
      std::string at = style::to_lower(prelude);
      if (at.rfind("@keyframes", 0) == 0) {
        Keyframes frames;
        frames.name = std::string(style::trim(prelude.substr(10)));
        if (frames.name.empty()) return fail(s, pos, "@keyframes without a name");
        size_t p = 0;
        while (p < body.size()) {
          while (p < body.size() && std::isspace(static_cast<unsigned char>(body[p]))) ++p;
          if (p >= body.size()) break;
          size_t bopen = body.find('{', p);
          // `p` counts from the start of the body, so open + 1 is added to get a position in the
          // whole text for the line number.
          if (bopen == std::string_view::npos) return fail(s, open + 1 + p, "keyframe without a block");
          size_t bclose = matching_brace(body, bopen);
          if (bclose == std::string_view::npos) return fail(s, open + 1 + bopen, "unclosed keyframe");
          KeyframeBlock block;
          if (!parse_keyframe_offsets(body.substr(p, bopen - p), block.offsets)) {
            return fail(s, open + 1 + p, "bad keyframe offset");
          }
          std::string refused;
          if (!parse_declaration_block(body.substr(bopen + 1, bclose - bopen - 1), block.declarations,
                                       &sheet->unknown_, &refused)) {
            return fail(s, open + 1 + bopen, fmt::format("bad declaration '{}' in keyframe", style::excerpt(refused)));
          }
          frames.blocks.push_back(std::move(block));
          p = bclose + 1;
        }
        // A later @keyframes with the same name replaces the earlier one.
        sheet->keyframes_[frames.name] = std::move(frames);
      }
      // Other at-rule blocks (@media, @spritesheet, @decorator) are skipped.
      pos = close + 1;
      continue;
    }
    std::vector<Selector> selectors;
    if (!parse_selector_list(prelude, selectors)) {
      return fail(s, pos, fmt::format("bad selector '{}'", style::excerpt(prelude)));
    }
    // Every selector in the list shares this one vector, so a change made through one rule would
    // show in the others.
    auto decls = std::make_shared<std::vector<Declaration>>();
    std::string refused;
    if (!parse_declaration_block(body, *decls, &sheet->unknown_, &refused)) {
      return fail(s, open, fmt::format("bad declaration '{}'", style::excerpt(refused)));
    }
    // Notes whether matching can depend on an element's siblings, through the adjacent and sibling
    // combinators or pseudo-classes such as first-child. This must come before the selector is
    // moved into its rule.
    for (Selector& sel : selectors) {
      for (const CompoundSelector& c : sel.compounds) {
        if (c.combinator == Combinator::adjacent || c.combinator == Combinator::sibling) {
          sheet->sibling_selectors_ = true;
        }
        for (const PseudoTest& p : c.pseudos) {
          if (p.name.find("child") != std::string::npos || p.name.find("of-type") != std::string::npos) {
            sheet->sibling_selectors_ = true;
          }
        }
      }
      // `order` advances per selector, not per block: "a, b {}" followed by "c {}" gives 0, 1 and
      // 2.
      sheet->rules_.push_back({std::move(sel), decls, order++});
    }
    pos = close + 1;
  }
  // Names were recorded per occurrence, so a repeated one is logged each time.
  for (const std::string& name : sheet->unknown_) {
    kLog.warning("{}: unknown property '{}' ignored", source.empty() ? "<style>" : source, style::excerpt(name));
  }
  return sheet;
}

}  // namespace qstl::rml

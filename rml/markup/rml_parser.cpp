// The RML reader: a forgiving XML-subset parser that builds elements as it
// reads. It keeps an explicit stack of open elements, so nesting depth costs
// no native stack, and it caps that depth at kMaxNestingDepth.
#include "rml/markup.h"

#include <cctype>
#include <cstdint>

#include <skellan/log/log.h>

#include "rml/element.h"

namespace qstl::rml {
namespace {

// Turns markup text into elements under a given root in one forward pass. The run loop alternates
// between plain text and markup, and the handlers share one cursor and one stack of open elements,
// whose last entry receives new nodes. With a DocumentHead, styles and the title are collected
// there and the body's attributes go onto the root; without one, rml, head and body become
// ordinary elements. Malformed input raises no error: each handler moves the cursor forward, so
// the loop always ends. Entity decoding and its counterpart, escaping, work on strings alone.
constexpr skellan::log::Logger kLog{"rml"};

// The cast matters: isalnum is undefined for negative values, which bytes above 0x7F become where
// char is signed.
bool is_name_char(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '-' || c == '_' || c == ':' ||
         c == '.';
}

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Elements that never hold children, with or without "/>".
bool is_void_tag(const std::string& tag) {
  // These tags are never pushed on the open stack, so a stray "</br>" finds no match and is
  // ignored.
  return tag == "img" || tag == "br" || tag == "input" || tag == "link" || tag == "meta" ||
         tag == "hr" || tag == "col";
}

// Tags whose content is raw text up to their closing tag.
bool is_raw_tag(const std::string& tag) { return tag == "style" || tag == "script"; }

// Zero, surrogates and values above 0x10FFFF become U+FFFD, so the output stays valid UTF-8.
// Example: 0xA0 takes the two-byte branch, giving 0xC0 | 2 and 0x80 | 0x20, the bytes C2 A0.
void append_utf8(std::string& out, uint32_t cp) {
  if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

class Parser {
 public:
  Parser(std::string_view text, Element& root, DocumentHead* head)
      : s_(text), root_(root), head_(head) {
    // The bottom entry stands for the root and is never popped, so top() always has an element to
    // return.
    stack_.push_back({&root, ""});
  }

  void run() {
    while (pos_ < s_.size()) {
      size_t lt = s_.find('<', pos_);
      if (lt == std::string_view::npos) {
        text(s_.substr(pos_));
        break;
      }
      if (lt > pos_) text(s_.substr(pos_, lt - pos_));
      pos_ = lt;
      markup();
    }
    // Warned once per parse, however many elements were flattened.
    if (depth_capped_) {
      kLog.warning("markup nests deeper than {} levels; deeper elements were flattened",
                   kMaxNestingDepth);
    }
  }

 private:
  // The tag is what a closing tag is matched against, the element is where children go. Several
  // entries may share one element: rml and head repeat the current top, body repeats the root. The
  // pointer does not own; the tree does.
  struct Open {
    Element* element;
    std::string tag;
  };

  Element& top() { return *stack_.back().element; }

  bool in_head() const {
    for (const Open& o : stack_) {
      if (o.tag == "head") return true;
    }
    return false;
  }

  void text(std::string_view raw) {
    if (head_ != nullptr && in_head()) return;
    // Outside the body element only whitespace is expected; keep any text.
    std::string decoded = decode_entities(raw);
    if (decoded.empty()) return;
    Element& parent = top();
    // Joins text that was read in pieces: "a < b" arrives as "a ", "<" and " b" but ends up as one
    // text node. Each piece is decoded by itself before joining.
    if (Element* last = parent.GetLastChild(); last != nullptr && last->IsTextNode()) {
      auto* t = static_cast<ElementText*>(last);
      t->SetText(t->GetText() + decoded);
      return;
    }
    parent.AppendChild(std::make_unique<ElementText>(std::move(decoded)));
  }

  // Without a match the rest of the input is consumed, so an unterminated comment swallows
  // everything after it.
  void skip_past(std::string_view end) {
    size_t at = s_.find(end, pos_);
    pos_ = at == std::string_view::npos ? s_.size() : at + end.size();
  }

  void markup() {
    // pos_ at '<'.
    if (s_.substr(pos_, 4) == "<!--") {
      pos_ += 4;
      skip_past("-->");
      return;
    }
    // The content is stored as written, without entity decoding, and always as a new text node. A
    // missing "]]>" takes the rest of the input.
    if (s_.substr(pos_, 9) == "<![CDATA[") {
      pos_ += 9;
      size_t at = s_.find("]]>", pos_);
      std::string_view body = s_.substr(pos_, at == std::string_view::npos ? std::string_view::npos : at - pos_);
      pos_ = at == std::string_view::npos ? s_.size() : at + 3;
      if (!body.empty() && !(head_ != nullptr && in_head())) {
        top().AppendChild(std::make_unique<ElementText>(std::string(body)));
      }
      return;
    }
    // Has to come after the comment and CDATA tests, since both of those also begin with "<!".
    if (pos_ + 1 < s_.size() && (s_[pos_ + 1] == '!' || s_[pos_ + 1] == '?')) {
      skip_past(">");
      return;
    }
    if (pos_ + 1 < s_.size() && s_[pos_ + 1] == '/') {
      close_tag();
      return;
    }
    if (pos_ + 1 >= s_.size() || !is_name_char(s_[pos_ + 1])) {
      // A lone '<' is text.
      text(s_.substr(pos_, 1));
      ++pos_;
      return;
    }
    open_tag();
  }

  void close_tag() {
    pos_ += 2;
    size_t start = pos_;
    while (pos_ < s_.size() && is_name_char(s_[pos_])) ++pos_;
    std::string tag = lower(s_.substr(start, pos_ - start));
    skip_past(">");
    // Close up to the matching open element; an unmatched close is ignored.
    for (size_t i = stack_.size(); i-- > 1;) {
      if (stack_[i].tag == tag) {
        // Drops the match and everything opened inside it. With root, div, p, b on the stack,
        // "</div>" matches at index 1 and leaves only the root; the loop stops before index 0.
        stack_.resize(i);
        return;
      }
    }
  }

  void skip_space() {
    while (pos_ < s_.size() && is_space(s_[pos_])) ++pos_;
  }

  // Expects the cursor on a '<' followed by a name character, so the tag is never empty. Input
  // ending inside the tag still yields an element with the attributes read so far.
  void open_tag() {
    ++pos_;
    size_t start = pos_;
    while (pos_ < s_.size() && is_name_char(s_[pos_])) ++pos_;
    std::string tag = lower(s_.substr(start, pos_ - start));
    std::vector<std::pair<std::string, std::string>> attributes;
    bool self_closing = false;
    while (pos_ < s_.size()) {
      skip_space();
      if (pos_ >= s_.size()) break;
      char c = s_[pos_];
      if (c == '>') {
        ++pos_;
        break;
      }
      // A slash closes the element only directly before '>'; anywhere else it is skipped.
      if (c == '/') {
        ++pos_;
        if (pos_ < s_.size() && s_[pos_] == '>') {
          self_closing = true;
          ++pos_;
          break;
        }
        continue;
      }
      if (!is_name_char(c)) {
        ++pos_;  // stray character inside a tag
        continue;
      }
      size_t name_start = pos_;
      while (pos_ < s_.size() && is_name_char(s_[pos_])) ++pos_;
      std::string name = lower(s_.substr(name_start, pos_ - name_start));
      skip_space();
      std::string value;
      if (pos_ < s_.size() && s_[pos_] == '=') {
        ++pos_;
        skip_space();
        if (pos_ < s_.size() && (s_[pos_] == '"' || s_[pos_] == '\'')) {
          char quote = s_[pos_++];
          size_t end = s_.find(quote, pos_);
          // A missing closing quote makes the value run to the end of the input.
          if (end == std::string_view::npos) end = s_.size();
          value = decode_entities(s_.substr(pos_, end - pos_));
          pos_ = end < s_.size() ? end + 1 : end;
        } else {
          // An unquoted value ends at whitespace or '>' only, so a slash belongs to it: in "<a
          // href=x/>" the value is "x/" and the tag is not self-closing.
          size_t vstart = pos_;
          while (pos_ < s_.size() && !is_space(s_[pos_]) && s_[pos_] != '>') ++pos_;
          value = decode_entities(s_.substr(vstart, pos_ - vstart));
        }
      }
      // The first of several equal names wins. Names are already lowercase here, so "ID" and "id"
      // count as equal.
      bool seen = false;
      for (auto& [n, v] : attributes) seen = seen || n == name;
      if (!seen) attributes.emplace_back(std::move(name), std::move(value));
    }
    // The cursor must already be past the '>', because element() may read raw content from there.
    element(tag, attributes, self_closing);
  }

  // Null means the attribute is absent, while one given without a value is found as an empty
  // string. The pointer is into `attrs`.
  static const std::string* find(const std::vector<std::pair<std::string, std::string>>& attrs,
                                 const char* name) {
    for (const auto& [n, v] : attrs) {
      if (n == name) return &v;
    }
    return nullptr;
  }

  // Reads from just behind the opening tag and also consumes the closing tag, which is why callers
  // do not push the element. `tag` must be lowercase, as the input is lowercased for the
  // comparison. With no closing tag the body is all that remains.
  std::string raw_content(const std::string& tag) {
    std::string end = "</" + tag;
    size_t at = pos_;
    for (;;) {
      at = s_.find('<', at);
      if (at == std::string_view::npos) break;
      if (lower(s_.substr(at, end.size())) == end) break;
      ++at;
    }
    std::string body(s_.substr(pos_, at == std::string_view::npos ? std::string_view::npos : at - pos_));
    pos_ = at == std::string_view::npos ? s_.size() : at;
    if (pos_ < s_.size()) skip_past(">");
    return body;
  }

  void element(const std::string& tag, const std::vector<std::pair<std::string, std::string>>& attrs,
               bool self_closing) {
    if (head_ != nullptr) {
      if (tag == "rml" || tag == "head") {
        // Repeats the current top, so children still land in the same element while the closing
        // tag has an entry to match.
        if (!self_closing) stack_.push_back({&top(), tag});
        return;
      }
      if (tag == "body") {
        for (const auto& [n, v] : attrs) root_.SetAttribute(n, v);
        if (!self_closing) stack_.push_back({&root_, tag});
        return;
      }
      if (in_head()) {
        if (tag == "link") {
          const std::string* type = find(attrs, "type");
          const std::string* href = find(attrs, "href");
          if (type != nullptr && href != nullptr && lower(*type) == "text/rcss") {
            head_->style_links.push_back(*href);
          }
        } else if (tag == "style" && !self_closing) {
          // Raw content comes back undecoded; the title below has to decode it itself, style text
          // stays as written.
          head_->style_blocks.push_back(raw_content(tag));
        } else if (tag == "title" && !self_closing) {
          head_->title = decode_entities(raw_content(tag));
        } else if (is_raw_tag(tag) && !self_closing) {
          // The result is dropped; the call is for moving the cursor, as a '<' in a script would
          // otherwise be parsed as markup.
          raw_content(tag);
        }
        return;
      }
    }
    if (tag == "script") {
      if (!self_closing) raw_content(tag);
      return;
    }
    ElementPtr child = create_element(tag);
    for (const auto& [n, v] : attrs) child->SetAttribute(n, v);
    Element* added = top().AppendChild(std::move(child));
    if (tag == "style" && !self_closing) {
      // A style block in the body is kept as its text.
      std::string body = raw_content(tag);
      // Copied before the move below: the text is needed both for the head's styles and for the
      // element.
      if (head_ != nullptr) head_->style_blocks.push_back(body);
      added->AppendChild(std::make_unique<ElementText>(std::move(body)));
      return;
    }
    if (self_closing || is_void_tag(tag)) return;
    // The element is already in the tree but is not opened, so what follows lands beside it rather
    // than in it. If the limit were 4, three elements could stay open and a fourth would be added
    // unopened.
    if (element_depth() + 1 >= kMaxNestingDepth) {
      depth_capped_ = true;
      return;
    }
    stack_.push_back({added, tag});
  }

  // Open elements below the root; <rml>, <head> and <body> add none.
  int element_depth() const {
    int depth = 0;
    // Walks down to the nearest entry for the root, counting where the element changes. For root,
    // rml, body, div, p it counts p and div, then stops at body, which holds the root: depth 2.
    for (size_t i = stack_.size(); i-- > 1;) {
      if (stack_[i].element == &root_) break;
      if (stack_[i].element != stack_[i - 1].element) ++depth;
    }
    return depth;
  }

  // A view only: the text has to outlive the parser.
  std::string_view s_;
  Element& root_;
  DocumentHead* head_;
  size_t pos_ = 0;
  std::vector<Open> stack_;
  bool depth_capped_ = false;
};

}  // namespace

// Appends to whatever `parent` already holds; leading text even joins a text node that is its last
// child.
void parse_rml(std::string_view rml, Element& parent, DocumentHead* head) {
  Parser(rml, parent, head).run();
}

// Anything not recognised is kept literally: only the '&' is copied and scanning resumes right
// after it, so "&foo;" comes out unchanged. Output is not decoded again: "&amp;lt;" gives "&lt;".
// Names are case-sensitive.
std::string decode_entities(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    char c = text[i];
    if (c != '&') {
      out += c;
      ++i;
      continue;
    }
    size_t semi = text.find(';', i);
    // Allows at most 11 characters between '&' and ';', so a bare ampersand does not pair with a
    // distant semicolon.
    if (semi == std::string_view::npos || semi - i > 12) {
      out += c;
      ++i;
      continue;
    }
    std::string_view name = text.substr(i + 1, semi - i - 1);
    bool done = true;
    if (name == "amp") out += '&';
    else if (name == "lt") out += '<';
    else if (name == "gt") out += '>';
    else if (name == "quot") out += '"';
    else if (name == "apos") out += '\'';
    else if (name == "nbsp") append_utf8(out, 0xA0);
    else if (name.size() > 1 && name[0] == '#') {
      uint32_t cp = 0;
      bool hex = name[1] == 'x' || name[1] == 'X';
      size_t k = hex ? 2 : 1;
      // Requires at least one digit, so "&#x;" stays literal.
      bool ok = k < name.size();
      for (; k < name.size() && ok; ++k) {
        char d = name[k];
        uint32_t digit;
        if (d >= '0' && d <= '9') digit = static_cast<uint32_t>(d - '0');
        else if (hex && d >= 'a' && d <= 'f') digit = static_cast<uint32_t>(d - 'a' + 10);
        else if (hex && d >= 'A' && d <= 'F') digit = static_cast<uint32_t>(d - 'A' + 10);
        else { ok = false; break; }
        // For "&#x41;" the value goes from 4 to 4 * 16 + 1 = 65, the letter A.
        cp = cp * (hex ? 16 : 10) + digit;
        if (cp > 0x10FFFF) cp = 0x110000;  // stays invalid, no overflow
      }
      if (ok) append_utf8(out, cp);
      else done = false;
    } else {
      done = false;
    }
    if (!done) {
      out += c;
      ++i;
      continue;
    }
    i = semi + 1;
  }
  return out;
}

// Both quote characters are replaced too, so the result fits inside an attribute value quoted
// either way. decode_entities turns it back into the input.
std::string escape_rml(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

}  // namespace qstl::rml

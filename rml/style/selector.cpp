// Selector lists: parsing (compounds, combinators, attributes, pseudo-classes
// with :not() and :nth-child()) and right-to-left matching.
#include <algorithm>
#include <cctype>

#include "rml/element.h"
#include "rml/style_sheet.h"
#include "style/values.h"

namespace qstl::rml {
namespace {

// Long selectors are refused, so matching stays bounded.
constexpr size_t kMaxCompounds = 32;

// Bytes from 0x80 up count as name characters, so a UTF-8 name is taken whole without decoding.
// The casts matter because isalnum is undefined for a negative char.
bool ident_char(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '-' || c == '_' ||
         static_cast<unsigned char>(c) >= 0x80;
}

// Recursive descent over one cursor, pos_, which only moves forward. A method that returns false
// may leave the cursor and its output half filled, so the caller has to drop the whole result.
// Names and values are copied into std::string, so the selectors do not point into the text, but
// the text must outlive the parser.
class SelectorParser {
 public:
  explicit SelectorParser(std::string_view s) : s_(s) {}

  // Reads one compound such as div#a.b[c]:hover and stops at the first character that cannot
  // continue it, leaving that character for the caller to judge. Returns false if nothing was
  // read, which is how an empty list item or a dangling combinator gets refused.
  bool compound(CompoundSelector& out, bool allow_not) {
    bool any = false;
    if (pos_ < s_.size() && s_[pos_] == '*') {
      // The star stores nothing: an empty tag already means any element when matching, and it adds
      // nothing to the specificity.
      ++pos_;
      any = true;
    } else if (pos_ < s_.size() && ident_char(s_[pos_])) {
      out.tag = style::to_lower(ident());
      any = true;
    }
    while (pos_ < s_.size()) {
      char c = s_[pos_];
      if (c == '#') {
        ++pos_;
        out.id = ident();
        if (out.id.empty()) return false;
      } else if (c == '.') {
        ++pos_;
        std::string cls = ident();
        if (cls.empty()) return false;
        out.classes.push_back(std::move(cls));
      } else if (c == '[') {
        ++pos_;
        if (!attribute(out)) return false;
      } else if (c == ':') {
        ++pos_;
        if (pos_ < s_.size() && s_[pos_] == ':') ++pos_;  // pseudo-elements read as classes
        if (!pseudo(out, allow_not)) return false;
      } else {
        break;
      }
      any = true;
    }
    return any;
  }

  // A comma must be followed by another selector: for "a," the loop comes round again, complex()
  // finds no compound and the whole list fails.
  bool list(std::vector<Selector>& out) {
    for (;;) {
      Selector sel;
      if (!complex(sel)) return false;
      out.push_back(std::move(sel));
      skip_space();
      if (pos_ >= s_.size()) return true;
      if (s_[pos_] != ',') return false;
      ++pos_;
    }
  }

 private:
  void skip_space() {
    while (pos_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[pos_]))) ++pos_;
  }

  // May return an empty string without moving the cursor; callers that need a name check for that.
  std::string ident() {
    size_t start = pos_;
    while (pos_ < s_.size() && ident_char(s_[pos_])) ++pos_;
    return std::string(s_.substr(start, pos_ - start));
  }

  // Reads compounds left to right and stores each combinator on the compound to its right. In "a >
  // b c", a holds none, b holds child and c holds descendant, which lets the matcher start at the
  // last compound and read how to step left.
  bool complex(Selector& sel) {
    skip_space();
    Combinator next = Combinator::none;
    for (;;) {
      CompoundSelector c;
      if (!compound(c, true)) return false;
      c.combinator = next;
      sel.compounds.push_back(std::move(c));
      if (sel.compounds.size() > kMaxCompounds) return false;
      // Whitespace is itself a combinator, but only if no symbol follows it. The position before
      // the skip tells "a b" (descendant) from two compounds that touch, such as "*b", which is
      // refused.
      size_t before = pos_;
      skip_space();
      // Trailing space before a comma or the end is not a combinator, so this test has to come
      // before the whitespace is read as descendant.
      if (pos_ >= s_.size() || s_[pos_] == ',') return true;
      char c2 = s_[pos_];
      if (c2 == '>' || c2 == '+' || c2 == '~') {
        next = c2 == '>' ? Combinator::child : c2 == '+' ? Combinator::adjacent : Combinator::sibling;
        ++pos_;
        skip_space();
      } else if (pos_ > before) {
        next = Combinator::descendant;
      } else {
        return false;
      }
    }
  }

  // Called with the cursor just past the opening bracket; on success it ends just past the closing
  // one. The test is added to the compound only once the closing bracket has been seen.
  bool attribute(CompoundSelector& out) {
    skip_space();
    AttributeTest t;
    t.name = style::to_lower(ident());
    if (t.name.empty()) return false;
    skip_space();
    if (pos_ >= s_.size()) return false;
    if (s_[pos_] == ']') {
      ++pos_;
      out.attributes.push_back(std::move(t));
      return true;
    }
    char op = s_[pos_];
    if (op == '=') {
      t.op = AttributeOp::equals;
      // One character for the plain equals sign; the two-character operators below advance by two.
      ++pos_;
    } else if (pos_ + 1 < s_.size() && s_[pos_ + 1] == '=') {
      switch (op) {
        case '~': t.op = AttributeOp::includes; break;
        case '|': t.op = AttributeOp::dash; break;
        case '^': t.op = AttributeOp::prefix; break;
        case '$': t.op = AttributeOp::suffix; break;
        case '*': t.op = AttributeOp::substring; break;
        default: return false;
      }
      pos_ += 2;
    } else {
      return false;
    }
    skip_space();
    if (pos_ < s_.size() && (s_[pos_] == '"' || s_[pos_] == '\'')) {
      char q = s_[pos_++];
      // A quoted value runs to the next quote of the same kind, so it may hold spaces, brackets or
      // the other quote character.
      size_t end = s_.find(q, pos_);
      if (end == std::string_view::npos) return false;
      t.value = std::string(s_.substr(pos_, end - pos_));
      pos_ = end + 1;
    } else {
      t.value = ident();
    }
    skip_space();
    if (pos_ >= s_.size() || s_[pos_] != ']') return false;
    ++pos_;
    out.attributes.push_back(std::move(t));
    return true;
  }

  // Turns an nth argument into a and b, for the positions a*n+b with n from 0. For example "2n +
  // 1" gives a=2, b=1, "-n+3" gives a=-1, b=3, and "4" gives a=0, b=4.
  static bool nth(std::string_view text, int& a, int& b) {
    std::string t = style::to_lower(style::trim(text));
    t.erase(std::remove_if(t.begin(), t.end(), [](char c) { return std::isspace(static_cast<unsigned char>(c)); }), t.end());
    // The keywords must be tested before the search for 'n', since "even" contains one.
    if (t == "odd") { a = 2; b = 1; return true; }
    if (t == "even") { a = 2; b = 0; return true; }
    size_t n = t.find('n');
    auto to_int = [](std::string_view v, int& out) {
      // At most six characters, sign included, so the value stays below a million and cannot
      // overflow an int here or in nth_matches.
      if (v.empty() || v.size() > 6) return false;
      size_t i = v[0] == '+' || v[0] == '-' ? 1 : 0;
      if (i >= v.size()) return false;
      int value = 0;
      for (; i < v.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(v[i]))) return false;
        value = value * 10 + (v[i] - '0');
      }
      out = v[0] == '-' ? -value : value;
      return true;
    };
    if (n == std::string::npos) {
      a = 0;
      return to_int(t, b);
    }
    std::string_view as = std::string_view(t).substr(0, n);
    // A bare "n" or "+n" has a step of 1 and "-n" a step of -1; to_int would refuse these because
    // they hold no digit.
    if (as.empty() || as == "+") a = 1;
    else if (as == "-") a = -1;
    else if (!to_int(as, a)) return false;
    std::string_view bs = std::string_view(t).substr(n + 1);
    b = 0;
    return bs.empty() || to_int(bs, b);
  }

  bool pseudo(CompoundSelector& out, bool allow_not) {
    PseudoTest p;
    p.name = style::to_lower(ident());
    if (p.name.empty()) return false;
    if (pos_ < s_.size() && s_[pos_] == '(') {
      size_t close = s_.find(')', pos_);
      if (close == std::string_view::npos) return false;
      std::string_view arg = s_.substr(pos_ + 1, close - pos_ - 1);
      pos_ = close + 1;
      if (p.name == "not") {
        // Inside :not() this flag is false, so negations cannot nest. That also bounds the
        // recursion in matching and in add_specificity.
        if (!allow_not) return false;
        for (std::string_view part : style::split_commas(arg)) {
          SelectorParser inner(part);
          CompoundSelector c;
          // The argument must be used up completely. "div p" stops at the space with text left
          // over and is refused, so each negated entry is a single compound.
          if (!inner.compound(c, false) || inner.pos_ != part.size()) return false;
          p.negated.push_back(std::move(c));
        }
        if (p.negated.empty()) return false;
      } else if (p.name == "nth-child" || p.name == "nth-last-child" || p.name == "nth-of-type" ||
                 p.name == "nth-last-of-type") {
        if (!nth(arg, p.a, p.b)) return false;
      } else {
        return false;
      }
    }
    out.pseudos.push_back(std::move(p));
    return true;
  }

  std::string_view s_;
  size_t pos_ = 0;
};

// True if index equals a*n+b for some n of 0 or more. With a=-1, b=3 and index 1, diff is -2, the
// remainder is 0 and the quotient is 2, so it matches; index 4 gives a quotient of -1 and does
// not.
bool nth_matches(int a, int b, int index) {  // index from 1
  // A zero step would divide by zero below, and it means one fixed position anyway.
  if (a == 0) return index == b;
  int diff = index - b;
  return diff % a == 0 && diff / a >= 0;
}

// Position among element siblings (text nodes skipped), from 1.
int element_index(const Element& e, bool from_end, bool same_type) {
  const Element* parent = e.GetParentNode();
  // An element without a parent counts as the first and only child.
  if (parent == nullptr) return 1;
  int index = 0;
  const auto& kids = parent->children_list();
  // Counts the siblings that qualify and returns true on reaching e itself, so the index includes
  // e. Identity is by address, not by equal content.
  auto visit = [&](const Element& k) {
    if (k.IsTextNode()) return false;
    if (same_type && k.GetTagName() != e.GetTagName()) return false;
    ++index;
    return &k == &e;
  };
  if (from_end) {
    // The decrement sits in the condition, so the unsigned counter visits index 0 and then stops
    // without wrapping into the body.
    for (size_t i = kids.size(); i-- > 0;) if (visit(*kids[i])) return index;
  } else {
    for (const ElementPtr& k : kids) if (visit(*k)) return index;
  }
  return index;
}

bool attribute_matches(const AttributeTest& t, const Element& e) {
  if (!e.HasAttribute(t.name)) return false;
  std::string v = e.GetAttribute(t.name);
  switch (t.op) {
    case AttributeOp::exists: return true;
    case AttributeOp::equals: return v == t.value;
    case AttributeOp::includes: {
      size_t i = 0;
      while (i < v.size()) {
        size_t end = v.find(' ', i);
        if (end == std::string::npos) end = v.size();
        // Empty words arise from doubled spaces, so an empty test value must be refused or it
        // would match them. For "big red" and the value "red", the first word 0..3 fails and the
        // second, 4..7, matches.
        if (v.compare(i, end - i, t.value) == 0 && !t.value.empty()) return true;
        i = end + 1;
      }
      return false;
    }
    // The value "en" matches "en" and "en-US" but not "english". Searching backwards from position
    // 0 can only find a match at the start, so this is a prefix test.
    case AttributeOp::dash: return v == t.value || v.rfind(t.value + "-", 0) == 0;
    // Every string starts with, ends with and contains the empty string, so an empty value is
    // refused in this test and the next two.
    case AttributeOp::prefix: return !t.value.empty() && v.rfind(t.value, 0) == 0;
    case AttributeOp::suffix:
      return !t.value.empty() && v.size() >= t.value.size() &&
             v.compare(v.size() - t.value.size(), t.value.size(), t.value) == 0;
    case AttributeOp::substring: return !t.value.empty() && v.find(t.value) != std::string::npos;
  }
  return false;
}

// Declared ahead because compounds and :not() call each other.
bool compound_matches(const CompoundSelector& c, const Element& e);

bool pseudo_matches(const PseudoTest& p, const Element& e) {
  const std::string& n = p.name;
  if (n == "not") {
    return std::none_of(p.negated.begin(), p.negated.end(),
                        [&](const CompoundSelector& c) { return compound_matches(c, e); });
  }
  if (n == "first-child") return element_index(e, false, false) == 1;
  if (n == "last-child") return element_index(e, true, false) == 1;
  if (n == "only-child") return element_index(e, false, false) == 1 && element_index(e, true, false) == 1;
  if (n == "first-of-type") return element_index(e, false, true) == 1;
  if (n == "last-of-type") return element_index(e, true, true) == 1;
  if (n == "nth-child") return nth_matches(p.a, p.b, element_index(e, false, false));
  if (n == "nth-last-child") return nth_matches(p.a, p.b, element_index(e, true, false));
  if (n == "nth-of-type") return nth_matches(p.a, p.b, element_index(e, false, true));
  if (n == "nth-last-of-type") return nth_matches(p.a, p.b, element_index(e, true, true));
  if (n == "empty") return e.GetNumChildren() == 0;
  if (n == "root") return e.GetParentNode() == nullptr;
  // Either the state set on the element or the attribute is enough; "enabled" is the exact
  // opposite, so one of the two holds for any element.
  if (n == "disabled") return e.IsPseudoClassSet(n) || e.HasAttribute("disabled");
  if (n == "enabled") return !e.IsPseudoClassSet("disabled") && !e.HasAttribute("disabled");
  if (n == "checked") return e.IsPseudoClassSet(n) || e.HasAttribute("checked");
  // Everything else (hover, active, focus, focus-visible, selected, ...) is
  // set by the event code or by the program.
  return e.IsPseudoClassSet(n);
}

// All parts must hold; the tag and id comparisons come before the attribute and pseudo-class
// tests, which can walk the siblings. Text nodes fail even for the star.
bool compound_matches(const CompoundSelector& c, const Element& e) {
  if (e.IsTextNode()) return false;
  if (!c.tag.empty() && c.tag != e.GetTagName()) return false;
  if (!c.id.empty() && c.id != e.GetId()) return false;
  for (const std::string& cls : c.classes) {
    if (!e.IsClassSet(cls)) return false;
  }
  for (const AttributeTest& a : c.attributes) {
    if (!attribute_matches(a, e)) return false;
  }
  for (const PseudoTest& p : c.pseudos) {
    if (!pseudo_matches(p, e)) return false;
  }
  return true;
}

// The third value is a failure that would repeat for each ancestor of the element, so an outer
// descendant loop can give up at once instead of trying them.
enum class Match { yes, no, no_for_ancestors };

const Element* previous_element(const Element& e) {
  for (const Element* s = e.GetPreviousSibling(); s != nullptr; s = s->GetPreviousSibling()) {
    if (!s->IsTextNode()) return s;
  }
  return nullptr;
}

// Matches compounds [0, index] with compound `index` against `e`. A failed
// descendant search reports that no ancestor can match either, which keeps
// matching linear in depth.
Match match_from(const Selector& sel, size_t index, const Element& e) {
  const CompoundSelector& c = sel.compounds[index];
  if (!compound_matches(c, e)) return Match::no;
  if (index == 0) return Match::yes;
  switch (c.combinator) {
    case Combinator::child: {
      const Element* p = e.GetParentNode();
      if (p == nullptr) return Match::no_for_ancestors;
      return match_from(sel, index - 1, *p);
    }
    case Combinator::descendant: {
      for (const Element* p = e.GetParentNode(); p != nullptr; p = p->GetParentNode()) {
        Match m = match_from(sel, index - 1, *p);
        // A plain no concerns only this ancestor, so the walk goes on; yes and no_for_ancestors
        // both end it.
        if (m != Match::no) return m;
      }
      // This loop has already tried every ancestor of e, and any ancestor of e would search a
      // subset of the same chain.
      return Match::no_for_ancestors;
    }
    case Combinator::adjacent: {
      const Element* s = previous_element(e);
      if (s == nullptr) return Match::no;
      return match_from(sel, index - 1, *s);
    }
    case Combinator::sibling: {
      for (const Element* s = previous_element(e); s != nullptr; s = previous_element(*s)) {
        Match m = match_from(sel, index - 1, *s);
        if (m == Match::yes) return m;
        // Siblings share their ancestors, so a failure that rests on the ancestors holds for the
        // earlier siblings too.
        if (m == Match::no_for_ancestors) return m;
      }
      return Match::no;
    }
    // Only the first compound carries none, and index 0 has returned above, so a parsed selector
    // does not get here.
    case Combinator::none: return Match::no;
  }
  return Match::no;
}

// Adds to the counters rather than setting them, so one set of three can be summed over a whole
// selector.
void add_specificity(const CompoundSelector& c, uint32_t& ids, uint32_t& classes, uint32_t& tags) {
  if (!c.id.empty()) ++ids;
  classes += static_cast<uint32_t>(c.classes.size() + c.attributes.size());
  for (const PseudoTest& p : c.pseudos) {
    if (p.name == "not") {
      // :not() counts as its most specific argument.
      uint32_t best_i = 0, best_c = 0, best_t = 0;
      for (const CompoundSelector& n : p.negated) {
        uint32_t i = 0, k = 0, t = 0;
        add_specificity(n, i, k, t);
        // Tuples compare left to right: one id beats any number of classes, and one class beats
        // any number of tags.
        if (std::tie(i, k, t) > std::tie(best_i, best_c, best_t)) {
          best_i = i;
          best_c = k;
          best_t = t;
        }
      }
      ids += best_i;
      classes += best_c;
      tags += best_t;
    } else {
      ++classes;
    }
  }
  if (!c.tag.empty()) ++tags;
}

}  // namespace

// Parses into a local list first, so out is untouched on failure. On success the new selectors are
// appended to what it already holds, each with its specificity filled in.
bool parse_selector_list(std::string_view text, std::vector<Selector>& out) {
  std::vector<Selector> parsed;
  text = style::trim(text);
  if (text.empty()) return false;
  SelectorParser parser(text);
  if (!parser.list(parsed)) return false;
  for (Selector& s : parsed) s.specificity = specificity_of(s);
  for (Selector& s : parsed) out.push_back(std::move(s));
  return true;
}

bool selector_matches(const Selector& selector, const Element& element) {
  if (selector.compounds.empty()) return false;
  // Starts at the rightmost compound, which must match the element itself; the others are looked
  // for among ancestors and earlier siblings.
  return match_from(selector, selector.compounds.size() - 1, element) == Match::yes;
}

uint32_t specificity_of(const Selector& selector) {
  uint32_t ids = 0, classes = 0, tags = 0;
  for (const CompoundSelector& c : selector.compounds) add_specificity(c, ids, classes, tags);
  // Each count gets ten bits, so it is capped at 1023 to keep it from carrying into the next rank.
  // One id, one class and one tag give 1048576 + 1024 + 1 = 1049601, and plain integer comparison
  // then orders by ids, classes, tags.
  auto cap = [](uint32_t v) { return std::min<uint32_t>(v, 1023); };
  return (cap(ids) << 20) | (cap(classes) << 10) | cap(tags);
}

}  // namespace qstl::rml

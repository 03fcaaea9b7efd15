// The cascade and the re-style walk.
#include "style/cascade.h"

#include <algorithm>
#include <map>
#include <unordered_map>

#include "rml/document.h"
#include "rml/element.h"
#include "rml/style_sheet.h"
#include "motion/motion.h"
#include "style/properties.h"
#include "style/values.h"

namespace qstl::rml::style {
namespace {

// Ends reference cycles that don't pass through the property being resolved, which would otherwise
// recurse without limit.
constexpr int kMaxVarDepth = 16;
// 65536 bytes. Properties that each use the previous one twice double in size at every level, so
// depth alone would not bound the result.
constexpr size_t kMaxValueSize = 1 << 16;

// Rules of a document's sheets, bucketed by the rightmost compound's id,
// first class or tag.
struct RuleIndex {
  struct Entry {
    const Rule* rule;
    uint32_t sheet;
  };
  std::unordered_map<std::string, std::vector<Entry>> by_id, by_class, by_tag;
  std::vector<Entry> universal;
  std::vector<std::shared_ptr<const StyleSheet>> sheets;  // keeps the rules alive
};

// Files each rule under one bucket, trying id, then first class, then tag: "div.a#b" goes to by_id
// alone. No match is lost, because an element must have that id to match. The sheet's position is
// kept to break ties in the cascade.
std::shared_ptr<RuleIndex> build_index(const ElementDocument& document) {
  auto index = std::make_shared<RuleIndex>();
  index->sheets = document.style_sheets();
  for (uint32_t s = 0; s < index->sheets.size(); ++s) {
    for (const Rule& r : index->sheets[s]->rules()) {
      const CompoundSelector& last = r.selector.compounds.back();
      RuleIndex::Entry e{&r, s};
      if (!last.id.empty()) index->by_id[last.id].push_back(e);
      else if (!last.classes.empty()) index->by_class[last.classes.front()].push_back(e);
      else if (!last.tag.empty()) index->by_tag[last.tag].push_back(e);
      else index->universal.push_back(e);
    }
  }
  return index;
}

struct Matched {
  const Rule* rule;
  uint32_t sheet;
};

// The buckets only narrow the candidates; selector_matches still tests the whole selector. The
// result is sorted weakest first by specificity, sheet and rule order, so that applying it front
// to back lets the strongest win. The caller must pass out empty.
void collect(const RuleIndex& index, const Element& e, std::vector<Matched>& out) {
  auto test = [&](const std::vector<RuleIndex::Entry>& list) {
    for (const RuleIndex::Entry& entry : list) {
      if (selector_matches(entry.rule->selector, e)) out.push_back({entry.rule, entry.sheet});
    }
  };
  if (!e.GetId().empty()) {
    if (auto it = index.by_id.find(e.GetId()); it != index.by_id.end()) test(it->second);
  }
  for (const std::string& c : e.GetClassList()) {
    if (auto it = index.by_class.find(c); it != index.by_class.end()) test(it->second);
  }
  if (auto it = index.by_tag.find(e.GetTagName()); it != index.by_tag.end()) test(it->second);
  test(index.universal);
  std::sort(out.begin(), out.end(), [](const Matched& a, const Matched& b) {
    if (a.rule->selector.specificity != b.rule->selector.specificity) {
      return a.rule->selector.specificity < b.rule->selector.specificity;
    }
    if (a.sheet != b.sheet) return a.sheet < b.sheet;
    return a.rule->order < b.rule->order;
  });
  // A rule whose selector list matched twice through two buckets counts once.
  out.erase(std::unique(out.begin(), out.end(), [](const Matched& a, const Matched& b) { return a.rule == b.rule; }),
            out.end());
}

// Whether two styles of one element differ in more than what is only
// painted: a change of paint alone leaves the layout as it is.
bool lays_out_differently(const ComputedValues& a, const ComputedValues& b) {
  // Copies b's paint-only fields onto a and compares the rest. A field missing from this list
  // therefore counts as layout, so a new one in ComputedValues costs a relayout until it is added
  // here.
  ComputedValues x = a;
  x.colour = b.colour;
  x.background_colour = b.background_colour;
  x.image_colour = b.image_colour;
  x.opacity = b.opacity;
  x.visibility = b.visibility;
  x.pointer_events = b.pointer_events;
  x.z_index = b.z_index;
  x.z_index_auto = b.z_index_auto;
  x.focus = b.focus;
  x.tab_index = b.tab_index;
  for (int i = 0; i < 4; ++i) {
    x.border_colour[i] = b.border_colour[i];
    x.border_radius[i] = b.border_radius[i];
  }
  x.transition = b.transition;
  x.animation = b.animation;
  x.transform = b.transform;
  x.decorator = b.decorator;
  x.box_shadow = b.box_shadow;
  x.filter = b.filter;
  x.backdrop_filter = b.backdrop_filter;
  return !(x == b);
}

using CustomMap = std::vector<std::pair<std::string, std::string>>;

// The pointer leads into the map and holds only until the map changes.
const std::string* find_custom(const CustomMap& map, std::string_view name) {
  for (const auto& [n, v] : map) {
    if (n == name) return &v;
  }
  return nullptr;
}

void set_custom(CustomMap& map, const std::string& name, std::string value) {
  for (auto& [n, v] : map) {
    if (n == name) {
      v = std::move(value);
      return;
    }
  }
  map.emplace_back(name, std::move(value));
}

// Computes one element's values from its parent's, so the parent must be styled first. The new
// values are written only if they differ, and layout is marked dirty only for changes beyond
// paint.
void compute_element(Element& e, const RuleIndex& index, const ViewInfo& view, float root_font_size,
                     std::vector<Matched>& scratch) {
  const Element* parent = e.GetParentNode();
  const ComputedValues* parent_cv = parent != nullptr ? &parent->GetComputedValues() : nullptr;
  ComputedValues cv;
  if (parent_cv != nullptr) inherit_values(*parent_cv, cv);
  // Text nodes match no rules: their style is the inherited values and nothing else.
  if (e.IsTextNode()) {
    if (!(e.GetComputedValues() == cv)) {
      bool relayout = lays_out_differently(e.GetComputedValues(), cv);
      e.computed_mut() = std::move(cv);
      if (relayout) e.mark_layout_dirty();
    }
    if (parent != nullptr) e.custom_properties_mut() = parent->custom_properties();
    return;
  }
  scratch.clear();
  collect(index, e, scratch);
  // Declarations in cascade order: normal ones, then the important ones.
  std::vector<const Declaration*> ordered;
  // Within each pass the order is sheets, inline, then code, and later entries win. An important
  // sheet rule thus beats a normal inline one, while an important inline one beats both.
  for (int pass = 0; pass < 2; ++pass) {
    bool important = pass == 1;
    for (const Matched& m : scratch) {
      for (const Declaration& d : *m.rule->declarations) {
        if (d.important == important) ordered.push_back(&d);
      }
    }
    for (const Declaration& d : e.inline_declarations()) {
      if (d.important == important) ordered.push_back(&d);
    }
    for (const Declaration& d : e.code_declarations()) {
      if (d.important == important) ordered.push_back(&d);
    }
  }
  // Custom properties inherit; the element's own ones are resolved against
  // the set they build.
  CustomMap custom = parent != nullptr ? parent->custom_properties() : CustomMap{};
  bool any_custom_var = false;
  for (const Declaration* d : ordered) {
    if (d->name.size() > 2 && d->name[0] == '-' && d->name[1] == '-') {
      set_custom(custom, d->name, d->value);
      any_custom_var = any_custom_var || d->has_var;
    }
  }
  if (any_custom_var) {
    // Every entry is resolved against the unresolved set, so the outcome doesn't depend on the
    // order of declaration.
    CustomMap resolved = custom;
    for (auto& entry : resolved) {
      if (!has_var(entry.second)) continue;
      const std::string& self = entry.first;
      auto lookup = [&](std::string_view n) -> const std::string* {
        // A property that refers to itself finds no value, and so takes its fallback or fails.
        return n == self ? nullptr : find_custom(custom, n);
      };
      auto r = substitute_vars(entry.second, lookup);
      // Failure is stored as an empty string, which substitute_vars treats like a missing value.
      entry.second = r ? *r : std::string();
    }
    custom = std::move(resolved);
  }
  auto lookup = [&](std::string_view n) { return find_custom(custom, n); };
  UnitContext ctx;
  ctx.dp_ratio = view.dp_ratio;
  ctx.viewport_width = view.width;
  ctx.viewport_height = view.height;
  ctx.root_font_size = root_font_size;
  // During the first pass em refers to the parent's font size, or 16 at the root.
  ctx.font_size = parent_cv != nullptr ? parent_cv->font_size : 16.0f;
  std::vector<Declaration> expanded;
  auto apply = [&](const Declaration& d, bool font_size_pass) {
    if (d.name.size() > 2 && d.name[0] == '-' && d.name[1] == '-') return;
    const Declaration* source = &d;
    Declaration substituted;
    if (d.has_var) {
      // A declaration with var() can't be split or checked until its text is known, so expansion
      // happens here per element. If it fails, the value set by earlier declarations stays.
      auto text = substitute_vars(d.value, lookup);
      if (!text) return;
      expanded.clear();
      if (!expand_declaration(d.name, *text, d.important, expanded)) return;
      for (const Declaration& x : expanded) {
        bool is_font_size = x.name == "font-size";
        // A shorthand such as "font" may yield both font-size and other longhands; each pass takes
        // its share.
        if (is_font_size != font_size_pass) continue;
        if (auto id = find_property(x.name)) apply_property(*id, x.value, parent_cv, ctx, cv);
      }
      return;
    }
    bool is_font_size = source->name == "font-size";
    if (is_font_size != font_size_pass) return;
    if (auto id = find_property(source->name)) apply_property(*id, source->value, parent_cv, ctx, cv);
  };
  // Font size is settled first because em in the other properties depends on it: "width: 2em"
  // beside "font-size: 20px" gives 40 in either order.
  for (const Declaration* d : ordered) apply(*d, true);
  ctx.font_size = cv.font_size;
  for (const Declaration* d : ordered) apply(*d, false);
  motion::Frame frame{view.now, view.dp_ratio, view.width, view.height};
  // Needs the old values as well as the new, so it must run before computed_mut is overwritten
  // below.
  motion::restyled(e, e.GetComputedValues(), cv, frame);
  e.set_styled();
  if (!(e.GetComputedValues() == cv)) {
    bool relayout = lays_out_differently(e.GetComputedValues(), cv);
    e.computed_mut() = std::move(cv);
    if (relayout) e.mark_layout_dirty();
  }
  e.custom_properties_mut() = std::move(custom);
}

}  // namespace

std::optional<std::string> substitute_vars(std::string_view text,
                                           const std::function<const std::string*(std::string_view)>& lookup,
                                           int depth) {
  // Returning nullopt at the limit lets a caller one level up still try its fallback.
  if (depth > kMaxVarDepth) return std::nullopt;
  std::string out;
  size_t i = 0;
  while (i < text.size()) {
    size_t at = std::string::npos;
    // The search ignores case, and text outside the references is copied unchanged.
    for (size_t k = i; k + 4 <= text.size(); ++k) {
      if (to_lower(text.substr(k, 4)) == "var(") {
        at = k;
        break;
      }
    }
    if (at == std::string::npos) {
      out.append(text.substr(i));
      break;
    }
    out.append(text.substr(i, at - i));
    // Find the matching ')'.
    size_t p = at + 4;
    int level = 1;
    size_t close = std::string::npos;
    for (; p < text.size(); ++p) {
      if (text[p] == '(') ++level;
      else if (text[p] == ')' && --level == 0) {
        close = p;
        break;
      }
    }
    if (close == std::string::npos) return std::nullopt;
    std::string_view inner = text.substr(at + 4, close - at - 4);
    size_t comma = std::string_view::npos;
    // Only a comma outside parentheses splits name from fallback: "--a, rgb(1, 2, 3)" splits after
    // --a, and the fallback keeps its own commas.
    level = 0;
    for (size_t k = 0; k < inner.size(); ++k) {
      if (inner[k] == '(') ++level;
      else if (inner[k] == ')') --level;
      else if (inner[k] == ',' && level == 0) {
        comma = k;
        break;
      }
    }
    std::string_view name = trim(inner.substr(0, comma));
    if (name.size() < 3 || name[0] != '-' || name[1] != '-') return std::nullopt;
    const std::string* value = lookup(name);
    std::optional<std::string> piece;
    // A value that is empty or fails to resolve counts as absent, so the fallback is used for it
    // too.
    if (value != nullptr && !value->empty()) {
      piece = substitute_vars(*value, lookup, depth + 1);
    }
    if (!piece && comma != std::string_view::npos) {
      piece = substitute_vars(trim(inner.substr(comma + 1)), lookup, depth + 1);
    }
    if (!piece) return std::nullopt;
    out += *piece;
    if (out.size() > kMaxValueSize) return std::nullopt;
    i = close + 1;
  }
  if (out.size() > kMaxValueSize) return std::nullopt;
  return out;
}

// Walks the tree with an explicit stack, parents before children, entering only re-styled elements
// and those with marked children.
int update_styles(ElementDocument& document, const ViewInfo& view) {
  if (!document.style_dirty() && !document.child_style_dirty()) return 0;
  auto index = std::static_pointer_cast<RuleIndex>(document.rule_index);
  // The index lives on the document between calls and is built again only when rule_index is null.
  if (!index) {
    index = build_index(document);
    document.rule_index = index;
  }
  std::vector<Matched> scratch;
  int count = 0;
  float root_font_size = 16.0f;
  struct Item {
    Element* element;
    bool force;
  };
  std::vector<Item> stack{{&document, false}};
  while (!stack.empty()) {
    Item item = stack.back();
    stack.pop_back();
    Element& e = *item.element;
    bool restyle = item.force || e.style_dirty();
    if (restyle) {
      compute_element(e, *index, view, &e == &document ? 16.0f : root_font_size, scratch);
      ++count;
    }
    // Read even when the document itself wasn't re-styled, since rem lengths in the elements below
    // depend on it.
    if (&e == &document) root_font_size = e.GetComputedValues().font_size;
    bool descend = restyle || e.child_style_dirty();
    e.clear_style_dirty();
    // A re-styled element passes its values to every child; otherwise only
    // the children marked below it are visited.
    std::vector<Element*>& marked = e.style_marked_children();
    if (!descend) {
      Element::take_marked(marked, false);
      continue;
    }
    if (restyle) {
      auto& kids = e.children_list();
      // Pushed backwards so that children are popped in tree order.
      for (size_t i = kids.size(); i-- > 0;) stack.push_back({kids[i].get(), true});
    } else {
      for (size_t i = marked.size(); i-- > 0;) stack.push_back({marked[i], false});
    }
    Element::take_marked(marked, false);
  }
  return count;
}

}  // namespace qstl::rml::style

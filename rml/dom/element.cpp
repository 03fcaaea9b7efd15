// Elements: attributes, classes, pseudo-classes, inline style, the tree and
// its queries. Every change that can alter style marks the element for
// re-styling; the context's update does the work.
#include "rml/element.h"

#include <algorithm>

#include "rml/context.h"
#include "rml/document.h"
#include "rml/markup.h"
#include "rml/style_sheet.h"

namespace qstl::rml {
namespace {

const std::vector<Declaration>& empty_declarations() {
  // Allocated once and never freed, so the reference stays valid even while static objects are
  // being destroyed at exit.
  static const std::vector<Declaration>* empty = new std::vector<Declaration>();
  return *empty;
}

void split_classes(const std::string& names, std::vector<std::string>& out) {
  out.clear();
  size_t i = 0;
  while (i < names.size()) {
    while (i < names.size() && (names[i] == ' ' || names[i] == '\t' || names[i] == '\n')) ++i;
    size_t start = i;
    while (i < names.size() && names[i] != ' ' && names[i] != '\t' && names[i] != '\n') ++i;
    if (i > start) {
      std::string name = names.substr(start, i - start);
      // Repeated names are kept once, at their first position: "a b a" gives a, b.
      if (std::find(out.begin(), out.end(), name) == out.end()) out.push_back(std::move(name));
    }
  }
}

// Puts a name into a list kept in insertion order, or takes it out; false
// when the list already was so.
bool set_listed(std::vector<std::string>& names, const std::string& name, bool listed) {
  auto it = std::find(names.begin(), names.end(), name);
  if ((it != names.end()) == listed) return false;
  if (listed) names.push_back(name);
  else names.erase(it);
  return true;
}

// Visits descendants in document order, without root itself. A false return from visit skips that
// element's children but does not end the walk. The stack holds raw pointers, so visit must not
// remove or destroy elements.
template <typename F>
void for_each_descendant(Element& root, F&& visit) {
  std::vector<Element*> stack;
  // Children are pushed last to first so that the first one is popped next.
  for (int i = root.GetNumChildren(); i-- > 0;) stack.push_back(root.GetChild(i));
  while (!stack.empty()) {
    Element* e = stack.back();
    stack.pop_back();
    if (!visit(*e)) continue;
    for (int i = e->GetNumChildren(); i-- > 0;) stack.push_back(e->GetChild(i));
  }
}

}  // namespace

Element::Element(std::string tag) : tag_(std::move(tag)) {}

Element::~Element() {
  // Observers share this block and may outlive the element; the null is how they learn that it is
  // gone.
  if (observer_) observer_->pointer = nullptr;
  for (Listener& l : listeners_) l.listener->OnDetach(this);
  // Tear the subtree down without recursion: deep trees must not exhaust
  // the stack.
  std::vector<ElementPtr> pending = std::move(children_);
  while (!pending.empty()) {
    ElementPtr e = std::move(pending.back());
    pending.pop_back();
    // Each element hands its children to the pending list before it is destroyed, so its own
    // destructor finds none and the call depth stays constant.
    for (ElementPtr& c : e->children_) pending.push_back(std::move(c));
    e->children_.clear();
  }
}

// An equal value returns early, with no restyling and no OnAttributeChange. For id, class and
// style the derived fields are refreshed before the hook runs, so an override sees them in step
// with the attribute.
void Element::SetAttribute(const std::string& name, const std::string& value) {
  auto it = std::find_if(attributes_.begin(), attributes_.end(),
                         [&](const auto& a) { return a.first == name; });
  if (it != attributes_.end()) {
    if (it->second == value) return;
    it->second = value;
  } else {
    attributes_.emplace_back(name, value);
  }
  if (name == "id") {
    id_ = value;
  } else if (name == "class") {
    split_classes(value, classes_);
  } else if (name == "style") {
    parse_inline_style();
  }
  mark_style_dirty();
  OnAttributeChange(name);
}

void Element::RemoveAttribute(const std::string& name) {
  auto it = std::find_if(attributes_.begin(), attributes_.end(),
                         [&](const auto& a) { return a.first == name; });
  if (it == attributes_.end()) return;
  attributes_.erase(it);
  // The fields derived from the attribute are emptied with it, or selectors would go on matching
  // the old id or classes.
  if (name == "id") id_.clear();
  else if (name == "class") classes_.clear();
  else if (name == "style") inline_style_.reset();
  mark_style_dirty();
  OnAttributeChange(name);
}

bool Element::HasAttribute(const std::string& name) const {
  return std::any_of(attributes_.begin(), attributes_.end(),
                     [&](const auto& a) { return a.first == name; });
}

// The fallback is for a missing attribute only; one that is present but empty returns the empty
// string.
std::string Element::GetAttribute(const std::string& name, const std::string& fallback) const {
  for (const auto& [n, v] : attributes_) {
    if (n == name) return v;
  }
  return fallback;
}

// Writes the class attribute directly instead of through SetAttribute, so OnAttributeChange is not
// called. Setting a class that is already there, or clearing one that is not, does nothing.
void Element::SetClass(const std::string& name, bool activate) {
  if (!set_listed(classes_, name, activate)) return;
  // Keep the attribute in step without re-splitting it.
  std::string joined = GetClassNames();
  auto attr = std::find_if(attributes_.begin(), attributes_.end(),
                           [](const auto& a) { return a.first == "class"; });
  // Removing the last class removes the attribute too, so HasAttribute("class") turns false.
  if (joined.empty()) {
    if (attr != attributes_.end()) attributes_.erase(attr);
  } else if (attr != attributes_.end()) {
    attr->second = joined;
  } else {
    attributes_.emplace_back("class", joined);
  }
  mark_style_dirty();
}

bool Element::IsClassSet(const std::string& name) const {
  return std::find(classes_.begin(), classes_.end(), name) != classes_.end();
}

void Element::SetClassNames(const std::string& names) {
  if (names.empty()) RemoveAttribute("class");
  else SetAttribute("class", names);
}

std::string Element::GetClassNames() const {
  std::string out;
  for (const std::string& c : classes_) {
    if (!out.empty()) out += ' ';
    out += c;
  }
  return out;
}

void Element::SetPseudoClass(const std::string& name, bool activate) {
  // Unlike a class, a pseudo-class is not mirrored in an attribute. Restyling is marked only on a
  // real change, so repeated calls with the same state cost little.
  if (!set_listed(pseudo_classes_, name, activate)) return;
  mark_style_dirty();
}

bool Element::IsPseudoClassSet(const std::string& name) const {
  return std::find(pseudo_classes_.begin(), pseudo_classes_.end(), name) != pseudo_classes_.end();
}

void Element::parse_inline_style() {
  auto parsed = std::make_unique<std::vector<Declaration>>();
  // A style attribute that does not parse is ignored as a whole.
  if (parse_declaration_block(GetAttribute("style"), *parsed)) inline_style_ = std::move(parsed);
  else inline_style_.reset();
}

// Sets style from code, held apart from the style attribute in code_style_. A value that does not
// parse, an unknown name or an empty result returns false before anything is changed.
bool Element::SetProperty(const std::string& name, const std::string& value) {
  std::vector<Declaration> parsed;
  std::vector<std::string> unknown;
  if (!parse_declaration_block(name + ":" + value, parsed, &unknown) || !unknown.empty() ||
      parsed.empty()) {
    return false;
  }
  if (!code_style_) code_style_ = std::make_unique<std::vector<Declaration>>();
  // A shorthand can yield several declarations, and each one replaces its namesake or is added.
  for (Declaration& d : parsed) {
    auto it = std::find_if(code_style_->begin(), code_style_->end(),
                           [&](const Declaration& o) { return o.name == d.name; });
    if (it != code_style_->end()) {
      // Value and importance are both unchanged, so no restyling is needed for this declaration.
      if (it->value == d.value && it->important == d.important) continue;
      *it = std::move(d);
    } else {
      code_style_->push_back(std::move(d));
    }
    mark_style_dirty();
  }
  return true;
}

void Element::RemoveProperty(const std::string& name) {
  if (!code_style_) return;
  std::vector<Declaration> parsed;
  // A shorthand name removes its longhands.
  std::vector<std::string> names{name};
  // Parsing the name with a dummy value reveals which longhands it expands to. If that fails, only
  // the name itself is removed.
  if (parse_declaration_block(name + ": initial", parsed)) {
    for (const Declaration& d : parsed) names.push_back(d.name);
  }
  size_t before = code_style_->size();
  std::erase_if(*code_style_, [&](const Declaration& d) {
    return std::find(names.begin(), names.end(), d.name) != names.end();
  });
  if (code_style_->size() != before) mark_style_dirty();
}

std::string Element::GetCustomProperty(const std::string& name) const {
  for (const auto& [n, v] : custom_) {
    if (n == name) return v;
  }
  return {};
}

// Returns a shared empty list when there is no inline style, so callers need no null check.
const std::vector<Declaration>& Element::inline_declarations() const {
  return inline_style_ ? *inline_style_ : empty_declarations();
}

const std::vector<Declaration>& Element::code_declarations() const {
  return code_style_ ? *code_style_ : empty_declarations();
}

// An index out of range gives null; GetNextSibling relies on this when it asks for the place after
// the last child.
Element* Element::GetChild(int index) const {
  if (index < 0 || index >= GetNumChildren()) return nullptr;
  return children_[static_cast<size_t>(index)].get();
}

// Searches the parent's list on each call, so the cost grows with the number of siblings. Returns
// -1 without a parent.
int Element::GetChildIndex() const {
  if (parent_ == nullptr) return -1;
  const auto& siblings = parent_->children_;
  for (size_t i = 0; i < siblings.size(); ++i) {
    if (siblings[i].get() == this) return static_cast<int>(i);
  }
  return -1;
}

Element* Element::GetNextSibling() const {
  int i = GetChildIndex();
  return i < 0 ? nullptr : parent_->GetChild(i + 1);
}

Element* Element::GetPreviousSibling() const {
  int i = GetChildIndex();
  // Covers both -1, no parent, and 0, the first child.
  return i <= 0 ? nullptr : parent_->GetChild(i - 1);
}

// Each element stores its document, so moving a subtree in or out has to update all its
// descendants.
void Element::set_owner_document(ElementDocument* document) {
  owner_document_ = document;
  for_each_descendant(*this, [&](Element& e) {
    e.owner_document_ = document;
    return true;
  });
}

Element* Element::AppendChild(ElementPtr child) { return InsertBefore(std::move(child), nullptr); }

// Takes ownership of the child and returns a plain pointer to it. A null child returns null, and
// an adjacent element that is not a child of this one means the child is appended.
Element* Element::InsertBefore(ElementPtr child, Element* adjacent) {
  if (!child) return nullptr;
  Element* raw = child.get();
  raw->parent_ = this;
  ElementDocument* document = owner_document_;
  // A document's own owner pointer can be null, so a document inserting a child names itself as
  // the owner.
  if (document == nullptr && dynamic_cast<ElementDocument*>(this) != nullptr) {
    document = static_cast<ElementDocument*>(this);
  }
  raw->set_owner_document(document);
  auto it = adjacent == nullptr ? children_.end()
                                : std::find_if(children_.begin(), children_.end(),
                                               [&](const ElementPtr& c) { return c.get() == adjacent; });
  children_.insert(it, std::move(child));
  raw->style_dirty_ = true;
  // Must come after the parent and document are set: marking climbs through parent_ and finds the
  // context through the document.
  raw->mark_style_dirty();
  // With sibling selectors in use, a new child can change which rules match its neighbours, so the
  // parent is marked as well.
  if (document != nullptr && document->uses_sibling_selectors()) mark_style_dirty();
  mark_layout_dirty();
  return raw;
}

// Hands ownership back to the caller, so dropping the result destroys the subtree. Returns null
// when the element is not a direct child.
ElementPtr Element::RemoveChild(Element* child) {
  auto it = std::find_if(children_.begin(), children_.end(),
                         [&](const ElementPtr& c) { return c.get() == child; });
  if (it == children_.end()) return nullptr;
  ElementPtr out = std::move(*it);
  children_.erase(it);
  // The marked lists hold raw pointers, so the child must leave them with it. Clearing its flags
  // lets a later insertion list it again under the new parent.
  if (out->listed_for_style_) std::erase(style_marked_, child);
  if (out->listed_for_layout_) std::erase(layout_marked_, child);
  out->listed_for_style_ = false;
  out->listed_for_layout_ = false;
  out->parent_ = nullptr;
  out->set_owner_document(nullptr);
  if (owner_document_ != nullptr && owner_document_->uses_sibling_selectors()) mark_style_dirty();
  mark_layout_dirty();
  return out;
}

void Element::RemoveAllChildren() {
  if (children_.empty()) return;
  // The children are moved aside and kept alive while take_marked writes to their flags; they are
  // destroyed only afterwards, when this element no longer lists them.
  std::vector<ElementPtr> old = std::move(children_);
  children_.clear();
  take_marked(style_marked_, false);
  take_marked(layout_marked_, true);
  old.clear();
  mark_layout_dirty();
}

ElementDocument* Element::GetOwnerDocument() const {
  if (owner_document_ != nullptr) return owner_document_;
  // A document has itself as owner, which lets calls such as GetContext work the same on it as on
  // its descendants.
  return const_cast<ElementDocument*>(dynamic_cast<const ElementDocument*>(this));
}

Context* Element::GetContext() const {
  ElementDocument* d = GetOwnerDocument();
  return d == nullptr ? nullptr : d->GetContext();
}

bool Element::Contains(const Element* other) const {
  // Climbs from other upwards, so an element contains itself, and null gives false.
  for (const Element* e = other; e != nullptr; e = e->parent_) {
    if (e == this) return true;
  }
  return false;
}

Element* Element::GetElementById(const std::string& id) {
  Element* found = nullptr;
  for_each_descendant(*this, [&](Element& e) {
    // Once a match is found no further children are pushed, so the walk only drains its stack. The
    // first match in document order wins.
    if (found != nullptr) return false;
    if (!e.id_.empty() && e.id_ == id) found = &e;
    return found == nullptr;
  });
  return found;
}

void Element::GetElementsByTagName(std::vector<Element*>& out, const std::string& tag) {
  out.clear();
  for_each_descendant(*this, [&](Element& e) {
    if (e.tag_ == tag) out.push_back(&e);
    return true;
  });
}

void Element::GetElementsByClassName(std::vector<Element*>& out, const std::string& name) {
  out.clear();
  for_each_descendant(*this, [&](Element& e) {
    if (e.IsClassSet(name)) out.push_back(&e);
    return true;
  });
}

// Fills the list in document order, without this element. Selectors that do not parse leave it
// empty.
void Element::QuerySelectorAll(std::vector<Element*>& out, const std::string& selectors) {
  out.clear();
  std::vector<Selector> list;
  if (!parse_selector_list(selectors, list)) return;
  for_each_descendant(*this, [&](Element& e) {
    if (e.IsTextNode()) return false;
    for (const Selector& s : list) {
      if (selector_matches(s, e)) {
        out.push_back(&e);
        // Stops at the first matching selector so that an element matching several of them is
        // listed once.
        break;
      }
    }
    return true;
  });
}

Element* Element::QuerySelector(const std::string& selectors) {
  // Gathers every match and then takes the first, so it costs as much as QuerySelectorAll even
  // when the match is near the top.
  std::vector<Element*> all;
  QuerySelectorAll(all, selectors);
  return all.empty() ? nullptr : all.front();
}

bool Element::Matches(const std::string& selectors) {
  std::vector<Selector> list;
  if (!parse_selector_list(selectors, list)) return false;
  return std::any_of(list.begin(), list.end(),
                     [&](const Selector& s) { return selector_matches(s, *this); });
}

Element* Element::Closest(const std::string& selectors) {
  std::vector<Selector> list;
  if (!parse_selector_list(selectors, list)) return nullptr;
  // The search starts at this element. Nearness decides, not the order of selectors, because each
  // element is tried against the whole list before its parent.
  for (Element* e = this; e != nullptr; e = e->parent_) {
    for (const Selector& s : list) {
      if (selector_matches(s, *e)) return e;
    }
  }
  return nullptr;
}

std::string Element::GetInnerRML() const { return write_inner_rml(*this); }

void Element::SetInnerRML(const std::string& rml) {
  // The old children go before parsing starts, so pointers to them are dead from here on, whatever
  // the new text holds.
  RemoveAllChildren();
  parse_rml(rml, *this, nullptr);
  mark_style_dirty();
  mark_layout_dirty();
}

void Element::SetScrollTop(float value) {
  // Stored as given, without clamping to the content size here.
  if (value == scroll_top_) return;
  scroll_top_ = value;
  mark_layout_dirty();
}

void Element::SetScrollLeft(float value) {
  if (value == scroll_left_) return;
  scroll_left_ = value;
  mark_layout_dirty();
}

bool Element::IsScrollContainer() const {
  // One axis that is not visible is enough.
  return computed_.overflow_x != Overflow::visible || computed_.overflow_y != Overflow::visible;
}

bool Element::IsVisible() const {
  for (const Element* e = this; e != nullptr; e = e->parent_) {
    if (e->computed_.display == Display::none) return false;
    // display: none on any ancestor hides the element, but visibility is read only from the
    // element itself: in CSS it is inherited, and a child may set itself visible inside a hidden
    // parent.
    if (e->computed_.visibility == Visibility::hidden && e == this) return false;
  }
  const ElementDocument* d = GetOwnerDocument();
  // An element outside any document counts as not visible.
  return d != nullptr && d->IsShown();
}

// The block is made on first request and then shared by all observers of this element, so the
// destructor has a single pointer to clear.
ObserverPtr<Element> Element::GetObserverPtr() {
  if (!observer_) {
    observer_ = std::make_shared<ObserverBlock>();
    observer_->pointer = this;
  }
  return ObserverPtr<Element>(observer_);
}

// Empties a marked list and resets the flag of each entry. layout must fit the list passed, and
// the entries must still be alive.
void Element::take_marked(std::vector<Element*>& list, bool layout) {
  for (Element* c : list) (layout ? c->listed_for_layout_ : c->listed_for_style_) = false;
  list.clear();
}

// Leaves a trail from the root to this element: each ancestor lists the child through which
// something dirty can be reached.
void Element::mark_style_dirty() {
  style_dirty_ = true;
  Element* c = this;
  for (Element* p = parent_; p != nullptr; c = p, p = p->parent_) {
    // Listing comes before the early exit below, because the parent may be flagged for another
    // child only. If li1 and then li2 of one list are marked, the second walk adds li2 to the list
    // and stops there.
    if (!c->listed_for_style_) {
      c->listed_for_style_ = true;
      p->style_marked_.push_back(c);
    }
    // A flag already set means the ancestors above were marked by an earlier walk.
    if (p->child_style_dirty_) break;
    p->child_style_dirty_ = true;
  }
  // Layout follows only when the computed values change.
  if (Context* c = GetContext()) c->mark_layout_dirty();
}

namespace {

// Drops a box's intrinsic widths, keeping the ones read last for comparison.
void drop_intrinsic_widths(Element::LayoutCache& c) {
  auto keep = [](float& cached, float& previous) {
    // A negative width means not measured. Dropping 120 keeps it as previous and sets -1; a second
    // drop leaves the 120 in place.
    if (cached >= 0) previous = cached;
    cached = -1;
  };
  keep(c.min_content, c.previous_min_content);
  keep(c.max_content, c.previous_max_content);
  keep(c.max_content_size, c.previous_max_content_size);
}

}  // namespace

// Marks this element alone, without telling its ancestors or the context; mark_layout_dirty does
// both.
void Element::set_layout_dirty() {
  layout_dirty_ = true;
  layout_cache_.current.valid = false;
  layout_cache_.other.valid = false;
  drop_intrinsic_widths(layout_cache_);
}

void Element::mark_layout_dirty() {
  set_layout_dirty();
  // Ancestors already marked had their widths dropped then, and nothing has
  // read them since.
  Element* c = this;
  for (Element* p = parent_; p != nullptr; c = p, p = p->parent_) {
    if (!c->listed_for_layout_) {
      c->listed_for_layout_ = true;
      p->layout_marked_.push_back(c);
    }
    if (p->child_layout_dirty_) break;
    p->child_layout_dirty_ = true;
    // Ancestors lose only their intrinsic widths, which can depend on what they contain; their own
    // layout_dirty_ flag and cached layouts are left alone.
    drop_intrinsic_widths(p->layout_cache_);
  }
  if (Context* c = GetContext()) c->mark_layout_dirty();
}

// Empty hook for subclasses, called after an attribute has been set or removed; the input field
// uses it to refresh its text.
void Element::OnAttributeChange(const std::string&) {}

ElementText::ElementText(std::string text) : Element("#text"), text_(std::move(text)) {}

ElementText::~ElementText() = default;

void ElementText::SetText(const std::string& text) {
  // Unchanged text causes no layout work, which matters because the input field calls this on
  // every refresh.
  if (text == text_) return;
  text_ = text;
  mark_layout_dirty();
}

}  // namespace qstl::rml

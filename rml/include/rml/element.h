// File: rml/element.h
//
// The document tree: elements with a tag, attributes, classes, pseudo-classes,
// inline style and children; text nodes; and the document, which is the body
// element of one RML document. Method names follow RmlUi's, so callers read
// like code written against it. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "rml/event.h"
#include "rml/observer_ptr.h"
#include "rml/style_types.h"

namespace qstl::rml {

class Context;
class Element;
class ElementDocument;
class StyleSheet;
struct Declaration;
struct ShapedText;

using ElementPtr = std::unique_ptr<Element>;

// Results of layout for one element, in document coordinates (scrolling of
// ancestors applied).
struct LayoutBox {
  float x = 0, y = 0;           // border-box top-left
  float width = 0, height = 0;  // border-box size
  float margin[4] = {0, 0, 0, 0};
  float border[4] = {0, 0, 0, 0};
  float padding[4] = {0, 0, 0, 0};
  float scroll_width = 0, scroll_height = 0;  // scrollable overflow of the padding box
  bool laid_out = false;

  float client_width() const { return width - border[kLeft] - border[kRight]; }
  float client_height() const { return height - border[kTop] - border[kBottom]; }
  float content_x() const { return x + border[kLeft] + padding[kLeft]; }
  float content_y() const { return y + border[kTop] + padding[kTop]; }
  float content_width() const { return client_width() - padding[kLeft] - padding[kRight]; }
  float content_height() const { return client_height() - padding[kTop] - padding[kBottom]; }
};

// One placed piece of text: a line's slice of a text node.
struct TextFragment {
  float x = 0, y = 0;  // top-left of the line box slice
  float width = 0, height = 0;
  float baseline = 0;  // from y
  std::string text;
};

enum class ScrollAlignment : uint8_t { start, center, end, nearest };
enum class ScrollBehavior : uint8_t { instant, smooth };

struct ScrollIntoViewOptions {
  ScrollAlignment vertical = ScrollAlignment::start;
  ScrollAlignment horizontal = ScrollAlignment::nearest;
  ScrollBehavior behavior = ScrollBehavior::instant;
  // Only the closest scrollable ancestor moves.
  bool parent_only = true;
};

class Element {
 public:
  explicit Element(std::string tag);
  virtual ~Element();
  Element(const Element&) = delete;
  Element& operator=(const Element&) = delete;

  const std::string& GetTagName() const { return tag_; }
  const std::string& GetId() const { return id_; }
  void SetId(const std::string& id) { SetAttribute("id", id); }

  // Attributes. "id", "class" and "style" are mirrored into the element's
  // id, class list and inline style.
  void SetAttribute(const std::string& name, const std::string& value);
  void RemoveAttribute(const std::string& name);
  bool HasAttribute(const std::string& name) const;
  // The attribute's text, or `fallback` when it is not set.
  std::string GetAttribute(const std::string& name, const std::string& fallback = {}) const;
  const std::vector<std::pair<std::string, std::string>>& GetAttributes() const { return attributes_; }

  void SetClass(const std::string& name, bool activate);
  bool IsClassSet(const std::string& name) const;
  void SetClassNames(const std::string& names);
  std::string GetClassNames() const;
  const std::vector<std::string>& GetClassList() const { return classes_; }

  void SetPseudoClass(const std::string& name, bool activate);
  bool IsPseudoClassSet(const std::string& name) const;
  const std::vector<std::string>& GetPseudoClasses() const { return pseudo_classes_; }

  // Properties set from code override the style attribute. SetProperty
  // returns false, changing nothing, for an unknown property or a value that
  // does not parse.
  bool SetProperty(const std::string& name, const std::string& value);
  void RemoveProperty(const std::string& name);
  const ComputedValues& GetComputedValues() const { return computed_; }
  // The computed value of a custom property ("--name"), or empty.
  std::string GetCustomProperty(const std::string& name) const;

  // Tree.
  Element* GetParentNode() const { return parent_; }
  int GetNumChildren() const { return static_cast<int>(children_.size()); }
  Element* GetChild(int index) const;
  Element* GetFirstChild() const { return children_.empty() ? nullptr : children_.front().get(); }
  Element* GetLastChild() const { return children_.empty() ? nullptr : children_.back().get(); }
  Element* GetNextSibling() const;
  Element* GetPreviousSibling() const;
  int GetChildIndex() const;
  Element* AppendChild(ElementPtr child);
  // Inserts before `adjacent` (appends when it is null or not a child).
  Element* InsertBefore(ElementPtr child, Element* adjacent);
  ElementPtr RemoveChild(Element* child);
  void RemoveAllChildren();
  ElementDocument* GetOwnerDocument() const;
  Context* GetContext() const;
  bool Contains(const Element* other) const;

  // Queries over the subtree below this element.
  Element* GetElementById(const std::string& id);
  void GetElementsByTagName(std::vector<Element*>& out, const std::string& tag);
  void GetElementsByClassName(std::vector<Element*>& out, const std::string& name);
  // Elements matching a selector list, in document order; an invalid
  // selector finds nothing.
  void QuerySelectorAll(std::vector<Element*>& out, const std::string& selectors);
  Element* QuerySelector(const std::string& selectors);
  bool Matches(const std::string& selectors);
  Element* Closest(const std::string& selectors);

  // Markup of the children, with text escaped; SetInnerRML replaces the
  // children by the parsed markup.
  std::string GetInnerRML() const;
  void SetInnerRML(const std::string& rml);

  // Layout results.
  const LayoutBox& GetBox() const { return box_; }
  float GetAbsoluteLeft() const { return box_.x; }
  float GetAbsoluteTop() const { return box_.y; }
  float GetOffsetWidth() const { return box_.width; }
  float GetOffsetHeight() const { return box_.height; }
  float GetClientWidth() const { return box_.client_width(); }
  float GetClientHeight() const { return box_.client_height(); }
  float GetScrollTop() const { return scroll_top_; }
  float GetScrollLeft() const { return scroll_left_; }
  // Clamped to [0, scroll size - client size] at the next layout.
  void SetScrollTop(float value);
  void SetScrollLeft(float value);
  float GetScrollHeight() const { return box_.scroll_height; }
  float GetScrollWidth() const { return box_.scroll_width; }
  bool IsScrollContainer() const;
  void ScrollIntoView(const ScrollIntoViewOptions& options);
  void ScrollIntoView(bool align_with_top = true);
  // Displayed: neither it nor an ancestor has display none or hidden
  // visibility, and its document is shown.
  bool IsVisible() const;

  ObserverPtr<Element> GetObserverPtr();

  // Events. A listener is not owned; it is told when the element goes.
  void AddEventListener(EventId id, EventListener* listener, bool in_capture_phase = false);
  void AddEventListener(const std::string& type, EventListener* listener, bool in_capture_phase = false);
  void RemoveEventListener(EventId id, EventListener* listener, bool in_capture_phase = false);
  void RemoveEventListener(const std::string& type, EventListener* listener, bool in_capture_phase = false);
  // Dispatches from this element through the capture, target and (for
  // bubbling events) bubble phases, then runs the element's own default
  // action. True when nothing stopped it.
  bool DispatchEvent(EventId id, const EventParameters& parameters = {});
  bool DispatchEvent(const std::string& type, const EventParameters& parameters);
  // Takes the focus: false when focus is "none", the element is disabled,
  // not displayed or not in a shown document. `focus_visible` sets
  // :focus-visible too (keyboard and gamepad focus).
  bool Focus(bool focus_visible = false);
  void Blur();
  // A click from code: mousedown-free, straight to the click event.
  void Click();
  bool IsFocusable() const;
  bool IsDisabled() const;

  virtual bool IsTextNode() const { return false; }
  // Children the engine made for itself (an input's shown text) are left
  // out of the inner markup.
  bool IsInternal() const { return internal_; }
  void set_internal(bool internal) { internal_ = internal; }
  // Called after an attribute was set or removed.
  virtual void OnAttributeChange(const std::string& name);
  // The element's own reaction to an event that reached it (text editing,
  // for instance); runs after the listeners unless they stopped it.
  virtual void ProcessDefaultAction(Event& event);

  // Engine internals (style, layout and paint stages).
  struct Internal;
  std::vector<ElementPtr>& children_list() { return children_; }
  const std::vector<ElementPtr>& children_list() const { return children_; }
  ComputedValues& computed_mut() { return computed_; }
  LayoutBox& box_mut() { return box_; }
  const std::vector<Declaration>& inline_declarations() const;
  const std::vector<Declaration>& code_declarations() const;
  const std::vector<std::pair<std::string, std::string>>& custom_properties() const { return custom_; }
  std::vector<std::pair<std::string, std::string>>& custom_properties_mut() { return custom_; }
  void mark_style_dirty();
  // Marks this element for layout (dropping its cached layouts and
  // intrinsic widths) and its ancestors as holding one. The update lays the
  // element out again where it is and goes on to its parent only when what
  // the parent reads of it changed.
  void mark_layout_dirty();
  // The last two layouts of this box: the subtree holds the current one;
  // the other keeps only its size, for the measuring passes of flex.
  struct LayoutSlot {
    bool valid = false;
    bool known = false;  // the request and results are those of a real layout (valid or not)
    uint32_t pass = 0;   // the layout of the box that asked for it last
    float cb_width = 0, cb_height = 0, border_width = 0, border_height = 0;
    bool shrink_to_fit = false;
    float x = 0, y = 0;  // border-box position from the requested origin
    float width = 0, height = 0;
    float natural_height = 0;  // what the content asked for, before min/max height
    float first_baseline = 0, last_baseline = 0;  // from the border box's top; NaN: none
  };
  struct LayoutCache {
    LayoutSlot current, other;
    float min_content = -1, max_content = -1, max_content_size = -1;
    // Intrinsic widths from before the box was marked, to tell whether
    // what its parent read of them changed.
    float previous_min_content = -1, previous_max_content = -1, previous_max_content_size = -1;
    // The layout that asked for this box last, and the last one during
    // which a third request pushed an answer it had read out of the slots.
    uint32_t last_pass = 0, lost_pass = 0;
    // The properties its parent's layout reads of it, as last laid out.
    uint64_t outer_hash = 0;
    // A move of the box not yet applied to its descendants (layout moves
    // whole subtrees; each descendant's box is behind by the sum of its
    // ancestors' shifts until they are handed down), and whether a shift
    // waits in this box or below it.
    float shift_x = 0, shift_y = 0;
    bool shift_below = false;
  };
  // The motion stage's state of this element (transitions, animations).
  std::shared_ptr<void>& motion_state() { return motion_; }
  bool styled() const { return styled_; }
  void set_styled() { styled_ = true; }
  bool layout_dirty() const { return layout_dirty_; }
  void clear_layout_dirty() { layout_dirty_ = false; }
  // A descendant waits for layout.
  bool child_layout_dirty() const { return child_layout_dirty_; }
  void clear_child_layout_dirty() { child_layout_dirty_ = false; }
  // Marks the box itself for layout (its cached layouts dropped, its
  // intrinsic widths kept for comparison), nothing else.
  void set_layout_dirty();
  LayoutCache& layout_cache() { return layout_cache_; }
  // The children marked for style or layout (or holding such a mark) since
  // the walk that last took them; a walk from the top visits only these.
  std::vector<Element*>& style_marked_children() { return style_marked_; }
  std::vector<Element*>& layout_marked_children() { return layout_marked_; }
  // Empties a list of marked children, unmarking them as listed.
  static void take_marked(std::vector<Element*>& list, bool layout);
  bool style_dirty() const { return style_dirty_; }
  bool child_style_dirty() const { return child_style_dirty_; }
  void clear_style_dirty() { style_dirty_ = false; child_style_dirty_ = false; }
  void set_scroll_raw(float left, float top) { scroll_left_ = left; scroll_top_ = top; }
  void set_owner_document(ElementDocument* document);

 protected:
  ElementDocument* owner_document_ = nullptr;

 private:
  void parse_inline_style();

  std::string tag_;
  std::string id_;
  std::vector<std::pair<std::string, std::string>> attributes_;
  std::vector<std::string> classes_;
  std::vector<std::string> pseudo_classes_;
  std::unique_ptr<std::vector<Declaration>> inline_style_;
  std::unique_ptr<std::vector<Declaration>> code_style_;
  std::vector<std::pair<std::string, std::string>> custom_;
  Element* parent_ = nullptr;
  std::vector<ElementPtr> children_;
  ComputedValues computed_;
  LayoutBox box_;
  float scroll_top_ = 0, scroll_left_ = 0;
  bool style_dirty_ = true;
  bool child_style_dirty_ = true;
  bool layout_dirty_ = true;
  bool child_layout_dirty_ = true;
  bool listed_for_style_ = false, listed_for_layout_ = false;  // in the parent's marked lists
  std::vector<Element*> style_marked_, layout_marked_;
  bool internal_ = false;
  bool styled_ = false;
  LayoutCache layout_cache_;
  std::shared_ptr<void> motion_;
  std::shared_ptr<ObserverBlock> observer_;
  struct Listener {
    EventId id;
    std::string type;
    EventListener* listener;
    bool capture;
  };
  std::vector<Listener> listeners_;

  friend bool dispatch_event(Element& target, Event& event, bool bubbles);
};

// A new element for a tag: form controls ("input", "progress") get their
// own classes, every other tag a generic element.
ElementPtr create_element(const std::string& tag);

// Runs an event through its phases from `target`.
bool dispatch_event(Element& target, Event& event, bool bubbles);

// A text node ("#text").
class ElementText : public Element {
 public:
  explicit ElementText(std::string text);
  ~ElementText() override;
  const std::string& GetText() const { return text_; }
  void SetText(const std::string& text);
  bool IsTextNode() const override { return true; }

  std::vector<TextFragment>& fragments() { return fragments_; }
  const std::vector<TextFragment>& fragments() const { return fragments_; }

 private:
  std::string text_;
  std::vector<TextFragment> fragments_;
};

}  // namespace qstl::rml

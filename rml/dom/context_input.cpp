// Input of a context: hit testing, the hover chain, presses, clicks and
// drags, the focus, wheel scrolling and keyboard and text events.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <vector>

#include "paint/geometry.h"
#include "paint/stacking.h"
#include "rml/context.h"
#include "rml/document.h"

namespace qstl::rml {
namespace {

constexpr int kDragThreshold = 3;   // pixels before a press becomes a drag
constexpr float kWheelStep = 40.0f;  // pixels per wheel step

// The clips that reach a box as painting has them: the bounds of the
// clipping boxes' padding boxes as drawn, and the rounded padding boxes of
// those with rounded corners, tested where they are drawn.
struct Clip {
  struct Rounded {
    // Takes a screen point into the coordinates x, y, w and h are given in.
    paint::Affine to_local;
    float x, y, w, h;
    paint::Corners corners;
  };
  // Starts practically unbounded, so a default Clip lets points through until clip_to narrows it.
  float x0 = -1e30f, y0 = -1e30f, x1 = 1e30f, y1 = 1e30f;
  std::vector<Rounded> rounded;
  bool empty = false;  // a clipping box drawn flat

  // The left and top edges are inside, the right and bottom ones outside, so a point on the line
  // between two adjoining clips belongs to one of them. The cheap bounds test runs before the
  // rounded ones.
  bool contains(float x, float y) const {
    if (empty || x < x0 || y < y0 || x >= x1 || y >= y1) return false;
    for (const Rounded& r : rounded) {
      float lx = x, ly = y;
      r.to_local.apply(lx, ly);
      if (!paint::inside_rounded(lx, ly, r.x, r.y, r.w, r.h, r.corners)) return false;
    }
    return true;
  }
};

// The point tested and the dp ratio transforms resolve with.
struct Probe {
  float x = 0, y = 0, dp = 1;
};

// The map from a box's layout coordinates to the screen: its own
// transform (about its centre), then those of its ancestors.
paint::Affine own_transform(const Element& e, const paint::Affine& parent, float dp) {
  // An empty transform hands the parent's map on unchanged. Otherwise the box's own transform
  // applies first and the parent's map after it.
  const ComputedValues& cv = e.GetComputedValues();
  if (cv.transform.empty()) return parent;
  const LayoutBox& b = e.GetBox();
  return paint::parse_transform(cv.transform, b.x + b.width / 2, b.y + b.height / 2, dp).then(parent);
}

// Collects the ancestors from the element up, then composes from the root down, because
// own_transform needs the finished map of the parent.
paint::Affine screen_transform(const Element& e, float dp) {
  std::vector<const Element*> chain;
  for (const Element* a = &e; a != nullptr; a = a->GetParentNode()) chain.push_back(a);
  paint::Affine m;
  for (size_t i = chain.size(); i-- > 0;) m = own_transform(*chain[i], m, dp);
  return m;
}

// Returns the clip narrowed by the padding box of e. All four corners are mapped, since a rotation
// can make any of them the outermost: a 100x50 box turned by 90 degrees has bounds of 50x100.
Clip clip_to(Clip clip, const Element& e, const paint::Affine& to_screen) {
  const LayoutBox& b = e.GetBox();
  const float x = b.x + b.border[kLeft], y = b.y + b.border[kTop], w = b.client_width(), h = b.client_height();
  float xs[4] = {x, x + w, x + w, x}, ys[4] = {y, y, y + h, y + h};
  float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
  for (int k = 0; k < 4; ++k) {
    to_screen.apply(xs[k], ys[k]);
    x0 = std::min(x0, xs[k]);
    y0 = std::min(y0, ys[k]);
    x1 = std::max(x1, xs[k]);
    y1 = std::max(y1, ys[k]);
  }
  // Intersects with the bounds so far: 0 to 100 narrowed by 50 to 200 leaves 50 to 100. Boxes that
  // don't overlap leave a range no point can satisfy.
  clip.x0 = std::max(clip.x0, x0);
  clip.y0 = std::max(clip.y0, y0);
  clip.x1 = std::min(clip.x1, x1);
  clip.y1 = std::min(clip.y1, y1);
  // A transform that squashes the box to a line or point has no inverse. The clip is then marked
  // empty, so contains refuses every point.
  const std::optional<paint::Affine> to_local = to_screen.inverse();
  if (!to_local) {
    clip.empty = true;
    return clip;
  }
  const paint::Corners r = paint::padding_corners(paint::border_radii(e.GetComputedValues(), b), b);
  // Square corners need no entry; for those boxes the bounds alone do the clipping.
  if (r.any() && w > 0 && h > 0) clip.rounded.push_back({*to_local, x, y, w, h, r});
  return clip;
}

// Hit testing runs the painting order backwards, with the clips that reach
// each box and the transforms that move it as painting has them.
Element* hit(Element& e, const Probe& p, const Clip& clip, const paint::Affine& parent);

// A stacked box, under the clips of its clip owners, each where it is
// drawn; `context` maps its stacking context to the screen.
Element* hit_stacked(Element& e, const Probe& p, const paint::Affine& context) {
  // Starts from a fresh clip instead of the caller's, because a stacked box is clipped by its clip
  // owners and not by every scroll container between it and its context.
  Clip clip;
  for (const Element* owner : paint::clip_owners(e)) clip = clip_to(std::move(clip), *owner, screen_transform(*owner, p.dp));
  return hit(e, p, clip, context);
}

// Returns the topmost element at the point within this subtree, or null. What is painted last is
// asked first: stacked items from z-index 0 up, ordinary children, items with a negative z-index,
// then the box itself.
Element* hit(Element& e, const Probe& p, const Clip& clip, const paint::Affine& parent) {
  if (e.IsTextNode()) return nullptr;
  const ComputedValues& cv = e.GetComputedValues();
  const LayoutBox& b = e.GetBox();
  // A box that isn't displayed or has no layout takes its whole subtree out of the test.
  if (cv.display == Display::none || !b.laid_out) return nullptr;
  const paint::Affine m = own_transform(e, parent, p.dp);
  // The narrowed clip is for the contents. The box itself is tested against the outer clip below,
  // so its own border can still be hit.
  const Clip inner = e.IsScrollContainer() ? clip_to(clip, e, m) : clip;
  // A box without a stacking context gathers nothing; its stacked descendants are skipped among
  // the children here and reached through the context they belong to.
  const std::vector<Element*> items =
      paint::creates_stacking_context(e) ? paint::stacking_items(e) : std::vector<Element*>{};
  const auto z = [](const Element* i) {
    const ComputedValues& v = i->GetComputedValues();
    return v.z_index_auto ? 0 : v.z_index;
  };
  // Walks from the end and leaves the position in next for the later loop. With z-indexes -1, 0
  // and 2 this loop asks 2 and 0, and -1 waits until the children have been tried. It relies on
  // the items being sorted by z-index.
  size_t next = items.size();
  for (; next > 0 && z(items[next - 1]) >= 0; --next) {
    if (Element* h = hit_stacked(*items[next - 1], p, m)) return h;
  }
  auto& kids = e.children_list();
  for (size_t i = kids.size(); i-- > 0;) {
    Element& c = *kids[i];
    if (c.IsTextNode() || paint::is_stacked(c)) continue;
    if (Element* h = hit(c, p, inner, m)) return h;
  }
  for (; next > 0; --next) {
    if (Element* h = hit_stacked(*items[next - 1], p, m)) return h;
  }
  // Checked after the descendants, so a box that takes no pointer events, or is hidden, can still
  // have a child that is hit.
  if (cv.pointer_events != PointerEvents::auto_ || cv.visibility != Visibility::visible) return nullptr;
  // The point in the box's own layout coordinates, against its border box
  // with its corners rounded.
  const std::optional<paint::Affine> to_local = m.inverse();
  if (!to_local || !clip.contains(p.x, p.y)) return nullptr;
  float lx = p.x, ly = p.y;
  to_local->apply(lx, ly);
  if (!paint::inside_rounded(lx, ly, b.x, b.y, b.width, b.height, paint::border_radii(cv, b))) return nullptr;
  return &e;
}

// Moves a pseudo class from the old chain to the one from leaf up to the root. Elements in both
// keep it without a gap: going from one button to its sibling leaves the shared parent hovered. A
// null leaf clears the chain.
void set_chain(std::vector<ObserverPtr<Element>>& chain, Element* leaf, const char* pseudo) {
  std::vector<Element*> next;
  for (Element* e = leaf; e != nullptr; e = e->GetParentNode()) next.push_back(e);
  // Observers are used because an element may have been destroyed since the chain was stored;
  // those entries are skipped.
  for (ObserverPtr<Element>& old : chain) {
    if (Element* e = old.get(); e != nullptr && std::find(next.begin(), next.end(), e) == next.end()) {
      e->SetPseudoClass(pseudo, false);
    }
  }
  chain.clear();
  for (Element* e : next) {
    e->SetPseudoClass(pseudo, true);
    chain.push_back(e->GetObserverPtr());
  }
}

void add_modifiers(EventParameters& p, int modifiers) {
  p.emplace_back("ctrl_key", (modifiers & Input::KM_CTRL) != 0 ? 1 : 0);
  p.emplace_back("shift_key", (modifiers & Input::KM_SHIFT) != 0 ? 1 : 0);
  p.emplace_back("alt_key", (modifiers & Input::KM_ALT) != 0 ? 1 : 0);
  p.emplace_back("meta_key", (modifiers & Input::KM_META) != 0 ? 1 : 0);
}

}  // namespace

// Asks the shown documents from the highest stacking order down. One with nothing at the point
// returns null and lets the next be tried.
Element* Context::GetElementAtPoint(float x, float y) {
  std::vector<ElementDocument*> docs;
  for (auto& d : documents_) {
    if (d->IsShown()) docs.push_back(d.get());
  }
  std::stable_sort(docs.begin(), docs.end(), [](ElementDocument* a, ElementDocument* b) {
    return a->GetStackingOrder() > b->GetStackingOrder();
  });
  // Later documents of the same order lie above earlier ones.
  std::stable_sort(docs.begin(), docs.end(), [&](ElementDocument* a, ElementDocument* b) {
    if (a->GetStackingOrder() != b->GetStackingOrder()) return false;
    auto index = [&](ElementDocument* d) {
      for (size_t i = 0; i < documents_.size(); ++i) {
        if (documents_[i].get() == d) return i;
      }
      return size_t{0};
    };
    return index(a) > index(b);
  });
  for (ElementDocument* d : docs) {
    if (Element* h = hit(*d, Probe{x, y, GetDensityIndependentPixelRatio()}, Clip{}, paint::Affine{})) return h;
  }
  return nullptr;
}

EventParameters Context::mouse_parameters(int button, int modifiers) const {
  EventParameters p{{"mouse_x", mouse_x_}, {"mouse_y", mouse_y_}, {"button", button}};
  add_modifiers(p, modifiers);
  return p;
}

// Moves the focus, sending Blur and then Focus. Returns whether the element holds the focus at the
// end; passing null removes the focus and returns false.
bool Context::set_focus(Element* element, bool focus_visible) {
  Element* old = focus_.get();
  if (old == element) {
    // Focusing the same element again updates just the visible mark and sends no events.
    if (element != nullptr) element->SetPseudoClass("focus-visible", focus_visible);
    return element != nullptr;
  }
  if (old != nullptr) {
    old->SetPseudoClass("focus", false);
    old->SetPseudoClass("focus-visible", false);
    // Released before Blur is sent, so a handler that looks for the focus no longer finds the old
    // element.
    focus_.reset();
    old->DispatchEvent(EventId::Blur, {});
  }
  if (element == nullptr) return false;
  focus_ = element->GetObserverPtr();
  // Update reads this to let an element that was already disabled when focused keep the focus
  // while it is shown.
  focus_given_disabled_ = element->IsDisabled();
  element->SetPseudoClass("focus", true);
  element->SetPseudoClass("focus-visible", focus_visible);
  element->DispatchEvent(EventId::Focus, {{"focus_visible", focus_visible ? 1 : 0}});
  // Read again after the event, since a Focus handler may have moved the focus or removed the
  // element.
  return focus_.get() == element;
}

// Finds the element under the pointer again and reports a change as Mouseout, then the new hover
// chain, then Mouseover. Update runs first so that the hit test sees current boxes.
void Context::update_hover(int modifiers) {
  Update();
  Element* now = mouse_inside_ ? GetElementAtPoint(static_cast<float>(mouse_x_), static_cast<float>(mouse_y_)) : nullptr;
  Element* before = hover_.get();
  if (now == before) return;
  if (before != nullptr) before->DispatchEvent(EventId::Mouseout, mouse_parameters(0, modifiers));
  set_chain(hover_chain_, now, "hover");
  hover_ = now != nullptr ? now->GetObserverPtr() : ObserverPtr<Element>();
  if (now != nullptr) now->DispatchEvent(EventId::Mouseover, mouse_parameters(0, modifiers));
}

// Returns true when the pointer is over no element, so the caller may use the motion itself.
bool Context::ProcessMouseMove(int x, int y, int modifiers) {
  // The window repeats the position with button events; only motion moves.
  if (mouse_inside_ && x == mouse_x_ && y == mouse_y_) return hover_.get() == nullptr;
  mouse_x_ = x;
  mouse_y_ = y;
  // Set again here because ProcessMouseLeave clears it; re-entering at the very same position then
  // still counts as motion.
  mouse_inside_ = true;
  update_hover(modifiers);
  Element* target = hover_.get();
  bool free = true;
  if (target != nullptr) free = false;
  if (target != nullptr) target->DispatchEvent(EventId::Mousemove, mouse_parameters(0, modifiers));
  if (Element* pressed = pressed_.get(); pressed != nullptr && (buttons_ & 1u) != 0) {
    // The distance is the sum of both axes and must exceed 3: a move by 2 and 1 is still a press,
    // one by 2 and 2 starts a drag.
    if (!dragging_ && std::abs(x - press_x_) + std::abs(y - press_y_) > kDragThreshold) {
      dragging_ = true;
      pressed->DispatchEvent(EventId::Dragstart, mouse_parameters(0, modifiers));
    }
    // The pressed element is looked up again because a Dragstart handler may have destroyed it.
    // The move that starts a drag also sends its first Drag.
    if (dragging_ && pressed_.get() != nullptr) {
      pressed_.get()->DispatchEvent(EventId::Drag, mouse_parameters(0, modifiers));
    }
  }
  return free;
}

bool Context::ProcessMouseButtonDown(int button, int modifiers) {
  // Buttons are kept as bits of a 32-bit mask, so a number outside 0 to 31 has no bit and is
  // passed back as not taken.
  if (button < 0 || button > 31) return true;
  buttons_ |= 1u << button;
  update_hover(modifiers);
  Element* target = hover_.get();
  if (target == nullptr) return true;
  if (button == 0) {
    // The left button alone sets the active chain, the pressed element and the focus; other
    // buttons just send Mousedown.
    set_chain(active_chain_, target, "active");
    pressed_ = target->GetObserverPtr();
    press_x_ = mouse_x_;
    press_y_ = mouse_y_;
    dragging_ = false;
    // The press focuses the closest element that takes the focus.
    Element* focusable = target;
    while (focusable != nullptr && !focusable->IsFocusable()) focusable = focusable->GetParentNode();
    // A focus given by the mouse isn't marked visible, and pressing an element that already has it
    // removes the mark. With no focusable ancestor the focus stays where it was.
    if (focusable != nullptr && focusable != focus_.get()) set_focus(focusable, false);
    else if (focusable != nullptr) focusable->SetPseudoClass("focus-visible", false);
  }
  ObserverPtr<Element> keep = target->GetObserverPtr();
  target->DispatchEvent(EventId::Mousedown, mouse_parameters(button, modifiers));
  return false;
}

// Ends a press. Hover is refreshed before Mouseup goes out, so the event reaches the element now
// under the pointer.
bool Context::ProcessMouseButtonUp(int button, int modifiers) {
  if (button < 0 || button > 31) return true;
  buttons_ &= ~(1u << button);
  update_hover(modifiers);
  Element* target = hover_.get();
  if (target != nullptr) target->DispatchEvent(EventId::Mouseup, mouse_parameters(button, modifiers));
  if (button == 0) {
    // Looked up after Mouseup, whose handler may have destroyed the pressed element.
    Element* pressed = pressed_.get();
    // A drag ends in Dragend and never in a click, wherever the button is released.
    if (dragging_) {
      if (pressed != nullptr) pressed->DispatchEvent(EventId::Dragend, mouse_parameters(0, modifiers));
    } else if (pressed != nullptr && target != nullptr && pressed->Contains(target)) {
      // The click goes to the element that was pressed, not to the one under the release: pressing
      // a button and letting go over a label inside it clicks the button.
      pressed->DispatchEvent(EventId::Click, mouse_parameters(0, modifiers));
    }
    dragging_ = false;
    pressed_.reset();
    // Clears the active mark from the whole chain, even when the release happened elsewhere.
    set_chain(active_chain_, nullptr, "active");
  }
  return target == nullptr;
}

// Offers the wheel to the hovered element first and scrolls if no handler consumed it. Returns
// true when nothing used the wheel.
bool Context::ProcessMouseWheel(float delta_x, float delta_y, int modifiers) {
  update_hover(modifiers);
  Element* target = hover_.get();
  if (target == nullptr) return true;
  EventParameters p = mouse_parameters(0, modifiers);
  p.emplace_back("wheel_delta_x", delta_x);
  p.emplace_back("wheel_delta_y", delta_y);
  if (!target->DispatchEvent(EventId::Mousescroll, p)) return false;
  // Scroll the closest ancestor that can still move that way.
  for (Element* e = target; e != nullptr; e = e->GetParentNode()) {
    if (!e->IsScrollContainer()) continue;
    const LayoutBox& b = e->GetBox();
    float max_top = std::max(0.0f, b.scroll_height - b.client_height());
    float max_left = std::max(0.0f, b.scroll_width - b.client_width());
    // One step is 40 pixels, held to the scroll range: from 100 with a maximum of 120, a step down
    // lands on 120.
    float top = std::clamp(e->GetScrollTop() + delta_y * kWheelStep, 0.0f, max_top);
    float left = std::clamp(e->GetScrollLeft() + delta_x * kWheelStep, 0.0f, max_left);
    // A container already at its limit in that direction is passed over, so the wheel carries on
    // to the next scrollable ancestor.
    if (top == e->GetScrollTop() && left == e->GetScrollLeft()) continue;
    e->SetScrollTop(top);
    e->SetScrollLeft(left);
    Update();
    // The contents have moved under a still pointer, so the hovered element may now be another
    // one.
    update_hover(modifiers);
    return false;
  }
  return true;
}

// With the pointer outside, update_hover finds no element, sends Mouseout and clears the hover
// chain. A press in progress is kept.
void Context::ProcessMouseLeave() {
  mouse_inside_ = false;
  update_hover(0);
}

namespace {

// The focused element gets the keys; without one, the topmost shown document does. The comparison
// with >= lets the later of two equal documents win, as in hit testing. Null when no document is
// shown.
Element* key_target(Context& context) {
  if (Element* f = context.GetFocusElement()) return f;
  ElementDocument* top = nullptr;
  for (int i = 0; i < context.GetNumDocuments(); ++i) {
    ElementDocument* d = context.GetDocument(i);
    if (d->IsShown() && (top == nullptr || d->GetStackingOrder() >= top->GetStackingOrder())) top = d;
  }
  return top;
}

// Sends a key event to the key target; true when nothing consumed it.
bool dispatch_key(Context& context, EventId id, Input::KeyIdentifier key, int modifiers) {
  // Brings the focus up to date first, since Update takes it from an element that was disabled or
  // hidden in the meantime.
  context.Update();
  Element* target = key_target(context);
  if (target == nullptr) return true;
  EventParameters p{{"key_identifier", static_cast<int>(key)}};
  add_modifiers(p, modifiers);
  return target->DispatchEvent(id, p);
}

}  // namespace

bool Context::ProcessKeyDown(Input::KeyIdentifier key, int modifiers) {
  return dispatch_key(*this, EventId::Keydown, key, modifiers);
}

bool Context::ProcessKeyUp(Input::KeyIdentifier key, int modifiers) {
  return dispatch_key(*this, EventId::Keyup, key, modifiers);
}

// Text goes to the focused element alone; unlike keys it has no document to fall back on. Returns
// true when the text wasn't consumed.
bool Context::ProcessTextInput(const std::string& text) {
  Element* target = focus_.get();
  if (target == nullptr || text.empty()) return true;
  return target->DispatchEvent(EventId::Textinput, {{"text", text}});
}

}  // namespace qstl::rml

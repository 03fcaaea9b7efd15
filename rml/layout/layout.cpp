// Block boxes: sizing against the containing block, block flow, relative
// offsets, absolutely and fixed positioned boxes, and scroll geometry.
#include "layout/layout.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "rml/context.h"
#include "rml/document.h"

namespace qstl::rml::layout {
namespace {

// The engine is created on first use and never deleted, so the pointer kept by each LayoutEngine
// whose context has no font engine stays valid until the process ends.
FontEngine& fallback_fonts() {
  static FixedFontEngine* engine = new FixedFontEngine();
  return *engine;
}

// The minimum is applied last and wins over a smaller maximum: value 50 with min 80 and max 60
// gives 80. std::clamp would not allow such a pair.
float clamp_size(float value, float min_v, float max_v) {
  return std::max(min_v, std::min(value, max_v));
}

// Empty text counts as blank too. Bytes outside these five characters, such as those of a no-break
// space, make the text count as content.
bool is_whitespace_text(const Element& e) {
  if (!e.IsTextNode()) return false;
  for (char c : static_cast<const ElementText&>(e).GetText()) {
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r' && c != '\f') return false;
  }
  return true;
}

// Works with its own stack, so a deep tree cannot exhaust the call stack. With `known` false,
// relayout_in_place refuses these boxes. The waiting moves are dropped along with the positions
// they belonged to.
void clear_subtree(Element& e) {
  std::vector<Element*> stack{&e};
  while (!stack.empty()) {
    Element* x = stack.back();
    stack.pop_back();
    x->box_mut() = {};
    x->clear_layout_dirty();
    x->clear_child_layout_dirty();
    Element::LayoutCache& cache = x->layout_cache();
    cache.current.known = false;
    cache.other.known = false;
    cache.shift_x = 0;
    cache.shift_y = 0;
    cache.shift_below = false;
    if (x->IsTextNode()) static_cast<ElementText*>(x)->fragments().clear();
    for (auto& c : x->children_list()) stack.push_back(c.get());
  }
}

// Zero means "no requester" in layout_box and relayout_in_place, so the counter skips it when it
// wraps round.
uint32_t next_pass() {
  static uint32_t pass = 0;
  if (++pass == 0) pass = 1;
  return pass;
}

}  // namespace

LayoutEngine::LayoutEngine(Context& context)
    : context_(context), fonts_(context.font_engine() != nullptr ? context.font_engine() : &fallback_fonts()) {}

bool LayoutEngine::is_replaced(const Element& e) { return e.GetTagName() == "img"; }

bool LayoutEngine::is_inline_level(const Element& e) {
  if (e.IsTextNode()) return true;
  Display d = e.GetComputedValues().display;
  return d == Display::inline_ || d == Display::inline_block || d == Display::inline_flex;
}

bool LayoutEngine::is_out_of_flow(const Element& e) {
  Position p = e.GetComputedValues().position;
  return !e.IsTextNode() && (p == Position::absolute || p == Position::fixed);
}

// Left wins over right and top over bottom. A percentage of an unknown (negative) reference counts
// as not given, so the opposite side gets its turn: top 10% and bottom 5 in a box of unknown
// height give dy = -5.
void LayoutEngine::relative_offset(const Element& e, float cb_width, float cb_height, float& dx, float& dy) {
  dx = 0;
  dy = 0;
  const ComputedValues& cv = e.GetComputedValues();
  if (cv.position != Position::relative) return;
  auto given = [](const LengthPct& l, float reference) { return !l.automatic && !(l.percent && reference < 0); };
  const LengthPct* in = cv.inset;
  if (given(in[kLeft], cb_width)) dx = in[kLeft].resolve(cb_width, 0.0f);
  else if (given(in[kRight], cb_width)) dx = -in[kRight].resolve(cb_width, 0.0f);
  if (given(in[kTop], cb_height)) dy = in[kTop].resolve(cb_height, 0.0f);
  else if (given(in[kBottom], cb_height)) dy = -in[kBottom].resolve(cb_height, 0.0f);
}

FontKey LayoutEngine::font_key(const ComputedValues& cv) const {
  return {cv.font_family, cv.font_weight, cv.font_style == FontStyle::italic, cv.font_size};
}

// Percentages on all four sides, top and bottom included, are taken of the containing block's
// width: a 10% top padding in a 200 wide block is 20. An unknown width counts as 0. Auto margins
// are flagged so that layout_box can share out the free space.
Edges LayoutEngine::edges(const Element& e, float cb_width) const {
  Edges out;
  const ComputedValues& cv = e.GetComputedValues();
  float ref = std::max(cb_width, 0.0f);
  for (int s = 0; s < 4; ++s) {
    out.margin_auto[s] = cv.margin[s].automatic;
    out.margin[s] = cv.margin[s].resolve(ref, 0.0f);
    out.border[s] = cv.border_width[s];
    out.padding[s] = cv.padding[s].resolve(ref, 0.0f);
  }
  return out;
}

namespace {

void shift_text(ElementText& t, float dx, float dy) {
  for (TextFragment& f : t.fragments()) {
    f.x += dx;
    f.y += dy;
  }
}

// The walk up stops at the first box already flagged. That relies on a flagged box having only
// flagged ancestors, which settle_all needs as well to find its way down from the root.
void flag_shift(Element& e) {
  for (Element* a = &e; a != nullptr && !a->layout_cache().shift_below; a = a->GetParentNode()) {
    a->layout_cache().shift_below = true;
  }
}

}  // namespace

// Only the box itself moves now; its descendants' share waits in shift_x and shift_y until
// settle_children hands it down. Moves add up, so 5 and then 3 leave 8 waiting. Until then the
// positions stored below this box are out of date.
void LayoutEngine::translate(Element& e, float dx, float dy) {
  if (dx == 0 && dy == 0) return;
  LayoutBox& b = e.box_mut();
  b.x += dx;
  b.y += dy;
  if (e.IsTextNode()) {
    shift_text(static_cast<ElementText&>(e), dx, dy);
    return;
  }
  if (e.children_list().empty()) return;
  Element::LayoutCache& cache = e.layout_cache();
  cache.shift_x += dx;
  cache.shift_y += dy;
  flag_shift(e);
}

// Hands the waiting move down one level only: each child's box moves, and the child in turn keeps
// the move for its own children. The shift is zeroed, so a second call does nothing. `shift_below`
// stays set here; settle_all clears it.
void LayoutEngine::settle_children(Element& e) {
  Element::LayoutCache& cache = e.layout_cache();
  float dx = cache.shift_x, dy = cache.shift_y;
  if (dx == 0 && dy == 0) return;
  cache.shift_x = 0;
  cache.shift_y = 0;
  for (auto& c : e.children_list()) {
    LayoutBox& b = c->box_mut();
    b.x += dx;
    b.y += dy;
    if (c->IsTextNode()) {
      shift_text(static_cast<ElementText&>(*c), dx, dy);
    } else if (!c->children_list().empty()) {
      Element::LayoutCache& cc = c->layout_cache();
      cc.shift_x += dx;
      cc.shift_y += dy;
      // No walk up is needed as in flag_shift: the parent had a move waiting, so it and its
      // ancestors are flagged already.
      cc.shift_below = true;
    }
  }
}

// Must run before the children are laid out. A child answered from its cache is moved by the
// difference between its wanted place and its stored box. With 10 still waiting in the parent,
// that difference would include the 10, and the later hand-down would add it again.
void LayoutEngine::settle_for_layout(Element& e) {
  settle_children(e);
  // Inline boxes are laid out with their container: moves waiting in them
  // are handed down too.
  std::vector<Element*> stack;
  for (auto& c : e.children_list()) {
    if (c->layout_cache().shift_below && !c->IsTextNode() && c->GetComputedValues().display == Display::inline_) {
      stack.push_back(c.get());
    }
  }
  while (!stack.empty()) {
    Element* x = stack.back();
    stack.pop_back();
    settle_children(*x);
    for (auto& c : x->children_list()) {
      if (c->layout_cache().shift_below && !c->IsTextNode() && c->GetComputedValues().display == Display::inline_) {
        stack.push_back(c.get());
      }
    }
  }
}

// Visits flagged boxes only, so parts of the tree that did not move cost nothing. The children's
// flags are read after settle_children, because that call may set them.
void LayoutEngine::settle_all(Element& root) {
  if (!root.layout_cache().shift_below) return;
  std::vector<Element*> stack{&root};
  while (!stack.empty()) {
    Element* x = stack.back();
    stack.pop_back();
    settle_children(*x);
    x->layout_cache().shift_below = false;
    for (auto& c : x->children_list()) {
      if (c->layout_cache().shift_below) stack.push_back(c.get());
    }
  }
}

void LayoutEngine::static_position(const Deferred& d, const Element* top, float& x, float& y) {
  // Hand down the moves of every box from `top` to the deferred box's
  // parent, outermost first, so that its anchor's box and its own are
  // where they are now.
  std::vector<Element*> path;
  for (Element* a = d.element->GetParentNode(); a != nullptr; a = a->GetParentNode()) {
    path.push_back(a);
    if (a == top) break;
  }
  for (size_t i = path.size(); i-- > 0;) settle_children(*path[i]);
  // The stored position is relative to the anchor, so it follows any move the anchor made since it
  // was recorded. A static x of 30 under an anchor at 10 was stored as 20; with the anchor now at
  // 25 it gives 45.
  x = d.static_x;
  y = d.static_y;
  if (d.anchor != nullptr) {
    x += d.anchor->GetBox().x;
    y += d.anchor->GetBox().y;
  }
}

// Only records the box. Its containing block's size is needed to place it and may depend on
// content still being laid out, so layout_positioned does the work once that size is set.
void LayoutEngine::defer_positioned(Element& e, const Element* anchor, float static_x, float static_y) {
  if (anchor != nullptr) {
    static_x -= anchor->GetBox().x;
    static_y -= anchor->GetBox().y;
  }
  auto record = [&](std::vector<Deferred>& list) {
    // A container can be laid out more than once before its frame is closed, for measuring and
    // then for real. Updating the record found keeps the box from being placed twice, and the last
    // position wins.
    for (Deferred& d : list) {
      if (d.element == &e) {
        d.anchor = anchor;
        d.static_x = static_x;
        d.static_y = static_y;
        return;
      }
    }
    list.push_back({&e, anchor, static_x, static_y});
  };
  // The document always opens a frame, so in a whole layout `frames_` is not empty here. It can be
  // empty during relayout_in_place, when the containing block lies above the box being laid out;
  // the flag below then makes that function give up.
  bool fixed = e.GetComputedValues().position == Position::fixed || frames_.empty();
  if (in_place_ && fixed) escaped_in_place_ = true;
  if (fixed) record(fixed_);
  else record(frames_.back().boxes);
  // Boxes laid out around this one must not reuse a cached layout: it would
  // skip this record.
  size_t target = fixed ? 0 : frames_.size() - 1;
  for (size_t i = active_.size(); i-- > 0;) {
    // Marks the boxes strictly inside the containing block. A container entered with 1 frame open
    // pushes its own as index 1, so target is 1; boxes inside it were entered with 2 or more and
    // are marked, and the container itself, at 1, ends the loop. A fixed box marks every active
    // box, the document included, which makes the next update_document lay out the whole document.
    if (!fixed && active_[i].frames_at_entry <= target) break;
    active_[i].escaped = true;
  }
}

void LayoutEngine::layout_document(ElementDocument& document) {
  frames_.clear();
  fixed_.clear();
  active_.clear();
  float vw = static_cast<float>(context_.GetWidth());
  float vh = static_cast<float>(context_.GetHeight());
  if (document.GetComputedValues().display == Display::none) {
    clear_subtree(document);
    return;
  }
  SizeRequest request;
  request.cb_width = vw;
  request.cb_height = vh;
  const ComputedValues& cv = document.GetComputedValues();
  Edges e = edges(document, vw);
  // The document fills the viewport unless its sheet sizes it.
  if (cv.width.automatic) request.border_width = std::max(0.0f, vw - e.margin_h());
  if (cv.height.automatic) request.border_height = std::max(0.0f, vh - e.margin_v());
  layout_box(document, 0, 0, request);
  // Fixed boxes are placed against the viewport.
  Frame viewport{nullptr, std::move(fixed_)};
  fixed_.clear();
  layout_positioned(viewport);
  // Must come last: fixed boxes have been placed by now, and afterwards no move is left waiting,
  // so each stored box holds its final position.
  settle_all(document);
}

// Sums up style that matters outside the box itself, such as its margins, size limits and flex
// factors. relayout_in_place compares it with the hash of the last layout and refuses on a
// difference. A property that a parent starts to read from its children has to be mixed in here.
uint64_t LayoutEngine::outer_hash(const ComputedValues& cv) {
  uint64_t h = 1469598103934665603ull;
  auto mix = [&](uint64_t v) {
    h ^= v;
    h *= 1099511628211ull;
  };
  auto mix_float = [&](float f) {
    uint32_t bits;
    // The bits are hashed, not the value, so 0 and -0 differ. That costs at most a wider layout
    // than needed.
    std::memcpy(&bits, &f, sizeof bits);
    mix(bits);
  };
  auto mix_length = [&](const LengthPct& l) {
    mix_float(l.value);
    // The flags go in beside the value, so that auto, 50% and 50 units do not hash alike when they
    // carry the same number.
    mix((l.percent ? 1u : 0u) | (l.automatic ? 2u : 0u));
  };
  mix(static_cast<uint64_t>(cv.display));
  mix(static_cast<uint64_t>(cv.position));
  mix(static_cast<uint64_t>(cv.box_sizing));
  mix(static_cast<uint64_t>(cv.align_self));
  mix(static_cast<uint64_t>(cv.overflow_x) << 8 | static_cast<uint64_t>(cv.overflow_y));
  for (int s = 0; s < 4; ++s) {
    mix_length(cv.inset[s]);
    mix_length(cv.margin[s]);
    mix_length(cv.padding[s]);
    mix_float(cv.border_width[s]);
  }
  for (const LengthPct* l : {&cv.width, &cv.height, &cv.min_width, &cv.min_height, &cv.max_width, &cv.max_height,
                             &cv.flex_basis}) {
    mix_length(*l);
  }
  mix_float(cv.flex_grow);
  mix_float(cv.flex_shrink);
  return h;
}

// Repeats the requests the parent made of this box last time and compares the answers. If they are
// alike, the parent's own layout still holds and nothing above needs work. On false the caller has
// to try the parent, even though this box may have been laid out by then.
bool LayoutEngine::relayout_in_place(Element& e) {
  if (e.IsTextNode() || &e == e.GetOwnerDocument()) return false;
  const ComputedValues& cv = e.GetComputedValues();
  // Inline boxes are laid out with the lines of their container.
  if (cv.display == Display::none || (cv.display == Display::inline_ && !is_replaced(e))) return false;
  Element::LayoutCache& cache = e.layout_cache();
  // Copies, because the layout_box calls below overwrite both slots.
  const Element::LayoutSlot current = cache.current, other = cache.other;
  if (!current.known || outer_hash(cv) != cache.outer_hash) return false;
  // A third request in the parent's last pass left an answer unchecked.
  if (cache.last_pass != 0 && cache.lost_pass == cache.last_pass) return false;
  const LayoutBox before = e.GetBox();
  auto request_of = [](const Element::LayoutSlot& slot) {
    SizeRequest r;
    r.cb_width = slot.cb_width;
    // Turns the key -2, "the height does not matter", back into an unknown height of -1. The
    // styles that decide whether it matters are part of outer_hash, which was just found
    // unchanged.
    r.cb_height = slot.cb_height < -1.5f ? -1.0f : slot.cb_height;
    r.border_width = slot.border_width;
    r.border_height = slot.border_height;
    r.shrink_to_fit = slot.shrink_to_fit;
    return r;
  };
  // Baselines and offsets come from positions in the document, so the same
  // layout elsewhere may round them a hair apart.
  auto same = [](float a, float b) { return std::fabs(a - b) <= 1e-3f || (std::isnan(a) && std::isnan(b)); };
  auto answers_alike = [&](const Element::LayoutSlot& was, const Element::LayoutSlot& now) {
    return same(was.x, now.x) && same(was.y, now.y) && same(was.width, now.width) && same(was.height, now.height) &&
           same(was.natural_height, now.natural_height) && same(was.first_baseline, now.first_baseline) &&
           same(was.last_baseline, now.last_baseline);
  };
  frames_.clear();
  fixed_.clear();
  active_.clear();
  in_place_ = true;
  escaped_in_place_ = false;
  bool alike = true;
  // The measuring request of the parent's last pass first, the one the
  // subtree shows last, at the place it was laid out for.
  if (other.known && other.pass == current.pass) {
    in_place_requester_ = other.pass;
    layout_box(e, 0, 0, request_of(other));
    alike = answers_alike(other, cache.current);
  }
  // No box is active here, so layout_box takes this number as its requester. The new slots thus
  // carry the parent's old pass, and a later in-place layout can pair them again.
  in_place_requester_ = current.pass;
  // A slot's x is the box's offset from the position asked for, so the subtraction recovers that
  // position: a box at 110 with a slot x of 10 was asked for at 100.
  layout_box(e, before.x - current.x, before.y - current.y, request_of(current));
  alike = alike && answers_alike(current, cache.current);
  in_place_ = false;
  in_place_requester_ = 0;
  const LayoutBox& after = e.GetBox();
  // Margins are not part of a slot, yet the parent advances by them, so they are compared
  // separately.
  for (int s = 0; s < 4; ++s) alike = alike && after.margin[s] == before.margin[s];
  alike = alike && !escaped_in_place_;
  // Intrinsic widths the parent read before must read the same.
  auto kept = [&](float& previous, float now) {
    bool ok = previous < 0 || previous == now;
    previous = -1;
    return ok;
  };
  // `kept` stands to the left of && so that it runs, and resets its value, even when `alike` is
  // already false. The outer test avoids working out a width that has no earlier value to compare
  // with.
  if (cache.previous_min_content >= 0) alike = kept(cache.previous_min_content, min_content_width(e)) && alike;
  if (cache.previous_max_content >= 0) alike = kept(cache.previous_max_content, max_content_width(e)) && alike;
  if (cache.previous_max_content_size >= 0) {
    alike = kept(cache.previous_max_content_size, max_content_size(e)) && alike;
  }
  return alike;
}

// Lays out as little as it can: the topmost marked boxes are tried in place, and each one whose
// answers change passes the work to its parent, up to the whole document if need be. With no marks
// and a known earlier layout it does nothing.
void LayoutEngine::update_document(ElementDocument& document, bool full) {
  if (full || document.layout_dirty() || !document.layout_cache().current.known) {
    layout_document(document);
    return;
  }
  if (!document.child_layout_dirty()) return;
  // The marked boxes nearest the top; what lies below them is laid out
  // with them.
  // The boxes passed on the way keep their mark until the marked ones are
  // laid out: a layout of one of their ancestors in the meantime (a marked
  // box that cannot be laid out in place) must not reuse them with the
  // change below them unseen.
  std::vector<Element*> marked, passed;
  std::vector<Element*> stack{&document};
  while (!stack.empty()) {
    Element* x = stack.back();
    stack.pop_back();
    if (x->layout_dirty()) {
      marked.push_back(x);
      continue;
    }
    std::vector<Element*>& below = x->layout_marked_children();
    if (x->child_layout_dirty()) {
      passed.push_back(x);
      stack.insert(stack.end(), below.begin(), below.end());
    }
    Element::take_marked(below, true);
  }
  // A destructor does the clearing so that it also happens on the early return after
  // layout_document.
  struct ClearPassed {
    std::vector<Element*>& passed;
    ~ClearPassed() {
      for (Element* x : passed) x->clear_child_layout_dirty();
    }
  } clear_passed{passed};
  for (Element* m : marked) {
    if (!m->layout_dirty() && !m->child_layout_dirty()) continue;  // laid out with an earlier one
    Element* e = m;
    while (true) {
      // Text and inline boxes are laid out by their container. The boxes
      // passed on the way are laid out anew with it: an inline box placed
      // as a flex item keeps a layout of its own, which would otherwise be
      // reused with the old text.
      while (e != nullptr && e != &document &&
             (e->IsTextNode() || (e->GetComputedValues().display == Display::inline_ && !is_replaced(*e)))) {
        // The mark keeps layout_box from answering out of the cache for this box when its
        // container is laid out.
        if (!e->layout_dirty()) e->set_layout_dirty();
        e = e->GetParentNode();
      }
      // The climb has reached the top. A layout of the whole document covers the remaining marked
      // boxes too, hence the return.
      if (e == nullptr || e == &document) {
        document.set_layout_dirty();
        layout_document(document);
        return;
      }
      if (!e->layout_dirty()) e->set_layout_dirty();
      // It is laid out from where it is now.
      std::vector<Element*> path;
      for (Element* a = e->GetParentNode(); a != nullptr; a = a->GetParentNode()) path.push_back(a);
      // relayout_in_place reads the box's stored position, which would miss moves still waiting in
      // its ancestors. Outermost first, so that each move travels the whole way down.
      for (size_t i = path.size(); i-- > 0;) settle_children(*path[i]);
      if (relayout_in_place(*e)) {
        // Moves made in it wait only in it.
        settle_all(*e);
        break;
      }
      e = e->GetParentNode();
    }
  }
}

bool LayoutEngine::content_width_of(Element& e, bool max_content, float& out) {
  out = max_content ? max_content_width(e) : min_content_width(e);
  return true;
}

// (x, y) is where the margin box starts; the border box is placed inside it by the margins.
// Besides the box, the answer is left in natural_height_, first_baseline_ and last_baseline_,
// which the next call overwrites, so callers read them at once. For display none those members
// keep their old values.
void LayoutEngine::layout_box(Element& e, float x, float y, const SizeRequest& request) {
  const ComputedValues& cv = e.GetComputedValues();
  LayoutBox& box = e.box_mut();
  if (cv.display == Display::none) {
    clear_subtree(e);
    return;
  }
  Element::LayoutCache& cache = e.layout_cache();
  // The containing block's height matters only to percentage heights and
  // vertical offsets; without them every height is the same request.
  bool uses_cb_height = cv.height.percent || cv.min_height.percent || cv.max_height.percent ||
                        (cv.position == Position::relative && (cv.inset[kTop].percent || cv.inset[kBottom].percent));
  // -2 cannot be confused with a real height or with -1 for an unknown one. Requests with heights
  // 300 and 500 then share one slot if the box does not use the height.
  float cb_height_key = uses_cb_height ? request.cb_height : -2.0f;
  auto matches = [&](const Element::LayoutSlot& slot) {
    return slot.valid && slot.cb_width == request.cb_width && slot.cb_height == cb_height_key &&
           slot.border_width == request.border_width && slot.border_height == request.border_height &&
           slot.shrink_to_fit == request.shrink_to_fit;
  };
  // The layout asking: a third request in one of its passes pushes an
  // answer it read out of the slots.
  uint32_t requester = active_.empty() ? in_place_requester_ : active_.back().pass;
  cache.last_pass = requester;
  bool reusable = !e.layout_dirty() && !e.child_layout_dirty();
  if (reusable && matches(cache.current)) {
    cache.current.pass = requester;
    // The box may have moved since (flex placement, scrolling): put it
    // where this request places it.
    translate(e, x + cache.current.x - box.x, y + cache.current.y - box.y);
    box.width = cache.current.width;
    box.height = cache.current.height;
    natural_height_ = cache.current.natural_height;
    first_baseline_ = cache.current.first_baseline;
    last_baseline_ = cache.current.last_baseline;
    return;
  }
  // Here the box takes the other answer's size while its children keep the layout of `current`.
  // That is why only measuring requests may use it; a final request has to match `current` or is
  // laid out anew.
  if (reusable && request.measuring && matches(cache.other)) {
    cache.other.pass = requester;
    // A measuring pass: only the size is wanted; the subtree stays as the
    // current layout left it until a layout at that request comes back.
    translate(e, x + cache.other.x - box.x, y + cache.other.y - box.y);
    box.width = cache.other.width;
    box.height = cache.other.height;
    natural_height_ = cache.other.natural_height;
    first_baseline_ = cache.other.first_baseline;
    last_baseline_ = cache.other.last_baseline;
    return;
  }
  // The frame count is taken before this box can push its own frame; defer_positioned relies on
  // that to tell a container from the boxes inside it.
  active_.push_back({frames_.size(), false, next_pass()});
  context_.count_box_laid_out();
  // The children are laid out from where they are now.
  settle_for_layout(e);
  Edges ed = edges(e, request.cb_width);
  bool border_box = cv.box_sizing == BoxSizing::border_box;
  float extra_w = ed.horizontal(), extra_h = ed.vertical();
  // With 30 of padding and border, a specified 100 gives 100 for border-box and 130 for
  // content-box. A border-box size of 20 is raised to 30, since the edges cannot shrink.
  auto to_border_w = [&](float specified) { return border_box ? std::max(specified, extra_w) : specified + extra_w; };
  auto to_border_h = [&](float specified) { return border_box ? std::max(specified, extra_h) : specified + extra_h; };
  float min_w = to_border_w(cv.min_width.resolve(request.cb_width, 0.0f));
  // No limit is passed on unchanged, without the edges added, so that comparisons with kNoLimit
  // still hold.
  float max_w = cv.max_width.value == kNoLimit && !cv.max_width.percent
                    ? kNoLimit
                    : to_border_w(cv.max_width.resolve(request.cb_width, kNoLimit));
  float cb_h = request.cb_height;
  float min_h = to_border_h(cv.min_height.resolve(cb_h, 0.0f));
  float max_h = cv.max_height.value == kNoLimit && !cv.max_height.percent
                    ? kNoLimit
                    : to_border_h(cv.max_height.resolve(cb_h, kNoLimit));

  // Width.
  float width;
  bool replaced = is_replaced(e);
  float natural_w = 0, natural_h = 0;
  if (replaced) {
    if (auto size = context_.image_size(e.GetAttribute("src"))) {
      natural_w = static_cast<float>(size->width);
      natural_h = static_cast<float>(size->height);
    }
  }
  // The first source that applies decides: a width set by the caller, the specified width, an
  // image's own size, shrink-to-fit, or else the space the containing block offers.
  if (request.border_width >= 0) {
    width = request.border_width;
  } else if (!cv.width.automatic && !(cv.width.percent && request.cb_width < 0)) {
    width = to_border_w(cv.width.resolve(request.cb_width, 0.0f));
  } else if (replaced) {
    float w = natural_w;
    if (!cv.height.automatic && natural_h > 0 && !(cv.height.percent && cb_h < 0)) {
      // Keeps the image's proportions: a 200 by 100 image with height 50 becomes 100 wide.
      w = natural_w * cv.height.resolve(cb_h, 0.0f) / natural_h;
    }
    width = w + extra_w;
  } else if (request.shrink_to_fit) {
    float avail = request.cb_width - ed.margin_h();
    float lo = min_content_width(e), hi = max_content_width(e);
    // The available width, held between the two intrinsic widths. With min-content 80 and
    // max-content 300, 200 available gives 200, 50 gives 80 and 500 gives 300.
    width = std::min(std::max(lo, avail), hi);
  } else {
    width = std::max(0.0f, request.cb_width - ed.margin_h());
  }
  width = clamp_size(width, min_w, max_w);
  // A width set by the caller is final; min-width and max-width do not change it.
  if (request.border_width >= 0) width = request.border_width;
  // Auto horizontal margins centre a sized block in flow.
  if (!request.shrink_to_fit && request.border_width < 0 && (ed.margin_auto[kLeft] || ed.margin_auto[kRight])) {
    float free = request.cb_width - width - ed.margin_h();
    // A 300 wide box in a 400 wide block with both margins auto gets 50 on each side. When nothing
    // is free, auto margins stay 0 and the box starts at the left edge.
    if (free > 0) {
      if (ed.margin_auto[kLeft] && ed.margin_auto[kRight]) {
        ed.margin[kLeft] += free / 2;
        ed.margin[kRight] += free / 2;
      } else if (ed.margin_auto[kLeft]) {
        ed.margin[kLeft] += free;
      } else {
        ed.margin[kRight] += free;
      }
    }
  }

  box = {};
  box.x = x + ed.margin[kLeft];
  box.y = y + ed.margin[kTop];
  box.width = width;
  for (int s = 0; s < 4; ++s) {
    box.margin[s] = ed.margin[s];
    box.border[s] = ed.border[s];
    box.padding[s] = ed.padding[s];
  }
  box.laid_out = true;

  // Height known before the content?
  float height = -1;
  if (request.border_height >= 0) {
    // Like the width, a height set by the caller is final and skips the limits.
    height = request.border_height;
  } else if (!cv.height.automatic && !(cv.height.percent && cb_h < 0)) {
    height = clamp_size(to_border_h(cv.height.resolve(cb_h, 0.0f)), min_h, max_h);
  } else if (replaced) {
    float h = natural_h;
    // Follows the width already chosen: a 200 by 100 image with a content width of 50 becomes 25
    // high. Without a natural width the natural height stands, which also avoids dividing by zero.
    if (natural_w > 0) h = natural_h * (width - extra_w) / natural_w;
    height = clamp_size(h + extra_h, min_h, max_h);
  }

  bool positioned = cv.position != Position::static_ || &e == e.GetOwnerDocument();
  if (positioned) frames_.push_back({&e, {}});

  float cx = box.content_x(), cy = box.content_y();
  float cw = std::max(0.0f, width - extra_w);
  // -1 goes down to the children as an unknown containing height, and their percentage heights
  // then act as auto.
  float ch = height >= 0 ? std::max(0.0f, height - extra_h) : -1.0f;
  float content_h = 0;
  float first_baseline = std::nanf(""), last_baseline = std::nanf("");
  if (!replaced) {
    // Content-box limits for content whose box height comes from it.
    float min_ch = 0, max_ch = kNoLimit;
    if (height < 0) {
      min_ch = std::max(0.0f, min_h - extra_h);
      max_ch = max_h == kNoLimit ? kNoLimit : std::max(min_ch, max_h - extra_h);
    }
    content_h = layout_content(e, cx, cy, cw, ch, min_ch, max_ch);
    // A scroll container keeps its lines' baselines to itself.
    if (!e.IsScrollContainer()) {
      // The content's baselines are positions in the document. Relative to the box's top they stay
      // right when the cached box is reused elsewhere.
      first_baseline = content_first_baseline_ - box.y;
      last_baseline = content_last_baseline_ - box.y;
    }
  }
  // The height before its limits: content of 500 under a max-height of 300 leaves natural at 500
  // and the box at 300. A height known beforehand is its own natural height.
  float natural = height;
  if (height < 0) {
    natural = content_h + extra_h;
    height = clamp_size(natural, min_h, max_h);
  }
  box.height = height;

  if (positioned) {
    // Runs only now because the deferred boxes read this box's final height. The frame is moved
    // out first: laying them out pushes new frames, which may reallocate `frames_`.
    Frame frame = std::move(frames_.back());
    frames_.pop_back();
    layout_positioned(frame);
  }
  // After the positioned boxes, so that the children among them count as overflow, and before the
  // relative move. That move only waits for the children, so measuring after it would compare a
  // moved box with unmoved children.
  finish_scroll(e);
  if (cv.position == Position::relative) {
    float dx = 0, dy = 0;
    relative_offset(e, request.cb_width, cb_h, dx, dy);
    translate(e, dx, dy);
  }
  bool escaped = active_.back().escaped;
  active_.pop_back();
  Element::LayoutSlot slot;
  // Reusing this layout would skip recording the boxes that escaped from it, so the slot may
  // neither answer a request nor serve an in-place layout.
  slot.valid = !escaped;
  slot.known = !escaped;
  slot.pass = requester;
  slot.cb_width = request.cb_width;
  slot.cb_height = cb_height_key;
  slot.border_width = request.border_width;
  slot.border_height = request.border_height;
  slot.shrink_to_fit = request.shrink_to_fit;
  slot.x = box.x - x;
  slot.y = box.y - y;
  slot.width = box.width;
  slot.height = box.height;
  slot.natural_height = natural;
  slot.first_baseline = first_baseline;
  slot.last_baseline = last_baseline;
  if (e.layout_dirty()) {
    cache.other = {};
  } else {
    // Two slots hold two answers. If one pass asks for A, B and then C, storing C pushes out A,
    // which that pass also read. Noting the pass makes relayout_in_place refuse, as A could no
    // longer be checked.
    if (cache.other.known && requester != 0 && cache.other.pass == requester) cache.lost_pass = requester;
    cache.other = cache.current;
  }
  cache.current = slot;
  cache.outer_hash = outer_hash(cv);
  e.clear_layout_dirty();
  e.clear_child_layout_dirty();
  natural_height_ = natural;
  first_baseline_ = first_baseline;
  last_baseline_ = last_baseline;
}

// Returns the content's height and leaves its baselines in content_first_baseline_ and
// content_last_baseline_. The height limits go to flex layout only; for block content layout_box
// applies them to the result.
float LayoutEngine::layout_content(Element& e, float x, float y, float width, float height, float min_height,
                                   float max_height) {
  Display d = e.GetComputedValues().display;
  if (d == Display::flex || d == Display::inline_flex) {
    return layout_flex(e, x, y, width, height, min_height, max_height);
  }
  return layout_block_children(e, x, y, width, height);
}

// Stacks children from the top, gathering neighbouring inline ones into runs that are laid out as
// lines. Vertical margins add up and do not collapse: a bottom margin of 10 followed by a top
// margin of 10 leaves a gap of 20.
float LayoutEngine::layout_block_children(Element& e, float x, float y, float width, float height) {
  float cursor = y;
  // The first and the last baseline of the lines and in-flow boxes met.
  float first = std::nanf(""), last = std::nanf("");
  // Lines report baselines as document positions, so they pass a top of 0; blocks report them
  // relative to their box and pass its top. A child without a baseline changes neither value.
  auto met = [&](float top, float first_in, float last_in) {
    if (std::isnan(first)) first = top + first_in;
    if (!std::isnan(last_in)) last = top + last_in;
  };
  std::vector<Element*> run;
  auto flush = [&]() {
    if (run.empty()) return;
    bool blank = std::all_of(run.begin(), run.end(), [](Element* r) { return is_whitespace_text(*r); });
    // Whitespace between blocks makes no line. Clearing it also removes fragments left by an
    // earlier layout, which finish_scroll would otherwise count.
    if (blank) {
      for (Element* r : run) clear_subtree(*r);
    } else {
      cursor += layout_inline_run(e, run, x, cursor, width, height);
      met(0, content_first_baseline_, content_last_baseline_);
    }
    run.clear();
  };
  for (auto& child_ptr : e.children_list()) {
    Element& child = *child_ptr;
    if (!child.IsTextNode() && child.GetComputedValues().display == Display::none) {
      clear_subtree(child);
      continue;
    }
    if (is_out_of_flow(child)) {
      // The run is not flushed, so text before and after this child still shares lines. The child
      // is anchored to this container, whose later moves it will follow.
      defer_positioned(child, &e, x, cursor);
      continue;
    }
    if (is_inline_level(child)) {
      run.push_back(&child);
      continue;
    }
    flush();
    SizeRequest req;
    req.cb_width = width;
    req.cb_height = height;
    layout_box(child, x, cursor, req);
    const LayoutBox& b = child.GetBox();
    met(cursor + b.margin[kTop], first_baseline_, last_baseline_);
    cursor += b.margin[kTop] + b.height + b.margin[kBottom];
  }
  flush();
  // Stored only at the end, because laying out the children overwrites these members.
  content_first_baseline_ = first;
  content_last_baseline_ = last;
  return cursor - y;
}

// Places the boxes recorded for one containing block, measured from the inside of its border. The
// container's size must be final by now.
void LayoutEngine::layout_positioned(const Frame& frame) {
  for (const Deferred& d : frame.boxes) {
    Element& e = *d.element;
    const ComputedValues& cv = e.GetComputedValues();
    float cb_x, cb_y, cb_w, cb_h;
    if (frame.container == nullptr) {
      cb_x = 0;
      cb_y = 0;
      cb_w = static_cast<float>(context_.GetWidth());
      cb_h = static_cast<float>(context_.GetHeight());
    } else {
      const LayoutBox& cb = frame.container->GetBox();
      cb_x = cb.x + cb.border[kLeft];
      cb_y = cb.y + cb.border[kTop];
      cb_w = cb.client_width();
      cb_h = cb.client_height();
    }
    Edges ed = edges(e, cb_w);
    const LengthPct* in = cv.inset;
    bool has_l = !in[kLeft].automatic, has_r = !in[kRight].automatic;
    bool has_t = !in[kTop].automatic, has_b = !in[kBottom].automatic;
    float l = in[kLeft].resolve(cb_w, 0), r = in[kRight].resolve(cb_w, 0);
    float t = in[kTop].resolve(cb_h, 0), b = in[kBottom].resolve(cb_h, 0);
    // Moves of the boxes between the containing block and this one are
    // handed down first: its box and its static position are read.
    float static_x = 0, static_y = 0;
    const Element* top = frame.container != nullptr ? frame.container : e.GetOwnerDocument();
    static_position(d, top, static_x, static_y);
    SizeRequest req;
    req.cb_width = cb_w;
    req.cb_height = cb_h;
    req.shrink_to_fit = true;
    // Two opposite insets fix an auto width: in a 500 wide block, left 20 and right 30 without
    // margins give 450. Otherwise the box shrinks to fit.
    if (cv.width.automatic && has_l && has_r) {
      req.border_width = std::max(0.0f, cb_w - l - r - ed.margin_h());
    }
    if (cv.height.automatic && has_t && has_b) {
      req.border_height = std::max(0.0f, cb_h - t - b - ed.margin_v());
    }
    // Laid out at the origin and moved afterwards, since right and bottom insets need the finished
    // size. In a 500 wide block starting at 0, right 20 and an outer width of 100 give x = 380.
    // Left and top win when both sides are set.
    layout_box(e, 0, 0, req);
    const LayoutBox& box = e.GetBox();
    float outer_w = box.width + box.margin[kLeft] + box.margin[kRight];
    float outer_h = box.height + box.margin[kTop] + box.margin[kBottom];
    float px = has_l ? cb_x + l : has_r ? cb_x + cb_w - r - outer_w : static_x;
    float py = has_t ? cb_y + t : has_b ? cb_y + cb_h - b - outer_h : static_y;
    translate(e, px, py);
  }
}

// Measures how far the children reach, brings the scroll offset back into range and then moves the
// children by it. Only direct children are measured, not what sticks out of them.
void LayoutEngine::finish_scroll(Element& e) {
  LayoutBox& box = e.box_mut();
  // The scrollable overflow: the padding box and every in-flow child's
  // margin box, relative to the padding box's top-left.
  float px = box.x + box.border[kLeft], py = box.y + box.border[kTop];
  float right = box.client_width(), bottom = box.client_height();
  float content_right = 0, content_bottom = 0;
  bool any = false;
  for (auto& c : e.children_list()) {
    const LayoutBox& b = c->GetBox();
    if (!b.laid_out) continue;
    any = true;
    if (c->IsTextNode()) {
      for (const TextFragment& f : static_cast<ElementText*>(c.get())->fragments()) {
        content_right = std::max(content_right, f.x + f.width - px);
        content_bottom = std::max(content_bottom, f.y + f.height - py);
      }
      continue;
    }
    content_right = std::max(content_right, b.x + b.width + b.margin[kRight] - px);
    content_bottom = std::max(content_bottom, b.y + b.height + b.margin[kBottom] - py);
  }
  if (any) {
    // The end padding is added after the content, so it can be scrolled into view: content
    // reaching 480 with 20 of padding gives 500. Without laid-out children the padding box alone
    // counts.
    right = std::max(right, content_right + box.padding[kRight]);
    bottom = std::max(bottom, content_bottom + box.padding[kBottom]);
  }
  box.scroll_width = right;
  box.scroll_height = bottom;
  if (!e.IsScrollContainer()) {
    // A box that is no longer a scroll container drops its old offset, so its content shows
    // unshifted.
    e.set_scroll_raw(0, 0);
    return;
  }
  float max_left = std::max(0.0f, box.scroll_width - box.client_width());
  float max_top = std::max(0.0f, box.scroll_height - box.client_height());
  // Keeps the old offset as far as the new content allows: content 300 high in a box of 100 limits
  // an offset of 250 to 200.
  float left = std::clamp(e.GetScrollLeft(), 0.0f, max_left);
  float top = std::clamp(e.GetScrollTop(), 0.0f, max_top);
  // std::clamp lets NaN through, and the translate below would spread it to the position of every
  // child.
  if (!std::isfinite(left)) left = 0;
  if (!std::isfinite(top)) top = 0;
  e.set_scroll_raw(left, top);
  // Must follow the measuring loop, which expects unscrolled positions.
  for (auto& c : e.children_list()) translate(*c, -left, -top);
}

}  // namespace qstl::rml::layout

// Inline formatting: text is collapsed by its white-space mode, cut into
// words, spaces and forced breaks, and placed greedily on line boxes with
// inline boxes, atomic inline-blocks and images; lines align by baseline.
#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>

#include "layout/layout.h"
#include "rml/context.h"

namespace qstl::rml::layout {
namespace {

enum class Kind : uint8_t { word, space, open, close, atomic, line_break };

// One unit of a run, in document order. Atomic pieces leave the builder with zero width and
// ascent; layout_inline_run fills these in once it has laid out the box.
struct Piece {
  Kind kind;
  Element* node;  // text node, inline element or atomic box
  std::string text;
  float width = 0;
  float ascent = 0, descent = 0;  // half-leading included
  // Read for spaces only, when measuring widths; line breaking looks at the node's white-space
  // mode instead.
  bool breakable_after = true;    // a space ends a break opportunity here
  bool split_words = false;       // break-word / break-all
};

// pre-line is in this set and in keeps_newlines too: its spaces collapse, but its newlines still
// break the line.
bool collapses_spaces(WhiteSpace w) { return w == WhiteSpace::normal || w == WhiteSpace::nowrap || w == WhiteSpace::pre_line; }
bool keeps_newlines(WhiteSpace w) { return w == WhiteSpace::pre || w == WhiteSpace::pre_wrap || w == WhiteSpace::pre_line; }
bool wraps(WhiteSpace w) { return w != WhiteSpace::nowrap && w != WhiteSpace::pre; }

// Steps over continuation bytes, so a two-byte character at 0 gives 2. The index must be inside
// the string; the result is then at most its size.
size_t utf8_next(const std::string& s, size_t i) {
  ++i;
  while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
  return i;
}

// The width of a word with letter spacing after each of its characters,
// as the painter places its glyphs.
float spaced_width(FontEngine& fonts, const FontKey& key, const std::string& word, float spacing) {
  // Counts the bytes that start a code point: a word of three bytes holding two characters gets
  // the spacing twice.
  size_t characters = 0;
  for (char c : word) characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
  return fonts.measure(key, word) + spacing * static_cast<float>(characters);
}

// Flattens a run of nodes into one list of pieces. The collapsing state lives in the builder, not
// in each text node, so a space ending one node swallows a space that starts the next, even across
// an inline element's edge.
class PieceBuilder {
 public:
  // A measuring builder leaves the text nodes' laid-out fragments alone: a
  // box whose cached layout is reused keeps drawing them.
  explicit PieceBuilder(LayoutEngine& engine, bool measuring = false) : engine_(engine), measuring_(measuring) {}

  void add_run(const std::vector<Element*>& run, float line_width) {
    line_width_ = line_width;
    for (Element* e : run) add(*e);
  }

  std::vector<Piece> pieces;

 private:
  void metrics_for(const ComputedValues& cv, Piece& p) {
    FontKey key = engine_.font_key(cv);
    FontMetrics m = engine_.fonts().metrics(key);
    float lh = cv.used_line_height();
    // Splits the line height's surplus evenly above and below the font. With ascent 12, descent 4
    // and line height 20, half is 2, giving 14 and 6. A line height of 12 makes half -2, giving 10
    // and 2.
    float half = (lh - (m.ascent + m.descent)) / 2;
    p.ascent = m.ascent + half;
    p.descent = lh - p.ascent;
  }

  void add_text(ElementText& t) {
    const ComputedValues& cv = t.GetComputedValues();
    WhiteSpace ws = cv.white_space;
    // Placement appends fragments, so the ones from an earlier layout must go first or the text
    // would be there twice.
    if (!measuring_) {
      t.fragments().clear();
      t.box_mut() = {};
      t.clear_layout_dirty();
    }
    FontKey key = engine_.font_key(cv);
    const std::string& s = t.GetText();
    std::string word;
    // Does nothing without a pending word, so it can be called at each separator and at the end of
    // the text.
    auto flush_word = [&]() {
      if (word.empty()) return;
      Piece p{Kind::word, &t, word};
      p.width = spaced_width(engine_.fonts(), key, word, cv.letter_spacing);
      p.split_words = cv.word_break != WordBreak::normal;
      metrics_for(cv, p);
      pieces.push_back(std::move(p));
      last_space_ = false;
      word.clear();
    };
    auto add_space = [&](const std::string& text) {
      Piece p{Kind::space, &t, text};
      p.width = engine_.fonts().measure(key, text);
      p.breakable_after = wraps(ws);
      metrics_for(cv, p);
      pieces.push_back(std::move(p));
      last_space_ = true;
    };
    for (size_t i = 0; i < s.size(); ++i) {
      char c = s[i];
      bool newline = c == '\n';
      // Dropped without ending the word, so a CR LF pair counts as one newline.
      if (c == '\r') continue;
      if (newline && keeps_newlines(ws)) {
        flush_word();
        // pre-line drops the spaces before a kept newline.
        if (ws == WhiteSpace::pre_line) {
          while (!pieces.empty() && pieces.back().kind == Kind::space) pieces.pop_back();
        }
        Piece p{Kind::line_break, &t, {}};
        metrics_for(cv, p);
        pieces.push_back(std::move(p));
        last_space_ = true;  // spaces after a break collapse away
        continue;
      }
      // A newline gets here only in modes that do not keep it, and then acts as a space: "a \n b"
      // in normal mode yields a, one space and b.
      if (c == ' ' || c == '\t' || c == '\n' || c == '\f') {
        flush_word();
        if (collapses_spaces(ws)) {
          if (!last_space_) add_space(" ");
        } else {
          // A preserved tab is four spaces wide wherever it stands; there are no tab stops.
          add_space(c == '\t' ? "    " : " ");
        }
        continue;
      }
      word += c;
    }
    flush_word();
  }

  void add(Element& e) {
    if (e.IsTextNode()) {
      add_text(static_cast<ElementText&>(e));
      return;
    }
    const ComputedValues& cv = e.GetComputedValues();
    if (cv.display == Display::none) {
      e.box_mut() = {};
      return;
    }
    // Leaves no piece and does not touch last_space_, so spaces on either side collapse as if the
    // element were not there.
    if (LayoutEngine::is_out_of_flow(e)) {
      engine_.defer_positioned(e, nullptr, 0, 0);
      return;
    }
    if (cv.display == Display::inline_ && !LayoutEngine::is_replaced(e)) {
      if (e.GetTagName() == "br") {
        Piece p{Kind::line_break, &e, {}};
        metrics_for(cv, p);
        pieces.push_back(std::move(p));
        last_space_ = true;
        return;
      }
      // Its content is laid out here with the line: the box holds no mark
      // of its own, so that a later change inside it is seen again on the
      // way up.
      if (!measuring_) {
        e.clear_layout_dirty();
        e.clear_child_layout_dirty();
        Element::take_marked(e.layout_marked_children(), true);
      }
      Edges ed = engine_.edges(e, line_width_);
      Piece open{Kind::open, &e, {}};
      // The marker takes up the element's left edges on the line: margin 2, border 1 and padding 5
      // make it 8 wide. The close marker does the same on the right.
      open.width = ed.margin[kLeft] + ed.border[kLeft] + ed.padding[kLeft];
      open.breakable_after = false;
      metrics_for(cv, open);
      pieces.push_back(std::move(open));
      for (auto& c : e.children_list()) add(*c);
      Piece close{Kind::close, &e, {}};
      close.width = ed.margin[kRight] + ed.border[kRight] + ed.padding[kRight];
      close.breakable_after = false;
      metrics_for(cv, close);
      pieces.push_back(std::move(close));
      return;
    }
    // Atomic inline: inline-block, inline-flex and images.
    Piece p{Kind::atomic, &e, {}};
    // Pushed without a size: layout_inline_run lays the box out, while inline_run_widths asks for
    // its content widths.
    pieces.push_back(std::move(p));
    last_space_ = false;
  }

  LayoutEngine& engine_;
  bool measuring_;
  float line_width_ = 0;
  bool last_space_ = true;  // leading spaces of a run collapse away
};

// A piece, or part of one, on a line. The piece is an index into the builder's list, x counts from
// the line's start before text-align, and an empty text means the whole piece.
struct Placed {
  size_t piece;
  float x;
  float width;
  std::string text;  // for a piece split across lines
};

struct Line {
  std::vector<Placed> items;
  // Decides whether the line may wrap and whether a collapsible space is kept; inline markers
  // alone do not set it.
  bool has_content = false;  // a word or an atomic box
  float width = 0;
  float ascent = 0, descent = 0;
};

}  // namespace

// The maximum is the longest line when only forced breaks apply, the minimum the widest stretch
// between break opportunities. Words of 20 and 30 with a space of 5 between them give 55 and 30.
void LayoutEngine::inline_run_widths(const std::vector<Element*>& run, float& min_width, float& max_width) {
  PieceBuilder builder(*this, true);
  builder.add_run(run, 0);
  min_width = 0;
  max_width = 0;
  float line = 0, segment = 0;
  for (const Piece& p : builder.pieces) {
    float w = p.width;
    if (p.kind == Kind::atomic) {
      float lo = min_content_width(*p.node), hi = max_content_width(*p.node);
      Edges ed = edges(*p.node, 0);
      line += hi + ed.margin_h();
      // A box stays joined to the text just before it, so a word of 20 and a box of at least 30
      // need 50. After the box a new stretch begins.
      segment += lo + ed.margin_h();
      min_width = std::max(min_width, segment);
      segment = 0;
      continue;
    }
    if (p.kind == Kind::line_break) {
      max_width = std::max(max_width, line);
      line = 0;
      segment = 0;
      continue;
    }
    line += w;
    // A space that cannot break falls through and joins the stretch, so nowrap text has its full
    // width as its minimum.
    if (p.kind == Kind::space && p.breakable_after) {
      segment = 0;
      continue;
    }
    segment += w;
    min_width = std::max(min_width, segment);
  }
  max_width = std::max(max_width, line);
  // Negative margins can make the whole line shorter than one stretch: a box of -10 followed by a
  // word of 30 gives a line of 20, and the minimum drops to 20 with it.
  min_width = std::min(min_width, max_width);
}

// Builds the pieces, sizes atomic boxes, breaks lines, then places them from y downwards and
// returns the height used. There is at least one line, so an empty run still takes the container's
// line height and has a baseline.
float LayoutEngine::layout_inline_run(Element& container, const std::vector<Element*>& run, float x, float y,
                                      float width, float height) {
  PieceBuilder builder(*this);
  builder.add_run(run, width);
  std::vector<Piece>& pieces = builder.pieces;
  // Size the atomic boxes first. An inline-block sits on the line by its
  // last line's baseline, an inline-flex by its first; one without a line
  // box (and an image) by its bottom margin edge.
  for (Piece& p : pieces) {
    if (p.kind != Kind::atomic) continue;
    SizeRequest req;
    req.cb_width = width;
    req.cb_height = height;
    req.shrink_to_fit = true;
    layout_box(*p.node, 0, 0, req);
    const LayoutBox& b = p.node->GetBox();
    float outer_h = b.height + b.margin[kTop] + b.margin[kBottom];
    // These members describe the box just laid out, so they must be read before the next
    // layout_box call replaces them.
    float baseline = p.node->GetComputedValues().display == Display::inline_flex ? first_baseline_ : last_baseline_;
    p.width = b.width + b.margin[kLeft] + b.margin[kRight];
    // A box 40 high with margins of 5 and its baseline at 30 gets ascent 35 and descent 15. With
    // no baseline it gets 50 and 0.
    p.ascent = std::isnan(baseline) || is_replaced(*p.node) ? outer_h : b.margin[kTop] + baseline;
    p.descent = outer_h - p.ascent;
  }
  const ComputedValues& ccv = container.GetComputedValues();
  // The container's own font sets the least ascent and descent of each line, so lines of smaller
  // text do not get lower than its line height.
  FontMetrics strut_m = fonts().metrics(font_key(ccv));
  float strut_lh = ccv.used_line_height();
  float strut_a = strut_m.ascent + (strut_lh - (strut_m.ascent + strut_m.descent)) / 2;
  float strut_d = strut_lh - strut_a;

  std::vector<Line> lines(1);
  auto line_has_content = [](const Line& l) { return l.has_content; };
  // Preserved spaces stay. Trimming stops at the first item that is not a space, inline markers
  // included.
  auto trim_trailing = [&](Line& l) {
    while (!l.items.empty() && pieces[l.items.back().piece].kind == Kind::space &&
           collapses_spaces(pieces[l.items.back().piece].node->GetComputedValues().white_space)) {
      l.width -= l.items.back().width;
      l.items.pop_back();
    }
  };
  // Growing the vector can move the lines, so a Line reference taken earlier must not be used
  // after this; fetch lines.back() again.
  auto new_line = [&]() {
    trim_trailing(lines.back());
    lines.emplace_back();
  };
  auto place = [&](size_t index, float w, std::string text = {}) {
    Line& l = lines.back();
    Kind k = pieces[index].kind;
    l.has_content = l.has_content || k == Kind::word || k == Kind::atomic;
    l.items.push_back({index, l.width, w, std::move(text)});
    l.width += w;
  };
  // Width of the pieces up to the next break opportunity (open/close
  // markers stick to their word).
  auto unbreakable_width = [&](size_t i) {
    // From a word of 30, a close marker of 4 and a word of 10 directly after it add up to 44. An
    // atomic box counts only when it is the starting piece.
    float w = 0;
    for (size_t k = i; k < pieces.size(); ++k) {
      const Piece& p = pieces[k];
      if (p.kind == Kind::space || p.kind == Kind::line_break) break;
      if (p.kind == Kind::atomic) {
        if (k == i) w += p.width;
        break;
      }
      w += p.width;
    }
    return w;
  };
  for (size_t i = 0; i < pieces.size(); ++i) {
    Piece& p = pieces[i];
    Line& l = lines.back();
    switch (p.kind) {
      case Kind::line_break:
        // Placed before the line ends, so that an otherwise empty line still takes the break's
        // font metrics.
        place(i, 0);
        new_line();
        break;
      case Kind::space: {
        // Collapsible spaces vanish at a line start.
        bool collapsible = collapses_spaces(p.node->GetComputedValues().white_space);
        if (collapsible && !line_has_content(l)) break;
        place(i, p.width);
        break;
      }
      case Kind::open:
      case Kind::close:
        place(i, p.width);
        break;
      case Kind::atomic:
      case Kind::word: {
        bool can_wrap = p.kind == Kind::atomic || wraps(p.node->GetComputedValues().white_space);
        float need = unbreakable_width(i);
        // With width 100, 80 used and 25 needed, the piece moves down. On a line without content
        // it stays and overflows, since a new line would give it no more room. The 0.01 absorbs
        // rounding.
        if (can_wrap && line_has_content(l) && l.width + need > width + 0.01f) {
          new_line();
        }
        if (p.kind == Kind::word && p.split_words && p.width > width - lines.back().width + 0.01f) {
          // Break inside the word at code point boundaries.
          FontKey key = font_key(p.node->GetComputedValues());
          const float spacing = p.node->GetComputedValues().letter_spacing;
          size_t start = 0;
          const std::string& s = p.text;
          // Each pass places at least one character or moves to an empty line where the next pass
          // will, so the loop ends. With characters 20 wide and a width of 50, "abcde" becomes
          // "ab", "cd" and "e".
          while (start < s.size()) {
            float room = width - lines.back().width;
            size_t end = start, fit = start;
            while (end < s.size()) {
              size_t next = utf8_next(s, end);
              if (spaced_width(fonts(), key, s.substr(start, next - start), spacing) > room + 0.01f) break;
              fit = next;
              end = next;
            }
            if (fit == start) {
              if (line_has_content(lines.back())) {
                new_line();
                continue;
              }
              fit = utf8_next(s, start);  // at least one character per line
            }
            std::string part = s.substr(start, fit - start);
            float w = spaced_width(fonts(), key, part, spacing);
            place(i, w, part);
            start = fit;
            // No new line after the last part, so what follows continues right behind it.
            if (start < s.size()) new_line();
          }
          break;
        }
        place(i, p.width);
        break;
      }
    }
  }
  trim_trailing(lines.back());
  // A final forced break adds no empty line: "a\n" in pre mode is one line high, "a\n\n" two.
  if (lines.size() > 1 && lines.back().items.empty()) lines.pop_back();

  // Vertical placement.
  float cursor = y;
  struct InlineExtent {
    float left = 1e30f, right = -1e30f, top = 1e30f, bottom = -1e30f;
  };
  std::vector<std::pair<Element*, InlineExtent>> inline_boxes;
  std::unordered_map<Element*, size_t> inline_index;
  // Reset only now, because laying out the atomic boxes above can run this method for their
  // content and set the same members.
  content_first_baseline_ = std::nanf("");
  content_last_baseline_ = std::nanf("");
  // The returned reference holds only until another element is added, which may move the vector's
  // storage.
  auto extent_of = [&](Element* e) -> InlineExtent& {
    auto [it, added] = inline_index.emplace(e, inline_boxes.size());
    if (added) inline_boxes.push_back({e, {}});
    return inline_boxes[it->second].second;
  };
  for (Line& l : lines) {
    float ascent = strut_a, descent = strut_d;
    for (const Placed& it : l.items) {
      const Piece& p = pieces[it.piece];
      ascent = std::max(ascent, p.ascent);
      descent = std::max(descent, p.descent);
    }
    float line_h = ascent + descent;
    float offset = 0;
    float free = width - l.width;
    // A line that is too long is not shifted and overflows to the right, whatever the alignment.
    if (free > 0) {
      if (ccv.text_align == TextAlign::center) offset = free / 2;
      else if (ccv.text_align == TextAlign::right) offset = free;
    }
    float baseline = cursor + ascent;
    TextFragment* open_fragment = nullptr;
    Element* fragment_node = nullptr;
    for (const Placed& it : l.items) {
      const Piece& p = pieces[it.piece];
      float px = x + offset + it.x;
      switch (p.kind) {
        case Kind::word:
        case Kind::space: {
          auto* t = static_cast<ElementText*>(p.node);
          const std::string& text = it.text.empty() ? p.text : it.text;
          // Neighbouring pieces of one text node share a fragment on each line. Markers and atomic
          // boxes end it, so text after them starts a new one.
          if (fragment_node == p.node && open_fragment != nullptr) {
            open_fragment->text += text;
            open_fragment->width = px + it.width - open_fragment->x;
          } else {
            TextFragment f;
            f.x = px;
            f.y = cursor;
            f.width = it.width;
            f.height = line_h;
            f.baseline = ascent;
            f.text = text;
            t->fragments().push_back(std::move(f));
            open_fragment = &t->fragments().back();
            fragment_node = p.node;
          }
          break;
        }
        case Kind::atomic: {
          // The box was laid out at the origin, moved by its relative offset.
          const LayoutBox& b = p.node->GetBox();
          float dx = 0, dy = 0;
          relative_offset(*p.node, width, height, dx, dy);
          // The bracketed part is where the margin box was laid out, without the relative offset.
          // Subtracting it puts the margin box's top at baseline - p.ascent and leaves the offset
          // in effect.
          translate(*p.node, px - (b.x - b.margin[kLeft] - dx), baseline - p.ascent - (b.y - b.margin[kTop] - dy));
          open_fragment = nullptr;
          fragment_node = nullptr;
          break;
        }
        case Kind::open:
        case Kind::close: {
          InlineExtent& ex = extent_of(p.node);
          const Edges ed = edges(*p.node, width);
          // The extent is the border box, so the margin inside the marker's width is taken off
          // again.
          if (p.kind == Kind::open) ex.left = std::min(ex.left, px + ed.margin[kLeft]);
          else ex.right = std::max(ex.right, px + it.width - ed.margin[kRight]);
          ex.top = std::min(ex.top, cursor);
          ex.bottom = std::max(ex.bottom, cursor + line_h);
          open_fragment = nullptr;
          fragment_node = nullptr;
          break;
        }
        case Kind::line_break:
          break;
      }
    }
    // Inline boxes spanning this line without their own marker on it.
    for (const Placed& it : l.items) {
      Kind k = pieces[it.piece].kind;
      if (k != Kind::word && k != Kind::atomic) continue;
      // An element opened on the first line and closed on the third has no marker on the second;
      // its words and boxes there widen it. The walk ends at the container or the first ancestor
      // that is not inline.
      for (Element* a = pieces[it.piece].node->GetParentNode(); a != nullptr && a != &container;
           a = a->GetParentNode()) {
        if (a->GetComputedValues().display != Display::inline_) break;
        InlineExtent& ex = extent_of(a);
        ex.left = std::min(ex.left, x + offset + it.x);
        ex.right = std::max(ex.right, x + offset + it.x + it.width);
        ex.top = std::min(ex.top, cursor);
        ex.bottom = std::max(ex.bottom, cursor + line_h);
      }
    }
    if (std::isnan(content_first_baseline_)) content_first_baseline_ = baseline;
    content_last_baseline_ = baseline;
    cursor += line_h;
  }
  for (auto& [e, ex] : inline_boxes) {
    LayoutBox& b = e->box_mut();
    Edges ed = edges(*e, width);
    // An element spread over several lines gets one rectangle around all of them.
    b = {};
    b.x = ex.left;
    b.y = ex.top;
    b.width = std::max(0.0f, ex.right - ex.left);
    b.height = std::max(0.0f, ex.bottom - ex.top);
    for (int s = 0; s < 4; ++s) {
      b.margin[s] = ed.margin[s];
      b.border[s] = ed.border[s];
      b.padding[s] = ed.padding[s];
    }
    b.laid_out = true;
  }
  // Text nodes: the union of their fragments.
  for (const Piece& p : pieces) {
    if (p.kind != Kind::word && p.kind != Kind::space) continue;
    auto* t = static_cast<ElementText*>(p.node);
    LayoutBox& b = t->box_mut();
    // A node whose spaces were all dropped has no fragments and keeps the empty box that add_text
    // gave it.
    if (t->fragments().empty()) continue;
    float l = 1e30f, tp = 1e30f, r = -1e30f, bt = -1e30f;
    for (const TextFragment& f : t->fragments()) {
      l = std::min(l, f.x);
      tp = std::min(tp, f.y);
      r = std::max(r, f.x + f.width);
      bt = std::max(bt, f.y + f.height);
    }
    b = {};
    b.x = l;
    b.y = tp;
    b.width = r - l;
    b.height = bt - tp;
    b.laid_out = true;
  }
  return cursor - y;
}

}  // namespace qstl::rml::layout

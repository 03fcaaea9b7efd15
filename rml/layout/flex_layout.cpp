// Flex layout: rows and columns, wrapping, gaps, flexible lengths with
// min/max freezing, justify-content, align-items/self/content, auto margins
// and the reverse directions.
#include <algorithm>
#include <cmath>

#include "layout/layout.h"

namespace qstl::rml::layout {
namespace {

struct Item {
  Element* e;
  bool text = false;
  Edges ed;
  float base = 0, hypo = 0, target = 0;
  float min_main = 0, max_main = kNoLimit;
  float grow = 0, shrink = 1;
  bool frozen = false;
  int clamped = 0;  // this round: 1 raised to its minimum, -1 cut to its maximum
  float cross = 0;  // border-box cross size
  AlignItems align = AlignItems::stretch;
  bool cross_auto = true;
  float main_pos = 0, cross_pos = 0;
  // From the border box's top as last laid out; NaN: none.
  float first_baseline = 0, last_baseline = 0;
};

struct FlexLine {
  size_t begin, end;
  float cross = 0;
  float pos = 0;
};

bool is_blank(const Element& e) {
  for (char c : static_cast<const ElementText&>(e).GetText()) {
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r' && c != '\f') return false;
  }
  return true;
}

// Where `n` packed boxes start and the extra space between them, for
// justify-content (or align-content) with `free` space left. Overflow
// honours flex-end and center; the spacing values then fall back to
// center, or to flex-start for space-between.
void distribute(JustifyContent how, float free, size_t n, float& start, float& between) {
  float count = static_cast<float>(n);
  switch (how) {
    case JustifyContent::flex_end: start = free; break;
    case JustifyContent::center: start = free / 2; break;
    case JustifyContent::space_between:
      if (free > 0 && n > 1) between += free / (count - 1);
      break;
    case JustifyContent::space_around:
      if (free > 0) {
        start = free / (2 * count);
        between += free / count;
      } else {
        start = free / 2;
      }
      break;
    case JustifyContent::space_evenly:
      if (free > 0) {
        start = free / (count + 1);
        between += free / (count + 1);
      } else {
        start = free / 2;
      }
      break;
    case JustifyContent::flex_start: break;
  }
}

// align-content shares justify-content's values, and adds stretch.
static_assert(static_cast<int>(AlignContent::space_evenly) == static_cast<int>(JustifyContent::space_evenly) &&
              static_cast<int>(AlignContent::center) == static_cast<int>(JustifyContent::center));

}  // namespace

float LayoutEngine::layout_flex(Element& container, float x, float y, float width, float height, float min_height,
                               float max_height) {
  const ComputedValues& ccv = container.GetComputedValues();
  bool row = ccv.flex_direction == FlexDirection::row || ccv.flex_direction == FlexDirection::row_reverse;
  bool reverse = ccv.flex_direction == FlexDirection::row_reverse || ccv.flex_direction == FlexDirection::column_reverse;
  bool wrap = ccv.flex_wrap != FlexWrap::nowrap;
  bool wrap_reverse = ccv.flex_wrap == FlexWrap::wrap_reverse;
  float main_size = row ? width : height;       // may be negative: indefinite
  float cross_size = row ? height : width;      // may be negative
  // Limits of an indefinite height: a column's main size, a row's cross size.
  float min_main_size = row ? 0.0f : min_height, max_main_size = row ? kNoLimit : max_height;
  float min_cross_size = row ? min_height : 0.0f, max_cross_size = row ? max_height : kNoLimit;
  float gap_main = (row ? ccv.column_gap : ccv.row_gap).resolve(std::max(main_size, 0.0f), 0.0f);
  float gap_cross = (row ? ccv.row_gap : ccv.column_gap).resolve(std::max(cross_size, 0.0f), 0.0f);

  std::vector<Item> items;
  for (auto& c : container.children_list()) {
    Element& child = *c;
    if (child.IsTextNode()) {
      if (is_blank(child)) {
        static_cast<ElementText&>(child).fragments().clear();
        child.box_mut() = {};
        continue;
      }
      Item it;
      it.e = &child;
      it.text = true;
      it.align = AlignItems::flex_start;
      items.push_back(it);
      continue;
    }
    const ComputedValues& cv = child.GetComputedValues();
    if (cv.display == Display::none) {
      layout_box(child, 0, 0, {});
      continue;
    }
    if (is_out_of_flow(child)) {
      defer_positioned(child, &container, x, y);
      continue;
    }
    Item it;
    it.e = &child;
    it.ed = edges(child, width);
    it.grow = cv.flex_grow;
    it.shrink = cv.flex_shrink;
    it.align = cv.align_self == AlignSelf::auto_ ? ccv.align_items : static_cast<AlignItems>(static_cast<int>(cv.align_self) - 1);
    it.cross_auto = row ? cv.height.automatic : cv.width.automatic;
    items.push_back(it);
  }

  auto border_main = [&](Item& it, const LengthPct& l, float ref) {
    const ComputedValues& cv = it.e->GetComputedValues();
    float extra = row ? it.ed.horizontal() : it.ed.vertical();
    float v = l.resolve(ref, 0.0f);
    return cv.box_sizing == BoxSizing::border_box ? std::max(v, extra) : v + extra;
  };
  auto border_cross = [&](Item& it, const LengthPct& l, float ref) {
    const ComputedValues& cv = it.e->GetComputedValues();
    float extra = row ? it.ed.vertical() : it.ed.horizontal();
    float v = l.resolve(ref, 0.0f);
    return cv.box_sizing == BoxSizing::border_box ? std::max(v, extra) : v + extra;
  };
  // The border-box limits of an item's cross size; percentages of an
  // indefinite size do not apply.
  auto cross_limits = [&](Item& it, float& lo, float& hi) {
    const ComputedValues& cv = it.e->GetComputedValues();
    const LengthPct& min_c = row ? cv.min_height : cv.min_width;
    const LengthPct& max_c = row ? cv.max_height : cv.max_width;
    float ref = row ? height : width;
    lo = border_cross(it, min_c, ref);
    hi = (max_c.value == kNoLimit && !max_c.percent) || (max_c.percent && ref < 0)
             ? kNoLimit
             : border_cross(it, max_c, ref);
  };
  auto margins_main = [&](const Item& it) { return row ? it.ed.margin_h() : it.ed.margin_v(); };
  auto margins_cross = [&](const Item& it) { return row ? it.ed.margin_v() : it.ed.margin_h(); };

  // Cross size of a column item before its main size is known.
  auto column_item_width = [&](Item& it) {
    if (it.text) {
      float lo = 0, hi = 0;
      inline_run_widths({it.e}, lo, hi);
      return std::min(hi, std::max(lo, width));
    }
    const ComputedValues& cv = it.e->GetComputedValues();
    if (!cv.width.automatic && !(cv.width.percent && width < 0)) return -1.0f;  // layout_box resolves it
    float avail = width - it.ed.margin_h();
    // A single line fills the width, so a stretched item is laid out at it
    // straight away; on several lines it takes its fitting width until the
    // line's width is known.
    if (!wrap && it.align == AlignItems::stretch && !it.ed.margin_auto[kLeft] && !it.ed.margin_auto[kRight]) {
      return std::max(0.0f, avail);
    }
    float lo = 0, hi = kNoLimit;
    cross_limits(it, lo, hi);
    float fit = std::min(std::max(min_content_width(*it.e), avail), max_content_width(*it.e));
    return std::max(lo, std::min(fit, hi));
  };

  auto layout_item = [&](Item& it, float main, float cross, bool measuring = false) {
    // Lays the item out at the origin with the given border-box sizes
    // (negative: from its content); a measuring layout only wants a size.
    if (it.text) {
      float w = row ? main : cross;
      if (w < 0) w = width;
      layout_inline_run(container, {it.e}, 0, 0, w, height);
      it.first_baseline = content_first_baseline_;
      it.last_baseline = content_last_baseline_;
      return;
    }
    SizeRequest req;
    req.cb_width = width;
    req.cb_height = height;
    if (row) {
      req.border_width = main;
      req.border_height = cross;
    } else {
      req.border_height = main;
      req.border_width = cross;
      req.shrink_to_fit = cross < 0;
    }
    req.measuring = measuring;
    layout_box(*it.e, 0, 0, req);
    it.first_baseline = first_baseline_;
    it.last_baseline = last_baseline_;
  };

  auto text_size = [&](Item& it, bool main_axis) {
    const LayoutBox& b = it.e->GetBox();
    return (row == main_axis) ? b.width : b.height;
  };

  // Flex base and hypothetical main sizes.
  for (Item& it : items) {
    if (it.text) {
      if (row) {
        float lo = 0, hi = 0;
        inline_run_widths({it.e}, lo, hi);
        it.base = hi;
        it.min_main = 0;
      } else {
        layout_item(it, -1, column_item_width(it));
        it.base = text_size(it, true);
      }
      it.hypo = it.base;
      continue;
    }
    const ComputedValues& cv = it.e->GetComputedValues();
    const LengthPct& size_prop = row ? cv.width : cv.height;
    if (!cv.flex_basis.automatic && !(cv.flex_basis.percent && main_size < 0)) {
      it.base = border_main(it, cv.flex_basis, main_size);
    } else if (!size_prop.automatic && !(size_prop.percent && main_size < 0)) {
      it.base = border_main(it, size_prop, main_size);
    } else if (row) {
      // A content-sized base ignores the item's own min and max.
      it.base = max_content_size(*it.e);
    } else {
      layout_item(it, -1, column_item_width(it), true);
      it.base = natural_height();
    }
    const LengthPct& min_prop = row ? cv.min_width : cv.min_height;
    const LengthPct& max_prop = row ? cv.max_width : cv.max_height;
    it.min_main = border_main(it, min_prop, main_size < 0 ? 0 : main_size);
    if (min_prop.percent && main_size < 0) it.min_main = row ? it.ed.horizontal() : it.ed.vertical();
    it.max_main = (max_prop.value == kNoLimit && !max_prop.percent) || (max_prop.percent && main_size < 0)
                      ? kNoLimit
                      : border_main(it, max_prop, main_size);
    it.hypo = std::clamp(it.base, it.min_main, std::max(it.min_main, it.max_main));
  }

  // Lines. A column without a height breaks them at its maximum height.
  std::vector<FlexLine> lines;
  {
    float break_size = main_size >= 0 ? main_size : max_main_size == kNoLimit ? -1.0f : max_main_size;
    size_t begin = 0;
    float used = 0;
    for (size_t i = 0; i < items.size(); ++i) {
      float outer = items[i].hypo + margins_main(items[i]);
      if (wrap && break_size >= 0 && i > begin && used + gap_main + outer > break_size + 0.01f) {
        lines.push_back({begin, i});
        begin = i;
        used = 0;
      }
      used += (i > begin ? gap_main : 0) + outer;
    }
    if (!items.empty()) lines.push_back({begin, items.size()});
  }

  // The content's main size; a column without a height takes it within
  // its minimum and maximum, and its items flex in that.
  float hypothetical_main = 0;
  for (FlexLine& line : lines) {
    size_t n = line.end - line.begin;
    float used = n > 1 ? gap_main * static_cast<float>(n - 1) : 0;
    for (size_t i = line.begin; i < line.end; ++i) used += items[i].hypo + margins_main(items[i]);
    hypothetical_main = std::max(hypothetical_main, used);
  }
  float flex_main_size = main_size;
  if (main_size < 0) {
    float clamped = std::clamp(hypothetical_main, min_main_size, std::max(min_main_size, max_main_size));
    if (clamped != hypothetical_main) flex_main_size = clamped;
  }

  // Flexible lengths.
  float content_main = 0;
  for (FlexLine& line : lines) {
    size_t n = line.end - line.begin;
    float gaps = n > 1 ? gap_main * static_cast<float>(n - 1) : 0;
    float used = gaps;
    for (size_t i = line.begin; i < line.end; ++i) used += items[i].hypo + margins_main(items[i]);
    for (size_t i = line.begin; i < line.end; ++i) items[i].target = items[i].hypo;
    if (flex_main_size >= 0) {
      bool growing = used < flex_main_size;
      for (size_t i = line.begin; i < line.end; ++i) {
        Item& it = items[i];
        it.frozen = (growing ? it.grow == 0 : it.shrink == 0) || (growing ? it.base > it.hypo : it.base < it.hypo);
        if (it.frozen) it.target = it.hypo;
      }
      // Shrinking weighs each item's content-box base size.
      auto inner_base = [&](const Item& it) {
        return std::max(0.0f, it.base - (row ? it.ed.horizontal() : it.ed.vertical()));
      };
      float initial_free = 0;
      for (size_t round = 0; round <= n; ++round) {
        float free = flex_main_size - gaps;
        float sum_factor = 0, sum_scaled = 0;
        bool any = false;
        for (size_t i = line.begin; i < line.end; ++i) {
          Item& it = items[i];
          free -= margins_main(it) + (it.frozen ? it.target : it.base);
          if (it.frozen) continue;
          any = true;
          sum_factor += growing ? it.grow : it.shrink;
          sum_scaled += it.shrink * inner_base(it);
        }
        if (!any) break;
        // Factors that add up to less than one hand out only that share of
        // the free space the line started with.
        if (round == 0) initial_free = free;
        if (sum_factor < 1.0f && std::fabs(initial_free * sum_factor) < std::fabs(free)) free = initial_free * sum_factor;
        float violation = 0;
        for (size_t i = line.begin; i < line.end; ++i) {
          Item& it = items[i];
          if (it.frozen) continue;
          float t = it.base;
          if (growing && sum_factor > 0) t += free * it.grow / sum_factor;
          else if (!growing && sum_scaled > 0) t += free * it.shrink * inner_base(it) / sum_scaled;
          float clamped = std::clamp(t, it.min_main, std::max(it.min_main, it.max_main));
          clamped = std::max(clamped, 0.0f);
          violation += clamped - t;
          it.clamped = clamped > t ? 1 : clamped < t ? -1 : 0;
          it.target = clamped;
        }
        // Freeze every item clamped the way the total went (all of them
        // when nothing was clamped on balance).
        for (size_t i = line.begin; i < line.end; ++i) {
          Item& it = items[i];
          if (it.frozen) continue;
          if (violation == 0 || (violation > 0 && it.clamped > 0) || (violation < 0 && it.clamped < 0)) it.frozen = true;
        }
        if (violation == 0) break;
      }
    }
    float total = gaps;
    for (size_t i = line.begin; i < line.end; ++i) total += items[i].target + margins_main(items[i]);
    content_main = std::max(content_main, total);
  }

  // Cross sizes from a layout at the final main size. A single line of a
  // row with a height is that high, so its stretched items are laid out at
  // their stretched height straight away.
  auto stretches = [&](const Item& it) {
    bool auto_start = row ? it.ed.margin_auto[kTop] : it.ed.margin_auto[kLeft];
    bool auto_end = row ? it.ed.margin_auto[kBottom] : it.ed.margin_auto[kRight];
    return !it.text && it.align == AlignItems::stretch && it.cross_auto && !auto_start && !auto_end;
  };
  for (Item& it : items) {
    float cross = row ? -1.0f : column_item_width(it);
    if (row && !wrap && cross_size >= 0 && stretches(it)) {
      float lo = 0, hi = kNoLimit;
      cross_limits(it, lo, hi);
      cross = std::clamp(std::max(0.0f, cross_size - margins_cross(it)), lo, std::max(lo, hi));
    }
    layout_item(it, it.target, cross);
    if (it.text) {
      it.cross = text_size(it, false);
      if (row) it.target = std::max(it.target, 0.0f);
    } else {
      it.cross = row ? it.e->GetBox().height : it.e->GetBox().width;
    }
  }
  float content_cross = 0;
  for (size_t l = 0; l < lines.size(); ++l) {
    FlexLine& line = lines[l];
    for (size_t i = line.begin; i < line.end; ++i) line.cross = std::max(line.cross, items[i].cross + margins_cross(items[i]));
  }
  for (size_t l = 0; l < lines.size(); ++l) content_cross += lines[l].cross + (l > 0 ? gap_cross : 0);
  // Without a cross size the container takes its lines' within its
  // minimum and maximum; a single line fills it.
  float cross_avail =
      cross_size >= 0 ? cross_size : std::clamp(content_cross, min_cross_size, std::max(min_cross_size, max_cross_size));
  float natural_cross = content_cross;
  if (lines.size() == 1 && !wrap) {
    lines[0].cross = cross_avail;
    content_cross = cross_avail;
  }

  // align-content.
  {
    float free = cross_avail - content_cross;
    float start = 0, between = gap_cross;
    size_t n = lines.size();
    if (n > 0 && ccv.align_content == AlignContent::stretch) {
      if (free > 0) {
        for (FlexLine& line : lines) line.cross += free / static_cast<float>(n);
      }
    } else if (n > 0) {
      distribute(static_cast<JustifyContent>(ccv.align_content), free, n, start, between);
    }
    float pos = start;
    for (FlexLine& line : lines) {
      line.pos = pos;
      pos += line.cross + between;
    }
    if (wrap_reverse) {
      for (FlexLine& line : lines) line.pos = cross_avail - line.pos - line.cross;
    }
  }

  // Stretch, cross positions, main positions.
  float main_avail = flex_main_size >= 0 ? flex_main_size : content_main;
  for (FlexLine& line : lines) {
    for (size_t i = line.begin; i < line.end; ++i) {
      Item& it = items[i];
      bool auto_start = row ? it.ed.margin_auto[kTop] : it.ed.margin_auto[kLeft];
      bool auto_end = row ? it.ed.margin_auto[kBottom] : it.ed.margin_auto[kRight];
      if (stretches(it)) {
        float stretched = std::max(0.0f, line.cross - margins_cross(it));
        float lo = 0, hi = kNoLimit;
        cross_limits(it, lo, hi);
        stretched = std::clamp(stretched, lo, std::max(lo, hi));
        if (std::fabs(stretched - it.cross) > 0.001f) {
          layout_item(it, it.target, stretched);
          it.cross = stretched;
        }
      }
      float free = line.cross - it.cross - margins_cross(it);
      float offset = 0;
      if (auto_start || auto_end) {
        // Auto margins share positive free space; an item too big for its
        // line keeps to the line's top (or left).
        if (free > 0) offset = auto_start && auto_end ? free / 2 : auto_start ? free : 0;
      } else {
        // With wrap-reverse the cross axis starts at the bottom (or right).
        AlignItems align = it.align == AlignItems::stretch || it.align == AlignItems::baseline ? AlignItems::flex_start : it.align;
        if (wrap_reverse && align != AlignItems::center) {
          align = align == AlignItems::flex_start ? AlignItems::flex_end : AlignItems::flex_start;
        }
        switch (align) {
          case AlignItems::flex_end: offset = free; break;
          case AlignItems::center: offset = free / 2; break;
          default: break;
        }
      }
      it.cross_pos = line.pos + offset;
    }
    // Main axis.
    size_t n = line.end - line.begin;
    float used = n > 1 ? gap_main * static_cast<float>(n - 1) : 0;
    int auto_margins = 0;
    for (size_t i = line.begin; i < line.end; ++i) {
      used += items[i].target + margins_main(items[i]);
      auto_margins += row ? items[i].ed.margin_auto[kLeft] + items[i].ed.margin_auto[kRight]
                          : items[i].ed.margin_auto[kTop] + items[i].ed.margin_auto[kBottom];
    }
    float free = main_avail - used;
    float start = 0, between = gap_main, per_auto = 0;
    if (free > 0 && auto_margins > 0) {
      per_auto = free / static_cast<float>(auto_margins);
    } else {
      distribute(ccv.justify_content, free, n, start, between);
    }
    float pos = start;
    // Placed from the main start, mirrored afterwards when reversed: the
    // start side of a reversed row is its right (of a column its bottom).
    int start_side = row ? (reverse ? kRight : kLeft) : (reverse ? kBottom : kTop);
    int end_side = (start_side + 2) % 4;
    for (size_t i = line.begin; i < line.end; ++i) {
      Item& it = items[i];
      bool a0 = it.ed.margin_auto[start_side];
      bool a1 = it.ed.margin_auto[end_side];
      pos += a0 ? per_auto : 0;
      it.main_pos = pos;
      pos += it.target + margins_main(it) + (a1 ? per_auto : 0) + between;
      if (reverse) it.main_pos = main_avail - it.main_pos - it.target - margins_main(it);
    }
  }

  // Move every item from the origin to its place. The container's
  // baselines are its first line's first item's and its last line's last
  // item's; an item without one gives its border box's bottom.
  content_first_baseline_ = std::nanf("");
  content_last_baseline_ = std::nanf("");
  auto item_baseline = [&](const Item& it, float item_top, bool first) {
    float b = first ? it.first_baseline : it.last_baseline;
    return item_top + (std::isnan(b) ? (it.text ? 0.0f : it.e->GetBox().height) : b);
  };
  for (Item& it : items) {
    float ix = row ? it.main_pos : it.cross_pos;
    float iy = row ? it.cross_pos : it.main_pos;
    if (it.text) {
      translate(*it.e, x + ix, y + iy);
    } else {
      // layout_box put the margin box at the origin, so the border box sits
      // at the margins (moved by a relative offset); auto margins were laid
      // out as zero.
      const LayoutBox& b = it.e->GetBox();
      float dx = 0, dy = 0;
      relative_offset(*it.e, width, height, dx, dy);
      translate(*it.e, x + ix - (b.x - b.margin[kLeft] - dx), y + iy - (b.y - b.margin[kTop] - dy));
    }
  }
  if (!lines.empty()) {
    const Item& first = items[lines.front().begin];
    const Item& last = items[lines.back().end - 1];
    auto top = [&](const Item& it) {
      return y + (row ? it.cross_pos : it.main_pos) + (it.text ? 0.0f : it.ed.margin[kTop]);
    };
    content_first_baseline_ = item_baseline(first, top(first), true);
    content_last_baseline_ = item_baseline(last, top(last), false);
  }
  if (row) return cross_size >= 0 ? content_cross : natural_cross;
  return main_size >= 0 ? content_main : hypothetical_main;
}

}  // namespace qstl::rml::layout

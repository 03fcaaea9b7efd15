// The reference flex layout (see flex_reference.h) and a few cases worked
// by hand from the algorithm's steps, so the reference is trusted before
// it judges the engine.
#include "flex_reference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace flexref {
namespace {

// The order matches the margin, padding and border arrays and the CSS shorthand. It also puts
// opposite sides two apart, which solve() uses to find the end side of an axis.
enum Side { top = 0, right = 1, bottom = 2, left = 3 };

// The definite value of a length against `ref` (negative: indefinite), or
// a negative number when it is automatic.
double resolve(const Length& l, double ref) {
  // Callers read a negative result as "not definite", so sizes and bases must not be negative
  // pixel lengths. 25% of 400 gives 100, while 25% of an indefinite size gives -1, just like an
  // automatic length.
  switch (l.kind) {
    case Length::Kind::px: return l.value;
    case Length::Kind::percent: return ref < 0 ? -1 : l.value * ref / 100;
    case Length::Kind::automatic: break;
  }
  return -1;
}

// One item in flow terms, so the steps of solve() need not ask whether the container is a row or a
// column. The minimum, maximum, base, hypothetical, target and cross sizes are all border-box
// sizes and leave margins out; pb_main and pb_cross are the padding and border contained in them.
struct Work {
  double pb_main = 0, pb_cross = 0;
  double min_main = 0, max_main = kNone, min_cross = 0, max_cross = kNone;
  double base = 0, hypo = 0, target = 0, cross = 0;
  // Margins on the main-start, main-end, cross-start and cross-end sides
  // (automatic ones count as zero here).
  double m[4] = {0, 0, 0, 0};
  // Marks the automatic margins, in the order of `m`. They hold zero there until free space is
  // shared out during placement.
  bool a[4] = {false, false, false, false};
  bool cross_auto = true, frozen = false;
  std::string align;
  double main_pos = 0, cross_pos = 0;  // physical, from the content box
};

// The maximum is applied first and the minimum last, so the minimum wins a contradiction: 20 held
// between 80 and 50 gives 80. std::clamp would not do, as it requires lo <= hi.
double clamp_min_wins(double v, double lo, double hi) { return std::max(lo, std::min(v, hi)); }

// `start` goes before the first box; `between` is added on top of the ordinary gap, not in place
// of it.
struct Distribution {
  double start = 0, between = 0;
};

// justify-content and align-content over `n` boxes with `free` space left.
Distribution distribute(const std::string& how, double free, size_t n) {
  // A keyword with no branch below, such as flex-start, leaves both values at zero.
  Distribution d;
  double count = static_cast<double>(n);
  if (how == "flex-end") {
    // Negative free space is passed on unclamped, here and for center, so that overflowing boxes
    // stick out past the start edge.
    d.start = free;
  } else if (how == "center") {
    d.start = free / 2;
  } else if (how == "space-between") {
    // The n > 1 test avoids a division by zero; a lone box stays at the start.
    if (free > 0 && n > 1) d.between = free / (count - 1);
  } else if (how == "space-around") {
    // Every box gets half a share on either side: 60 px over three boxes gives 10 at the ends and
    // 20 between.
    if (free > 0) {
      d.start = free / (2 * count);
      d.between = free / count;
    } else {
      d.start = free / 2;
    }
  } else if (how == "space-evenly") {
    // The ends count as full shares here, so there are n + 1 of them: 60 px over three boxes gives
    // 15 everywhere.
    if (free > 0) {
      d.start = free / (count + 1);
      d.between = free / (count + 1);
    } else {
      d.start = free / 2;
    }
  }
  return d;
}

// A half-open range into both the items and their Work entries. solve() makes no empty line, and
// the code relies on that: n - 1 is unsigned and would wrap round for n = 0.
struct Line {
  size_t begin, end;
  double cross = 0, pos = 0;  // pos: from the cross-start edge
};

// Settles the target main sizes of one line's items.
void resolve_flexible_lengths(const std::vector<Item>& items, std::vector<Work>& w, const Line& line, double main_size,
                              double gap) {
  size_t n = line.end - line.begin;
  double gaps = gap * static_cast<double>(n - 1);
  double hypo_sum = gaps;
  for (size_t i = line.begin; i < line.end; ++i) hypo_sum += w[i].hypo + w[i].m[0] + w[i].m[1];
  // Hypothetical sizes decide the direction once for the whole line, and it does not change in
  // later rounds. An exact fit takes the shrink branch.
  bool grow = hypo_sum < main_size;
  auto free_space = [&]() {
    // Frozen items count with their settled size, the others with their unclamped base size, so
    // the space left changes as items freeze.
    double f = main_size - gaps;
    for (size_t i = line.begin; i < line.end; ++i) f -= w[i].m[0] + w[i].m[1] + (w[i].frozen ? w[i].target : w[i].base);
    return f;
  };
  // Items without the factor in use, or whose clamp already moved them the
  // other way, keep their hypothetical size.
  for (size_t i = line.begin; i < line.end; ++i) {
    double f = grow ? items[i].grow : items[i].shrink;
    w[i].frozen = f == 0 || (grow && w[i].base > w[i].hypo) || (!grow && w[i].base < w[i].hypo);
    // Set before free_space() is first called, because items frozen at the outset are counted by
    // their target.
    w[i].target = w[i].hypo;
  }
  // Measured once, after the first freezing, as the amount that factors summing to less than one
  // take their fraction of.
  double initial = free_space();
  // A round that leaves items unfrozen has still frozen at least one, since a nonzero total
  // violation means some item was clamped in that direction. So n rounds settle the line, and the
  // bound is a backstop.
  for (size_t round = 0; round <= n + 1; ++round) {
    bool all_frozen = true;
    double sum_factor = 0, sum_scaled = 0;
    for (size_t i = line.begin; i < line.end; ++i) {
      if (w[i].frozen) continue;
      all_frozen = false;
      sum_factor += grow ? items[i].grow : items[i].shrink;
      sum_scaled += items[i].shrink * (w[i].base - w[i].pb_main);
    }
    if (all_frozen) break;
    double remaining = free_space();
    // Factors summing below one use part of the space. Two 50 px items growing by 0.25 and 0.5 in
    // 300 have 200 free, take 0.75 of it, and become 100 and 150. Absolute values are compared
    // because the space is negative when shrinking.
    if (sum_factor < 1 && std::fabs(initial * sum_factor) < std::fabs(remaining)) remaining = initial * sum_factor;
    double violation = 0;
    std::vector<int> kind(n, 0);  // 1: raised to its minimum, -1: cut to its maximum
    for (size_t i = line.begin; i < line.end; ++i) {
      if (w[i].frozen) continue;
      // Starts again from the base size in every round, since the result of an earlier round no
      // longer holds once another item has frozen.
      double t = w[i].base;
      if (remaining != 0) {
        if (grow) {
          // The sum cannot be zero here: items with a zero factor were frozen before the first
          // round.
          t += remaining * items[i].grow / sum_factor;
        } else if (sum_scaled > 0) {
          // Items of 100 and 60 in 120 are 40 too wide and lose 25 and 15. The check on sum_scaled
          // covers items whose content boxes are all zero: they have nothing to give up, and the
          // division would be by zero.
          t += remaining * items[i].shrink * (w[i].base - w[i].pb_main) / sum_scaled;
        }
      }
      double c = clamp_min_wins(t, w[i].min_main, w[i].max_main);
      violation += c - t;
      kind[i - line.begin] = c > t ? 1 : c < t ? -1 : 0;
      w[i].target = c;
    }
    for (size_t i = line.begin; i < line.end; ++i) {
      if (w[i].frozen) continue;
      int k = kind[i - line.begin];
      // Example: 400 px, bases of 0, grow 1, 1, 2, the first at most 50, the second at least 200.
      // Round one gives 100, 100, 200; the clamps add up to +50, so just the second freezes, at
      // 200. Round two cuts the first from 66.7 to 50 and freezes it. Round three gives the last
      // 150.
      if (std::fabs(violation) < 1e-9 || (violation > 0 && k == 1) || (violation < 0 && k == -1)) w[i].frozen = true;
    }
  }
}

}  // namespace

// Works in main and cross terms from start to end: size the items, break lines, flex each line,
// size and place the lines, then place the items. Reversed directions are handled by mirroring
// positions, and the result is turned back into x, y, width and height at the end. The order
// matters, as each step reads what the one before it settled.
Result solve(const Container& c) {
  bool row = c.direction == "row" || c.direction == "row-reverse";
  bool reverse = c.direction == "row-reverse" || c.direction == "column-reverse";
  bool wrap_reverse = c.wrap == "wrap-reverse";
  double W = c.width, H = c.height;
  double main_size = row ? W : H;
  double cross_size = row ? H : W;
  // column-gap separates neighbours in a row and row-gap neighbours in a column; the other one
  // separates the lines.
  double gap_main = row ? c.column_gap : c.row_gap;
  double gap_cross = row ? c.row_gap : c.column_gap;
  // Physical sides of the logical ones.
  int main_start = row ? (reverse ? right : left) : (reverse ? bottom : top);
  // The opposite side is two further round: left (3) gives right (1).
  int main_end = (main_start + 2) % 4;
  int cross_start = row ? (wrap_reverse ? bottom : top) : (wrap_reverse ? right : left);
  int cross_end = (cross_start + 2) % 4;

  std::vector<Work> w(c.items.size());
  for (size_t i = 0; i < c.items.size(); ++i) {
    const Item& it = c.items[i];
    Work& x = w[i];
    double pb_w = it.padding[left] + it.padding[right] + it.border[left] + it.border[right];
    double pb_h = it.padding[top] + it.padding[bottom] + it.border[top] + it.border[bottom];
    x.pb_main = row ? pb_w : pb_h;
    x.pb_cross = row ? pb_h : pb_w;
    // Turns a specified size into a border-box size. With 16 of padding and border, a width of 5
    // becomes 21 for content-box and 16 for border-box, so the content box does not go below zero.
    auto to_border = [&](double v, double pb) { return it.border_box ? std::max(v, pb) : v + pb; };
    auto limit = [&](double v, double pb) { return v == kNone ? kNone : to_border(v, pb); };
    // A minimum of 0 becomes the padding and border alone, so no clamp can make an item smaller
    // than its own edges.
    x.min_main = to_border(row ? it.min_width : it.min_height, x.pb_main);
    x.max_main = limit(row ? it.max_width : it.max_height, x.pb_main);
    x.min_cross = to_border(row ? it.min_height : it.min_width, x.pb_cross);
    x.max_cross = limit(row ? it.max_height : it.max_width, x.pb_cross);
    int sides[4] = {main_start, main_end, cross_start, cross_end};
    for (int s = 0; s < 4; ++s) {
      x.a[s] = it.margin[sides[s]].automatic();
      // Percentage margins on all four sides, top and bottom included, refer to the container's
      // width, in columns as well.
      x.m[s] = x.a[s] ? 0 : resolve(it.margin[sides[s]], W);
    }
    double basis = resolve(it.basis, main_size);
    double size = resolve(row ? it.width : it.height, main_size);
    // Content-sized boxes are as big as the block they hold.
    double content_main = x.pb_main + (row ? it.content_width : it.content_height);
    double content_cross = x.pb_cross + (row ? it.content_height : it.content_width);
    // The first definite value wins: flex-basis, then the width or height on the main axis, then
    // the content. In an auto-height column main_size is negative, so percentages fall through to
    // the next choice.
    x.base = basis >= 0 ? to_border(basis, x.pb_main) : size >= 0 ? to_border(size, x.pb_main) : content_main;
    // The clamped size decides line breaks and whether the line grows or shrinks, while flexing
    // itself starts from the unclamped base.
    x.hypo = clamp_min_wins(x.base, x.min_main, x.max_main);
    // A percentage of an indefinite size sizes as auto but is not stretched.
    const Length& cross_prop = row ? it.height : it.width;
    double cross = resolve(cross_prop, cross_size);
    // Taken from the property and not from the resolved value, so that a percentage that could not
    // be resolved is still told apart from auto.
    x.cross_auto = cross_prop.automatic();
    x.cross = clamp_min_wins(cross < 0 ? content_cross : to_border(cross, x.pb_cross), x.min_cross, x.max_cross);
    x.align = it.align_self == "auto" ? c.align_items : it.align_self;
  }

  // Lines: an auto-height column breaks them at its maximum height (the
  // minimum where that is larger).
  std::vector<Line> lines;
  // A value of -1 means there is nothing to break at, and the items stay on one line even when
  // wrapping is on.
  double break_at =
      main_size >= 0 ? main_size : row || c.max_height == kNone ? -1 : std::max(c.max_height, c.min_height);
  if (!w.empty()) {
    if (c.wrap == "nowrap" || break_at < 0) {
      lines.push_back({0, w.size()});
    } else {
      size_t begin = 0;
      double used = 0;
      for (size_t i = 0; i < w.size(); ++i) {
        double outer = w[i].hypo + w[i].m[0] + w[i].m[1];
        // The first item of a line is accepted whatever its size, so an oversized item gets a line
        // of its own and no line is empty. The small slack absorbs rounding in the sums. With 300
        // px and a gap of 20, two 100 px items use 220; a third would need 340 and starts a new
        // line.
        if (i > begin && used + gap_main + outer > break_at + 1e-6) {
          lines.push_back({begin, i});
          begin = i;
          used = 0;
        }
        used += (i > begin ? gap_main : 0) + outer;
      }
      lines.push_back({begin, w.size()});
    }
  }

  // An auto-height column is as high as its hypothetical content within
  // its bounds, and flexes its items in that.
  if (main_size < 0 && !row) {
    double content = 0;
    for (const Line& line : lines) {
      double total = gap_main * static_cast<double>(line.end - line.begin - 1);
      for (size_t i = line.begin; i < line.end; ++i) total += w[i].hypo + w[i].m[0] + w[i].m[1];
      content = std::max(content, total);
    }
    double bounded = clamp_min_wins(content, c.min_height, c.max_height);
    // If the bounds change nothing, main_size stays negative and the items keep their hypothetical
    // sizes. Otherwise they flex: items 40 and 48 high (8 of it padding) under a maximum of 50
    // lose 19 each and become 21 and 29. Percentages were resolved earlier and stay as they were.
    if (bounded != content) main_size = bounded;
  }
  double content_main = 0;
  for (const Line& line : lines) {
    if (main_size >= 0) {
      resolve_flexible_lengths(c.items, w, line, main_size, gap_main);
    } else {
      for (size_t i = line.begin; i < line.end; ++i) w[i].target = w[i].hypo;
    }
    double total = gap_main * static_cast<double>(line.end - line.begin - 1);
    for (size_t i = line.begin; i < line.end; ++i) total += w[i].target + w[i].m[0] + w[i].m[1];
    content_main = std::max(content_main, total);
  }

  // Line cross sizes and their placement.
  double content_cross = 0;
  for (size_t l = 0; l < lines.size(); ++l) {
    Line& line = lines[l];
    // A single-line container with a definite cross size gives its line all of it, whether its
    // items are smaller or larger.
    if (c.wrap == "nowrap" && cross_size >= 0) {
      line.cross = cross_size;
    } else {
      for (size_t i = line.begin; i < line.end; ++i) line.cross = std::max(line.cross, w[i].cross + w[i].m[2] + w[i].m[3]);
    }
    content_cross += line.cross + (l > 0 ? gap_cross : 0);
  }
  // An auto-height row is as high as its lines within its bounds; a
  // single line fills that.
  double cross_avail = cross_size >= 0 ? cross_size : clamp_min_wins(content_cross, c.min_height, c.max_height);
  if (cross_size < 0 && c.wrap == "nowrap" && !lines.empty()) {
    lines[0].cross = cross_avail;
    content_cross = cross_avail;
  }
  Distribution lines_at;
  // Wrapping alone makes align-content apply, even if the items happen to fit on one line.
  if (c.wrap != "nowrap" && !lines.empty()) {
    double free = cross_avail - content_cross;
    if (c.align_content == "stretch") {
      if (free > 0) {
        // Equal shares, whatever the lines' own sizes: lines of 0 and 30 with a gap of 10 in 150
        // leave 110 free and become 55 and 85. Lines that overflow are not shrunk.
        for (Line& line : lines) line.cross += free / static_cast<double>(lines.size());
      }
    } else {
      lines_at = distribute(c.align_content, free, lines.size());
    }
  }
  double pos = lines_at.start;
  for (Line& line : lines) {
    line.pos = pos;
    pos += line.cross + gap_cross + lines_at.between;
  }

  double main_avail = main_size >= 0 ? main_size : content_main;
  for (const Line& line : lines) {
    // Cross axis.
    double line_phys = wrap_reverse ? cross_avail - line.pos - line.cross : line.pos;
    for (size_t i = line.begin; i < line.end; ++i) {
      Work& x = w[i];
      bool auto_cross = x.a[2] || x.a[3];
      if (x.align == "stretch" && x.cross_auto && !auto_cross) {
        x.cross = clamp_min_wins(line.cross - x.m[2] - x.m[3], x.min_cross, x.max_cross);
      }
      double free = line.cross - x.cross - x.m[2] - x.m[3];
      double logical = 0;
      if (auto_cross && free <= 0) {
        // The top (or left) auto margin becomes zero; the item sits at the
        // line's physical start.
        int phys_start = row ? top : left;
        const Length& m = c.items[i].margin[phys_start];
        x.cross_pos = line_phys + (m.automatic() ? 0 : resolve(m, W));
        continue;
      }
      if (auto_cross) {
        // Two auto margins centre the item, one at the start takes all the space, and one at the
        // end leaves the item at the start.
        logical = x.a[2] && x.a[3] ? free / 2 : x.a[2] ? free : 0;
      } else if (x.align == "flex-end") {
        logical = free;
      } else if (x.align == "center") {
        logical = free / 2;
      }
      logical += line.pos + x.m[2];
      // Mirroring takes off the item's own size to reach its top or left edge: in a height of 100,
      // an item 5 high at logical 10 lands at 85.
      x.cross_pos = wrap_reverse ? cross_avail - logical - x.cross : logical;
    }
    // Main axis.
    size_t n = line.end - line.begin;
    double used = gap_main * static_cast<double>(n - 1);
    int autos = 0;
    for (size_t i = line.begin; i < line.end; ++i) {
      used += w[i].target + w[i].m[0] + w[i].m[1];
      autos += w[i].a[0] + w[i].a[1];
    }
    double free = main_avail - used;
    double per_auto = 0;
    Distribution d;
    // Auto margins use up positive space before justify-content sees it; without any to share,
    // they stay zero and justify-content applies. Three 50 px items in 300 with two auto margins
    // on the main axis leave 150, or 75 for each margin.
    if (free > 0 && autos > 0) per_auto = free / autos;
    else d = distribute(c.justify, free, n);
    double at = d.start;
    for (size_t i = line.begin; i < line.end; ++i) {
      Work& x = w[i];
      at += (x.a[0] ? per_auto : 0) + x.m[0];
      // `at` runs from the main-start edge. In a row-reverse of 200, a 30 px item with an auto
      // right margin and 4 on the left, followed by a 20 px item, leaves 146 free; the items land
      // at x = 200 - 146 - 30 = 24 and x = 0.
      x.main_pos = reverse ? main_avail - at - x.target : at;
      at += x.target + x.m[1] + (x.a[1] ? per_auto : 0) + gap_main + d.between;
    }
  }

  Result r;
  double edge = c.padding + c.border;
  // An automatic height comes from the cross axis for a row and from the main axis for a column.
  double content_h = H >= 0 ? H : (row ? cross_avail : main_avail);
  r.container = {0, 0, W + 2 * edge, content_h + 2 * edge};
  for (const Work& x : w) {
    double px = row ? x.main_pos : x.cross_pos;
    double py = row ? x.cross_pos : x.main_pos;
    // Positions were measured from the content box, so the container's padding and border are
    // added to reach the origin of its border box.
    r.items.push_back({edge + px, edge + py, row ? x.target : x.cross, row ? x.cross : x.target});
  }
  return r;
}

namespace {

// Keeps six significant digits and drops trailing zeros. Inputs with more digits would reach the
// engine rounded while solve() uses them in full, so test values should be short.
std::string num(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.6g", v);
  return buf;
}

std::string length(const Length& l) {
  switch (l.kind) {
    case Length::Kind::px: return num(l.value) + "px";
    case Length::Kind::percent: return num(l.value) + "%";
    case Length::Kind::automatic: break;
  }
  return "auto";
}

// Taking the array by reference keeps its length of four in the type, so a shorter or longer array
// does not compile.
std::string sides(const double (&v)[4]) {
  return num(v[0]) + "px " + num(v[1]) + "px " + num(v[2]) + "px " + num(v[3]) + "px";
}

}  // namespace

// Defaults are written out as well, so the comparison does not depend on the engine's own initial
// values for these properties. A maximum is the exception: it is left out when unlimited, because
// infinity has no spelling as a pixel length.
std::string to_style(const Container& c) {
  std::string s = "#flex { display: flex; flex-direction: " + c.direction + "; flex-wrap: " + c.wrap +
                  "; justify-content: " + c.justify + "; align-items: " + c.align_items +
                  "; align-content: " + c.align_content + "; row-gap: " + num(c.row_gap) +
                  "px; column-gap: " + num(c.column_gap) + "px; width: " + num(c.width) +
                  "px; height: " + (c.height >= 0 ? num(c.height) + "px" : std::string("auto")) +
                  "; min-height: " + num(c.min_height) + "px" +
                  (c.max_height != kNone ? "; max-height: " + num(c.max_height) + "px" : std::string()) +
                  "; padding: " + num(c.padding) + "px; border-width: " + num(c.border) + "px; }\n";
  for (size_t i = 0; i < c.items.size(); ++i) {
    const Item& it = c.items[i];
    s += "#i" + std::to_string(i) + " { width: " + length(it.width) + "; height: " + length(it.height) +
         "; flex-basis: " + length(it.basis) + "; flex-grow: " + num(it.grow) + "; flex-shrink: " + num(it.shrink) +
         "; min-width: " + num(it.min_width) + "px; min-height: " + num(it.min_height) + "px";
    if (it.max_width != kNone) s += "; max-width: " + num(it.max_width) + "px";
    if (it.max_height != kNone) s += "; max-height: " + num(it.max_height) + "px";
    s += "; margin: " + length(it.margin[0]) + " " + length(it.margin[1]) + " " + length(it.margin[2]) + " " +
         length(it.margin[3]) + "; padding: " + sides(it.padding) + "; border-width: " + sides(it.border) +
         "; box-sizing: " + (it.border_box ? "border-box" : "content-box") + "; align-self: " + it.align_self +
         "; }\n";
  }
  return s;
}

// The ids follow the same numbering as the rules in to_style(). No white space goes between the
// tags, which keeps text out of the layout.
std::string to_markup(const Container& c) {
  std::string m = "<div id=\"flex\">";
  for (size_t i = 0; i < c.items.size(); ++i) {
    const Item& it = c.items[i];
    m += "<div id=\"i" + std::to_string(i) + "\">";
    if (it.content_width > 0 || it.content_height > 0) {
      m += "<div style=\"width: " + num(it.content_width) + "px; height: " + num(it.content_height) + "px\"/>";
    }
    m += "</div>";
  }
  return m + "</div>";
}

namespace {

// Much tighter than the tolerance used against the engine, because the expected values are worked
// out by hand in doubles and just rounding may differ.
void expect_box(const Box& got, const Box& want, const char* what) {
  EXPECT_NEAR(got.x, want.x, 1e-9) << what << " x";
  EXPECT_NEAR(got.y, want.y, 1e-9) << what << " y";
  EXPECT_NEAR(got.width, want.width, 1e-9) << what << " width";
  EXPECT_NEAR(got.height, want.height, 1e-9) << what << " height";
}

Item sized(double w, double h) {
  Item it;
  it.width = Length::px(w);
  it.height = Length::px(h);
  return it;
}

// Growing with a clamp: 400 wide, items based at 0 with grow 1, 1, 2 and
// the first held to 50. Round one gives 100, 100, 200; the first is
// clamped to 50 (a negative violation) and frozen; the rest share 350 as
// 1 : 2.
TEST(FlexReference, GrowFreezesTheItemCutToItsMaximum) {
  Container c;
  c.width = 400;
  c.height = 10;
  for (double g : {1.0, 1.0, 2.0}) {
    // The items have no height of their own; the default stretch alignment gives them the 10 px of
    // the line.
    Item it;
    it.basis = Length::px(0);
    it.grow = g;
    c.items.push_back(it);
  }
  c.items[0].max_width = 50;
  Result r = solve(c);
  expect_box(r.items[0], {0, 0, 50, 10}, "first");
  expect_box(r.items[1], {50, 0, 350.0 / 3, 10}, "second");
  expect_box(r.items[2], {50 + 350.0 / 3, 0, 700.0 / 3, 10}, "third");
}

// Shrinking weighs the inner (content-box) base size: 100 + 20 padding and
// 100 without, 60 too wide, shrink by 100 : 100 each.
TEST(FlexReference, ShrinkWeighsTheInnerBaseSizeAndFactorsBelowOne) {
  Container c;
  c.width = 160;
  c.height = 10;
  c.items = {sized(100, 10), sized(100, 10)};
  c.items[0].padding[left] = 20;
  Result r = solve(c);
  EXPECT_NEAR(r.items[0].width, 120 - 30, 1e-9);
  EXPECT_NEAR(r.items[1].width, 100 - 30, 1e-9);
  // Factors summing below one take only that share of the free space.
  c.items[0].padding[left] = 0;
  c.items[0].shrink = 0.25;
  c.items[1].shrink = 0.25;
  r = solve(c);
  EXPECT_NEAR(r.items[0].width, 100 - 10, 1e-9);  // 40 * 0.5 taken, half each
  // Two items with a zero base and factors of 0.25 in 200 px share half the space, 50 each, and
  // the other half of the line stays empty.
  c.items[0] = sized(0, 10);
  c.items[0].basis = Length::px(0);
  c.items[0].grow = 0.25;
  c.items[1] = c.items[0];
  c.width = 200;
  r = solve(c);
  EXPECT_NEAR(r.items[0].width, 50, 1e-9);
  EXPECT_NEAR(r.items[1].x, 50, 1e-9);
}

// Wrap-reverse puts the first line at the bottom and flex-start at each
// line's bottom edge; row-reverse runs from the right, its auto margins
// kept on their physical sides.
TEST(FlexReference, ReversedAxesAndAutoMargins) {
  Container c;
  c.width = 100;
  c.height = 100;
  c.wrap = "wrap-reverse";
  c.align_items = "flex-start";
  c.align_content = "flex-start";
  // The first two need 120 and cannot share a line of 100, while the second and third need 90 and
  // can, so the lines are 10 and 20 high.
  c.items = {sized(60, 10), sized(60, 20), sized(30, 5)};
  Result r = solve(c);
  expect_box(r.items[0], {0, 90, 60, 10}, "first line");
  expect_box(r.items[1], {0, 70, 60, 20}, "second line");
  expect_box(r.items[2], {60, 85, 30, 5}, "second line, flex-start at its bottom");

  Container d;
  d.width = 100;
  d.height = 10;
  d.direction = "row-reverse";
  d.items = {sized(10, 10)};
  // Right is the main-start side in row-reverse, so this margin takes all 90 px of free space and
  // the item ends up at the left edge.
  d.items[0].margin[right] = Length{};
  r = solve(d);
  expect_box(r.items[0], {0, 0, 10, 10}, "margin-right auto pushes it left");
  d.items[0].margin[right] = Length::px(0);
  // Left is the main-end side here: the margin uses up free space but leaves the item against the
  // right edge.
  d.items[0].margin[left] = Length::px(5);
  r = solve(d);
  expect_box(r.items[0], {90, 0, 10, 10}, "packed at the right");
}

// Overflow: center and flex-end overflow at the start too; space-between
// falls back to flex-start and space-around to center.
TEST(FlexReference, NegativeFreeSpaceAlignment) {
  struct Case {
    const char* justify;
    double x;
  } cases[] = {{"flex-start", 0}, {"flex-end", -20}, {"center", -10}, {"space-between", 0}, {"space-around", -10}};
  for (const Case& k : cases) {
    Container c;
    c.width = 100;
    c.height = 10;
    c.justify = k.justify;
    c.items = {sized(60, 10), sized(60, 10)};
    // Without this the items would shrink to 50 each and fill the line, leaving no negative space
    // to align. As it is, 120 in 100 leaves -20.
    c.items[0].shrink = c.items[1].shrink = 0;
    Result r = solve(c);
    EXPECT_NEAR(r.items[0].x, k.x, 1e-9) << k.justify;
  }
}

}  // namespace
}  // namespace flexref

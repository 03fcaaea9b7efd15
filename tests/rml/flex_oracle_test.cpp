// The engine's flex boxes against the reference flex layout: a table of
// fixture containers, then a seeded stream of random containers within the
// subset both read. Every border box must agree within 0.01 px.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <string>

#include "flex_reference.h"
#include "rml/font_engine.h"
#include "rml/rml.h"

namespace {

using flexref::Container;
using flexref::Item;
using flexref::Length;

// An absolute difference in px, tested inclusively on x, y, width and height one by one, so a
// large box gets no more slack than a small one.
constexpr double kTolerance = 0.01;

// Lays the container out in the engine and returns how many boxes differ
// from the reference; `report` says which.
int compare(const Container& c, const std::string& name, bool report) {
  // Declared ahead of the context, which is handed its address, so it is destroyed after the
  // context. Both are rebuilt on each call, and no layout state passes from one container to the
  // next.
  Rml::FixedFontEngine fonts;
  Rml::Context context("flex", 1200, 1200);
  context.SetFontEngine(&fonts);
  std::string style = flexref::to_style(c);
  // With no margin or padding on the body, the container's border box starts at the page origin,
  // which is where solve() puts it. Positions can then be compared without an offset.
  Rml::ElementDocument* doc = context.LoadDocumentFromMemory(
      "<rml><head><style>body { display: block; margin: 0; padding: 0; } div { display: block; }\n" + style +
      "</style></head><body>" + flexref::to_markup(c) + "</body></rml>");
  // The document is shown and the context updated before any box is read, because the layout has
  // to be settled by then.
  doc->Show();
  context.Update();
  // The result lists its boxes in the order of c.items, so one index names the same item in the
  // markup, the style sheet and the reference.
  flexref::Result want = flexref::solve(c);
  int wrong = 0;
  // Compares one element with its reference box and adds at most one to `wrong`, however many of
  // the four values differ. A missing element counts as a wrong box and does not stop the
  // comparison.
  auto check = [&](const char* id, const flexref::Box& w) {
    Rml::Element* e = doc->GetElementById(id);
    if (e == nullptr) {
      ++wrong;
      if (report) ADD_FAILURE() << name << ": no element " << id;
      return;
    }
    const Rml::LayoutBox& b = e->GetBox();
    // Written as "within tolerance" rather than "too far off" so that a NaN from either side fails
    // the test: a comparison with NaN is false, and the box is counted as wrong.
    bool ok = std::fabs(b.x - w.x) <= kTolerance && std::fabs(b.y - w.y) <= kTolerance &&
              std::fabs(b.width - w.width) <= kTolerance && std::fabs(b.height - w.height) <= kTolerance;
    if (ok) return;
    ++wrong;
    // The count above is kept whether or not the failure is printed; the random test relies on
    // this to go on counting quietly after its first failures.
    if (report) {
      ADD_FAILURE() << name << ": #" << id << " is (" << b.x << ", " << b.y << ", " << b.width << " x " << b.height
                    << "), the reference says (" << w.x << ", " << w.y << ", " << w.width << " x " << w.height
                    << ")\n"
                    << style;
    }
  };
  check("flex", want.container);
  // The string made by std::to_string lives until the call returns, so the pointer passed to
  // check() stays valid while it is used.
  for (size_t i = 0; i < c.items.size(); ++i) check(("i" + std::to_string(i)).c_str(), want.items[i]);
  return wrong;
}

// An item of fixed size that otherwise keeps the defaults: w and h are content sizes, it may
// shrink (factor 1) but not grow, and it follows the container's alignment.
Item box(double w, double h) {
  Item it;
  it.width = Length::px(w);
  it.height = Length::px(h);
  return it;
}

// Takes the item by value, so the callback edits a private copy. This lets a fixture be written as
// one nested expression, starting from either Item{} or box().
Item with(Item it, const std::function<void(Item&)>& f) {
  f(it);
  return it;
}

// The callback runs before the items are moved in, so it can set any container property, but items
// it adds itself would be replaced. A negative h means an automatic height.
Container flex(double w, double h, const std::function<void(Container&)>& f, std::vector<Item> items) {
  Container c;
  c.width = w;
  c.height = h;
  f(c);
  c.items = std::move(items);
  return c;
}

// A default Length is automatic; the fixtures use it for auto margins, since an item's margins
// otherwise start as 0 px.
const Length kAuto{};

TEST(FlexOracle, FixtureContainersMatchTheReference) {
  // Leaves the container at its defaults: a single row packed at the start, with stretched items
  // and no gaps, padding or border.
  auto none = [](Container&) {};
  // Each fixture aims at one rule of the algorithm. In "shrink factors below one", items of 100
  // and 60 are 60 too wide for 100. Their factors sum to 0.5, so just 30 is taken back, split 100
  // : 60, which gives 81.25 and 48.75 and leaves the line overflowing by 30.
  struct Fixture {
    const char* name;
    Container c;
  } fixtures[] = {
      {"row gap grow and padding",
       flex(500, 80, [](Container& c) { c.column_gap = 10; c.padding = 5; c.border = 2; c.align_items = "center"; },
            {box(100, 20), with(Item{}, [](Item& i) { i.basis = Length::px(0); i.grow = 1; i.height = Length::px(40); }),
             with(Item{}, [](Item& i) { i.basis = Length::px(50); i.grow = 2; i.padding[1] = 6; })})},
      {"grow with a maximum and a minimum",
       flex(400, 30, none,
            {with(Item{}, [](Item& i) { i.basis = Length::px(0); i.grow = 1; i.max_width = 50; }),
             with(Item{}, [](Item& i) { i.basis = Length::px(0); i.grow = 1; i.min_width = 200; }),
             with(Item{}, [](Item& i) { i.basis = Length::px(0); i.grow = 2; })})},
      {"shrink weighs inner base sizes",
       flex(160, 20, none,
            {with(box(100, 10), [](Item& i) { i.padding[3] = 20; }),
             with(box(100, 10), [](Item& i) { i.border[1] = 10; i.border_box = true; }), box(40, 10)})},
      {"shrink factors below one",
       flex(100, 20, none,
            {with(box(100, 10), [](Item& i) { i.shrink = 0.25; }), with(box(60, 10), [](Item& i) { i.shrink = 0.25; })})},
      {"grow factors below one",
       flex(300, 20, none,
            {with(box(50, 10), [](Item& i) { i.grow = 0.25; }), with(box(50, 10), [](Item& i) { i.grow = 0.5; })})},
      {"wrap with gaps and align-content space-between",
       flex(300, 200, [](Container& c) { c.wrap = "wrap"; c.row_gap = 10; c.column_gap = 20; c.align_content = "space-between"; },
            {box(100, 30), box(100, 50), box(100, 20), box(150, 10), box(40, 40)})},
      {"wrap stretches lines and items",
       flex(200, 150, [](Container& c) { c.wrap = "wrap"; c.row_gap = 10; },
            {with(Item{}, [](Item& i) { i.width = Length::px(120); }), with(box(120, 30), [](Item& i) { i.grow = 1; }),
             with(Item{}, [](Item& i) { i.width = Length::px(50); i.max_height = 35; i.padding[0] = 5; })})},
      {"wrap-reverse with flex-start and flex-end items",
       flex(100, 100, [](Container& c) { c.wrap = "wrap-reverse"; c.align_items = "flex-start"; c.align_content = "center"; },
            {box(60, 10), box(60, 20), with(box(30, 5), [](Item& i) { i.align_self = "flex-end"; })})},
      {"column with a capped grower",
       flex(100, 200, [](Container& c) { c.direction = "column"; c.row_gap = 20; },
            {with(Item{}, [](Item& i) { i.height = Length::px(50); }), with(Item{}, [](Item& i) { i.grow = 1; i.max_height = 40; }), with(Item{}, [](Item& i) { i.grow = 1; })})},
      {"column items sized to fit with min and max widths",
       flex(200, -1, [](Container& c) { c.direction = "column"; c.align_items = "flex-start"; c.padding = 3; },
            {with(Item{}, [](Item& i) { i.height = Length::px(10); i.min_width = 40; }),
             with(Item{}, [](Item& i) { i.height = Length::px(10); i.width = Length::px(300); i.max_width = 150; }),
             with(Item{}, [](Item& i) { i.height = Length::px(10); i.padding[3] = 7; i.align_self = "center"; })})},
      {"stretched items keep their padded minimum and maximum",
       flex(300, 40, none,
            {with(Item{}, [](Item& i) { i.width = Length::px(50); i.min_height = 30; i.padding[0] = 10; }),
             with(Item{}, [](Item& i) { i.width = Length::px(50); i.max_height = 15; i.padding[2] = 10; }),
             with(Item{}, [](Item& i) { i.width = Length::px(50); i.max_height = 15; i.padding[2] = 10; i.border_box = true; })})},
      {"auto margins on both axes",
       flex(300, 100, none,
            {with(box(50, 20), [](Item& i) { i.margin[3] = kAuto; }), with(box(50, 20), [](Item& i) { i.margin[0] = kAuto; }),
             with(box(50, 20), [](Item& i) { i.margin[0] = kAuto; i.margin[2] = kAuto; i.margin[1] = kAuto; })})},
      {"row-reverse keeps auto margins on their sides",
       flex(200, 20, [](Container& c) { c.direction = "row-reverse"; },
            {with(box(30, 10), [](Item& i) { i.margin[1] = kAuto; i.margin[3] = Length::px(4); }), box(20, 10)})},
      {"column-reverse with space-around",
       flex(50, 200, [](Container& c) { c.direction = "column-reverse"; c.justify = "space-around"; },
            {box(10, 30), with(box(20, 40), [](Item& i) { i.margin[0] = kAuto; i.margin[2] = Length::px(6); })})},
      {"overflow centres and ends at the start",
       flex(100, 20, [](Container& c) { c.justify = "center"; c.align_items = "center"; },
            {with(box(80, 30), [](Item& i) { i.shrink = 0; }), with(box(60, 10), [](Item& i) { i.shrink = 0; })})},
      {"overflow with flex-end and an item wider than its line",
       flex(100, 20, [](Container& c) { c.justify = "flex-end"; c.wrap = "wrap"; },
            {with(box(140, 10), [](Item& i) { i.margin[0] = kAuto; i.margin[2] = kAuto; }), box(50, 40)})},
      {"percentages against the container",
       flex(400, 100, [](Container& c) { c.column_gap = 8; },
            {with(Item{}, [](Item& i) { i.basis = Length::pct(25); i.height = Length::pct(50); }),
             with(Item{}, [](Item& i) { i.width = Length::pct(40); i.margin[3] = Length::pct(5); }),
             with(Item{}, [](Item& i) { i.basis = Length::pct(10); i.grow = 1; })})},
      {"content-sized items grow and fit from their content, not their min and max",
       flex(300, 60, [](Container& c) { c.column_gap = 5; c.align_items = "flex-start"; },
            {with(Item{}, [](Item& i) { i.content_width = 40; i.content_height = 20; i.min_width = 80; i.grow = 1; }),
             with(Item{}, [](Item& i) { i.content_width = 70; i.content_height = 30; i.max_width = 50; i.grow = 1; }),
             with(Item{}, [](Item& i) { i.content_width = 30; i.content_height = 10; i.padding[3] = 4; })})},
      {"column items sized by their content",
       flex(200, 150, [](Container& c) { c.direction = "column"; c.align_items = "center"; },
            {with(Item{}, [](Item& i) { i.content_width = 40; i.content_height = 20; i.min_height = 50; i.grow = 1; }),
             with(Item{}, [](Item& i) { i.content_width = 250; i.content_height = 30; i.grow = 1; })})},
      {"an empty container", flex(120, -1, [](Container& c) { c.padding = 4; }, {})},
      {"an auto-height column gives its minimum height to an auto margin and a grower",
       flex(120, -1, [](Container& c) { c.direction = "column"; c.min_height = 260; c.padding = 4; c.row_gap = 6; },
            {box(100, 30), with(Item{}, [](Item& i) { i.height = Length::px(20); i.grow = 1; i.max_height = 90; }),
             with(box(50, 20), [](Item& i) { i.margin[0] = kAuto; })})},
      {"an auto-height column centres in its minimum height",
       flex(120, -1, [](Container& c) { c.direction = "column"; c.min_height = 260; c.justify = "center"; },
            {box(40, 40), box(60, 20)})},
      {"an auto-height column shrinks its items to its maximum height",
       flex(80, -1, [](Container& c) { c.direction = "column"; c.min_height = 10; c.max_height = 50; },
            {box(10, 40), with(box(20, 40), [](Item& i) { i.padding[0] = 8; })})},
      {"an auto-height column wraps at its maximum height",
       flex(200, -1, [](Container& c) { c.direction = "column"; c.wrap = "wrap"; c.max_height = 70; c.column_gap = 5; },
            {box(30, 40), box(40, 30), box(20, 25)})},
      {"an auto-height row stretches its line to its minimum height",
       flex(200, -1, [](Container& c) { c.min_height = 60; c.align_items = "stretch"; },
            {with(Item{}, [](Item& i) { i.width = Length::px(50); }),
             with(box(30, 20), [](Item& i) { i.align_self = "center"; }),
             with(box(30, 20), [](Item& i) { i.align_self = "flex-end"; })})},
  };
  // A mismatch shows up twice: once per wrong box from compare(), with both boxes and the style
  // sheet, and once here with the number of wrong boxes.
  for (const Fixture& f : fixtures) EXPECT_EQ(compare(f.c, f.name, true), 0) << f.name;
}

// Random containers: the seed is fixed so a failure repeats; the first few
// failures are spelled out with their style sheets.
TEST(FlexOracle, RandomContainersMatchTheReference) {
  // One generator feeds every case, so adding, removing or reordering a draw changes the
  // containers that follow it. Case numbers also hold just within one standard library, since the
  // standard leaves the mapping done by uniform_int_distribution to the implementation.
  std::mt19937 rng(20261219);
  // Both ends are included, which is why the list helpers below pass size() - 1 as the upper end.
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  // Draws 1 to 100, so chance(0) would never hold and chance(100) would always hold.
  auto chance = [&](int percent) { return pick(1, 100) <= percent; };
  // The list must not be empty, or the upper end of the draw would fall below the lower one.
  auto one_of = [&](std::initializer_list<const char*> list) {
    return std::string(*(list.begin() + pick(0, static_cast<int>(list.size()) - 1)));
  };
  // The factors drawn from these lists (quarters, halves and whole numbers) are exact in binary
  // and are printed in full by the style sheet, so both layouts start from the same values.
  auto factor = [&](std::initializer_list<double> list) { return *(list.begin() + pick(0, static_cast<int>(list.size()) - 1)); };
  // Lengths in whole pixels or percentages in steps of 5% of sizes in
  // steps of 4 px, so no sum falls a hair either side of a line's end.
  auto length = [&](int max_px) {
    // The second draw happens only if the first fails: 30% of lengths are automatic, 7% (a tenth
    // of the remaining 70%) are percentages from 10% to 60%, and 63% are pixels from 0 to max_px.
    if (chance(30)) return Length{};
    if (chance(10)) return Length::pct(5 * pick(2, 12));
    return Length::px(pick(0, max_px));
  };
  constexpr int kCases = 1000;
  int failed = 0;
  for (int n = 0; n < kCases; ++n) {
    Container c;
    c.direction = one_of({"row", "row-reverse", "column", "column-reverse"});
    c.wrap = one_of({"nowrap", "wrap", "wrap-reverse"});
    c.justify = one_of({"flex-start", "flex-end", "center", "space-between", "space-around", "space-evenly"});
    c.align_items = one_of({"flex-start", "flex-end", "center", "stretch"});
    c.align_content =
        one_of({"flex-start", "flex-end", "center", "space-between", "space-around", "space-evenly", "stretch"});
    // Content widths run from 48 to 400 px. A width is always given, as the reference requires.
    c.width = 4 * pick(12, 100);
    c.height = chance(40) ? -1 : 4 * pick(5, 75);
    // Height bounds are drawn just for automatic heights, because solve() ignores them when the
    // height is given while CSS would clamp that height too. The two draws are independent, so the
    // minimum may exceed the maximum; the minimum then wins.
    if (c.height < 0 && chance(40)) c.min_height = 4 * pick(5, 60);
    if (c.height < 0 && chance(25)) c.max_height = 4 * pick(5, 60);
    c.row_gap = chance(50) ? 0 : pick(1, 20);
    c.column_gap = chance(50) ? 0 : pick(1, 20);
    c.padding = chance(50) ? 0 : pick(1, 10);
    c.border = chance(50) ? 0 : pick(1, 4);
    int count = pick(1, 6);
    for (int k = 0; k < count; ++k) {
      Item it;
      it.width = length(150);
      it.height = length(100);
      // The basis ends up automatic in 65% of items (50% here plus 30% of the other half), so the
      // fallback to the width or height, and from there to the content, is well exercised.
      it.basis = chance(50) ? Length{} : length(150);
      it.grow = chance(50) ? 0 : factor({0.25, 0.5, 1, 2, 3});
      // Most items keep the default factor of 1. A zero, which keeps an item from shrinking at
      // all, comes up in a quarter of the other 30%.
      it.shrink = chance(70) ? 1 : factor({0, 0.25, 0.5, 2});
      // Minimum and maximum are drawn independently, so they can contradict each other or the
      // item's own size.
      if (chance(20)) it.min_width = pick(0, 100);
      if (chance(20)) it.min_height = pick(0, 80);
      if (chance(20)) it.max_width = pick(0, 150);
      if (chance(20)) it.max_height = pick(0, 100);
      if (chance(30)) {
        // Each side is drawn separately, so an item can have auto margins on one side, on opposite
        // sides or on both axes. Pixel margins are not negative here.
        for (Length& m : it.margin) m = chance(15) ? Length{} : Length::px(pick(0, 10));
      }
      for (int s = 0; s < 4; ++s) {
        // Sides left out keep 0. With border-box sizing, padding and border may exceed the drawn
        // size: a width of 5 with 8 of padding on both sides must come out as 16.
        if (chance(30)) it.padding[s] = pick(1, 8);
        if (chance(20)) it.border[s] = pick(1, 3);
      }
      it.border_box = chance(25);
      if (chance(20)) it.align_self = one_of({"flex-start", "flex-end", "center", "stretch"});
      // Both sizes are set together and are at least 1, so the item holds a block with a real
      // area; other items stay empty.
      if (chance(30)) {
        it.content_width = pick(1, 80);
        it.content_height = pick(1, 60);
      }
      c.items.push_back(it);
    }
    // Details are printed until five containers have failed. Later failures are still counted, so
    // the total below stays right without flooding the log.
    if (compare(c, "random case " + std::to_string(n), failed < 5) > 0) ++failed;
  }
  EXPECT_EQ(failed, 0) << "of " << kCases << " random containers";
}

}  // namespace

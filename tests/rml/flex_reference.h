// A small reference flex layout, written from the CSS Flexible Box
// algorithm independently of the engine, for checking the engine's boxes.
// It lays out one flex container holding boxes that are empty or hold one
// fixed-size block (no text) in the subset the engine reads: px and % lengths, min/max,
// box-sizing, gaps, wrapping, the four directions, justify-content,
// align-items/self/content and auto margins. As in RCSS, an item's
// automatic minimum size is zero, and a base size floors its content box
// at zero like every other size. Keywords are the CSS spellings.
#pragma once

#include <limits>
#include <string>
#include <vector>

namespace flexref {

constexpr double kNone = std::numeric_limits<double>::infinity();

// A length: automatic, pixels or a percentage.
struct Length {
  enum class Kind { automatic, px, percent };
  Kind kind = Kind::automatic;
  double value = 0;
  static Length px(double v) { return {Kind::px, v}; }
  static Length pct(double v) { return {Kind::percent, v}; }
  bool automatic() const { return kind == Kind::automatic; }
};

struct Item {
  Length width, height, basis;
  double grow = 0, shrink = 1;
  double min_width = 0, min_height = 0, max_width = kNone, max_height = kNone;
  Length margin[4] = {Length::px(0), Length::px(0), Length::px(0), Length::px(0)};  // top right bottom left
  double padding[4] = {0, 0, 0, 0};
  double border[4] = {0, 0, 0, 0};
  bool border_box = false;
  std::string align_self = "auto";
  // The size of the one block the item holds (none when both are zero).
  double content_width = 0, content_height = 0;
};

struct Container {
  std::string direction = "row";
  std::string wrap = "nowrap";
  std::string justify = "flex-start";
  std::string align_items = "stretch";
  std::string align_content = "stretch";
  double row_gap = 0, column_gap = 0;
  double width = 0;   // content width (always given)
  double height = -1;  // content height; negative: auto
  // Bounds of an auto content height: a column flexes its items in the
  // height they give it, a row stretches its line to it.
  double min_height = 0, max_height = kNone;
  double padding = 0, border = 0;  // on every side
  std::vector<Item> items;
};

struct Box {
  double x, y, width, height;  // border box
};

struct Result {
  Box container;  // border box with its top-left at (0, 0)
  std::vector<Box> items;
};

// Lays the container out with its border box's top-left at the origin.
Result solve(const Container& c);

// The container and its items as markup and a style sheet the engine
// reads: `<div id="flex">` holding `<div id="i0">`, `<div id="i1">`, …
std::string to_style(const Container& c);
std::string to_markup(const Container& c);

}  // namespace flexref

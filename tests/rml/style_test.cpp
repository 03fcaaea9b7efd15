// RCSS: selector parsing and specificity, matching, units, colours, var()
// with fallbacks, the cascade's order, inheritance and re-styling.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "rml/rml.h"
#include "style/cascade.h"
#include "style/values.h"

namespace {

// Expected values are packed as the parser packs them: ids from bit 20, classes from bit 10, tags
// from bit 0. "#root menu-list button" is thus (1 << 20) | 2 = 1048578, and comparing two plain
// integers compares ids first, then classes, then tags. Attributes and pseudo-classes count as
// classes, "*" counts nothing, and :not() adds what its argument weighs, so "a:not(#x)" carries an
// id.
TEST(RcssSelectors, SpecificityTable) {
  struct Case {
    const char* selector;
    uint32_t ids, classes, tags;
  } cases[] = {
      {"*", 0, 0, 0},
      {"toast", 0, 0, 1},
      {"toast.info", 0, 1, 1},
      {"#root menu-list button", 1, 0, 2},
      {"window[open] > content", 0, 1, 2},
      {"select-button:focus-visible .value.modified", 0, 3, 1},
      {"a:not(#x)", 1, 0, 1},
      {"li:nth-child(2n+1) + li ~ li", 0, 1, 3},
      {"body.pointer-input:hover", 0, 2, 1},
  };
  // The list is new for each case, so the size check sees what this one selector produced. Both
  // checks are assertions because list[0] is read right after them.
  for (const Case& c : cases) {
    std::vector<Rml::Selector> list;
    ASSERT_TRUE(Rml::parse_selector_list(c.selector, list)) << c.selector;
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].specificity, (c.ids << 20) | (c.classes << 10) | c.tags) << c.selector;
  }
}

// The table covers combinators and commas with nothing on one side, brackets left open, names
// missing after their sign, and a descendant selector inside :not(), which this parser does not
// take.
TEST(RcssSelectors, InvalidSelectorsAreRefused) {
  const char* bad[] = {"", ",", "a,", "a >", "> a", "a[", "a[x=", "a:not(", ".", "#", "a:nth-child(x)",
                       "a::", "a:not(b c)", "a {"};
  for (const char* s : bad) {
    std::vector<Rml::Selector> list;
    EXPECT_FALSE(Rml::parse_selector_list(s, list)) << s;
  }
}

// Matching is tested on a bare element tree without a context or a sheet. The counts in the tests
// depend on this markup: one window, three rows with a key and a value each, the first row with
// the part attribute and the modified value, the third with the class last and the disabled
// attribute.
class MatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_.SetInnerRML(
        "<window id=\"window\" open=\"\" class=\"settings\">"
        "<content><pane><select-button class=\"row\" part=\"a-b\"><key/><value class=\"modified\"/></select-button>"
        "<select-button class=\"row\"><key/><value/></select-button>"
        "<select-button class=\"row last\" disabled=\"\"><key/><value/></select-button></pane></content>"
        "</window>");
  }
  // Each call collects into its own vector, so the counts of successive selectors never add up.
  // The cast keeps the comparison with the signed table column free of mixed signedness.
  int count(const std::string& selector) {
    std::vector<Rml::Element*> out;
    root_.QuerySelectorAll(out, selector);
    return static_cast<int>(out.size());
  }
  Rml::Element root_{"div"};
};

// Some counts need the tree in mind. "window > select-button" is 0 because content and pane lie
// between. "select-button ~ .last" is 1 although two earlier siblings satisfy it, as an element is
// reported once. "[part|=a]" matches "a-b" because the value starts with "a" and a hyphen.
TEST_F(MatchTest, CombinatorsAttributesAndPseudoClasses) {
  struct Case {
    const char* selector;
    int count;
  } cases[] = {
      {"select-button", 3},
      {"window content select-button", 3},
      {"window > select-button", 0},
      {"pane > select-button", 3},
      {"select-button + select-button", 2},
      {"select-button ~ .last", 1},
      {"[part]", 1},
      {"[part|=a]", 1},
      {"[part^=a-]", 1},
      {"[part$=b]", 1},
      {"[part*=\"-\"]", 1},
      {"[class~=last]", 1},
      {"window[open]", 1},
      {"#window.settings", 1},
      {"select-button:first-child", 1},
      {"select-button:last-child", 1},
      {"select-button:nth-child(odd)", 2},
      {"select-button:nth-child(2)", 1},
      {"select-button:nth-last-child(1)", 1},
      {"select-button:not(.last)", 2},
      {"select-button:disabled", 1},
      {"value.modified", 1},
      {"key:empty", 3},
      {"select-button:selected", 0},
      {"toast, popup, select-button", 3},
  };
  for (const Case& c : cases) EXPECT_EQ(count(c.selector), c.count) << c.selector;
  // Pseudo-classes set by code.
  std::vector<Rml::Element*> rows;
  // The pointers collected here are compared by identity below, so the tree must not be rebuilt
  // with SetInnerRML in between.
  root_.QuerySelectorAll(rows, "select-button");
  // The same selector gave 0 in the table above. Now the middle row alone carries the state, and
  // the following queries must see it without any update step.
  rows[1]->SetPseudoClass("selected", true);
  rows[1]->SetPseudoClass("focus-visible", true);
  EXPECT_EQ(count("select-button:selected"), 1);
  EXPECT_EQ(count("pane select-button:focus-visible > value"), 1);
  EXPECT_EQ(root_.QuerySelector(":selected"), rows[1]);
  // Closest walks up from the key, which does not match itself, to the row that contains it.
  EXPECT_EQ(rows[1]->GetChild(0)->Closest("select-button"), rows[1]);
}

TEST(RcssValues, UnitTable) {
  Rml::style::UnitContext ctx;
  ctx.font_size = 20;
  ctx.root_font_size = 10;
  ctx.dp_ratio = 1.5f;
  ctx.viewport_width = 1920;
  ctx.viewport_height = 1080;
  struct Case {
    const char* text;
    float px;
    bool percent;
  } cases[] = {
      {"12px", 12, false}, {"16dp", 24, false}, {"2em", 40, false}, {"1.5rem", 15, false},
      {"10vw", 192, false}, {"50vh", 540, false}, {"25%", 25, true}, {"0", 0, false},
      {"-4dp", -6, false}, {"12pt", 16, false}, {".5em", 10, false},
  };
  for (const Case& c : cases) {
    // A percentage is not resolved here: "25%" keeps the number 25 and sets the flag, since its
    // base is not known to the parser.
    auto l = Rml::style::parse_length(c.text, ctx, false);
    ASSERT_TRUE(l) << c.text;
    EXPECT_FLOAT_EQ(l->value, c.px) << c.text;
    EXPECT_EQ(l->percent, c.percent) << c.text;
  }
  for (const char* bad : {"px", "12qq", "1..2px", "", "--1px", "auto"}) {
    EXPECT_FALSE(Rml::style::parse_length(bad, ctx, false)) << bad;
  }
  // Times come back in seconds and angles in degrees, whatever unit the text used.
  EXPECT_FLOAT_EQ(*Rml::style::parse_time("0.15s"), 0.15f);
  EXPECT_FLOAT_EQ(*Rml::style::parse_time("200ms"), 0.2f);
  EXPECT_FLOAT_EQ(*Rml::style::parse_angle("90deg"), 90.0f);
  // Pi is cut to a few digits and the result is a float, so the half turn is compared within a
  // margin and not for equality.
  EXPECT_NEAR(*Rml::style::parse_angle("3.14159265rad"), 180.0f, 1e-3);
  EXPECT_FLOAT_EQ(*Rml::style::parse_angle("0.25turn"), 90.0f);
}

// Alpha given as a share is scaled to 255 and rounded to the nearest step: 16% is 40.8 and gives
// 41, 45% is 114.75 and gives 115, 50% is 127.5 and gives 128. Short hex forms double each digit,
// so the 8 in "#0008" becomes 0x88.
TEST(RcssValues, ColourTable) {
  struct Case {
    const char* text;
    Rml::Colour c;
  } cases[] = {
      {"#8CE04A", {0x8C, 0xE0, 0x4A, 255}}, {"#fff", {255, 255, 255, 255}},
      {"#0008", {0, 0, 0, 0x88}},           {"#11223344", {0x11, 0x22, 0x33, 0x44}},
      {"rgba(255,255,255,16%)", {255, 255, 255, 41}},
      {"rgba(230, 240, 255, 45%)", {230, 240, 255, 115}},
      {"rgb(10 20 30 / 50%)", {10, 20, 30, 128}}, {"rgba(0,0,0,0.5)", {0, 0, 0, 128}},
      {"transparent", {0, 0, 0, 0}},        {"hsl(120, 100%, 50%)", {0, 255, 0, 255}},
  };
  for (const Case& c : cases) {
    auto got = Rml::style::parse_colour(c.text);
    ASSERT_TRUE(got) << c.text;
    EXPECT_EQ(*got, c.c) << c.text;
  }
  for (const char* bad : {"#12", "rgb(1,2)", "rgba(a,b,c,d)", "nocolour", "#ggg"}) {
    EXPECT_FALSE(Rml::style::parse_colour(bad)) << bad;
  }
}

// Substitution works on text and repeats on what it inserts: var(--gap) becomes var(--unit), then
// 8dp. A fallback runs from the first comma to the matching parenthesis, so the commas inside
// rgba(1, 2, 3, 50%) belong to it. A property that refers to itself is invalid and must end in a
// refusal, not in endless recursion.
TEST(RcssValues, VarSubstitutionTable) {
  std::map<std::string, std::string, std::less<>> vars{
      {"--color-info", "#4AB0E0"},
      {"--color-text-rgb", "230, 240, 255"},
      {"--gap", "var(--unit)"},
      {"--unit", "8dp"},
      {"--self", "var(--self)"},
      {"--empty", ""},
  };
  // A null result means the property is not set. The map's std::less<> allows the search by
  // string_view without building a string, and the returned pointer stays valid because the map
  // does not change while it is in use.
  auto lookup = [&](std::string_view name) -> const std::string* {
    auto it = vars.find(name);
    return it == vars.end() ? nullptr : &it->second;
  };
  struct Case {
    const char* in;
    const char* out;  // null: invalid
  } cases[] = {
      {"var(--color-info)", "#4AB0E0"},
      {"rgba(var(--color-text-rgb), 45%)", "rgba(230, 240, 255, 45%)"},
      {"var(--gap) 2dp", "8dp 2dp"},
      {"var(--missing, 4dp)", "4dp"},
      {"var(--missing, var(--unit))", "8dp"},
      {"var(--missing, rgba(1, 2, 3, 50%))", "rgba(1, 2, 3, 50%)"},
      {"var(--missing)", nullptr},
      {"var(--self)", nullptr},
      {"var(--empty, 1px)", "1px"},
      {"var(nodash)", nullptr},
      {"var(--color-info", nullptr},
  };
  for (const Case& c : cases) {
    // The optional tells an invalid value from a valid one, so the two kinds of case take
    // different branches, and the text is read only after the assertion.
    auto got = Rml::style::substitute_vars(c.in, lookup);
    if (c.out == nullptr) {
      EXPECT_FALSE(got) << c.in;
    } else {
      ASSERT_TRUE(got) << c.in;
      EXPECT_EQ(*got, c.out) << c.in;
    }
  }
}

// No property here refers back to itself, so a check for cycles alone would not stop this. Each
// level holds the one below four times: --v15 would grow to 16 * 4^15 bytes, about 17 thousand
// million. The refusal has to come from a bound that acts during the expansion.
TEST(RcssValues, ExponentialVarExpansionIsBounded) {
  std::map<std::string, std::string, std::less<>> vars;
  vars["--v0"] = "xxxxxxxxxxxxxxxx";
  for (int i = 1; i < 16; ++i) {
    std::string prev = "var(--v" + std::to_string(i - 1) + ")";
    vars["--v" + std::to_string(i)] = prev + prev + prev + prev;
  }
  auto lookup = [&](std::string_view name) -> const std::string* {
    auto it = vars.find(name);
    return it == vars.end() ? nullptr : &it->second;
  };
  EXPECT_FALSE(Rml::style::substitute_vars("var(--v15)", lookup));
}

class CascadeTest : public ::testing::Test {
 protected:
  // The sheet goes into the map before the document is loaded, because the link in the head is
  // resolved through the file reader. The update at the end computes the styles, so callers can
  // read computed values at once.
  Rml::ElementDocument* load(const std::string& sheet, const std::string& body) {
    sheets_["res/rml/test.rcss"] = sheet;
    // The reader looks the path up in the fixture's map at the time of each request and answers
    // nullopt for a path that is not there, so no test touches the disk.
    context_.SetFileReader([this](const std::string& path) -> std::optional<std::string> {
      auto it = sheets_.find(path);
      if (it == sheets_.end()) return std::nullopt;
      return it->second;
    });
    Rml::ElementDocument* doc = context_.LoadDocumentFromMemory(
        "<rml><head><link type=\"text/rcss\" href=\"res/rml/test.rcss\"/></head><body>" + body + "</body></rml>");
    context_.Update();
    return doc;
  }
  // Several expectations use this view size; the ViewInfo built by hand further down repeats it.
  Rml::Context context_{"test", 1000, 500};
  std::map<std::string, std::string> sheets_;
};

// Every competing width is different, so the value read names the winner: 10 and 20 from the type
// and class rules, 30 from the id, 40 from the style attribute, 50 from code.
TEST_F(CascadeTest, SpecificityOrderImportantInlineAndCode) {
  Rml::ElementDocument* doc = load(
      "p { width: 10px; height: 1px !important; }"
      "p.a { width: 20px; }"
      "#x { width: 30px; }"
      "p.a { margin-left: 1px; }"
      "p { margin-left: 2px; }",
      "<p id=\"x\" class=\"a\" style=\"width: 40px; height: 5px\"/><p class=\"a\"/><p/>");
  Rml::Element* x = doc->GetChild(0);
  EXPECT_FLOAT_EQ(x->GetComputedValues().width.value, 40.0f);   // inline beats #id
  EXPECT_FLOAT_EQ(x->GetComputedValues().height.value, 1.0f);   // !important beats inline
  EXPECT_FLOAT_EQ(x->GetComputedValues().margin[Rml::kLeft].value, 1.0f);  // specificity beats order
  EXPECT_FLOAT_EQ(doc->GetChild(1)->GetComputedValues().width.value, 20.0f);
  EXPECT_FLOAT_EQ(doc->GetChild(2)->GetComputedValues().width.value, 10.0f);
  // Setting a property marks the element for restyling; the new value is read after the next
  // Update.
  EXPECT_TRUE(x->SetProperty("width", "50px"));
  context_.Update();
  EXPECT_FLOAT_EQ(x->GetComputedValues().width.value, 50.0f);  // code beats the style attribute
  // Removing the code's value uncovers the one below it, so the style attribute's 40px returns and
  // not the sheet's 30px.
  x->RemoveProperty("width");
  context_.Update();
  EXPECT_FLOAT_EQ(x->GetComputedValues().width.value, 40.0f);
  // A value that does not parse and a name the engine does not know are both reported by the
  // return value.
  EXPECT_FALSE(x->SetProperty("width", "wide"));
  EXPECT_FALSE(x->SetProperty("no-such-property", "1px"));
  EXPECT_TRUE(x->SetProperty("left", "42.5%"));
  context_.Update();
  // The percentage is kept as 42.5 with its flag set, not turned into pixels of the 1000 wide
  // view.
  EXPECT_TRUE(x->GetComputedValues().inset[Rml::kLeft].percent);
  EXPECT_FLOAT_EQ(x->GetComputedValues().inset[Rml::kLeft].value, 42.5f);
}

// With a ratio of 2, the body's 10dp is 20px, outer's 1.5em is 1.5 * 20 = 30px, and inner inherits
// 30px. Its width of 2em is then 2 * 30 = 60, and its height of 3rem is 3 * 20 = 60, equal by
// different routes.
TEST_F(CascadeTest, InheritanceUnitsAndCustomProperties) {
  // The ratio is set before loading so that the update inside load already computes with it.
  context_.SetDensityIndependentPixelRatio(2.0f);
  Rml::ElementDocument* doc = load(
      "body { font-size: 10dp; color: #102030; --color-info: #4AB0E0; --color-text-rgb: 230, 240, 255; }"
      "outer { font-size: 1.5em; gap: 16dp; display: flex; }"
      "inner { width: 2em; height: 3rem; border-color: var(--color-info); "
      "  background-color: rgba(var(--color-text-rgb), 45%); margin: var(--missing, 4dp) 1dp; }"
      "inner.plain { padding: var(--nothing); }",
      "<outer><inner/><inner class=\"plain\"/></outer>");
  Rml::Element* outer = doc->GetChild(0);
  Rml::Element* inner = outer->GetChild(0);
  const Rml::ComputedValues& cv = inner->GetComputedValues();
  EXPECT_FLOAT_EQ(doc->GetComputedValues().font_size, 20.0f);
  EXPECT_FLOAT_EQ(outer->GetComputedValues().font_size, 30.0f);
  EXPECT_FLOAT_EQ(outer->GetComputedValues().row_gap.value, 32.0f);
  EXPECT_EQ(outer->GetComputedValues().display, Rml::Display::flex);
  EXPECT_EQ(cv.colour, (Rml::Colour{0x10, 0x20, 0x30, 255}));  // inherited
  EXPECT_FLOAT_EQ(cv.font_size, 30.0f);
  EXPECT_FLOAT_EQ(cv.width.value, 60.0f);
  EXPECT_FLOAT_EQ(cv.height.value, 60.0f);  // rem: the document's font size
  EXPECT_EQ(cv.border_colour[Rml::kTop], (Rml::Colour{0x4A, 0xB0, 0xE0, 255}));
  EXPECT_EQ(cv.background_colour, (Rml::Colour{230, 240, 255, 115}));
  // The shorthand can be split only after substitution: "var(--missing, 4dp) 1dp" becomes "4dp
  // 1dp", which gives 8px at the top and 2px at the left.
  EXPECT_FLOAT_EQ(cv.margin[Rml::kTop].value, 8.0f);
  EXPECT_FLOAT_EQ(cv.margin[Rml::kLeft].value, 2.0f);
  // A var() without a value or a fallback makes its declaration void, so the padding keeps its
  // initial 0 and the rest of the element's style stands.
  EXPECT_FLOAT_EQ(outer->GetChild(1)->GetComputedValues().padding[Rml::kTop].value, 0.0f);
  // The property is declared on the body, two levels up: custom properties are inherited like the
  // colour.
  EXPECT_EQ(inner->GetCustomProperty("--color-info"), "#4AB0E0");
}

// The return value of update_styles is the number of elements restyled, which is why it is called
// directly here. A context update before it would do the work first and leave nothing to count.
TEST_F(CascadeTest, ClassChangesRestyleOnlyTheDirtySubtree) {
  Rml::ElementDocument* doc = load(
      "row { display: block; } row.modified value { color: #ff0000; } body.covered row { opacity: 0.5; }",
      "<row><value/></row><row><value/></row>");
  Rml::Element* row = doc->GetChild(0);
  row->SetClass("modified", true);
  Rml::style::ViewInfo view{1.0f, 1000, 500};
  EXPECT_EQ(Rml::style::update_styles(*doc, view), 2);  // the row and its value
  EXPECT_EQ(row->GetChild(0)->GetComputedValues().colour, (Rml::Colour{255, 0, 0, 255}));
  // The sibling row's value keeps the initial black: the class on the first row must not reach it.
  EXPECT_EQ(doc->GetChild(1)->GetChild(0)->GetComputedValues().colour, (Rml::Colour{0, 0, 0, 255}));
  // The first pass cleared the marks, so a second one without changes restyles nothing.
  EXPECT_EQ(Rml::style::update_styles(*doc, view), 0);
  doc->SetClass("covered", true);
  // A class on the body can affect everything below it: the body, two rows and two values make 5.
  EXPECT_EQ(Rml::style::update_styles(*doc, view), 5);
  EXPECT_FLOAT_EQ(row->GetComputedValues().opacity, 0.5f);
  row->SetClass("modified", false);
  context_.Update();
  EXPECT_EQ(row->GetChild(0)->GetComputedValues().colour, (Rml::Colour{0, 0, 0, 255}));
}

// Replacing the style text is all or nothing. The accepted text sets 20px over the linked sheet's
// 10px, and after every broken text the width must still be 20: 30 would mean a part was applied,
// 10 that the earlier text was lost.
TEST_F(CascadeTest, BrokenStyleTextReturnsFalseAndChangesNothing) {
  Rml::ElementDocument* doc = load("p { width: 10px; }", "<p/>");
  EXPECT_TRUE(doc->SetStyleText("p { width: 20px; }"));
  context_.Update();
  EXPECT_FLOAT_EQ(doc->GetChild(0)->GetComputedValues().width.value, 20.0f);
  const char* broken[] = {"p { width: 30px; ", "p width: 30px; }", "p { width: wide; }", "p { : 1px }",
                          "p { width: 30px; } }", "/* open", "p[ { width: 30px; }", "p { color: rgb(1,2); }"};
  for (const char* text : broken) {
    EXPECT_FALSE(doc->SetStyleText(text)) << text;
    context_.Update();
    EXPECT_FLOAT_EQ(doc->GetChild(0)->GetComputedValues().width.value, 20.0f) << text;
  }
  EXPECT_TRUE(doc->SetStyleText(""));
  context_.Update();
  EXPECT_FLOAT_EQ(doc->GetChild(0)->GetComputedValues().width.value, 10.0f);
}

// An unknown property is collected and the sheet still parses, while a bad value for a known
// property refuses the whole sheet. The rule inside @media is not among the rules: the three
// counted are the veil ones.
TEST(RcssSheets, KeyframesUnknownPropertiesAndAtRules) {
  std::string error;
  auto sheet = Rml::StyleSheet::Parse(
      "@charset \"utf-8\";\n"
      "@keyframes pulse { from { opacity: 0; } 50%, 75% { opacity: 0.5; } to { opacity: 1; } }\n"
      "@media (min-width: 10px) { p { width: 1px; } }\n"
      "veil { position: absolute; inset: 0; z-index: 1000; opacity: 0;"
      " transition: opacity 0.15s linear-in-out; colour-typo: red; }\n"
      "veil.instant { transition: none; }\n"
      "veil.opening { transition: opacity 0.2s cubic-out; }\n",
      "veil.rcss", &error);
  ASSERT_TRUE(sheet) << error;
  // This is an assertion because at() on the next line throws for a missing name.
  ASSERT_EQ(sheet->keyframes().count("pulse"), 1u);
  const Rml::Keyframes& k = sheet->keyframes().at("pulse");
  ASSERT_EQ(k.blocks.size(), 3u);
  // "50%, 75%" makes one block with two offsets, so the animation has three blocks and not four,
  // and offsets are stored as fractions of 1.
  EXPECT_EQ(k.blocks[1].offsets, (std::vector<float>{0.5f, 0.75f}));
  EXPECT_EQ(sheet->rules().size(), 3u);
  EXPECT_EQ(sheet->unknown_properties(), (std::vector<std::string>{"colour-typo"}));
  EXPECT_FALSE(Rml::StyleSheet::Parse("p { width: 1px; }\n\nq { width: x; }", "bad.rcss", &error));
  // The line number is that of the failing declaration: two line breaks precede it, hence 3.
  EXPECT_EQ(error, "bad.rcss:3: bad declaration 'width: x'");
}

// A refusal quotes the selector or declaration it refused, but only its
// first 120 bytes, cut at a character boundary: a huge one must not make
// a huge log line.
TEST(RcssSheets, RefusalsQuoteAnExcerpt) {
  // The ellipsis is spelled as its three UTF-8 bytes. They come on top of the 120 and appear only
  // when something was cut, so a text of exactly 120 bytes stays as it is.
  const std::string ellipsis = "\xE2\x80\xA6";
  EXPECT_EQ(Rml::style::excerpt("short"), "short");
  EXPECT_EQ(Rml::style::excerpt(std::string(120, 'a')), std::string(120, 'a'));
  // A two-byte character straddling the limit is left out whole.
  EXPECT_EQ(Rml::style::excerpt(std::string(119, 'a') + "\xC3\xA9" + "zz"), std::string(119, 'a') + ellipsis);

  std::string error;
  const std::string huge_selector = "p" + std::string(200000, '!');
  EXPECT_FALSE(Rml::StyleSheet::Parse(huge_selector + " { width: 1px; }", "big.rcss", &error));
  EXPECT_EQ(error, "big.rcss:1: bad selector '" + huge_selector.substr(0, 120) + ellipsis + "'");
  const std::string huge_value = std::string(200000, 'x');
  EXPECT_FALSE(Rml::StyleSheet::Parse("p { height: 2px; width: " + huge_value + "; }", "big.rcss", &error));
  // The limit covers the name and the value together: "width: " takes 7 bytes, which leaves 113 of
  // the value. The parentheses make substr cut the joined text.
  EXPECT_EQ(error, "big.rcss:1: bad declaration '" + ("width: " + huge_value).substr(0, 120) + ellipsis + "'");
  EXPECT_FALSE(Rml::StyleSheet::Parse("@keyframes k { from { opacity: (; } }", "k.rcss", &error));
  // The open parenthesis keeps the semicolon from ending the declaration, so it is quoted as part
  // of it. Declarations inside keyframes carry their own ending in the message.
  EXPECT_EQ(error, "k.rcss:1: bad declaration 'opacity: (;' in keyframe");
}

}  // namespace

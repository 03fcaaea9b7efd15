// Layout box tables for small fixture documents: flex with gaps, growing,
// shrinking and wrapping; inline wrapping with pre-line and break-word;
// absolute percentages, fixed boxes, min/max, shrink-to-fit; scroll clamps
// and scroll-into-view. Text uses the fixed-advance engine: every
// character is half an em wide, ascent 0.8 em, descent 0.2 em.
#include <gtest/gtest.h>

#include <string>

#include "rml/font_engine.h"
#include "rml/rml.h"

namespace {

// An expected box in pixels: x and y are its top left corner in the context, w and h its size with
// padding and border included. A 500px wide box with 5px padding is therefore listed as 510.
struct Rect {
  float x, y, w, h;
};

// Each test calls load() first, because id() and the helpers built on it read doc_, which is null
// until then. A second load() would only point doc_ at the newer document; the fixture never
// deletes either.
class LayoutTest : public ::testing::Test {
 protected:
  Rml::ElementDocument* load(const std::string& style, const std::string& body) {
    context_.SetFontEngine(&fonts_);
    Rml::ElementDocument* doc = context_.LoadDocumentFromMemory(
        "<rml><head><style>body { display: block; font-size: 10px; line-height: 1.2; } div { display: block; }" +
        style + "</style></head><body>" + body + "</body></rml>");
    doc->Show();
    context_.Update();
    doc_ = doc;
    return doc;
  }
  // A missing id is reported with its name but does not end the test, since EXPECT_NE only records
  // the failure. The null is then handed on: expect_boxes() and lines() check for it, while calls
  // chained straight onto id() need the element to exist.
  Rml::Element* id(const char* name) {
    Rml::Element* e = doc_->GetElementById(name);
    EXPECT_NE(e, nullptr) << name;
    return e;
  }
  // Compares boxes to within 0.01px, which leaves room for float rounding in shares and
  // percentages. Positions are those in the context, not relative to the parent, so a child's row
  // already contains the offsets of its ancestors.
  void expect_boxes(std::initializer_list<std::pair<const char*, Rect>> table) {
    for (const auto& [name, r] : table) {
      Rml::Element* e = id(name);
      // id() has already recorded the failure, so the remaining rows of the table can still be
      // checked.
      if (e == nullptr) continue;
      const Rml::LayoutBox& b = e->GetBox();
      EXPECT_NEAR(b.x, r.x, 0.01) << name << " x";
      EXPECT_NEAR(b.y, r.y, 0.01) << name << " y";
      EXPECT_NEAR(b.width, r.w, 0.01) << name << " width";
      EXPECT_NEAR(b.height, r.h, 0.01) << name << " height";
    }
  }
  // Returns one string per text fragment, in order, so a wrapped text gives its lines. Only direct
  // text children are read; text inside nested elements is left out, and a missing element gives
  // an empty list.
  std::vector<std::string> lines(const char* name) {
    std::vector<std::string> out;
    Rml::Element* e = id(name);
    for (int i = 0; e != nullptr && i < e->GetNumChildren(); ++i) {
      if (!e->GetChild(i)->IsTextNode()) continue;
      for (const Rml::TextFragment& f : static_cast<Rml::ElementText*>(e->GetChild(i))->fragments()) {
        out.push_back(f.text);
      }
    }
    return out;
  }

  // Declared before context_, which is handed its address in load(). Members are destroyed in
  // reverse order, so the engine outlives the context that points to it.
  Rml::FixedFontEngine fonts_;
  Rml::Context context_{"layout", 800, 600};
  Rml::ElementDocument* doc_ = nullptr;
};

TEST_F(LayoutTest, FlexRowWithGapGrowAndAlignment) {
  // The padding puts the first item at x 5. b has a base size of 0 and gets 110, c gets 50 + 220 =
  // 270, so b starts at 5 + 100 + 10 = 115 and c at 115 + 110 + 10 = 235. Centring places b at 5 +
  // (80 - 40) / 2 = 25. In #d the 150px left over by three 50px items go between them as two
  // spaces of 75.
  load("#row { display: flex; width: 500px; height: 80px; gap: 10px; padding: 5px; align-items: center; }"
       "#a { width: 100px; height: 20px; } #b { flex: 1; height: 40px; } #c { flex: 2 1 50px; height: 10px; }"
       "#d { display: flex; width: 300px; justify-content: space-between; } #d div { width: 50px; height: 5px; }",
       "<div id=\"row\"><div id=\"a\"/><div id=\"b\"/><div id=\"c\"/></div>"
       "<div id=\"d\"><div id=\"d1\"/><div id=\"d2\"/><div id=\"d3\"/></div>");
  // Free space: 500 - 100 - 0 - 50 - 2 * 10 = 330, shared 1 : 2.
  expect_boxes({{"row", {0, 0, 510, 90}},
                {"a", {5, 35, 100, 20}},
                {"b", {115, 25, 110, 40}},
                {"c", {235, 40, 270, 10}},
                {"d1", {0, 90, 50, 5}},
                {"d2", {125, 90, 50, 5}},
                {"d3", {250, 90, 50, 5}}});
}

TEST_F(LayoutTest, FlexColumnWrapShrinkAndMinMax) {
  // An equal split of the column's 110 would give c2 55, over its maximum, so it stops at 40 and
  // c3 gets 70. In #wrap a third item would need 640 of 500px, so it starts a line at 200 + 30 +
  // 10 = 240. In #shrink each item would lose 50 of the 100 excess; s2 can give only 20, so s1
  // gives 80 and ends at 120. The reversed row starts from the right edge, at 100 - 10 = 90.
  load("#col { display: flex; flex-direction: column; height: 200px; width: 100px; row-gap: 20px; }"
       "#c1 { height: 50px; } #c2 { flex-grow: 1; max-height: 40px; } #c3 { flex-grow: 1; }"
       "#wrap { display: flex; flex-wrap: wrap; width: 500px; gap: 10px 20px; }"
       "#wrap div { width: 200px; height: 30px; }"
       "#shrink { display: flex; width: 300px; } #s1 { width: 200px; height: 1px; } "
       "#s2 { width: 200px; height: 1px; min-width: 180px; }"
       "#rev { display: flex; flex-direction: row-reverse; width: 100px; } #rev div { width: 10px; height: 10px; }",
       "<div id=\"col\"><div id=\"c1\"/><div id=\"c2\"/><div id=\"c3\"/></div>"
       "<div id=\"wrap\"><div id=\"w1\"/><div id=\"w2\"/><div id=\"w3\"/></div>"
       "<div id=\"shrink\"><div id=\"s1\"/><div id=\"s2\"/></div>"
       "<div id=\"rev\"><div id=\"r1\"/><div id=\"r2\"/></div>");
  // Column: free 200 - 50 - 40 = 110; c2 is held at 40 and c3 takes the rest.
  expect_boxes({{"c1", {0, 0, 100, 50}},
                {"c2", {0, 70, 100, 40}},
                {"c3", {0, 130, 100, 70}},
                {"w1", {0, 200, 200, 30}},
                {"w2", {220, 200, 200, 30}},
                {"w3", {0, 240, 200, 30}},
                {"wrap", {0, 200, 500, 70}},
                // Shrink 100 by base size; s2 is frozen at its minimum.
                {"s1", {0, 270, 120, 1}},
                {"s2", {120, 270, 180, 1}},
                {"r1", {90, 271, 10, 10}},
                {"r2", {80, 271, 10, 10}}});
}

TEST_F(LayoutTest, InlineWrappingPreLineAndBreakWord) {
  load("#p { width: 50px; } #pre { width: 200px; white-space: pre-line; }"
       "#bw { width: 25px; word-break: break-word; } #center { width: 100px; text-align: center; }",
       "<div id=\"p\">aaaa bbbb cccc</div>"
       "<div id=\"pre\">one  two\n  three</div>"
       "<div id=\"bw\">abcdefghijkl</div>"
       "<div id=\"center\">ab</div>"
       "<div id=\"mixed\">Press <b id=\"b\" style=\"font-size: 20px\">F1</b> now</div>");
  // "aaaa bbbb" takes 45 of the 50px and a third word would make it 70. The space at the break
  // belongs to neither line.
  EXPECT_EQ(lines("p"), (std::vector<std::string>{"aaaa bbbb", "cccc"}));
  expect_boxes({{"p", {0, 0, 50, 24}}});
  // pre-line collapses the run of spaces to one and keeps the newline as a break; the spaces that
  // open the second line are dropped.
  EXPECT_EQ(lines("pre"), (std::vector<std::string>{"one two", "three"}));
  // A 25px box holds five 5px characters, so the unbroken word is cut after every fifth and the
  // rest forms a last short line.
  EXPECT_EQ(lines("bw"), (std::vector<std::string>{"abcde", "fghij", "kl"}));
  Rml::Element* center = id("center");
  const auto& f = static_cast<Rml::ElementText*>(center->GetChild(0))->fragments();
  // An ASSERT rather than an EXPECT, because f[0] below needs the fragment to exist. The text is
  // 10px wide in a 100px box, so centring starts it at 45.
  ASSERT_EQ(f.size(), 1u);
  EXPECT_FLOAT_EQ(f[0].x, 45.0f);
  // Mixed sizes: the 20px run sets the line's ascent (16 + 2 half-leading).
  Rml::Element* b = id("b");
  // "Press " is six characters of 5px, which puts the bold run at 30. At 20px its two characters
  // are 10px wide each. The line height is a factor, so it becomes 24 for this run, and the
  // smaller text fits within that.
  EXPECT_NEAR(b->GetBox().x, 30.0f, 0.01);
  EXPECT_NEAR(b->GetBox().width, 20.0f, 0.01);
  EXPECT_NEAR(id("mixed")->GetBox().height, 24.0f, 0.01);
}

TEST_F(LayoutTest, AbsoluteRelativeFixedAndShrinkToFit) {
  // Insets and percentages resolve against #frame after its own move to (10, 5): abs starts at 10
  // + 100 and 5 + 100. #fit shrinks to six characters plus padding, 30 + 4 = 34. #fixed ignores
  // the frame it is nested in and uses the 800px context: 800 - 10 - 50 = 740. #mm stays at y 200,
  // since the frame's relative offset does not push later boxes, and its 50% of 800 is cut to 100.
  load("#frame { position: relative; width: 400px; height: 200px; margin-left: 10px; top: 5px; }"
       "#abs { position: absolute; left: 25%; top: 50%; width: 50%; height: 10%; }"
       "#br { position: absolute; right: 0; bottom: 0; width: 10px; height: 10px; }"
       "#fit { position: absolute; left: 0; top: 0; padding: 2px; }"
       "#inset { position: absolute; left: 10px; right: 10px; top: 10px; bottom: 10px; }"
       "#fixed { position: fixed; right: 10px; top: 10px; width: 50px; height: 20px; }"
       "#mm { width: 50%; max-width: 100px; min-height: 30px; }"
       "#ib { display: inline-block; padding: 1px; }",
       "<div id=\"frame\"><div id=\"abs\"/><div id=\"br\"/><div id=\"fit\">abc de</div><div id=\"inset\"/>"
       "<div id=\"fixed\"/></div><div id=\"mm\"/><div id=\"line\">x<span id=\"ib\">yy</span></div>");
  expect_boxes({{"frame", {10, 5, 400, 200}},
                {"abs", {110, 105, 200, 20}},
                {"br", {400, 195, 10, 10}},
                {"fit", {10, 5, 34, 16}},
                {"inset", {20, 15, 380, 180}},
                {"fixed", {740, 10, 50, 20}},
                {"mm", {0, 200, 100, 30}},
                {"ib", {5, 230, 12, 14}}});
}

TEST_F(LayoutTest, ScrollOffsetsClampAndScrollIntoView) {
  load("#list { height: 100px; overflow: auto; } #list div { height: 30px; }",
       "<div id=\"list\"><div id=\"r0\"/><div id=\"r1\"/><div id=\"r2\"/><div id=\"r3\"/><div id=\"r4\"/>"
       "<div id=\"r5\"/><div id=\"r6\"/><div id=\"r7\"/><div id=\"r8\"/><div id=\"r9\"/></div>");
  // Ten rows of 30px in a 100px view leave offsets from 0 to 300 - 100 = 200. Both ends are
  // overshot below, and the offset is read after Update(). Boxes include the scroll, so at 200 the
  // first row lies at -200.
  Rml::Element* list = id("list");
  EXPECT_FLOAT_EQ(list->GetScrollHeight(), 300.0f);
  list->SetScrollTop(1000);
  context_.Update();
  EXPECT_FLOAT_EQ(list->GetScrollTop(), 200.0f);
  EXPECT_FLOAT_EQ(id("r0")->GetBox().y, -200.0f);
  list->SetScrollTop(-5);
  context_.Update();
  EXPECT_FLOAT_EQ(list->GetScrollTop(), 0.0f);

  // start is the offset before the call and expected the one after it. r5 covers 150 to 180 in the
  // content: aligned to its start that is 150, centred 165 - 50 = 115, to its end 180 - 100 = 80.
  // Centring r9 would need 285 - 50 = 235 and r0 15 - 50 = -35, both beyond the range of 0 to 200.
  struct Case {
    const char* row;
    Rml::ScrollAlignment align;
    float start;
    float expected;
  } cases[] = {
      {"r5", Rml::ScrollAlignment::start, 0, 150},
      {"r5", Rml::ScrollAlignment::center, 0, 115},
      {"r5", Rml::ScrollAlignment::end, 0, 80},
      {"r5", Rml::ScrollAlignment::nearest, 0, 80},     // below the view: its end
      {"r5", Rml::ScrollAlignment::nearest, 200, 150},  // above the view: its start
      {"r2", Rml::ScrollAlignment::nearest, 50, 50},    // already shown: no move
      {"r9", Rml::ScrollAlignment::center, 0, 200},     // clamped
      {"r0", Rml::ScrollAlignment::center, 100, 0},     // clamped
  };
  for (const Case& c : cases) {
    // Every case sets its own starting offset and lays it out before scrolling, so no case depends
    // on where the previous one ended.
    list->SetScrollTop(c.start);
    context_.Update();
    Rml::ScrollIntoViewOptions options;
    options.vertical = c.align;
    // An instant scroll shows in GetScrollTop() as soon as the call returns, so no Update() is
    // needed before the check.
    options.behavior = Rml::ScrollBehavior::instant;
    id(c.row)->ScrollIntoView(options);
    EXPECT_FLOAT_EQ(list->GetScrollTop(), c.expected) << c.row << " from " << c.start;
  }
}

TEST_F(LayoutTest, SmoothScrollIntoViewGlidesOnTheClock) {
  double now = 5.0;
  // The lambda captures now by reference, so assigning to it moves the context's clock and the
  // test never waits on real time.
  context_.SetTimeSource([&] { return now; });
  load("#list { height: 100px; overflow: auto; } #list div { height: 30px; }",
       "<div id=\"list\"><div/><div/><div/><div/><div/><div/><div id=\"r6\"/><div/><div/><div/></div>");
  Rml::ScrollIntoViewOptions options;
  options.vertical = Rml::ScrollAlignment::start;
  options.behavior = Rml::ScrollBehavior::smooth;
  id("r6")->ScrollIntoView(options);
  // Starting a smooth scroll does not move the list; the offset changes as Update() reads later
  // times. The target is 6 * 30 = 180, below the maximum of 200, so no clamp disturbs the curve.
  EXPECT_FLOAT_EQ(id("list")->GetScrollTop(), 0.0f);
  now = 5.125;  // halfway: cubic-out gives 7/8 of the way
  context_.Update();
  // Cubic-out at half time is 1 - 0.5^3 = 0.875, which makes 157.5 of the 180px.
  EXPECT_NEAR(id("list")->GetScrollTop(), 180.0f * 0.875f, 0.01);
  // Well past the end of the glide, the offset must rest exactly on the target and not run beyond
  // it.
  now = 6.0;
  context_.Update();
  EXPECT_FLOAT_EQ(id("list")->GetScrollTop(), 180.0f);
  EXPECT_FLOAT_EQ(id("r6")->GetBox().y, 0.0f);
}

TEST_F(LayoutTest, DisplayNoneAndRelayoutAfterChanges) {
  load("#a { height: 10px; } #b { height: 20px; } .gone { display: none; }",
       "<div id=\"a\"/><div id=\"b\"/>");
  EXPECT_FLOAT_EQ(id("b")->GetBox().y, 10.0f);
  // With display: none the element leaves the flow, so b moves up from 10 to 0. The removed
  // element's box is marked as not laid out, which tells it apart from a box of zero size.
  id("a")->SetClass("gone", true);
  context_.Update();
  EXPECT_FALSE(id("a")->GetBox().laid_out);
  EXPECT_FLOAT_EQ(id("b")->GetBox().y, 0.0f);
  EXPECT_FALSE(id("a")->IsVisible());
  EXPECT_TRUE(id("b")->IsVisible());
  // The property set on the element overrides the sheet's 20px. The value is in dp, so the new
  // ratio has to be applied to it again on the next Update(): 5 * 2 = 10px.
  id("b")->SetProperty("height", "5dp");
  context_.SetDensityIndependentPixelRatio(2.0f);
  context_.Update();
  EXPECT_FLOAT_EQ(id("b")->GetBox().height, 10.0f);
}

// A relative offset moves a flex item (with its children), an item of an
// absolutely positioned flex box and an inline-block from where it would
// be without it; percentages take the containing block's width or height.
// The boxes stay there when a change lays their containers out again.
TEST_F(LayoutTest, RelativeOffsetsMoveFlexItemsAndInlineBlocks) {
  // An offset moves only its own box and what is inside it; neighbours stay where they would be
  // without it. p1 is drawn at 405 but still holds the place from 400 to 420, so p2 is measured
  // from 420. In the same way ib2 starts from 10 + 10 + 5 = 25, whatever the offset of ib.
  load("#row { display: flex; width: 200px; height: 50px; }"
       "#r1 { width: 40px; height: 20px; position: relative; left: 5dp; top: 7dp; } #r1c { height: 5px; }"
       "#r2 { width: 30px; height: 10px; position: relative; right: 10%; bottom: 20%; }"
       "#col { display: flex; flex-direction: column; width: 300px; height: 100px; }"
       "#c1 { height: 20px; position: relative; left: 20%; }"
       "#c2 { width: 50px; height: 10px; position: relative; top: 10%; }"
       "#line { width: 300px; }"
       "#ib { display: inline-block; position: relative; left: 5dp; top: 7dp; }"
       "#ib2 { display: inline-block; position: relative; left: 10%; }"
       "#pop { position: absolute; left: 400px; top: 300px; display: flex; width: 100px; height: 40px; }"
       "#p1 { width: 20px; height: 10px; position: relative; left: 5dp; top: 7dp; }"
       "#p2 { width: 10px; height: 10px; position: relative; left: 10%; top: 50%; }",
       "<div id=\"row\"><div id=\"r1\"><div id=\"r1c\"/></div><div id=\"r2\"/></div>"
       "<div id=\"col\"><div id=\"c1\"/><div id=\"c2\"/></div>"
       "<div id=\"line\">ab<span id=\"ib\">cd</span> <span id=\"ib2\">e</span></div>"
       "<div id=\"pop\"><div id=\"p1\"/><div id=\"p2\"/></div>");
  expect_boxes({{"r1", {5, 7, 40, 20}},
                {"r1c", {5, 7, 40, 5}},
                {"r2", {20, -10, 30, 10}},  // from (40, 0) by 10% of 200 and 20% of 50
                {"c1", {60, 50, 300, 20}},
                {"c2", {0, 80, 50, 10}},  // from (0, 70) by 10% of 100
                {"line", {0, 150, 300, 12}},
                {"ib", {15, 157, 10, 12}},  // from (10, 150)
                {"ib2", {55, 150, 5, 12}},  // from (25, 150) by 10% of 300
                {"p1", {405, 307, 20, 10}},
                {"p2", {430, 320, 10, 10}}});  // from (420, 300) by 10% of 100 and 50% of 40
  // One change in each of the four containers makes them lay out again over boxes that were
  // already offset. An offset added a second time would put r1 at (10, 14), and a lost one at (0,
  // 0). The longer text widens ib by 5, so ib2 moves from 55 to 60.
  id("r1c")->SetProperty("height", "6px");
  id("c2")->SetProperty("width", "60px");
  static_cast<Rml::ElementText*>(id("ib")->GetChild(0))->SetText("cde");
  id("p2")->SetProperty("width", "12px");
  context_.Update();
  expect_boxes({{"r1", {5, 7, 40, 20}},
                {"r1c", {5, 7, 40, 6}},
                {"c2", {0, 80, 60, 10}},
                {"ib", {15, 157, 15, 12}},
                {"ib2", {60, 150, 5, 12}},
                {"p1", {405, 307, 20, 10}},
                {"p2", {430, 320, 12, 10}}});
}

// A flex column whose height comes from its min-height hands the space
// below its content to its items, as a fixed height would: an auto margin
// takes it (a save-slot card's footer), justify-content centres in it and
// flex-grow fills it. The cards sit in a wrapping row, each as high as its
// min-height.
TEST_F(LayoutTest, MinHeightColumnGivesItsItemsTheFreeSpace) {
  // Sizes in the sheet exclude padding and border, so the card is 260 + 8 = 268 high and a slot
  // 120 + 12 + 4 = 136 wide. No height is set on the columns, so the free space can come only from
  // min-height. Two slots and their gap take 136 + 10 + 136 = 282 of 300px and share a line.
  load("#card { display: flex; flex-direction: column; width: 100px; min-height: 260px; padding: 4px; }"
       "#title { height: 30px; } #foot { margin-top: auto; height: 20px; }"
       "#mid { display: flex; flex-direction: column; width: 100px; min-height: 260px; justify-content: center; }"
       "#centre { height: 40px; }"
       "#grow { display: flex; flex-direction: column; width: 100px; min-height: 260px; }"
       "#g1 { height: 60px; } #g2 { flex-grow: 1; height: 20px; }"
       "#slots { display: flex; flex-wrap: wrap; gap: 10px; width: 300px; align-items: flex-start; }"
       ".slot { display: flex; flex-direction: column; width: 120px; min-height: 100px; padding: 6px;"
       " border: 2px #ffffff; }"
       ".slot-footer { display: flex; margin-top: auto; justify-content: space-between; }",
       "<div id=\"card\"><div id=\"title\"/><div id=\"foot\"/></div>"
       "<div id=\"mid\"><div id=\"centre\"/></div>"
       "<div id=\"grow\"><div id=\"g1\"/><div id=\"g2\"/></div>"
       "<div id=\"slots\"><div class=\"slot\" id=\"s1\"><div>Slot 1</div><div>Day 3</div>"
       "<div class=\"slot-footer\" id=\"f1\"><span>12:04</span><span id=\"size1\">2 MB</span></div></div>"
       "<div class=\"slot\" id=\"s2\"><div>Slot 2</div>"
       "<div class=\"slot-footer\" id=\"f2\"><span>0:10</span></div></div></div>");
  // g2 grows from 20 to the 200 that g1 leaves of 260. size1 is four characters wide and ends at
  // the footer's right edge: 8 + 120 - 20 = 108. Both footers end at the same height although the
  // first slot has one more line of text above.
  expect_boxes({{"card", {0, 0, 108, 268}},
                {"title", {4, 4, 100, 30}},
                {"foot", {4, 244, 100, 20}},  // 4 + 260 - 20
                {"mid", {0, 268, 100, 260}},
                {"centre", {0, 378, 100, 40}},  // 268 + (260 - 40) / 2
                {"g1", {0, 528, 100, 60}},
                {"g2", {0, 588, 100, 200}},
                {"s1", {0, 788, 136, 116}},
                {"f1", {8, 884, 120, 12}},  // 788 + 8 + 100 - 12
                {"size1", {108, 884, 20, 12}},
                {"s2", {146, 788, 136, 116}},
                {"f2", {154, 884, 120, 12}}});
}

// Inline-blocks sit on their line by their last line's baseline and
// inline-flex boxes by their first; a box with no line box, or one that
// clips, by its bottom margin edge. Key caps of two sizes in a line of
// text share its baseline.
TEST_F(LayoutTest, InlineBlocksSitOnTheirLinesBaseline) {
  // Each line isolates one baseline rule, and its height shows which rule was used. In l2, sitting
  // on the first baseline instead of the last would give 9 above and 15 below; the text beside it
  // would then move up by 12. In l5 the clipping box stands with its bottom edge on the baseline,
  // so the line is 12 + 3 = 15 high instead of 12.
  load(".cap { display: inline-block; padding: 1px 3px; border: 1px #ffffff; } .small { font-size: 8px; }"
       "#ibt { display: inline-block; } #two { display: inline-block; width: 10px; }"
       "#empty { display: inline-block; width: 8px; height: 20px; margin-bottom: 2px; }"
       "#fc { display: inline-flex; flex-direction: column; padding: 2px; }"
       "#sc { display: inline-block; overflow: hidden; }",
       "<div id=\"l1\">ab <span id=\"ibt\">cd</span> ef</div>"
       "<div id=\"p\">Press <span class=\"cap\" id=\"k1\">A</span> <span class=\"cap small\" id=\"k2\">B</span>"
       " to jump</div>"
       "<div id=\"l2\">x<span id=\"two\">aa bb</span></div>"
       "<div id=\"l3\">y<span id=\"empty\"/></div>"
       "<div id=\"l4\">z<span id=\"fc\"><div>a</div><div>b</div></span></div>"
       "<div id=\"l5\">w<span id=\"sc\">q</span></div>");
  // Line ascent and descent of the 10px text: 9 and 3.
  expect_boxes({{"l1", {0, 0, 800, 12}},  // the text's line height
                {"ibt", {15, 0, 10, 12}},
                // Caps: baselines 1 + 1 + 9 = 11 and 1 + 1 + 7.2 = 9.2 below their tops.
                {"p", {0, 12, 800, 16}},
                {"k1", {30, 12, 13, 16}},
                {"k2", {48, 13.8f, 12, 13.6f}},
                // Two lines: the last baseline is 12 + 9 below its top.
                {"l2", {0, 28, 800, 24}},
                {"two", {5, 28, 10, 24}},
                {"l3", {0, 52, 800, 25}},  // 20 + 2 above the baseline, 3 below
                {"empty", {5, 52, 8, 20}},
                {"l4", {0, 77, 800, 28}},  // the first item's baseline: 2 + 9
                {"fc", {5, 77, 9, 28}},
                {"l5", {0, 105, 800, 15}},
                {"sc", {5, 105, 5, 12}}});
  // Gives the baseline of a text node's first fragment in context coordinates. It takes the text
  // node itself, hence the GetChild(0) at the calls. A text with no fragments gives -1, which no
  // baseline expected here equals.
  auto baseline_of = [&](Rml::Element* text) {
    const auto& f = static_cast<Rml::ElementText*>(text)->fragments();
    return f.empty() ? -1.0f : f.front().y + f.front().baseline;
  };
  float line = baseline_of(id("p")->GetChild(0));
  // The larger cap sets the line: its baseline is 11 below its top, and the line starts at 12. The
  // small cap hangs from the same 23, which is why its top is at 23 - 9.2 = 13.8.
  EXPECT_NEAR(line, 23.0f, 0.01);
  EXPECT_NEAR(baseline_of(id("k1")->GetChild(0)), line, 0.01);
  EXPECT_NEAR(baseline_of(id("k2")->GetChild(0)), line, 0.01);
  // baseline_of() reads the first line of #two, at 28 + 9 = 37. One line height more gives its
  // last line, at 49, where the text beside it must sit.
  EXPECT_NEAR(baseline_of(id("two")->GetChild(0)) + 12, baseline_of(id("l2")->GetChild(0)), 0.01);
}

}  // namespace

namespace {

// After a series of changes, the cached incremental layout must equal a
// fresh layout of the same final document.
// A positioned box without offsets whose containing block lies further
// out sits where it would in flow, also when a box between moved after
// laying it out: a flex item placed along its row, a relative offset, a
// scrolled list (as a drop-down's pop-over in a settings row).
TEST_F(LayoutTest, StaticPositionsFollowBoxesMovedAfterLayout) {
  // None of the direct parents of in-flex and in-pane is positioned, so #window is their
  // containing block, yet with no offsets they must keep their place in the flow. in-flex follows
  // its item to 30 + 10 = 40, and in-rel takes on the (5, 7) offset of #rel.
  load("#window { position: absolute; left: 0; top: 0; width: 100px; height: 100px; }"
       "#row { display: flex; flex-direction: row; gap: 10px; }"
       ".item { width: 30px; height: 20px; }"
       "#rel { position: relative; left: 5px; top: 7px; height: 10px; }"
       "#pane { overflow-y: auto; height: 40px; } .line { height: 30px; }"
       ".pop { position: absolute; width: 4px; height: 4px; }",
       "<div id=\"window\"><div id=\"row\"><div class=\"item\"/><div class=\"item\" id=\"i2\">"
       "<div class=\"pop\" id=\"in-flex\"/></div></div>"
       "<div id=\"rel\"><div class=\"pop\" id=\"in-rel\" style=\"position: fixed\"/></div>"
       "<div id=\"pane\"><div class=\"line\"/><div class=\"line\" id=\"second\"><div class=\"pop\" id=\"in-pane\"/>"
       "</div><div class=\"line\"/></div></div>");
  expect_boxes({{"i2", {40, 0, 30, 20}},
                {"in-flex", {40, 0, 4, 4}},
                {"rel", {5, 27, 100, 10}},
                {"in-rel", {5, 27, 4, 4}},
                {"second", {0, 60, 100, 30}},
                {"in-pane", {0, 60, 4, 4}}});
  // The pane shows 40 of 90px, so 25 is within its range of 0 to 50. The pop-over is not contained
  // by the pane but still has to move with its row, from 60 to 35.
  id("pane")->SetScrollTop(25);
  context_.Update();
  expect_boxes({{"second", {0, 35, 100, 30}}, {"in-pane", {0, 35, 4, 4}}});
}

// Context a is laid out after every step and can carry results from one to the next; context b
// goes from its first layout straight to the last state. Only the two are compared, with no fixed
// numbers, so the test does not depend on the text metrics in use.
TEST(LayoutCache, IncrementalLayoutEqualsAFreshOne) {
  const std::string sheet =
      "<style>body { display: block; font-size: 10px; } div, row, cell { display: block; }"
      "#win { position: absolute; inset: 10px; display: flex; flex-direction: column; }"
      "#list { display: flex; flex-direction: column; flex: 1; overflow: auto; gap: 2px; }"
      "row { display: flex; align-items: center; gap: 4px; padding: 2px; }"
      "row cell.key { flex: 1; } row.big { padding: 8px; } cell.wide { width: 50%; }"
      ".gone { display: none; } .tall { height: 40px; } #abs { position: absolute; left: 10%; top: 5px; }"
      "</style>";
  std::string body = "<div id=\"win\"><div id=\"head\">Head line</div><div id=\"list\">";
  // Thirty rows against five that change() touches: the others keep their content from step to
  // step, and may only shift when a row above them changes height.
  for (int i = 0; i < 30; ++i) {
    body += "<row id=\"r" + std::to_string(i) + "\"><cell class=\"key\">Row " + std::to_string(i) +
            "</cell><cell id=\"v" + std::to_string(i) + "\">value " + std::to_string(i) + "</cell></row>";
  }
  body += "</div><div id=\"abs\">x</div></div>";
  auto build = [&](Rml::Context& context) {
    Rml::ElementDocument* doc =
        context.LoadDocumentFromMemory("<rml><head>" + sheet + "</head><body>" + body + "</body></rml>");
    doc->Show();
    context.Update();
    return doc;
  };
  // Every setting is a function of step alone and is written outright, never toggled, so running
  // step 3 by itself gives the same state as running 0 to 3. In that state r3 is not big, v7 is
  // wide, r9 is shown, v12 is tall, v20 has the long text and the scroll is 111.
  auto change = [](Rml::ElementDocument* doc, int step) {
    doc->GetElementById("r3")->SetClass("big", step % 2 == 0);
    doc->GetElementById("v7")->SetClass("wide", step % 3 == 0);
    doc->GetElementById("r9")->SetClass("gone", step == 2);
    doc->GetElementById("v12")->SetClass("tall", step >= 1);
    static_cast<Rml::ElementText*>(doc->GetElementById("v20")->GetChild(0))->SetText(step % 2 ? "a much longer value text" : "short");
    doc->GetElementById("list")->SetScrollTop(static_cast<float>(step * 37));
  };
  Rml::Context a("a", 400, 300), b("b", 400, 300);
  Rml::ElementDocument* doc_a = build(a);
  // Update() inside the loop makes each step start from the layout of the one before. The steps go
  // both ways: r9 is hidden at 2 and returns at 3, and v7 is wide at 0, narrow at 1 and 2, then
  // wide again.
  for (int step = 0; step < 4; ++step) {
    change(doc_a, step);
    a.Update();
  }
  Rml::ElementDocument* doc_b = build(b);
  change(doc_b, 3);
  b.Update();
  std::vector<Rml::Element*> all_a, all_b;
  doc_a->QuerySelectorAll(all_a, "*");
  doc_b->QuerySelectorAll(all_b, "*");
  // The elements are paired by index, which holds because both documents come from the same markup
  // and no step adds or removes one. Stopping on unequal counts keeps all_b[i] in range.
  ASSERT_EQ(all_a.size(), all_b.size());
  for (size_t i = 0; i < all_a.size(); ++i) {
    const Rml::LayoutBox& x = all_a[i]->GetBox();
    const Rml::LayoutBox& y = all_b[i]->GetBox();
    std::string what = all_a[i]->GetTagName() + "#" + all_a[i]->GetId();
    // EXPECT_FLOAT_EQ allows only a few units in the last place, so the repeated layouts may not
    // build up drift.
    EXPECT_FLOAT_EQ(x.x, y.x) << what;
    EXPECT_FLOAT_EQ(x.y, y.y) << what;
    EXPECT_FLOAT_EQ(x.width, y.width) << what;
    EXPECT_FLOAT_EQ(x.height, y.height) << what;
  }
  EXPECT_FLOAT_EQ(doc_a->GetElementById("list")->GetScrollTop(), doc_b->GetElementById("list")->GetScrollTop());
}

}  // namespace

namespace {

// Boxes laid out again in place after changes inside an inline-block on a
// line of text, a relative row holding an absolute pop-over, a min-height
// card and a scrolled list end where a fresh layout of the final document
// puts them, one change at a time.
TEST(LayoutCache, ChangesLaidOutInPlaceEqualAFreshLayout) {
  const std::string rml =
      "<rml><head><style>body { display: block; font-size: 10px; } div, card, foot { display: block; }"
      ".cap { display: inline-block; padding: 1px 3px; } #row { position: relative; display: flex; gap: 4px; }"
      "#pop { position: absolute; left: 0; top: 100%; } .wide { width: 80px; } .big { font-size: 16px; }"
      "card { display: flex; flex-direction: column; min-height: 80px; width: 120px; } foot { margin-top: auto; }"
      "#list { height: 40px; overflow: auto; } #list div { height: 15px; } .tall { height: 25px; }</style></head>"
      "<body><div id=\"line\">Press <span class=\"cap\" id=\"cap\">A</span> to jump</div>"
      "<div id=\"row\"><div id=\"a\">left</div><div id=\"b\">right<div id=\"pop\">menu</div></div></div>"
      "<card id=\"card\"><div id=\"name\">Slot 1</div><foot id=\"foot\">12:04</foot></card>"
      "<div id=\"list\"><div id=\"l0\"/><div id=\"l1\"/><div id=\"l2\"/><div id=\"l3\"/></div></body></rml>";
  using Change = void (*)(Rml::ElementDocument*);
  // The captureless lambdas convert to plain function pointers and work on whichever document they
  // are given. Their order matters: the second one changes the font of a cap whose text the first
  // has already replaced, so the same box is laid out again twice.
  const Change changes[] = {
      [](Rml::ElementDocument* d) { static_cast<Rml::ElementText*>(d->GetElementById("cap")->GetChild(0))->SetText("Esc"); },
      [](Rml::ElementDocument* d) { d->GetElementById("cap")->SetClass("big", true); },
      [](Rml::ElementDocument* d) { d->GetElementById("a")->SetClass("wide", true); },
      [](Rml::ElementDocument* d) { d->GetElementById("pop")->SetClass("big", true); },
      [](Rml::ElementDocument* d) { d->GetElementById("name")->SetClass("big", true); },
      [](Rml::ElementDocument* d) { static_cast<Rml::ElementText*>(d->GetElementById("foot")->GetChild(0))->SetText("a longer time text"); },
      [](Rml::ElementDocument* d) { d->GetElementById("l1")->SetClass("tall", true); },
      [](Rml::ElementDocument* d) { d->GetElementById("list")->SetScrollTop(20); },
  };
  // One engine serves the long-lived context and every fresh one, so differences cannot come from
  // text measurement. It is declared first and therefore outlives them all.
  Rml::FixedFontEngine fonts;
  Rml::Context context("in-place", 300, 400);
  context.SetFontEngine(&fonts);
  Rml::ElementDocument* doc = context.LoadDocumentFromMemory(rml);
  doc->Show();
  context.Update();
  // The kept document gets only change n, as it still carries the earlier ones. The fresh one is
  // rebuilt each time and replays 0 to n, so a mismatch names the first change that caused it.
  for (size_t n = 0; n < std::size(changes); ++n) {
    changes[n](doc);
    context.Update();
    Rml::Context fresh_context("fresh", 300, 400);
    fresh_context.SetFontEngine(&fonts);
    Rml::ElementDocument* fresh = fresh_context.LoadDocumentFromMemory(rml);
    // All changes are made before the first Update(), so the fresh document is laid out just once,
    // in its final state. For the last change this means the scroll offset is set before any
    // layout exists, and it must still hold afterwards.
    for (size_t k = 0; k <= n; ++k) changes[k](fresh);
    fresh->Show();
    fresh_context.Update();
    std::vector<Rml::Element*> all, all_fresh;
    doc->QuerySelectorAll(all, "*");
    fresh->QuerySelectorAll(all_fresh, "*");
    ASSERT_EQ(all.size(), all_fresh.size());
    for (size_t i = 0; i < all.size(); ++i) {
      const Rml::LayoutBox& x = all[i]->GetBox();
      const Rml::LayoutBox& y = all_fresh[i]->GetBox();
      std::string what = "after change " + std::to_string(n) + ": " + all[i]->GetTagName() + "#" + all[i]->GetId();
      EXPECT_NEAR(x.x, y.x, 0.001) << what;
      EXPECT_NEAR(x.y, y.y, 0.001) << what;
      EXPECT_NEAR(x.width, y.width, 0.001) << what;
      EXPECT_NEAR(x.height, y.height, 0.001) << what;
      // The text it holds is drawn where the fresh layout draws it.
      for (int c = 0; c < all[i]->GetNumChildren(); ++c) {
        // Only text nodes have fragments, so this check is what makes the casts below valid. The
        // same c serves both documents because the changes replace text and classes but never add
        // or remove nodes.
        if (!all[i]->GetChild(c)->IsTextNode()) continue;
        const auto& f = static_cast<Rml::ElementText*>(all[i]->GetChild(c))->fragments();
        const auto& g = static_cast<Rml::ElementText*>(all_fresh[i]->GetChild(c))->fragments();
        // Guards g[k] below: a text that wraps into a different number of fragments ends the test
        // here.
        ASSERT_EQ(f.size(), g.size()) << what;
        for (size_t k = 0; k < f.size(); ++k) {
          EXPECT_NEAR(f[k].x, g[k].x, 0.001) << what << " text";
          // Compares the baseline, the height at which the glyphs stand. A box can be moved
          // correctly while its text fragments stay behind, which the box checks above would not
          // show.
          EXPECT_NEAR(f[k].y + f[k].baseline, g[k].y + g[k].baseline, 0.001) << what << " text";
        }
      }
    }
  }
}

}  // namespace

// Text keeps its laid-out fragments when the box around it is measured
// again but its own layout comes from the cache: restyling one tab of a
// flex row must leave the other tabs' labels drawn.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "rml/font_engine.h"
#include "rml/rml.h"

namespace {

size_t fragments_of(Rml::Element* element) {
  return static_cast<Rml::ElementText*>(element->GetFirstChild())->fragments().size();
}

TEST(TextRelayout, MeasuringASiblingKeepsTheOtherLabelsFragments) {
  Rml::Context context("text", 800, 600);
  Rml::ElementDocument* doc = context.LoadDocumentFromMemory(
      "<rml><head><style>body { display: block; font-size: 10px; }"
      "bar { display: flex; flex-direction: row; } tab { display: block; padding: 8px; }"
      "tab.lit { background-color: red; }</style></head>"
      "<body><bar><tab id=\"a\">Resume</tab><tab id=\"b\">Start Menu</tab><tab id=\"c\">Quit</tab></bar></body></rml>");
  doc->Show();
  context.Update();
  for (const char* id : {"a", "b", "c"}) ASSERT_EQ(fragments_of(doc->GetElementById(id)), 1u) << id;
  doc->GetElementById("a")->SetClass("lit", true);
  context.Update();
  for (const char* id : {"a", "b", "c"}) EXPECT_EQ(fragments_of(doc->GetElementById(id)), 1u) << id;
}

}  // namespace

namespace {

// A class change lays out again only the boxes it can affect: nothing for
// a colour, the row for a wider value, the list (with every other row
// reused and only moved) for a taller row, the list alone for a scroll.
// After the changes every box is where a fresh layout puts it.
TEST(TextRelayout, AChangeLaysOutOnlyWhatItAffects) {
  const std::string sheet =
      "<style>body { display: block; font-size: 10px; } list { display: flex; flex-direction: column; height: 300px;"
      " overflow: auto; } row { display: flex; align-items: center; gap: 4px; padding: 2px; flex-shrink: 0; }"
      "key { display: block; flex: 1; } value { display: block; } icon { display: block; width: 12px; height: 12px; }"
      ".lit { color: red; } .spaced { letter-spacing: 2px; } .tall { padding: 9px; }</style>";
  std::string body = "<list id=\"list\">";
  for (int i = 0; i < 40; ++i) {
    std::string n = std::to_string(i);
    body += "<row id=\"r" + n + "\"><key>Setting " + n + "</key><icon/><value id=\"v" + n + "\">On</value></row>";
  }
  body += "</list>";
  const std::string rml = "<rml><head>" + sheet + "</head><body>" + body + "</body></rml>";
  Rml::FixedFontEngine fonts;
  Rml::Context context("relayout", 400, 300);
  context.SetFontEngine(&fonts);
  Rml::ElementDocument* doc = context.LoadDocumentFromMemory(rml);
  doc->Show();
  context.Update();
  EXPECT_GT(context.boxes_laid_out(), 160);

  struct Case {
    const char* what;
    std::function<void()> change;
    int most;  // boxes laid out
  } cases[] = {
      {"a colour", [&] { doc->GetElementById("v5")->SetClass("lit", true); }, 0},
      {"a wider value", [&] { doc->GetElementById("v5")->SetClass("spaced", true); }, 5},
      {"a taller row", [&] { doc->GetElementById("r7")->SetClass("tall", true); }, 6},
      {"a scroll", [&] { doc->GetElementById("list")->SetScrollTop(30); }, 1},
  };
  for (const Case& c : cases) {
    const float below = doc->GetElementById("r30")->GetBox().y;
    c.change();
    context.Update();
    EXPECT_LE(context.boxes_laid_out(), c.most) << c.what;
    EXPECT_GE(context.boxes_laid_out(), c.most == 0 ? 0 : 1) << c.what;
    if (std::string(c.what) == "a taller row") {
      EXPECT_FLOAT_EQ(doc->GetElementById("r30")->GetBox().y, below + 14);
    }
  }

  Rml::Context fresh_context("fresh", 400, 300);
  fresh_context.SetFontEngine(&fonts);
  Rml::ElementDocument* fresh = fresh_context.LoadDocumentFromMemory(rml);
  fresh->GetElementById("v5")->SetClass("lit", true);
  fresh->GetElementById("v5")->SetClass("spaced", true);
  fresh->GetElementById("r7")->SetClass("tall", true);
  fresh->GetElementById("list")->SetScrollTop(30);
  fresh->Show();
  fresh_context.Update();
  std::vector<Rml::Element*> all, all_fresh;
  doc->QuerySelectorAll(all, "*");
  fresh->QuerySelectorAll(all_fresh, "*");
  ASSERT_EQ(all.size(), all_fresh.size());
  for (size_t i = 0; i < all.size(); ++i) {
    const Rml::LayoutBox& x = all[i]->GetBox();
    const Rml::LayoutBox& y = all_fresh[i]->GetBox();
    std::string what = all[i]->GetTagName() + "#" + all[i]->GetId();
    EXPECT_FLOAT_EQ(x.x, y.x) << what;
    EXPECT_FLOAT_EQ(x.y, y.y) << what;
    EXPECT_FLOAT_EQ(x.width, y.width) << what;
    EXPECT_FLOAT_EQ(x.height, y.height) << what;
  }
}

}  // namespace

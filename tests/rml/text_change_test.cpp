// A text changed in place inside a laid-out element is laid out and drawn
// anew, whether or not its width changes.
#include <gtest/gtest.h>

#include <string>

#include "rml/font_engine.h"
#include "rml/rml.h"

namespace {

std::string drawn_text(Rml::Element* element) {
  std::string text;
  for (int i = 0; i < element->GetNumChildren(); ++i) {
    auto* node = dynamic_cast<Rml::ElementText*>(element->GetChild(i));
    if (node == nullptr) continue;
    for (const auto& f : node->fragments()) text += f.text;
  }
  return text;
}

TEST(TextChange, ATextSetInPlaceIsLaidOutAgain) {
  Rml::FixedFontEngine fonts;
  Rml::Context context("text-change", 400, 300);
  context.SetFontEngine(&fonts);
  Rml::ElementDocument* doc = context.LoadDocumentFromMemory(
      "<rml><head><style>body { display: block; font-size: 10px; } row { display: flex; align-items: center; }"
      " key { display: block; flex: 1; } value { display: block; } value.modified { color: #ffcc00; }"
      "</style></head>"
      "<body><row><key>Master Volume</key><value id=\"v\">80%</value></row></body></rml>");
  doc->Show();
  context.Update();
  Rml::Element* v = doc->GetElementById("v");
  auto* node = static_cast<Rml::ElementText*>(v->GetFirstChild());
  EXPECT_EQ(drawn_text(v), "80%");
  for (const char* text : {"85%", "100%", "5%"}) {
    node->SetText(text);
    context.Update();
    EXPECT_EQ(drawn_text(v), text);
  }
  // A text set together with a change of paint alone (a colour class) in
  // one frame: the paint-only change must not swallow the text's layout.
  for (const char* text : {"85%", "90%"}) {
    node->SetText(text);
    v->SetClass("modified", std::string(text) == "85%");
    context.Update();
    EXPECT_EQ(drawn_text(v), text);
  }
}

// The value's text laid out anew whatever box holds it: an inline box that
// is a flex item keeps a layout of its own, as does a block; an inline box
// in a line is laid out with its line; and one inside an inline box inside
// a flex item.
TEST(TextChange, ATextInAnInlineBoxIsLaidOutAgainWhereverTheBoxSits) {
  struct Case {
    const char* name;
    const char* style;
    const char* body;
  };
  const Case cases[] = {
      {"inline flex item", "row { display: flex; } value { display: inline; }",
       "<row><key>Volume</key><value id=\"v\">80%</value></row>"},
      {"inline in a line", "row { display: block; } value { display: inline; }",
       "<row>Volume <value id=\"v\">80%</value> now</row>"},
      {"inline in an inline flex item", "row { display: flex; } value, em { display: inline; }",
       "<row><key>Volume</key><em>at <value id=\"v\">80%</value></em></row>"},
      {"inline in an inline-block", "row { display: block; } value { display: inline; } b { display: inline-block; }",
       "<row>Volume <b><value id=\"v\">80%</value></b></row>"},
  };
  for (const Case& c : cases) {
    Rml::FixedFontEngine fonts;
    Rml::Context context("text-change", 400, 300);
    context.SetFontEngine(&fonts);
    Rml::ElementDocument* doc = context.LoadDocumentFromMemory(
        std::string("<rml><head><style>body { display: block; font-size: 10px; } key { display: block; } ") +
        c.style + " value.modified { color: #ffcc00; }</style></head><body>" + c.body + "</body></rml>");
    doc->Show();
    context.Update();
    Rml::Element* v = doc->GetElementById("v");
    auto* node = static_cast<Rml::ElementText*>(v->GetFirstChild());
    EXPECT_EQ(drawn_text(v), "80%") << c.name;
    for (const char* text : {"85%", "100%", "5%"}) {
      node->SetText(text);
      v->SetClass("modified", std::string(text) == "100%");
      context.Update();
      EXPECT_EQ(drawn_text(v), text) << c.name;
    }
  }
}

}  // namespace

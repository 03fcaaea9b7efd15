// Text keeps its laid-out fragments when the box around it is measured
// again but its own layout comes from the cache: restyling one tab of a
// flex row must leave the other tabs' labels drawn.
#include <gtest/gtest.h>

#include <string>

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

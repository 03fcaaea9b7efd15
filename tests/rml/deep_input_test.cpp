// Style text and markup nested 100,000 deep reach every reader without
// overflowing the stack or hanging: sheets, at-rules, var() chains,
// function arguments of each value kind, selectors, the style attribute
// and inner markup. What cannot be read is refused or left out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rml/rml.h"

namespace {

constexpr int kDepth = 100000;

std::string repeat(const std::string& s, int n) {
  std::string out;
  out.reserve(s.size() * static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

std::string nested(const std::string& open, const std::string& middle, const std::string& close) {
  return repeat(open, kDepth) + middle + repeat(close, kDepth);
}

class DeepInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    doc_ = context_.LoadDocumentFromMemory(
        "<rml><head><style>body { display: block; } p { display: block; width: 10px; }</style></head>"
        "<body><p id=\"p\" class=\"c\">text</p></body></rml>");
    doc_->Show();
    context_.Update();
  }
  // A hang in any of these shows as a test that outlives the suite's limit.
  Rml::Element* p() { return doc_->GetElementById("p"); }

  Rml::Context context_{"deep", 320, 240};
  Rml::ElementDocument* doc_ = nullptr;
};

TEST_F(DeepInputTest, SheetsNestedDeepAreRefusedAndChangeNothing) {
  const std::string broken[] = {
      nested("{", "", "}"),
      nested("p { ", "width: 1px;", " }"),
      "p { width: 20px; }" + repeat("{", kDepth),
      nested("p { width: calc(", "1px", ") }"),
  };
  for (const std::string& text : broken) {
    EXPECT_FALSE(doc_->SetStyleText(text)) << text.substr(0, 40);
    context_.Update();
    EXPECT_FLOAT_EQ(p()->GetBox().width, 10.0f) << text.substr(0, 40);
  }
}

TEST_F(DeepInputTest, DeepValuesAndAtRulesAreReadOrLeftOut) {
  // Skipped at-rules may nest blocks of their own.
  EXPECT_TRUE(doc_->SetStyleText(nested("@media screen { ", "p { width: 1px; }", " }") + " p { width: 30px; }"));
  context_.Update();
  EXPECT_FLOAT_EQ(p()->GetBox().width, 30.0f);
  // Values whose functions nest deep: whatever the sheet reader makes of
  // them, the element keeps a readable style and lays out.
  const std::string values[] = {
      "width: " + nested("var(--w, ", "40px", ")"),
      "color: " + nested("rgba(", "1, 2, 3", ")"),
      "transform: " + nested("translate(", "1px", ")"),
      "decorator: " + nested("linear-gradient(", "red, blue", ")"),
      "box-shadow: " + nested("(", "1px 1px red", ")"),
      "filter: " + nested("blur(", "1px", ")"),
      "transition: " + nested("(", "opacity 1s", ")"),
      "font-family: " + repeat("a, ", kDepth) + "b",
  };
  for (const std::string& v : values) {
    doc_->SetStyleText("p { " + v + "; }");
    context_.Update();
    EXPECT_TRUE(p()->GetBox().laid_out) << v.substr(0, 40);
  }
  // A var() chain that deep is cut off, so the declaration is void.
  ASSERT_TRUE(doc_->SetStyleText("p { width: " + nested("var(--w, ", "40px", ")") + "; }"));
  context_.Update();
  EXPECT_NE(p()->GetBox().width, 40.0f);
}

TEST_F(DeepInputTest, SelectorsStyleAttributesAndMarkupNestedDeep) {
  std::vector<Rml::Element*> found;
  for (const std::string& selector : {repeat("p ", kDepth), repeat("p > ", kDepth) + "p", nested(":not(", "p", ")"),
                                      repeat(":not(p)", kDepth), nested("[", "a", "]")}) {
    doc_->QuerySelectorAll(found, selector);
    EXPECT_TRUE(found.empty()) << selector.substr(0, 40);
  }
  // A sheet whose selector is refused is refused whole.
  EXPECT_FALSE(doc_->SetStyleText(repeat("p ", kDepth) + "{ width: 1px; }"));

  p()->SetAttribute("style", "width: " + nested("(", "1px", ")") + "; height: 5px");
  p()->SetAttribute("style", nested("width: 1px; (", "", ")"));
  context_.Update();
  EXPECT_TRUE(p()->GetBox().laid_out);

  // Inner markup: elements beyond the nesting limit are flattened.
  p()->SetInnerRML(repeat("<a>", kDepth) + "x");
  int depth = 0;
  for (Rml::Element* e = p(); e->GetNumChildren() > 0 && !e->GetFirstChild()->IsTextNode(); e = e->GetFirstChild()) {
    ++depth;
  }
  EXPECT_LE(depth, Rml::kMaxNestingDepth);
  context_.Update();
  (void)p()->GetInnerRML();
  p()->SetInnerRML(nested("<a b=\"", "", "\">"));
  p()->SetInnerRML(nested("<!--", "", "-->") + nested("<![CDATA[", "", "]]>"));
  context_.Update();
}

}  // namespace

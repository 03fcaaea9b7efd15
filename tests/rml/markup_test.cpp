// The RML reader and writer: entities, comments, unknown tags, attributes,
// inner markup round trips, escaping and deep nesting.
#include <gtest/gtest.h>

#include <string>

#include "rml/rml.h"

namespace {

// Joins the text of all text nodes below e, depth first. Only children are looked at, so calling
// it on a text node gives an empty string. It recurses once per level and suits shallow trees
// only.
std::string text_of(const Rml::Element& e) {
  std::string out;
  for (const auto& c : e.children_list()) {
    if (c->IsTextNode()) out += static_cast<const Rml::ElementText&>(*c).GetText();
    else out += text_of(*c);
  }
  return out;
}

TEST(RmlMarkup, EntitiesDecodeAndUnknownOnesStay) {
  // Each case must decode to exactly out. Zero and values past U+10FFFF become U+FFFD (EF BF BD in
  // UTF-8), while an unknown name, bad hex digits and a bare ampersand pass through unchanged.
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"a &amp; b", "a & b"},
      {"&lt;b&gt;", "<b>"},
      {"&quot;&apos;", "\"'"},
      {"&#65;&#x42;&#X43;", "ABC"},
      {"&#xE002;", "\xEE\x80\x82"},
      {"&nbsp;", "\xC2\xA0"},
      {"&bogus; &#xZZ; &", "&bogus; &#xZZ; &"},
      {"&#0; &#x110000;", "\xEF\xBF\xBD \xEF\xBF\xBD"},
  };
  for (const Case& c : cases) EXPECT_EQ(Rml::decode_entities(c.in), c.out) << c.in;
}

TEST(RmlMarkup, EscapeRoundTripsThroughTheReader) {
  const std::string plain = "<b>&x \"q\" 'a'</b>";
  EXPECT_EQ(Rml::escape_rml(plain), "&lt;b&gt;&amp;x &quot;q&quot; &#39;a&#39;&lt;/b&gt;");
  Rml::Element root("div");
  root.SetInnerRML(Rml::escape_rml(plain));
  // A single text child shows that no escaped bracket was read as a tag.
  ASSERT_EQ(root.GetNumChildren(), 1);
  EXPECT_TRUE(root.GetChild(0)->IsTextNode());
  EXPECT_EQ(text_of(root), plain);
}

TEST(RmlMarkup, ElementsAttributesCommentsAndUnknownTags) {
  Rml::Element root("div");
  root.SetInnerRML(
      "<!-- a comment <b>not markup</b> -->"
      "<bd-ship id=\"ship\" class=\"a  b a\"><img src='res/img/ship.png'><bd-flame/></bd-ship>"
      "<toast-title data-x=1 open>Disc <b>verified</b></toast-title>"
      "<br>tail");
  // The ship, the title, the br and the trailing text; the comment adds no child, and the markup
  // inside it is not read.
  ASSERT_EQ(root.GetNumChildren(), 4);
  Rml::Element* ship = root.GetChild(0);
  EXPECT_EQ(ship->GetTagName(), "bd-ship");
  EXPECT_EQ(ship->GetId(), "ship");
  // Runs of spaces separate names and a repeated name is kept once, in first-seen order.
  EXPECT_EQ(ship->GetClassList(), (std::vector<std::string>{"a", "b"}));
  ASSERT_EQ(ship->GetNumChildren(), 2);  // img is void, so bd-flame is its sibling
  EXPECT_EQ(ship->GetChild(0)->GetAttribute("src"), "res/img/ship.png");
  EXPECT_EQ(ship->GetChild(1)->GetTagName(), "bd-flame");
  Rml::Element* title = root.GetChild(1);
  EXPECT_EQ(title->GetAttribute("data-x"), "1");
  EXPECT_TRUE(title->HasAttribute("open"));
  // The attribute is present with an empty value, so the fallback must not be returned.
  EXPECT_EQ(title->GetAttribute("open", "missing"), "");
  EXPECT_EQ(text_of(*title), "Disc verified");
  EXPECT_EQ(root.GetChild(2)->GetTagName(), "br");
  EXPECT_EQ(text_of(*root.GetChild(3)), "");
  EXPECT_EQ(static_cast<Rml::ElementText*>(root.GetChild(3))->GetText(), "tail");
}

TEST(RmlMarkup, InnerRmlRoundTrip) {
  // The text is already in the writer's form, with double quotes, self-closed empty elements and
  // escaped text, so it can be compared byte for byte.
  const std::string rml =
      "<help-title>A &amp; B</help-title><help-badge class=\"restart\"><icon class=\"restart\"/>Restart"
      "</help-badge><p style=\"top: 150dp;\">x &lt; y</p>";
  Rml::Element root("div");
  root.SetInnerRML(rml);
  EXPECT_EQ(root.GetInnerRML(), rml);
  Rml::Element copy("div");
  copy.SetInnerRML(root.GetInnerRML());
  EXPECT_EQ(copy.GetInnerRML(), rml);
}

TEST(RmlMarkup, MalformedMarkupYieldsWhatCouldBeRead) {
  const char* inputs[] = {"<", "<a", "<a b=\"", "</x>", "<a><b></a>c", "<!--", "<![CDATA[x",
                          "<a =x>", "a < b", "<a/ >", "<<<>>>", "&#xFFFFFFFFFFFF;"};
  // The loop expects no particular tree: each input only has to be read and written back without
  // crashing or hanging.
  for (const char* in : inputs) {
    Rml::Element root("div");
    root.SetInnerRML(in);
    (void)root.GetInnerRML();
  }
  Rml::Element root("div");
  root.SetInnerRML("<a><b></a>c");
  // The end tag of a also closes the open b, so c becomes a sibling of a and not a child of b.
  ASSERT_EQ(root.GetNumChildren(), 2);
  EXPECT_EQ(root.GetChild(0)->GetChild(0)->GetTagName(), "b");
  EXPECT_TRUE(root.GetChild(1)->IsTextNode());
}

TEST(RmlMarkup, DeepNestingIsCappedWithoutRecursion) {
  constexpr int kDepth = 100000;
  std::string rml;
  // Each level takes 11 characters, 5 for the start tag and 6 for the end tag.
  rml.reserve(kDepth * 11);
  for (int i = 0; i < kDepth; ++i) rml += "<div>";
  rml += "x";
  for (int i = 0; i < kDepth; ++i) rml += "</div>";
  {
    Rml::Context context("deep", 800, 600);
    Rml::ElementDocument* doc = context.LoadDocumentFromMemory("<rml><body>" + rml + "</body></rml>");
    context.Update();
    int depth = 0;
    // Follows first children down from the document, which is not counted itself, and stops at a
    // text node or an element without children.
    for (Rml::Element* e = doc; e->GetNumChildren() > 0 && !e->GetFirstChild()->IsTextNode();
         e = e->GetFirstChild()) {
      ++depth;
    }
    EXPECT_LE(depth, Rml::kMaxNestingDepth);
    EXPECT_GE(depth, Rml::kMaxNestingDepth - 1);
    (void)doc->GetInnerRML();
  }
  // A hang shows as a test that outlives the suite's limit.
}

TEST(RmlMarkup, DeepTreesBuiltFromCodeAreDestroyedWithoutRecursion) {
  auto root = std::make_unique<Rml::Element>("div");
  Rml::Element* e = root.get();
  // AppendChild returns the element just added, so each pass goes one level deeper and builds a
  // single chain, not 200000 siblings.
  for (int i = 0; i < 200000; ++i) e = e->AppendChild(std::make_unique<Rml::Element>("div"));
  // Frees the whole chain at once; a destructor that recursed per level could exhaust the stack
  // here.
  root.reset();
  SUCCEED();
}

}  // namespace

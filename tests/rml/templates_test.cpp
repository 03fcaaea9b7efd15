// The program's document templates read intact: the start menu and the two
// overlay samples keep every element, id, class, attribute and text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rml/rml.h"

namespace {

// Loads three sets of markup, held here as string literals, through a real Rml::Context and checks
// the resulting element tree with selector queries. The fixture gives the context a file reader
// that logs each path and answers with a stub sheet, so style sheet loading is checked by the log.
// A test loads a document, runs Update and then reads ids, attributes, text and computed values.
// The two helpers text_of and texts turn query matches into strings, so one comparison covers both
// the count and the order. The last test removes an element and watches an observer pointer to it.
const char kStartMenu[] = R"(<rml>
<head>
  <link type="text/rcss" href="res/rml/theme.rcss"/>
  <link type="text/rcss" href="res/rml/prelaunch.rcss"/>
</head>
<body>
  <prelaunch-background>
    <bd-sky/>
    <bd-stars class="far"/><bd-stars class="near"/><bd-stars class="twinkle"/>
    <bd-sun/><bd-planet/><bd-atmosphere/>
    <bd-ship><bd-bob><bd-tilt>
      <bd-spark class="b"/><bd-spark class="y"/><bd-spark class="r"/>
      <bd-flame/>
      <img src="res/img/ship.png"/>
    </bd-tilt></bd-bob></bd-ship>
    <bd-glow/>
  </prelaunch-background>
  <intro-veil/>
  <prelaunch-vignette/>
  <content id="root">
    <scrims><scrim-extend/><prelaunch-gradient/><corner-scrim/></scrims>
    <menu>
      <hero class="intro-item">
        <eyebrow>A native port for your own disc</eyebrow>
        <wordmark-box><img src="res/img/wordmark.png"/><wordmark-leaf><img src="res/img/wordmark-leaf.png"/></wordmark-leaf></wordmark-box>
      </hero>
      <menu-list id="menu-list"></menu-list>
    </menu>
    <disc-info class="intro-item">
      <disc-status id="disc-status"><status-orb><icon/></status-orb><disc-status-label id="disc-status-label"></disc-status-label></disc-status>
      <disc-line id="disc-line"><disc-version id="disc-version"></disc-version></disc-line>
      <disc-hint id="disc-hint"></disc-hint>
    </disc-info>
    <version-info class="intro-item">
      <update-status id="update-status">
        <update-checking><update-text>Checking for updates...</update-text><beads><bead/><bead/><bead/></beads></update-checking>
        <update-failed><update-text>Couldn't check for updates</update-text></update-failed>
      </update-status>
      <version-row>
        <prompts><prompt><glyph id="prompt-confirm">Enter</glyph><prompt-label>Select</prompt-label></prompt></prompts>
        <version-label id="version-label"></version-label>
      </version-row>
    </version-info>
  </content>
  <launch-bloom id="launch-bloom"/>
  <letterbox class="top"/><letterbox class="bottom"/>
  <skip-hint id="skip-hint">Press any button to skip</skip-hint>
  <drop-target><drop-card><icon/><drop-text>Drop to use this disc image</drop-text></drop-card></drop-target>
  <launch-flash><flash-core/><beads><bead/><bead/><bead/></beads></launch-flash>
</body>
</rml>)";

// The given sheet is linked last, after three shared ones, so an overlay document has four links
// of its own. Both arguments are pasted in without escaping, so body has to be well-formed markup
// already. No whitespace is put between the body tags and the content.
std::string overlay_document(const std::string& sheet, const std::string& body) {
  return "<rml>\n<head>\n"
         "  <link type=\"text/rcss\" href=\"res/rml/theme.rcss\"/>\n"
         "  <link type=\"text/rcss\" href=\"res/rml/controls.rcss\"/>\n"
         "  <link type=\"text/rcss\" href=\"res/rml/tabbing.rcss\"/>\n"
         "  <link type=\"text/rcss\" href=\"res/rml/" + sheet + "\"/>\n"
         "</head>\n<body>" + body + "</body>\n</rml>";
}

// The three toasts differ on purpose for the queries below: the first has a progress element, the
// second an inline position in dp, and the third a row of spans instead of a title. Adjacent
// literals join without a gap, so the line breaks here add no whitespace to the markup.
const char kToasts[] =
    "<toast class=\"info\"><heading><toast-title>Disc verified</toast-title><icon class=\"success\"/></heading>"
    "<message><toast-message-text>ZTKE99 matches the reference dump.</toast-message-text></message>"
    "<progress value=\"0.6\"/></toast>"
    "<toast class=\"warning\" style=\"top: 150dp;\"><heading><toast-title>Controller disconnected</toast-title>"
    "<icon class=\"warning\"/></heading><message><toast-message-text>Reconnect it or pick another device."
    "</toast-message-text></message></toast>"
    "<toast class=\"menu-notification\"><message><row><span>Press</span><b>F1</b><span>(or Back) for the menu"
    "</span></row></message></toast>"
    "<fps corner=\"bl\">60 FPS</fps>";

// The inline margin in dp is what the density check reads back. The selected tab and the two
// leaves carry classes so that compound selectors have something to tell apart.
const char kMenuBar[] =
    "<popup style=\"margin-top: 96dp;\"><mark class=\"orb\"><leaf class=\"l\"/><leaf class=\"r\"/></mark>"
    "<tab-bar><tab class=\"sel\">Resume</tab><tab>Settings</tab><tab>Controllers</tab><tab>Start Menu</tab>"
    "<tab>Quit</tab></tab-bar><divider/><bar-status><span>60 FPS</span><span>21:04</span></bar-status></popup>";

// Walks the subtree depth first, so text comes out in document order with no separator between
// nodes: a row of "Press" and "F1" would read "PressF1". The cast is valid because IsTextNode is
// asked first. An element without children gives an empty string.
std::string text_of(Rml::Element* e) {
  std::string out;
  for (int i = 0; i < e->GetNumChildren(); ++i) {
    Rml::Element* c = e->GetChild(i);
    out += c->IsTextNode() ? static_cast<Rml::ElementText*>(c)->GetText() : text_of(c);
  }
  return out;
}

// Returns one string for each match, including matches that hold no text. That lets callers use
// the size as an element count: the three bd-stars elements give three empty strings.
std::vector<std::string> texts(Rml::Element* root, const std::string& selector) {
  std::vector<Rml::Element*> found;
  root->QuerySelectorAll(found, selector);
  std::vector<std::string> out;
  for (Rml::Element* e : found) out.push_back(text_of(e));
  return out;
}

// GoogleTest builds a new fixture object for each test, so the context, its documents and the
// request log start afresh and the counts in one test don't depend on another.
class TemplateTest : public ::testing::Test {
 protected:
  TemplateTest() {
    // The reader captures this, so it writes to the log of the fixture that owns the context. It
    // succeeds for whatever path is asked, which keeps the tests independent of sheets on disk.
    context_.SetFileReader([this](const std::string& path) -> std::optional<std::string> {
      requested_.push_back(path);
      // A rule with no declarations parses as a sheet but sets no property, so the lengths checked
      // later come from the inline styles in the markup.
      return std::string("* { }");
    });
    context_.SetDefaultStyleSheetPaths({"res/rml/global.rcss"});
    // A ratio other than 1 makes the dp conversion visible: 96dp has to become 144 pixels, where a
    // ratio of 1 would hide a missing conversion.
    context_.SetDensityIndependentPixelRatio(1.5f);
  }
  Rml::Context context_{"main", 1920, 1080};
  std::vector<std::string> requested_;
};

TEST_F(TemplateTest, StartMenuKeepsEveryElementIdClassAttributeAndText) {
  Rml::ElementDocument* doc = context_.LoadDocumentFromMemory(kStartMenu, "prelaunch");
  context_.Update();
  // The order matters as well as the set: the context's default sheet comes first, then the links
  // as they stand in the head.
  EXPECT_EQ(requested_, (std::vector<std::string>{"res/rml/global.rcss", "res/rml/theme.rcss", "res/rml/prelaunch.rcss"}));
  EXPECT_EQ(doc->style_sheets().size(), 3u);
  EXPECT_EQ(doc->GetClassNames(), "");
  for (const char* id : {"root", "menu-list", "disc-status", "disc-status-label", "disc-line", "disc-version",
                         "disc-hint", "update-status", "prompt-confirm", "version-label", "launch-bloom",
                         "skip-hint"}) {
    EXPECT_NE(doc->GetElementById(id), nullptr) << id;
  }
  EXPECT_EQ(doc->GetElementById("root")->GetTagName(), "content");
  EXPECT_EQ(texts(doc, "bd-stars").size(), 3u);
  std::vector<Rml::Element*> found;
  // Child combinators pin the exact nesting, so a spark that ended up one level higher or lower
  // would not match.
  doc->QuerySelectorAll(found, "bd-ship > bd-bob > bd-tilt > bd-spark");
  ASSERT_EQ(found.size(), 3u);
  EXPECT_EQ(found[0]->GetClassNames(), "b");
  EXPECT_EQ(found[1]->GetClassNames(), "y");
  EXPECT_EQ(found[2]->GetClassNames(), "r");
  // The vector still holds the three sparks here. The size check below therefore also needs
  // QuerySelectorAll to replace the contents; appending would give six.
  doc->QuerySelectorAll(found, "img");
  ASSERT_EQ(found.size(), 3u);
  EXPECT_EQ(found[0]->GetAttribute("src"), "res/img/ship.png");
  EXPECT_EQ(found[1]->GetAttribute("src"), "res/img/wordmark.png");
  EXPECT_EQ(found[2]->GetAttribute("src"), "res/img/wordmark-leaf.png");
  EXPECT_EQ(found[2]->GetParentNode()->GetTagName(), "wordmark-leaf");
  EXPECT_EQ(texts(doc, ".intro-item").size(), 3u);
  EXPECT_EQ(texts(doc, "eyebrow"), (std::vector<std::string>{"A native port for your own disc"}));
  EXPECT_EQ(texts(doc, "update-text"),
            (std::vector<std::string>{"Checking for updates...", "Couldn't check for updates"}));
  EXPECT_EQ(texts(doc, "#prompt-confirm"), (std::vector<std::string>{"Enter"}));
  EXPECT_EQ(texts(doc, "prompt-label"), (std::vector<std::string>{"Select"}));
  EXPECT_EQ(texts(doc, "#skip-hint"), (std::vector<std::string>{"Press any button to skip"}));
  EXPECT_EQ(texts(doc, "drop-text"), (std::vector<std::string>{"Drop to use this disc image"}));
  EXPECT_EQ(texts(doc, "letterbox.top, letterbox.bottom").size(), 2u);
  // The markup has two groups of three beads. Naming the ancestor in each query keeps them apart,
  // since a bare "bead" would count six.
  EXPECT_EQ(texts(doc, "launch-flash beads bead").size(), 3u);
  EXPECT_EQ(texts(doc, "update-checking beads bead").size(), 3u);
  // The opening and closing tags touch in the markup, so not even a whitespace text node may
  // appear.
  EXPECT_EQ(doc->GetElementById("menu-list")->GetNumChildren(), 0);
  // The top level in order.
  std::vector<std::string> tags;
  // Text nodes are skipped so that line breaks between the tags can't disturb the comparison of
  // tag names.
  for (int i = 0; i < doc->GetNumChildren(); ++i) {
    if (!doc->GetChild(i)->IsTextNode()) tags.push_back(doc->GetChild(i)->GetTagName());
  }
  // This also proves that self-closed custom tags end where they stand. If intro-veil were left
  // open, the elements after it would become its children and drop out of this list.
  EXPECT_EQ(tags, (std::vector<std::string>{"prelaunch-background", "intro-veil", "prelaunch-vignette", "content",
                                            "launch-bloom", "letterbox", "letterbox", "skip-hint", "drop-target",
                                            "launch-flash"}));
  // Elements added at run time before a sibling.
  Rml::Element* version = doc->GetElementById("disc-version");
  auto change = std::make_unique<Rml::Element>("button");
  change->SetId("disc-change");
  change->AppendChild(std::make_unique<Rml::ElementText>("Change"));
  // disc-version is the sole child of its parent, so the sibling passed here is null and the
  // button has to go at the end. Ownership moves into the tree, which is why the next check finds
  // the button through its neighbour and not through change.
  version->GetParentNode()->InsertBefore(std::move(change), version->GetNextSibling());
  EXPECT_EQ(version->GetNextSibling()->GetId(), "disc-change");
  doc->SetClass("covered", true);
  EXPECT_TRUE(doc->IsClassSet("covered"));
}

TEST_F(TemplateTest, OverlaySamplesKeepTheirMarkupAndQueryFindsThree) {
  Rml::ElementDocument* toasts = context_.LoadDocumentFromMemory(overlay_document("overlay.rcss", kToasts));
  Rml::ElementDocument* bar = context_.LoadDocumentFromMemory(overlay_document("popup.rcss", kMenuBar));
  context_.Update();
  // One default sheet from the context plus the four links written by overlay_document.
  EXPECT_EQ(toasts->style_sheets().size(), 5u);
  std::vector<Rml::Element*> open;
  toasts->QuerySelectorAll(open, "toast, popup, fps");
  ASSERT_EQ(open.size(), 4u);  // three toasts and the fps badge, in document order
  std::vector<Rml::Element*> toast_list;
  toasts->QuerySelectorAll(toast_list, "toast");
  EXPECT_EQ(toast_list.size(), 3u);
  EXPECT_EQ(open[3]->GetTagName(), "fps");
  EXPECT_EQ(open[3]->GetAttribute("corner"), "bl");
  // The attribute is set after loading, so the next query shows that selectors see run-time
  // changes. The selector [open] asks for the attribute's presence, not its value.
  for (Rml::Element* e : open) e->SetAttribute("open", "");
  std::vector<Rml::Element*> shown;
  toasts->QuerySelectorAll(shown, "[open]");
  EXPECT_EQ(shown.size(), 4u);
  EXPECT_EQ(toast_list[0]->GetClassNames(), "info");
  // Two titles for three toasts, because the menu notification has none.
  EXPECT_EQ(texts(toasts, "toast-title"), (std::vector<std::string>{"Disc verified", "Controller disconnected"}));
  EXPECT_EQ(texts(toasts, "toast-message-text"),
            (std::vector<std::string>{"ZTKE99 matches the reference dump.", "Reconnect it or pick another device."}));
  EXPECT_EQ(toasts->QuerySelector("toast.info progress")->GetAttribute("value"), "0.6");
  EXPECT_EQ(toasts->QuerySelector("toast.info icon")->GetClassNames(), "success");
  Rml::Element* warning = toasts->QuerySelector("toast.warning");
  EXPECT_EQ(warning->GetAttribute("style"), "top: 150dp;");
  // 150dp at the ratio of 1.5 gives 225 pixels, which shows that the inline style was parsed and
  // scaled, not just kept as an attribute.
  EXPECT_FLOAT_EQ(warning->GetComputedValues().inset[Rml::kTop].value, 225.0f);
  EXPECT_EQ(texts(toasts, "toast.menu-notification row > *"),
            (std::vector<std::string>{"Press", "F1", "(or Back) for the menu"}));
  EXPECT_EQ(texts(toasts, "fps"), (std::vector<std::string>{"60 FPS"}));

  std::vector<Rml::Element*> popup;
  // The same selector list as for the toasts, now matching through its popup part alone.
  bar->QuerySelectorAll(popup, "toast, popup, fps");
  ASSERT_EQ(popup.size(), 1u);
  EXPECT_FLOAT_EQ(popup[0]->GetComputedValues().margin[Rml::kTop].value, 144.0f);
  EXPECT_EQ(texts(bar, "tab"), (std::vector<std::string>{"Resume", "Settings", "Controllers", "Start Menu", "Quit"}));
  EXPECT_EQ(texts(bar, "tab.sel"), (std::vector<std::string>{"Resume"}));
  EXPECT_EQ(texts(bar, "mark.orb > leaf.l, mark.orb > leaf.r").size(), 2u);
  EXPECT_EQ(texts(bar, "bar-status span"), (std::vector<std::string>{"60 FPS", "21:04"}));
  EXPECT_NE(bar->QuerySelector("popup > divider"), nullptr);
  // The two documents share the global, theme, controls and tabbing sheets, and each adds one of
  // its own: 4 + 2 = 6. Without sharing there would be ten requests.
  EXPECT_EQ(requested_.size(), 6u);  // each sheet read once, then cached
}

TEST_F(TemplateTest, ObserverPointersReadNullOnceTheElementIsGone) {
  Rml::ElementDocument* doc = context_.LoadDocumentFromMemory(overlay_document("popup.rcss", kMenuBar));
  Rml::Element* divider = doc->QuerySelector("divider");
  Rml::ObserverPtr<Rml::Element> weak = divider->GetObserverPtr();
  EXPECT_EQ(weak.get(), divider);
  // The result of RemoveChild is not kept, so nothing here holds the element any longer. After
  // this line only the observer may be consulted; the raw divider pointer must not be followed.
  divider->GetParentNode()->RemoveChild(divider);
  EXPECT_FALSE(weak);
}

}  // namespace

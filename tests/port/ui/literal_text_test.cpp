// Texts that come from outside (file names, paths, player and mod names)
// show exactly as written wherever the UI shows them: no markup in them is
// read, no entity decoded, nothing cut. One table of such texts runs through
// every place that takes a text, and through escape_rml where a text is put
// into markup (modal bodies, toasts, markup divs). The start menu's disc line
// shows the chosen file's name the same way.
#include <gtest/gtest.h>

#include "port/ui/start_menu_fixture.h"
#include "qstl/ui/overlay.h"
#include "qstl/ui/window.h"

namespace qstl::ui::test {
namespace {

const std::string kTexts[] = {
    "<b>bold</b>.iso",
    "<b>bold<b>.iso",
    "Tom & Jerry's \"save\"",
    "</help-note><script>x</script>",
    "C:\\games\\<disc>.gcm",
    "&amp;lt; &#60; &nbsp;",
    "100% {} %s %n",
    "Brask \u00fc\u00df \u2022 \U0001F680",
    "<!-- not a comment -->",
};

// Elements the texts above would create if they were read as markup.
constexpr const char* kMarkupTags = "b, script, help-note, disc";

// A window whose page shows one text through every component that takes one.
class Everything : public Window {
 public:
  explicit Everything(std::string text) : Window(Props{true, {}}), text_(std::move(text)) {
    set_title(text_);
    add_tab(text_, [this](Rml::Element* page) { build(page); });
  }
  void build(Rml::Element* page) {
    const std::string t = text_;
    Pane* list = add_pane(page, Pane::Type::list);
    list->add_button(t)->set_tooltip(t);
    list->add_div(t);
    add_section_heading(*list, t);
    list->add<SelectButton>(SelectButton::Props{t, t, t});
    list->add<BoolButton>(BoolButton::Props{t, t, [] { return true; }, [](bool) {}, {}, {}});
    list->add<NumberButton>(
        NumberButton::Props{t, [] { return 5; }, [](int) {}, {}, {}, 0, 10, 1, t, t, {}});
    dropdown = list->add<DropdownButton>(
        DropdownButton::Props{t, {{t, true}, {"other", true}}, [] { return 0; }, [](int) {}, {}, {}});
    list->add<TextField>(TextField::Props{t, [t] { return t; }, [](const std::string&) {}, "", {}, {}, -1, false, false});
    list->add<TextField>(TextField::Props{t, [] { return std::string(); }, [](const std::string&) {}, t, {}, {}, -1,
                                          false, false});
    list->add<StringButton>(StringButton::Props{t, [t] { return t; }, [](const std::string&) {}, {}, {}, -1, false});
    list->add<GroupButton>(GroupButton::Props{t, {}, {}});
    list->add<IconButton>(IconButton::Props{"folder_open", t, {}, {}});
    list->add<ControlledButton>(ControlledButton::Props{t, {}, {}});
    list->add<ControlledSelectButton>(ControlledSelectButton::Props{t, [t] { return t; }, {}, {}, false});
    list->add<ClampedText>(t, 3);
    append_element_with_text(list->element(), "plain", t);
    set_text(append_element(list->element(), "set"), t);
    add_rml_div(*list, "<span>" + escape_rml(t) + "</span>");
  }
  DropdownButton* dropdown = nullptr;

 private:
  std::string text_;
};

class LiteralText : public StartMenu {};

TEST_F(LiteralText, OutsideTextsShowAsWrittenEverywhere) {
  install_overlay();
  for (const std::string& text : kTexts) {
    SCOPED_TRACE(text);
    // The start menu's disc line names a missing file by its name (a text
    // with "/" cannot be a file's name).
    if (text.find('/') == std::string::npos) {
      qstl::settings().backend.discPath.set("/nonexistent/" + text);
      frame();
      EXPECT_EQ(text_of(menu_->get("disc-version")), text);
      EXPECT_EQ(menu_->get("disc-version")->QuerySelector(kMarkupTags), nullptr);
    }

    auto* window = static_cast<Everything*>(push_document(std::make_unique<Everything>(text), true));
    frame();
    EXPECT_EQ(text_of(window->get("window-title")), text);
    EXPECT_EQ(text_of(window->tab_button(0)->element()), text);
    EXPECT_EQ(window->window_element()->QuerySelector(kMarkupTags), nullptr);
    Rml::Element* pane = window->content()->QuerySelector("pane");
    ASSERT_NE(pane, nullptr);
    int shown = 0;
    for (Rml::Element* child = pane->GetFirstChild(); child != nullptr; child = child->GetNextSibling()) {
      const std::string all = text_of(child);
      // Every row shows the text once or more (label, value, affixes), and
      // nothing but the text and what the row adds around it.
      EXPECT_NE(all.find(text), std::string::npos) << child->GetTagName() << ": " << all;
      ++shown;
    }
    EXPECT_EQ(shown, 18);
    EXPECT_EQ(text_of(pane->QuerySelector("tooltip")), text);
    EXPECT_EQ(text_of(pane->QuerySelector(".number-button value")),
              text + "5" + text);
    EXPECT_EQ(text_of(pane->QuerySelector("plain")), text);
    EXPECT_EQ(text_of(pane->QuerySelector("set")), text);
    EXPECT_EQ(text_of(pane->QuerySelector("section-heading")), text);

    ASSERT_TRUE(window->dropdown->focus());
    key(SDLK_RETURN);
    ASSERT_TRUE(window->dropdown->expanded());
    std::vector<Rml::Element*> entries;
    window->dropdown->menu()->QuerySelectorAll(entries, "context-menu-entry");
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_NE(text_of(entries[0]).find(text), std::string::npos);
    EXPECT_EQ(window->dropdown->menu()->QuerySelector(kMarkupTags), nullptr);
    key(SDLK_ESCAPE);

    Modal::Props props;
    props.title = text;
    props.message = text;
    props.actions = {{text, {}, {}, ""}};
    auto* plain = static_cast<Modal*>(push_document(std::make_unique<Modal>(std::move(props)), true));
    Modal::Props marked;
    marked.title = text;
    marked.body = "<p>" + escape_rml(text) + "</p>";
    auto* markup = static_cast<Modal*>(push_document(std::make_unique<Modal>(std::move(marked)), true));
    push_toast(Toast{"info", escape_rml(text), escape_rml(text), 0, ""});
    frame();
    for (Modal* modal : {plain, markup}) {
      EXPECT_EQ(text_of(modal->window_element()->QuerySelector("modal-title")), text);
      EXPECT_EQ(text_of(modal->window_element()->QuerySelector("modal-body")), text);
      EXPECT_EQ(modal->window_element()->QuerySelector(kMarkupTags), nullptr);
    }
    EXPECT_EQ(text_of(plain->action_buttons()[0]->element()), text);
    Rml::Element* toast = Overlay::instance()->toast_elements().back();
    EXPECT_EQ(text_of(toast->QuerySelector("toast-title")), text);
    EXPECT_EQ(text_of(toast->QuerySelector("toast-message-text")), text);
    EXPECT_EQ(toast->QuerySelector(kMarkupTags), nullptr);

    // The check above would see markup that was read.
    append_element(pane, "raw")->SetInnerRML("<i>x</i><disc/>");
    EXPECT_NE(pane->QuerySelector(kMarkupTags), nullptr);

    markup->hide(true);
    plain->hide(true);
    window->hide(true);
    frame();
  }
}

}  // namespace
}  // namespace qstl::ui::test

// The rules of the bound rows beside their main paths: when a dropdown
// counts as disabled, where its list puts the first focus, closing the list
// by activating the row again; a password field masked while it is typed
// into; and the help pane following the pointer over a list's rows.
#include <gtest/gtest.h>

#include "port/ui/ui_fixture.h"
#include "qstl/ui/window.h"

namespace qstl::ui::test {
namespace {

// Host document for the rows under test. The base class is constructed before the members, so the
// pane from the markup can already be looked up when root is initialised, and rows added to root
// land in that pane.
class Page : public Document {
 public:
  Page()
      : Document("<rml><head><style>pane { width: 900dp; }</style></head><body><pane id=\"pane\"/></body></rml>",
                 false, kScopeWindow),
        root(get("pane")) {}
  // Rows re-read their getters here, which is how a value changed behind a row's back, such as at
  // = 7 further down, comes to show after frame().
  void update() override { root.refresh(); }
  Component root;
};

class WidgetRules : public HeadlessUi {
 protected:
  void SetUp() override {
    HeadlessUi::SetUp();
    // The document is handed over with its unique_ptr; page_ only borrows it and must not delete
    // it.
    page_ = static_cast<Page*>(push_document(std::make_unique<Page>(), true));
  }
  Page* page_ = nullptr;
};

TEST_F(WidgetRules, DropdownIsDisabledWithoutSetterOptionsOrEnabledOptionElseByItsPredicate) {
  using Options = std::vector<DropdownButton::Option>;
  const auto setter = [](int) {};
  struct Case {
    const char* name;
    Options options;
    bool with_setter;
    int disabled;  // -1 no predicate, else its answer
    bool attribute;
    bool want;
  };
  // Up to "predicate says disabled", each case changes one thing about the usable one. The last
  // two set the attribute, once with a predicate answering false and once with none: a predicate
  // outranks the attribute, which counts only in its absence.
  const Case cases[] = {
      {"usable", {{"A", true}}, true, -1, false, false},
      {"no setter", {{"A", true}}, false, -1, false, true},
      {"no options", {}, true, -1, false, true},
      {"no enabled option", {{"A", false}, {"B", false}}, true, -1, false, true},
      {"predicate says disabled", {{"A", true}}, true, 1, false, true},
      {"predicate says enabled over the attribute", {{"A", true}}, true, 0, true, false},
      {"attribute without a predicate", {{"A", true}}, true, -1, true, true},
  };
  for (const Case& c : cases) {
    std::function<bool()> predicate;
    // The answer is copied into the lambda because the row stays on the page after this iteration.
    // With -1 the function stays empty, which is not the same as a predicate that answers false.
    if (c.disabled >= 0) predicate = [d = c.disabled == 1] { return d; };
    auto* row = page_->root.add<DropdownButton>(DropdownButton::Props{
        "Row", c.options, [] { return 0; }, c.with_setter ? std::function<void(int)>(setter) : nullptr, predicate, {}});
    if (c.attribute) row->element()->SetAttribute("disabled", "");
    EXPECT_EQ(row->is_disabled(), c.want) << c.name;
    // Refreshing writes the answer back to the attribute: it is added for a row without a setter,
    // and taken away again where the predicate overrules the one set above.
    row->refresh();
    EXPECT_EQ(row->element()->HasAttribute("disabled"), c.want) << c.name;
  }
}

TEST_F(WidgetRules, DropdownListFocusAndClosingByTheRow) {
  // The start is the locked option, so the current entry and the first one able to take the focus
  // differ. The setter calls are counted to tell closing the list from choosing in it.
  int at = 1;
  int sets = 0;
  auto* row = page_->root.add<DropdownButton>(DropdownButton::Props{
      "Filter", {{"Nearest", true}, {"Linear (locked)", false}, {"Sharp", true}}, [&] { return at; },
      [&](int v) { at = v; ++sets; }, {}, {}});
  frame();
  EXPECT_EQ(text_of(row->value_element()), "Linear (locked)");
  ASSERT_TRUE(row->focus());
  key(SDLK_RETURN);
  ASSERT_TRUE(row->expanded());
  std::vector<Rml::Element*> entries;
  row->menu()->QuerySelectorAll(entries, "context-menu-entry");
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_TRUE(entries[1]->IsPseudoClassSet("selected")) << "the current option is marked even when disabled";
  EXPECT_EQ(focused(), entries[0]) << "a disabled current option does not take the first focus";
  key(SDLK_UP);
  EXPECT_EQ(focused(), entries[0]) << "nothing above the first entry";
  key(SDLK_PAGEDOWN);  // other keys stay in the list
  EXPECT_TRUE(row->expanded());

  // Activating the row again closes the list.
  Rml::Element* key_element = row->key_element();
  // The click lands on the label inside the row and still counts as activating the row. The list
  // closes without a choice: no setter call, and the focus returns from the entry to the row.
  click(key_element);
  EXPECT_FALSE(row->expanded());
  EXPECT_FALSE(row->element()->IsClassSet("expanded"));
  EXPECT_EQ(sets, 0);
  EXPECT_EQ(focused(), row->element());

  at = 7;  // a position outside the options
  frame();
  // With three options, position 7 matches none of them, so the value text is empty, no entry is
  // marked and the first focus falls back to entry 0.
  EXPECT_EQ(text_of(row->value_element()), "");
  key(SDLK_RETURN);
  // Each opening has its own entry elements, so the pointers from the first list are dropped
  // before the query.
  row->menu()->QuerySelectorAll(entries = {}, "context-menu-entry");
  EXPECT_EQ(focused(), entries[0]);
  for (Rml::Element* e : entries) EXPECT_FALSE(e->IsPseudoClassSet("selected"));
  key(SDLK_DOWN);
  key(SDLK_RETURN);
  EXPECT_EQ(at, 2) << "the disabled entry was stepped over";
}

TEST_F(WidgetRules, PasswordIsMaskedWhileTypedAndThePlaceholderGoesToTheInput) {
  // The last three props are the length limit, live commit and masking: at most 32 code points,
  // applied when editing ends, masked.
  std::string password;
  auto* field = page_->root.add<TextField>(TextField::Props{
      "Password", [&] { return password; }, [&](const std::string& v) { password = v; }, "None", {}, {}, 32, false,
      true});
  frame();
  // Masking is for the value only. While the value is empty the placeholder stays readable, both
  // in the row and in the entry.
  EXPECT_EQ(text_of(field->value_element()), "None");
  EXPECT_TRUE(field->value_element()->IsClassSet("placeholder"));
  ASSERT_TRUE(field->focus());
  key(SDLK_RETURN);
  ASSERT_TRUE(field->editing());
  EXPECT_EQ(field->entry()->GetAttribute("placeholder"), "None");
  EXPECT_EQ(field->entry()->shown_text(), "None");
  // The accented letter takes two bytes in UTF-8, so this is six code points in seven bytes; a
  // mask counting bytes would show seven bullets.
  type_text("s3cr\u00e9t");
  EXPECT_EQ(field->entry()->shown_text(), "\u2022\u2022\u2022\u2022\u2022\u2022") << "one bullet per code point";
  // Everything is selected first, so that the copy has something it could take.
  key(SDLK_A, SDL_KMOD_CTRL);
  key(SDLK_C, SDL_KMOD_CTRL);
  EXPECT_EQ(context_->clipboard_text(), "") << "a password is never copied";
  key(SDLK_RETURN);
  EXPECT_EQ(password, "s3cr\u00e9t");
  frame();
  EXPECT_EQ(text_of(field->value_element()), "\u2022\u2022\u2022\u2022\u2022\u2022");
  EXPECT_FALSE(field->value_element()->IsClassSet("placeholder"));

  std::string name = "x";
  // A limit of -1 means none: the maxlength attribute is left out altogether instead of carrying
  // the number.
  auto* unbounded = page_->root.add<StringButton>(
      StringButton::Props{"Name", [&] { return name; }, [&](const std::string& v) { name = v; }, {}, {}, -1, false});
  frame();
  ASSERT_TRUE(unbounded->focus());
  key(SDLK_RETURN);
  ASSERT_TRUE(unbounded->editing());
  EXPECT_FALSE(unbounded->entry()->HasAttribute("maxlength"));
  EXPECT_EQ(unbounded->entry()->GetAttribute("type"), "text");
}

// A list of rows beside a help pane that each row fills.
class HelpWindow : public Window {
 public:
  HelpWindow() : Window(Props{false, {}}) {
    set_content_builder([this](Rml::Element* page) {
      list = add_pane(page, Pane::Type::list);
      help = add_pane(page, Pane::Type::plain);
      for (int i = 0; i < 3; ++i) {
        rows[i] = list->add_button("Row " + std::to_string(i));
        // The callback only adds to the pane it is given. It can do so because the pane is emptied
        // before a fill; otherwise the texts of earlier rows would pile up.
        list->register_control(rows[i], help, [this, i](Pane& pane) {
          ++fills;
          pane.add_div("Help " + std::to_string(i));
        });
      }
      rows[2]->set_disabled(true);
    });
  }
  Pane* list = nullptr;
  Pane* help = nullptr;
  Button* rows[3] = {};
  int fills = 0;
};

TEST_F(WidgetRules, HelpFollowsThePointerUnlessARowIsSelectedOrDisabled) {
  auto* w = static_cast<HelpWindow*>(push_document(std::make_unique<HelpWindow>(), true));
  frame();
  EXPECT_EQ(text_of(w->help->element()), "Help 0") << "the focused first row";
  // Update brings the layout up to date before the box is read, then the pointer goes to the
  // middle of the row.
  const auto hover = [&](int i) {
    context_->Update();
    const Rml::LayoutBox& box = w->rows[i]->element()->GetBox();
    mouse_move(1, 1);  // away first: the pointer enters the row anew
    mouse_move(box.x + box.width / 2, box.y + box.height / 2);
  };
  hover(1);
  EXPECT_EQ(text_of(w->help->element()), "Help 1");
  EXPECT_EQ(focused(), w->rows[0]->element()) << "hovering does not move the focus";
  hover(2);
  EXPECT_EQ(text_of(w->help->element()), "Help 1") << "a disabled row fills nothing";
  // The help still reads Help 1 from the earlier hover, so a fill for row 0, whether from select
  // or from the last hover, would be noticed.
  w->list->select(0);
  hover(1);
  hover(0);
  EXPECT_EQ(text_of(w->help->element()), "Help 1") << "a selected row keeps the help";
  // An index of -1 clears the selection, after which the help follows the pointer again.
  w->list->select(-1);
  hover(0);
  EXPECT_EQ(text_of(w->help->element()), "Help 0");
  EXPECT_EQ(w->help->element()->GetNumChildren(), 1) << "the old help was removed first";
}

}  // namespace
}  // namespace qstl::ui::test

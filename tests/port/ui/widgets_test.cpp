// The bound widgets driven through the input bridge on a headless context:
// on/off, number (steps, typed entry, the track), dropdown (disabled
// entries) and text rows (maxlength, live commit, masking), and one table of
// data-controlled texts that must show as written.
#include <gtest/gtest.h>

#include <climits>

#include "port/ui/ui_fixture.h"
#include "qstl/ui/widgets.h"

namespace qstl::ui::test {
namespace {

// A document whose "pane" holds the rows under test; its update refreshes
// them as a window does every frame.
class Page : public Document {
 public:
  // The style gives the track a real box of 300 by 12 dp, which the pointer test needs to turn
  // positions into values.
  Page()
      : Document("<rml><head><style>pane { width: 900dp; } track { display: block; width: 300dp; height: 12dp; }"
                 "</style></head><body><pane id=\"pane\"/></body></rml>",
                 false, kScopeWindow),
        root(get("pane")) {}
  void update() override { root.refresh(); }
  Component root;
};

class Widgets : public HeadlessUi {
 protected:
  void SetUp() override {
    HeadlessUi::SetUp();
    page_ = static_cast<Page*>(push_document(std::make_unique<Page>(), true));
  }
  // Adds a row and runs a frame, so that the row has been refreshed before the first check. The
  // type of row is named by the caller and the props type is deduced. The page keeps the row; the
  // result is only borrowed.
  template <typename T, typename P>
  T* add(P props) {
    T* row = page_->root.add<T>(std::move(props));
    frame();
    return row;
  }
  Page* page_ = nullptr;
};

TEST_F(Widgets, BoolButtonTogglesAndSteps) {
  bool value = false;
  bool locked = false;
  auto* row = add<BoolButton>(BoolButton::Props{"Pause in background", "", [&] { return value; },
                                                [&](bool v) { value = v; }, [&] { return locked; }, {}});
  EXPECT_TRUE(row->element()->IsClassSet("bool-button"));
  EXPECT_EQ(text_of(row->value_element()), "Off");
  ASSERT_TRUE(row->focus());
  struct Step {
    SDL_Keycode key;
    bool want;
    std::vector<int> cues;
  };
  // The value carries over from step to step, starting at off. Right means on and Left means off,
  // so Right after Return changes nothing and plays no cue, while Return flips whatever is there.
  // Turning on plays 11, turning off 12.
  const Step steps[] = {
      {SDLK_RETURN, true, {11}}, {SDLK_RIGHT, true, {}}, {SDLK_LEFT, false, {12}},
      {SDLK_LEFT, false, {}},    {SDLK_RIGHT, true, {11}}, {SDLK_RETURN, false, {12}},
  };
  for (const Step& step : steps) {
    // Emptied for each press, so that the comparison sees the cues of this step alone.
    cues_.clear();
    key(step.key);
    EXPECT_EQ(value, step.want) << step.key;
    EXPECT_EQ(cues_, step.cues) << step.key;
    EXPECT_EQ(text_of(row->value_element()), value ? "On" : "Off");
  }
  // The last step left the value off, so the pad's confirm has to turn it on.
  pad(SDL_GAMEPAD_BUTTON_SOUTH);
  EXPECT_TRUE(value);
  locked = true;
  // The predicate reads locked by reference, and the frame's refresh carries its new answer over
  // to the row.
  frame();
  EXPECT_TRUE(row->element()->HasAttribute("disabled"));
  EXPECT_NE(focused(), row->element());  // a row that becomes disabled gives up the focus
  // The focus is put on the element directly, so the key does reach a disabled row; the value must
  // stay on all the same.
  row->element()->Focus(true);
  key(SDLK_RETURN);
  EXPECT_TRUE(value);
}

TEST_F(Widgets, NumberButtonStepsClampsAndShowsAMeterOnlyForBoundedRanges) {
  int volume = 95;
  // The predicate volume != 80 decides the modified mark, so 95 shows it. The numbers after it are
  // the minimum, the maximum and the step, and the percent sign is appended to the value.
  auto* row = add<NumberButton>(NumberButton::Props{"Music volume", [&] { return volume; },
                                                    [&](int v) { volume = v; }, {}, [&] { return volume != 80; },
                                                    0, 100, 5, "", "%", {}});
  EXPECT_TRUE(row->element()->IsClassSet("number-button"));
  EXPECT_TRUE(row->has_meter());
  EXPECT_EQ(text_of(row->value_element()), "95%");
  EXPECT_TRUE(row->value_element()->IsClassSet("modified"));
  ASSERT_TRUE(row->focus());
  key(SDLK_RIGHT);
  EXPECT_EQ(volume, 100);
  // At the maximum a further step neither changes the value nor plays a cue, hence one 10 for two
  // presses.
  key(SDLK_RIGHT);
  EXPECT_EQ(volume, 100);
  EXPECT_EQ(cues_, std::vector<int>{10});
  // Four steps of 5 down from 100 give 80, the one value the predicate does not count as modified;
  // the mark goes with the next refresh.
  for (int i = 0; i < 4; ++i) key(SDLK_LEFT);
  EXPECT_EQ(volume, 80);
  frame();
  EXPECT_FALSE(row->value_element()->IsClassSet("modified"));

  struct Range {
    int min, max;
    bool meter;
  };
  // A meter needs a range with two usable ends. A maximum of INT_MAX counts as unbounded and 5..5
  // has no width, so of these only -10..10 gets one.
  for (const Range r : {Range{0, INT_MAX, false}, Range{5, 5, false}, Range{-10, 10, true}}) {
    int v = 0;
    auto* other = add<NumberButton>(NumberButton::Props{"n", [&] { return v; }, [&](int x) { v = x; }, {}, {},
                                                        r.min, r.max, 1, "x", "", {}});
    EXPECT_EQ(other->has_meter(), r.meter) << r.min << ".." << r.max;
    EXPECT_EQ(other->element()->QuerySelector("meter") != nullptr, r.meter);
  }
}

TEST_F(Widgets, NumberButtonTypedEntryIsClampedAndNonNumbersAreIgnored) {
  int day = 100;
  auto* row = add<NumberButton>(NumberButton::Props{"Day speed", [&] { return day; }, [&](int v) { day = v; }, {},
                                                    {}, 25, 400, 25, "", "%", {}});
  struct Typed {
    const char* text;
    int want;
  };
  // The result of one entry is the start of the next. -5 is raised to the minimum 25, and the long
  // number, too large for a 32-bit int, still ends at the maximum 400. "abc" and the empty text
  // leave the value before them, 400 and 30. Typed numbers are not rounded to the step: 30 stays
  // 30 although the step is 25.
  const Typed rows[] = {{"150", 150}, {"-5", 25}, {"99999999999999", 400}, {"abc", 400}, {"+30", 30}, {"", 30}};
  for (const Typed& t : rows) {
    ASSERT_TRUE(row->focus());
    key(SDLK_RETURN);
    ASSERT_TRUE(row->editing()) << t.text;
    // Select all and Backspace empty the entry, so what gets parsed is the typed text alone,
    // whatever the entry held on opening.
    key(SDLK_A, SDL_KMOD_CTRL);
    key(SDLK_BACKSPACE);
    type_text(t.text);
    key(SDLK_RETURN);
    EXPECT_FALSE(row->editing());
    EXPECT_EQ(day, t.want) << t.text;
    // Editing ends with the key itself; the input element is looked for only after a frame, by
    // which time it has to be gone.
    frame();
    EXPECT_EQ(row->element()->QuerySelector("input"), nullptr);
  }
  ASSERT_TRUE(row->focus());
  key(SDLK_RETURN);
  type_text("7");
  key(SDLK_ESCAPE);  // cancels
  EXPECT_FALSE(row->editing());
  EXPECT_EQ(day, 30);
}

TEST_F(Widgets, NumberButtonTrackPicksTheValueUnderThePointer) {
  int value = 0;
  auto* row = add<NumberButton>(NumberButton::Props{"Track", [&] { return value; }, [&](int v) { value = v; }, {}, {},
                                                    0, 100, 10, "", "", {}});
  // The track has to be laid out before its box is measured.
  context_->Update();
  Rml::Element* track = row->element()->QuerySelector("track");
  ASSERT_NE(track, nullptr);
  // A copy, so the pointer positions below are all worked out from the same box.
  const Rml::LayoutBox box = track->GetBox();
  ASSERT_GT(box.width, 0);
  const float y = box.y + box.height / 2;
  mouse_move(box.x + box.width * 0.5f, y);
  // The press alone already sets a value: halfway along 0..100 is 50.
  mouse_button(true);
  EXPECT_EQ(value, 50);
  // Values go to the nearest step of 10. At 0.74 the raw value is 74, which belongs to 70; at 0.76
  // it is 76, which belongs to 80. Cutting off instead of rounding would leave 70 here.
  mouse_move(box.x + box.width * 0.74f, y);  // a drag
  mouse_move(box.x + box.width * 0.76f, y);
  EXPECT_EQ(value, 80);
  // The drag goes on past the end of the track. Twice the width would be 200, which is held to the
  // maximum.
  mouse_move(box.x + box.width * 2.0f, y);
  EXPECT_EQ(value, 100);
  mouse_button(false);
  frame();
  // The fill carries no inline style, so its length is read from the layout: at the maximum it is
  // as wide as the track, within one pixel.
  EXPECT_EQ(track->QuerySelector("fill")->GetAttribute("style", ""), "");
  EXPECT_NEAR(track->QuerySelector("fill")->GetBox().width, box.width, 1.0f);
}

TEST_F(Widgets, DropdownSkipsDisabledEntriesAndPicksOthers) {
  int aspect = 0;
  // The bound value is the position among all options. The disabled one keeps its place, so
  // Stretch is 3 and not 2.
  DropdownButton::Props props{"Aspect ratio",
                              {{"Automatic", true}, {"Original (4:3)", true}, {"21:9", false}, {"Stretch", true}},
                              [&] { return aspect; },
                              [&](int v) { aspect = v; },
                              {},
                              {}};
  auto* row = add<DropdownButton>(std::move(props));
  EXPECT_TRUE(row->element()->IsClassSet("dropdown-button"));
  EXPECT_EQ(text_of(row->value_element()), "Automatic");
  ASSERT_TRUE(row->focus());
  key(SDLK_RETURN);
  ASSERT_TRUE(row->expanded());
  EXPECT_TRUE(row->element()->IsClassSet("expanded"));
  std::vector<Rml::Element*> entries;
  row->menu()->QuerySelectorAll(entries, "context-menu-entry");
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_EQ(focused(), entries[0]);
  EXPECT_TRUE(entries[0]->IsPseudoClassSet("selected"));
  EXPECT_EQ(text_of(entries[0]->QuerySelector("icon")), icon_glyph("check"));
  EXPECT_TRUE(entries[2]->HasAttribute("disabled"));
  // The first step goes from entry 0 to 1, the second passes 2 and lands on 3.
  key(SDLK_DOWN);
  key(SDLK_DOWN);  // over the disabled entry
  EXPECT_EQ(focused(), entries[3]);
  click(entries[2]);  // disabled: nothing
  EXPECT_EQ(aspect, 0);
  // Opening and stepping may have left cues, so they are dropped; picking the current option has
  // to stay silent.
  cues_.clear();
  click(entries[0]);  // the current one: closes without a change
  EXPECT_FALSE(row->expanded());
  EXPECT_EQ(cues_, std::vector<int>{});
  // The list counts as closed straight away, while its element is checked for only after the
  // frame.
  frame();
  EXPECT_EQ(row->element()->QuerySelector("context-menu"), nullptr);
  // The list opens on the current option, entry 0; one step down and a confirm choose entry 1. The
  // cues cover all three presses, as nothing was recorded since the clearing above.
  key(SDLK_RETURN);
  key(SDLK_DOWN);
  key(SDLK_RETURN);
  EXPECT_EQ(aspect, 1);
  EXPECT_EQ(cues_, (std::vector<int>{9, 10}));
  EXPECT_EQ(text_of(row->value_element()), "Original (4:3)");
  EXPECT_EQ(focused(), row->element());
  key(SDLK_RETURN);
  key(SDLK_ESCAPE);
  EXPECT_FALSE(row->expanded());
  EXPECT_FALSE(row->element()->IsClassSet("expanded"));

  // -1 names no option, so the value text is empty, and a lone disabled option is enough to
  // disable the row.
  int none = -1;
  auto* empty = add<DropdownButton>(DropdownButton::Props{"Off", {{"A", false}}, [&] { return none; }, [&](int) {}, {}, {}});
  EXPECT_TRUE(empty->is_disabled());
  EXPECT_EQ(text_of(empty->value_element()), "");
}

TEST_F(Widgets, TextFieldHonoursMaxlengthLiveCommitAndMasking) {
  std::string name = "Brask";
  std::vector<std::string> sets;
  // The setter records each call, so the test can see when a commit happens as well as what it
  // stores.
  auto* row = add<TextField>(TextField::Props{"Player name", [&] { return name; },
                                              [&](const std::string& v) { name = v; sets.push_back(v); }, "Your name",
                                              {}, {}, 8, false, false});
  ASSERT_TRUE(row->focus());
  key(SDLK_RETURN);
  ASSERT_TRUE(row->editing());
  EXPECT_EQ(row->entry()->GetAttribute("maxlength"), "8");
  // Typing continues after the text already there: Brask has five letters, so with a limit of 8
  // only "ovi" still fits.
  type_text("ovich-the-long");
  EXPECT_EQ(row->entry()->GetValue(), "Braskovi");  // cut at 8 code points
  EXPECT_TRUE(sets.empty());                       // applies when editing ends
  key(SDLK_RETURN);
  EXPECT_EQ(name, "Braskovi");
  frame();
  key(SDLK_RETURN);
  type_text("x");
  key(SDLK_ESCAPE);
  EXPECT_EQ(name, "Braskovi");
  // The variable is changed without the setter; the next refresh finds it empty and shows the
  // placeholder instead.
  name.clear();
  frame();
  EXPECT_EQ(text_of(row->value_element()), "Your name");
  EXPECT_TRUE(row->value_element()->IsClassSet("placeholder"));

  std::string password = "hunter";
  std::vector<std::string> live;
  // With live commit on, the setter runs at every change of the entry and not just at the end.
  auto* secret = add<TextField>(TextField::Props{"Password", [&] { return password; },
                                                 [&](const std::string& v) { password = v; live.push_back(v); }, "",
                                                 {}, {}, 16, true, true});
  EXPECT_EQ(text_of(secret->value_element()), "\u2022\u2022\u2022\u2022\u2022\u2022");
  ASSERT_TRUE(secret->focus());
  key(SDLK_RETURN);
  EXPECT_EQ(secret->entry()->GetAttribute("type"), "password");
  type_text("2");
  type_text("\u00e9");
  // One call per typed piece, each with the whole text so far and in clear: the mask affects what
  // is shown, never what is stored.
  EXPECT_EQ(live, (std::vector<std::string>{"hunter2", "hunter2\u00e9"}));
  key(SDLK_ESCAPE);  // typed changes already applied
  EXPECT_EQ(password, "hunter2\u00e9");
  frame();
  // "hunter2" and the accented letter make eight code points in nine bytes, so eight bullets.
  EXPECT_EQ(text_of(secret->value_element()), "\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022");
  EXPECT_EQ(context_->clipboard_text(), "");
}

TEST_F(Widgets, DataControlledTextsShowAsWritten) {
  // Each text holds characters that markup or a careless escape would alter. The last one shows a
  // double decode: unescaped once it would read "&lt;", twice "<", and it must remain as it
  // stands.
  const std::string texts[] = {
      "<b>bold</b>.iso", "Tom & Jerry's \"save\"", "</help-note><script>", "C:\\games\\<disc>.gcm", "&amp;lt;",
  };
  for (const std::string& text : texts) {
    std::string value = text;
    // The widgets outlive this iteration: their callbacks keep copies.
    auto* field = add<TextField>(TextField::Props{text, [value] { return value; }, [](const std::string&) {}, "", {}, {},
                                                  -1, false, false});
    EXPECT_EQ(text_of(field->key_element()), text);
    EXPECT_EQ(text_of(field->value_element()), text);
    // A single text node is the proof that nothing was parsed; "<b>bold</b>.iso" taken as markup
    // would give an element followed by text.
    EXPECT_EQ(field->value_element()->GetNumChildren(), 1);
    EXPECT_TRUE(field->value_element()->GetFirstChild()->IsTextNode());
    int at = 0;
    auto* dropdown = add<DropdownButton>(
        DropdownButton::Props{"d", {{text, true}}, [at] { return at; }, [](int) {}, {}, {}});
    EXPECT_EQ(text_of(dropdown->value_element()), text);
    // A plain button has no bound value to wait for, so it goes straight to root without the frame
    // that add() runs.
    auto* button = page_->root.add<Button>(text);
    EXPECT_EQ(text_of(button->element()), text);
    EXPECT_EQ(button->element()->GetNumChildren(), 1);
    // This is the one place where markup is parsed on purpose: the escaped text may hold no raw
    // "<", and read back from inside the span it has to equal the original.
    EXPECT_EQ(escape_rml(text).find('<'), std::string::npos);
    Rml::Element* div = add_rml_div(page_->root, "<span>" + escape_rml(text) + "</span>");
    EXPECT_EQ(text_of(div), text);
  }
}

}  // namespace
}  // namespace qstl::ui::test

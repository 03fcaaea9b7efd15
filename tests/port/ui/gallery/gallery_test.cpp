// The design gallery on a headless UI with the real templates and sheets:
// when QSTL_UI_GALLERY opens it, its tabs, the sample rows of "Controls",
// values kept across tab switches, the live settings of "Interface" and
// the sample modals that suspend it.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>

#include "port/settings/settings_fixture.h"
#include "port/ui/ui_fixture.h"
#include "qstl/settings/config_file.h"
#include "qstl/ui/gallery.h"
#include "ui/gallery/gallery.h"

namespace qstl::ui::test {
namespace {

// Sets or unsets QSTL_UI_GALLERY for a scope.
class GalleryEnv {
 public:
  explicit GalleryEnv(const char* value) {
    // The old value is copied into a std::string at once, because the pointer from getenv may stop
    // being valid as soon as setenv or unsetenv runs.
    if (const char* old = std::getenv("QSTL_UI_GALLERY")) old_ = old;
    if (value != nullptr) {
      setenv("QSTL_UI_GALLERY", value, 1);
    } else {
      unsetenv("QSTL_UI_GALLERY");
    }
  }
  // An empty optional means the variable was not set at all, which differs from being set to an
  // empty string, so each of the two is restored in its own way.
  ~GalleryEnv() {
    if (old_) {
      setenv("QSTL_UI_GALLERY", old_->c_str(), 1);
    } else {
      unsetenv("QSTL_UI_GALLERY");
    }
  }

 private:
  std::optional<std::string> old_;
};

int gallery_count() {
  int n = 0;
  // The cast picks galleries out of every document the walk visits, so two galleries at once would
  // count as 2 and not pass for one.
  for_each_document([&](Document& d) { n += dynamic_cast<Gallery*>(&d) != nullptr ? 1 : 0; });
  return n;
}

class GalleryUi : public HeadlessUi {
 protected:
  void SetUp() override {
    HeadlessUi::SetUp();
    // The opener goes in after the base set-up and is taken out before the base tear-down, so it
    // exists only while the headless UI does.
    install_gallery_opener();
  }
  void TearDown() override {
    auto& ui = qstl::settings().interface;
    // These are the settings the "Interface" test changes through its rows. They do not belong to
    // the fixture, so without the reset they would carry over into later tests. The list type is
    // spelled out so that the addresses of differently typed settings all convert to VarBase
    // pointers.
    for (skellan::config::VarBase* var : std::initializer_list<skellan::config::VarBase*>{
             &ui.uiScale, &ui.reduceMotion, &ui.highContrast, &ui.glassEffects}) {
      var->reset();
    }
    set_gallery_opener({});
    HeadlessUi::TearDown();
  }
  // Opens the gallery, runs one frame and then searches the documents for it. The result is null
  // when no gallery came up, so callers assert on it before use.
  Gallery* open_gallery_now() {
    open_gallery();
    frame();
    Gallery* found = nullptr;
    for_each_document([&](Document& d) {
      if (auto* g = dynamic_cast<Gallery*>(&d)) found = g;
    });
    return found;
  }
  // The row of the page whose label is `label`.
  Rml::Element* row(Gallery& g, const std::string& label) {
    std::vector<Rml::Element*> keys;
    g.content()->GetElementsByTagName(keys, "key");
    for (Rml::Element* key : keys) {
      // The label must match exactly, and the first match wins. The row is the direct parent of
      // its key element.
      if (text_of(key) == label) return key->GetParentNode();
    }
    ADD_FAILURE() << "no row " << label;
    return nullptr;
  }
  // Reads the text as shown on the page, not the gallery's field, so a test can check the two
  // separately. A row without a value element gives an empty string.
  std::string value_of(Gallery& g, const std::string& label) {
    std::vector<Rml::Element*> values;
    row(g, label)->GetElementsByTagName(values, "value");
    return values.empty() ? std::string() : text_of(values.front());
  }
  // The modified look is a class on the row's first value element; a row without one counts as not
  // modified.
  bool modified(Gallery& g, const std::string& label) {
    std::vector<Rml::Element*> values;
    row(g, label)->GetElementsByTagName(values, "value");
    return !values.empty() && values.front()->IsClassSet("modified");
  }
  void press_on(Gallery& g, const std::string& label, SDL_Keycode k, int times = 1) {
    // ASSERT_TRUE returns from this helper only, which is why it has to return void. The calling
    // test goes on after a failed focus, but no key is sent.
    ASSERT_TRUE(row(g, label)->Focus(true)) << label;
    for (int i = 0; i < times; ++i) key(k);
    // One frame follows the last press, so the checks after the call read a page that has caught
    // up with the new value.
    frame();
  }
  Rml::Element* button(Gallery& g, const std::string& label) {
    std::vector<Rml::Element*> buttons;
    g.content()->GetElementsByTagName(buttons, "button");
    for (Rml::Element* b : buttons) {
      if (text_of(b) == label) return b;
    }
    ADD_FAILURE() << "no button " << label;
    return nullptr;
  }
};

TEST_F(GalleryUi, TheEnvironmentAsksForItOnce) {
  struct Case {
    const char* value;
    int galleries;
  };
  // Only unset, empty and exactly "0" keep the gallery away. "0 ", "00" and "no" open it, so the
  // value is compared as text and not read as a number or a yes/no word.
  const Case cases[] = {{nullptr, 0}, {"", 0}, {"0", 0}, {"0 ", 1}, {"00", 1}, {"no", 1}};
  for (const Case& c : cases) {
    GalleryEnv env(c.value);
    // The UI is shut down and started again on the same context for each case, with the variable
    // already set, so that every value meets a fresh start.
    shutdown();
    set_context(context_.get());
    ASSERT_TRUE(init());
    // Several frames run, so a gallery opened again on each frame would show up as a count above
    // 1.
    for (int i = 0; i < 3; ++i) frame();
    EXPECT_EQ(gallery_count(), c.galleries) << (c.value != nullptr ? c.value : "unset");
  }
  // Closed, it stays closed for the run.
  for_each_document([](Document& d) {
    if (auto* g = dynamic_cast<Gallery*>(&d)) g->request_close();
  });
  // The first frame lets the close take effect; the second would show a gallery that came back.
  frame();
  frame();
  EXPECT_EQ(gallery_count(), 0);
}

TEST_F(GalleryUi, ControlsShowTheirSamples) {
  Gallery* g = open_gallery_now();
  ASSERT_NE(g, nullptr);
  std::vector<std::string> tabs;
  for (int i = 0; i < g->tab_count(); ++i) tabs.push_back(g->tab_button(i)->label());
  const std::vector<std::string> want_tabs = {"Controls", "Buttons", "Feedback", "Interface",
                                              "Video",    "Input",   "Audio",    "Tools"};
  // The order matters as well as the names: the tests here pick tabs by index, with 0 for
  // "Controls", 1 for "Buttons" and 3 for "Interface".
  EXPECT_EQ(tabs, want_tabs);

  // "Music volume": modified at 65, not at 80; a meter over a bounded range.
  EXPECT_TRUE(modified(*g, "Music volume"));
  std::vector<Rml::Element*> meters;
  row(*g, "Music volume")->GetElementsByTagName(meters, "meter");
  EXPECT_EQ(meters.size(), 1u);
  // Each press adds 5, so three presses go from 65 to 80.
  press_on(*g, "Music volume", SDLK_RIGHT, 3);
  EXPECT_EQ(g->music_volume, 80);
  EXPECT_FALSE(modified(*g, "Music volume"));
  EXPECT_EQ(value_of(*g, "Music volume"), "80%");
  // "Show FPS counter" is modified while on; "Pause in background" never.
  EXPECT_TRUE(modified(*g, "Show FPS counter"));
  press_on(*g, "Show FPS counter", SDLK_RETURN);
  EXPECT_FALSE(g->show_fps);
  EXPECT_FALSE(modified(*g, "Show FPS counter"));
  press_on(*g, "Pause in background", SDLK_RETURN);
  EXPECT_FALSE(g->pause_in_background);
  EXPECT_FALSE(modified(*g, "Pause in background"));

  // "Stretch" is listed but cannot be picked.
  EXPECT_EQ(value_of(*g, "Aspect ratio"), "16:9");
  // Return opens the row's menu, whose entries are then found inside the row itself.
  press_on(*g, "Aspect ratio", SDLK_RETURN);
  std::vector<Rml::Element*> entries;
  row(*g, "Aspect ratio")->GetElementsByTagName(entries, "context-menu-entry");
  ASSERT_EQ(entries.size(), 6u);
  EXPECT_EQ(text_of(entries[5]->GetChild(1)), "Stretch");
  EXPECT_TRUE(entries[5]->HasAttribute("disabled"));
  // A click on the disabled entry must leave the choice at index 3, "16:9", and must not close the
  // menu, since the next click uses the same list of entries without opening it again.
  click(entries[5]);
  EXPECT_EQ(g->aspect_ratio, 3);
  click(entries[1]);
  frame();
  EXPECT_EQ(g->aspect_ratio, 1);
  EXPECT_FALSE(modified(*g, "Aspect ratio"));

  // "Unbounded number": no meter, takes the int32 maximum.
  meters.clear();
  row(*g, "Unbounded number")->GetElementsByTagName(meters, "meter");
  EXPECT_TRUE(meters.empty());
  // Return starts editing with the old number still in the field. Selecting all and deleting
  // clears it; otherwise the typed digits would join the old ones.
  press_on(*g, "Unbounded number", SDLK_RETURN);
  key(SDLK_A, SDL_KMOD_CTRL);
  key(SDLK_BACKSPACE);
  type_text("2147483647");
  key(SDLK_RETURN);
  EXPECT_EQ(g->unbounded_number, INT_MAX);

  // "Player name": at most 24 characters, applied when editing ends.
  press_on(*g, "Player name", SDLK_RETURN);
  // The text is typed after the existing "Brask". 5 characters plus the first 19 typed ones make
  // 24, so the name ends in "-or" and the last 9 characters are dropped.
  type_text("-of-the-eleventh-orchard-row");
  EXPECT_EQ(g->player_name, "Brask");
  key(SDLK_RETURN);
  EXPECT_EQ(g->player_name, "Brask-of-the-eleventh-or");

  // "Locked by QSTL_VSYNC" stays on and disabled.
  Rml::Element* locked = row(*g, "Locked by QSTL_VSYNC");
  EXPECT_TRUE(locked->HasAttribute("disabled"));
  // A disabled row refuses focus, so press_on() cannot be used here and a click is tried instead.
  EXPECT_FALSE(locked->Focus(true));
  click(locked);
  frame();
  EXPECT_EQ(value_of(*g, "Locked by QSTL_VSYNC"), "On");
  EXPECT_EQ(value_of(*g, "Disc"), "ZTKE99 (USA)");

  // The values survive a tab switch: the page is rebuilt from them.
  ASSERT_TRUE(g->select_tab(1));
  frame();
  ASSERT_TRUE(g->select_tab(0));
  frame();
  EXPECT_EQ(value_of(*g, "Music volume"), "80%");
  EXPECT_EQ(value_of(*g, "Aspect ratio"), "Original (4:3)");
  EXPECT_EQ(value_of(*g, "Show FPS counter"), "Off");
  EXPECT_EQ(value_of(*g, "Player name"), "Brask-of-the-eleventh-or");
  EXPECT_EQ(value_of(*g, "Unbounded number"), "2147483647");
}

TEST_F(GalleryUi, InterfaceRowsChangeTheLiveInterfaceAndTheSettingsFile) {
  qstl::testing_support::ScratchSettingsFile settings_file("qstl-gallery");
  const std::string& path = settings_file.path();
  // The scratch file is loaded before any row is touched, so the values changed below are saved to
  // it and not to the user's own settings.
  settings_file.load();
  Gallery* g = open_gallery_now();
  ASSERT_NE(g, nullptr);
  ASSERT_TRUE(g->select_tab(3));
  frame();
  const float scale = ui_scale();
  EXPECT_FALSE(modified(*g, "Menu size"));
  // Two steps of 5 take the size from 100 to 110. The resulting scale is only compared with the
  // earlier one, so the test does not depend on how it is worked out.
  press_on(*g, "Menu size", SDLK_RIGHT, 2);
  EXPECT_EQ(qstl::settings().interface.uiScale.get(), 110);
  EXPECT_TRUE(modified(*g, "Menu size"));
  EXPECT_GT(ui_scale(), scale);
  press_on(*g, "Reduce motion", SDLK_RETURN);
  press_on(*g, "High contrast", SDLK_RETURN);
  press_on(*g, "Glass effects", SDLK_RETURN);
  std::vector<Rml::Element*> entries;
  row(*g, "Glass effects")->GetElementsByTagName(entries, "context-menu-entry");
  ASSERT_EQ(entries.size(), 3u);
  // Opening the menu alone must not count as a change; only the click on an entry does.
  EXPECT_TRUE(modified(*g, "Glass effects") == false);
  click(entries[2]);
  frame();
  EXPECT_TRUE(modified(*g, "Glass effects"));
  Rml::ElementDocument* body = g->document();
  // The classes are read from the gallery that is already open, which shows that the settings
  // reach a live document without reopening it.
  EXPECT_TRUE(body->IsClassSet("reduce-motion"));
  EXPECT_TRUE(body->IsClassSet("high-contrast"));
  EXPECT_TRUE(body->IsClassSet("glass-full"));
  EXPECT_FALSE(body->IsClassSet("glass-blur"));
  qstl::save_settings_if_loaded();
  std::ifstream file(path);
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  const std::string saved((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  for (const char* entry : {"\"interface.uiScale\": 110", "\"interface.reduceMotion\": true",
                            "\"interface.highContrast\": true", "\"interface.glassEffects\": \"full\""}) {
    EXPECT_NE(saved.find(entry), std::string::npos) << entry << "\n" << saved;
  }
  // Back at 100 and "Blur" the modified look goes.
  press_on(*g, "Menu size", SDLK_LEFT, 2);
  EXPECT_FALSE(modified(*g, "Menu size"));
}

TEST_F(GalleryUi, SampleModalsSuspendTheGalleryUntilAnyActionOrBack) {
  Gallery* g = open_gallery_now();
  ASSERT_NE(g, nullptr);
  ASSERT_TRUE(g->select_tab(1));
  frame();
  struct Case {
    const char* button;
    const char* title;
    int action;  // -1: back
  };
  // Each modal is left in three ways: by either of its two actions and by Escape. The cases share
  // one gallery, so each also relies on the one before it having resumed it.
  const Case cases[] = {{"Open Modal", "Restart required", 0}, {"Open Modal", "Restart required", 1},
                        {"Danger Modal", "Quit to desktop?", 0}, {"Danger Modal", "Quit to desktop?", 1},
                        {"Open Modal", "Restart required", -1}, {"Danger Modal", "Quit to desktop?", -1}};
  for (const Case& c : cases) {
    click(button(*g, c.button));
    frame();
    // The suspended gallery is no longer open but still exists, so the pointer stays usable and is
    // checked again once the modal has gone.
    EXPECT_FALSE(g->is_open()) << c.button;
    Modal* modal = nullptr;
    for_each_open_document([&](Document& d) {
      if (auto* m = dynamic_cast<Modal*>(&d)) modal = m;
    });
    ASSERT_NE(modal, nullptr) << c.button;
    std::vector<Rml::Element*> titles;
    modal->document()->GetElementsByTagName(titles, "modal-title");
    ASSERT_EQ(titles.size(), 1u);
    EXPECT_EQ(text_of(titles[0]), c.title);
    EXPECT_EQ(modal->window_element()->IsClassSet("danger"), std::string(c.button) == "Danger Modal");
    if (c.action < 0) {
      key(SDLK_ESCAPE);
    } else {
      // An index without a button makes at() throw, which fails the test instead of reading past
      // the end.
      modal->action_buttons().at(static_cast<size_t>(c.action))->press();
    }
    frame();
    frame();
    EXPECT_TRUE(g->is_open()) << c.button << " " << c.action;
    EXPECT_EQ(g->selected_tab(), 1);
    // Only the gallery may remain. A modal left behind would raise the count with each case.
    EXPECT_EQ(stack_size(), 1) << "the modal left the stack";
  }
}

}  // namespace
}  // namespace qstl::ui::test

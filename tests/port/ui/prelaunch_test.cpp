// The start menu on a headless 1920 x 1080 context at dp ratio 1.5 with its
// real template and sheets: the menu from the registry, the stagger
// classes, keyboard and gamepad navigation, the disc line, the version line,
// the prompt glyph, covering and quitting.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "mods/mods_testing.h"
#include "port/ui/start_menu_fixture.h"
#include "qstl/dvd/dvd.h"
#include "qstl/mods/loader.h"
#include "qstl/mods/overlay_file.h"
#include "support/disc_image_builder.h"
#include "qstl/mods/options.h"
#include "support/mod_tree_writer.h"
#include "support/scratch_dir.h"
#include "qstl/ui/menu_entries.h"
#include "qstl/ui/prelaunch.h"
#include "rml/draw_list.h"
#include "rml/freetype_font_engine.h"
#include "support/artifacts.h"

namespace qstl::ui::test {
namespace {

TEST_F(StartMenu, MenuComesFromTheRegistryWithStaggerClasses) {
  EXPECT_EQ(labels(), (std::vector<std::string>{"Choose Disc Image", "Multiplayer", "Mods", "Settings", "Quit"}));
  const char* classes[] = {"play intro-item n0", "intro-item n1 k3", "intro-item n2 k2", "intro-item n3 k1",
                           "intro-item n4 k0"};
  for (int i = 0; i < 5; ++i) {
    for (const std::string& c : {std::string("n") + std::to_string(i)}) EXPECT_TRUE(item(i)->IsClassSet(c));
    std::string want = classes[i];
    size_t at = 0;
    while (at < want.size()) {
      size_t end = want.find(' ', at);
      if (end == std::string::npos) end = want.size();
      EXPECT_TRUE(item(i)->IsClassSet(want.substr(at, end - at))) << i << " " << want.substr(at, end - at);
      at = end + 1;
    }
    EXPECT_EQ(item(i)->IsClassSet("k4") || (i == 0 && item(i)->IsClassSet("k0")), false);
  }
  EXPECT_NE(item(0)->QuerySelector("play-halo"), nullptr);
  EXPECT_NE(item(0)->QuerySelector("menu-icon beads"), nullptr);
  EXPECT_TRUE(item(0)->QuerySelector("menu-icon")->IsClassSet("album"));
  EXPECT_TRUE(item(0)->IsClassSet("long"));
  EXPECT_EQ(text_of(menu_->get("version-label")), "Quistal v0.1.0-rc.1");
  EXPECT_EQ(menu_->get("update-pill")->GetComputedValues().display, Rml::Display::none);
  EXPECT_EQ(menu_->get("disc-change")->GetComputedValues().display, Rml::Display::block);
  EXPECT_EQ(menu_->get("disc-status")->GetAttribute("status"), "none");
  EXPECT_EQ(text_of(menu_->get("disc-status-label")), "No disc image chosen");
  EXPECT_EQ(focused(), item(0));  // the default focus is Play
  EXPECT_GT(item(0)->GetBox().width, 0);
}

TEST_F(StartMenu, KeyboardAndGamepadMoveTheFocusAroundTheMenu) {
  struct Step {
    SDL_Keycode key;
    SDL_GamepadButton pad;  // used when key is 0
    const char* want;       // id or label of the focused element
  };
  const Step steps[] = {
      {SDLK_DOWN, {}, "Multiplayer"},
      {0, SDL_GAMEPAD_BUTTON_DPAD_DOWN, "Mods"},
      {SDLK_DOWN, {}, "Settings"},
      {SDLK_DOWN, {}, "Quit"},
      {SDLK_DOWN, {}, "disc-change"},  // past Quit: the change button
      {SDLK_RIGHT, {}, "disc-change"},  // no visible pill
      {SDLK_UP, {}, "Quit"},
      {0, SDL_GAMEPAD_BUTTON_DPAD_UP, "Settings"},
      {SDLK_LEFT, {}, "Settings"},
  };
  for (const Step& step : steps) {
    cues_.clear();
    if (step.key != 0) {
      key(step.key);
    } else {
      pad(step.pad);
    }
    frame();
    Rml::Element* f = focused();
    ASSERT_NE(f, nullptr);
    const std::string got = f->GetId().empty() ? text_of(f->QuerySelector("menu-label")) : f->GetId();
    EXPECT_EQ(got, step.want);
  }
  EXPECT_TRUE(focused()->IsPseudoClassSet("focus-visible"));
  pad(SDL_GAMEPAD_BUTTON_DPAD_DOWN);
  frame();
  EXPECT_EQ(text_of(menu_->get("prompt-confirm")), "A");
  EXPECT_TRUE(menu_->get("prompt-confirm")->IsClassSet("pad"));
  cues_.clear();
  key(SDLK_UP);
  frame();
  EXPECT_EQ(text_of(menu_->get("prompt-confirm")), "Enter");
  EXPECT_EQ(cues_, std::vector<int>{9});
  // Up from Play goes to the change button.
  item(0)->Focus(true);
  key(SDLK_UP);
  EXPECT_EQ(focused(), menu_->get("disc-change"));
}

TEST_F(StartMenu, EntriesRunTheirActionsAndQuitEndsTheLoop) {
  item(2)->Focus(true);
  pad(SDL_GAMEPAD_BUTTON_SOUTH);
  EXPECT_EQ(mods_pressed_, 1);
  click(item(2));
  EXPECT_EQ(mods_pressed_, 2);
  item(0)->Focus(true);
  key(SDLK_RETURN);  // no disc: nothing to play yet
  EXPECT_FALSE(menu_->play_requested());
  item(4)->Focus(true);
  key(SDLK_RETURN);
  EXPECT_TRUE(menu_->quit_requested());
  key(SDLK_F1);  // the menu command does nothing here
  EXPECT_TRUE(menu_->is_open());
}

TEST_F(StartMenu, CoveredMenuGivesPressesToTheDocumentOnTop) {
  item(3)->Focus(true);
  frame();
  class Cover : public Document {
   public:
    Cover() : Document("<rml><body><button id=\"b\">Cover</button></body></rml>", false, kScopeWindow) {}
    bool focus_default() override { return get("b")->Focus(true); }
  };
  auto* cover = push_document(std::make_unique<Cover>(), true);
  menu_->suspend();
  EXPECT_TRUE(menu_->document()->IsClassSet("covered"));
  EXPECT_TRUE(menu_->is_open());
  click(item(2));  // only refocuses the cover
  EXPECT_EQ(mods_pressed_, 0);
  EXPECT_EQ(focused(), cover->get("b"));
  cover->hide(true);
  apply_top_document_state();
  EXPECT_FALSE(menu_->document()->IsClassSet("covered"));
  EXPECT_EQ(focused(), item(3));  // focus memory
}

// Covering the menu only marks it: it stays shown and keeps its focus
// while the document over it takes none of its own.
TEST_F(StartMenu, ACoverWithoutAFocusOfItsOwnLeavesTheMenusFocus) {
  settle();
  ASSERT_TRUE(item(3)->Focus(true));
  frame();
  push_document(std::make_unique<Document>("<rml><body><p>Cover</p></body></rml>", false, kScopeWindow), true);
  menu_->suspend();
  frame();
  EXPECT_TRUE(menu_->document()->IsClassSet("covered"));
  EXPECT_TRUE(menu_->is_open());
  EXPECT_EQ(focused(), item(3));
}

TEST_F(StartMenu, DiscLineShowsFileNamesLiterallyAndASecondMenuSkipsTheIntro) {
  qstl::settings().backend.discPath.set("/nonexistent/<b>Tom & \"Jerry\".iso");
  frame();
  EXPECT_EQ(text_of(menu_->get("disc-version")), "<b>Tom & \"Jerry\".iso");
  EXPECT_EQ(menu_->get("disc-version")->GetNumChildren(), 1);
  EXPECT_EQ(menu_->get("disc-status")->GetAttribute("status"), "bad");
  EXPECT_EQ(text_of(menu_->get("disc-status-label")), "File not found");
  menu_->hide(true);
  frame();
  setenv("QSTL_SEAMLESS_RESTART", "1", 1);
  auto* second = static_cast<Prelaunch*>(push_document(std::make_unique<Prelaunch>(false), true));
  EXPECT_TRUE(second->skip_intro());
  EXPECT_EQ(std::getenv("QSTL_SEAMLESS_RESTART"), nullptr);
  EXPECT_EQ(Prelaunch::instance(), second);
}

TEST_F(StartMenu, PointerInputFollowsTheMouseUntilAKeyIsPressed) {
  bool keys[SDL_SCANCODE_COUNT] = {};
  InputSample sample;
  sample.x = 100;
  sample.y = 100;
  sample.keys = keys;
  sample.key_count = SDL_SCANCODE_COUNT;
  set_input_sample_source([&] { return sample; });
  const auto pointer = [this] { return menu_->document()->IsClassSet("pointer-input"); };
  sample.x = 900;  // before the intro started, nothing counts
  frame();
  frame();
  EXPECT_FALSE(pointer());
  struct Step {
    float dx, dy;
    uint32_t buttons;
    int key;  // scancode held from now on, or 0
    bool pointer;
  };
  const Step steps[] = {
      {1.5f, 0.5f, 0, 0, false},  // 2.0 in all is not a move yet
      {2.0f, 1.0f, 0, 0, true},
      {0, 0, 0, SDL_SCANCODE_A, false},  // a new key press
      {0, 0, 0, 0, false},               // the key stays held: no new press, no move
      {0, 0, SDL_BUTTON_LMASK, 0, true},  // a new mouse button
      {-3, 0, SDL_BUTTON_LMASK, SDL_SCANCODE_B, false},  // a key press outweighs a move
  };
  for (const Step& s : steps) {
    sample.x += s.dx;
    sample.y += s.dy;
    sample.buttons = s.buttons;
    if (s.key != 0) keys[s.key] = true;
    frame();
    EXPECT_EQ(pointer(), s.pointer) << s.dx << "," << s.dy << " buttons " << s.buttons << " key " << s.key;
  }
  sample.x += 10;
  frame();
  ASSERT_TRUE(pointer());
  key(SDLK_DOWN);  // a key event clears it at once
  EXPECT_FALSE(pointer());
}

TEST_F(StartMenu, HoverFocusWaitsForTheIntro) {
  context_->Update();
  const auto& box = item(2)->GetBox();
  mouse_move(box.x + box.width / 2, box.y + box.height / 2);
  EXPECT_NE(focused(), item(2)) << "the intro is still playing";
  settle();
  mouse_move(box.x + box.width / 2 + 1, box.y + box.height / 2);
  EXPECT_EQ(focused(), item(2));
}

}  // namespace
}  // namespace qstl::ui::test

namespace qstl::ui::test {
namespace {

// The start menu through the engine's reference rasterizer, saved for a
// person to look at (build/test-artifacts/start_menu_reference.png); the
// probes check that the menu and its focus are drawn where layout put them.
TEST_F(StartMenu, ReferenceRasterShowsTheMenu) {
  context_->Update();
  auto* fonts = dynamic_cast<Rml::FreeTypeFontEngine*>(context_->font_engine());
  ASSERT_NE(fonts, nullptr);
  Rml::DrawList list;
  Rml::build_draw_list(*context_, fonts, list);
  const Rml::Image image = Rml::rasterize(list, 1920, 1080);
  const std::filesystem::path path = test_support::artifact_path("start_menu_reference.png");
  EXPECT_TRUE(Rml::write_png(image, path.string()));
  // The focused Play button is drawn in the accent colour; the sky is not.
  const Rml::LayoutBox& play = item(0)->GetBox();
  const Rml::Colour button = image.pixel(static_cast<int>(play.x + 8), static_cast<int>(play.y + play.height / 2));
  EXPECT_GT(button.red, 200);
  EXPECT_LT(image.pixel(1900, 10).red, 120);
}

// The version line counts the mods this run uses, loaded over a small disc.
class StartMenuWithMods : public StartMenu {
 protected:
  void SetUp() override {
    qstl::mods::testing::reset_loader();
    test_support::DiscImageBuilder disc;
    disc.game_code("ZTKE99").title("Tufflet 2");
    disc.add_file("/opening.bnr", std::vector<uint8_t>(96, 0x11));
    test_support::write_file((scratch_ / "disc.iso").string(), disc.build());
    ASSERT_TRUE(qstl::dvd::open_image((scratch_ / "disc.iso").c_str()));
    test_support::write_mod(scratch_ / "mods" / "a", "a", "1.0.0", {{"files/a.txt", "a"}});
    test_support::write_mod(scratch_ / "mods" / "b", "b", "2.0.0", {{"files/b.txt", "b"}});
    test_support::write_load_order(scratch_ / "mods", {"a", "b"});
    std::string arg = "--mods-dir=" + (scratch_ / "mods").string();
    char* argv[] = {const_cast<char*>("quistal"), arg.data(), nullptr};
    qstl::mods::parse_options(2, argv);
    ::testing::internal::CaptureStderr();
    loaded_ = qstl::mods::load();
    load_lines_ = ::testing::internal::GetCapturedStderr();
    StartMenu::SetUp();
  }
  void TearDown() override {
    StartMenu::TearDown();
    qstl::mods::install_overlay_callbacks();
    vesper_dvd_overlay_files(nullptr, 0, nullptr);
    qstl::dvd::close_image();
    qstl::mods::testing::reset_loader();
  }
  test_support::ScratchDir scratch_{"start-menu-mods"};
  int loaded_ = 0;
  std::string load_lines_;
};

TEST_F(StartMenuWithMods, VersionLineCountsTheModsInUse) {
  ASSERT_EQ(loaded_, 2) << load_lines_;
  EXPECT_EQ(text_of(menu_->get("version-label")), "Quistal v0.1.0-rc.1 \u00b7 2 mods");
}

}  // namespace
}  // namespace qstl::ui::test

// The settings window headless: its two forms, the pointer-idle mode, the
// reset key, the posted disc path, navigation, rebuilds, the badges,
// banner and close prompt, the position a relaunch carries, and the save on
// every hide.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "port/settings/settings_fixture.h"
#include "port/ui/settings/settings_fixture.h"
#include "qstl/settings/config_file.h"
#include "qstl/settings/overrides.h"
#include "qstl/settings/restart.h"
#include "qstl/launcher/live.h"
#include "qstl/runtime/restart.h"
#include "qstl/ui/settings_testing.h"
#include "qstl/ui/window.h"

namespace qstl::ui::test {
namespace {

class SettingsWindowUi : public HeadlessUi {
 protected:
  void SetUp() override {
    HeadlessUi::SetUp();
    record_restart_baseline();
  }
  void TearDown() override {
    auto& s = qstl::settings();
    for (skellan::config::VarBase* var : std::initializer_list<skellan::config::VarBase*>{
             &s.video.msaa, &s.video.allowCpuAdapter, &s.audio.masterVolume, &s.audio.enabled, &s.video.vsync,
             &s.video.aspectRatio, &s.backend.discPath, &s.backend.discVerification, &s.backend.discFingerprint, &s.video.fullscreen,
             &s.interface.advancedSettings, &s.interface.liveBackground, &s.video.smoothMotion, &s.video.frameRate,
             &s.backend.graphicsBackend, &s.backend.cardFileType, &s.video.internalResolution}) {
      var->reset();
    }
    record_restart_baseline();
    testing::set_backend_report(std::nullopt);
    testing::set_file_dialog({});
    (void)take_pending_disc_path();
    HeadlessUi::TearDown();
  }
  SettingsWindow* open(bool start_menu) {
    window_ = open_settings_window(start_menu, nullptr);
    frame();
    return window_;
  }
  SettingsWindow::Row* row(const std::string& label) const {
    for (const auto& r : window_->page.rows) {
      if (r->spec.label == label) return r.get();
    }
    return nullptr;
  }
  std::string value(const std::string& label) const {
    SettingsWindow::Row* r = row(label);
    if (r == nullptr) return "<no row>";
    auto* button = dynamic_cast<BaseControlledSelectButton*>(r->control);
    return button != nullptr ? button->value_text() : "<no value>";
  }
  bool focus_row(const std::string& label) {
    SettingsWindow::Row* r = row(label);
    return r != nullptr && r->control->focus();
  }
  std::string badges(const std::string& label) const {
    SettingsWindow::Row* r = row(label);
    if (r == nullptr || r->badges == nullptr) return "<no row>";
    std::string out;
    for (int i = 0; i < r->badges->GetNumChildren(); ++i) {
      if (!out.empty()) out += ",";
      out += text_of(r->badges->GetChild(i)->GetChild(1));
    }
    return out;
  }
  Modal* top_modal() const {
    Modal* found = nullptr;
    for_each_open_document([&](Document& d) {
      if (auto* m = dynamic_cast<Modal*>(&d)) found = m;
    });
    return found;
  }
  Pane* list() const { return dynamic_cast<Pane*>(window_->page_components().at(0).get()); }
  Pane* help() const { return dynamic_cast<Pane*>(window_->page_components().at(1).get()); }

  SettingsWindow* window_ = nullptr;
};

TEST_F(SettingsWindowUi, TheTwoFormsListTheirTabsAndBuildTheFirst) {
  const std::vector<std::string> in_game = {"Video", "Gameplay"};
  struct Case {
    bool start_menu;
    size_t count;
    std::string first;
  };
  for (const Case& c : {Case{false, 8, "Video"}, Case{true, 9, "Prelaunch"}}) {
    SettingsWindow* w = open(c.start_menu);
    ASSERT_EQ(w->tab_names().size(), c.count);
    EXPECT_EQ(w->tab_names().front(), c.first);
    EXPECT_EQ(w->tab_names().back(), "Tools");
    EXPECT_EQ(w->current_tab(), c.first);
    EXPECT_EQ(w->selected_tab(), 0);
    EXPECT_FALSE(w->page.rows.empty());
    EXPECT_TRUE(w->window_element()->IsClassSet("settings"));
    EXPECT_EQ(launcher::live::find_settings_window(), w);
    w->request_close();
    frame();
  }
  EXPECT_EQ(launcher::live::find_settings_window(), nullptr);
}

TEST_F(SettingsWindowUi, ARestingPointerHighlightsNothingUntilItMoves24Px) {
  SettingsWindow* w = open(false);
  Rml::Element* vsync = row("VSync")->control->element();
  int reached = 0;
  w->listen(vsync, Rml::EventId::Mouseover, [&](Rml::Event&) { ++reached; });
  auto over = [&](float x, float y) {
    vsync->DispatchEvent(Rml::EventId::Mouseover, {{"mouse_x", x}, {"mouse_y", y}});
  };
  EXPECT_TRUE(w->pointer_idle());
  EXPECT_TRUE(w->window_element()->IsClassSet("pointer-idle"));
  over(300, 200);
  over(300, 223);
  EXPECT_EQ(reached, 0) << "a move of 23 px is still resting";
  EXPECT_TRUE(w->pointer_idle());
  over(300, 224);
  EXPECT_EQ(reached, 1);
  EXPECT_FALSE(w->pointer_idle());
  EXPECT_FALSE(w->window_element()->IsClassSet("pointer-idle"));
  // Another tab turns the mode on again.
  ASSERT_TRUE(w->select_tab("Audio"));
  EXPECT_TRUE(w->pointer_idle());
}

TEST_F(SettingsWindowUi, TheResetKeyResetsOnlyAChangedUnlockedEnabledRow) {
  auto& s = qstl::settings();
  struct Case {
    const char* name;
    std::function<void()> arrange;
    const char* row;
    bool resets;
  };
  const std::vector<Case> cases = {
      {"default", [] {}, "VSync", false},
      {"locked", [&] { s.video.vsync.set_on_layer(environment_layer(), false); }, "VSync", false},
      {"disabled", [&] {
         s.interface.advancedSettings.set(true, false);
         s.video.smoothMotion.set(true, false);  // "original" frame rate greys it
       },
       "Smooth Motion", false},
      {"changed", [&] { s.video.vsync.set(false, false); }, "VSync", true},
  };
  for (const Case& c : cases) {
    c.arrange();
    SettingsWindow* w = open(false);
    ASSERT_NE(row(c.row), nullptr) << c.name;
    auto* var = row(c.row)->var;
    const bool before = differs_from_default(*var);
    cues_.clear();
    EXPECT_EQ(w->reset_row_at(row(c.row)->control->element()), c.resets) << c.name;
    EXPECT_EQ(differs_from_default(*var), c.resets ? false : before) << c.name;
    EXPECT_EQ(cues_, c.resets ? std::vector<int>{10} : std::vector<int>{}) << c.name;
    frame();
    if (c.resets) {
      EXPECT_EQ(value(c.row), "On") << c.name;
    }
    environment_layer().release(s.video.vsync);
    s.video.vsync.reset();
    s.video.smoothMotion.reset();
    s.interface.advancedSettings.reset();
    w->request_close();
    frame();
  }
  // As a key on the focused row.
  {
    SettingsWindow* w = open(false);
    ASSERT_TRUE(focus_row("VSync"));
    s.video.vsync.set(false, false);
    key(SDLK_F13);
    EXPECT_TRUE(s.video.vsync.get());
    w->request_close();
    frame();
  }
  // The gamepad's north button is the same key; a text field keeps it.
  s.audio.masterVolume.set(50, false);
  SettingsWindow* w = open(false);
  ASSERT_TRUE(w->select_tab("Audio"));
  ASSERT_TRUE(focus_row("Master Volume"));
  pad(SDL_GAMEPAD_BUTTON_NORTH);
  EXPECT_EQ(s.audio.masterVolume.get(), 80);
  s.audio.masterVolume.set(50, false);
  Rml::Element* input = append_element(row("Master Volume")->control->element(), "input");
  EXPECT_FALSE(w->reset_row_at(input));
  EXPECT_EQ(s.audio.masterVolume.get(), 50);
}

TEST_F(SettingsWindowUi, OnlyTheLastPostedDiscPathAppliesAndALockedPathDropsIt) {
  auto& backend = qstl::settings().backend;
  backend.discVerification.set(DiscVerification::verified, false);
  backend.discFingerprint.set("12:34", false);
  open(true);
  cues_.clear();
  post_disc_path("/discs/first.iso");
  post_disc_path("/discs/second.iso");
  frame();
  EXPECT_EQ(backend.discPath.get(), "/discs/second.iso");
  EXPECT_EQ(backend.discVerification.get(), DiscVerification::unknown);
  EXPECT_EQ(backend.discFingerprint.get(), "");
  EXPECT_EQ(cues_, std::vector<int>{10});
  EXPECT_EQ(value("Disc Image"), "second.iso");
  // The same path again, or any path while locked: nothing, and consumed.
  cues_.clear();
  post_disc_path("/discs/second.iso");
  frame();
  EXPECT_TRUE(cues_.empty());
  backend.discPath.set_on_layer(environment_layer(), std::string("/locked.iso"));
  post_disc_path("/discs/third.iso");
  frame();
  EXPECT_EQ(backend.discPath.get(), "/locked.iso");
  EXPECT_TRUE(cues_.empty());
  EXPECT_FALSE(take_pending_disc_path().has_value());
  environment_layer().release(backend.discPath);
}

TEST_F(SettingsWindowUi, RightEntersTheHelpLeftReturnsAndTheBannerSitsBelowTheList) {
  auto& s = qstl::settings();
  s.video.aspectRatio.set(AspectRatio::original, false);  // its help then holds the reset button
  SettingsWindow* w = open(false);
  ASSERT_TRUE(focus_row("Aspect Ratio"));
  frame();
  cues_.clear();
  key(SDLK_RIGHT);
  EXPECT_TRUE(help()->contains(focused()));
  EXPECT_EQ(cues_, std::vector<int>{9});
  key(SDLK_LEFT);
  EXPECT_TRUE(list()->contains(focused()));
  // A restart-needing change shows the banner; Down at the bottom goes to
  // "Restart Now" and Up comes back to the row.
  s.interface.advancedSettings.set(true, false);
  frame();
  frame();
  s.video.msaa.set(4, false);
  frame();
  EXPECT_TRUE(w->banner_shown());
  ASSERT_TRUE(list()->focus_last());
  Rml::Element* bottom = focused();
  key(SDLK_DOWN);
  EXPECT_TRUE(w->banner_button(1)->contains(focused()));
  key(SDLK_LEFT);
  EXPECT_TRUE(w->banner_button(0)->contains(focused()));
  key(SDLK_UP);
  EXPECT_EQ(focused(), bottom);
  // Selecting the tab on display moves nothing.
  ASSERT_TRUE(w->select_tab("Online"));
  ASSERT_TRUE(focus_row("nothing") || w->tab_button(6)->focus());
  Rml::Element* before = focused();
  EXPECT_FALSE(w->select_tab("Online"));
  EXPECT_EQ(focused(), before);
  EXPECT_FALSE(w->select_tab("Nowhere"));
}

TEST_F(SettingsWindowUi, RebuildsKeepTheFocusedRowElseFocusTheFirstChangedAdvancedRow) {
  auto& s = qstl::settings();
  s.video.allowCpuAdapter.set(true, false);
  SettingsWindow* w = open(false);
  // The footer's "Show Advanced Settings" goes in the rebuild: the focus
  // moves to the first changed advanced row.
  ASSERT_TRUE(focus_row("Show Advanced Settings"));
  key(SDLK_RETURN);
  frame();
  frame();
  EXPECT_EQ(row("Show Advanced Settings"), nullptr) << focused_text();
  ASSERT_NE(row("Allow Software Rendering"), nullptr);
  EXPECT_TRUE(row("Allow Software Rendering")->control->contains(focused())) << focused_text();
  // A row that stays keeps the focus through the rebuild.
  ASSERT_TRUE(focus_row("VSync"));
  w->rebuild_requested = true;
  frame();
  EXPECT_TRUE(row("VSync")->control->contains(focused()));
  // A hidden advanced setting that changes while the page shows: the next
  // update rebuilds it with its footer.
  s.interface.advancedSettings.set(false, false);
  frame();
  frame();
  EXPECT_EQ(row("Anti-Aliasing (MSAA)"), nullptr);
  const size_t rows = w->page.rows.size();
  s.video.msaa.set(4, false);
  frame();
  frame();
  EXPECT_EQ(w->page.hidden_changed, 2);
  EXPECT_EQ(w->page.rows.size(), rows);
}

// On a page longer than the window: a rebuild that keeps the focused row
// keeps the list where it was scrolled to; one that focuses another row
// scrolls that row to the middle of the list.
TEST_F(SettingsWindowUi, RebuildsKeepTheScrollOrCentreTheRowTheyFocusOnALongPage) {
  context_->SetDimensions(1280, 240);
  set_window_size(1280, 240, 1.0f);
  auto& s = qstl::settings();
  s.video.frameRate.set("60", false);
  s.video.smoothMotion.set(true, false);
  SettingsWindow* w = open(false);
  frame();
  Rml::Element* pane = list()->element();
  ASSERT_GT(pane->GetScrollHeight(), pane->GetClientHeight() + 100) << "the page fits the window";

  // Texture Filtering lies below the fold: focusing it scrolls the list.
  ASSERT_TRUE(focus_row("Texture Filtering"));
  for (int i = 0; i < 10; ++i) frame(100);
  const float scrolled = pane->GetScrollTop();
  ASSERT_GT(scrolled, 20);
  // Scrolled back a little by hand: the focus alone would centre the row
  // again, the rebuild keeps the list where it is.
  const float kept = scrolled - 40;
  pane->SetScrollTop(kept);
  frame();
  w->rebuild_requested = true;
  frame();
  frame();
  EXPECT_FLOAT_EQ(list()->element()->GetScrollTop(), kept);
  for (int i = 0; i < 20; ++i) frame();
  EXPECT_TRUE(row("Texture Filtering")->control->contains(focused()));
  EXPECT_FLOAT_EQ(list()->element()->GetScrollTop(), kept);

  // "Show Advanced Settings" goes in the rebuild: the first changed advanced
  // row, Smooth Motion, takes the focus in the middle of the list.
  list()->element()->SetScrollTop(0);
  ASSERT_TRUE(focus_row("Show Advanced Settings"));
  key(SDLK_RETURN);
  for (int i = 0; i < 20; ++i) frame();
  ASSERT_NE(row("Smooth Motion"), nullptr);
  ASSERT_TRUE(row("Smooth Motion")->control->contains(focused())) << focused_text();
  pane = list()->element();
  const Rml::LayoutBox& box = row("Smooth Motion")->control->element()->GetBox();
  const Rml::LayoutBox& list_box = pane->GetBox();
  // Boxes are where they show: the list's scroll is already in them.
  const float row_middle = box.y + box.height / 2;
  const float list_middle = list_box.y + list_box.height / 2;
  EXPECT_GT(pane->GetScrollTop(), box.height);
  EXPECT_NEAR(row_middle, list_middle, box.height / 4);
}

TEST_F(SettingsWindowUi, EveryHideSavesTheSettingsFile) {
  qstl::testing_support::ScratchSettingsFile settings_file("qstl-settings-window");
  const std::string& path = settings_file.path();
  settings_file.load();
  SettingsWindow* w = open(false);
  ASSERT_TRUE(w->select_tab("Audio"));
  ASSERT_TRUE(focus_row("Master Volume"));
  key(SDLK_RIGHT);
  EXPECT_EQ(qstl::settings().audio.masterVolume.get(), 85);
  w->hide(false);
  std::ifstream file(path);
  const std::string saved((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  EXPECT_NE(saved.find("\"audio.masterVolume\": 85"), std::string::npos) << saved;
}

// ---- Badges, banner, prompt and position

TEST_F(SettingsWindowUi, BadgesFollowTheirOrderAndTheFormOfTheWindow) {
  auto& s = qstl::settings();
  s.interface.advancedSettings.set(true, false);
  for (bool start_menu : {false, true}) {
    SettingsWindow* w = open(start_menu);
    if (start_menu) {
      ASSERT_TRUE(w->select_tab("Video"));
    }
    frame();
    EXPECT_EQ(badges("Anti-Aliasing (MSAA)"), "Experimental");
    EXPECT_EQ(badges("Reset Window Size"), "");
    // Locked and changed from the start value.
    s.video.msaa.set_on_layer(environment_layer(), 4);
    launcher::live::testing::set_pending({&s.video.msaa});
    frame();
    EXPECT_EQ(badges("Anti-Aliasing (MSAA)"),
              start_menu ? "Locked,Applying\xE2\x80\xA6,Experimental" : "Locked,Restart required,Experimental");
    EXPECT_EQ(w->banner_shown(), !start_menu);
    environment_layer().release(s.video.msaa);
    launcher::live::testing::set_pending({});
    frame();
    EXPECT_EQ(badges("Anti-Aliasing (MSAA)"), "Experimental");
    EXPECT_FALSE(w->banner_shown());
    w->request_close();
    frame();
  }
  // A next-launch setting: only in game.
  s.interface.liveBackground.set(false, false);
  EXPECT_TRUE(next_launch_changed(s.interface.liveBackground));
  s.interface.liveBackground.reset();
  EXPECT_FALSE(next_launch_changed(s.interface.liveBackground));
  EXPECT_FALSE(next_launch_changed(s.video.vsync)) << "not a next-launch setting";
}

TEST_F(SettingsWindowUi, TheBannerLaterAndTheClosePromptComeOncePerWindow) {
  auto& s = qstl::settings();
  s.interface.advancedSettings.set(true, false);
  SettingsWindow* w = open(false);
  EXPECT_EQ(text_of(w->restart_banner()->GetChild(1)), "Some changes take effect after Quistal restarts.");
  EXPECT_FALSE(w->banner_shown());
  s.video.msaa.set(4, false);
  frame();
  EXPECT_TRUE(w->banner_shown());
  // "Later" hides it and closing then asks nothing... until a second change.
  w->banner_button(0)->press();
  frame();
  EXPECT_FALSE(w->banner_shown());
  s.video.allowCpuAdapter.set(true, false);
  frame();
  EXPECT_TRUE(w->banner_shown()) << "a second change brings it back";
  // Back to the start values: no badge, no banner.
  s.video.allowCpuAdapter.reset();
  s.video.msaa.reset();
  frame();
  EXPECT_FALSE(w->banner_shown());
  EXPECT_EQ(badges("Anti-Aliasing (MSAA)"), "Experimental");
  // The close prompt: once; "Later" closes both.
  s.video.msaa.set(4, false);
  frame();
  w->request_close();
  frame();
  Modal* modal = top_modal();
  ASSERT_NE(modal, nullptr);
  EXPECT_TRUE(w->is_open());
  ASSERT_EQ(modal->action_buttons().size(), 2u);
  EXPECT_EQ(modal->action_buttons()[0]->label(), "Later");
  EXPECT_EQ(modal->action_buttons()[1]->label(), "Restart Now");
  modal->action_buttons()[0]->press();
  EXPECT_FALSE(w->is_open());
  frame();
  EXPECT_EQ(launcher::live::find_settings_window(), nullptr);
  EXPECT_EQ(top_modal(), nullptr);
  frame();
  // A new window asks again.
  SettingsWindow* again = open(false);
  again->request_close();
  frame();
  ASSERT_NE(top_modal(), nullptr);
  EXPECT_TRUE(again->is_open());
  top_modal()->cancel();
  EXPECT_FALSE(again->is_open());
  frame();
  // "Later" on the banner first: closing asks nothing.
  SettingsWindow* third = open(false);
  third->banner_button(0)->press();
  frame();
  third->request_close();
  EXPECT_FALSE(third->is_open());
  frame();
  EXPECT_EQ(top_modal(), nullptr);
  // The start-menu form never asks.
  SettingsWindow* start = open(true);
  EXPECT_FALSE(start->banner_shown());
  start->request_close();
  frame();
  EXPECT_EQ(top_modal(), nullptr);
}

TEST_F(SettingsWindowUi, SaveAndRestorePositionNameRowsByKeyOrLabel) {
  SettingsWindow* w = open(true);
  ASSERT_TRUE(w->select_tab("Video"));
  ASSERT_TRUE(focus_row("Reset Window Size"));
  frame();
  SettingsWindow::Position at = w->save_position();
  EXPECT_EQ(at.tab, "Video");
  EXPECT_EQ(at.key, "row:Reset Window Size");
  ASSERT_TRUE(focus_row("VSync"));
  frame();
  EXPECT_EQ(w->save_position().key, "video.vsync");
  // Restoring on the tab already shown keeps the page.
  Component* vsync = row("VSync")->control;
  w->restore_position("Video", "row:Reset Window Size", 0.0f);
  EXPECT_EQ(row("VSync")->control, vsync) << "no rebuild";
  EXPECT_TRUE(row("Reset Window Size")->control->contains(focused()));
  EXPECT_TRUE(w->window_element()->IsClassSet("resume"));
  for (int i = 0; i < 4; ++i) frame();
  EXPECT_FALSE(w->window_element()->IsClassSet("resume"));
  EXPECT_TRUE(row("Reset Window Size")->control->contains(focused()));
  // Another tab and a setting key.
  w->restore_position("Audio", "audio.menuSounds", 0.0f);
  EXPECT_EQ(w->current_tab(), "Audio");
  EXPECT_TRUE(row("Menu Sounds")->control->contains(focused()));
}

}  // namespace
}  // namespace qstl::ui::test

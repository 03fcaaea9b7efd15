// The focus is seen in every kind of window: after a Down key the focused
// row is drawn unlike a row of its kind without the focus (settings rows,
// the first-run chooser's toggle row, the mods list and the saves list);
// the pointer lights the settings row under it and the help follows it;
// and every kind of focused button reads at 4.5:1 or better over what lies
// behind it on the screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "port/ui/raster_probes.h"
#include "port/ui/mods/mods_fixture.h"
#include "port/ui/saves/saves_fixture.h"
#include "port/ui/settings/settings_fixture.h"
#include "port/ui/start_menu_fixture.h"
#include "qstl/ui/preset_window.h"
#include "qstl/ui/saves.h"
#include "qstl/update/update.h"

namespace qstl::ui::test {
namespace {

// The list pane's group rows of a window whose first page component is the
// list.
std::vector<GroupButton*> group_rows(Window& window) {
  std::vector<GroupButton*> out;
  auto* list = static_cast<Pane*>(window.page_components().at(0).get());
  for (const auto& child : list->children()) {
    if (auto* row = dynamic_cast<GroupButton*>(child.get())) out.push_back(row);
  }
  return out;
}

using SettingsFocus = SettingsTabs;

TEST_F(SettingsFocus, TheFocusedSettingsRowStandsOut) {
  open(false, "Gameplay");
  const auto& rows = window_->page.rows;
  ASSERT_GE(rows.size(), 3u);
  ASSERT_TRUE(rows[0]->control->focus());
  frame();
  key(SDLK_DOWN);
  frame(300);
  ASSERT_TRUE(rows[1]->control->element()->Contains(focused()));
  const Rml::Image image = draw_context(*context_, "focus_settings.png");
  expect_focus_visible(image, rows[1]->control->element(), rows[2]->control->element());
}

// The pointer lights the row it is over, and the help describes that row,
// while the keys' focus stays where it was; a pointer resting after the
// window opened lights nothing until it has moved 24 px, though it moved
// inside one row, and resting on the focused row leaves it its look.
TEST_F(SettingsFocus, ThePointerLightsTheRowUnderItAndTheHelpFollowsIt) {
  open(false, "Gameplay");
  const auto& rows = window_->page.rows;
  ASSERT_GE(rows.size(), 4u);
  ASSERT_TRUE(rows[0]->control->focus());
  frame();
  key(SDLK_DOWN);
  frame(300);
  Rml::Element* keys_row = rows[1]->control->element();
  Rml::Element* pointed = rows[3]->control->element();
  ASSERT_TRUE(keys_row->Contains(focused()));
  auto* help = dynamic_cast<Pane*>(window_->page_components().at(1).get());
  ASSERT_NE(help, nullptr);
  const std::string keys_help = help->element()->GetInnerRML();
  const Rml::Image before = draw_context(*context_, "hover_settings_before.png");
  const Rml::LayoutBox box = pointed->GetBox();
  const float x = box.x + 10, y = box.y + box.height / 2;
  mouse_move(x, y);
  mouse_move(x + 23, y);
  frame(300);
  const Rml::Image resting = draw_context(*context_, "hover_settings_resting.png");
  EXPECT_LT(mean_colour(resting, pointed).distance(mean_colour(before, pointed)), 1.0)
      << "a pointer that moved 23 px lights its row";
  EXPECT_EQ(help->element()->GetInnerRML(), keys_help);
  mouse_move(x + 24, y);
  frame(300);
  const Rml::Image moved = draw_context(*context_, "hover_settings.png");
  EXPECT_GT(mean_colour(moved, pointed).distance(mean_colour(before, pointed)), 12.0)
      << "the row under the pointer is not lit";
  EXPECT_LT(mean_colour(moved, keys_row).distance(mean_colour(before, keys_row)), 1.0)
      << "the focused row changed its look";
  EXPECT_TRUE(keys_row->Contains(focused()));
  const std::string pointed_help = help->element()->GetInnerRML();
  EXPECT_EQ(pointed_help, help_of(rows[3]->spec.label));
  EXPECT_NE(pointed_help, keys_help);
  // On the next tab the pointer comes to rest on the focused row, which
  // keeps its look.
  ASSERT_TRUE(window_->select_tab("Audio"));
  frame(300);
  const auto& audio = window_->page.rows;
  ASSERT_GE(audio.size(), 3u);
  ASSERT_TRUE(audio[0]->control->focus());
  frame();
  key(SDLK_DOWN);
  frame(300);
  ASSERT_TRUE(audio[1]->control->element()->Contains(focused()));
  const Rml::LayoutBox rest = audio[1]->control->element()->GetBox();
  mouse_move(rest.x + rest.width / 2, rest.y + rest.height / 2);
  frame(300);
  expect_focus_visible(draw_context(*context_, "hover_settings_resting_on_focus.png"), audio[1]->control->element(),
                       audio[2]->control->element());
}

using PresetFocus = HeadlessUi;

TEST_F(PresetFocus, TheFirstRunChoosersToggleRowStandsOutWhenFocused) {
  auto* w = static_cast<PresetWindow*>(push_document(std::make_unique<PresetWindow>(true), true));
  w->focus_default();
  frame(300);
  Rml::Element* toggle = w->window_element()->QuerySelector(".bool-button");
  ASSERT_NE(toggle, nullptr);
  key(SDLK_RIGHT);
  frame(300);
  const MeanColour unfocused = mean_colour(draw_context(*context_, "focus_first_run_before.png"), toggle);
  key(SDLK_DOWN);
  frame(300);
  ASSERT_TRUE(toggle->Contains(focused()));
  const MeanColour now = mean_colour(draw_context(*context_, "focus_first_run.png"), toggle);
  EXPECT_GT(now.distance(unfocused), 12.0) << "the toggle row looks the same with and without the focus";
  key(SDLK_ESCAPE);
  frame();
}

class ModsFocus : public ModsUi {};

TEST_F(ModsFocus, TheFocusedModRowStandsOut) {
  give({mod("a", true, true), mod("b", true, true), mod("c", true, true)});
  open();
  const std::vector<GroupButton*> all = group_rows(*window_);
  ASSERT_EQ(all.size(), 4u);
  ASSERT_TRUE(all[1]->focus());
  frame();
  key(SDLK_DOWN);
  frame(300);
  ASSERT_TRUE(all[2]->element()->Contains(focused()));
  const Rml::Image image = draw_context(*context_, "focus_mods.png");
  expect_focus_visible(image, all[2]->element(), all[3]->element());
}

class SavesFocus : public SavesUi {};

TEST_F(SavesFocus, TheFocusedBackupRowStandsOut) {
  scratch_->put_save({});
  scratch_->stamp = "2024-03-05_090310";
  ASSERT_TRUE(make_backup(current_storage(), false, {}).ok);
  scratch_->stamp = "2024-03-06_090310";
  ASSERT_TRUE(make_backup(current_storage(), false, {}).ok);
  scratch_->stamp = "2024-03-07_090310";
  ASSERT_TRUE(make_backup(current_storage(), false, {}).ok);
  auto window = std::make_unique<SavesWindow>();
  SavesWindow* w = window.get();
  push_document(std::move(window), true);
  frame();
  const std::vector<GroupButton*> all = group_rows(*w);
  ASSERT_GE(all.size(), 3u);
  const size_t first = all.size() - 3;
  ASSERT_TRUE(all[first]->focus());
  frame();
  key(SDLK_DOWN);
  frame(300);
  ASSERT_TRUE(all[first + 1]->element()->Contains(focused()));
  const Rml::Image image = draw_context(*context_, "focus_saves.png");
  expect_focus_visible(image, all[first + 1]->element(), all[first + 2]->element());
}

// The windows open over the start menu, as they do before a game runs, so
// every look is drawn over what the screen shows behind it.
class FocusedButtons : public StartMenu {
 protected:
  void SetUp() override {
    qstl::update::reset_for_testing();
    qstl::settings().interface.checkForUpdates.set(false);
    StartMenu::SetUp();
  }
  void TearDown() override {
    StartMenu::TearDown();
    qstl::update::reset_for_testing();
    qstl::settings().interface.checkForUpdates.set(true);
  }
};

std::string artifact_name(std::string name) {
  std::replace(name.begin(), name.end(), ' ', '_');
  return name;
}

// Every kind of button, in the markup and with the sheets of the document
// that shows it and over what lies behind that document, reads at 4.5:1 or
// better, focused and unfocused: its texts' colour against the fill it is
// drawn with. The start menu's own buttons are measured in the start menu
// itself.
TEST_F(FocusedButtons, EveryFocusedButtonReadsAtFourAndAHalfToOne) {
  struct Look {
    const char* name;
    std::vector<const char*> sheets;
    const char* body;  // the body's class and inside
    DocumentScope scope;
  };
  constexpr const char* kWindow = "res/rml/window.rcss";
  const Look looks[] = {
      {"settings row", {kWindow, "res/rml/settings.rcss"},
       R"(window-body"><window class="settings open"><content><pane class="list"><select-button id="f"><key>VSync</key><value>On</value></select-button></pane></content></window>)",
       kScopeWindow},
      {"settings reset", {kWindow, "res/rml/settings.rcss"},
       R"(window-body"><window class="settings open"><content><pane class="plain"><button id="f" class="reset-button">Reset to default<reset-key>F13</reset-key></button></pane></content></window>)",
       kScopeWindow},
      {"modal action", {kWindow},
       R"(small-body"><window class="small open"><modal-dialog><modal-actions><button id="f" class="modal-btn">Restart now</button></modal-actions></modal-dialog></window>)",
       kScopeWindow},
      {"danger modal action", {kWindow},
       R"(small-body"><window class="small danger open"><modal-dialog><modal-actions><button id="f" class="modal-btn">Quit</button></modal-actions></modal-dialog></window>)",
       kScopeWindow},
      {"first-run card", {kWindow},
       R"(small-body"><window class="small first-run open"><modal-dialog><preset-choices><button id="f" class="preset-choice">Modern<preset-note>Smoother motion</preset-note></button></preset-choices></modal-dialog></window>)",
       kScopeWindow},
      {"sample danger button", {kWindow},
       R"(window-body"><window class="open"><content><pane class="plain"><ui-row><button id="f" class="danger">Delete</button></ui-row></pane></content></window>)",
       kScopeWindow},
      {"saves button", {kWindow, "res/rml/saves.rcss"},
       R"(window-body"><window class="open"><content><pane class="detail"><button id="f">Export</button></pane></content></window>)",
       kScopeWindow},
      {"mods button", {kWindow, "res/rml/mods.rcss"},
       R"(window-body"><window class="mods open"><content><pane class="detail"><button id="f">Open folder</button></pane></content></window>)",
       kScopeWindow},
      {"online button", {kWindow, "res/rml/online.rcss"},
       R"(window-body"><window class="online open"><content><pane class="plain"><button id="f">Copy code</button></pane></content></window>)",
       kScopeWindow},
      {"online Leave game", {kWindow, "res/rml/online.rcss"},
       R"(window-body"><window class="online open"><content><pane class="plain"><button id="f" class="danger">Leave game</button></pane></content></window>)",
       kScopeWindow},
      {"online primary", {kWindow, "res/rml/online.rcss"},
       R"(window-body"><window class="online open"><content><pane class="plain"><button id="f" class="primary">Host</button></pane></content></window>)",
       kScopeWindow},
      {"online form row", {kWindow, "res/rml/online.rcss"},
       R"(window-body"><window class="online open"><content><pane class="plain"><select-button id="f"><key>Server</key><value>Default</value></select-button></pane></content></window>)",
       kScopeWindow},
      {"menu bar tab",
       {"res/rml/theme.rcss", "res/rml/controls.rcss", "res/rml/tabbing.rcss", "res/rml/popup.rcss",
        "res/rml/ingame.rcss"},
       R"(in-game-bar"><popup open=""><tab-bar><tab id="f">Game</tab></tab-bar></popup>)", kScopeMenuBar},
  };
  settle();
  for (const Look& look : looks) {
    SCOPED_TRACE(look.name);
    std::string markup = "<rml><head>";
    for (const char* sheet : look.sheets) markup += std::string("<link type=\"text/rcss\" href=\"") + sheet + "\"/>";
    markup += std::string("</head><body class=\"") + look.body + "</body></rml>";
    Rml::ElementDocument* document = context_->LoadDocumentFromMemory(markup);
    ASSERT_NE(document, nullptr);
    document->z_order = look.scope;
    document->Show();
    Rml::Element* button = document->GetElementById("f");
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->Focus(true));
    frame(300);
    const Rml::Image image = draw_context(*context_, "focused_button_" + artifact_name(look.name) + ".png");
    EXPECT_GE(lowest_text_contrast(image, button), 4.5);
    button->Blur();
    frame(300);
    ASSERT_FALSE(button->Contains(context_->GetFocusElement()));
    const Rml::Image unfocused = draw_context(*context_, "unfocused_button_" + artifact_name(look.name) + ".png");
    EXPECT_GE(lowest_text_contrast(unfocused, button), 4.5) << "unfocused";
    context_->UnloadDocument(document);
    frame();
  }
  // The start menu's buttons, the update pill shown by a release found.
  qstl::update::apply_mock("available=v1.2.3");
  frame();
  frame(300);
  const std::pair<const char*, Rml::Element*> buttons[] = {
      {"start menu Play", item(0)},
      {"start menu entry", item(1)},
      {"start menu disc button", menu_->get("disc-change")},
      {"start menu update pill", menu_->get("update-pill")},
  };
  for (const auto& [name, button] : buttons) {
    SCOPED_TRACE(name);
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->IsVisible());
    ASSERT_TRUE(button->Focus(true));
    frame(300);
    const Rml::Image image = draw_context(*context_, "focused_button_" + artifact_name(name) + ".png");
    EXPECT_GE(lowest_text_contrast(image, button), 4.5);
  }
  // Unfocused, they read as well over the sky or the planet behind them.
  for (const auto& [name, button] : buttons) {
    SCOPED_TRACE(std::string(name) + " unfocused");
    Rml::Element* other = button == item(1) ? item(0) : item(1);
    ASSERT_TRUE(other->Focus(true));
    frame(300);
    ASSERT_FALSE(button->Contains(context_->GetFocusElement()));
    const Rml::Image image = draw_context(*context_, "unfocused_button_" + artifact_name(name) + ".png");
    EXPECT_GE(lowest_text_contrast(image, button), 4.5);
  }
}

}  // namespace
}  // namespace qstl::ui::test

// The focus is seen in every kind of window: after a Down key the focused
// row is drawn unlike a row of its kind without the focus (settings rows,
// the first-run chooser's toggle row, the mods list and the saves list).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "port/ui/raster_probes.h"
#include "port/ui/mods/mods_fixture.h"
#include "port/ui/saves/saves_fixture.h"
#include "port/ui/settings/settings_fixture.h"
#include "qstl/ui/preset_window.h"
#include "qstl/ui/saves.h"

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

}  // namespace
}  // namespace qstl::ui::test

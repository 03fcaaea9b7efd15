// The start menu on a headless context: the registry's entries, a fake
// file dialog, and the SDL tick clock following the fixture's clock.
#pragma once

#include <string>
#include <vector>

#include "port/ui/ui_fixture.h"
#include "qstl/launcher/scene.h"
#include "qstl/runtime/startup_args.h"
#include "qstl/ui/menu_entries.h"
#include "qstl/ui/prelaunch.h"

namespace qstl::ui::test {

class StartMenu : public HeadlessUi {
 protected:
  void SetUp() override {
    HeadlessUi::SetUp();
    qstl::launcher::scene::testing::reset();
    qstl::settings().backend.discPath.set("");
    // No disc on the command line (an earlier test may have scanned one).
    qstl::startup::set_disc_path("");
    // A preset was chosen on an earlier run unless a test says otherwise.
    qstl::settings().interface.presetChosen.set(true);
    testing::forget_start_menus();
    set_file_dialog_hooks({[this](skellan::fs::DialogOptions options, skellan::file_select::Callback callback) {
                             dialogs_.push_back(std::move(options));
                             dialog_callback_ = std::move(callback);
                             dialog_open_ = true;
                           },
                           [this] { return dialog_open_; }});
    set_ticks_ms_source([this] { return now_ / 1000000ull; });
    // Play never starts a new program here; a test asks for the restart.
    set_play_restart_hooks({[this] { return restart_needed_; }, [this] { ++restarts_; }});
    register_menu_entry(MenuList::start_menu, {"mods", "Mods", 30, {}, [this] { ++mods_pressed_; }});
    register_menu_entry(MenuList::start_menu, {"multiplayer", "Multiplayer", 20, {}, {}});
    register_menu_entry(MenuList::start_menu, {"hidden", "Hidden", 25, [] { return false; }, {}});
    menu_ = static_cast<Prelaunch*>(push_document(std::make_unique<Prelaunch>(false), true));
    frame();
  }
  std::vector<std::string> labels() const {
    std::vector<std::string> out;
    for (const auto& item : menu_->items()) out.push_back(text_of(item.label));
    return out;
  }
  Rml::Element* item(int i) const { return menu_->items()[static_cast<size_t>(i)].button->element(); }

  void TearDown() override {
    set_file_dialog_hooks({});
    set_ticks_ms_source({});
    set_play_restart_hooks({});
    set_input_sample_source({});
    HeadlessUi::TearDown();
    qstl::launcher::scene::testing::reset();
  }
  // Ends the fake file dialog with a result, as its callback would.
  void answer_dialog(skellan::file_select::Result result) {
    dialog_open_ = false;
    if (dialog_callback_) dialog_callback_(std::move(result));
    dialog_callback_ = {};
  }
  // Frames until the intro has played out.
  void settle() {
    frame();
    frame(1100);
  }

  Prelaunch* menu_ = nullptr;
  int mods_pressed_ = 0;
  std::vector<skellan::fs::DialogOptions> dialogs_;
  skellan::file_select::Callback dialog_callback_;
  bool dialog_open_ = false;
  bool restart_needed_ = false;
  int restarts_ = 0;
};

}  // namespace qstl::ui::test

// The start menu: Play, the registered start-menu entries and Quit over the
// still backdrop, with the disc line and the version line. Main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "qstl/ui/component.h"
#include "qstl/verify/disc_check.h"
#include <skellan/file_select/file_select.h>

namespace qstl::ui {

class Prelaunch : public Document {
 public:
  struct MenuItem {
    std::unique_ptr<Button> button;
    Rml::Element* label = nullptr;
    Rml::Element* icon = nullptr;
  };

  explicit Prelaunch(bool in_place);
  ~Prelaunch() override;

  static Prelaunch* instance();

  void update() override;
  bool focus_default() override;
  bool blocks_below() const override { return true; }
  void suspend() override;
  void resume() override;
  bool handle_nav_command(Rml::Event& event, NavCommand command) override;

  bool play_requested() const { return play_requested_; }
  bool quit_requested() const { return quit_requested_; }
  bool in_place() const { return in_place_; }
  bool skip_intro() const { return skip_intro_; }
  const std::vector<MenuItem>& items() const { return items_; }
  Button* change_button() const { return change_button_.get(); }
  Button* update_pill() const { return update_pill_.get(); }
  // The disc the menu would play.
  const std::string& disc_path() const { return disc_path_; }
  bool disc_ready() const { return disc_probe_.status == qstl::disc::kProbeReady; }
  const qstl::disc::ProbeResult& disc_probe() const { return disc_probe_; }

  // The game starts booting behind this menu: in-place mode with the boot
  // disc, the scene and landing state taken afresh.
  void rearm_for_boot();
  void set_boot_form() { rearm_for_boot(); }
  // Launches for an online match: hides the windows over the menu and
  // starts the launch. Refused while a launch or a file dialog is under
  // way, and in the start-menu mode without a usable disc.
  bool start_online();

  // The disc panel: a file dialog is open; drag-and-drop from the window.
  bool picking() const { return picking_; }
  void set_drop_hover(bool on);
  void drop_file(const std::string& path);
  void refresh_disc_status();

  // The intro and the launch sequence.
  enum Phase : int { kIdle = 0, kLaunching = 1, kFlash = 2, kWait = 3, kHandoff = 4, kReveal = 5, kDone = 6 };
  int phase() const { return phase_; }
  bool intro_done() const { return intro_done_; }
  bool scene_ready() const { return scene_ready_; }
  // Whether the menu's backdrop covers the whole window, opaque and
  // untransformed, while no launch reveals what lies behind: the game
  // booting behind the menu is then not seen.
  bool hides_game() const;
  bool landing_expected() const { return landing_expected_; }
  void finish_intro();
  void start_launch();
  void skip_launch();
  void mark_cue(int index);

 private:
  // Disc panel.
  void update_picking();
  void pick_disc();
  void take_pick_results();
  // Launch sequence.
  void update_intro();
  void update_landing(int scene_state);
  void update_scene_readiness(int scene_state);
  void tick_launch();
  void set_phase(int phase);
  double launch_ms() const;
  void build_menu();
  MenuItem& add_item(const std::string& label, std::function<void()> action);
  void play();
  void quit();
  bool consume_press();
  void select_item(int index);
  bool focus_element(Component* component);
  int focused_item_index() const;
  void remember_focus();
  bool restore_focus();
  void hover_focus(Button* button);
  void detect_pointer_input();
  void set_pointer_input(bool on);
  void update_prompt_glyph();
  void refresh_play_item();
  void refresh_version_line();
  void update_pill_state();
  void press_update_pill();
  void set_body_class(const std::string& name, bool on);
  bool visible(const Component* component) const;
  bool focus_inside(const Component* component) const;

  bool in_place_;
  bool skip_intro_ = false;
  bool play_requested_ = false;
  bool quit_requested_ = false;
  bool covered_ = false;
  bool preset_offered_ = false;
  std::vector<MenuItem> items_;
  std::unique_ptr<Button> change_button_;
  std::unique_ptr<Button> update_pill_;
  Rml::Element* play_halo_ = nullptr;
  Rml::Element* launch_bloom_ = nullptr;
  int last_focus_index_ = 0;
  Button* last_focus_button_ = nullptr;
  std::string disc_path_;

  // Disc panel state.
  qstl::disc::ProbeResult disc_probe_;
  std::string seen_disc_path_;
  bool seen_any_ = false;
  bool picking_ = false;
  std::string rejected_path_;
  qstl::disc::ProbeResult rejected_probe_;
  bool dialog_failed_shown_ = false;
  // The pending-relaunch state at the last refresh.
  bool relaunch_pending_seen_ = false;
  uint64_t last_ignored_pick_ms_ = 0;
  uint64_t uncovered_at_ms_ = 0;

  // Update pill: the last change of the update check it shows, when the
  // check was first seen running and when the pill turned to failed
  // (seconds on the UI clock).
  int64_t update_generation_seen_ = -1;
  double checking_since_ = 0;
  double update_failed_at_ = 0;

  // Pointer input.
  bool pointer_input_ = false;
  bool mouse_tracking_ = false;
  float mouse_x_ = 0;
  float mouse_y_ = 0;
  uint32_t mouse_buttons_ = 0;
  std::vector<uint8_t> key_snapshot_;
  bool last_pad_ = false;

  // Intro and launch state.
  int update_count_ = 0;
  bool intro_started_ = false;
  bool intro_done_ = false;
  uint64_t intro_start_ns_ = 0;
  bool landing_expected_ = false;
  bool landing_ = false;
  bool landed_ = false;
  uint64_t landing_start_ns_ = 0;
  bool scene_ready_ = false;
  bool scene_swap_shown_ = false;
  int phase_ = kIdle;
  // The backdrop hides_game last found, looked up again once it has left
  // the document.
  mutable Rml::ObserverPtr<Rml::Element> backdrop_;
  bool launch_off_ = false;
  bool navy_ = false;
  bool skipped_ = false;
  bool scene_skip_requested_ = false;
  bool scene_driven_ = false;
  bool scene_driven_at_start_ = false;
  uint64_t last_frame_count_ = 0;
  int same_frame_ticks_ = 0;
  int cue_subscription_ = 0;
  bool scene_fade_ = false;
  bool scene_fade_ended_ = false;
  double scene_fade_end_ms_ = 0;
  uint64_t launch_t0_ns_ = 0;
  double phase_start_ms_ = 0;
  struct Mark {
    double ms = 0;
    bool seen = false;
  };
  Mark marks_[7];
  const int* timing_ = nullptr;
};

// The file dialog the start menu opens; tests install a fake. Empty members
// restore the system's dialog.
struct FileDialogHooks {
  std::function<void(skellan::fs::DialogOptions, skellan::file_select::Callback)> open;
  std::function<bool()> is_open;
};
void set_file_dialog_hooks(FileDialogHooks hooks);

// The mouse and keyboard state the start menu samples each frame (SDL's
// own unless a test installs a source; an empty one restores SDL's).
struct InputSample {
  float x = 0;
  float y = 0;
  uint32_t buttons = 0;
  const bool* keys = nullptr;  // one per scancode
  int key_count = 0;
};
void set_input_sample_source(std::function<InputSample()> source);

// Milliseconds since start as SDL_GetTicks gives them; tests inject their own.
void set_ticks_ms_source(std::function<uint64_t()> source);
uint64_t ticks_ms();

// Whether Play must restart the program first, and the restart into the
// game; tests install their own (empty members restore the runtime's).
struct PlayRestartHooks {
  std::function<bool()> needed;
  std::function<void()> restart;
};
void set_play_restart_hooks(PlayRestartHooks hooks);

// The start-menu document when one exists, else null.
inline Prelaunch* current_prelaunch() { return Prelaunch::instance(); }

namespace testing {
// As if no start menu had been built in this process (its intro plays).
void forget_start_menus();
}  // namespace testing

// QSTL_SEAMLESS_RESTART exists and is not empty; it is then removed.
bool take_seamless_restart_flag();

}  // namespace qstl::ui

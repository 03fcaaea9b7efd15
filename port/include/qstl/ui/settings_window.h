// The records the settings window's pages are made of: the description of
// a row a page builder gives, the record the window keeps of every row it
// shows and the state of the page on display, plus the small services the
// rows share (the default test, the product name, the chosen disc's probe).
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "qstl/settings/settings.h"
#include "qstl/ui/window.h"
#include "qstl/verify/disc_check.h"

namespace qstl {

// "Quistal", as the texts of the interface name the program.
const char* product_name();

}  // namespace qstl

namespace qstl::ui {

// What a page builder says about a row.
struct RowSpec {
  // Any level but Basic leaves the row out while advanced settings are
  // off; Experimental also adds the experimental note.
  enum class Level : uint8_t { Basic = 0, Advanced = 1, Experimental = 2 };

  std::string label;
  // Inner markup of the help body; empty for none.
  std::string help;
  Level level = Level::Basic;
  // An extra condition that disables the control; empty for never.
  std::function<bool()> disabled;
  // The "info" note shown while `disabled` holds.
  std::string disabled_note;
  // Adds further components to the help panel after the notes.
  std::function<void(Pane&)> extra_help;
};

// One choice of a dropdown row; a disabled choice stays listed but cannot
// be picked.
template <typename T>
struct Choice {
  T value;
  std::string label;
  bool enabled = true;
};

// The tabbed settings window: the start-menu form (with the "Prelaunch"
// tab; restart-needing changes apply by a quick relaunch) and the in-game
// form (a banner and a prompt on close announce pending restarts). It keeps
// the focus and the scroll position across page rebuilds, ignores a resting
// pointer until it really moves, and resets a changed row on F13 (the
// gamepad's north button).
class SettingsWindow : public Window {
 public:
  struct Row {
    RowSpec spec;
    SettingsWindow* window = nullptr;
    // The page's list pane, which owns `control`.
    Pane* pane = nullptr;
    Component* control = nullptr;
    skellan::config::VarBase* var = nullptr;
    // The binding of `var`, or null.
    const SettingBinding* setting = nullptr;
    // The default as the help panel shows it; empty for no default line
    // and no reset button.
    std::string default_text;
    Rml::Element* badges = nullptr;
    int badge_bits = -1;
  };
  struct PageState {
    std::vector<std::unique_ptr<Row>> rows;
    // How many left-out advanced rows differ from their defaults.
    int hidden_changed = 0;
    std::vector<skellan::config::VarBase*> hidden_vars;
  };
  // Where the window stands, as a relaunch carries it.
  struct Position {
    std::string tab;
    // The row's setting key, or "row:" + its label; empty for none.
    std::string key;
    float scroll = 0.0f;
  };

  explicit SettingsWindow(bool from_start_menu);
  ~SettingsWindow() override;

  // Saves the settings file, then hides.
  void hide(bool close) override;
  void update() override;
  void suspend() override;
  void resume() override;
  bool handle_nav_command(Rml::Event& event, NavCommand command) override;
  // Holds the in-game form's first close back with the restart prompt
  // while restart-needing changes are pending.
  bool consume_close_request() override;

  // Selects the tab with that label and focuses its first row; false when
  // no tab has it or it is already selected.
  bool select_tab(const std::string& label);
  using Window::select_tab;
  const std::vector<std::string>& tab_names() const { return tab_names_; }
  const std::string& current_tab() const { return current_tab_; }

  Position save_position() const;
  void restore_position(const std::string& tab, const std::string& key, float scroll);

  // The focus goes back to the row in the content that last had it, else
  // the page's first component, else the default.
  void focus_content();
  // The first row whose control contains the element; null for none.
  Row* row_at(const Rml::Element* element) const;
  // Resets the setting of the row holding the element when it is changed,
  // unlocked and enabled (cue 10); false otherwise.
  bool reset_row_at(Rml::Element* element);
  bool pointer_idle() const { return pointer_idle_; }
  Rml::Element* restart_banner() const { return restart_banner_; }
  // "Later" and "Restart Now".
  Button* banner_button(int index) const;
  bool banner_shown() const;

  PageState page;
  // Opened from the start menu before the game runs.
  bool from_start_menu = false;
  // The row whose control takes the focus at the next update.
  Row* pending_focus_row = nullptr;
  // The current page is rebuilt at the next update.
  bool rebuild_requested = false;

 private:
  using Builder = void (SettingsWindow::*)(Rml::Element*);
  void add_tab(const std::string& label, Builder builder);
  void build_page(const std::string& label, Builder builder, Rml::Element* page_element);
  void build_prelaunch(Rml::Element* page_element);
  void build_video(Rml::Element* page_element);
  void build_input(Rml::Element* page_element);
  void build_audio(Rml::Element* page_element);
  void build_gameplay(Rml::Element* page_element);
  void build_cheats(Rml::Element* page_element);
  void build_interface(Rml::Element* page_element);
  void build_online(Rml::Element* page_element);
  void build_tools(Rml::Element* page_element);
  // Panes and the row builder's start, as every page has them.
  struct PagePanes {
    Pane* list;
    Pane* help;
  };
  PagePanes make_panes(Rml::Element* page_element);

  void rebuild_keeping_focus();
  void take_pending_disc_path();
  void set_pointer_idle(bool on);
  bool pointer_moved(Rml::Event& event);
  void on_key_down(Rml::Event& event);
  bool focus_visible(Rml::Element* element);
  bool in_this_document(const Rml::Element* element) const;

  void build_restart_banner();
  void update_badges();
  void update_restart_banner();
  void restart_now();
  void finish_restore();

  std::vector<std::string> tab_names_;
  std::string current_tab_;
  int resume_frames_ = 0;
  bool pointer_idle_ = false;
  bool pointer_origin_set_ = false;
  float pointer_origin_x_ = 0.0f, pointer_origin_y_ = 0.0f;
  Rml::Element* restart_banner_ = nullptr;
  Rml::Element* banner_text_ = nullptr;
  std::vector<std::unique_ptr<Button>> banner_buttons_;
  bool banner_dismissed_ = false;
  int restart_count_ = 0;
  bool close_prompted_ = false;
  Rml::ObserverPtr<Rml::Element> last_focus_;
  float saved_scroll_ = 0.0f;
  int scroll_frames_ = 0;
  Rml::ObserverPtr<Rml::Element> reveal_target_;
  int reveal_frames_ = 0;
  bool reveal_nearest_ = false;
  Rml::ObserverPtr<Rml::Element> content_focus_;
  bool open_at_suspend_ = false;
  std::vector<skellan::config::Connection> connections_;
};

// Opens the settings window: pushed shown on the main stack, the parent
// (when given) suspended, the window given its default focus.
SettingsWindow* open_settings_window(bool from_start_menu, Document* parent);

// The disc path the disc picker chose, taken by the next update of an open
// settings window; a later path replaces one not yet taken. Any thread.
void post_disc_path(std::string path);
std::optional<std::string> take_pending_disc_path();

// Whether the next-launch setting differs from its value at the first
// opening of a settings window in this process.
bool next_launch_changed(const skellan::config::VarBase& var);

// The data-folder row and the path helpers the pages share.
class RowBuilder;
void add_data_folder_row(RowBuilder& rows);
// One "<path-part>" per part up to and including each separator ('/' or
// '\\'), escaped.
std::string path_parts_rml(const std::string& path);
// "~" for a leading $HOME that ends there or continues with '/'.
std::string shorten_home(const std::string& path);
// The "file://" URL of a folder, percent-encoded ("file:///C:/..." for a
// drive path).
std::string folder_url(const std::string& path);
// Hands the folder's URL to the system; false for an empty path or when
// that fails.
bool open_folder(const std::string& path);
// Replaces the call that hands a URL to the system (tests record it);
// empty restores it.
void set_open_url_handler(std::function<bool(const std::string&)> handler);
const std::string& data_folder_path();

// The graphics backends the "Prelaunch" page offers.
struct BackendEntry {
  int id;
  const char* key;
  const char* label;
};
const BackendEntry* find_backend(std::string_view key);
const char* backend_label(int id);
const BackendEntry* failed_backend();
bool backend_in_effect(std::string_view key);
std::vector<Choice<std::string>> backend_choices();

// The "Video" page's pieces.
std::vector<Choice<std::string>> frame_rate_choices();
std::string vsync_cap_note();
std::string internal_resolution_text(int value);

// The "Cheats" page's day-speed stepper: its values and their texts.
std::vector<int> day_speed_values();
std::string day_speed_text(int value);

// The "Interface" page's Menu Size: the value text, and the note shown
// while the size asked for is more than the window has room for.
std::string menu_size_text(int value);
std::string menu_size_note();

// "Reset All Settings" of the "Tools" page: every setting but the disc and
// the preset choice back to its default, then one save of the file.
void reset_all_settings();

// Whether the variable's effective value differs from its default.
bool differs_from_default(const skellan::config::VarBase& var);

// Probes the disc image again when the path differs from the one kept;
// the kept record starts empty (status 0).
void probe_chosen_disc(const std::string& path);
const disc::ProbeResult& chosen_disc_probe();
// Whether "backend.discPath" probes as the supported edition.
bool chosen_disc_usable();

}  // namespace qstl::ui

namespace qstl::launcher::live {

// The open settings window on the main stack, or null.
qstl::ui::SettingsWindow* find_settings_window();

}  // namespace qstl::launcher::live

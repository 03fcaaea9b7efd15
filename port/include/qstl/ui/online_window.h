// File: qstl/ui/online_window.h
//
// The online window: hosting a lobby or joining one with a code, the
// connecting page, the lobby room with its seats and match settings. It
// owns no network state: every frame it copies the session's snapshot and
// rebuilds its page only when the navigation-state text made from it (and
// from the typed form values) changes; every action is a request of
// qstl/online.h. Main thread only.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "qstl/online.h"
#include "qstl/ui/controls.h"
#include "qstl/ui/window.h"

namespace qstl::ui {

class Prompts;

// Opens the window, or gives the open one the focus; whether a control
// took the focus.
bool open_online_window();
// A current window exists and is neither closed nor hidden.
bool online_window_visible();

// 30 courses in Challenge (mode 2), else 10 stages.
int stage_count(std::uint8_t mode);
// 0, 1, ..., n.
std::vector<int> value_range(int n);

// A button disabled while `blocked` holds; a press on it then plays
// cue 13 and does nothing else.
ControlledButton& add_guarded_button(Pane& pane, const std::string& label, std::function<bool()> blocked,
                                     std::function<void()> action);
// "form-header" with a "heading" and, when `small` is not empty, a
// "small" line.
void add_form_header(Pane& pane, const std::string& heading, const std::string& small);

class OnlineWindow : public Window {
 public:
  OnlineWindow();
  ~OnlineWindow() override;

  static OnlineWindow* current();

  void update() override;
  void resume() override;
  bool consume_close_request() override;
  // Up and down also move among the rows of the form and room columns.
  bool handle_nav_command(Rml::Event& event, NavCommand command) override;

  std::string make_nav_state() const;
  const std::string& nav_state() const { return nav_state_; }
  const online::Snapshot& snapshot() const { return snapshot_; }
  const std::string& home_choice() const { return home_choice_; }

  // The control registry: focus key -> control of the current page.
  void track(const std::string& key, Component* control);
  Component* control(const std::string& key) const;
  std::string focused_key() const;
  bool focus_key(const std::string& key);
  std::string default_focus_key() const;
  void forget_detail_controls();

  const online::Member* self_member() const;
  const online::Member* member_in_seat(int seat) const;

  void create_lobby();
  void join_lobby();
  void ask_leave();

  // The form values, as typed.
  const online::Config& host_config() const { return host_config_; }
  const std::string& host_password() const { return host_password_; }
  const std::string& host_error() const { return host_error_; }
  const std::string& join_code() const { return join_code_; }
  const std::string& join_error() const { return join_error_; }
  bool join_needs_password() const { return join_needs_password_; }
  bool handed_over() const { return handed_over_; }

 private:
  void build_content(Rml::Element* content);
  void build_home(Rml::Element* content);
  void build_connecting(Pane& pane);
  void handle_ended();
  void build_host_form(Pane& pane);
  void build_join_form(Pane& pane);
  void build_no_server(Pane& pane, bool host);
  void build_room(Rml::Element* content);
  void build_room_right(Pane& pane);
  bool step_in_column(int direction);

  online::Snapshot snapshot_;
  std::string nav_state_;
  std::string home_choice_ = "host";
  std::map<std::string, Component*> controls_;
  std::string pending_focus_;
  std::string last_focus_;
  bool rebuild_requested_ = false;
  bool end_handled_ = false;
  bool handed_over_ = false;
  online::Config host_config_;
  std::string host_password_;
  std::string host_error_;
  std::string join_code_;
  bool join_spectate_ = false;
  bool join_needs_password_ = false;
  std::string join_password_;
  std::string join_error_;
  std::unique_ptr<Prompts> prompts_;
};

}  // namespace qstl::ui

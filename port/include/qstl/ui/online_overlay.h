// File: qstl/ui/online_overlay.h
//
// The small document over the game during an online match: while the
// session waits for other seats it shows whom it waits for and, after 3 s,
// for how long; when the wait drags on it offers the host to drop the
// first stalled seat or a guest to leave. It takes the focus only while it
// offers its button and no other document is open. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "qstl/online.h"
#include "qstl/ui/component.h"

namespace qstl::ui {

// Creates the overlay once and pushes it shown on the main stack.
void open_online_overlay();

// The text of the wait row for a wait state.
std::string compose_wait_text(const online::WaitInfo& wait);
// One label whole; more without their seat tags, joined with ", " and
// " and " before the last.
std::string join_names(const std::vector<std::string>& names);
// "Ana (P3)" gives "Ana"; anything else stays as it is.
std::string strip_seat_tag(const std::string& label);

class OnlineOverlay : public Document {
 public:
  enum class Action : int { none = 0, drop = 1, leave = 2 };

  OnlineOverlay();
  ~OnlineOverlay() override;
  static OnlineOverlay* instance();

  void hide(bool close) override;
  void update() override;
  bool focus_default() override;
  bool is_open() const override;
  bool is_interactive() const override;
  bool is_persistent() const override { return true; }
  void suspend() override {}
  void resume() override {}
  bool handle_nav_command(Rml::Event& event, NavCommand command) override;

  void press();
  void set_action(Action action, const std::string& label);
  bool others_visible() const;

  Action action() const { return action_; }
  Button* button() const { return button_.get(); }
  bool focus_claimed() const { return focus_claimed_; }
  bool dismissed() const { return dismissed_; }

 private:
  void blur_button();

  Rml::Element* wait_ = nullptr;
  Rml::Element* wait_text_ = nullptr;
  Rml::Element* wait_seconds_ = nullptr;
  std::unique_ptr<Button> button_;
  Action action_ = Action::none;
  std::string action_label_;
  std::string drop_name_;
  std::int32_t drop_seat_ = -1;
  std::string shown_wait_text_;
  std::string shown_seconds_text_;
  bool wait_open_ = false;
  bool focus_claimed_ = false;
  bool dismissed_ = false;
  bool bar_open_ = false;
};

}  // namespace qstl::ui

// The start menu: Play, the registered start-menu entries and Quit over the
// still backdrop, with the disc line and the version line. Main thread.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "qstl/ui/component.h"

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
  bool disc_ready() const { return disc_ready_; }

 private:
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
  void update_prompt_glyph();
  void refresh_play_item();
  void refresh_version_line();
  void refresh_disc();
  void set_body_class(const std::string& name, bool on);
  bool visible(const Component* component) const;
  bool focus_inside(const Component* component) const;

  bool in_place_;
  bool skip_intro_ = false;
  bool play_requested_ = false;
  bool quit_requested_ = false;
  bool covered_ = false;
  std::vector<MenuItem> items_;
  std::unique_ptr<Button> change_button_;
  std::unique_ptr<Button> update_pill_;
  Rml::Element* play_halo_ = nullptr;
  Rml::Element* launch_bloom_ = nullptr;
  int last_focus_index_ = 0;
  Button* last_focus_button_ = nullptr;
  std::string disc_path_;
  std::string disc_seen_;
  bool disc_checked_ = false;
  bool disc_ready_ = false;
};

// QSTL_SEAMLESS_RESTART exists and is not empty; it is then removed.
bool take_seamless_restart_flag();

}  // namespace qstl::ui

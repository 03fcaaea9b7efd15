// The controller window: one tab per player port, in which the player picks
// the port's controller (or none), lets the keyboard play, rebinds keys,
// buttons, sticks and triggers by pressing the new input, tunes trigger
// clicks, dead zones and rumble, and restores the defaults. The input layer
// owns every value shown; the window reads it each frame and changes it only
// through the input layer's operations. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "qstl/ui/window.h"
#include "vesper/input/pad_types.h"

namespace qstl::ui {

class ControllerConfigWindow : public Window {
 public:
  enum class Device : int { controller = 0, keyboard = 1 };
  struct Input {
    uint8_t kind = 0;  // 0 console button, 1 console axis input
    uint16_t code = 0;
    bool operator==(const Input&) const = default;
  };
  struct Info {
    std::string title;
    std::string text;
    std::string parts;
    std::string direction;
    std::string note;
  };
  enum class Page : int {
    controller = 0,
    keyboard = 1,
    keys = 2,
    buttons = 3,
    sticks = 4,
    triggers = 5,
    dead_zones = 6,
    rumble = 7,
    restore_defaults = 8,
  };
  // What one console input is bound to: an SDL scancode or a mouse code
  // (-2 left, -3 middle, -4 right, -5 back, -6 forward; -1 none), an SDL
  // gamepad axis with its sign, or an SDL gamepad button.
  struct HostBinding {
    int32_t key = -1;
    int32_t axis = -1;
    int32_t sign = 1;
    int32_t button = -1;
    bool operator==(const HostBinding&) const = default;
  };

  explicit ControllerConfigWindow(int port);
  ~ControllerConfigWindow() override;

  void show() override;
  void hide(bool close) override;
  void update() override;
  bool handle_nav_command(Rml::Event& event, NavCommand command) override;
  bool consume_close_request() override;

  // Selects the port's tab (0-3).
  void show_port(int port);

  int current_port() const { return port_; }
  Page current_page() const { return page_; }
  bool capturing() const { return capturing_; }
  bool armed() const { return armed_; }
  bool awaiting_release() const { return await_release_; }
  const Info& info() const { return info_; }
  bool rumble_test_running() const { return rumble_port_ >= 0; }
  bool save_pending() const { return pending_save_ > 0; }

  // The binding of an input on a port and device, and its display name.
  static HostBinding get_binding(int port, Device device, Input input);
  static bool set_binding(int port, Device device, Input input, HostBinding binding);
  static std::string binding_name(int port, Device device, Input input);

 private:
  struct Entry {
    Component* component;
    Page page;
  };
  struct Signature {
    uint32_t count = 0;
    int ports[4] = {-1, -1, -1, -1};
    bool keyboard = false;
    bool operator==(const Signature&) const = default;
  };

  Signature take_signature() const;
  void build_port_tab(Rml::Element* element, int port);
  void build_info_pane(Rml::Element* element);
  void add_entry(Component* component, Page page, Info info);
  void render_page(Pane& pane, int port, Page page);
  void render_device_page(Pane& pane, int port);
  void render_bindings(Pane& pane, int port, Device device, Page page);
  void render_trigger_clicks(Pane& pane, int port);
  void render_dead_zones(Pane& pane, int port);
  void render_rumble(Pane& pane, int port);
  // A whole-percentage row of one analog setting of the port, enabled
  // while the setting's switch (trigger clicks, dead zones) is on.
  void add_percent_row(Pane& pane, int port, const char* label,
                       uint16_t vesper::input::AnalogSettings::*field,
                       uint8_t vesper::input::AnalogSettings::*enabled_by, int min, int step, Info info);
  void add_binding_row(Pane& pane, int port, Device device, Input input);
  void add_page_note(Pane& pane, const std::string& text, const char* extra_class = nullptr);
  void on_focus(Component* component, Info info);
  void set_info(Info info);
  void refresh_info();
  void show_notice(const std::string& text);
  void hide_notice();
  void schedule_save();
  void save_now();
  void start_rumble_test(int port);
  void stop_rumble_test();
  void set_keyboard(int port, bool on);
  void confirm_restore(int port);
  void reset_port_to_defaults(int port);
  void rebuild_keeping_focus();

  void start_capture(int port, Device device, Input input);
  void update_capture(double now);
  void cancel_capture();
  void drop_capture();
  void clear_captured();
  void apply_captured(HostBinding binding);
  void finish_capture(bool changed);
  bool is_capturing(int port, Device device, Input input) const;
  Info capture_info() const;

  int port_ = 0;
  // The tab to select once the window shows (a hidden window's tabs take
  // no focus).
  int wanted_port_ = -1;
  Page page_ = Page::controller;
  Signature signature_;
  std::vector<Entry> entries_;
  std::vector<Component*> items_;
  Pane* page_list_ = nullptr;
  Pane* page_pane_ = nullptr;
  Pane* info_pane_ = nullptr;
  Rml::Element* pad_diagram_ = nullptr;
  Rml::Element* info_title_ = nullptr;
  Rml::Element* info_text_ = nullptr;
  Rml::Element* info_note_ = nullptr;
  Rml::Element* info_notice_ = nullptr;
  Info info_;

  bool capturing_ = false;
  bool armed_ = false;
  int capture_port_ = -1;
  Device capture_device_ = Device::controller;
  Input capture_input_;
  double capture_start_ = 0;
  bool await_release_ = false;
  int release_port_ = -1;

  std::string notice_;
  double notice_deadline_ = 0;
  int notice_port_ = -1;
  Page notice_page_ = Page::controller;

  int rumble_port_ = -1;
  double rumble_end_ = 0;
  double pending_save_ = 0;
  bool refocus_pending_ = false;
};

// Raises the open controller window on the port's tab, or opens one.
ControllerConfigWindow* open_controller_config(int port);

}  // namespace qstl::ui

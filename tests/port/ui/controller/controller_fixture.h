// The controller window in a headless UI: a fresh input layer with a
// private configuration folder, SDL virtual gamepads, held keys and mouse
// buttons the window polls, a motor recorder and a binding-file write
// counter.
#pragma once

#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "../vesper/core/runtime_state.h"
#include "port/ui/ui_fixture.h"
#include "qstl/ui/controller_testing.h"
#include "qstl/ui/controller_window.h"
#include "qstl/ui/controls.h"
#include "support/scratch_dir.h"
#include "vesper/input.h"
#include "vesper/input/binding_files.h"
#include "vesper/input/bindings.h"
#include "vesper/input/controllers.h"
#include "vesper/input/pad.h"
#include "vesper/log.h"

namespace qstl::ui::test {

// Runs the controller window without real hardware. SetUp() resets the input layer, points its
// configuration at a scratch folder and installs key, mouse, motor and saver hooks that read or
// record the fixture's members; TearDown() removes them again. plug() attaches an SDL virtual
// gamepad and registers it with the input layer, and hold() feeds a key both to the polled set and
// to the UI as an event. The lookup helpers search the window's two panes by label, so open() has
// to run before them.
struct PadDesc {
  uint16_t vendor = 0x045E;  // an Xbox 360 pad
  uint16_t product = 0x028E;
  const char* name = "Test Pad";
};

class ControllerUi : public HeadlessUi {
 protected:
  using Device = ControllerConfigWindow::Device;
  using Input = ControllerConfigWindow::Input;
  using HostBinding = ControllerConfigWindow::HostBinding;
  using Page = ControllerConfigWindow::Page;

  void SetUp() override {
    // SDL chooses its joystick drivers while the subsystem starts, so the hints have to be set
    // before SDL_InitSubSystem().
    SDL_SetHint(SDL_HINT_JOYSTICK_HIDAPI, "0");
    SDL_SetHint(SDL_HINT_JOYSTICK_LINUX_CLASSIC, "0");
    ASSERT_TRUE(SDL_InitSubSystem(SDL_INIT_GAMEPAD)) << SDL_GetError();
    vesper::input::reset_state_for_testing();
    dir_.emplace("controller-window");
    dir_utf8_ = dir_->path().string();
    // configPath borrows the characters of dir_utf8_, so that string must not change or go away
    // while the pointer is set.
    vesper::core::runtime().config.configPath = dir_utf8_.c_str();
    saved_log_level_ = vesper::log_level();
    vesper::set_log_level(kVesperLogError);
    // The hooks capture this and read the members at each call, so a test changes the polled state
    // just by changing held_ or mouse_.
    controller_testing::set_key_state([this](int sc) { return held_.count(sc) != 0; });
    controller_testing::set_mouse_state([this] { return mouse_; });
    controller_testing::set_motor([this](int port, uint32_t command) { motor_.emplace_back(port, command); });
    // Counts each save the window asks for. A file is written from here only when a test sets
    // real_saves_, which keeps the other tests to counting.
    controller_testing::set_saver([this] {
      ++saves_;
      if (real_saves_) vesper::input::save_bindings();
    });
    // Comes after the hooks, so the UI never starts up against the real keyboard, mouse or motor.
    HeadlessUi::SetUp();
  }

  void TearDown() override {
    // The UI goes down first, while the hooks it may still call exist. They are then emptied,
    // because they point into this fixture.
    HeadlessUi::TearDown();
    controller_testing::set_key_state({});
    controller_testing::set_mouse_state({});
    controller_testing::set_motor({});
    controller_testing::set_saver({});
    vesper::input::reset_state_for_testing();
    for (auto& pad : pads_) {
      // unplug() leaves its entry in pads_ with a null joystick, which keeps the handle from being
      // closed twice.
      if (pad.joystick != nullptr) SDL_CloseJoystick(pad.joystick);
      SDL_DetachVirtualJoystick(pad.id);
    }
    pads_.clear();
    vesper::core::runtime().config.configPath = nullptr;
    vesper::set_log_level(saved_log_level_);
    // Balances the SDL_InitSubSystem() of SetUp() and comes after the pads are closed and
    // detached.
    SDL_QuitSubSystem(SDL_INIT_GAMEPAD);
  }

  // A virtual gamepad, recorded by the input layer and put on a port (-1:
  // none).
  uint32_t plug(int port, const PadDesc& desc = {}) {
    SDL_VirtualJoystickDesc d;
    // Clears the structure and fills in its version field, which SDL checks; the fields are set
    // only after that.
    SDL_INIT_INTERFACE(&d);
    d.type = SDL_JOYSTICK_TYPE_GAMEPAD;
    d.naxes = SDL_GAMEPAD_AXIS_COUNT;
    d.nbuttons = SDL_GAMEPAD_BUTTON_COUNT;
    d.vendor_id = desc.vendor;
    d.product_id = desc.product;
    d.name = desc.name;
    // With this callback SDL treats the pad as able to rumble. It accepts the command and drops
    // it, since motor_ records what the window asks for.
    d.Rumble = [](void*, Uint16, Uint16) { return true; };
    const uint32_t id = SDL_AttachVirtualJoystick(&d);
    // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that returns a
    // value.
    EXPECT_NE(id, 0u) << SDL_GetError();
    // The open handle is kept because SDL's virtual button and axis setters take a joystick, not
    // an id.
    pads_.push_back({id, SDL_OpenJoystick(id)});
    EXPECT_EQ(vesper::input::add_controller(id), static_cast<int32_t>(id));
    vesper::input::set_port_for_instance(id, port);
    return id;
  }
  void unplug(uint32_t id) {
    // The input layer lets go of the pad before its handle is closed and the device detached.
    vesper::input::remove_controller(id);
    for (auto& pad : pads_) {
      if (pad.id != id) continue;
      SDL_CloseJoystick(pad.joystick);
      pad.joystick = nullptr;
      SDL_DetachVirtualJoystick(id);
    }
  }
  // Gives null for an unknown id and also for a pad that unplug() has closed.
  SDL_Joystick* joystick(uint32_t id) {
    for (auto& pad : pads_) {
      if (pad.id == id) return pad.joystick;
    }
    return nullptr;
  }
  void pad_button(uint32_t id, int button, bool down) {
    SDL_SetJoystickVirtualButton(joystick(id), button, down);
    // A virtual button or axis value takes effect at the next joystick update, so it is forced
    // here and the caller sees it at once.
    SDL_UpdateJoysticks();
  }
  void pad_axis(uint32_t id, int axis, int16_t value) {
    SDL_SetJoystickVirtualAxis(joystick(id), axis, value);
    SDL_UpdateJoysticks();
  }

  ControllerConfigWindow* open(int port = 0) {
    window_ = open_controller_config(port);
    frame();
    return window_;
  }
  // at() throws on a missing pane, but the cast is unchecked: the page components have to be Pane
  // objects.
  Pane& pane(size_t index) const { return *static_cast<Pane*>(window_->page_components().at(index).get()); }
  Pane& page_list() const { return pane(0); }
  Pane& page_pane() const { return pane(1); }

  // The page-list entry with that label.
  Component* entry(const std::string& label) const {
    for (const auto& child : page_list().children()) {
      // The list mixes two kinds of entry, rows with a value and plain buttons; children of other
      // types are passed over.
      if (auto* row = dynamic_cast<SelectButton*>(child.get()); row != nullptr && row->label() == label) return row;
      if (auto* button = dynamic_cast<Button*>(child.get()); button != nullptr && button->label() == label) {
        return button;
      }
    }
    return nullptr;
  }
  std::vector<std::string> entry_labels() const {
    std::vector<std::string> out;
    for (const auto& child : page_list().children()) {
      if (auto* row = dynamic_cast<SelectButton*>(child.get())) out.push_back(row->label());
      if (auto* button = dynamic_cast<Button*>(child.get())) out.push_back(button->label());
    }
    return out;
  }
  // Focuses a page-list entry, which shows its page.
  void go(const std::string& label) {
    // A failed ASSERT here ends go() but not the test that called it.
    Component* e = entry(label);
    ASSERT_NE(e, nullptr) << label;
    ASSERT_TRUE(e->focus()) << label;
    frame();
  }
  // A row of the page pane by its label (and, for binding rows, hint).
  SelectButton* row(const std::string& label, const std::string& hint = {}) const {
    for (const auto& child : page_pane().children()) {
      auto* r = dynamic_cast<SelectButton*>(child.get());
      // An empty hint matches any description, so the first row with the label wins. Rows that
      // share a label need the hint.
      if (r != nullptr && r->label() == label && (hint.empty() || r->description() == hint)) return r;
    }
    return nullptr;
  }
  ControlledButton* option(const std::string& label) const {
    for (const auto& child : page_pane().children()) {
      auto* b = dynamic_cast<ControlledButton*>(child.get());
      if (b != nullptr && b->label() == label) return b;
    }
    return nullptr;
  }
  // A missing row gives a text that matches no expected value, so the comparison fails instead of
  // a null pointer being read.
  static std::string value(SelectButton* r) { return r != nullptr ? text_of(r->value_element()) : "<no row>"; }
  std::vector<std::string> page_notes() const {
    std::vector<Rml::Element*> found;
    page_pane().element()->GetElementsByClassName(found, "page-note");
    std::vector<std::string> out;
    for (Rml::Element* e : found) out.push_back(text_of(e));
    return out;
  }
  std::string info(const char* id) const { return text_of(window_->document()->GetElementById(id)); }
  // The notice while it shows, else empty.
  std::string notice() const {
    Rml::Element* e = window_->document()->GetElementById("info-notice");
    // The class decides, not the text, so words left in a hidden element do not count as a notice.
    return e != nullptr && e->IsClassSet("shown") ? text_of(e) : std::string();
  }

  // Holds a key (a scancode) as the window polls it, sending its key event
  // through the UI as well.
  void hold(SDL_Scancode sc, bool down = true) {
    // The polled set changes before the event is sent, so code that polls while handling the event
    // sees the same state.
    if (down) {
      held_.insert(sc);
    } else {
      held_.erase(sc);
    }
    SDL_Event e{};
    e.type = down ? SDL_EVENT_KEY_DOWN : SDL_EVENT_KEY_UP;
    e.key.scancode = sc;
    e.key.key = SDL_GetKeyFromScancode(sc, SDL_KMOD_NONE, false);
    e.key.down = down;
    send(e);
  }
  // Enter on the focused row, held for one frame and released.
  void press_enter() {
    // The frame between press and release gives the window a chance to poll the key while it is
    // down.
    hold(SDL_SCANCODE_RETURN);
    frame();
    hold(SDL_SCANCODE_RETURN, false);
    frame();
  }
  int count_cue(int cue) const {
    int n = 0;
    for (int c : cues_) n += c == cue;
    return n;
  }

  // joystick is null once the pad is unplugged; the id stays for TearDown().
  struct VirtualPad {
    uint32_t id;
    SDL_Joystick* joystick;
  };
  std::optional<test_support::ScratchDir> dir_;
  std::string dir_utf8_;
  std::vector<VirtualPad> pads_;
  std::set<int> held_;
  uint32_t mouse_ = 0;
  std::vector<std::pair<int, uint32_t>> motor_;
  int saves_ = 0;
  // Set by a test that needs binding files on disk; otherwise the saver just counts.
  bool real_saves_ = false;
  int32_t saved_log_level_ = 0;
  // Not owned, and null until open() has run.
  ControllerConfigWindow* window_ = nullptr;
};

}  // namespace qstl::ui::test

// A clean controller layer for each test: fresh module state, a private
// configuration folder, SDL's gamepad subsystem with virtual gamepads only
// (no real devices, no display).
#pragma once

#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/runtime_state.h"
#include "support/scratch_dir.h"
#include "vesper/input/controllers.h"
#include "vesper/input/pad.h"
#include "vesper/io/file_stream.h"
#include "vesper/log.h"

namespace vesper::input::testing {

// Builds virtual gamepads for the tests and takes them down afterwards. attach() creates and opens
// a device, plug() also registers it with the controller layer, and unplug() undoes both. The
// input helpers find a pad by id, change the device, then update SDL so that the next read sees
// the change. SDL holds raw pointers to the records in pads_, so these must outlive the devices.
struct VirtualPadDesc {
  uint16_t vendor = 0x045E;
  uint16_t product = 0x028E;
  const char* name = "Test Pad";
  bool rumble = true;
  bool led = false;
  bool gyro = false;
};

struct RumbleCall {
  uint16_t low, high;
};

class InputTest : public ::testing::Test {
 protected:
  // Held through unique_ptr so that its address stays the same when pads_ grows; the rumble
  // callback writes to that address.
  struct Pad {
    uint32_t id = 0;
    SDL_Joystick* joystick = nullptr;
    std::vector<RumbleCall> rumbles;
  };

  void SetUp() override {
    // Both hints must be set before the subsystem starts, because SDL reads them while it brings
    // up its joystick drivers.
    SDL_SetHint(SDL_HINT_JOYSTICK_HIDAPI, "0");
    SDL_SetHint(SDL_HINT_JOYSTICK_LINUX_CLASSIC, "0");
    ASSERT_TRUE(SDL_InitSubSystem(SDL_INIT_GAMEPAD)) << SDL_GetError();
    reset_state_for_testing();
    dir_.emplace("input");
    dir_utf8_ = path_to_utf8(dir_->path());
    // The configuration keeps a pointer into dir_utf8_, so the string must not change until
    // TearDown sets the path back to null.
    core::runtime().config.configPath = dir_utf8_.c_str();
    // The refusals under test are warnings; keep them off the test output.
    saved_log_level_ = vesper::log_level();
    vesper::set_log_level(kVesperLogError);
  }

  void TearDown() override {
    // Comes first, while the devices and SDL are still up, so the layer's state goes before what
    // it refers to.
    reset_state_for_testing();
    for (auto& pad : pads_) {
      if (pad->joystick != nullptr) SDL_CloseJoystick(pad->joystick);
      SDL_DetachVirtualJoystick(pad->id);
    }
    core::runtime().config.configPath = nullptr;
    vesper::set_log_level(saved_log_level_);
    SDL_QuitSubSystem(SDL_INIT_GAMEPAD);
    // Detached and closed, no pad is called back any more.
    pads_.clear();
  }

  uint32_t attach(const VirtualPadDesc& desc = {}) {
    auto pad = std::make_unique<Pad>();
    SDL_VirtualJoystickDesc d;
    // Clears the struct and records its size, so it must precede the field assignments.
    SDL_INIT_INTERFACE(&d);
    d.type = SDL_JOYSTICK_TYPE_GAMEPAD;
    d.naxes = SDL_GAMEPAD_AXIS_COUNT;
    d.nbuttons = SDL_GAMEPAD_BUTTON_COUNT;
    d.vendor_id = desc.vendor;
    d.product_id = desc.product;
    d.name = desc.name;
    d.userdata = pad.get();
    if (desc.rumble) {
      // Captures nothing, as a C callback requires; the pad arrives through userdata.
      d.Rumble = [](void* user, Uint16 low, Uint16 high) {
        static_cast<Pad*>(user)->rumbles.push_back({low, high});
        return true;
      };
    }
    // Static because the description holds only a pointer to it.
    static const SDL_VirtualJoystickSensorDesc kGyro = {SDL_SENSOR_GYRO, 100.0f};
    if (desc.gyro) {
      d.nsensors = 1;
      d.sensors = &kGyro;
      d.SetSensorsEnabled = [](void*, bool) { return true; };
    }
    if (desc.led) d.SetLED = [](void*, Uint8, Uint8, Uint8) { return true; };
    pad->id = SDL_AttachVirtualJoystick(&d);
    EXPECT_NE(pad->id, 0u) << SDL_GetError();
    pad->joystick = SDL_OpenJoystick(pad->id);
    pads_.push_back(std::move(pad));
    return pads_.back()->id;
  }

  uint32_t plug(const VirtualPadDesc& desc = {}) {
    const uint32_t id = attach(desc);
    EXPECT_EQ(add_controller(id), static_cast<int32_t>(id));
    return id;
  }

  void unplug(uint32_t id) {
    // The layer lets go before the device disappears. The record stays in pads_ with a null
    // joystick, so this id takes no more input.
    remove_controller(id);
    for (auto& pad : pads_) {
      if (pad->id != id) continue;
      SDL_CloseJoystick(pad->joystick);
      pad->joystick = nullptr;
      SDL_DetachVirtualJoystick(id);
    }
  }

  Pad* find(uint32_t id) {
    for (auto& pad : pads_) {
      if (pad->id == id) return pad.get();
    }
    return nullptr;
  }

  void press(uint32_t id, int button, bool down = true) {
    // find() gives null for an unknown id and the result is used unchecked, so pass only ids from
    // attach() or plug().
    SDL_SetJoystickVirtualButton(find(id)->joystick, button, down);
    SDL_UpdateJoysticks();
  }

  void move(uint32_t id, int axis, int16_t value) {
    SDL_SetJoystickVirtualAxis(find(id)->joystick, axis, value);
    SDL_UpdateJoysticks();
  }

  int32_t saved_log_level_ = 0;
  void send_gyro(uint32_t id, float x, float y, float z) {
    const float v[3] = {x, y, z};
    SDL_SendJoystickVirtualSensorData(find(id)->joystick, SDL_SENSOR_GYRO, 1, v, 3);
    SDL_UpdateJoysticks();
  }

  std::optional<test_support::ScratchDir> dir_;
  std::string dir_utf8_;
  std::vector<std::unique_ptr<Pad>> pads_;
};

}  // namespace vesper::input::testing

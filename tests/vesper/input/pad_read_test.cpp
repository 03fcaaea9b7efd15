// PADRead and its pieces: keyboard sums, controller stick and trigger
// conversion, the clamps, held-input suppression and overrides.
#include <gtest/gtest.h>

#include <cstring>

#include "input_fixture.h"
#include "vesper/input.h"
#include "vesper/input/bindings.h"
#include "vesper/input/pad.h"

namespace vesper::input {
namespace {

using testing::InputTest;

struct KeyCase {
  const char* why;
  std::vector<std::pair<uint16_t, int32_t>> axis_keys;  // id, key
  std::vector<int> down;                                // keys held
  uint32_t mouse;
  int8_t x, y;
  uint8_t l, r;
  uint16_t buttons;
};

TEST(PadKeyboard, SumsClampAndOnlyKnownCodesCount) {
  const KeyCase cases[] = {
      {"opposite keys cancel", {{0, 7}, {1, 4}}, {7, 4}, 0, 0, 0, 0, 0, 0},
      {"one direction", {{0, 7}, {3, 22}}, {7, 22}, 0, 127, -127, 0, 0, 0},
      // Mouse buttons are codes -2 (left) to -6; -1 and -7 never fire.
      {"mouse codes", {{2, -2}, {8, -4}, {9, -7}}, {}, SDL_BUTTON_LMASK | SDL_BUTTON_RMASK, 0, 127, 255, 0, 0},
      {"trigger keys read 255 without the digital bit", {{8, 30}, {9, 31}}, {30, 31}, 0, 0, 0, 255, 255, 0},
      {"codes past the key count never fire", {{0, 600}}, {}, 0, 0, 0, 0, 0, 0},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.why);
    KeyboardPortBindings t = unbound_keyboard_table();
    t.enabled = 1;
    for (auto [id, key] : c.axis_keys) t.axes[id].key = key;
    t.buttons[0].host = 44;  // A on space
    bool keys[512] = {};
    for (int k : c.down) keys[k] = true;
    PadStatus s{};
    read_keyboard_port(t, {keys, 512, c.mouse}, s);
    EXPECT_EQ(s.stickX, c.x);
    EXPECT_EQ(s.stickY, c.y);
    EXPECT_EQ(s.triggerL, c.l);
    EXPECT_EQ(s.triggerR, c.r);
    EXPECT_EQ(s.button, c.buttons);
  }
}

TEST(PadController, DeadZonesAndDigitalTriggers) {
  ButtonBinding buttons[kButtonCount];
  std::memcpy(buttons, default_buttons_for(1, 0), sizeof buttons);
  AnalogSettings analog;
  int16_t rest[kAxisCount] = {};
  PadStatus s{};
  convert_controller_axes(rest, analog, buttons, s);
  EXPECT_EQ(s.stickX, 0);
  EXPECT_EQ(s.stickY, 0);
  analog.dead_zones = 0;
  convert_controller_axes(rest, analog, buttons, s);
  EXPECT_EQ(s.stickX, 0);
  EXPECT_EQ(s.stickY, -1);  // the console's inverted Y at rest

  // Full left-stick right and up, L pulled past its threshold.
  int16_t a[kAxisCount] = {32767, -32767, 32767, -32767, 0, 0, 0, 0, 31151, 20000};
  s = {};
  analog = {};
  convert_controller_axes(a, analog, buttons, s);
  EXPECT_EQ(s.stickX, 127);
  EXPECT_EQ(s.stickY, 127);
  EXPECT_EQ(s.button, kButtonL);
  EXPECT_EQ(s.triggerL, 180);
  EXPECT_EQ(s.triggerR, 20000 >> 7);

  // A host button bound to L turns the synthesised L off; R keeps it.
  buttons[6].host = 9;
  a[9] = 32000;
  s = {};
  convert_controller_axes(a, analog, buttons, s);
  EXPECT_EQ(s.button, kButtonR);
  EXPECT_EQ(s.triggerL, 31151 >> 7);
  EXPECT_EQ(s.triggerR, 180);
}

struct ClampCase {
  int8_t x, y, cx, cy;
  int8_t ex, ey, ecx, ecy;
};

TEST(PadClamp, OctagonAndCircle) {
  const ClampCase octagon[] = {
      {127, 127, 0, 0, 40, 40, 0, 0}, {127, 0, 0, 0, 72, 0, 0, 0},
      {-128, 0, 0, 0, -72, 0, 0, 0},  {10, -10, -128, -128, 0, 0, -31, -31}};
  for (const ClampCase& c : octagon) {
    PadStatus s[4] = {};
    s[0] = {0, c.x, c.y, c.cx, c.cy, 30, 31, 0, 0, 0, 0, {}};
    s[1] = s[0];
    s[1].err = -1;  // ports without input stay as they are
    clamp(s);
    EXPECT_EQ(s[0].stickX, c.ex);
    EXPECT_EQ(s[0].stickY, c.ey);
    EXPECT_EQ(s[0].substickX, c.ecx);
    EXPECT_EQ(s[0].substickY, c.ecy);
    EXPECT_EQ(s[0].triggerL, 0);
    EXPECT_EQ(s[0].triggerR, 1);
    EXPECT_EQ(s[1].stickX, c.x);
  }
  const ClampCase circle[] = {{127, 127, 0, 0, 39, 39, 0, 0}, {127, 0, 0, 0, 56, 0, 0, 0},
                              {20, 0, 0, 0, 5, 0, 0, 0}};
  for (const ClampCase& c : circle) {
    PadStatus s[4] = {};
    s[0] = {0, c.x, c.y, c.cx, c.cy, 180, 255, 0, 0, 0, 0, {}};
    clamp_circle(s);
    EXPECT_EQ(s[0].stickX, c.ex);
    EXPECT_EQ(s[0].stickY, c.ey);
    EXPECT_EQ(s[0].triggerL, 150);
    EXPECT_EQ(s[0].triggerR, 150);
  }
}

TEST(PadMerge, StrongerStickWinsAndMinus128Becomes127) {
  PadStatus read{kButtonA, 50, -128, 0, 0, 10, 200, 0, 0, 0, 0, {0, 1, 0, 0}};
  PadStatus over{kButtonB, -60, 100, 5, 0, 20, 100, 0, 0, 0, 0, {0, 0, 2, 0}};
  merge_status(read, over);
  EXPECT_EQ(read.button, kButtonA | kButtonB);
  EXPECT_EQ(read.stickX, -60);
  EXPECT_EQ(read.stickY, -127);
  EXPECT_EQ(read.substickX, 5);
  EXPECT_EQ(read.triggerL, 20);
  EXPECT_EQ(read.triggerR, 200);
  EXPECT_EQ(read.extra[1], 1);
  EXPECT_EQ(read.extra[2], 2);
}

TEST_F(InputTest, ReadReportsPortsRumbleAndUiRelease) {
  PADInit();
  PadStatus s[4];
  EXPECT_EQ(PADRead(s), 0u);
  for (const PadStatus& p : s) EXPECT_EQ(p.err, -1);

  const uint32_t pad = plug();
  SDL_SetGamepadPlayerIndex(SDL_GetGamepadFromID(pad), 1);
  EXPECT_EQ(PADRead(s), 0x40000000u);
  EXPECT_EQ(s[1].err, 0);
  EXPECT_EQ(s[0].err, -1);

  press(pad, SDL_GAMEPAD_BUTTON_SOUTH);
  press(pad, SDL_GAMEPAD_BUTTON_BACK);
  move(pad, SDL_GAMEPAD_AXIS_LEFT_TRIGGER, 32767);
  PADRead(s);
  EXPECT_EQ(s[1].button, kButtonA | kButtonL);
  EXPECT_EQ(s[1].extra[1], 0x20);

  // While the UI holds the controls the port reads neutral; after release
  // what is still held stays hidden until it is let go.
  set_ui_capture(true);
  PADRead(s);
  EXPECT_EQ(s[1].button, 0);
  EXPECT_EQ(s[1].triggerL, 0);
  EXPECT_EQ(s[1].err, 0);
  EXPECT_EQ(s[1].extra[1], 0x20);
  set_ui_capture(false);
  PADRead(s);
  EXPECT_EQ(s[1].button, 0);
  EXPECT_EQ(s[1].triggerL, 0);
  PADRead(s);
  EXPECT_EQ(s[1].button, 0);
  press(pad, SDL_GAMEPAD_BUTTON_SOUTH, false);
  move(pad, SDL_GAMEPAD_AXIS_LEFT_TRIGGER, 0);
  PADRead(s);
  press(pad, SDL_GAMEPAD_BUTTON_SOUTH);
  PADRead(s);
  EXPECT_EQ(s[1].button, kButtonA);

  // An override gives a port without any source input.
  PadStatus over{kButtonStart, 0, 0, 0, 0, 0, 0, 0, 0, -1, 0, {}};
  set_status_override(3, &over);
  PADRead(s);
  EXPECT_EQ(s[3].err, 0);
  EXPECT_EQ(s[3].button, kButtonStart);
  clear_status_overrides();
  PADRead(s);
  EXPECT_EQ(s[3].err, -1);
}

TEST_F(InputTest, MotorCommands) {
  const uint32_t pad = plug();
  SDL_SetGamepadPlayerIndex(SDL_GetGamepadFromID(pad), 0);
  control_motor(0, 1);
  control_motor(0, 3);  // unknown command: nothing
  control_motor(2, 1);  // no controller: nothing
  control_motor(0, 2);
  const auto& calls = find(pad)->rumbles;
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].low, 32767);
  EXPECT_EQ(calls[0].high, 32767);
  EXPECT_EQ(calls[1].low, 0);
  EXPECT_EQ(probe(0), 0x09000000u);
  EXPECT_EQ(probe(1), 8u);
}

TEST_F(InputTest, KeyboardAndControllerOnOnePort) {
  ASSERT_TRUE(ensure_keyboard_port(0, false));
  bool keys[512] = {};
  keys[SDL_SCANCODE_1] = true;      // "Trigger L"
  keys[SDL_SCANCODE_D] = true;      // "Left X+"
  keys[SDL_SCANCODE_SPACE] = true;  // A
  PadStatus s[4];
  read_pads(s, {keys, 512, 0});
  EXPECT_EQ(s[0].triggerL, 255);
  EXPECT_EQ(s[0].stickX, 127);
  EXPECT_EQ(s[0].button, kButtonA);  // no synthesised L from keys

  const uint32_t pad = plug();
  SDL_SetGamepadPlayerIndex(SDL_GetGamepadFromID(pad), 0);
  press(pad, SDL_GAMEPAD_BUTTON_NORTH);
  read_pads(s, {keys, 512, 0});
  EXPECT_EQ(s[0].button, kButtonA | kButtonY);
  EXPECT_EQ(s[0].triggerL, 0);  // the controller's bytes replace the keys'
  EXPECT_EQ(s[0].stickX, 0);
}

TEST_F(InputTest, OversizedAxisSignsClampInsteadOfWrapping) {
  PADInit();
  const uint32_t pad = plug();
  SDL_SetGamepadPlayerIndex(SDL_GetGamepadFromID(pad), 0);
  // A file's sign of -3 on "Left X+": -60000 must read as far left, not wrap
  // to a positive 16-bit value.
  set_controller_axis_binding(0, {SDL_GAMEPAD_AXIS_LEFTX, -3, 0, kAxisLeftXPos, 0});
  get_analog_settings(0)->dead_zones = 0;
  move(pad, SDL_GAMEPAD_AXIS_LEFTX, 20000);
  PadStatus s[4];
  PADRead(s);
  EXPECT_EQ(s[0].stickX, (-32768 + 20000) / 512);
}

using PadDeathTest = InputTest;
TEST_F(PadDeathTest, ReadBeforeInitIsFatal) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  PadStatus s[4];
  EXPECT_DEATH(PADRead(s), "PADRead called before PADInit");
}

}  // namespace
}  // namespace vesper::input

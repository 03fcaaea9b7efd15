// Hot-plug of virtual gamepads, lookups, port preferences and their
// matching, moving controllers between ports, and sensor rotation.
#include "vesper/input/controllers.h"

#include <gtest/gtest.h>

#include "input_fixture.h"
#include "vesper/input/binding_files.h"

namespace vesper::input {
namespace {

using testing::InputTest;
using testing::VirtualPadDesc;

// Plugs virtual gamepads into the controller layer and checks which port each one ends up on.
// SDL's player index holds that port, with -1 for none, and the two helpers read it from SDL
// directly instead of through the layer's lookups. Port preferences are set by hand or by moving a
// pad, then apply_port_preferences deals the pads out again. In a preference, mode 1 keeps a port
// empty and mode 2 ties it to a stored device. The matching and rotation cases are plain functions
// and need no pad.
SDL_Gamepad* pad_of(uint32_t id) { return SDL_GetGamepadFromID(id); }
// SDL finds only opened gamepads by id, so the pad must have gone through plug(); attach() alone
// opens just the joystick.
int port_of(uint32_t id) { return SDL_GetGamepadPlayerIndex(pad_of(id)); }

TEST_F(InputTest, HotPlugKeepsRecordsAndSkipsTheExcludedDevice) {
  // Uses attach() because plug() expects add_controller to succeed. The excluded device gives -1
  // and leaves no record.
  EXPECT_EQ(add_controller(attach({0x05AC, 0x0003, "Excluded"})), -1);
  EXPECT_EQ(controller_count(), 0u);

  const uint32_t a = plug();
  const uint32_t b = plug({0x057E, 0x0337, "Adapter", false});
  set_port_for_instance(b, -1);
  EXPECT_EQ(controller_count(), 2u);
  EXPECT_EQ(is_adapter_instance(b), 1);
  EXPECT_EQ(has_rumble_for_instance(a), 1);
  EXPECT_EQ(name_for_instance(a), "Test Pad");
  EXPECT_EQ(name_for_instance(12345), "");
  EXPECT_EQ(port_for_instance(12345), -1);

  set_port_for_instance(a, 3);
  EXPECT_EQ(instance_for_port(3), a);
  uint32_t vendor = 0, product = 0;
  // The product is returned as well as written through the pointer.
  EXPECT_EQ(get_vendor_product(3, &vendor, &product), 0x028Eu);
  EXPECT_EQ(vendor, 0x045Eu);
  EXPECT_EQ(get_controller_for_player(3)->analog.digital_triggers, 1);
  EXPECT_EQ(controller_name_for_port(3), "Test Pad");
  EXPECT_EQ(controller_index_for_port(3) >= 0, true);
  // Two controllers have indices 0 and 1, so index 2 is the first one out of range.
  EXPECT_FALSE(get_gamepad_by_index(2));
  EXPECT_EQ(get_battery(2, nullptr), -1);
  EXPECT_FALSE(set_led_color(2, 1, 2, 3));
  // This pad was made without an LED and the call still succeeds, so true does not prove that a
  // light changed.
  EXPECT_TRUE(set_led_color(3, 1, 2, 3));
  EXPECT_TRUE(supports_rumble_strength(3));

  unplug(a);
  EXPECT_EQ(controller_count(), 1u);
  // Instance 0 stands for no controller; SDL does not give that id to a device.
  EXPECT_EQ(instance_for_port(3), 0u);
  remove_controller(a);  // unknown id now: nothing
  EXPECT_EQ(controller_count(), 1u);
}

TEST_F(InputTest, AutomaticPreferencesLeavePlayerIndicesAlone) {
  const uint32_t a = plug();
  set_port_for_instance(a, 2);
  const uint32_t b = plug();
  set_port_for_instance(b, 0);
  // A removal and a new arrival both happen while no preference is set, and neither may shift the
  // pad on port 2.
  unplug(b);
  plug();
  EXPECT_EQ(port_of(a), 2);
}

TEST(PortMatch, ScoresByGuidSerialAndVendorProduct) {
  // SDL GUID text: bus, CRC, vendor 045e, product 028e, version, driver.
  const std::string guid = "03000000" "5e040000" "8e020000" "14010000";
  // Vendor and product are stored low byte first, so 5e04 reads as 045e and 8e02 as 028e. This
  // text differs from guid only in CRC, version and driver.
  const std::string other_driver = "0300abcd" "5e040000" "8e020000" "00016800";
  const std::string other_product = "0300abcd" "5e040000" "8f020000" "00016800";
  struct Case {
    const char* why;
    PortPreference pref;
    DeviceIdentity device;
    int score;
  };
  // An equal GUID scores 2 unless both sides have serials that differ. A different GUID with the
  // same vendor and product scores 1, and only when the serials match.
  const Case cases[] = {
      {"no stored device", {2, "", ""}, {guid, ""}, 0},
      {"same GUID, no stored serial", {2, guid, ""}, {guid, "ab"}, 2},
      {"same GUID and serial", {2, guid, "AB:01"}, {guid, "ab01"}, 2},
      {"same GUID, other serial", {2, guid, "ab01"}, {guid, "ab02"}, 0},
      {"other driver, same serial", {2, guid, "--AB-01"}, {other_driver, "ab01"}, 1},
      {"other driver, no serial", {2, guid, ""}, {other_driver, ""}, 0},
      {"other product", {2, guid, "ab01"}, {other_product, "ab01"}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(match_port_preference(c.pref, c.device), c.score);
  }
  EXPECT_EQ(normalize_serial("--A-b:C"), "abc");
  // Two missing serials are not a match; otherwise the row with another driver and no serial would
  // score 1.
  EXPECT_FALSE(serials_match("", ""));
}

TEST_F(InputTest, IdenticalPadsFillPreferredPortsInOrder) {
  const uint32_t a = plug();
  const uint32_t b = plug();
  set_port_preference(0, pad_of(a));
  // Each pad now fits both ports equally well, so the checks accept either order but require two
  // different ports.
  set_port_preference(1, pad_of(b));  // same GUID, no serials
  apply_port_preferences();
  EXPECT_NE(port_of(a), port_of(b));
  EXPECT_TRUE((port_of(a) == 0 || port_of(a) == 1) && (port_of(b) == 0 || port_of(b) == 1));
  EXPECT_EQ(controller_index_for_port(0), 0);
}

TEST_F(InputTest, MovingAPadMarksTheOldPortEmpty) {
  const uint32_t a = plug();
  set_port_for_instance(a, 0);
  // The arguments are controller index 0 and port 1. The move also writes preferences: the port
  // left behind becomes mode 1 and the new one mode 2.
  assign_controller_to_port(0, 1);
  EXPECT_EQ(port_of(a), 1);
  EXPECT_EQ(port_preferences()[0].mode, 1);
  EXPECT_EQ(port_preferences()[1].mode, 2);

  const uint32_t b = plug({0x054C, 0x05C4, "Other Pad"});  // port 0 stays empty
  set_port_for_instance(b, 0);
  // The pad was put on port 0 by hand, but mode 1 outranks that and takes it off again.
  apply_port_preferences();
  EXPECT_EQ(instance_for_port(0), 0u);
  EXPECT_EQ(port_of(a), 1);

  clear_port(1);
  EXPECT_EQ(port_of(a), -1);
  EXPECT_EQ(port_preferences()[1].mode, 1);
  // Saved as it changed.
  PortPreference stored[4];
  // Reads the file back instead of the state in memory, so it fails if clear_port changes the
  // preference without saving.
  ASSERT_TRUE(read_port_preferences(stored));
  EXPECT_EQ(stored[0].mode, 1);
  EXPECT_EQ(stored[1].mode, 1);
}

TEST_F(InputTest, HostSensorFallbackIsForPortZeroOnly) {
  EXPECT_FALSE(has_sensor(1, SDL_SENSOR_GYRO));
  EXPECT_FALSE(set_sensor_enabled(1, SDL_SENSOR_GYRO, true));
  float data[3] = {};
  EXPECT_FALSE(get_sensor_data(1, SDL_SENSOR_ACCEL, data, 3));
  // Port 0 may fall back to the host's sensor, but a request for zero values is refused there too.
  EXPECT_FALSE(get_sensor_data(0, SDL_SENSOR_ACCEL, data, 0));
}

TEST_F(InputTest, GamepadSensorsServeTheirOwnPort) {
  VirtualPadDesc desc;
  desc.gyro = true;
  const uint32_t pad = plug(desc);
  set_port_for_instance(pad, 1);
  EXPECT_TRUE(has_sensor(1, SDL_SENSOR_GYRO));
  EXPECT_FALSE(has_sensor(1, SDL_SENSOR_ACCEL));  // the pad has none, port 1 has no fallback
  // Must come before send_gyro: SDL keeps a sensor's readings only while that sensor is enabled.
  ASSERT_TRUE(set_sensor_enabled(1, SDL_SENSOR_GYRO, true));
  send_gyro(pad, 1, 2, 3);
  float v[3] = {};
  ASSERT_TRUE(get_sensor_data(1, SDL_SENSOR_GYRO, v, 3));
  EXPECT_EQ(v[0], 1);  // a gamepad's own data is not turned with the display
  EXPECT_EQ(v[1], 2);
  EXPECT_EQ(v[2], 3);
}

TEST(SensorRotation, QuarterTurnsFromNaturalOrientation) {
  struct Case {
    int natural, current;
    float x, y;
  };
  // The turns are k = (current - natural) mod 4. For natural 1 and current 0, k is 3 and (x, y)
  // becomes (y, -x), so (1, 2) gives (2, -1).
  const Case cases[] = {
      {1, 0, 2, -1},   // landscape device held portrait: k = 3
      {0, 1, -2, 1},   // k = 1
      {1, 3, -1, -2},  // k = 2
      {2, 2, 1, 2},    // unchanged
      {-1, 0, 1, 2},   // unknown orientation: unchanged
  };
  for (const Case& c : cases) {
    // The third value lies along the axis of the turn and must stay 9 in each case.
    float v[3] = {1, 2, 9};
    rotate_by_orientation(c.natural, c.current, v);
    EXPECT_EQ(v[0], c.x);
    EXPECT_EQ(v[1], c.y);
    EXPECT_EQ(v[2], 9);
  }
}

}  // namespace
}  // namespace vesper::input

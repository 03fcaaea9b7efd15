// Keyboard tables, the keyboard rule for port 0, default controller
// mappings and display names.
#include "vesper/input/bindings.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>

#include "input_fixture.h"
#include "vesper/input.h"

namespace vesper::input {
namespace {

using testing::InputTest;

// Changes the keyboard and controller binding tables through their setters and reads them back
// through getters, where the keyboard getter gives null for a port whose keyboard is off. The
// fixture tests start with fresh state and an empty private folder, so a binding file exists only
// once a test or the code it calls has written it. A pad takes part after plug() and a player
// index, which is the port it serves. The plain TEST cases need no pad or folder and check the
// name lookups and default tables by their arguments alone.
TEST_F(InputTest, FirstRunGivesPortZeroTheDefaultKeysOnce) {
  EXPECT_TRUE(ensure_keyboard_port(0, false));
  uint32_t count = 0;
  const ButtonBinding* buttons = get_key_button_bindings(0, &count);
  ASSERT_NE(buttons, nullptr);
  EXPECT_EQ(count, 12u);
  EXPECT_EQ(buttons[0].host, SDL_SCANCODE_SPACE);
  EXPECT_EQ(get_key_axis_bindings(0, &count)[9].key, SDL_SCANCODE_2);
  // True reports that the defaults were given just now, so a repeated call answers false even
  // though the keys are still there.
  EXPECT_FALSE(ensure_keyboard_port(0, false));
  for (uint32_t p = 1; p < 4; ++p) {
    EXPECT_FALSE(ensure_keyboard_port(static_cast<int>(p), false));
    EXPECT_EQ(get_key_button_bindings(p, &count), nullptr);
  }
  EXPECT_FALSE(ensure_keyboard_port(4, false));
}

TEST_F(InputTest, ExistingBindingFileDecidesPortZero) {
  // The temporary stream closes at the end of this statement, so the file is on disk before the
  // rule looks for it.
  std::ofstream(dir_->path() / "keyboard_bindings.dat") << "x";  // refused, but present
  // The presence of the file decides, not its content: one byte is no table, yet port 0 gets no
  // default keys.
  EXPECT_FALSE(ensure_keyboard_port(0, false));
  EXPECT_EQ(get_key_button_bindings(0, nullptr), nullptr);
}

TEST_F(InputTest, ForcedRuleKeepsAPortsEnabledState) {
  PADInit();
  set_keyboard_enabled(2, true);
  // The binding is there to be lost: the forced call must set every host to -1, this one included,
  // while the keyboard stays on.
  set_key_button_binding(2, {44, kButtonA, 0});
  EXPECT_TRUE(ensure_keyboard_port(2, true));
  uint32_t count = 0;
  const ButtonBinding* b = get_key_button_bindings(2, &count);
  ASSERT_NE(b, nullptr);
  for (int i = 0; i < kButtonCount; ++i) EXPECT_EQ(b[i].host, -1);
  // True here does not mean the keyboard is on. Port 3 was never enabled, so its getter still
  // gives null.
  EXPECT_TRUE(ensure_keyboard_port(3, true));
  EXPECT_EQ(get_key_button_bindings(3, &count), nullptr);
}

TEST_F(InputTest, ResetAllBindingsGivesPortZeroTheKeyboardAndKeepsOffPortsAsTheyWere) {
  PADInit();
  set_key_button_binding(0, {SDL_SCANCODE_Z, kButtonA, 0});  // port 0's keyboard off
  set_keyboard_enabled(2, true);
  set_key_button_binding(2, {SDL_SCANCODE_M, kButtonB, 0});
  set_key_button_binding(3, {SDL_SCANCODE_N, kButtonX, 0});  // port 3's keyboard off
  const uint32_t pad = plug();
  SDL_SetGamepadPlayerIndex(SDL_GetGamepadFromID(pad), 1);
  // Slot 6 is L in this pad's table and starts at -1, so a shoulder button there shows whether the
  // reset reached the controller bindings too.
  set_controller_button_binding(1, {SDL_GAMEPAD_BUTTON_LEFT_SHOULDER, kButtonL, 0});

  reset_all_bindings();

  uint32_t count = 0;
  const ButtonBinding* port0 = get_key_button_bindings(0, &count);
  ASSERT_NE(port0, nullptr) << "port 0 plays on the keyboard after the reset";
  EXPECT_EQ(port0[0].host, SDL_SCANCODE_SPACE);
  const ButtonBinding* port2 = get_key_button_bindings(2, &count);
  ASSERT_NE(port2, nullptr);
  // Slot 1 held M for B. An enabled port other than 0 is cleared to -1 and does not receive the
  // default keys.
  EXPECT_EQ(port2[1].host, -1);
  // keyboard_table shows the entries of a port that is off, where get_key_button_bindings would
  // only give null.
  EXPECT_EQ(keyboard_table(3).enabled, 0);
  EXPECT_EQ(keyboard_table(3).buttons[2].host, SDL_SCANCODE_N) << "an off keyboard is left alone";
  EXPECT_EQ(get_controller_button_bindings(1, &count)[6].host, -1);
  // The reset also saves. No binding file was put in this folder beforehand by the test.
  EXPECT_TRUE(std::filesystem::is_regular_file(dir_->path() / "keyboard_bindings.dat"));
}

TEST_F(InputTest, ListSettersStopAtTheFirstUnknownBit) {
  PADInit();
  set_keyboard_enabled(1, true);
  // The fourth entry's bit, 0x0080, belongs to no console button. A valid Y entry follows it to
  // show that nothing after the bad entry is applied.
  const ButtonBinding list[12] = {{1, kButtonA, 0}, {2, kButtonB, 0}, {3, kButtonX, 0},
                                  {4, 0x0080, 0},   {5, kButtonY, 0}};
  EXPECT_FALSE(set_key_button_bindings(1, list));
  const ButtonBinding* b = get_key_button_bindings(1, nullptr);
  // Entries before the bad one stay applied; a false result does not roll the list back.
  EXPECT_EQ(b[2].host, 3);
  EXPECT_EQ(b[3].host, -1);  // Y untouched
  // Axis ids run from 0 to 9, so 10 is refused, as is port 4 below.
  EXPECT_FALSE(set_key_axis_binding(1, {7, 10, 0}));
  EXPECT_FALSE(set_key_button_binding(4, {7, kButtonA, 0}));
}

TEST(PadNames, OnlySingleKnownBitsAndIds) {
  EXPECT_EQ(button_name(0x0001), "Left");
  EXPECT_EQ(button_name(0x1000), "Start");
  // 0x0300 has two bits set, so it has no single name. 0x0080 and 0x2000 are single bits that no
  // button uses.
  EXPECT_FALSE(button_name(0x0300).has_value());
  EXPECT_FALSE(button_name(0x0080).has_value());
  EXPECT_FALSE(button_name(0).has_value());
  EXPECT_FALSE(button_name(0x2000).has_value());
  EXPECT_EQ(axis_name(9), "Trigger R");
  EXPECT_FALSE(axis_name(10).has_value());
  EXPECT_EQ(axis_direction_name(3), "Down");
  EXPECT_EQ(axis_direction_name(8), "N/A");
}

TEST(PadDefaults, ButtonTablesByType) {
  // Every entry in stored order, host button and console button.
  using Table = std::array<std::pair<int32_t, uint16_t>, kButtonCount>;
  // Host -1 means no host button. L and R can stay unbound because the trigger axes supply them
  // when pulled far enough.
  const Table standard = {{{0, kButtonA}, {1, kButtonB}, {2, kButtonX}, {3, kButtonY},
                           {6, kButtonStart}, {10, kButtonZ}, {-1, kButtonL}, {-1, kButtonR},
                           {11, kButtonUp}, {12, kButtonDown}, {13, kButtonLeft}, {14, kButtonRight}}};
  // X sits in slot 1 and B in slot 2, so the stored order changes along with the host numbers. An
  // index does not name the same button for all types.
  const Table swapped = {{{0, kButtonA}, {1, kButtonX}, {2, kButtonB}, {3, kButtonY},
                          {6, kButtonStart}, {10, kButtonZ}, {-1, kButtonL}, {-1, kButtonR},
                          {11, kButtonUp}, {12, kButtonDown}, {13, kButtonLeft}, {14, kButtonRight}}};
  const Table product = {{{0, kButtonA}, {1, kButtonX}, {2, kButtonB}, {3, kButtonY},
                          {6, kButtonStart}, {4, kButtonZ}, {9, kButtonL}, {10, kButtonR},
                          {11, kButtonUp}, {12, kButtonDown}, {13, kButtonLeft}, {14, kButtonRight}}};
  const Table type11 = {{{0, kButtonA}, {1, kButtonX}, {2, kButtonB}, {3, kButtonY},
                         {6, kButtonStart}, {10, kButtonZ}, {22, kButtonL}, {23, kButtonR},
                         {11, kButtonUp}, {12, kButtonDown}, {13, kButtonLeft}, {14, kButtonRight}}};
  struct Case {
    int32_t type;
    uint16_t product;
    const Table* want;
  };
  // The product counts only for type 7: 0x2073 picks its own table and 0x1234 the standard one,
  // while type 2 with 0x2073 keeps the swapped table.
  const Case cases[] = {
      {0, 0, &standard},       {1, 0, &standard},       {2, 0, &swapped},  {3, 0, &swapped},
      {4, 0, &standard},       {5, 0, &standard},       {6, 0, &standard}, {7, 0x1234, &standard},
      {7, 0x2073, &product},   {8, 0, &standard},       {9, 0, &standard}, {10, 0, &standard},
      {11, 0, &type11},        {12, 0, &standard},      {2, 0x2073, &swapped},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "type " << c.type << " product " << c.product);
    // Expects the built-in tables, so a default mapping left behind by another test in the same
    // process would fail here.
    const ButtonBinding* t = default_buttons_for(c.type, c.product);
    for (int i = 0; i < kButtonCount; ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(t[i].host, (*c.want)[i].first);
      EXPECT_EQ(t[i].bit, (*c.want)[i].second);
    }
  }
  EXPECT_EQ(default_axes()[2].sign, -1);
  EXPECT_EQ(default_axes()[9].axis, 5);
}

TEST_F(InputTest, SetDefaultMappingReplacesATypeTableBeforeInit) {
  PadMapping m{};
  // Hosts 20 and up differ from the built-in entry in each slot, so a replaced table can be told
  // from an untouched one.
  for (int i = 0; i < kButtonCount; ++i) m.buttons[i] = {20 + i, kButtonOrder[i], 0};
  for (uint16_t i = 0; i < kAxisCount; ++i) m.axes[i] = {1, 1, 0, i, 0};
  PADSetDefaultMapping(&m, 12);
  // Number 12 selects the table used for type 7 with product 0x2073. Plain type 7 keeps its own,
  // as the next line shows.
  EXPECT_EQ(default_buttons_for(7, 0x2073)[0].host, 20);
  EXPECT_EQ(default_buttons_for(7, 0)[0].host, 0);
  // default_axes takes no type, so replacing one type's mapping changes the axes for all of them.
  EXPECT_EQ(default_axes()[0].axis, 1);
  PADInit();
  // In this style the child process runs the test again from its start, so the setup above must be
  // repeatable.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(PADSetDefaultMapping(&m, 1), "PADSetDefaultMapping called after PADInit");
}

TEST_F(InputTest, CaptureHelpersReadTheControllerOnThePort) {
  EXPECT_EQ(first_pressed_host_button(0), -1);
  // With no controller the axis is -1 and the sign still 1, so callers must test the axis and not
  // the sign.
  EXPECT_EQ(first_moved_host_axis(0), std::make_pair(-1, 1));
  const uint32_t pad = plug();
  SDL_SetGamepadPlayerIndex(SDL_GetGamepadFromID(pad), 0);
  move(pad, SDL_GAMEPAD_AXIS_LEFT_TRIGGER, 16384);
  EXPECT_EQ(first_moved_host_axis(0), std::make_pair(4, 1));
  // The trigger is still pulled, so two axes are now off rest. Axis 1 is reported, with the sign
  // of its direction.
  move(pad, SDL_GAMEPAD_AXIS_LEFTY, -20000);
  EXPECT_EQ(first_moved_host_axis(0), std::make_pair(1, -1));
  press(pad, SDL_GAMEPAD_BUTTON_DPAD_UP);
  // Start is pressed after the D-pad but has the lower number, 6 against 11, and is the one
  // returned: the order of pressing does not count.
  press(pad, SDL_GAMEPAD_BUTTON_START);
  EXPECT_EQ(first_pressed_host_button(0), SDL_GAMEPAD_BUTTON_START);

  set_controller_button_binding(0, {SDL_GAMEPAD_BUTTON_LEFT_SHOULDER, kButtonL, 0});
  uint32_t count = 0;
  EXPECT_EQ(get_controller_button_bindings(0, &count)[6].host, SDL_GAMEPAD_BUTTON_LEFT_SHOULDER);
  reset_controller_bindings(0);
  EXPECT_EQ(get_controller_button_bindings(0, &count)[6].host, -1);
}

}  // namespace
}  // namespace vesper::input

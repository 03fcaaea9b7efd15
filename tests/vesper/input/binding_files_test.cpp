// keyboard_bindings.dat, the ".controller" files and controller_ports.dat:
// round trips, refused files and the all-or-nothing loads.
#include "vesper/input/binding_files.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "input_fixture.h"
#include "support/fifo_guard.h"
#include "vesper/input.h"
#include "vesper/input/bindings.h"

namespace vesper::input {
namespace {

using testing::InputTest;
using Bytes = std::vector<uint8_t>;

// Appends little-endian, low byte first: 0x1234 becomes 34 12.
void u16(Bytes& b, uint16_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
// The low half goes first, which keeps the whole value little-endian.
void u32(Bytes& b, uint32_t v) {
  u16(b, static_cast<uint16_t>(v));
  u16(b, static_cast<uint16_t>(v >> 16));
}

// keyboard_bindings.dat with every port enabled, key = port * 100 + entry.
Bytes keyboard_file() {
  Bytes b;
  u32(b, kKeyboardMagic);
  u32(b, 3);
  // The two words fill 8 bytes; the resize pads the header with zeros to 32, where the first port
  // record starts.
  b.resize(32);
  for (int p = 0; p < 4; ++p) {
    b.push_back(1);
    for (int i = 0; i < 12; ++i) {
      u32(b, static_cast<uint32_t>(p * 100 + i));
      u32(b, kButtonOrder[i]);
    }
    // Axis keys start at 50 within their port, so they never equal a button key: port 1, axis 3
    // has key 153.
    for (int i = 0; i < 10; ++i) {
      u32(b, static_cast<uint32_t>(p * 100 + 50 + i));
      u32(b, static_cast<uint32_t>(i));
    }
  }
  return b;
}

// One enable byte, 12 buttons and 10 axes of 8 bytes each: 1 + 96 + 80 = 177. Four of them behind
// the header make the 740 bytes expected of a saved file.
constexpr size_t kPortRecord = 177;
size_t port_offset(int p) { return 32 + p * kPortRecord; }

void write_bytes(const std::filesystem::path& path, const Bytes& b) {
  // The stream is a temporary, so it is flushed and closed at the end of this statement and the
  // file can be read straight afterwards.
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), b.size());
}

// A file that cannot be opened gives an empty vector, not an error.
Bytes read_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// SDL reads directly from the memory of `b` without copying it, so the stream is closed here while
// the bytes still exist.
bool load_from(const Bytes& b, KeyboardPortBindings* tables) {
  SDL_IOStream* s = SDL_IOFromConstMem(b.data(), b.size());
  const bool ok = read_keyboard_bindings(s, tables);
  SDL_CloseIO(s);
  return ok;
}

TEST(KeyboardFile, LoadsPortsAndRefusesDamagedFilesWhole) {
  KeyboardPortBindings tables[4];
  for (auto& t : tables) t = unbound_keyboard_table();

  Bytes cut = keyboard_file();
  // The cut is at 32 + 2 * 177 + 50 = 436, so ports 0 and 1 are complete in the file. Port 0 must
  // stay unbound all the same: nothing reaches the tables until the whole file has been read.
  cut.resize(port_offset(2) + 50);  // inside port 2
  EXPECT_FALSE(load_from(cut, tables));
  EXPECT_EQ(tables[0].buttons[0].host, -1);

  Bytes bad = keyboard_file();
  // Byte 4 is the low byte of the version, which turns 3 into 2; byte 0 below belongs to the
  // magic.
  bad[4] = 2;
  EXPECT_FALSE(load_from(bad, tables));
  bad = keyboard_file();
  bad[0] = 'X';
  EXPECT_FALSE(load_from(bad, tables));

  Bytes b = keyboard_file();
  b[port_offset(1)] = 5;  // any non-zero byte enables
  // The 1 skips the enable byte and the 4 skips the key, which leaves the low byte of the button
  // id.
  b[port_offset(0) + 1 + 4] = 0x80;  // port 0's first button id corrupt
  // Port 3 enabled but every key unbound: loads disabled.
  for (int i = 0; i < 22; ++i) std::memset(&b[port_offset(3) + 1 + i * 8], 0xFF, 4);
  ASSERT_TRUE(load_from(b, tables));
  EXPECT_EQ(tables[1].enabled, 1);
  EXPECT_EQ(tables[1].buttons[2].host, 102);
  // One bad id resets all buttons of its port, so entry 3, which was intact in the file, is
  // unbound as well.
  EXPECT_EQ(tables[0].buttons[3].host, -1);  // buttons reset
  EXPECT_EQ(tables[0].axes[3].key, 53);      // axes kept
  // Filling the four key bytes with 0xFF reads as -1, unbound; with all 22 entries like that, the
  // enable byte of 1 does not count.
  EXPECT_EQ(tables[3].enabled, 0);
}

TEST_F(InputTest, KeyboardBindingsSurviveASaveAndLoad) {
  ASSERT_TRUE(ensure_keyboard_port(0, false));
  set_keyboard_enabled(2, true);
  // A negative key checks that the sign survives the unsigned 32-bit field in the file.
  set_key_axis_binding(2, {-3, kAxisTriggerL, 0});
  save_keyboard_bindings();
  const Bytes saved = read_bytes(dir_->path() / "keyboard_bindings.dat");
  ASSERT_EQ(saved.size(), 740u);

  // Drops the state in memory, so the -3 found below has to come from the file.
  reset_state_for_testing();
  PADInit();
  uint32_t count = 0;
  ASSERT_NE(get_key_button_bindings(0, &count), nullptr);
  EXPECT_EQ(get_key_button_bindings(0, &count)[4].host, SDL_SCANCODE_RETURN);
  ASSERT_NE(get_key_axis_bindings(2, &count), nullptr);
  EXPECT_EQ(get_key_axis_bindings(2, &count)[8].key, -3);
  // Port 1 was never set up before the save and must not come back as an enabled port.
  EXPECT_EQ(get_key_button_bindings(1, &count), nullptr);
}

// Each unsuitable character becomes one underscore, and the ids follow as four upper-case hex
// digits. The double underscore before 057E is the closing quote plus the separator; a null name
// leaves just the separator.
TEST(ControllerFile, NamesStayOneFileName) {
  EXPECT_EQ(controller_file_name("Pad/X: \"1\"", 0x57e, 0x337), "Pad_X_ _1__057E_0337.controller");
  EXPECT_EQ(controller_file_name(nullptr, 1, 2), "_0001_0002.controller");
  EXPECT_EQ(controller_file_name("a\tb", 0, 0xFFFF), "a_b_0000_FFFF.controller");
}

// A single-record controller file with a recognisable record.
Bytes controller_file(uint32_t version, uint8_t multi, int records) {
  Bytes b;
  u32(b, kControllerMagic);
  u32(b, version);
  b.push_back(multi);
  b.resize(32);
  // A record takes 10 bytes of flags and analogue values, 12 buttons of 8 and 10 axes of 16: 10 +
  // 96 + 160 = 266. Offsets such as 106, 298 and 564 in the tests below follow from this.
  for (int r = 0; r < records; ++r) {
    b.push_back(0);  // digital triggers off
    b.push_back(1);
    u16(b, static_cast<uint16_t>(1000 + r));  // main dead zone tells the slot
    u16(b, 2000);
    u16(b, 3000);
    u16(b, 4000);
    for (int i = 0; i < 12; ++i) {
      u32(b, static_cast<uint32_t>(i + 1));
      u16(b, kButtonOrder[i]);
      u16(b, 0);
    }
    for (int i = 0; i < 10; ++i) {
      u32(b, 0);
      u32(b, 1);
      u32(b, 0);
      u16(b, static_cast<uint16_t>(i));
      u16(b, 0);
    }
  }
  // Only single-record files end with the two rumble strengths, and the flag byte exists from
  // version 4 on: 302 bytes for version 3, 303 for version 4.
  if (multi == 0) {
    u16(b, 111);
    u16(b, 222);
    if (version >= 4) b.push_back(1);
  }
  return b;
}

class ControllerFileTest : public InputTest {
 protected:
  // The name and ids must match those of the plugged pad, because the loader finds the file by the
  // name built from them.
  std::filesystem::path file_for(const char* name, uint16_t v, uint16_t p) {
    return dir_->path() / controller_file_name(name, v, p);
  }
  // The player index is set first, since the record is then looked up by port.
  ControllerRecord* on_port(uint32_t id, int port) {
    SDL_SetGamepadPlayerIndex(SDL_GetGamepadFromID(id), port);
    return get_controller_for_player(port);
  }
};

TEST_F(ControllerFileTest, SingleRecordVersionsAndRefusals) {
  const auto path = file_for("Test Pad", 0x045E, 0x028E);
  write_bytes(path, controller_file(3, 0, 1));
  ControllerRecord* r = on_port(plug(), 0);
  ASSERT_NE(r, nullptr);
  ensure_bindings_loaded(*r);
  EXPECT_EQ(r->analog.main_dead_zone, 1000);
  EXPECT_EQ(r->buttons[0].host, 1);
  EXPECT_EQ(r->low_strength, 111);
  EXPECT_EQ(r->high_strength, 222);
  EXPECT_EQ(r->aux_rumble, 0);  // version 3 has no flag

  struct Bad {
    const char* why;
    Bytes bytes;
  };
  Bytes wrong_axis = controller_file(4, 0, 1);
  // Skips the 32 byte header, the 106 bytes before the axes, three axis entries and the 12 bytes
  // ahead of the id: offset 198, which held 3.
  wrong_axis[32 + 106 + 3 * 16 + 12] = 4;  // axis binding 3 carries id 4
  Bytes zero_bit = controller_file(4, 0, 1);
  zero_bit[32 + 10 + 4] = 0;  // button binding 0 with bit 0
  zero_bit[32 + 10 + 5] = 0;
  Bytes short_record = controller_file(4, 0, 1);
  // A complete record ends at 32 + 266 = 298, so 200 bytes stop in the middle of the axes.
  short_record.resize(200);
  const Bad bad[] = {
      {"version 5", controller_file(5, 0, 1)},
      {"short record", short_record},
      {"axis ids out of order", wrong_axis},
      {"zero button bit", zero_bit},
  };
  for (const Bad& c : bad) {
    SCOPED_TRACE(c.why);
    write_bytes(path, c.bytes);
    // The copy still holds the values of the good file, so defaults found in it afterwards were
    // put there by load_mapping.
    ControllerRecord fresh = *r;
    fresh.loaded = 0;
    load_mapping(fresh);
    const ButtonBinding* type_buttons = default_buttons_for(SDL_GetGamepadType(r->gamepad), r->product);
    // A wrong version or a short record refuses the whole file, so both tables are defaults. The
    // other two cases damage one table and must leave the other as read.
    if (c.bytes.size() < 298 || c.bytes[4] == 5) {
      EXPECT_EQ(fresh.buttons[0].host, type_buttons[0].host);
      EXPECT_EQ(fresh.axes[2].sign, default_axes()[2].sign);
    } else if (c.bytes == wrong_axis) {
      EXPECT_EQ(fresh.axes[2].sign, -1);   // whole default axis table
      EXPECT_EQ(fresh.buttons[0].host, 1); // buttons from the file
    } else {
      // Looks at binding 1 although binding 0 was damaged, to show that the buttons are replaced
      // as a table and not one by one.
      EXPECT_EQ(fresh.buttons[1].host, type_buttons[1].host);  // whole default buttons
      EXPECT_EQ(fresh.axes[2].sign, 1);                        // axes from the file
    }
  }
}

TEST_F(ControllerFileTest, AdapterPadUsesItsPortsSlotAndKeepsTheOthers) {
  const auto path = file_for("Adapter", 0x057E, 0x0337);
  write_bytes(path, controller_file(4, 1, 4));
  const uint32_t id = plug({0x057E, 0x0337, "Adapter"});
  ControllerRecord* r = on_port(id, 2);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->adapter, 1);
  EXPECT_EQ(r->analog.digital_triggers, 0);
  ensure_bindings_loaded(*r);
  EXPECT_EQ(r->analog.main_dead_zone, 1002);  // the slot at 564

  r->analog.main_dead_zone = 7777;
  const Bytes before = read_bytes(path);
  save_bindings();
  const Bytes after = read_bytes(path);
  ASSERT_EQ(after.size(), before.size());
  // Port 2 owns the slot from 32 + 2 * 266 = 564 up to 830. Saving must leave every byte outside
  // it alone, since the other slots belong to pads on other ports.
  EXPECT_TRUE(std::equal(before.begin(), before.begin() + 564, after.begin()));
  EXPECT_TRUE(std::equal(before.begin() + 830, before.end(), after.begin() + 830));
  // The dead zone follows two flag bytes and is stored low byte first.
  EXPECT_EQ(after[564 + 2] | after[564 + 3] << 8, 7777);

  // Without a port the pad is neither loaded nor saved.
  SDL_SetGamepadPlayerIndex(r->gamepad, -1);
  // Marks the record as unread again; it must stay so, because without a port there is no slot to
  // read from or write to.
  r->loaded = 0;
  ensure_bindings_loaded(*r);
  EXPECT_EQ(r->loaded, 0);
  save_bindings();
  EXPECT_EQ(read_bytes(path), after);
}

TEST_F(ControllerFileTest, SaveWritesASingleRecordFileThatLoadsBack) {
  ControllerRecord* r = on_port(plug(), 1);
  ASSERT_NE(r, nullptr);
  ensure_bindings_loaded(*r);
  r->low_strength = 1234;
  r->buttons[0].host = 3;
  save_bindings();
  const Bytes b = read_bytes(file_for("Test Pad", 0x045E, 0x028E));
  // 32 + 266 + 2 * 2 + 1: a single record with the version 4 tail.
  ASSERT_EQ(b.size(), 303u);
  ControllerRecord copy = *r;
  copy.loaded = 0;
  // Cleared so that the 1234 below can only come from the file.
  copy.low_strength = 0;
  load_mapping(copy);
  EXPECT_EQ(copy.low_strength, 1234);
  EXPECT_EQ(copy.buttons[0].host, 3);
}

// Only port 1 gets the mode and a string of `count` characters; the other ports are empty. Version
// 3 adds two rumble strengths at the end.
Bytes ports_file(uint32_t version, uint8_t mode, uint32_t count) {
  Bytes b;
  u32(b, kPortsMagic);
  u32(b, version);
  for (int p = 0; p < 4; ++p) {
    b.push_back(p == 1 ? mode : 0);
    u32(b, p == 1 ? count : 0);
    b.insert(b.end(), p == 1 ? count : 0, 'a');
    u32(b, 0);
  }
  if (version == 3) {
    u16(b, 100);
    u16(b, 200);
  }
  return b;
}

TEST_F(InputTest, PortFileRefusalsKeepTheTable) {
  const auto path = port_preferences_path();
  struct Case {
    const char* why;
    Bytes bytes;
    bool ok;
  };
  Bytes cut = ports_file(3, 2, 32);
  // Takes the last byte of the second strength, so all four port entries are intact and the file
  // must still be refused.
  cut.pop_back();
  const Case cases[] = {
      {"good version 2", ports_file(2, 2, 32), true},
      {"good version 3", ports_file(3, 2, 256), true},
      {"mode 3", ports_file(3, 3, 32), false},
      {"string of 257 bytes", ports_file(3, 2, 257), false},
      {"version 1", ports_file(1, 2, 32), false},
      {"cut short", cut, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    write_bytes(path, c.bytes);
    PortPreference prefs[4];
    EXPECT_EQ(read_port_preferences(prefs), c.ok);
    // The table starts fresh for each case, so a mode of 0 shows that a refused file changed
    // nothing, even when the error comes after port 1.
    EXPECT_EQ(prefs[1].mode, c.ok ? 2 : 0);
  }
  std::filesystem::remove(path);
  PortPreference prefs[4];
  // A missing file is a success with defaults, not a refusal: the strengths are 32768 although the
  // good version 3 file carried 100 and 200.
  EXPECT_TRUE(read_port_preferences(prefs));
  uint16_t low = 0, high = 0;
  get_default_rumble_strength(&low, &high);
  EXPECT_EQ(low, 32768);
  EXPECT_EQ(high, 32768);
}

TEST_F(InputTest, FifosInPlaceOfTheBindingFilesAreSkippedAtOnce) {
  // Opening a FIFO for reading normally waits until a writer appears, so a loader that opened
  // these paths plainly would hang. Both must exist before the loads begin.
  test_support::FifoGuard keyboard(dir_->path() / "keyboard_bindings.dat");
  test_support::FifoGuard ports(port_preferences_path());
  ASSERT_TRUE(keyboard.created() && ports.created());
  load_keyboard_bindings();
  PortPreference prefs[4];
  EXPECT_TRUE(read_port_preferences(prefs)) << "a file that cannot be taken reads as none";
  EXPECT_FALSE(keyboard.unblocked_a_reader()) << "the keyboard bindings waited on the FIFO";
  EXPECT_FALSE(ports.unblocked_a_reader()) << "the port preferences waited on the FIFO";
  EXPECT_EQ(prefs[1].mode, 0);
}

TEST_F(InputTest, PortFileRoundTrip) {
  set_default_rumble_strength(5, 6);
  const uint32_t id = plug();
  set_port_preference(3, SDL_GetGamepadFromID(id));
  set_port_preference(9, nullptr);  // refused
  // There is no save call here: the setters have to write the file themselves for the values to
  // survive this reset.
  reset_state_for_testing();
  const PortPreference* p = port_preferences();
  EXPECT_EQ(p[3].mode, 2);
  // SDL writes the 16 bytes of a GUID as 32 hex digits.
  EXPECT_EQ(p[3].guid.size(), 32u);
  uint16_t low = 0, high = 0;
  get_default_rumble_strength(&low, &high);
  EXPECT_EQ(low, 5);
  EXPECT_EQ(high, 6);
}

}  // namespace
}  // namespace vesper::input

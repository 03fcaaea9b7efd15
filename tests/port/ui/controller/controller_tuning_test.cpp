// The controller window's tuning pages: the values of a new gamepad, the
// percentages stored and read back, the limits of the rows, the greyed
// rows, the adapter pad's rumble, one write for quick changes and a
// binding file that cannot be replaced.
#include <fstream>
#include <iterator>

#include "port/ui/controller/controller_fixture.h"
#include "support/permissions.h"

namespace qstl::ui::test {
namespace {

// Checks the analog and rumble pages from both sides: the text a row shows and the number the
// input layer stores. Percentages are parts of 32767, rounded down when stored and to the nearest
// when shown, so 90% is kept as 29490 and reads back as 90%. Tests step a focused row with the
// arrow keys or write the setting directly and run a frame to let the row catch up. Changes to
// these rows are saved after a delay, which the tests cross by passing milliseconds to frame().
class ControllerTuning : public ControllerUi {
 protected:
  // Steps a number row left (-1) or right (+1) through its navigation.
  void step(SelectButton* r, int direction) {
    // A null row stops the helper here, so a label that no longer exists is reported and not
    // dereferenced.
    ASSERT_NE(r, nullptr);
    ASSERT_TRUE(r->focus());
    // Press and release go out without a frame between them, since the row moves on the key event.
    // The one frame afterwards refreshes the value.
    hold(direction < 0 ? SDL_SCANCODE_LEFT : SDL_SCANCODE_RIGHT);
    hold(direction < 0 ? SDL_SCANCODE_LEFT : SDL_SCANCODE_RIGHT, false);
    frame();
  }
};

TEST_F(ControllerTuning, ANewGamepadShowsItsStartingValues) {
  plug(0);
  open();
  struct Case {
    const char* page;
    const char* row;
    const char* value;
  };
  const Case cases[] = {
      {"Triggers", "Press L and R from the Triggers", "On"},
      {"Triggers", "L Press Point", "95%"},
      {"Triggers", "R Press Point", "95%"},
      {"Dead Zones", "Use Dead Zones", "On"},
      {"Dead Zones", "Control Stick", "24%"},
      {"Dead Zones", "C-Stick", "24%"},
      {"Rumble", "Low-Frequency Strength", "100%"},
      {"Rumble", "High-Frequency Strength", "100%"},
  };
  // go() runs for each case, so a row is looked up only while its own page is shown.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    go(c.page);
    EXPECT_EQ(value(row(c.row)), c.value);
  }
}

TEST_F(ControllerTuning, PercentagesAreStoredRoundedDownAndRowsStopAtTheirLimits) {
  plug(0);
  open();
  go("Triggers");
  SelectButton* l = row("L Press Point");
  step(l, -1);
  // One step takes 95% to 90%, and 0.90 * 32767 = 29490.3 is stored without its fraction. R keeps
  // its starting 31150, so the two points are separate.
  EXPECT_EQ(vesper::input::get_analog_settings(0)->l_threshold, 29490);
  EXPECT_EQ(value(l), "90%");
  EXPECT_EQ(vesper::input::get_analog_settings(0)->r_threshold, 31150);

  // Written behind the window's back, so a frame has to pass before the row steps from the new
  // value.
  vesper::input::get_analog_settings(0)->l_threshold = 3277;  // 10 %
  frame();
  // The first step goes from 10% to 5% and the second stays there, at the row's lower limit. 5% is
  // 1638.35, stored as 1638.
  step(l, -1);
  step(l, -1);
  EXPECT_EQ(value(l), "5%");
  EXPECT_EQ(vesper::input::get_analog_settings(0)->l_threshold, 1638);

  go("Dead Zones");
  SelectButton* c = row("C-Stick");
  vesper::input::get_analog_settings(0)->c_dead_zone = 328;  // 1 %
  frame();
  // From 1% a step would pass zero; it stops at 0 instead of going negative. The control stick's
  // 8000, shown as 24%, must not move with it.
  step(c, -1);
  EXPECT_EQ(value(c), "0%");
  EXPECT_EQ(vesper::input::get_analog_settings(0)->c_dead_zone, 0);
  EXPECT_EQ(vesper::input::get_analog_settings(0)->main_dead_zone, 8000);
}

TEST_F(ControllerTuning, SwitchesGreyTheRowsTheyGovern) {
  plug(0);
  open();
  struct Case {
    const char* page;
    const char* toggle;
    std::vector<const char*> rows;
  };
  const Case cases[] = {
      {"Dead Zones", "Use Dead Zones", {"Control Stick", "C-Stick"}},
      {"Triggers", "Press L and R from the Triggers", {"L Press Point", "R Press Point"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.toggle);
    go(c.page);
    // Checked before the switch is pressed, so the greying seen afterwards is known to come from
    // the press.
    for (const char* r : c.rows) EXPECT_FALSE(row(r)->is_disabled()) << r;
    ASSERT_TRUE(row(c.toggle)->focus());
    press_enter();
    EXPECT_EQ(value(row(c.toggle)), "Off");
    for (const char* r : c.rows) EXPECT_TRUE(row(r)->is_disabled()) << r;
  }
}

TEST_F(ControllerTuning, AnAdapterPadRumblesAtOneStrengthForOneSecond) {
  // The vendor and product numbers differ from PadDesc's defaults, and the page changes with them.
  plug(0, {0x057E, 0x0337, "Adapter Pad"});
  open();
  go("Rumble");
  EXPECT_EQ(row("Low-Frequency Strength"), nullptr);
  EXPECT_EQ(page_notes(), (std::vector<std::string>{"Vantor controllers rumble at one fixed strength.",
                                                   "Rumble in the game itself is switched in Settings, under Input."}));
  SelectButton* test = row("Test Rumble");
  ASSERT_NE(test, nullptr);
  EXPECT_EQ(value(test), "Start");
  ASSERT_TRUE(test->focus());
  cues_.clear();
  press_enter();
  EXPECT_EQ(cues_, std::vector<int>{10});
  // The press sends command 1 to port 0. Command 2 follows when the test ends by itself, with no
  // second press.
  EXPECT_EQ(motor_, (std::vector<std::pair<int, uint32_t>>{{0, 1}}));
  EXPECT_EQ(value(test), "Rumbling\u2026");
  EXPECT_TRUE(window_->document()->GetElementById("pad-diagram")->IsClassSet("rumbling"));
  // After 900 ms the motor must still run; 200 more pass the second and must add exactly one
  // command.
  frame(900);
  EXPECT_EQ(motor_.size(), 1u);
  frame(200);
  EXPECT_EQ(motor_, (std::vector<std::pair<int, uint32_t>>{{0, 1}, {0, 2}}));
  EXPECT_EQ(value(test), "Start");
}

TEST_F(ControllerTuning, TwoChangesWithinTheDelayWriteTheFileOnce) {
  plug(0);
  open();
  go("Rumble");
  SelectButton* low = row("Low-Frequency Strength");
  saves_ = 0;
  step(low, -1);
  frame(300);
  step(low, -1);
  frame(500);
  // 800 ms after the first change but 500 after the second, nothing is written yet: the later
  // change starts the wait again. Another 200 ms complete it.
  EXPECT_EQ(saves_, 0);
  frame(200);
  EXPECT_EQ(saves_, 1);
  uint16_t l = 0, h = 0;
  ASSERT_TRUE(vesper::input::get_rumble_strength(0, &l, &h));
  // Two steps of 5 take 100% to 90%, stored as 29490, and the one write comes after both.
  EXPECT_EQ(l, 29490);
  EXPECT_EQ(h, 32767);
  frame(1000);
  EXPECT_EQ(saves_, 1);
}

// The log callback captures nothing, so the lines live in a static that it can reach. They outlast
// a test and have to be cleared before use.
std::vector<std::string>& logged() {
  static std::vector<std::string> lines;
  return lines;
}

TEST_F(ControllerTuning, AFolderThatCannotTakeTheNewFileKeepsTheOldOneWhole) {
  real_saves_ = true;
  plug(0);
  open();
  // Saves once while the folder is still writable, so there is an old file to compare with.
  vesper::input::save_bindings();
  std::filesystem::path file;
  for (const auto& e : std::filesystem::directory_iterator(dir_->path())) {
    if (e.path().extension() == ".controller") file = e.path();
  }
  ASSERT_FALSE(file.empty());
  auto read = [&] {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const std::string before = read();
  go("Dead Zones");
  step(row("Control Stick"), 1);
  // Without write permission no new file can be created in the folder, while the existing one can
  // still be found and read.
  std::filesystem::permissions(dir_->path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  logged().clear();
  // SetUp() lets only errors through, so the level is lowered to warnings to catch the message.
  vesper::set_log_level(kVesperLogWarning);
  vesper::set_log_callback([](int32_t, const char*, const char* message, uint32_t length) {
    logged().emplace_back(message, length);
  });
  // The change from step() is still waiting here; these 700 ms bring its delayed write into the
  // locked folder.
  ASSERT_TRUE(test_support::run_held_by_file_permissions([&] { frame(700); }));
  vesper::set_log_callback(nullptr);
  vesper::set_log_level(kVesperLogError);
  // Write access comes back before the checks, and the scratch folder can be cleaned up again.
  std::filesystem::permissions(dir_->path(), std::filesystem::perms::owner_all);
  // A failed write also ends the wait and does not stay pending.
  EXPECT_FALSE(window_->save_pending());
  bool found = false;
  for (const std::string& line : logged()) {
    // rfind() with position 0 matches only at the start of the line; the file name may stand
    // anywhere after it.
    found |= line.rfind("Unable to open controller bindings! Path: \"", 0) == 0 &&
             line.find(file.filename().string()) != std::string::npos;
  }
  EXPECT_TRUE(found);
  EXPECT_EQ(read(), before);
}

}  // namespace
}  // namespace qstl::ui::test

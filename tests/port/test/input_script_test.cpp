// The gamepad input script's reader: every step form, the refusals with
// the line they name, frame order, and a script that grows while it plays.
#include <SDL3/SDL_gamepad.h>
#include <gtest/gtest.h>

#include "qstl/test/input_script.h"

namespace qstl::test {
namespace {

using Kind = InputStep::Kind;

// Feeds script text to the one-shot parser and to the growing queue and compares the steps that
// come out. parse_input_script returns the accepted steps sorted by frame and reports a refused
// line on stderr, so the tests capture stderr around the calls whose messages matter.
// InputScriptQueue takes text in pieces together with the frame that read it, and take_due hands
// out the steps whose frame has come. The queue test is one continuous sequence: later
// expectations depend on the lines and frames given earlier.
TEST(InputScript, ReadsEveryStepFormInFrameOrder) {
  // The text mixes a comment, an empty line, a CRLF ending, leading blanks, a tab as separator and
  // a last line without a newline, and none of them may cause a message.
  const std::string text =
      "# a comment\n"
      "\n"
      "12 press south\r\n"
      "  3\trelease right_shoulder\n"
      "12 axis left_trigger -32768\n"
      "7 axis right_y 32767\n"
      "12 press dpad_left";
  ::testing::internal::CaptureStderr();
  const std::vector<InputStep> steps = parse_input_script(text, "script.txt");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  ASSERT_EQ(steps.size(), 5u);
  struct Want {
    uint32_t frame;
    Kind kind;
    int control;
    int16_t value;
  };
  // The three steps of frame 12 keep their order in the text, so sorting by frame must be stable.
  // Button steps carry the value 0.
  const Want want[] = {
      {3, Kind::release, SDL_GAMEPAD_BUTTON_RIGHT_SHOULDER, 0},
      {7, Kind::axis, SDL_GAMEPAD_AXIS_RIGHTY, 32767},
      {12, Kind::press, SDL_GAMEPAD_BUTTON_SOUTH, 0},
      {12, Kind::axis, SDL_GAMEPAD_AXIS_LEFT_TRIGGER, -32768},
      {12, Kind::press, SDL_GAMEPAD_BUTTON_DPAD_LEFT, 0},
  };
  for (size_t i = 0; i < steps.size(); ++i) {
    EXPECT_EQ(steps[i].frame, want[i].frame) << i;
    EXPECT_EQ(steps[i].kind, want[i].kind) << i;
    EXPECT_EQ(steps[i].control, want[i].control) << i;
    EXPECT_EQ(steps[i].value, want[i].value) << i;
  }
}

TEST(InputScript, RefusesMalformedLinesByNumberAndKeepsTheRest) {
  struct Case {
    const char* line;
    const char* reason;
  };
  // A single leading plus is accepted as a relative frame, but a bare plus, a second plus and a
  // count above 10000000 are refused, so the limit holds for relative frames as well.
  const Case cases[] = {
      {"press south", "expected a frame, an action and a name"},
      {"-1 press south", "the frame is not a whole number up to 10000000"},
      {"+ press south", "the frame is not a whole number up to 10000000"},
      {"++2 press south", "the frame is not a whole number up to 10000000"},
      {"+10000001 press south", "the frame is not a whole number up to 10000000"},
      {"10000001 press south", "the frame is not a whole number up to 10000000"},
      {"4x press south", "the frame is not a whole number up to 10000000"},
      {"4 press triangle", "unknown button"},
      {"4 press south east", "a button step takes a button name only"},
      {"4 axis left_x", "an axis step takes an axis name and a value"},
      {"4 axis left_x 40000", "the value is not a whole number from -32768 to 32767"},
      {"4 axis left_x 1.5", "the value is not a whole number from -32768 to 32767"},
      {"4 axis left_z 0", "unknown axis"},
      {"4 tap south", "unknown action (press, release or axis)"},
  };
  for (const Case& c : cases) {
    const std::string text = std::string("1 press north\n") + c.line + "\n2 release north\n";
    ::testing::internal::CaptureStderr();
    const std::vector<InputStep> steps = parse_input_script(text, "pad.txt");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              std::string("qstl: test input: pad.txt line 2 refused: ") + c.reason + "\n")
        << c.line;
    EXPECT_EQ(steps.size(), 2u) << c.line;
  }
}

// Lines appended later count "+n" from the frame that read them; a line
// still being written waits for its newline; a frame already past runs at
// once; refusals name the line of the whole file.
TEST(InputScript, AGrowingScriptRunsAppendedStepsFromTheFrameThatReadThem) {
  struct Due {
    uint32_t frame;
    Kind kind;
    int control;
    bool operator==(const Due&) const = default;
  };
  // Steps leave the queue when they are taken, so an expectation lists just what became due since
  // the previous call.
  auto due = [](InputScriptQueue& queue, uint32_t now) {
    std::vector<Due> out;
    for (const InputStep& s : queue.take_due(now)) out.push_back({s.frame, s.kind, s.control});
    return out;
  };
  using List = std::vector<Due>;
  InputScriptQueue queue;
  // The last line has no newline, yet it runs at frame 0 + 2 = 2. The fourth argument, true here,
  // makes the text count as complete.
  queue.add("5 press north\n+2 release west", 0, "pad.txt", true);
  EXPECT_EQ(due(queue, 1), List{});
  EXPECT_EQ(due(queue, 2), (List{{2, Kind::release, SDL_GAMEPAD_BUTTON_WEST}}));
  // Read at frame 40, "+3" means frame 43. Frame 1 is already past and comes out at the next call.
  // "+0 rel" has no newline yet, so it is held back.
  queue.add("+3 press east\n1 press south\n+0 rel", 40, "pad.txt");
  // Overdue steps come out by frame, not by arrival: 1 was added after 5 but precedes it.
  EXPECT_EQ(due(queue, 40), (List{{1, Kind::press, SDL_GAMEPAD_BUTTON_SOUTH}, {5, Kind::press, SDL_GAMEPAD_BUTTON_NORTH}}));
  ::testing::internal::CaptureStderr();
  queue.add("ease dpad_up\n+1 tap south\n", 41, "pad.txt");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "qstl: test input: pad.txt line 6 refused: unknown action (press, release or axis)\n");
  EXPECT_EQ(due(queue, 42), (List{{41, Kind::release, SDL_GAMEPAD_BUTTON_DPAD_UP}}));
  EXPECT_FALSE(queue.empty());
  EXPECT_EQ(due(queue, 43), (List{{43, Kind::press, SDL_GAMEPAD_BUTTON_EAST}}));
  EXPECT_TRUE(queue.empty());
}

}  // namespace
}  // namespace qstl::test

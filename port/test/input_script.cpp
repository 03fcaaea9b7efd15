// The gamepad input script: its reader and the driver that plays it on an
// SDL virtual gamepad.
#include "qstl/test/input_script.h"

#include <SDL3/SDL_gamepad.h>
#include <SDL3/SDL_init.h>
#include <SDL3/SDL_joystick.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace qstl::test {
namespace {

// Plays a text script of button and axis steps on a virtual gamepad, frame by frame. Text is split
// into lines, and each line is checked and turned into a step; a queue turns relative frames into
// absolute ones, keeps the steps in frame order and hands out those that are due. The driver, one
// object for the whole process, loads the script on its first call, and on later calls picks up
// appended text, applies due steps and advances its frame counter.
constexpr size_t kMaxScriptBytes = 1u << 20;
constexpr uint32_t kMaxFrame = 10'000'000;

struct Named {
  std::string_view name;
  int value;
};

constexpr Named kButtons[] = {
    {"south", SDL_GAMEPAD_BUTTON_SOUTH},
    {"east", SDL_GAMEPAD_BUTTON_EAST},
    {"west", SDL_GAMEPAD_BUTTON_WEST},
    {"north", SDL_GAMEPAD_BUTTON_NORTH},
    {"back", SDL_GAMEPAD_BUTTON_BACK},
    {"guide", SDL_GAMEPAD_BUTTON_GUIDE},
    {"start", SDL_GAMEPAD_BUTTON_START},
    {"left_stick", SDL_GAMEPAD_BUTTON_LEFT_STICK},
    {"right_stick", SDL_GAMEPAD_BUTTON_RIGHT_STICK},
    {"left_shoulder", SDL_GAMEPAD_BUTTON_LEFT_SHOULDER},
    {"right_shoulder", SDL_GAMEPAD_BUTTON_RIGHT_SHOULDER},
    {"dpad_up", SDL_GAMEPAD_BUTTON_DPAD_UP},
    {"dpad_down", SDL_GAMEPAD_BUTTON_DPAD_DOWN},
    {"dpad_left", SDL_GAMEPAD_BUTTON_DPAD_LEFT},
    {"dpad_right", SDL_GAMEPAD_BUTTON_DPAD_RIGHT},
};

constexpr Named kAxes[] = {
    {"left_x", SDL_GAMEPAD_AXIS_LEFTX},
    {"left_y", SDL_GAMEPAD_AXIS_LEFTY},
    {"right_x", SDL_GAMEPAD_AXIS_RIGHTX},
    {"right_y", SDL_GAMEPAD_AXIS_RIGHTY},
    {"left_trigger", SDL_GAMEPAD_AXIS_LEFT_TRIGGER},
    {"right_trigger", SDL_GAMEPAD_AXIS_RIGHT_TRIGGER},
};

// Leaves out untouched when the name is missing. The match is exact, so "South" is not a button.
template <size_t N>
bool find_named(const Named (&table)[N], std::string_view name, int& out) {
  for (const Named& n : table) {
    if (n.name == name) {
      out = n.value;
      return true;
    }
  }
  return false;
}

// The words of a line, split at spaces and tabs.
std::vector<std::string_view> words_of(std::string_view line) {
  std::vector<std::string_view> words;
  size_t at = 0;
  while (at < line.size()) {
    while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
    const size_t start = at;
    while (at < line.size() && line[at] != ' ' && line[at] != '\t') ++at;
    if (at > start) words.push_back(line.substr(start, at - start));
  }
  return words;
}

// Accepts a word only if the number fills it completely: "12x" stops early and is refused, as is a
// value too large for T. std::from_chars takes no leading plus sign, and no minus sign for an
// unsigned T.
template <typename T>
bool number_of(std::string_view word, T& out) {
  const char* end = word.data() + word.size();
  const auto result = std::from_chars(word.data(), end, out);
  return result.ec == std::errc() && result.ptr == end;
}

// The reason a line is refused, or null with `step` filled.
const char* parse_line(std::string_view line, InputStep& step) {
  const std::vector<std::string_view> words = words_of(line);
  if (words.size() < 3) return "expected a frame, an action and a name";
  std::string_view frame_word = words[0];
  // words_of yields no empty words, so there is a first character to look at.
  step.relative = frame_word.front() == '+';
  if (step.relative) frame_word.remove_prefix(1);
  uint32_t frame = 0;
  // A lone "+" is empty by now, and "++5" still has a sign that number_of refuses. The limit
  // applies to offsets as well as to absolute frames.
  if (frame_word.empty() || !number_of(frame_word, frame) || frame > kMaxFrame) {
    return "the frame is not a whole number up to 10000000";
  }
  step.frame = frame;
  if (words[1] == "press" || words[1] == "release") {
    if (words.size() != 3) return "a button step takes a button name only";
    step.kind = words[1] == "press" ? InputStep::Kind::press : InputStep::Kind::release;
    if (!find_named(kButtons, words[2], step.control)) return "unknown button";
    return nullptr;
  }
  if (words[1] == "axis") {
    if (words.size() != 4) return "an axis step takes an axis name and a value";
    step.kind = InputStep::Kind::axis;
    if (!find_named(kAxes, words[2], step.control)) return "unknown axis";
    int value = 0;
    // Checked as an int first, so that the narrowing to 16 bits below cannot change the value.
    if (!number_of(words[3], value) || value < -32768 || value > 32767) {
      return "the value is not a whole number from -32768 to 32767";
    }
    step.value = static_cast<int16_t>(value);
    return nullptr;
  }
  return "unknown action (press, release or axis)";
}

struct Driver {
  bool started = false;
  bool active = false;
  SDL_JoystickID id = 0;
  SDL_Joystick* joystick = nullptr;
  std::string path;
  uint64_t read_bytes = 0;
  InputScriptQueue steps;
  uint32_t frame = 0;
};

Driver& driver() {
  static Driver* d = new Driver();  // lives until exit
  return *d;
}

// Reads from the given offset to the end of the file, and fails if the file as a whole goes past
// the limit. Binary mode keeps the byte counts equal to file offsets, on which read_appended
// relies.
bool read_script(const char* path, uint64_t from, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "qstl: test input: cannot read %s\n", path);
    return false;
  }
  in.seekg(static_cast<std::streamoff>(from));
  // Asks for one byte more than the limit leaves, so an oversized file shows itself without being
  // read whole. From offset 0 that is 1048577 bytes.
  text.resize(kMaxScriptBytes + 1 - std::min<uint64_t>(from, kMaxScriptBytes));
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<size_t>(in.gcount()));
  if (from + text.size() > kMaxScriptBytes) {
    std::fprintf(stderr, "qstl: test input: %s is larger than 1 MiB\n", path);
    return false;
  }
  return true;
}

// Reads what was appended to the script since the last read; a script
// that shrank or grew past 1 MiB stops growing.
void read_appended(Driver& d) {
  std::error_code error;
  const uint64_t size = std::filesystem::file_size(d.path, error);
  // A missing file, no growth or a shrunken file changes nothing, and the next frame looks again.
  if (error || size <= d.read_bytes) return;
  std::string text;
  if (!read_script(d.path.c_str(), d.read_bytes, text)) {
    // Marks the script as closed to further reading; steps already queued still play.
    d.read_bytes = UINT64_MAX;
    return;
  }
  d.read_bytes += text.size();
  // Relative steps count from the frame in which the text is read, not from the step before them.
  d.steps.add(text, d.frame, d.path);
}

bool attach(Driver& d) {
  if (!SDL_WasInit(SDL_INIT_GAMEPAD) && !SDL_InitSubSystem(SDL_INIT_GAMEPAD)) {
    std::fprintf(stderr, "qstl: test input: no gamepad subsystem: %s\n", SDL_GetError());
    return false;
  }
  SDL_VirtualJoystickDesc desc;
  SDL_INIT_INTERFACE(&desc);
  desc.type = SDL_JOYSTICK_TYPE_GAMEPAD;
  desc.naxes = SDL_GAMEPAD_AXIS_COUNT;
  desc.nbuttons = SDL_GAMEPAD_BUTTON_COUNT;
  desc.vendor_id = 0x045E;
  desc.product_id = 0x028E;
  desc.name = "Quistal Test Input";
  d.id = SDL_AttachVirtualJoystick(&desc);
  if (d.id == 0) {
    std::fprintf(stderr, "qstl: test input: cannot attach a virtual gamepad: %s\n", SDL_GetError());
    return false;
  }
  d.joystick = SDL_OpenJoystick(d.id);
  if (d.joystick == nullptr) {
    std::fprintf(stderr, "qstl: test input: cannot open the virtual gamepad: %s\n", SDL_GetError());
    // The device is already attached here and would otherwise stay behind without a user.
    SDL_DetachVirtualJoystick(d.id);
    return false;
  }
  return true;
}

}  // namespace

namespace {

// line_number is the count of lines already consumed and is raised before use, so messages count
// from 1. Blank and comment lines count too, which keeps the numbers true to the file. A refused
// line is reported and skipped, and the rest still plays.
std::vector<InputStep> parse_lines(std::string_view text, std::string_view name, size_t line_number) {
  std::vector<InputStep> steps;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    ++line_number;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const std::vector<std::string_view> words = words_of(line);
    if (words.empty() || words[0].front() == '#') continue;
    InputStep step;
    if (const char* reason = parse_line(line, step); reason != nullptr) {
      std::fprintf(stderr, "qstl: test input: %.*s line %zu refused: %s\n", static_cast<int>(name.size()),
                   name.data(), line_number, reason);
      continue;
    }
    steps.push_back(step);
  }
  // A stable sort keeps steps of the same frame in script order, so a press followed by a release
  // is not reversed.
  std::stable_sort(steps.begin(), steps.end(),
                   [](const InputStep& a, const InputStep& b) { return a.frame < b.frame; });
  return steps;
}

}  // namespace

// Relative steps keep their offset and flag here; only the queue resolves them.
std::vector<InputStep> parse_input_script(std::string_view text, std::string_view name) {
  return parse_lines(text, name, 0);
}

void InputScriptQueue::add(std::string_view text, uint32_t now, std::string_view name, bool whole) {
  partial_.append(text);
  // Without whole, text after the last newline waits in partial_: "10 press so" yields nothing
  // until "uth" and a newline arrive.
  const size_t end = whole ? partial_.size() : partial_.rfind('\n') + 1;  // npos + 1 is 0
  if (end == 0) return;
  const std::string_view lines = std::string_view(partial_).substr(0, end);
  std::vector<InputStep> steps = parse_lines(lines, name, line_base_);
  // Carries the line count over to the next call; a last line without a newline, possible only
  // with whole, counts as one more.
  line_base_ += static_cast<size_t>(std::count(lines.begin(), lines.end(), '\n')) + (lines.back() != '\n' ? 1 : 0);
  partial_.erase(0, end);
  for (InputStep& step : steps) {
    if (step.relative) {
      // "+30" added at frame 100 becomes 130. The sum is formed in 64 bits and capped, since a
      // 32-bit sum could wrap round to an early frame.
      step.frame = static_cast<uint32_t>(std::min<uint64_t>(uint64_t{now} + step.frame, UINT32_MAX));
      step.relative = false;
    }
  }
  pending_.insert(pending_.end(), steps.begin(), steps.end());
  std::stable_sort(pending_.begin(), pending_.end(),
                   [](const InputStep& a, const InputStep& b) { return a.frame < b.frame; });
}

// Relies on pending_ being sorted: the due steps are a prefix, which is copied out and then
// removed, so a step is handed out once. A step whose frame has already passed is due at once.
std::vector<InputStep> InputScriptQueue::take_due(uint32_t now) {
  size_t due = 0;
  while (due < pending_.size() && pending_[due].frame <= now) ++due;
  std::vector<InputStep> steps(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(due));
  pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(due));
  return steps;
}

// Meant to be called once per frame, since the script's clock is the number of calls after the
// first.
void drive_input_script() {
  Driver& d = driver();
  if (!d.started) {
    // Set before anything can fail, so a missing variable, an unreadable script or a failed attach
    // is not tried again.
    d.started = true;
    const char* path = std::getenv("QSTL_TEST_INPUT");
    if (path == nullptr || path[0] == '\0') return;
    std::string text;
    if (!read_script(path, 0, text)) return;
    d.path = path;
    d.read_bytes = text.size();
    // The first read counts as whole, so a last line without a newline is used at once instead of
    // waiting for more.
    d.steps.add(text, 0, d.path, true);
    d.active = attach(d);
    return;  // the gamepad is announced before its first step
  }
  if (!d.active) return;
  if (d.read_bytes != UINT64_MAX) read_appended(d);
  for (const InputStep& step : d.steps.take_due(d.frame)) {
    if (step.kind == InputStep::Kind::axis) {
      SDL_SetJoystickVirtualAxis(d.joystick, step.control, step.value);
    } else {
      SDL_SetJoystickVirtualButton(d.joystick, step.control, step.kind == InputStep::Kind::press);
    }
  }
  ++d.frame;
}

// Stays true after the last step has played, because active is not cleared; before the first
// drive_input_script call it is false.
bool input_script_running() { return driver().active; }

}  // namespace qstl::test

// The input table, the groups of the binding pages and the names the
// controller window shows for keys, gamepad buttons and axes.
#include "ui/controller/controller_inputs.h"

#include <SDL3/SDL_gamepad.h>
#include <SDL3/SDL_keyboard.h>

#include <cctype>
#include <cstring>

#include <fmt/format.h>

namespace qstl::ui::controller_inputs {
namespace {

// Kind 0 marks a button known by its bit and kind 1 an axis known by its id. The kind is needed to
// tell them apart: D-Pad Up is button 0x0008 and L Pressure is axis 8, so the codes alone are
// equal.
constexpr Input button(uint16_t bit) { return Input{0, bit}; }
constexpr Input axis(uint16_t id) { return Input{1, id}; }

// BindingRow passes these to SetInnerRML, so they are written as character references for the
// markup parser. Rows that use one also set the icon flag, which adds the "icon-glyph" class.
constexpr const char* kUp = "&#xe5d8;";
constexpr const char* kDown = "&#xe5db;";
constexpr const char* kLeft = "&#xe5c4;";
constexpr const char* kRight = "&#xe5c8;";

// An input needs a row here to be usable: without one, add_binding_row shows nothing and
// set_binding refuses it. The order matters as well, since apply_captured stops at the first row
// that already holds the captured binding. Short labels such as "Up" repeat between groups, and
// the longer text beside them tells the rows apart in notices.
constexpr InputInfo kTable[] = {
    {button(0x0100), "A", "A", "Throw, pluck, punch", "glyph-a", "A", false, "a", ""},
    {button(0x0200), "B", "B", "Whistle", "glyph-b", "B", false, "b", ""},
    {button(0x0400), "X", "X", "Dismiss your group", "glyph-x", "X", false, "x", ""},
    {button(0x0800), "Y", "Y", "Switch captain", "glyph-y", "Y", false, "y", ""},
    {button(0x0010), "Z", "Z", "Change the camera angle", "glyph-z", "Z", false, "z", ""},
    {button(0x1000), "Start", "Start", "Pause menu", "glyph-start", "", false, "start", ""},
    {button(0x0040), "L", "L", "Put the camera behind your captain", "glyph-l", "L", false, "l", ""},
    {button(0x0020), "R", "R", "Zoom the camera", "glyph-r", "R", false, "r", ""},
    {button(0x0008), "Up", "D-Pad Up", "Ultra-bitter spray", "glyph-dpad", kUp, true, "dpad-up", ""},
    {button(0x0004), "Down", "D-Pad Down", "Ultra-spicy spray", "glyph-dpad", kDown, true, "dpad-down", ""},
    {button(0x0001), "Left", "D-Pad Left", "Choose which Tufflet to throw", "glyph-dpad", kLeft, true, "dpad-left", ""},
    {button(0x0002), "Right", "D-Pad Right", "Choose which Tufflet to throw", "glyph-dpad", kRight, true, "dpad-right",
     ""},
    {axis(2), "Up", "Control Stick Up", "Move your captain", "glyph-stick", kUp, true, "stick", "up"},
    {axis(3), "Down", "Control Stick Down", "Move your captain", "glyph-stick", kDown, true, "stick", "down"},
    {axis(1), "Left", "Control Stick Left", "Move your captain", "glyph-stick", kLeft, true, "stick", "left"},
    {axis(0), "Right", "Control Stick Right", "Move your captain", "glyph-stick", kRight, true, "stick", "right"},
    {axis(6), "Up", "C-Stick Up", "Steer your Tufflet group", "glyph-cstick", kUp, true, "cstick", "up"},
    {axis(7), "Down", "C-Stick Down", "Steer your Tufflet group", "glyph-cstick", kDown, true, "cstick", "down"},
    {axis(5), "Left", "C-Stick Left", "Steer your Tufflet group", "glyph-cstick", kLeft, true, "cstick", "left"},
    {axis(4), "Right", "C-Stick Right", "Steer your Tufflet group", "glyph-cstick", kRight, true, "cstick", "right"},
    {axis(8), "L Pressure", "L Pressure", "A light press makes the camera follow", "glyph-l", "L", false, "l", ""},
    {axis(9), "R Pressure", "R Pressure", "How far R is pressed", "glyph-r", "R", false, "r", ""},
};

// These lists set which rows a page shows and in what order. Their inputs must also be in kTable,
// where find_input gets the label and glyph for each.
constexpr Input kButtons[] = {button(0x0100), button(0x0200), button(0x0400),
                              button(0x0800), button(0x0010), button(0x1000)};
constexpr Input kShoulders[] = {button(0x0040), button(0x0020)};
constexpr Input kAnalog[] = {axis(8), axis(9)};
constexpr Input kDpad[] = {button(0x0008), button(0x0004), button(0x0001), button(0x0002)};
// Listed as up, down, left, right to match the D-Pad, which is why the ids don't run in sequence.
// The C-Stick ids are the same ones plus 4.
constexpr Input kStick[] = {axis(2), axis(3), axis(1), axis(0)};
constexpr Input kCStick[] = {axis(6), axis(7), axis(5), axis(4)};

std::string capitalised(const char* text) {
  if (text == nullptr || *text == '\0') return "Unknown";
  std::string out = text;
  // toupper is undefined for negative values other than EOF, so the character goes through
  // unsigned char first. Only the first letter changes.
  out[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(out[0])));
  return out;
}

}  // namespace

// The table lasts for the whole run, so pointers to its rows, such as the conflict kept by
// apply_captured, stay valid.
std::span<const InputInfo> input_table() { return kTable; }

// Compares the whole input, kind included, and returns null for one that isn't in the table;
// callers have to check for that.
const InputInfo* find_input(Input input) {
  for (const InputInfo& info : kTable) {
    if (info.input == input) return &info;
  }
  return nullptr;
}

// The name is compared by its text and also becomes the heading. Two names lead to the analog
// inputs because the keyboard page and the trigger page title them differently. An unknown name
// gives a group with no inputs.
Group group(const char* name) {
  const std::string_view n = name;
  if (n == "Buttons") return {name, kButtons};
  if (n == "L and R") return {name, kShoulders};
  if (n == "Analog L and R" || n == "Analog") return {name, kAnalog};
  if (n == "D-Pad") return {name, kDpad};
  if (n == "Control Stick") return {name, kStick};
  if (n == "C-Stick") return {name, kCStick};
  return {name, {}};
}

std::string key_name(int32_t code) {
  // Negative codes are mouse buttons or the unbound mark, and the codes captured in update_capture
  // have to match these cases. Enter is listed because SDL calls that key "Return".
  switch (code) {
    case -1: return "Not bound";
    case -2: return "Left click";
    case -3: return "Middle click";
    case -4: return "Right click";
    case -5: return "Mouse back";
    case -6: return "Mouse forward";
    case SDL_SCANCODE_RETURN: return "Enter";
    default: break;
  }
  // Catches codes outside SDL's range before the cast, among them negative ones with no case
  // above, such as -7.
  if (code < 0 || code >= SDL_SCANCODE_COUNT) return "Unknown";
  const char* name = SDL_GetScancodeName(static_cast<SDL_Scancode>(code));
  return (name == nullptr || *name == '\0') ? "Unknown" : name;
}

std::string axis_name(int t, int32_t axis, int32_t sign) {
  if (axis == SDL_GAMEPAD_AXIS_LEFTX || axis == SDL_GAMEPAD_AXIS_LEFTY || axis == SDL_GAMEPAD_AXIS_RIGHTX ||
      axis == SDL_GAMEPAD_AXIS_RIGHTY) {
    // Relies on SDL numbering both left stick axes before the right ones.
    const bool left = axis <= SDL_GAMEPAD_AXIS_LEFTY;
    const bool x = axis == SDL_GAMEPAD_AXIS_LEFTX || axis == SDL_GAMEPAD_AXIS_RIGHTX;
    const char* stick = left ? (t == 11 ? "Control Stick" : "Left Stick") : (t == 11 ? "C-Stick" : "Right Stick");
    // SDL's vertical axes grow downwards, so a positive sign means down. The left Y axis with sign
    // 1 reads "Left Stick down", or "Control Stick down" on type 11.
    const char* word = x ? (sign > 0 ? "right" : "left") : (sign > 0 ? "down" : "up");
    return fmt::format("{} {}", stick, word);
  }
  if (axis == SDL_GAMEPAD_AXIS_LEFT_TRIGGER || axis == SDL_GAMEPAD_AXIS_RIGHT_TRIGGER) {
    const bool left = axis == SDL_GAMEPAD_AXIS_LEFT_TRIGGER;
    // The type numbers are those of pad_type, and types 2 to 7 and 11 are also the columns of pick
    // in button_name. A type in none of these ranges, including 0 for no pad, gets the plain
    // trigger names.
    if (t >= 4 && t <= 6) return left ? "L2" : "R2";
    if (t == 2 || t == 3) return left ? "LT" : "RT";
    if (t >= 7 && t <= 10) return left ? "ZL" : "ZR";
    if (t == 11) return left ? "L" : "R";
    return left ? "Left trigger" : "Right trigger";
  }
  const char* name = SDL_GetGamepadStringForAxis(static_cast<SDL_GamepadAxis>(axis));
  if (name == nullptr || *name == '\0') return "Unknown";
  // Reached only for an axis that is neither a stick nor a trigger, where the sign is shown as a
  // plus or minus after SDL's own name.
  return fmt::format("{}{}", name, sign < 0 ? "-" : "+");
}

std::string button_name(SDL_Gamepad* pad, int t, int32_t b) {
  if (pad != nullptr && b >= 0 && b < SDL_GAMEPAD_BUTTON_COUNT) {
    // The label printed on the connected pad comes first, so the same button number can read "A"
    // on one pad and "Cross" on another. Buttons without such a label go on to the names by type.
    switch (SDL_GetGamepadButtonLabel(pad, static_cast<SDL_GamepadButton>(b))) {
      case SDL_GAMEPAD_BUTTON_LABEL_A: return "A";
      case SDL_GAMEPAD_BUTTON_LABEL_B: return "B";
      case SDL_GAMEPAD_BUTTON_LABEL_X: return "X";
      case SDL_GAMEPAD_BUTTON_LABEL_Y: return "Y";
      case SDL_GAMEPAD_BUTTON_LABEL_CROSS: return "Cross";
      case SDL_GAMEPAD_BUTTON_LABEL_CIRCLE: return "Circle";
      case SDL_GAMEPAD_BUTTON_LABEL_SQUARE: return "Square";
      case SDL_GAMEPAD_BUTTON_LABEL_TRIANGLE: return "Triangle";
      default: break;
    }
  }
  // The fallback for the cases below, made from SDL's own button name. A number out of range is
  // turned into null here, which gives "Unknown".
  const std::string sdl = capitalised(
      b >= 0 && b < SDL_GAMEPAD_BUTTON_COUNT ? SDL_GetGamepadStringForButton(static_cast<SDL_GamepadButton>(b))
                                             : nullptr);
  // Without a pad the type is dropped, so pick uses its last column.
  if (pad == nullptr) t = 0;
  // Columns: types 2, 3, 4, 5, 6, 7, 11, then every other type.
  auto pick = [&](const char* x360, const char* xone, const char* ps3, const char* ps4, const char* ps5,
                  const char* pro, const char* console, const char* other) -> std::string {
    const char* v = other;
    switch (t) {
      case 2: v = x360; break;
      case 3: v = xone; break;
      case 4: v = ps3; break;
      case 5: v = ps4; break;
      case 6: v = ps5; break;
      case 7: v = pro; break;
      case 11: v = console; break;
      default: break;
    }
    // A null cell means SDL's name is good enough. For Back on type 11 the cell is null, so "back"
    // becomes "Back"; on type 5 the same button gives "Share".
    return v != nullptr ? std::string(v) : sdl;
  };
  switch (b) {
    case SDL_GAMEPAD_BUTTON_BACK: return pick("Back", "View", "Select", "Share", "Create", "Minus", nullptr, nullptr);
    case SDL_GAMEPAD_BUTTON_START:
      return pick("Start", "Menu", "Start", "Options", "Options", nullptr, "Start/Pause", nullptr);
    case SDL_GAMEPAD_BUTTON_LEFT_STICK:
      return pick("Left Stick", "Left Stick", "L3", "L3", "L3", "Left stick click", "Control Stick",
                  "Left stick click");
    case SDL_GAMEPAD_BUTTON_RIGHT_STICK:
      return pick("Right Stick", "Right Stick", "R3", "R3", "R3", "Right stick click", "C-Stick",
                  "Right stick click");
    case SDL_GAMEPAD_BUTTON_LEFT_SHOULDER:
      return pick("LB", "LB", "L1", "L1", "L1", "L", "Left shoulder", "Left shoulder");
    case SDL_GAMEPAD_BUTTON_RIGHT_SHOULDER:
      return pick("RB", "RB", "R1", "R1", "R1", "Right shoulder", "Z", "Right shoulder");
    case SDL_GAMEPAD_BUTTON_DPAD_UP: return "D-Pad Up";
    case SDL_GAMEPAD_BUTTON_DPAD_DOWN: return "D-Pad Down";
    case SDL_GAMEPAD_BUTTON_DPAD_LEFT: return "D-Pad Left";
    case SDL_GAMEPAD_BUTTON_DPAD_RIGHT: return "D-Pad Right";
    // Takes in buttons without a case of their own, including face buttons whose label is unknown:
    // SDL's "a" is shown as "A".
    default: return sdl;
  }
}

}  // namespace qstl::ui::controller_inputs

// The default controller mappings, the default keys of port 0, and the
// module state that holds them.
#include <SDL3/SDL.h>

#include <cstring>

#include "input/input_state.h"
#include "vesper/input/bindings.h"
#include "vesper/input/pad.h"

namespace vesper::input {
namespace {

// Supplies the mappings a controller or keyboard starts with and owns the module's single
// InputState. The state's constructor fills one button table per gamepad type and one axis table
// shared by all types; PADSetDefaultMapping may replace them until PADInit has run.
// apply_default_buttons and apply_default_axes copy from these tables into a record, so later
// edits to the record leave the defaults intact. Default keys exist for port 0 alone and go in
// through the ordinary keyboard setters.
constexpr int kProductTable = 12;
// controllers.cpp tests for the same product id as a literal, so a change here has to be made
// there too.
constexpr uint16_t kSpecialProduct = 0x2073;

// Each table's entries in stored order: host button, console button.
struct Entry {
  // An SDL gamepad button number, or -1 for none.
  int32_t host;
  uint16_t bit;
};
using Row = Entry[kButtonCount];
// In SDL's numbering 0 to 3 are the south, east, west and north buttons, 6 is start, 10 the right
// shoulder and 11 to 14 the directional pad. L and R get no host button in this table.
constexpr Row kStandardHosts = {{0, kButtonA},  {1, kButtonB},     {2, kButtonX},     {3, kButtonY},
                                {6, kButtonStart}, {10, kButtonZ}, {-1, kButtonL},   {-1, kButtonR},
                                {11, kButtonUp}, {12, kButtonDown}, {13, kButtonLeft}, {14, kButtonRight}};
// Types 2 and 3: the east button is X and the west button B.
constexpr Row kSwappedHosts = {{0, kButtonA},  {1, kButtonX},     {2, kButtonB},     {3, kButtonY},
                               {6, kButtonStart}, {10, kButtonZ}, {-1, kButtonL},   {-1, kButtonR},
                               {11, kButtonUp}, {12, kButtonDown}, {13, kButtonLeft}, {14, kButtonRight}};
// Type 7 with product 0x2073: Z on back, L and R on the shoulders.
constexpr Row kProductHosts = {{0, kButtonA},  {1, kButtonX},     {2, kButtonB},     {3, kButtonY},
                               {6, kButtonStart}, {4, kButtonZ},  {9, kButtonL},    {10, kButtonR},
                               {11, kButtonUp}, {12, kButtonDown}, {13, kButtonLeft}, {14, kButtonRight}};
// Same face buttons as kSwappedHosts, but L and R are read from host buttons 22 and 23.
constexpr Row kType11Hosts = {{0, kButtonA},  {1, kButtonX},     {2, kButtonB},     {3, kButtonY},
                              {6, kButtonStart}, {10, kButtonZ}, {22, kButtonL},   {23, kButtonR},
                              {11, kButtonUp}, {12, kButtonDown}, {13, kButtonLeft}, {14, kButtonRight}};

void fill(ButtonBinding* table, const Row& row) {
  for (int i = 0; i < kButtonCount; ++i) table[i] = {row[i].host, row[i].bit, 0};
}

struct DefaultKey {
  uint16_t bit;
  int32_t key;
};
// The order is free, because each key is assigned by its button bit.
constexpr DefaultKey kDefaultButtonKeys[kButtonCount] = {
    {kButtonA, SDL_SCANCODE_SPACE}, {kButtonB, SDL_SCANCODE_LSHIFT}, {kButtonX, SDL_SCANCODE_E},
    {kButtonY, SDL_SCANCODE_Q},     {kButtonStart, SDL_SCANCODE_RETURN}, {kButtonZ, SDL_SCANCODE_TAB},
    {kButtonL, SDL_SCANCODE_F},     {kButtonR, SDL_SCANCODE_R},      {kButtonUp, SDL_SCANCODE_UP},
    {kButtonDown, SDL_SCANCODE_DOWN}, {kButtonLeft, SDL_SCANCODE_LEFT},
    {kButtonRight, SDL_SCANCODE_RIGHT}};
// Axis ids 0-9: D A W S L J I K 1 2.
constexpr int32_t kDefaultAxisKeys[kAxisCount] = {
    SDL_SCANCODE_D, SDL_SCANCODE_A, SDL_SCANCODE_W, SDL_SCANCODE_S, SDL_SCANCODE_L,
    SDL_SCANCODE_J, SDL_SCANCODE_I, SDL_SCANCODE_K, SDL_SCANCODE_1, SDL_SCANCODE_2};

InputState* g_state = nullptr;

}  // namespace

InputState::InputState() {
  // Fills every table first, so the special ones below must come after it. Tables 0 and 10 keep
  // this content, though default_buttons_for never selects them.
  for (int t = 0; t < 13; ++t) fill(default_buttons[t], kStandardHosts);
  fill(default_buttons[2], kSwappedHosts);
  fill(default_buttons[3], kSwappedHosts);
  fill(default_buttons[11], kType11Hosts);
  fill(default_buttons[kProductTable], kProductHosts);
  // Each stick direction reads one SDL axis with sign +1 or -1; SDL's Y
  // axes grow downwards.
  constexpr int32_t kAxis[kAxisCount] = {0, 0, 1, 1, 2, 2, 3, 3, 4, 5};
  // Id 2, "Left Y+", is up: pushing the stick up makes SDL's axis 1 negative, hence sign -1, and
  // id 3 reads the same axis with +1.
  constexpr int32_t kSign[kAxisCount] = {1, -1, -1, 1, 1, -1, -1, 1, 1, 1};
  for (int i = 0; i < kAxisCount; ++i) {
    default_axes[i] = {kAxis[i], kSign[i], 0, static_cast<uint16_t>(i), 0};
  }
}

InputState& state() {
  if (g_state == nullptr) g_state = new InputState();  // never destroyed
  return *g_state;
}

// The handles live in the state, so they are closed before it is deleted. References and pointers
// obtained from the old state are invalid afterwards.
void reset_state_for_testing() {
  InputState& s = state();
  for (auto& [id, record] : s.controllers) SDL_CloseGamepad(record.gamepad);
  if (s.gyro != nullptr) SDL_CloseSensor(s.gyro);
  if (s.accel != nullptr) SDL_CloseSensor(s.accel);
  delete g_state;
  g_state = new InputState();
}

const ButtonBinding* default_buttons_for(int32_t type, uint16_t product) {
  InputState& s = state();
  // Must precede the range test, which would otherwise send this product to table 7.
  if (type == 7 && product == kSpecialProduct) return s.default_buttons[kProductTable];
  if ((type >= 1 && type <= 9) || type == 11) return s.default_buttons[type];
  // Types without a table of their own, such as 0 and 10, use table 1.
  return s.default_buttons[1];
}

const AxisBinding* default_axes() { return state().default_axes; }

void apply_default_buttons(ControllerRecord& record) {
  // A record without a gamepad counts as type 0 and so gets table 1.
  const int32_t type = record.gamepad != nullptr ? SDL_GetGamepadType(record.gamepad) : 0;
  std::memcpy(record.buttons, default_buttons_for(type, record.product), sizeof record.buttons);
}

void apply_default_axes(ControllerRecord& record) {
  std::memcpy(record.axes, default_axes(), sizeof record.axes);
}

// Sets keys only; enabling the port is left to the caller.
void apply_default_keys(uint32_t port) {
  if (port != 0) return;
  for (const DefaultKey& k : kDefaultButtonKeys) set_key_button_binding(0, {k.key, k.bit, 0});
  for (uint16_t id = 0; id < kAxisCount; ++id) set_key_axis_binding(0, {kDefaultAxisKeys[id], id, 0});
}

// -1 means no default: a port other than 0, an axis id out of range or an unknown button bit.
int32_t default_key_for(uint32_t port, bool is_axis, uint16_t bit_or_id) {
  if (port != 0) return -1;
  if (is_axis) return bit_or_id < kAxisCount ? kDefaultAxisKeys[bit_or_id] : -1;
  for (const DefaultKey& k : kDefaultButtonKeys) {
    if (k.bit == bit_or_id) return k.key;
  }
  return -1;
}

}  // namespace vesper::input

extern "C" void PADSetDefaultMapping(const vesper::input::PadMapping* mapping, uint32_t type) {
  using namespace vesper::input;
  InputState& s = state();
  // Records hold copies of the defaults, so a change after initialization would miss those already
  // filled.
  if (s.initialized) kInputLog.fatal("PADSetDefaultMapping called after PADInit()!");
  if (mapping == nullptr) return;
  // 12 is accepted as the slot of the special product. Any other type leaves the button tables
  // alone, but the axes below are still replaced.
  if ((type >= 1 && type <= 9) || type == 11 || type == 12) {
    std::memcpy(s.default_buttons[type], mapping->buttons, sizeof mapping->buttons);
  }
  // One axis table serves all types, so the last call decides it whatever type it names.
  std::memcpy(s.default_axes, mapping->axes, sizeof mapping->axes);
}

// Feeds arbitrary bytes to the readers of the controller files. The first
// byte picks the reader (keyboard_bindings.dat, a controller file with the
// port from the second byte, controller_ports.dat); the rest is the file.
// Every reader must stay inside the input and leave sane tables.
#include <SDL3/SDL.h>

#include <cstdint>
#include <cstdlib>

#include "vesper/input/binding_files.h"
#include "vesper/input/bindings.h"
#include "vesper/log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vesper::input;
  if (size < 2) return 0;
  vesper::set_log_level(kVesperLogError);  // the refusals are warnings
  const uint8_t pick = data[0] % 3;
  const int32_t port = static_cast<int8_t>(data[1]) % 6;
  SDL_IOStream* s = SDL_IOFromConstMem(data + 2, size - 2);
  if (s == nullptr) return 0;
  if (pick == 0) {
    KeyboardPortBindings tables[kPortCount];
    for (auto& t : tables) t = unbound_keyboard_table();
    if (read_keyboard_bindings(s, tables)) {
      for (const auto& t : tables) {
        for (int i = 0; i < kButtonCount; ++i) {
          if (t.buttons[i].bit != kButtonOrder[i]) std::abort();
        }
        for (int i = 0; i < kAxisCount; ++i) {
          if (t.axes[i].id != i) std::abort();
        }
      }
    }
  } else if (pick == 1) {
    ControllerRecord record;
    apply_default_buttons(record);
    apply_default_axes(record);
    read_controller_file(s, record, port, "fuzz.controller");
    for (int i = 0; i < kAxisCount; ++i) {
      if (record.axes[i].id != i) std::abort();
    }
    for (const ButtonBinding& b : record.buttons) {
      if (b.bit == 0) std::abort();
    }
  } else {
    PortPreference prefs[kPortCount];
    uint16_t low = 0, high = 0;
    if (read_port_preferences_from(s, prefs, &low, &high)) {
      for (const PortPreference& p : prefs) {
        if (p.mode > 2 || p.guid.size() > 256 || p.serial.size() > 256) std::abort();
      }
    }
  }
  SDL_CloseIO(s);
  return 0;
}

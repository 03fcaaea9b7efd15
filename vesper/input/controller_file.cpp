// The ".controller" files: one per kind of gamepad, a 32-byte header
// ("CTRL", version 3 or 4, multi-port flag) and either one 266-byte record
// with the rumble strengths, or four record slots for the adapter's pads.
#include <SDL3/SDL.h>

#include <cstring>

#include "input/file_fields.h"
#include "input/input_state.h"
#include "vesper/input/binding_files.h"
#include "vesper/input/bindings.h"
#include "vesper/io/atomic_file_writer.h"

namespace vesper::input {
namespace {

// Moves a controller's mapping between its record and its file on disk. load_mapping puts defaults
// into a record not yet loaded, then read_controller_file lays the file's contents over them, so a
// missing or unreadable file leaves a usable mapping. ensure_bindings_loaded makes that happen on
// first need, and save_bindings calls it before writing each record. decode_record and
// encode_record share one byte layout and must change together.
constexpr uint32_t kMinVersion = 3, kMaxVersion = 4;

// A staging copy of one record, so the controller's own record is touched only after the whole
// read has succeeded.
struct RecordBytes {
  AnalogSettings analog;
  ButtonBinding buttons[kButtonCount];
  AxisBinding axes[kAxisCount];
};

// Offsets: 10 bytes of analog settings, then 12 buttons of 8 bytes (10 to 105), then 10 axes of 16
// bytes (106 to 265), which makes the 266 bytes of a record.
void decode_record(const uint8_t* raw, RecordBytes& out) {
  out.analog.digital_triggers = raw[0];
  out.analog.dead_zones = raw[1];
  out.analog.main_dead_zone = get_u16(raw + 2);
  out.analog.c_dead_zone = get_u16(raw + 4);
  out.analog.l_threshold = get_u16(raw + 6);
  out.analog.r_threshold = get_u16(raw + 8);
  for (int i = 0; i < kButtonCount; ++i) {
    const uint8_t* e = raw + 10 + i * 8;
    // The cast back to signed restores -1, the mark for no host button, from 0xFFFFFFFF.
    out.buttons[i] = {static_cast<int32_t>(get_u32(e)), get_u16(e + 4), get_u16(e + 6)};
  }
  for (int i = 0; i < kAxisCount; ++i) {
    const uint8_t* e = raw + 106 + i * 16;
    out.axes[i] = {static_cast<int32_t>(get_u32(e)), static_cast<int32_t>(get_u32(e + 4)),
                   static_cast<int32_t>(get_u32(e + 8)), get_u16(e + 12), get_u16(e + 14)};
  }
}

void encode_record(const ControllerRecord& r, uint8_t* raw) {
  raw[0] = r.analog.digital_triggers;
  raw[1] = r.analog.dead_zones;
  put_u16(raw + 2, r.analog.main_dead_zone);
  put_u16(raw + 4, r.analog.c_dead_zone);
  put_u16(raw + 6, r.analog.l_threshold);
  put_u16(raw + 8, r.analog.r_threshold);
  for (int i = 0; i < kButtonCount; ++i) {
    uint8_t* e = raw + 10 + i * 8;
    put_u32(e, static_cast<uint32_t>(r.buttons[i].host));
    put_u16(e + 4, r.buttons[i].bit);
    // The trailing field is written as 0 whatever the record holds, as is the one at the end of
    // each axis entry.
    put_u16(e + 6, 0);
  }
  for (int i = 0; i < kAxisCount; ++i) {
    uint8_t* e = raw + 106 + i * 16;
    put_u32(e, static_cast<uint32_t>(r.axes[i].axis));
    put_u32(e + 4, static_cast<uint32_t>(r.axes[i].sign));
    put_u32(e + 8, static_cast<uint32_t>(r.axes[i].button));
    put_u16(e + 12, r.axes[i].id);
    put_u16(e + 14, 0);
  }
}

// The name depends only on the gamepad's name, vendor and product, so two pads of one kind share a
// file.
std::filesystem::path controller_path(const ControllerRecord& r) {
  const char* name = r.gamepad != nullptr ? SDL_GetGamepadName(r.gamepad) : nullptr;
  return config_directory() / controller_file_name(name, r.vendor, r.product);
}

}  // namespace

// Characters that file systems refuse become underscores: "Pad/1" with vendor 0x12 and product
// 0xAB gives "Pad_1_0012_00AB.controller".
std::string controller_file_name(const char* sdl_name, uint16_t vendor, uint16_t product) {
  std::string name = sdl_name != nullptr ? sdl_name : "";
  for (char& c : name) {
    // Unsigned, so that UTF-8 bytes from 0x80 up do not turn negative and get caught by the
    // control character test.
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || std::strchr("<>:\"/\\|?*", c) != nullptr) c = '_';
  }
  return fmt::format("{}_{:04X}_{:04X}.controller", name, vendor, product);
}

// Expects the stream at its start and leaves closing it to the caller. Each early return comes
// before the record is changed, so a rejected file leaves the mapping as it was.
void read_controller_file(SDL_IOStream* s, ControllerRecord& r, int32_t port,
                          const std::string& path) {
  uint32_t magic = 0, version = 0;
  if (!read_u32(s, magic) || magic != kControllerMagic) {
    kInputLog.warn("Invalid controller mapping magic!");
    return;
  }
  if (!read_u32(s, version) || version < kMinVersion || version > kMaxVersion) {
    kInputLog.warn("Invalid controller mapping version! (Expected {0}..{1}, found {2})",
                   kMinVersion, kMaxVersion, version);
    return;
  }
  uint8_t multi = 0;
  // Nine header bytes are consumed at this point; aligning to 32 skips the 23 bytes of padding.
  if (!read_u8(s, multi) || !align_stream_32(s, nullptr)) {
    kInputLog.warn("Unable to read controller bindings header! Path: \"{}\"", path);
    return;
  }
  if (multi != 0) {
    if (port > 3) return;
    // Slots follow the header directly: port 2 starts at 32 + 2 * 266 = 564.
    const Sint64 slot = 32 + static_cast<Sint64>(port) * kControllerRecordSize;
    if (SDL_SeekIO(s, slot, SDL_IO_SEEK_SET) != slot) {
      kInputLog.warn("Unable to seek in controller bindings! Path: \"{}\"", path);
      return;
    }
  }
  uint8_t raw[kControllerRecordSize];
  uint16_t low = 0, high = 0;
  uint8_t aux = 0;
  bool ok = read_exact(s, raw, sizeof raw);
  // The rumble strengths follow the record only in single-controller files, and the extra byte
  // exists only from version 4 on.
  if (ok && multi == 0) {
    ok = read_u16(s, low) && read_u16(s, high) && (version < 4 || read_u8(s, aux));
  }
  if (!ok) {
    kInputLog.warn("Unable to read controller bindings! Path: \"{}\"", path);
    return;
  }
  RecordBytes rec;
  decode_record(raw, rec);
  r.analog = rec.analog;
  std::memcpy(r.buttons, rec.buttons, sizeof r.buttons);
  std::memcpy(r.axes, rec.axes, sizeof r.axes);
  if (multi == 0) {
    r.low_strength = low;
    r.high_strength = high;
    if (version >= 4) r.aux_rumble = aux != 0 ? 1 : 0;
  }
  // Axis entry k must carry id k, and no button entry may have an empty bit. The tables are judged
  // separately, so damaged axes do not cost the user the buttons.
  bool axes_ok = true, buttons_ok = true;
  for (int k = 0; k < kAxisCount; ++k) axes_ok &= r.axes[k].id == k;
  for (const ButtonBinding& b : r.buttons) buttons_ok &= b.bit != 0;
  if (!axes_ok) {
    kInputLog.warn("__PADLoadMapping port={}: corrupt axis data in file, resetting axes to defaults", port);
    apply_default_axes(r);
  }
  if (!buttons_ok) {
    kInputLog.warn("__PADLoadMapping port={}: corrupt button data in file, resetting buttons to defaults", port);
    apply_default_buttons(r);
  }
}

void load_mapping(ControllerRecord& r) {
  const int port = r.gamepad != nullptr ? SDL_GetGamepadPlayerIndex(r.gamepad) : -1;
  // Leaves loaded at 0, so the next ensure_bindings_loaded tries again once the pad has a port or
  // a directory is set.
  if (port < 0 || config_directory().empty()) return;
  // Skipped on a repeated load, where a missing file then keeps the current mapping instead of the
  // defaults. The flag is set before the file is opened, so a bad file is not retried on every
  // access.
  if (r.loaded == 0) {
    apply_default_buttons(r);
    apply_default_axes(r);
    r.loaded = 1;
  }
  const std::filesystem::path path = controller_path(r);
  SDL_IOStream* s = open_binding_file(path);
  if (s == nullptr) return;
  read_controller_file(s, r, port, path_to_utf8(path));
  SDL_CloseIO(s);
}

void ensure_bindings_loaded(ControllerRecord& r) {
  if (r.loaded == 0) load_mapping(r);
}

void save_bindings() {
  for (auto& [id, r] : state().controllers) {
    ensure_bindings_loaded(r);
    // Leaves the loop rather than the function, so save_keyboard_bindings still runs.
    if (config_directory().empty()) break;
    const std::filesystem::path path = controller_path(r);
    const std::string shown = path_to_utf8(path);
    // Adapter pads share a file but each writes only its own slot; starting from the existing
    // contents keeps the slots of the other ports.
    AtomicFileWriter writer = AtomicFileWriter::open(path, AtomicFileWriter::Mode::CopyIfExists);
    SDL_IOStream* s = writer.stream();
    if (s == nullptr) {
      kInputLog.warn("Unable to open controller bindings! Path: \"{}\": {}", shown, SDL_GetError());
      continue;
    }
    static constexpr uint8_t kPadding[23] = {};
    // The header is always rewritten as version 4, even over a version 3 file: 4 + 4 + 1 + 23 = 32
    // bytes.
    bool ok = SDL_SeekIO(s, 0, SDL_IO_SEEK_SET) == 0 && write_u32(s, kControllerMagic) &&
              write_u32(s, kMaxVersion) && write_u8(s, r.adapter ? 1 : 0) &&
              write_exact(s, kPadding, sizeof kPadding);
    if (ok && r.adapter) {
      const int port = SDL_GetGamepadPlayerIndex(r.gamepad);
      if (port < 0 || port > 3) {
        kInputLog.warn("Unable to write controller bindings for invalid port {}! Path: \"{}\"", port, shown);
        continue;  // the writer's destructor drops the temporary file
      }
      const Sint64 slot = 32 + static_cast<Sint64>(port) * kControllerRecordSize;
      ok = SDL_SeekIO(s, slot, SDL_IO_SEEK_SET) == slot;
    }
    uint8_t raw[kControllerRecordSize] = {};
    encode_record(r, raw);
    ok = ok && write_exact(s, raw, sizeof raw);
    if (ok && !r.adapter) {
      ok = write_u16(s, r.low_strength) && write_u16(s, r.high_strength) && write_u8(s, r.aux_rumble);
    }
    // A failed write short-circuits past commit, so the existing file is not replaced by a partial
    // one.
    if (!ok || !writer.commit()) {
      kInputLog.warn("Unable to write controller bindings! Path: \"{}\": {}", shown, SDL_GetError());
    }
    writer.abort();
  }
  save_keyboard_bindings();
}

}  // namespace vesper::input

// Unlike ensure_bindings_loaded, this reads the file again even when the record is already loaded.
extern "C" void __PADLoadMapping(vesper::input::ControllerRecord* record) {
  if (record != nullptr) vesper::input::load_mapping(*record);
}

// keyboard_bindings.dat: a 32-byte header ("KBND", version 3) and one
// 177-byte record per port (enabled byte, 12 button entries, 10 axis
// entries of 8 bytes). A file that is cut short changes no table.
#include <SDL3/SDL.h>

#include "input/file_fields.h"
#include "input/input_state.h"
#include "core/runtime_state.h"
#include "vesper/input/binding_files.h"
#include "vesper/input/bindings.h"
#include "vesper/io/atomic_file_writer.h"

namespace vesper::input {
namespace {

// Loading and saving both work on state().keyboard. The loader finds the file in the config
// directory and hands its stream to the reader, which checks the header, skips to the next 32-byte
// boundary and replaces the caller's tables only after the last port has been read. The saver
// writes the same layout by hand through an atomic writer, so the offsets in the reader and the
// saver must change together. With no config directory, both return without doing anything.
constexpr uint32_t kKeyboardVersion = 3;
constexpr const char* kKeyboardFile = "keyboard_bindings.dat";
constexpr size_t kPortRecordSize = 1 + kButtonCount * 8 + kAxisCount * 8;  // 177

}  // namespace

// An empty path means that no directory is configured, and callers test for it before appending a
// file name. Going through char8_t makes the bytes count as UTF-8 on every platform, not as the
// local code page.
std::filesystem::path config_directory() {
  const char* dir = core::runtime().config.configPath;
  if (dir == nullptr || *dir == '\0') return {};
  return std::filesystem::path(std::u8string(reinterpret_cast<const char8_t*>(dir)));
}

// Rounds the position up to a multiple of 32: 8 becomes 32, while 32 stays 32. The upper limit is
// the largest multiple of 32 an Sint64 holds, so adding 31 cannot overflow. The target is stored
// in position even when the seek then fails.
bool align_stream_32(SDL_IOStream* stream, int64_t* position) {
  const Sint64 at = SDL_TellIO(stream);
  if (at < 0 || at > 0x7FFFFFFFFFFFFFE0) return false;
  const Sint64 aligned = (at + 31) & ~Sint64{31};
  if (position != nullptr) *position = aligned;
  return SDL_SeekIO(stream, aligned, SDL_IO_SEEK_SET) == aligned;
}

bool read_keyboard_bindings(SDL_IOStream* stream, KeyboardPortBindings* tables) {
  uint32_t magic = 0, version = 0;
  if (!read_u32(stream, magic) || magic != kKeyboardMagic) {
    kInputLog.warn("keyboard_bindings.dat: invalid magic");
    return false;
  }
  if (!read_u32(stream, version) || version != kKeyboardVersion) {
    // A file that ends before the version field is reported as version 0, as a failed read leaves
    // the variable unchanged.
    kInputLog.warn("keyboard_bindings.dat: version mismatch (expected {}, got {})",
                   kKeyboardVersion, version);
    return false;
  }
  if (!align_stream_32(stream, nullptr)) {
    kInputLog.warn("keyboard_bindings.dat: unable to seek to bindings");
    return false;
  }
  KeyboardPortBindings copy[kPortCount];
  for (int p = 0; p < kPortCount; ++p) copy[p] = tables[p];
  const KeyboardPortBindings unbound = unbound_keyboard_table();
  for (int p = 0; p < kPortCount; ++p) {
    uint8_t raw[kPortRecordSize];
    if (!read_exact(stream, raw, sizeof raw)) {
      kInputLog.warn("keyboard_bindings.dat: truncated bindings for port {}", p);
      return false;
    }
    KeyboardPortBindings& t = copy[p];
    bool buttons_ok = true, axes_ok = true, any_bound = false;
    for (int i = 0; i < kButtonCount; ++i) {
      const uint8_t* e = raw + 1 + i * 8;
      // The cast back to a signed type restores negative codes: bytes FF FF FF FF become -1, which
      // means unbound.
      t.buttons[i] = {static_cast<int32_t>(get_u32(e)), kButtonOrder[i], 0};
      // Entries must stand in kButtonOrder order. One wrong identifier discards all the buttons of
      // this port, but not its axes, which are judged on their own.
      buttons_ok &= get_u16(e + 4) == kButtonOrder[i];
    }
    for (int i = 0; i < kAxisCount; ++i) {
      const uint8_t* e = raw + 1 + kButtonCount * 8 + i * 8;
      t.axes[i] = {static_cast<int32_t>(get_u32(e)), static_cast<uint16_t>(i), 0};
      axes_ok &= get_u16(e + 4) == i;
    }
    if (!buttons_ok) {
      kInputLog.warn("keyboard_bindings.dat port={}: corrupt button identifiers, resetting to defaults", p);
      std::copy(std::begin(unbound.buttons), std::end(unbound.buttons), t.buttons);
    }
    if (!axes_ok) {
      kInputLog.warn("keyboard_bindings.dat port={}: corrupt axis identifiers, resetting to defaults", p);
      std::copy(std::begin(unbound.axes), std::end(unbound.axes), t.axes);
    }
    for (const ButtonBinding& b : t.buttons) any_bound |= b.host != -1;
    for (const KeyAxisBinding& a : t.axes) any_bound |= a.key != -1;
    // Any non-zero enabled byte becomes 1, the value read_pads compares with. A port with every
    // code at -1 is switched off even if the file enables it.
    t.enabled = (raw[0] != 0 && any_bound) ? 1 : 0;
  }
  for (int p = 0; p < kPortCount; ++p) tables[p] = copy[p];
  return true;
}

void load_keyboard_bindings() {
  const std::filesystem::path dir = config_directory();
  if (dir.empty()) return;
  SDL_IOStream* stream = open_binding_file(dir / kKeyboardFile);
  if (stream == nullptr) return;
  // The result can be dropped: on failure the reader has already logged the reason and left the
  // tables as they were.
  read_keyboard_bindings(stream, state().keyboard);
  SDL_CloseIO(stream);
}

void save_keyboard_bindings() {
  const std::filesystem::path dir = config_directory();
  if (dir.empty()) return;
  const std::filesystem::path path = dir / kKeyboardFile;
  const std::string shown = path_to_utf8(path);
  AtomicFileWriter writer = AtomicFileWriter::open(path, AtomicFileWriter::Mode::Truncate);
  SDL_IOStream* s = writer.stream();
  if (s == nullptr) {
    kInputLog.warn("save_keyboard_bindings: failed to open {} for writing: {}", shown, SDL_GetError());
    return;
  }
  // Two 4-byte fields and 24 bytes of padding make 32, the boundary the reader seeks to.
  static constexpr uint8_t kPadding[24] = {};
  bool ok = write_u32(s, kKeyboardMagic) && write_u32(s, kKeyboardVersion) &&
            write_exact(s, kPadding, sizeof kPadding);
  for (int p = 0; ok && p < kPortCount; ++p) {
    const KeyboardPortBindings& t = state().keyboard[p];
    uint8_t raw[kPortRecordSize] = {};
    raw[0] = t.enabled != 0 ? 1 : 0;
    for (int i = 0; i < kButtonCount; ++i) {
      put_u32(raw + 1 + i * 8, static_cast<uint32_t>(t.buttons[i].host));
      // Identifiers are written in table order, so a table whose entries have left kButtonOrder
      // order would be reset at the next load.
      put_u32(raw + 5 + i * 8, t.buttons[i].bit);
    }
    for (int i = 0; i < kAxisCount; ++i) {
      put_u32(raw + 1 + kButtonCount * 8 + i * 8, static_cast<uint32_t>(t.axes[i].key));
      put_u32(raw + 5 + kButtonCount * 8 + i * 8, t.axes[i].id);
    }
    ok = write_exact(s, raw, sizeof raw);
  }
  if (!ok || !writer.commit()) {
    kInputLog.warn("save_keyboard_bindings: failed to write {}: {}", shown, SDL_GetError());
  }
  writer.abort();
}

}  // namespace vesper::input

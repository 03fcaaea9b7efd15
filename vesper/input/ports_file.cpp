// controller_ports.dat: "CPRT", version 2 or 3, four port preferences
// (mode byte, GUID string, serial string; strings are a u32 count of at
// most 256 and the bytes), and in version 3 the default rumble strengths.
#include <SDL3/SDL.h>

#include <algorithm>
#include <system_error>

#include "input/file_fields.h"
#include "input/input_state.h"
#include "vesper/input/binding_files.h"
#include "vesper/io/atomic_file_writer.h"

namespace vesper::input {
namespace {

// Reading parses the whole file into locals and hands the records over only when every field was
// valid, so a bad file changes nothing. Loading happens once per process into the shared state,
// while saving writes that state out in full as the newest version. The opener for binding files
// lives here too and also serves the keyboard file.
constexpr uint32_t kPortsVersion = 3;
constexpr uint32_t kMaxString = 256;

// The count is checked before the buffer is allocated, so a corrupt length cannot ask for
// gigabytes. The output changes only on success.
bool read_string(SDL_IOStream* s, std::string& out) {
  uint32_t count = 0;
  if (!read_u32(s, count) || count > kMaxString) return false;
  std::string text(count, '\0');
  if (!read_exact(s, text.data(), count)) return false;
  out = std::move(text);
  return true;
}

bool write_string(SDL_IOStream* s, const std::string& text) {
  // Longer text is cut to 256 bytes, because the reader would reject the whole file over a larger
  // count.
  const auto count = static_cast<uint32_t>(std::min<size_t>(text.size(), kMaxString));
  return write_u32(s, count) && write_exact(s, text.data(), count);
}

}  // namespace

std::filesystem::path port_preferences_path() {
  const std::filesystem::path dir = config_directory();
  return dir.empty() ? dir : dir / "controller_ports.dat";
}

bool read_port_preferences_from(SDL_IOStream* s, PortPreference* records, uint16_t* low,
                                uint16_t* high) {
  uint32_t magic = 0, version = 0;
  if (!read_u32(s, magic) || !read_u32(s, version) || magic != kPortsMagic ||
      (version != 2 && version != 3)) {
    return false;
  }
  PortPreference parsed[kPortCount];
  for (PortPreference& p : parsed) {
    // A mode above 2 in any port rejects the entire file.
    if (!read_u8(s, p.mode) || p.mode > 2 || !read_string(s, p.guid) || !read_string(s, p.serial)) {
      return false;
    }
  }
  uint16_t l = 0, h = 0;
  if (version == 3 && !(read_u16(s, l) && read_u16(s, h))) return false;
  std::move(std::begin(parsed), std::end(parsed), records);
  // Version 2 has no strengths, so the caller's values stay: at load time these are the initial
  // 32768.
  if (version == 3) {
    if (low != nullptr) *low = l;
    if (high != nullptr) *high = h;
  }
  return true;
}

SDL_IOStream* open_binding_file(const std::filesystem::path& path) {
  SDL_IOStream* stream = open_io_stream(path, "rb");
  if (stream != nullptr) return stream;
  std::error_code error;
  // symlink_status does not follow links, so a link to a missing target still counts as present
  // and gets the warning.
  const auto status = std::filesystem::symlink_status(path, error);
  if (!error && std::filesystem::exists(status)) {
    kInputLog.warn("Ignoring '{}': {}", path_to_utf8(path), sdl_error_text());
  }
  return nullptr;
}

namespace {

// A missing directory or file counts as success and leaves the records alone; false means that a
// file was opened but its content was invalid.
bool read_preferences_into(PortPreference* records, uint16_t* low, uint16_t* high) {
  const std::filesystem::path path = port_preferences_path();
  if (path.empty()) return true;
  SDL_IOStream* s = open_binding_file(path);
  if (s == nullptr) return true;
  const bool ok = read_port_preferences_from(s, records, low, high);
  SDL_CloseIO(s);
  if (!ok) kInputLog.warn("Ignoring invalid controller port preference file '{}'", path_to_utf8(path));
  return ok;
}

}  // namespace

bool read_port_preferences(PortPreference* records) {
  return read_preferences_into(records, nullptr, nullptr);
}

void load_port_preferences() {
  InputState& s = state();
  if (s.preferences_loaded) return;
  // Set before reading and kept on failure, so a bad file is reported once and not read again at
  // each access.
  s.preferences_loaded = true;
  read_preferences_into(s.preferences, &s.default_low, &s.default_high);
}

// Writes the state as it stands without loading first, so callers must have loaded the preferences
// before.
void save_port_preferences() {
  const std::filesystem::path path = port_preferences_path();
  if (path.empty()) return;
  const std::string shown = path_to_utf8(path);
  AtomicFileWriter writer = AtomicFileWriter::open(path, AtomicFileWriter::Mode::Truncate);
  SDL_IOStream* s = writer.stream();
  if (s == nullptr) {
    kInputLog.warn("Failed to open controller port preference file '{}': {}", shown, SDL_GetError());
    return;
  }
  const InputState& st = state();
  bool ok = write_u32(s, kPortsMagic) && write_u32(s, kPortsVersion);
  for (const PortPreference& p : st.preferences) {
    ok = ok && write_u8(s, p.mode) && write_string(s, p.guid) && write_string(s, p.serial);
  }
  ok = ok && write_u16(s, st.default_low) && write_u16(s, st.default_high);
  // The commit is reached only when every field was written, so a failed write is never committed.
  if (!ok || !writer.commit()) {
    kInputLog.warn("Failed to write controller port preference file '{}': {}", shown, SDL_GetError());
  }
}

}  // namespace vesper::input

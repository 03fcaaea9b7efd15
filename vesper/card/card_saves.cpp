// File: vesper/card/card_saves.cpp
//
// Saves-window operations on the mounted slots and on card images that are
// not mounted. Unmounted images are opened in a card object that lives for
// the call; destroying it flushes anything still pending.
#include "vesper/card/card_saves.h"

#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "card/card_module.h"
#include "core/runtime_state.h"
#include "vesper/card/card.h"
#include "vesper/card/card_paths.h"
#include "vesper/card/card_raw_file.h"
#include "vesper/card/card_vti_folder.h"

namespace vesper::card {

namespace {

// Serves the saves window with C-style calls that work on a mounted slot through the shared card
// module or on an unmounted image through a local CardRawFile. The image calls check their
// arguments, load and check the image, act on it and let the local card go at the end. Text
// results go through one size protocol: the return value counts the terminator, 0 means no text,
// and a buffer too small for the whole text gets an empty string. "abc" with capacity 3 thus
// returns 4 and copies nothing.
size_t saves_copy_text(const std::string& text, char* buffer, size_t capacity) {
  if (text.empty()) return 0;
  if (buffer != nullptr && capacity >= 1) buffer[0] = '\0';
  const size_t needed = text.size() + 1;
  if (buffer != nullptr && capacity >= needed) std::memcpy(buffer, text.c_str(), needed);
  return needed;
}

// The char8_t view makes the path constructor read the bytes as UTF-8 instead of the platform's
// narrow encoding. The text must not be null.
std::filesystem::path saves_utf8_path(const char* text) {
  return std::filesystem::path(std::u8string_view(reinterpret_cast<const char8_t*>(text)));
}

// Falls back to the working directory when no config path is set; if that lookup fails, the empty
// result makes default_path return an empty path as well.
std::filesystem::path saves_config_base() {
  const char* config_path = core::runtime().config.configPath;
  if (config_path != nullptr && *config_path != '\0') return config_path;
  std::error_code ec;
  return std::filesystem::current_path(ec);
}

// Loads the image with the identity and requires a clean check.
bool saves_open_image(CardRawFile& card, const char* image_path, const char* game_code,
                const char* company) {
  card.init(game_code, company);
  if (!card.load(saves_utf8_path(image_path))) return false;
  // An image that loads but does not check as ready is refused, so callers go on only with a
  // usable directory.
  return card.check() == kResultReady;
}

}  // namespace

// Returns 0 for a slot without a path and before initialization. The module keeps one kind for
// both slots, so a mounted slot reports the global path_kind().
int32_t slot_kind(int32_t slot) {
  const CardModule& m = card_module();
  if (!m.initialized || slot < 0 || slot > 1 || m.slot_paths[slot].empty()) return 0;
  return path_kind();
}

size_t slot_path(const char* game_code, int32_t kind, int32_t slot, char* buffer,
                 size_t capacity) {
  if (slot < 0 || slot > 1 || (kind != kPathKindFolder && kind != kPathKindImage)) return 0;
  std::filesystem::path path;
  // kind is nonzero here, so a slot that reports 0 cannot match and gets its default path instead.
  if (kind == slot_kind(slot)) {
    path = card_module().slot_paths[slot];
  } else {
    path = default_path(saves_config_base(), game_code != nullptr ? game_code : "", kind, slot);
  }
  // saves_copy_text returns before touching the buffer when the text is empty, so the buffer is
  // cleared here for that case.
  if (buffer != nullptr && capacity >= 1) buffer[0] = '\0';
  const std::u8string text = path.u8string();
  return saves_copy_text(std::string(text.begin(), text.end()), buffer, capacity);
}

bool reload(int32_t slot) {
  CardModule& m = card_module();
  if (!m.initialized || slot < 0 || slot > 1) return false;
  ICard* card = m.slots[slot].get();
  if (card == nullptr || m.slot_paths[slot].empty()) return false;
  card->unload();
  return card->load(m.slot_paths[slot]);
}

bool image_list(const char* image_path, const char* game_code, const char* company,
                SaveNameCallback callback, void* user) {
  if (image_path == nullptr || game_code == nullptr || company == nullptr || callback == nullptr)
    return false;
  if (std::strlen(game_code) != 4 || std::strlen(company) != 2) return false;
  CardRawFile card;
  if (!saves_open_image(card, image_path, game_code, company)) return false;
  int32_t index = 0;
  std::string name;
  // Each search resumes one past the entry just reported; starting again at index itself would
  // find the same save forever.
  for (int32_t start = 0; card.next_identity_entry(start, index, name); start = index + 1) {
    char text[33] = {};
    // At most 32 of the 33 zeroed bytes are filled, so a name that uses its full length still ends
    // in a terminator.
    std::memcpy(text, name.data(), name.size() < 32 ? name.size() : 32);
    callback(text, user);
  }
  return true;
}

size_t image_export(const char* image_path, const char* game_code, const char* company,
                    const char* file_name, uint8_t* buffer, size_t capacity) {
  if (image_path == nullptr || game_code == nullptr || company == nullptr || file_name == nullptr)
    return 0;
  CardRawFile card;
  if (!saves_open_image(card, image_path, game_code, company)) return 0;
  return card.export_file(file_name, buffer, capacity);
}

// Takes no game code or company, unlike the other image calls. A missing image is created first,
// and the import then runs on the reloaded card.
bool image_import(const char* image_path, const uint8_t* bytes, size_t size, bool replace) {
  if (image_path == nullptr) return false;
  const std::filesystem::path path = saves_utf8_path(image_path);
  CardRawFile card;
  bool loaded = card.load(path);
  std::error_code ec;
  // Only a path that is plainly absent gets a new image; one that cannot
  // be inspected is left alone.
  const std::filesystem::file_status st = std::filesystem::symlink_status(path, ec);
  if (!loaded && st.type() == std::filesystem::file_type::not_found) {
    // Nothing there yet: a fresh 128 Mbit image with slot A's flash id.
    if (card.format(0, 128, 0) == kResultReady) {
      card.unload();
      loaded = card.load(path);
    }
  }
  if (!loaded || card.check() != kResultReady) return false;
  return card.import_file(bytes, size, replace);
}

bool image_delete(const char* image_path, const char* game_code, const char* company,
                  const char* file_name) {
  if (image_path == nullptr || game_code == nullptr || company == nullptr || file_name == nullptr)
    return false;
  CardRawFile card;
  if (!saves_open_image(card, image_path, game_code, company)) return false;
  if (card.delete_name(file_name) != kResultReady) return false;
  // Flushed here and not left to the destructor, so that a failed write reaches the caller as
  // false.
  return card.flush() == kResultReady;
}

size_t vti_file_name(const char* game_code, const char* company, const char* file_name,
                     char* buffer, size_t capacity) {
  if (game_code == nullptr || company == nullptr || file_name == nullptr) return 0;
  if (buffer != nullptr && capacity >= 1) buffer[0] = '\0';
  return saves_copy_text(make_vti_name(game_code, company, file_name), buffer, capacity);
}

}  // namespace vesper::card

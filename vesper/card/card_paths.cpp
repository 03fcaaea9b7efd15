// File: vesper/card/card_paths.cpp
//
// Default card locations and the emulator's card folders.
#include "vesper/card/card_paths.h"

#include <SDL3/SDL.h>
#include <fmt/format.h>

#include <system_error>

#include "card/card_module.h"
#include "vesper/log.h"

namespace vesper::card {

namespace {
// Works out where memory cards live on disk. default_path builds the location under a given base
// folder from the region that region_of reads out of a game code, while find_dolphin_card looks in
// the Dolphin emulator's user folder. Both give an empty path when there is no answer, so callers
// test for that.
constexpr Module kPathLog{"vesper::card"};
}

// The fourth character picks the region and an unlisted one falls back to USA, so "ABCE" gives USA
// and "ABCP" gives EUR.
std::optional<std::string> region_of(std::string_view game_code) {
  if (game_code.size() != 4) return std::nullopt;
  switch (game_code[3]) {
    case 'J':
      return std::string("JAP");
    case 'P':
      return std::string("EUR");
    default:
      return std::string("USA");
  }
}

// With region USA, slot 0 gives base/USA/Card A for a folder and base/MemoryCardA.USA.raw for any
// other kind.
std::filesystem::path default_path(const std::filesystem::path& base, std::string_view game_code,
                                   int path_kind, int slot) {
  const std::optional<std::string> region = region_of(game_code);
  if (base.empty() || !region) return {};
  const char* letter = slot == 0 ? "A" : "B";
  if (path_kind == kPathKindFolder) return base / *region / fmt::format("Card {}", letter);
  return base / fmt::format("MemoryCard{}.{}.raw", letter, *region);
}

std::filesystem::path find_dolphin_card(int slot, std::string_view region, bool folder_kind) {
  std::string user;
  if (!card_module().dolphin_user_folder.empty()) {
    user = card_module().dolphin_user_folder.string();
  } else {
    // The emulator keeps its user folder under the user's documents folder.
    const char* documents = SDL_GetUserFolder(SDL_FOLDER_DOCUMENTS);
    if (documents == nullptr || *documents == '\0') {
      kPathLog.error("Unable to find Dolphin Emulator user directory!");
      return {};
    }
    user = documents;
    while (!user.empty() && (user.back() == '/' || user.back() == '\\')) user.pop_back();
    user += "/Dolphin Emulator";
  }
  const char* letter = slot != 0 ? "B" : "A";
  const std::string location = folder_kind
                                   ? fmt::format("{}/VT/{}/Card {}", user, region, letter)
                                   : fmt::format("{}/VT/MemoryCard{}.{}.raw", user, letter, region);
  std::error_code ec;
  // symlink_status does not follow links, so a link whose target is gone still counts as found.
  if (std::filesystem::exists(std::filesystem::symlink_status(location, ec))) return location;
  kPathLog.error("Unable to find Dolphin Card file! Search Path: {}", location);
  return {};
}

}  // namespace vesper::card

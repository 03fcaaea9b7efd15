// Locating the user-data folder.
#include "qstl/data_folder.h"

#include <SDL3/SDL_filesystem.h>
#include <SDL3/SDL_stdinc.h>

#include <filesystem>
#include <system_error>

namespace qstl {

std::string data_folder() {
  if (const char* base = SDL_GetBasePath(); base != nullptr) {
    std::error_code error;
    if (std::filesystem::is_regular_file(std::filesystem::path(base) / "portable.txt", error)) {
      return base;
    }
  }
  std::string folder;
  if (char* pref = SDL_GetPrefPath(nullptr, "qstl"); pref != nullptr) {
    folder = pref;
    SDL_free(pref);
  }
  return folder;
}

std::string data_file(const std::string& name) {
  std::string folder = data_folder();
  if (folder.empty()) {
    folder = ".";
  }
  if (folder.back() != '/') {
    folder += '/';
  }
  return folder + name;
}

}  // namespace qstl

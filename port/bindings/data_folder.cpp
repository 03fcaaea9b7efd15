// Locating the user-data folder.
#include "qstl/data_folder.h"

#include <SDL3/SDL_filesystem.h>
#include <SDL3/SDL_stdinc.h>

#include <functional>
#include <mutex>
#include <string>

#include "bindings/data_folder_rule.h"

namespace qstl {

namespace detail {

// Chooses between a portable folder beside the program and SDL's preference folder, and builds
// file paths from the result. data_folder makes the choice once and keeps it for the whole run, so
// a portable.txt added later has no effect until restart. data_file joins a name to that folder.
std::string data_folder_from(const char* base_path, const std::function<std::string()>& pref_path) {
  if (base_path != nullptr && base_path[0] != '\0') {
    const std::string base = base_path;
    SDL_PathInfo info{};
    if (SDL_GetPathInfo((base + "portable.txt").c_str(), &info) && info.type == SDL_PATHTYPE_FILE) {
      const std::string data = base + "data";
      // Reusing the base path's last character keeps the platform's own separator.
      if (SDL_CreateDirectory(data.c_str())) return data + base.back();
    }
  }
  return pref_path();
}

}  // namespace detail

std::string data_folder() {
  static std::once_flag once;
  static std::string* folder = new std::string();
  std::call_once(once, [] {
    *folder = detail::data_folder_from(SDL_GetBasePath(), [] {
      std::string pref_folder;
      if (char* pref = SDL_GetPrefPath(nullptr, "qstl"); pref != nullptr) {
        pref_folder = pref;
        // SDL allocates this string and leaves it to the caller to free.
        SDL_free(pref);
      }
      return pref_folder;
    });
  });
  return *folder;
}

std::string data_file(const std::string& name) {
  std::string folder = data_folder();
  // An empty folder becomes the working directory, which also keeps back() below from running on
  // an empty string.
  if (folder.empty()) {
    folder = ".";
  }
  if (folder.back() != '/') {
    folder += '/';
  }
  return folder + name;
}

}  // namespace qstl

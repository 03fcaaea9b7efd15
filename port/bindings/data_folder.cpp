// Locating the user-data folder.
#include "qstl/data_folder.h"

#include <SDL3/SDL_filesystem.h>
#include <SDL3/SDL_stdinc.h>

#include <filesystem>
#include <functional>
#include <string>
#include <system_error>

#include "bindings/data_folder_rule.h"

namespace qstl {

namespace detail {

std::string data_folder_from(const char* base_path, const std::function<std::string()>& pref_path) {
  if (base_path != nullptr) {
    std::error_code error;
    if (std::filesystem::is_regular_file(std::filesystem::path(base_path) / "portable.txt", error)) {
      return base_path;
    }
  }
  return pref_path();
}

}  // namespace detail

std::string data_folder() {
  return detail::data_folder_from(SDL_GetBasePath(), [] {
    std::string folder;
    if (char* pref = SDL_GetPrefPath(nullptr, "qstl"); pref != nullptr) {
      folder = pref;
      SDL_free(pref);
    }
    return folder;
  });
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

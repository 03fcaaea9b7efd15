// The program's settings file.
#include "qstl/settings/config_file.h"

namespace qstl {

// Passes the settings path, its bytes taken as UTF-8, to the config library and saves through it
// later; a non-empty path in the library's options is the sign that a load was requested.
skellan::config::Result load_settings(const std::string& path) {
  skellan::config::LoadOptions options;
  options.path = std::filesystem::path(std::u8string(path.begin(), path.end()));
  options.version = 0;
  options.autosave_delay_ms = 1000;
  return skellan::config::load(std::move(options));
}

bool settings_loaded() { return !skellan::config::load_options().path.empty(); }

void save_settings_if_loaded() {
  if (settings_loaded()) skellan::config::save_if_dirty();
}

void poll_settings_autosave() { skellan::config::poll_autosave(); }

}  // namespace qstl

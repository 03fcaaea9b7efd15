// The settings object and its start-up steps. The values are the defaults;
// the settings file and the override sources take effect once the
// configuration store backs these settings.
#include "qstl/settings/settings.h"

namespace qstl {

Settings& settings() {
  static Settings* s = new Settings();  // lives until exit
  return *s;
}

SettingsLoad load_settings_file(const std::string& path, int save_delay_ms) { return {}; }
void save_settings_file() {}
void apply_cvars(const std::vector<std::string>& cvars) {}
void apply_env_overrides() {}
bool apply_host_settings_lock() { return false; }
void bind_game_config() {}
void record_restart_baseline() {}

}  // namespace qstl

// The host's settings as text for the online session.
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>

#include "qstl/harness.h"
#include "skellan/config/settings_text.h"
#include "qstl/settings/overrides.h"
#include "qstl/settings/restart.h"
#include "qstl/ui/online_ui.h"
#include "qstl/ui/prelaunch.h"

namespace qstl::ui::online_ui {

const char* host_settings_text() {
  static std::string text;  // main thread only; valid until the next call
  text = host_settings_json().dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  return text.c_str();
}

bool apply_host_settings_text(const char* text) {
  // The text comes from another machine: nested too deep to handle, it is
  // refused like any text that is not JSON.
  nlohmann::json values;
  if (!skellan::config::parse_limited_json(text != nullptr ? text : "", values)) {
    std::fprintf(stderr, "qstl: net: settings: the host's values are not JSON\n");
    return false;
  }
  if (!apply_host_settings(values)) return false;
  std::fprintf(stderr, "qstl: net: settings locked by the host (%d forced, %d synced)\n",
               static_cast<int>(count_settings_with_net(2)), static_cast<int>(count_settings_with_net(1)));
  return true;
}

void release_host_settings() {
  clear_host_settings();
  if (qstl::harness::settings_locked()) apply_host_settings(nlohmann::json::object());
}

void online_match_starting() {
  Prelaunch* menu = Prelaunch::instance();
  if (menu != nullptr && menu->is_open()) menu->start_online();
}

}  // namespace qstl::ui::online_ui

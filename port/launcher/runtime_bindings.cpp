// Change callbacks from settings to the graphics runtime and the UI scale.
#include "qstl/launcher/runtime_bindings.h"

#include <vector>

#include "qstl/harness.h"
#include "qstl/settings/settings.h"
#include "qstl/ui/ui.h"
#include "vesper/log.h"
#include "vesper/vesper.h"

namespace qstl::launcher {
namespace {

// Kept until the process ends; the exit path never takes them down.
std::vector<skellan::config::Connection>& runtime_connections() {
  static auto* connections = new std::vector<skellan::config::Connection>();
  return *connections;
}

}  // namespace

void bind_runtime_settings() {
  auto& connections = runtime_connections();
  if (!connections.empty()) return;
  Settings& s = settings();
  connections.push_back(
      s.input.backgroundInput.on_change([](const bool& allow) { vesper::set_background_input(allow); }));
  connections.push_back(s.game.pauseInBackground.on_change([](const bool& pause) {
    vesper::set_pause_on_focus_lost(pause && !qstl::harness::settings_locked());
  }));
  connections.push_back(s.tools.logLevel.on_change(
      [](const LogLevel& level) { vesper::set_log_level(static_cast<int32_t>(level)); }));
  connections.push_back(s.interface.uiScale.on_change([](const int&) { qstl::ui::apply_ui_scale(); }));
}

}  // namespace qstl::launcher

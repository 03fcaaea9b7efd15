// Start-up proper, in its fixed order.
#include "app/startup.h"

#include <cstdio>
#include <string>

#include "qstl/data_folder.h"
#include "qstl/harness.h"
#include "qstl/runtime/restart.h"
#include "qstl/runtime/startup_args.h"
#include <nlohmann/json.hpp>
#include <skellan/log/log.h>

#include "vesper/log.h"

#include "qstl/settings/config_file.h"
#include "qstl/settings/overrides.h"
#include "qstl/settings/restart.h"
#include "qstl/settings/services.h"
#include "qstl/settings/settings.h"

namespace qstl::startup {
namespace {

// Data folder as the graphics runtime's configuration and cache path;
// lives until exit.
std::string& data_folder_text() {
  // Allocated once and never freed, so no static destructor at exit can invalidate the c_str()
  // pointers held by the graphics configuration.
  static std::string* text = new std::string();
  return *text;
}

}  // namespace

uint32_t backend_from_name(std::string_view name) {
  static constexpr std::string_view kNames[] = {"d3d11", "d3d12", "metal", "vulkan",
                                                "opengl", "opengles", "webgpu"};
  // The position in kNames is the mapping, so reordering the list changes the results: "metal" at
  // index 2 gives 3. The comparison is exact and case-sensitive.
  for (uint32_t i = 0; i < std::size(kNames); ++i) {
    if (name == kNames[i]) return i + 1;
  }
  return kVesperBackendAuto;
}

int32_t graphics_log_level(int level) { return level >= 0 && level <= 3 ? level : 1; }

void fill_graphics_config(VesperConfig& config) {
  const Settings& s = settings();
  std::string folder = qstl::data_folder();
  // An empty data folder becomes ".", the current directory. Both path fields below point into
  // this one shared string, so a second call can invalidate the pointers an earlier configuration
  // still holds.
  if (folder.empty()) folder.push_back('.');
  data_folder_text() = std::move(folder);
  config.appName = "Quistal";
  config.configPath = data_folder_text().c_str();
  config.dataPath = data_folder_text().c_str();
  config.desiredBackend = backend_from_name(s.backend.graphicsBackend.get());
  config.msaa = static_cast<uint32_t>(s.video.msaa.get());
  config.maxTextureAnisotropy = static_cast<uint16_t>(s.video.anisotropy.get());
  config.vsync = s.video.vsync.get();
  config.windowFlags = s.video.fullscreen.get() ? 1 : 0;
  config.allowBackgroundInput = s.input.backgroundInput.get();
  // A run with locked settings does not pause on focus loss, whatever the user's setting says.
  config.pauseOnFocusLost = s.game.pauseInBackground.get() && !qstl::harness::settings_locked();
  config.allowCpuAdapter = s.video.allowCpuAdapter.get();
  config.windowWidth = s.video.windowWidth.get();
  config.windowHeight = s.video.windowHeight.get();
  config.logLevel = graphics_log_level(static_cast<int>(s.tools.logLevel.get()));
  config.startHidden = true;
}

void route_support_log() {
  skellan::log::Options options;
  options.level = skellan::log::Level::trace;  // the runtime's level decides
  options.console = false;
  options.history_size = 0;
  options.hook = [](const skellan::log::Message& message) {
    const int32_t level = skellan::log::to_vesper_level(message.level);
    // The level is read for each message, so a later change of the runtime's level applies here
    // without a new init.
    if (level >= vesper::log_level()) {
      // Copied because c_str() supplies the terminating null that the module argument needs; the
      // text goes with its length instead.
      const std::string module(message.module);
      vesper::log_internal(level, module.c_str(), message.text.data(), message.text.size());
    }
    return true;
  };
  options.fatal_handler = [](std::string_view text) {
    vesper::log_internal(kVesperLogFatal, "skellan", text.data(), text.size());
  };
  skellan::log::init(options);
}

void init(VesperConfig& config, int argc, char** argv) {
  qstl::record_command_line(argc, argv);
  const std::vector<std::string> cvars = scan_args(argc, argv);
  settings();
  const skellan::config::Result load = load_settings(qstl::data_file("config.json"));
  // A failed load is only reported here, and start-up goes on.
  if (load.code > 1) {
    std::fprintf(stderr, "qstl: settings: %s\n", load.message.c_str());
  }
  // The order sets precedence: arguments come after the loaded file and the environment after the
  // arguments, so a later source can replace what an earlier one set.
  apply_cvars(cvars);
  apply_env_overrides();
  // The left side is tested first, so host settings are applied only in a locked run. The hash is
  // taken after that, from the settings then in force.
  if (qstl::harness::settings_locked() && apply_host_settings(nlohmann::json::object())) {
    qstl::harness::set_synced_hash(synced_settings_hash(host_settings_json()));
    std::fprintf(stderr, "qstl: net: settings locked (%d forced, %d synced)\n",
                 static_cast<int>(count_settings_with_net(2)),
                 static_cast<int>(count_settings_with_net(1)));
  }
  qstl::launcher::live::read_resume_env();
  (void)qstl::launcher::live::launch_backend();
  bind_game_config();
  // This copies the current values into the record, so it has to follow every step above that can
  // change a setting.
  fill_graphics_config(config);
  record_restart_baseline();
}

}  // namespace qstl::startup

// Start-up proper, in its fixed order.
#include "app/startup.h"

#include <cstdio>

#include "qstl/data_folder.h"
#include "qstl/harness.h"
#include "qstl/runtime/startup_args.h"
#include "qstl/settings/settings.h"

namespace qstl::startup {
namespace {

// Data folder as the graphics runtime's configuration and cache path;
// lives until exit.
std::string& data_folder_text() {
  static std::string* text = new std::string();
  return *text;
}

}  // namespace

uint32_t backend_from_name(std::string_view name) {
  static constexpr std::string_view kNames[] = {"d3d11", "d3d12", "metal", "vulkan",
                                                "opengl", "opengles", "webgpu"};
  for (uint32_t i = 0; i < std::size(kNames); ++i) {
    if (name == kNames[i]) return i + 1;
  }
  return kVesperBackendAuto;
}

int32_t graphics_log_level(int level) { return level >= 0 && level <= 3 ? level : 1; }

void fill_graphics_config(VesperConfig& config) {
  const Settings& s = settings();
  data_folder_text() = qstl::data_folder();
  if (data_folder_text().empty()) data_folder_text() = ".";
  config.appName = "Quistal";
  config.configPath = data_folder_text().c_str();
  config.dataPath = data_folder_text().c_str();
  config.desiredBackend = backend_from_name(s.backend.graphicsBackend);
  config.msaa = static_cast<uint32_t>(s.video.msaa);
  config.maxTextureAnisotropy = static_cast<uint16_t>(s.video.anisotropy);
  config.vsync = s.video.vsync;
  config.windowFlags = s.video.fullscreen ? 1 : 0;
  config.allowBackgroundInput = s.input.backgroundInput;
  config.pauseOnFocusLost = s.game.pauseInBackground && !qstl::harness::settings_locked();
  config.allowCpuAdapter = s.video.allowCpuAdapter;
  config.windowWidth = s.video.windowWidth;
  config.windowHeight = s.video.windowHeight;
  config.logLevel = graphics_log_level(s.tools.logLevel);
  config.startHidden = true;
}

void init(VesperConfig& config, int argc, char** argv) {
  const std::vector<std::string> cvars = scan_args(argc, argv);
  settings();
  const SettingsLoad load = load_settings_file(qstl::data_file("config.json"), 1000);
  if (load.status > 1) {
    std::fprintf(stderr, "qstl: settings: %s\n", load.message.c_str());
  }
  apply_cvars(cvars);
  apply_env_overrides();
  if (qstl::harness::settings_locked() && apply_host_settings_lock()) {
    // The synced-settings hash and the lock report follow the host
    // settings table once it exists.
  }
  // QSTL_RESUME is read by the restart layer here.
  bind_game_config();
  fill_graphics_config(config);
  record_restart_baseline();
}

}  // namespace qstl::startup

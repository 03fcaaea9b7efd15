/*
 * Makes the runtime folder on disk, then fills in the environment that ties a windowed program to
 * one test's server and scratch folder.
 */
#include "support/window_run.h"

namespace test_support {

ProcessOptions window_run_options(const XvfbServer& server, const std::filesystem::path& folder,
                                  const char* update_mock) {
  const std::filesystem::path runtime = folder / "runtime";
  std::filesystem::create_directories(runtime);
  // The mode is replaced outright, so group and others lose access even when the folder was
  // already there.
  std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
  ProcessOptions options;
  options.env_set = {{"SDL_AUDIO_DRIVER", "dummy"},
                     {"XDG_DATA_HOME", (folder / "data").string()},
                     {"XDG_RUNTIME_DIR", runtime.string()},
                     {"DISPLAY", server.display()},
                     {"QSTL_ALLOW_CPU_ADAPTER", "1"},
                     {"QSTL_UPDATE_MOCK", update_mock}};
  options.env_unset = {"QSTL_DISC", "SDL_VIDEO_DRIVER", "WAYLAND_DISPLAY"};
  return options;
}

}  // namespace test_support

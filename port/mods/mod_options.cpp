// Mods options from the command line and the environment.
#include "qstl/mods/options.h"

#include <cstdlib>
#include <cstring>

namespace qstl::mods {
namespace {

// Written once on the main thread during start-up.
bool g_disabled = false;
std::string g_folder;

bool env_flag(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && value[0] != '\0' && std::strcmp(value, "0") != 0;
}

}  // namespace

void read_options(int argc, char** argv) {
  g_disabled = env_flag("QSTL_NO_MODS");
  if (const char* dir = std::getenv("QSTL_MODS_DIR"); dir != nullptr && dir[0] != '\0') {
    g_folder = dir;
  }
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i] != nullptr ? argv[i] : "";
    if (std::strcmp(arg, "--no-mods") == 0) {
      g_disabled = true;
    } else if (std::strcmp(arg, "--mods-dir") == 0) {
      if (i + 1 < argc && argv[i + 1] != nullptr) {
        g_folder = argv[++i];
      }
    } else if (std::strncmp(arg, "--mods-dir=", 11) == 0) {
      g_folder = arg + 11;
    }
  }
}

bool disabled() { return g_disabled; }
const std::string& folder_override() { return g_folder; }

void load() {
  // The mods scanner and archive overrides hook in here; with none built
  // there is nothing to install.
}

}  // namespace qstl::mods

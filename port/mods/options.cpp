// The mods options of the command line and the environment, and the mods
// folder they name.
#include "qstl/mods/options.h"

#include <cstdlib>
#include <cstring>
#include <mutex>

#include "mods/mods_testing.h"
#include "qstl/data_folder.h"

namespace qstl::mods {
namespace {

// Set by parse_options() and read without a lock by options() and folder(), so it has to be final
// before other threads call either.
ModsOptions g_options;  // written once on the main thread at start-up

// Guards the two cache variables below, not g_options.
std::mutex g_folder_mutex;
bool g_folder_known = false;
// On the heap and never deleted, so a pointer from folder() also outlives the destruction of
// static objects at exit.
std::string* g_folder = new std::string();

}  // namespace

// Only the exact text "1" turns mods off; "0", "true" or an empty value do not.
bool env_mods_off() {
  const char* value = std::getenv("QSTL_NO_MODS");
  return value != nullptr && std::strcmp(value, "1") == 0;
}

// The first match decides: --no-mods anywhere on the command line, then a folder given there, then
// QSTL_NO_MODS, then QSTL_MODS_DIR. Of several folders on the command line the last one counts.
void parse_options(int argc, char** argv) {
  bool off = false;
  bool given = false;
  std::string folder;
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (arg == nullptr) continue;
    if (std::strcmp(arg, "--no-mods") == 0) {
      off = true;
    } else if (std::strcmp(arg, "--mods-dir") == 0) {
      // The next argument is taken as the folder whatever it looks like, so "--mods-dir --no-mods"
      // names a folder and leaves mods on. Without a next argument the option is ignored.
      if (i + 1 < argc && argv[i + 1] != nullptr) {
        folder = argv[++i];
        given = true;
      }
    } else if (std::strncmp(arg, "--mods-dir=", 11) == 0) {
      // 11 is the length of "--mods-dir=". Nothing after the sign still counts as a given, empty
      // folder, whereas an empty QSTL_MODS_DIR is ignored.
      folder = arg + 11;
      given = true;
    }
  }
  g_options = ModsOptions();
  if (off) {
    g_options.mods_off = true;
  } else if (given) {
    g_options.folder_given = true;
    g_options.folder_override = folder;
  } else if (env_mods_off()) {
    g_options.mods_off = true;
  } else if (const char* dir = std::getenv("QSTL_MODS_DIR"); dir != nullptr && dir[0] != '\0') {
    g_options.folder_given = true;
    g_options.folder_override = dir;
  }
}

const ModsOptions& options() { return g_options; }

// The first call settles the answer and later calls return the same text. An empty string means
// there is no mods folder.
const char* folder() {
  std::lock_guard<std::mutex> lock(g_folder_mutex);
  if (!g_folder_known) {
    g_folder_known = true;
    if (g_options.mods_off) {
      g_folder->clear();
    } else if (g_options.folder_given) {
      *g_folder = g_options.folder_override;
    } else {
      // No separator is added, so the data folder has to end in one for "mods" to lie inside it.
      const std::string data = qstl::data_folder();
      *g_folder = data.empty() ? std::string() : data + "mods";
    }
  }
  return g_folder->c_str();
}

namespace testing {

// Also empties the string behind pointers that folder() returned earlier.
void reset_options() {
  std::lock_guard<std::mutex> lock(g_folder_mutex);
  g_options = ModsOptions();
  g_folder_known = false;
  g_folder->clear();
}

}  // namespace testing

}  // namespace qstl::mods

// Mods options from the command line and the environment.
#include "qstl/mods/options.h"

#include <cstdlib>
#include <cstring>
#include <mutex>

#include "qstl/harness.h"
#include "qstl/sha256.h"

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
  g_folder.clear();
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
  // no mod is loaded, and the harness learns that this run has no mods.
  qstl::harness::set_content(nullptr, nullptr);
}

std::string loaded_mods_text() {
  // What load() handed to the harness: no mod is loaded, so no item.
  return {};
}

std::array<std::uint8_t, 32> content_digest() {
  static std::once_flag once;
  static std::array<std::uint8_t, 32> digest{};
  std::call_once(once, [] {
    static constexpr char kTag[] = "qstl-content-v1";
    const std::uint64_t build = qstl::harness::build_hash();
    std::uint8_t build_bytes[8];
    for (int i = 0; i < 8; ++i) build_bytes[i] = static_cast<std::uint8_t>(build >> (8 * i));
    const std::uint8_t mods_digest[32] = {};
    qstl::Sha256 sha;
    sha.update(kTag, sizeof kTag - 1);
    sha.update(build_bytes, sizeof build_bytes);
    sha.update(mods_digest, sizeof mods_digest);
    sha.finish(digest.data());
  });
  return digest;
}

}  // namespace qstl::mods

// Fuzz target: the settings file is outside input. Its text must parse or
// be refused with a reason (never crash, never recurse without bound); what
// the writer makes of a parsed document must parse back to the same
// document; and a store that loads any object must save a file that loads
// again and saves to the very same text.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <system_error>

#include <nlohmann/json.hpp>

#include "fuzz/scratch_root.h"
#include "skellan/config/settings_text.h"
#include "skellan/config/store.h"
#include "skellan/config/var.h"

namespace {

namespace config = skellan::config;
namespace stdfs = std::filesystem;

// A private folder for the store's files, removed at exit.
struct Scratch {
  Scratch() : path(fuzz_support::scratch_root() / ("settings_file_fuzz-" + std::to_string(::getpid()))) {
    stdfs::create_directories(path);
  }
  ~Scratch() {
    std::error_code ignored;
    stdfs::remove_all(path, ignored);
  }
  stdfs::path path;
};

const stdfs::path& scratch() {
  static const Scratch dir;
  return dir.path;
}

std::string read_text(const stdfs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

int clamp_percent(int value) { return value < 0 ? 0 : value; }

// Loads `path` into a store with a few typical variables and saves it.
std::string load_and_save(const stdfs::path& path, int expected_code) {
  config::Store store;
  config::Var<int> volume(&store, "audio.volume", 80, {.min = 0, .max = 100});
  config::Var<int> speed(&store, "cheat.daySpeed", 100, {.sanitize = clamp_percent});
  config::Var<bool> smooth(&store, "video.smoothMotion", false, {.aliases = {"video.gameplay60"}});
  config::Var<std::string> name(&store, "online.playerName", "");
  config::LoadOptions options;
  options.path = path;
  options.version = 2;
  const config::Result loaded = store.load(std::move(options));
  if (loaded.code != expected_code) std::abort();
  if (store.save().code != 0) std::abort();
  return read_text(path);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  nlohmann::json document;
  const std::string error = config::parse_settings_text(text, document);
  if (!error.empty()) return 0;

  const std::string written = config::write_settings_value(document);
  nlohmann::json again;
  if (!config::parse_settings_text(written, again).empty() || again != document) std::abort();

  if (!document.is_object()) return 0;
  const stdfs::path path = scratch() / "config.json";
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
  const std::string first = load_and_save(path, 0);
  const std::string second = load_and_save(path, 0);
  if (first != second) std::abort();
  return 0;
}

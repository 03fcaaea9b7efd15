// File: skellan/config/config_file.cpp
//
// The settings file of the configuration store: loading it into the
// registered variables, writing it back atomically, the autosave, and
// KEY=VALUE overrides. No locks: one thread at a time (see store.h).
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <exception>
#include <string>
#include <system_error>
#include <vector>

#include <nlohmann/json.hpp>

#include "skellan/config/layer.h"
#include "skellan/config/settings_text.h"
#include "skellan/config/store.h"
#include "skellan/config/var_base.h"
#include "skellan/fs/fs.h"
#include "skellan/log/log.h"

namespace skellan::config {
namespace {

constexpr log::Logger kLog("skellan::config");

std::string utf8(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

// The path with `suffix` appended to its file name.
std::filesystem::path with_suffix(const std::filesystem::path& path, const char* suffix) {
  std::filesystem::path result = path;
  result += suffix;
  return result;
}

// Reads the whole file; a reason on failure, empty on success. The open
// never blocks, and what is read must be a regular file on the descriptor,
// so a FIFO or device put in its place cannot hang the start. A file larger
// than kMaxSettingsFileBytes is judged by its size before it is read (and a
// file that grows past it while being read stops there): `too_large` is
// set and its size goes to `size`.
std::string read_file(const std::filesystem::path& path, std::string& content, bool& too_large,
                      uint64_t& size) {
  too_large = false;
  std::error_code error;
  const auto status = std::filesystem::status(path, error);
  if (error) return error.message();
  if (!std::filesystem::is_regular_file(status)) return "not a regular file";
  std::string open_error;
  int error_code = 0;
  const int fd = fs::open_regular_file(utf8(path), fs::RegularAccess::read, open_error, error_code);
  if (fd < 0) return error_code == 0 ? open_error : "could not open the file";
  content.clear();
  struct stat info {};
  if (::fstat(fd, &info) == 0 && static_cast<uint64_t>(info.st_size) > kMaxSettingsFileBytes) {
    ::close(fd);
    too_large = true;
    size = static_cast<uint64_t>(info.st_size);
    return {};
  }
  if (info.st_size > 0) content.reserve(static_cast<size_t>(info.st_size));
  char buffer[65536];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got > 0) {
      content.append(buffer, static_cast<size_t>(got));
      if (content.size() > kMaxSettingsFileBytes) {
        ::close(fd);
        content.clear();
        content.shrink_to_fit();
        too_large = true;
        size = kMaxSettingsFileBytes + 1;
        return {};
      }
    } else if (got == 0) {
      break;
    } else if (errno != EINTR) {
      ::close(fd);
      return "could not read the file";
    }
  }
  ::close(fd);
  return {};
}

// The file a settings path finally names: the path itself, or the end of its
// chain of symbolic links, so that saving replaces the target and keeps the
// link. A chain too long to follow gives its last link.
std::filesystem::path final_target(const std::filesystem::path& path) {
  std::filesystem::path current = path;
  for (int hop = 0; hop < 40; ++hop) {
    std::error_code error;
    const auto status = std::filesystem::symlink_status(current, error);
    if (error || !std::filesystem::is_symlink(status)) return current;
    std::filesystem::path target = std::filesystem::read_symlink(current, error);
    if (error) return current;
    current = target.is_absolute() ? target : current.parent_path() / target;
  }
  return current;
}

// A member the store would apply holds a number beyond double range: it is
// a rejected value. Empty when the member is fine.
std::string out_of_range_reason(const nlohmann::json& value) {
  const std::string raw = raw_number_in(value);
  return raw.empty() ? std::string() : "number out of range: " + raw;
}

// The file's version: a "$version" integer within 32 bits; anything else
// counts as 0, and an integer beyond 32 bits is refused with a warning
// rather than cut to its low bits.
int32_t version_of(const nlohmann::json& value) {
  if (value.is_number_unsigned()) {
    const uint64_t v = value.get<uint64_t>();
    if (v <= static_cast<uint64_t>(INT32_MAX)) return static_cast<int32_t>(v);
  } else if (value.is_number_integer()) {
    const int64_t v = value.get<int64_t>();
    if (v >= INT32_MIN && v <= INT32_MAX) return static_cast<int32_t>(v);
  } else {
    return 0;
  }
  kLog.warning("Ignoring invalid value for '$version': {} is outside 32 bits", value.dump());
  return 0;
}

bool missing(const std::filesystem::path& path) {
  std::error_code error;
  (void)std::filesystem::status(path, error);
  return error == std::errc::no_such_file_or_directory || error == std::errc::not_a_directory ||
         error == std::errc::filename_too_long || error == std::errc::invalid_argument;
}

std::string_view trim_c_space(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  return text;
}

}  // namespace

Result Store::load(LoadOptions options) {
  options_ = std::move(options);
  saving_disabled_ = false;
  const std::filesystem::path& path = options_.path;
  if (path.empty()) return {2, "No config path given"};

  // Paths and the parser's text quote the file's own bytes: log lines show
  // ill-formed UTF-8 in them escaped.
  const std::string shown = escape_ill_formed_utf8(utf8(path));
  if (missing(path)) {
    kLog.info("Config '{}' does not exist; using defaults", shown);
    return {1, "'" + utf8(path) + "' does not exist"};
  }
  std::string content;
  bool too_large = false;
  uint64_t size = 0;
  if (std::string reason = read_file(path, content, too_large, size); !reason.empty()) {
    saving_disabled_ = true;
    kLog.error("Could not read config '{}': {}; saving is disabled", shown, reason);
    return {3, reason};
  }

  nlohmann::json parsed;
  std::string parse_error;
  if (too_large) {
    parse_error = "the file holds " + std::to_string(size) + " bytes, more than the " +
                  std::to_string(kMaxSettingsFileBytes) + " a settings file may hold";
  } else {
    parse_error = escape_ill_formed_utf8(parse_settings_text(content, parsed));
    if (parse_error.empty() && !parsed.is_object()) parse_error = "the root is not an object";
  }
  if (!parse_error.empty()) {
    // A linked file moves aside beside its target; the link stays and the
    // next save writes a new target.
    const std::filesystem::path target = final_target(path);
    const std::filesystem::path bad = with_suffix(target, ".bad");
    std::string move_error;
    if (fs::replace_file(utf8(target), utf8(bad), move_error)) {
      kLog.error("Could not parse config '{}' ({}); moved it to '{}' and using defaults", shown,
                 parse_error, escape_ill_formed_utf8(utf8(bad)));
    } else {
      saving_disabled_ = true;
      kLog.error("Could not parse config '{}' ({}) or move it aside ({}); saving is disabled", shown,
                 parse_error, escape_ill_formed_utf8(move_error));
    }
    return {4, parse_error};
  }

  int32_t file_version = 0;
  if (auto found = parsed.find("$version"); found != parsed.end()) {
    file_version = version_of(*found);
    parsed.erase(found);
  }
  bool ends_dirty = false;
  if (file_version < options_.version && options_.migrate) {
    try {
      options_.migrate(parsed, file_version);
      ends_dirty = true;
    } catch (const std::exception& error) {
      kLog.error("Config migration from version {} failed: {}", file_version, error.what());
    }
    if (!parsed.is_object()) {
      kLog.error("Config migration replaced the root object; using defaults");
      parsed = nlohmann::json::object();
    }
  } else if (file_version > options_.version) {
    kLog.warning("Config '{}' is version {}, newer than {}; unknown settings are kept", shown,
                 file_version, options_.version);
  }

  std::map<std::string, VarBase*, std::less<>> by_alias;
  for (const auto& [key, var] : registry_) {
    for (const std::string& alias : var->aliases()) by_alias.emplace(alias, var);
  }

  *document_ = nlohmann::json::object();
  for (auto& [key, value] : parsed.items()) {
    VarBase* var = find(key);
    bool through_alias = false;
    if (var == nullptr) {
      auto found = by_alias.find(key);
      if (found != by_alias.end()) {
        var = found->second;
        through_alias = true;
      }
    }
    if (var == nullptr) {
      (*document_)[key] = std::move(value);
      continue;
    }
    if (through_alias && parsed.contains(var->key())) {
      ends_dirty = true;  // the new key wins; the alias member is dropped
      continue;
    }
    if (!var->persist()) {
      (*document_)[key] = std::move(value);
      continue;
    }
    if (std::string reason = out_of_range_reason(value); !reason.empty()) {
      kLog.warning("Ignoring invalid value for '{}': {}", key, reason);
      (*document_)[key] = std::move(value);
      continue;
    }
    try {
      var->ops().from_json(*var, value, true);
      if (through_alias) ends_dirty = true;
    } catch (const std::exception& error) {
      kLog.warning("Ignoring invalid value for '{}': {}", key, error.what());
      (*document_)[key] = std::move(value);
    }
  }
  dirty_ = ends_dirty;
  autosave_pending_ = ends_dirty;
  last_change_ = clock_();
  kLog.info("Loaded config '{}'", shown);
  return {0, {}};
}

Result Store::save() {
  const std::filesystem::path& path = options_.path;
  if (path.empty()) return {2, "No config path; call load() first"};
  if (saving_disabled_) {
    return {5, "Saving is disabled because '" + utf8(path) + "' could not be read"};
  }
  // The members are written straight from the document and the encoded
  // values, without copying the document.
  std::map<std::string, nlohmann::json, std::less<>> encoded;
  for (const auto& [key, var] : registry_) {
    if (!var->persist() || !var->has_user_value()) continue;
    try {
      nlohmann::json value;
      var->ops().to_json(value, *var, true);
      encoded[key] = std::move(value);
    } catch (const std::exception& error) {
      kLog.error("Failed to encode '{}': {}", key, error.what());
    }
  }
  encoded["$version"] = options_.version;
  std::vector<SettingsMember> members;
  members.reserve(document_->size() + encoded.size());
  const nlohmann::json& document = *document_;
  auto kept = document.cbegin();
  const auto kept_end = document.cend();
  auto own = encoded.begin();
  // Both are sorted by key ("$version" comes first); an encoded value
  // replaces a kept member of its key.
  while (kept != kept_end || own != encoded.end()) {
    if (own == encoded.end() || (kept != kept_end && kept.key() < own->first)) {
      members.emplace_back(&kept.key(), &*kept);
      ++kept;
    } else {
      if (kept != kept_end && kept.key() == own->first) ++kept;
      members.emplace_back(&own->first, &own->second);
      ++own;
    }
  }
  const std::string text = write_settings_text(members);

  // A linked settings file keeps its link: the target is replaced.
  const std::filesystem::path target = final_target(path);
  if (target.has_parent_path()) {
    std::error_code error;
    std::filesystem::create_directories(target.parent_path(), error);
    if (error) {
      kLog.warning("Could not save config '{}': {}", escape_ill_formed_utf8(utf8(path)), error.message());
      return {5, error.message()};
    }
  }
  const std::filesystem::path temporary = with_suffix(target, ".tmp");
  bool written = false;
  {
    auto file = fs::open_file(utf8(temporary), fs::OpenMode::write);
    written = file.ok() && file.value.write(std::string_view(text)) && file.value.close();
  }
  if (!written) {
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);
    const std::string reason = "could not write '" + utf8(temporary) + "'";
    kLog.warning("Could not save config '{}': {}", escape_ill_formed_utf8(utf8(path)), reason);
    return {5, reason};
  }
  std::string replace_error;
  if (!fs::replace_file(utf8(temporary), utf8(target), replace_error)) {
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);
    kLog.warning("Could not save config '{}': {}", escape_ill_formed_utf8(utf8(path)), replace_error);
    return {5, replace_error};
  }
  dirty_ = false;
  autosave_pending_ = false;
  kLog.debug("Saved config '{}'", escape_ill_formed_utf8(utf8(path)));
  return {0, {}};
}

Result Store::save_if_dirty() { return dirty_ ? save() : Result{}; }

void Store::poll_autosave() {
  if (!autosave_pending_ || options_.path.empty()) return;
  if (clock_() - last_change_ < options_.autosave_delay_ms * 1'000'000) return;
  autosave_pending_ = false;
  save();
}

Result Store::apply_override(std::string_view key, std::string_view value) {
  if (key.empty()) return {6, "Config override has an empty key"};
  if (VarBase* var = find(key); var != nullptr) {
    try {
      var->ops().from_text(*var, cli_layer_.get(), value);
      return {0, {}};
    } catch (const std::exception& error) {
      return {6, "Invalid value '" + std::string(value) + "' for '" + std::string(key) +
                     "': " + error.what()};
    }
  }
  kLog.info("No config var '{}' yet; its override applies if one registers", key);
  pending_[std::string(key)] = std::string(value);
  return {0, {}};
}

Result Store::apply_overrides(std::span<const std::string> texts) {
  Result first;
  for (const std::string& text : texts) {
    Result item;
    const size_t equals = text.find('=');
    if (equals == std::string::npos) {
      item = {6, "Config override '" + text + "' is not KEY=VALUE"};
    } else {
      const std::string_view whole(text);
      item = apply_override(trim_c_space(whole.substr(0, equals)), whole.substr(equals + 1));
    }
    if (item.code != 0 && first.code == 0) first = std::move(item);
  }
  return first;
}

}  // namespace skellan::config

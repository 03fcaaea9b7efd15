// File: skellan/config/store.h
//
// The configuration store: the registry of variables by key, the document
// of kept settings-file members, the settings file itself (load, atomic
// save, autosave) and KEY=VALUE overrides. One store serves the process
// (`store()`); tests may build their own.
//
// Operations report through Result and the log (module "skellan::config");
// none throws.
//
// The store takes no locks. Only its creation by `store()` is safe against
// concurrent first calls; every other operation, and every change of a
// variable, runs on one thread at a time (the main thread in the program).
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace skellan::config {

class Layer;
class VarBase;

// What a store operation reports: code 0 success, 1 the file does not
// exist, 2 no path, 3 the file exists but cannot be read (saving is then
// disabled), 4 the file is not a JSON object, 5 saving failed or is
// disabled, 6 an override was refused.
struct Result {
  int32_t code = 0;
  std::string message;
};

struct LoadOptions {
  std::filesystem::path path;
  // The schema version the program writes as "$version".
  int32_t version = 0;
  // Upgrades an older document in place; may be empty.
  std::function<void(nlohmann::json& document, int32_t from_version)> migrate;
  int64_t autosave_delay_ms = 1000;
};

class Store {
 public:
  Store();
  // Every variable still registered loses its store and its registration.
  ~Store();
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;

  // The registered variable with exactly this key (case-sensitive), or null.
  VarBase* find(std::string_view key) const;
  // Calls `fn` for every registered variable in byte-wise key order.
  void for_each(const std::function<void(VarBase&)>& fn) const;

  // Called by variables. Registering a key twice is fatal. A persistent
  // variable takes the kept member of its key (or of its first alias key
  // found) and the member leaves the document.
  void register_var(VarBase& var);
  // Keeps a persistent variable's user value in the document under its key.
  void unregister_var(VarBase& var);
  // A persistent variable's user value changed: its kept member is stale.
  void mark_dirty(VarBase& var);

  bool is_dirty() const { return dirty_; }
  // Members that no registered persistent variable claims: unknown keys,
  // rejected values, values of variables that unregistered. An object.
  nlohmann::json& document() { return *document_; }
  const nlohmann::json& document() const { return *document_; }

  // Reads the settings file into the registered variables, keeping every
  // member none claims. A file that does not parse is moved aside to
  // "<name>.bad"; a file that cannot be read disables saving.
  Result load(LoadOptions options);
  // Writes the kept members and every persistent user value to a temporary
  // file beside the settings file, then renames it over the old one.
  Result save();
  Result save_if_dirty();
  // Saves once the autosave delay has passed since the last change.
  void poll_autosave();
  const LoadOptions& load_options() const { return options_; }
  bool saving_disabled() const { return saving_disabled_; }

  // Applies a value text to the variable of `key` through the store's
  // override layer, or keeps it until such a variable registers.
  Result apply_override(std::string_view key, std::string_view value);
  // KEY=VALUE texts in order; the first failure's result, else code 0.
  Result apply_overrides(std::span<const std::string> texts);
  Layer& override_layer() { return *cli_layer_; }

  // The monotonic clock for the autosave, in nanoseconds (tests use a fake).
  using Clock = int64_t (*)();
  void set_clock(Clock clock) { clock_ = clock; }

 private:
  void adopt_kept_member(VarBase& var);
  void apply_pending_override(VarBase& var);

  std::map<std::string, VarBase*, std::less<>> registry_;
  std::unique_ptr<nlohmann::json> document_;
  std::map<std::string, std::string, std::less<>> pending_;
  std::unique_ptr<Layer> cli_layer_;
  LoadOptions options_;
  bool dirty_ = false;
  bool autosave_pending_ = false;
  bool saving_disabled_ = false;
  int64_t last_change_ = 0;
  Clock clock_;
};

// The process-wide store, created on first use and destroyed at exit.
Store& store();
// The process-wide store's operations.
VarBase* find(std::string_view key);
void for_each(const std::function<void(VarBase&)>& fn);
Result load(LoadOptions options);
Result save();
Result save_if_dirty();
void poll_autosave();
bool is_dirty();
const LoadOptions& load_options();
Result apply_override(std::string_view key, std::string_view value);
Result apply_overrides(std::span<const std::string> texts);
Layer& override_layer();

}  // namespace skellan::config

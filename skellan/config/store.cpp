// File: skellan/config/store.cpp
//
// The registry of configuration variables and the document of kept
// settings-file members. No locks: one thread at a time (see store.h).
#include "skellan/config/store.h"

#include <chrono>
#include <exception>
#include <limits>
#include <string>

#include <nlohmann/json.hpp>

#include "skellan/config/layer.h"
#include "skellan/config/settings_text.h"
#include "skellan/config/var_base.h"
#include "skellan/log/log.h"

namespace skellan::config {
namespace {

constexpr log::Logger kLog("skellan::config");

int64_t steady_now_ns() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

Store::Store()
    : document_(std::make_unique<nlohmann::json>(nlohmann::json::object())),
      cli_layer_(std::make_unique<Layer>("cli", std::numeric_limits<int32_t>::max(), true)),
      clock_(&steady_now_ns) {}

Store::~Store() {
  for (auto& [key, var] : registry_) {
    var->store_ = nullptr;
    var->registered_ = false;
  }
}

VarBase* Store::find(std::string_view key) const {
  auto found = registry_.find(key);
  return found == registry_.end() ? nullptr : found->second;
}

void Store::for_each(const std::function<void(VarBase&)>& fn) const {
  for (const auto& [key, var] : registry_) fn(*var);
}

void Store::register_var(VarBase& var) {
  if (!registry_.emplace(var.key(), &var).second) {
    kLog.fatal("Config var '{}' is registered twice", var.key());
  }
  adopt_kept_member(var);
  apply_pending_override(var);
}

void Store::adopt_kept_member(VarBase& var) {
  if (!var.persist()) return;

  // The kept member of the key, or else of the first alias that has one.
  nlohmann::json& document = *document_;
  std::string member = var.key();
  bool through_alias = false;
  if (!document.contains(member)) {
    member.clear();
    for (const std::string& alias : var.aliases()) {
      if (document.contains(alias)) {
        member = alias;
        through_alias = true;
        break;
      }
    }
  }
  if (member.empty()) return;
  if (const std::string raw = raw_number_in(document[member]); !raw.empty()) {
    kLog.warning("Ignoring invalid value for '{}': number out of range: {}", var.key(), raw);
    return;
  }
  try {
    var.ops().from_json(var, document[member], true);
  } catch (const std::exception& error) {
    kLog.warning("Ignoring invalid value for '{}': {}", var.key(), error.what());
    return;
  }
  document.erase(member);
  if (through_alias) {
    dirty_ = true;
    autosave_pending_ = true;
  }
}

void Store::apply_pending_override(VarBase& var) {
  auto found = pending_.find(var.key());
  if (found == pending_.end()) return;
  const std::string value = std::move(found->second);
  pending_.erase(found);
  try {
    var.ops().from_text(var, cli_layer_.get(), value);
  } catch (const std::exception& error) {
    kLog.error("Invalid override '{}' for '{}': {}", value, var.key(), error.what());
  }
}

void Store::unregister_var(VarBase& var) {
  auto found = registry_.find(var.key());
  if (found != registry_.end() && found->second == &var) registry_.erase(found);
  if (!var.persist() || !var.has_user_value()) return;
  // Kept so that a later save still writes it and a variable registering
  // later under this key takes it again.
  try {
    nlohmann::json value;
    var.ops().to_json(value, var, true);
    (*document_)[var.key()] = std::move(value);
  } catch (const std::exception& error) {
    kLog.error("Failed to keep the value of '{}': {}", var.key(), error.what());
  }
}

void Store::mark_dirty(VarBase& var) {
  if (!var.persist()) return;
  // A stale or rejected member of this key must not come back on save.
  document_->erase(var.key());
  dirty_ = true;
  autosave_pending_ = true;
  last_change_ = clock_();
}

Store& store() {
  // Thread-safe on first use; destroyed at process exit, which clears the
  // store of every variable still registered.
  static std::unique_ptr<Store> instance = std::make_unique<Store>();
  return *instance;
}

VarBase* find(std::string_view key) { return store().find(key); }
void for_each(const std::function<void(VarBase&)>& fn) { store().for_each(fn); }
Result load(LoadOptions options) { return store().load(std::move(options)); }
Result save() { return store().save(); }
Result save_if_dirty() { return store().save_if_dirty(); }
void poll_autosave() { store().poll_autosave(); }
bool is_dirty() { return store().is_dirty(); }
const LoadOptions& load_options() { return store().load_options(); }
Result apply_override(std::string_view key, std::string_view value) {
  return store().apply_override(key, value);
}
Result apply_overrides(std::span<const std::string> texts) { return store().apply_overrides(texts); }
Layer& override_layer() { return store().override_layer(); }

}  // namespace skellan::config

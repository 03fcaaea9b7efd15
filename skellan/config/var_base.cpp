// File: skellan/config/var_base.cpp
//
// The untyped part of configuration variables: registration, text and JSON
// access through the operations table, and change notification.
#include "skellan/config/var_base.h"

#include <utility>

#include <nlohmann/json.hpp>

#include "config/signal.h"
#include "skellan/config/layer.h"
#include "skellan/config/store.h"
#include "skellan/log/log.h"

namespace skellan::config {
namespace {

constexpr log::Logger kLog("skellan::config");

}  // namespace

VarBase::VarBase(Store* store, std::string key, const void* type_tag, const VarOps* ops,
                 bool persist)
    : store_(store), key_(std::move(key)), type_tag_(type_tag), ops_(ops), persist_(persist) {}

VarBase::~VarBase() = default;

void VarBase::attach() {
  if (store_) store_->register_var(*this);
  registered_ = true;
}

void VarBase::detach() {
  if (!registered_) return;
  registered_ = false;
  if (store_) store_->unregister_var(*this);
  signal_.reset();
}

void VarBase::mark_dirty() {
  if (registered_ && store_) store_->mark_dirty(*this);
}

bool VarBase::is_locked() const { return layer_ && !layer_->yields_to_user(); }

void VarBase::to_json(nlohmann::json& out) const { ops_->to_json(out, *this, false); }

std::string VarBase::text() const {
  nlohmann::json value;
  to_json(value);
  if (value.is_string()) return value.get<std::string>();
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void VarBase::set_json(const nlohmann::json& value) {
  try {
    ops_->from_json(*this, value, false);
  } catch (const InvalidValueError&) {
    throw;
  } catch (const std::exception& error) {
    throw InvalidValueError(error.what());
  }
}

void VarBase::set_text(std::string_view text) {
  try {
    ops_->from_text(*this, nullptr, text);
  } catch (const InvalidValueError&) {
    throw;
  } catch (const std::exception& error) {
    throw InvalidValueError(error.what());
  }
}

Connection VarBase::connect(ChangeCallback callback) {
  if (!signal_) signal_ = std::make_shared<detail::Signal>();
  uint64_t id = signal_->next_id++;
  signal_->slots.push_back(std::make_shared<detail::Slot>(detail::Slot{id, std::move(callback), true}));
  return Connection(signal_, id);
}

Connection VarBase::on_change(std::function<void()> callback) {
  return connect([callback = std::move(callback)](const void*, const void*) { callback(); });
}

void VarBase::emit_change(const void* new_value, const void* old_value) {
  if (!signal_ || signal_->slots.empty()) return;
  if (signal_->emitting) {
    kLog.debug("Skipped nested change notification for '{}'", key_);
    return;
  }
  // The strong reference keeps the signal alive even if a callback destroys
  // the variable's last connection or detaches it.
  std::shared_ptr<detail::Signal> signal = signal_;
  std::vector<std::shared_ptr<detail::Slot>> snapshot = signal->slots;
  struct EmittingScope {
    detail::Signal& signal;
    ~EmittingScope() { signal.emitting = false; }
  } scope{*signal};
  signal->emitting = true;
  for (const auto& slot : snapshot) {
    if (!slot->connected) continue;
    slot->fn(new_value, old_value);
  }
}

}  // namespace skellan::config

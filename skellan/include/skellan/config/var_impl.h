// File: skellan/config/var_impl.h
//
// The member definitions of Var<T>. Include this only in the one .cpp that
// instantiates Var for a value type (`template class Var<MyEnum>;`), with an
// `extern template class Var<MyEnum>;` in the header that declares the type,
// so the code is compiled once per type.
#pragma once

#include <algorithm>

#include "skellan/config/convert.h"
#include "skellan/config/store.h"
#include "skellan/config/var.h"

namespace skellan::config {
namespace detail {

template <typename T>
struct VarOpsOf {
  static void to_json(nlohmann::json& out, const VarBase& base, bool use_user) {
    const auto& var = static_cast<const Var<T>&>(base);
    const T& value = use_user && var.user_value() ? *var.user_value() : var.get();
    ValueCodec<T>::to_json(out, value);
  }
  static void from_json(VarBase& base, const nlohmann::json& value, bool from_file) {
    T converted = ValueCodec<T>::from_json(value);
    static_cast<Var<T>&>(base).set(std::move(converted), from_file);
  }
  static void from_text(VarBase& base, Layer* layer, std::string_view text) {
    T converted = ValueCodec<T>::from_text(text);
    auto& var = static_cast<Var<T>&>(base);
    if (layer) {
      var.set_on_layer(*layer, std::move(converted));
    } else {
      var.set(std::move(converted), false);
    }
  }

  static Var<T>& checked(VarBase& var) {
    Var<T>* typed = var_cast<T>(var);
    if (!typed) throw InvalidValueError("type mismatch");
    return *typed;
  }
  static void set_override(Layer& layer, VarBase& var, std::string_view text) {
    Var<T>& typed = checked(var);
    typed.set_on_layer(layer, ValueCodec<T>::from_text(text));
  }
  static void set_user(VarBase& var, std::string_view text) {
    Var<T>& typed = checked(var);
    typed.set(ValueCodec<T>::from_text(text), false);
  }
  static void pin(Layer& layer, VarBase& var) {
    Var<T>& typed = checked(var);
    typed.set_on_layer(layer, typed.default_value());
  }
  static void check(const VarBase& var, std::string_view text) {
    if (!var_cast<T>(var)) throw InvalidValueError("type mismatch");
    (void)ValueCodec<T>::from_text(text);
  }

  static constexpr VarOps kVarOps = {&to_json, &from_json, &from_text};
  static constexpr BindingOps kBindingOps = {&set_override, &set_user, &pin, &check};
};

}  // namespace detail

template <typename T>
const VarOps& Var<T>::var_ops() {
  return detail::VarOpsOf<T>::kVarOps;
}

template <typename T>
const BindingOps& Var<T>::binding_ops() {
  return detail::VarOpsOf<T>::kBindingOps;
}

template <typename T>
Var<T>::Var(std::string key, T default_value, Options options)
    : Var(&config::store(), std::move(key), std::move(default_value), std::move(options)) {}

// The variable is complete before it attaches: registration may already
// give it the settings file's value or a pending override.
template <typename T>
Var<T>::Var(Store* store, std::string key, T default_value, Options options)
    : VarBase(store, std::move(key), config::type_tag<T>(), &var_ops(), options.persist),
      options_(std::move(options)),
      default_value_(normalize(std::move(default_value))),
      value_(default_value_) {
  attach();
}

template <typename T>
Var<T>::~Var() {
  for (const LayerValue& entry : layer_values_) entry.layer->remove(*this);
  layer_values_.clear();
  detach();
}

template <typename T>
T Var<T>::normalize(T value) const {
  if constexpr (std::is_same_v<T, int>) {
    if (options_.min && value < *options_.min) value = *options_.min;
    if (options_.max && value > *options_.max) value = *options_.max;
  }
  if (options_.sanitize) value = options_.sanitize(std::move(value));
  return value;
}

template <typename T>
void Var<T>::drop_yielding_layers() {
  auto yielding = [](const LayerValue& entry) { return entry.layer->yields_to_user(); };
  for (const LayerValue& entry : layer_values_) {
    if (yielding(entry)) entry.layer->remove(*this);
  }
  std::erase_if(layer_values_, yielding);
}

template <typename T>
void Var<T>::recompute() {
  const T* next;
  if (!layer_values_.empty()) {
    next = &layer_values_.front().value;
    layer_ = layer_values_.front().layer;
  } else {
    next = user_value_ ? &*user_value_ : &default_value_;
    layer_ = nullptr;
  }
  if (*next == value_) return;
  T old = std::move(value_);
  value_ = *next;
  emit_change(&value_, &old);
}

template <typename T>
void Var<T>::set(T value, bool from_file) {
  T normalized = normalize(std::move(value));
  bool changed = !user_value_ || !(*user_value_ == normalized);
  user_value_ = std::move(normalized);
  has_user_value_ = true;
  if (!from_file) {
    drop_yielding_layers();
    if (changed) mark_dirty();
  }
  recompute();
}

template <typename T>
void Var<T>::set_on_layer(Layer& layer, T value) {
  T normalized = normalize(std::move(value));
  for (LayerValue& entry : layer_values_) {
    if (entry.layer == &layer) {
      entry.value = std::move(normalized);
      recompute();
      return;
    }
  }
  // In front of the first entry of lower or equal priority: among equal
  // priorities the newest entry comes first.
  auto place = std::find_if(layer_values_.begin(), layer_values_.end(),
                            [&](const LayerValue& entry) {
                              return entry.layer->priority() <= layer.priority();
                            });
  layer_values_.insert(place, LayerValue{&layer, std::move(normalized)});
  layer.add(*this);
  recompute();
}

template <typename T>
void Var<T>::reset() {
  if (!user_value_) return;
  user_value_.reset();
  has_user_value_ = false;
  drop_yielding_layers();
  mark_dirty();
  recompute();
}

template <typename T>
std::span<const std::string> Var<T>::aliases() const {
  return options_.aliases;
}

template <typename T>
void Var<T>::release_layer(Layer& layer) {
  std::erase_if(layer_values_, [&](const LayerValue& entry) { return entry.layer == &layer; });
  recompute();
}

}  // namespace skellan::config

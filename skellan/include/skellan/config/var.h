// File: skellan/config/var.h
//
// The typed configuration variable. Each `Var<T>` keeps a default, an
// optional user value (from the settings file or the user), the values that
// override layers force on it, and the effective value the program reads:
// the highest-priority layer's value (of equal priorities, the layer that
// set its value last), else the user value, else the default.
//
// Instantiated for std::string, bool and int here (var.cpp) and for each
// setting enumeration beside that enumeration (see var_impl.h).
//
// Threads: no lock and no atomic; every operation, and every change
// callback, runs on the calling thread, one thread at a time.
#pragma once

#include <concepts>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "skellan/config/layer.h"
#include "skellan/config/var_base.h"

namespace skellan::config {

// The construction options of a Var<T>.
template <typename T>
struct VarOptions {
  // Bounds, applied by Var<int> only (minimum first, then maximum).
  std::optional<T> min{};
  std::optional<T> max{};
  // Replaces every candidate value (after the clamp for int); may be null.
  T (*sanitize)(T) = nullptr;
  // Older keys under which the settings file may hold the value.
  std::vector<std::string> aliases{};
  // The user value is read from and written to the settings file.
  bool persist = true;
};

// The typed text operations of a settings binding row. Each checks the
// variable's type tag first and throws InvalidValueError("type mismatch")
// before touching a variable of another value type.
struct BindingOps {
  // Converts the text and forces it on the variable through `layer`.
  void (*set_override)(Layer& layer, VarBase& var, std::string_view text);
  // Converts the text and sets it as the user's value.
  void (*set_user)(VarBase& var, std::string_view text);
  // Forces the variable's default through `layer`.
  void (*pin)(Layer& layer, VarBase& var);
  // Converts the text and discards it; throws when it is refused.
  void (*check)(const VarBase& var, std::string_view text);
};

namespace detail {
// One object per value type; its address is the type's tag.
template <typename T>
inline constexpr char kTypeTagObject = 0;
}  // namespace detail

template <typename T>
const void* type_tag() {
  return &detail::kTypeTagObject<T>;
}

template <typename T>
class Var final : public VarBase {
 public:
  using Options = VarOptions<T>;

  // Registers with the process-wide store.
  Var(std::string key, T default_value, Options options = {});
  // Registers with `store`; null leaves the variable without a store.
  Var(Store* store, std::string key, T default_value, Options options = {});
  ~Var() override;

  // The effective value.
  const T& get() const { return value_; }
  const T& default_value() const { return default_value_; }
  const std::optional<T>& user_value() const { return user_value_; }
  // The options given at construction (bounds, normaliser, aliases).
  const Options& options() const { return options_; }

  // Makes `value` (normalised) the user value. A user change (`from_file`
  // false) also removes the values of layers that yield to the user and
  // marks the store dirty when the user value changed.
  void set(T value, bool from_file = false);
  // Makes `value` (normalised) the one `layer` forces. Never marks the
  // store dirty.
  void set_on_layer(Layer& layer, T value);

  void reset() override;
  std::span<const std::string> aliases() const override;
  void release_layer(Layer& layer) override;

  // Connects a callback taking the new effective value.
  template <typename Callback>
    requires std::invocable<Callback&, const T&>
  Connection on_change(Callback callback) {
    return connect([callback = std::move(callback)](const void* new_value, const void*) mutable {
      callback(*static_cast<const T*>(new_value));
    });
  }
  using VarBase::on_change;

  static const VarOps& var_ops();
  static const BindingOps& binding_ops();

 private:
  struct LayerValue {
    Layer* layer;
    T value;
  };

  T normalize(T value) const;
  void drop_yielding_layers();
  void recompute();

  Options options_;
  T default_value_;
  std::optional<T> user_value_;
  std::vector<LayerValue> layer_values_;
  T value_;
};

// The variable as a Var<T>, or null when it holds another value type.
template <typename T>
Var<T>* var_cast(VarBase& var) {
  return var.type_tag() == config::type_tag<T>() ? static_cast<Var<T>*>(&var) : nullptr;
}
template <typename T>
const Var<T>* var_cast(const VarBase& var) {
  return var.type_tag() == config::type_tag<T>() ? static_cast<const Var<T>*>(&var) : nullptr;
}

extern template class Var<std::string>;
extern template class Var<bool>;
extern template class Var<int>;

}  // namespace skellan::config

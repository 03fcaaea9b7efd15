// File: skellan/config/var_base.h
//
// The untyped part of a configuration variable ("config var"): its dotted
// key, its registration with a store, the override layer in force, the
// per-type operations table and the change signal. `Var<T>` (var.h) derives
// from it and keeps the typed values.
//
// Threads: configuration work (registering, setting, overriding and every
// change callback) runs on one thread at a time, in practice the main
// thread. Nothing here takes a lock; the only atomics are the reference
// counts of the shared signal records.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace skellan::config {

class Layer;
class Store;
class VarBase;

namespace detail {
struct Signal;
}  // namespace detail

// A value that a variable's type refuses. The message is one of the fixed
// conversion texts ("expected an integer", ...).
class InvalidValueError : public std::exception {
 public:
  explicit InvalidValueError(const char* message) : message_(message) {}
  explicit InvalidValueError(std::string message) : message_(std::move(message)) {}
  const char* what() const noexcept override { return message_.c_str(); }

 private:
  std::string message_;
};

// The per-type operations table; one static table per value type.
struct VarOps {
  // Writes the user value when `use_user` is set and one is held, else the
  // effective value.
  void (*to_json)(nlohmann::json& out, const VarBase& var, bool use_user);
  // Converts and sets the user value; `from_file` marks a settings-file
  // value. Throws InvalidValueError (or the JSON library's error).
  void (*from_json)(VarBase& var, const nlohmann::json& value, bool from_file);
  // Converts; with a layer sets that layer's value, without one sets the
  // user value as a user change. Throws InvalidValueError.
  void (*from_text)(VarBase& var, Layer* layer, std::string_view text);
};

// A callback's connection to a variable's change signal. Move-only; the
// destructor disconnects. Never keeps the signal or the variable alive: once
// the variable drops its signal the handle is inert.
class Connection {
 public:
  Connection() = default;
  Connection(std::weak_ptr<detail::Signal> signal, uint64_t id);
  Connection(Connection&& other) noexcept;
  Connection& operator=(Connection&& other) noexcept;
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  ~Connection();

  void disconnect();
  // Empties the handle and leaves the callback connected for as long as the
  // variable keeps its signal.
  void release();
  bool connected() const;

 private:
  std::weak_ptr<detail::Signal> signal_;
  uint64_t id_ = 0;
};

using ChangeCallback = std::function<void(const void* new_value, const void* old_value)>;

class VarBase {
 public:
  virtual ~VarBase();
  VarBase(const VarBase&) = delete;
  VarBase& operator=(const VarBase&) = delete;

  // Drops the user value.
  virtual void reset() = 0;
  // Further keys under which the settings file may hold the value.
  virtual std::span<const std::string> aliases() const = 0;
  // Drops the value that `layer` forces and recomputes the effective value.
  virtual void release_layer(Layer& layer) = 0;

  const std::string& key() const { return key_; }
  const void* type_tag() const { return type_tag_; }
  const VarOps& ops() const { return *ops_; }
  bool persist() const { return persist_; }
  bool registered() const { return registered_; }
  bool has_user_value() const { return has_user_value_; }
  // The layer whose value is in effect, or null.
  Layer* layer() const { return layer_; }
  Store* store() const { return store_; }

  // True while a layer that does not yield to the user holds the value.
  bool is_locked() const;
  // The effective value as JSON.
  void to_json(nlohmann::json& out) const;
  // The effective value as text: a string as it is, anything else in its
  // compact JSON form.
  std::string text() const;
  // Sets the user value from JSON (not from the file) or text. Throws
  // InvalidValueError with the conversion's message; the variable is then
  // unchanged.
  void set_json(const nlohmann::json& value);
  void set_text(std::string_view text);

  // Connects a callback that receives pointers to the new and the old
  // effective value. Callbacks run synchronously, in connection order.
  Connection connect(ChangeCallback callback);
  Connection on_change(std::function<void()> callback);

 protected:
  VarBase(Store* store, std::string key, const void* type_tag, const VarOps* ops, bool persist);

  // Registers with the store; the store may set the value at once.
  void attach();
  // Leaves the store (which keeps a persisted user value) and drops every
  // callback.
  void detach();
  // Tells the store that the user value changed.
  void mark_dirty();
  // Runs the callbacks; a change of this variable from inside one of its own
  // callbacks keeps its value but is not notified again.
  void emit_change(const void* new_value, const void* old_value);

  Layer* layer_ = nullptr;
  bool has_user_value_ = false;

 private:
  friend class Store;

  Store* store_;
  std::string key_;
  const void* type_tag_;
  const VarOps* ops_;
  bool persist_;
  bool registered_ = false;
  std::shared_ptr<detail::Signal> signal_;
};

}  // namespace skellan::config

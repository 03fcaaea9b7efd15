// File: skellan/config/store.h
//
// The configuration store: the registry of variables by key, the document
// of kept settings-file members and the dirty state. One store serves the
// process (`store()`); tests may build their own.
//
// The store takes no locks. Only its creation by `store()` is safe against
// concurrent first calls; every other operation, and every change of a
// variable, runs on one thread at a time (the main thread in the program).
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace skellan::config {

class VarBase;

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

 private:
  std::map<std::string, VarBase*, std::less<>> registry_;
  std::unique_ptr<nlohmann::json> document_;
  bool dirty_ = false;
};

// The process-wide store, created on first use and destroyed at exit.
Store& store();
// `find` and `for_each` of the process-wide store.
VarBase* find(std::string_view key);
void for_each(const std::function<void(VarBase&)>& fn);

}  // namespace skellan::config

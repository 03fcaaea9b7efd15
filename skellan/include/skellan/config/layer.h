// File: skellan/config/layer.h
//
// An override source: the command line, the environment, an online host.
// A layer forces values on variables; the highest-priority layer holding a
// variable decides its effective value. A layer that yields to the user
// gives way when the user sets or resets the variable; one that does not
// locks it.
//
// The layer does not own its variables; a variable leaves every layer it is
// on when destroyed, and a destroyed layer releases every variable it holds.
// Same thread rule as the variables: one thread at a time, no locks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace skellan::config {

class VarBase;

class Layer {
 public:
  // A priority below 1 is stored as 1.
  Layer(std::string name, int32_t priority, bool yields_to_user);
  // Releases every variable still held; each drops this layer's value and
  // may notify its callbacks.
  ~Layer();
  Layer(const Layer&) = delete;
  Layer& operator=(const Layer&) = delete;

  const std::string& name() const { return name_; }
  int32_t priority() const { return priority_; }
  bool yields_to_user() const { return yields_to_user_; }
  // Variables this layer holds a value for, in the order they were added.
  const std::vector<VarBase*>& vars() const { return vars_; }

  bool contains(const VarBase& var) const;
  // Lists the variable unless it is listed already.
  void add(VarBase& var);
  // Unlists the variable without touching it.
  void remove(const VarBase& var);
  // Unlists the variable and has it drop this layer's value.
  void release(VarBase& var);

 private:
  std::string name_;
  int32_t priority_;
  bool yields_to_user_;
  std::vector<VarBase*> vars_;
};

}  // namespace skellan::config

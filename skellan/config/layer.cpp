// File: skellan/config/layer.cpp
//
// Override layers.
#include "skellan/config/layer.h"

#include <algorithm>
#include <utility>

#include "skellan/config/var_base.h"

namespace skellan::config {

Layer::Layer(std::string name, int32_t priority, bool yields_to_user)
    : name_(std::move(name)), priority_(std::max(priority, 1)), yields_to_user_(yields_to_user) {}

// The list is taken out first: each variable's release_layer may notify
// callbacks that touch this layer again.
Layer::~Layer() {
  std::vector<VarBase*> held = std::move(vars_);
  vars_.clear();
  for (VarBase* var : held) var->release_layer(*this);
}

bool Layer::contains(const VarBase& var) const {
  return std::find(vars_.begin(), vars_.end(), &var) != vars_.end();
}

void Layer::add(VarBase& var) {
  if (!contains(var)) vars_.push_back(&var);
}

void Layer::remove(const VarBase& var) { std::erase(vars_, &var); }

void Layer::release(VarBase& var) {
  if (!contains(var)) return;
  remove(var);
  var.release_layer(*this);
}

}  // namespace skellan::config

// File: skellan/config/var.cpp
//
// The text, flag and number variables, compiled once here.
#include "skellan/config/var.h"

#include "skellan/config/var_impl.h"

namespace skellan::config {

template class Var<std::string>;
template class Var<bool>;
template class Var<int>;

}  // namespace skellan::config

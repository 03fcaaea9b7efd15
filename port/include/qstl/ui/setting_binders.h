// Binders: they fill a control's Props so that the control reads and
// writes one settings variable directly, shows when the value differs from
// the default and greys itself while an override locks the variable. A
// callback the caller already gave (get, set, modified) stays; `disabled`
// is always wrapped so that the lock is tested first.
//
// The templates take any variable with get(), default_value(),
// set(value, bool) and is_locked(), as skellan::config::Var<T> has. Main
// thread only.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "qstl/ui/settings_window.h"
#include "qstl/ui/widgets.h"

namespace qstl::ui {
namespace detail {

// True while the variable is locked, else `inner`'s answer (false without
// one).
template <typename V>
std::function<bool()> lock_wrapper(const V& var, std::function<bool()> inner) {
  return [var = &var, inner = std::move(inner)] {
    if (var->is_locked()) return true;
    return inner ? inner() : false;
  };
}

std::function<bool()> config_disabled(const skellan::config::VarBase& var, std::function<bool()> inner);

// The modified test (when none is given) and the lock wrapper.
template <typename Props, typename V>
void bind_common(V& var, Props& props) {
  if (!props.modified) {
    props.modified = [v = &var] { return !(v->get() == v->default_value()); };
  }
  props.disabled = lock_wrapper(var, std::move(props.disabled));
}

}  // namespace detail

// Binds a dropdown through a fixed list of choices; position i of the
// options stands for choice i. The getter answers the first choice equal
// to the effective value, or -1.
template <typename V, typename T>
DropdownButton::Props bind_choices(V& var, std::vector<Choice<T>> choices, DropdownButton::Props props) {
  props.options.clear();
  std::vector<T> values;
  values.reserve(choices.size());
  for (Choice<T>& choice : choices) {
    props.options.push_back(DropdownButton::Option{std::move(choice.label), choice.enabled});
    values.push_back(std::move(choice.value));
  }
  if (!props.get) {
    props.get = [v = &var, values] {
      for (size_t i = 0; i < values.size(); ++i) {
        if (values[i] == v->get()) return static_cast<int>(i);
      }
      return -1;
    };
  }
  if (!props.set) {
    props.set = [v = &var, values](int index) {
      if (index < 0 || static_cast<size_t>(index) >= values.size()) return;
      v->set(values[static_cast<size_t>(index)], false);
    };
  }
  detail::bind_common(var, props);
  return props;
}

// The toggle binder.
template <typename V>
BoolButton::Props bind(V& var, BoolButton::Props props) {
  if (!props.get) props.get = [v = &var] { return static_cast<bool>(v->get()); };
  if (!props.set) props.set = [v = &var](bool on) { v->set(on, false); };
  detail::bind_common(var, props);
  return props;
}

// The number binder: the variable's declared bounds replace the Props'.
template <typename V>
NumberButton::Props bind(V& var, NumberButton::Props props) {
  if (!props.get) props.get = [v = &var] { return static_cast<int>(v->get()); };
  if (!props.set) props.set = [v = &var](int value) { v->set(value, false); };
  if (var.options().min) props.min = *var.options().min;
  if (var.options().max) props.max = *var.options().max;
  detail::bind_common(var, props);
  return props;
}

}  // namespace qstl::ui

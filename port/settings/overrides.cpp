// Overrides of the settings from the command line, the environment and the
// host of an online game.
#include "qstl/settings/overrides.h"

#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "settings/env_translate.h"
#include "skellan/config/layer.h"

namespace qstl {
namespace {

using skellan::config::InvalidValueError;
using skellan::config::Layer;
using skellan::config::VarBase;

// Puts setting values from the command line, the environment and an online host into three
// separate layers, so one source can be withdrawn without touching the others. All of them go
// through the table from settings_env_overrides(), whose bindings parse, check and store the text
// for a variable. A bad command-line or environment entry is reported and skipped, while a bad
// host value refuses the whole set. clear_host_settings releases what the host's layer holds.
constexpr uint8_t kNetSynced = 1;
// A forced setting takes host_value from the binding table; a synced one takes what the host sent.
constexpr uint8_t kNetForced = 2;

}  // namespace

Layer& command_line_layer() {
  // The function-local static is built on first use, so the layer is ready even for callers that
  // run during start-up.
  static Layer layer("command line", 150, true);
  return layer;
}

Layer& environment_layer() {
  static Layer layer("environment", 200, false);
  return layer;
}

Layer& netplay_layer() {
  static Layer layer("netplay", 1000, false);
  return layer;
}

const SettingBinding* find_setting_binding(const VarBase* var) {
  for (const SettingBinding& binding : settings_env_overrides()) {
    if (binding.var == var) return &binding;
  }
  return nullptr;
}

const SettingBinding* find_setting_binding(std::string_view key) {
  const auto table = settings_env_overrides();
  // All keys are tried before any alias, so a setting's real key wins over the same word used as
  // an alias earlier in the table.
  for (const SettingBinding& binding : table) {
    if (binding.var->key() == key) return &binding;
  }
  for (const SettingBinding& binding : table) {
    for (const std::string& alias : binding.var->aliases()) {
      if (alias == key) return &binding;
    }
  }
  return nullptr;
}

int apply_cvars(std::span<const std::string> values) {
  int applied = 0;
  for (const std::string& text : values) {
    // Splits at the first equals sign: "a=b=c" sets a to "b=c", and "a=" passes on an empty value.
    const size_t equals = text.find('=');
    if (text.empty() || equals == std::string::npos) {
      std::fprintf(stderr, "qstl: --cvar '%s': expected key=value\n", text.c_str());
      continue;
    }
    const std::string key = text.substr(0, equals);
    const std::string value = text.substr(equals + 1);
    const SettingBinding* binding = find_setting_binding(key);
    if (binding == nullptr) {
      std::fprintf(stderr, "qstl: --cvar: unknown setting '%s'\n", key.c_str());
      continue;
    }
    try {
      binding->set_override(command_line_layer(), *binding->var, value);
      // Counted only after the override was accepted, since a refused value throws past this line.
      ++applied;
    } catch (const InvalidValueError& error) {
      std::fprintf(stderr, "qstl: --cvar %s=%s: %s\n", key.c_str(), value.c_str(), error.what());
    }
  }
  return applied;
}

void apply_env_overrides() {
  for (const SettingBinding& binding : settings_env_overrides()) {
    if (binding.env == nullptr) continue;
    const char* text = getenv_nonempty(binding.env);
    if (text == nullptr) continue;
    const auto translated = settings_detail::translate_env(binding.env_kind, text);
    if (!translated) {
      std::fprintf(stderr, "qstl: ignoring %s=%s (not a valid value)\n", binding.env, text);
      continue;
    }
    try {
      binding.set_override(environment_layer(), *binding.var, *translated);
    } catch (const InvalidValueError& error) {
      std::fprintf(stderr, "qstl: ignoring %s=%s: %s\n", binding.env, text, error.what());
    }
  }
}

const char* env_var_forcing(const VarBase* var) {
  const SettingBinding* binding = find_setting_binding(var);
  if (binding == nullptr || binding->env == nullptr) return nullptr;
  // Asks the layer and not the environment, so a variable whose value was ignored as invalid is
  // not reported as forcing the setting.
  return environment_layer().contains(*var) ? binding->env : nullptr;
}

// Works in two passes: the first checks the values and changes nothing, the second applies them. A
// refusal therefore leaves the current settings, including earlier host values, as they were.
bool apply_host_settings(const nlohmann::json& values) {
  if (!values.is_object()) {
    std::fprintf(stderr, "qstl: net: settings: the host's values are not an object\n");
    return false;
  }
  for (const auto& [key, value] : values.items()) {
    const SettingBinding* binding = find_setting_binding(key);
    // The host may name only synced settings; an unknown key or one of another kind refuses the
    // whole set.
    if (binding == nullptr || binding->net != kNetSynced) {
      std::fprintf(stderr, "qstl: net: settings: '%s' is not a synced setting\n", key.c_str());
      return false;
    }
    try {
      binding->check(*binding->var, json_value_text(value));
    } catch (const InvalidValueError& error) {
      std::fprintf(stderr, "qstl: net: settings: %s=%s: %s\n", key.c_str(), value.dump().c_str(),
                   error.what());
      return false;
    }
  }
  for (const SettingBinding& binding : settings_env_overrides()) {
    if (binding.net != kNetForced || binding.host_value == nullptr) continue;
    try {
      // The table's own forced values are checked here as well, because the second pass sets them
      // without catching an error.
      binding.check(*binding.var, binding.host_value);
    } catch (const InvalidValueError& error) {
      std::fprintf(stderr, "qstl: net: settings: %s=%s: %s\n", binding.var->key().c_str(),
                   binding.host_value, error.what());
      return false;
    }
  }
  // Everything checked: only now does anything change.
  clear_host_settings();
  for (const SettingBinding& binding : settings_env_overrides()) {
    if (binding.net == kNetSynced) {
      const auto member = values.find(binding.var->key());
      if (member != values.end()) {
        binding.set_override(netplay_layer(), *binding.var, json_value_text(*member));
      } else {
        // A synced setting that the host did not send is still pinned in the layer, and so is a
        // forced one without a host_value.
        binding.pin(netplay_layer(), *binding.var);
      }
    } else if (binding.net == kNetForced) {
      if (binding.host_value != nullptr) {
        binding.set_override(netplay_layer(), *binding.var, binding.host_value);
      } else {
        binding.pin(netplay_layer(), *binding.var);
      }
    }
  }
  return true;
}

// Builds the host's side of apply_host_settings: an object keyed by setting name, holding synced
// settings only, since that function refuses other keys.
nlohmann::json host_settings_json() {
  nlohmann::json values = nlohmann::json::object();
  for (const SettingBinding& binding : settings_env_overrides()) {
    if (binding.net != kNetSynced) continue;
    nlohmann::json value;
    binding.var->to_json(value);
    values[binding.var->key()] = std::move(value);
  }
  return values;
}

void clear_host_settings() {
  Layer& layer = netplay_layer();
  // Releasing unlists the variable, so take a copy of the list first.
  const std::vector<VarBase*> held = layer.vars();
  for (VarBase* var : held) layer.release(*var);
}

bool host_settings_active() { return !netplay_layer().vars().empty(); }

std::string json_value_text(const nlohmann::json& value) {
  // A string is returned bare, without JSON quotes, so "on" arrives as on. Other values use their
  // compact JSON form, such as 75 or true.
  if (value.is_string()) return value.get<std::string>();
  // The replace handler substitutes invalid UTF-8 where the default one would throw.
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

const char* getenv_nonempty(const char* name) {
  if (name == nullptr) return nullptr;
  const char* value = std::getenv(name);
  // An empty variable counts as unset, so callers need to test only for null.
  return value != nullptr && value[0] != '\0' ? value : nullptr;
}

}  // namespace qstl

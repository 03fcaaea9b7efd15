// File: qstl/settings/overrides.h
//
// The three override sources above the user's settings: "--cvar" options
// (the "command line" layer, priority 150, gives way to a user change), the
// QSTL_* environment variables ("environment", 200, locks) and the host of
// an online game or a harness run ("netplay", 1000, locks).
//
// Threads: start-up and the online session call these one at a time on the
// main thread; the layer accessors are safe under concurrent first calls.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "qstl/settings/settings.h"

namespace qstl {

skellan::config::Layer& command_line_layer();
skellan::config::Layer& environment_layer();
skellan::config::Layer& netplay_layer();

// The binding of a variable, or null.
const SettingBinding* find_setting_binding(const skellan::config::VarBase* var);
// The binding whose key equals `key` exactly, else the first one with such
// an alias key, else null.
const SettingBinding* find_setting_binding(std::string_view key);

// Applies KEY=VALUE texts in order onto the command-line layer; reports
// each bad one on standard error and returns how many were applied.
int apply_cvars(std::span<const std::string> values);
// Applies the environment table onto the environment layer; reports bad
// values on standard error.
void apply_env_overrides();
// The environment variable forcing the variable right now, or null.
const char* env_var_forcing(const skellan::config::VarBase* var);

// Replaces the netplay layer by the host's values (an object of synced
// settings; an empty object pins them at their defaults) and the forced
// settings' fixed values. Checks everything first: on any refusal it prints
// why and returns false with nothing changed.
bool apply_host_settings(const nlohmann::json& values);
// The synced settings' effective values as the host sends them.
nlohmann::json host_settings_json();
void clear_host_settings();
bool host_settings_active();

// A JSON string's content, or any other value's compact JSON text.
std::string json_value_text(const nlohmann::json& value);
// The variable's value, or null when the name is null or the variable is
// unset or empty.
const char* getenv_nonempty(const char* name);

}  // namespace qstl

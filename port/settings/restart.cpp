// Restart tracking, policy counts and the game bindings' start-up step.
#include "qstl/settings/restart.h"

#include <nlohmann/json.hpp>

#include "qstl/bindings/game_config.h"
#include "qstl/settings/settings.h"

namespace qstl {
namespace {

using skellan::config::VarBase;

// Remembers the values that restart-bound settings had at a chosen moment and later reports which
// of them differ, so a change that is undone drops off the list again. The baseline pairs a
// variable with its JSON form; until record_restart_baseline has filled it, nothing is reported.
// The policy count reads the same settings table, while the game bindings are independent of both.
struct BaselineEntry {
  VarBase* var;
  nlohmann::json value;
};

std::vector<BaselineEntry>& baseline() {
  static std::vector<BaselineEntry> entries;
  return entries;
}

std::vector<skellan::config::Connection>& game_connections() {
  static std::vector<skellan::config::Connection> connections;
  return connections;
}

// JSON gives variables of different value types one form that can be stored and compared.
nlohmann::json effective(const VarBase& var) {
  nlohmann::json value;
  var.to_json(value);
  return value;
}

}  // namespace

void record_restart_baseline() {
  baseline().clear();
  for (const SettingBinding& binding : settings_env_overrides()) {
    // Rows marked 2 are left out along with those marked 0, so they never appear as needing a
    // restart.
    if (binding.restart == 1) baseline().push_back({binding.var, effective(*binding.var)});
  }
}

std::vector<VarBase*> restart_required_vars(bool include_disc_path) {
  std::vector<VarBase*> changed;
  const VarBase* disc_path = &settings().backend.discPath;
  for (const BaselineEntry& entry : baseline()) {
    if (!include_disc_path && entry.var == disc_path) continue;
    if (effective(*entry.var) != entry.value) changed.push_back(entry.var);
  }
  return changed;
}

void rebaseline_restart_var(const VarBase* var) {
  for (BaselineEntry& entry : baseline()) {
    // A variable without a baseline entry matches nothing, and the call has no effect.
    if (entry.var == var) entry.value = effective(*entry.var);
  }
}

unsigned count_settings_with_net(uint8_t net) {
  unsigned count = 0;
  for (const SettingBinding& binding : settings_env_overrides()) {
    if (binding.net == net) ++count;
  }
  return count;
}

void bind_game_config() {
  // The static list holds the connections until exit. Each call appends a further full set, so one
  // call is enough.
  auto& connections = game_connections();
  connections.push_back(bind::day_speed());
  connections.push_back(bind::sunset_on_day_one());
  connections.push_back(bind::unlock_challenge());
  connections.push_back(bind::invincible_captains());
  connections.push_back(bind::infinite_sprays());
  connections.push_back(bind::idle_demo());
  connections.push_back(bind::skip_boot_logos());
  connections.push_back(bind::title_season());
  connections.push_back(bind::hide_hud());
  connections.push_back(bind::card_file_type());
  connections.push_back(bind::audio_enabled());
  connections.push_back(bind::panic_screen());
  connections.push_back(bind::master_volume());
  connections.push_back(bind::audio_debug());
  connections.push_back(bind::audio_voice_log());
  connections.push_back(bind::audio_dump_path());
  connections.push_back(bind::sched_debug());
}

}  // namespace qstl

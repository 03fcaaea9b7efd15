// File: qstl/settings/restart.h
//
// Restart tracking over the settings that take effect after a restart, the
// counts of forced and synced settings, and the start-up step that binds
// settings to the game. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "skellan/config/var_base.h"

namespace qstl {

// Records the effective value of every setting of restart class 1.
void record_restart_baseline();
// The recorded settings whose value differs now, in table order;
// "backend.discPath" only with include_disc_path.
std::vector<skellan::config::VarBase*> restart_required_vars(bool include_disc_path);
// Takes the variable's current value as its recorded one.
void rebaseline_restart_var(const skellan::config::VarBase* var);

// Rows of the binding table with this online policy (2 forced, 1 synced).
unsigned count_settings_with_net(uint8_t net);

// Connects the game bindings (seventeen connections, kept until exit).
void bind_game_config();

}  // namespace qstl

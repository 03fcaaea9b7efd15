// The registry of the actions other parts of the program offer to the
// settings window: one entry per action, replaced in place.
#include <array>

#include "qstl/ui/settings_rows.h"

namespace qstl::ui {
namespace {

constexpr int kActionCount = static_cast<int>(SettingsAction::CheckForUpdates) + 1;

std::array<SettingsActionEntry, kActionCount>& registry() {
  static std::array<SettingsActionEntry, kActionCount> entries;
  return entries;
}

bool in_range(SettingsAction action) {
  const int n = static_cast<int>(action);
  return n >= 0 && n < kActionCount;
}

}  // namespace

void register_settings_action(SettingsAction action, std::function<void()> run, std::function<std::string()> value) {
  if (!in_range(action)) return;
  SettingsActionEntry& entry = registry()[static_cast<size_t>(action)];
  entry.run = std::move(run);
  entry.value = std::move(value);
}

const SettingsActionEntry& settings_action_entry(SettingsAction action) {
  static const SettingsActionEntry kNone;
  if (!in_range(action)) return kNone;
  return registry()[static_cast<size_t>(action)];
}

std::string settings_action_value(SettingsAction action) {
  const SettingsActionEntry& entry = settings_action_entry(action);
  if (!entry.run) return "Not available yet";
  return entry.value ? entry.value() : std::string();
}

}  // namespace qstl::ui

// Stand-ins the saves window's tests install: the data folder, card A's
// storage, the file dialogs, the clock that names backups and failures
// injected at named steps of the file work. Each empty value restores the
// program's own. Main thread.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "qstl/ui/saves.h"
#include "skellan/file_select/file_select.h"

namespace qstl::ui::saves_testing {

void set_data_folder(std::optional<std::filesystem::path> folder);
void set_storage(std::optional<Storage> storage);

struct Dialogs {
  std::function<void(skellan::fs::DialogOptions, skellan::file_select::Callback)> open;
  std::function<void(skellan::file_select::ExportOptions, skellan::file_select::Callback)> export_file;
  std::function<bool()> is_open;
};
void set_dialogs(std::optional<Dialogs> dialogs);

// The time stamp new backups are named by.
void set_timestamp(std::function<std::string()> timestamp);

// Asked at each step of the file work with the step's name; true makes the
// step fail. Steps: "tmp-open", "tmp-write", "tmp-sync", "rename" (writing a
// file), "backup-folder", "backup-read", "backup-rename" (making a backup).
void set_fault(std::function<bool(std::string_view step)> fault);

}  // namespace qstl::ui::saves_testing

// The seams of the saves sources: the data folder, card A's storage, the
// file dialogs, the backup clock and injected failures, each the program's
// own until a test installs a stand-in.
#include "ui/saves/saves_hooks.h"

#include <utility>

#include "qstl/ui/saves_testing.h"

namespace qstl::ui {
namespace {

struct Hooks {
  std::optional<std::filesystem::path> data_folder;
  std::optional<Storage> storage;
  std::optional<saves_testing::Dialogs> dialogs;
  std::function<std::string()> timestamp;
  std::function<bool(std::string_view)> fault;
};

Hooks& hooks() {
  static Hooks* h = new Hooks();  // lives until exit
  return *h;
}

}  // namespace

namespace saves_testing {

void set_data_folder(std::optional<std::filesystem::path> folder) { hooks().data_folder = std::move(folder); }
void set_storage(std::optional<Storage> storage) { hooks().storage = std::move(storage); }
void set_dialogs(std::optional<Dialogs> dialogs) { hooks().dialogs = std::move(dialogs); }
void set_timestamp(std::function<std::string()> timestamp) { hooks().timestamp = std::move(timestamp); }
void set_fault(std::function<bool(std::string_view)> fault) { hooks().fault = std::move(fault); }

}  // namespace saves_testing

namespace saves_detail {

// These return references into the shared slots, so a later setter call changes what a held
// reference shows. Copy the value if it has to outlast that.
const std::optional<std::filesystem::path>& data_folder_override() { return hooks().data_folder; }
const std::optional<Storage>& storage_override() { return hooks().storage; }
const std::function<std::string()>& timestamp_override() { return hooks().timestamp; }

void open_dialog(skellan::fs::DialogOptions options, skellan::file_select::Callback callback) {
  // A test may install Dialogs with only some members filled; a member left empty falls through to
  // the system's dialog.
  if (hooks().dialogs && hooks().dialogs->open) {
    hooks().dialogs->open(std::move(options), std::move(callback));
    return;
  }
  skellan::file_select::open(std::move(options), std::move(callback));
}

void export_dialog(skellan::file_select::ExportOptions options, skellan::file_select::Callback callback) {
  if (hooks().dialogs && hooks().dialogs->export_file) {
    hooks().dialogs->export_file(std::move(options), std::move(callback));
    return;
  }
  skellan::file_select::export_file(std::move(options), std::move(callback));
}

bool dialog_open() {
  if (hooks().dialogs && hooks().dialogs->is_open) return hooks().dialogs->is_open();
  return skellan::file_select::is_open();
}

bool fault(std::string_view step) { return hooks().fault && hooks().fault(step); }

}  // namespace saves_detail
}  // namespace qstl::ui

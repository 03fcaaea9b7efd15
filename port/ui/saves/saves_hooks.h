// What the saves sources share behind their public interface: the stand-ins
// a test installed, the file dialogs they open (the system's or a test's)
// and the check for failures a test injects. Main thread.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "qstl/ui/saves.h"
#include "skellan/file_select/file_select.h"

namespace qstl::ui::saves_detail {

const std::optional<std::filesystem::path>& data_folder_override();
const std::optional<Storage>& storage_override();
const std::function<std::string()>& timestamp_override();

void open_dialog(skellan::fs::DialogOptions options, skellan::file_select::Callback callback);
void export_dialog(skellan::file_select::ExportOptions options, skellan::file_select::Callback callback);
bool dialog_open();
// True when a test made this step fail.
bool fault(std::string_view step);

}  // namespace qstl::ui::saves_detail

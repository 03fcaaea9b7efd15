// Stand-ins the settings window's tests install: the graphics backend the
// runtime reports and the file dialog the disc picker opens; and a way
// back to the state of a new process. Main thread.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "skellan/file_select/file_select.h"

namespace qstl::ui::testing {

struct BackendReport {
  int active = 0;            // the backend number the runtime started with
  std::string launch_value;  // "backend.graphicsBackend" at start-up
};
// Empty restores the runtime's report.
void set_backend_report(std::optional<BackendReport> report);
// Empty restores the system dialog.
void set_file_dialog(std::function<void(skellan::fs::DialogOptions, skellan::file_select::Callback)> open);
// Forgets the first press of "Check Now", as in a new process.
void forget_update_check_request();

}  // namespace qstl::ui::testing

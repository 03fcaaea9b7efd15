// The surroundings of a program run in a window on a test's own Xvfb
// server: its data and runtime folders in the test's scratch folder, dummy
// audio, the CPU adapter allowed and the update check kept off the network.
#pragma once

#include <filesystem>

#include "support/process.h"
#include "support/xvfb_server.h"

namespace test_support {

// Options for a window run on `server` whose data folder is folder/data and
// whose runtime folder is folder/runtime (made here, private to its owner),
// with the update check answering `update_mock` ("uptodate", "fail", ...).
// No disc, video driver or Wayland display comes from the test's own
// surroundings.
ProcessOptions window_run_options(const XvfbServer& server, const std::filesystem::path& folder,
                                  const char* update_mock = "uptodate");

}  // namespace test_support

// Where tests leave what a person may want to look at or listen to: the
// folder named by $QUISTAL_ARTIFACTS, else the build folder's test-artifacts
// (the folder above the test binary's), never the working directory.
#pragma once

#include <filesystem>

namespace test_support {

// The path for the artefact `name`, with its folder created.
std::filesystem::path artifact_path(const std::filesystem::path& name);

}  // namespace test_support

/*
 * Picks the artefact folder from the environment or from the running binary's own place, creates
 * it, and returns the path inside it.
 */
#include "support/artifacts.h"

#include <cstdlib>
#include <system_error>

namespace test_support {

std::filesystem::path artifact_path(const std::filesystem::path& name) {
  const char* chosen = std::getenv("QUISTAL_ARTIFACTS");
  std::error_code ec;
  std::filesystem::path dir;
  if (chosen != nullptr && chosen[0] != '\0') {
    dir = chosen;
  } else {
    // A binary at /b/tests/t gives /b/test-artifacts.
    dir = std::filesystem::canonical("/proc/self/exe", ec).parent_path().parent_path() / "test-artifacts";
  }
  std::filesystem::create_directories(dir, ec);
  return dir / name;
}

}  // namespace test_support

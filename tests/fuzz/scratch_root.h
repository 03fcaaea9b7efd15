// Where the fuzz targets that work on files keep them: a memory-backed
// folder when the system has one (/dev/shm), so that the syncs of the
// writers under test cost nothing and an input runs at the pace of the
// code rather than of the disk, otherwise the system's temporary folder.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <system_error>

namespace fuzz_support {

inline const std::filesystem::path& scratch_root() {
  static const std::filesystem::path root = [] {
    const std::filesystem::path memory("/dev/shm");
    std::error_code error;
    if (std::filesystem::is_directory(memory, error) && access(memory.c_str(), W_OK | X_OK) == 0) return memory;
    return std::filesystem::temp_directory_path();
  }();
  return root;
}

}  // namespace fuzz_support

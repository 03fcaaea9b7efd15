// Atomic replacement of a file by a finished temporary.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "skellan/fs/fs.h"

namespace skellan::fs {

bool replace_file(const std::string& source, const std::string& destination, std::string& error) {
  std::error_code resolve_error;
  const std::filesystem::path resolved = std::filesystem::absolute(destination, resolve_error);
  if (resolve_error) {
    error = "Failed to resolve replacement destination: " + resolve_error.message();
    return false;
  }
  struct stat info {};
  if (::lstat(source.c_str(), &info) != 0) {
    error = std::string("Failed to open replacement file: ") + std::strerror(errno);
    return false;
  }
  // One rename within the filesystem: the destination is the old file or
  // the whole new one, never a mixture. No copy fallback.
  if (std::rename(source.c_str(), resolved.c_str()) != 0) {
    error = std::string("Failed to replace file: ") + std::strerror(errno);
    return false;
  }
  return true;
}

}  // namespace skellan::fs

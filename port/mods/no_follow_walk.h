// File: mods/no_follow_walk.h
//
// The file-system walk inside a mod folder: each part of a listed path is
// looked up and opened relative to the folder above it, never following a
// symbolic link, so the file checked and the file read are reached the same
// way and a part swapped for a link in between is refused. A mount point
// inside the mod (the root of a mount, bind mounts included) counts as
// neither a folder nor a file. Linux (statx); any thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace qstl::mods::detail {

// An owned file descriptor.
class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  Fd(Fd&& other) noexcept : fd_(other.release()) {}
  Fd& operator=(Fd&& other) noexcept;
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd();
  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  int release();

 private:
  int fd_ = -1;
};

enum class PathKind {
  missing,      // a part is not there, or a part before the last is no folder
  link,         // a part is a symbolic link
  not_regular,  // the last part is a folder, a FIFO, a device, a socket or a mount point
  regular,
};

struct Inspected {
  PathKind kind = PathKind::missing;
  uint64_t size = 0;
};

// The folder itself, following links (the user may link a whole mod in).
Fd open_folder(const std::filesystem::path& folder);

// Looks at `listed` ("a/b/c", no empty part) below `folder` part by part.
Inspected inspect_beneath(int folder, std::string_view listed);

// Opens the regular file `listed` below `folder` for reading, refusing a
// link in any part, a mount point and anything but a regular file; an
// invalid Fd on any failure. Never blocks.
Fd open_beneath(int folder, std::string_view listed);

// The walk for many listed paths of one mod: each folder below the mod
// folder is looked up and opened (with the checks of inspect_beneath) the
// first time a path passes through it and then reused by the paths after
// it, so a listed file costs one lookup of its last part. A folder that
// failed keeps its answer for every path below it. At most kMaxFolders
// folders stay open; past that the kept ones are closed and opened again
// as needed. One walk per pass: a folder swapped after it was opened is not
// seen by this walk, so reads after the checks take a fresh one.
class FolderWalk {
 public:
  static constexpr size_t kMaxFolders = 64;

  explicit FolderWalk(int folder) : root_(folder) {}
  FolderWalk(const FolderWalk&) = delete;
  FolderWalk& operator=(const FolderWalk&) = delete;

  // Answers exactly as inspect_beneath(folder, listed).
  Inspected inspect(std::string_view listed);

 private:
  struct Folder {
    Fd fd;
    PathKind failure = PathKind::missing;  // when fd is invalid
  };
  // The folder of `prefix` ("a/b", no empty part), opened or failed.
  const Folder& folder(std::string_view prefix);

  int root_;
  std::unordered_map<std::string, Folder> folders_;
};

// Reads an open regular file in 64 KiB pieces; false with `out` empty when
// it holds more than `limit` bytes or a read fails.
bool read_fd_limited(int fd, uint64_t limit, std::vector<uint8_t>& out);

}  // namespace qstl::mods::detail

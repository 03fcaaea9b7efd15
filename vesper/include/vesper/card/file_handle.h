// File: vesper/card/file_handle.h
//
// One file a card back end reads and writes: its path and whether it could
// be opened for reading and updating when the handle was made. Every read
// opens, reads and closes; every write replaces the whole file through an
// atomic writer, so the file is never left half-written. Never throws.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>

namespace vesper::card {

class FileHandle {
 public:
  // Unusable.
  FileHandle() = default;
  // Opens the existing file for reading and updating and closes it again;
  // the handle is usable when that worked. An empty path is unusable.
  explicit FileHandle(std::filesystem::path path);

  bool usable() const { return usable_ && !path_.empty(); }
  const std::filesystem::path& path() const { return path_; }

  // False for a negative offset, an unusable handle or a short read.
  bool read_at(int64_t offset, void* dst, size_t n) const;
  // Replaces the file with a copy holding the bytes at the offset. False for
  // a negative offset, an unusable handle or any failure; the old file then
  // stands.
  bool write_at(int64_t offset, const void* src, size_t n) const;
  // The file's size in bytes, or none.
  std::optional<uint64_t> size() const;

 private:
  std::filesystem::path path_;
  bool usable_ = false;
};

}  // namespace vesper::card

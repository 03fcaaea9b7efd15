// File: vesper/card/file_handle.cpp
//
// Card file access over SDL streams and the atomic file writer.
#include "vesper/card/file_handle.h"

#include <SDL3/SDL.h>

#include <system_error>
#include <utility>

#include "vesper/io/atomic_file_writer.h"
#include "vesper/io/file_stream.h"

namespace vesper::card {

// Gives positioned reads and writes on one existing file without holding it open between calls.
// The constructor opens the path for update once and closes it again, which decides usable(); it
// does not create a missing file. Each read then opens its own stream, and each write goes through
// an atomic writer that starts from a copy of the file.
FileHandle::FileHandle(std::filesystem::path path) : path_(std::move(path)) {
  if (path_.empty()) return;
  SDL_IOStream* stream = open_io_stream(path_, "r+b");
  if (stream == nullptr) return;
  usable_ = SDL_CloseIO(stream);
}

bool FileHandle::read_at(int64_t offset, void* dst, size_t n) const {
  if (offset < 0 || !usable()) return false;
  SDL_IOStream* stream = open_io_stream(path_, "rb");
  if (stream == nullptr) return false;
  const bool ok = read_exact_at(stream, static_cast<uint64_t>(offset), dst, n);
  SDL_CloseIO(stream);
  return ok;
}

bool FileHandle::write_at(int64_t offset, const void* src, size_t n) const {
  if (offset < 0 || !usable()) return false;
  AtomicFileWriter writer = AtomicFileWriter::open(path_, AtomicFileWriter::Mode::CopyExisting);
  if (writer.stream() == nullptr) return false;
  // A failed write drops the working copy, so the file keeps its earlier contents.
  if (!write_exact_at(writer.stream(), static_cast<uint64_t>(offset), src, n)) {
    writer.abort();
    return false;
  }
  return writer.commit();
}

std::optional<uint64_t> FileHandle::size() const {
  std::error_code ec;
  const uint64_t bytes = std::filesystem::file_size(path_, ec);
  if (ec) return std::nullopt;
  return bytes;
}

}  // namespace vesper::card

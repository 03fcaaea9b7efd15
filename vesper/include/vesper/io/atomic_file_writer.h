// File: vesper/io/atomic_file_writer.h
//
// Replaces a file as a whole: the writer fills a temporary file next to the
// destination ("<destination>.tmp-<number>") and renames it over the
// destination only on commit, so until then the old file stands. A writer
// that is destroyed or aborted without commit removes its temporary file.
// Move-only; one thread at a time. Never throws.
#pragma once

#include <filesystem>
#include <string>

struct SDL_IOStream;

namespace vesper {

class AtomicFileWriter {
 public:
  // How the temporary file starts.
  enum class Mode : int {
    Truncate = 0,      // empty
    CopyIfExists = 1,  // a copy of the destination when it exists, else empty
    CopyExisting = 2,  // a copy of the destination, which must exist
  };

  AtomicFileWriter() = default;
  ~AtomicFileWriter();
  AtomicFileWriter(AtomicFileWriter&& other) noexcept;
  AtomicFileWriter& operator=(AtomicFileWriter&& other) noexcept;
  AtomicFileWriter(const AtomicFileWriter&) = delete;
  AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

  // Creates the destination's parent folder and the temporary file. On
  // failure the writer is empty (stream() is null) and SDL's error says why.
  static AtomicFileWriter open(const std::filesystem::path& destination, Mode mode);

  // The temporary file's stream, positioned at 0; null when not open.
  SDL_IOStream* stream() const { return stream_; }
  const std::string& temp_path() const { return temp_path_; }
  const std::string& destination_path() const { return destination_path_; }

  // Flushes, closes and renames over the destination. False (with SDL's
  // error set, the temporary file removed, the destination untouched) on
  // any failure, and when the writer is not open.
  bool commit();
  // Closes the stream and removes the temporary file; the writer is empty.
  void abort();

 private:
  SDL_IOStream* stream_ = nullptr;
  std::string temp_path_;
  std::string destination_path_;
};

}  // namespace vesper

// File: skellan/fs/fs.h
//
// The support library's file layer. A location is a UTF-8 string naming a
// file or folder; opening one gives a File over an SDL file stream; folders
// hand out children only for safe relative names; a finished temporary file
// replaces its destination in one rename.
//
// Every operation reports its outcome as a value; none throws for an
// expected failure, and nothing is logged. No operation takes a lock or keeps
// shared state; a File is used by one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct SDL_IOStream;

namespace skellan::fs {

enum class ErrorKind : int32_t {
  none = 0,
  not_found = 1,       // missing, access denied, or an empty location
  unsupported = 2,     // bookmarks and locations or folders with a scheme
  failed = 3,          // anything else, and refused arguments
  already_exists = 4,  // a child that should be new exists
};

// An outcome: the kind, the value (meaningful only on success) and a
// message (empty on success).
template <typename T>
struct Result {
  ErrorKind kind = ErrorKind::none;
  T value{};
  std::string message;

  bool ok() const { return kind == ErrorKind::none; }
};

enum class OpenMode : int32_t { read = 0, write = 1, append = 2 };

// An open file over an SDL stream. Movable, not copyable; moving leaves the
// source closed. Destruction closes the stream without flushing or
// reporting.
class File {
 public:
  File() = default;
  File(SDL_IOStream* stream, bool writable);
  File(File&& other) noexcept;
  File& operator=(File&& other) noexcept;
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  ~File();

  bool is_open() const { return stream_ != nullptr; }
  // Reads up to length bytes; returns the count. Sets the error on a
  // stream error (not at the end of the file) and when closed.
  size_t read(void* buffer, size_t length);
  // Writes everything or fails; an empty write always succeeds.
  bool write(std::span<const std::byte> bytes);
  bool write(std::string_view text);
  bool flush();
  // Flushes a writable file, then closes it; true when already closed.
  bool close();
  // The stream's size; 0 when closed or unknown.
  uint64_t size() const;
  // Seeks from the start.
  bool seek(uint64_t offset);
  const std::string& error() const { return error_; }

 private:
  void set_platform_error(std::string_view operation);

  SDL_IOStream* stream_ = nullptr;
  void* access_handle_ = nullptr;  // a platform access handle; always null here
  bool writable_ = false;
  std::string error_;
};

struct FolderEntry {
  std::string name;      // the last path component
  std::string location;  // the full path
  bool is_directory = false;
};

// A read-only native file for reads at absolute offsets.
class ReadHandle {
 public:
  ReadHandle() = default;
  ReadHandle(int fd, uint64_t size) : fd_(fd), size_(size) {}
  ReadHandle(ReadHandle&& other) noexcept;
  ReadHandle& operator=(ReadHandle&& other) noexcept;
  ReadHandle(const ReadHandle&) = delete;
  ReadHandle& operator=(const ReadHandle&) = delete;
  ~ReadHandle();

  int native() const { return fd_; }
  uint64_t size() const { return size_; }

 private:
  int fd_ = -1;
  uint64_t size_ = 0;
};

// A location as a native path; the token is a platform bookmark token,
// always 0 here.
struct LocalPath {
  std::filesystem::path path;
  uint64_t token = 0;
};

// Names and paths.
bool is_safe_relative_path(std::string_view text);
bool is_safe_file_name(std::string_view text);
std::string file_name_of(std::string_view path);
std::string location_file_name(std::string_view location);
bool has_scheme(std::string_view text);
bool is_bookmark(std::string_view location);
ErrorKind path_state(std::string_view path);
ErrorKind location_state(std::string_view location);

// Files.
// Opens a file through the safe open below: a FIFO, device or folder is
// refused with "Couldn't open <path>: not a regular file".
Result<File> open_file(std::string_view location, OpenMode mode);

// Safe opening of outside files. The open never blocks (a FIFO without a
// writer, or a device, would otherwise wait for ever) and the open
// descriptor must be a regular file; then it is switched back to blocking.
// read and read_write need an existing file; write creates or truncates it,
// append creates it.
enum class RegularAccess : int32_t { read = 0, read_write = 1, write = 2, append = 3 };
// Returns the descriptor, or -1 with the reason in `error` ("not a regular
// file", or the platform's text) and the platform's code in `error_code`
// (0 when the file is not a regular one).
int open_regular_file(const std::string& path, RegularAccess access, std::string& error,
                      int& error_code);
// The same as an unbuffered SDL stream that owns the descriptor; null with
// SDL's error set to "Couldn't open <path>: <reason>".
SDL_IOStream* open_regular_stream(const std::string& path, RegularAccess access);

// Folders.
Result<std::string> child(std::string_view folder, std::string_view child_path);
Result<std::string> create_child(std::string_view folder, std::string_view file_name);
Result<std::vector<FolderEntry>> list_folder(std::string_view folder);

// Moves source over destination in one rename: the destination is either
// its old contents or the whole new file. The caller removes the source when
// this fails. Returns false with the reason in error.
bool replace_file(const std::string& source, const std::string& destination, std::string& error);

// Native reads.
Result<ReadHandle> open_read_handle(const std::filesystem::path& path);
// Reads at an absolute offset without moving any position; stops at the
// end of the file. On a failure error_code holds the platform's code.
size_t read_at(const ReadHandle& handle, uint64_t offset, void* buffer, size_t length,
               int& error_code);
LocalPath to_local_path(std::string_view location);

}  // namespace skellan::fs

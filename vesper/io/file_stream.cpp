// Exact, positioned and whole-file reads and writes over SDL streams.
// Every failure is a false or empty result with SDL's error text set.
#include "vesper/io/file_stream.h"

#include <SDL3/SDL.h>

#include <cstring>
#include <exception>
#include <stdexcept>

#include "skellan/fs/fs.h"
#include "vesper/io/atomic_file_writer.h"

namespace vesper {

// Opens streams from paths, moves exact byte counts through them, and builds whole-file reads,
// writes and copies on top. Paths become UTF-8 before they reach SDL, and exceptions caught along
// the way are turned into SDL error text. Cleanup can overwrite that text, so failing paths save
// it first and restore it last. The atomic write goes through AtomicFileWriter, which in turn uses
// the open and copy functions here.
std::string path_to_utf8(const std::filesystem::path& path) {
  std::u8string utf8 = path.u8string();
  return std::string(utf8.begin(), utf8.end());
}

// Modes starting with r take the regular-file route, where only a + matters and the other letters
// are ignored. Modes such as "wb" go straight to SDL. Either way a path that cannot be converted
// ends as null with error text.
SDL_IOStream* open_io_stream(const std::filesystem::path& path, const char* mode) {
  try {
    if (mode != nullptr && mode[0] == 'r') {
      // Files the runtime reads come from outside: never block in the open
      // and take only regular files.
      const bool update = std::strchr(mode, '+') != nullptr;
      return skellan::fs::open_regular_stream(
          path_to_utf8(path), update ? skellan::fs::RegularAccess::read_write
                                     : skellan::fs::RegularAccess::read);
    }
    return SDL_IOFromFile(path_to_utf8(path).c_str(), mode);
  } catch (const std::exception& e) {
    SDL_SetError("Failed to open file: %s", e.what());
    return nullptr;
  }
}

// Returns a copy, because later SDL calls may replace the text behind the pointer.
std::string sdl_error_text() {
  const char* text = SDL_GetError();
  return text != nullptr ? std::string(text) : std::string();
}

void restore_sdl_error(const std::string& saved) {
  // The "%s" keeps percent signs in the saved text from being read as format codes. An empty text
  // leaves the current error in place.
  if (!saved.empty()) SDL_SetError("%s", saved.c_str());
}

// One SDL read may return fewer bytes than asked, so it loops until n are in. On failure dst may
// already hold the first part.
bool read_exact(SDL_IOStream* stream, void* dst, size_t n) {
  if (stream == nullptr) return SDL_SetError("Parameter '%s' is invalid", "stream");
  if (dst == nullptr && n > 0) return SDL_SetError("Parameter '%s' is invalid", "dst");
  auto* out = static_cast<uint8_t*>(dst);
  size_t done = 0;
  while (done < n) {
    const size_t got = SDL_ReadIO(stream, out + done, n - done);
    // Zero means end of file as well as an error, so a file that is too short also fails here.
    if (got == 0) return false;
    done += got;
  }
  return true;
}

// Loops over short writes like read_exact(). A failure can leave part of the data in the stream.
bool write_exact(SDL_IOStream* stream, const void* src, size_t n) {
  if (stream == nullptr) return SDL_SetError("Parameter '%s' is invalid", "stream");
  if (src == nullptr && n > 0) return SDL_SetError("Parameter '%s' is invalid", "src");
  const auto* in = static_cast<const uint8_t*>(src);
  size_t done = 0;
  while (done < n) {
    const size_t put = SDL_WriteIO(stream, in + done, n - done);
    if (put == 0) return false;
    done += put;
  }
  return true;
}

namespace {

// 2^63 is the first offset that a signed 64-bit seek cannot hold.
constexpr uint64_t kOffsetLimit = uint64_t{1} << 63;

bool seek_to(SDL_IOStream* stream, uint64_t offset) {
  if (stream == nullptr) return SDL_SetError("Parameter '%s' is invalid", "stream");
  // SDL returns the new position or -1, so one comparison catches both a failed seek and a wrong
  // position.
  return SDL_SeekIO(stream, static_cast<Sint64>(offset), SDL_IO_SEEK_SET) ==
         static_cast<Sint64>(offset);
}

}  // namespace

bool read_exact_at(SDL_IOStream* stream, uint64_t offset, void* dst, size_t n) {
  // Checked before the cast in seek_to(), where a larger value would turn negative.
  if (offset >= kOffsetLimit) return SDL_SetError("Read offset is too large");
  return seek_to(stream, offset) && read_exact(stream, dst, n);
}

bool write_exact_at(SDL_IOStream* stream, uint64_t offset, const void* src, size_t n) {
  if (offset >= kOffsetLimit) return SDL_SetError("Write offset is too large");
  return seek_to(stream, offset) && write_exact(stream, src, n);
}

void IoStreamCloser::operator()(SDL_IOStream* stream) const {
  if (stream != nullptr) SDL_CloseIO(stream);
}

// The stream closes itself on every way out. A failed allocation for a huge size is caught below
// and becomes an empty result.
std::optional<std::vector<uint8_t>> read_file(const std::filesystem::path& path) {
  try {
    const IoStreamPtr stream(open_io_stream(path, "rb"));
    if (stream == nullptr) return std::nullopt;
    const Sint64 size = SDL_GetIOSize(stream.get());
    std::optional<std::vector<uint8_t>> result;
    if (size == 0) {
      // An empty file is a success with an empty vector, distinct from the nullopt of a failure.
      result.emplace();
    } else if (size > 0) {
      std::vector<uint8_t> buffer(static_cast<size_t>(size));
      // Fewer bytes than the reported size leave the result empty; partial contents are not
      // returned.
      if (read_exact(stream.get(), buffer.data(), buffer.size())) result = std::move(buffer);
    }
    return result;
  } catch (const std::exception& e) {
    SDL_SetError("Failed to read file: %s", e.what());
    return std::nullopt;
  }
}

bool create_directories(const std::filesystem::path& path) {
  // A bare file name has no parent, so there is nothing to create and that counts as success.
  if (path.empty()) return true;
  std::string utf8;
  try {
    utf8 = path_to_utf8(path);
  } catch (const std::exception& e) {
    return SDL_SetError("Failed to encode directory path: %s", e.what());
  }
  return SDL_CreateDirectory(utf8.c_str());
}

namespace io_internal {

// Accepts both slash kinds and drops a run of them: "a//b" gives "a", "/b" gives "/", "b" gives an
// empty string, and "a/b/" gives "a/b".
std::string parent_of(std::string_view utf8_path) {
  const size_t last = utf8_path.find_last_of("/\\");
  if (last == std::string_view::npos) return {};
  size_t end = last;
  while (end > 0 && (utf8_path[end - 1] == '/' || utf8_path[end - 1] == '\\')) --end;
  // A path right under the root keeps the root as its parent.
  if (end == 0) return std::string(utf8_path.substr(0, 1));
  return std::string(utf8_path.substr(0, end));
}

}  // namespace io_internal

// Writes in place, so a failure can leave the file truncated or partly written;
// write_file_atomic() avoids that.
bool write_file(const std::filesystem::path& path, const void* data, size_t size) {
  try {
    const std::string utf8 = path_to_utf8(path);
    const std::string parent = io_internal::parent_of(utf8);
    if (!vesper::create_directories(std::filesystem::path(std::u8string(parent.begin(), parent.end())))) {
      return false;
    }
    SDL_IOStream* stream = SDL_IOFromFile(utf8.c_str(), "wb");
    if (stream == nullptr) return false;
    // The close can still fail while flushing buffered data, so its result decides success.
    if (write_exact(stream, data, size)) return SDL_CloseIO(stream);
    const std::string saved = sdl_error_text();
    SDL_CloseIO(stream);
    restore_sdl_error(saved);
    return false;
  } catch (const std::exception& e) {
    return SDL_SetError("Failed to write file: %s", e.what());
  }
}

bool write_file_atomic(const std::filesystem::path& path, const void* data, size_t size) {
  AtomicFileWriter writer = AtomicFileWriter::open(path, AtomicFileWriter::Mode::Truncate);
  // If the write fails, commit() is skipped and the writer's destructor removes the temporary
  // file, leaving the destination untouched.
  return writer.stream() != nullptr && write_exact(writer.stream(), data, size) &&
         writer.commit();
}

// Copies from the current position of src to its end. Neither stream is rewound or closed.
bool copy_stream(SDL_IOStream* src, SDL_IOStream* dst) {
  if (src == nullptr) return SDL_SetError("Parameter '%s' is invalid", "src");
  uint8_t chunk[65536];
  for (;;) {
    const size_t got = SDL_ReadIO(src, chunk, sizeof chunk);
    if (got == 0) break;
    if (!write_exact(dst, chunk, got)) return false;
  }
  // The loop also ends on a read error; only a true end of file makes the copy complete.
  return SDL_GetIOStatus(src) == SDL_IO_STATUS_EOF;
}

}  // namespace vesper

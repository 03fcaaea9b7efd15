// The atomic file writer: a temporary file beside the destination, renamed
// over it on commit, removed on abort.
#include "vesper/io/atomic_file_writer.h"

#include <SDL3/SDL.h>

#include <atomic>
#include <cstdint>
#include <exception>
#include <system_error>
#include <utility>

#include "vesper/io/file_stream.h"

namespace vesper {
namespace {

// Makes temporary names unique within the process; SDL's random bits make
// them unique across processes.
std::atomic<uint64_t> g_temp_counter{0};

// A name that is already taken costs one attempt; the next one draws a new number.
constexpr int kOpenAttempts = 32;

std::filesystem::path from_utf8(const std::string& utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

// These errors count as "no destination yet" rather than as a failure to inspect it.
bool is_not_found(const std::error_code& ec) {
  return ec == std::errc::no_such_file_or_directory || ec == std::errc::invalid_argument ||
         ec == std::errc::not_a_directory || ec == std::errc::filename_too_long;
}

}  // namespace

AtomicFileWriter::~AtomicFileWriter() { abort(); }

// A moved-from string may keep its text, so the paths are cleared; otherwise the destructor of
// other would remove the temporary file that now belongs to this writer.
AtomicFileWriter::AtomicFileWriter(AtomicFileWriter&& other) noexcept
    : stream_(std::exchange(other.stream_, nullptr)),
      temp_path_(std::move(other.temp_path_)),
      destination_path_(std::move(other.destination_path_)) {
  other.temp_path_.clear();
  other.destination_path_.clear();
}

AtomicFileWriter& AtomicFileWriter::operator=(AtomicFileWriter&& other) noexcept {
  if (this != &other) {
    // Drops this writer's own unfinished file before its stream and path are overwritten. The
    // self-assignment check keeps this from destroying the very state being moved.
    abort();
    stream_ = std::exchange(other.stream_, nullptr);
    temp_path_ = std::move(other.temp_path_);
    destination_path_ = std::move(other.destination_path_);
    other.temp_path_.clear();
    other.destination_path_.clear();
  }
  return *this;
}

// Failure is reported as a writer with a null stream. The members are set only at the very end, so
// until then the local cleanup, not the destructor, must remove the temporary file.
AtomicFileWriter AtomicFileWriter::open(const std::filesystem::path& destination, Mode mode) {
  AtomicFileWriter writer;
  std::string dest_utf8;
  try {
    dest_utf8 = path_to_utf8(destination);
    if (!vesper::create_directories(from_utf8(io_internal::parent_of(dest_utf8)))) return writer;
  } catch (const std::exception& e) {
    SDL_SetError("Failed to open file: %s", e.what());
    return writer;
  }

  SDL_IOStream* temp = nullptr;
  std::string temp_path;
  for (int attempt = 0; attempt < kOpenAttempts && temp == nullptr; ++attempt) {
    const uint64_t number = (static_cast<uint64_t>(SDL_rand_bits()) << 32) ^
                            g_temp_counter.fetch_add(1, std::memory_order_relaxed);
    temp_path = dest_utf8 + ".tmp-" + std::to_string(number);
    // The x makes creation exclusive: an existing file of that name fails the open instead of
    // being truncated.
    temp = SDL_IOFromFile(temp_path.c_str(), "wb+x");
  }
  if (temp == nullptr) return writer;

  auto discard_temp = [&] {
    // Closed before removal, since Windows does not normally delete a file that is still open.
    SDL_CloseIO(temp);
    SDL_RemovePath(temp_path.c_str());
  };

  if (mode != Mode::Truncate) {
    std::error_code ec;
    const bool exists = std::filesystem::exists(destination, ec);
    if (ec && !is_not_found(ec)) {
      const std::string message = ec.message();
      discard_temp();
      // Set after the cleanup, whose SDL calls could replace the message.
      SDL_SetError("Failed to inspect destination: %s", message.c_str());
      return writer;
    }
    // CopyExisting goes on even when the destination is missing, so the open below fails and is
    // reported. The remaining mode copies only what exists and otherwise starts empty.
    if (mode == Mode::CopyExisting || exists) {
      SDL_IOStream* source = open_io_stream(destination, "rb");
      const bool copied = source != nullptr && copy_stream(source, temp) &&
                          SDL_SeekIO(temp, 0, SDL_IO_SEEK_SET) == 0;
      if (!copied) {
        const std::string saved = sdl_error_text();
        discard_temp();
        if (source != nullptr) SDL_CloseIO(source);
        restore_sdl_error(saved);
        return writer;
      }
      SDL_CloseIO(source);
    }
  }

  writer.stream_ = temp;
  writer.temp_path_ = std::move(temp_path);
  writer.destination_path_ = std::move(dest_utf8);
  return writer;
}

bool AtomicFileWriter::commit() {
  if (stream_ == nullptr) return SDL_SetError("Atomic file writer is not open");
  std::string saved;
  const bool flushed = SDL_FlushIO(stream_);
  if (!flushed) saved = sdl_error_text();
  // The stream is given up whether or not the close succeeds, so abort() cannot close it twice.
  // The close must come before the rename, and its result counts because buffered data can still
  // fail there.
  const bool closed = SDL_CloseIO(std::exchange(stream_, nullptr));
  if (flushed && closed) {
    if (SDL_RenamePath(temp_path_.c_str(), destination_path_.c_str())) {
      // With the path cleared, the destructor has nothing left to remove.
      temp_path_.clear();
      destination_path_.clear();
      return true;
    }
    saved = sdl_error_text();
  } else if (flushed) {
    saved = sdl_error_text();
  }
  // Removes the temporary file and leaves the destination as it was. The error of the first step
  // that failed is put back afterwards.
  abort();
  restore_sdl_error(saved);
  return false;
}

// May run repeatedly: a null stream and an empty path make it do nothing.
void AtomicFileWriter::abort() {
  if (stream_ != nullptr) SDL_CloseIO(std::exchange(stream_, nullptr));
  if (!temp_path_.empty()) SDL_RemovePath(temp_path_.c_str());
  temp_path_.clear();
  destination_path_.clear();
}

}  // namespace vesper

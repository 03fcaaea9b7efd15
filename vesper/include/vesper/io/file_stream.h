// File: vesper/io/file_stream.h
//
// The runtime's file operations over SDL streams: exact reads and writes,
// reads and writes at an offset, whole-file read and write, directory
// creation and stream copying. None of them throws: failure is a false or
// empty result with the reason left in SDL's error text (SDL_GetError).
// A stream is used by one thread at a time; nothing here locks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct SDL_IOStream;

namespace vesper {

// The path as UTF-8 for SDL. Throws std::runtime_error when the path cannot
// be converted.
std::string path_to_utf8(const std::filesystem::path& path);
// Opens the file as an SDL stream; null with SDL's error set on failure
// (also when the path cannot be converted). The caller closes the stream.
// Reading modes ("rb", "r+b") never block in the open and refuse anything
// but a regular file ("Couldn't open <path>: not a regular file"); other
// modes go to SDL_IOFromFile.
SDL_IOStream* open_io_stream(const std::filesystem::path& path, const char* mode);

// Closes an owned stream with SDL_CloseIO (null is ignored).
struct IoStreamCloser {
  void operator()(SDL_IOStream* stream) const;
};
using IoStreamPtr = std::unique_ptr<SDL_IOStream, IoStreamCloser>;

// Reads until n bytes are in or a read returns 0; true only with all n
// bytes (n = 0 is true). A null stream, or a null buffer with n > 0, is
// refused with SDL's "Parameter '...' is invalid".
bool read_exact(SDL_IOStream* stream, void* dst, size_t n);
bool write_exact(SDL_IOStream* stream, const void* src, size_t n);
// Seeks to the offset from the start first; offsets of 2^63 or more are
// refused ("Read offset is too large" / "Write offset is too large").
bool read_exact_at(SDL_IOStream* stream, uint64_t offset, void* dst, size_t n);
bool write_exact_at(SDL_IOStream* stream, uint64_t offset, const void* src, size_t n);

// The whole file (opened as open_io_stream's "rb"); an empty file gives an
// empty vector, a failure nothing.
std::optional<std::vector<uint8_t>> read_file(const std::filesystem::path& path);
// Creates the folder and its missing parents; an empty path is true.
bool create_directories(const std::filesystem::path& path);
// Creates the parent folder, then writes the file in place (not atomic).
bool write_file(const std::filesystem::path& path, const void* data, size_t size);
// Replaces the file as a whole through a temporary file.
bool write_file_atomic(const std::filesystem::path& path, const void* data, size_t size);
// Copies the source to its end in 64 KiB chunks; true only when the source
// reports end of file.
bool copy_stream(SDL_IOStream* src, SDL_IOStream* dst);
// Sets SDL's error to the saved text again, unless it is empty. Used after a
// clean-up step that may have overwritten the first error.
void restore_sdl_error(const std::string& saved);
// SDL's current error text as a string.
std::string sdl_error_text();

namespace io_internal {
// The part of a path before its last component, without the separators in
// front of it ("/" and "\\" both count); empty when there is none.
std::string parent_of(std::string_view utf8_path);
}  // namespace io_internal

}  // namespace vesper

// Mod files held in memory and the callbacks through which the disc reads
// them as overlay files. A file's user value points to its FileBuffer,
// which lives until the process ends; each open makes its own stream.
// Threads: any; one stream is used by one command at a time. Registration
// on the main thread at start-up.
#pragma once

#include <cstdint>

namespace qstl::mods {

// One loaded file: `data` is 32-byte aligned, holds the file's bytes and
// then 32 to 63 zero bytes (the block is (size + 63) & ~31 bytes long).
struct FileBuffer {
  uint8_t* data = nullptr;
  uint64_t size = 0;
};

// One open overlay file.
struct OverlayStream {
  const FileBuffer* buffer;
  uint64_t position;
};

// The block for a file of `size` bytes, its tail zeroed, with `buffer`
// filled; null (and `buffer` untouched) when memory is short. Never freed.
uint8_t* alloc_file_buffer(uint64_t size, FileBuffer& buffer);
// Lets tests make the allocation fail: with a limit set, a block larger
// than what is left of it is refused. ~0 removes the limit.
void set_file_buffer_limit_for_testing(uint64_t bytes);

// A new stream at position 0 over the FileBuffer the user value points to;
// null for a null value or when it cannot be allocated. The length is not
// used.
void* overlay_open(uint64_t user_value, uint32_t length);
// Frees the stream; null is accepted.
void overlay_close(void* stream);
// The count copied (min(length, size - position)), 0 at or past the end,
// -1 for a null stream or destination.
int64_t overlay_read(void* stream, void* destination, uint32_t length);
// whence 0 from the start, 1 from the position, 2 from the size. The new
// position, or -1 (position kept) for a null stream, another whence, an
// overflow, or a position below 0 or past the size.
int64_t overlay_seek(void* stream, int64_t offset, int32_t whence);
// Registers the four callbacks with the disc, once per process.
void install_overlay_callbacks();
// Whether install_overlay_callbacks has registered them.
bool overlay_callbacks_installed();

}  // namespace qstl::mods

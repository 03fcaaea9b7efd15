// Overlay files over memory buffers: the callbacks through which the disc
// reads a mod's file that replaces or adds a disc file. A file's user value
// points to an OverlayBuffer that stays valid while the overlay is
// registered; each open makes an independent read cursor.
// Threads: any; one cursor is used by one command at a time.
#pragma once

#include <cstdint>

namespace qstl::mods {

// What an overlay file's user value points to.
struct OverlayBuffer {
  const uint8_t* data;
  uint64_t size;
};
static_assert(sizeof(OverlayBuffer) == 16);

// A new cursor at position 0; null for a null user value or when it cannot
// be allocated. The length is ignored.
void* overlay_open(uint64_t user_value, uint32_t length);
// Frees the cursor; null is ignored.
void overlay_close(void* cursor);
// Copies up to length bytes from the position and advances it: the count,
// 0 at or past the end, -1 for a null cursor or buffer.
int64_t overlay_read(void* cursor, void* buffer, uint32_t length);
// whence 0 from the start, 1 from the position, 2 from the size. The new
// position, or -1 for a null cursor, another whence, or a position that
// would overflow, be negative or lie past the size.
int64_t overlay_seek(void* cursor, int64_t offset, int32_t whence);

// Registers the four callbacks with the disc, once per process; call it
// right before handing the overlay list to the disc.
void register_overlay_callbacks();

}  // namespace qstl::mods

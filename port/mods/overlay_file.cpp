// Mod files in memory, read by the disc through its overlay callbacks.
#include "qstl/mods/overlay_file.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

#include "vesper/dvd/file_table.h"

namespace qstl::mods {
namespace {

std::atomic<bool> g_registered{false};
// All bits set means no limit. Another value is the number of bytes still to be handed out;
// freeing a buffer gives nothing back.
std::atomic<uint64_t> g_limit{~uint64_t{0}};

}  // namespace

// The length is rounded so that it is a multiple of 32 and leaves at least 32 zero bytes after the
// file: size 0 takes 32 bytes, size 32 takes 64 and size 33 takes 96. buffer.size keeps the
// unpadded size. On failure the result is null and the buffer is left as it was.
uint8_t* alloc_file_buffer(uint64_t size, FileBuffer& buffer) {
  // Larger sizes would wrap around in the addition below and give a tiny allocation.
  if (size > (~uint64_t{0} - 63)) return nullptr;
  const uint64_t length = (size + 63) & ~uint64_t{31};
  uint64_t limit = g_limit.load();
  if (limit != ~uint64_t{0}) {
    if (length > limit) return nullptr;
    g_limit.store(limit - length);
  }
  auto* data = static_cast<uint8_t*>(std::aligned_alloc(32, static_cast<size_t>(length)));
  if (data == nullptr) return nullptr;
  std::memset(data + size, 0, static_cast<size_t>(length - size));
  buffer.data = data;
  buffer.size = size;
  return data;
}

void set_file_buffer_limit_for_testing(uint64_t bytes) { g_limit.store(bytes); }

// user_value is the address of a FileBuffer carried as an integer. The stream keeps just that
// pointer, so the buffer must outlive it.
void* overlay_open(uint64_t user_value, uint32_t /*length*/) {
  if (user_value == 0) return nullptr;
  return new (std::nothrow)
      OverlayStream{reinterpret_cast<const FileBuffer*>(static_cast<uintptr_t>(user_value)), 0};
}

void overlay_close(void* stream) { delete static_cast<OverlayStream*>(stream); }

// Returns the number of bytes copied, 0 at the end of the file and -1 for a null argument.
int64_t overlay_read(void* stream, void* destination, uint32_t length) {
  if (stream == nullptr || destination == nullptr) return -1;
  auto* s = static_cast<OverlayStream*>(stream);
  const uint64_t size = s->buffer->size;
  if (s->position >= size) return 0;
  // Compares with what is left instead of adding to the position: at position 90 of 100, a request
  // for 32 bytes copies 10.
  const uint64_t n = length < size - s->position ? length : size - s->position;
  std::memcpy(destination, s->buffer->data + s->position, n);
  s->position += n;
  return static_cast<int64_t>(n);
}

// whence is 0 for the start, 1 for the current position and 2 for the end. In a file of 100 bytes,
// whence 2 with offset -10 moves to 90. Landing exactly on the end is allowed; a refused seek
// returns -1 and leaves the position alone.
int64_t overlay_seek(void* stream, int64_t offset, int32_t whence) {
  if (stream == nullptr) return -1;
  auto* s = static_cast<OverlayStream*>(stream);
  const uint64_t size = s->buffer->size;
  int64_t base;
  switch (whence) {
    case 0: base = 0; break;
    case 1: base = static_cast<int64_t>(s->position); break;
    case 2: base = static_cast<int64_t>(size); break;
    default: return -1;
  }
  int64_t target;
  if (__builtin_add_overflow(base, offset, &target) || target < 0 || static_cast<uint64_t>(target) > size) {
    return -1;
  }
  s->position = static_cast<uint64_t>(target);
  return target;
}

void install_overlay_callbacks() {
  // The exchange lets one caller through, so the callbacks are registered once however often this
  // is called.
  if (g_registered.exchange(true)) return;
  const VesperDvdOverlayCallbacks callbacks{overlay_open, overlay_close, overlay_read, overlay_seek};
  vesper_dvd_overlay_callbacks(&callbacks);
}

bool overlay_callbacks_installed() { return g_registered.load(); }

}  // namespace qstl::mods

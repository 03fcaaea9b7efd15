// Read cursors over mod files held in memory, as the disc's overlay
// callbacks.
#include "qstl/mods/overlay_file.h"

#include <atomic>
#include <cstring>
#include <new>

#include "vesper/dvd/file_table.h"

namespace qstl::mods {
namespace {

struct OverlayCursor {
  const OverlayBuffer* buffer;
  uint64_t position;
};

std::atomic<bool> g_registered{false};

}  // namespace

void* overlay_open(uint64_t user_value, uint32_t /*length*/) {
  if (user_value == 0) {
    return nullptr;
  }
  return new (std::nothrow)
      OverlayCursor{reinterpret_cast<const OverlayBuffer*>(static_cast<uintptr_t>(user_value)), 0};
}

void overlay_close(void* cursor) {
  delete static_cast<OverlayCursor*>(cursor);
}

int64_t overlay_read(void* cursor, void* buffer, uint32_t length) {
  if (cursor == nullptr || buffer == nullptr) {
    return -1;
  }
  auto* c = static_cast<OverlayCursor*>(cursor);
  const uint64_t size = c->buffer->size;
  if (c->position >= size) {
    return 0;
  }
  const uint64_t n = length < size - c->position ? length : size - c->position;
  std::memcpy(buffer, c->buffer->data + c->position, n);
  c->position += n;
  return static_cast<int64_t>(n);
}

int64_t overlay_seek(void* cursor, int64_t offset, int32_t whence) {
  if (cursor == nullptr) {
    return -1;
  }
  auto* c = static_cast<OverlayCursor*>(cursor);
  const uint64_t size = c->buffer->size;
  int64_t base;
  switch (whence) {
    case 0: base = 0; break;
    case 1: base = static_cast<int64_t>(c->position); break;
    case 2: base = static_cast<int64_t>(size); break;
    default: return -1;
  }
  int64_t target;
  if (__builtin_add_overflow(base, offset, &target) || target < 0 ||
      static_cast<uint64_t>(target) > size) {
    return -1;
  }
  c->position = static_cast<uint64_t>(target);
  return target;
}

void register_overlay_callbacks() {
  if (g_registered.exchange(true)) {
    return;
  }
  const VesperDvdOverlayCallbacks callbacks{overlay_open, overlay_close, overlay_read,
                                            overlay_seek};
  vesper_dvd_overlay_callbacks(&callbacks);
}

}  // namespace qstl::mods

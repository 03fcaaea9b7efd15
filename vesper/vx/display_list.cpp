// Display-list recording and replay.
#include "vesper/vx/display_list.h"

#include "vesper/vx/shadow.h"
#include "vx/fifo/fifo.h"

namespace vesper::vx {

void begin_display_list(void* buffer, uint32_t capacity) {
  flush();
  saved_shadow() = shadow();
  fifo::begin_display_list(buffer, capacity);
}

uint32_t end_display_list() {
  // This flush goes into the list, so the list ends with the state its
  // calls set; the immediate state returns to the one at the begin.
  flush();
  const uint32_t length = fifo::end_display_list();
  shadow() = saved_shadow();
  return length;
}

void call_display_list(const void* list, uint32_t size) {
  flush();
  fifo::write(list, size);
  fifo::publish_async();
}

}  // namespace vesper::vx

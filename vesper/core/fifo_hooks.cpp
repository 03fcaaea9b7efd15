// Command-FIFO call sites of the runtime core.
#include "core/fifo_hooks.h"

namespace vesper::core::fifo_hooks {

void init() {}
void shutdown() {}
void begin_frame() {}
void end_frame() {}
void publish() {}

}  // namespace vesper::core::fifo_hooks

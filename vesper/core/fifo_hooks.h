// Where start-up, shutdown and the frame entry points drive the command
// FIFO and its processor thread. The FIFO takes these call sites over;
// until it exists there is no processor thread and nothing to publish.
#pragma once

namespace vesper::core::fifo_hooks {

void init();
void shutdown();
void begin_frame();
void end_frame();
// Waits until the processor has decoded every command written so far.
void publish();

}  // namespace vesper::core::fifo_hooks

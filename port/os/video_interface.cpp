// The console's video-interface calls.
#include "qstl/os/video_interface.h"

#include <atomic>

namespace qstl::os {
namespace {

// Keeps the last frame buffer pointer in one atomic shared by setter and getter; the other calls
// do nothing or report 0.
std::atomic<void*> g_frame_buffer{nullptr};

}  // namespace

void set_next_frame_buffer(void* frame_buffer) { g_frame_buffer.store(frame_buffer); }
void* current_frame_buffer() { return g_frame_buffer.load(); }
void video_stub(int32_t) {}
uint32_t dtv_status() { return 0; }
uint32_t tv_format() { return 0; }

}  // namespace qstl::os

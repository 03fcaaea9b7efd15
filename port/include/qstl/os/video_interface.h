// File: qstl/os/video_interface.h
//
// The console's video-interface calls as the kit's video and exception
// classes and the game's boot code make them. The host presents through
// the graphics runtime, so these only keep what the game reads back. Any
// thread.
#pragma once

#include <cstdint>

namespace qstl::os {

// Stores the frame buffer the game means to show next.
void set_next_frame_buffer(void* frame_buffer);
// The frame buffer stored last (null before the first).
void* current_frame_buffer();
// The video class's, the boot section's and the render-mode change's call
// with the argument 1; nothing to do on the host.
void video_stub(int32_t argument);
// Digital-video (progressive cable) status: 0, none.
uint32_t dtv_status();
// Television format: 0, the game's own (NTSC).
uint32_t tv_format();

}  // namespace qstl::os

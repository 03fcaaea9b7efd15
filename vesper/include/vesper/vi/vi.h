// File: vesper/vi/vi.h
//
// The emulated video interface: the render mode the game configures and
// the console frame size it implies (640 x 480 until configured). The rest
// of the console's video-interface calls have no effect here. Game thread,
// except get_video_size, which any thread may call.
#pragma once

#include <cstdint>

namespace vesper::vi {

// The console's render-mode record as the game passes it. Only the
// frame-buffer width and the embedded-frame-buffer height are used.
struct VideoMode {
  uint32_t tv_mode;
  uint16_t fb_width;
  uint16_t efb_height;
  uint16_t xfb_height;
  uint16_t vi_x_origin;
  uint16_t vi_y_origin;
  uint16_t vi_width;
  uint16_t vi_height;
  uint32_t xfb_mode;
  uint8_t field_rendering;
  uint8_t anti_aliasing;
  uint8_t sample_pattern[12][2];
  uint8_t v_filter[7];
};

void init();
// Keeps a copy of the mode (null: back to 640 x 480) and asks the window
// layer for a resize when the frame size changed.
void configure(const VideoMode* mode);
void get_video_size(uint32_t& width, uint32_t& height);
// Always 0: the console's 60 Hz format.
uint32_t get_tv_format();
void flush();

}  // namespace vesper::vi

namespace vesper {

// The window layer's framebuffer size, into whichever output is not null.
void get_framebuffer_size(uint32_t* width, uint32_t* height);

}  // namespace vesper

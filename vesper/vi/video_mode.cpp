// The configured video mode and the console frame size.
#include "vi/video_mode.h"

#include <atomic>

#include "vesper/vi/vi.h"
#include "vesper/window.h"

namespace vesper::vi {
namespace {

// Holds the configured frame size, 640 by 480 until a mode is given, and asks for a resize when it
// changes. configure stores the new size before it calls the hook or the window layer, so either
// one already reads the new values.
struct ViState {
  VideoMode mode{};  // game thread
  // Read by the FIFO processor while scaling viewports: kept atomic.
  std::atomic<uint32_t> width{640};
  std::atomic<uint32_t> height{480};
  std::atomic<ResizeHook> resize_hook{nullptr};
};

ViState& vi_state() {
  static ViState* s = new ViState;  // never destroyed: used until exit
  return *s;
}

}  // namespace

void set_resize_hook(ResizeHook hook) { vi_state().resize_hook.store(hook); }

void init() {}

// Null resets the size to 640 by 480 but keeps the last stored mode.
void configure(const VideoMode* mode) {
  ViState& s = vi_state();
  uint32_t old_width, old_height;
  get_video_size(old_width, old_height);
  if (mode != nullptr) {
    s.mode = *mode;
    s.width.store(mode->fb_width);
    s.height.store(mode->efb_height);
  } else {
    s.width.store(640);
    s.height.store(480);
  }
  // Compared with the size read before the stores, so configuring the same size again requests
  // nothing.
  if (s.width.load() != old_width || s.height.load() != old_height) {
    if (ResizeHook hook = s.resize_hook.load()) {
      hook();
    } else {
      window::request_resize();
    }
  }
}

void get_video_size(uint32_t& width, uint32_t& height) {
  width = vi_state().width.load(std::memory_order_relaxed);
  height = vi_state().height.load(std::memory_order_relaxed);
}

uint32_t get_tv_format() { return 0; }

void flush() {}

}  // namespace vesper::vi

namespace vesper {

// Reports the window's real framebuffer, not the configured size; either pointer may be null.
void get_framebuffer_size(uint32_t* width, uint32_t* height) {
  const VesperWindowSize size = window::get_window_size();
  if (width != nullptr) *width = static_cast<uint32_t>(size.framebuffer_width);
  if (height != nullptr) *height = static_cast<uint32_t>(size.framebuffer_height);
}

}  // namespace vesper

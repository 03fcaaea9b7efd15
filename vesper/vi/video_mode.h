// Test seam of the video interface: what a frame-size change calls instead
// of the window layer's resize request.
#pragma once

namespace vesper::vi {

using ResizeHook = void (*)();
// Null restores the window layer's request_resize.
void set_resize_hook(ResizeHook hook);

}  // namespace vesper::vi

// The present closure: what end_frame hands the render worker to compose
// the frame into the window's surface and present it.
#pragma once

#include <functional>
#include <vector>

#include "gpu/handle.h"
#include "vesper/gpu/present.h"
#include "vesper/ui/imgui.h"

namespace vesper::gpu {

struct PresentFrame {
  bool present = false;
  Handle<WGPUBindGroup> layer;  // the UI layer, or null
  bool overlay = false;
  Viewport letterbox;
  imgui::DrawData draw_data;
};

// Runs the closure on the render worker with the frame's encoder and its
// after-submit callbacks (taken over and called after the submit). Returns
// whether a present was attempted on an acquired texture.
void run_present(PresentFrame& frame, WGPUCommandEncoder encoder,
                 std::vector<std::function<void()>>& after_submit);

}  // namespace vesper::gpu

// The Dear ImGui layer of the runtime: its context, its SDL3 platform back
// end and its renderer back end (WebGPU, or SDL's renderer when the Null
// back end gave the window one). Main thread, except render(), which the
// present closure calls on the render worker.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "vesper/vesper.h"

struct WGPURenderPassEncoderImpl;

namespace vesper::imgui {

// One frame's draw lists, copied out of the context so the render worker
// can draw them while the main thread starts the next frame.
struct FrameDrawData;
using DrawData = std::shared_ptr<const FrameDrawData>;

// Creates the context with "imgui.ini" in configPath and "imgui.log" in
// dataPath; a file whose folder is empty or relative is not used.
void initialize();
// folder + "/" + name for an absolute folder; empty otherwise.
std::string file_in_folder(const char* folder, std::string_view name);
// Starts the platform back end on the window and the renderer back end.
void initialize_backends();
void new_frame(const VesperWindowSize& size);
// Ends the frame. With the WebGPU renderer returns the draw data for the
// present closure; with the SDL renderer draws and presents it at once and
// returns null.
DrawData end_frame();
// Ends a frame that will not be drawn.
void cancel_frame();
// Records the draw data into the pass (render worker). Null draws nothing.
void render(WGPURenderPassEncoderImpl* pass, const DrawData& data);
// Shuts down the back ends and the context.
void shutdown();
// Hands an SDL event to the platform back end; the result is ignored.
void process_event(const void* sdl_event);
// Whether ImGui wants the keyboard or the mouse at the moment.
bool wants_keyboard();
bool wants_mouse();

}  // namespace vesper::imgui

// The vesper runtime's entry points: start-up and shutdown, the per-frame
// calls of the host's loops, and the configuration record the host fills.
// All of these run on the main thread.
#pragma once

#include <cstdint>

struct SDL_Window;

// Graphics back ends. 0 tries only the built-in fallback list.
enum VesperBackend : uint32_t {
  kVesperBackendAuto = 0,
  kVesperBackendD3D11 = 1,
  kVesperBackendD3D12 = 2,
  kVesperBackendMetal = 3,
  kVesperBackendVulkan = 4,
  kVesperBackendOpenGL = 5,
  kVesperBackendOpenGLES = 6,
  kVesperBackendWebGPU = 7,
  kVesperBackendNull = 8,
};

// Log levels of the runtime's log: 0 debug, 1 info, 2 warning, 3 error,
// 4 fatal (a fatal line aborts).
enum VesperLogLevel : int32_t {
  kVesperLogDebug = 0,
  kVesperLogInfo = 1,
  kVesperLogWarning = 2,
  kVesperLogError = 3,
  kVesperLogFatal = 4,
};

// Sizes of the game window.
struct VesperWindowSize {
  int32_t width;               // logical units
  int32_t height;
  int32_t framebuffer_width;   // what the game image is rendered at
  int32_t framebuffer_height;
  int32_t native_width;        // pixels
  int32_t native_height;
  float scale;                 // display scale
};

using VesperLogCallback = void (*)(int32_t level, const char* module, const char* message,
                                   uint32_t length);
using VesperWindowSizeCallback = void (*)(const VesperWindowSize* size);

// What the host asks of the runtime; zero means "default" for every field.
struct VesperConfig {
  const char* appName;         // window title and per-user folder name; null: "Vesper"
  const char* configPath;      // settings-like files; null: SDL's per-user folder
  const char* dataPath;        // generated files; null: SDL's per-user folder
  const char* resourcePath;    // files shipped with the program; null: SDL's base path
  uint32_t desiredBackend;     // VesperBackend tried first
  uint32_t msaa;               // 0 becomes 1
  uint16_t maxTextureAnisotropy;  // 0 becomes 16
  bool vsync;
  uint8_t windowFlags;         // extra SDL window flags (1: fullscreen)
  bool allowBackgroundInput;
  bool pauseOnFocusLost;
  bool dumpTextures;
  bool allowCpuAdapter;
  int32_t windowPosX, windowPosY;      // negative: SDL chooses
  int32_t windowWidth, windowHeight;   // 0: 1280x960, else at least 640x480
  const void* iconData;        // RGBA pixels, red in the lowest byte
  int32_t iconWidth, iconHeight;
  VesperLogCallback logCallback;       // null: standard error
  int32_t logLevel;            // VesperLogLevel threshold
  VesperWindowSizeCallback windowSizeCallback;
  uint32_t mem1Size;           // emulated main memory, bytes
  uint32_t mem2Size;           // emulated auxiliary RAM, bytes
  bool startHidden;            // the host shows the window later
  // The FIFO is decoded on the thread that writes it, as it is published,
  // with no processor thread: for a run that shows nothing, where handing
  // every frame's commands to another thread and waiting for them only
  // waits for a free processor on a busy host.
  bool decodeFifoInline;
};

struct VesperInfo {
  uint32_t backend;            // the back end in use
  const char* configPath;
  const char* dataPath;
  SDL_Window* window;
  VesperWindowSize windowSize;
};

// One entry of the event list returned by vesper::update: a kind and the
// payload it carries (128 bytes, the size of an SDL event).
enum VesperEventKind : uint32_t {
  kVesperEventNone = 0,  // ends the list
  kVesperEventExit = 1,
  kVesperEventSdlEvent = 2,
  kVesperEventWindowMoved = 3,
  kVesperEventWindowResized = 4,
  kVesperEventControllerAdded = 5,
  kVesperEventControllerRemoved = 6,
  kVesperEventPaused = 7,
  kVesperEventUnpaused = 8,
  kVesperEventDisplayScaleChanged = 9,
};

struct VesperEvent {
  uint32_t kind;
  alignas(8) unsigned char payload[128];
};

namespace vesper {

// Starts the runtime on the main thread: host description, window, the
// first back end whose device comes up (desiredBackend first, then the
// fallback list), renderer and render worker, command FIFO, UI back ends.
// Every failure is fatal (logged, then abort); a returning call has them all.
VesperInfo initialize(const VesperConfig* config) noexcept;
// Stops the FIFO, waits for the render worker, then releases the UI back
// ends, renderer, device, controllers and window in that order. Never throws.
void shutdown() noexcept;

// Polls window and input events; blocks for one event while the window is
// paused. The list ends with kind 0 and stays valid until the next call.
const VesperEvent* update() noexcept;
// Opens a graphics frame; false when none can be drawn now (not
// presentable, paused, no surface, no free frame slot).
bool begin_frame();
// Closes the begun frame and hands it to the render worker; presents it
// when present is set.
void end_frame(bool present) noexcept;
// Closes the begun frame without presenting it, for a frame the window
// will not show: the picture's last pass is not drawn on the device when
// nothing else reads it. Everything the game or a later frame reads is
// still made (EFB copies, snapshots, depth peeks, texture uploads), so a
// later frame draws as it would after a drawn one; only hold_frame cannot
// show this frame's picture again.
void end_unseen_frame() noexcept;
// Publishes the FIFO and reports whether the frame being recorded can show
// the previous picture again.
bool hold_frame();
// Whether the window can be presented now and is not paused.
bool can_present();
// Presents queued and not yet submitted.
int presents_in_flight();

// The configuration as the runtime uses it (defaults applied).
const VesperConfig& config();
// The back end chosen at start-up.
uint32_t get_backend();
// The built-in fallback list (D3D12, Vulkan, D3D11, Null); writes its
// length to count when given.
const uint32_t* get_fallback_backends(uint32_t* count);
// The back ends this build can offer, in the order the start-up tries
// them (D3D12, Vulkan, D3D11, Null); writes its length to count when given.
const uint32_t* get_available_backends(uint32_t* count);

// Run-time setters; main thread.
void set_pause_on_focus_lost(bool pause);
// Returns SDL's result of setting the background-events hint.
bool set_background_input(bool allow);
// Present resampler: 0 bilinear, 1 area average; other values select 0.
void set_resampler(uint32_t mode);
uint32_t get_resampler();
// Sample count: below 4 selects 1, else 4; applied at the next surface
// reconfiguration. Answers whether that changes the count in use (false
// without a device).
bool set_sample_count(uint32_t samples);
void set_vsync(bool vsync);
// 0 becomes 1, above 16 becomes 16.
void set_max_anisotropy(uint16_t anisotropy);
// Whether the renderer creates pipelines asynchronously (read by the
// pipeline compiler).
void set_async_pipelines(bool async);
bool async_pipelines();
// Viewport mode applied by the next update (0 fits the game image to the
// video mode's aspect).
void set_viewport_mode(int32_t mode);
// Aspect override of the framebuffer (width / height; 0 when either is
// below 1) and internal-resolution factor (negative becomes 0: none).
void set_aspect_ratio(int32_t width, int32_t height);
void clear_aspect_ratio();
void set_internal_resolution(float factor);

}  // namespace vesper

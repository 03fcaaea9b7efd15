// Bring-up and shutdown of the WebGPU instance, adapter, device and queue
// for one back end, with Dawn's logging, device-lost and error callbacks.
#include <SDL3/SDL.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>
#if __has_include(<malloc.h>)
#include <malloc.h>
#endif

#include "core/core_log.h"
#include "gfx/frame/frame.h"
#include "gfx/frame/render_worker.h"
#include "gpu/gpu_state.h"
#include "vesper/gpu/choices.h"
#include "vesper/vesper.h"
#include "vesper/window.h"

namespace vesper::gpu {
namespace {

// Brings up WebGPU for one back end and takes it down again, keeping every handle in the single
// GpuState record. initialize goes through instance, surface, adapter, device, surface settings,
// present pipelines and sizes in that order, because each step uses what earlier ones stored, and
// it stops at the first failure. Adapter and device requests are asynchronous in WebGPU, so each
// is followed by a wait with a time limit, and its callback stores the result. The running flag is
// set last and cleared first in shutdown; the error callbacks read it to decide whether a problem
// is fatal.
constexpr core::LogModule kLog{"vesper::gpu"};
constexpr uint64_t kWaitTimeoutNs = 5'000'000'000;  // 5 s for adapter and device requests
constexpr int32_t kBackendValidationDisabled = 2;

// Dawn's C++ instance extension (sType DawnInstanceDescriptor). It derives
// from a 16-byte chain base whose tail padding holds the first member.
struct DawnInstanceDescriptor {
  WGPUChainedStruct* next;
  WGPUSType sType;
  // Lies at offset 12, directly after the 4-byte sType. An embedded WGPUChainedStruct would take
  // up those bytes as padding and push this field to 16, which is why the chain fields are written
  // out here.
  uint32_t additional_runtime_search_paths_count;
  const char* const* additional_runtime_search_paths;
  void* platform;
  int32_t backend_validation_level;
  bool begin_capture_on_startup;
  WGPULoggingCallbackInfo logging_callback_info;
};
// Dawn reads this record by byte offset, so a reordered field or a different pointer size has to
// stop the build here instead of misplacing the callback at run time.
static_assert(offsetof(DawnInstanceDescriptor, additional_runtime_search_paths) == 16);
static_assert(offsetof(DawnInstanceDescriptor, backend_validation_level) == 32);
static_assert(offsetof(DawnInstanceDescriptor, logging_callback_info) == 40);
static_assert(sizeof(DawnInstanceDescriptor) == 72);

// Handles the three forms of a WGPUStringView: null data gives an empty view, the WGPU_STRLEN
// length means zero-terminated text, and any other length is taken as it is. The result borrows
// Dawn's memory, so callers that keep the text copy it into a string.
std::string_view view(WGPUStringView text) {
  if (text.data == nullptr) return {};
  return text.length == WGPU_STRLEN ? std::string_view(text.data) : std::string_view(text.data, text.length);
}

std::string or_unknown(WGPUStringView text) {
  std::string value(view(text));
  return value.empty() ? "Unknown" : value;
}

void on_log(WGPULoggingType type, WGPUStringView message, void*, void*) {
  kLog.report(webgpu_message_level(type, view(message)), "WebGPU message: {}", webgpu_message_line(view(message)));
}

void on_device_lost(WGPUDevice const*, WGPUDeviceLostReason reason, WGPUStringView message, void*,
                    void*) {
  // During bring-up and shutdown the flag is 0, so a device that goes away then is reported only
  // by the branches below.
  if (state().running.load()) {
    kLog.fatal("Device lost: {}", view(message));
  }
  // Releasing the device at shutdown (or dropping one whose bring-up failed)
  // ends it this way; only another loss is news.
  if (reason == WGPUDeviceLostReason_Destroyed || reason == WGPUDeviceLostReason_CallbackCancelled) {
    kLog.debug("Device lost: {}", view(message));
  } else {
    kLog.warn("Device lost: {}", view(message));
  }
}

void on_uncaptured_error(WGPUDevice const*, WGPUErrorType type, WGPUStringView message, void*,
                         void*) {
  // An error raised while the device is still being set up is only a warning; after initialize has
  // finished it is fatal.
  if (state().running.load()) {
    kLog.fatal("WebGPU error {}: {}", static_cast<int>(type), view(message));
  }
  kLog.warn("WebGPU error {}: {}", static_cast<int>(type), view(message));
}

// Filled by on_adapter through userdata1 and read after the wait. called tells a callback that
// never ran from one that reported a failure, and status starts as Error so that it never looks
// like a success by default.
struct AdapterRequest {
  bool called = false;
  WGPURequestAdapterStatus status = WGPURequestAdapterStatus_Error;
  std::string message;
};

void on_adapter(WGPURequestAdapterStatus status, WGPUAdapter adapter, WGPUStringView message,
                void* userdata, void*) {
  auto* request = static_cast<AdapterRequest*>(userdata);
  request->called = true;
  request->status = status;
  // Copied, because the message view is valid only during the callback, while request_adapter logs
  // the text after the wait.
  request->message = std::string(view(message));
  if (status != WGPURequestAdapterStatus_Success) {
    // A back end of the fallback list that this machine lacks is no fault.
    kLog.report(status == WGPURequestAdapterStatus_Unavailable ? kVesperLogInfo : kVesperLogWarning,
                "Adapter request failed: {}: {}", request_adapter_status_name(status),
                request->message);
    // The callback owns the adapter reference it receives, so a failed request that still carries
    // one has to release it.
    if (adapter != nullptr) wgpuAdapterRelease(adapter);
    return;
  }
  // The handle takes over the reference; request_adapter recognises success by finding it set.
  state().adapter.reset(adapter);
}

// Carries no message, unlike AdapterRequest, because on_device logs the failure itself.
struct DeviceRequest {
  bool called = false;
  bool ok = false;
};

void on_device(WGPURequestDeviceStatus status, WGPUDevice device, WGPUStringView message,
               void* userdata, void*) {
  auto* request = static_cast<DeviceRequest*>(userdata);
  request->called = true;
  if (status != WGPURequestDeviceStatus_Success) {
    kLog.warn("Device request failed: {}", view(message));
    if (device != nullptr) wgpuDeviceRelease(device);
    return;
  }
  request->ok = true;
  state().device.reset(device);
}

bool create_instance() {
  GpuState& s = state();
  // The instance does not depend on the back end, so an attempt with another back end after a
  // failed one uses the same instance again.
  if (s.instance) return true;
  kLog.info("Creating WebGPU instance");
  const char* enabled[] = {"allow_unsafe_apis"};
  DawnInstanceDescriptor dawn{};
  dawn.sType = WGPUSType_DawnInstanceDescriptor;
  dawn.backend_validation_level = kBackendValidationDisabled;
  dawn.logging_callback_info.callback = on_log;
  WGPUDawnTogglesDescriptor toggles{};
  toggles.chain.sType = WGPUSType_DawnTogglesDescriptor;
  // The chain runs from the instance descriptor to the toggles to the Dawn record. The cast works
  // because that record begins with the same next and sType fields as a chain header. The records
  // are locals, which is enough because they outlive the create call.
  toggles.chain.next = reinterpret_cast<WGPUChainedStruct*>(&dawn);
  toggles.enabledToggleCount = 1;
  toggles.enabledToggles = enabled;
  WGPUInstanceDescriptor descriptor{};
  descriptor.nextInChain = &toggles.chain;
  // This build enables the timed wait through the capabilities record.
  descriptor.capabilities.timedWaitAnyEnable = 1;
  // One future is enough, since both waits pass a single one. Without the timed wait enabled, the
  // waits with a time limit would be refused.
  descriptor.capabilities.timedWaitAnyMaxCount = 1;
  s.instance.reset(wgpuCreateInstance(&descriptor));
  if (!s.instance) {
    kLog.error("Failed to create WebGPU instance");
    return false;
  }
  return true;
}

bool request_adapter(WGPUBackendType type) {
  GpuState& s = state();
  WGPURequestAdapterOptions options{};
  // The compatibility level also admits adapters that cannot meet the core limits, such as OpenGL
  // ES ones; choose_features later records whether the core features are there.
  options.featureLevel = WGPUFeatureLevel_Compatibility;
  options.powerPreference = WGPUPowerPreference_HighPerformance;
  options.forceFallbackAdapter = 0;
  options.backendType = type;
  // Null when rendering off screen, which leaves the choice of adapter free of any surface.
  options.compatibleSurface = s.surface.get();
  kLog.info(
      "Requesting adapter\n  Feature level: {}\n  Power preference: {}\n  Backend: {}\n  "
      "Compatible surface: {}",
      feature_level_name(options.featureLevel), power_preference_name(options.powerPreference),
      backend_type_name(type), options.compatibleSurface != nullptr);
  AdapterRequest request;
  WGPURequestAdapterCallbackInfo callback{};
  // With this mode the callback runs from within the wait call, so request is filled in by the
  // time the wait reports success.
  callback.mode = WGPUCallbackMode_WaitAnyOnly;
  callback.callback = on_adapter;
  callback.userdata1 = &request;
  // Drops the adapter of an earlier attempt, so that the test of s.adapter after the wait speaks
  // for this request alone.
  s.adapter.reset();
  WGPUFutureWaitInfo wait{wgpuInstanceRequestAdapter(s.instance.get(), &options, callback), 0};
  const WGPUWaitStatus status = wgpuInstanceWaitAny(s.instance.get(), 1, &wait, kWaitTimeoutNs);
  // The wait status tells only whether the request completed. A completed request can still have
  // been turned down, which the test of s.adapter below finds out.
  if (status != WGPUWaitStatus_Success) {
    if (request.called) {
      kLog.error("Failed to create adapter: wait status {}, request status {}, message: {}",
                 wait_status_name(status), request_adapter_status_name(request.status),
                 request.message);
    } else {
      kLog.error("Failed to create adapter: wait status {}, request callback did not complete",
                 wait_status_name(status));
    }
    return false;
  }
  if (!s.adapter) {
    // A back end that the machine simply lacks is logged as information, since the caller may go
    // on to another one.
    if (request.called && request.status == WGPURequestAdapterStatus_Unavailable) {
      kLog.info("No {} adapter", backend_type_name(type));
    } else if (request.called) {
      kLog.error("Failed to create adapter: request status {}, message: {}",
                 request_adapter_status_name(request.status), request.message);
    } else {
      kLog.error("Failed to create adapter: request callback did not complete");
    }
    return false;
  }
  return true;
}

// A software Vulkan driver records each command of a submit in a small
// allocation of its own on the render worker and frees them together when
// the command buffer is recycled: thousands a frame. glibc keeps small
// freed blocks in fast bins and merges them all the next time a large
// block is asked for, which is inside the next frame's encoding (about
// 0.4 ms of the 1 ms that encoding 2,000 draws takes on lavapipe). Without
// fast bins a freed block merges with its neighbours as it is freed.
void merge_frees_as_they_come() {
#if defined(M_MXFAST)
  mallopt(M_MXFAST, 0);
#endif
}

bool read_adapter_info(WGPUBackendType type, bool allow_cpu_adapter) {
  GpuState& s = state();
  WGPUAdapterInfo info{};
  wgpuAdapterGetInfo(s.adapter.get(), &info);
  // The strings are copied here because wgpuAdapterInfoFreeMembers below frees the memory the
  // views point into.
  s.vendor = std::string(view(info.vendor));
  s.architecture = std::string(view(info.architecture));
  s.device_name = or_unknown(info.device);
  s.description = or_unknown(info.description);
  s.backend_type = info.backendType;
  s.adapter_type = info.adapterType;
  wgpuAdapterInfoFreeMembers(info);
  // A software adapter is turned down unless the caller allows it, which lets another back end be
  // tried. The Null back end is exempt, so its adapter passes whatever type it reports.
  if (type != WGPUBackendType_Null && !allow_cpu_adapter && s.adapter_type == WGPUAdapterType_CPU) {
    kLog.warn("Ignoring CPU adapter: {}", s.device_name);
    s.adapter.reset();
    return false;
  }
  kLog.info("Graphics adapter information\n  API: {}\n  Device: {} ({})\n  Driver: {}",
            backend_type_name(s.backend_type), s.device_name, adapter_type_name(s.adapter_type),
            s.description);
  // The allocator setting holds for the whole process, so it is changed only once a CPU adapter
  // has been accepted, not for one that was just turned down.
  if (type != WGPUBackendType_Null && s.adapter_type == WGPUAdapterType_CPU) merge_frees_as_they_come();
  return true;
}

// The adapter's value, or undefined when it reports 0.
uint32_t defined_or_undefined(uint32_t value) { return value == 0 ? WGPU_LIMIT_U32_UNDEFINED : value; }

WGPULimits undefined_limits() {
  WGPULimits limits;
  // Filling with 0xFF bytes makes each 32-bit limit 0xFFFFFFFF and each 64-bit one all ones, the
  // values WebGPU reads as "not specified, use the default".
  std::memset(&limits, 0xFF, sizeof limits);  // every limit undefined (all bits set)
  // The fill also set every bit of this pointer, which Dawn would follow as a chain if it were not
  // cleared.
  limits.nextInChain = nullptr;
  return limits;
}

bool request_device() {
  GpuState& s = state();
  WGPULimits adapter_limits{};
  wgpuAdapterGetLimits(s.adapter.get(), &adapter_limits);
  WGPUCompatibilityModeLimits compat{};
  compat.chain.sType = WGPUSType_CompatibilityModeLimits;
  // The compatibility level limits storage buffers separately for the vertex and fragment stages,
  // so both are asked for here, with the same count as maxStorageBuffersPerShaderStage below.
  compat.maxStorageBuffersInVertexStage = 2;
  compat.maxStorageTexturesInVertexStage = WGPU_LIMIT_U32_UNDEFINED;
  compat.maxStorageBuffersInFragmentStage = 2;
  compat.maxStorageTexturesInFragmentStage = WGPU_LIMIT_U32_UNDEFINED;
  WGPULimits limits = undefined_limits();
  limits.nextInChain = &compat.chain;
  // A device gets the default limits unless more is requested, so the adapter's own texture sizes
  // are asked for explicitly to allow textures above the defaults.
  limits.maxTextureDimension1D = defined_or_undefined(adapter_limits.maxTextureDimension1D);
  limits.maxTextureDimension2D = defined_or_undefined(adapter_limits.maxTextureDimension2D);
  limits.maxTextureDimension3D = defined_or_undefined(adapter_limits.maxTextureDimension3D);
  limits.maxTextureArrayLayers = defined_or_undefined(adapter_limits.maxTextureArrayLayers);
  limits.maxStorageBuffersPerShaderStage = 2;
  // For alignments a larger number is the weaker demand, so raising the adapter's value can always
  // be met: an adapter that reports 16 is asked for 64, one that reports 256 for 256.
  limits.minUniformBufferOffsetAlignment =
      uniform_offset_alignment(adapter_limits.minUniformBufferOffsetAlignment);
  limits.minStorageBufferOffsetAlignment =
      storage_offset_alignment(adapter_limits.minStorageBufferOffsetAlignment);
  // 64 bytes of immediate data, or what the adapter offers below that: this
  // build caps immediates at 16 bytes and refuses a larger request.
  limits.maxImmediateSize = adapter_limits.maxImmediateSize == 0
                                ? WGPU_LIMIT_U32_UNDEFINED
                                : std::min<uint32_t>(64, adapter_limits.maxImmediateSize);
  // Stores the requested alignment, not the adapter's raw value: with an adapter value of 4 this
  // is 16.
  s.storage_alignment = limits.minStorageBufferOffsetAlignment;
  kLog.info(
      "Using limits:\n  maxTextureDimension1D: {}\n  maxTextureDimension2D: {}\n  "
      "maxTextureDimension3D: {}\n  maxTextureArrayLayers: {}\n  maxStorageBuffersPerShaderStage: "
      "{}\n  minUniformBufferOffsetAlignment: {}\n  minStorageBufferOffsetAlignment: {}\n  "
      "maxImmediateSize: {}",
      limits.maxTextureDimension1D, limits.maxTextureDimension2D, limits.maxTextureDimension3D,
      limits.maxTextureArrayLayers, limits.maxStorageBuffersPerShaderStage,
      limits.minUniformBufferOffsetAlignment, limits.minStorageBufferOffsetAlignment,
      limits.maxImmediateSize);

  WGPUSupportedFeatures supported{};
  wgpuAdapterGetFeatures(s.adapter.get(), &supported);
  // The choice holds its own copies of the feature codes, so the adapter's list can be freed right
  // after it.
  const FeatureChoice features = choose_features(
      reinterpret_cast<const uint32_t*>(supported.features), supported.featureCount);
  wgpuSupportedFeaturesFreeMembers(supported);
  // Filled by position: the order here must match the field order of Capabilities, and swapping
  // two flags would still compile.
  s.caps = Capabilities{features.core_features, features.dual_source_blending,
                        features.bc_compression, features.astc_compression,
                        features.texture_component_swizzle, features.implicit_synchronization};
  std::string names;
  for (uint32_t feature : features.requested) names += fmt::format("\n  {}", feature_name(feature));
  kLog.info("Enabling features: {}", names);

  const char* all_enabled[] = {"use_dxc",
                               "skip_validation",
                               "disable_robustness",
                               "use_user_defined_labels_in_backend",
                               "disable_symbol_renaming",
                               "enable_immediate_error_handling",
                               "gl_allow_context_on_multi_threads",
                               // Buffers made mapped (the staging buffers and
                               // overflow uploads) are written before they are
                               // read: clearing them only touches every page.
                               "disable_lazy_clear_for_mapped_at_creation_buffer"};
  // Tests keep Dawn's validation and robustness on.
  std::vector<const char*> enabled;
  for (const char* toggle : all_enabled) {
    // The string_view makes the comparisons below look at the characters; comparing the char
    // pointers would compare addresses.
    const std::string_view name(toggle);
    // With keep_validation set, two of the eight toggles are left out and six remain.
    if (s.keep_validation && (name == "skip_validation" || name == "disable_robustness")) continue;
    enabled.push_back(toggle);
  }
  const char* disabled[] = {"timestamp_quantization", "use_spirv_reconvergence_mode"};
  WGPUDawnCacheDeviceDescriptor cache{};
  cache.chain.sType = WGPUSType_DawnCacheDeviceDescriptor;
  // Dawn calls these two functions to look up and keep compiled results between runs. They stay in
  // use for as long as the device lives, so shutdown closes the blob cache only after releasing
  // the device.
  cache.loadDataFunction = gfx::load_blob;
  cache.storeDataFunction = gfx::store_blob;
  WGPUDawnTogglesDescriptor toggles{};
  toggles.chain.sType = WGPUSType_DawnTogglesDescriptor;
  toggles.chain.next = &cache.chain;
  toggles.enabledToggleCount = enabled.size();
  toggles.enabledToggles = enabled.data();
  toggles.disabledToggleCount = std::size(disabled);
  toggles.disabledToggles = disabled;

  std::vector<WGPUFeatureName> required;
  for (uint32_t feature : features.requested) required.push_back(static_cast<WGPUFeatureName>(feature));
  WGPUDeviceDescriptor descriptor{};
  descriptor.nextInChain = &toggles.chain;
  descriptor.requiredFeatureCount = required.size();
  // Points into the local vector, as the toggle and limit pointers do into other locals; all of
  // them live until this function returns, after the wait.
  descriptor.requiredFeatures = required.data();
  // These are demands: if the adapter cannot meet one of them, the device request fails instead of
  // granting less.
  descriptor.requiredLimits = &limits;
  // Allows the loss to be reported at any moment and on any thread, without the program processing
  // events, so the callback has to keep to work that any thread may do.
  descriptor.deviceLostCallbackInfo.mode = WGPUCallbackMode_AllowSpontaneous;
  descriptor.deviceLostCallbackInfo.callback = on_device_lost;
  descriptor.uncapturedErrorCallbackInfo.callback = on_uncaptured_error;

  DeviceRequest request;
  WGPURequestDeviceCallbackInfo callback{};
  callback.mode = WGPUCallbackMode_WaitAnyOnly;
  callback.callback = on_device;
  callback.userdata1 = &request;
  // Releases a device left by an earlier attempt before a new one is requested.
  s.device.reset();
  WGPUFutureWaitInfo wait{wgpuAdapterRequestDevice(s.adapter.get(), &descriptor, callback), 0};
  const WGPUWaitStatus status = wgpuInstanceWaitAny(s.instance.get(), 1, &wait, kWaitTimeoutNs);
  if (status != WGPUWaitStatus_Success) {
    kLog.error("Failed to create device: {}", wait_status_name(status));
    return false;
  }
  // No message here, because on_device has already logged the reason.
  if (!request.ok) return false;
  // Sends the device's own messages to the same function as the instance's, so both get the same
  // levels and line cleaning.
  wgpuDeviceSetLoggingCallback(s.device.get(), WGPULoggingCallbackInfo{nullptr, on_log, nullptr, nullptr});
  // wgpuDeviceGetQueue returns a new reference, which the handle owns and shutdown releases apart
  // from the device.
  s.queue.reset(wgpuDeviceGetQueue(s.device.get()));
  return true;
}

// The surface configuration for the window's native size, and the target
// settings that go with it.
void fill_surface_template(WGPUTextureFormat format, WGPUPresentMode mode) {
  GpuState& s = state();
  const VesperConfig& config = vesper::config();
  const VesperWindowSize size = window::get_window_size();
  WGPUSurfaceConfiguration& t = s.surface_template;
  t = WGPUSurfaceConfiguration{};
  // Borrowed from the handle, so the template can be filled only after request_device and has to
  // be cleared when the device goes.
  t.device = s.device.get();
  t.format = format;
  t.usage = WGPUTextureUsage_RenderAttachment;
  // The surface takes the window's native size, while initialize hands resize the framebuffer size
  // as well.
  t.width = static_cast<uint32_t>(size.native_width);
  t.height = static_cast<uint32_t>(size.native_height);
  t.alphaMode = WGPUCompositeAlphaMode_Auto;
  t.presentMode = mode;
  s.depth_format = WGPUTextureFormat_Depth32Float;
  s.sample_count = config.msaa;
  s.max_anisotropy = config.maxTextureAnisotropy;
  s.scene_normals_present = false;
}

bool choose_surface_settings() {
  GpuState& s = state();
  if (!s.surface) {
    // Off screen: no surface to ask, so the targets take the common window
    // format and nothing is ever presented.
    s.present_modes.assign(1, WGPUPresentMode_Fifo);
    s.vsync.store(vesper::config().vsync ? 1 : 0);
    fill_surface_template(WGPUTextureFormat_BGRA8Unorm, WGPUPresentMode_Fifo);
    return true;
  }
  WGPUSurfaceCapabilities caps{};
  const WGPUStatus status = wgpuSurfaceGetCapabilities(s.surface.get(), s.adapter.get(), &caps);
  // A failed query leaves no lists to free. After a successful one, every way out below calls
  // wgpuSurfaceCapabilitiesFreeMembers once.
  if (status != WGPUStatus_Success) {
    kLog.error("Failed to get surface capabilities: {}", status == WGPUStatus_Error ? "Error" : "");
    return false;
  }
  if (caps.formatCount == 0) {
    kLog.error("Surface has no formats");
    wgpuSurfaceCapabilitiesFreeMembers(caps);
    return false;
  }
  if (caps.presentModeCount == 0) {
    kLog.error("Surface has no present modes");
    wgpuSurfaceCapabilitiesFreeMembers(caps);
    return false;
  }
  const auto format = static_cast<WGPUTextureFormat>(choose_surface_format(
      reinterpret_cast<const uint32_t*>(caps.formats), caps.formatCount));
  // The modes are copied because the lists are freed on the next line; the choice below already
  // reads the copy.
  s.present_modes.assign(caps.presentModes, caps.presentModes + caps.presentModeCount);
  wgpuSurfaceCapabilitiesFreeMembers(caps);

  const VesperConfig& config = vesper::config();
  s.vsync.store(config.vsync ? 1 : 0);
  // Depends on s.backend_type, which read_adapter_info has set from the adapter: with vsync off,
  // Metal goes to Immediate where another back end would take Mailbox first.
  const auto mode = static_cast<WGPUPresentMode>(choose_present_mode(
      reinterpret_cast<const uint32_t*>(s.present_modes.data()), s.present_modes.size(),
      config.vsync, s.backend_type == WGPUBackendType_Metal));
  kLog.info("Using surface format {}, present mode {}", texture_format_name(format),
            present_mode_name(mode));

  fill_surface_template(format, mode);
  return true;
}

}  // namespace

// Allocated once and kept to the end of the process, so Dawn callbacks that arrive during exit
// still find a valid record.
GpuState& state() {
  static GpuState* s = new GpuState();  // never destroyed
  return *s;
}

// Returns false at the first step that fails and leaves running untouched, without undoing the
// steps before it. A later call replaces the adapter and device and keeps the instance, so several
// back ends can be tried in turn.
bool initialize(uint32_t backend, bool allow_cpu_adapter) {
  if (!create_instance()) return false;
  const auto type = static_cast<WGPUBackendType>(backend_type_for(backend));
  kLog.info("Attempting to initialize {}", backend_type_name(type));
  // Cleared first, so that an earlier off-screen attempt does not carry over to a back end that
  // gets a surface.
  state().offscreen = false;
  // The surface comes before the adapter because the adapter request names it as the one to be
  // compatible with.
  if (!create_surface()) {
    // Without a display there is no surface for any back end; the Null back
    // end still runs, off screen, so the program works headless.
    if (type != WGPUBackendType_Null) return false;
    kLog.info("No window surface; the Null back end renders off screen");
    state().offscreen = true;
  }
  if (!request_adapter(type)) return false;
  if (!read_adapter_info(type, allow_cpu_adapter)) return false;
  if (!request_device()) return false;
  if (!choose_surface_settings()) return false;
  create_present_pipelines();
  const VesperWindowSize size = window::get_window_size();
  resize(static_cast<uint32_t>(size.framebuffer_width), static_cast<uint32_t>(size.framebuffer_height),
         static_cast<uint32_t>(size.native_width), static_cast<uint32_t>(size.native_height), true);
  // Set only when everything is in place: from here on, a lost device or an uncaptured error is
  // fatal.
  state().running.store(1);
  return true;
}

void shutdown() {
  GpuState& s = state();
  // Cleared before anything is released, so the loss that Dawn reports for the released device is
  // logged at debug level and not as fatal.
  s.running.store(0);
  // Lives until the function returns, so all the releases below and the closing of the blob cache
  // happen while it is held.
  gfx::IdleDeviceLock lock;
  s.present.release();
  s.color.release();
  s.resolve.release();
  s.depth.release();
  s.normals.release();
  s.scene_normals_present = false;
  s.offscreen = false;
  // The surface goes before the device: the other order crashes in Dawn.
  s.queue.reset();
  drop_surface();
  s.device.reset();
  s.adapter.reset();
  s.instance.reset();
  s.surface_width = s.surface_height = 0;
  // Drops the template's borrowed device pointer, which no longer refers to a live device.
  s.surface_template = WGPUSurfaceConfiguration{};
  s.generation = 0;
  gfx::close_blob_cache();
}

uint32_t adapter_backend_type() { return state().backend_type; }
Capabilities capabilities() { return state().caps; }
WGPUInstanceImpl* instance() { return state().instance.get(); }
// Returns a borrowed pointer that is null before bring-up and after shutdown; callers such as the
// user interface's initialize test for that.
WGPUDeviceImpl* device() { return state().device.get(); }
WGPUQueueImpl* queue() { return state().queue.get(); }

}  // namespace vesper::gpu

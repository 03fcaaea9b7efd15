// The device layer's decisions as pure functions over WebGPU enumeration
// values (passed as their 32-bit numbers), and the names its log lines
// print. Any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vesper::gpu {

// WGPUBackendType requested for a VesperBackend: 1..7 map to their WebGPU
// types, anything else to Null.
uint32_t backend_type_for(uint32_t backend);

// The first capability format that is RGBA8Unorm or BGRA8Unorm, taking the
// sRGB variants as their linear forms; otherwise the first format as
// reported. Undefined for an empty list.
uint32_t choose_surface_format(const uint32_t* formats, size_t count);

// With vsync: FifoRelaxed when offered, else Fifo. Without: Mailbox when
// offered (never on Metal), else Immediate when offered, else Fifo.
uint32_t choose_present_mode(const uint32_t* modes, size_t count, bool vsync, bool metal);

// Sample counts the render targets support: 1 below 4, else 4.
uint32_t clamp_sample_count(uint32_t samples);
// Anisotropy 1 to 16 (0 becomes 1).
uint16_t clamp_anisotropy(uint16_t anisotropy);

// Offset alignments requested from the device.
uint32_t uniform_offset_alignment(uint32_t adapter_value);
uint32_t storage_offset_alignment(uint32_t adapter_value);

// The features requested of the adapter's list, in its order, and the
// capability flags they set.
struct FeatureChoice {
  std::vector<uint32_t> requested;
  bool core_features = false;
  bool bc_compression = false;
  bool astc_compression = false;
  bool dual_source_blending = false;
  bool texture_component_swizzle = false;
  bool implicit_synchronization = false;
};
FeatureChoice choose_features(const uint32_t* features, size_t count);

// The log level (a VesperLogLevel) of a message from WebGPU's logging
// callback of the given WGPULoggingType. A message about an adapter that was
// refused while the instance enumerated the machine's adapters is news only
// if no adapter is left, which the adapter request reports itself: it goes
// at info level.
int32_t webgpu_message_level(uint32_t logging_type, std::string_view message);

// A WebGPU message as one log line: its lines (the message, then one per
// context it arose in and the source location) joined by single spaces,
// their indentation and the empty ones dropped, and every source location
// ("(path/File.cpp:211)", on a line of its own or mid-line) cut to the
// file's name and line.
std::string webgpu_message_line(std::string_view message);

// Names of WebGPU values for log lines; "" outside their tables.
const char* backend_type_name(uint32_t value);
const char* adapter_type_name(uint32_t value);
const char* present_mode_name(uint32_t value);
const char* feature_level_name(uint32_t value);
const char* power_preference_name(uint32_t value);
const char* wait_status_name(uint32_t value);
const char* request_adapter_status_name(uint32_t value);
const char* surface_texture_status_name(uint32_t value);
const char* feature_name(uint32_t value);
const char* texture_format_name(uint32_t value);

}  // namespace vesper::gpu

// Surface format, present mode, sample count, anisotropy, limit and
// feature choices, and the names of WebGPU values in log lines.
#include "vesper/gpu/choices.h"

#include <algorithm>
#include <iterator>

#include "vesper/vesper.h"
#include "vesper/webgpu/webgpu.h"

namespace vesper::gpu {
namespace {

// Turns what an adapter and a surface report into the settings the renderer asks for, and WebGPU
// codes and messages into log text. The functions keep no state between calls, so they work on
// plain numbers and arrays without a device. The choosers search the offered values and fall back
// to a fixed or first value when nothing preferred is there. The name functions read their tables
// through lookup, which gives an empty string for a code past the end, so each table has to follow
// the numeric order of its WebGPU enum.
template <size_t N>
const char* lookup(const char* const (&names)[N], uint32_t index) {
  return index < N ? names[index] : "";
}

bool offered(const uint32_t* values, size_t count, uint32_t value) {
  return std::find(values, values + count, value) != values + count;
}

// The length of a source location's folders: `inside` is the text between
// one pair of brackets, and a source location ("path/File.cpp:211") has at
// least one folder and ends in a colon and a line number. Returns 0 for any
// other text, so a path the message names for the user stays whole.
size_t source_folders_length(std::string_view inside) {
  // The last colon counts, so the drive colon in "C:\src\File.cpp:211" does no harm. For
  // "src/gpu/File.cpp:211" the colon is at 16, the last slash at 7, and the result is 8.
  const size_t colon = inside.rfind(':');
  if (colon == std::string_view::npos || colon + 1 == inside.size()) return 0;
  for (size_t i = colon + 1; i < inside.size(); ++i) {
    if (inside[i] < '0' || inside[i] > '9') return 0;
  }
  const size_t folder = inside.substr(0, colon).find_last_of("/\\");
  return folder == std::string_view::npos ? 0 : folder + 1;
}

// Appends `part`, every source location in it ("at Function
// (path/File.cpp:211)", at the start or mid-line) keeping only the file's
// name: the folders are those of the machine Dawn was built on.
void append_without_source_folders(std::string& line, std::string_view part) {
  // Position of the latest unmatched opening bracket. With nested brackets the inner pair is
  // examined, and the outer closing one then finds no open position and is passed over.
  size_t open = std::string_view::npos;
  // Everything before this index has been either appended to the line or left out on purpose.
  size_t copied = 0;
  for (size_t i = 0; i < part.size(); ++i) {
    if (part[i] == '(') {
      open = i;
    } else if (part[i] == ')' && open != std::string_view::npos) {
      const size_t folders = source_folders_length(part.substr(open + 1, i - open - 1));
      if (folders != 0) {
        // Copies up to and including the bracket, then jumps over the folders. In "at Run
        // (src/gpu/File.cpp:211)" the bracket is at 7, so "at Run (" is appended, copied becomes
        // 16, and the final append adds "File.cpp:211)".
        line += part.substr(copied, open + 1 - copied);
        copied = open + 1 + folders;
      }
      open = std::string_view::npos;
    }
  }
  line += part.substr(copied);
}

}  // namespace

uint32_t backend_type_for(uint32_t backend) {
  switch (backend) {
    case kVesperBackendD3D11: return WGPUBackendType_D3D11;
    case kVesperBackendD3D12: return WGPUBackendType_D3D12;
    case kVesperBackendMetal: return WGPUBackendType_Metal;
    case kVesperBackendVulkan: return WGPUBackendType_Vulkan;
    case kVesperBackendOpenGL: return WGPUBackendType_OpenGL;
    case kVesperBackendOpenGLES: return WGPUBackendType_OpenGLES;
    case kVesperBackendWebGPU: return WGPUBackendType_WebGPU;
    // Any value without a case of its own ends up on the Null back end.
    default: return WGPUBackendType_Null;
  }
}

// Takes the first 8-bit RGBA or BGRA format in the surface's own order, with an sRGB variant
// replaced by its plain one. A list of BGRA8UnormSrgb, RGBA8Unorm therefore gives BGRA8Unorm.
uint32_t choose_surface_format(const uint32_t* formats, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    uint32_t format = formats[i];
    if (format == WGPUTextureFormat_RGBA8UnormSrgb) format = WGPUTextureFormat_RGBA8Unorm;
    if (format == WGPUTextureFormat_BGRA8UnormSrgb) format = WGPUTextureFormat_BGRA8Unorm;
    if (format == WGPUTextureFormat_RGBA8Unorm || format == WGPUTextureFormat_BGRA8Unorm) {
      return format;
    }
  }
  // No 8-bit format was offered: the surface's first one is taken, or Undefined for an empty list.
  return count > 0 ? formats[0] : uint32_t{WGPUTextureFormat_Undefined};
}

uint32_t choose_present_mode(const uint32_t* modes, size_t count, bool vsync, bool metal) {
  if (vsync) {
    // FifoRelaxed shows a late frame at once instead of holding it for the next refresh. Fifo
    // needs no check, because WebGPU requires every surface to support it.
    return offered(modes, count, WGPUPresentMode_FifoRelaxed) ? WGPUPresentMode_FifoRelaxed
                                                               : WGPUPresentMode_Fifo;
  }
  // Mailbox replaces the waiting frame without tearing, so it comes before Immediate when vsync is
  // off; on Metal it is passed over even if offered.
  if (!metal && offered(modes, count, WGPUPresentMode_Mailbox)) return WGPUPresentMode_Mailbox;
  if (offered(modes, count, WGPUPresentMode_Immediate)) return WGPUPresentMode_Immediate;
  return WGPUPresentMode_Fifo;
}

// WebGPU allows only 1 or 4 samples, so 2 and 3 drop to 1 and 8 becomes 4.
uint32_t clamp_sample_count(uint32_t samples) { return samples < 4 ? 1 : 4; }

uint16_t clamp_anisotropy(uint16_t anisotropy) {
  // The lower bound turns 0 into 1, the smallest value a WebGPU sampler accepts.
  return std::clamp<uint16_t>(anisotropy, 1, 16);
}

// The stricter of the two alignments wins: 32 becomes 64, while 256 stays 256.
uint32_t uniform_offset_alignment(uint32_t adapter_value) { return std::max(adapter_value, 64u); }
uint32_t storage_offset_alignment(uint32_t adapter_value) { return std::max(adapter_value, 16u); }

FeatureChoice choose_features(const uint32_t* features, size_t count) {
  FeatureChoice choice;
  for (size_t i = 0; i < count; ++i) {
    switch (features[i]) {
      case WGPUFeatureName_CoreFeaturesAndLimits: choice.core_features = true; break;
      case WGPUFeatureName_TextureCompressionBC: choice.bc_compression = true; break;
      case WGPUFeatureName_TextureCompressionASTC: choice.astc_compression = true; break;
      case WGPUFeatureName_DualSourceBlending: choice.dual_source_blending = true; break;
      // The render worker encodes while the FIFO thread creates textures.
      case WGPUFeatureName_ImplicitDeviceSynchronization: choice.implicit_synchronization = true; break;
      // This Dawn build has no TextureComponentSwizzle feature: the flag stays
      // clear and texture formats are chosen without swizzles.
      default: continue;
    }
    // Reached only through a case that breaks; the continue in the default case goes on with the
    // next feature. So requested holds just the features recognised above, in the adapter's order,
    // and the device is never asked for others.
    choice.requested.push_back(features[i]);
  }
  return choice;
}

int32_t webgpu_message_level(uint32_t logging_type, std::string_view message) {
  switch (logging_type) {
    case WGPULoggingType_Verbose: return kVesperLogDebug;
    case WGPULoggingType_Info: return kVesperLogInfo;
    case WGPULoggingType_Warning:
    case WGPULoggingType_Error:
      // The text is tested before the severity, so warnings and errors from adapter start-up are
      // both lowered to info.
      if (message.find("While initializing adapter") != std::string_view::npos) return kVesperLogInfo;
      return logging_type == WGPULoggingType_Warning ? kVesperLogWarning : kVesperLogError;
    default:
      return kVesperLogFatal;  // reported at fatal level, without aborting
  }
}

// Joins the lines of a message with single spaces, trimming each and skipping blank ones. "Error
// A\r\n\n\tat Run (src/x.cpp:5)" becomes "Error A at Run (x.cpp:5)".
std::string webgpu_message_line(std::string_view message) {
  std::string line;
  while (!message.empty()) {
    const size_t end = message.find('\n');
    // Without a newline, end is npos and substr takes the whole rest; the next statement then
    // empties message, which ends the loop.
    std::string_view part = message.substr(0, end);
    message = end == std::string_view::npos ? std::string_view{} : message.substr(end + 1);
    while (!part.empty() && (part.front() == ' ' || part.front() == '\t')) part.remove_prefix(1);
    while (!part.empty() && (part.back() == ' ' || part.back() == '\t' || part.back() == '\r')) part.remove_suffix(1);
    if (part.empty()) continue;
    if (!line.empty()) line += ' ';
    // Works on one trimmed line at a time, so a bracket left open on one line cannot pair with one
    // on the next.
    append_without_source_folders(line, part);
  }
  return line;
}

const char* backend_type_name(uint32_t value) {
  static constexpr const char* kNames[] = {"Undefined", "Null",  "WebGPU", "D3D11",   "D3D12",
                                           "Metal",     "Vulkan", "OpenGL", "OpenGLES"};
  return lookup(kNames, value);
}

const char* adapter_type_name(uint32_t value) {
  static constexpr const char* kNames[] = {"DiscreteGPU", "IntegratedGPU", "CPU", "Unknown"};
  // The codes start at 1, so the index is shifted by one: 3 reads entry 2, "CPU". Code 0 has no
  // name.
  return value >= 1 ? lookup(kNames, value - 1) : "";
}

const char* present_mode_name(uint32_t value) {
  static constexpr const char* kNames[] = {"Undefined", "Fifo", "FifoRelaxed", "Immediate",
                                           "Mailbox"};
  return lookup(kNames, value);
}

const char* feature_level_name(uint32_t value) {
  static constexpr const char* kNames[] = {"Undefined", "Compatibility", "Core"};
  return lookup(kNames, value);
}

const char* power_preference_name(uint32_t value) {
  static constexpr const char* kNames[] = {"Undefined", "LowPower", "HighPerformance"};
  return lookup(kNames, value);
}

const char* wait_status_name(uint32_t value) {
  static constexpr const char* kNames[] = {"Success", "TimedOut", "Error"};
  return value >= 1 ? lookup(kNames, value - 1) : "";
}

const char* request_adapter_status_name(uint32_t value) {
  static constexpr const char* kNames[] = {"Success", "CallbackCancelled", "Unavailable", "Error"};
  return value >= 1 ? lookup(kNames, value - 1) : "";
}

const char* surface_texture_status_name(uint32_t value) {
  static constexpr const char* kNames[] = {"SuccessOptimal", "SuccessSuboptimal", "Timeout",
                                           "Outdated",       "Lost",              "Error"};
  return value >= 1 ? lookup(kNames, value - 1) : "";
}

const char* feature_name(uint32_t value) {
  // This code lies outside the dense run covered by the table, so it is tested first.
  if (value == WGPUFeatureName_ImplicitDeviceSynchronization) return "ImplicitDeviceSynchronization";
  // This build's numbering (1 to 18).
  static constexpr const char* kNames[] = {"",
                                           "DepthClipControl",
                                           "Depth32FloatStencil8",
                                           "TimestampQuery",
                                           "TextureCompressionBC",
                                           "TextureCompressionBCSliced3D",
                                           "TextureCompressionETC2",
                                           "TextureCompressionASTC",
                                           "TextureCompressionASTCSliced3D",
                                           "IndirectFirstInstance",
                                           "ShaderF16",
                                           "RG11B10UfloatRenderable",
                                           "BGRA8UnormStorage",
                                           "Float32Filterable",
                                           "Float32Blendable",
                                           "ClipDistances",
                                           "DualSourceBlending",
                                           "Subgroups",
                                           "CoreFeaturesAndLimits"};
  return lookup(kNames, value);
}

const char* texture_format_name(uint32_t value) {
#define VESPER_FORMAT(name) #name,
  // Each entry of the included list expands to a quoted name and a comma, so the order of that
  // list must match the numeric format codes.
  static constexpr const char* kNames[] = {
#include "gpu/texture_formats.def"
  };
#undef VESPER_FORMAT
  return lookup(kNames, value);
}

}  // namespace vesper::gpu

// The device layer's pure choices: surface format, present mode, sample
// count, anisotropy, offset alignments, features, back-end mapping, the
// levels of WebGPU's messages, names.
#include "vesper/gpu/choices.h"

#include <gtest/gtest.h>

#include <utility>

#include "vesper/vesper.h"
#include "vesper/webgpu/webgpu.h"

namespace vesper::gpu {
namespace {

// Checks functions whose results depend on their arguments alone, so no device or window is
// started and the tests can run in any order. Surface formats and present modes are
// value-parameterised suites that take their cases from tables; the remaining tests use direct
// assertions or small local tables. Inputs stand for what an adapter, a surface or WebGPU's
// logging reports, and the expected values show which choice or fallback follows.
struct FormatCase {
  const char* why;
  std::vector<uint32_t> formats;
  uint32_t expected;
};

class SurfaceFormat : public ::testing::TestWithParam<FormatCase> {};

// The list is searched in the order reported. In the second case RGBA16Float is passed over,
// RGBA8UnormSrgb is met before BGRA8Unorm, and its linear counterpart RGBA8Unorm is the answer.
TEST_P(SurfaceFormat, Chooses) {
  const FormatCase& c = GetParam();
  // For the "nothing offered" case the count is 0 and data() may be null, so the function must not
  // read through the pointer before looking at the count.
  EXPECT_EQ(choose_surface_format(c.formats.data(), c.formats.size()), c.expected) << c.why;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SurfaceFormat,
    ::testing::Values(
        FormatCase{"sRGB only: the linear format of the same layout",
                   {WGPUTextureFormat_BGRA8UnormSrgb}, WGPUTextureFormat_BGRA8Unorm},
        FormatCase{"the first 8-bit layout wins",
                   {WGPUTextureFormat_RGBA16Float, WGPUTextureFormat_RGBA8UnormSrgb,
                    WGPUTextureFormat_BGRA8Unorm},
                   WGPUTextureFormat_RGBA8Unorm},
        FormatCase{"no 8-bit layout: the first as reported",
                   {WGPUTextureFormat_RGB10A2Unorm, WGPUTextureFormat_RGBA16Float},
                   WGPUTextureFormat_RGB10A2Unorm},
        FormatCase{"nothing offered", {}, WGPUTextureFormat_Undefined}));

struct PresentCase {
  const char* why;
  std::vector<uint32_t> modes;
  bool vsync;
  bool metal;
  uint32_t expected;
};

class PresentMode : public ::testing::TestWithParam<PresentCase> {};

// With vsync the order of preference is relaxed fifo, then fifo. Without it the order is mailbox,
// immediate, fifo, except that Metal passes over mailbox even when it is offered: {fifo,
// immediate, mailbox} gives immediate there and mailbox elsewhere.
TEST_P(PresentMode, Chooses) {
  const PresentCase& c = GetParam();
  EXPECT_EQ(choose_present_mode(c.modes.data(), c.modes.size(), c.vsync, c.metal), c.expected)
      << c.why;
}

constexpr uint32_t kFifo = WGPUPresentMode_Fifo, kRelaxed = WGPUPresentMode_FifoRelaxed,
                   kImmediate = WGPUPresentMode_Immediate, kMailbox = WGPUPresentMode_Mailbox;

INSTANTIATE_TEST_SUITE_P(
    Cases, PresentMode,
    ::testing::Values(
        PresentCase{"vsync prefers relaxed fifo", {kFifo, kRelaxed, kMailbox}, true, false, kRelaxed},
        PresentCase{"vsync without relaxed", {kFifo, kImmediate}, true, false, kFifo},
        PresentCase{"no vsync prefers mailbox", {kFifo, kImmediate, kMailbox}, false, false, kMailbox},
        PresentCase{"no mailbox on Metal", {kFifo, kImmediate, kMailbox}, false, true, kImmediate},
        PresentCase{"fifo and immediate only", {kFifo, kImmediate}, false, false, kImmediate},
        PresentCase{"fifo only", {kFifo}, false, false, kFifo}));

// WebGPU knows just 1 and 4 samples per pixel, so a request rounds down to one of them: 2 becomes
// 1 and 8 becomes 4. Anisotropy is held to the range 1 to 16, which turns 0 into 1 and 64 into 16.
TEST(DeviceChoices, SampleCountAndAnisotropyClamps) {
  EXPECT_EQ(clamp_sample_count(0), 1u);
  EXPECT_EQ(clamp_sample_count(2), 1u);
  EXPECT_EQ(clamp_sample_count(4), 4u);
  EXPECT_EQ(clamp_sample_count(8), 4u);
  EXPECT_EQ(clamp_anisotropy(0), 1);
  EXPECT_EQ(clamp_anisotropy(8), 8);
  EXPECT_EQ(clamp_anisotropy(64), 16);
}

// The device's value is raised to a floor, 64 for uniform and 16 for storage offsets. A reported
// 32 therefore becomes 64 for uniforms but stays 32 for storage, while 256 passes through both
// unchanged.
TEST(DeviceChoices, OffsetAlignments) {
  EXPECT_EQ(uniform_offset_alignment(256), 256u);
  EXPECT_EQ(storage_offset_alignment(256), 256u);
  EXPECT_EQ(uniform_offset_alignment(32), 64u);
  EXPECT_EQ(storage_offset_alignment(32), 32u);
  EXPECT_EQ(storage_offset_alignment(4), 16u);
}

TEST(DeviceChoices, RequestsOnlyTheFeaturesItUses) {
  // ShaderF16 and Subgroups are offered here but must not be requested.
  const uint32_t offered[] = {WGPUFeatureName_ShaderF16, WGPUFeatureName_DualSourceBlending,
                              WGPUFeatureName_TextureCompressionBC, WGPUFeatureName_Subgroups,
                              WGPUFeatureName_CoreFeaturesAndLimits};
  const FeatureChoice choice = choose_features(offered, std::size(offered));
  // Comparing whole vectors also fixes the length and the order, which here is the order of the
  // offer.
  EXPECT_EQ(choice.requested,
            (std::vector<uint32_t>{WGPUFeatureName_DualSourceBlending,
                                   WGPUFeatureName_TextureCompressionBC,
                                   WGPUFeatureName_CoreFeaturesAndLimits}));
  EXPECT_TRUE(choice.core_features && choice.dual_source_blending && choice.bc_compression);
  // Neither feature is in the offered list, so its flag has to stay false.
  EXPECT_FALSE(choice.astc_compression || choice.texture_component_swizzle);
}

TEST(DeviceChoices, BackendMapping) {
  EXPECT_EQ(backend_type_for(kVesperBackendVulkan), uint32_t{WGPUBackendType_Vulkan});
  EXPECT_EQ(backend_type_for(kVesperBackendD3D12), uint32_t{WGPUBackendType_D3D12});
  EXPECT_EQ(backend_type_for(kVesperBackendWebGPU), uint32_t{WGPUBackendType_WebGPU});
  EXPECT_EQ(backend_type_for(kVesperBackendAuto), uint32_t{WGPUBackendType_Null});
  EXPECT_EQ(backend_type_for(kVesperBackendNull), uint32_t{WGPUBackendType_Null});
  // A number that names no back end gives the same Null result as Auto, so a caller cannot tell
  // the two apart from the return value.
  EXPECT_EQ(backend_type_for(42), uint32_t{WGPUBackendType_Null});
}

// The logging type sets the level unless the text reports an adapter that failed to initialise. A
// warning about a slow shader stays a warning, whereas a warning or error carrying the refusal
// text drops to info. An unknown type such as 0x7FFF counts as fatal.
TEST(DeviceChoices, WebGpuMessageLevels) {
  struct Case {
    uint32_t type;
    const char* message;
    int32_t level;
  };
  const char* refused = "Vulkan shaderUniform*ArrayDynamicIndexing required. - While initializing adapter";
  const Case cases[] = {
      {WGPULoggingType_Verbose, "probe", kVesperLogDebug},
      {WGPULoggingType_Info, "probe", kVesperLogInfo},
      {WGPULoggingType_Warning, "shader compiled slowly", kVesperLogWarning},
      {WGPULoggingType_Error, "validation failed", kVesperLogError},
      // An adapter passed over during enumeration is no fault of the run.
      {WGPULoggingType_Warning, refused, kVesperLogInfo},
      {WGPULoggingType_Error, refused, kVesperLogInfo},
      {0x7FFF, "unknown kind", kVesperLogFatal},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(webgpu_message_level(c.type, c.message), c.level) << c.type << " " << c.message;
  }
}

// Dawn's messages carry their contexts and source locations on lines of
// their own or inline; the log takes them as one line, each location's file
// without the folders of Dawn's build machine.
TEST(DeviceChoices, WebGpuMessagesBecomeOneLine) {
  // Each pair holds the raw message and the line expected from it. Folders are cut just when the
  // parentheses end in a colon and a number: (/b/x/Device.cpp:5) becomes (Device.cpp:5), but
  // (/opt/icd/lvp.json:x) and (/opt/icd:) stay whole. Both slash kinds count as separators.
  const std::pair<const char*, const char*> cases[] = {
      {"Vulkan shaderUniform*ArrayDynamicIndexing required.\n - While initializing adapter (backend=Vulkan)\n"
       "    at InitializeImpl (/__w/dawn/dawn/src/dawn/native/vulkan/PhysicalDeviceVk.cpp:211)\n\n",
       "Vulkan shaderUniform*ArrayDynamicIndexing required. - While initializing adapter (backend=Vulkan) "
       "at InitializeImpl (PhysicalDeviceVk.cpp:211)"},
      {"Error.\n    at operator() (C:\\dawn\\src\\dawn\\native\\Device.cpp:42)", "Error. at operator() (Device.cpp:42)"},
      {"    at Validate (Queue.cpp:7)", "at Validate (Queue.cpp:7)"},
      // Inline, mid-line, one or more to a line.
      {"Buffer is destroyed. at ValidateCopy (/__w/dawn/dawn/src/dawn/native/CommandEncoder.cpp:1234) - "
       "While encoding [CommandEncoder]",
       "Buffer is destroyed. at ValidateCopy (CommandEncoder.cpp:1234) - While encoding [CommandEncoder]"},
      {"Lost at operator() (/b/x/Device.cpp:5) after Tick (D:\\w\\Queue.h:77)",
       "Lost at operator() (Device.cpp:5) after Tick (Queue.h:77)"},
      // Only a source location loses folders; a message naming a path keeps it.
      {"Cannot load (/opt/icd/lvp.json)\n - While loading (/opt/icd)",
       "Cannot load (/opt/icd/lvp.json) - While loading (/opt/icd)"},
      {"Bad (/opt/icd/lvp.json:x) (lvp.json:3) (/opt/icd:) (C:\\icd\\lvp.json)",
       "Bad (/opt/icd/lvp.json:x) (lvp.json:3) (/opt/icd:) (C:\\icd\\lvp.json)"},
      {"one line", "one line"},
      {"  indented\r\n\tand tabbed \n", "indented and tabbed"},
      {"\n\n", ""},
      {"", ""},
  };
  for (const auto& [message, line] : cases) {
    // Indentation, tabs and carriage returns at line edges vanish and the remaining pieces join
    // with one space, so a message of bare line breaks yields no text at all.
    EXPECT_EQ(webgpu_message_line(message), line) << message;
  }
}

// EXPECT_STREQ compares the characters, where EXPECT_EQ would compare pointers. It also treats a
// null pointer as different from an empty string, so the lookups must return a real string even
// for values they do not know.
TEST(DeviceChoices, NamesFollowThisBuildsNumbering) {
  EXPECT_STREQ(backend_type_name(WGPUBackendType_Vulkan), "Vulkan");
  EXPECT_STREQ(adapter_type_name(WGPUAdapterType_CPU), "CPU");
  EXPECT_STREQ(present_mode_name(WGPUPresentMode_Mailbox), "Mailbox");
  EXPECT_STREQ(feature_name(WGPUFeatureName_CoreFeaturesAndLimits), "CoreFeaturesAndLimits");
  EXPECT_STREQ(texture_format_name(WGPUTextureFormat_BGRA8Unorm), "BGRA8Unorm");
  EXPECT_STREQ(texture_format_name(WGPUTextureFormat_ASTC12x12UnormSrgb), "ASTC12x12UnormSrgb");
  EXPECT_STREQ(surface_texture_status_name(WGPUSurfaceGetCurrentTextureStatus_Outdated), "Outdated");
  // Outside a table: empty.
  EXPECT_STREQ(surface_texture_status_name(0), "");
  EXPECT_STREQ(surface_texture_status_name(7), "");
  // A valid WebGPU format can still lack a name here, so an empty result does not prove that the
  // value is invalid.
  EXPECT_STREQ(texture_format_name(WGPUTextureFormat_R16Unorm), "");
  EXPECT_STREQ(adapter_type_name(0), "");
}

}  // namespace
}  // namespace vesper::gpu

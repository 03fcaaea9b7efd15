// Names of the VX enumerations and the attribute-size lookups.
#include "vx/enum_format.h"

#include "vesper/log.h"

namespace vesper::vx {
namespace {

// Turns VX enumeration values into printed names and works out the size and number of vertex
// components. The find functions return empty for unsupported input, while comp_type_size and
// comp_cnt_count wrap them and make the same case fatal. Both routes share the error texts, which
// print values by name through the formatters.
constexpr Module kLog{"vesper::vx"};

// The position in each name table is the enumeration value, so the order must match the
// enumerations.
constexpr const char* kAttrNames[] = {
    "VX_VA_PNMTXIDX",   "VX_VA_TEX0MTXIDX", "VX_VA_TEX1MTXIDX", "VX_VA_TEX2MTXIDX",
    "VX_VA_TEX3MTXIDX", "VX_VA_TEX4MTXIDX", "VX_VA_TEX5MTXIDX", "VX_VA_TEX6MTXIDX",
    "VX_VA_TEX7MTXIDX", "VX_VA_POS",        "VX_VA_NRM",        "VX_VA_CLR0",
    "VX_VA_CLR1",       "VX_VA_TEX0",       "VX_VA_TEX1",       "VX_VA_TEX2",
    "VX_VA_TEX3",       "VX_VA_TEX4",       "VX_VA_TEX5",       "VX_VA_TEX6",
    "VX_VA_TEX7",       "VX_POS_MTX_ARRAY", "VX_NRM_MTX_ARRAY", "VX_TEX_MTX_ARRAY",
    "VX_LIGHT_ARRAY",   "VX_VA_NBT",
};
// One number means different things for different attributes, so an entry lists every reading.
constexpr const char* kCompCntNames[] = {
    "VX_POS_XY|VX_NRM_XYZ|VX_CLR_RGB|VX_TEX_S",
    "VX_POS_XYZ|VX_NRM_NBT|VX_CLR_RGBA|VX_TEX_ST",
    "VX_NRM_NBT3",
};
constexpr const char* kCompTypeNames[] = {
    "VX_U8|VX_RGB565", "VX_S8|VX_RGB8",   "VX_U16|VX_RGBX8",
    "VX_S16|VX_RGBA4", "VX_F32|VX_RGBA6", "VX_RGBA8",
};
constexpr const char* kChannelNames[] = {
    "VX_COLOR0",   "VX_COLOR1",     "VX_ALPHA0",     "VX_ALPHA1",      "VX_COLOR0A0",
    "VX_COLOR1A1", "VX_COLOR_ZERO", "VX_ALPHA_BUMP", "VX_ALPHA_BUMPN",
};

template <size_t N>
std::string name_or(const char* const (&names)[N], uint32_t value, const char* type) {
  // Values are unsigned, so a negative one arrives as a large number and takes the numbered form.
  if (value < N) return names[value];
  return fmt::format("{}({})", type, value);
}

}  // namespace

std::string attr_name(uint32_t value) {
  // The null value has no table entry and is tested first; otherwise it would not print by name.
  if (value == VX_VA_NULL) return "VX_VA_NULL";
  return name_or(kAttrNames, value, "VXAttr");
}
std::string comp_cnt_name(uint32_t value) { return name_or(kCompCntNames, value, "VXCompCnt"); }
std::string comp_type_name(uint32_t value) { return name_or(kCompTypeNames, value, "VXCompType"); }
std::string channel_name(uint32_t value) {
  if (value == VX_COLOR_NULL) return "VX_COLOR_NULL";
  return name_or(kChannelNames, value, "VXChannelID");
}

std::optional<uint8_t> find_comp_type_size(uint32_t attr, uint32_t type) {
  // Matrix indices take one byte whatever the type says.
  if (attr <= VX_VA_TEX7MTXIDX) return 1;
  if (attr == VX_VA_CLR0 || attr == VX_VA_CLR1) {
    // For colours the type selects a packed format, and the size is that of the whole colour: type
    // 0 is RGB565 with 2 bytes, while for other attributes type 0 is a 1-byte component.
    constexpr uint8_t kColorSizes[] = {2, 3, 4, 2, 3, 4};
    if (type < 6) return kColorSizes[type];
    return std::nullopt;
  }
  // Size of one component. Type 5 exists only for colours, so it is empty here.
  constexpr uint8_t kSizes[] = {1, 1, 2, 2, 4};
  if (type < 5) return kSizes[type];
  return std::nullopt;
}

std::optional<uint8_t> find_comp_cnt_count(uint32_t attr, uint32_t count) {
  if (attr == VX_VA_POS) {
    // Multiplied by the component size this gives the bytes of a direct attribute: XYZ as F32 is 3
    // * 4 = 12.
    if (count <= 1) return static_cast<uint8_t>(count == 0 ? 2 : 3);
    return std::nullopt;
  }
  if (attr == VX_VA_NRM) {
    // Both NBT forms hold three vectors, so counts 1 and 2 each give 9.
    if (count <= 2) return static_cast<uint8_t>(count == 0 ? 3 : 9);
    return std::nullopt;
  }
  if (attr >= VX_VA_TEX0 && attr <= VX_VA_TEX7) {
    if (count <= 1) return static_cast<uint8_t>(count + 1);
    return std::nullopt;
  }
  // Matrix indices and colours are left here. A colour counts as one component because its size
  // already covers all channels.
  if (attr <= VX_VA_TEX7) return 1;
  return std::nullopt;
}

std::string comp_type_size_error(uint32_t type) {
  // The cast to the enumeration selects the formatter that prints a name instead of a number.
  return fmt::format("comp_type_size: Unsupported component type {}", static_cast<VXCompType>(type));
}

std::string comp_cnt_count_error(uint32_t attr, uint32_t count) {
  return fmt::format("comp_cnt_count: Unsupported attr/cnt {} {}", static_cast<VXAttr>(attr),
                     static_cast<VXCompCnt>(count));
}

uint8_t comp_type_size(VXAttr attr, VXCompType type) {
  // fatal does not return, so no value is needed after it.
  if (const auto size = find_comp_type_size(attr, type)) return *size;
  kLog.fatal("{}", comp_type_size_error(type));
}

uint8_t comp_cnt_count(VXAttr attr, VXCompCnt count) {
  if (const auto n = find_comp_cnt_count(attr, count)) return *n;
  kLog.fatal("{}", comp_cnt_count_error(attr, count));
}

// Colour, alpha and combined channels of one number share an index; the zero, bump and null
// channels are fatal.
uint8_t color_channel_index(VXChannelID channel) {
  switch (channel) {
    case VX_COLOR0:
    case VX_ALPHA0:
    case VX_COLOR0A0: return 0;
    case VX_COLOR1:
    case VX_ALPHA1:
    case VX_COLOR1A1: return 1;
    default: break;
  }
  kLog.fatal("unimplemented color channel {}", static_cast<uint32_t>(channel));
}

}  // namespace vesper::vx

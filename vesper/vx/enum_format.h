// Log formatting of the VX enumerations, and the attribute lookups as
// values for the command processor, which must not abort on stream data.
// Any thread.
#pragma once

#include <fmt/format.h>

#include <optional>
#include <string>

#include "vesper/vx/enums.h"

namespace vesper::vx {

// The printed names: "VX_VA_POS", "VX_POS_XYZ|VX_NRM_NBT|..." and so on;
// values without a name print as "VXAttr(30)" and the like.
std::string attr_name(uint32_t value);
std::string comp_cnt_name(uint32_t value);
std::string comp_type_name(uint32_t value);
std::string channel_name(uint32_t value);

// The lookups of enums.h without the abort: empty where those are fatal.
std::optional<uint8_t> find_comp_type_size(uint32_t attr, uint32_t type);
std::optional<uint8_t> find_comp_cnt_count(uint32_t attr, uint32_t count);

// The fatal texts of the lookups, for callers that report them otherwise.
std::string comp_type_size_error(uint32_t type);
std::string comp_cnt_count_error(uint32_t attr, uint32_t count);

}  // namespace vesper::vx

// Formatters honouring width, fill and alignment like any string argument.
#define VESPER_VX_ENUM_FORMATTER(Type, name_function)                            \
  template <>                                                                    \
  struct fmt::formatter<Type> : fmt::formatter<fmt::string_view> {               \
    auto format(Type value, fmt::format_context& ctx) const {                    \
      const std::string name = vesper::vx::name_function(value);                 \
      return fmt::formatter<fmt::string_view>::format(name, ctx);                \
    }                                                                            \
  };
VESPER_VX_ENUM_FORMATTER(VXAttr, attr_name)
VESPER_VX_ENUM_FORMATTER(VXCompCnt, comp_cnt_name)
VESPER_VX_ENUM_FORMATTER(VXCompType, comp_type_name)
VESPER_VX_ENUM_FORMATTER(VXChannelID, channel_name)
#undef VESPER_VX_ENUM_FORMATTER

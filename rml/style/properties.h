// The property table: names, inheritance, initial values, shorthand
// expansion and applying a longhand's value to computed values.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "rml/style_sheet.h"
#include "rml/style_types.h"
#include "style/values.h"

namespace qstl::rml::style {

enum class PropertyId : uint16_t {
#define RML_PROPERTY(id, name, inherited, initial) id,
#include "style/properties.def"
#undef RML_PROPERTY
  count
};

struct PropertyInfo {
  const char* name;
  bool inherited;
  const char* initial;
};

const PropertyInfo& property_info(PropertyId id);
std::optional<PropertyId> find_property(std::string_view name);
bool is_shorthand(std::string_view name);
bool is_known_property(std::string_view name);
// False for the properties the engine reads and keeps but that change
// neither layout, paint nor input (RCSS.md's "read without effect").
bool has_effect(PropertyId id);

// Expands one declaration into longhands (a longhand passes through).
// False when the value is invalid for the property. Values holding var()
// pass unchecked, to be expanded once substituted.
bool expand_declaration(std::string_view name, std::string_view value, bool important,
                        std::vector<Declaration>& out);

// Applies a longhand's value ("inherit" and "initial" included). False when
// the value is invalid; the computed values are then unchanged.
bool apply_property(PropertyId id, std::string_view value, const ComputedValues* parent,
                    const UnitContext& ctx, ComputedValues& cv);

// Copies every inherited property from the parent.
void inherit_values(const ComputedValues& parent, ComputedValues& cv);

}  // namespace qstl::rml::style

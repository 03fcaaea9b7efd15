// The set of copy formats with a conversion pipeline.
#include "gfx/texture/copy_conversion.h"

#include <unordered_set>

namespace vesper::gfx {
namespace {

std::unordered_set<uint32_t>& conversions() {
  static auto* set = new std::unordered_set<uint32_t>;  // used until exit
  return *set;
}

}  // namespace

bool has_copy_conversion(uint32_t copy_format) { return conversions().count(copy_format) != 0; }
void add_copy_conversion(uint32_t copy_format) { conversions().insert(copy_format); }
void clear_copy_conversions() { conversions().clear(); }

}  // namespace vesper::gfx

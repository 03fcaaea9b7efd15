// Texture replacement as the caches see it: nothing is registered.
#include "gfx/texture/replacement_lookup.h"

namespace vesper::texture {

LookupResult lookup_by_address(const gfx::TexObj&) { return {}; }
bool lookups_active() { return false; }
LookupResult lookup_by_key(const gfx::TexObj&, const ReplacementKey&) { return {}; }
PumpCounters pump_replacements() { return {}; }

}  // namespace vesper::texture

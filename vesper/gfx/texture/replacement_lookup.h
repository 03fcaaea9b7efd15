// File: gfx/texture/replacement_lookup.h
//
// What the texture caches ask of texture replacement: lookups by image
// address and by replacement key, whether key lookups are wanted, and the
// end-of-frame pump (gfx/texture/replace/registry.cpp). With nothing
// registered and dumps off, every lookup answers "not found" and the pump
// does nothing. Lookups run on the thread that executes the VX command
// stream, the pump on the game thread at the end of a frame.
#pragma once

#include <cstdint>

#include "gfx/texture/texture_cache.h"

namespace vesper::texture {

struct LookupResult {
  gfx::TextureRef texture;  // null while a replacement is still loading
  uint64_t registration_id = 0;
  bool found = false;
};

LookupResult lookup_by_address(const gfx::TexObj& obj);
// True while hash-keyed replacements are registered or dumping is on.
bool lookups_active();
LookupResult lookup_by_key(const gfx::TexObj& obj, const ReplacementKey& key);

struct PumpCounters {
  uint64_t pending_loads = 0, uploads_made = 0, bytes_uploaded = 0;
};
PumpCounters pump_replacements();

}  // namespace vesper::texture

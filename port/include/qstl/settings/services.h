// Small services over the settings: the synced-settings fingerprint, the
// number in a frame-rate text and the built-in lobby server address.
#pragma once

#include <cstdint>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace qstl {

// 32-bit FNV-1a over the object's members as "key=<compact JSON>\n" lines
// sorted by key; the offset basis 0x811c9dc5 for a non-object.
uint32_t synced_settings_hash(const nlohmann::json& values);

// The number a "video.frameRate" text names: 1 to 4 ASCII digits give
// their value, anything else 0.
unsigned frame_rate_number(std::string_view text);

// The built-in default lobby server address: the empty text.
const char* default_server_url();

}  // namespace qstl

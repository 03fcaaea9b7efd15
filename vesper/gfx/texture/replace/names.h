// File: gfx/texture/replace/names.h
//
// The keys of texture replacement: the registry key (the image address of
// one texture in the running game, or a content key), the file-name
// grammar that carries a content key ("tex1_<w>x<h>_[m_]<hash>[_<tlut>]
// _<fmt>[_arb].dds|png", with "$" wildcards), the writer of those names
// and the short text that names a key in log lines. Pure; any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "gfx/texture/texture_cache.h"

namespace vesper::texture {

inline constexpr uint64_t kTextureWildcard = 0xFFFFFFFFFFFFFFFF;
inline constexpr uint64_t kPaletteWildcard = 0xFFFFFFFFFFFFFFFE;

// Tag 0: the address of a texture's image data; tag 1: a content key.
struct RegistryKey {
  uint32_t tag = 1;
  uint64_t address = 0;
  ReplacementKey key;

  static RegistryKey for_address(uint64_t address) { return {0, address, {}}; }
  static RegistryKey for_key(const ReplacementKey& key) { return {1, 0, key}; }
  bool operator==(const RegistryKey& other) const {
    return tag == other.tag && (tag == 0 ? address == other.address : key == other.key);
  }
};

struct ReplacementKeyHasher {
  size_t operator()(const ReplacementKey& key) const noexcept;
};
struct RegistryKeyHasher {
  size_t operator()(const RegistryKey& key) const noexcept;
};

// One file name with its extension and without folders; nothing when the
// name does not follow the grammar.
std::optional<ReplacementKey> parse_replacement_name(std::string_view name);
// "tex1_{}x{}_{:016x}[_{:016x}]_{}.dds"; wildcards as their numbers.
std::string replacement_file_name(const ReplacementKey& key);
// "{}x{} tex={} [tlut={} ]fmt={}", wildcards as "$".
std::string describe_key(const ReplacementKey& key);

// Whether a file stem ends in "_mip" and one or more decimal digits (a
// separate mip level of another replacement).
bool is_mip_stem(std::string_view stem);
// ASCII case-insensitive equality.
bool equals_ignore_case(std::string_view a, std::string_view b);

}  // namespace vesper::texture

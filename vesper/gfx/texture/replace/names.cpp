// Replacement key grammar, writer and descriptions.
#include "gfx/texture/replace/names.h"

#include <fmt/format.h>
#include <xxhash.h>

#include <vector>

namespace vesper::texture {
namespace {

// Converts between replacement file names and content keys, and hashes and describes those keys.
// Parsing cuts the name at its last dot, splits the stem at underscores and reads the parts by
// position, returning nothing as soon as one does not fit. The functions share no state, and the
// string views used while parsing point into the caller's text.
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::optional<uint32_t> parse_decimal(std::string_view text) {
  if (text.empty()) return std::nullopt;
  uint64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<uint64_t>(c - '0');
    // Checked after each digit, so the 64-bit value cannot overflow however long the text is:
    // 4294967295 passes, 4294967296 does not.
    if (value > 0xFFFFFFFF) return std::nullopt;
  }
  return static_cast<uint32_t>(value);
}

// One or more hexadecimal digits; longer texts keep their last sixteen.
std::optional<uint64_t> parse_hex(std::string_view text) {
  if (text.empty()) return std::nullopt;
  uint64_t value = 0;
  for (const char c : text) {
    uint64_t digit = 0;
    if (c >= '0' && c <= '9') {
      digit = static_cast<uint64_t>(c - '0');
    } else if (c >= 'a' && c <= 'f') {
      digit = static_cast<uint64_t>(c - 'a' + 10);
    } else if (c >= 'A' && c <= 'F') {
      digit = static_cast<uint64_t>(c - 'A' + 10);
    } else {
      return std::nullopt;
    }
    // The shift pushes older digits out at the top, so a 1 followed by sixteen zeros yields 0.
    value = value << 4 | digit;
  }
  return value;
}

// A wildcard is an ordinary number in the key, so sixteen f digits in the texture place mean the
// same as "$".
std::optional<uint64_t> parse_hash(std::string_view text, uint64_t wildcard) {
  if (text == "$") return wildcard;
  return parse_hex(text);
}

// Empty parts are kept: "a__b" gives three parts, and an empty text gives one. A doubled
// underscore therefore shifts the positions the parser relies on.
std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  while (true) {
    const size_t at = text.find(separator, start);
    if (at == std::string_view::npos) {
      parts.push_back(text.substr(start));
      return parts;
    }
    parts.push_back(text.substr(start, at - start));
    start = at + 1;
  }
}

}  // namespace

size_t ReplacementKeyHasher::operator()(const ReplacementKey& key) const noexcept {
  // Each field has its own bits: width sits above height, and format is widened before the shift
  // so that its top bit survives beside the palette flag.
  const uint64_t words[4] = {key.texture_hash, key.palette_hash,
                             uint64_t{key.width} << 32 | key.height,
                             uint64_t{key.format} << 1 | (key.has_palette ? 1 : 0)};
  return static_cast<size_t>(XXH3_64bits(words, sizeof words));
}

size_t RegistryKeyHasher::operator()(const RegistryKey& key) const noexcept {
  // Hashes just the field that equality compares for this tag; including the unused key could give
  // equal keys different hashes.
  if (key.tag == 0) return static_cast<size_t>(XXH3_64bits(&key.address, sizeof key.address));
  return ReplacementKeyHasher{}(key.key) ^ 0x9E3779B97F4A7C15ull;
}

bool equals_ignore_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// For "wall_mip12" the loop counts two digits and the rest ends in "_mip", so the answer is true;
// "wall_mip" has no digits and is false.
bool is_mip_stem(std::string_view stem) {
  size_t digits = 0;
  while (digits < stem.size() && stem[stem.size() - 1 - digits] >= '0' &&
         stem[stem.size() - 1 - digits] <= '9') {
    ++digits;
  }
  if (digits == 0) return false;
  const std::string_view rest = stem.substr(0, stem.size() - digits);
  return rest.size() >= 4 && rest.substr(rest.size() - 4) == "_mip";
}

std::optional<ReplacementKey> parse_replacement_name(std::string_view name) {
  const size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return std::nullopt;
  const std::string_view extension = name.substr(dot);
  if (!equals_ignore_case(extension, ".dds") && !equals_ignore_case(extension, ".png")) {
    return std::nullopt;
  }
  const std::string_view stem = name.substr(0, dot);
  if (stem.size() < 5 || stem.substr(0, 5) != "tex1_") return std::nullopt;
  const std::vector<std::string_view> parts = split(stem, '_');
  if (parts.size() < 4 || parts.size() > 6 || parts[0] != "tex1") return std::nullopt;

  // Splits at the first x; a second one, as in "64x32x1", ends up in the height text and fails
  // there.
  const size_t x = parts[1].find('x');
  if (x == std::string_view::npos) return std::nullopt;
  const std::optional<uint32_t> width = parse_decimal(parts[1].substr(0, x));
  const std::optional<uint32_t> height = parse_decimal(parts[1].substr(x + 1));
  if (!width || !height) return std::nullopt;

  // h is the index of the texture hash, one further on when an "m" part is present. For
  // "tex1_64x32_m_ab_5.dds", h is 3 and count is 2: the hash 0xab and format 5.
  const size_t h = parts[2] == "m" ? 3 : 2;
  size_t count = parts.size() - h;
  if (count != 2 && count != 3) return std::nullopt;
  size_t format_part = parts.size() - 1;
  // Dropping the suffix moves the format back by one part, and count then covers only hashes and
  // format.
  if (parts[format_part] == "arb") {
    --format_part;
    --count;
  }

  ReplacementKey key;
  key.width = *width;
  key.height = *height;
  if (count == 1) {
    // A hash followed only by "arb": the hash part is the format too.
    const std::optional<uint64_t> hash = parse_hash(parts[h], kTextureWildcard);
    const std::optional<uint32_t> format = parse_decimal(parts[h]);
    // The one part must be valid both ways: "1234" gives hash 0x1234 and format 1234, while "$" or
    // a hash with letters is refused as a format.
    if (!hash || !format) return std::nullopt;
    key.texture_hash = *hash;
    key.format = *format;
    return key;
  }
  const std::optional<uint64_t> hash = parse_hash(parts[h], kTextureWildcard);
  const std::optional<uint32_t> format = parse_decimal(parts[format_part]);
  if (!hash || !format) return std::nullopt;
  key.texture_hash = *hash;
  key.format = *format;
  // Three parts mean that a palette hash stands between the texture hash and the format.
  if (count == 3) {
    const std::optional<uint64_t> palette = parse_hash(parts[h + 1], kPaletteWildcard);
    if (!palette) return std::nullopt;
    key.palette_hash = *palette;
    key.has_palette = true;
  }
  return key;
}

// Always uses the .dds extension and writes no "m" or "arb" part. The fixed sixteen digits hold
// any hash, and parse_replacement_name reads the name back to the same size, format and hashes.
// Without has_palette, the palette hash is left out.
std::string replacement_file_name(const ReplacementKey& key) {
  if (key.has_palette) {
    return fmt::format("tex1_{}x{}_{:016x}_{:016x}_{}.dds", key.width, key.height, key.texture_hash,
                       key.palette_hash, key.format);
  }
  return fmt::format("tex1_{}x{}_{:016x}_{}.dds", key.width, key.height, key.texture_hash,
                     key.format);
}

std::string describe_key(const ReplacementKey& key) {
  const std::string texture =
      key.texture_hash == kTextureWildcard ? "$" : fmt::format("{:016x}", key.texture_hash);
  if (!key.has_palette) {
    return fmt::format("{}x{} tex={} fmt={}", key.width, key.height, texture, key.format);
  }
  // Each hash is compared with its own wildcard only; the two values differ by one, so the texture
  // wildcard in the palette place prints as digits.
  const std::string palette =
      key.palette_hash == kPaletteWildcard ? "$" : fmt::format("{:016x}", key.palette_hash);
  return fmt::format("{}x{} tex={} tlut={} fmt={}", key.width, key.height, texture, palette,
                     key.format);
}

}  // namespace vesper::texture

// The mods digest, the content digest and their hex form.
#include "qstl/mods/digest.h"

#include <algorithm>

#include "qstl/sha256.h"

namespace qstl::mods {
namespace {

// Lowest byte first, whatever the byte order of the machine: 0x01020304 becomes 04 03 02 01.
void put_u32(std::vector<uint8_t>& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void put_u64(std::vector<uint8_t>& out, uint64_t value) {
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// The length in front keeps neighbouring texts apart: "ab" then "c" and "a" then "bc" give
// different bytes.
void put_text(std::vector<uint8_t>& out, const std::string& text) {
  put_u32(out, static_cast<uint32_t>(text.size()));
  out.insert(out.end(), text.begin(), text.end());
}

}  // namespace

std::vector<uint8_t> digest_input(const std::vector<DigestMod>& used) {
  std::vector<uint8_t> out;
  for (const DigestMod& mod : used) {
    put_text(out, mod.entry->id);
    put_text(out, mod.entry->version);
    std::vector<const ModFile*> files;
    for (const ModFile& file : *mod.files) files.push_back(&file);
    // Sorting by key makes the bytes independent of the order in which a mod lists its files.
    // Pointers are sorted, so the mod's own vector stays as it is. The mods themselves are not
    // sorted: their order is part of the digest.
    std::stable_sort(files.begin(), files.end(),
                     [](const ModFile* a, const ModFile* b) { return a->key < b->key; });
    put_u32(out, static_cast<uint32_t>(files.size()));
    for (const ModFile* file : files) {
      put_text(out, file->key);
      put_u64(out, file->size);
      out.insert(out.end(), file->digest.begin(), file->digest.end());
    }
  }
  return out;
}

Digest mods_digest(const std::vector<uint8_t>& input, int32_t count) {
  Digest digest{};
  // No mods is written as 32 zero bytes, not as the hash of empty input. publish_no_mods() reports
  // the same value.
  if (count <= 0) return digest;
  static constexpr char kTag[] = "qstl-mods-v1";
  Sha256 sha;
  // The tag keeps this hash apart from the content digest over the same input. The "- 1" leaves
  // out the terminating zero.
  sha.update(kTag, sizeof kTag - 1);
  sha.update(input.data(), input.size());
  sha.finish(digest.data());
  return digest;
}

Digest compute_content_digest(uint64_t build_hash, const std::vector<uint8_t>& input) {
  static constexpr char kTag[] = "qstl-content-v1";
  uint8_t build[8];
  for (int i = 0; i < 8; ++i) build[i] = static_cast<uint8_t>(build_hash >> (8 * i));
  Digest digest{};
  Sha256 sha;
  sha.update(kTag, sizeof kTag - 1);
  sha.update(build, sizeof build);
  sha.update(input.data(), input.size());
  sha.finish(digest.data());
  return digest;
}

std::string hex_digest(const Digest& digest, size_t length) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text;
  text.reserve(64);
  for (uint8_t byte : digest) {
    text.push_back(kHex[byte >> 4]);
    text.push_back(kHex[byte & 15]);
  }
  // The full text has 64 digits. A length of 8 keeps the first four bytes of the digest, and a
  // length above 64 changes nothing.
  if (length < text.size()) text.resize(length);
  return text;
}

}  // namespace qstl::mods

// The digests that name the content of a run: the mods digest over the ids,
// versions and replaced files of the mods in use, and the content digest,
// which adds the program's build. They identify content for peers, replays
// and reports; they are not a proof of anything.
// Threads: content_digest any thread (its own lock); the rest work on their
// arguments only.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "qstl/mods/mod_check.h"
#include "qstl/mods/records.h"

namespace qstl::mods {

using Digest = std::array<uint8_t, 32>;

// One mod in use, as the digest input sees it.
struct DigestMod {
  const ModEntry* entry;
  const std::vector<ModFile>* files;
};

// Per mod, in list order: id and version (u32 LE length + bytes), the file
// count (u32 LE), then each file in byte order of its key: key, size (u64
// LE) and SHA-256. No separators, no count of mods.
std::vector<uint8_t> digest_input(const std::vector<DigestMod>& used);
// SHA-256 over "qstl-mods-v1" and the input; 32 zero bytes for count 0.
Digest mods_digest(const std::vector<uint8_t>& input, int32_t count);
// SHA-256 over "qstl-content-v1", the build hash (u64 LE) and the input.
Digest compute_content_digest(uint64_t build_hash, const std::vector<uint8_t>& input);
// The content digest of this run from the mods the loader turned on; kept
// once the loader has begun, so an earlier call does not fix it.
Digest content_digest();
// Lower-case hex, cut to `length` characters (64 at most).
std::string hex_digest(const Digest& digest, size_t length = 64);

}  // namespace qstl::mods

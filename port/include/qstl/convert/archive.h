// In-place conversion of the kit's RARC archives, and the host file table
// every mount builds with the mods' replacement files applied.
//
// Archive layout (big-endian on disc): a 32-byte header of eight words, an
// info block (counts and offsets of the directory nodes, file entries and
// string table), then those tables. The header's mark is its first word
// reading "CRAR"; the info block's is 0xA5 in its byte 31, with the
// override-set id of its first mount in byte 30.
// Threads: the thread that mounts the archive; no state is kept.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "qstl/convert/result.h"

namespace qstl::byteswap {

enum class ArchiveKind : uint8_t { memory = 1, aux_ram = 2, disc = 3, compressed = 4 };

// One entry of the host file table: the file entry's converted fields and
// the address of its data in memory (0 until loaded).
struct ArchiveFileEntry {
  uint16_t id;
  uint16_t name_hash;
  uint32_t flags_and_name;  // flags in the top byte, name offset below
  uint32_t data_offset;
  uint32_t data_size;
  uint64_t data_address;
};
static_assert(sizeof(ArchiveFileEntry) == 24);

// File-entry flag bits.
inline constexpr uint8_t kArchiveDirectory = 0x02;
inline constexpr uint8_t kArchiveCompressed = 0x04;
inline constexpr uint8_t kArchiveOwnData = 0x10;
inline constexpr uint8_t kArchiveCompressedAlt = 0x80;

// A mod's replacement for one archive file. `data` holds `size` bytes.
struct ArchiveOverride {
  uint32_t file_index;
  uint32_t size;
  const uint8_t* data;
};

struct ArchiveOverrideSet {
  uint8_t id;  // 1-based
  std::span<const ArchiveOverride> overrides;
};

// Where the installed mods' archive overrides come from.
class ArchiveOverrides {
 public:
  virtual ~ArchiveOverrides();
  virtual bool active() const = 0;
  // The set for an archive, from its info block in file byte order and
  // its disc entry number; null when none.
  virtual const ArchiveOverrideSet* find(std::span<const uint8_t> info, int32_t disc_entry) = 0;
  // The set with that id; null for 0 or an unknown id.
  virtual const ArchiveOverrideSet* by_id(uint8_t id) = 0;
  virtual void report(const ArchiveOverrideSet& set, size_t index, ArchiveKind kind,
                      bool applied) = 0;
};

// A zero-filled block of `size` bytes aligned to `alignment` from `heap`
// (the archive's own heap or the system heap); null when it is full.
using ArchiveAllocate = void* (*)(void* heap, uint64_t size, uint32_t alignment);

// A mount in progress: what the archive gives, and what the conversion sets.
struct ArchiveMount {
  // The info block up to the end of the loaded tables; empty: no info block.
  std::span<uint8_t> info;
  ArchiveKind kind = ArchiveKind::memory;
  int32_t disc_entry = -1;
  void* heap = nullptr;
  ArchiveAllocate allocate = nullptr;
  ArchiveOverrides* overrides = nullptr;  // null: no mods

  // Set on success: the directory nodes and string table inside `info`,
  // and the new file table (file-entry count + 1 entries, the last zero).
  uint8_t* directory_nodes = nullptr;
  const char* string_table = nullptr;
  ArchiveFileEntry* file_table = nullptr;
};

// Converts the eight header words when the header starts with "RARC".
// Returns not_recognised for a header shorter than 32 bytes or another
// magic, already_converted when it reads "CRAR".
Result convert_archive_header(std::span<uint8_t> header);

// Converts the info block and its tables once, then builds the archive's
// file table on its heap and applies the override set. Returns
// not_recognised without an info block, already_converted (the table is
// still built) for an info block converted by an earlier mount, refused
// (nothing converted, no table) when a table lies outside `info`. Prints
// "qstl: rarc: no memory for the file table (N entries)" and aborts when
// the table cannot be allocated. A replacement that cannot be copied is
// reported as failed and the entry keeps its own data.
Result convert_archive_tables(ArchiveMount& archive);

}  // namespace qstl::byteswap

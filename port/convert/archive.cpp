// RARC archives: header, info block, directory nodes and file entries, and
// the per-mount host file table with the mods' replacements.
#include "qstl/convert/archive.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fmt/format.h>

#include "convert/walker.h"

namespace qstl::byteswap {
namespace {

using internal::ConvertRefused;
using internal::Walker;

constexpr uint64_t kInfoSize = 32;
constexpr uint64_t kNodeSize = 16;
constexpr uint64_t kEntrySize = 20;
constexpr uint8_t kInfoMark = 0xA5;

// Counts and offsets of the info block, in host order.
struct Info {
  uint32_t directories;
  uint32_t nodes;
  uint32_t files;
  uint32_t entries;
  uint32_t string_length;
  uint32_t strings;
};

// Refuses tables that do not lie within the info span, or begin inside
// the info block's own 32 bytes (its fields and mark).
void check_tables(const Walker& w, const Info& info) {
  auto after_header = [](uint64_t offset, uint64_t count, const char* what) {
    if (count != 0 && offset < kInfoSize) {
      throw ConvertRefused(fmt::format("{} at 0x{:x} overlap the {}-byte info block", what, offset, kInfoSize));
    }
  };
  after_header(info.nodes, info.directories, "archive directory nodes");
  after_header(info.entries, info.files, "archive file entries");
  w.check(info.nodes, uint64_t{info.directories} * kNodeSize, w.size(), "archive directory nodes");
  w.check(info.entries, uint64_t{info.files} * kEntrySize, w.size(), "archive file entries");
  w.check(info.strings, info.string_length, w.size(), "archive string table");
}

void convert_info(Walker& w) {
  Info info{w.be32(0), w.be32(4), w.be32(8), w.be32(12), w.be32(16), w.be32(20)};
  check_tables(w, info);
  w.swap32_run(0, 6);
  w.swap16(24);
  for (uint64_t i = 0; i < info.directories; ++i) {
    uint64_t at = info.nodes + i * kNodeSize;
    w.swap32_run(at, 2);
    w.swap16_run(at + 8, 2);
    w.swap32(at + 12);
  }
  for (uint64_t i = 0; i < info.files; ++i) {
    uint64_t at = info.entries + i * kEntrySize;
    w.swap16_run(at, 2);
    w.swap32_run(at + 4, 3);
  }
}

template <typename T>
T host(const uint8_t* at) {
  T value;
  std::memcpy(&value, at, sizeof value);
  return value;
}

Info host_info(std::span<const uint8_t> info) {
  return {host<uint32_t>(&info[0]),  host<uint32_t>(&info[4]),  host<uint32_t>(&info[8]),
          host<uint32_t>(&info[12]), host<uint32_t>(&info[16]), host<uint32_t>(&info[20])};
}

void apply_override(ArchiveMount& archive, const ArchiveOverrideSet& set, size_t index,
                    uint32_t files) {
  const ArchiveOverride& item = set.overrides[index];
  if (item.file_index >= files) {
    return;
  }
  ArchiveFileEntry& entry = archive.file_table[item.file_index];
  if ((entry.flags_and_name >> 24) & kArchiveDirectory) {
    return;
  }
  if (item.data == nullptr && item.size != 0) {
    archive.overrides->report(set, index, archive.kind, false);
    return;
  }
  if (archive.kind == ArchiveKind::memory) {
    entry.data_address = reinterpret_cast<uintptr_t>(item.data);
  } else {
    // Room for the file and 32 zero bytes after it, as the kit's readers
    // may read a little past the end of compressed data.
    uint64_t room = (uint64_t{item.size} + 63) & ~uint64_t{31};
    auto* copy = static_cast<uint8_t*>(archive.allocate(archive.heap, room, 32));
    if (copy == nullptr) {
      archive.overrides->report(set, index, archive.kind, false);
      return;
    }
    // Only the replacement's own bytes are read; the rest of the block is
    // zeroed, not read from past the replacement.
    if (item.size != 0) {
      std::memcpy(copy, item.data, item.size);
    }
    std::memset(copy + item.size, 0, room - item.size);
    entry.data_address = reinterpret_cast<uintptr_t>(copy);
  }
  uint32_t cleared = kArchiveCompressedAlt | kArchiveCompressed;
  if (archive.kind == ArchiveKind::compressed) {
    cleared |= kArchiveOwnData;
  }
  entry.data_size = item.size;
  entry.flags_and_name &= ~(cleared << 24);
  archive.overrides->report(set, index, archive.kind, true);
}

}  // namespace

ArchiveOverrides::~ArchiveOverrides() = default;

Result convert_archive_header(std::span<uint8_t> header) {
  Result result;
  if (header.data() == nullptr || header.size() < 32) {
    return result;
  }
  if (std::memcmp(header.data(), "CRAR", 4) == 0) {
    result.outcome = Outcome::already_converted;
    return result;
  }
  if (std::memcmp(header.data(), "RARC", 4) != 0) {
    return result;
  }
  return internal::run_walk(header.first(32), "RARC header", [](Walker& w) { w.swap32_run(0, 8); });
}

Result convert_archive_tables(ArchiveMount& archive) {
  Result result;
  std::span<uint8_t> info = archive.info;
  if (info.data() == nullptr || info.empty()) {
    return result;
  }
  if (info.size() < kInfoSize) {
    result.outcome = Outcome::refused;
    result.message = fmt::format("RARC info block: {} bytes, shorter than its {}-byte header",
                                 info.size(), kInfoSize);
    std::fprintf(stderr, "qstl: convert: refused, left as stored: %s\n", result.message.c_str());
    return result;
  }

  // The kit reads the directory nodes where they lie, as 32-bit fields:
  // a table that does not start on a 4-byte boundary in memory is refused.
  const uint32_t nodes = info[31] == kInfoMark
                             ? host<uint32_t>(&info[4])
                             : uint32_t{info[4]} << 24 | uint32_t{info[5]} << 16 |
                                   uint32_t{info[6]} << 8 | info[7];
  if ((reinterpret_cast<uintptr_t>(info.data()) + nodes) % alignof(uint32_t) != 0) {
    result.outcome = Outcome::refused;
    result.message = fmt::format(
        "RARC info block: archive directory nodes at 0x{:x} do not start on a 4-byte boundary",
        nodes);
    std::fprintf(stderr, "qstl: convert: refused, left as stored: %s\n", result.message.c_str());
    return result;
  }

  bool active = archive.overrides != nullptr && archive.overrides->active();
  const ArchiveOverrideSet* set = nullptr;
  if (info[31] == kInfoMark) {
    result.outcome = Outcome::already_converted;
    if (active) {
      set = archive.overrides->by_id(info[30]);
    }
    // Converted by an earlier mount, but the tables may have been changed
    // since: check them again before building the file table.
    try {
      check_tables(Walker(info), host_info(info));
    } catch (const ConvertRefused& refused) {
      result.outcome = Outcome::refused;
      result.message = fmt::format("RARC info block: {}", refused.what());
      std::fprintf(stderr, "qstl: convert: refused: %s\n", result.message.c_str());
      return result;
    }
  } else {
    if (active) {
      set = archive.overrides->find(info, archive.disc_entry);
    }
    result = internal::run_walk(info, "RARC info block", convert_info);
    if (!result.ok()) {
      return result;
    }
    info[31] = kInfoMark;
    if (active) {
      info[30] = set != nullptr ? set->id : 0;
    }
  }

  Info fields = host_info(info);
  archive.directory_nodes = info.data() + fields.nodes;
  archive.string_table = reinterpret_cast<const char*>(info.data() + fields.strings);

  uint64_t table_size = (uint64_t{fields.files} + 1) * sizeof(ArchiveFileEntry);
  auto* table = static_cast<ArchiveFileEntry*>(
      archive.allocate != nullptr ? archive.allocate(archive.heap, table_size, 16) : nullptr);
  if (table == nullptr) {
    std::fprintf(stderr, "qstl: rarc: no memory for the file table (%u entries)\n", fields.files);
    std::fflush(stderr);
    std::abort();
  }
  std::memset(table, 0, table_size);
  for (uint32_t i = 0; i < fields.files; ++i) {
    const uint8_t* at = info.data() + fields.entries + uint64_t{i} * kEntrySize;
    table[i] = {host<uint16_t>(at), host<uint16_t>(at + 2), host<uint32_t>(at + 4),
                host<uint32_t>(at + 8), host<uint32_t>(at + 12), 0};
  }
  archive.file_table = table;
  if (set != nullptr) {
    for (size_t i = 0; i < set->overrides.size(); ++i) {
      apply_override(archive, *set, i, fields.files);
    }
  }
  return result;
}

}  // namespace qstl::byteswap

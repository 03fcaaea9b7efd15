// Replacement entries inside the game's archives. The loader hands over the
// entries that won their keys; they are checked against the archives as the
// disc serves them and, once the mod set has settled, installed as one set
// per archive. From then on the kit's archive table builder asks for the
// set of every archive it mounts (through archive_override_source()) and
// points the replaced entries at the replacement bytes.
// Threads: check and install on the main thread at start-up; lookups and
// log lines from any thread that mounts an archive, without a lock.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "qstl/convert/archive.h"
#include "qstl/mods/rarc.h"

namespace qstl::mods {

// One requested replacement.
struct ArchiveOverride {
  std::string mod_id;
  std::string archive;  // the key's archive part ("/dir/arc.szs")
  std::string inner;    // the entry path inside it ("timg/a.bti")
  const uint8_t* data = nullptr;  // a FileBuffer's bytes, kept until exit
  uint32_t size = 0;
};

struct OverrideProblem {
  size_t request = 0;  // index in the list given to the check
  std::string message;
};

struct ArchiveGroup {
  std::string archive;
  std::vector<size_t> requests;  // in list order
};

// An archive as the disc serves it. status 0 read, 1 not on the disc, 2 not
// a usable archive (with `reason`).
struct DiscArchive {
  int32_t status = 1;
  std::string reason;
  RarcTable table;
  uint32_t table_length = 0;
};

// The installed records the archive table builder reads.
using Replacement = qstl::byteswap::ArchiveOverride;        // file_index, size, data
using ArchiveOverridesView = qstl::byteswap::ArchiveOverrideSet;  // index, replacements

inline constexpr size_t kMaxOverrideArchives = 254;

std::vector<ArchiveGroup> group_by_archive(const std::vector<ArchiveOverride>& overrides);
// Reads the archive at a game path (any letter case) through the disc.
DiscArchive read_disc_archive(const std::string& path);
// Every override that can't be installed, group by group; changes nothing.
std::vector<OverrideProblem> check_archive_overrides(const std::vector<ArchiveOverride>& overrides);
// Builds the set list, once per process; a second call prints its line.
void install_archive_overrides(const std::vector<ArchiveOverride>& overrides);
bool archive_overrides_active();
// The set of an archive being mounted, from its info block in disc byte
// order (only the bytes the mount holds) and its disc entry (negative for a
// memory buffer); null when none.
const ArchiveOverridesView* find_archive_overrides(std::span<const uint8_t> info, int32_t entry);
// The set with this 1-based index; null for 0, an unknown index, or none active.
const ArchiveOverridesView* archive_overrides_at(uint32_t index);
// Prints the applied or failed line of one replacement, once per run.
void note_archive_override(const ArchiveOverridesView* overrides, size_t replacement_index,
                           uint32_t kind, bool applied);
const char* mount_kind_name(uint32_t kind);

// What the kit's archive builder is given: the installed sets.
qstl::byteswap::ArchiveOverrides& archive_override_source();

// The installed set behind a view, for tests: its name, entry paths, disc
// entry and table digest.
struct OverrideSetInfo {
  std::string name;
  std::vector<std::string> inner_names;
  int32_t entry = -1;
  uint64_t table_digest = 0;
  uint32_t table_length = 0;
};
bool override_set_info(uint32_t index, OverrideSetInfo& info);

}  // namespace qstl::mods

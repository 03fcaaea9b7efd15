// Archive overrides: the check, the installed sets and their lookup.
#include "qstl/mods/archive_overrides.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>

#include "mods/mods_testing.h"
#include "qstl/dvd/dvd.h"
#include "qstl/mods/disc_paths.h"
#include "qstl/mods/yaz0.h"
#include "vesper/dvd/dvd.h"
#include "vesper/dvd/file_table.h"

namespace qstl::mods {
namespace {

// Turns requests to replace files inside disc archives into one set per archive, then finds the
// right set when an archive is mounted. Both the check and the installation group the requests and
// read each archive from the disc; the check returns messages, while the installation records file
// indexes and data. A mount is matched by table length, then table hash, then disc entry.
// Installation has to finish before lookups on other threads, because the list is read without a
// lock and g_active announces that it is complete.
constexpr uint64_t kMaxArchiveFileBytes = 67108864;

// inner_names, replacements and logged run in parallel: index i means the same replacement in all
// three. Sets are held by pointer, so the address of a view stays the same while the list grows,
// and set_of() depends on that.
struct OverrideSet {
  std::string name;
  std::vector<std::string> inner_names;
  std::vector<Replacement> replacements;
  std::unique_ptr<std::atomic<uint8_t>[]> logged;
  uint64_t table_digest = 0;
  uint32_t table_length = 0;
  int32_t entry = -1;
  ArchiveOverridesView view{};
};

// Written once at start-up, read afterwards without a lock.
std::vector<OverrideSet*>& sets() {
  static auto* list = new std::vector<OverrideSet*>();
  return *list;
}
// Set by the first install call even if it yields no set, whereas g_active becomes true only when
// at least one set exists.
bool g_installed = false;
std::atomic<bool> g_active{false};

// Reads a big-endian number whatever the host's byte order: bytes 00 00 01 20 give 288.
uint32_t be32(const uint8_t* p) {
  return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

// String-table offset + size, in 64 bits; 0 when the block is too short.
uint64_t table_length_of(std::span<const uint8_t> info) {
  if (info.size() < 24) return 0;
  // With a size of 0x40 at byte 16 and an offset of 0x120 at byte 20 the result is 0x160, or 352.
  // In 32 bits, a large offset could wrap to a small length and pass the bounds check in
  // find_archive_overrides().
  return uint64_t{be32(info.data() + 20)} + be32(info.data() + 16);
}

bool ends_with_archive(std::string_view prefix) {
  // Asks for at least one character before the extension, so "a.arc" counts and a bare ".arc" does
  // not. The comparison is case-sensitive.
  if (prefix.size() < 5) return false;
  const std::string_view tail = prefix.substr(prefix.size() - 4);
  return tail == ".szs" || tail == ".arc";
}

// An empty result means that the path names a file in the archive. Otherwise the message gives the
// most precise reason found, and the plain "has no file" comes last.
std::string inner_problem(const RarcTable& table, const std::string& archive, const std::string& inner) {
  const auto found = table.entries.find(inner);
  if (found != table.entries.end()) {
    if (!found->second.is_folder) return {};
    return "The path " + inner + " in the archive " + archive + " is a folder, not a file.";
  }
  // Tries each parent path from the shortest up, looking for one that is a file. For
  // "a/b.arc/c.bin", "a" is a folder and is passed over, then "a/b.arc" is a file with an archive
  // ending, which gives the nested-archive message.
  for (size_t slash = inner.find('/'); slash != std::string::npos; slash = inner.find('/', slash + 1)) {
    const std::string prefix = inner.substr(0, slash);
    const auto item = table.entries.find(prefix);
    if (item == table.entries.end() || item->second.is_folder) continue;
    if (ends_with_archive(prefix)) {
      return "The file " + prefix + " in the archive " + archive +
             " is itself an archive. Archives inside archives are not supported yet; replace the whole " +
             archive + " as a loose file instead.";
    }
    return "The path " + prefix + " in the archive " + archive + " is a file, not a folder.";
  }
  return "The archive " + archive + " has no file " + inner + ". Adding files to an archive is not supported yet.";
}

// The id alone is not proof, so the address must match as well. A copy of a view, or one carrying
// another set's id, gives null, and its report is dropped.
const OverrideSet* set_of(const ArchiveOverridesView* view) {
  if (view == nullptr || view->id == 0 || view->id > sets().size()) return nullptr;
  const OverrideSet* set = sets()[view->id - 1];
  return &set->view == view ? set : nullptr;
}

// Passes the mount code's calls on to the free functions below. The kind is handed over as a
// number, so its values have to agree with those in mount_kind_name().
class InstalledOverrides final : public qstl::byteswap::ArchiveOverrides {
 public:
  bool active() const override { return archive_overrides_active(); }
  const qstl::byteswap::ArchiveOverrideSet* find(std::span<const uint8_t> info, int32_t entry) override {
    return find_archive_overrides(info, entry);
  }
  const qstl::byteswap::ArchiveOverrideSet* by_id(uint8_t id) override { return archive_overrides_at(id); }
  void report(const qstl::byteswap::ArchiveOverrideSet& set, size_t index, qstl::byteswap::ArchiveKind kind,
              bool applied) override {
    note_archive_override(&set, index, static_cast<uint32_t>(kind), applied);
  }
};

}  // namespace

// Groups keep the order in which archives first appear, and requests are indexes into the input:
// archives A, B, A give A with 0 and 2, and B with 1. Names are compared as written, before any
// disc path is resolved.
std::vector<ArchiveGroup> group_by_archive(const std::vector<ArchiveOverride>& overrides) {
  std::vector<ArchiveGroup> groups;
  for (size_t i = 0; i < overrides.size(); ++i) {
    auto group = std::find_if(groups.begin(), groups.end(),
                              [&](const ArchiveGroup& g) { return g.archive == overrides[i].archive; });
    if (group == groups.end()) {
      groups.push_back({overrides[i].archive, {}});
      // push_back() may move the elements, so the iterator is taken again.
      group = groups.end() - 1;
    }
    group->requests.push_back(i);
  }
  return groups;
}

// Status 0 means the table is usable, 1 that the file could not be opened, and 2 that it was
// opened but is no readable archive, with the reason filled in.
DiscArchive read_disc_archive(const std::string& path) {
  DiscArchive result;
  const std::string disc_path = resolve_disc_path(path);
  vesper::dvd::FileInfo file{};
  if (!qstl::dvd::open(disc_path.c_str(), &file)) return result;  // status 1
  // Set ahead of the checks so that every early return below reports 2; only the end of the
  // function turns it into 0.
  result.status = 2;
  const uint64_t length = file.length;
  if (length < 32) {
    vesper::dvd::close(&file);
    result.reason = "too small";
    return result;
  }
  // Tested before the buffer is allocated, which also keeps the length within the 32 bits that the
  // read call takes.
  if (length > kMaxArchiveFileBytes) {
    vesper::dvd::close(&file);
    result.reason = "larger than 64 MiB";
    return result;
  }
  std::vector<uint8_t> bytes(static_cast<size_t>(length), 0);
  const int32_t got = vesper::dvd::read_prio(&file, bytes.data(), static_cast<uint32_t>(length), 0, 2);
  vesper::dvd::close(&file);
  // A short read counts as an error. The sign is tested first because a negative result cast to
  // unsigned would look like a huge length.
  if (got < 0 || static_cast<uint64_t>(got) < length) {
    result.reason = "read error";
    return result;
  }
  if (is_yaz0(bytes.data(), bytes.size())) {
    std::vector<uint8_t> decoded;
    std::string reason;
    if (!decode_yaz0(bytes.data(), bytes.size(), decoded, &reason)) {
      result.reason = "Yaz0: " + reason;
      return result;
    }
    // From here on the bytes are a plain archive, whether or not the file was compressed.
    bytes = std::move(decoded);
  }
  result.table = read_rarc(bytes.data(), bytes.size());
  if (!result.table.ok) {
    result.reason = result.table.reason;
    return result;
  }
  // The reader checked the header and the info block against the bytes.
  const uint64_t info = be32(bytes.data() + 8);
  const uint64_t table_length =
      info < bytes.size() ? table_length_of(std::span<const uint8_t>(bytes).subspan(static_cast<size_t>(info))) : 0;
  // A length beyond 32 bits is stored as 0 rather than cut down to a wrong but plausible value.
  result.table_length = table_length > 0xFFFFFFFFu ? 0 : static_cast<uint32_t>(table_length);
  result.status = 0;
  return result;
}

// Gives at most one problem per request and reads each archive once, however many requests name
// it. An empty result means that every request names an existing file.
std::vector<OverrideProblem> check_archive_overrides(const std::vector<ArchiveOverride>& overrides) {
  std::vector<OverrideProblem> problems;
  const std::vector<ArchiveGroup> groups = group_by_archive(overrides);
  for (size_t g = 0; g < groups.size(); ++g) {
    const ArchiveGroup& group = groups[g];
    // Every group counts towards the limit here, including those whose archive turns out to be
    // unreadable. Those past it are reported without reading the disc.
    if (g >= kMaxOverrideArchives) {
      for (size_t request : group.requests) {
        problems.push_back({request, "More than 254 archives have overrides, so the overrides of " + group.archive +
                                         " cannot be used."});
      }
      continue;
    }
    const DiscArchive archive = read_disc_archive(group.archive);
    for (size_t request : group.requests) {
      if (archive.status == 1) {
        problems.push_back({request, "The archive " + group.archive + " is not on the disc."});
      } else if (archive.status != 0) {
        problems.push_back({request, "The file " + group.archive + " is not an archive (" + archive.reason + ")."});
      } else if (std::string message = inner_problem(archive.table, group.archive, overrides[request].inner);
                 !message.empty()) {
        problems.push_back({request, std::move(message)});
      }
    }
  }
  return problems;
}

// Takes effect once per process. It reads the archives again instead of relying on the check, and
// leaves out entries that are missing, are folders or have no data without a message.
void install_archive_overrides(const std::vector<ArchiveOverride>& overrides) {
  if (g_installed) {
    std::fprintf(stderr, "qstl: mods: archive overrides are already installed; ignoring a second install\n");
    return;
  }
  g_installed = true;
  for (const ArchiveGroup& group : group_by_archive(overrides)) {
    if (sets().size() >= kMaxOverrideArchives) break;
    const DiscArchive archive = read_disc_archive(group.archive);
    if (archive.status != 0) {
      std::fprintf(stderr, "qstl: mods: archive %s could not be read again; its overrides are not used\n",
                   group.archive.c_str());
      continue;
    }
    std::vector<std::pair<uint32_t, size_t>> pairs;
    for (size_t request : group.requests) {
      const auto item = archive.table.entries.find(overrides[request].inner);
      if (item == archive.table.entries.end() || item->second.is_folder || overrides[request].data == nullptr) {
        continue;
      }
      pairs.emplace_back(item->second.file_index, request);
    }
    if (pairs.empty()) continue;
    // Orders the replacements by file index. The sort is stable, so two requests for the same file
    // keep their order: (7,0), (3,1), (7,2) becomes (3,1), (7,0), (7,2).
    std::stable_sort(pairs.begin(), pairs.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    auto* set = new OverrideSet();
    set->name = group.archive;
    for (const auto& [file_index, request] : pairs) {
      set->inner_names.push_back(overrides[request].inner);
      set->replacements.push_back({file_index, overrides[request].size, overrides[request].data});
    }
    // A plain array is used because atomics cannot be moved, which a growing vector would require.
    set->logged = std::make_unique<std::atomic<uint8_t>[]>(pairs.size());
    for (size_t i = 0; i < pairs.size(); ++i) set->logged[i].store(0);
    set->table_digest = archive.table.toc_hash;
    set->table_length = archive.table_length;
    // Archives with equal tables can be told apart only by disc entry. A mount without one gets
    // the older set, as the lookup walks the list in this order.
    for (const OverrideSet* older : sets()) {
      if (older->table_digest == set->table_digest) {
        std::fprintf(stderr, "qstl: mods: warning: archives %s and %s have identical tables; buffer mounts use the first\n",
                     older->name.c_str(), set->name.c_str());
        break;
      }
    }
    set->entry = vesper::dvd::path_to_entry(resolve_disc_path(set->name).c_str());
    // The id is the list position plus one, which leaves 0 free to mean no set. The archive limit
    // keeps it within a byte.
    set->view.id = static_cast<uint8_t>(sets().size() + 1);
    set->view.overrides = set->replacements;
    sets().push_back(set);
  }
  // Stored after the last set is in the list. Paired with the acquire load in
  // archive_overrides_active(), it lets a thread that sees true also see the finished sets.
  g_active.store(!sets().empty());
}

bool archive_overrides_active() { return g_active.load(std::memory_order_acquire); }

// Gives null when nothing matches, which leaves the archive as it is on the disc. The entry is the
// mounted file's disc entry, or a value outside the file table if there is none.
const ArchiveOverridesView* find_archive_overrides(std::span<const uint8_t> info, int32_t entry) {
  if (!archive_overrides_active() || info.data() == nullptr || info.size() < 24) return nullptr;
  const uint64_t length = table_length_of(info);
  // The tables must lie inside the bytes the mount holds, or nothing is hashed.
  const bool in_bounds = length <= info.size();
  bool hashed = false;
  uint64_t digest = 0;
  const OverrideSet* first = nullptr;
  for (const OverrideSet* set : sets()) {
    // The cheap length comparison comes first, so archives that cannot match are never hashed; the
    // hash is computed at most once per call.
    if (set->table_length != length || !in_bounds) continue;
    if (!hashed) {
      digest = rarc_toc_hash(info.data(), info.size());
      hashed = true;
    }
    if (digest == 0 || set->table_digest != digest) continue;
    // An exact disc entry settles the match at once, even if an earlier set has the same table.
    if (set->entry == entry) return &set->view;
    if (first == nullptr) first = set;
  }
  // The first set with the same table is used only if the entry names no disc file. With a set for
  // entry 12 and 100 files, a mount with entry -1 gets that set, while entry 40 gets null because
  // it is a different file.
  if (first != nullptr && (entry < 0 || static_cast<uint32_t>(entry) >= vesper::dvd::file_entry_count())) {
    return &first->view;
  }
  return nullptr;
}

const ArchiveOverridesView* archive_overrides_at(uint32_t index) {
  if (!archive_overrides_active() || index == 0 || index > sets().size()) return nullptr;
  return &sets()[index - 1]->view;
}

const char* mount_kind_name(uint32_t kind) {
  switch (kind) {
    case 1: return "mem";
    case 2: return "aram";
    case 3: return "dvd";
    case 4: return "comp";
    default: return "unknown";
  }
}

void note_archive_override(const ArchiveOverridesView* overrides, size_t replacement_index, uint32_t kind,
                           bool applied) {
  const OverrideSet* set = set_of(overrides);
  if (set == nullptr || replacement_index >= set->replacements.size()) return;
  // The exchange lets one caller through per replacement, even with several threads mounting, so
  // the first outcome is logged and repeats stay silent.
  if (set->logged[replacement_index].exchange(1) != 0) return;
  const std::string& inner = set->inner_names[replacement_index];
  if (applied) {
    std::fprintf(stderr, "qstl: mods: archive override %s:%s applied (%s, %u bytes)\n", set->name.c_str(),
                 inner.c_str(), mount_kind_name(kind), set->replacements[replacement_index].size);
  } else {
    std::fprintf(stderr, "qstl: mods: archive override %s:%s failed (%s): out of memory\n", set->name.c_str(),
                 inner.c_str(), mount_kind_name(kind));
  }
}

qstl::byteswap::ArchiveOverrides& archive_override_source() {
  // Never freed, so the returned reference stays valid until the process ends.
  static auto* source = new InstalledOverrides();
  return *source;
}

bool override_set_info(uint32_t index, OverrideSetInfo& info) {
  // On false, info is left untouched. Indexes start at 1, as with the view ids.
  if (index == 0 || index > sets().size()) return false;
  const OverrideSet* set = sets()[index - 1];
  info = {set->name, set->inner_names, set->entry, set->table_digest, set->table_length};
  return true;
}

namespace testing {

// Frees the sets, so views returned earlier become invalid. No other thread may be looking up
// overrides meanwhile. Afterwards install_archive_overrides() works again.
void reset_archive_overrides() {
  for (OverrideSet* set : sets()) delete set;
  sets().clear();
  g_installed = false;
  g_active.store(false);
}

}  // namespace testing

}  // namespace qstl::mods

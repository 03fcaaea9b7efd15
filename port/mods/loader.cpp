// The mod loader and the state of this run's mods.
#include "qstl/mods/loader.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "mods/mods_testing.h"
#include "qstl/harness.h"
#include "qstl/mods/archive_overrides.h"
#include "qstl/mods/digest.h"
#include "qstl/mods/disc_paths.h"
#include "qstl/mods/options.h"
#include "qstl/mods/overlay_file.h"
#include "qstl/mods/scan.h"
#include "qstl/mods/winners.h"
#include "qstl/sha256.h"
#include "vesper/dvd/file_table.h"

namespace qstl::mods {
namespace {

// Written by the first load() on the main thread, only read afterwards.
LoadState* g_state = new LoadState();
bool g_ran = false;
int g_result = 0;
int g_on_count = 0;
Digest g_digest{};
std::string* g_on_list = new std::string();

// Guards the stored content digest below, which content_digest() fills on demand.
std::mutex g_content_mutex;
bool g_content_stored = false;
Digest g_content{};

std::function<void()>& after_scan_hook() {
  // Allocated once and never deleted, so no destructor runs for it at exit.
  static auto* hook = new std::function<void()>();
  return *hook;
}

using FileRef = std::pair<size_t, size_t>;  // mod entry index, file index

// The loaded-file tables of every loader call, kept until the process ends.
std::map<FileRef, FileBuffer>& new_loaded_table() {
  static auto* tables = new std::vector<std::map<FileRef, FileBuffer>*>();
  // Every loader call gets a table of its own, and older ones stay untouched. Map nodes do not
  // move on insertion, so the address of a FileBuffer remains good while more files are added.
  tables->push_back(new std::map<FileRef, FileBuffer>());
  return *tables->back();
}

bool folder_is_dir(const std::string& folder) {
  struct stat st {};
  // stat follows links, so a link to a folder counts as a folder here.
  return stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Copies only the ModList part of the scan; what ScanResult adds to it is not kept.
void keep_report(const ScanResult& scan) { g_state->list = static_cast<const ModList&>(scan); }

// The loader's working data of one call.
class Loader {
 public:
  // The scan is held by reference and must outlive the loader. Errors found in the passes are
  // written into it, which is how run_loader() learns which mods fell out.
  Loader(ScanResult& scan) : scan_(scan) {}

  // True when a pass settled within the bound.
  bool run_passes() {
    // The bound is one pass more than there are mods. Three mods give at most four passes: enough
    // for each to fail in a pass of its own, if a failed mod leaves the next selection, and for a
    // last pass with none left.
    for (size_t pass = 0; pass <= scan_.mods.size(); ++pass) {
      if (run_pass()) return true;
    }
    return false;
  }

  void give_up() {
    std::fprintf(stderr, "qstl: mods: the mod set did not settle; no mod is used\n");
    for (ModEntry& entry : scan_.mods) {
      // Only mods still in the selection get this error; the ones that failed before already carry
      // their own.
      if (entry.enabled && entry.present && entry.loadable) {
        entry.add_error({}, "The mod set did not settle while the game was starting.");
      }
    }
    if (handed_over_) vesper_dvd_overlay_files(nullptr, 0, nullptr);
    loose_.clear();
    archive_.clear();
  }

  size_t loose_count() const { return loose_.size(); }
  size_t archive_count() const { return archive_.size(); }

 private:
  bool run_pass() {
    // Built anew in each pass, so that mods with errors from the pass before can drop out. It
    // holds indexes into scan_.mods in ascending order.
    std::vector<size_t> selection;
    for (size_t i = 0; i < scan_.mods.size(); ++i) {
      const ModEntry& entry = scan_.mods[i];
      if (entry.enabled && entry.present && entry.loadable) selection.push_back(i);
    }
    failed_.assign(scan_.mods.size(), false);

    // All selected mods are read before failures are looked at, so one pass can find several bad
    // mods.
    for (size_t i : selection) read_files(i);
    // A mod that drops out can change who wins a key, so winners are worked out only for a set
    // that was read completely.
    if (any_failed(selection)) return false;

    std::vector<ModKeys> keys;
    for (size_t i : selection) keys.push_back({scan_.mods[i].id, scan_.mods[i].keys});
    loose_.clear();
    archive_.clear();
    for (const auto& [key, winner] : override_winners(keys)) {
      // The winner is an index into keys, which has the order of the selection, not of scan_.mods.
      // With mods 0 and 2 selected, winner 1 means mod 2.
      const size_t mod = selection[winner];
      const std::vector<ModFile>& files = scan_.files[mod];
      for (size_t f = 0; f < files.size(); ++f) {
        if (files[f].key != key) continue;
        (files[f].in_archive ? archive_ : loose_).push_back({mod, f});
        break;
      }
    }

    // Also called with no loose files left if an earlier pass handed some over; otherwise the disc
    // would keep the list of that pass, with files of mods that have since dropped out.
    if (!loose_.empty() || handed_over_) hand_over_files();
    std::vector<ArchiveOverride> overrides;
    if (!archive_.empty()) {
      for (const FileRef& ref : archive_) {
        const ModFile& file = scan_.files[ref.first][ref.second];
        // The lookup cannot miss: the pass got here only because every file of every selected mod
        // was loaded.
        const FileBuffer& buffer = loaded_.at(ref);
        overrides.push_back({scan_.mods[ref.first].id, file.archive, file.inner, buffer.data,
                             static_cast<uint32_t>(buffer.size)});
      }
      // The overrides were added in the order of archive_, so problem.request is an index into
      // both.
      for (const OverrideProblem& problem : check_archive_overrides(overrides)) {
        const FileRef& ref = archive_[problem.request];
        fail(ref.first, scan_.files[ref.first][ref.second].display_path, problem.message);
      }
    }
    if (any_failed(selection)) return false;
    // Installed only in the pass that settles, after the checks have passed. The loose files
    // differ: they are handed over during the pass, because only the disc's answer shows whether
    // their paths work.
    if (!overrides.empty()) install_archive_overrides(overrides);
    return true;
  }

  void read_files(size_t mod) {
    ModEntry& entry = scan_.mods[mod];
    const std::vector<ModFile>& files = scan_.files[mod];
    // Stops at the mod's first failure, since one bad file drops the whole mod.
    for (size_t f = 0; f < files.size() && !failed_[mod]; ++f) {
      const FileRef ref{mod, f};
      // Files accepted in an earlier pass keep their buffer and are not read again.
      if (loaded_.count(ref) != 0) continue;
      const ModFile& file = files[f];
      const uint64_t limit = file.in_archive ? kMaxArchiveEntryBytes : kMaxFileBytes;
      const std::string listed = file.full_path.lexically_relative(entry.folder).generic_string();
      std::vector<uint8_t> bytes;
      // Size and hash must equal those of the scan. The mods digest is built from the scan's
      // hashes, so other bytes would make it describe something the game does not run with.
      if (!read_mod_file(entry.folder, listed, limit, bytes) || bytes.size() != file.size ||
          qstl::sha256(bytes.data(), bytes.size()) != file.digest) {
        fail(mod, file.display_path, "The file changed while the game was starting.");
        continue;
      }
      FileBuffer buffer;
      if (alloc_file_buffer(bytes.size(), buffer) == nullptr) {
        fail(mod, file.display_path, "Out of memory while loading the file.");
        continue;
      }
      // An empty vector may have a null data pointer, which memcpy must not get even for zero
      // bytes.
      if (!bytes.empty()) std::memcpy(buffer.data, bytes.data(), bytes.size());
      loaded_.emplace(ref, buffer);
    }
  }

  void hand_over_files() {
    std::vector<std::string> names;
    std::vector<VesperDvdOverlayFile> list;
    // The list holds pointers into these strings. All names are added before the first pointer is
    // taken, and the vector must live until the overlay call returns.
    names.reserve(loose_.size());
    for (const FileRef& ref : loose_) names.push_back(resolve_disc_path(scan_.files[ref.first][ref.second].key));
    for (size_t i = 0; i < loose_.size(); ++i) {
      // This must stay a reference: the address handed over is that of the record in loaded_,
      // which is never freed. A local copy would leave the disc with a dangling pointer.
      const FileBuffer& buffer = loaded_.at(loose_[i]);
      list.push_back({names[i].c_str(), reinterpret_cast<uint64_t>(&buffer), buffer.size});
    }
    // Starts at -1, so an entry for which no result is written counts as refused.
    std::vector<int32_t> results(list.size(), -1);
    // The callbacks go in before the list, so they are there as soon as the disc knows the files.
    if (!list.empty()) install_overlay_callbacks();
    vesper_dvd_overlay_files(list.empty() ? nullptr : list.data(), list.size(),
                             list.empty() ? nullptr : results.data());
    handed_over_ = true;
    for (size_t i = 0; i < loose_.size(); ++i) {
      if (results[i] >= 0) continue;
      const FileRef& ref = loose_[i];
      fail(ref.first, scan_.files[ref.first][ref.second].display_path,
           "The game could not use this path: a folder on the disc has that name.");
    }
  }

  void fail(size_t mod, const std::string& path, const std::string& message) {
    scan_.mods[mod].add_error(path, message);
    failed_[mod] = true;
  }

  bool any_failed(const std::vector<size_t>& selection) const {
    bool any = false;
    // Does not stop at the first hit, so every mod that failed in this pass is named in the log.
    for (size_t i : selection) {
      if (!failed_[i]) continue;
      std::fprintf(stderr, "qstl: mods: skipped %s (errors above)\n", scan_.mods[i].id.c_str());
      any = true;
    }
    return any;
  }

  ScanResult& scan_;
  // Buffers of accepted files; the disc's overlay list points at these
  // records and the archive sets at their bytes, so they are never freed.
  std::map<FileRef, FileBuffer>& loaded_ = new_loaded_table();
  // Indexed like scan_.mods and cleared at the start of each pass, whereas handed_over_ and
  // loaded_ last across passes.
  std::vector<bool> failed_;
  std::vector<FileRef> loose_;
  std::vector<FileRef> archive_;
  bool handed_over_ = false;
};

// Shared end of the runs without a mod. It publishes the empty state, so the harness gets a value
// on these paths too.
int none_on(const std::string& folder, bool print) {
  if (print) std::fprintf(stderr, "qstl: mods: folder %s: none on\n", folder.c_str());
  publish_no_mods();
  return 0;
}

int run_loader() {
  // Set before the early returns, so a run without a folder or without mods also counts as loaded.
  g_state->loaded = 1;
  const std::string folder = qstl::mods::folder();
  const bool given = options().folder_given;
  if (folder.empty()) {
    g_state->list.mods_off = options().mods_off ? 1 : 0;
    publish_no_mods();
    return 0;
  }
  struct stat st {};
  const bool is_dir = folder_is_dir(folder);
  // lstat looks at the entry itself, so even a broken link named load_order.txt leads to a scan.
  // Without such an entry no mod can be on and the folder is not scanned.
  if (!is_dir || lstat((std::filesystem::path(folder) / "load_order.txt").c_str(), &st) != 0) {
    g_state->list.folder = folder;
    g_state->list.folder_is_dir = is_dir ? 1 : 0;
    return none_on(folder, given);
  }

  ScanResult scan = scan_folder(folder, kProgramVersion, ScanOptions{});
  // Taken before the passes, which may still drop mods; g_digest gets the value after them.
  g_state->digest_at_scan = scan.digest;
  bool any_enabled = false;
  // Enabled mods count even if they are missing or broken, so that the run goes on to print their
  // issues.
  for (const ModEntry& entry : scan.mods) any_enabled = any_enabled || entry.enabled;
  if (!any_enabled) {
    keep_report(scan);
    return none_on(folder, given);
  }

  for (const Issue& issue : scan.issues) print_issue("-", issue);
  for (const ModEntry& entry : scan.mods) {
    if (!entry.enabled) continue;
    for (const Issue& issue : entry.issues) print_issue(entry.id, issue);
    if (entry.present && !entry.loadable) std::fprintf(stderr, "qstl: mods: skipped %s (errors above)\n", entry.id.c_str());
  }
  for (const ModIssue& item : off_mod_report(scan)) print_issue(item.mod_id, item.issue);

  if (after_scan_hook()) after_scan_hook()();

  Loader loader(scan);
  if (!loader.run_passes()) loader.give_up();
  // The order matters: the passes decide which mods stay, finish_scan works on that outcome, and
  // keep_report then copies it. on_count and the conflicts are read only after this.
  finish_scan(scan);
  keep_report(scan);
  // Printed even if no folder was given: some mod was enabled, yet none is in use.
  if (scan.on_count == 0) return none_on(folder, true);

  g_on_count = scan.on_count;
  g_digest = scan.digest;
  std::string display;
  for (const ModEntry& entry : scan.mods) {
    if (!entry.enabled || !entry.present || !entry.loadable) continue;
    const std::string item = entry.id + "@" + entry.version;
    // Two forms of the same list are built: "a@1,b@2" for the harness and "a@1, b@2" for the log
    // line.
    if (!g_on_list->empty()) {
      *g_on_list += ",";
      display += ", ";
    }
    *g_on_list += item;
    display += item;
  }
  std::fprintf(stderr, "qstl: mods: folder %s: %d on (%s), %zu files, %zu archive files, %zu conflicts\n",
               folder.c_str(), g_on_count, display.c_str(), loader.loose_count(), loader.archive_count(),
               scan.conflicts.size());
  for (const Conflict& conflict : scan.conflicts) {
    std::string losers;
    for (const std::string& loser : conflict.losers) losers += (losers.empty() ? "" : ", ") + loser;
    const std::string tail =
        conflict.whole_archive_by.empty() ? "" : " (" + conflict.whole_archive_by + " replaces the whole archive)";
    std::fprintf(stderr, "qstl: mods: conflict %s: %s overrides %s%s\n", conflict.key.c_str(),
                 conflict.winner.c_str(), losers.c_str(), tail.c_str());
  }
  // Must follow keep_report(): content_digest() reads g_state->list and, with loaded set, stores
  // what it computes for the rest of the run.
  const Digest content = content_digest();
  std::fprintf(stderr, "qstl: mods: hash %s content %s\n", hex_digest(g_digest).c_str(), hex_digest(content).c_str());
  std::fflush(stderr);
  qstl::harness::set_content(&g_digest, g_on_list);
  return g_on_count;
}

}  // namespace

int load() {
  // The loader runs once per process. Later calls return the first result, even if the folder or
  // the options have changed since.
  if (g_ran) return g_result;
  g_ran = true;
  g_result = run_loader();
  return g_result;
}

void publish_no_mods() {
  const std::array<uint8_t, 32> zero{};
  const std::string empty;
  qstl::harness::set_content(&zero, &empty);
}

int on_count() { return g_on_count; }
void digest(uint8_t out[32]) { std::memcpy(out, g_digest.data(), 32); }
const char* on_list() { return g_on_list->c_str(); }
const LoadState& state() { return *g_state; }

Digest content_digest() {
  std::lock_guard<std::mutex> lock(g_content_mutex);
  if (g_content_stored) return g_content;
  static const std::vector<uint8_t> kNone;
  const ModList& list = g_state->list;
  const Digest value = compute_content_digest(qstl::harness::build_hash(),
                                              list.on_count > 0 ? list.digest_input : kNone);
  // Before load() the list is still empty, so a value computed then is returned but not stored;
  // storing it would hide the mods loaded later.
  if (g_state->loaded) {
    g_content = value;
    g_content_stored = true;
  }
  return value;
}

namespace testing {

void set_after_scan_hook(std::function<void()> hook) { after_scan_hook() = std::move(hook); }

// Returns the state to that before the first load(), so a test can load again. The loaded-file
// tables are left alone, because the disc's overlay list may still point into them.
void reset_loader() {
  reset_options();
  reset_archive_overrides();
  *g_state = LoadState();
  g_ran = false;
  g_result = 0;
  g_on_count = 0;
  g_digest = {};
  g_on_list->clear();
  std::lock_guard<std::mutex> lock(g_content_mutex);
  g_content_stored = false;
  g_content = {};
}

}  // namespace testing

}  // namespace qstl::mods

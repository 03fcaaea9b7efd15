// The scan of the mods folder.
#include "qstl/mods/scan.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <exception>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>

#include "qstl/mods/digest.h"
#include "qstl/mods/load_order.h"
#include "qstl/mods/winners.h"

namespace qstl::mods {
namespace {

// off_mod_report() recognises the warning by this text, so the place that adds it has to use the
// same constant.
constexpr const char* kIdWarning =
    "The folder name is not a mod id (1 to 64 characters of a-z, 0-9 and -), so this mod can't load. "
    "Rename the folder to the mod's id.";

// The mod folders' names, sorted by bytes; false when the listing broke off.
bool list_folders(const std::filesystem::path& folder, std::vector<std::string>& names) {
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return false;
  bool complete = true;
  for (;;) {
    // readdir() returns null both at the end and on an error, and errno alone tells them apart. It
    // is cleared for every entry because the calls in between may set it.
    errno = 0;
    const dirent* entry = readdir(dir);
    if (entry == nullptr) {
      complete = errno == 0;
      break;
    }
    const std::string name = entry->d_name;
    // Leaves out "." and ".." as well as hidden folders.
    if (name.empty() || name[0] == '.') continue;
    struct stat st {};
    // With flags of 0 a link is followed, so a link to a folder counts as a mod folder. An entry
    // that can't be examined is skipped without marking the listing as incomplete.
    if (fstatat(dirfd(dir), entry->d_name, &st, 0) != 0 || !S_ISDIR(st.st_mode)) continue;
    names.push_back(name);
  }
  closedir(dir);
  return complete;
}

// "load_order.txt", following a link to it: a regular file of at most
// `limit` bytes, opened without blocking so a FIFO or device fails at once.
bool read_load_order_file(const std::filesystem::path& path, uint64_t limit, std::vector<uint8_t>& out) {
  out.clear();
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return false;
  struct stat st {};
  // Asks about the opened file itself, since the path may lead elsewhere by now than when
  // read_order() looked at it.
  bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  while (ok) {
    uint8_t chunk[65536];
    const ssize_t n = read(fd, chunk, sizeof chunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      ok = false;
    } else if (n == 0) {
      break;
    } else if (out.size() + static_cast<uint64_t>(n) > limit) {
      ok = false;
    } else {
      out.insert(out.end(), chunk, chunk + n);
    }
  }
  close(fd);
  if (!ok) out.clear();
  return ok;
}

// Whenever this returns early, `order` stays empty and so no mod is on.
void read_order(const std::filesystem::path& folder, ScanResult& result, LoadOrder& order) {
  const std::filesystem::path path = folder / "load_order.txt";
  struct stat st {};
  // lstat() does not follow links, so a link that leads nowhere gets past this line and is
  // reported by the stat() below instead of passing for a missing file.
  if (lstat(path.c_str(), &st) != 0) return;  // no load order: every mod is off
  const char* unreadable = "load_order.txt could not be read, so no mod is on.";
  if (stat(path.c_str(), &st) != 0) {
    push_issue(result.issues, Severity::error, "load_order.txt", unreadable);
    return;
  }
  if (static_cast<uint64_t>(st.st_size) > kMaxLoadOrderBytes) {
    push_issue(result.issues, Severity::error, "load_order.txt",
               "load_order.txt is larger than 64 KiB, so no mod is on.");
    return;
  }
  std::vector<uint8_t> bytes;
  if (!read_load_order_file(path, kMaxLoadOrderBytes, bytes)) {
    push_issue(result.issues, Severity::error, "load_order.txt", unreadable);
    return;
  }
  order = read_load_order(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  for (Issue& issue : order.issues) result.issues.push_back(std::move(issue));
}

// Runs body(0) ... body(count - 1) on up to kScanWorkers threads (the
// calling one among them); an exception from any call is rethrown here
// once all have ended.
constexpr unsigned kScanWorkers = 4;

// The threads draw indexes from one counter, so a slow call doesn't hold up the others. `body`
// runs at the same time for different indexes and must not touch data shared between them.
template <typename Body>
void for_each_apart(size_t count, Body body) {
  // hardware_concurrency() may return 0 when the number is unknown; that counts as 1.
  const unsigned hardware = std::max(1u, std::thread::hardware_concurrency());
  const size_t workers = std::min<size_t>({count, kScanWorkers, hardware});
  if (workers <= 1) {
    for (size_t k = 0; k < count; ++k) body(k);
    return;
  }
  std::atomic<size_t> next{0};
  std::mutex failure_lock;
  std::exception_ptr failure;
  auto work = [&] {
    try {
      for (size_t k = next++; k < count; k = next++) body(k);
    } catch (...) {
      const std::lock_guard<std::mutex> hold(failure_lock);
      // Keeps the first exception. Moving the counter to the end then stops new calls, while those
      // already running finish.
      if (!failure) failure = std::current_exception();
      next = count;
    }
  };
  std::vector<std::thread> threads;
  // With the room reserved, emplace_back() can't fail while growing the vector; that exception
  // would pass the handler below and destroy running threads, which ends the program.
  threads.reserve(workers - 1);
  try {
    for (size_t t = 1; t < workers; ++t) threads.emplace_back(work);
  } catch (const std::system_error&) {
    // No more threads to be had: the ones running and this one do the rest.
  }
  work();
  // The threads use this function's local variables by reference, so all must have ended before it
  // returns or throws.
  for (std::thread& thread : threads) thread.join();
  if (failure) std::rethrow_exception(failure);
}

// Builds the list of mods in two parts, the entries of the load order in their order and then the
// folders it doesn't list, by name, and then checks the mods that have a folder. The result is
// still without conflicts and digest, which finish_scan() adds.
void scan_steps(const std::filesystem::path& folder, std::string_view program_version, ScanOptions options,
                ScanResult& result) {
  std::vector<std::string> names;
  if (!list_folders(folder, names)) {
    // The scan goes on with the names it did get.
    push_issue(result.issues, Severity::error, {}, "The mods folder could not be read completely.");
  }
  // readdir() gives no fixed order. The sort makes the result repeatable, decides which 256
  // folders are kept, and is needed by lower_bound() below.
  std::sort(names.begin(), names.end());
  if (names.size() > kMaxModFolders) {
    push_issue(result.issues, Severity::warning, {},
               "The mods folder has more than 256 folders; only the first 256 by name are read.");
    // A listed mod whose folder falls behind the cut is treated as missing.
    names.resize(kMaxModFolders);
  }
  // Marks the names that the load order has used, so that the second loop doesn't add them again.
  std::vector<bool> taken(names.size(), false);

  LoadOrder order;
  read_order(folder, result, order);
  for (const LoadOrderEntry& listed : order.entries) {
    ModEntry entry;
    entry.id = listed.id;
    entry.name = listed.id;
    entry.listed = 1;
    entry.enabled = listed.enabled;
    entry.folder = folder / listed.id;
    const auto at = std::lower_bound(names.begin(), names.end(), listed.id);
    if (at != names.end() && *at == listed.id) {
      taken[static_cast<size_t>(at - names.begin())] = true;
    } else {
      // Mods that are not present are passed over by the checks below.
      entry.present = 0;
      push_issue(entry.issues, Severity::warning, {}, "load_order.txt lists this mod, but its folder is missing.");
    }
    result.mods.push_back(std::move(entry));
  }
  for (size_t i = 0; i < names.size(); ++i) {
    if (taken[i]) continue;
    ModEntry entry;
    // The id is cleaned for display, but the folder path keeps the raw name, without which the
    // folder could not be found.
    entry.id = printable_text(names[i]);
    entry.name = entry.id;
    entry.folder = folder / names[i];
    if (!is_mod_id(names[i])) push_issue(entry.issues, Severity::warning, {}, kIdWarning);
    result.mods.push_back(std::move(entry));
  }

  // Gives mods and file lists the same indexes. Both vectors keep their size from here on, because
  // the checks hold references into them while other threads run.
  result.files.assign(result.mods.size(), {});
  // A mod's checks touch only its own entry and file list, so the mods
  // that do not draw on the shared budget of hashed off mods are checked
  // side by side; those that do follow one by one in load order.
  std::vector<size_t> apart;
  std::vector<size_t> in_order;
  for (size_t i = 0; i < result.mods.size(); ++i) {
    // With hash_off_mods set, mods that are on still go to `apart` and mods that are off go to
    // `in_order`; without it all go to `apart`.
    const ModEntry& entry = result.mods[i];
    if (!entry.present) continue;
    (entry.enabled || !options.hash_off_mods ? apart : in_order).push_back(i);
  }
  for_each_apart(apart.size(), [&](size_t k) {
    const size_t i = apart[k];
    ModEntry& entry = result.mods[i];
    check_mod(entry, result.files[i], program_version, entry.enabled != 0, nullptr);
    // Warnings don't count, so a mod with nothing worse stays loadable.
    entry.loadable = has_error(entry.issues) ? 0 : 1;
  });
  // One amount for all the mods in this loop; what one check takes is gone for the next, so their
  // order affects the outcome.
  uint64_t budget = kMaxModsTotalBytes;
  for (const size_t i : in_order) {
    ModEntry& entry = result.mods[i];
    check_mod(entry, result.files[i], program_version, true, &budget);
    entry.loadable = has_error(entry.issues) ? 0 : 1;
  }
}

}  // namespace

// Mods turned off, an empty path and a path that is no folder all give a result with no mods and
// no issue; mods_off and folder_is_dir tell the cases apart. Standard exceptions from the scan
// become an issue in the result.
ScanResult scan_folder(const std::filesystem::path& folder, std::string_view program_version,
                       ScanOptions options) {
  ScanResult result;
  if (options.mods_off) {
    result.mods_off = 1;
    return result;
  }
  result.folder = folder;
  if (folder.empty()) return result;
  struct stat st {};
  if (stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return result;
  result.folder_is_dir = 1;
  try {
    scan_steps(folder, program_version, options, result);
    finish_scan(result);
  } catch (const std::exception&) {
    // Starts from a new result, so that no half-checked mods are passed on.
    ScanResult failed;
    failed.folder = folder;
    failed.folder_is_dir = 1;
    push_issue(failed.issues, Severity::error, {}, "The mods folder could not be read.");
    return failed;
  }
  return result;
}

// Works out what the mods that are on amount to together: their number, conflicts and digest. Mods
// that are off, missing or not loadable take no part.
void finish_scan(ScanResult& result) {
  result.on_count = 0;
  result.files.resize(result.mods.size());
  uint64_t total = 0;
  std::vector<ModKeys> keys;
  std::vector<DigestMod> used;
  for (size_t i = 0; i < result.mods.size(); ++i) {
    ModEntry& entry = result.mods[i];
    if (!entry.enabled || !entry.present || !entry.loadable) continue;
    // A mod that would pass the limit is left out, but later ones may still fit: of 300, 300 and
    // 200 MiB, the first and the third are used. Earlier mods in the load order therefore have
    // priority.
    if (total + entry.total_bytes > kMaxModsTotalBytes) {
      push_issue(entry.issues, Severity::error, {}, "Too much mod data: the limit is 512 MiB for all mods together.");
      entry.loadable = 0;
      continue;
    }
    ++result.on_count;
    total += entry.total_bytes;
    keys.push_back({entry.id, entry.keys});
    // Holds pointers into result.mods and result.files, so neither may be resized before the
    // digest input is made.
    used.push_back({&entry, &result.files[i]});
  }
  result.conflicts = find_conflicts(keys);
  result.digest_input = digest_input(used);
  result.digest = mods_digest(result.digest_input, result.on_count);
}

// Picks two kinds of issue from mods that are off: those of listed mods whose folder is missing,
// and the folder-name warning of unlisted ones. Other issues of such mods are left out.
std::vector<ModIssue> off_mod_report(const ScanResult& result) {
  std::vector<ModIssue> report;
  for (const ModEntry& entry : result.mods) {
    if (entry.enabled) continue;
    for (const Issue& issue : entry.issues) {
      const bool id_warning = entry.present && !entry.listed && issue.path.empty() && issue.message == kIdWarning;
      const bool missing = !entry.present && entry.listed;
      if (id_warning || missing) report.push_back({entry.id, issue});
    }
  }
  return report;
}

}  // namespace qstl::mods

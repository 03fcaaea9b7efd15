// The checks of one mod: mod.json, the listed paths, the files on disk and,
// when asked, their contents.
#include "qstl/mods/mod_check.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <optional>
#include <unordered_set>
#include <system_error>
#include <utility>

#include "mods/mod_check_testing.h"
#include "mods/no_follow_walk.h"
#include "qstl/mods/mod_json.h"
#include "qstl/mods/path_rules.h"
#include "qstl/mods/replaced_files.h"
#include "qstl/sha256.h"

namespace qstl::mods {
namespace {

// Empty unless a test sets it. It runs between the check of a file and its reading, which lets a
// test change the file at that moment.
std::function<void(const ModFile&)>& before_read_hook() {
  static std::function<void(const ModFile&)> hook;
  return hook;
}

void add_error(std::vector<Issue>& issues, const std::string& path, const char* message) {
  push_issue(issues, Severity::error, path, message);
}

// Step 1 and 2 of the mod checks: mod.json is there, a regular file and
// small enough. False with the error added otherwise.
bool read_mod_json_file(ModEntry& entry, std::vector<uint8_t>& text) {
  const std::filesystem::path path = entry.folder / "mod.json";
  // statx gives type, size and the mount-root flag in one call. Links are not followed, so a link
  // is reported as one instead of as its target.
  struct statx sx {};
  if (statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, STATX_TYPE | STATX_SIZE, &sx) != 0) {
    add_error(entry.issues, {}, "The folder has no mod.json.");
    return false;
  }
  if (S_ISLNK(sx.stx_mode)) {
    add_error(entry.issues, {}, "mod.json is a symbolic link; a mod cannot contain links.");
    return false;
  }
  // The mask tells whether the flag is reported at all; where it is not, the file is not treated
  // as a mount point.
  const bool mount_root = (sx.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) != 0 &&
                          (sx.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
  if (!S_ISREG(sx.stx_mode) || mount_root) {
    add_error(entry.issues, {}, "mod.json is not a regular file.");
    return false;
  }
  if (sx.stx_size > kMaxModJsonBytes) {
    add_error(entry.issues, {}, "mod.json is larger than 64 KiB.");
    return false;
  }
  // The limit is passed again because the file may have grown since its size was taken.
  if (!read_file_limited(path, kMaxModJsonBytes, text)) {
    add_error(entry.issues, {}, "mod.json could not be read.");
    return false;
  }
  return true;
}

// Step 8: reads, hashes and checks every valid file.
void read_files(ModEntry& entry, std::vector<ModFile>& files, const std::vector<std::string>& listed) {
  std::vector<uint8_t> bytes;
  for (size_t i = 0; i < files.size(); ++i) {
    ModFile& file = files[i];
    // Files that failed a check stay in the vector, so that files[i] and listed[i] are the same
    // entry.
    if (!file.valid) continue;
    if (before_read_hook()) before_read_hook()(file);
    const uint64_t limit = file.in_archive ? kMaxArchiveEntryBytes : kMaxFileBytes;
    // The size must still be the one found by the check, because total_bytes and the budget were
    // worked out from it. A file that has changed in length is reported as unreadable.
    if (!read_mod_file(entry.folder, listed[i], limit, bytes) || bytes.size() != file.size) {
      add_error(entry.issues, file.display_path, "The file could not be read.");
      file.valid = false;
      continue;
    }
    Sha256 sha;
    sha.update(bytes.data(), bytes.size());
    sha.finish(file.digest.data());
    // Set only once the digest is filled in; files skipped above keep the flag unset.
    file.hashed = true;
    check_replaced_file(file.key, file, bytes.data(), bytes.size(), entry.issues);
  }
}

}  // namespace

namespace testing {
void set_before_read_hook(std::function<void(const ModFile&)> hook) { before_read_hook() = std::move(hook); }
}  // namespace testing

bool read_file_limited(const std::filesystem::path& path, uint64_t limit, std::vector<uint8_t>& out) {
  out.clear();
  // O_NONBLOCK keeps the open from hanging on a named pipe, which fstat then refuses. fstat asks
  // the opened descriptor, not the path, so the answer is about the very file that is read.
  detail::Fd fd(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY));
  struct stat st {};
  if (!fd.valid() || fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  return detail::read_fd_limited(fd.get(), limit, out);
}

bool read_mod_file(const std::filesystem::path& mod_folder, std::string_view listed, uint64_t limit,
                   std::vector<uint8_t>& out) {
  // Cleared first, so a failed open never leaves the bytes of the file before in a reused buffer.
  out.clear();
  const detail::Fd folder = detail::open_folder(mod_folder);
  if (!folder.valid()) return false;
  // The listed path is opened from the folder's descriptor, not from a joined path, so the search
  // starts in the folder that was actually opened.
  const detail::Fd file = detail::open_beneath(folder.get(), listed);
  return file.valid() && detail::read_fd_limited(file.get(), limit, out);
}

namespace {

// Whether every part of `listed` is a plain name (no empty, "." or ".."
// part), so that joined to a folder it stays below it.
bool plain_parts(std::string_view listed) {
  while (true) {
    const size_t slash = listed.find('/');
    const std::string_view part = listed.substr(0, slash);
    // This also refuses a slash at either end and a doubled one: "/a", "a/" and "a//b" each have
    // an empty part.
    if (part.empty() || part == "." || part == "..") return false;
    if (slash == std::string_view::npos) return true;
    listed.remove_prefix(slash + 1);
  }
}

// check_file over a walk of the mod folder that the mod's paths share.
void check_listed(detail::FolderWalk* walk, const std::filesystem::path& mod_folder,
                  const std::filesystem::path& canonical_folder, std::string_view listed, ModFile& file,
                  std::vector<Issue>& issues) {
  const detail::Inspected found = walk != nullptr ? walk->inspect(listed) : detail::Inspected{};
  switch (found.kind) {
    case detail::PathKind::missing: return add_error(issues, file.display_path, "The file is missing.");
    case detail::PathKind::link:
      return add_error(issues, file.display_path,
                       "The file or a folder above it is a symbolic link; a mod cannot contain links.");
    case detail::PathKind::not_regular:
      return add_error(issues, file.display_path, "The path is not a regular file.");
    case detail::PathKind::regular: break;
  }
  // The walk reached the file from the opened mod folder through plain
  // folders only, none of them a link or a mount point, so with plain parts
  // its canonical path is the canonical folder followed by the listed
  // parts: inside the folder without asking the file system again.
  if (canonical_folder.empty() || !plain_parts(listed)) {
    return add_error(issues, file.display_path, "The file is outside the mod folder.");
  }
  // Stored before the limits are tested, so a file that is too large still counts towards the
  // mod's total.
  file.size = found.size;
  // Built as one string: the path parses its parts once.
  std::string full = mod_folder.native();
  if (!full.empty() && full.back() != '/') full.push_back('/');
  full.append(listed);
  file.full_path = std::move(full);
  if (file.in_archive && file.size > kMaxArchiveEntryBytes) {
    return add_error(issues, file.display_path, "A file inside an archive can be at most 16 MiB.");
  }
  if (!file.in_archive && file.size > kMaxFileBytes) {
    return add_error(issues, file.display_path, "The file is larger than 64 MiB.");
  }
  // Reached only when every check has passed; read_files() skips any entry without it.
  file.valid = true;
}

}  // namespace

void check_file(const std::filesystem::path& mod_folder, const std::filesystem::path& canonical_folder,
                std::string_view listed, ModFile& file, std::vector<Issue>& issues) {
  // Opens the folder for a single path. check_mod() opens it once and shares one walk among all
  // its paths instead.
  const detail::Fd folder = detail::open_folder(mod_folder);
  if (!folder.valid()) return check_listed(nullptr, mod_folder, canonical_folder, listed, file, issues);
  detail::FolderWalk walk(folder.get());
  check_listed(&walk, mod_folder, canonical_folder, listed, file, issues);
}

// Findings go into entry.issues, and most do not stop the checks, so one run reports as much as it
// can. Without a usable mod.json, files stays empty. A null budget means no limit on the bytes
// read.
void check_mod(ModEntry& entry, std::vector<ModFile>& files, std::string_view program_version, bool read,
               uint64_t* budget) {
  files.clear();
  std::vector<uint8_t> text;
  if (!read_mod_json_file(entry, text)) return;
  ModDescription description =
      read_mod_json(std::string_view(reinterpret_cast<const char*>(text.data()), text.size()), entry.id,
                    program_version);
  // The name the entry already has is kept if mod.json gives none; the fields below are
  // overwritten in any case.
  if (!description.name.empty()) entry.name = description.name;
  entry.version = description.version;
  entry.author = description.author;
  entry.description = description.description;
  entry.min_version = description.min_version;
  entry.affects = description.affects;
  for (Issue& issue : description.issues) entry.issues.push_back(std::move(issue));
  // Counts the listed entries, including duplicates and paths refused below.
  entry.file_count = static_cast<uint32_t>(description.files.size());

  std::error_code error;
  const std::filesystem::path canonical_folder = std::filesystem::canonical(entry.folder, error);
  if (error) {
    add_error(entry.issues, {}, "The mod folder could not be read.");
    return;
  }

  // One opened mod folder and one walk for all of the mod's paths.
  const detail::Fd folder = detail::open_folder(entry.folder);
  // Stays empty if the folder could not be opened; check_listed() then gets a null walk.
  std::optional<detail::FolderWalk> walk;
  if (folder.valid()) walk.emplace(folder.get());

  std::unordered_set<std::string> seen_keys;
  seen_keys.reserve(description.files.size());
  files.reserve(description.files.size());
  for (const std::string& listed : description.files) {
    ModFile file;
    file.display_path = display_path(listed);
    ModPath path = parse_mod_path(listed);
    if (!path.ok) {
      push_issue(entry.issues, Severity::error, file.display_path, path.message);
    } else {
      // The key must go into the set before it is moved into the file on the next line.
      const bool first = seen_keys.insert(path.key).second;
      file.key = std::move(path.key);
      file.in_archive = path.in_archive;
      file.archive = std::move(path.archive);
      file.inner = std::move(path.inner);
      // A repeated entry is reported but not checked, so its size is not added to the total a
      // second time.
      if (!first) {
        add_error(entry.issues, file.display_path,
                  "Another entry of this mod names the same file (letter case is ignored).");
      } else {
        check_listed(walk ? &*walk : nullptr, entry.folder, canonical_folder, listed, file, entry.issues);
        entry.total_bytes += file.size;
      }
    }
    // Added in every case, refused or not: read_files() relies on files and description.files
    // having the same indexes.
    files.push_back(std::move(file));
  }

  // The set has no fixed order, so the keys are sorted to give the same list each time. Each key
  // appears once, and keys of files that failed their check are included.
  entry.keys.assign(seen_keys.begin(), seen_keys.end());
  std::sort(entry.keys.begin(), entry.keys.end());

  if (entry.total_bytes > kMaxModBytes) {
    add_error(entry.issues, {}, "The mod is larger than 256 MiB.");
    return;
  }
  if (!read) return;
  if (budget != nullptr) {
    // A mod is read whole or not at all. With 100 bytes left, a mod of 120 is skipped and takes
    // nothing, so a later one of 60 still fits and leaves 40. A skipped mod gets no error; its
    // files just stay unhashed.
    if (*budget < entry.total_bytes) return;
    *budget -= entry.total_bytes;
  }
  read_files(entry, files, description.files);
}

}  // namespace qstl::mods

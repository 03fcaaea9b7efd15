// The mods operations the windows use.
#include "qstl/mods/control.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "qstl/harness.h"
#include "qstl/mods/digest.h"
#include "qstl/mods/options.h"
#include "qstl/mods/scan.h"

namespace qstl::mods {
namespace {

void set_error(std::string* error, const std::string& message) {
  if (error != nullptr) *error = message;
}

// A single write() may take fewer bytes than asked, so each round continues at text.data() + done.
// With 10 bytes of which 4 were taken, the next call sends the last 6. A signal that interrupts
// the call is no failure and the round is repeated. Empty text succeeds without a call.
bool write_all(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

ScanRequest scan_request() {
  ScanRequest request;
  // The folder and the mods-off flag are captured here, so scan_for_window() itself works from the
  // request and reads neither folder() nor options().
  request.folder = std::filesystem::path(folder());
  request.mods_off = options().mods_off ? 1 : 0;
  return request;
}

ScanResult scan_for_window(const ScanRequest& request) {
  ScanOptions options;
  options.mods_off = request.mods_off != 0;
  // Hashes mods that are turned off too. The loader's scan passes default options instead.
  options.hash_off_mods = true;
  return scan_folder(request.folder, kProgramVersion, options);
}

ScanResult rescan() { return scan_for_window(scan_request()); }

std::array<uint8_t, 32> content_digest_of(const ModList& list) {
  static const std::vector<uint8_t> kNone;
  // With no mod on, the input is empty whatever the list holds, so the result depends on the build
  // hash alone. content_digest() in the loader follows the same rule, and the two must agree.
  return compute_content_digest(qstl::harness::build_hash(), list.on_count > 0 ? list.digest_input : kNone);
}

std::string digest_hex(const std::array<uint8_t, 32>& digest, size_t length) { return hex_digest(digest, length); }

bool ensure_folder(std::string* error) {
  if (options().mods_off) {
    set_error(error, "Mods are off for this run.");
    return false;
  }
  const std::filesystem::path path(folder());
  if (path.empty()) {
    set_error(error, "There is no data folder for mods.");
    return false;
  }
  std::error_code failure;
  // The return value of create_directories is also false when the folder already exists, so only
  // the error code tells a failure.
  std::filesystem::create_directories(path, failure);
  // A link in the folder's place is refused: nothing is written through it.
  if (failure || std::filesystem::symlink_status(path, failure).type() != std::filesystem::file_type::directory) {
    set_error(error, "Could not create the mods folder.");
    return false;
  }
  return true;
}

bool save_load_order(const std::vector<LoadOrderEntry>& entries, std::string* error) {
  if (!ensure_folder(error)) return false;
  std::vector<LoadOrderEntry> kept;
  for (const LoadOrderEntry& entry : entries) {
    // Only ids that read_load_order() would accept are written; the others are dropped without an
    // error.
    if (is_mod_id(entry.id)) kept.push_back(entry);
  }
  const std::string text = format_load_order(kept);
  const std::filesystem::path mods(folder());
  const std::filesystem::path target = mods / "load_order.txt";
  // The temporary file lies in the same folder as its target, so the rename stays within one file
  // system and swaps the file in one step. The process id keeps two running programs from sharing
  // a name.
  const std::filesystem::path temporary = mods / (".load_order.txt." + std::to_string(getpid()) + ".tmp");

  // The temporary file is always made anew and never reached through a
  // link: whatever lies at its name (a leftover of a crashed save of the
  // same process id, or a planted link) is removed as an entry first.
  constexpr int kFlags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY;
  int fd = open(temporary.c_str(), kFlags, 0644);
  if (fd < 0 && errno == EEXIST && unlink(temporary.c_str()) == 0) fd = open(temporary.c_str(), kFlags, 0644);
  if (fd < 0) {
    set_error(error, std::string("Could not write load_order.txt: ") + std::strerror(errno) + ".");
    return false;
  }
  bool ok = write_all(fd, text);
  // The call stands before "&& ok" so that it runs even after a failed write; for close() this
  // keeps the descriptor from leaking. The rename has the opposite order: it is skipped after any
  // failure, so the old load order survives. fsync comes first so that the new name does not
  // appear before its data is stored.
  ok = fsync(fd) == 0 && ok;
  ok = close(fd) == 0 && ok;
  ok = ok && rename(temporary.c_str(), target.c_str()) == 0;
  if (!ok) {
    unlink(temporary.c_str());
    set_error(error, "Could not write load_order.txt.");
    return false;
  }
  return true;
}

// An empty string means the settings are not locked. A running session is reported ahead of mods
// being off when both hold.
std::string lock_reason() {
  if (qstl::harness::settings_locked()) return "Locked while a replay or harness session runs.";
  if (options().mods_off) return "Mods are off for this run.";
  return {};
}

}  // namespace qstl::mods

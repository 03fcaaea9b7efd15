// File: skellan/log/log_files.cpp
//
// Log file names and pruning of old log files.
#include "log/log_files.h"

#include <algorithm>
#include <cstdint>
#include <system_error>
#include <vector>

#include "platform/console.h"

namespace skellan::log::detail {
namespace {

namespace fs = std::filesystem;

// Compares with the ASCII range directly, so the result does not depend on the locale and bytes of
// 128 and above are simply not digits.
bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

// Consumes exactly `count` digits from the front of `text`.
bool take_digits(std::string_view& text, size_t count) {
  // All or nothing: on a false result `text` is left as it was.
  if (text.size() < count) return false;
  for (size_t i = 0; i < count; ++i) {
    if (!is_ascii_digit(text[i])) return false;
  }
  text.remove_prefix(count);
  return true;
}

bool take_char(std::string_view& text, char c) {
  if (text.empty() || text.front() != c) return false;
  text.remove_prefix(1);
  return true;
}

void report_failure(std::FILE* report, const char* what, const fs::path& path,
                    const std::error_code& error) {
  std::fprintf(report, "[WARNING | skellan::log] Failed to %s '%s': %s\n", what,
               path_utf8(path).c_str(), error.message().c_str());
}

struct OldFile {
  fs::path path;
  std::string name;
  // Read once during the listing, so the size totals do not change while files are being chosen.
  uint64_t size;
};

}  // namespace

std::string path_utf8(const fs::path& path) {
  // `u8string` holds `char8_t` elements, which do not convert to `std::string`, so the bytes are
  // copied over one by one.
  std::u8string utf8 = path.u8string();
  return std::string(utf8.begin(), utf8.end());
}

std::string log_file_name(std::string_view prefix, std::time_t moment, unsigned attempt) {
  char stamp[32] = {};
  std::tm local{};
  // If the time cannot be converted the stamp stays empty, and the name is still built from the
  // prefix and attempt.
  if (platform::local_time(moment, &local)) {
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  }
  std::string name(prefix);
  // With prefix "app" and attempt 2 the result is "app-", the stamp, then "-2.log".
  name += '-';
  name += stamp;
  if (attempt != 0) {
    name += '-';
    name += std::to_string(attempt);
  }
  name += ".log";
  return name;
}

bool is_log_file_name(std::string_view name, std::string_view prefix) {
  // `substr` clamps its length, so a name shorter than the prefix just compares unequal. The
  // digits must follow at once: for prefix "app" a file of prefix "app-net" is rejected at the
  // "n".
  if (name.substr(0, prefix.size()) != prefix) return false;
  name.remove_prefix(prefix.size());
  if (!take_char(name, '-') || !take_digits(name, 8) || !take_char(name, '-') ||
      !take_digits(name, 6)) {
    return false;
  }
  if (take_char(name, '-')) {
    size_t digits = 0;
    while (digits < name.size() && is_ascii_digit(name[digits])) ++digits;
    if (digits == 0) return false;
    name.remove_prefix(digits);
  }
  // Nothing may follow the ending, so a renamed copy such as one ending in ".log.old" is not
  // counted and never removed.
  return name == ".log";
}

// Lists the matching files, sorts them, works out how many to keep and removes the rest. Failures
// are reported and not thrown, so they cannot stop `init`.
void prune_log_files(const fs::path& directory, const Options& options, std::FILE* report) {
  std::vector<std::string_view> prefixes;
  prefixes.push_back(options.file_prefix);
  for (const std::string& prefix : options.prune_prefixes) prefixes.push_back(prefix);

  std::error_code error;
  fs::directory_iterator it(directory, error);
  if (error) {
    report_failure(report, "inspect log directory", directory, error);
    return;
  }

  std::vector<OldFile> files;
  for (; it != fs::directory_iterator(); it.increment(error)) {
    if (error) break;
    const fs::directory_entry& entry = *it;
    // Kept apart from `error`, so one unreadable entry is reported and skipped without ending the
    // listing.
    std::error_code entry_error;
    bool regular = entry.is_regular_file(entry_error);
    if (entry_error) {
      report_failure(report, "inspect log file", entry.path(), entry_error);
      continue;
    }
    if (!regular) continue;
    std::string name = path_utf8(entry.path().filename());
    // A file that matches several prefixes is still listed once, and all prefixes share the same
    // limits on count and size.
    bool counted = std::any_of(prefixes.begin(), prefixes.end(), [&](std::string_view prefix) {
      return is_log_file_name(name, prefix);
    });
    if (!counted) continue;
    uint64_t size = entry.file_size(entry_error);
    if (entry_error) {
      report_failure(report, "inspect size of log file", entry.path(), entry_error);
      continue;
    }
    files.push_back(OldFile{entry.path(), std::move(name), size});
  }
  // A failure while stepping through the folder leaves the listing
  // incomplete; pruning from a partial list could remove files that are
  // newer than ones it never saw, so nothing is removed.
  if (error) {
    report_failure(report, "inspect log directory", directory, error);
    return;
  }

  // Greatest name first. Within one prefix the stamp has a fixed width, so a later second gives a
  // greater name.
  std::sort(files.begin(), files.end(),
            [](const OldFile& a, const OldFile& b) { return a.name > b.name; });

  // One place is left for the file about to be opened: with `max_files` 5 and 8 files found, 4 are
  // kept. Zero is handled apart because 0 - 1 would become a huge `size_t` and keep everything.
  size_t keep = options.max_files == 0
                    ? 0
                    : std::min<size_t>(files.size(), options.max_files - 1);
  // Gives up the last kept file until the total fits. Sizes 50, 40 and 30 with a limit of 100 add
  // up to 120, so the third goes and 90 remains. If the first file alone is over the limit, none
  // is kept.
  while (keep > 0) {
    uint64_t total = 0;
    for (size_t i = 0; i < keep; ++i) total += files[i].size;
    if (total <= options.max_total_bytes) break;
    --keep;
  }
  for (size_t i = keep; i < files.size(); ++i) {
    std::error_code remove_error;
    fs::remove(files[i].path, remove_error);
    // A file that cannot be removed is reported and the loop goes on with the next.
    if (remove_error) report_failure(report, "remove old log file", files[i].path, remove_error);
  }
}

}  // namespace skellan::log::detail

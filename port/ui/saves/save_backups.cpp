// The save backups: one folder per backup under "backups" in the data
// folder, named by local time, holding one VTI file per save and the index
// "backup.txt". A backup is filled under a name beginning with "." and gets
// its final name by one rename, so an interrupted one is never listed.
#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <system_error>

#include "qstl/ui/saves.h"
#include "ui/saves/saves_hooks.h"

namespace qstl::ui {
namespace {

// prune_automatic_backups counts down to this limit. The help text in
// port/ui/saves/save_detail.cpp spells out the same 10, so the two change together.
constexpr size_t kKeptAutomatic = 10;

// u8string gives char8_t text under C++20, which doesn't convert to std::string, so it is copied
// unit by unit.
std::string utf8_of(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

// The free name: the stamp, else the stamp with "-2", "-3" and so on. A
// name whose check fails counts as free.
std::string free_backup_name(const std::filesystem::path& folder, const std::string& stamp) {
  std::string name = stamp;
  for (int n = 2;; ++n) {
    std::error_code ec;
    // symlink_status doesn't follow links, so a dangling link under the name still counts as
    // taken.
    const auto status = std::filesystem::symlink_status(folder / name, ec);
    if (ec || !std::filesystem::exists(status)) return name;
    name = fmt::format("{}-{}", stamp, n);
  }
}

// Works with a missing index: the backup then has no reason and, without a "kind=auto" line, isn't
// marked automatic, so pruning passes it by. The "format=" line that make_backup writes is ignored
// here.
Backup read_backup(const std::filesystem::directory_entry& entry) {
  Backup backup;
  backup.name = utf8_of(entry.path().filename());
  backup.path = entry.path();
  std::ifstream index(entry.path() / "backup.txt");
  for (std::string line; index && std::getline(index, line);) {
    // A trailing carriage return is dropped, or an index saved with Windows line ends would never
    // match "kind=auto".
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line == "kind=auto") backup.automatic = true;
    // 7 is the length of "reason=", so "reason=Before deleting a save" gives "Before deleting a
    // save".
    if (line.rfind("reason=", 0) == 0) backup.reason = line.substr(7);
  }
  std::error_code ec;
  for (std::filesystem::directory_iterator it(entry.path(), ec), end; !ec && it != end; it.increment(ec)) {
    if (it->path().extension() != ".vti") continue;
    const auto bytes = read_file(it->path());
    if (!bytes) continue;
    auto save = parse_vti(*bytes);
    // A file that can't be read or parsed, or that belongs to another game, is left out without
    // failing the whole backup. scan_backups drops a backup that ends up with no saves.
    if (!save || save->game_code != kGameCode || save->maker_code != kMakerCode) continue;
    // parse_vti sees only bytes and leaves the path unset. restore_saves reads the file again
    // through this path.
    save->path = it->path();
    backup.saves.push_back(std::move(*save));
  }
  return backup;
}

// Days since 1 January 1970 of a civil date and back (proleptic Gregorian).
void civil_from_days(int64_t z, int& year, int& month, int& day) {
  z += 719468;
  // Integer division rounds toward zero, so a negative z is shifted first to get the era rounded
  // down.
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  // January and February belong to the March-based year before, hence the extra 1.
  year = static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0));
}

// The card's modification time (seconds since 2000-01-01 00:00, no time
// zone) as a date text.
std::string card_time_text(uint32_t seconds) {
  // The days from 1970-01-01 to 2000-01-01, which moves the card's epoch onto that of
  // civil_from_days.
  constexpr int64_t kDaysTo2000 = 10957;
  int year = 0, month = 0, day = 0;
  // For 90061 seconds the whole days are 1 and the rest is 3661, which reads "Jan 2, 2000 ·
  // 01:01".
  civil_from_days(kDaysTo2000 + seconds / 86400, year, month, day);
  const uint32_t in_day = seconds % 86400;
  return format_backup_time(year, month, day, static_cast<int>(in_day / 3600), static_cast<int>(in_day / 60 % 60));
}

}  // namespace

// The fields run from year to second with fixed widths, so sorting the names as text sorts them by
// time. scan_backups and backup_label both depend on this format.
std::string backup_timestamp() {
  if (const auto& fixed = saves_detail::timestamp_override(); fixed) return fixed();
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32] = {};
  std::strftime(text, sizeof text, "%Y-%m-%d_%H%M%S", &local);
  return text;
}

// Returns the newest first, an order prune_automatic_backups relies on. A missing backups folder
// sets the error code and gives an empty list.
std::vector<Backup> scan_backups() {
  std::vector<Backup> backups;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(backups_folder(), ec), end; !ec && it != end; it.increment(ec)) {
    // The type check has its own error code, because the loop stops as soon as ec is set and one
    // odd entry mustn't end the scan.
    std::error_code type_error;
    const std::string name = utf8_of(it->path().filename());
    // The leading "." marks a backup still being filled, or left behind by an interrupted run.
    if (name.empty() || name[0] == '.' || !it->is_directory(type_error)) continue;
    Backup backup = read_backup(*it);
    if (!backup.saves.empty()) backups.push_back(std::move(backup));
  }
  std::sort(backups.begin(), backups.end(), [](const Backup& a, const Backup& b) { return a.name > b.name; });
  return backups;
}

std::string format_backup_time(int year, int month, int day, int hour, int minute) {
  static constexpr std::array<const char*, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  // The month indexes the table below, so one out of range gives an empty text, which backup_label
  // and save_date_text take as a sign to fall back.
  if (month < 1 || month > 12) return {};
  return fmt::format("{} {}, {} \u00b7 {:02}:{:02}", kMonths[static_cast<size_t>(month - 1)], day, year, hour,
                     minute);
}

std::string backup_label(const Backup& backup) {
  int year = 0;
  unsigned month = 0, day = 0, hour = 0, minute = 0, second = 0;
  // Text after the sixth number is ignored, so "2024-03-05_142530-2" still reads "Mar 5, 2024 ·
  // 14:25". A folder name that doesn't fit is shown as it is.
  if (std::sscanf(backup.name.c_str(), "%4d-%2u-%2u_%2u%2u%2u", &year, &month, &day, &hour, &minute, &second) == 6) {
    std::string text = format_backup_time(year, static_cast<int>(month), static_cast<int>(day),
                                          static_cast<int>(hour), static_cast<int>(minute));
    if (!text.empty()) return text;
  }
  return backup.name;
}

std::string save_date_text(const SaveFile& save) {
  unsigned month = 0, day = 0, hour = 0, minute = 0;
  int year = 0;
  // The second comment line is tried first, as month/day/year: "03/05/2024 14:25" gives "Mar 5,
  // 2024 · 14:25". Failing that, the card's modification time is used, where 0 counts as no date
  // and gives an empty text.
  if (std::sscanf(save.comment2.c_str(), "%2u/%2u/%4d %2u:%2u", &month, &day, &year, &hour, &minute) == 5) {
    std::string text = format_backup_time(year, static_cast<int>(month), static_cast<int>(day),
                                          static_cast<int>(hour), static_cast<int>(minute));
    if (!text.empty()) return text;
  }
  if (save.modified != 0) return card_time_text(save.modified);
  return {};
}

Status make_backup(const Storage& storage, bool automatic, const std::string& reason) {
  const SaveList list = list_saves(storage);
  if (!list.ok) return Status::failure(list.message);
  // With nothing to lose, an automatic backup succeeds without making a folder, so an import onto
  // an empty card can go ahead. A backup asked for by hand reports the empty card instead.
  if (list.saves.empty()) return automatic ? Status{} : Status::failure("There is no save to back up.");

  const std::filesystem::path folder = backups_folder();
  const std::string name = free_backup_name(folder, backup_timestamp());
  const std::filesystem::path staging = folder / ("." + name);
  std::error_code ec;
  // create_directories returns false for a folder that already exists, which counts as a failure
  // below, so a leftover under this name has to go first.
  std::filesystem::remove_all(staging, ec);
  ec.clear();
  const bool made = !saves_detail::fault("backup-folder") && std::filesystem::create_directories(staging, ec);
  if (!made || ec) return Status::failure("The backup folder couldn't be created.");
  // Each failure after this point returns through here, so no half-filled folder stays behind.
  // Errors in the clean-up are dropped to keep the first failure's message.
  auto abandon = [&staging](Status status) {
    std::error_code ignored;
    std::filesystem::remove_all(staging, ignored);
    return status;
  };

  for (const SaveFile& save : list.saves) {
    const auto bytes = saves_detail::fault("backup-read") ? std::nullopt : read_save_image(storage, save);
    // One unreadable save fails the whole backup, since backup_before_change lets the change run
    // on the strength of it.
    if (!bytes) return abandon(Status::failure(fmt::format("{} couldn't be read.", save.file_name)));
    Status written = write_file(staging / vti_file_name(save), *bytes);
    if (!written.ok) return abandon(std::move(written));
  }
  {
    // The inner block closes the stream, and so flushes the index, before the folder is renamed.
    std::ofstream index(staging / "backup.txt", std::ios::trunc);
    index << "kind=" << (automatic ? "auto" : "manual") << '\n';
    if (!reason.empty()) index << "reason=" << reason << '\n';
    index << "format=" << (storage.kind == Storage::kCardImage ? "card-image" : "vti-folder") << '\n';
  }
  if (saves_detail::fault("backup-rename")) return abandon(Status::failure("The backup couldn't be saved."));
  // Staging and final name share one parent folder, so this is a plain rename and not a copy.
  std::filesystem::rename(staging, folder / name, ec);
  if (ec) return abandon(Status::failure("The backup couldn't be saved."));
  // Pruning waits until the new backup has its final name, so a failed attempt costs no older one.
  if (automatic) prune_automatic_backups();
  return {};
}

Status backup_before_change(const Storage& storage, const std::string& reason,
                            const std::function<Status()>& change) {
  // The change runs only after the backup succeeded or there was nothing to back up. The caller
  // gets the change's own status, or success if no change was given.
  const Status backed_up = make_backup(storage, true, reason);
  if (!backed_up.ok) {
    return Status::failure(
        fmt::format("Your current save couldn't be backed up, so nothing was changed. {}", backed_up.message));
  }
  // Raised before the change runs, so the counter moves even when the change then fails.
  saves_generation.fetch_add(1);
  return change ? change() : Status{};
}

void prune_automatic_backups() {
  size_t automatic = 0;
  // The list comes newest first, so with 12 automatic backups the 11th and 12th are removed.
  // Manual ones aren't counted, and a failed removal is passed over.
  for (const Backup& backup : scan_backups()) {
    if (!backup.automatic) continue;
    if (++automatic > kKeptAutomatic) remove_backup_folder(backup.path);
  }
}

// Deletes a whole tree, so it accepts only a direct child of backups_folder(), compared as path
// text. Build the argument from that same function, as scan_backups does. A folder that is already
// gone counts as removed.
bool remove_backup_folder(const std::filesystem::path& folder) {
  const std::string name = utf8_of(folder.filename());
  // A path ending in a separator has an empty file name and is refused here, as is any name
  // containing "..".
  if (name.empty() || name.find_first_of("/\\") != std::string::npos || name.find("..") != std::string::npos ||
      folder.parent_path() != backups_folder()) {
    return false;
  }
  std::error_code ec;
  const auto status = std::filesystem::symlink_status(folder, ec);
  if (ec) return !std::filesystem::exists(status);
  // A link goes as a link: what it points at is never touched.
  if (std::filesystem::is_symlink(status)) return std::filesystem::remove(folder, ec) && !ec;
  std::filesystem::remove_all(folder, ec);
  return !ec;
}

// Clears the storage first and then writes the backup's saves, so a save that isn't in the backup
// doesn't remain. It makes no backup itself, and the first failure stops it with the earlier steps
// already done.
Status restore_saves(const Storage& storage, bool& changed, const Backup& backup) {
  const SaveList current = list_saves(storage);
  if (!current.ok) return Status::failure(current.message);
  for (const SaveFile& save : current.saves) {
    Status deleted = delete_save(storage, save);
    if (!deleted.ok) return deleted;
    // Set with the first deletion, so the caller sees it even if a later step fails.
    changed = true;
  }
  for (const SaveFile& save : backup.saves) {
    const auto bytes = read_file(save.path);
    if (!bytes) return Status::failure(fmt::format("{} couldn't be read from the backup.", save.file_name));
    // write_save parses the bytes again and takes the file name from them, not from the backup
    // file's name.
    Status written = write_save(storage, *bytes);
    if (!written.ok) return written;
  }
  return {};
}

}  // namespace qstl::ui

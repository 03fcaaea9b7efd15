// File: vesper/card/vti_folder/card_vti_folder.cpp
//
// The VTI-folder back end: listing, lookups, saves as whole files.
#include "vesper/card/card_vti_folder.h"

#include <SDL3/SDL.h>

#include <algorithm>
#include <cstring>
#include <system_error>

#include "vesper/card/file_handle.h"
#include "vesper/io/file_stream.h"
#include "vesper/log.h"

namespace vesper::card {

namespace {

// Presents a folder as a memory card in which each save is one .vti file: a 64-byte directory
// entry followed by whole data blocks. load() reads the entries into entries_, and an index into
// that table is what open files carry. Data reads and writes go straight to the file, while status
// changes stay in memory, marked dirty, until flush(). state_ gates the work: after an error is
// stored there, most calls return it until load() or format() sets it anew.
constexpr Module kVtiLog{"vesper::card"};
constexpr int64_t kFolderCapacity = 16736256;  // 2043 blocks of 8192 bytes
// Data offsets seen by games start after this header, so file access adds it and size limits
// subtract it.
constexpr uint32_t kEntrySize = 64;

// A name that fills its field has no terminator, hence the bounded length.
std::string_view stored_name(const DirEntry& e) {
  return std::string_view(e.name, strnlen(e.name, kNameSize));
}

}  // namespace

CardVtiFolder::~CardVtiFolder() = default;

void CardVtiFolder::init(std::string_view game_code, std::string_view company) {
  set_game_code(game_code);
  set_company(company);
}

// Deleted entries stay in the table as gaps, so an index in range is not enough to prove that a
// save exists.
bool CardVtiFolder::live(int32_t index) const {
  return state_ == kResultReady && index >= 0 && static_cast<size_t>(index) < entries_.size() &&
         !entries_[index].deleted;
}

// Matches within the current game code and company only; until both are set, nothing is found.
// index is left alone on failure.
bool CardVtiFolder::find_name(std::string_view name, int32_t& index) const {
  if (name.size() > kNameSize) return false;
  for (size_t i = 0; i < entries_.size(); ++i) {
    const Entry& e = entries_[i];
    if (e.deleted) continue;
    if (game_code_.size() != 4 || std::memcmp(e.dir.game_code, game_code_.data(), 4) != 0) continue;
    if (company_.size() != 2 || std::memcmp(e.dir.company, company_.data(), 2) != 0) continue;
    if (!name_matches(e.dir.name, name)) continue;
    index = static_cast<int32_t>(i);
    return true;
  }
  return false;
}

// The open mark belongs to the entry and not to the handle, so handles on the same save share it.
int32_t CardVtiFolder::fast_open(int32_t index, OpenFile& out) {
  if (state_ != kResultReady) return state_;
  if (!live(index)) return kResultNoFile;
  entries_[index].open = true;
  out = OpenFile{index, 0};
  return kResultReady;
}

int32_t CardVtiFolder::open(std::string_view name, OpenFile& out) {
  if (state_ != kResultReady) return state_;
  int32_t index = -1;
  if (find_name(name, index)) return fast_open(index, out);
  const std::string file = make_vti_name(game_code_, company_, name);
  if (file.empty() || name.empty()) return kResultFatal;
  // A free path means the save simply does not exist. An occupied one means the table and the
  // folder disagree, and the card is then put in an error state.
  if (path_occupancy(folder_ / file) == kResultReady) return kResultNoFile;
  kVtiLog.error("VTI path '{}' is occupied by a file that does not match its CARD identity", file);
  state_ = kResultIoError;
  return kResultIoError;
}

// Refusals come in a fixed order: name length, size, existing save, free entries, free space, then
// the path itself. The table changes only after the file is written, so a failure leaves it as it
// was.
int32_t CardVtiFolder::create(std::string_view name, uint32_t size, OpenFile& out) {
  if (state_ != kResultReady) return state_;
  if (name.size() > kNameSize) return kResultNameTooLong;
  if (size == 0 || size % kBlockSize != 0) return kResultFatal;
  int32_t existing = -1;
  if (find_name(name, existing)) return kResultExist;
  int32_t free_bytes = 0;
  int32_t free_entries = 0;
  free_blocks(free_bytes, free_entries);
  if (free_entries < 1) return kResultNoEntry;
  if (static_cast<int64_t>(free_bytes) < static_cast<int64_t>(size)) return kResultInsSpace;
  const std::string file = make_vti_name(game_code_, company_, name);
  if (file.empty() || name.empty()) return kResultFatal;
  if (const int32_t occupied = path_occupancy(folder_ / file); occupied != kResultReady) {
    return occupied;
  }
  DirEntry e{};
  std::memcpy(e.name, name.data(), name.size());
  std::memcpy(e.game_code, game_code_.data(), 4);
  std::memcpy(e.company, company_.data(), 2);
  e.time = static_cast<uint32_t>(timestamp_now());
  // The free-space test above limits size to 2043 blocks, so the count fits in 16 bits.
  e.block_count = static_cast<uint16_t>(size / kBlockSize);
  e.first_block = 5;
  e.permissions = 4;
  e.icon_speeds = 1;
  e.icon_address = kNoAddress;
  e.comment_address = kNoAddress;
  // One block of 8192 bytes makes a file of 8256 bytes, the exact size load() demands for a block
  // count of 1.
  std::vector<uint8_t> bytes(static_cast<size_t>(size) + kEntrySize, 0);
  entry_to_disk(e, bytes.data());
  if (!write_file_atomic(folder_ / file, bytes.data(), bytes.size())) return kResultIoError;
  Entry record{e, static_cast<uint64_t>(size) + kEntrySize, file, true, false, false};
  // Reusing a deleted entry keeps the table short without shifting the others, whose indices may
  // be held by open files.
  auto slot = std::find_if(entries_.begin(), entries_.end(), [](const Entry& r) { return r.deleted; });
  size_t index = 0;
  if (slot != entries_.end()) {
    index = static_cast<size_t>(slot - entries_.begin());
    *slot = std::move(record);
  } else {
    index = entries_.size();
    entries_.push_back(std::move(record));
  }
  out = OpenFile{static_cast<int32_t>(index), 0};
  return kResultReady;
}

// Only clears the open mark; a changed status stays dirty until flush().
int32_t CardVtiFolder::close(OpenFile& file) {
  if (!live(file.file_no) || !entries_[file.file_no].open) return kResultNoFile;
  entries_[file.file_no].open = false;
  return kResultReady;
}

// The file is moved to a _deleted subfolder and not erased. load() does not descend into it, so
// the save stays gone after a reload.
int32_t CardVtiFolder::delete_index(int32_t index) {
  if (state_ != kResultReady) return state_;
  if (!live(index)) return kResultNoFile;
  Entry& e = entries_[index];
  const std::filesystem::path bin = folder_ / "_deleted";
  if (!vesper::create_directories(bin)) return kResultIoError;
  if (!SDL_RenamePath(path_to_utf8(file_path(e)).c_str(), path_to_utf8(bin / e.file_name).c_str())) {
    return kResultIoError;
  }
  // Marked only once the move has worked; a failed move leaves the save live. The entry is kept so
  // that other indices stay valid.
  e.deleted = true;
  e.open = false;
  e.dirty = false;
  return kResultReady;
}

int32_t CardVtiFolder::delete_name(std::string_view name) {
  if (state_ != kResultReady) return state_;
  int32_t index = -1;
  if (!find_name(name, index)) return kResultNoFile;
  return delete_index(index);
}

int32_t CardVtiFolder::delete_open(const OpenFile& file) { return delete_index(file.file_no); }

// The name is part of both the header and the file name, so the whole file is rewritten under its
// new name and the old one is removed afterwards.
int32_t CardVtiFolder::rename(std::string_view old_name, std::string_view new_name) {
  if (state_ != kResultReady) return state_;
  if (new_name.size() > kNameSize) return kResultNameTooLong;
  int32_t index = -1;
  if (!find_name(old_name, index)) return kResultNoFile;
  int32_t taken = -1;
  // This also refuses renaming a save to its present name.
  if (find_name(new_name, taken)) return kResultExist;
  const std::string new_file = make_vti_name(game_code_, company_, new_name);
  if (new_file.empty() || new_name.empty()) return kResultFatal;
  Entry& e = entries_[index];
  const std::filesystem::path old_path = file_path(e);
  const std::filesystem::path new_path = folder_ / new_file;
  // If both names lead to the same file, the write replaces it in place. The occupancy test would
  // then find the save itself, and the removal would delete it.
  const bool moves = old_path != new_path;
  if (moves) {
    if (const int32_t occupied = path_occupancy(new_path); occupied != kResultReady) return occupied;
  }
  std::optional<std::vector<uint8_t>> bytes = read_file(old_path);
  // A size that differs from the one recorded at load means the file was changed from outside, and
  // it is not rewritten.
  if (!bytes || bytes->size() != e.file_size || bytes->size() < kEntrySize) return kResultIoError;
  DirEntry renamed = e.dir;
  std::memset(renamed.name, 0, kNameSize);
  std::memcpy(renamed.name, new_name.data(), new_name.size());
  entry_to_disk(renamed, bytes->data());
  if (!write_file_atomic(new_path, bytes->data(), bytes->size())) return kResultIoError;
  if (moves) {
    std::error_code ec;
    // If the old file cannot be removed, the new one is taken back so the save does not exist
    // twice. If that fails too, the card goes into an error state.
    if (!std::filesystem::remove(old_path, ec) || ec) {
      std::error_code ec2;
      if (!std::filesystem::remove(new_path, ec2) || ec2) state_ = kResultIoError;
      return kResultIoError;
    }
  }
  e.dir = renamed;
  e.file_name = new_file;
  // The rewritten header came from the entry in memory, so pending status changes were saved along
  // with the name.
  e.dirty = false;
  return kResultReady;
}

// For a one-block save end is 8192, so offset 8000 accepts length 192 and refuses 193. Comparing
// with end - offset avoids a sum that could overflow, and a zero length at the very end passes.
int32_t CardVtiFolder::check_data_range(const OpenFile& file, int32_t length) const {
  if (!live(file.file_no) || !entries_[file.file_no].open) return kResultNoCard;
  const int64_t end = static_cast<int64_t>(entries_[file.file_no].file_size) - kEntrySize;
  if (file.offset < 0 || file.offset > end || length < 0 || length > end - file.offset) {
    return kResultLimit;
  }
  return kResultReady;
}

// Does not advance file.offset, and neither does read(); the caller seeks between transfers.
int32_t CardVtiFolder::write(OpenFile& file, const void* data, int32_t length) {
  if (const int32_t refused = check_data_range(file, length); refused != kResultReady) return refused;
  const Entry& e = entries_[file.file_no];
  const FileHandle handle(file_path(e));
  if (!handle.usable()) return kResultNoFile;
  return handle.write_at(file.offset + kEntrySize, data, static_cast<size_t>(length))
             ? kResultReady
             : kResultIoError;
}

int32_t CardVtiFolder::read(OpenFile& file, void* buffer, int32_t length) {
  if (const int32_t refused = check_data_range(file, length); refused != kResultReady) return refused;
  const Entry& e = entries_[file.file_no];
  const FileHandle handle(file_path(e));
  if (!handle.usable()) return kResultNoFile;
  return handle.read_at(file.offset + kEntrySize, buffer, static_cast<size_t>(length))
             ? kResultReady
             : kResultIoError;
}

// Origin 0 sets the position, 1 moves it, and 2 counts back from the end of the data: with end
// 8192, offset 192 gives 8000. Positions outside the save are not refused here but by
// check_data_range at the next transfer.
void CardVtiFolder::seek(OpenFile& file, int32_t offset, int32_t origin) {
  if (!live(file.file_no) || !entries_[file.file_no].open) return;
  const int64_t end = static_cast<int64_t>(entries_[file.file_no].file_size) - kEntrySize;
  if (origin == 0) {
    file.offset = offset;
  } else if (origin == 1) {
    file.offset = wrap_position(static_cast<int64_t>(file.offset) + offset);
  } else if (origin == 2) {
    file.offset = wrap_position(end - offset);
  }
}

// Answers from memory, so it includes status changes that are not flushed yet.
int32_t CardVtiFolder::get_status(int32_t index, FileStatus& out) {
  if (!live(index)) return kResultNoFile;
  out = status_from_entry(entries_[index].dir);
  return kResultReady;
}

int32_t CardVtiFolder::get_status_open(const OpenFile& file, FileStatus& out) {
  return get_status(file.file_no, out);
}

// Takes over only the banner, icon and comment fields; name, length, time and identity in the
// given status are ignored. The file is unchanged until flush().
int32_t CardVtiFolder::set_status(int32_t index, const FileStatus& status) {
  if (!live(index)) return kResultNoFile;
  DirEntry& d = entries_[index].dir;
  d.banner_format = status.banner_format;
  d.icon_address = status.icon_address;
  d.icon_formats = status.icon_formats;
  d.icon_speeds = status.icon_speeds;
  d.comment_address = status.comment_address;
  entries_[index].dirty = true;
  return kResultReady;
}

int32_t CardVtiFolder::set_status_open(const OpenFile& file, const FileStatus& status) {
  return set_status(file.file_no, status);
}

// A code of the wrong length is ignored and the earlier one stays in force.
void CardVtiFolder::set_game_code(std::string_view code) {
  if (code.size() == 4) game_code_ = std::string(code);
}
std::optional<std::string> CardVtiFolder::game_code() const {
  if (game_code_.size() != 4) return std::nullopt;
  return game_code_;
}
void CardVtiFolder::set_company(std::string_view company) {
  if (company.size() == 2) company_ = std::string(company);
}
std::optional<std::string> CardVtiFolder::company() const {
  if (company_.size() != 2) return std::nullopt;
  return company_;
}

void CardVtiFolder::serial_no(uint64_t& out) const { out = 0; }
void CardVtiFolder::checksums(uint16_t& sum, uint16_t& inverse) const {
  sum = 0;
  inverse = 0;
}

// Counts against a nominal card of 2043 blocks and not the disk's real free space. Saves of 10 and
// 33 blocks leave 2000 blocks, or 16384000 bytes.
int32_t CardVtiFolder::free_blocks(int32_t& free_bytes, int32_t& free_entries) const {
  int64_t bytes = kFolderCapacity;
  int32_t used = 0;
  for (const Entry& e : entries_) {
    if (e.deleted) continue;
    bytes -= static_cast<int64_t>(e.dir.block_count) * kBlockSize;
    ++used;
  }
  // load() limits the number of saves but not their total size, so the sum can go below zero.
  free_bytes = static_cast<int32_t>(std::max<int64_t>(bytes, 0));
  free_entries = kMaxFiles - used;
  return free_entries;
}

uint16_t CardVtiFolder::encoding(uint16_t& out) const {
  out = encoding_;
  return out;
}

int32_t CardVtiFolder::format(int32_t, uint16_t, uint16_t encoding) {
  encoding_ = encoding;
  // Needs the folder name that load() stored, and creates the folder if it is missing.
  if (!folder_.empty() && vesper::create_directories(folder_)) {
    state_ = kResultReady;
    return kResultReady;
  }
  return kResultIoError;
}

// Writes only the 64-byte headers of dirty entries. It stops at the first failure, so later
// entries stay dirty for another call.
int32_t CardVtiFolder::flush() {
  if (state_ != kResultReady) return state_;
  for (Entry& e : entries_) {
    if (e.deleted || !e.dirty) continue;
    uint8_t bytes[kEntrySize];
    entry_to_disk(e.dir, bytes);
    const FileHandle handle(file_path(e));
    if (handle.write_at(0, bytes, sizeof bytes)) {
      e.dirty = false;
      continue;
    }
    // Take back what the file holds, so memory never claims an unsaved
    // change.
    if (handle.usable() && handle.read_at(0, bytes, sizeof bytes)) {
      e.dir = entry_from_disk(bytes);
      e.dirty = false;
    } else {
      // The file could be neither written nor read back, so the entry in memory can no longer be
      // vouched for.
      state_ = kResultIoError;
    }
    return kResultIoError;
  }
  return kResultReady;
}

// The result is all or nothing: saves gather in a local list that replaces entries_ only at the
// end, and one unreadable or wrongly sized save fails the whole folder.
bool CardVtiFolder::load(const std::filesystem::path& path) {
  entries_.clear();
  state_ = kResultNoCard;
  // Stored before any test, so format() can create the folder after a load that found nothing.
  folder_ = path;
  std::error_code ec;
  const std::filesystem::file_status st = std::filesystem::symlink_status(path, ec);
  // Tested before ec, because a missing path may set the error code as well and needs no warning.
  if (st.type() == std::filesystem::file_type::not_found) return false;
  if (ec) {
    kVtiLog.warn("Failed to inspect VTI folder '{}': {}", path.string(), ec.message());
    return false;
  }
  if (!std::filesystem::is_directory(st)) return false;
  // From here on the folder exists, so an early return reports an I/O error through check()
  // instead of a missing card.
  state_ = kResultIoError;
  std::filesystem::directory_iterator it(path, ec);
  if (ec) {
    kVtiLog.warn("Failed to enumerate VTI folder '{}': {}", path.string(), ec.message());
    return false;
  }
  // The listing, sorted so indices do not depend on the file system's order.
  std::vector<std::filesystem::path> items;
  for (; it != std::filesystem::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    items.push_back(it->path());
  }
  // A failed increment turns the iterator into the end iterator, which ends the loop normally.
  // Without this test a partial listing would pass as complete.
  if (ec) {
    kVtiLog.warn("Failed to continue enumerating VTI folder '{}': {}", path.string(), ec.message());
    return false;
  }
  std::sort(items.begin(), items.end());
  std::vector<Entry> collected;
  for (const std::filesystem::path& item : items) {
    if (item.extension() != ".vti") continue;
    const std::string file_name = item.filename().string();
    if (!is_canonical_vti_name(file_name)) {
      kVtiLog.debug("Ignoring VTI file with a noncanonical filename: '{}'", item.string());
      continue;
    }
    const std::filesystem::file_status type = std::filesystem::status(item, ec);
    if (ec) {
      kVtiLog.warn("Failed to inspect VTI folder entry '{}': {}", item.string(), ec.message());
      return false;
    }
    if (!std::filesystem::is_regular_file(type)) continue;
    SDL_IOStream* stream = open_io_stream(item, "rb");
    if (stream == nullptr) {
      kVtiLog.warn("Failed to open VTI file '{}'", item.string());
      return false;
    }
    uint8_t bytes[kEntrySize];
    const bool read_ok = read_exact(stream, bytes, sizeof bytes);
    SDL_CloseIO(stream);
    if (!read_ok) {
      kVtiLog.warn("Failed to read VTI file '{}'", item.string());
      return false;
    }
    const DirEntry dir = entry_from_disk(bytes);
    const std::string expected = make_vti_name(std::string_view(dir.game_code, 4),
                                               std::string_view(dir.company, 2), stored_name(dir));
    // The name is rebuilt from the header, so a renamed or copied file is skipped instead of
    // appearing under a wrong identity.
    if (expected != file_name) {
      kVtiLog.debug("Ignoring VTI file whose filename does not match its CARD identity: '{}'",
                    item.string());
      continue;
    }
    // Exactly kMaxFiles saves are accepted; one more matching file marks the card broken.
    if (collected.size() == static_cast<size_t>(kMaxFiles)) {
      state_ = kResultBroken;
      return false;
    }
    const uint64_t size = std::filesystem::file_size(item, ec);
    // The size must match the block count exactly: 3 blocks need 24640 bytes.
    if (ec || size < kEntrySize || dir.block_count == 0 ||
        size != static_cast<uint64_t>(dir.block_count) * kBlockSize + kEntrySize) {
      kVtiLog.warn("Invalid VTI file size: '{}'", item.string());
      return false;
    }
    collected.push_back(Entry{dir, size, file_name, false, false, false});
  }
  entries_ = std::move(collected);
  state_ = kResultReady;
  return true;
}

// The folder name goes too, so format() fails until load() supplies one again.
void CardVtiFolder::unload() {
  entries_.clear();
  folder_.clear();
  state_ = kResultNoCard;
}

std::filesystem::path CardVtiFolder::path() const { return {}; }

int32_t CardVtiFolder::check() { return state_; }

// Looks only at the given path and leaves the loaded card alone. A link to a folder is refused,
// since symlink_status reports the link itself.
int32_t CardVtiFolder::probe(const std::filesystem::path& path, int32_t& size_mbit,
                             int32_t& sector_size) {
  std::error_code ec;
  const std::filesystem::file_status st = std::filesystem::symlink_status(path, ec);
  if (!ec && std::filesystem::is_directory(st)) {
    size_mbit = 128;
    sector_size = static_cast<int32_t>(kBlockSize);
    return kResultReady;
  }
  // Missing, or not a plain folder.
  size_mbit = 0;
  sector_size = 0;
  return kResultNoCard;
}

}  // namespace vesper::card

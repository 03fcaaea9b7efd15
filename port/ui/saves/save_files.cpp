// Reading card A's saves: where they live, the VTI image of one save, the
// files of a folder and the saves inside a card image. Every file here
// comes from outside and is checked whole before it is believed.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <system_error>

#include "qstl/data_folder.h"
#include "qstl/settings/settings.h"
#include "qstl/ui/saves.h"
#include "skellan/fs/fs.h"
#include "ui/saves/saves_hooks.h"
#include "vesper/card/card_saves.h"

namespace qstl::ui {

// Raised by backup_before_change ahead of each change. It is atomic, so it can be read from
// another thread without a lock.
std::atomic<uint64_t> saves_generation{0};

namespace {

// A VTI image is one 64-byte directory entry followed by whole blocks of 8192 bytes.
constexpr size_t kEntrySize = 64;
constexpr size_t kBlockSize = 8192;

// Card fields are big-endian. Each byte is widened before the shift, since a top byte of 128 or
// more shifted as int would run into the sign bit. The bytes 00 00 20 40 give 8256.
uint32_t be32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 |
         p[3];
}

bool printable_code(const uint8_t* p, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    // Starts at 33, so a space is refused too. The codes go into file names and messages.
    if (p[i] < 33 || p[i] > 126) return false;
  }
  return true;
}

std::string utf8_of(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

}  // namespace

// Reads at most 32 bytes and stops at a zero, so a field that fills its whole width needs no
// terminator. The caller has to make sure that 32 bytes are there. Bytes outside printable ASCII
// are dropped, not replaced.
std::string card_text(const uint8_t* field) {
  std::string text;
  for (size_t i = 0; i < 32 && field[i] != 0; ++i) {
    if (field[i] >= 0x20 && field[i] <= 0x7E) text.push_back(static_cast<char>(field[i]));
  }
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// Checks the form only. Whether the save belongs to this game is left to the callers, because
// import_file names the other game in its message. The path stays unset for the caller to fill.
std::optional<SaveFile> parse_vti(const std::vector<uint8_t>& bytes) {
  // One entry and one block are the least a save can have. This also covers the fixed offsets read
  // from the entry below.
  if (bytes.size() < kEntrySize + kBlockSize) return std::nullopt;
  const uint8_t* entry = bytes.data();
  if (!printable_code(entry, 4) || !printable_code(entry + 4, 2)) return std::nullopt;
  SaveFile save;
  save.game_code.assign(reinterpret_cast<const char*>(entry), 4);
  save.maker_code.assign(reinterpret_cast<const char*>(entry + 4), 2);
  save.file_name = card_text(entry + 8);
  save.modified = be32(entry + 40);
  save.blocks = static_cast<uint16_t>(entry[56] << 8 | entry[57]);
  if (save.blocks == 0 || save.file_name.empty()) return std::nullopt;
  // The size has to match exactly: 27 blocks need 27 * 8192 + 64 = 221248 bytes. A cut or padded
  // file is refused, and so is a raw card image, whose size is a multiple of 8192 and never 64
  // bytes more.
  if (bytes.size() != static_cast<uint64_t>(save.blocks) * kBlockSize + kEntrySize) return std::nullopt;
  save.size = bytes.size();
  // The comment's place is counted from the end of the entry. The 128 in the check is the 64-byte
  // entry plus two 32-byte text fields. An address that doesn't fit costs the save its comments
  // but doesn't make it invalid.
  const uint32_t address = be32(entry + 60);
  // 64-bit sums: an address near the top of the range must not wrap round.
  if (address != 0xFFFFFFFFu && static_cast<uint64_t>(address) + 128 <= bytes.size()) {
    save.comment = card_text(bytes.data() + kEntrySize + address);
    save.comment2 = card_text(bytes.data() + kEntrySize + address + 32);
  }
  return save;
}

std::optional<std::vector<uint8_t>> read_file(const std::filesystem::path& path) {
  // The safe open: a FIFO or device under a save's name never blocks, and
  // the size is that of the file really opened.
  std::string error;
  int code = 0;
  const int fd = skellan::fs::open_regular_file(path.string(), skellan::fs::RegularAccess::read, error, code);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  std::optional<std::vector<uint8_t>> result;
  // The limit is checked before the buffer is made, so an oversized file never causes a large
  // allocation.
  if (fstat(fd, &st) == 0 && st.st_size >= 0 && static_cast<uint64_t>(st.st_size) <= kMaxSaveFileSize) {
    std::vector<uint8_t> bytes(static_cast<size_t>(st.st_size));
    size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
      // A read cut short by a signal is tried again. A return of 0 means the file ended before its
      // reported size.
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    // Only a complete read gives a result. An empty file gives an empty vector, not nullopt.
    if (done == bytes.size()) result = std::move(bytes);
  }
  ::close(fd);
  // A failed check or a short read also comes through here, so the descriptor is closed on each
  // path.
  return result;
}

// Keeps two cases apart: nullopt means the image couldn't be read, an empty vector that it holds
// no save of this game.
std::optional<std::vector<std::string>> list_card_image_saves(const std::filesystem::path& image) {
  std::vector<std::string> names;
  const bool ok = vesper::card::image_list(
      utf8_of(image).c_str(), kGameCode, kMakerCode,
      [](const char* name, void* user) { static_cast<std::vector<std::string>*>(user)->emplace_back(name); },
      &names);
  if (!ok) return std::nullopt;
  return names;
}

std::optional<std::vector<uint8_t>> read_card_image_save(const std::filesystem::path& image,
                                                         const std::string& file_name) {
  const std::string path = utf8_of(image);
  // The first call has no buffer and only asks for the size. The second has to report the same
  // size, or the bytes aren't used.
  const size_t size = vesper::card::image_export(path.c_str(), kGameCode, kMakerCode, file_name.c_str(), nullptr, 0);
  if (size == 0 || size > kMaxSaveFileSize) return std::nullopt;
  std::vector<uint8_t> bytes(size);
  if (vesper::card::image_export(path.c_str(), kGameCode, kMakerCode, file_name.c_str(), bytes.data(), size) != size)
    return std::nullopt;
  return bytes;
}

// A fixed override wins, then the card the running game uses, then the settings. When the path
// can't be found it stays empty, which list_saves reports as an error.
Storage current_storage() {
  if (const auto& fixed = saves_detail::storage_override()) return *fixed;
  Storage storage;
  const int32_t running = vesper::card::slot_kind(0);
  storage.live = running != 0;
  if (running != 0) {
    storage.kind = running == 2 ? Storage::kCardImage : Storage::kVtiFolder;
  } else {
    storage.kind = qstl::settings().backend.cardFileType.get() == CardFileType::card_image ? Storage::kCardImage
                                                                                            : Storage::kVtiFolder;
  }
  // Asks for the length first. It includes the closing zero, so a path of 4 characters needs 5,
  // and the resize below takes the zero off again.
  const size_t needed = vesper::card::slot_path(kGameCode, storage.kind, 0, nullptr, 0);
  if (needed > 0) {
    std::string text(needed, '\0');
    if (vesper::card::slot_path(kGameCode, storage.kind, 0, text.data(), needed) == needed) {
      text.resize(needed - 1);
      storage.path = std::filesystem::path(std::u8string(text.begin(), text.end()));
    }
  }
  return storage;
}

// A folder or image that doesn't exist yet gives an empty list and not an error. Only an unknown
// location or an unreadable image clears ok. Single saves that can't be read are left out.
SaveList list_saves(const Storage& storage) {
  SaveList list;
  if (storage.path.empty()) {
    list.ok = false;
    list.message = "The save location is unknown.";
    return list;
  }
  std::error_code ec;
  if (storage.kind == Storage::kVtiFolder) {
    if (!std::filesystem::is_directory(storage.path, ec)) return list;
    for (std::filesystem::directory_iterator it(storage.path, ec), end; !ec && it != end; it.increment(ec)) {
      // Kept apart from ec, which ends the loop once it is set.
      std::error_code type_error;
      if (!it->is_regular_file(type_error) || it->path().extension() != ".vti") continue;
      const auto bytes = read_file(it->path());
      if (!bytes) continue;
      auto save = parse_vti(*bytes);
      if (!save || save->game_code != kGameCode || save->maker_code != kMakerCode) continue;
      // Only saves from a VTI folder get a path. Those from a card image are found again by
      // file_name.
      save->path = it->path();
      list.saves.push_back(std::move(*save));
    }
  } else {
    if (!std::filesystem::exists(storage.path, ec) || std::filesystem::is_directory(storage.path, ec)) return list;
    const auto names = list_card_image_saves(storage.path);
    if (!names) {
      list.ok = false;
      list.message = "The memory card image can't be read. It may be damaged.";
      return list;
    }
    for (const std::string& name : *names) {
      const auto bytes = read_card_image_save(storage.path, name);
      if (!bytes) continue;
      if (auto save = parse_vti(*bytes)) list.saves.push_back(std::move(*save));
    }
  }
  // Directory order isn't specified, so the list is sorted to come out the same each time.
  std::stable_sort(list.saves.begin(), list.saves.end(),
                   [](const SaveFile& a, const SaveFile& b) { return a.file_name < b.file_name; });
  return list;
}

std::string save_title(const SaveFile& save) {
  return save.file_name == kGameSaveName ? std::string("Tufflet 2 save") : save.file_name;
}

std::string storage_kind_name(const Storage& storage) {
  return storage.kind == Storage::kCardImage ? "Memory card image" : "VTI folder";
}

std::filesystem::path storage_folder(const Storage& storage) {
  if (storage.kind == Storage::kVtiFolder) return storage.path;
  // For a card image this is the folder that holds the image file.
  return storage.path.parent_path();
}

std::filesystem::path saves_data_folder() {
  if (const auto& fixed = saves_detail::data_folder_override()) return *fixed;
  const std::string folder = qstl::data_folder();
  // Without a data folder the current directory is used.
  if (folder.empty()) return ".";
  return std::filesystem::path(std::u8string(folder.begin(), folder.end()));
}

// remove_backup_folder compares parent paths with this result, so backup paths have to be built
// from it.
std::filesystem::path backups_folder() { return saves_data_folder() / "backups"; }

}  // namespace qstl::ui

// The import of saves from outside: a single VTI file, or every save of the
// game on a raw card image. The picked file is checked whole; a card image
// is read through the staging file ".import.raw" in the data folder, which
// is gone again on every path. Card A is backed up before anything is
// written.
#include <fmt/format.h>

#include <memory>
#include <system_error>

#include "qstl/ui/saves.h"
#include "qstl/ui/settings_window.h"
#include "skellan/fs/fs.h"
#include "ui/saves/saves_hooks.h"
#include "vesper/window.h"

namespace qstl::ui {
namespace {

// A raw card image is a whole number of these blocks, which import_file uses to tell it from other
// files.
constexpr uint64_t kBlockSize = 8192;

// Returns void, so the void functions below can refuse and leave in one return statement.
void refuse(const std::string& message) { show_message("Import save", message, true); }

}  // namespace

// Returns the saves as VTI images, the same form a single picked file has, so both kinds take one
// path from confirm_import on. Each nullopt comes with a message for the player.
std::optional<std::vector<std::vector<uint8_t>>> read_card_image_saves(const std::vector<uint8_t>& bytes,
                                                                      std::string& message) {
  const std::filesystem::path staging = saves_data_folder() / ".import.raw";
  // Holds a reference to staging, so staging has to be declared first and outlive it. The guard is
  // set up before the write, so each return below removes the file.
  struct RemoveStaging {
    const std::filesystem::path& path;
    ~RemoveStaging() {
      std::error_code ec;
      std::filesystem::remove(path, ec);
    }
  } remove_staging{staging};

  const Status written = write_file(staging, bytes);
  if (!written.ok) {
    message = written.message;
    return std::nullopt;
  }
  const auto names = list_card_image_saves(staging);
  if (!names) {
    message = "This file isn't a Vantor memory card image, or it is damaged.";
    return std::nullopt;
  }
  std::vector<std::vector<uint8_t>> list;
  for (const std::string& name : *names) {
    // A save that can't be extracted is passed over. The import is refused only when none is left.
    if (auto save = read_card_image_save(staging, name)) list.push_back(std::move(*save));
  }
  if (list.empty()) {
    message = "This memory card image has no Tufflet 2 (USA) save on it.";
    return std::nullopt;
  }
  return list;
}

// Hands the first picked path to import_file. A cancelled dialog passes without a message.
void begin_import() {
  if (saves_detail::dialog_open()) return;
  skellan::fs::DialogOptions options;
  options.parent = vesper::window::get_sdl_window();
  options.filters = {{"Vantor saves", "vti;raw"}, {"All files", "*"}};
  options.allow_many = false;
  saves_detail::open_dialog(std::move(options), [](skellan::file_select::Result result) {
    if (result.outcome == skellan::file_select::Outcome::failed) {
      refuse("The file picker couldn't be opened.");
    } else if (result.outcome == skellan::file_select::Outcome::ok && !result.paths.empty()) {
      import_file(result.paths.front());
    }
  });
}

// Tries the bytes as a VTI file first and as a card image second, going by content and not by
// extension. Nothing on card A changes before perform_import.
void import_file(const std::string& path) {
  auto opened = skellan::fs::open_file(path, skellan::fs::OpenMode::read);
  if (!opened.ok() || !opened.value.is_open()) return refuse("The file couldn't be opened.");
  skellan::fs::File& file = opened.value;
  const uint64_t size = file.size();
  // Checked before the buffer is allocated from it.
  if (size == 0 || size > kMaxSaveFileSize) return refuse("This file isn't a Vantor save.");
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  size_t done = 0;
  while (done < bytes.size()) {
    // A read may return fewer bytes than asked for, so it goes on until the buffer is full or
    // nothing more comes.
    const size_t n = file.read(bytes.data() + done, bytes.size() - done);
    if (n == 0) break;
    done += n;
  }
  file.close();
  if (done != bytes.size()) return refuse("The file couldn't be read.");

  if (const std::optional<SaveFile> save = parse_vti(bytes)) {
    if (save->game_code == kGameCode && save->maker_code == kMakerCode) {
      std::vector<std::vector<uint8_t>> list;
      list.push_back(std::move(bytes));
      return confirm_import(std::move(list));
    }
    const std::string id = save->game_code + save->maker_code;
    // The first three letters name the game and the fourth the release, so a save marked ZTKP99
    // gets this message and not the one for another game.
    if (save->game_code.rfind("ZTK", 0) == 0) {
      return refuse(fmt::format(
          "This save is from another Tufflet 2 release ({}). {} plays the North American disc, whose saves are "
          "ZTKE99.",
          id, product_name()));
    }
    return refuse(fmt::format("This is a save for another game ({}), not Tufflet 2.", id));
  }
  // A VTI file that parse_vti refused usually ends here too: 8256 bytes leave a remainder of 64.
  if (size % kBlockSize != 0) {
    return refuse("This file isn't a Vantor save. Pick a .vti file or a Dolphin .raw memory card.");
  }
  std::string message;
  auto list = read_card_image_saves(bytes, message);
  if (!list) return refuse(message);
  confirm_import(std::move(*list));
}

// Asks once for the whole list, even if only one of its saves has the same file name as an
// existing one. Without a match the import starts straight away.
void confirm_import(std::vector<std::vector<uint8_t>> list) {
  const Storage storage = current_storage();
  const SaveList current = list_saves(storage);
  if (!current.ok) return refuse(current.message);
  bool conflict = false;
  for (const std::vector<uint8_t>& entry : list) {
    const std::optional<SaveFile> save = parse_vti(entry);
    // An entry that doesn't parse can't be compared. write_save refuses it later with its own
    // message.
    if (!save) continue;
    for (const SaveFile& existing : current.saves) conflict = conflict || existing.file_name == save->file_name;
  }
  if (!conflict) return perform_import(std::move(list));
  // The shared pointer lets the handler be copied without copying the images. Confirming moves
  // them out, so the handler is good for one run.
  auto shared = std::make_shared<std::vector<std::vector<uint8_t>>>(std::move(list));
  confirm("Replace save",
          "A Tufflet 2 save already exists. Replace it with the imported one? The current save is backed up first.",
          "Replace", [shared] { perform_import(std::move(*shared)); });
}

void perform_import(std::vector<std::vector<uint8_t>> list) {
  // Looked up again, as the storage may have changed while the question was open.
  const Storage storage = current_storage();
  int count = 0;
  const Status status = backup_before_change(storage, "Before importing a save", [&]() -> Status {
    for (const std::vector<uint8_t>& entry : list) {
      Status written = write_save(storage, entry);
      // The first failure ends the import, but the saves already written stay on the card.
      if (!written.ok) return written;
      ++count;
    }
    return {};
  });
  // Depends on count and not on status: after a failure on the second save the first has still
  // changed the card.
  if (count >= 1) notify_saves_changed(storage.live);
  const std::string success = count >= 2 ? fmt::format("{} saves were imported.", count) : "The save was imported.";
  show_status("Import save", success, status);
}

}  // namespace qstl::ui

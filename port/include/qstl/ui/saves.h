// The saves window and what it does with memory card A: where the card's
// saves live (a folder of VTI files or one raw card image), reading and
// naming saves, writing and deleting one save, the save backups kept in the
// data folder, the import of a VTI file or a whole card image, and the
// window itself with its detail panes and modals.
//
// Every operation that changes files reports a Status whose message is the
// sentence shown to the user. Nothing is written in place: a file goes to
// its name with ".tmp" appended, is committed to disk and then renamed; a
// backup is filled in a folder whose name begins with "." and renamed at the
// end. Main thread only, apart from `saves_generation`.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "qstl/ui/window.h"

namespace qstl::ui {

// Bumped by every change of the saves or the backups; open saves windows
// rebuild when it differs from the value they last built from.
extern std::atomic<uint64_t> saves_generation;

// Where card A's saves live.
struct Storage {
  enum : int { kVtiFolder = 1, kCardImage = 2 };
  int kind = kVtiFolder;
  std::filesystem::path path;  // the VTI folder, or the card image file
  bool live = false;           // the running card emulation has card A mounted
};

// One save in VTI form (its 64-byte entry and its blocks).
struct SaveFile {
  std::string game_code = {};   // 4 characters
  std::string maker_code = {};  // 2 characters
  std::string file_name = {};
  std::string comment = {};
  std::string comment2 = {};
  uint32_t modified = 0;  // seconds since 1 January 2000, 00:00
  uint16_t blocks = 0;
  uint64_t size = 0;           // length of the whole VTI image
  std::filesystem::path path = {};  // the ".vti" file; empty inside a card image
};

struct SaveList {
  bool ok = true;
  std::string message;
  std::vector<SaveFile> saves;  // sorted by file name
};

struct Status {
  bool ok = true;
  std::string message;  // the sentence shown on failure; empty on success

  static Status failure(std::string text) { return Status{false, std::move(text)}; }
};

// One listed backup folder.
struct Backup {
  std::string name;  // the folder name
  std::filesystem::path path;
  bool automatic = false;
  std::string reason;
  std::vector<SaveFile> saves;  // in folder order
};

// The game's identity on a card and the name of its own save file.
inline constexpr const char* kGameCode = "ZTKE";
inline constexpr const char* kMakerCode = "99";
inline constexpr const char* kGameSaveName = "Tufflet2_SaveData";
// Files larger than this are never read.
inline constexpr uint64_t kMaxSaveFileSize = 33554432;

// ---- Reading saves

// The 32-byte text field: up to the first zero, printable ASCII only,
// trailing blanks removed.
std::string card_text(const uint8_t* field);
// A VTI image's save, or nothing when the bytes are no valid image: length
// 64 + 8192 x the block count (not 0), printable codes without blanks, a
// file name.
std::optional<SaveFile> parse_vti(const std::vector<uint8_t>& bytes);
// The whole file, or nothing when it is missing, not a regular file, larger
// than 32 MiB or cannot be read.
std::optional<std::vector<uint8_t>> read_file(const std::filesystem::path& path);
// The game's saves on a card image, or nothing when the image does not open
// and check.
std::optional<std::vector<std::string>> list_card_image_saves(const std::filesystem::path& image);
std::optional<std::vector<uint8_t>> read_card_image_save(const std::filesystem::path& image,
                                                         const std::string& file_name);
Storage current_storage();
SaveList list_saves(const Storage& storage);
// "Tufflet 2 save" for the game's own save, else its file name.
std::string save_title(const SaveFile& save);
// "VTI folder" or "Memory card image".
std::string storage_kind_name(const Storage& storage);
// The folder that holds the saves: the VTI folder, or the card image's
// folder.
std::filesystem::path storage_folder(const Storage& storage);

// ---- Writing and deleting one save

// The save as a VTI image; nothing when it cannot be read whole.
std::optional<std::vector<uint8_t>> read_save_image(const Storage& storage, const SaveFile& save);
// "99-ZTKE-Tufflet2_SaveData.vti" for the game's save; unsafe characters
// become "_"; the file name with ".vti" when the card gives no name.
std::string vti_file_name(const SaveFile& save);
// Writes a VTI image into the storage, replacing a save of its name.
Status write_save(const Storage& storage, const std::vector<uint8_t>& image);
Status delete_save(const Storage& storage, const SaveFile& save);
// Writes the file through "<path>.tmp", committed to disk and renamed over
// the path; a failure leaves the path as it was and no ".tmp".
Status write_file(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);

// ---- Backups

// The data folder, or "." when it is unknown.
std::filesystem::path saves_data_folder();
std::filesystem::path backups_folder();
// Local time as "%Y-%m-%d_%H%M%S".
std::string backup_timestamp();
// The backups, newest first.
std::vector<Backup> scan_backups();
std::string format_backup_time(int year, int month, int day, int hour, int minute);
std::string backup_label(const Backup& backup);
// The date of the save's second comment line, else of its modification
// time, else empty.
std::string save_date_text(const SaveFile& save);
Status make_backup(const Storage& storage, bool automatic, const std::string& reason);
// An automatic backup, then the change (which runs only when the backup
// succeeded or card A held no save).
Status backup_before_change(const Storage& storage, const std::string& reason,
                            const std::function<Status()>& change);
// Removes the automatic backups beyond the newest 10.
void prune_automatic_backups();
Status restore_saves(const Storage& storage, bool& changed, const Backup& backup);
// Removes a backup folder of the backups folder: never a name holding a
// separator or "..", and a link is removed as a link. False on any error.
bool remove_backup_folder(const std::filesystem::path& folder);

// ---- Import

// The game's saves on a card image read from outside, each a VTI image;
// nothing with the message set. Goes through ".import.raw" in the data
// folder, which is gone again when this returns.
std::optional<std::vector<std::vector<uint8_t>>> read_card_image_saves(const std::vector<uint8_t>& bytes,
                                                                      std::string& message);
void begin_import();
void import_file(const std::string& path);
void confirm_import(std::vector<std::vector<uint8_t>> list);
void perform_import(std::vector<std::vector<uint8_t>> list);

// ---- Messages

void show_message(const std::string& title, const std::string& message, bool warning);
void confirm(const std::string& title, const std::string& message, const std::string& action_label,
             std::function<void()> action);
void show_status(const std::string& title, const std::string& success_text, const Status& status);
// Reopens card A in the running card emulation when live (and notes that
// the game must restart), then bumps `saves_generation`.
void notify_saves_changed(bool live);
bool saves_changed_in_game();
// Opens the folder in the file manager, creating it first.
void open_saves_folder(const std::filesystem::path& folder);

// ---- The window

class SavesWindow : public Window {
 public:
  SavesWindow();
  ~SavesWindow() override;
  void update() override;

  void build_content(Rml::Element* content);
  const std::string& selected_key() const { return selected_key_; }

 private:
  void add_row(Pane& list, Pane& detail, const std::string& key, const std::string& label,
               std::function<void(Pane&)> builder, std::function<void(Pane&)>& pending);

  std::string selected_key_;
  uint64_t generation_ = 0;
};

// Empty when the window may open, else why not.
std::string saves_unavailable_reason();
// False (nothing shown) when the window may not open.
bool open_saves_window();

void build_empty_detail(Pane& pane, const Storage& storage, bool has_backups);
void build_save_detail(Pane& pane, const Storage& storage, const SaveFile& save);
void build_backup_detail(Pane& pane, const Backup& backup);
void back_up_now();
void begin_restore(const Backup& backup);
void begin_delete_backup(const Backup& backup);
void begin_export(const SaveFile& save);
void begin_delete(const SaveFile& save);

}  // namespace qstl::ui

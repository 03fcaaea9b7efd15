// The mods window: the mods folder in load order with each mod's state, an
// overview with the content hash and the folder's problems, and one page
// per mod with its details, conflicts, problems and the buttons that turn
// it on or off and move it in "load_order.txt". The folder is read on a
// worker thread of its own (one scan at a time) whose immutable result the
// window picks up once per frame. Main thread only, except the scan.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "qstl/mods/mod_check.h"
#include "qstl/ui/window.h"

namespace qstl::ui {

using ModsDigest = std::array<uint8_t, 32>;

// One scan as the window shows it; never changed once published.
struct ModsScanResult {
  qstl::mods::ScanResult scan;
  ModsDigest content_digest{};  // of a game started with this folder
  bool has_running_digest = false;
  ModsDigest running_digest{};  // the running game's, when it had loaded its mods
};
using ModsScanPtr = std::shared_ptr<const ModsScanResult>;

// What the game loaded when it started.
struct LoadedMods {
  bool started = false;  // the game has been started from the start menu
  bool loaded = false;   // and went through its mod loading
  int32_t count = 0;
  ModsDigest mods_digest{};  // the start-up scan's mods digest
  ModsDigest content_digest{};
  std::vector<qstl::mods::ModEntry> mods;
};
LoadedMods loaded_mods();

enum class OrderAction : uint8_t { none = 0, toggle = 1, move_up = 2, move_down = 3 };

namespace mods_ui {
class Prompts;
}

class ModsWindow : public Window {
 public:
  explicit ModsWindow(bool in_game);
  ~ModsWindow() override;

  void update() override;

  // The shown result, or an empty one while none arrived.
  const ModsScanResult& result() const;
  bool has_result() const { return result_ != nullptr; }
  // Why mods cannot be changed now; empty when they can.
  std::string lock_reason() const;
  std::string hash_text(size_t length) const;
  const std::string& selection() const { return selection_; }
  bool in_game() const { return in_game_; }
  void change_order(size_t index, OrderAction action);

 private:
  void build_content(Rml::Element* content);
  void build_overview(Pane& pane);
  void build_mod(Pane& pane, size_t index);
  void add_row(const std::string& key, const std::string& label, const std::string& badge,
               std::function<void(Pane&)> page);

  bool in_game_;
  ModsScanPtr result_;
  std::string selection_ = "overview";
  OrderAction last_order_action_ = OrderAction::none;
  bool rebuild_needed_ = false;
  Component* focus_after_rebuild_ = nullptr;
  std::unique_ptr<mods_ui::Prompts> prompts_;
  Pane* list_ = nullptr;
  Pane* detail_ = nullptr;
};

// Opens a mods window over the topmost document.
ModsWindow* open_mods_window(bool in_game);

// The process-wide scan: at most one runs; its result stays for every
// window opened later.
void start_scan(bool after_edit);
// Collects a finished scan (waiting for a running one with `wait`).
void poll_scan(bool wait);
bool scan_running();
ModsScanPtr latest_scan();

// The start menu's Play restarts the program when this holds: the folder
// changed since the running game loaded its mods.
bool mods_restart_needed();
bool folder_changed_since_start();
bool same_scan(const ModsScanResult& a, const ModsScanResult& b);

// The texts of the list and the pages.
const char* state_badge(const qstl::mods::ModEntry& entry);
// At most `count` code points; a longer text is cut, loses the blanks
// before the cut and ends with "…".
std::string ellipsize(std::string_view text, size_t count);
std::string display_name(const qstl::mods::ModEntry& entry);
// The notes above a page: the lock, a pending restart and the running
// game's load failures of the mod (of every mod for an empty id).
std::string mods_notes_rml(bool in_game, const ModsScanResult& result, const std::string& mod_id);
// One problem as a help note; every text escaped.
std::string issue_rml(const qstl::mods::Issue& issue);
// Makes the mods folder and opens it in the file manager.
void open_mods_folder();

}  // namespace qstl::ui

// The start menu's disc panel: what the chosen disc image is, the file
// dialog behind "Change" (and Play without a usable disc), dropped files and
// the hints. The dialog's answer may come from another thread; it only
// fills the pick state, which the menu takes each frame.
#include <SDL3/SDL_timer.h>

#include <cstdio>
#include <filesystem>
#include <mutex>
#include <optional>

#include "qstl/launcher/live.h"
#include "qstl/settings/settings.h"
#include "qstl/ui/elements.h"
#include "qstl/ui/prelaunch.h"
#include "vesper/window.h"

namespace qstl::ui {
namespace {

// The no-break space keeps the last two words on one line when the hint wraps. The list matches
// the filter in pick_disc(), so a new format belongs in both.
constexpr const char* kFormats = "ISO, GCM, CISO, GCZ, RVZ, WIA, NFS or\u00a0TGC";

// The mailbox between the dialog callback and the menu. The mutex covers both fields; a second
// pick made before the menu looks replaces the first.
struct PickState {
  std::mutex mutex;
  std::optional<std::string> pending_pick;
  bool dialog_failed = false;
};

PickState& pick_state() {
  // A function-local static is built on first use, and C++ makes that initialisation thread-safe,
  // which matters as the callback may come from another thread.
  static PickState s;
  return s;
}

FileDialogHooks& hooks() {
  static FileDialogHooks h;
  return h;
}

std::function<uint64_t()>& ticks_source() {
  static std::function<uint64_t()> source;
  return source;
}

// A hook, when set, replaces the real dialog state, so the menu can run without a system dialog.
bool dialog_open() { return hooks().is_open ? hooks().is_open() : skellan::file_select::is_open(); }

const char* status_text(uint32_t status) {
  switch (status) {
    case qstl::disc::kProbeNoDisc: return "No disc image chosen";
    case qstl::disc::kProbeReady: return "Disc ready";
    case qstl::disc::kProbeUnsupportedRelease: return "Not a supported release";
    case qstl::disc::kProbeOtherGame: return "Not a Tufflet 2 disc";
    case qstl::disc::kProbeUnreadable: return "Not a readable disc image";
    case qstl::disc::kProbeNotFound: return "File not found";
    default: return "";
  }
}

// The hint and its class for a probe status (none for a ready or absent
// disc).
void hint_for(uint32_t status, std::string& hint, std::string& hint_class) {
  switch (status) {
    case qstl::disc::kProbeUnsupportedRelease:
    case qstl::disc::kProbeOtherGame:
      hint_class = "mismatch";
      hint = "Quistal needs the USA Vantor release (ZTKE99).";
      break;
    case qstl::disc::kProbeUnreadable:
      hint_class = "bad";
      hint = std::string("Choose a Vantor disc image: ") + kFormats + ".";
      break;
    case qstl::disc::kProbeNotFound:
      hint_class = "bad";
      hint = "It may have been moved or renamed. Choose it again.";
      break;
    default: break;
  }
}

// The fourth character of the game id gives the region: "ZTKE99" has 'E' and gives "USA". Shorter
// ids and other letters give an empty string, which the version line leaves out.
std::string region_of(const std::string& game_id) {
  if (game_id.size() <= 3) return {};
  switch (game_id[3]) {
    case 'E': return "USA";
    case 'J': return "JPN";
    case 'K': return "KOR";
    case 'P': return "EUR";
    case 'U': return "AUS";
    default: return {};
  }
}

std::string file_name_of(const std::string& path) {
  // Going through std::u8string makes the path be read as UTF-8 instead of the platform's own
  // narrow encoding.
  return std::filesystem::path(std::u8string(path.begin(), path.end())).filename().string();
}

}  // namespace

void set_file_dialog_hooks(FileDialogHooks h) { hooks() = std::move(h); }
void set_ticks_ms_source(std::function<uint64_t()> source) { ticks_source() = std::move(source); }
uint64_t ticks_ms() { return ticks_source() ? ticks_source()() : SDL_GetTicks(); }

// Probes the discs and rewrites the whole panel from the result. Up to three discs are involved:
// the one in use, a newly chosen one that differs from the booted disc, and a dropped file that
// was turned down. The rejected file takes precedence in what is shown.
void Prelaunch::refresh_disc_status() {
  const std::string& setting = qstl::settings().backend.discPath.get();
  // A changed setting makes an earlier rejected drop or dialog failure stale, so both are
  // forgotten. An unchanged one keeps them on show.
  if (!seen_any_ || setting != seen_disc_path_) {
    rejected_path_.clear();
    dialog_failed_shown_ = false;
  }
  seen_any_ = true;
  // take_pick_results() compares the setting with this copy to notice changes made elsewhere.
  seen_disc_path_ = setting;
  relaunch_pending_seen_ = false;
  // In place the panel speaks of the disc the game booted from.
  if (!in_place_) disc_path_ = setting;
  disc_probe_ = qstl::disc::probe_image(disc_path_);
  // The probe comes before this check, so disc_probe_ is up to date even while there is no
  // document to write to.
  if (document() == nullptr) return;

  const bool rejected = !rejected_path_.empty();
  const qstl::disc::ProbeResult& shown = rejected ? rejected_probe_ : disc_probe_;
  const std::string& shown_path = rejected ? rejected_path_ : disc_path_;
  // The game runs from one disc while the setting names another: booted from a.iso with b.iso now
  // chosen. A rejected drop hides this state.
  const bool pending = !rejected && in_place_ && !setting.empty() && setting != disc_path_;
  std::string status = "none", label = status_text(qstl::disc::kProbeNoDisc), hint, hint_class;
  if (pending) {
    const qstl::disc::ProbeResult next = qstl::disc::probe_image(setting);
    if (next.status == qstl::disc::kProbeReady) {
      status = "pending";
      // Remembered so that take_pick_results() refreshes the panel again when the relaunch state
      // flips.
      relaunch_pending_seen_ = qstl::launcher::live::relaunch_pending();
      label = "Switching disc...";
    } else {
      label = status_text(next.status);
      const bool bad = next.status == qstl::disc::kProbeUnreadable || next.status == qstl::disc::kProbeNotFound;
      // The status attribute and the hint class share one word here, so the class from hint_for()
      // is not needed.
      status = hint_class = bad ? "bad" : "mismatch";
      std::string ignored;
      hint_for(next.status, hint, ignored);
      hint += " The game keeps using the current disc.";
    }
  } else {
    label = status_text(shown.status);
    hint_for(shown.status, hint, hint_class);
    if (shown.status == qstl::disc::kProbeReady) {
      status = "good";
    } else if (shown.status != qstl::disc::kProbeNoDisc) {
      status = hint_class;
    }
    if (rejected && disc_probe_.status == qstl::disc::kProbeReady) hint += " Your disc is unchanged.";
    if (!in_place_ && hint_class.empty() && shown.status == qstl::disc::kProbeNoDisc) {
      hint = "You can also drop a disc image onto this window.";
      hint_class = "tip";
    }
  }
  // Comes after the other cases because it replaces whatever hint they chose; only a rejected drop
  // outranks it.
  if (!rejected && dialog_failed_shown_) {
    hint = "Couldn't open a file dialog. Drop a disc image onto this window instead.";
    hint_class = "mismatch";
  }
  if (Rml::Element* e = get("disc-status")) e->SetAttribute("status", status);
  set_text(get("disc-status-label"), label);
  if (Rml::Element* e = get("disc-hint")) {
    // Sets each class on or off, so one left from an earlier status does not linger. An empty
    // hint_class clears all three.
    for (const char* c : {"mismatch", "bad", "tip"}) set_class(e, c, hint_class == c);
    set_text(e, hint);
  }
  std::string version;
  // A ready disc reads "Vantor • USA • ZTKE99"; any other shows its file name, so the player can
  // tell which file is meant. While a switch is pending this line still describes the booted disc.
  if (shown.status == qstl::disc::kProbeReady && !shown.game_id.empty()) {
    version = "Vantor \u2022 ";
    if (const std::string region = region_of(shown.game_id); !region.empty()) version += region + " \u2022 ";
    version += shown.game_id;
  } else if (!shown_path.empty()) {
    version = file_name_of(shown_path);
  }
  Rml::Element* version_element = get("disc-version");
  set_text(version_element, version);
  set_class(version_element, "empty", version.empty());
  set_class(get("disc-line"), "empty", setting.empty() && shown_path.empty());
}

// Acts only when the dialog opens or closes. With no document the change is not recorded, so it is
// picked up once there is one.
void Prelaunch::update_picking() {
  const bool open = dialog_open();
  if (open == picking_ || document() == nullptr) return;
  picking_ = open;
  set_body_class("picking", open);
  if (open) {
    dialog_failed_shown_ = false;
    if (Rml::Element* e = get("disc-status")) e->SetAttribute("status", "picking");
    set_text(get("disc-status-label"), "Waiting for the file dialog...");
  } else {
    // Closing without a choice changes no setting, so the normal status has to be restored here.
    refresh_disc_status();
  }
}

void Prelaunch::pick_disc() {
  // consume_press() is tested last, so it is not called when an open dialog or a running launch
  // already rules the pick out.
  if (dialog_open() || phase_ != kIdle || consume_press()) return;
  if (uncovered_at_ms_ != 0) {
    const uint64_t now = ticks_ms();
    const uint64_t since = now - uncovered_at_ms_;
    // Presses in the first 600 ms after the menu is uncovered are ignored, and so are repeats
    // within 500 ms of an ignored one, up to 6 s. Uncovered at 10000: presses at 10500 and 10900
    // are dropped, and one at 11500 opens the dialog.
    if (since < 600 || (last_ignored_pick_ms_ != 0 && now - last_ignored_pick_ms_ < 500 && since < 6000)) {
      last_ignored_pick_ms_ = now;
      return;
    }
  }
  skellan::fs::DialogOptions options;
  options.parent = vesper::window::get_sdl_window();
  options.filters = {{"Vantor Disc Images", "iso;gcm;ciso;gcz;rvz;wia;nfs;tgc"}, {"All Files", "*"}};
  options.allow_many = false;
  // Captures nothing, so it does not depend on the menu still existing when the answer arrives. A
  // cancelled dialog matches neither branch and leaves the state as it was.
  auto callback = [](skellan::file_select::Result result) {
    using skellan::file_select::Outcome;
    if (result.outcome == Outcome::ok) {
      if (!result.paths.empty() && !result.paths.front().empty()) {
        std::lock_guard lock(pick_state().mutex);
        pick_state().pending_pick = result.paths.front();
      }
    } else if (result.outcome == Outcome::unsupported || result.outcome == Outcome::failed) {
      std::fprintf(stderr, "qstl: start menu: the file dialog could not open: %s\n",
                   result.message.empty() ? "no backend" : result.message.c_str());
      std::lock_guard lock(pick_state().mutex);
      pick_state().dialog_failed = true;
    }
  };
  if (hooks().open) {
    hooks().open(std::move(options), std::move(callback));
  } else {
    skellan::file_select::open(std::move(options), std::move(callback));
  }
}

// Runs on the menu's side. The results are moved out under the lock, and the settings and elements
// are touched only after it is released.
void Prelaunch::take_pick_results() {
  std::optional<std::string> picked;
  bool failed = false;
  {
    std::lock_guard lock(pick_state().mutex);
    // Swapping with an empty optional takes the pick and clears it in one step, so it is used
    // once.
    picked.swap(pick_state().pending_pick);
    failed = pick_state().dialog_failed;
    pick_state().dialog_failed = false;
  }
  bool refresh = false;
  if (failed && !dialog_failed_shown_) {
    dialog_failed_shown_ = true;
    refresh = true;
  }
  if (picked && !picked->empty()) {
    // Choosing the file that is already set changes no setting, so clearing a rejected drop needs
    // a refresh of its own.
    refresh = refresh || !rejected_path_.empty();
    rejected_path_.clear();
    qstl::settings().backend.discPath.set(*picked);
  }
  if (refresh || qstl::settings().backend.discPath.get() != seen_disc_path_ ||
      (in_place_ && qstl::launcher::live::relaunch_pending() != relaunch_pending_seen_)) {
    refresh_disc_status();
  }
}

// The highlight shows only while drop_file() would take a file: the same idle and dialog
// conditions apply.
void Prelaunch::set_drop_hover(bool on) { set_body_class("drop-hover", on && phase_ == kIdle && !dialog_open()); }

void Prelaunch::drop_file(const std::string& path) {
  set_drop_hover(false);
  if (phase_ != kIdle || dialog_open() || path.empty()) return;
  const qstl::disc::ProbeResult probe = qstl::disc::probe_image(path);
  if (probe.status == qstl::disc::kProbeReady) {
    std::fprintf(stderr, "qstl: dropped disc image: %s\n", path.c_str());
    rejected_path_.clear();
    // A new path is noticed by take_pick_results() through the changed setting. The same path
    // would go unnoticed, so the panel is refreshed directly to clear a rejected drop.
    if (path != qstl::settings().backend.discPath.get()) {
      qstl::settings().backend.discPath.set(path);
    } else {
      refresh_disc_status();
    }
    return;
  }
  std::fprintf(stderr, "qstl: dropped file is not a usable disc: %s\n", path.c_str());
  dialog_failed_shown_ = false;
  // The setting keeps its old disc; the rejected file is only shown, with its own probe, until a
  // usable disc replaces it.
  rejected_path_ = path;
  rejected_probe_ = probe;
  refresh_disc_status();
}

}  // namespace qstl::ui

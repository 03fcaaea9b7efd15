// The "Prelaunch" page: the disc image with its live status line and
// picker, the disc actions, the data folder, the graphics backend with the
// warning for one that failed to start, and the save format.
#include <fmt/format.h>

#include "qstl/runtime/restart.h"
#include "qstl/ui/elements.h"
#include "qstl/ui/settings_rows.h"
#include "qstl/ui/settings_testing.h"
#include "skellan/file_select/file_select.h"
#include "ui/settings/row_controls.h"
#include "vesper/vesper.h"
#include "vesper/window.h"

namespace qstl::ui {
namespace {

// Compares three things to describe the graphics backend: the key the player has stored, the key
// this launch asked for and the backend that is really running. This table links them, since
// settings hold the key, vesper reports the id and the page shows the label; the ids must match
// vesper's numbering. A failed start is not recorded anywhere here but worked out from a mismatch
// between launch and running backend. Disc rows work from the stored path and its probe. Tests can
// replace the backend report and the file dialog, and the rest of the code then runs as usual.
constexpr BackendEntry kBackends[] = {
    {4, "vulkan", "Vulkan"},     {2, "d3d12", "Direct3D 12"}, {1, "d3d11", "Direct3D 11"}, {3, "metal", "Metal"},
    {5, "opengl", "OpenGL"},     {6, "opengles", "OpenGL ES"}, {7, "webgpu", "WebGPU"},
};

constexpr const char* kIconWarning = "\xEE\x80\x82";  // U+E002

// Hands out a reference so that the testing setter and the readers share one slot. While it is
// empty, active_backend and launch_value use the real state; while it is filled, both answer from
// the same report and cannot disagree about the source.
std::optional<testing::BackendReport>& backend_report_override() {
  static std::optional<testing::BackendReport> report;
  return report;
}

std::function<void(skellan::fs::DialogOptions, skellan::file_select::Callback)>& dialog_override() {
  // Allocated once and never deleted, so no destructor runs for it at exit.
  static auto* open = new std::function<void(skellan::fs::DialogOptions, skellan::file_select::Callback)>();
  return *open;
}

int active_backend() {
  if (const auto& report = backend_report_override()) return report->active;
  return static_cast<int>(vesper::get_backend());
}

// With a report set, the reference points into that report, so do not keep it across a call to
// set_backend_report.
const std::string& launch_value() {
  if (const auto& report = backend_report_override()) return report->launch_value;
  return launcher::live::launch_backend();
}

// Cuts after the last slash of either kind, whatever the platform: "C:\games\disc.iso" has its
// last separator at index 8, so the name starts at 9. Without a separator a drive prefix is
// dropped, and "C:disc.iso" also gives "disc.iso". A path that ends in a separator gives an empty
// string.
std::string file_name_of(const std::string& path) {
  size_t start = path.find_last_of("/\\");
  start = start == std::string::npos ? 0 : start + 1;
  if (start == 0 && path.size() >= 2 && path[1] == ':') start = 2;
  return path.substr(start);
}

std::string disc_status_rml() {
  const std::string& path = qstl::settings().backend.discPath.get();
  if (path.empty()) return {};
  // Must come before chosen_disc_probe, which takes no path and so depends on this call to have
  // the current one probed.
  probe_chosen_disc(path);
  const disc::ProbeResult& probe = chosen_disc_probe();
  return fmt::format("<status-line class=\"{}\">{}</status-line><file-path>{}</file-path>",
                     probe.status == disc::kProbeReady ? "good" : "bad",
                     escape_rml(disc::probe_status_name(probe.status)), path_parts_rml(shorten_home(path)));
}

void pick_disc() {
  const auto& fake = dialog_override();
  // Allows one real dialog at a time, so a second press while it is open does nothing. A dialog
  // set by a test skips this check.
  if (!fake && skellan::file_select::is_open()) return;
  skellan::fs::DialogOptions options;
  options.parent = vesper::window::get_sdl_window();
  // The Disc Image row's help names the same eight formats; keep the two lists in step.
  options.filters = {{"Vantor Disc Images", "iso;gcm;ciso;gcz;rvz;wia;nfs;tgc"}, {"All Files", "*"}};
  options.allow_many = false;
  auto done = [](skellan::file_select::Result result) {
    // A cancelled or failed dialog, an empty list and an empty path all leave the current disc
    // setting alone.
    if (result.outcome != skellan::file_select::Outcome::ok || result.paths.empty() || result.paths.front().empty()) {
      return;
    }
    post_disc_path(result.paths.front());
  };
  if (fake) {
    fake(std::move(options), done);
  } else {
    skellan::file_select::open(std::move(options), done);
  }
}

// Turns the stored key into a position in the list. A key that is not listed gives 0, which is
// Automatic in backend_choices: with auto, vulkan and opengl listed, "opengl" gives 2 and "metal"
// gives 0. The stored key is not changed.
int choice_index(const std::vector<Choice<std::string>>& choices, const std::string& value) {
  for (size_t i = 0; i < choices.size(); ++i) {
    if (choices[i].value == value) return static_cast<int>(i);
  }
  if (value.empty()) {
    for (size_t i = 0; i < choices.size(); ++i) {
      if (choices[i].value.empty()) return static_cast<int>(i);
    }
  }
  return 0;
}

std::string backend_warning() {
  const BackendEntry* failed = failed_backend();
  const char* active = backend_label(active_backend());
  // The note also needs the failed backend to be the current choice. Picking another one removes
  // it at once, although the launch and running backends stay the same until a restart.
  if (failed == nullptr || active == nullptr || qstl::settings().backend.graphicsBackend.get() != failed->key) return {};
  return help_note("warning", kIconWarning,
                   fmt::format("{} could not start on this computer, so {} is using {}. Choose Automatic to stop "
                               "trying it.",
                               failed->label, product_name(), active));
}

}  // namespace

namespace testing {
// Passing an empty optional brings the real backend state back.
void set_backend_report(std::optional<BackendReport> report) { backend_report_override() = std::move(report); }
void set_file_dialog(std::function<void(skellan::fs::DialogOptions, skellan::file_select::Callback)> open) {
  dialog_override() = std::move(open);
}
}  // namespace testing

// The result points into the static table, so it stays valid and can be compared by address.
// "auto" has no entry and gives null, as does an unknown key.
const BackendEntry* find_backend(std::string_view key) {
  for (const BackendEntry& entry : kBackends) {
    if (key == entry.key) return &entry;
  }
  return nullptr;
}

const char* backend_label(int id) {
  for (const BackendEntry& entry : kBackends) {
    if (entry.id == id) return entry.label;
  }
  return nullptr;
}

// A launch with "auto" or an unknown key cannot count as failed, because no particular backend was
// asked for. Asking for "d3d12" (id 2) while id 1 is running returns the Direct3D 12 entry.
const BackendEntry* failed_backend() {
  const BackendEntry* entry = find_backend(launch_value());
  return entry != nullptr && entry->id != active_backend() ? entry : nullptr;
}

// Automatic counts as in effect when it was asked for, when the launch key was unknown, and when
// the requested backend failed and another took over. Two keys can be true together: after Vulkan
// falls back to OpenGL, both "auto" and "opengl" are in effect and "vulkan" is not.
bool backend_in_effect(std::string_view key) {
  if (key == "auto") return launch_value() == "auto" || find_backend(launch_value()) == nullptr || failed_backend() != nullptr;
  const BackendEntry* entry = find_backend(key);
  return entry != nullptr && entry->id == active_backend();
}

// Automatic has to stay first, since choice_index falls back to position 0. The rest follow
// vesper's order, and an id without a table entry gets no row.
std::vector<Choice<std::string>> backend_choices() {
  std::vector<Choice<std::string>> choices;
  const char* active = backend_label(active_backend());
  choices.push_back({"auto", active != nullptr && backend_in_effect("auto") ? fmt::format("Automatic ({})", active)
                                                                            : std::string("Automatic")});
  const BackendEntry* failed = failed_backend();
  uint32_t count = 0;
  const uint32_t* available = vesper::get_available_backends(&count);
  for (uint32_t i = 0; i < count; ++i) {
    for (const BackendEntry& entry : kBackends) {
      if (static_cast<uint32_t>(entry.id) != available[i]) continue;
      // Comparing addresses works because failed_backend returns a pointer into this same table.
      choices.push_back({entry.key, &entry == failed && active != nullptr
                                        ? fmt::format("{} (failed, using {})", entry.label, active)
                                        : std::string(entry.label)});
    }
  }
  return choices;
}

void SettingsWindow::build_prelaunch(Rml::Element* page_element) {
  const PagePanes panes = make_panes(page_element);
  RowBuilder rows(*this, *panes.list, *panes.help);
  auto& backend = qstl::settings().backend;

  rows.section = "Game";
  RowSpec disc;
  disc.label = "Disc Image";
  disc.help = fmt::format(
      "The disc image {} plays from: your own copy of Tufflet 2 for Vantor (USA). Nothing in it is copied or "
      "changed.<br/><br/>Formats: {}.",
      product_name(), "ISO, GCM, CISO, GCZ, RVZ, WIA, NFS or TGC");
  disc.disabled = [v = &backend.discPath] { return v->is_locked(); };
  disc.extra_help = [](Pane& help) { help.add<LiveRml>("help-status", [] { return disc_status_rml(); }); };
  rows.add_action(std::move(disc), pick_disc,
                  [v = &backend.discPath] { return v->get().empty() ? std::string("(none)") : file_name_of(v->get()); },
                  &backend.discPath);

  RowSpec verify;
  verify.label = "Verify Disc";
  verify.help = fmt::format(
      "Reads the whole disc and compares it with a known good copy. This can take a while on a slow drive. {} works "
      "without it, but a bad dump can cause crashes that look like bugs.",
      product_name());
  // Asked again when the row is checked, so choosing a working disc enables the row on the open
  // page.
  verify.disabled = [] { return !chosen_disc_usable(); };
  verify.disabled_note = "Choose a working disc image first.";
  rows.external_action(std::move(verify), SettingsAction::VerifyDisc);

  RowSpec saves;
  saves.label = "Save Manager";
  saves.help = "Import, export, back up and delete your Tufflet 2 saves.";
  saves.disabled = [] { return !chosen_disc_usable(); };
  saves.disabled_note = "Choose a working disc image first.";
  rows.external_action(std::move(saves), SettingsAction::SaveManager);

  rows.section = "System";
  add_data_folder_row(rows);
  // Two lists are needed because one is moved into the row and the other into the lambda that
  // finds the selected position. They must have the same order, or the row would mark the wrong
  // choice.
  std::vector<Choice<std::string>> for_get = backend_choices();
  std::vector<Choice<std::string>> listed = backend_choices();
  RowSpec graphics;
  graphics.label = "Graphics Backend";
  graphics.help = fmt::format(
      "How {} talks to your graphics card. Leave this on Automatic unless you see graphical problems or a crash at "
      "startup.",
      product_name());
  graphics.extra_help = [](Pane& help) { help.add<LiveRml>("help-notes", [] { return backend_warning(); }); };
  rows.choice(backend.graphicsBackend, std::move(listed), std::move(graphics),
              [list = std::move(for_get), v = &backend.graphicsBackend] { return choice_index(list, v->get()); });

  RowSpec format;
  format.label = "Save Format";
  format.level = RowSpec::Level::Advanced;
  format.help =
      "How saves are stored on disk. VTI Folder keeps one file per save and works directly with Dolphin. Memory Card "
      "Image keeps a single .raw card file.<br/><br/>Changing this does not move your saves; use the Save Manager to "
      "import them.";
  rows.choice(backend.cardFileType,
              std::vector<Choice<CardFileType>>{{CardFileType::vti_folder, "VTI Folder (recommended)"},
                                                {CardFileType::card_image, "Memory Card Image"}},
              std::move(format));
}

}  // namespace qstl::ui

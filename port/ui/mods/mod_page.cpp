// A mod's page in the mods window: its header, state, place in the load
// order with the buttons that change it (and a note on why one cannot
// act), the files it shares with other mods, its problems and its folder;
// the notes above every page, and the load-order write itself.
#include <fmt/format.h>

#include <algorithm>

#include "qstl/mods/control.h"
#include "qstl/mods/options.h"
#include "qstl/ui/elements.h"
#include "qstl/ui/mods_window.h"
#include "qstl/ui/verify_disc_window.h"
#include "ui/mods/mods_parts.h"

namespace qstl::ui {
namespace {

using qstl::mods::ModEntry;

constexpr size_t kNameLimit = 34;
// Limits the lines shown, not the conflicts counted; the rest are summed up in an "and N more"
// line.
constexpr size_t kConflictLines = 20;

// Falls back to the id itself when no entry in the list has it, so a conflict line has a name
// either way.
std::string display_name_for(const std::vector<ModEntry>& mods, const std::string& id) {
  for (const ModEntry& m : mods) {
    if (m.id == id) return display_name(m);
  }
  return id;
}

// Length in characters of the longest run between spaces. UTF-8 continuation bytes (0x80 to 0xBF)
// are passed over, so a two-byte letter counts once. "Crystal Cave" gives 7.
size_t longest_word(std::string_view text) {
  size_t best = 0, run = 0;
  for (char c : text) {
    if (c == ' ') {
      run = 0;
      continue;
    }
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x80 && byte <= 0xBF) continue;
    best = std::max(best, ++run);
  }
  return best;
}

// The order of the tests matters: a missing folder outranks problems, and both outrank the on/off
// state, so a mod that is enabled but broken does not read "On".
const char* status_text(const ModEntry& m) {
  if (!m.present) return "load_order.txt lists this mod, but its folder is gone.";
  if (!m.loadable) return "This mod has problems and won't load.";
  if (!m.listed) return "New: turn it on to use it.";
  if (m.enabled) return "On";
  return "Off";
}

// The nearest entry in a direction whose folder is present.
int neighbour_index(const std::vector<ModEntry>& mods, size_t index, int direction) {
  // Entries without a folder are stepped over: from index 2 with index 1 missing, direction -1
  // gives 0. The direction must be 1 or -1, and -1 comes back when the list ends first.
  for (int i = static_cast<int>(index) + direction; i >= 0 && i < static_cast<int>(mods.size()); i += direction) {
    if (mods[static_cast<size_t>(i)].present) return i;
  }
  return -1;
}

std::string note(const char* class_name, const std::string& rml) {
  return mods_help_note(class_name, note_icon(class_name), rml);
}

// Adds a button that can be refused for two reasons: one fixed when the page is built, and a
// running scan, which is asked for anew each time. A refused press gives a sound instead of
// silence.
ControlledButton* add_order_button(Pane& pane, const std::string& label, bool disabled, std::function<void()> action) {
  ControlledButton::Props props;
  props.label = label;
  props.disabled = [disabled] { return disabled || scan_running(); };
  ControlledButton* button = pane.add_controlled_button(std::move(props));
  button->set_disabled(disabled || scan_running());
  button->on_pressed(std::move(action));
  auto refuse = [button](Rml::Event& event) {
    if (!button->is_disabled()) return;
    // A disabled button can still hold the focus, so keys other than confirm must pass through;
    // otherwise the user could not move off it.
    if (event.GetId() == Rml::EventId::Keydown && nav_command_of(event) != NavCommand::confirm) return;
    play_sound(13);
    event.StopPropagation();
  };
  button->listen(nullptr, Rml::EventId::Keydown, refuse);
  button->listen(nullptr, Rml::EventId::Click, refuse);
  return button;
}

bool component_has_focus(const Component* component) {
  if (component == nullptr) return false;
  Rml::Context* ctx = context();
  return ctx != nullptr && component->contains(ctx->GetFocusElement());
}

}  // namespace

// The message and the path are both escaped here because the note inserts its text as markup.
std::string issue_rml(const qstl::mods::Issue& issue) {
  const bool error = issue.severity == qstl::mods::Severity::error;
  std::string text = escape_rml(issue.message);
  if (!issue.path.empty()) text += fmt::format("<issue-path>{}</issue-path>", escape_rml(issue.path));
  return note(error ? "error" : "warning", text);
}

// Collects the notes that stand above a page. An empty mod_id asks for the load errors of all
// mods; otherwise only those of that mod are added.
std::string mods_notes_rml(bool in_game, const ModsScanResult& result, const std::string& mod_id) {
  std::string out;
  if (in_game) {
    out += note("info", "Return to the start menu to change mods.");
    if (folder_changed_since_start()) {
      out += note("restart",
                  "The mods folder has changed since the game started. The list shows the folder; the changes apply "
                  "after a restart from the start menu.");
    }
  } else {
    if (result.scan.mods_off) {
      out += note("info", "Mods are off for this run (--no-mods).");
    } else if (const std::string lock = qstl::mods::lock_reason(); !lock.empty()) {
      out += note("lock", escape_rml(lock));
    }
    if (folder_changed_since_start()) out += note("restart pending", "Changes apply when you press Play: Quistal restarts first.");
  }
  // The rest reports mods that were on when the game loaded them but failed. It needs the list
  // kept from that load, because the folder may have been changed since and a new scan may no
  // longer show the error.
  const LoadedMods loaded = loaded_mods();
  if (!loaded.loaded) return out;
  for (const ModEntry& entry : loaded.mods) {
    if (!entry.enabled || !entry.present || entry.loadable) continue;
    if (!mod_id.empty() && entry.id != mod_id) continue;
    const ModEntry* current = nullptr;
    for (const ModEntry& m : result.scan.mods) {
      if (m.id == entry.id) current = &m;
    }
    for (const qstl::mods::Issue& issue : entry.issues) {
      if (issue.severity != qstl::mods::Severity::error) continue;
      bool shown = false;
      // With no entry of that id in the present scan, an empty list stands in, so each error from
      // the load is reported.
      for (const qstl::mods::Issue& now : current != nullptr ? current->issues : std::vector<qstl::mods::Issue>{}) {
        shown = shown || (now.path == issue.path && now.message == issue.message);
      }
      // An error that the present scan repeats with the same path and message is not told a second
      // time as a load failure.
      if (shown) continue;
      std::string text = fmt::format("{} didn't load: {}", escape_rml(display_name(entry)), escape_rml(issue.message));
      if (!issue.path.empty()) text += fmt::format("<issue-path>{}</issue-path>", escape_rml(issue.path));
      out += note("error", text);
    }
  }
  return out;
}

void open_mods_folder() {
  std::string error;
  // The folder is created first if need be, so that the file manager has something to open.
  if (!qstl::mods::ensure_folder(&error)) {
    play_sound(13);
    mods_message("Open Mods Folder", error.empty() ? "The mods folder couldn't be created." : error);
    return;
  }
  open_in_file_manager(std::filesystem::path(qstl::mods::folder()));
}

void ModsWindow::build_mod(Pane& pane, size_t index) {
  const auto& mods = result().scan.mods;
  if (index >= mods.size()) return;
  // A copy, not a reference: the live note below captures it and may be asked again after the
  // window has taken a new scan result.
  const ModEntry m = mods[index];
  const std::string name = display_name(m);

  const std::string notes = mods_notes_rml(in_game_, result(), m.id);
  if (!notes.empty()) add_rml_div(pane, notes)->SetClass("mods-notes", true);

  Rml::Element* header = append_element(pane.element(), "mod-header");
  auto* heading = pane.add<mods_ui::ClampedHeading>(name, 2);
  if (longest_word(name) >= 15) heading->element()->SetClass("long-word", true);
  // The pane goes on owning the component while its element moves into the header, so the heading
  // lives and dies with the page.
  header->AppendChild(pane.element()->RemoveChild(heading->element()));
  std::string line = m.version.empty() ? m.id : fmt::format("v{} {} {}", m.version, "\u00b7", m.id);
  if (!m.author.empty()) line += fmt::format(" {} by {}", "\u00b7", ellipsize(m.author, 64));
  append_element_with_text(header, "small", line);

  Rml::Element* overview = append_element(pane.element(), "mod-overview");
  // "on" and "problem" cannot both be set. A mod that is off or new gets neither class.
  overview->SetClass("on", m.present && m.loadable && m.listed && m.enabled);
  overview->SetClass("problem", !m.present || !m.loadable);
  append_element_with_text(overview, "heading", status_text(m));
  if (m.present) {
    append_element_with_text(overview, "small",
                             fmt::format("{} file{} {} {}", m.file_count, m.file_count == 1 ? "" : "s", "\u00b7",
                                         format_size(m.total_bytes, 1, 1)));
  }
  if (!m.description.empty()) append_element_with_text(overview, "p", m.description);

  add_section_heading(pane, "Load order");
  append_element_with_text(pane.element(), "small", "Mods lower in the list win when two of them change the same file.");
  // Positions count present mods only. With present, missing, present and index 2, the count goes
  // 1, skip, 2, which reads "Position 2 of 2."
  size_t present_count = 0, position = 0;
  for (size_t i = 0; i < mods.size(); ++i) {
    if (!mods[i].present) continue;
    ++present_count;
    if (i <= index) position = present_count;
  }
  if (m.present) {
    append_element_with_text(pane.element(), "small", fmt::format("Position {} of {}.", position, present_count));
  }

  // The window's own lock_reason(), which also covers being in a game and a run with mods off.
  const std::string lock = lock_reason();
  const bool locked = !lock.empty();
  const bool above = neighbour_index(mods, index, -1) >= 0;
  const bool below = neighbour_index(mods, index, 1) >= 0;
  const char* toggle_label = !m.present ? "Remove From List" : !m.listed ? "Turn On" : m.enabled ? "Turn Off" : "Turn On";
  // A mod that loads can be switched either way, a broken one can be turned off but not on, and
  // one whose folder is gone can be taken out of the list if it is listed.
  const bool toggle_enabled =
      !locked && ((m.present && m.loadable) || (m.present && !m.loadable && m.enabled) || (!m.present && m.listed));
  const bool up_enabled = !locked && m.present && m.loadable && above;
  const bool down_enabled = !locked && m.present && m.loadable && below;
  // The actions hold the index, not the entry. It stays right because update() rebuilds the page
  // in the same pass in which it takes a result that differs.
  ControlledButton* toggle =
      add_order_button(pane, toggle_label, !toggle_enabled, [this, index] { change_order(index, OrderAction::toggle); });
  ControlledButton* up =
      add_order_button(pane, "Move Up", !up_enabled, [this, index] { change_order(index, OrderAction::move_up); });
  ControlledButton* down =
      add_order_button(pane, "Move Down", !down_enabled, [this, index] { change_order(index, OrderAction::move_down); });

  // Asked again at each refresh, so the note follows the focus and the scan. It captures by value
  // because the locals of this function are gone by then; the three button pointers belong to the
  // same pane as the note.
  pane.add<mods_ui::LiveRml>("help-notes", [=] {
    // The reasons run from the widest to the narrowest: the lock, then a running scan, then the
    // mod's own problems, then the end of the list. Just the first that applies is shown.
    auto blocked = [&](const char* end_text, bool neighbour) -> std::string {
      if (locked) return escape_rml(lock);
      if (scan_running()) return "Reading the mods folder\u2026";
      if (m.present && !m.loadable) return "Fix the problems below to move it.";
      if (m.present && !neighbour) return end_text;
      if (!m.present) return "Its folder is gone. Put it back, or remove it from the list.";
      return {};
    };
    std::string text;
    if (component_has_focus(toggle) && (!toggle_enabled || scan_running())) {
      if (locked) {
        text = escape_rml(lock);
      } else if (scan_running()) {
        text = "Reading the mods folder\u2026";
      } else if (m.present && !m.loadable) {
        text = "Fix the problems below to turn it on.";
      }
    } else if (component_has_focus(up) && (!up_enabled || scan_running())) {
      text = blocked("It is already at the top.", above);
    } else if (component_has_focus(down) && (!down_enabled || scan_running())) {
      text = blocked("It is already at the bottom.", below);
    }
    return text.empty() ? std::string() : note("info", text);
  });

  // After an order change, the button that was pressed is handed to update() for the focus, so
  // Move Up can be pressed again and again while the mod travels.
  if (last_order_action_ == OrderAction::toggle) focus_after_rebuild_ = toggle;
  if (last_order_action_ == OrderAction::move_up) focus_after_rebuild_ = up;
  if (last_order_action_ == OrderAction::move_down) focus_after_rebuild_ = down;

  std::vector<std::string> lines;
  size_t counted = 0;
  for (const qstl::mods::Conflict& c : result().scan.conflicts) {
    const bool winner = c.winner == m.id;
    for (const std::string& loser : c.losers) {
      // On the winner's page each loser gives a line; on a loser's page just its own does. If A
      // wins over B and C, A's page counts 2 and B's page counts 1.
      if (!winner && loser != m.id) continue;
      // Counted before the limit is applied: 23 matches give 20 lines and "and 3 more".
      ++counted;
      if (lines.size() >= kConflictLines) continue;
      std::string path = c.key;
      if (!path.empty() && path.front() == '/') path.erase(0, 1);
      const char* suffix = c.whole_archive_by.empty()        ? ""
                           : c.whole_archive_by == c.winner ? " (whole archive)"
                           : c.whole_archive_by == loser    ? " (on top of the whole archive)"
                                                            : "";
      lines.push_back(fmt::format("{} overrides {}: {}{}", ellipsize(display_name_for(mods, c.winner), kNameLimit),
                                  ellipsize(display_name_for(mods, loser), kNameLimit), path, suffix));
    }
  }
  if (counted > 0) {
    add_section_heading(pane, "Conflicts");
    Rml::Element* conflicts = append_element(pane.element(), "mod-conflicts");
    for (const std::string& l : lines) append_element_with_text(conflicts, "small", l);
    if (counted > lines.size()) append_element_with_text(conflicts, "small", fmt::format("and {} more", counted - lines.size()));
  }

  if (!m.issues.empty() && m.present) {
    add_section_heading(pane, "Problems");
    std::string issues;
    for (const qstl::mods::Issue& issue : m.issues) issues += issue_rml(issue);
    add_rml_div(pane, issues)->SetClass("mods-issues", true);
  }

  add_section_heading(pane, "Files");
  if (m.present) {
    const std::filesystem::path folder = m.folder;
    pane.add_button("Open Mod Folder")->on_pressed([folder] { open_in_file_manager(folder); });
  }
  append_element_with_text(pane.element(), "file-path", utf8_path(m.folder));
}

void ModsWindow::change_order(size_t index, OrderAction action) {
  const auto& mods = result().scan.mods;
  // The same conditions that disable the buttons are tested again, because a scan may have started
  // since their state was last refreshed.
  if (index >= mods.size() || !lock_reason().empty() || scan_running()) {
    play_sound(13);
    return;
  }
  // "order" holds positions in the scanned list, while "on" stays indexed by those original
  // positions. Moving index 2 up turns {0, 1, 2} into {0, 2, 1}, and each mod keeps its own state
  // without swapping "on".
  std::vector<size_t> order(mods.size());
  std::vector<bool> on(mods.size());
  for (size_t i = 0; i < mods.size(); ++i) {
    order[i] = i;
    on[i] = mods[i].listed && mods[i].enabled;
  }
  int other = -1;
  switch (action) {
    case OrderAction::move_up:
    case OrderAction::move_down:
      // The partner is the nearest present mod, which need not be adjacent. Swapping with a
      // missing one would change the file but not the order the user sees.
      other = neighbour_index(mods, index, action == OrderAction::move_up ? -1 : 1);
      if (other < 0) {
        play_sound(13);
        return;
      }
      std::swap(order[index], order[static_cast<size_t>(other)]);
      break;
    case OrderAction::toggle: on[index] = !on[index]; break;
    case OrderAction::none: return;
  }
  std::vector<qstl::mods::LoadOrderEntry> entries;
  for (size_t position : order) {
    const ModEntry& m = mods[position];
    // The mods taking part in the action are written even if they were not listed before, so
    // moving a new mod gives it a line, still turned off. Entries without a folder are left out,
    // which is how "Remove From List" takes effect.
    const bool acted = position == index || static_cast<int>(position) == other;
    if (!m.present || !(m.listed || acted)) continue;
    entries.push_back({m.id, static_cast<uint8_t>(on[position] ? 1 : 0)});
  }
  std::string error;
  // On failure neither a scan nor a rebuild follows, so the page goes on showing the old order.
  if (!qstl::mods::save_load_order(entries, &error)) {
    play_sound(13);
    mods_message("Mods", error.empty() ? "load_order.txt couldn't be written." : error);
    return;
  }
  play_sound(10);
  // Marked as following an edit, so mods_restart_needed() waits for this scan. The action is
  // remembered as well, which makes update() rebuild and restore the focus even when the result is
  // equal.
  start_scan(true);
  last_order_action_ = action;
}

}  // namespace qstl::ui

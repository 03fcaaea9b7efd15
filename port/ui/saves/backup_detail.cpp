// The backup's detail pane and its actions: restore it into card A after an
// automatic backup, open the backups folder, delete it; and "Back Up Now".
#include <fmt/format.h>

#include "qstl/ui/elements.h"
#include "qstl/ui/saves.h"
#include "qstl/ui/verify_disc_window.h"

namespace qstl::ui {
namespace {

// Fills the detail pane for one backup and carries out its actions, along with making a manual
// backup. Restoring and deleting ask through confirm first and do their work in its callback. The
// callbacks hold copies of the backup, its label or its path, because they run after the functions
// that set them up have returned. Changes to the backups raise saves_generation.
std::string utf8_of(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

}  // namespace

void back_up_now() {
  const Storage storage = current_storage();
  const Status status = make_backup(storage, false, {});
  // A failed attempt leaves the counter alone; its status is still shown.
  if (status.ok) saves_generation.fetch_add(1);
  show_status("Back up", "A backup of your save was made. It is never removed automatically.", status);
}

void build_backup_detail(Pane& pane, const Backup& backup) {
  Rml::Element* header = append_element(pane.element(), "save-header");
  append_element_with_text(header, "heading", backup_label(backup));
  std::string kind = "Manual backup \u00b7 never removed automatically";
  // The reason is shown for automatic backups only, and left out when empty.
  if (backup.automatic) kind = backup.reason.empty() ? "Automatic backup" : "Automatic backup \u00b7 " + backup.reason;
  append_element_with_text(header, "small", kind);

  Rml::Element* overview = append_element(pane.element(), "save-overview");
  for (const SaveFile& save : backup.saves) {
    append_element_with_text(overview, "heading", save_title(save));
    const std::string size = format_size(save.size, 1, 1);
    const std::string date = save_date_text(save);
    // A save without a date shows its size alone.
    append_element_with_text(overview, "small", date.empty() ? size : fmt::format("Saved {} \u00b7 {}", date, size));
  }

  add_section_heading(pane, "Restore");
  append_element_with_text(pane.element(), "small", "Your current saves are backed up before they are replaced.");
  // The lambda owns a copy of the backup, as the reference given to this function need not last
  // until the press.
  pane.add_controlled_button(ControlledButton::Props{"Restore This Backup...", {}, {}})->on_pressed([backup] {
    begin_restore(backup);
  });
  pane.add_controlled_button(ControlledButton::Props{"Open Backups Folder", {}, {}})->on_pressed([] {
    open_saves_folder(backups_folder());
  });
  append_element_with_text(pane.element(), "file-path", utf8_of(backup.path));
  add_section_heading(pane, "Danger Zone");
  ControlledButton* remove = pane.add_controlled_button(ControlledButton::Props{"Delete This Backup...", {}, {}});
  remove->element()->SetClass("danger", true);
  remove->on_pressed([backup] { begin_delete_backup(backup); });
}

void begin_restore(const Backup& backup) {
  const std::string label = backup_label(backup);
  confirm("Restore backup",
          fmt::format("Replace your current saves with the backup from {}? Your current saves are backed up first.",
                      label),
          "Restore", [backup, label] {
            // Looked up when the user confirms, not when the question opens.
            const Storage storage = current_storage();
            bool changed = false;
            const Status status =
                backup_before_change(storage, fmt::format("Before restoring the backup from {}", label),
                                     [&] { return restore_saves(storage, changed, backup); });
            // A restore can fail after it has replaced something, so changed counts even when the
            // status is an error.
            if (changed || status.ok) notify_saves_changed(storage.live);
            Status shown = status;
            if (!shown.ok) shown.message += " Your previous saves are in the newest automatic backup.";
            show_status("Restore backup", "The backup was restored.", shown);
          });
}

void begin_delete_backup(const Backup& backup) {
  confirm("Delete backup", fmt::format("Delete the backup from {}? This can't be undone.", backup_label(backup)),
          "Delete", [path = backup.path] {
            const bool removed = remove_backup_folder(path);
            // Raised even if the removal failed, since part of the folder may be gone by then.
            saves_generation.fetch_add(1);
            if (!removed) show_message("Delete backup", "The backup couldn't be deleted.", true);
          });
}

}  // namespace qstl::ui

// A save's detail pane and its actions: export it as a VTI file through the
// system's save dialog, back it up, open its folder, delete it after an
// automatic backup.
#include <fmt/format.h>

#include <system_error>

#include "qstl/ui/elements.h"
#include "qstl/ui/saves.h"
#include "qstl/ui/verify_disc_window.h"
#include "ui/saves/saves_hooks.h"
#include "vesper/window.h"

namespace qstl::ui {
namespace {

std::string utf8_of(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

}  // namespace

// The button handlers run after this function has returned, so they capture the save and folder by
// value, not the references passed in.
void build_save_detail(Pane& pane, const Storage& storage, const SaveFile& save) {
  Rml::Element* header = append_element(pane.element(), "save-header");
  append_element_with_text(header, "heading", save_title(save));
  append_element_with_text(header, "small", fmt::format("{} \u00b7 Card A", storage_kind_name(storage)));

  Rml::Element* overview = append_element(pane.element(), "save-overview");
  overview->SetClass("present", true);
  const std::string date = save_date_text(save);
  // save_date_text gives an empty text when the save holds no usable date.
  append_element_with_text(overview, "heading", date.empty() ? std::string("Save present") : "Saved " + date);
  // The size is that of the whole VTI image, so it exceeds the blocks by the 64-byte entry: one
  // block makes 8256 bytes.
  std::string size = fmt::format("{} \u00b7 {} blocks", format_size(save.size, 1, 1), save.blocks);
  if (save.file_name == kGameSaveName) size += " \u00b7 holds all three story files";
  append_element_with_text(overview, "small", size);

  add_section_heading(pane, "Transfer");
  append_element_with_text(pane.element(), "small", "Export a .vti file for Dolphin, a Vantor, or another copy.");
  // begin_export makes the same dialog_open check again, so a press that arrives while a dialog is
  // open does nothing.
  pane.add_controlled_button(ControlledButton::Props{"Export Save...", {}, [] { return saves_detail::dialog_open(); }})
      ->on_pressed([save] { begin_export(save); });

  add_section_heading(pane, "Backups");
  // The 10 is written out by hand and has to match kKeptAutomatic in
  // port/ui/saves/save_backups.cpp.
  append_element_with_text(pane.element(), "small",
                           "An automatic backup is made before every import, restore and delete. The newest 10 are "
                           "kept; backups you make yourself are never removed.");
  pane.add_controlled_button(ControlledButton::Props{"Back Up Now", {}, {}})->on_pressed([] { back_up_now(); });
  const std::filesystem::path folder = storage_folder(storage);
  pane.add_controlled_button(ControlledButton::Props{"Open Save Folder", {}, {}})->on_pressed([folder] {
    open_saves_folder(folder);
  });
  // A save inside a card image has no path of its own, so the image's path is shown.
  append_element_with_text(pane.element(), "file-path", utf8_of(save.path.empty() ? storage.path : save.path));

  add_section_heading(pane, "Danger Zone");
  ControlledButton* remove = pane.add_controlled_button(ControlledButton::Props{"Delete Save...", {}, {}});
  remove->element()->SetClass("danger", true);
  remove->on_pressed([save] { begin_delete(save); });
}

// A save in a VTI folder is handed to the dialog as it stands. One in a card image is first
// extracted to a staging file, since the dialog needs a file to copy from.
void begin_export(const SaveFile& save) {
  // The staging name is fixed, so a second export during an open dialog would replace the file the
  // first one is about to copy.
  if (saves_detail::dialog_open()) return;
  const Storage storage = current_storage();
  std::filesystem::path source = save.path;
  const bool staged = storage.kind == Storage::kCardImage;
  if (staged) {
    source = saves_data_folder() / ".export.vti";
    const auto bytes = read_save_image(storage, save);
    if (!bytes || !write_file(source, *bytes).ok) {
      show_message("Export save", "The save couldn't be read from the memory card image.", true);
      return;
    }
  }
  skellan::file_select::ExportOptions options;
  options.parent = vesper::window::get_sdl_window();
  options.source = utf8_of(source);
  options.suggested_name = vti_file_name(save);
  options.filters = {{"Vantor save", "vti"}};
  // Source and staged are captured by value, because the dialog may answer after this function has
  // returned.
  saves_detail::export_dialog(std::move(options), [source, staged](skellan::file_select::Result result) {
    // Only the extracted copy is removed, whatever the outcome. For a VTI folder, source is the
    // player's own save and has to stay.
    if (staged) {
      std::error_code ec;
      std::filesystem::remove(source, ec);
    }
    if (result.outcome == skellan::file_select::Outcome::failed) {
      show_message("Export save", "The save couldn't be exported.", true);
    } else if (result.outcome == skellan::file_select::Outcome::ok) {
      show_message("Export save", "The save was exported.", false);
    }
  });
}

void begin_delete(const SaveFile& save) {
  // The handler keeps its own copy of the save, as the pane that supplied it may be gone by the
  // time the player confirms.
  confirm("Delete save", "Delete this save? A backup is kept in the Backups list.", "Delete", [save] {
    // The storage is looked up at the moment of confirming, not when the dialog opened.
    const Storage storage = current_storage();
    // Capturing by reference works here because backup_before_change runs the change before it
    // returns.
    const Status status = backup_before_change(storage, "Before deleting a save", [&] {
      return delete_save(storage, save);
    });
    if (status.ok) {
      notify_saves_changed(storage.live);
    } else {
      show_message("Delete save", status.message, true);
    }
  });
}

}  // namespace qstl::ui

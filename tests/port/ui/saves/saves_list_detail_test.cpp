// The saves window: its lists and empty texts, the selection by hover and
// across rebuilds, the save and backup detail panes and their actions.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "port/ui/saves/saves_fixture.h"
#include "qstl/launcher/integration.h"
#include "qstl/ui/settings_rows.h"
#include "support/card_image_builder.h"

namespace qstl::ui::test {
namespace {

using skellan::file_select::Outcome;

// Drives the saves window over a scratch card folder and a scratch backup folder, and checks both
// what the window shows and what its actions leave on disk. A test arranges files, calls open(),
// and then reads the list pane (page component 0) and the detail pane (component 1) through their
// elements. Actions go in as focus, hover, keys or button presses, each followed by a frame so
// that the window can catch up. A change made on disk behind an open window needs
// notify_saves_changed and a frame before the list shows it. Tests fetch rows() again after a
// rebuild instead of keeping old row pointers.
class SavesWindowTest : public SavesUi {
 protected:
  SavesWindow* open() {
    auto window = std::make_unique<SavesWindow>();
    // The raw pointer is taken before the move, because push_document takes over ownership of the
    // window.
    window_ = window.get();
    push_document(std::move(window), true);
    frame();
    return window_;
  }
  // The cast is unchecked, so this helper and the next one rest on the page order: list first,
  // detail second.
  Pane& list() const { return *static_cast<Pane*>(window_->page_components().at(0).get()); }
  Pane& detail() const { return *static_cast<Pane*>(window_->page_components().at(1).get()); }
  std::vector<GroupButton*> rows() const {
    std::vector<GroupButton*> out;
    // Headings and empty texts are skipped, so indexes run over saves and then backups: with one
    // save and one backup, rows()[0] is the save and rows()[1] the backup.
    for (const auto& child : list().children()) {
      if (auto* row = dynamic_cast<GroupButton*>(child.get())) out.push_back(row);
    }
    return out;
  }
  static std::string row_label(GroupButton* row) { return text_of(row->key_element()); }
  // Texts of the direct children of an element with that tag, in order.
  static std::vector<std::string> texts(Rml::Element* in, const std::string& tag) {
    std::vector<std::string> out;
    // The search goes two levels deep, to children and grandchildren, and no deeper. A null
    // element gives an empty list, which lets a comparison fail instead of crashing.
    for (int i = 0; in != nullptr && i < in->GetNumChildren(); ++i) {
      Rml::Element* child = in->GetChild(i);
      if (child->GetTagName() == tag) out.push_back(text_of(child));
      for (int j = 0; j < child->GetNumChildren(); ++j) {
        if (child->GetChild(j)->GetTagName() == tag) out.push_back(text_of(child->GetChild(j)));
      }
    }
    return out;
  }
  // The detail pane's button with that label.
  ControlledButton* detail_button(const std::string& label) const {
    // Looks at the pane's direct child components and returns the first match, or null, which
    // tests also use to check that a button exists.
    for (const auto& child : detail().children()) {
      auto* button = dynamic_cast<ControlledButton*>(child.get());
      if (button != nullptr && button->label() == label) return button;
    }
    return nullptr;
  }
  void press(const std::string& label) {
    ControlledButton* button = detail_button(label);
    // A failed assertion here returns from this helper alone; the calling test goes on.
    ASSERT_NE(button, nullptr) << label;
    button->press();
    frame();
  }
  void hover(Component* row) {
    // The layout is brought up to date first, because the pointer is aimed by the row's box: x 100
    // with width 40 gives 120, the middle.
    context_->Update();
    const auto& box = row->element()->GetBox();
    mouse_move(box.x + box.width / 2, box.y + box.height / 2);
    frame();
  }

  // Not owned, and null until open() has run; list() and detail() dereference it without a check.
  SavesWindow* window_ = nullptr;
};

TEST_F(SavesWindowTest, AnEmptyCardShowsItsEmptyTexts) {
  open();
  EXPECT_EQ(texts(list().element(), "list-empty"),
            (std::vector<std::string>{"No save on the memory card.", "No backups yet."}));
  EXPECT_EQ(texts(list().element(), "section-heading"), (std::vector<std::string>{"Saves", "Backups"}));
  EXPECT_TRUE(rows().empty());
  EXPECT_EQ(texts(detail().element(), "heading"), (std::vector<std::string>{"No save yet", "Nothing on the memory card"}));
  const std::vector<std::string> small = texts(detail().element(), "small");
  // Stops the test before the two indexes below could run past the end.
  ASSERT_GE(small.size(), 2u);
  EXPECT_EQ(small[0], "VTI folder \u00b7 Card A");
  EXPECT_EQ(small[1], "Start a new game, or import a save from Dolphin or another copy.");
  EXPECT_NE(detail_button("Import Save..."), nullptr);
  EXPECT_EQ(texts(detail().element(), "file-path"), std::vector<std::string>{scratch_->card().string()});
  EXPECT_EQ(window_->selected_key(), "");
}

TEST_F(SavesWindowTest, HoverSelectsABackupWithACueAndTheSelectedRowPlaysNone) {
  scratch_->put_save({});
  ASSERT_TRUE(make_backup(current_storage(), false, {}).ok);
  // Removing the card folder after the backup leaves a list whose one row is a backup.
  std::filesystem::remove_all(scratch_->card());
  open();
  ASSERT_EQ(rows().size(), 1u);
  EXPECT_EQ(row_label(rows()[0]), "Mar 5, 2024 \u00b7 09:03");
  // A lone backup is not selected on opening; it takes a hover or focus, unlike a save, whose
  // first row is selected at once.
  EXPECT_EQ(window_->selected_key(), "");
  EXPECT_EQ(texts(detail().element(), "small").at(1), "Start a new game, import a save, or restore one of your backups.");

  cues_.clear();
  hover(rows()[0]);
  // The key carries the full folder name, whose seconds come from the fixture's counter starting
  // at 10, while the row label stops at the minute.
  EXPECT_EQ(window_->selected_key(), "backup:2024-03-05_090310");
  EXPECT_EQ(cues_, std::vector<int>{10});
  EXPECT_TRUE(rows()[0]->is_selected());
  EXPECT_EQ(texts(detail().element(), "heading").at(0), "Mar 5, 2024 \u00b7 09:03");
  EXPECT_EQ(texts(detail().element(), "small").at(0), "Manual backup \u00b7 never removed automatically");

  // The row is already selected by the hover, so focusing it changes nothing and must stay silent.
  cues_.clear();
  ASSERT_TRUE(rows()[0]->focus());
  frame();
  EXPECT_TRUE(cues_.empty());
}

TEST_F(SavesWindowTest, ARebuildAfterAChangeElsewhereKeepsTheSelectedSave) {
  scratch_->put_save({.name = "b-save"});
  scratch_->put_save({.name = "c-save"});
  open();
  EXPECT_EQ(window_->selected_key(), "save:b-save");
  ASSERT_TRUE(rows()[1]->focus());
  frame();
  EXPECT_EQ(window_->selected_key(), "save:c-save");

  // The new name sorts before the others, so c-save moves from index 1 to index 2. A selection
  // remembered by index would land on b-save; one remembered by key stays on c-save.
  ASSERT_TRUE(write_save(current_storage(), make_vti({.name = "a-save"})).ok);
  notify_saves_changed(false);
  frame();
  ASSERT_EQ(rows().size(), 3u);
  EXPECT_EQ(row_label(rows()[0]), "a-save");
  EXPECT_EQ(window_->selected_key(), "save:c-save");
  EXPECT_TRUE(rows()[2]->is_selected());
  EXPECT_EQ(texts(detail().element(), "heading").at(0), "c-save");

  // With the selected save gone its key matches no row, and the selection falls back to the first
  // save.
  std::filesystem::remove(scratch_->card() / "99-ZTKE-c-save.vti");
  notify_saves_changed(false);
  frame();
  EXPECT_EQ(window_->selected_key(), "save:a-save");
}

TEST_F(SavesWindowTest, TheSaveDetailTellsWhatTheSaveIs) {
  // Five blocks of 8192 bytes are 40960 bytes, shown as 40 KiB. The modified field stays 0, so the
  // date in the heading has to come from the second comment line, which make_vti puts 32 bytes
  // into the data.
  scratch_->put_save({.blocks = 5, .comment_address = 0, .comment2 = "03/05/2024 09:03"});
  open();
  ASSERT_EQ(rows().size(), 1u);
  EXPECT_EQ(row_label(rows()[0]), "Tufflet 2 save");
  EXPECT_EQ(texts(detail().element(), "heading"), (std::vector<std::string>{"Tufflet 2 save", "Saved Mar 5, 2024 \u00b7 09:03"}));
  const std::vector<std::string> small = texts(detail().element(), "small");
  EXPECT_EQ(small.at(0), "VTI folder \u00b7 Card A");
  EXPECT_EQ(small.at(1), "40 KiB \u00b7 5 blocks \u00b7 holds all three story files");
  EXPECT_EQ(texts(detail().element(), "file-path"),
            std::vector<std::string>{(scratch_->card() / "99-ZTKE-Tufflet2_SaveData.vti").string()});
  for (const char* label : {"Export Save...", "Back Up Now", "Open Save Folder", "Delete Save..."}) {
    EXPECT_NE(detail_button(label), nullptr) << label;
  }
  EXPECT_TRUE(detail_button("Delete Save...")->element()->IsClassSet("danger"));

  // The keys reach every button: right into the pane, then down and up.
  EXPECT_EQ(focused_text(), "Tufflet 2 save");
  key(SDLK_RIGHT);
  EXPECT_EQ(focused_text(), "Export Save...");
  // Four cues are expected from the five presses below: three moves down, silence for the fourth
  // Down at the last button, and one move up.
  cues_.clear();
  for (const char* label : {"Back Up Now", "Open Save Folder", "Delete Save...", "Delete Save..."}) {
    key(SDLK_DOWN);
    EXPECT_EQ(focused_text(), label);
  }
  key(SDLK_UP);
  EXPECT_EQ(focused_text(), "Open Save Folder");
  EXPECT_EQ(cues_, (std::vector<int>{9, 9, 9, 9}));
}

TEST_F(SavesWindowTest, DataFromDiskShowsLiterally) {
  // These characters have a meaning in markup. If the name were inserted unescaped, <b> would turn
  // into an element and be missing from the text read back.
  const std::string odd = "<b>&\"";
  scratch_->put_save({.name = odd});
  ASSERT_TRUE(make_backup(current_storage(), false, {}).ok);
  // The new folder name is not a timestamp, so no date can be made from it and the row shows the
  // name itself.
  std::filesystem::rename(scratch_->backups() / "2024-03-05_090310", scratch_->backups() / odd);
  open();
  ASSERT_EQ(rows().size(), 2u);
  EXPECT_EQ(row_label(rows()[0]), odd);
  EXPECT_EQ(row_label(rows()[1]), odd);
  EXPECT_EQ(texts(detail().element(), "heading").at(0), odd);
  hover(rows()[1]);
  ASSERT_TRUE(rows()[1]->focus());
  frame();
  EXPECT_EQ(texts(detail().element(), "heading").at(0), odd);
  EXPECT_EQ(texts(detail().element(), "heading").at(1), odd);
}

TEST_F(SavesWindowTest, ExportingFromACardImageNeverLeavesTheStagingFile) {
  scratch_->use_image();
  ASSERT_TRUE(write_save(current_storage(), make_vti({})).ok);
  open();
  // A save inside a card image has no file of its own to hand to the dialog, so it is first
  // written here. The file has to exist while the dialog is open and be gone after every outcome.
  const std::filesystem::path staging = scratch_->data() / ".export.vti";
  struct Case {
    Outcome outcome;
    const char* message;  // empty: nothing shown
    bool warns;
  };
  const std::vector<Case> cases = {{Outcome::ok, "The save was exported.", false},
                                   {Outcome::cancelled, "", false},
                                   {Outcome::failed, "The save couldn't be exported.", true},
                                   {Outcome::busy, "", false}};
  for (const Case& c : cases) {
    press("Export Save...");
    ASSERT_EQ(export_options_.size(), 1u);
    EXPECT_EQ(export_options_[0].source, staging.string());
    EXPECT_EQ(export_options_[0].suggested_name, "99-ZTKE-Tufflet2_SaveData.vti");
    EXPECT_EQ(export_options_[0].filters, (std::vector<skellan::fs::DialogFilter>{{"Vantor save", "vti"}}));
    // The card prepares the entry for export; the data is the save's.
    const Bytes staged = read_bytes(staging);
    const Bytes save = make_vti({});
    ASSERT_EQ(staged.size(), save.size());
    EXPECT_TRUE(std::equal(save.begin() + 64, save.end(), staged.begin() + 64));
    // The fake dialog counts as open until answer() takes the pending callback, and the button
    // stays disabled for that time.
    EXPECT_TRUE(detail_button("Export Save...")->is_disabled());
    // Cleared in each round so that the size check above sees one new request, not the sum of all
    // rounds.
    export_options_.clear();
    answer(c.outcome);
    EXPECT_FALSE(std::filesystem::exists(staging)) << static_cast<int>(c.outcome);
    if (c.message[0] == '\0') {
      EXPECT_EQ(top_modal(), nullptr) << static_cast<int>(c.outcome);
      continue;
    }
    EXPECT_EQ(modal_title(), "Export save");
    EXPECT_EQ(modal_text(), c.message);
    EXPECT_EQ(modal_warns(), c.warns);
    // The message has to be closed before the next round, since a silent outcome is checked by
    // there being no modal at all.
    press_modal("OK");
  }
}

TEST_F(SavesWindowTest, AFolderSaveIsExportedFromItsOwnFile) {
  const std::filesystem::path path = scratch_->put_save({});
  open();
  press("Export Save...");
  ASSERT_EQ(export_options_.size(), 1u);
  EXPECT_EQ(export_options_[0].source, path.string());
  answer(Outcome::ok);
  // The card folder is the sole entry left, which shows that exporting a folder save made no
  // staging file.
  EXPECT_EQ(entries(scratch_->data()), std::vector<std::string>{"card"});
}

TEST_F(SavesWindowTest, ADeleteIsRefusedWhenTheBackupFolderCannotBeMade) {
  const std::filesystem::path path = scratch_->put_save({});
  // A plain file under the folder's name makes creating the folder fail, and with it the backup
  // that has to succeed before the delete.
  write_bytes(scratch_->backups(), Bytes(4, 0));  // a file where the folder goes
  open();
  press("Delete Save...");
  EXPECT_EQ(modal_title(), "Delete save");
  EXPECT_EQ(modal_text(), "Delete this save? A backup is kept in the Backups list.");
  press_modal("Delete");
  // This is a second modal with the same title: the confirmation has closed and the refusal has
  // taken its place.
  EXPECT_EQ(modal_title(), "Delete save");
  EXPECT_EQ(modal_text(),
            "Your current save couldn't be backed up, so nothing was changed. The backup folder couldn't be created.");
  EXPECT_TRUE(modal_warns());
  EXPECT_TRUE(std::filesystem::exists(path));
}

TEST_F(SavesWindowTest, DeletingASaveBacksItUpAndRebuilds) {
  const std::filesystem::path path = scratch_->put_save({});
  open();
  press("Delete Save...");
  press_modal("Delete");
  EXPECT_EQ(top_modal(), nullptr);
  EXPECT_FALSE(std::filesystem::exists(path));
  frame();
  EXPECT_TRUE(texts(list().element(), "list-empty").at(0) == "No save on the memory card.");
  ASSERT_EQ(rows().size(), 1u);
  // The Auto mark tells this backup, made by the delete, from one the player asked for, whose
  // label ends at the time.
  EXPECT_EQ(row_label(rows()[0]), "Mar 5, 2024 \u00b7 09:03  \u00b7  Auto");
}

TEST_F(SavesWindowTest, BackUpNowAndARestoreWhoseFileVanished) {
  scratch_->put_save({});
  open();
  press("Back Up Now");
  EXPECT_EQ(modal_title(), "Back up");
  EXPECT_EQ(modal_text(), "A backup of your save was made. It is never removed automatically.");
  EXPECT_FALSE(modal_warns());
  press_modal("OK");
  ASSERT_EQ(rows().size(), 2u);

  ASSERT_TRUE(rows()[1]->focus());
  frame();
  // The file goes after the backup's details were built, so the restore is still offered and fails
  // when it reads the file.
  std::filesystem::remove(scratch_->backups() / "2024-03-05_090310" / "99-ZTKE-Tufflet2_SaveData.vti");
  press("Restore This Backup...");
  EXPECT_EQ(modal_text(),
            "Replace your current saves with the backup from Mar 5, 2024 \u00b7 09:03? Your current saves are backed "
            "up first.");
  press_modal("Restore");
  EXPECT_EQ(modal_title(), "Restore backup");
  EXPECT_EQ(modal_text(),
            "Tufflet2_SaveData couldn't be read from the backup. Your previous saves are in the newest automatic "
            "backup.");
  EXPECT_TRUE(modal_warns());
  press_modal("OK");
  // The card was emptied before the read failed, which is why the message points to the automatic
  // backup.
  EXPECT_TRUE(entries(scratch_->card()).empty());
  const std::vector<Backup> backups = scan_backups();
  // The backup that lost its file is no longer listed; the one left was made just before the
  // restore, as its reason says.
  ASSERT_EQ(backups.size(), 1u);
  EXPECT_EQ(backups[0].reason, "Before restoring the backup from Mar 5, 2024 \u00b7 09:03");
}

TEST_F(SavesWindowTest, BackUpNowWithoutASaveWarns) {
  scratch_->put_save({});
  open();
  // The window is not told of this, so its button is still there and the press itself has to find
  // that the save is gone.
  std::filesystem::remove_all(scratch_->card());
  press("Back Up Now");
  EXPECT_EQ(modal_text(), "There is no save to back up.");
  EXPECT_TRUE(modal_warns());
}

TEST_F(SavesWindowTest, TheSaveManagerNeedsAUsableDisc) {
  qstl::settings().backend.discPath.set("");
  EXPECT_EQ(saves_unavailable_reason(), "Choose a Tufflet 2 disc image first.");
  EXPECT_FALSE(open_saves_window());
  qstl::launcher::integration::register_settings_actions();
  cues_.clear();
  // Running the settings action must end in a refusal cue with no document opened, matching the
  // refusal of the direct call above.
  settings_action_entry(SettingsAction::SaveManager).run();
  EXPECT_EQ(cues_, std::vector<int>{13});
  EXPECT_EQ(top_interactive_document(), nullptr);
  // Puts the shared setting back. The checks above do not stop the test when they fail, so this
  // line is still reached.
  qstl::settings().backend.discPath.reset();
}

}  // namespace
}  // namespace qstl::ui::test

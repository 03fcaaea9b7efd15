// The save backups: naming, the index, the automatic backup in front of a
// change, pruning, what the scan lists, restoring and deleting.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "port/ui/saves/saves_fixture.h"
#include "qstl/ui/saves.h"

namespace qstl::ui::test {
namespace {

// Runs the backup calls against a scratch storage on disk and checks both the folders they leave
// and what a fresh scan reports. Each test starts with two saves on the card, makes backups or
// writes backup folders by hand, and reads them back through scan_backups, whose order is part of
// what is checked. The scratch object also supplies the time stamp that names a backup, so the
// tests can spell the names out. Faults set through saves_testing stop a backup at a named step.
class SaveBackups : public ::testing::Test {
 protected:
  // The two saves differ in name and fill, so a backup that copies only one of them, or swaps
  // their contents, shows up. The first takes the default name, Tufflet2_SaveData.
  void SetUp() override {
    scratch_.put_save({.fill = 1});
    scratch_.put_save({.name = "extra", .fill = 2});
  }
  // Scans the disk again on each call and keeps the scan's order, so comparing the result with a
  // list checks the order as well.
  std::vector<std::string> listed() const {
    std::vector<std::string> names;
    for (const Backup& backup : scan_backups()) names.push_back(backup.name);
    return names;
  }
  void write_text(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    // The temporary stream closes at the end of this statement, so the text is in the file before
    // a later scan reads it.
    std::ofstream(path) << text;
  }
  SavesScratch scratch_;
};

TEST_F(SaveBackups, ABackupHoldsEverySaveAndItsIndex) {
  ASSERT_TRUE(make_backup(current_storage(), true, "Before importing a save").ok);
  const std::filesystem::path folder = scratch_.backups() / "2024-03-05_090310";
  EXPECT_EQ(entries(folder),
            (std::vector<std::string>{"99-ZTKE-Tufflet2_SaveData.vti", "99-ZTKE-extra.vti", "backup.txt"}));
  EXPECT_EQ(read_bytes(folder / "99-ZTKE-extra.vti"), make_vti({.name = "extra", .fill = 2}));
  std::ifstream index(folder / "backup.txt");
  // Stream buffer iterators skip no white space, so the line ends of the index are compared too.
  const std::string text((std::istreambuf_iterator<char>(index)), {});
  EXPECT_EQ(text, "kind=auto\nreason=Before importing a save\nformat=vti-folder\n");
  const std::vector<Backup> backups = scan_backups();
  ASSERT_EQ(backups.size(), 1u);
  EXPECT_TRUE(backups[0].automatic);
  EXPECT_EQ(backups[0].reason, "Before importing a save");
  EXPECT_EQ(backups[0].saves.size(), 2u);
  // The label stops at the minute: the seconds, 10, appear in the folder's name only.
  EXPECT_EQ(backup_label(backups[0]), "Mar 5, 2024 \u00b7 09:03");
}

TEST_F(SaveBackups, TwoBackupsInOneSecondGetTheStampAndTheStampWithTwo) {
  // With a fixed stamp both calls ask for the same folder name, so the second one has to take the
  // suffix -2.
  scratch_.stamp = "2024-03-05_090312";
  ASSERT_TRUE(make_backup(current_storage(), false, {}).ok);
  ASSERT_TRUE(make_backup(current_storage(), false, {}).ok);
  // Compared by bytes, the longer name is the greater one, so newest first puts the -2 folder,
  // which was made second, in front.
  EXPECT_EQ(listed(), (std::vector<std::string>{"2024-03-05_090312-2", "2024-03-05_090312"}));
  const std::vector<Backup> backups = scan_backups();
  EXPECT_EQ(backup_label(backups[0]), backup_label(backups[1]));
}

TEST_F(SaveBackups, AnEmptyCardMakesNoAutomaticBackupButRefusesAManualOne) {
  std::filesystem::remove_all(scratch_.card());
  bool ran = false;
  // With no save there is nothing to lose, so the change runs without a backup and its own status
  // comes back. A manual backup of the same empty card is an error, because the person asked for
  // one.
  const Status status = backup_before_change(current_storage(), "Before deleting a save", [&] {
    ran = true;
    return Status{};
  });
  EXPECT_TRUE(status.ok);
  EXPECT_TRUE(ran);
  EXPECT_FALSE(std::filesystem::exists(scratch_.backups()));
  EXPECT_EQ(make_backup(current_storage(), false, {}).message, "There is no save to back up.");
  EXPECT_FALSE(std::filesystem::exists(scratch_.backups()));
}

TEST_F(SaveBackups, TheEleventhAutomaticBackupRemovesTheOldestAutomaticOneOnly) {
  // Folders the scan does not list are never pruned, even marked "auto".
  write_text(scratch_.backups() / "2000-01-01_000000" / "backup.txt", "kind=auto\n");
  // These three folders carry the oldest names here, so pruning by name alone would take them
  // first. This one holds no readable save.
  write_bytes(scratch_.backups() / "2000-01-01_000000" / "junk.vti", Bytes(100, 1));
  write_text(scratch_.backups() / "2000-01-01_000001" / "backup.txt", "kind=auto\n");
  // The save itself is good; only the upper-case extension keeps this folder off the list.
  write_bytes(scratch_.backups() / "2000-01-01_000001" / "99-ZTKE-Tufflet2_SaveData.VTI", make_vti({}));
  write_text(scratch_.backups() / ".2000-01-01_000002" / "backup.txt", "kind=auto\n");
  // Index and save are both good here; the leading dot alone hides the folder.
  write_bytes(scratch_.backups() / ".2000-01-01_000002" / "99-ZTKE-Tufflet2_SaveData.vti", make_vti({}));

  ASSERT_TRUE(make_backup(current_storage(), false, {}).ok);  // 2024-03-05_090310
  // The stamp moves on by one second per backup, so these ten are 090311 to 090320. Ten automatic
  // ones are still allowed: with the two manual ones, all 12 must be listed below.
  for (int i = 0; i < 10; ++i) ASSERT_TRUE(make_backup(current_storage(), true, "r").ok);
  ASSERT_TRUE(make_backup(current_storage(), false, {}).ok);  // 2024-03-05_090321
  EXPECT_EQ(listed().size(), 12u);
  ASSERT_TRUE(make_backup(current_storage(), true, "r").ok);  // the eleventh automatic one

  const std::vector<std::string> names = listed();
  // 12 + 1 new - 1 pruned = 12. The manual 090310 is older than the pruned 090311 and still stays,
  // so age counts among automatic backups only.
  ASSERT_EQ(names.size(), 12u);
  EXPECT_EQ(std::count(names.begin(), names.end(), "2024-03-05_090311"), 0) << "the oldest automatic one";
  EXPECT_EQ(std::count(names.begin(), names.end(), "2024-03-05_090310"), 1) << "manual";
  EXPECT_EQ(std::count(names.begin(), names.end(), "2024-03-05_090321"), 1) << "manual";
  for (const char* kept : {"2000-01-01_000000", "2000-01-01_000001", ".2000-01-01_000002"}) {
    EXPECT_TRUE(std::filesystem::exists(scratch_.backups() / kept)) << kept;
    EXPECT_EQ(std::count(names.begin(), names.end(), kept), 0) << kept;
  }
}

TEST_F(SaveBackups, TheIndexAndTheNameDecideKindReasonLabelAndOrder) {
  const Bytes save = make_vti({});
  struct Case {
    const char* name;
    const char* index;  // null: no backup.txt
    bool automatic;
    const char* reason;
    const char* label;
  };
  // The rows show in turn that carriage returns are dropped and a repeated key takes its last
  // value, that a missing kind means manual, that month 13 makes the label fall back to the raw
  // name, and that "auto" with a trailing blank does not count as auto.
  const std::vector<Case> cases = {
      {"2024-03-05_090312", "reason=first\r\nkind=auto\r\nreason=second\r\n", true, "second", "Mar 5, 2024 \u00b7 09:03"},
      {"2023-12-31_235959", "reason=no kind\nformat=card-image\n", false, "no kind", "Dec 31, 2023 \u00b7 23:59"},
      {"2023-13-01_000000", nullptr, false, "", "2023-13-01_000000"},
      {"zz my <b>&\"", "kind=auto \n", false, "", "zz my <b>&\""},
  };
  for (const Case& c : cases) {
    if (c.index != nullptr) write_text(scratch_.backups() / c.name / "backup.txt", c.index);
    write_bytes(scratch_.backups() / c.name / "99-ZTKE-Tufflet2_SaveData.vti", save);
  }
  const std::vector<Backup> backups = scan_backups();
  ASSERT_EQ(backups.size(), cases.size());
  // Newest first by name, bytes compared: the renamed one sorts first.
  const std::vector<size_t> order = {3, 0, 2, 1};
  // order holds indices into cases: "zz" beats any digit, then 2024-03, 2023-13 and 2023-12
  // follow.
  for (size_t i = 0; i < order.size(); ++i) {
    const Case& c = cases[order[i]];
    EXPECT_EQ(backups[i].name, c.name);
    EXPECT_EQ(backups[i].automatic, c.automatic) << c.name;
    EXPECT_EQ(backups[i].reason, c.reason) << c.name;
    EXPECT_EQ(backup_label(backups[i]), c.label) << c.name;
  }
}

TEST_F(SaveBackups, AFailureAtAnyStepLeavesNoStagingFolderAndNothingListed) {
  struct Case {
    const char* step;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"backup-folder", "The backup folder couldn't be created."},
      {"backup-read", "Tufflet2_SaveData couldn't be read."},
      {"tmp-open", "Couldn't write 99-ZTKE-Tufflet2_SaveData.vti."},
      {"tmp-write", "Couldn't write 99-ZTKE-Tufflet2_SaveData.vti."},
      {"tmp-sync", "Couldn't write 99-ZTKE-Tufflet2_SaveData.vti."},
      {"rename", "Couldn't write 99-ZTKE-Tufflet2_SaveData.vti."},
      {"backup-rename", "The backup couldn't be saved."},
  };
  for (const Case& c : cases) {
    // The fault stays set for the rest of this pass, so backup_before_change further down fails at
    // the same step as make_backup.
    saves_testing::set_fault([&c](std::string_view at) { return at == c.step; });
    const Status status = make_backup(current_storage(), false, {});
    EXPECT_EQ(status.message, c.message) << c.step;
    // Staging folders start with a dot, so a leftover would show here although the scan hides it.
    for (const std::string& name : entries(scratch_.backups())) EXPECT_NE(name[0], '.') << c.step;
    EXPECT_TRUE(listed().empty()) << c.step;
    bool ran = false;
    const Status before = backup_before_change(current_storage(), "r", [&] {
      ran = true;
      return Status{};
    });
    EXPECT_EQ(before.message, std::string("Your current save couldn't be backed up, so nothing was changed. ") +
                                  c.message)
        << c.step;
    // The change must not run when its backup failed, or the only copy of the save could be lost.
    EXPECT_FALSE(ran) << c.step;
  }
}

TEST_F(SaveBackups, ARestoreReplacesTheSavesWhateverKindTheBackupCameFrom) {
  ASSERT_TRUE(make_backup(current_storage(), false, {}).ok);
  const Backup backup = scan_backups().at(0);
  scratch_.use_image();
  // This save is not in the backup. It must be gone after the restore, which shows that the card's
  // content is replaced and not merged.
  ASSERT_TRUE(write_save(current_storage(), make_vti({.name = "other"})).ok);
  bool changed = false;
  ASSERT_TRUE(restore_saves(current_storage(), changed, backup).ok);
  EXPECT_TRUE(changed);
  std::vector<std::string> names;
  for (const SaveFile& save : list_saves(current_storage()).saves) names.push_back(save.file_name);
  EXPECT_EQ(names, (std::vector<std::string>{"Tufflet2_SaveData", "extra"}));
}

TEST_F(SaveBackups, DeletingABackupStaysInsideTheBackupsFolderAndRemovesALinkAsALink) {
  const std::filesystem::path outside = scratch_.root() / "elsewhere";
  write_bytes(outside / "99-ZTKE-Tufflet2_SaveData.vti", make_vti({}));
  std::filesystem::create_directories(scratch_.backups());
  // The scan lists the link as a backup because a save can be read through it.
  std::filesystem::create_directory_symlink(outside, scratch_.backups() / "linked");
  const std::vector<Backup> backups = scan_backups();
  ASSERT_EQ(backups.size(), 1u);
  EXPECT_TRUE(remove_backup_folder(backups[0].path));
  // symlink_status looks at the link itself; a plain exists would follow it to the folder outside.
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(scratch_.backups() / "linked")));
  EXPECT_EQ(entries(outside), std::vector<std::string>{"99-ZTKE-Tufflet2_SaveData.vti"});

  // In turn: the parent of the backups folder, a name with two dots inside it, a folder elsewhere,
  // and a path two levels down. Only a direct child of the backups folder may be removed.
  for (const std::filesystem::path& refused :
       {scratch_.backups() / "..", scratch_.backups() / "a..b", outside, scratch_.backups() / "x" / "y"}) {
    EXPECT_FALSE(remove_backup_folder(refused)) << refused;
  }
  EXPECT_TRUE(std::filesystem::exists(outside));
  EXPECT_TRUE(std::filesystem::exists(scratch_.card()));
  // A folder that is already gone is no error.
  EXPECT_TRUE(remove_backup_folder(scratch_.backups() / "2020-01-01_000000"));
}

}  // namespace
}  // namespace qstl::ui::test

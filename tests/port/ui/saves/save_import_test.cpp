// The import of a VTI file or of every save on a card image, through a fake
// file dialog: what is refused and why, the question before a save is
// replaced, the automatic backup, and the staging file that never stays.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "port/ui/saves/saves_fixture.h"
#include "support/card_image_builder.h"

namespace qstl::ui::test {
namespace {

using skellan::file_select::Outcome;
using test_support::CardImageBuilder;

// Drives the import as a person would: begin_import opens the fake file dialog, answer hands it a
// result, and the outcome is read from the modal on top. Picked files lie outside the data folder,
// so the card's folder shows only what an import wrote. A card image passes through a staging file
// in the data folder, which must be gone however the import ends.
class SaveImport : public SavesUi {
 protected:
  // Picks the file through the import button's dialog.
  void import(const std::filesystem::path& path) {
    // The dialog has to be open before answer can deliver a path to it.
    begin_import();
    answer(Outcome::ok, {path.string()});
  }
  std::filesystem::path picked(const std::string& name, const Bytes& bytes) {
    const std::filesystem::path path = scratch_->root() / "outside" / name;
    write_bytes(path, bytes);
    return path;
  }
  // Looks for the staging file by its fixed name, the one the write error in the refusal table
  // also shows.
  bool staging_left() const { return std::filesystem::exists(scratch_->data() / ".import.raw"); }
};

TEST_F(SaveImport, TheDialogOffersSavesAndAllFiles) {
  begin_import();
  ASSERT_EQ(open_options_.size(), 1u);
  EXPECT_EQ(open_options_[0].filters,
            (std::vector<skellan::fs::DialogFilter>{{"Vantor saves", "vti;raw"}, {"All files", "*"}}));
  EXPECT_FALSE(open_options_[0].allow_many);
  begin_import();  // the dialog is still open: nothing more
  EXPECT_EQ(open_options_.size(), 1u);
  answer(Outcome::cancelled);
  // Cancelling is no error, so it leaves no message behind.
  EXPECT_EQ(top_modal(), nullptr);
}

TEST_F(SaveImport, RefusedFilesSayWhyAndChangeNothing) {
  const std::string other_release =
      "This save is from another Tufflet 2 release (ZTKP99). Quistal plays the North American disc, whose saves "
      "are ZTKE99.";
  const std::string not_a_card = "This file isn't a Vantor memory card image, or it is damaged.";
  // A well-formed card whose single save belongs to another game: it passes the card checks and
  // fails only for lack of a matching save.
  CardImageBuilder foreign(4);
  foreign.add_file({.name = "other", .game_code = "GQTE", .company = "01"});
  struct Case {
    const char* what;
    std::function<void()> pick;
    std::string message;
  };
  // Each pick runs later, in the loop, one at a time. 32 MiB is 33,554,432 bytes: one byte more is
  // refused by size alone, while exactly that many bytes get as far as the card check and so give
  // a different message.
  const std::vector<Case> cases = {
      {"the dialog failed", [&] { begin_import(); answer(Outcome::failed); }, "The file picker couldn't be opened."},
      {"a missing file", [&] { import(scratch_->root() / "missing.vti"); }, "The file couldn't be opened."},
      {"an empty file", [&] { import(picked("empty.vti", {})); }, "This file isn't a Vantor save."},
      {"one byte above 32 MiB", [&] { import(picked("big.raw", Bytes(33554433, 0))); },
       "This file isn't a Vantor save."},
      {"exactly 32 MiB is examined", [&] { import(picked("full.raw", Bytes(33554432, 0))); }, not_a_card},
      {"a save of another release", [&] { import(picked("p.vti", make_vti({.game = "ZTKP"}))); }, other_release},
      {"a save of another game", [&] { import(picked("g.vti", make_vti({.game = "GQTE", .maker = "01"}))); },
       "This is a save for another game (GQTE01), not Tufflet 2."},
      {"neither a save nor blocks", [&] { import(picked("junk.bin", Bytes(100, 7))); },
       "This file isn't a Vantor save. Pick a .vti file or a Dolphin .raw memory card."},
      {"blocks that are no card", [&] { import(picked("junk.raw", Bytes(8192 * 64, 0x5A))); }, not_a_card},
      {"a card without the game's saves", [&] { import(picked("foreign.raw", foreign.build())); },
       "This memory card image has no Tufflet 2 (USA) save on it."},
      {"the staging file cannot be written",
       [&] {
         // Only opening the staging file fails here. The fault is cleared right after the import
         // so that it cannot reach any later write.
         saves_testing::set_fault([](std::string_view step) { return step == "tmp-open"; });
         import(picked("card.raw", foreign.build()));
         saves_testing::set_fault({});
       },
       "Couldn't write .import.raw."},
  };
  for (const Case& c : cases) {
    c.pick();
    EXPECT_EQ(modal_title(), "Import save") << c.what;
    // The text has to be read before OK is pressed, since that closes the modal and the next case
    // needs to start without one.
    EXPECT_EQ(modal_text(), c.message) << c.what;
    EXPECT_TRUE(modal_warns()) << c.what;
    EXPECT_FALSE(staging_left()) << c.what;
    // No case may write to the card, so its folder stays empty through the whole table.
    EXPECT_TRUE(entries(scratch_->card()).empty()) << c.what;
    press_modal("OK");
    EXPECT_EQ(top_modal(), nullptr) << c.what;
  }
}

// A kernel attribute file says it holds a page but reads back a few bytes: the
// shape of a file that shrinks between its size and its read.
TEST_F(SaveImport, AFileThatReadsShorterThanItsSizeIsRefused) {
  const std::filesystem::path shrinking = "/sys/devices/system/cpu/online";
  std::error_code error;
  const auto said = std::filesystem::file_size(shrinking, error);
  // The error is tested first, because a failed file_size returns the largest value and not 0.
  // Systems without this file skip the test.
  if (error || said == 0) GTEST_SKIP() << "no kernel attribute file here";
  import(shrinking);
  EXPECT_EQ(modal_title(), "Import save");
  EXPECT_EQ(modal_text(), "The file couldn't be read.");
  EXPECT_FALSE(staging_left());
  EXPECT_TRUE(entries(scratch_->card()).empty());
  press_modal("OK");
}

TEST_F(SaveImport, EverySaveOfTheGameOnACardImageIsImported) {
  CardImageBuilder card(4);
  card.add_file({.name = "Tufflet2_SaveData", .game_code = "ZTKE", .company = "99", .blocks = 2, .fill = 5});
  card.add_file({.name = "other", .game_code = "GQTE", .company = "01"});
  card.add_file({.name = "second", .game_code = "ZTKE", .company = "99", .fill = 9});
  // Taken before the import, so that the later comparison shows the counter went up because of it.
  const uint64_t generation = saves_generation.load();
  import(picked("card.raw", card.build()));
  EXPECT_EQ(modal_text(), "2 saves were imported.");
  EXPECT_FALSE(modal_warns());
  EXPECT_FALSE(staging_left());
  EXPECT_EQ(entries(scratch_->card()),
            (std::vector<std::string>{"99-ZTKE-Tufflet2_SaveData.vti", "99-ZTKE-second.vti"}));
  // The entry plus two blocks, 64 + 16,384 = 16,448 bytes: the save arrives whole and not just its
  // first block.
  EXPECT_EQ(read_bytes(scratch_->card() / "99-ZTKE-Tufflet2_SaveData.vti").size(), 64u + 2 * 8192);
  EXPECT_GT(saves_generation.load(), generation);
}

TEST_F(SaveImport, WhenTheSecondWriteFailsTheFirstStaysAndTheFailureShows) {
  CardImageBuilder card(4);
  card.add_file({.name = "first", .game_code = "ZTKE", .company = "99"});
  card.add_file({.name = "second", .game_code = "ZTKE", .company = "99"});
  int renames = 0;
  saves_testing::set_fault([&](std::string_view step) {
    // The staging file's rename is the first; the saves' follow.
    return step == "rename" && ++renames == 3;
  });
  const uint64_t generation = saves_generation.load();
  import(picked("card.raw", card.build()));
  EXPECT_EQ(modal_text(), "Couldn't write 99-ZTKE-second.vti.");
  EXPECT_TRUE(modal_warns());
  EXPECT_EQ(entries(scratch_->card()), std::vector<std::string>{"99-ZTKE-first.vti"});
  // The card did change, even though the import reports a failure, so the counter must still go up
  // or views of the saves would stay stale.
  EXPECT_GT(saves_generation.load(), generation);
  EXPECT_FALSE(staging_left());
}

TEST_F(SaveImport, ReplacingASaveAsksAndBacksUpFirst) {
  const std::filesystem::path current = scratch_->put_save({.fill = 1});
  const std::filesystem::path file = picked("save.vti", make_vti({.fill = 2}));

  import(file);
  EXPECT_EQ(modal_title(), "Replace save");
  EXPECT_EQ(modal_text(),
            "A Tufflet 2 save already exists. Replace it with the imported one? The current save is backed up first.");
  // Cancel leaves the save as it was and makes no backup, so the backup is taken only after the
  // answer.
  press_modal("Cancel");
  EXPECT_EQ(read_bytes(current), make_vti({.fill = 1}));
  EXPECT_FALSE(std::filesystem::exists(scratch_->backups()));

  import(file);
  press_modal("Replace");
  // The question gives way to the result, which goes back to the import's own title.
  EXPECT_EQ(modal_title(), "Import save");
  EXPECT_EQ(modal_text(), "The save was imported.");
  EXPECT_EQ(read_bytes(current), make_vti({.fill = 2}));
  const std::vector<Backup> backups = scan_backups();
  ASSERT_EQ(backups.size(), 1u);
  EXPECT_TRUE(backups[0].automatic);
  EXPECT_EQ(backups[0].reason, "Before importing a save");
  // The backup holds fill 1, the old content, which shows it was made before the new save was
  // written.
  EXPECT_EQ(read_bytes(backups[0].saves.at(0).path), make_vti({.fill = 1}));
}

}  // namespace
}  // namespace qstl::ui::test

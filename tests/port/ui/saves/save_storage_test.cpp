// Writing and deleting one save in card A's storage, and the file writer
// that never writes in place.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "port/ui/saves/saves_fixture.h"
#include "qstl/ui/saves.h"
#include "support/card_image_builder.h"

namespace qstl::ui::test {
namespace {

// Calls write_save and delete_save directly on a scratch storage, as a folder of VTI files or as
// one card image, and then looks at the bytes on disk. The common rule is that a failed call
// leaves the stored data as it was, so many tests compare whole files or folder listings
// afterwards. No save exists at the start, so a test that needs one puts it there first.
class SaveStorage : public ::testing::Test {
 protected:
  SavesScratch scratch_;
};

TEST_F(SaveStorage, DamagedImagesAreRefusedAndNothingIsWritten) {
  struct Case {
    const char* what;
    Bytes image;
  };
  Bytes longer = make_vti({});
  longer.push_back(0);
  Bytes shorter = make_vti({});
  shorter.pop_back();
  Bytes two_blocks_claimed = make_vti({});
  // The entry now asks for 64 + 2 * 8,192 = 16,448 bytes, but the image has 8,256.
  two_blocks_claimed[57] = 2;
  Bytes blank_in_game = make_vti({});
  blank_in_game[2] = ' ';
  Bytes del_in_game = make_vti({});
  // 127 is the first value past the printable range, which ends at 126.
  del_in_game[0] = 127;
  Bytes zero_in_maker = make_vti({});
  // The maker code follows the four bytes of the game code, so byte 5 is its second character.
  zero_in_maker[5] = 0;
  const std::vector<Case> cases = {{"one byte more", longer},
                                   {"one byte less", shorter},
                                   {"block count above the length", two_blocks_claimed},
                                   {"blank in the game code", blank_in_game},
                                   {"byte 127 in the game code", del_in_game},
                                   {"zero in the maker code", zero_in_maker}};
  for (const Case& c : cases) {
    for (bool image : {false, true}) {
      // The conditional is used only for its effect: each damaged image is tried against both
      // kinds of storage.
      image ? scratch_.use_image() : scratch_.use_folder();
      const Status status = write_save(current_storage(), c.image);
      EXPECT_FALSE(status.ok) << c.what;
      EXPECT_EQ(status.message, "The save file is damaged.") << c.what;
      // Neither the folder nor the image may appear, so the check has to come before anything is
      // created.
      EXPECT_FALSE(std::filesystem::exists(scratch_.card())) << c.what;
      EXPECT_FALSE(std::filesystem::exists(scratch_.image())) << c.what;
    }
  }
}

// A card image that cannot take the save (no free block, no free
// directory entry, or damaged) refuses it with one message, and the image
// stays byte for byte as it was.
TEST_F(SaveStorage, ACardImageThatCannotTakeTheSaveRefusesItAndStaysAsItWas) {
  using test_support::CardImageBuilder;
  // 4 Mbit: 64 blocks, 5 for the card and 59 for files; the save takes 2.
  auto used_blocks = [](uint16_t blocks) {
    CardImageBuilder card(4);
    // One file fills the card up to the wanted level: 59 - 57 leaves the two blocks the save
    // needs, 59 - 58 leaves one too few.
    card.add_file({.name = "everything", .blocks = blocks});
    return card.build();
  };
  // 16 Mbit: room for the blocks; the directory holds 127 files.
  auto files = [](int count) {
    CardImageBuilder card(16);
    // The names must differ, since each file takes its own directory entry. 126 files leave one
    // entry of 127, and 127 leave none.
    for (int i = 0; i < count; ++i) card.add_file({.name = "f" + std::to_string(i)});
    return card.build();
  };
  Bytes damaged = CardImageBuilder(4).build();
  // Both copies of the directory are hit, so neither can stand in for the other. XOR with a value
  // other than zero always changes the byte.
  for (uint32_t at : {CardImageBuilder::kDir0, CardImageBuilder::kDir1}) damaged[at + 8190] ^= 0x5A;
  const struct {
    const char* what;
    Bytes image;
    bool takes;
  } cases[] = {{"two blocks left", used_blocks(57), true},
               {"one block left", used_blocks(58), false},
               {"one directory entry left", files(126), true},
               {"no directory entry left", files(127), false},
               {"both directories damaged", damaged, false}};
  scratch_.use_image();
  for (const auto& c : cases) {
    // A fresh image for each case, so a save taken by one case cannot use up room in the next.
    write_bytes(scratch_.image(), c.image);
    const Status status = write_save(current_storage(), make_vti({.blocks = 2}));
    EXPECT_EQ(status.ok, c.takes) << c.what;
    if (c.takes) continue;
    EXPECT_EQ(status.message,
              "The save couldn't be written to the memory card image. The card may be full or damaged.")
        << c.what;
    EXPECT_EQ(read_bytes(scratch_.image()), c.image) << c.what;
  }
}

TEST_F(SaveStorage, WritingIntoAMissingFolderCreatesItWithTheCanonicalName) {
  const Bytes save = make_vti({.fill = 7});
  ASSERT_TRUE(write_save(current_storage(), save).ok);
  // The name is built from maker code, game code and file name. Listing the folder also shows that
  // no temporary file is left.
  EXPECT_EQ(entries(scratch_.card()), std::vector<std::string>{"99-ZTKE-Tufflet2_SaveData.vti"});
  EXPECT_EQ(read_bytes(scratch_.card() / "99-ZTKE-Tufflet2_SaveData.vti"), save);
}

TEST_F(SaveStorage, WritingIntoAMissingCardImageCreatesAFormattedImageHoldingTheSave) {
  scratch_.use_image();
  const Bytes save = make_vti({.name = "story", .blocks = 2, .fill = 9});
  ASSERT_TRUE(write_save(current_storage(), save).ok);
  ASSERT_TRUE(std::filesystem::exists(scratch_.image()));
  EXPECT_EQ(list_card_image_saves(scratch_.image()), std::vector<std::string>{"story"});
  const auto back = read_card_image_save(scratch_.image(), "story");
  ASSERT_TRUE(back);
  // This must stop the test on a mismatch, because std::equal below takes no end for the second
  // range and would read past a shorter one.
  ASSERT_EQ(back->size(), save.size());
  // The comparison starts after the 64-byte entry, so only the save's data has to come back
  // unchanged.
  EXPECT_TRUE(std::equal(save.begin() + 64, save.end(), back->begin() + 64));
  const SaveList list = list_saves(current_storage());
  ASSERT_EQ(list.saves.size(), 1u);
  EXPECT_EQ(list.saves[0].blocks, 2);
  // A save inside a card image has no file of its own, so its path stays empty.
  EXPECT_TRUE(list.saves[0].path.empty());
}

TEST_F(SaveStorage, TheSecondWriteOfASaveReplacesTheFirstAndAStaleTemporary) {
  const std::filesystem::path target = scratch_.card() / "99-ZTKE-Tufflet2_SaveData.vti";
  // Left over from an interrupted write. Its 100 bytes must neither block the new write nor end up
  // in the save.
  write_bytes(target.string() + ".tmp", Bytes(100, 0xEE));
  ASSERT_TRUE(write_save(current_storage(), make_vti({.fill = 1})).ok);
  const Bytes second = make_vti({.fill = 2});
  ASSERT_TRUE(write_save(current_storage(), second).ok);
  EXPECT_EQ(entries(scratch_.card()), std::vector<std::string>{"99-ZTKE-Tufflet2_SaveData.vti"});
  EXPECT_EQ(read_bytes(target), second);
}

TEST_F(SaveStorage, AFailureAtAnyStepOfAWriteLeavesTheOldFileWhole) {
  const Bytes old = make_vti({.fill = 3});
  const std::filesystem::path target = scratch_.put_save({.fill = 3});
  // These are the steps of one write in order. The target is replaced only by the rename at the
  // end, so a stop at any of them keeps fill 3 in place, and the listing shows that the temporary
  // file was cleaned up.
  for (const char* step : {"tmp-open", "tmp-write", "tmp-sync", "rename"}) {
    saves_testing::set_fault([step](std::string_view at) { return at == step; });
    const Status status = write_save(current_storage(), make_vti({.fill = 4}));
    EXPECT_EQ(status.message, "Couldn't write 99-ZTKE-Tufflet2_SaveData.vti.") << step;
    EXPECT_EQ(read_bytes(target), old) << step;
    EXPECT_EQ(entries(scratch_.card()), std::vector<std::string>{"99-ZTKE-Tufflet2_SaveData.vti"}) << step;
  }
}

TEST_F(SaveStorage, FileNamesBecomeSafeNamesInsideTheFolder) {
  // 32 characters, used to the last one, must come through without being cut.
  const std::string full(32, 'n');
  SaveFile save{.game_code = "ZTKE", .maker_code = "99", .file_name = full};
  EXPECT_EQ(vti_file_name(save), "99-ZTKE-" + full + ".vti");

  ASSERT_TRUE(write_save(current_storage(), make_vti({.name = "../x"})).ok);
  // The slash becomes an underscore, so the name stays a single path component and its two dots
  // cannot lead out of the folder.
  EXPECT_EQ(entries(scratch_.card()), std::vector<std::string>{"99-ZTKE-.._x.vti"});
  EXPECT_EQ(entries(scratch_.root()), std::vector<std::string>{"data"});
}

TEST_F(SaveStorage, DeletingASaveThatIsGoneOrNotOnTheCardFails) {
  const std::filesystem::path path = scratch_.put_save({});
  SaveList list = list_saves(current_storage());
  ASSERT_EQ(list.saves.size(), 1u);
  ASSERT_TRUE(delete_save(current_storage(), list.saves[0]).ok);
  EXPECT_FALSE(std::filesystem::exists(path));
  // list still describes the deleted file, so this call meets a path that no longer exists and has
  // to report it.
  EXPECT_EQ(delete_save(current_storage(), list.saves[0]).message, "The save file couldn't be deleted.");

  scratch_.use_image();
  // Another save is written first so that the image exists and the deletion fails for the missing
  // name alone.
  ASSERT_TRUE(write_save(current_storage(), make_vti({.name = "kept"})).ok);
  const Bytes before = read_bytes(scratch_.image());
  SaveFile missing{.game_code = "ZTKE", .maker_code = "99", .file_name = "gone"};
  EXPECT_EQ(delete_save(current_storage(), missing).message,
            "The save couldn't be removed from the memory card image.");
  // The failed deletion must not rewrite the image, not even with equal content elsewhere changed.
  EXPECT_EQ(read_bytes(scratch_.image()), before);
}

}  // namespace
}  // namespace qstl::ui::test

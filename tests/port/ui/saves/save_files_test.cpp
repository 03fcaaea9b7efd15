// Reading card A's saves: the VTI image of one save and the listing of a
// VTI folder or a card image.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "port/ui/saves/saves_fixture.h"
#include "qstl/ui/saves.h"

namespace qstl::ui::test {
namespace {

// Checks parse_vti and save_date_text on images built in memory, then list_saves on files in a
// scratch storage. make_vti builds a valid image, and the tests spoil one property at a time, so a
// refusal can have only one cause. An image is a 64-byte entry followed by blocks of 8,192 bytes,
// and most of the numbers below follow from that.
TEST(SaveImage, OnlyAWholeImageOfPrintableCodesAndANameParses) {
  struct Case {
    const char* what;
    Bytes bytes;
    bool parses;
  };
  Bytes one_more = make_vti({});
  one_more.push_back(0);
  Bytes one_less = make_vti({});
  one_less.pop_back();
  Bytes entry_only = make_vti({});
  // The entry still claims one block, but none of its 8,192 bytes follow.
  entry_only.resize(64);
  Bytes no_blocks = make_vti({});
  // Byte 57 holds the low part of the block count; the length still fits one block.
  no_blocks[57] = 0;
  const std::vector<Case> cases = {
      {"8,256 bytes with one block", make_vti({}), true},
      {"three blocks", make_vti({.blocks = 3}), true},
      {"one byte more", one_more, false},
      {"one byte less", one_less, false},
      {"block count 0", no_blocks, false},
      {"no file name", make_vti({.name = ""}), false},
      {"a blank in the maker code", make_vti({.maker = "9 "}), false},
      {"only the entry", entry_only, false},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_vti(c.bytes).has_value(), c.parses) << c.what;
}

TEST(SaveImage, FieldsAndCommentsAreReadWithinTheImage) {
  // The blanks after the name and the control byte and blank after the comment must be trimmed.
  // The comments start 128 bytes before the end of the second block, well inside the image.
  const auto save = parse_vti(make_vti({.game = "ZTKP", .name = "story  ", .blocks = 2, .modified = 0x01020304,
                                        .comment_address = 8192 * 2 - 128, .comment = "Tufflet 2\x01 ",
                                        .comment2 = "03/05/2024 09:03"}));
  ASSERT_TRUE(save);
  EXPECT_EQ(save->game_code, "ZTKP");
  EXPECT_EQ(save->maker_code, "99");
  EXPECT_EQ(save->file_name, "story");
  EXPECT_EQ(save->modified, 0x01020304u);
  EXPECT_EQ(save->blocks, 2);
  EXPECT_EQ(save->size, 64u + 2 * 8192);
  EXPECT_EQ(save->comment, "Tufflet 2");
  EXPECT_EQ(save->comment2, "03/05/2024 09:03");
  // The date comes from the second comment, month first. The modified time, 16,909,060 seconds,
  // would give a day in July 2000, so the comment wins.
  EXPECT_EQ(save_date_text(*save), "Mar 5, 2024 \u00b7 09:03");

  // No comments, or comments that would end past the image: still a save.
  for (uint32_t address : {0xFFFFFFFFu, 8192u - 63u, 0xFFFFFF80u}) {
    Bytes bytes = make_vti({.modified = 86400 + 3600 + 60});
    // Bytes 60 to 63 of the entry hold the comment address. The two comments take 64 bytes
    // together, so 8,129 + 64 = 8,193 ends one byte past the block. 0xFFFFFF80 + 64 + the 64-byte
    // entry wraps to 0 in 32 bits, so a bounds check in that width would let it through.
    put_be32(bytes, 60, address);
    const auto bare = parse_vti(bytes);
    ASSERT_TRUE(bare) << address;
    EXPECT_EQ(bare->comment, "") << address;
    EXPECT_EQ(bare->comment2, "") << address;
    // Without a comment to read, the modified time counts from Jan 1, 2000: one day, one hour and
    // one minute later.
    EXPECT_EQ(save_date_text(*bare), "Jan 2, 2000 \u00b7 01:01") << address;
  }
  EXPECT_EQ(save_date_text(*parse_vti(make_vti({}))), "");

  // The card's own time around a leap day and at the year's first and last
  // day.
  const struct {
    uint32_t seconds;
    const char* date;
  } times[] = {
      {757'382'400, "Jan 1, 2024 \u00b7 00:00"},  {762'479'940, "Feb 28, 2024 \u00b7 23:59"},
      {762'525'240, "Feb 29, 2024 \u00b7 12:34"}, {762'566'460, "Mar 1, 2024 \u00b7 00:01"},
      {789'004'740, "Dec 31, 2024 \u00b7 23:59"},
  };
  // For example 757,382,400 / 86,400 = 8,766 days = 24 * 365 + 6 leap days, which is Jan 1, 2024.
  // Adding 60 days and 60 seconds gives Mar 1, 00:01, because that February has 29 days.
  for (const auto& t : times) {
    EXPECT_EQ(save_date_text(*parse_vti(make_vti({.modified = t.seconds}))), t.date) << t.seconds;
  }
}

class SaveListing : public ::testing::Test {
 protected:
  SavesScratch scratch_;
};

TEST_F(SaveListing, AFolderListsTheGamesWholeVtiFilesByName) {
  // b-save is written before a-save, so the order checked below comes from sorting and not from
  // the order of creation.
  const std::filesystem::path kept = scratch_.put_save({.name = "b-save"});
  scratch_.put_save({.name = "a-save", .blocks = 2});
  scratch_.put_save({.game = "GQTE", .maker = "01", .name = "other game"});
  // The image is valid, so only the extension's case can keep it off the list.
  write_bytes(scratch_.card() / "99-ZTKE-upper.VTI", make_vti({.name = "upper"}));
  Bytes longer = make_vti({.name = "longer"});
  longer.push_back(0);
  write_bytes(scratch_.card() / "longer.vti", longer);
  Bytes shorter = make_vti({.name = "shorter"});
  shorter.pop_back();
  write_bytes(scratch_.card() / "shorter.vti", shorter);
  std::filesystem::create_directories(scratch_.card() / "folder.vti");
  // A FIFO under a save's name must neither block the listing nor be read.
  ASSERT_EQ(mkfifo((scratch_.card() / "pipe.vti").c_str(), 0600), 0);

  const SaveList list = list_saves(current_storage());
  ASSERT_TRUE(list.ok);
  ASSERT_EQ(list.saves.size(), 2u);
  EXPECT_EQ(list.saves[0].file_name, "a-save");
  EXPECT_EQ(list.saves[0].blocks, 2);
  EXPECT_EQ(list.saves[1].file_name, "b-save");
  EXPECT_EQ(list.saves[1].path, kept);
}

TEST_F(SaveListing, MissingUnknownAndDamagedStorages) {
  // Nothing has been saved yet. A missing folder, and a missing card image below, count as an
  // empty card and not as an error.
  EXPECT_TRUE(list_saves(current_storage()).ok);
  EXPECT_TRUE(list_saves(current_storage()).saves.empty());
  scratch_.use_image();
  EXPECT_TRUE(list_saves(current_storage()).ok);
  // 64 whole blocks, so the size fits a card and the content has to be what is refused.
  write_bytes(scratch_.image(), Bytes(8192 * 64, 0x55));
  EXPECT_EQ(list_saves(current_storage()).message, "The memory card image can't be read. It may be damaged.");
  saves_testing::set_storage(Storage{Storage::kVtiFolder, {}, false});
  EXPECT_EQ(list_saves(current_storage()).message, "The save location is unknown.");
}

}  // namespace
}  // namespace qstl::ui::test

/*
 * Moves a save from one card image to another: export_file yields a 64-byte directory entry
 * followed by whole 8192-byte data blocks, and import_file checks and stores that buffer. The
 * fixture builds a source card with two files and an empty target, both in a scratch folder. Tests
 * export from source_, import into target_, and load the target file into a new object to see what
 * reached the disk.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "support/card_image_builder.h"
#include "support/scratch_dir.h"
#include "vesper/card/card_raw_file.h"

namespace vesper::card {
namespace {

using test_support::CardImageBuilder;
using Bytes = std::vector<uint8_t>;

class CardTransferTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CardImageBuilder from(4);
    from.add_file({.name = "other game", .game_code = "ZZZE", .blocks = 1});
    from.add_file({.name = "story", .blocks = 2, .fill = 9});
    ASSERT_TRUE(from.write(dir_ / "from.raw"));
    ASSERT_TRUE(CardImageBuilder(4).write(dir_ / "to.raw"));
    source_.init("GQTE", "01");
    ASSERT_TRUE(source_.load(dir_ / "from.raw"));
    ASSERT_TRUE(target_.load(dir_ / "to.raw"));
  }
  // Exports in two calls: a null buffer of size 0 returns the bytes needed, then the second call
  // fills a buffer of that size.
  Bytes exported() {
    const size_t needed = source_.export_file("story", nullptr, 0);
    Bytes out(needed);
    EXPECT_EQ(source_.export_file("story", out.data(), out.size()), needed);
    return out;
  }
  test_support::ScratchDir dir_{"card-transfer"};
  CardRawFile source_;
  CardRawFile target_;
};

TEST_F(CardTransferTest, ExportedSaveImportsIntoAnotherCard) {
  EXPECT_EQ(source_.export_file("missing", nullptr, 0), 0u);
  const Bytes save = exported();
  ASSERT_EQ(save.size(), 2u * 8192 + 64);
  EXPECT_EQ(save[64], 9);
  // The expected fill value follows the byte's position and wraps: 9 + 8192 = 8201, which is 9
  // again modulo 256.
  EXPECT_EQ(save[64 + 8192], static_cast<uint8_t>(9 + 8192));

  ASSERT_TRUE(target_.import_file(save.data(), save.size(), false));
  EXPECT_EQ(target_.game_code().value_or(""), "GQTE");
  EXPECT_FALSE(target_.import_file(save.data(), save.size(), false));  // exists
  ASSERT_TRUE(target_.import_file(save.data(), save.size(), true));

  CardRawFile reread;
  reread.init("GQTE", "01");
  ASSERT_TRUE(reread.load(dir_ / "to.raw"));
  OpenFile f;
  ASSERT_EQ(reread.open("story", f), kResultReady);
  Bytes data(2 * 8192);
  ASSERT_EQ(reread.read(f, data.data(), static_cast<int32_t>(data.size())), kResultReady);
  EXPECT_TRUE(std::equal(data.begin(), data.end(), save.begin() + 64));
  int32_t bytes = 0;
  int32_t entries = 0;
  reread.free_blocks(bytes, entries);
  // One of 127 directory entries is in use; a leftover old copy would make this 125.
  EXPECT_EQ(entries, 126);  // the replaced copy is gone
}

TEST_F(CardTransferTest, MalformedSavesAreRefused) {
  const Bytes good = exported();
  struct Case {
    const char* why;
    size_t size;
    size_t patch_at;
    uint8_t value;
  } cases[] = {
      {"shorter than an entry", 63, 0, 'G'},
      {"data not whole blocks", good.size() - 1, 0, 'G'},
      {"block count differs from the data", good.size(), 57, 3},
      {"zero byte in the game code", good.size(), 2, 0},
      {"zero byte in the company", good.size(), 5, 0},
      {"empty name", good.size(), 8, 0},
  };
  for (const Case& c : cases) {
    // c.size can be smaller than the vector: the two short cases cut the length passed and patch
    // byte 0 with 'G', the value it already holds.
    Bytes save = good;
    save[c.patch_at] = c.value;
    EXPECT_FALSE(target_.import_file(save.data(), c.size, false)) << c.why;
  }
  EXPECT_FALSE(target_.import_file(nullptr, good.size(), false));
}

TEST_F(CardTransferTest, IdentityWalkSkipsOtherGames) {
  int32_t index = -1;
  std::string name;
  ASSERT_TRUE(source_.next_identity_entry(0, index, name));
  EXPECT_EQ(index, 1);
  EXPECT_EQ(name, "story");
  EXPECT_FALSE(source_.next_identity_entry(2, index, name));
}

}  // namespace
}  // namespace vesper::card

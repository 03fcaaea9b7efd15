/*
 * Exercises CardRawFile on real image files in a scratch directory, checking result codes as well
 * as the bytes on disk. Most tests build an image, load it into a card, change it, and then flush
 * before reading the file back, because a created or deleted file stays pending in memory until
 * then. An image is a row of 8192-byte blocks: a header, two directory copies, two table copies,
 * then data from block 5 on. Tests of bad content repair the checksums after editing, so that the
 * content is the fault found, while tests of fallback leave them wrong.
 */
#include "vesper/card/card_raw_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <vector>

#include "card/card_image/card_layout.h"
#include "support/card_image_builder.h"
#include "support/fifo_guard.h"
#include "support/scratch_dir.h"
#include "vesper/io/file_stream.h"
#include "vesper/log.h"

namespace vesper::card {
namespace {

using test_support::CardImageBuilder;
using test_support::CardImageFileSpec;
using Bytes = std::vector<uint8_t>;

// One block of 8192 bytes, not a kilobyte: 3 * kB is the offset of block 3, the first table copy.
constexpr uint32_t kB = CardImageBuilder::kBlock;

// A file that cannot be read gives an empty vector, the same as an empty file.
Bytes read_all(const std::filesystem::path& p) { return read_file(p).value_or(Bytes{}); }

// A failed ASSERT returns from this helper alone, and the calling test carries on.
void write_all(const std::filesystem::path& p, const Bytes& b) {
  ASSERT_TRUE(write_file(p, b.data(), b.size()));
}

uint16_t be16(const Bytes& b, uint32_t at) { return CardImageBuilder::be16(b, at); }

class CardRawFileTest : public ::testing::Test {
 protected:
  std::filesystem::path image_path() const { return dir_ / "card.raw"; }
  // Writes the image and loads it into card_ with the builder's identity.
  void load(const CardImageBuilder& builder) {
    ASSERT_TRUE(builder.write(image_path()));
    // The identity is set before the load because lookups by name match the game code stored in
    // each entry.
    card_.init("GQTE", "01");
    ASSERT_TRUE(card_.load(image_path()));
    ASSERT_EQ(card_.check(), kResultReady);
  }
  // The directory is declared before the card, so the card is destroyed first. Its destructor can
  // still write pending metadata, which needs the directory to exist.
  test_support::ScratchDir dir_{"card-raw"};
  CardRawFile card_;
};

TEST_F(CardRawFileTest, FormatWritesAnEmptyCardOfTheGivenSize) {
  ASSERT_FALSE(card_.load(image_path()));  // keeps the path for format
  ASSERT_EQ(card_.format(0, 128, 0), kResultReady);
  const Bytes img = read_all(image_path());
  // 128 Mbit is 16 MiB, or 2048 blocks. Five hold metadata, which leaves the 2043 free blocks
  // expected below.
  ASSERT_EQ(img.size(), 16u * 1024 * 1024);
  for (size_t i = 5 * kB; i < img.size(); ++i) {
    ASSERT_EQ(img[i], 0xFF) << "data byte " << i;
  }
  for (uint32_t dir : {kB, 2 * kB}) {
    // Offset 8186 of a directory block holds its update counter, and a first byte of 0xFF in an
    // entry marks it as unused.
    EXPECT_EQ(be16(img, dir + 8186), 0);
    EXPECT_EQ(img[dir], 0xFF);
  }
  for (uint32_t bat : {3 * kB, 4 * kB}) {
    // A table block keeps its update counter at 4, the number of free blocks at 6 and the last
    // allocated block at 8. The value 4 there is the block just before the data area, so the first
    // allocation gets block 5.
    EXPECT_EQ(be16(img, bat + 4), 0);
    EXPECT_EQ(be16(img, bat + 6), 2043);
    EXPECT_EQ(be16(img, bat + 8), 4);
  }
  EXPECT_EQ(be16(img, 34), 128);
  EXPECT_EQ(be16(img, 506), 0xFFFF);
  // Both copies have counter 0 after a format, and a tie goes to copy 1.
  EXPECT_EQ(card_.current_directory(), 1);
  EXPECT_EQ(card_.current_table(), 1);
  EXPECT_EQ(card_.check(), kResultReady);
  // Starting at -1 shows that probe sets both values, and the missing file below shows that it
  // sets them to 0 on failure.
  int32_t mbit = -1;
  int32_t sector = -1;
  EXPECT_EQ(card_.probe(image_path(), mbit, sector), kResultReady);
  EXPECT_EQ(mbit, 128);
  EXPECT_EQ(sector, 8192);
  EXPECT_EQ(card_.probe(dir_ / "missing.raw", mbit, sector), kResultNoCard);
  EXPECT_EQ(mbit, 0);
  EXPECT_EQ(sector, 0);
  // A fresh load of what was written agrees.
  CardRawFile again;
  ASSERT_TRUE(again.load(image_path()));
  EXPECT_EQ(again.check(), kResultReady);
  int32_t bytes = 0;
  int32_t entries = 0;
  again.free_blocks(bytes, entries);
  EXPECT_EQ(bytes, 2043 * 8192);
  EXPECT_EQ(entries, 127);
}

TEST(CardChecksum, AllOnesSumIsStoredAsZero) {
  // 254 words summing to 0xFFFF: one 0xFFFF word, the rest 0. The inverse
  // sums 253 x 0xFFFF = 0xFF03 (mod 65536).
  CardBlock b{};
  put_be16(b.data(), 0xFFFF);
  // Both results start at 1, so a sum of 0 proves that the function wrote it and did not add to
  // what was there.
  uint16_t sum = 1;
  uint16_t inv = 1;
  card_checksum(b.data(), 254, sum, inv);
  EXPECT_EQ(sum, 0);
  EXPECT_EQ(inv, 0xFF03);
}

// Copy 0 is current only when its counter is strictly greater, so equal counters select copy 1. In
// the pair 0 and 65535 copy 1 wins too, although 0 would follow 65535 in a wrapping count.
struct CounterCase {
  uint16_t copy0, copy1;
  int current;
};

class CardRawFileCounters : public CardRawFileTest,
                            public ::testing::WithParamInterface<CounterCase> {};

TEST_P(CardRawFileCounters, PickTheNewerCopy) {
  const CounterCase& c = GetParam();
  load(CardImageBuilder(4).counters(c.copy0, c.copy1));
  EXPECT_EQ(card_.current_directory(), c.current);
  EXPECT_EQ(card_.current_table(), c.current);
}

INSTANTIATE_TEST_SUITE_P(Table, CardRawFileCounters,
                         ::testing::Values(CounterCase{7, 7, 1}, CounterCase{8, 7, 0},
                                           // Unsigned compare: no wrap-around logic.
                                           CounterCase{0, 65535, 1}));

TEST_F(CardRawFileTest, CreateAllocatesAChainAndDeleteFreesIt) {
  load(CardImageBuilder(4));
  OpenFile f;
  ASSERT_EQ(card_.create("save", 3 * kB, f), kResultReady);
  EXPECT_EQ(f.file_no, 0);
  EXPECT_EQ(f.offset, 0);
  // A change goes into the copy that is not current, with the counter raised by one, and that copy
  // then becomes current. Here copy 1 was current by the tie, so create moves to copy 0 with
  // counter 1, and the delete below moves back to copy 1 with counter 2.
  EXPECT_EQ(card_.current_directory(), 0);
  EXPECT_EQ(card_.current_table(), 0);
  ASSERT_EQ(card_.flush(), kResultReady);
  Bytes img = read_all(image_path());
  const uint32_t bat = 3 * kB;
  EXPECT_EQ(be16(img, bat + 4), 1);
  EXPECT_EQ(be16(img, kB + 8186), 1);
  // A 4 Mbit card has 64 blocks, of which 59 hold data.
  EXPECT_EQ(be16(img, bat + 6), 59 - 3);
  EXPECT_EQ(be16(img, bat + 8), 7);
  // The link of block n is stored at 10 + 2 * (n - 5) and names the next block of the chain, with
  // 0xFFFF at the end. Three blocks give 5, 6, 7.
  EXPECT_EQ(be16(img, bat + 10), 6);   // block 5 -> 6
  EXPECT_EQ(be16(img, bat + 12), 7);   // block 6 -> 7
  EXPECT_EQ(be16(img, bat + 14), 0xFFFF);
  EXPECT_EQ(be16(img, kB + 54), 5);    // first block
  EXPECT_EQ(be16(img, kB + 56), 3);    // block count
  EXPECT_EQ(std::memcmp(img.data() + kB, "GQTE01", 6), 0);

  ASSERT_EQ(card_.delete_name("save"), kResultReady);
  ASSERT_EQ(card_.flush(), kResultReady);
  img = read_all(image_path());
  // Copy 1 is current again, with counter 2.
  EXPECT_EQ(be16(img, 4 * kB + 4), 2);
  EXPECT_EQ(be16(img, 4 * kB + 6), 59);
  // A link of 0 marks a free block, so the three links of the deleted file must all be cleared.
  for (uint32_t at = 10; at < 16; at += 2) EXPECT_EQ(be16(img, 4 * kB + at), 0);
  EXPECT_EQ(img[2 * kB], 0xFF);
  EXPECT_EQ(card_.open("save", f), kResultNoFile);
}

TEST_F(CardRawFileTest, AllocationWrapsToTheLowestFreeBlock) {
  load(CardImageBuilder(4).add_file({.name = "a", .blocks = 1}));
  // Last allocated = the card's last block (63).
  Bytes img = read_all(image_path());
  // Both table copies get the same value, so it does not matter which one the card picks as
  // current.
  img[3 * kB + 8] = 0;
  img[3 * kB + 9] = 63;
  img[4 * kB + 8] = 0;
  img[4 * kB + 9] = 63;
  // Without new checksums both table copies would count as damaged and the card would be unusable.
  CardImageBuilder::fix_checksums(img);
  write_all(image_path(), img);
  ASSERT_TRUE(card_.load(image_path()));
  OpenFile f;
  ASSERT_EQ(card_.create("b", 2 * kB, f), kResultReady);
  FileStatus s{};
  ASSERT_EQ(card_.flush(), kResultReady);
  img = read_all(image_path());
  // Directory entries are 64 bytes long. The search starts after block 63, wraps to the start of
  // the data area, finds block 5 taken by "a" and so hands out 6 and 7.
  EXPECT_EQ(be16(img, kB + 64 + 54), 6);  // entry 1 starts at block 6
  EXPECT_EQ(be16(img, 3 * kB + 8), 7);
  ASSERT_EQ(card_.get_status(1, s), kResultReady);
  EXPECT_EQ(s.length, 2 * kB);
}

TEST_F(CardRawFileTest, ReadFollowsTheChainAndStopsAtItsEnd) {
  load(CardImageBuilder(4).add_file({.name = "two", .blocks = 2, .fill = 0x10}));
  OpenFile f;
  ASSERT_EQ(card_.open("two", f), kResultReady);
  // Ten bytes from 8190 take two from the first block and eight from the second, so the read has
  // to follow the link.
  card_.seek(f, 8190, 0);
  uint8_t buf[10] = {};
  ASSERT_EQ(card_.read(f, buf, 10), kResultReady);
  for (uint32_t i = 0; i < 10; ++i) {
    // The builder fills a file with its fill value plus the byte's position, modulo 256.
    EXPECT_EQ(buf[i], static_cast<uint8_t>(0x10 + 8190 + i)) << i;
  }
  EXPECT_EQ(f.offset, 8200);
  // Origin 0 counts from the start of the file and origin 2 from its end.
  card_.seek(f, 0, 2);
  EXPECT_EQ(f.offset, 16384);
  // At the end of the file a read and a write fail with different codes.
  EXPECT_EQ(card_.read(f, buf, 1), kResultNoFile);
  EXPECT_EQ(card_.write(f, buf, 1), kResultLimit);
  // 16380 + 5 is 16385, one byte past the end of the file. The write is refused as a whole and not
  // shortened.
  card_.seek(f, 16380, 0);
  EXPECT_EQ(card_.write(f, buf, 5), kResultLimit);
  card_.seek(f, -1, 0);
  EXPECT_EQ(card_.write(f, buf, 1), kResultLimit);
}

TEST_F(CardRawFileTest, WriteReplacesTheImageWithDataAndPendingMetadata) {
  load(CardImageBuilder(4));
  OpenFile f;
  ASSERT_EQ(card_.create("new", 2 * kB, f), kResultReady);
  ASSERT_TRUE(card_.dirty());
  const char text[] = "across the block boundary";
  // The text is 26 bytes with its terminator, so 12 bytes go into the first block and 14 into the
  // second.
  card_.seek(f, 8180, 0);
  ASSERT_EQ(card_.write(f, text, sizeof(text)), kResultReady);
  // No flush is needed after a write: it also stores the metadata still pending from create, which
  // the second card object then reads from disk.
  EXPECT_FALSE(card_.dirty());
  EXPECT_EQ(f.offset, static_cast<int32_t>(8180 + sizeof(text)));

  CardRawFile other;
  other.init("GQTE", "01");
  ASSERT_TRUE(other.load(image_path()));
  OpenFile g;
  ASSERT_EQ(other.open("new", g), kResultReady);
  other.seek(g, 8180, 0);
  char back[sizeof(text)] = {};
  ASSERT_EQ(other.read(g, back, sizeof(back)), kResultReady);
  EXPECT_STREQ(back, text);
}

TEST_F(CardRawFileTest, FailedWriteLeavesTheImageUnchanged) {
  load(CardImageBuilder(4).add_file({.name = "bad", .blocks = 2}));
  // Point block 5's link at the directory block 3 (outside the data).
  Bytes img = read_all(image_path());
  for (uint32_t bat : {3 * kB, 4 * kB}) {
    // Bytes 10 and 11 of a table block are the link of block 5, high byte first.
    img[bat + 10] = 0;
    img[bat + 11] = 3;
  }
  CardImageBuilder::fix_checksums(img);
  write_all(image_path(), img);
  ASSERT_TRUE(card_.load(image_path()));
  OpenFile f;
  // Opening the file succeeds despite the bad link. The fault turns up when the write, which
  // covers two blocks, needs the second one.
  ASSERT_EQ(card_.open("bad", f), kResultReady);
  const Bytes data(2 * kB, 0xAB);
  EXPECT_EQ(card_.write(f, data.data(), static_cast<int32_t>(data.size())), kResultBroken);
  EXPECT_EQ(read_all(image_path()), img);
  std::error_code ec;
  int temp_files = 0;
  // Any other file in the directory would be a temporary left behind by the abandoned write.
  for (const auto& e : std::filesystem::directory_iterator(dir_.path(), ec)) {
    if (e.path() != image_path()) ++temp_files;
  }
  EXPECT_EQ(temp_files, 0);
}

TEST_F(CardRawFileTest, FailedFlushDropsTheChange) {
  load(CardImageBuilder(4));
  OpenFile f;
  ASSERT_EQ(card_.create("lost", kB, f), kResultReady);
  // The image disappears while a change is pending. The flush must fail without creating the file
  // again, and it leaves the card absent and no longer dirty, so the destructor has nothing left
  // to write.
  std::filesystem::remove(image_path());
  EXPECT_EQ(card_.flush(), kResultIoError);
  EXPECT_EQ(card_.check(), kResultNoCard);
  EXPECT_FALSE(card_.dirty());
  EXPECT_FALSE(std::filesystem::exists(image_path()));
}

TEST_F(CardRawFileTest, DestructionWritesPendingMetadata) {
  ASSERT_TRUE(CardImageBuilder(4).write(image_path()));
  {
    // This card goes out of scope without a flush or a write, so it is the destructor that must
    // store the new entry.
    CardRawFile card;
    ASSERT_TRUE(card.load(image_path()));
    OpenFile f;
    ASSERT_EQ(card.create("kept", kB, f), kResultReady);
  }
  CardRawFile again;
  ASSERT_TRUE(again.load(image_path()));
  OpenFile f;
  EXPECT_EQ(again.open("kept", f), kResultReady);
}

TEST_F(CardRawFileTest, CreateAndRenameRefuseBadRequests) {
  CardImageBuilder b(4);
  b.add_file({.name = "mine", .blocks = 1});
  b.add_file({.name = "theirs", .game_code = "XXXX", .blocks = 1});
  load(b);
  OpenFile f;
  // Two of the 59 data blocks are taken, leaving 57, so a request for 58 is the smallest that
  // lacks space. The size 12288 is one and a half blocks.
  struct Case {
    const char* why;
    std::string name;
    uint32_t size;
    int32_t result;
  } cases[] = {
      {"size 0", "a", 0, kResultFatal},
      {"size not a multiple of 8192", "a", 12288, kResultFatal},
      {"33-byte name", std::string(33, 'n'), kB, kResultNameTooLong},
      {"name taken", "mine", kB, kResultExist},
      {"more blocks than free", "big", 58 * kB, kResultInsSpace},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(card_.create(c.name, c.size, f), c.result) << c.why;
    // A refused create leaves -1 in the handle, which cannot be confused with file 0.
    EXPECT_EQ(f.file_no, -1) << c.why;
  }
  // Another game's file is invisible to lookups by name, not by index.
  EXPECT_EQ(card_.open("theirs", f), kResultNoFile);
  EXPECT_EQ(card_.fast_open(1, f), kResultReady);
  // Entry 2 is unused. Index 127 is one past the last of the 127 entries.
  EXPECT_EQ(card_.fast_open(2, f), kResultNoFile);
  EXPECT_EQ(card_.fast_open(127, f), kResultNoFile);

  EXPECT_EQ(card_.rename("mine", std::string(33, 'n')), kResultNameTooLong);
  EXPECT_EQ(card_.rename("nobody", "x"), kResultNoFile);
  ASSERT_EQ(card_.create("other", kB, f), kResultReady);
  EXPECT_EQ(card_.rename("mine", "other"), kResultExist);
  // A name of 32 characters is the longest accepted, and the rename keeps the file in entry 0.
  ASSERT_EQ(card_.rename("mine", std::string(32, 'r')), kResultReady);
  EXPECT_EQ(card_.open(std::string(32, 'r'), f), kResultReady);
  EXPECT_EQ(f.file_no, 0);
}

TEST_F(CardRawFileTest, FullDirectoryRefusesCreate) {
  // The card needs more data blocks than the directory has entries, otherwise space would run out
  // first. A 4 Mbit card with 59 blocks would be too small.
  CardImageBuilder b(16);  // 251 data blocks
  for (int i = 0; i < kMaxFiles; ++i) b.add_file({.name = "f" + std::to_string(i)});
  load(b);
  OpenFile f;
  EXPECT_EQ(card_.create("one more", kB, f), kResultNoEntry);
}

TEST_F(CardRawFileTest, StatusChangesOnlyTheImageFields) {
  load(CardImageBuilder(4).add_file({.name = "s", .blocks = 1}));
  FileStatus s{};
  ASSERT_EQ(card_.get_status(0, s), kResultReady);
  s.banner_format = 2;
  s.icon_address = 0;
  s.icon_formats = 1;
  s.icon_speeds = 3;
  s.comment_address = 0x40;
  s.length = 999;  // not taken
  ASSERT_EQ(card_.set_status(0, s), kResultReady);
  FileStatus t{};
  ASSERT_EQ(card_.get_status(0, t), kResultReady);
  EXPECT_EQ(t.length, kB);
  EXPECT_EQ(t.banner_format, 2);
  EXPECT_EQ(t.icon_formats, 1);
  EXPECT_EQ(t.comment_address, 0x40u);
  // The test assigns no value to this offset: it follows from the formats and the icon address set
  // above.
  EXPECT_EQ(t.offset_icon_tlut, 6144u + 1024u);
  EXPECT_EQ(card_.get_status(1, t), kResultNoFile);
  EXPECT_EQ(card_.set_status(1, s), kResultNoFile);
}

TEST_F(CardRawFileTest, LegacyImageMissingFourBlocksIsExtended) {
  ASSERT_TRUE(CardImageBuilder(16).truncate_blocks(4).write(image_path()));
  // 256 blocks less 4 is 252, and 252 * 8192 is 2064384. The load itself extends the file on disk
  // to 2097152 bytes, filling the new blocks with 0xFF.
  ASSERT_EQ(std::filesystem::file_size(image_path()), 2064384u);
  ASSERT_TRUE(card_.load(image_path()));
  const Bytes img = read_all(image_path());
  ASSERT_EQ(img.size(), 2097152u);
  for (size_t i = 2064384; i < img.size(); ++i) ASSERT_EQ(img[i], 0xFF);
  EXPECT_EQ(card_.check(), kResultReady);
}

TEST_F(CardRawFileTest, LegacyImageWithAMissingBlockInUseIsLeftAlone) {
  // 251 blocks fill the card, so the missing blocks 252 to 255 are in use.
  ASSERT_TRUE(CardImageBuilder(16).add_file({.name = "all", .blocks = 251}).truncate_blocks(4)
                  .write(image_path()));
  // The load still succeeds, but the file keeps its short length: filling it up would pass 0xFF
  // bytes off as the content of "all".
  ASSERT_TRUE(card_.load(image_path()));
  EXPECT_EQ(std::filesystem::file_size(image_path()), 2064384u);
}

struct DamageCase {
  const char* why;
  std::vector<uint32_t> flipped;  // byte offsets to invert
  int32_t check;
};

class CardRawFileDamage : public CardRawFileTest,
                          public ::testing::WithParamInterface<DamageCase> {};

TEST_P(CardRawFileDamage, ChecksumsDecideWhetherTheCardIsUsable) {
  const DamageCase& c = GetParam();
  // Counters 3 and 2 make copy 0 current, so the rows cover damage to the current directory copy
  // as well as to the older table copy.
  Bytes img = CardImageBuilder(4).add_file({.name = "keep", .blocks = 1}).counters(3, 2).build();
  // Flipping the lowest bit is enough to make the stored checksum wrong, and the checksums are
  // deliberately not repaired here.
  for (uint32_t at : c.flipped) img[at] ^= 0x01;
  write_all(image_path(), img);
  // Even a broken card loads. The verdict comes from check.
  ASSERT_TRUE(card_.load(image_path()));
  EXPECT_EQ(card_.check(), c.check) << c.why;
  if (c.check == kResultReady) {
    OpenFile f;
    EXPECT_EQ(card_.open("keep", f), kResultReady) << c.why;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, CardRawFileDamage,
    ::testing::Values(DamageCase{"intact", {}, kResultReady},
                      DamageCase{"directory copy 0 repaired from copy 1", {kB + 100}, kResultReady},
                      DamageCase{"table copy 1 repaired from copy 0", {4 * kB + 100}, kResultReady},
                      DamageCase{"both directory copies bad", {kB + 100, 2 * kB + 100},
                                 kResultBroken},
                      DamageCase{"both table copies bad", {3 * kB + 100, 4 * kB + 100},
                                 kResultBroken},
                      DamageCase{"header checksum bad", {40}, kResultBroken}));

TEST_F(CardRawFileTest, AFifoInPlaceOfTheImageIsNoCardAtOnce) {
  // Opening a FIFO for reading normally blocks until a writer appears, so a load that simply
  // opened the path would hang.
  test_support::FifoGuard fifo(image_path());
  ASSERT_TRUE(fifo.created());
  EXPECT_FALSE(card_.load(image_path()));
  EXPECT_FALSE(fifo.unblocked_a_reader()) << "the card waited on the FIFO";
}

// "keep": two blocks whose byte i is (0x10 + i), read whole.
void expect_keep(CardRawFile& card) {
  OpenFile f;
  ASSERT_EQ(card.open("keep", f), kResultReady);
  Bytes data(2 * kB);
  ASSERT_EQ(card.read(f, data.data(), static_cast<int32_t>(data.size())), kResultReady);
  for (uint32_t i = 0; i < data.size(); ++i) {
    ASSERT_EQ(data[i], static_cast<uint8_t>(0x10 + i)) << "byte " << i;
  }
}

// After a repair the card takes changes, and a fresh load still has "keep".
void expect_kept_after_change(CardRawFile& card, const std::filesystem::path& path) {
  OpenFile f;
  // After a fallback the damaged copy is the one not current, so this change writes over it.
  ASSERT_EQ(card.create("later", kB, f), kResultReady);
  ASSERT_EQ(card.flush(), kResultReady);
  CardRawFile again;
  // Lookups by name need the same identity the files were created with.
  again.init("GQTE", "01");
  ASSERT_TRUE(again.load(path));
  ASSERT_EQ(again.check(), kResultReady);
  expect_keep(again);
  EXPECT_EQ(again.open("later", f), kResultReady);
}

TEST_F(CardRawFileTest, DamagedNewerDirectoryFallsBackOnTheOlderCopy) {
  // Copy 0 (update counter 3) also lists "newer"; copy 1 (counter 2) does
  // not. The damage hits the name of "keep" in copy 0.
  const Bytes older = CardImageBuilder(4).add_file({.name = "keep", .blocks = 2, .fill = 0x10})
                          .counters(2, 2).build();
  Bytes img = CardImageBuilder(4).add_file({.name = "keep", .blocks = 2, .fill = 0x10})
                  .add_file({.name = "newer", .blocks = 1, .fill = 0x80}).counters(3, 3).build();
  // The builder puts the same content in both copies, so two images are spliced to make them
  // differ. Whole blocks are copied, which brings their own valid checksums along.
  for (uint32_t block : {CardImageBuilder::kDir1, CardImageBuilder::kBat1}) {
    std::copy_n(older.begin() + block, kB, img.begin() + block);
  }
  // Offset 8 of an entry is where its name starts. Leaving the checksum stale is what makes copy 0
  // fail.
  img[CardImageBuilder::kDir0 + 8] ^= 0x01;
  write_all(image_path(), img);
  card_.init("GQTE", "01");
  ASSERT_TRUE(card_.load(image_path()));
  ASSERT_EQ(card_.check(), kResultReady);
  EXPECT_EQ(card_.current_directory(), 1);
  expect_keep(card_);
  OpenFile f;
  EXPECT_EQ(card_.open("newer", f), kResultNoFile);  // only the damaged copy had it
  int32_t bytes = 0, entries = 0;
  card_.free_blocks(bytes, entries);
  // Of 127 entries just "keep" is in use, since the older copy does not list "newer".
  EXPECT_EQ(entries, 126);
  expect_kept_after_change(card_, image_path());
}

TEST_F(CardRawFileTest, DamagedNewerTableFallsBackOnTheOlderCopy) {
  // Copy 0 (counter 3) is newer. The damage turns block 5's link to 6 into
  // a link to 7, which belongs to "other".
  Bytes img = CardImageBuilder(4).add_file({.name = "keep", .blocks = 2, .fill = 0x10})
                  .add_file({.name = "other", .blocks = 1, .fill = 0x80}).counters(3, 2).build();
  // The flip below turns 6 into 7 only if this link is in place, so the test stops here if the
  // layout differs.
  ASSERT_EQ(be16(img, CardImageBuilder::kBat0 + 10), 6);
  img[CardImageBuilder::kBat0 + 11] ^= 0x01;
  write_all(image_path(), img);
  card_.init("GQTE", "01");
  ASSERT_TRUE(card_.load(image_path()));
  ASSERT_EQ(card_.check(), kResultReady);
  EXPECT_EQ(card_.current_table(), 1);
  // Had the damaged link been followed, the second block would come from "other", whose fill
  // starts at 0x80, and the comparison would fail at byte 8192.
  expect_keep(card_);
  expect_kept_after_change(card_, image_path());
}

TEST_F(CardRawFileTest, MalformedImagesAreRefused) {
  // Shorter than the five metadata blocks: not loaded.
  write_all(image_path(), Bytes(4 * kB + 100, 0));
  EXPECT_FALSE(card_.load(image_path()));
  EXPECT_EQ(card_.check(), kResultNoCard);
  OpenFile f;
  EXPECT_EQ(card_.open("x", f), kResultNoCard);
  // A size whose blocks the table cannot map is a broken card.
  Bytes img = CardImageBuilder(4).build();
  // Offset 34 of the header holds the card size in Mbit. With the checksums repaired, the
  // impossible size is the fault that check reports.
  img[34] = 0xFF;
  img[35] = 0xFF;
  CardImageBuilder::fix_checksums(img);
  write_all(image_path(), img);
  ASSERT_TRUE(card_.load(image_path()));
  EXPECT_EQ(card_.check(), kResultBroken);
  // Nothing at the path at all.
  EXPECT_FALSE(card_.load(dir_ / "absent.raw"));
  // The failed load also drops the earlier card, so the result is no longer kResultBroken.
  EXPECT_EQ(card_.check(), kResultNoCard);
}

// The log callback is a plain function with no context argument, so the lines it collects live in
// a static.
std::vector<std::string>& card_warnings() {
  static std::vector<std::string> lines;
  return lines;
}
void capture_card_warning(int32_t level, const char* module, const char* message, uint32_t) {
  if (level == kVesperLogWarning && std::string(module) == "vesper::card") card_warnings().push_back(message);
}

// Cards whose tables or lengths cannot be valid, as a user might meet them:
// the load says so at once or the check refuses the card, with one line
// that names the fault, and the image is left as it was.
TEST_F(CardRawFileTest, DamagedTablesAndLengthsAreRefusedWithAReason) {
  // "first" in blocks 5 and 6, "second" in block 7; 59 data blocks.
  const Bytes valid = CardImageBuilder(4)
                          .add_file({.name = "first", .blocks = 2})
                          .add_file({.name = "second", .blocks = 1, .fill = 7})
                          .build();
  // Both directory copies get the same big-endian value, so there is no good copy to fall back on.
  // The link helper does the same for the tables.
  const auto entry = [](Bytes& img, int index, uint32_t field, uint16_t value) {
    for (uint32_t dir : {CardImageBuilder::kDir0, CardImageBuilder::kDir1}) {
      img[dir + 64 * index + field] = static_cast<uint8_t>(value >> 8);
      img[dir + 64 * index + field + 1] = static_cast<uint8_t>(value);
    }
  };
  const auto link = [](Bytes& img, uint16_t block, uint16_t next) {
    for (uint32_t bat : {CardImageBuilder::kBat0, CardImageBuilder::kBat1}) {
      img[bat + 10 + 2 * (block - 5)] = static_cast<uint8_t>(next >> 8);
      img[bat + 11 + 2 * (block - 5)] = static_cast<uint8_t>(next);
    }
  };
  constexpr uint32_t kFirst = 54, kCount = 56;
  // An empty reason means that no warning may be logged. A false loads stands for an image refused
  // for its size, before its tables matter.
  struct Case {
    const char* name;
    std::function<void(Bytes&)> damage;
    bool loads;
    int32_t check;
    std::string reason;  // the line's text after the path
  };
  const std::string path = path_to_utf8(image_path());
  // For the loop, the count is raised to 3 so that the walk 5, 6 goes on and meets 5 again. For
  // the shared block, "second" starts at 6, where its one-block chain ends properly, so the
  // overlap is the fault. The size rows have 63 and 65 blocks, or 516096 and 532480 bytes, against
  // the 64 declared.
  const Case cases[] = {
      {"valid", [](Bytes&) {}, true, kResultReady, ""},
      {"more blocks than the card", [&](Bytes& i) { entry(i, 0, kCount, 60); }, true, kResultBroken,
       " is damaged: file 0 holds 60 blocks, more than the card's 59 data blocks"},
      {"first block in the system area", [&](Bytes& i) { entry(i, 1, kFirst, 3); }, true, kResultBroken,
       " is damaged: file 1 starts at block 3, in the system area"},
      {"first block 0xFFFF", [&](Bytes& i) { entry(i, 1, kFirst, 0xFFFF); }, true, kResultBroken,
       " is damaged: file 1 has no first block"},
      {"chain looping", [&](Bytes& i) { entry(i, 0, kCount, 3), link(i, 6, 5); }, true, kResultBroken,
       " is damaged: the chain of file 0 loops back to block 5"},
      {"chain leaving the card", [&](Bytes& i) { link(i, 5, 64); }, true, kResultBroken,
       " is damaged: the chain of file 0 leaves the card at block 64"},
      {"chain into the system area", [&](Bytes& i) { link(i, 5, 2); }, true, kResultBroken,
       " is damaged: the chain of file 0 leaves the card at block 2"},
      {"chain shorter than its file", [&](Bytes& i) { entry(i, 0, kCount, 3); }, true, kResultBroken,
       " is damaged: the chain of file 0 ends after 2 of its 3 blocks"},
      {"chain longer than its file", [&](Bytes& i) { link(i, 6, 7); }, true, kResultBroken,
       " is damaged: the chain of file 0 runs past its 2 blocks"},
      {"two files in one block", [&](Bytes& i) { entry(i, 1, kFirst, 6); }, true, kResultBroken,
       " is damaged: files 0 and 1 share block 6"},
      {"truncated", [](Bytes& i) { i.resize(i.size() - kB); }, false, kResultNoCard,
       ": it holds 516096 bytes, fewer than the 524288 of its 4 Mbit header"},
      {"larger than declared", [](Bytes& i) { i.resize(i.size() + kB, 0xFF); }, false, kResultNoCard,
       ": it holds 532480 bytes, more than the 524288 of its 4 Mbit header"},
  };
  // The callback applies beyond this test, so it must be removed at the end. An ASSERT placed
  // directly in the loop would return early and leave it installed.
  set_log_callback(capture_card_warning);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    card_warnings().clear();
    Bytes img = valid;
    c.damage(img);
    // With valid checksums, the tables and lengths themselves must be what gets the image refused.
    CardImageBuilder::fix_checksums(img);
    write_all(image_path(), img);
    CardRawFile card;
    card.init("GQTE", "01");
    EXPECT_EQ(card.load(image_path()), c.loads);
    EXPECT_EQ(card.check(), c.check);
    // The second call must give the same result without logging the warning again.
    EXPECT_EQ(card.check(), c.check);
    if (c.reason.empty()) {
      EXPECT_TRUE(card_warnings().empty());
    } else {
      const std::string line = (c.loads ? "Card image '" : "Cannot use card image '") + path + "'" + c.reason;
      EXPECT_EQ(card_warnings(), std::vector<std::string>{line}) << "one line, however often it is checked";
    }
    // Unloading comes before the comparison, so a write made while letting go of the card would
    // show up too.
    card.unload();
    EXPECT_EQ(read_all(image_path()), img) << "the image is left as it was";
  }
  set_log_callback(nullptr);
}

}  // namespace
}  // namespace vesper::card

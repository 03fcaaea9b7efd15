/*
 * Runs a card that is kept as a folder of VTI files, one per save, against real files in a scratch
 * directory. Tests write files with vti_bytes and save, load the folder, then call the card and
 * read the files back to see what reached the disk. The codes given to init go into the names of
 * created files, so init comes before load. Several tests also follow the card's state: once a
 * load or a write fails, check and later calls return that error.
 */
#include "vesper/card/card_vti_folder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "support/scratch_dir.h"
#include "vesper/io/file_stream.h"

namespace vesper::card {
namespace {

using Bytes = std::vector<uint8_t>;

// A VTI file: a big-endian entry (written byte by byte here) and data.
Bytes vti_bytes(const char* game, const char* company, const std::string& name, uint16_t blocks,
                size_t data_size) {
  // The block count and the data size are set independently, so a test can build a file whose
  // entry disagrees with its length.
  Bytes b(64 + data_size, 0);
  std::memcpy(b.data(), game, 4);
  std::memcpy(b.data() + 4, company, 2);
  // A name of 32 bytes fills the field with no terminator; a shorter one is followed by the zeros
  // from the constructor.
  std::memcpy(b.data() + 8, name.data(), std::min<size_t>(32, name.size()));
  std::memset(b.data() + 44, 0xFF, 4);
  // The count sits at offsets 56 and 57, high byte first: 3 blocks are stored as 00 03.
  b[56] = static_cast<uint8_t>(blocks >> 8);
  b[57] = static_cast<uint8_t>(blocks);
  return b;
}

void put(const std::filesystem::path& p, const Bytes& b) {
  // The stream closes when the function returns, so the bytes are in the file before the card
  // looks at it.
  std::ofstream out(p, std::ios::binary);
  out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

class CardVtiFolderTest : public ::testing::Test {
 protected:
  std::filesystem::path folder() const { return dir_ / "Card A"; }
  // The folder is not made by the fixture itself, which lets a test start with a missing one.
  void make_folder() { std::filesystem::create_directories(folder()); }
  void save(const std::string& file, const Bytes& b) { put(folder() / file, b); }
  // A failed ASSERT leaves only this helper, not the test that called it.
  void load_ok() {
    card_.init("WXYZ", "AB");
    ASSERT_TRUE(card_.load(folder()));
    ASSERT_EQ(card_.check(), kResultReady);
  }
  test_support::ScratchDir dir_{"card-vti"};
  // Declared after dir_, so the card is destroyed before the scratch directory.
  CardVtiFolder card_;
};

TEST(VtiNames, AreMadeFromTheIdentityWithUnsafeBytesReplaced) {
  EXPECT_EQ(make_vti_name("WXYZ", "AB", "save:1"), "AB-WXYZ-save_1.vti");
  // Nine bytes between a and z are replaced, each by one underscore, including the control byte
  // 0x01.
  EXPECT_EQ(make_vti_name("WXYZ", "AB", "a<>\"/\\|?*\x01z"), "AB-WXYZ-a_________z.vti");
  EXPECT_EQ(make_vti_name("WXY", "AB", "x"), "");                       // short game code
  EXPECT_EQ(make_vti_name("WXYZ", "A", "x"), "");                       // short company
  EXPECT_EQ(make_vti_name("WXYZ", "AB", std::string(33, 'n')), "");     // long name
  // Converting the literal stops at its zero byte, so the function gets only "WX". The next line
  // passes the length 4 explicitly to bring the zero byte itself to the check.
  EXPECT_EQ(make_vti_name("WX\0Z", "AB", "x"), "");                     // zero byte (short)
  EXPECT_EQ(make_vti_name(std::string_view("WX\0Z", 4), "AB", "x"), "");  // zero byte
  EXPECT_TRUE(is_canonical_vti_name("AB-WXYZ-save_1.vti"));
  EXPECT_FALSE(is_canonical_vti_name("AB-WXYZ-save:1.vti"));
  EXPECT_FALSE(is_canonical_vti_name("ABWXYZ-save.vti"));
  // The prefix takes 8 bytes and the extension 4, so nothing is left for the name.
  EXPECT_FALSE(is_canonical_vti_name("AB-WXYZ-.vti"));  // 12 bytes
}

TEST_F(CardVtiFolderTest, EmptyFolderIsAnEmptyCardAndMissingFolderIsNone) {
  EXPECT_FALSE(card_.load(folder()));
  EXPECT_EQ(card_.check(), kResultNoCard);
  // Both start at 1 so that the 0 expected in mbit must have been written by probe.
  int32_t mbit = 1;
  int32_t sector = 1;
  EXPECT_EQ(card_.probe(folder(), mbit, sector), kResultNoCard);
  EXPECT_EQ(mbit, 0);
  make_folder();
  load_ok();
  int32_t bytes = 0;
  int32_t entries = 0;
  card_.free_blocks(bytes, entries);
  // 2043 blocks of 8192 bytes. A card of 128 Mbit has 2048 blocks, so five are not available to
  // saves.
  EXPECT_EQ(bytes, 16736256);
  EXPECT_EQ(entries, 127);
  EXPECT_EQ(card_.probe(folder(), mbit, sector), kResultReady);
  EXPECT_EQ(mbit, 128);
  EXPECT_EQ(sector, 8192);
  EXPECT_TRUE(card_.path().empty());
}

TEST_F(CardVtiFolderTest, LoadKeepsOnlyFilesNamedAfterTheirEntry) {
  make_folder();
  // This file and the next differ only in the case of the company code, so the test needs a file
  // system that tells such names apart.
  save("AB-WXYZ-save_1.vti", vti_bytes("WXYZ", "AB", "save:1", 1, 8192));
  // Canonical, but the entry says company AB.
  save("ab-WXYZ-save_1.vti", vti_bytes("WXYZ", "AB", "save:1", 1, 8192));
  save("AB-WXYZ-x.VTI", vti_bytes("WXYZ", "AB", "x", 1, 8192));
  save("notes.txt", Bytes(3, 0));
  // A directory with a well-formed save name must be passed over too.
  std::filesystem::create_directories(folder() / "AB-WXYZ-dir.vti");
  load_ok();
  ASSERT_EQ(card_.entries().size(), 1u);
  EXPECT_EQ(card_.entries()[0].file_name, "AB-WXYZ-save_1.vti");
  OpenFile f;
  // The save is opened by the name in its entry, with the colon, not by the name of its file.
  EXPECT_EQ(card_.open("save:1", f), kResultReady);
}

struct BadFolderCase {
  const char* why;
  uint16_t blocks;
  size_t data_size;
  int files;
  int32_t state;
};

class CardVtiFolderBad : public CardVtiFolderTest,
                         public ::testing::WithParamInterface<BadFolderCase> {};

TEST_P(CardVtiFolderBad, StopsTheLoad) {
  const BadFolderCase& c = GetParam();
  make_folder();
  // Names count up from s0 and match their entries, so the load fails on sizes or on the number of
  // files and not on a name.
  for (int i = 0; i < c.files; ++i) {
    const std::string name = "s" + std::to_string(i);
    save("AB-WXYZ-" + name + ".vti", vti_bytes("WXYZ", "AB", name, c.blocks, c.data_size));
  }
  card_.init("WXYZ", "AB");
  EXPECT_FALSE(card_.load(folder())) << c.why;
  EXPECT_EQ(card_.check(), c.state) << c.why;
  EXPECT_TRUE(card_.entries().empty()) << c.why;
  OpenFile f;
  // An unusable card answers create with the code that stopped the load, not with one of its own.
  EXPECT_EQ(card_.create("new", 8192, f), c.state) << c.why;
}

// The second row has a size that agrees with its count of 0 blocks and is refused all the same. In
// the third, 3 blocks would need 24576 bytes and the file has 8192. The last row is one file more
// than the 127 entries a card can hold, and gives a different code from the damaged files.
INSTANTIATE_TEST_SUITE_P(
    Table, CardVtiFolderBad,
    ::testing::Values(BadFolderCase{"one byte short of its block", 1, 8191, 1, kResultIoError},
                      BadFolderCase{"entry without blocks", 0, 0, 1, kResultIoError},
                      BadFolderCase{"block count larger than the file", 3, 8192, 1, kResultIoError},
                      BadFolderCase{"128 valid files", 1, 8192, 128, kResultBroken}));

TEST_F(CardVtiFolderTest, CreateWritesAWholeFileAndDeleteKeepsIndices) {
  make_folder();
  load_ok();
  OpenFile f;
  // The handle is reused, so after the loop it belongs to "c", the third save.
  for (const char* name : {"a", "b", "c"}) ASSERT_EQ(card_.create(name, 2 * 8192, f), kResultReady);
  EXPECT_EQ(f.file_no, 2);
  const Bytes file = read_file(folder() / "AB-WXYZ-c.vti").value_or(Bytes{});
  // The entry's 64 bytes come first, then both blocks, though nothing has been written to the save
  // yet.
  ASSERT_EQ(file.size(), 2u * 8192 + 64);
  const DirEntry e = entry_from_disk(file.data());
  EXPECT_EQ(e.icon_address, kNoAddress);
  EXPECT_EQ(e.comment_address, kNoAddress);
  EXPECT_EQ(e.permissions, 4);
  EXPECT_EQ(e.block_count, 2);
  // Two saves of two blocks each were created before this one, yet its first block is still 5, so
  // the number does not tell where a save lies among the others.
  EXPECT_EQ(e.first_block, 5);

  ASSERT_EQ(card_.delete_index(0), kResultReady);
  // Deleting moves the file into a subfolder instead of erasing it.
  EXPECT_TRUE(std::filesystem::exists(folder() / "_deleted" / "AB-WXYZ-a.vti"));
  EXPECT_FALSE(std::filesystem::exists(folder() / "AB-WXYZ-a.vti"));
  ASSERT_EQ(card_.open("b", f), kResultReady);
  // The other saves keep their indices, so a file number held by a caller still means the same
  // save after a deletion.
  EXPECT_EQ(f.file_no, 1);
  ASSERT_EQ(card_.open("c", f), kResultReady);
  EXPECT_EQ(f.file_no, 2);
  EXPECT_EQ(card_.delete_index(0), kResultNoFile);
  ASSERT_EQ(card_.create("d", 8192, f), kResultReady);
  // The free index 0 is taken again before a new one is added at the end.
  EXPECT_EQ(f.file_no, 0);
  EXPECT_EQ(card_.create("d", 8192, f), kResultExist);
  // 2044 blocks is one more than even an empty card offers.
  EXPECT_EQ(card_.create("e", 2044 * 8192, f), kResultInsSpace);
  EXPECT_EQ(card_.create(std::string(33, 'n'), 8192, f), kResultNameTooLong);
  // 100 is not a whole number of 8192-byte blocks.
  EXPECT_EQ(card_.create("e", 100, f), kResultFatal);
}

TEST_F(CardVtiFolderTest, ReadsAndWritesNeedAnOpenSaveInsideItsData) {
  make_folder();
  save("AB-WXYZ-two.vti", vti_bytes("WXYZ", "AB", "two", 2, 2 * 8192));
  load_ok();
  // Filling in a handle by hand does not open it: index 0 holds a save, but the write below is
  // refused.
  OpenFile f{0, 0};
  uint8_t buf[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  EXPECT_EQ(card_.write(f, buf, 8), kResultNoCard);  // not opened
  ASSERT_EQ(card_.fast_open(0, f), kResultReady);
  // Origin 2 counts back from the end, so a positive 8 gives 16384 - 8 = 16376.
  card_.seek(f, 8, 2);
  EXPECT_EQ(f.offset, 16376);
  ASSERT_EQ(card_.write(f, buf, 8), kResultReady);
  EXPECT_EQ(f.offset, 16376);  // the position stays
  // 16376 + 9 is 16385, one byte past the data.
  EXPECT_EQ(card_.write(f, buf, 9), kResultLimit);
  // Seeking before the start is not refused here; the read that follows reports it.
  card_.seek(f, -1, 0);
  EXPECT_EQ(card_.read(f, buf, 1), kResultLimit);
  // The save is still open and nothing was flushed, so the write itself must have reached the
  // file.
  const Bytes file = read_file(folder() / "AB-WXYZ-two.vti").value_or(Bytes{});
  ASSERT_EQ(file.size(), 64u + 16384);
  // A position in the save lies 64 bytes further on in the file, behind the entry.
  EXPECT_EQ(file[64 + 16376], 1);
  EXPECT_EQ(file[64 + 16383], 8);
  card_.seek(f, 16376, 0);
  uint8_t back[8] = {};
  ASSERT_EQ(card_.read(f, back, 8), kResultReady);
  EXPECT_EQ(std::memcmp(back, buf, 8), 0);
  EXPECT_EQ(card_.close(f), kResultReady);
  // The first close made the handle invalid, so the second finds no open save.
  EXPECT_EQ(card_.close(f), kResultNoFile);
}

TEST_F(CardVtiFolderTest, RenameRewritesTheFileUnderItsNewName) {
  make_folder();
  save("AB-WXYZ-save_1.vti", vti_bytes("WXYZ", "AB", "save:1", 1, 8192));
  load_ok();
  // "save?1" also becomes save_1: the same file is rewritten in place.
  ASSERT_EQ(card_.rename("save:1", "save?1"), kResultReady);
  Bytes file = read_file(folder() / "AB-WXYZ-save_1.vti").value_or(Bytes{});
  ASSERT_EQ(file.size(), 64u + 8192);
  EXPECT_STREQ(reinterpret_cast<const char*>(file.data() + 8), "save?1");
  ASSERT_EQ(card_.rename("save?1", "other"), kResultReady);
  // With a different file name the save moves: the new file appears and the old one must go, or a
  // reload would list both.
  EXPECT_FALSE(std::filesystem::exists(folder() / "AB-WXYZ-save_1.vti"));
  EXPECT_TRUE(std::filesystem::exists(folder() / "AB-WXYZ-other.vti"));
  EXPECT_EQ(card_.rename("gone", "x"), kResultNoFile);
  // Reloading finds the save under its new name.
  ASSERT_TRUE(card_.load(folder()));
  OpenFile f;
  EXPECT_EQ(card_.open("other", f), kResultReady);
}

TEST_F(CardVtiFolderTest, OpenOfANameWhoseFileIsForeignMakesTheFolderUnusable) {
  make_folder();
  save("AB-WXYZ-taken.vti", Bytes(10, 0));  // too short to be a save
  save("AB-WXYZ-ok.vti", vti_bytes("WXYZ", "AB", "ok", 1, 8192));
  // The short file stops the load; list a folder without it first.
  std::filesystem::rename(folder() / "AB-WXYZ-taken.vti", dir_ / "aside");
  load_ok();
  // The short file comes back only after the load, so the card's list does not know it.
  std::filesystem::rename(dir_ / "aside", folder() / "AB-WXYZ-taken.vti");
  OpenFile f;
  EXPECT_EQ(card_.open("missing", f), kResultNoFile);
  // No listed save is called "taken", but its file name is in use on the disk. That counts as a
  // damaged folder, unlike "missing", which has no file at all.
  EXPECT_EQ(card_.open("taken", f), kResultIoError);
  EXPECT_EQ(card_.check(), kResultIoError);
  // The error sticks: even the good save can no longer be opened.
  EXPECT_EQ(card_.open("ok", f), kResultIoError);
}

TEST_F(CardVtiFolderTest, FlushWritesChangedStatusIntoTheFile) {
  make_folder();
  save("AB-WXYZ-s.vti", vti_bytes("WXYZ", "AB", "s", 1, 8192));
  load_ok();
  FileStatus st{};
  ASSERT_EQ(card_.get_status(0, st), kResultReady);
  st.icon_address = 0x40;
  st.comment_address = 0;
  ASSERT_EQ(card_.set_status(0, st), kResultReady);
  // set_status changes only the entry in memory and marks it; the file keeps its old bytes until
  // flush.
  EXPECT_TRUE(card_.entries()[0].dirty);
  ASSERT_EQ(card_.flush(), kResultReady);
  EXPECT_FALSE(card_.entries()[0].dirty);
  const Bytes file = read_file(folder() / "AB-WXYZ-s.vti").value_or(Bytes{});
  EXPECT_EQ(entry_from_disk(file.data()).icon_address, 0x40u);
  // A failed write takes the file's entry back.
  ASSERT_EQ(card_.set_status(0, st), kResultReady);
  // With the file gone, flush has to fail rather than create it again.
  std::filesystem::remove(folder() / "AB-WXYZ-s.vti");
  EXPECT_EQ(card_.flush(), kResultIoError);
  EXPECT_EQ(card_.check(), kResultIoError);
}

}  // namespace
}  // namespace vesper::card

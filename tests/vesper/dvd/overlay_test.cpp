// Overlay files: new files and directories with stable numbers, disc files
// replaced in place, refused overlays with their messages, and removal.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dvd_fixture.h"
#include "vesper/dvd/dvd.h"
#include "vesper/dvd/file_table.h"

namespace {

using dvd_test::LogCapture;
using dvd_test::MemoryFile;
using dvd_test::OverlayTest;
using dvd_test::pattern;

// Fails softly: an entry that does not open, a read of 0 bytes and a read error (negative n) each
// give an empty vector, so a comparison with a non-empty pattern fails at the caller. The buffer
// takes its size from the opened file's length, so a wrong length shows up as well as wrong bytes.
std::vector<uint8_t> read_all(int32_t entry) {
  vesper::dvd::FileInfo file;
  if (!vesper::dvd::fast_open(entry, &file)) {
    return {};
  }
  std::vector<uint8_t> bytes(file.length);
  const int32_t n = vesper::dvd::read_prio(&file, bytes.data(), file.length, 0, 2);
  vesper::dvd::close(&file);
  bytes.resize(n > 0 ? static_cast<size_t>(n) : 0);
  return bytes;
}

TEST_F(OverlayTest, NewPathsGetStableNumbersAfterTheDiscEntries) {
  // A disc of its own, so that no earlier test has numbered these paths.
  const std::string disc = dvd_test::write_disc("dvd_numbers.iso", {{"/one", {1}}, {"/two", {2}}});
  ASSERT_TRUE(vesper::dvd::initialize(disc.c_str()));
  const int32_t count = static_cast<int32_t>(vesper::dvd::get_entry_count());
  // The root and two files make 3 entries. New paths are numbered from there: /new is 3, /new/dir
  // is 4 and the file is 5.
  ASSERT_EQ(count, 3);
  MemoryFile file{pattern(5, 0x90)};
  const VesperDvdOverlayFile items[] = {{"/new/dir/file.bin", user(file), 5}};
  // The second round registers the same list again and must get the same three numbers, not the
  // next free ones.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    // -2 is neither an entry number nor the -1 of a refusal, so a call that leaves the slot alone
    // cannot pass for either.
    int32_t entry = -2;
    ASSERT_TRUE(vesper_dvd_overlay_files(items, 1, &entry));
    EXPECT_EQ(vesper::dvd::convert_path_to_entry("/new"), count);
    EXPECT_EQ(vesper::dvd::convert_path_to_entry("/new/dir"), count + 1);
    EXPECT_EQ(entry, count + 2);
    EXPECT_EQ(vesper::dvd::convert_path_to_entry("/new/dir/file.bin"), count + 2);
  }
  EXPECT_EQ(vesper::dvd::get_entry_count(), 3u);  // still the disc's own count
  EXPECT_EQ(read_all(count + 2), pattern(5, 0x90));
  char path[64];
  ASSERT_TRUE(vesper::dvd::convert_entry_to_path(count + 1, path, sizeof path));
  // A directory's path comes back with a closing slash, though the lookups above go without one.
  EXPECT_STREQ(path, "/new/dir/");
  // The numbers survive a removal and a new registration of the same disc.
  ASSERT_TRUE(vesper_dvd_overlay_files(nullptr, 0, nullptr));
  // Removal takes the path out of the table but does not free its number: the registration below
  // gets count + 2 again.
  EXPECT_EQ(vesper::dvd::convert_path_to_entry("/new"), -1);
  const VesperDvdOverlayFile shouting[] = {{"/NEW/Dir/file.bin", user(file), 5}};
  int32_t entry = -2;
  ASSERT_TRUE(vesper_dvd_overlay_files(shouting, 1, &entry));
  EXPECT_EQ(entry, count + 2);  // the numbering ignores case
  // and so does a lookup that finds the name in another case only.
  EXPECT_EQ(vesper::dvd::convert_path_to_entry("/new/dir/file.bin"), count + 2);
}

TEST_F(OverlayTest, AnOverlayReplacesADiscFileUnderItsEntryNumber) {
  // Looked up before the overlay exists, so the checks below compare with the number the disc
  // itself gave the file.
  const int32_t disc_entry = vesper::dvd::convert_path_to_entry("/a.bin");
  MemoryFile file{pattern(0x20, 0xA0)};
  // Size and content both differ from the disc's /a.bin, which holds 0x100 bytes counting up from
  // 0. The overlay has 0x20 bytes counting up from 0xA0, so neither can be mistaken for the disc's
  // data.
  const VesperDvdOverlayFile item{"/a.bin", user(file), 0x20};
  int32_t entry = -2;
  ASSERT_TRUE(vesper_dvd_overlay_files(&item, 1, &entry));
  EXPECT_EQ(entry, disc_entry);
  EXPECT_EQ(vesper::dvd::convert_path_to_entry("/a.bin"), disc_entry);
  EXPECT_EQ(read_all(disc_entry), pattern(0x20, 0xA0));  // the overlay's size and bytes
  const vesper::dvd::FileTableEntry* table = vesper::dvd::get_file_table();
  bool found = false;
  // The root's size_or_next is the end of the whole table and bounds the walk. Rows are matched by
  // entry_number, not by their index, and `found` keeps the test from passing when no row matches.
  for (uint32_t i = 0; i < table[0].size_or_next; ++i) {
    if (table[i].entry_number == disc_entry) {
      EXPECT_TRUE(table[i].overlay);
      EXPECT_EQ(table[i].size_or_next, 0x20u);
      found = true;
    }
  }
  EXPECT_TRUE(found);
}

TEST_F(OverlayTest, RefusedOverlaysKeepMinusOneAndLogWhy) {
  LogCapture log;
  MemoryFile file{pattern(4, 0)};
  const VesperDvdOverlayFile items[] = {
      {"/a.bin/y.bin", user(file), 4},        // a disc file used as a folder
      {"/sys", user(file), 4},                // a disc directory used as a file
      {"rel/x.bin", user(file), 4},           // not absolute
      {"", user(file), 4},                    // empty
      {"/big.bin", user(file), 1ull << 32},   // 4 GiB
      {"/ok/fine.bin", user(file), 4},        // accepted beside the refused ones
  };
  // Left uninitialised: the call has to fill all six slots, those of refused items too.
  int32_t entries[6];
  // The call succeeds although five of its six items are refused; a refusal shows only in that
  // item's slot and in the log.
  ASSERT_TRUE(vesper_dvd_overlay_files(items, 6, entries));
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(entries[i], -1) << i;
  }
  // A lower bound and not an exact number, since /ok needs a number too and tests run earlier in
  // the process may have used up some.
  EXPECT_GE(entries[5], static_cast<int32_t>(vesper::dvd::get_entry_count()));
  EXPECT_EQ(vesper::dvd::convert_path_to_entry("/ok/fine.bin"), entries[5]);
  // The lines do not follow the order of the items. Bad paths and sizes (items 2 to 4) are
  // reported before the conflicts with the disc's tree (items 0 and 1). Comparing the whole list
  // also shows that the accepted file logs nothing.
  EXPECT_EQ(LogCapture::lines(), (std::vector<std::string>{
                                     "Overlay path rel/x.bin does not start with /",
                                     "Overlay path  does not start with /",
                                     "Overlay file sizes above 4 GiB are not supported: /big.bin",
                                     "Overlay file /a.bin/y.bin needs directory that's already a file!",
                                     "Overlay file /sys overlaps directory with same name!",
                                 }));
}

TEST_F(OverlayTest, RemovingAllOverlaysRestoresTheDiscTableAndResetsALostDirectory) {
  std::vector<std::string> before;
  const vesper::dvd::FileTableEntry* table = vesper::dvd::get_file_table();
  for (uint32_t i = 0; i < table[0].size_or_next; ++i) {
    // Name, number and position all go into the snapshot, so a renamed, renumbered or moved row
    // makes the comparison fail.
    before.push_back(table[i].name + "@" + std::to_string(table[i].entry_number));
  }
  MemoryFile a{pattern(4, 0)}, b{pattern(4, 1)};
  // One item replaces a disc file and the other adds directories, so the removal has to undo both
  // kinds of change.
  const VesperDvdOverlayFile items[] = {{"/a.bin", user(a), 4}, {"/mod/dir/b.bin", user(b), 4}};
  ASSERT_TRUE(vesper_dvd_overlay_files(items, 2, nullptr));
  ASSERT_TRUE(vesper::dvd::change_dir("/mod/dir"));
  // Taken while the directory still exists, because the message checked below has to name this
  // number.
  const int32_t dir_entry = vesper::dvd::convert_path_to_entry("");

  // Captured only from here on, because the single line expected below is meant to come from the
  // removal alone.
  LogCapture log;
  ASSERT_TRUE(vesper_dvd_overlay_files(nullptr, 0, nullptr));
  std::vector<std::string> after;
  // Fetched again, since the pointer taken before the two rebuilds need not point at the current
  // table.
  table = vesper::dvd::get_file_table();
  for (uint32_t i = 0; i < table[0].size_or_next; ++i) {
    after.push_back(table[i].name + "@" + std::to_string(table[i].entry_number));
    EXPECT_FALSE(table[i].overlay);
  }
  EXPECT_EQ(after, before);
  // 0x100 bytes again and not the overlay's 4: the file's data comes from the disc once more, not
  // just its row.
  EXPECT_EQ(read_all(vesper::dvd::convert_path_to_entry("/a.bin")), pattern(0x100, 0));
  ASSERT_EQ(LogCapture::lines().size(), 1u);
  EXPECT_EQ(LogCapture::lines()[0], "Current DVD directory /mod/dir/ with entryNum " +
                                        std::to_string(dir_entry) +
                                        " was lost during FST rebuild; resetting to root");
  char cwd[16];
  vesper::dvd::get_current_dir(cwd, sizeof cwd);
  EXPECT_STREQ(cwd, "/");
}

TEST_F(OverlayTest, OverlaysOutliveTheDiscAndMergeAgainWhenItReopens) {
  MemoryFile file{pattern(3, 7)};
  const VesperDvdOverlayFile item{"/late.bin", user(file), 3};
  vesper::dvd::shutdown();
  int32_t entry = -2;
  EXPECT_FALSE(vesper_dvd_overlay_files(&item, 1, &entry));  // no disc to merge into
  // The failed call still writes -1 over the -2.
  EXPECT_EQ(entry, -1);
  DiscTest::SetUp();
  // Nothing registers the item a second time, so /late.bin can only come from the list kept by the
  // call that returned false.
  EXPECT_EQ(read_all(vesper::dvd::convert_path_to_entry("/late.bin")), pattern(3, 7));
}

TEST(OverlayRegistration, OverlayFilesBeforeTheCallbacksAreFatal) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");  // a fresh process, nothing registered
  // A plain TEST without a fixture: a fixture's setup would run in the child process too, and if
  // it registered the callbacks the call would not die.
  EXPECT_DEATH(vesper_dvd_overlay_files(nullptr, 0, nullptr),
               "vesper_dvd_overlay_callbacks not called before vesper_dvd_overlay_files!");
}

}  // namespace

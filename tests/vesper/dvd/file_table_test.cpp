// Path lookup, entry-to-path conversion, the current directory and
// directory listing over the file table of a small disc.
#include "vesper/dvd/file_table.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "dvd_fixture.h"

namespace {

using dvd_test::DiscTest;

std::string path_of(int32_t entry) {
  char buffer[256];
  return vesper::dvd::convert_entry_to_path(entry, buffer, sizeof buffer) ? buffer : "(none)";
}

struct LookupCase {
  const char* path;
  const char* resolves_to;  // the canonical path, or null for "not found"
};

TEST_F(DiscTest, PathsResolveAbsoluteRelativeDottedAndByLetterCase) {
  const LookupCase absolute[] = {
      {"/", "/"},
      {"", "/"},  // the current directory
      {"/sys/../sys/./x", "/sys/x"},
      {"//sys///deep/y", "/sys/deep/y"},
      {"/..", "/"},  // the root is its own parent
      {"/sys/deep/../../ab", "/ab"},
      {"/a.bin/", "/a.bin"},  // a trailing "/" after a file name is accepted
      {"/zeta", "/zeta/"},
      {"/Data.bin", "/Data.bin"},
      // A name found only in another letter case resolves to it: the game
      // names some folders in both spellings.
      {"/data.bin", "/Data.bin"},
      {"/SYS/DEEP/Y", "/sys/deep/y"},
      {"/A", "/a"},  // the exact "/a" wins over "/a.bin" and "/ab" as always
      {"/a.bin/x", nullptr},   // a path cannot go through a file
      {"/a.bin/..", nullptr},
      {"/sys/nope", nullptr},
      {"/a.bi", nullptr},  // no prefix matches
  };
  for (const LookupCase& c : absolute) {
    SCOPED_TRACE(c.path);
    const int32_t entry = vesper::dvd::convert_path_to_entry(c.path);
    if (c.resolves_to == nullptr) {
      EXPECT_EQ(entry, -1);
    } else {
      EXPECT_EQ(path_of(entry), c.resolves_to);
    }
  }
  EXPECT_EQ(vesper::dvd::convert_path_to_entry("/"), 0);
  EXPECT_EQ(vesper::dvd::convert_path_to_entry(nullptr), -1);

  ASSERT_TRUE(vesper::dvd::change_dir("/sys/"));
  const LookupCase relative[] = {
      {"", "/sys/"}, {"x", "/sys/x"}, {"deep/y", "/sys/deep/y"}, {"../ab", "/ab"},
      {"./deep/", "/sys/deep/"}, {"/ab", "/ab"}, {"ab", nullptr},
  };
  for (const LookupCase& c : relative) {
    SCOPED_TRACE(c.path);
    const int32_t entry = vesper::dvd::convert_path_to_entry(c.path);
    EXPECT_EQ(c.resolves_to != nullptr ? path_of(entry) : std::to_string(entry),
              c.resolves_to != nullptr ? c.resolves_to : "-1");
  }
}

TEST_F(DiscTest, ChangeDirAcceptsOnlyDirectoriesAndReportsThePath) {
  char buffer[64];
  EXPECT_FALSE(vesper::dvd::change_dir("/a.bin"));
  EXPECT_FALSE(vesper::dvd::change_dir("/missing"));
  ASSERT_EQ(vesper::dvd::get_current_dir(buffer, sizeof buffer), 1);
  EXPECT_STREQ(buffer, "/");
  ASSERT_TRUE(vesper::dvd::change_dir("/sys/deep"));
  ASSERT_EQ(vesper::dvd::get_current_dir(buffer, sizeof buffer), 1);
  EXPECT_STREQ(buffer, "/sys/deep/");
  EXPECT_EQ(vesper::dvd::get_current_dir(buffer, 5), 1);  // cut, still 1
  EXPECT_STREQ(buffer, "/sys");
  EXPECT_EQ(vesper::dvd::get_current_dir(nullptr, 5), 0);
  ASSERT_TRUE(vesper::dvd::change_dir(".."));
  ASSERT_EQ(vesper::dvd::get_current_dir(buffer, sizeof buffer), 1);
  EXPECT_STREQ(buffer, "/sys/");
}

TEST_F(DiscTest, EntryToPathAddsASlashForDirectoriesAndRefusesAShortBuffer) {
  const int32_t deep = vesper::dvd::convert_path_to_entry("/sys/deep");
  char buffer[64];
  ASSERT_TRUE(vesper::dvd::convert_entry_to_path(deep, buffer, sizeof buffer));
  EXPECT_STREQ(buffer, "/sys/deep/");
  const uint32_t length = static_cast<uint32_t>(std::strlen("/sys/deep/"));
  EXPECT_TRUE(vesper::dvd::convert_entry_to_path(deep, buffer, length + 1));
  EXPECT_FALSE(vesper::dvd::convert_entry_to_path(deep, buffer, length));  // one byte short
  EXPECT_STREQ(buffer, "/sys/deep");
  EXPECT_TRUE(vesper::dvd::convert_entry_to_path(0, buffer, sizeof buffer));
  EXPECT_STREQ(buffer, "/");
  for (int32_t invalid : {-1, 11, 1000}) {
    std::strcpy(buffer, "stale");
    EXPECT_FALSE(vesper::dvd::convert_entry_to_path(invalid, buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "");  // emptied first
  }
}

std::vector<std::string> list(const char* path) {
  vesper::dvd::Dir dir;
  std::vector<std::string> names;
  if (!vesper::dvd::open_dir(path, &dir)) {
    return {"(not a directory)"};
  }
  vesper::dvd::DirEntry entry;
  while (vesper::dvd::read_dir(&dir, &entry)) {
    names.push_back(std::string(entry.name) + (entry.is_directory ? "/" : ""));
    EXPECT_EQ(path_of(static_cast<int32_t>(entry.entry_number)).substr(0, std::strlen(path)),
              path);
  }
  EXPECT_EQ(vesper::dvd::close_dir(&dir), 1);
  return names;
}

TEST_F(DiscTest, DirectoriesListTheirChildrenInByteOrderWithoutDescending) {
  // "Data.bin" sorts before lower case, "a" before "a.bin" (a prefix comes
  // first), and "a.bin" before "ab" ('.' is below 'b').
  EXPECT_EQ(list("/"), (std::vector<std::string>{"Data.bin", "a", "a.bin", "ab", "sys/", "zeta/"}));
  EXPECT_EQ(list("/sys"), (std::vector<std::string>{"deep/", "x"}));
  EXPECT_EQ(list("/sys/deep/"), (std::vector<std::string>{"y"}));
  EXPECT_EQ(list("/a.bin"), (std::vector<std::string>{"(not a directory)"}));
}

TEST_F(DiscTest, RewindRestartsAListingAndBadCursorsAreRefused) {
  vesper::dvd::Dir dir;
  ASSERT_TRUE(vesper::dvd::open_dir("/sys", &dir));
  vesper::dvd::DirEntry entry;
  ASSERT_TRUE(vesper::dvd::read_dir(&dir, &entry));
  ASSERT_TRUE(vesper::dvd::read_dir(&dir, &entry));
  EXPECT_FALSE(vesper::dvd::read_dir(&dir, &entry));
  vesper::dvd::rewind_dir(&dir);
  ASSERT_TRUE(vesper::dvd::read_dir(&dir, &entry));
  EXPECT_STREQ(entry.name, "deep");
  EXPECT_FALSE(vesper::dvd::read_dir(nullptr, &entry));
  EXPECT_FALSE(vesper::dvd::fast_open_dir(-1, &dir));
  EXPECT_FALSE(vesper::dvd::fast_open_dir(vesper::dvd::convert_path_to_entry("/ab"), &dir));
  vesper::dvd::Dir past{0, 500, 600};  // beyond the table
  EXPECT_FALSE(vesper::dvd::read_dir(&past, &entry));
}

}  // namespace

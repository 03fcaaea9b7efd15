// The file layer: names, files, children, listings and replacement.
#include "skellan/fs/fs.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "support/fifo_guard.h"
#include "support/scratch_dir.h"

namespace {

namespace fs = skellan::fs;
using fs::ErrorKind;

// Tests the file layer from pure name checks up to real files in a scratch folder. Most calls
// return a result with a value, an ErrorKind and a message, and the tests compare kind and message
// as well as success, since callers can see both. Files are prepared and read back with standard
// streams, so the layer's own reading and writing is not used to judge itself. Later tests cover
// replacement by rename, reads at absolute offsets and the refusal of anything but regular files.
std::string read_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_text(const std::filesystem::path& path, std::string_view text) {
  // The stream is a temporary, so the contents are written out and the file is closed before the
  // next statement opens it.
  std::ofstream(path, std::ios::binary) << text;
}

class FsTest : public testing::Test {
 protected:
  std::string path(std::string_view name) const { return (dir_ / name).string(); }

  test_support::ScratchDir scratch_{"skellan-fs"};
  // Refers to the path held by scratch_, so it must be declared after it: members are initialised
  // in order of declaration.
  const std::filesystem::path& dir_ = scratch_.path();
};

TEST(FsNames, SafeRelativePaths) {
  // A trailing slash is accepted, and "..." is an ordinary name because just "." and ".." have a
  // special meaning.
  for (const char* ok : {"a/b", "a/", "a.txt", "a\\b", "...", "a b/c"}) {
    EXPECT_TRUE(fs::is_safe_relative_path(ok)) << ok;
  }
  // Refused are empty paths, a slash or backslash in front, a colon, empty parts as in "a//b", and
  // "." or ".." at any position, even when "a/../b" would stay inside the folder.
  for (const char* bad : {"", "/a", "\\a", "C:x", "a//b", "./a", "a/../b", "..", "a/.", "x:y/../"}) {
    EXPECT_FALSE(fs::is_safe_relative_path(bad)) << bad;
  }
  EXPECT_TRUE(fs::is_safe_file_name("name.txt"));
  EXPECT_FALSE(fs::is_safe_file_name("dir/name.txt"));
  // A single trailing slash is enough to refuse a file name, though the same form passes as a
  // relative path.
  EXPECT_FALSE(fs::is_safe_file_name("name/"));
}

TEST(FsNames, FileNamesAndSchemes) {
  // Both kinds of slash separate parts, and trailing ones are dropped first, so this gives "dir"
  // and not an empty name. For "/" nothing is left.
  EXPECT_EQ(fs::file_name_of("C:\\dir\\"), "dir");
  EXPECT_EQ(fs::file_name_of("/"), "");
  EXPECT_EQ(fs::file_name_of("C:"), "C:");
  EXPECT_EQ(fs::file_name_of(""), "");
  EXPECT_EQ(fs::file_name_of("/a/b/c.iso"), "c.iso");
  // A location with a scheme is not taken apart like a path, even if it ends in what looks like a
  // file name.
  EXPECT_EQ(fs::location_file_name("bookmark://abc/d.iso"), "");
  EXPECT_TRUE(fs::has_scheme("x://y"));
  // At least one character must stand before "://" for it to count as a scheme.
  EXPECT_FALSE(fs::has_scheme("://y"));
  EXPECT_FALSE(fs::has_scheme("ab"));
  EXPECT_EQ(fs::location_state("x://y"), ErrorKind::unsupported);
  EXPECT_EQ(fs::path_state(""), ErrorKind::not_found);
}

TEST_F(FsTest, OpenFileRefusalsAndMissingFiles) {
  EXPECT_EQ(fs::open_file("", fs::OpenMode::read).message, "Location is empty");
  EXPECT_EQ(fs::open_file("", fs::OpenMode::read).kind, ErrorKind::not_found);
  EXPECT_EQ(fs::open_file("bookmark://x", fs::OpenMode::read).message,
            "Bookmarks are not supported on this platform");
  EXPECT_EQ(fs::open_file("http://x/y", fs::OpenMode::read).message, "Location scheme is not supported");
  auto missing = fs::open_file(path("missing.bin"), fs::OpenMode::read);
  EXPECT_EQ(missing.kind, ErrorKind::not_found);
  EXPECT_FALSE(missing.message.empty());
  // "://y" has no scheme: it is opened as a path (and missing here).
  EXPECT_EQ(fs::open_file("://y", fs::OpenMode::read).kind, ErrorKind::not_found);
}

TEST_F(FsTest, WriteReadAppendAndErrors) {
  {
    auto opened = fs::open_file(path("f.txt"), fs::OpenMode::write);
    ASSERT_TRUE(opened.ok()) << opened.message;
    EXPECT_TRUE(opened.value.write("hello"));
    EXPECT_TRUE(opened.value.close());
    EXPECT_TRUE(opened.value.close());  // already closed
  }
  {
    auto opened = fs::open_file(path("f.txt"), fs::OpenMode::append);
    ASSERT_TRUE(opened.ok());
    EXPECT_TRUE(opened.value.write(" world"));
  }  // destruction closes
  auto reader = fs::open_file(path("f.txt"), fs::OpenMode::read);
  ASSERT_TRUE(reader.ok());
  // The 5 bytes of "hello" and the 6 of " world" make 11, which shows that append kept the old
  // contents.
  EXPECT_EQ(reader.value.size(), 11u);
  EXPECT_FALSE(reader.value.write("x"));
  EXPECT_EQ(reader.value.error(), "File is not writable");
  char buffer[16] = {};
  EXPECT_TRUE(reader.value.seek(6));
  // From offset 6 there are 5 bytes left, so a request for 16 returns 5. A short count is how the
  // end of the file shows.
  EXPECT_EQ(reader.value.read(buffer, sizeof buffer), 5u);
  EXPECT_EQ(std::string(buffer, 5), "world");
  // The message of the refused write is gone as well, so a caller must read error() before making
  // further calls.
  EXPECT_EQ(reader.value.error(), "");  // the end of the file is no error
  // 2^63 is one more than the largest signed 64-bit offset, so it is refused before it could turn
  // negative.
  EXPECT_FALSE(reader.value.seek(uint64_t{1} << 63));
  EXPECT_EQ(reader.value.error(), "File offset is too large");

  fs::File moved = std::move(reader.value);
  EXPECT_FALSE(reader.value.is_open());
  EXPECT_TRUE(moved.is_open());

  fs::File closed;
  EXPECT_TRUE(closed.write(""));  // an empty write succeeds even when closed
  EXPECT_FALSE(closed.write("x"));
  EXPECT_EQ(closed.error(), "File is not open");
  EXPECT_EQ(closed.read(buffer, 1), 0u);
  EXPECT_EQ(closed.error(), "File is not open");
  // Flushing a closed file succeeds because nothing is pending, whereas a read or a non-empty
  // write reports an error.
  EXPECT_TRUE(closed.flush());
  EXPECT_EQ(closed.size(), 0u);
}

TEST_F(FsTest, ChildrenAreSafeAndCreatedExclusively) {
  EXPECT_EQ(fs::child(dir_.string(), "../x").message, "Child path must be a safe relative path");
  EXPECT_EQ(fs::child("bookmark://f", "x").message, "Bookmarks are not supported");
  EXPECT_EQ(fs::child("x://f", "x").message, "Folder scheme is not supported");
  // child looks up something that exists; a safe name alone is not enough.
  EXPECT_EQ(fs::child(dir_.string(), "nope").kind, ErrorKind::not_found);
  EXPECT_EQ(fs::create_child("", "a").message, "Folder location is empty");
  EXPECT_EQ(fs::create_child(dir_.string(), "a/b").message, "Child name must be a safe file name");

  auto created = fs::create_child(dir_.string(), "new.bin");
  ASSERT_TRUE(created.ok()) << created.message;
  EXPECT_EQ(created.value, path("new.bin"));
  EXPECT_TRUE(std::filesystem::is_regular_file(created.value));
  EXPECT_EQ(std::filesystem::file_size(created.value), 0u);
  EXPECT_EQ(fs::child(dir_.string(), "new.bin").value, path("new.bin"));

  write_text(path("keep.txt"), "old");
  // Creation is exclusive: an existing file is reported and keeps its contents instead of being
  // truncated.
  auto again = fs::create_child(dir_.string(), "keep.txt");
  EXPECT_EQ(again.kind, ErrorKind::already_exists);
  EXPECT_EQ(again.message, "Child already exists");
  EXPECT_EQ(read_text(path("keep.txt")), "old");
}

TEST_F(FsTest, ListFolderSortsByNameAndReportsMissingFolders) {
  write_text(path("b.txt"), "");
  write_text(path("A.txt"), "");
  // The folder is sorted among the files by name, not put in front of them: 'A' is 0x41, 'a' 0x61
  // and 'b' 0x62.
  std::filesystem::create_directory(path("a-dir"));
  auto listed = fs::list_folder(dir_.string());
  ASSERT_TRUE(listed.ok()) << listed.message;
  ASSERT_EQ(listed.value.size(), 3u);
  EXPECT_EQ(listed.value[0].name, "A.txt");  // bytes: 'A' < 'a'
  EXPECT_EQ(listed.value[1].name, "a-dir");
  EXPECT_TRUE(listed.value[1].is_directory);
  EXPECT_EQ(listed.value[2].location, path("b.txt"));
  EXPECT_EQ(fs::list_folder(path("missing")).kind, ErrorKind::not_found);
}

TEST_F(FsTest, ReplaceFileSwapsWholeFilesOrLeavesTheDestination) {
  write_text(path("dest"), "old contents");
  std::string error;
  // A source that cannot be opened ends the call before the destination is touched.
  EXPECT_FALSE(fs::replace_file(path("missing.tmp"), path("dest"), error));
  EXPECT_TRUE(error.starts_with("Failed to open replacement file: ")) << error;
  EXPECT_EQ(read_text(path("dest")), "old contents");

  write_text(path("dest.tmp"), "new");
  EXPECT_TRUE(fs::replace_file(path("dest.tmp"), path("dest"), error)) << error;
  EXPECT_EQ(read_text(path("dest")), "new");
  // The source becomes the destination, so its old name is gone after success and the caller has
  // nothing to delete.
  EXPECT_FALSE(std::filesystem::exists(path("dest.tmp")));

  // A destination whose folder is a file: the rename fails, the source stays.
  write_text(path("plain"), "x");
  write_text(path("src.tmp"), "y");
  EXPECT_FALSE(fs::replace_file(path("src.tmp"), path("plain") + "/dest", error));
  EXPECT_TRUE(error.starts_with("Failed to replace file: ")) << error;
  EXPECT_TRUE(std::filesystem::exists(path("src.tmp")));
}

TEST_F(FsTest, ReadAtReadsAbsoluteOffsetsUpToTheEnd) {
  write_text(path("data"), "0123456789");
  auto opened = fs::open_read_handle(path("data"));
  ASSERT_TRUE(opened.ok()) << opened.message;
  EXPECT_EQ(opened.value.size(), 10u);
  char buffer[8] = {};
  // Starts at a value other than 0, so the check below proves that read_at sets it on success too.
  int error = -1;
  // Eight bytes are asked for at offset 7 of 10, so 3 come back, and the short read is not an
  // error.
  EXPECT_EQ(fs::read_at(opened.value, 7, buffer, sizeof buffer, error), 3u);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(std::string(buffer, 3), "789");
  // Going back to offset 2 after a read at 7 works without a seek, since the offset is part of the
  // call.
  EXPECT_EQ(fs::read_at(opened.value, 2, buffer, 2, error), 2u);
  EXPECT_EQ(std::string(buffer, 2), "23");
  EXPECT_EQ(fs::open_read_handle(path("missing")).kind, ErrorKind::not_found);
  EXPECT_TRUE(fs::to_local_path("x://y").path.empty());
  EXPECT_EQ(fs::to_local_path(path("data")).path, dir_ / "data");
}

TEST_F(FsTest, OnlyRegularFilesOpenAndNothingWaitsInTheOpen) {
  test_support::FifoGuard fifo(dir_ / "pipe");
  ASSERT_TRUE(fifo.created());
  // open_file puts the path into its message, while open_read_handle below uses a fixed prefix;
  // the reason after it is the same.
  const std::string not_regular = "Couldn't open " + path("pipe") + ": not a regular file";
  auto read = fs::open_file(path("pipe"), fs::OpenMode::read);
  EXPECT_EQ(read.kind, ErrorKind::failed);
  EXPECT_EQ(read.message, not_regular);
  // With no reader, opening the FIFO for writing fails at once.
  EXPECT_FALSE(fs::open_file(path("pipe"), fs::OpenMode::write).ok());
  EXPECT_FALSE(fs::open_file(path("pipe"), fs::OpenMode::append).ok());
  const auto handle = fs::open_read_handle(path("pipe"));
  EXPECT_EQ(handle.kind, ErrorKind::failed);
  EXPECT_EQ(handle.message, "Failed to open file: not a regular file");
  // Opening a FIFO for reading normally blocks until a writer appears, so this checks that the
  // refusals above came without waiting.
  EXPECT_FALSE(fifo.unblocked_a_reader()) << "an open waited on the FIFO";

  // Devices and folders are refused the same way.
  for (const std::string& other : {std::string("/dev/null"), dir_.string()}) {
    SCOPED_TRACE(other);
    auto opened = fs::open_file(other, fs::OpenMode::read);
    EXPECT_EQ(opened.message, "Couldn't open " + other + ": not a regular file");
    std::string error;
    int code = -1;
    EXPECT_EQ(fs::open_regular_file(other, fs::RegularAccess::read, error, code), -1);
    EXPECT_EQ(error, "not a regular file");
    // The code goes from -1 to 0, so for this refusal the text is what tells the caller the
    // reason.
    EXPECT_EQ(code, 0);
  }
  // A regular file reads and writes as before through the descriptor stream.
  write_text(path("plain"), "abc");
  auto file = fs::open_file(path("plain"), fs::OpenMode::append);
  ASSERT_TRUE(file.ok()) << file.message;
  EXPECT_TRUE(file.value.write(std::string_view("def")));
  EXPECT_TRUE(file.value.close());
  auto again = fs::open_file(path("plain"), fs::OpenMode::read);
  ASSERT_TRUE(again.ok());
  // Three bytes were there and three were appended, so the size is 6.
  EXPECT_EQ(again.value.size(), 6u);
  char buffer[8] = {};
  EXPECT_EQ(again.value.read(buffer, sizeof buffer), 6u);
  EXPECT_EQ(std::string(buffer, 6), "abcdef");
  EXPECT_TRUE(again.value.error().empty());
  EXPECT_FALSE(again.value.write(std::string_view("x")));
  EXPECT_EQ(again.value.error(), "File is not writable");
}

}  // namespace

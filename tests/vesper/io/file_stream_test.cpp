// Exact and positioned reads and writes, whole-file reads and writes, and
// the atomic file writer, on files in a private scratch folder.
#include "vesper/io/file_stream.h"

#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/scratch_dir.h"
#include "vesper/io/atomic_file_writer.h"

namespace vesper {
namespace {

namespace fs = std::filesystem;

// Goes through the standard library rather than read_file, so a check on written bytes does not
// depend on the code under test. A file that cannot be opened comes back as an empty string, the
// same as an empty file.
std::string slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The unnamed stream is destroyed at the end of the statement, which flushes and closes it, so the
// bytes are on disk before the next line opens the file.
void put(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Files whose names contain ".tmp-": temporaries the writer left behind.
int temp_files(const fs::path& dir) {
  int n = 0;
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (entry.path().filename().string().find(".tmp-") != std::string::npos) ++n;
  }
  return n;
}

TEST(FileStream, ExactReadsRefuseNullArgumentsAndShortFiles) {
  // A null stream is refused even for zero bytes, whereas a null buffer passes for zero bytes
  // further down and fails from one byte on.
  EXPECT_TRUE(read_exact(nullptr, nullptr, 0) == false);
  EXPECT_STREQ(SDL_GetError(), "Parameter 'stream' is invalid");

  test_support::ScratchDir dir("io");
  put(dir / "short", "abc");
  SDL_IOStream* s = open_io_stream(dir / "short", "rb");
  ASSERT_NE(s, nullptr);
  EXPECT_TRUE(read_exact(s, nullptr, 0));
  EXPECT_FALSE(read_exact(s, nullptr, 1));
  EXPECT_STREQ(SDL_GetError(), "Parameter 'dst' is invalid");
  EXPECT_FALSE(write_exact(s, nullptr, 1));
  EXPECT_STREQ(SDL_GetError(), "Parameter 'src' is invalid");
  char buf[8] = {};
  EXPECT_FALSE(read_exact(s, buf, 4));  // only three bytes there
  // A short read reports failure but still delivers the bytes it got and moves the position past
  // them.
  EXPECT_EQ(std::string(buf, 3), "abc");

  // Plants a known message, so the match below must come from the call under test and not from an
  // earlier failure.
  SDL_SetError("untouched");
  // 2^63 is one more than the largest signed 64-bit offset, the type SDL seeks with; converted
  // unchecked it would turn negative.
  EXPECT_FALSE(read_exact_at(s, 0x8000000000000000ull, buf, 1));
  EXPECT_STREQ(SDL_GetError(), "Read offset is too large");
  EXPECT_FALSE(write_exact_at(s, 0x8000000000000000ull, buf, 1));
  EXPECT_STREQ(SDL_GetError(), "Write offset is too large");
  EXPECT_TRUE(read_exact_at(s, 1, buf, 2));
  EXPECT_EQ(std::string(buf, 2), "bc");
  SDL_CloseIO(s);
}

TEST(FileStream, WholeFileReadsAndWrites) {
  test_support::ScratchDir dir("io");
  put(dir / "empty", "");
  auto empty = read_file(dir / "empty");
  // An empty file is a successful read with no bytes; a missing one gives no value. Callers can
  // tell the two apart.
  ASSERT_TRUE(empty.has_value());
  EXPECT_TRUE(empty->empty());
  EXPECT_FALSE(read_file(dir / "missing").has_value());

  const std::string text = "hello";
  const fs::path nested = dir / "a" / "b" / "file.bin";
  // Neither "a" nor "a/b" exists yet, so this passes because write_file creates the missing
  // parents.
  ASSERT_TRUE(write_file(nested, text.data(), text.size())) << SDL_GetError();
  auto back = read_file(nested);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(std::string(back->begin(), back->end()), text);

  ASSERT_TRUE(write_file_atomic(dir / "c" / "atomic.bin", text.data(), 3)) << SDL_GetError();
  EXPECT_EQ(slurp(dir / "c" / "atomic.bin"), "hel");
  EXPECT_EQ(temp_files(dir / "c"), 0);
}

TEST(FileStream, ParentOfHandlesBothSeparators) {
  // The whole run of separators before the last name goes, not just one slash. For "/c" the root
  // slash stays, since an empty result stands for a path without a parent.
  EXPECT_EQ(io_internal::parent_of("a/b//c"), "a/b");
  EXPECT_EQ(io_internal::parent_of("a\\b\\c"), "a\\b");
  EXPECT_EQ(io_internal::parent_of("c"), "");
  EXPECT_EQ(io_internal::parent_of("/c"), "/");
}

TEST(AtomicFileWriter, CopyModesStartFromTheDestination) {
  test_support::ScratchDir dir("io");
  const fs::path dest = dir / "dest";

  {  // missing destination: CopyIfExists starts empty, CopyExisting fails
    // Leaving this block destroys the writer without a commit, so dest is still missing when
    // CopyExisting is tried next.
    AtomicFileWriter w = AtomicFileWriter::open(dest, AtomicFileWriter::Mode::CopyIfExists);
    ASSERT_NE(w.stream(), nullptr);
    EXPECT_EQ(SDL_GetIOSize(w.stream()), 0);
  }
  AtomicFileWriter failed = AtomicFileWriter::open(dest, AtomicFileWriter::Mode::CopyExisting);
  EXPECT_EQ(failed.stream(), nullptr);
  EXPECT_TRUE(failed.temp_path().empty());
  EXPECT_EQ(temp_files(dir.path()), 0);

  put(dest, "0123456789");
  AtomicFileWriter w = AtomicFileWriter::open(dest, AtomicFileWriter::Mode::CopyExisting);
  ASSERT_NE(w.stream(), nullptr) << SDL_GetError();
  // The ten bytes are already copied into the temporary, yet the position is back at the start.
  EXPECT_EQ(SDL_TellIO(w.stream()), 0);
  ASSERT_TRUE(write_exact_at(w.stream(), 4, "xy", 2));
  EXPECT_EQ(slurp(dest), "0123456789");  // untouched until commit
  ASSERT_TRUE(w.commit()) << SDL_GetError();
  // Offset 4 replaces '4' and '5' and keeps the rest of the copy.
  EXPECT_EQ(slurp(dest), "0123xy6789");
  // A successful commit closes the writer, so it can be used once.
  EXPECT_FALSE(w.commit());
  EXPECT_STREQ(SDL_GetError(), "Atomic file writer is not open");
  EXPECT_EQ(temp_files(dir.path()), 0);
}

TEST(AtomicFileWriter, UncommittedWritersLeaveNothingBehind) {
  test_support::ScratchDir dir("io");
  const fs::path dest = dir / "dest";
  put(dest, "old");
  {
    AtomicFileWriter a = AtomicFileWriter::open(dest, AtomicFileWriter::Mode::Truncate);
    AtomicFileWriter b = AtomicFileWriter::open(dest, AtomicFileWriter::Mode::Truncate);
    ASSERT_NE(a.stream(), nullptr);
    ASSERT_NE(b.stream(), nullptr);
    // Two writers open on one destination need separate temporaries, or they would overwrite one
    // another.
    EXPECT_NE(a.temp_path(), b.temp_path());
    ASSERT_TRUE(write_exact(a.stream(), "new", 3));
    EXPECT_EQ(temp_files(dir.path()), 2);
    b = std::move(a);  // drops b's own temporary file
    EXPECT_EQ(a.stream(), nullptr);
    EXPECT_TRUE(a.temp_path().empty());
    EXPECT_EQ(temp_files(dir.path()), 1);
  }
  // At the end of the block b removes the temporary it took from a, and the moved-from a has
  // nothing to remove.
  EXPECT_EQ(slurp(dest), "old");
  EXPECT_EQ(temp_files(dir.path()), 0);
}

}  // namespace
}  // namespace vesper

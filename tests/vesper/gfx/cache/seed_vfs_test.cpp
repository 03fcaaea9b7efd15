// The read-only SDL VFS of the pipeline cache's seed file: it reads what
// the default VFS wrote, even at a path with URI characters, refuses to
// open for writing and refuses writes, leaves the file unchanged, fails
// cleanly on a missing or cut-off file.
#include "gfx/cache/seed_vfs.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/scratch_dir.h"

namespace vesper::gfx::pipeline_cache {
namespace {

std::vector<uint8_t> file_bytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// A database of `rows` rows of 1000-byte blobs, written with the default VFS.
void make_database(const std::filesystem::path& path, int rows) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.string().c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE t (n INTEGER, b BLOB)", nullptr, nullptr, nullptr), SQLITE_OK);
  for (int i = 0; i < rows; ++i) {
    const std::string sql = "INSERT INTO t VALUES (" + std::to_string(i) + ", zeroblob(1000))";
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
  }
  sqlite3_close(db);
}

int open_seed(const std::filesystem::path& path, int flags, sqlite3** db) {
  return sqlite3_open_v2(path.string().c_str(), db, flags, kSeedVfsName);
}

// Rows counted through the connection; -1 when the query fails.
int count_rows(sqlite3* db) {
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT count(*), sum(length(b)) FROM t", -1, &st, nullptr) != SQLITE_OK) return -1;
  const int rc = sqlite3_step(st);
  const int n = rc == SQLITE_ROW ? sqlite3_column_int(st, 0) : -1;
  sqlite3_finalize(st);
  return n;
}

class SeedVfsTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(register_seed_vfs()); }
  test_support::ScratchDir dir_{"seed-vfs"};
};

TEST_F(SeedVfsTest, ReadsWhatTheDefaultVfsWroteAndChangesNothing) {
  // '?', '#' and '%' would be URI syntax in a file name.
  const std::filesystem::path path = dir_ / "seed ?#%25.db";
  make_database(path, 20);
  const std::vector<uint8_t> before = file_bytes(path);
  sqlite3* db = nullptr;
  ASSERT_EQ(open_seed(path, SQLITE_OPEN_READONLY | SQLITE_OPEN_PRIVATECACHE, &db), SQLITE_OK);
  EXPECT_EQ(count_rows(db), 20);
  EXPECT_NE(sqlite3_exec(db, "INSERT INTO t VALUES (99, NULL)", nullptr, nullptr, nullptr), SQLITE_OK);
  EXPECT_NE(sqlite3_exec(db, "DELETE FROM t", nullptr, nullptr, nullptr), SQLITE_OK);
  EXPECT_EQ(count_rows(db), 20);
  sqlite3_close(db);
  EXPECT_EQ(file_bytes(path), before);
  EXPECT_FALSE(std::filesystem::exists(path.string() + "-journal"));
  EXPECT_FALSE(std::filesystem::exists(path.string() + "-wal"));
}

TEST_F(SeedVfsTest, RefusesWritableOpensAndMissingFiles) {
  const std::filesystem::path path = dir_ / "seed.db";
  make_database(path, 1);
  const struct {
    std::filesystem::path path;
    int flags;
    const char* what;
  } cases[] = {
      {path, SQLITE_OPEN_READWRITE, "read-write"},
      {path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, "create"},
      {dir_ / "missing.db", SQLITE_OPEN_READONLY, "missing file"},
  };
  for (const auto& c : cases) {
    sqlite3* db = nullptr;
    EXPECT_EQ(open_seed(c.path, c.flags, &db), SQLITE_CANTOPEN) << c.what;
    sqlite3_close(db);
  }
  EXPECT_FALSE(std::filesystem::exists(dir_ / "missing.db"));
}

// A file cut off in the middle of its pages: the query fails with an
// error instead of reading past the end.
TEST_F(SeedVfsTest, CutOffFileFailsTheQuery) {
  const std::filesystem::path path = dir_ / "cut.db";
  make_database(path, 40);
  const auto size = std::filesystem::file_size(path);
  std::filesystem::resize_file(path, size / 2 + 100);
  sqlite3* db = nullptr;
  ASSERT_EQ(open_seed(path, SQLITE_OPEN_READONLY, &db), SQLITE_OK);
  EXPECT_EQ(count_rows(db), -1);
  sqlite3_close(db);
}

}  // namespace
}  // namespace vesper::gfx::pipeline_cache

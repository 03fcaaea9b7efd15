// Dawn's blob cache on disk: the load protocol, compressed and raw values,
// entries that cannot reproduce their size, a damaged file, and the prune
// of entries a run did not use.
#include "gfx/cache/blob_cache.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "../texture/replace/log_capture.h"
#include "support/scratch_dir.h"
#include "vesper/log.h"

namespace vesper::gpu::cache {
namespace {

// The connection SQLite opened last while `capture_connection` was
// registered as an automatic extension: the cache's own, so a test can
// lower its limits.
sqlite3* g_opened = nullptr;
int capture_connection(sqlite3* db, char**, const sqlite3_api_routines*) {
  g_opened = db;
  return SQLITE_OK;
}
using EntryPoint = void (*)();

class BlobCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    shutdown();
    set_folder(dir_.path().string());
  }
  void TearDown() override { shutdown(); }
  std::filesystem::path db() const { return dir_ / "dawn_cache.db"; }
  int64_t query(const char* sql) {
    sqlite3* h = nullptr;
    sqlite3_open(db().string().c_str(), &h);
    sqlite3_stmt* st = nullptr;
    int64_t v = -1;
    if (sqlite3_prepare_v2(h, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW) {
      v = sqlite3_column_int64(st, 0);
    }
    sqlite3_finalize(st);
    sqlite3_close(h);
    return v;
  }
  void reopen() {
    shutdown();
    use_folder(dir_.path().string().c_str());
  }
  // Reopens the cache with a store of `first_key` and answers its connection.
  sqlite3* reopen_capturing(const char* first_key) {
    reopen();
    g_opened = nullptr;
    sqlite3_auto_extension(reinterpret_cast<EntryPoint>(capture_connection));
    const std::vector<uint8_t> value(20, 4);
    store(first_key, 1, value.data(), value.size());
    sqlite3_cancel_auto_extension(reinterpret_cast<EntryPoint>(capture_connection));
    return g_opened;
  }
  test_support::ScratchDir dir_{"blob-cache"};
};

TEST_F(BlobCacheTest, LoadFollowsDawnsProtocol) {
  const std::string key = "shader key";
  const std::vector<uint8_t> repetitive(4000, 7);
  std::vector<uint8_t> noise(64);
  for (size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<uint8_t>(i * 151 + 17);
  EXPECT_EQ(load(key.data(), key.size(), nullptr, 0), 0u);
  store(key.data(), key.size(), repetitive.data(), repetitive.size());
  store("k2", 2, noise.data(), noise.size());
  reopen();
  EXPECT_EQ(load(key.data(), key.size(), nullptr, 0), 4000u);
  std::vector<uint8_t> small(10);
  EXPECT_EQ(load(key.data(), key.size(), small.data(), small.size()), 4000u);
  std::vector<uint8_t> out(4000);
  EXPECT_EQ(load(key.data(), key.size(), out.data(), out.size()), 4000u);
  EXPECT_EQ(out, repetitive);
  std::vector<uint8_t> raw(64);
  EXPECT_EQ(load("k2", 2, raw.data(), raw.size()), 64u);
  EXPECT_EQ(raw, noise);
  EXPECT_EQ(query("SELECT SUM(compressed) FROM cache"), 1);
  EXPECT_EQ(query("SELECT value FROM vesper_schema"), 2);
}

TEST_F(BlobCacheTest, EntriesThatCannotReproduceTheirSizeAreDropped) {
  const std::vector<uint8_t> value(100, 1);
  store("k", 1, value.data(), value.size());
  shutdown();
  sqlite3* h = nullptr;
  sqlite3_open(db().string().c_str(), &h);
  sqlite3_exec(h, "UPDATE cache SET size = 5000", nullptr, nullptr, nullptr);
  sqlite3_close(h);
  use_folder(dir_.path().string().c_str());
  EXPECT_EQ(load("k", 1, nullptr, 0), 0u);
  EXPECT_EQ(query("SELECT COUNT(*) FROM cache"), 0);
}

TEST_F(BlobCacheTest, DamagedFileIsReplaced) {
  shutdown();
  std::ofstream(db(), std::ios::binary) << std::string(32, '\x5a');
  use_folder(dir_.path().string().c_str());
  const std::vector<uint8_t> value(10, 3);
  store("k", 1, value.data(), value.size());
  std::vector<uint8_t> out(10);
  EXPECT_EQ(load("k", 1, out.data(), out.size()), 10u);
}

TEST_F(BlobCacheTest, PruneKeepsOnlyWhatThisRunUsed) {
  const std::vector<uint8_t> value(50, 9);
  for (char k = 'a'; k < 'a' + 10; ++k) store(&k, 1, value.data(), value.size());
  reopen();
  prune();  // nothing used yet: a warning, nothing deleted
  EXPECT_EQ(query("SELECT COUNT(*) FROM cache"), 10);
  std::vector<uint8_t> out(50);
  for (char k = 'a'; k < 'a' + 7; ++k) EXPECT_EQ(load(&k, 1, out.data(), out.size()), 50u);
  prune();
  EXPECT_EQ(query("SELECT COUNT(*) FROM cache"), 7);
}

TEST_F(BlobCacheTest, PruneReportsWhatWentAndVacuumsFromAQuarter) {
  // Incompressible and larger than a page: every pruned row frees pages.
  std::vector<uint8_t> value(6000);
  for (size_t i = 0; i < value.size(); ++i) value[i] = static_cast<uint8_t>((i * 2654435761u) >> 13);
  struct Case {
    int used;  // of 20 entries
    bool vacuums;
  } const cases[] = {{14, true}, {16, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.used);
    shutdown();
    std::filesystem::remove(db());
    set_folder(dir_.path().string());
    for (char k = 'a'; k < 'a' + 20; ++k) store(&k, 1, value.data(), value.size());
    reopen();
    std::vector<uint8_t> out(value.size());
    for (char k = 'a'; k < 'a' + c.used; ++k) ASSERT_EQ(load(&k, 1, out.data(), out.size()), out.size());
    // Freed pages stay in the file until a vacuum gives them back.
    sqlite3* h = nullptr;
    sqlite3_open(db().string().c_str(), &h);
    sqlite3_exec(h, "PRAGMA wal_checkpoint(TRUNCATE);", nullptr, nullptr, nullptr);
    sqlite3_close(h);
    vesper::texture::test::LogCapture log;
    prune();
    const auto lines = log.messages("vesper::gpu::cache");
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        fmt::format("Pruned {} stale Dawn cache entries", 20 - c.used)),
              lines.end());
    EXPECT_EQ(query("SELECT COUNT(*) FROM cache"), c.used);
    EXPECT_EQ(query("PRAGMA freelist_count") == 0, c.vacuums);
  }
}

// A value past the connection's length limit is refused by its bind: the
// refusal is reported, the row is not written, and the next store works.
TEST_F(BlobCacheTest, ARefusedBindIsReportedAndTheCacheGoesOn) {
  sqlite3* h = reopen_capturing("a");
  ASSERT_NE(h, nullptr);
  const int length = sqlite3_limit(h, SQLITE_LIMIT_LENGTH, 1000);
  // Incompressible: stored as it is, past the limit.
  std::vector<uint8_t> noise(2000);
  std::mt19937 bits(5);
  for (uint8_t& b : noise) b = static_cast<uint8_t>(bits() >> 24);
  vesper::texture::test::LogCapture log;
  store("b", 1, noise.data(), noise.size());
  const auto lines = log.messages("vesper::gpu::cache");
  EXPECT_NE(std::find(lines.begin(), lines.end(), "SQLite operation failed: string or blob too big"),
            lines.end());
  sqlite3_limit(h, SQLITE_LIMIT_LENGTH, length);
  EXPECT_EQ(load("b", 1, nullptr, 0), 0u);
  store("c", 1, noise.data(), noise.size());
  std::vector<uint8_t> out(noise.size());
  EXPECT_EQ(load("c", 1, out.data(), out.size()), noise.size());
  EXPECT_EQ(out, noise);
}

TEST_F(BlobCacheTest, AFailedOpenKeepsTheCacheOffAcrossShutdown) {
  const std::filesystem::path blocked = dir_ / "not-a-folder";
  std::ofstream(blocked) << "x";
  set_folder(blocked.string());
  vesper::texture::test::LogCapture log;
  const std::vector<uint8_t> value(10, 3);
  store("k", 1, value.data(), value.size());
  EXPECT_EQ(load("k", 1, nullptr, 0), 0u);
  shutdown();
  use_folder(dir_.path().string().c_str());
  EXPECT_EQ(load("k", 1, nullptr, 0), 0u);
  store("k", 1, value.data(), value.size());
  EXPECT_FALSE(std::filesystem::exists(db()));
  const auto lines = log.messages("vesper::gpu::cache");
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "SQLite DB init failed"), 1);
}

}  // namespace
}  // namespace vesper::gpu::cache

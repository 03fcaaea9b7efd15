// The pipeline cache database on disk: schema of a new file, rows written
// by the writer and read back in first-use order, first-frame lowering,
// pruning of old versions, damaged and foreign files, refused rows, the
// seed merged and left unchanged, and an unwritable folder.
#include "gfx/cache/pipeline_cache.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <array>
#include <cstring>
#include <fstream>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "gfx/pipeline/vx_config.h"
#include "support/scratch_dir.h"
#include "vesper/gfx/shader/config_corpus.h"
#include "vesper/log.h"

namespace vesper::gfx::pipeline_cache {
namespace {

// Runs the pipeline cache against real SQLite files in a scratch folder and checks what it loads,
// stores, refuses and logs. Most cases call run(), which loads, writes the given rows and shuts
// the cache down, and then look at the file with another run() or with query() over a connection
// of its own. Log lines reach g_log through collect() and are counted by errors(), both under
// g_log_mutex. The cache's state is global, so the folders are set before the first load and the
// fixture shuts the cache down after each test.
std::mutex g_log_mutex;
std::vector<std::string> g_log;

// The last argument is ignored, so the message is read up to its zero byte. The level goes first
// in the line because errors() matches on it.
void collect(int32_t level, const char* module, const char* message, uint32_t) {
  std::lock_guard lock(g_log_mutex);
  g_log.push_back(fmt::format("{} {} {}", level, module, message));
}

size_t errors() {
  std::lock_guard lock(g_log_mutex);
  size_t n = 0;
  // rfind from position 0 can match at the start of the line alone, so a 3 further on in the text
  // is not counted.
  for (const std::string& line : g_log) n += line.rfind("3 ", 0) == 0;
  return n;
}

std::vector<uint8_t> file_bytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The hash is taken over the finished bytes. A test that wants a bad field sets it in the config
// first, so the hash still fits; a test that wants a bad hash or size changes the returned row.
Row vx_row(const vx::PipelineConfig& c, uint32_t frame) {
  Row row;
  row.type = 1;
  row.config.resize(sizeof c);
  std::memcpy(row.config.data(), &c, sizeof c);
  row.hash = config_hash(1, row.config.data(), row.config.size());
  row.config_version = c.version;
  row.first_frame_used = frame;
  return row;
}

struct Loaded {
  uint8_t type;
  std::vector<uint8_t> bytes;
  uint32_t frame;
};

class PipelineCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    {
      std::lock_guard lock(g_log_mutex);
      g_log.clear();
    }
    set_log_callback(collect);
    std::filesystem::create_directories(dir_ / "config");
    std::filesystem::create_directories(dir_ / "base");
    set_folders((dir_ / "config").string(), (dir_ / "base").string());
  }
  void TearDown() override {
    // The callback stays set until the cache is down, so lines logged during shutdown still reach
    // g_log.
    shutdown_cache();
    set_log_callback(nullptr);
  }
  void shutdown_cache() {
    // The writer stops before the database closes, since it writes to that database. Clearing the
    // failure comes last, so that a failed open does not carry over into the next run.
    stop_writer();
    close();
    clear_failure();
  }
  // One run: open, load, write `rows`, shut down.
  std::vector<Loaded> run(std::vector<Row> rows = {}) {
    // The result is what the file held before this run's rows, because loading ends before the
    // writer starts. Seeing the new rows takes another run().
    std::vector<Loaded> loaded;
    load_all([&](uint8_t type, const uint8_t* bytes, size_t size, uint32_t frame) {
      loaded.push_back({type, {bytes, bytes + size}, frame});
    });
    start_writer();
    for (Row& r : rows) enqueue_row(std::move(r));
    shutdown_cache();
    return loaded;
  }
  std::filesystem::path db() const { return dir_ / "config" / "pipeline_cache.db"; }
  void sql(const std::filesystem::path& file, const char* statement) {
    sqlite3* handle = nullptr;
    ASSERT_EQ(sqlite3_open(file.string().c_str(), &handle), SQLITE_OK);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(handle, statement, nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(handle);
  }
  // Returns the first column of the first row, or -1 when the statement does not compile or yields
  // no row, which keeps a missing table apart from a count of 0.
  int64_t query(const std::filesystem::path& file, const char* statement) {
    sqlite3* handle = nullptr;
    sqlite3_open(file.string().c_str(), &handle);
    sqlite3_stmt* st = nullptr;
    int64_t v = -1;
    if (sqlite3_prepare_v2(handle, statement, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW) {
      v = sqlite3_column_int64(st, 0);
    }
    sqlite3_finalize(st);
    sqlite3_close(handle);
    return v;
  }

  void write_seed(const std::filesystem::path& seed);

  // GoogleTest builds a new fixture for each test, so no database file carries over; g_log is
  // global and has to be cleared in SetUp.
  test_support::ScratchDir dir_{"pipeline-cache"};
  test::ConfigCorpus corpus_{99};
};

TEST_F(PipelineCacheTest, NewFileHasTheSchemaAndRowsComeBackInFirstUseOrder) {
  EXPECT_TRUE(run().empty());
  EXPECT_EQ(query(db(), "SELECT value FROM vesper_schema"), 1);
  EXPECT_EQ(query(db(), "SELECT COUNT(*) FROM sqlite_master WHERE name = 'pipeline_cache_load_order_idx'"), 1);
  const vx::PipelineConfig a = corpus_.next(), b = corpus_.next();
  run({vx_row(a, 500), vx_row(b, 30)});
  // This run loads before it writes frame 20, so a still comes back with 500, after b with 30,
  // although a was written first.
  std::vector<Loaded> loaded = run({vx_row(a, 20)});
  ASSERT_EQ(loaded.size(), 2u);
  EXPECT_EQ(loaded[0].frame, 30u);
  EXPECT_EQ(std::memcmp(loaded[0].bytes.data(), &b, sizeof b), 0);
  EXPECT_EQ(loaded[1].frame, 500u);
  // The later run's earlier use lowered the stored frame; a later one does not raise it.
  run({vx_row(a, 300)});
  // The stored frames are now 20 for a and 30 for b. Had 20 not been stored, or had 300 replaced
  // it, the minimum would be 30.
  EXPECT_EQ(query(db(), "SELECT MIN(first_frame_used) FROM pipeline_cache"), 20);
  EXPECT_EQ(errors(), 0u);
}

TEST_F(PipelineCacheTest, OldVersionsArePrunedNewerOnesKept) {
  run();
  vx::PipelineConfig c = corpus_.next();
  Row current = vx_row(c, 1);
  Row old = current;
  old.config_version = 12;
  // Each copy of the config gets a hash of its own, so that the three are stored as three rows.
  old.hash += 1;
  Row newer = current;
  newer.config_version = 14;
  newer.hash += 2;
  run({current, old, newer});
  EXPECT_EQ(query(db(), "SELECT COUNT(*) FROM pipeline_cache"), 3);
  // This load returns the current row alone and also prunes: version 12 is deleted, while version
  // 14 stays in the file without being handed out.
  EXPECT_EQ(run().size(), 1u);
  EXPECT_EQ(query(db(), "SELECT COUNT(*) FROM pipeline_cache"), 2);
  EXPECT_EQ(query(db(), "SELECT COUNT(*) FROM pipeline_cache WHERE config_version = 14"), 1);
}

TEST_F(PipelineCacheTest, DamagedOrForeignFilesAreReplacedWithOneError) {
  std::mt19937 rng(5);
  std::vector<char> junk(32);
  for (char& ch : junk) ch = static_cast<char>(rng());
  // The temporary stream is destroyed at the end of the statement, so the bytes are on file before
  // run() opens it.
  std::ofstream(db(), std::ios::binary).write(junk.data(), junk.size());
  EXPECT_TRUE(run().empty());
  EXPECT_EQ(errors(), 1u);
  EXPECT_EQ(query(db(), "SELECT value FROM vesper_schema"), 1);
  // A newer schema is emptied and rebuilt.
  const vx::PipelineConfig c = corpus_.next();
  run({vx_row(c, 3)});
  sql(db(), "UPDATE vesper_schema SET value = 2");
  EXPECT_TRUE(run().empty());
  EXPECT_EQ(query(db(), "SELECT value FROM vesper_schema"), 1);
  EXPECT_EQ(query(db(), "SELECT COUNT(*) FROM pipeline_cache"), 0);
}

TEST_F(PipelineCacheTest, RowsThatFailTheChecksAreSkippedWithOneError) {
  run();
  std::vector<Row> rows;
  vx::PipelineConfig good = corpus_.next();
  rows.push_back(vx_row(good, 1));
  vx::PipelineConfig bad = corpus_.next();
  bad.shader.numTevStages = 40;  // impossible value
  // The hash is computed after the field was changed, so it matches and the row has to be refused
  // for its value.
  rows.push_back(vx_row(bad, 2));
  vx::PipelineConfig swapped = corpus_.next();
  swapped.shader.swapTables[0][0] = 7;
  rows.push_back(vx_row(swapped, 3));
  Row wrong_hash = vx_row(corpus_.next(), 4);
  wrong_hash.hash ^= 1;
  rows.push_back(wrong_hash);
  Row short_blob = vx_row(corpus_.next(), 5);
  // The hash still covers the full blob, so both the size and the hash are off.
  short_blob.config.pop_back();
  rows.push_back(short_blob);
  // Clear keys: version 5, three flags that are 0 or 1, one zero byte.
  for (const std::array<uint8_t, 4> flags : {std::array<uint8_t, 4>{2, 0, 0, 0}, std::array<uint8_t, 4>{1, 1, 1, 9}}) {
    Row clear;
    clear.type = 0;
    clear.config_version = 5;
    // The first key has a flag of 2; the second has valid flags but a 9 where the zero byte
    // belongs. Both get a matching hash below.
    clear.config = {5, 0, 0, 0, flags[0], flags[1], flags[2], flags[3]};
    clear.hash = config_hash(0, clear.config.data(), clear.config.size());
    clear.first_frame_used = 6;
    rows.push_back(clear);
  }
  run(rows);
  const size_t before = errors();
  const std::vector<Loaded> loaded = run();
  ASSERT_EQ(loaded.size(), 1u);
  EXPECT_EQ(std::memcmp(loaded[0].bytes.data(), &good, sizeof good), 0);
  // Six of the seven rows are refused during this load, yet the count rises by one. It is compared
  // with the count taken after the writing run, so earlier errors do not matter.
  EXPECT_EQ(errors(), before + 1);
}

// A shipped file at `seed` with two good rows and two that the merge skips.
void PipelineCacheTest::write_seed(const std::filesystem::path& seed) {
  std::filesystem::create_directories(dir_ / "made");
  // This leaves the cache pointed at a folder that is removed below, so a caller must set the
  // folders again before its next run.
  set_folders((dir_ / "made").string(), "");
  const vx::PipelineConfig a = corpus_.next(), b = corpus_.next();
  run({vx_row(a, 7), vx_row(b, 9)});
  // Leaving write-ahead logging moves the logged pages into the main file, so copying that one
  // file takes all rows along.
  sql(dir_ / "made" / "pipeline_cache.db",
      "PRAGMA journal_mode=DELETE; INSERT INTO pipeline_cache VALUES (1, 5, 13, 2772, x'00', 0);"
      "INSERT INTO pipeline_cache VALUES (1, 6, 13, 1, x'00', -1);");
  std::filesystem::create_directories(seed.parent_path());
  std::filesystem::copy_file(dir_ / "made" / "pipeline_cache.db", seed);
  std::filesystem::remove_all(dir_ / "made");
}

TEST_F(PipelineCacheTest, SeedIsMergedAndLeftUnchanged) {
  const std::filesystem::path seed = dir_ / "base" / "initial_pipeline_cache.db";
  write_seed(seed);
  const std::vector<uint8_t> shipped = file_bytes(seed);
  set_folders((dir_ / "config").string(), (dir_ / "base").string());

  const std::vector<Loaded> loaded = run();
  EXPECT_EQ(loaded.size(), 2u);
  EXPECT_EQ(file_bytes(seed), shipped);
  EXPECT_FALSE(std::filesystem::exists(seed.string() + "-wal"));
  bool seeded = false;
  {
    std::lock_guard lock(g_log_mutex);
    for (const std::string& line : g_log) {
      // Both texts must stand in the same log line.
      seeded |= line.find("Seeded pipeline cache from") != std::string::npos &&
                line.find("(2 rows merged, 2 rows skipped)") != std::string::npos;
    }
  }
  EXPECT_TRUE(seeded);
  EXPECT_EQ(run().size(), 2u);  // merged again, no duplicates
}

// The seed is opened by its plain path, never as a URI: characters that a
// URI would read as a query, a fragment or an escape are file name bytes.
TEST_F(PipelineCacheTest, SeedInAFolderNamedWithUriCharactersIsMerged) {
  const std::filesystem::path base = dir_ / "base ?mode=rw#x %41%";
  write_seed(base / "initial_pipeline_cache.db");
  set_folders((dir_ / "config").string(), base.string());
  EXPECT_EQ(run().size(), 2u);
  EXPECT_EQ(errors(), 0u);
}

TEST_F(PipelineCacheTest, UnwritableFolderLogsOnce) {
  std::filesystem::create_directories(dir_ / "config" / "pipeline_cache.db");  // a folder where the file goes
  load_all([](uint8_t, const uint8_t*, size_t, uint32_t) { FAIL(); });
  start_writer();
  enqueue_row(vx_row(corpus_.next(), 1));
  // There is no shutdown between the two loads, so the failure is still remembered and this
  // attempt adds no second error.
  load_all([](uint8_t, const uint8_t*, size_t, uint32_t) { FAIL(); });
  EXPECT_EQ(errors(), 1u);
}

}  // namespace
}  // namespace vesper::gfx::pipeline_cache

// The pipeline cache database in SQLite: schema, seed merge, checked
// loads and the batching writer thread. Only constants are formatted into
// SQL; every value goes through a bound parameter.
#include "gfx/cache/pipeline_cache.h"

#include <fmt/format.h>
#include <sqlite3.h>
#include <xxhash.h>

#include <condition_variable>
#include <cstring>
#include <deque>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <thread>

#include "gfx/cache/seed_vfs.h"
#include "gfx/pipeline/vx_config.h"
#include "gfx/shader/generate_shader.h"
#include "vesper/log.h"

namespace vesper::gfx::pipeline_cache {
namespace {

// Stores pipeline configurations of three families, types 0 to 2, and hands them back in order of
// first use. open creates the database, or replaces a damaged one, and merges the seed; load_all
// drops outdated rows and passes those that survive check_row to a callback; enqueue_row fills a
// queue that the writer thread empties, one transaction per batch. They share the connection and
// its two statements in State. A failed upsert ends in close, which turns the cache off until
// clear_failure, and rows enqueued after that are dropped.
constexpr Module kLog{"vesper::gfx::pipeline_cache"};
// Appears only in a log message. The schema script and kVersionCheckSql carry their own literal 1,
// so all three have to change together.
constexpr int kSchemaVersion = 1;

constexpr const char* kSchemaScript =
    "DROP TABLE IF EXISTS pipeline_cache;\n"
    "CREATE TABLE pipeline_cache (\n"
    "  type INTEGER NOT NULL,\n"
    "  hash INTEGER NOT NULL,\n"
    "  config_version INTEGER NOT NULL,\n"
    "  config_size INTEGER NOT NULL,\n"
    "  config BLOB NOT NULL,\n"
    "  first_frame_used INTEGER NOT NULL,\n"
    "  PRIMARY KEY (type, hash)\n"
    ");\n"
    "CREATE INDEX pipeline_cache_load_order_idx\n"
    "  ON pipeline_cache(type, config_version, first_frame_used);\n"
    "DELETE FROM vesper_schema;\n"
    "INSERT INTO vesper_schema VALUES (1);";
// Matches one exact config version, so rows of a newer version stay in the file but are not
// loaded. rowid settles ties between rows first used in the same frame.
constexpr const char* kLoadSql =
    "SELECT config, first_frame_used, hash FROM pipeline_cache WHERE type = ? AND config_version = ? "
    "ORDER BY first_frame_used ASC, rowid ASC";
// On a repeated type and hash the incoming config replaces the stored one, but the earlier frame
// wins: a stored 300 with an incoming 120 becomes 120, and a stored 120 with an incoming 500 stays
// 120.
constexpr const char* kUpsertSql =
    "INSERT INTO pipeline_cache (type, hash, config_version, config_size, config, first_frame_used) "
    "VALUES (?, ?, ?, ?, ?, ?) ON CONFLICT(type, hash) DO UPDATE SET config_version = "
    "excluded.config_version, config_size = excluded.config_size, config = excluded.config, "
    "first_frame_used = MIN(pipeline_cache.first_frame_used, excluded.first_frame_used)";
constexpr const char* kSeedSql =
    "SELECT type, hash, config_version, config_size, config, first_frame_used FROM pipeline_cache";
constexpr const char* kVersionCheckSql = "SELECT 1 FROM vesper_schema WHERE value = 1";

// The mutex guards queue and stop. close also takes it to set disabled and drop db, so that
// enqueue_row, which tests those two under it, never queues a row after the cache has closed.
struct State {
  std::string config_folder, base_folder;
  sqlite3* db = nullptr;
  sqlite3_stmt* load = nullptr;
  sqlite3_stmt* upsert = nullptr;
  bool disabled = false;
  bool in_transaction = false;

  std::mutex mutex;
  std::condition_variable wake;
  std::deque<Row> queue;
  bool stop = false;
  std::thread writer;
};

State& state() {
  static State s;
  return s;
}

std::string db_path() {
  const State& s = state();
  if (s.config_folder.empty()) return {};
  return (std::filesystem::path(s.config_folder) / "pipeline_cache.db").string();
}

std::string seed_path() {
  const std::string& base = state().base_folder;
  if (base.empty()) return "initial_pipeline_cache.db";
  if (base.back() == '/' || base.back() == '\\') return base + "initial_pipeline_cache.db";
  return base + "/initial_pipeline_cache.db";
}

const char* message(sqlite3* db) { return db != nullptr ? sqlite3_errmsg(db) : "out of memory"; }

bool exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

// Leaves disabled alone, unlike close, so open can call it and then try a fresh file. It also
// serves a half-finished open, as finalizing a null statement does nothing.
void close_connection() {
  State& s = state();
  sqlite3_finalize(s.load);
  sqlite3_finalize(s.upsert);
  s.load = s.upsert = nullptr;
  if (s.db != nullptr) sqlite3_close_v2(s.db);
  s.db = nullptr;
  s.in_transaction = false;
}

bool begin(sqlite3* db) {
  if (!exec(db, "BEGIN IMMEDIATE")) {
    kLog.error("Failed to start transaction: {}", message(db));
    return false;
  }
  state().in_transaction = true;
  return true;
}

// On failure in_transaction stays set, which is what lets the caller's rollback take effect.
bool commit(sqlite3* db) {
  if (!exec(db, "COMMIT")) {
    kLog.error("Failed to commit transaction: {}", message(db));
    return false;
  }
  state().in_transaction = false;
  return true;
}

// Does nothing without an open transaction. The flag is cleared even if ROLLBACK fails, because
// SQLite ends a transaction by itself after some errors and then refuses the statement.
void rollback(sqlite3* db) {
  if (!state().in_transaction) return;
  if (!exec(db, "ROLLBACK")) kLog.error("Failed to roll back transaction (uh oh?): {}", message(db));
  state().in_transaction = false;
}

// The hash is stored as the signed number with the same bits, so 0xFFFFFFFFFFFFFFFF becomes -1 and
// is cast back on load. An empty config is bound through a non-null pointer, since NULL would
// break the NOT NULL column. The statement is shared, so it is reset and unbound after a failure
// too, but only once the error has been logged.
bool upsert(const Row& row) {
  State& s = state();
  sqlite3_stmt* st = s.upsert;
  bool ok = false;
  if (sqlite3_bind_int(st, 1, row.type) != SQLITE_OK) {
    kLog.error("Failed to bind pipeline cache type: {}", message(s.db));
  } else if (sqlite3_bind_int64(st, 2, static_cast<sqlite3_int64>(row.hash)) != SQLITE_OK) {
    kLog.error("Failed to bind pipeline cache hash: {}", message(s.db));
  } else if (sqlite3_bind_int64(st, 3, row.config_version) != SQLITE_OK) {
    kLog.error("Failed to bind pipeline cache config version: {}", message(s.db));
  } else if (sqlite3_bind_int64(st, 4, static_cast<sqlite3_int64>(row.config.size())) != SQLITE_OK) {
    kLog.error("Failed to bind pipeline cache config size: {}", message(s.db));
  } else if (sqlite3_bind_blob(st, 5, row.config.empty() ? "" : static_cast<const void*>(row.config.data()),
                               static_cast<int>(row.config.size()), SQLITE_TRANSIENT) != SQLITE_OK) {
    kLog.error("Failed to bind pipeline cache config blob: {}", message(s.db));
  } else if (sqlite3_bind_int64(st, 6, row.first_frame_used) != SQLITE_OK) {
    kLog.error("Failed to bind pipeline cache first-frame-used: {}", message(s.db));
  } else if (sqlite3_step(st) != SQLITE_DONE) {
    kLog.error("Failed to upsert pipeline cache row: {}", message(s.db));
  } else {
    ok = true;
  }
  sqlite3_reset(st);
  sqlite3_clear_bindings(st);
  return ok;
}

// Merges the shipped rows; false when that disabled the cache. The file is
// read through the read-only SDL VFS, so nothing of it is ever written.
bool seed() {
  // Runs each time open makes a new connection; the upsert makes merging the same rows again
  // harmless to first_frame_used. Trouble on the seed's side is logged and returns true, because
  // the cache works without it. A failed BEGIN or upsert on the cache's own database closes it.
  State& s = state();
  const std::string path = seed_path();
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) {
    kLog.info("No bundled initial pipeline cache found at '{}'", path);
    return true;
  }
  if (!register_seed_vfs()) {
    kLog.warn("Failed to register SDL pipeline cache seed VFS");
    return true;
  }
  sqlite3* seed_db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &seed_db, SQLITE_OPEN_READONLY | SQLITE_OPEN_PRIVATECACHE, kSeedVfsName) !=
      SQLITE_OK) {
    sqlite3_close_v2(seed_db);
    kLog.info("No bundled initial pipeline cache found at '{}'", path);
    return true;
  }
  sqlite3_stmt* check = nullptr;
  bool has_version = false;
  if (sqlite3_prepare_v2(seed_db, kVersionCheckSql, -1, &check, nullptr) != SQLITE_OK) {
    kLog.warn("Failed to read bundled pipeline cache schema from '{}': {}", path, message(seed_db));
    sqlite3_close_v2(seed_db);
    return true;
  }
  const int rc = sqlite3_step(check);
  has_version = rc == SQLITE_ROW;
  sqlite3_finalize(check);
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
    kLog.warn("Failed to read bundled pipeline cache schema from '{}': {}", path, message(seed_db));
    sqlite3_close_v2(seed_db);
    return true;
  }
  if (!has_version) {
    kLog.warn("Bundled pipeline cache '{}' does not use schema version {}", path, kSchemaVersion);
    sqlite3_close_v2(seed_db);
    return true;
  }
  sqlite3_stmt* read = nullptr;
  if (sqlite3_prepare_v2(seed_db, kSeedSql, -1, &read, nullptr) != SQLITE_OK) {
    kLog.warn("Failed to read bundled pipeline cache rows from '{}': {}", path, message(seed_db));
    sqlite3_close_v2(seed_db);
    return true;
  }
  if (!begin(s.db)) {
    kLog.error("Failed to begin pipeline cache seed transaction");
    sqlite3_finalize(read);
    sqlite3_close_v2(seed_db);
    close();
    return false;
  }
  size_t merged = 0, skipped = 0;
  bool upsert_failed = false;
  int step;
  while ((step = sqlite3_step(read)) == SQLITE_ROW) {
    const sqlite3_int64 type = sqlite3_column_int64(read, 0);
    const sqlite3_int64 hash = sqlite3_column_int64(read, 1);
    const sqlite3_int64 version = sqlite3_column_int64(read, 2);
    const sqlite3_int64 size = sqlite3_column_int64(read, 3);
    const void* blob = sqlite3_column_blob(read, 4);
    const int blob_size = sqlite3_column_bytes(read, 4);
    const sqlite3_int64 first = sqlite3_column_int64(read, 5);
    // Only makes sure that the casts below lose nothing and that the recorded size is the blob's:
    // type 300 or a size of 36 with 35 bytes is skipped. Whether the config itself is usable is
    // left to check_row at load time.
    if (type < 0 || type >= 256 || version < 0 || version > 0xFFFFFFFF || size < 0 || size != blob_size ||
        (size != 0 && blob == nullptr) || first < 0 || first > 0xFFFFFFFF) {
      ++skipped;
      continue;
    }
    Row row;
    row.type = static_cast<uint8_t>(type);
    row.hash = static_cast<uint64_t>(hash);
    row.config_version = static_cast<uint32_t>(version);
    if (size != 0) row.config.assign(static_cast<const uint8_t*>(blob), static_cast<const uint8_t*>(blob) + size);
    row.first_frame_used = static_cast<uint32_t>(first);
    if (!upsert(row)) {
      upsert_failed = true;
      break;
    }
    ++merged;
  }
  bool ok = false;
  if (!upsert_failed && step != SQLITE_DONE) {
    kLog.warn("Failed while reading bundled pipeline cache rows from '{}': {}", path, message(seed_db));
    rollback(s.db);
  } else if (upsert_failed) {
    rollback(s.db);
  } else if (!commit(s.db)) {
    rollback(s.db);
  } else {
    ok = true;
  }
  sqlite3_finalize(read);
  sqlite3_close_v2(seed_db);
  // Comes after the seed's statement and connection are released, and after the rollback, which
  // needs the connection that close drops.
  if (upsert_failed) {
    close();
    return false;
  }
  if (ok) kLog.info("Seeded pipeline cache from '{}' ({} rows merged, {} rows skipped)", path, merged, skipped);
  return true;
}

enum class OpenResult { ok, failed, damaged };

// The results differ in who cleans up. For failed the connection is already closed; for damaged it
// is left open, perhaps inside a transaction, so that open can log SQLite's message before it
// closes it.
OpenResult open_file(const std::string& path) {
  State& s = state();
  const auto damaged = [&](int code) {
    // Extended codes keep the primary code in the low byte: SQLITE_CORRUPT_INDEX is 779, and 779 &
    // 0xFF is 11, SQLITE_CORRUPT.
    const int primary = code & 0xFF;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
  };
  if (sqlite3_open_v2(path.c_str(), &s.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
    kLog.error("Failed to open pipeline cache database: {}", message(s.db));
    close_connection();
    return OpenResult::failed;
  }
  sqlite3_extended_result_codes(s.db, 1);
  if (sqlite3_exec(s.db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;", nullptr, nullptr, nullptr) != SQLITE_OK) {
    const int code = sqlite3_errcode(s.db);
    if (damaged(code)) return OpenResult::damaged;
    kLog.error("Failed to set pipeline cache pragmas: {}", message(s.db));
    close_connection();
    return OpenResult::failed;
  }
  if (!begin(s.db)) {
    if (damaged(sqlite3_errcode(s.db))) return OpenResult::damaged;
    kLog.error("Failed to begin pipeline cache schema transaction");
    close_connection();
    return OpenResult::failed;
  }
  if (!exec(s.db, "CREATE TABLE IF NOT EXISTS vesper_schema(value INTEGER);")) {
    // Asked before the rollback, which would replace the connection's error code with its own
    // result.
    if (damaged(sqlite3_errcode(s.db))) return OpenResult::damaged;
    kLog.error("Failed to create pipeline cache schema table: {}", message(s.db));
    rollback(s.db);
    close_connection();
    return OpenResult::failed;
  }
  bool has_row = false;
  sqlite3_stmt* check = nullptr;
  int rc = sqlite3_prepare_v2(s.db, kVersionCheckSql, -1, &check, nullptr);
  if (rc == SQLITE_OK) {
    rc = sqlite3_step(check);
    has_row = rc == SQLITE_ROW;
    // Both outcomes mean the query worked; has_row already tells them apart, so from here rc
    // stands only for errors.
    if (rc == SQLITE_ROW || rc == SQLITE_DONE) rc = SQLITE_OK;
  }
  sqlite3_finalize(check);
  if (rc != SQLITE_OK) {
    if (damaged(rc)) return OpenResult::damaged;
    kLog.error("Failed to read pipeline cache schema version: {}", message(s.db));
    rollback(s.db);
    close_connection();
    return OpenResult::failed;
  }
  // A file without the version row, new or of another schema, gets an empty table; its old rows
  // are dropped.
  if (!has_row && !exec(s.db, kSchemaScript)) {
    if (damaged(sqlite3_errcode(s.db))) return OpenResult::damaged;
    kLog.error("Failed to initialize pipeline cache schema: {}", message(s.db));
    rollback(s.db);
    close_connection();
    return OpenResult::failed;
  }
  if (!commit(s.db)) rollback(s.db);
  if (sqlite3_prepare_v3(s.db, kLoadSql, -1, SQLITE_PREPARE_PERSISTENT, &s.load, nullptr) != SQLITE_OK) {
    kLog.error("Failed to prepare pipeline cache load statement: {}", message(s.db));
    close_connection();
    return OpenResult::failed;
  }
  if (sqlite3_prepare_v3(s.db, kUpsertSql, -1, SQLITE_PREPARE_PERSISTENT, &s.upsert, nullptr) != SQLITE_OK) {
    kLog.error("Failed to prepare pipeline cache upsert statement: {}", message(s.db));
    close_connection();
    return OpenResult::failed;
  }
  return OpenResult::ok;
}

bool usable() {
  const State& s = state();
  return !s.disabled && s.db != nullptr;
}

// Takes the whole queue in one swap, so the lock is not held during disk work and rows that arrive
// meanwhile form the next batch. stop ends the loop only once the queue is empty, which gets rows
// queued before the stop written first.
void writer_loop() {
  State& s = state();
  for (;;) {
    std::deque<Row> batch;
    {
      std::unique_lock lock(s.mutex);
      s.wake.wait(lock, [&] { return s.stop || !s.queue.empty(); });
      if (s.stop && s.queue.empty()) return;
      batch.swap(s.queue);
    }
    // A failed BEGIN or upsert gives up the batch and ends the thread with the cache closed,
    // whereas a failed COMMIT loses just that batch. close locks the mutex, so it must be called
    // outside the block above.
    if (!begin(s.db)) {
      kLog.error("Failed to begin pipeline cache write transaction");
      close();
      return;
    }
    for (const Row& row : batch) {
      if (!upsert(row)) {
        rollback(s.db);
        close();
        return;
      }
    }
    if (!commit(s.db)) rollback(s.db);
  }
}

}  // namespace

void set_folders(std::string config_folder, std::string base_folder) {
  State& s = state();
  s.config_folder = std::move(config_folder);
  s.base_folder = std::move(base_folder);
}

// Returns at once when already open, so folders set later count only for the next connection. Each
// failure sets disabled, which spares later calls another attempt.
bool open() {
  State& s = state();
  if (s.disabled) return false;
  if (s.db != nullptr) return true;
  const std::string path = db_path();
  if (path.empty()) {  // a run without a configuration folder keeps no cache
    s.disabled = true;
    return false;
  }
  OpenResult result = open_file(path);
  if (result == OpenResult::damaged) {
    // Not an SQLite database, or a damaged one: it holds nothing that cannot
    // be rebuilt, so it makes way for a new file.
    kLog.error("Pipeline cache database '{}' is damaged and is replaced: {}", path, message(s.db));
    close_connection();
    std::error_code ec;
    // The -wal and -shm files go too, or an old log could be taken for the new file's. There is
    // one retry only: a second damaged result disables the cache.
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(path + suffix, ec);
    result = open_file(path);
    if (result == OpenResult::damaged) close_connection();
  }
  if (result != OpenResult::ok) {
    s.disabled = true;
    return false;
  }
  if (!seed()) return false;
  return usable();
}

// The byte count a config of each type must have; for type 0, a 4-byte version, three flags and a
// zero byte make 8. Other types give 0.
size_t family_size(uint8_t type) { return type == 0 ? 8 : type == 1 ? sizeof(vx::PipelineConfig) : type == 2 ? 36 : 0; }
// Raise a family's number when its layout changes: load_all then deletes the older rows, and
// check_row expects the same number in the config's first four bytes.
uint32_t family_version(uint8_t type) { return type == 0 ? 5 : type == 1 ? vx::kPipelineConfigVersion : type == 2 ? 3 : 0; }

// The type is the seed, so equal bytes in two families hash differently. check_row recomputes
// this, so stored hashes must come from the same function.
uint64_t config_hash(uint8_t type, const void* config, size_t size) { return XXH3_64bits_withSeed(config, size, type); }

// Returns an empty string for a usable row, otherwise the reason for the log. The order matters:
// the type has to be known before its size is looked up, and the size has to be right before the
// version, hash and fields are read from the bytes.
std::string check_row(uint8_t type, const uint8_t* config, size_t size, uint64_t hash) {
  if (type > 2) return fmt::format("type {}", type);
  if (config == nullptr || size != family_size(type)) return fmt::format("size {}", size);
  uint32_t version;
  std::memcpy(&version, config, 4);
  if (version != family_version(type)) return fmt::format("version {}", version);
  if (config_hash(type, config, size) != hash) return "hash";
  if (type == 1) {
    vx::PipelineConfig c;
    // Copied because the bytes from SQLite need not be aligned for the struct.
    std::memcpy(&c, config, sizeof c);
    std::string why = vx::check_pipeline_config(c);
    if (why.empty()) why = shader::check_shader_config(c.shader);
    return why;
  }
  if (type == 0) {
    // Version, then the colour, alpha and depth flags and one zero byte.
    for (size_t i = 4; i < 7; ++i) {
      if (config[i] > 1) return fmt::format("clear flag {}", config[i]);
    }
    if (config[7] != 0) return "clear padding";
  }
  return {};
}

// Returns how many rows were handed to use, including those handed over before a read error cut
// the load short. Rows refused by check_row stay in the table and are counted into a single log
// line that gives the first reason.
size_t load_all(const UseRow& use) {
  State& s = state();
  if (!open()) return 0;
  const struct {
    uint8_t type;
    const char* name;
  } kPrune[] = {{0, "clear"}, {1, "VX"}, {2, "RmlUi"}};
  for (const auto& p : kPrune) {
    const std::string sql = fmt::format("DELETE FROM pipeline_cache WHERE type = {} AND config_version < {}", p.type,
                                        family_version(p.type));
    if (!exec(s.db, sql.c_str())) {
      kLog.error("Failed to prune {} pipeline cache rows: {}", p.name, message(s.db));
      close();
      return 0;
    }
  }
  size_t loaded = 0, refused = 0;
  std::string first_reason;
  for (uint8_t type : {uint8_t{2}, uint8_t{0}, uint8_t{1}}) {
    if (sqlite3_bind_int(s.load, 1, type) != SQLITE_OK) {
      kLog.error("Failed to bind pipeline cache load type: {}", message(s.db));
      close();
      return loaded;
    }
    if (sqlite3_bind_int64(s.load, 2, family_version(type)) != SQLITE_OK) {
      kLog.error("Failed to bind pipeline cache load config version: {}", message(s.db));
      close();
      return loaded;
    }
    int rc;
    while ((rc = sqlite3_step(s.load)) == SQLITE_ROW) {
      const void* blob = sqlite3_column_blob(s.load, 0);
      const size_t size = static_cast<size_t>(sqlite3_column_bytes(s.load, 0));
      const sqlite3_int64 first = sqlite3_column_int64(s.load, 1);
      // Not counted as refused, so a row of the wrong size leaves no trace in the log.
      if (blob == nullptr || size != family_size(type)) continue;  // other layouts: silently skipped
      const auto* bytes = static_cast<const uint8_t*>(blob);
      std::string why = check_row(type, bytes, size, static_cast<uint64_t>(sqlite3_column_int64(s.load, 2)));
      if (why.empty() && (first < 0 || first > 0xFFFFFFFF)) why = "first frame";
      if (!why.empty()) {
        if (refused++ == 0) first_reason = why;
        continue;
      }
      // bytes point into the statement's current row and are valid only until the next step, so
      // use has to copy what it keeps. It must not call close either, which would finalize the
      // statement being stepped here.
      use(type, bytes, size, static_cast<uint32_t>(first));
      ++loaded;
    }
    const bool failed = rc != SQLITE_DONE;
    if (failed) kLog.error("Failed to read pipeline cache rows: {}", message(s.db));
    sqlite3_reset(s.load);
    sqlite3_clear_bindings(s.load);
    if (failed) {
      close();
      break;
    }
  }
  if (refused != 0) kLog.error("Skipped {} unusable pipeline cache rows (first: {})", refused, first_reason);
  return loaded;
}

void start_writer() {
  State& s = state();
  // A writer that ended on an error stays joinable until stop_writer joins it, so no second thread
  // is started over it.
  if (!open() || s.writer.joinable()) return;
  s.stop = false;
  s.writer = std::thread(writer_loop);
}

// Rows are accepted as soon as the database is open, even with no writer running; they wait until
// one starts, or until stop_writer clears them.
void enqueue_row(Row row) {
  State& s = state();
  {
    std::lock_guard lock(s.mutex);
    if (!usable()) return;
    s.queue.push_back(std::move(row));
  }
  s.wake.notify_one();
}

// Waits until the writer has written what was queued. The join happens without the lock, which the
// writer needs to finish. Rows left afterwards, because the writer failed or never ran, are
// dropped, and stop is reset for the next start.
void stop_writer() {
  State& s = state();
  if (s.writer.joinable()) {
    {
      std::lock_guard lock(s.mutex);
      s.stop = true;
    }
    s.wake.notify_all();
    s.writer.join();
  }
  std::lock_guard lock(s.mutex);
  s.stop = false;
  s.queue.clear();
}

// Takes the mutex itself, so the caller must not hold it. An ordinary close also sets disabled, so
// opening again needs clear_failure first.
void close() {
  State& s = state();
  std::lock_guard lock(s.mutex);
  s.disabled = true;
  close_connection();
}

void clear_failure() { state().disabled = false; }

}  // namespace vesper::gfx::pipeline_cache

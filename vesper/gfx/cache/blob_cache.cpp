// Dawn's blob cache in SQLite with zstd-compressed values.
#include "gfx/cache/blob_cache.h"

#include <sqlite3.h>
#include <xxhash.h>
#include <zstd.h>

#include <cstring>
#include <filesystem>
#include <mutex>
#include <vector>

#include "vesper/log.h"

namespace vesper::gpu::cache {
namespace {

// Keeps Dawn's blobs in an SQLite table, addressed by a 128-bit digest of the key instead of the
// key itself. load, store and prune each take the mutex, go through ready, which opens the
// database on first use, and then work on the connection and statements held in the shared State.
// load and store note the digests of rows they served or wrote, and prune deletes the rows whose
// digest was not noted. Failures are logged and reach the caller only as a miss or a skipped
// write.
constexpr Module kLog{"vesper::gpu::cache"};
// Drops the old table, so entries of another schema are lost, not converted. The 2 inserted here
// must match the 2 in check_schema's query; with only one of them changed, the table would be
// emptied at each open.
constexpr const char* kSchemaScript =
    "DROP TABLE IF EXISTS cache;\nCREATE TABLE cache (\n  key BLOB PRIMARY KEY NOT NULL,\n  value BLOB NOT NULL,\n"
    "  size INTEGER NOT NULL,\n  compressed INTEGER NOT NULL\n);\nDELETE FROM vesper_schema;\n"
    "INSERT INTO vesper_schema VALUES (2);";

struct Digest {
  uint8_t bytes[16];
};

// Everything below the mutex is used only with it held. The two statements belong to db and are
// shared by all calls, so each user resets and unbinds them before it lets go of the lock.
struct State {
  std::mutex mutex;
  std::string folder;
  sqlite3* db = nullptr;
  sqlite3_stmt* lookup = nullptr;
  sqlite3_stmt* put = nullptr;
  bool disabled = false;
  std::vector<uint8_t> scratch;
  // Digests in order of use, with repeats; prune reads them to tell which rows to keep.
  std::vector<Digest> used;
};

State& state() {
  static State s;
  return s;
}

// These 16 bytes, the low half first and in the machine's byte order, are the table's primary key.
// A change to the seed, the order or the hash would make every stored row unreachable.
Digest digest(const void* key, size_t size) {
  const XXH128_hash_t h = XXH3_128bits_withSeed(key, size, 0);
  Digest d;
  std::memcpy(d.bytes, &h.low64, 8);
  std::memcpy(d.bytes + 8, &h.high64, 8);
  return d;
}

bool exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

// A bind, reset, unbind, finalize or close that fails is reported; the
// operation goes on.
void check(int rc) {
  if (rc != SQLITE_OK) kLog.error("SQLite operation failed: {}", sqlite3_errstr(rc));
}

// Also cleans up after an open that failed half way: finalizing a null statement does nothing, and
// SQLite can hand out a handle that needs closing even when the open fails. The nulled pointers
// let ready open again.
void close_db(State& s) {
  check(sqlite3_finalize(s.lookup));
  check(sqlite3_finalize(s.put));
  s.lookup = s.put = nullptr;
  if (s.db != nullptr) check(sqlite3_close_v2(s.db));
  s.db = nullptr;
}

// True when the version 2 schema was found or has just been created. BEGIN IMMEDIATE takes the
// write lock before the version is read, so two processes cannot both see an old version and both
// rebuild the table.
bool check_schema(sqlite3* db) {
  if (!exec(db, "BEGIN IMMEDIATE")) {
    kLog.error("Failed to start transaction: {}", sqlite3_errmsg(db));
    kLog.error("Failed to open schema check transaction");
    return false;
  }
  bool ok = false;
  if (!exec(db, "CREATE TABLE IF NOT EXISTS vesper_schema(value INTEGER);")) {
    kLog.error("Failed to create schema table: {}", sqlite3_errmsg(db));
  } else {
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db, "SELECT * FROM vesper_schema WHERE value = 2", -1, &st, nullptr);
    const bool has_row = rc == SQLITE_OK && (rc = sqlite3_step(st)) == SQLITE_ROW;
    sqlite3_finalize(st);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
      kLog.error("Failed to check schema table: {}", sqlite3_errmsg(db));
    } else if (has_row) {
      // Goes on to the ROLLBACK, which merely ends the transaction: the row shows that the table
      // existed before, so nothing is undone.
      ok = true;
    } else if (!exec(db, kSchemaScript)) {
      kLog.error("Failed to update schema: {}", sqlite3_errmsg(db));
    } else if (!exec(db, "COMMIT")) {
      kLog.error("Failed to commit transaction: {}", sqlite3_errmsg(db));
    } else {
      return true;
    }
  }
  if (!exec(db, "ROLLBACK")) kLog.error("Failed to roll back transaction (uh oh?): {}", sqlite3_errmsg(db));
  return ok;
}

// On failure s.db and any prepared statement stay in place, so that the caller can still read the
// error code; it must then call close_db.
bool open_at(State& s, const std::string& path) {
  if (sqlite3_open_v2(path.c_str(), &s.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
    kLog.error("Failed to open database: {}", s.db ? sqlite3_errmsg(s.db) : "out of memory");
    return false;
  }
  if (!exec(s.db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;")) {
    kLog.error("Failed to set pragmas: {}", sqlite3_errmsg(s.db));
    return false;
  }
  if (!check_schema(s.db)) {
    kLog.error("Failed to validate schema");
    return false;
  }
  if (sqlite3_prepare_v3(s.db, "SELECT value, size, compressed FROM cache WHERE key = ?", -1,
                         SQLITE_PREPARE_PERSISTENT, &s.lookup, nullptr) != SQLITE_OK ||
      sqlite3_prepare_v3(s.db, "REPLACE INTO cache (key, value, size, compressed) VALUES (?, ?, ?, ?)", -1,
                         SQLITE_PREPARE_PERSISTENT, &s.put, nullptr) != SQLITE_OK) {
    kLog.error("Failed to prepare statement: {}", sqlite3_errmsg(s.db));
    return false;
  }
  return true;
}

// Lazy open under the mutex; false while the cache is off.
bool ready(State& s) {
  if (s.disabled) return false;
  if (s.db != nullptr) return true;
  if (s.folder.empty()) {
    s.disabled = true;
    return false;
  }
  kLog.debug("SQLite version {}", sqlite3_libversion());
  const std::string path = (std::filesystem::path(s.folder) / "dawn_cache.db").string();
  kLog.debug("Using dawn cache at {}", path);
  if (!open_at(s, path)) {
    // A file SQLite cannot read holds nothing that cannot be compiled
    // again: it is replaced once by a new one.
    const int code = s.db ? sqlite3_errcode(s.db) & 0xFF : SQLITE_OK;
    close_db(s);
    bool reopened = false;
    if (code == SQLITE_NOTADB || code == SQLITE_CORRUPT) {
      std::error_code ec;
      // The -wal and -shm files have to go as well, or an old log could be taken for the new
      // file's. Errors from remove are not looked at, because the second open shows whether it
      // worked.
      for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(path + suffix, ec);
      reopened = open_at(s, path);
      if (!reopened) close_db(s);
    }
    if (!reopened) {
      kLog.error("SQLite DB init failed");
      s.disabled = true;
      return false;
    }
  }
  kLog.debug("SQLite cache init succeeded");
  return true;
}

// Called by load once its lookup is reset. If the delete fails, the row stays and the next load of
// the key finds it damaged again.
void remove_entry(State& s, const Digest& d) {
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(s.db, "DELETE FROM cache WHERE key = ?", -1, &st, nullptr) == SQLITE_OK) {
    sqlite3_bind_blob(st, 1, d.bytes, 16, SQLITE_STATIC);
    sqlite3_step(st);
  }
  sqlite3_finalize(st);
}

}  // namespace

void set_folder(std::string folder) {
  State& s = state();
  std::lock_guard lock(s.mutex);
  s.folder = std::move(folder);
  s.disabled = false;  // a folder given anew is tried again
}

void use_folder(const char* folder) {
  State& s = state();
  std::lock_guard lock(s.mutex);
  if (s.db == nullptr && !s.disabled) s.folder = folder != nullptr ? folder : "";
}

// For a 1000-byte blob stored in 400 bytes, a null value or a size of 600 returns 1000 and writes
// nothing; a buffer of 1000 is filled and also returns 1000.
size_t load(const void* key, size_t key_size, void* value, size_t size) {
  State& s = state();
  std::lock_guard lock(s.mutex);
  if (!ready(s)) return 0;
  const Digest d = digest(key, key_size);
  check(sqlite3_bind_blob(s.lookup, 1, d.bytes, 16, SQLITE_STATIC));
  size_t result = 0;
  bool damaged = false;
  const int rc = sqlite3_step(s.lookup);
  if (rc == SQLITE_ROW) {
    // This pointer belongs to the statement's current row and dies with the reset below, so every
    // check and copy comes before it.
    const void* stored = sqlite3_column_blob(s.lookup, 0);
    const size_t stored_size = static_cast<size_t>(sqlite3_column_bytes(s.lookup, 0));
    const sqlite3_int64 recorded = sqlite3_column_int64(s.lookup, 1);
    const bool compressed = sqlite3_column_int(s.lookup, 2) != 0;
    // The negative test is needed: zstd reports an unknown frame size or an error as the unsigned
    // forms of -1 and -2, which a recorded -1 or -2 would equal after the cast. A raw row of 500
    // bytes must record 500, and a compressed row the size its frame states.
    if (recorded < 0 || (!compressed && static_cast<size_t>(recorded) != stored_size) ||
        (compressed && (stored == nullptr ||
                        ZSTD_getFrameContentSize(stored, stored_size) != static_cast<unsigned long long>(recorded)))) {
      damaged = true;  // a row that cannot reproduce Dawn's value
    } else if (value == nullptr || size != static_cast<size_t>(recorded)) {
      result = static_cast<size_t>(recorded);
    } else if (compressed) {
      const size_t got = ZSTD_decompress(value, size, stored, stored_size);
      if (ZSTD_isError(got)) {
        kLog.error("zstd decompression error: {}", ZSTD_getErrorName(got));
      } else if (got != size) {
        kLog.error("zstd decompression size mismatch: expected {}, got {}", size, got);
      } else {
        result = size;
      }
    } else if (stored == nullptr && size > 0) {
      kLog.error("Cache entry is missing raw value data");
    } else {
      if (size != 0) std::memcpy(value, stored, size);
      result = size;
    }
    // A size query or a failed decompression does not count as use; a filled buffer does.
    if (result == size && value != nullptr && size != 0) s.used.push_back(d);
  } else if (rc != SQLITE_DONE) {
    kLog.error("Looking up cache key failed: {}", sqlite3_errmsg(s.db));
  }
  // After a failed step the reset answers that step's error again, which
  // is reported already.
  const int reset = sqlite3_reset(s.lookup);
  if (rc == SQLITE_ROW || rc == SQLITE_DONE) check(reset);
  check(sqlite3_clear_bindings(s.lookup));
  if (damaged) remove_entry(s, d);
  return result;
}

void store(const void* key, size_t key_size, const void* value, size_t size) {
  State& s = state();
  std::lock_guard lock(s.mutex);
  if (!ready(s)) return;
  // Every exit after this point has to end the transaction, since one left open would make the
  // next BEGIN fail.
  if (!exec(s.db, "BEGIN IMMEDIATE")) {
    kLog.error("Failed to start transaction: {}", sqlite3_errmsg(s.db));
    kLog.error("Failed to open store transaction");
    return;
  }
  const Digest d = digest(key, key_size);
  const size_t bound = ZSTD_compressBound(size);
  if (ZSTD_isError(bound)) {
    kLog.error("Failed to calculate ZSTD_compressBound: {}", ZSTD_getErrorName(bound));
    exec(s.db, "ROLLBACK");
    return;
  }
  if (s.scratch.size() < bound) s.scratch.resize(bound);
  const size_t packed = ZSTD_compress(s.scratch.data(), s.scratch.size(), value, size, 0);
  if (ZSTD_isError(packed)) {
    kLog.error("ZSTD compression error: {}", ZSTD_getErrorName(packed));
    exec(s.db, "ROLLBACK");
    return;
  }
  // Compressed only when strictly smaller: 1000 bytes packed to 400 are stored as 400 with flag 1,
  // while 20 bytes packed to 29 stay raw with flag 0. An empty value is stored raw, since a zstd
  // frame is never empty.
  const bool compressed = packed < size;
  // SQLITE_STATIC makes no copy, so d, scratch and value must stay unchanged until the bindings
  // are cleared. A failed bind leaves its parameter NULL, and the NOT NULL columns then make the
  // step fail and the store roll back. An empty value needs a non-null pointer for the same
  // reason, as a null one binds NULL.
  check(sqlite3_bind_blob(s.put, 1, d.bytes, 16, SQLITE_STATIC));
  // The 64-bit form: a value past SQLite's length limit is refused by the
  // bind instead of reaching it as a negative length.
  check(sqlite3_bind_blob64(s.put, 2,
                            compressed ? s.scratch.data() : (size ? value : static_cast<const void*>("")),
                            static_cast<sqlite3_uint64>(compressed ? packed : size), SQLITE_STATIC));
  check(sqlite3_bind_int64(s.put, 3, static_cast<sqlite3_int64>(size)));
  check(sqlite3_bind_int(s.put, 4, compressed ? 1 : 0));
  const int rc = sqlite3_step(s.put);
  if (rc != SQLITE_DONE) {
    kLog.error("Failed to insert row: {}", sqlite3_errmsg(s.db));
    // Reset and unbound all the same, so that the next store can bind and
    // no binding points into this call's bytes.
    sqlite3_reset(s.put);
    sqlite3_clear_bindings(s.put);
    exec(s.db, "ROLLBACK");
    return;
  }
  check(sqlite3_reset(s.put));
  check(sqlite3_clear_bindings(s.put));
  if (!exec(s.db, "COMMIT")) {
    kLog.error("Failed to commit transaction: {}", sqlite3_errmsg(s.db));
    exec(s.db, "ROLLBACK");
    return;
  }
  s.used.push_back(d);
}

void prune() {
  State& s = state();
  std::lock_guard lock(s.mutex);
  if (!ready(s)) return;
  // With no digests noted, the DELETE below would empty the whole table.
  if (s.used.empty()) {
    kLog.warn("Skipping Dawn cache prune because no cache keys were used");
    return;
  }
  if (!exec(s.db, "BEGIN IMMEDIATE")) {
    kLog.error("Failed to start transaction: {}", sqlite3_errmsg(s.db));
    kLog.error("Failed to open dawn cache prune transaction");
    return;
  }
  // The temporary table lasts as long as the connection, so keys from an earlier prune are cleared
  // first.
  bool ok = exec(s.db, "CREATE TEMP TABLE IF NOT EXISTS cache_keys_used (key BLOB PRIMARY KEY NOT NULL);"
                       "DELETE FROM cache_keys_used;");
  if (!ok) kLog.error("Failed to prepare dawn cache prune key table: {}", sqlite3_errmsg(s.db));
  sqlite3_stmt* insert = nullptr;
  if (ok && sqlite3_prepare_v2(s.db, "INSERT OR IGNORE INTO cache_keys_used (key) VALUES (?)", -1, &insert,
                               nullptr) != SQLITE_OK) {
    kLog.error("Failed to prepare dawn cache prune key insert: {}", sqlite3_errmsg(s.db));
    ok = false;
  }
  for (size_t i = 0; ok && i < s.used.size(); ++i) {
    if (sqlite3_bind_blob(insert, 1, s.used[i].bytes, 16, SQLITE_STATIC) != SQLITE_OK) {
      kLog.error("Failed to bind dawn cache prune key: {}", sqlite3_errmsg(s.db));
      ok = false;
    } else if (sqlite3_step(insert) != SQLITE_DONE) {
      kLog.error("Failed to insert dawn cache prune key: {}", sqlite3_errmsg(s.db));
      ok = false;
    }
    sqlite3_reset(insert);
    sqlite3_clear_bindings(insert);
  }
  sqlite3_finalize(insert);
  int64_t total = 0, deleted = 0;
  if (ok) {
    constexpr const char* kCount = "SELECT COUNT(*) FROM cache";
    sqlite3_stmt* count = nullptr;
    if (sqlite3_prepare_v2(s.db, kCount, -1, &count, nullptr) != SQLITE_OK) {
      kLog.error("Failed to prepare statement '{}': {}", kCount, sqlite3_errmsg(s.db));
      ok = false;
    } else {
      const int rc = sqlite3_step(count);
      if (rc == SQLITE_ROW) {
        total = sqlite3_column_int64(count, 0);
      } else {
        if (rc != SQLITE_DONE) {
          kLog.error("Failed to execute statement '{}': {}", kCount, sqlite3_errmsg(s.db));
        }
        ok = false;
      }
    }
    sqlite3_finalize(count);
  }
  if (ok && !exec(s.db, "DELETE FROM cache WHERE NOT EXISTS (  SELECT 1 FROM cache_keys_used WHERE "
                        "cache_keys_used.key = cache.key)")) {
    kLog.error("Failed to prune dawn cache rows: {}", sqlite3_errmsg(s.db));
    ok = false;
  }
  if (ok) deleted = sqlite3_changes64(s.db);
  if (ok && !exec(s.db, "COMMIT")) {
    kLog.error("Failed to commit transaction: {}", sqlite3_errmsg(s.db));
    ok = false;
  }
  if (!ok) {
    if (!exec(s.db, "ROLLBACK")) {
      kLog.error("Failed to roll back transaction (uh oh?): {}", sqlite3_errmsg(s.db));
    }
    return;
  }
  s.used.clear();
  if (deleted == 0) {
    kLog.debug("Dawn cache prune completed; no stale entries found");
    return;
  }
  kLog.info("Pruned {} stale Dawn cache entries", deleted);
  // Vacuumed only once at least a quarter of the rows went.
  if (total > 0 && deleted * 100 >= total * 25) {
    // VACUUM cannot run inside a transaction, so it follows the COMMIT. Of 10 rows, 3 deleted give
    // 300 against 250 and vacuum; 2 give 200 and do not.
    if (!exec(s.db, "VACUUM;")) {
      kLog.warn("Failed to vacuum dawn cache after pruning: {}", sqlite3_errmsg(s.db));
      return;
    }
  }
  // Comes last so that pages written by a VACUUM also move from the log into the main file before
  // the log is cut to zero length.
  if (!exec(s.db, "PRAGMA wal_checkpoint(TRUNCATE);")) {
    kLog.warn("Failed to checkpoint dawn cache WAL: {}", sqlite3_errmsg(s.db));
  }
}

// Leaves folder and disabled as they are, so unless the cache is off, a later load, store or prune
// opens the database again.
void shutdown() {
  State& s = state();
  std::lock_guard lock(s.mutex);
  close_db(s);
  s.used.clear();
  s.scratch = {};
}

}  // namespace vesper::gpu::cache

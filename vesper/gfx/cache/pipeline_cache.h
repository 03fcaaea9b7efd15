// File: gfx/cache/pipeline_cache.h
//
// The pipeline cache database: every pipeline key the renderer used, with
// the earliest frame it was needed in, kept across runs in
// "pipeline_cache.db" in the configuration folder so the next start can
// build them before the game asks. A read-only "initial_pipeline_cache.db"
// in the base folder is merged in at every open and never written.
//
// Rows are outside input: each is checked (sizes, version, the record's
// own ranges and normalisation, hash equality) before it is handed on. Any
// database failure disables the cache for the rest of the run; a damaged
// file is replaced once by a new empty one. open, load_all and the seed run
// on the initialising thread before start_writer; afterwards only the writer
// thread touches the connection, and enqueue_row may be called from any
// thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vesper::gfx::pipeline_cache {

// One stored configuration; the writer's unit of work.
struct Row {
  uint8_t type = 0;  // 0 clear, 1 VX, 2 RmlUi
  uint64_t hash = 0;
  uint32_t config_version = 0;
  std::vector<uint8_t> config;
  uint32_t first_frame_used = 0;
};

// Where the two files live. Empty `config_folder`: no cache file (open fails
// once). Must be called while the cache is closed.
void set_folders(std::string config_folder, std::string base_folder);

// Opens (and seeds) on the first call; true while usable.
bool open();
// Loads the current families' rows, in the order RmlUi, clear, VX, each by
// first frame; every row that passes the checks goes to `use`. Returns the
// number of rows handed on.
using UseRow = std::function<void(uint8_t type, const uint8_t* config, size_t size, uint32_t first_frame)>;
size_t load_all(const UseRow& use);
void start_writer();
// Queues a row for the writer; dropped while the cache is not usable.
void enqueue_row(Row row);
// Writes what is queued, then ends the writer.
void stop_writer();
// Disables and closes; clear_failure() makes the next open() try again.
void close();
void clear_failure();

// The record sizes and versions of the three families.
size_t family_size(uint8_t type);
uint32_t family_version(uint8_t type);
// XXH3-64 of the record seeded with the type.
uint64_t config_hash(uint8_t type, const void* config, size_t size);
// Empty when a stored record of `type` may be used, else why not.
std::string check_row(uint8_t type, const uint8_t* config, size_t size, uint64_t hash);

}  // namespace vesper::gfx::pipeline_cache

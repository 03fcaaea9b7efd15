// File: gfx/texture/replace/loader.h
//
// The replacement load workers: "Vesper texture worker {}" threads, started
// on the first request, that decode replacement images away from the
// thread resolving draws. Two first-in-first-out queues (full loads before
// previews), requests coalesced per registration id, completion records
// for the registry's end-of-frame pump. All state is guarded by the loader
// mutex; the registry mutex may be held while calling in, never the other
// way round.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "gfx/texture/replace/dds.h"
#include "gfx/texture/replace/registry.h"

namespace vesper::texture {

// Shared by a virtual-file registration and its requests: a read runs
// only while not closed, one at a time.
struct VirtualReadState {
  std::mutex mutex;
  std::condition_variable changed;
  bool closed = false;
  int32_t busy = 0;
};

enum RegistrationKind : int32_t { kKindMemory = 0, kKindFile = 1, kKindVirtual = 2 };

struct LoadRequest {
  RegistryKey key;
  uint64_t id = 0;
  int32_t kind = kKindFile;
  std::string label;
  std::filesystem::path file_path;
  std::string virtual_path;
  VirtualReadFn read = nullptr;
  void* user = nullptr;
  std::shared_ptr<VirtualReadState> read_state;
};

enum LoadType : int32_t { kLoadPreview = 0, kLoadFull = 1 };

struct LoadCompletion {
  int32_t type = kLoadFull;
  LoadRequest request;
  std::optional<ReplacementImage> image;  // full loads that succeeded
  bool preview_stored = false;
};

// max(1, h / 2) below 10 hardware threads, else 4.
uint32_t automatic_worker_count(uint32_t hardware_threads);

void start_workers();
void queue_full_load(const LoadRequest& request);
// DDS sources only.
void queue_preview_load(const LoadRequest& request);
void set_workers_paused(bool paused);
// Takes effect at the next start of the pool.
void set_worker_count(uint32_t count);
bool wait_for_completions(uint64_t id, uint32_t count, uint32_t timeout_ms);
void cancel_queued_loads(uint64_t id);

// For the pump and shutdown.
std::vector<LoadCompletion> take_completions();
uint64_t in_flight_full_loads();
uint64_t full_load_sequence(uint64_t id);  // 0 when not in flight
void finish_full_load(uint64_t id);
// Stops and joins the workers and empties every queue.
void shutdown_workers();
uint32_t running_workers();

// Whether the source of a request is a DDS file (by extension).
bool is_dds_source(const LoadRequest& request);

}  // namespace vesper::texture

// Pipeline tables, the compile worker and the prewarm from the cache.
#include "gfx/pipeline/pipelines.h"

#include <xxhash.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/runtime_state.h"
#include "gfx/cache/blob_cache.h"
#include "gfx/cache/pipeline_cache.h"
#include "gfx/frame/frame.h"
#include "vesper/gpu/gpu.h"
#include "vesper/vesper.h"

namespace vesper::gfx {
namespace {

// Turns pipeline configs into compiled pipelines, on one worker thread when there is one and
// otherwise on the caller's thread. A request is hashed into an id, queued as a job by priority,
// built by the worker and filed in a table, from which try_get_pipeline hands out references.
// Configs are also remembered with the first frame that used them and stored in the pipeline
// cache, so that the next start can queue them ahead of need. One mutex guards the tables and
// queues; initialize_pipelines starts the worker and shutdown_pipelines joins it before emptying
// them.
struct Job {
  uint64_t id = 0;
  ShaderType type = ShaderType::VX;
  std::vector<uint8_t> config;
  RenderTargetLayout layout;
};

struct Known {
  ShaderType type;
  std::vector<uint8_t> config;
  // The lowest frame number reported for this config; prewarm queues configs in this order.
  uint32_t first_frame;
};

// An id is in `pending` from queueing until its result is in `compiled`. `work` wakes the worker,
// `done` wakes threads waiting for results.
struct Tables {
  std::mutex mutex;
  std::condition_variable work, done;
  std::unordered_map<uint64_t, CompiledPipeline> compiled;
  std::unordered_set<uint64_t> pending;
  std::deque<Job> high, low;
  std::unordered_map<uint64_t, Known> known;
  // Being joinable is the test for "there is a worker". It must be joined before this static
  // object is destroyed, as destroying a joinable std::thread ends the process.
  std::thread worker;
  std::atomic<bool> stop{false};
  std::atomic<bool> blocking{true};
  // Covers the job that has left its queue but is not filed yet; without it wait_for_pipelines
  // would return while the last build is still running.
  bool building = false;
  bool prewarmed = false;
  uint64_t prewarmed_layout = 0;
  PipelineBuilder builders[3];
  // Ids of families other than VX built while their family had no builder:
  // dropped when one is installed, so they build on their next request.
  std::unordered_set<uint64_t> unbuilt[3];
};

Tables& tables() {
  static Tables t;
  return t;
}

// Counter 0 is the number of queued or running jobs, counter 1 the number of pipelines built so
// far.
std::atomic<uint32_t>& progress(int i) { return (*pipeline_progress())[i]; }

// `builder`: the family's build function, copied under the mutex (VX has
// its own).
CompiledPipeline build(const Job& job, const PipelineBuilder& builder) {
  if (job.type == ShaderType::VX) {
    // A config of another size, such as one from a stored row, gives an empty result rather than
    // being read as the struct.
    if (job.config.size() != sizeof(vx::PipelineConfig)) return {};
    vx::PipelineConfig c;
    std::memcpy(&c, job.config.data(), sizeof c);
    return build_vx_pipelines(c, job.layout, job.id);
  }
  return builder ? builder(job.config.data(), job.config.size(), job.layout, job.id) : CompiledPipeline{};
}

// Under the mutex: files a finished build.
void file_result(Tables& t, const Job& job, bool had_builder, CompiledPipeline result) {
  if (job.type != ShaderType::VX && !had_builder) t.unbuilt[static_cast<int>(job.type)].insert(job.id);
  // Empty results are filed too. The id then counts as compiled, which releases blocking callers
  // and keeps a failed build from being queued again on each request.
  t.compiled.try_emplace(job.id, std::move(result));
}

// A VX job with an alpha prepass adds 2 to the built counter, a failed one adds 0.
uint32_t count(const CompiledPipeline& p) { return (p.main ? 1u : 0u) + (p.prepass ? 1u : 0u); }

// Set when the cache's keys were queued at start: the blob cache drops
// what this run did not use once they have all been built.
std::atomic<bool> g_warmup_pending{false};

void finish_job(uint32_t built) {
  progress(1) += built;
  // fetch_sub returns the value before the subtraction, so 1 means this was the last open job. The
  // exchange lets only one caller see the flag set, so the prune runs once per warm-up.
  if (progress(0).fetch_sub(1) == 1 && g_warmup_pending.exchange(false)) gpu::cache::prune();
  tables().done.notify_all();
}

void worker_loop() {
  Tables& t = tables();
  for (;;) {
    Job job;
    PipelineBuilder builder;
    {
      std::unique_lock lock(t.mutex);
      t.work.wait(lock, [&] { return t.stop.load() || !t.high.empty() || !t.low.empty(); });
      if (t.stop) return;
      // Prewarm jobs are taken only while the high queue is empty.
      std::deque<Job>& q = t.high.empty() ? t.low : t.high;
      job = std::move(q.front());
      q.pop_front();
      t.building = true;
      if (job.type != ShaderType::VX) builder = t.builders[static_cast<int>(job.type)];
    }
    const bool had_builder = static_cast<bool>(builder);
    // Built without the mutex, so other threads can queue and look up pipelines during a slow
    // compile.
    CompiledPipeline result = build(job, builder);
    builder = nullptr;
    const uint32_t built = count(result);
    {
      std::lock_guard lock(t.mutex);
      t.building = false;
      // The id stays in `pending` and the job counter is left alone, since the same job goes round
      // again; the empty result is discarded.
      if (!had_builder && job.type != ShaderType::VX && t.builders[static_cast<int>(job.type)]) {
        // The family's builder arrived while this job ran without it: again.
        t.high.push_front(std::move(job));
        continue;
      }
      // Filing and leaving `pending` happen under one lock, so no request can find the id in
      // neither table and queue it twice.
      file_result(t, job, had_builder, std::move(result));
      t.pending.erase(job.id);
    }
    finish_job(built);
  }
}

// Moves a queued job of `id` to the high queue (front for blocking).
void promote(Tables& t, uint64_t id, PipelinePriority priority) {
  const auto it = std::find_if(t.low.begin(), t.low.end(), [&](const Job& j) { return j.id == id; });
  // A job already in the high queue or being built is not found here and keeps its place.
  if (it == t.low.end()) return;
  Job job = std::move(*it);
  t.low.erase(it);
  if (priority == PipelinePriority::Blocking) {
    t.high.push_front(std::move(job));
  } else {
    t.high.push_back(std::move(job));
  }
}

// Queues each known config for the scene layout and for a layout with at most one colour target
// and one sample. A scene with 2 colour targets and 4 samples gives a second layout with 1 and 1;
// if both layouts hash the same, the second request is left out.
void prewarm() {
  Tables& t = tables();
  const RenderTargetLayout scene = scene_render_target_layout();
  RenderTargetLayout single = scene;
  single.color_count = std::min<uint32_t>(1, scene.color_count);
  single.sample_count = 1;
  single.hash = hash_render_target_layout(single);
  std::vector<Known> copies;
  {
    std::lock_guard lock(t.mutex);
    t.prewarmed = true;
    t.prewarmed_layout = scene.hash;
    copies.reserve(t.known.size());
    // Copied because resolve_pipeline locks the same non-recursive mutex.
    for (const auto& [hash, k] : t.known) copies.push_back(k);
  }
  std::stable_sort(copies.begin(), copies.end(),
                   [](const Known& a, const Known& b) { return a.first_frame < b.first_frame; });
  for (const Known& k : copies) {
    resolve_pipeline(k.type, k.config.data(), k.config.size(), scene, PipelinePriority::Prewarm);
    if (single.hash != scene.hash) {
      resolve_pipeline(k.type, k.config.data(), k.config.size(), single, PipelinePriority::Prewarm);
    }
  }
}

}  // namespace

void set_pipeline_builder(ShaderType type, PipelineBuilder builder) {
  Tables& t = tables();
  std::lock_guard lock(t.mutex);
  const int family = static_cast<int>(type);
  t.builders[family] = std::move(builder);
  if (!t.builders[family]) return;
  // Forgetting these ids makes the next request queue them again, now with a builder.
  for (const uint64_t id : t.unbuilt[family]) t.compiled.erase(id);
  t.unbuilt[family].clear();
}

uint64_t pipeline_config_hash(ShaderType type, const void* config, size_t size) {
  // The raw bytes are hashed, padding included, so equal configs must also have equal padding to
  // share an id. The family is the seed, which keeps identical bytes of two families apart.
  return XXH3_64bits_withSeed(config, size, static_cast<uint64_t>(type));
}

uint64_t pipeline_id(ShaderType type, uint64_t config_hash, const RenderTargetLayout& layout) {
  // A UI key already names its own target, so the layout does not enter its id.
  if (type == ShaderType::RmlUi) return config_hash;
  return XXH3_64bits_withSeed(&layout.hash, sizeof layout.hash, config_hash);
}

uint64_t resolve_pipeline(ShaderType type, const void* config, size_t size, const RenderTargetLayout& layout,
                          PipelinePriority priority) {
  Tables& t = tables();
  const uint64_t id = pipeline_id(type, pipeline_config_hash(type, config, size), layout);
  std::unique_lock lock(t.mutex);
  if (t.compiled.count(id) != 0) return id;
  if (t.pending.count(id) == 0) {
    Job job{id, type, {static_cast<const uint8_t*>(config), static_cast<const uint8_t*>(config) + size}, layout};
    if (!t.worker.joinable()) {
      // No worker (not started, or stopped): build on this thread.
      const PipelineBuilder& builder = t.builders[static_cast<int>(type)];
      const bool had_builder = static_cast<bool>(builder);
      // This build runs with the mutex held, so a builder must not call back into functions here
      // that lock it.
      CompiledPipeline result = build(job, builder);
      progress(1) += count(result);
      file_result(t, job, had_builder, std::move(result));
      t.done.notify_all();
      return id;
    }
    // With A and B in the high queue, a blocking C gives C, A, B, and an async D after that gives
    // C, A, B, D.
    switch (priority) {
      case PipelinePriority::Blocking: t.high.push_front(std::move(job)); break;
      case PipelinePriority::Async: t.high.push_back(std::move(job)); break;
      case PipelinePriority::Prewarm: t.low.push_back(std::move(job)); break;
    }
    t.pending.insert(id);
    progress(0) += 1;
    t.work.notify_one();
  } else if (priority != PipelinePriority::Prewarm) {
    promote(t, id, priority);
    t.work.notify_one();
  }
  if (priority != PipelinePriority::Blocking) return id;
  // The wait releases the mutex so the worker can file the result. It also ends on shutdown, so a
  // returned id does not promise a usable pipeline.
  t.done.wait(lock, [&] { return t.compiled.count(id) != 0 || t.stop.load(); });
  return id;
}

uint64_t request_pipeline(const vx::PipelineConfig& config, const RenderTargetLayout& layout) {
  record_pipeline_use(ShaderType::VX, &config, sizeof config, current_frame(), true);
  return resolve_pipeline(ShaderType::VX, &config, sizeof config, layout,
                          blocking_pipelines() ? PipelinePriority::Blocking : PipelinePriority::Async);
}

void record_pipeline_use(ShaderType type, const void* config, size_t size, uint32_t first_frame, bool persist) {
  Tables& t = tables();
  const uint64_t hash = pipeline_config_hash(type, config, size);
  const auto* bytes = static_cast<const uint8_t*>(config);
  bool changed;
  {
    std::lock_guard lock(t.mutex);
    auto [it, inserted] = t.known.try_emplace(hash, Known{type, {bytes, bytes + size}, first_frame});
    // Worked out before the minimum is stored. With 300 on record, a use at frame 120 counts as a
    // change and is written to the cache; a later one at 500 is not.
    changed = inserted || first_frame < it->second.first_frame;
    it->second.first_frame = std::min(it->second.first_frame, first_frame);
  }
  if (!persist || !changed) return;
  pipeline_cache::Row row;
  row.type = static_cast<uint8_t>(type);
  row.hash = hash;
  std::memcpy(&row.config_version, bytes, size >= 4 ? 4 : 0);
  row.config.assign(bytes, bytes + size);
  row.first_frame_used = first_frame;
  pipeline_cache::enqueue_row(std::move(row));
}

bool try_get_pipeline(uint64_t id, CompiledPipeline& out) {
  Tables& t = tables();
  std::lock_guard lock(t.mutex);
  const auto it = t.compiled.find(id);
  // An id that is unknown, still building or failed gives the same answer, and `out` is left
  // untouched.
  if (it == t.compiled.end() || !it->second.main) return false;
  out.main.reset(it->second.main.get());
  // The table keeps its own reference and the caller gets another, taken under the mutex while the
  // entry cannot be erased.
  wgpuRenderPipelineAddRef(out.main.get());
  out.prepass.reset();
  if (it->second.prepass) {
    out.prepass.reset(it->second.prepass.get());
    wgpuRenderPipelineAddRef(out.prepass.get());
  }
  return true;
}

void set_blocking_pipelines(bool blocking) { tables().blocking.store(blocking); }
bool blocking_pipelines() { return tables().blocking.load() && !vesper::async_pipelines(); }

void initialize_pipelines() {
  Tables& t = tables();
  pipeline_cache::clear_failure();
  t.stop = false;
  const core::RuntimeState& runtime = core::runtime();
  pipeline_cache::set_folders(runtime.config.configPath != nullptr ? runtime.config.configPath : "",
                              runtime.config.resourcePath != nullptr ? runtime.config.resourcePath : "");
  if (gpu::device() != nullptr && !t.worker.joinable()) t.worker = std::thread(worker_loop);
  g_warmup_pending = false;
  const size_t loaded = pipeline_cache::load_all([](uint8_t type, const uint8_t* config, size_t size, uint32_t first_frame) {
    // Not persisted, since these rows have just come from the cache.
    record_pipeline_use(static_cast<ShaderType>(type), config, size, first_frame, false);
  });
  if (gpu::device() != nullptr) prewarm();
  if (loaded != 0 && t.worker.joinable()) g_warmup_pending = true;
  // The worker may have finished all the jobs before the flag was set; finish_job then saw it
  // clear, so the prune is done here.
  if (g_warmup_pending && progress(0).load() == 0 && g_warmup_pending.exchange(false)) gpu::cache::prune();
  pipeline_cache::start_writer();
}

void pipelines_begin_frame() {
  Tables& t = tables();
  if (gpu::device() == nullptr) return;
  const uint64_t layout = scene_render_target_layout().hash;
  {
    std::lock_guard lock(t.mutex);
    // Ids depend on the layout, so a changed scene layout needs its own set of pipelines and
    // prewarms again.
    if (t.prewarmed && t.prewarmed_layout == layout) return;
  }
  prewarm();
}

void pipelines_end_frame() {}

void wait_for_pipelines() {
  Tables& t = tables();
  std::unique_lock lock(t.mutex);
  t.done.wait(lock, [&] { return (t.high.empty() && t.low.empty() && !t.building) || t.stop.load(); });
}

size_t known_pipeline_configs() {
  Tables& t = tables();
  std::lock_guard lock(t.mutex);
  return t.known.size();
}

void shutdown_pipelines() {
  Tables& t = tables();
  if (t.worker.joinable()) {
    {
      std::lock_guard lock(t.mutex);
      // Set under the mutex so that a thread between testing its condition and going to sleep
      // cannot miss the wake-up.
      t.stop = true;
    }
    t.work.notify_all();
    t.done.notify_all();
    // The worker finishes the build it is in but takes no further job; what is left in the queues
    // is dropped below.
    t.worker.join();
  }
  g_warmup_pending = false;
  pipeline_cache::stop_writer();
  pipeline_cache::close();
  pipeline_cache::clear_failure();
  std::lock_guard lock(t.mutex);
  t.compiled.clear();
  for (auto& ids : t.unbuilt) ids.clear();
  t.known.clear();
  t.high.clear();
  t.low.clear();
  t.pending.clear();
  t.prewarmed = false;
  t.prewarmed_layout = 0;
  t.building = false;
  progress(0) = 0;
  progress(1) = 0;
}

}  // namespace vesper::gfx

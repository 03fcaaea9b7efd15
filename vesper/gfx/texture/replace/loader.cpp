// The replacement load worker pool.
#include "gfx/texture/replace/loader.h"

#include <SDL3/SDL_stdinc.h>
#include <SDL3/SDL_thread.h>
#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <stop_token>
#include <thread>
#include <unordered_map>
#include <unordered_set>

#include "gfx/texture/replace/image_loading.h"
#include "gfx/texture/replace/registry_state.h"
#include "vesper/thread_settings.h"

namespace vesper::texture {
namespace {

// Runs a pool of worker threads that decode replacement images from two queues and hand the
// results back as completion records. A queue call starts the pool if needed, drops a request
// whose id is already in flight, and wakes a worker; the worker takes an item under the mutex,
// decodes it unlocked, then pushes a completion. Callers collect those with take_completions, and
// a full load stays in flight until finish_full_load names its id. One mutex guards the shared
// state, and since it is not recursive, functions here must not call each other while holding it.
struct QueuedItem {
  int32_t type = kLoadFull;
  LoadRequest request;
};

struct Loader {
  std::mutex mutex;
  std::condition_variable_any condition;
  std::deque<QueuedItem> full_queue, preview_queue;
  std::deque<LoadCompletion> completions;
  // Maps an id to the sequence of its latest request. An entry outlives the decoding and goes with
  // finish_full_load, cancel_queued_loads or shutdown_workers.
  std::unordered_map<uint64_t, uint64_t> in_flight_full;
  std::unordered_set<uint64_t> in_flight_previews;
  uint64_t sequence = 0;
  bool paused = false;
  // Zero means the count is derived from the hardware threads.
  uint32_t configured = 0;
  std::vector<std::jthread> workers;
};

// The object is never deleted, so no static destructor can tear down the mutex or join threads
// while something still uses them at exit.
Loader& loader() {
  static Loader* l = new Loader;  // used until exit
  return *l;
}

// SDL keeps per-thread data (its error text) for threads it did not start
// until the thread itself releases it.
struct SdlThreadDataRelease {
  ~SdlThreadDataRelease() { SDL_CleanupTLS(); }
};

void worker_main(std::stop_token stop, uint32_t index) {
  // Declared first and so destroyed last, after the other locals of the thread are gone.
  const SdlThreadDataRelease release_sdl_thread_data;
  apply_thread_settings({fmt::format("Vesper texture worker {}", index), 1, 0});
  Loader& l = loader();
  // Runs on the thread that calls request_stop. Taking the mutex means the notification cannot
  // fall between a worker's test of the condition and its going to sleep.
  const std::stop_callback wake(stop, [&l] {
    std::lock_guard lock(l.mutex);
    l.condition.notify_all();
  });
  while (true) {
    QueuedItem item;
    {
      std::unique_lock lock(l.mutex);
      l.condition.wait(lock, [&] {
        return stop.stop_requested() ||
               (!l.paused && (!l.full_queue.empty() || !l.preview_queue.empty()));
      });
      // Stop is tested before the queues, so a stopping worker leaves even while paused or with
      // items waiting.
      if (stop.stop_requested()) return;
      // Previews are served only when no full load waits. The wait above guarantees that the
      // chosen queue has an item.
      std::deque<QueuedItem>& queue = l.full_queue.empty() ? l.preview_queue : l.full_queue;
      item = std::move(queue.front());
      queue.pop_front();
    }
    LoadCompletion completion;
    completion.type = item.type;
    // A failed load, or a kind that is neither file nor virtual, leaves the image empty, but the
    // completion is still pushed so that the request can be finished.
    if (item.type == kLoadFull) {
      if (item.request.kind == kKindFile) {
        completion.image = load_file_image(item.request);
      } else if (item.request.kind == kKindVirtual) {
        completion.image = load_virtual_image(item.request);
      }
    } else {
      std::optional<std::pair<ReplacementImage, bool>> preview = load_preview(item.request);
      if (preview && format_usable(preview->first.format) &&
          check_block_alignment(preview->first.format, preview->first.width,
                                preview->first.height, item.request.label)) {
        // Called with the loader mutex released, which keeps the lock order that loader.h demands.
        completion.preview_stored = store_preview(item.request.key, item.request.id,
                                                  std::move(preview->first), preview->second);
      }
    }
    // Moved only now, because the loads and the preview store above still read the request.
    completion.request = std::move(item.request);
    {
      std::lock_guard lock(l.mutex);
      // A result that arrives after a stop request is dropped. A preview leaves the in-flight set
      // here, in the same locked step that publishes its completion, whereas a full load stays
      // marked.
      if (!stop.stop_requested()) {
        if (completion.type == kLoadPreview) l.in_flight_previews.erase(completion.request.id);
        l.completions.push_back(std::move(completion));
      }
    }
    l.condition.notify_all();
  }
}

bool has_dds_extension(std::string_view name) {
  const size_t dot = name.rfind('.');
  return dot != std::string_view::npos && equals_ignore_case(name.substr(dot), ".dds");
}

}  // namespace

// Zero, which hardware_concurrency returns when it cannot tell, and 1 both give one worker; 6
// gives 3, and 8 or more give 4.
uint32_t automatic_worker_count(uint32_t hardware_threads) {
  if (hardware_threads < 10) return std::max(1u, hardware_threads / 2);
  return 4;
}

bool is_dds_source(const LoadRequest& request) {
  if (request.kind == kKindFile) return has_dds_extension(request.file_path.extension().string());
  const size_t slash = request.virtual_path.rfind('/');
  const std::string_view name = slash == std::string::npos
                                    ? std::string_view(request.virtual_path)
                                    : std::string_view(request.virtual_path).substr(slash + 1);
  return has_dds_extension(name);
}

void start_workers() {
  Loader& l = loader();
  std::lock_guard lock(l.mutex);
  if (!l.workers.empty()) return;
  // SDL makes its environment copy on first use without a lock; make it
  // here so the workers' thread-priority lookups never race to create it.
  SDL_GetEnvironment();
  const uint32_t n = l.configured != 0 ? l.configured
                                       : automatic_worker_count(std::thread::hardware_concurrency());
  for (uint32_t i = 0; i < n; ++i) l.workers.emplace_back(worker_main, i);
}

// A repeated request only raises the stored sequence. If id 7 is queued twice on a fresh pool, one
// item waits and full_load_sequence(7) returns 2; the item keeps the data of the first request.
void queue_full_load(const LoadRequest& request) {
  start_workers();
  Loader& l = loader();
  std::lock_guard lock(l.mutex);
  const uint64_t s = ++l.sequence;
  const auto [it, inserted] = l.in_flight_full.try_emplace(request.id, s);
  if (!inserted) {
    it->second = s;
    return;
  }
  l.full_queue.push_back({kLoadFull, request});
  l.condition.notify_one();
}

void queue_preview_load(const LoadRequest& request) {
  // Tested before the pool starts, so a PNG source never creates threads by way of a preview.
  if (!is_dds_source(request)) return;
  start_workers();
  Loader& l = loader();
  std::lock_guard lock(l.mutex);
  if (!l.in_flight_previews.insert(request.id).second) return;
  l.preview_queue.push_back({kLoadPreview, request});
  l.condition.notify_one();
}

// Pausing only stops workers from taking new items; a load already being decoded runs on and still
// delivers its completion.
void set_workers_paused(bool paused) {
  Loader& l = loader();
  {
    std::lock_guard lock(l.mutex);
    l.paused = paused;
  }
  l.condition.notify_all();
}

void set_worker_count(uint32_t count) {
  Loader& l = loader();
  std::lock_guard lock(l.mutex);
  // While workers exist the call changes nothing.
  if (l.workers.empty()) l.configured = count;
}

// Counts only completions not yet taken, so a take_completions call on another thread lowers the
// count. The mutex is released during the wait, and one last count after the deadline catches a
// late arrival.
bool wait_for_completions(uint64_t id, uint32_t count, uint32_t timeout_ms) {
  Loader& l = loader();
  std::unique_lock lock(l.mutex);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  const auto counted = [&] {
    return static_cast<uint64_t>(std::count_if(l.completions.begin(), l.completions.end(),
                                               [&](const auto& c) { return c.request.id == id; }));
  };
  while (true) {
    if (counted() >= count) return true;
    if (l.condition.wait_until(lock, deadline) == std::cv_status::timeout) {
      return counted() >= count;
    }
  }
}

void cancel_queued_loads(uint64_t id) {
  Loader& l = loader();
  std::lock_guard lock(l.mutex);
  const auto of_id = [id](const QueuedItem& item) { return item.request.id == id; };
  // The in-flight mark goes only if an item was still queued. A load that a worker has already
  // taken keeps its mark and will still complete.
  if (std::erase_if(l.full_queue, of_id) != 0) l.in_flight_full.erase(id);
  if (std::erase_if(l.preview_queue, of_id) != 0) l.in_flight_previews.erase(id);
}

std::vector<LoadCompletion> take_completions() {
  Loader& l = loader();
  std::lock_guard lock(l.mutex);
  std::vector<LoadCompletion> out(std::make_move_iterator(l.completions.begin()),
                                  std::make_move_iterator(l.completions.end()));
  l.completions.clear();
  return out;
}

uint64_t in_flight_full_loads() {
  Loader& l = loader();
  std::lock_guard lock(l.mutex);
  return l.in_flight_full.size();
}

uint64_t full_load_sequence(uint64_t id) {
  Loader& l = loader();
  std::lock_guard lock(l.mutex);
  const auto it = l.in_flight_full.find(id);
  return it == l.in_flight_full.end() ? 0 : it->second;
}

void finish_full_load(uint64_t id) {
  Loader& l = loader();
  std::lock_guard lock(l.mutex);
  l.in_flight_full.erase(id);
}

uint32_t running_workers() {
  Loader& l = loader();
  std::lock_guard lock(l.mutex);
  return static_cast<uint32_t>(l.workers.size());
}

void shutdown_workers() {
  Loader& l = loader();
  std::vector<std::jthread> workers;
  {
    std::lock_guard lock(l.mutex);
    l.full_queue.clear();
    l.preview_queue.clear();
    // Moving the threads out lets the stop and join below run unlocked; both the stop callback and
    // a worker's last step need the mutex, so holding it here would deadlock.
    workers.swap(l.workers);
  }
  for (std::jthread& worker : workers) worker.request_stop();
  l.condition.notify_all();
  for (std::jthread& worker : workers) worker.join();
  workers.clear();
  // Cleared after the joins, when none of the old workers can add to these any more. The
  // configured count is kept for the next start.
  std::lock_guard lock(l.mutex);
  l.completions.clear();
  l.in_flight_full.clear();
  l.in_flight_previews.clear();
  l.sequence = 0;
  l.paused = false;
}

}  // namespace vesper::texture

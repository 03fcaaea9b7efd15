// The replacement load workers: pool size, lazy start, coalescing,
// pause, cancellation, completion waits and shutdown; and one test that
// drives lookups, pumps and removals from several threads at once (run
// under ThreadSanitizer by scripts/tsan-texture-replace).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "vesper/gfx/texture/replace/png_builder.h"
#include "vesper/gfx/texture/replace/replace_fixture.h"

namespace vesper::texture {
namespace {

// Feeds load requests to the worker pool, either directly under hand-picked ids or through
// registrations and lookups, and checks what comes back through timed waits, taken completions and
// the pump. Pausing before queueing keeps items in the queue, so a test can count them or fix
// their order before a worker takes one. Waits, cancels and sequence numbers go by request id, so
// ids must stay distinct within a test. The last two tests add a second thread, which is joined
// before the plain variables it wrote are read.
class ReplacementWorkers : public test::ReplaceTest {
 protected:
  static std::vector<uint8_t> png(uint32_t side) {
    test::PngSpec s;
    s.width = s.height = side;
    s.samples.assign(size_t{side} * side, 77);
    return test::png_bytes(s);
  }
  // The id also serves as the key's first field, the texture hash, so requests with different ids
  // never share a key.
  LoadRequest file_request(uint64_t id, const std::filesystem::path& path) {
    LoadRequest r;
    r.id = id;
    r.kind = kKindFile;
    r.file_path = path;
    r.key = RegistryKey::for_key({id, 0, 8, 8, 1, false});
    return r;
  }
};

TEST_F(ReplacementWorkers, AutomaticCount) {
  // The rows fit half the hardware threads, rounded down and held between 1 and 4: 3 gives 1, 9
  // gives 4, and 10 would give 5 but stays at 4. Zero threads still gives one worker.
  const std::pair<uint32_t, uint32_t> table[] = {{0, 1}, {1, 1}, {2, 1},  {3, 1}, {4, 2},
                                                 {8, 4}, {9, 4}, {10, 4}, {64, 4}};
  for (const auto& [threads, workers] : table) {
    EXPECT_EQ(automatic_worker_count(threads), workers) << threads;
  }
}

TEST_F(ReplacementWorkers, StartLazilyAndTakeTheCountAtStart) {
  EXPECT_EQ(running_workers(), 0u);
  EXPECT_FALSE(lookup_by_key(gfx::TexObj{}, {1, 0, 8, 8, 1, false}).found);
  EXPECT_EQ(running_workers(), 0u);  // nothing registered: no pool
  set_worker_count(3);
  const auto path = write("a.png", png(8));
  queue_full_load(file_request(1, path));
  EXPECT_EQ(running_workers(), 3u);
  set_worker_count(1);  // no effect while the pool runs
  ASSERT_TRUE(wait_for_completions(1, 1, 10000));
  shutdown_workers();
  EXPECT_EQ(running_workers(), 0u);
  // The pool is stopped here, so the new count takes hold when the next queued load starts it
  // again.
  set_worker_count(1);
  queue_full_load(file_request(2, path));
  EXPECT_EQ(running_workers(), 1u);
  EXPECT_EQ(full_load_sequence(2), 1u);  // the sequence starts again
  ASSERT_TRUE(wait_for_completions(2, 1, 10000));
  // The fixture saves only the configuration and the capabilities, so the test puts the worker
  // count back itself.
  set_worker_count(0);
}

TEST_F(ReplacementWorkers, PauseCoalesceAndCancel) {
  set_workers_paused(true);
  const auto path = write("a.png", png(8));
  queue_full_load(file_request(7, path));
  const uint64_t first = full_load_sequence(7);
  queue_full_load(file_request(7, path));
  EXPECT_EQ(full_load_sequence(7), first + 1);  // one load, the newer sequence
  EXPECT_EQ(in_flight_full_loads(), 1u);
  // The 30 ms run out in full here, because a paused pool completes nothing; a longer wait would
  // only slow the test.
  EXPECT_FALSE(wait_for_completions(7, 1, 30));  // paused: stays queued
  cancel_queued_loads(7);
  EXPECT_EQ(in_flight_full_loads(), 0u);
  queue_full_load(file_request(7, path));  // a fresh load after the cancel
  EXPECT_EQ(in_flight_full_loads(), 1u);
  set_workers_paused(false);
  ASSERT_TRUE(wait_for_completions(7, 1, 10000));
  const std::vector<LoadCompletion> done = take_completions();
  // Three loads were queued for id 7, yet one completion arrives: the second merged into the
  // first, the cancel removed that one, and only the third ran.
  ASSERT_EQ(done.size(), 1u);
  EXPECT_TRUE(done[0].image.has_value());
  // A wait for zero completions is met at once, even with no time allowed and the completions
  // already taken.
  EXPECT_TRUE(wait_for_completions(7, 0, 0));

  // Previews are queued for DDS sources only.
  set_workers_paused(true);
  queue_preview_load(file_request(8, write("b.png", png(8))));
  LoadRequest memory = file_request(9, {});
  memory.kind = kKindMemory;
  queue_preview_load(memory);
  // The upper-case extension still counts as DDS. This request is queued last, so its completion
  // shows that the pool ran after the pause, which gives the two failed waits below their meaning.
  queue_preview_load(file_request(10, write("c.DDS", rgba_dds(8, 8, 5))));
  set_workers_paused(false);
  ASSERT_TRUE(wait_for_completions(10, 1, 10000));
  // The 20 ms leave time for a wrongly queued preview of id 8 to finish on another worker.
  EXPECT_FALSE(wait_for_completions(8, 1, 20));
  EXPECT_FALSE(wait_for_completions(9, 1, 0));
}

TEST_F(ReplacementWorkers, FullLoadsBeforePreviews) {
  // One worker makes completion order equal to the order of taking. With two, the preview and the
  // full load could run side by side and finish either way round.
  set_worker_count(1);
  set_workers_paused(true);
  queue_preview_load(file_request(1, write("p.dds", rgba_dds(8, 8, 1))));
  queue_full_load(file_request(2, write("f.png", png(8))));
  set_workers_paused(false);
  // Waits for the preview, which should finish last, so both completions are present when they are
  // taken.
  ASSERT_TRUE(wait_for_completions(1, 1, 10000));
  const std::vector<LoadCompletion> done = take_completions();
  ASSERT_EQ(done.size(), 2u);
  EXPECT_EQ(done[0].type, kLoadFull);
  EXPECT_EQ(done[1].type, kLoadPreview);
  shutdown_workers();
  set_worker_count(0);
}

TEST_F(ReplacementWorkers, StopEndsPausedWorkers) {
  set_workers_paused(true);
  queue_full_load(file_request(3, write("a.png", png(8))));
  shutdown_workers();  // returns although items were queued
  EXPECT_EQ(in_flight_full_loads(), 0u);
  EXPECT_TRUE(take_completions().empty());
}

// A read callback that blocks until released and records the order of
// events.
struct BlockingReader {
  // Guards the three flags. The condition variable serves both sides: the callback announces its
  // entry on it and the test announces the release.
  std::mutex mutex;
  std::condition_variable changed;
  bool entered = false, released = false, finished = false;
  std::vector<uint8_t> file;
  static bool read(void* user, const char*, std::vector<uint8_t>& out) {
    auto* self = static_cast<BlockingReader*>(user);
    std::unique_lock lock(self->mutex);
    self->entered = true;
    self->changed.notify_all();
    // Waiting gives up the mutex, so the test can take it and set the flag. The predicate keeps a
    // spurious wake-up from ending the read early.
    self->changed.wait(lock, [&] { return self->released; });
    self->finished = true;
    out = self->file;
    return true;
  }
};

TEST_F(ReplacementWorkers, UnregisterWaitsForARunningVirtualRead) {
  BlockingReader reader;
  reader.file = png(8);
  const RegistrationHandle h =
      register_virtual_file("packs/tex1_8x8_ab_1.png", BlockingReader::read, &reader, 0);
  ASSERT_NE(h.id, 0u);
  EXPECT_TRUE(lookup_by_key(gfx::TexObj{}, h.key.key).found);  // queues the full load
  {
    std::unique_lock lock(reader.mutex);
    ASSERT_TRUE(
        reader.changed.wait_for(lock, std::chrono::seconds(20), [&] { return reader.entered; }));
  }
  // Atomic because the test thread polls it while the remover may be writing it; the plain flag
  // below is read only after the join.
  std::atomic<bool> returned{false};
  bool finished_before_return = false;
  std::thread remover([&] {
    unregister(h);
    {
      std::lock_guard lock(reader.mutex);
      finished_before_return = reader.finished;
    }
    returned = true;
  });
  // While the callback runs, the removal does not return.
  {
    std::unique_lock lock(reader.mutex);
    // The remover never notifies this condition variable, so the predicate is checked again when
    // the 50 ms expire. False means the removal was still blocked then, as the callback was not
    // yet released.
    EXPECT_FALSE(reader.changed.wait_for(lock, std::chrono::milliseconds(50),
                                         [&] { return returned.load(); }));
    reader.released = true;
  }
  reader.changed.notify_all();
  remover.join();
  EXPECT_TRUE(finished_before_return);
  // The finished read of a removed registration is dropped by the pump.
  ASSERT_TRUE(wait_for_completions(h.id, 1, 10000));
  // The completion outlives its registration, so the wait by id succeeds, but the pump must
  // neither upload it nor leave it counted as pending.
  const PumpCounters c = pump();
  EXPECT_EQ(c.uploads_made, 0u);
  EXPECT_EQ(c.pending_loads, 0u);
  EXPECT_EQ(registry_stats().registrations, 0u);
}

TEST_F(ReplacementWorkers, ConcurrentLookupsPumpsAndRemovals) {
  constexpr int kKeys = 12;
  std::vector<ReplacementKey> keys;
  for (int i = 0; i < kKeys; ++i) {
    const ReplacementKey key{0x500u + i, 0, 16, 16, 1, false};
    keys.push_back(key);
    std::string name = replacement_file_name(key);
    // Swaps the four-character extension, so odd keys load PNG files and even keys DDS files. The
    // DDS files carry the full chain of 5 levels, 16, 8, 4, 2 and 1 texels wide, 341 texels in
    // all.
    if (i % 2 != 0) name.replace(name.size() - 4, 4, ".png");
    write(name, i % 2 == 0 ? rgba_dds(16, 16, 0xFF00FF00u + i, 5) : png(16));
  }
  std::vector<RegistrationHandle> handles = scan_directory(dir_, 0);
  ASSERT_EQ(handles.size(), size_t{kKeys});
  std::atomic<bool> done{false};
  std::thread registrar([&] {
    for (int round = 0; round < 20; ++round) {
      // Each round replaces the set held in the handles rather than adding to it, so registrations
      // vanish under loads still running. Only this thread touches the handles until the join.
      load_directory(dir_, handles, round % 3);
    }
    done = true;
  });
  // This thread resolves and pumps like the render path does.
  while (!done) {
    for (const auto& key : keys) lookup_by_key(gfx::TexObj{}, key);
    pump();
  }
  registrar.join();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // Loads from the last round may still be queued after the join, so lookups and pumps go on until
  // all 12 keys resolve or 20 seconds pass.
  while (std::chrono::steady_clock::now() < deadline && registry_stats().resolved < size_t{kKeys}) {
    for (const auto& key : keys) lookup_by_key(gfx::TexObj{}, key);
    pump();
    std::this_thread::yield();
  }
  EXPECT_EQ(registry_stats().resolved, uint64_t{kKeys});
  EXPECT_EQ(registry_stats().failed, 0u);
  // A race could log a problem and still end with the right totals, so one warning is enough to
  // fail the test.
  for (const auto& line : log_.lines()) {
    if (line.level >= kVesperLogWarning) ADD_FAILURE() << line.module << ": " << line.message;
  }
}

}  // namespace
}  // namespace vesper::texture

// Registries, the data pushes, index pools, the render worker's ordering
// rules and frames without a device.
#include <atomic>
#include <chrono>
#include <thread>

#include "frame_fixture.h"
#include "gfx/frame/byte_buffer.h"
#include "gfx/frame/index_pool.h"
#include "gfx/frame/render_worker.h"
#include "gfx/frame/type_registry.h"

namespace vesper::gfx::test {
namespace {

// Exercises the type registries, byte buffers, index pool, frame cycle and render worker without a
// GPU device. The callbacks here are registered and compared by address, not run. A frame goes
// through begin_frame(), data pushes, finish(), which seals the last pass, and end_frame(). Worker
// tests hold the worker inside a blocking task, so that the queue can be examined while nothing
// drains it, and then release it and wait until it is idle.
void noop_draw(const DrawContext*, WGPURenderPassEncoder, const void*, uint32_t, void*) {}
void noop_task(const EncoderContext*, WGPUCommandEncoder, const void*, uint32_t, void*) {}
void other_draw(const DrawContext*, WGPURenderPassEncoder, const void*, uint32_t, void*) {}
void other_task(const EncoderContext*, WGPUCommandEncoder, const void*, uint32_t, void*) {}

// A freed slot's next handle names no type: removing it again must not free
// the slot twice, or two later types would share it.
TEST_F(FrameTest, RemovingAFreedSlotAgainChangesNothing) {
  const uint64_t a = register_draw_type({"a", noop_draw, nullptr});
  unregister_draw_type(a);
  // The upper 32 bits of a handle are the generation and the lower 32 the slot index. Adding 1 <<
  // 32 to 0x100000000 gives generation 2 of slot 0, the handle this slot hands out next.
  unregister_draw_type(a + (uint64_t{1} << 32));
  const uint64_t b = register_draw_type({"b", noop_draw, nullptr});
  const uint64_t c = register_draw_type({"c", other_draw, nullptr});
  // If slot 0 were on the free list twice, b and c would both get index 0.
  EXPECT_NE(static_cast<uint32_t>(b), static_cast<uint32_t>(c));
  ASSERT_TRUE(find_draw_type(b).has_value());
  EXPECT_EQ(find_draw_type(b)->draw, &noop_draw);

  const uint64_t t = register_encoder_task_type({"t", noop_task, nullptr, nullptr});
  unregister_encoder_task_type(t);
  unregister_encoder_task_type(t + (uint64_t{1} << 32));
  const uint64_t u = register_encoder_task_type({"u", noop_task, nullptr, nullptr});
  const uint64_t v = register_encoder_task_type({"v", other_task, nullptr, nullptr});
  EXPECT_NE(static_cast<uint32_t>(u), static_cast<uint32_t>(v));
  ASSERT_TRUE(find_encoder_task_type(u).has_value());
  EXPECT_EQ(find_encoder_task_type(u)->execute, &noop_task);
}

TEST_F(FrameTest, RegistryHandlesCountGenerationsAndReuseTheLastFreedSlot) {
  const uint64_t first = register_draw_type({"a", noop_draw, nullptr});
  EXPECT_EQ(first, 0x0000000100000000ull);
  unregister_draw_type(first);
  const uint64_t again = register_draw_type({nullptr, noop_draw, nullptr});
  // Same slot 0, generation 2. Generations start at 1, so no valid handle is 0 and 0 can report a
  // failed registration. The null name is accepted.
  EXPECT_EQ(again, 0x0000000200000000ull);
  EXPECT_FALSE(find_draw_type(first).has_value());
  EXPECT_TRUE(find_draw_type(again).has_value());
  EXPECT_FALSE(find_draw_type(0).has_value());
  EXPECT_FALSE(find_draw_type(0x0000000000000000ull | 0).has_value());
  EXPECT_FALSE(find_draw_type(again & 0xFFFFFFFFull).has_value());  // generation 0
  EXPECT_FALSE(find_draw_type(again + 5).has_value());               // index out of range

  const uint64_t b = register_draw_type({"b", noop_draw, nullptr});
  const uint64_t c = register_draw_type({"c", noop_draw, nullptr});
  unregister_draw_type(b);
  unregister_draw_type(c);
  // Slot 0 is still in use, so b had index 1 and c index 2. The cast drops the generation, which
  // differs after the reuse.
  EXPECT_EQ(static_cast<uint32_t>(register_draw_type({"d", noop_draw, nullptr})),
            static_cast<uint32_t>(c));  // last freed first

  EXPECT_EQ(register_draw_type({"null", nullptr, nullptr}), 0u);
  EXPECT_EQ(register_encoder_task_type({"null", nullptr, nullptr, nullptr}), 0u);
  EXPECT_EQ(count_lines("register_draw_type: draw callback is null"), 1u);
  EXPECT_EQ(count_lines("register_encoder_task_type: callback is null"), 1u);
  // Encoder tasks have a registry of their own: it starts at slot 0, generation 1, whatever draw
  // types were registered before.
  EXPECT_EQ(register_encoder_task_type({"t", noop_task, nullptr, nullptr}), 0x0000000100000000ull);
}

TEST(ByteBuffer, AppendPadsAndContinuesAsTheTableSays) {
  struct Case {
    uint64_t start;
    uint32_t alignment;
    uint64_t size;
    Range expected;
    uint64_t size_after;
  };
  // Alignment 0 means no padding. With start 10 and alignment 256, the data goes to 256 and 20
  // bytes end at 276. An append of size 0 still pads, from 6 to 8.
  const Case cases[] = {
      {10, 0, 12, {10, 12}, 22},
      {10, 4, 12, {12, 12}, 24},
      {6, 4, 0, {8, 0}, 8},
      {10, 256, 20, {256, 20}, 276},
      {0, 256, 10, {0, 10}, 10},
  };
  for (const Case& c : cases) {
    ByteBuffer b;
    Range r;
    // Reserving moves the end of the buffer to the case's start without needing source data.
    ASSERT_TRUE(b.reserve(c.start, r));
    ASSERT_TRUE(b.append("0123456789abcdefghijklmn", c.size, c.alignment, r));
    EXPECT_EQ(r, c.expected) << c.start << " " << c.alignment;
    EXPECT_EQ(b.size(), c.size_after);
  }
}

TEST(ByteBuffer, MemoryItDoesNotOwnNeverGrowsPastItsEnd) {
  uint8_t region[64] = {};
  ByteBuffer b;
  // The limit is the 40 given here, not the 64 bytes of the array. The refused calls below leave
  // the size at 40.
  b.attach(region, 40);
  Range r;
  ASSERT_TRUE(b.append(region, 40, 0, r));
  EXPECT_FALSE(b.append(region, 1, 0, r));
  EXPECT_FALSE(b.reserve(1, r));
  EXPECT_EQ(b.size(), 40u);
  EXPECT_FALSE(b.owned());
}

TEST_F(FrameTest, PushesOutsideAFrameWarnAndReturnNothing) {
  EXPECT_EQ(detail::push_uniform("x", 1), Range{});
  EXPECT_EQ(detail::push_verts("x", 1, 4), Range{});
  EXPECT_EQ(count_lines("[warning] [vesper::gfx] push_uniform: called outside an active frame"), 1u);
  EXPECT_EQ(count_lines("push_verts: called outside an active frame"), 1u);
  EXPECT_EQ(align_uniform(0), 0u);
  EXPECT_EQ(align_uniform(1), shared_state().uniform_alignment);
}

TEST_F(FrameTest, FinishGrowsTheUniformAreaOnceAndSealsTheLastPass) {
  ASSERT_TRUE(begin_frame());
  const Range a = detail::push_uniform("0123456789", 10);
  const Range b = detail::push_uniform("01234567890123456789", 20);
  const uint32_t align = shared_state().uniform_alignment;
  EXPECT_EQ(a, (Range{0, 10}));
  // The first push ends at 10, and the second starts at the next multiple of the uniform
  // alignment.
  EXPECT_EQ(b, (Range{align, 20}));
  const uint64_t before = packet().uniforms.size();
  finish();
  EXPECT_EQ(packet().uniforms.size(), before + 3840);
  EXPECT_EQ(detail::current_pass(), nullptr);
  EXPECT_TRUE(pass(0).depth_peek);
  EXPECT_TRUE(pass(0).sealed);
  finish();
  // A second finish() in the same frame must not add the 3840 bytes again.
  EXPECT_EQ(packet().uniforms.size(), before + 3840);
  end_frame({});
}

TEST_F(FrameTest, FramesCycleThroughBothPacketsAndTheCounterCounts) {
  const uint32_t start = current_frame();
  for (int i = 0; i < 10; ++i) {
    ASSERT_TRUE(begin_frame());
    finish();
    end_frame({});
  }
  EXPECT_EQ(current_frame(), start + 10);
  // Packets and staging buffers are counted after the worker is idle, when no frame holds one any
  // more.
  wait_idle();
  EXPECT_EQ(free_packets(), kPacketCount);
  EXPECT_EQ(free_staging_buffers(), kStagingBufferCount);
  shutdown();
  // After shutdown the counter reads as the largest 32-bit value, one step before the 0 that
  // initialize() gives.
  EXPECT_EQ(current_frame(), 0xFFFFFFFFu);
  initialize();
  EXPECT_EQ(current_frame(), 0u);
  ASSERT_TRUE(begin_frame());
  finish();
  end_frame({});
}

TEST_F(FrameTest, LayoutHashIgnoresSizes) {
  RenderTargetLayout a;
  a.color_count = 1;
  a.colors[0] = {0, 23, 640, 480};
  a.depth_format = 41;
  RenderTargetLayout b = a;
  b.colors[0].width = 1280;
  b.colors[0].height = 960;
  // A WebGPU pipeline must match its pass in formats and sample count but not in size, so a resize
  // alone keeps the hash.
  EXPECT_EQ(hash_render_target_layout(a), hash_render_target_layout(b));
  b.sample_count = 4;
  EXPECT_NE(hash_render_target_layout(a), hash_render_target_layout(b));
}

TEST(IndexPool, TakesTheLowestFreeIndex) {
  IndexPool pool(3);
  // Starts at a value outside the pool, so reading 0 afterwards shows that the call wrote it.
  uint32_t i = 9;
  ASSERT_TRUE(pool.try_acquire(i));
  EXPECT_EQ(i, 0u);
  ASSERT_TRUE(pool.try_acquire(i));
  ASSERT_TRUE(pool.try_acquire(i));
  EXPECT_FALSE(pool.try_acquire(i));
  pool.release(1);
  pool.release(7);  // outside the pool: ignored
  ASSERT_TRUE(pool.try_acquire(i));
  // Index 1 is the one gap between 0 and 2, which are still taken.
  EXPECT_EQ(i, 1u);
  pool.release_all();
  EXPECT_EQ(pool.free_count(), 3u);
}

TEST_F(FrameTest, WorkerRunsInOrderInlineFromJobsAndWaitIdleFromAJobReturns) {
  // Needs no lock: the tasks run on the worker, and the test reads the vector after wait_idle().
  std::vector<int> order;
  render_worker::enqueue_task([&] {
    order.push_back(1);
    // On the worker itself, enqueue_task() runs the task before it returns, which puts 2 ahead of
    // 3. Waiting for idle there must return too, or the job would wait for itself.
    render_worker::enqueue_task([&] { order.push_back(2); });  // inline
    render_worker::wait_idle();                                 // returns at once
    order.push_back(3);
  });
  render_worker::enqueue_task([&] { order.push_back(4); });
  render_worker::wait_idle();
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4}));
}

// An idle worker sleeps until work comes: it does not wake on a timer to
// look at an empty queue.
TEST_F(FrameTest, AnIdleWorkerDoesNotWake) {
  render_worker::wait_idle();
  const uint64_t before = render_worker::empty_wakes();
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_EQ(render_worker::empty_wakes(), before);
  int ran = 0;
  render_worker::enqueue_task([&] { ++ran; });
  render_worker::wait_idle();
  EXPECT_EQ(ran, 1) << "work still wakes it";
}

TEST_F(FrameTest, WorkerStoppedRunsOnTheCallerAndRestartsFresh) {
  render_worker::stop();
  std::thread::id ran_on;
  render_worker::enqueue_task([&] { ran_on = std::this_thread::get_id(); });
  // Can be read without waiting, since a stopped worker's task has run by the time enqueue_task()
  // returns.
  EXPECT_EQ(ran_on, std::this_thread::get_id());
  render_worker::start();
  EXPECT_EQ(render_worker::pending(), 0u);
  render_worker::enqueue_task([&] { ran_on = std::this_thread::get_id(); });
  render_worker::wait_idle();
  EXPECT_NE(ran_on, std::this_thread::get_id());
}

TEST_F(FrameTest, ProcessEventRequestsCoalesceUntilTheFirstRuns) {
  std::atomic<bool> release{false};
  render_worker::enqueue_task([&] {
    while (!release.load()) std::this_thread::sleep_for(std::chrono::microseconds(50));
  });
  while (render_worker::pending() != 1) std::this_thread::yield();  // only the blocker
  enqueue_process_events();
  enqueue_process_events();
  // The count includes the running blocker: one blocker and one task for the two requests.
  EXPECT_EQ(render_worker::pending(), 2u);
  release.store(true);
  render_worker::wait_idle();
  // The flag was cleared: the next request queues a task again. (The
  // count drops just after an item's completion is signalled.)
  while (!render_worker::is_idle()) std::this_thread::yield();
  // Reset once the worker is idle, so the first blocker has already left its loop and the count
  // starts from zero.
  release.store(false);
  render_worker::enqueue_task([&] {
    while (!release.load()) std::this_thread::sleep_for(std::chrono::microseconds(50));
  });
  enqueue_process_events();
  EXPECT_EQ(render_worker::pending(), 2u);
  release.store(true);
  render_worker::wait_idle();
}

TEST_F(FrameTest, AFullQueueHoldsTheProducerBack) {
  std::atomic<bool> release{false};
  render_worker::enqueue_task([&] {
    while (!release.load()) std::this_thread::sleep_for(std::chrono::microseconds(50));
  });
  // The worker may not have taken the blocker yet: fill to capacity + 1.
  for (size_t i = 0; i < render_worker::kQueueCapacity - 1; ++i) render_worker::enqueue_task([] {});
  std::atomic<bool> pushed{false};
  std::thread producer([&] {
    // If the worker has taken the blocker, one place is free and the second push waits; if not,
    // the first one does. Either way pushed stays false.
    render_worker::enqueue_task([] {});
    render_worker::enqueue_task([] {});
    pushed.store(true);
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(pushed.load());
  // Must come before the join, because the producer cannot finish until the worker drains the
  // queue.
  release.store(true);
  producer.join();
  EXPECT_TRUE(pushed.load());
  render_worker::wait_idle();
}

TEST_F(FrameTest, PresentedRateNeedsTwoPresents) {
  EXPECT_EQ(presented_fps(), 0.0f);
  record_present();
  // One present gives no interval to measure, so the rate is still 0.
  EXPECT_EQ(presented_fps(), 0.0f);
  std::this_thread::sleep_for(std::chrono::milliseconds(10));
  record_present();
  EXPECT_GT(presented_fps(), 0.0f);
  // The sleep lasts at least 10 ms, which caps the rate at 100; the bound of 101 leaves room for
  // rounding.
  EXPECT_LT(presented_fps(), 101.0f);
}

}  // namespace
}  // namespace vesper::gfx::test

// Opening files and reading them: synchronous reads and their bounds,
// queued reads in order on the worker, cancellation and stopping.
#include "vesper/dvd/dvd.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

#include "dvd/worker.h"
#include "dvd_fixture.h"

namespace {

using dvd_test::DiscTest;
using dvd_test::OverlayTest;
using dvd_test::pattern;
using dvd_test::Signal;

// A single FileInfo serves every open here. That works because close detaches it from its data
// source, and the refused opens in between leave nothing to close.
TEST_F(DiscTest, OpenFindsFilesOnlyAndGivesTheirLength) {
  vesper::dvd::FileInfo file;
  ASSERT_TRUE(vesper::dvd::open("/sys/x", &file));
  EXPECT_EQ(file.length, 0x40u);
  // Status 0 is the idle state: opening a file starts no command.
  EXPECT_EQ(vesper::dvd::get_file_info_status(&file), 0);
  EXPECT_EQ(vesper::dvd::close(&file), 1);
  EXPECT_EQ(file.block.data_source, nullptr);

  EXPECT_FALSE(vesper::dvd::open("/sys", &file));  // a directory
  EXPECT_FALSE(vesper::dvd::open("/missing", &file));
  EXPECT_FALSE(vesper::dvd::fast_open(0, &file));   // the root
  EXPECT_FALSE(vesper::dvd::fast_open(999, &file));
  EXPECT_FALSE(vesper::dvd::fast_open(1, nullptr));
  EXPECT_EQ(vesper::dvd::close(nullptr), 0);
  ASSERT_TRUE(vesper::dvd::open_entry(vesper::dvd::convert_path_to_entry("/ab"), &file));
  EXPECT_EQ(file.length, 8u);
  // Cancelling a file with no read under way succeeds at once; there is nothing to wait for.
  EXPECT_TRUE(vesper::dvd::cancel(&file));
}

struct ReadCase {
  const char* why;
  uint32_t length, offset;
  // Kept apart from the state because a short or empty read still ends in state 0; only the
  // refused reads leave -1 in both.
  int32_t result;  // read_prio's result
  int32_t state;
};

// /a.bin holds 0x100 bytes 0, 1, 2, ...
TEST_F(DiscTest, SynchronousReadsKeepToTheFile) {
  // A read is cut at the end of the file: 0x20 bytes from 0xF0 would reach 0x110, so 0x100 - 0xF0
  // = 0x10 are read. An offset at or past the end gives 0 bytes and no error. Only values that
  // turn negative as signed 32-bit numbers, from 0x80000000 up, give -1.
  const ReadCase cases[] = {
      {"whole file", 0x100, 0, 0x100, 0},
      {"inside", 0x10, 0x20, 0x10, 0},
      {"over the end: the bytes that exist", 0x20, 0xF0, 0x10, 0},
      {"nothing asked", 0, 0x20, 0, 0},
      {"starting at the end: nothing exists there", 0x10, 0x100, 0, 0},
      {"starting past the end", 0x10, 0x1000, 0, 0},
      {"offset with the sign bit", 0x10, 0x80000000, -1, -1},
      {"length with the sign bit", 0x80000000, 0, -1, -1},
  };
  vesper::dvd::FileInfo file;
  ASSERT_TRUE(vesper::dvd::open("/a.bin", &file));
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.why);
    std::vector<uint8_t> buffer(0x100, 0xEE);  // the sign-bit length fails before writing
    EXPECT_EQ(vesper::dvd::read_prio(&file, buffer.data(), c.length, c.offset, 2), c.result);
    EXPECT_EQ(vesper::dvd::get_file_info_status(&file), c.state);
    if (c.result > 0) {
      // Each byte of the file equals its offset, so the expected bytes count up from c.offset: the
      // case "inside" must give 0x20 to 0x2F.
      const std::vector<uint8_t> want = pattern(static_cast<size_t>(c.result), static_cast<uint8_t>(c.offset));
      EXPECT_EQ(std::memcmp(buffer.data(), want.data(), want.size()), 0);
      EXPECT_EQ(vesper::dvd::get_transferred_size(&file.block), static_cast<uint32_t>(c.result));
    }
  }
  // The last case left the state at -1, so this also shows that a failed read does not keep the
  // next command from succeeding.
  EXPECT_EQ(vesper::dvd::seek_prio(&file, 0x80, 2), 0);
  EXPECT_EQ(vesper::dvd::read_prio(&file, nullptr, 4, 0, 2), -1);
  vesper::dvd::close(&file);
}

// Completion signals of the current test for capture-less callbacks.
Signal* g_signal;
// Written by the callback before it notifies and read by the test after its wait, so the signal
// orders the two threads' access.
int32_t g_result;

TEST_F(DiscTest, BareBlocksReadTheWholeImage) {
  Signal done;
  g_signal = &done;
  uint8_t header[10];
  // This block belongs to no FileInfo, so offset 0 is the start of the image and not of some file.
  // Block and buffer live on the stack, and the wait below keeps them alive until the read is
  // done.
  vesper::dvd::CommandBlock block{};
  vesper::dvd::read_abs_async_prio(&block, header, sizeof header, 0,
                                   [](int32_t r, vesper::dvd::CommandBlock*) {
                                     g_result = r;
                                     g_signal->notify();
                                   },
                                   0);
  ASSERT_TRUE(done.wait());
  EXPECT_EQ(g_result, 10);
  EXPECT_EQ(std::memcmp(header, dvd_test::kHeaderId, sizeof header), 0);
}

// The calls seen by the callbacks of queued reads, on the worker.
struct Completion {
  vesper::dvd::FileInfo* file;
  int32_t result;
  // Compared with the test's own thread, to show that the callback ran elsewhere.
  std::thread::id thread;
};
// Has no lock: the worker alone appends, and the test reads only after it has waited for all three
// completions.
std::vector<Completion> g_completions;
Signal* g_completed;

void record_completion(int32_t result, vesper::dvd::FileInfo* file) {
  // Recorded before the notify; the other way round, the test could wake from wait(3) and find
  // only two records.
  g_completions.push_back({file, result, std::this_thread::get_id()});
  g_completed->notify();
}

TEST_F(DiscTest, QueuedReadsCompleteInSubmissionOrderOnTheWorker) {
  Signal completed;
  g_completed = &completed;
  // Records left from an earlier run of this test in the same process would shift the indexes
  // below.
  g_completions.clear();
  vesper::dvd::FileInfo a, b, c;
  ASSERT_TRUE(vesper::dvd::open("/a.bin", &a));
  ASSERT_TRUE(vesper::dvd::open("/sys/x", &b));
  ASSERT_TRUE(vesper::dvd::open("/Data.bin", &c));
  uint8_t ba[0x100], bb[0x40];
  // Priorities have no effect on the host: the order is the submission's.
  vesper::dvd::read_async_prio(&a, ba, sizeof ba, 0, record_completion, 3);
  // The three priorities are 3, 0 and 1. Sorted upwards they would give b, c, a and sorted
  // downwards a, c, b; neither is the expected a, b, c.
  vesper::dvd::read_async_prio(&b, bb, sizeof bb, 0, record_completion, 0);
  // A seek takes its turn in the same queue as the reads and completes with 0, as it transfers
  // nothing.
  vesper::dvd::seek_async_prio(&c, 0x10, record_completion, 1);
  ASSERT_TRUE(completed.wait(3));
  ASSERT_EQ(g_completions.size(), 3u);
  EXPECT_EQ(g_completions[0].file, &a);
  EXPECT_EQ(g_completions[0].result, 0x100);
  EXPECT_EQ(g_completions[1].file, &b);
  EXPECT_EQ(g_completions[1].result, 0x40);
  EXPECT_EQ(g_completions[2].file, &c);
  EXPECT_EQ(g_completions[2].result, 0);
  for (const Completion& done : g_completions) {
    EXPECT_NE(done.thread, std::this_thread::get_id());
  }
  // The data of /sys/x starts at 0x10, so b's buffer was filled from its own file and not from
  // /a.bin, which starts at 0.
  EXPECT_EQ(bb[0], 0x10);
  for (vesper::dvd::FileInfo* f : {&a, &b, &c}) {
    vesper::dvd::close(f);
  }
}

// Holds the worker inside the callback of a first read until the gate
// opens, so later blocks stay in the queue.
struct HeldWorker {
  // The two signals work in opposite directions: `entered` tells the test that the worker is
  // inside the callback, `gate` lets the worker go on. The file and the buffer sit beside them
  // because the read needs all of them until it has finished.
  Signal entered, gate;
  vesper::dvd::FileInfo file;
  uint8_t buffer[4];
};
// Has to be set before the read is queued, since the callback takes no user pointer and finds its
// signals here.
HeldWorker* g_held;

void hold_in_callback(int32_t, vesper::dvd::FileInfo*) {
  // Must come before the wait: the test opens the gate only after it has seen this signal.
  g_held->entered.notify();
  g_held->gate.wait();
}

// Counts the calls as well as keeping the last result, so a block completed twice is noticed.
struct CancelRecord {
  int calls = 0;
  int32_t result = 0;
};

TEST_F(DiscTest, CancellingAQueuedBlockCallsItsCallbackOnceWithTheCancelCode) {
  HeldWorker held;
  g_held = &held;
  ASSERT_TRUE(vesper::dvd::open("/ab", &held.file));
  vesper::dvd::read_async_prio(&held.file, held.buffer, 4, 0, hold_in_callback, 0);
  // From here on the worker is stuck, so the next block cannot start before it is cancelled.
  ASSERT_TRUE(held.entered.wait());

  // Static so that the capture-less callbacks can reach it, and reset because it outlives a single
  // run of the test.
  static CancelRecord record;
  record = {};
  vesper::dvd::CommandBlock queued{};
  uint8_t buffer[4];
  vesper::dvd::read_abs_async_prio(&queued, buffer, 4, 0,
                                   [](int32_t result, vesper::dvd::CommandBlock*) {
                                     ++record.calls;
                                     record.result = result;
                                   },
                                   0);
  // 2 is the state of a block waiting in the queue; the cancel below turns it into 10.
  EXPECT_EQ(vesper::dvd::get_command_block_status(&queued), 2);
  EXPECT_EQ(vesper::dvd::cancel_block(&queued), 0);
  // Checked without any wait: the callback has already run when cancel_block returns, although the
  // worker is still held.
  EXPECT_EQ(record.calls, 1);
  EXPECT_EQ(record.result, -6);
  EXPECT_EQ(vesper::dvd::get_command_block_status(&queued), 10);

  // Never submitted, so its state goes to 10 but there is no read whose end could be reported.
  vesper::dvd::CommandBlock idle{};
  idle.callback = [](int32_t, vesper::dvd::CommandBlock*) { ++record.calls; };
  vesper::dvd::cancel_block(&idle);
  EXPECT_EQ(vesper::dvd::get_command_block_status(&idle), 10);
  EXPECT_EQ(record.calls, 1);  // an idle block gets no callback

  // The gate has to open before the close, which waits for the held read and would otherwise never
  // return.
  held.gate.notify();
  vesper::dvd::close(&held.file);  // waits for the held read
  // Still 1 after the held read is done: the cancelled block is not completed a second time.
  EXPECT_EQ(record.calls, 1);
}

TEST_F(DiscTest, StoppingTheWorkerCancelsWhatIsQueued) {
  HeldWorker held;
  g_held = &held;
  ASSERT_TRUE(vesper::dvd::open("/ab", &held.file));
  vesper::dvd::read_async_prio(&held.file, held.buffer, 4, 0, hold_in_callback, 0);
  ASSERT_TRUE(held.entered.wait());
  Signal canceled;
  g_signal = &canceled;
  vesper::dvd::CommandBlock queued{};
  uint8_t buffer[4];
  vesper::dvd::read_abs_async_prio(&queued, buffer, 4, 0,
                                   [](int32_t r, vesper::dvd::CommandBlock*) {
                                     g_result = r;
                                     g_signal->notify();
                                   },
                                   0);
  // The stop completes the queued block at once, then waits for the worker,
  // which the gate still holds.
  std::thread stopper([] { vesper::dvd::stop_worker(); });
  // The gate is still shut, so the worker cannot have completed this block. A stop that waited for
  // the worker before emptying the queue would never get as far as this signal.
  ASSERT_TRUE(canceled.wait());
  EXPECT_EQ(g_result, -6);
  EXPECT_EQ(vesper::dvd::get_command_block_status(&queued), 10);
  // Opened before the join, because stop_worker returns only after the worker has left the
  // callback.
  held.gate.notify();
  stopper.join();
  // Without the worker, reads run on the calling thread.
  EXPECT_EQ(vesper::dvd::read_prio(&held.file, held.buffer, 4, 0, 0), 4);
  vesper::dvd::close(&held.file);
}

TEST_F(OverlayTest, CancellingTheRunningBlockWaitsForItAndReportsCanceled) {
  Signal entered, gate;
  // The file's read signals `entered` and then waits at `gate`, which stops the worker in the
  // middle of a read and not in a callback as HeldWorker does. The signals are declared first
  // because the file points to them.
  dvd_test::MemoryFile slow{pattern(16, 0x30), &entered, &gate};
  const VesperDvdOverlayFile item{"/slow.bin", user(slow), 16};
  int32_t entry = -1;
  ASSERT_TRUE(vesper_dvd_overlay_files(&item, 1, &entry));

  static CancelRecord record;
  record = {};
  vesper::dvd::FileInfo file;
  ASSERT_TRUE(vesper::dvd::fast_open(entry, &file));
  // Zeroed, so the 0x3F checked at the end (0x30 + 15) can only have been put there by the read.
  uint8_t buffer[16] = {};
  vesper::dvd::read_async_prio(&file, buffer, 16, 0,
                               [](int32_t result, vesper::dvd::FileInfo*) {
                                 ++record.calls;
                                 record.result = result;
                               },
                               0);
  ASSERT_TRUE(entered.wait());  // the worker is inside the read
  // Cancelling a running block does not return until the worker is done with it, so it needs a
  // thread of its own; here it would keep the test from ever opening the gate.
  std::thread canceller([&] { vesper::dvd::cancel_block(&file.block); });
  // Waits until the cancel is known to the worker's side. With the gate opened sooner, the read
  // could finish first and report 16 instead of -6.
  while (!vesper::dvd::impl::is_cancel_target_for_testing(&file.block)) {
    std::this_thread::yield();
  }
  gate.notify();
  canceller.join();  // returns only once the worker has finished the block
  // Needs no signal: once the cancel has returned, the callback has run, and it ran just once.
  EXPECT_EQ(record.calls, 1);
  EXPECT_EQ(record.result, -6);
  EXPECT_EQ(vesper::dvd::get_file_info_status(&file), 10);
  EXPECT_EQ(buffer[15], 0x3F);  // the data was read all the same
  vesper::dvd::close(&file);
}

}  // namespace

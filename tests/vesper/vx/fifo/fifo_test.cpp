// The command FIFO: writers, growth, display-list redirection, the publish
// handshake with the processor thread, draw-done runs, patching, shutdown.
// Nothing sleeps: every wait is the FIFO's own handshake.
#include "vx/fifo/fifo.h"

#include <gtest/gtest.h>

#include <thread>

#include "decode_fixture.h"

namespace vesper::vx {
namespace {

using cmd::StreamBuilder;

// Drives the command FIFO through its public calls and checks both its counters and the VX state
// that decoding leaves behind. A test writes bytes, publishes them and then looks at the result;
// publish returns once everything is decoded, while publish_async only hands the bytes over when a
// processor thread is running. The draw-done callback is a plain function pointer, so it leaves
// its trace in the global g_callback. Fatal errors are checked in death tests, which run the
// failing call in a child process.
void write_stream(const StreamBuilder& s) { fifo::write(s.data(), s.size()); }

struct CallbackRecord {
  std::thread::id thread;
  uint32_t calls = 0;
  uint32_t depth_func_seen = 0;
};
// Written by whichever thread decodes and read by the test once the decoding call has returned.
CallbackRecord g_callback;

void on_draw_done() {
  g_callback.thread = std::this_thread::get_id();
  ++g_callback.calls;
  // Taken during the callback, so a test can tell whether commands behind the draw-done token had
  // already been decoded.
  g_callback.depth_func_seen = state().depth_func;
}

class FifoTest : public test::DecodeTest {
 protected:
  void SetUp() override {
    DecodeTest::SetUp();
    // The threadsafe style starts the test binary afresh for each death test instead of only
    // forking, which matters because a processor thread is already running.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The record is global and would otherwise carry calls over from the previous test.
    g_callback = {};
    fifo::init();
  }
  // Ends immediate mode for tests that began a frame, then stops decoding before the base fixture
  // is torn down. Some tests never began a frame and one has already shut the FIFO down, so both
  // calls must tolerate that.
  void TearDown() override {
    fifo::end_frame();
    fifo::shutdown();
    DecodeTest::TearDown();
  }
  fifo::FifoState& f() { return fifo::state(); }
};

TEST_F(FifoTest, WritesAreDecodedInOrderOnTheProcessorThread) {
  fifo::exchange_draw_done_callback(on_draw_done);
  StreamBuilder s;
  test::simple_format(s);
  const auto v = test::vertices(3);
  for (uint32_t func = 1; func <= 5; ++func) {
    // A new depth function each round keeps the draws from merging, so five draws stay five and
    // the last value, 5, shows that order was kept.
    s.bp(BP_REG_Z_MODE_ID, func << 1);
    s.draw(VX_TRIANGLES, 3, v.data(), v.size());
  }
  s.bp(BP_REG_DRAW_DONE_ID, 0);
  write_stream(s);
  fifo::publish();
  // The processed count is a running total and does not go back to 0 with the write position.
  EXPECT_EQ(f().processed.load(), s.size());
  EXPECT_EQ(f().write_pos.load(), 0u);  // the buffer is reused from its start
  EXPECT_EQ(state().depth_func, 5u);
  EXPECT_EQ(renderer_.draws().size(), 5u);
  EXPECT_EQ(g_callback.calls, 1u);
  EXPECT_NE(g_callback.thread, std::this_thread::get_id());
}

TEST_F(FifoTest, PublishingNothingReturnsAtOnce) {
  const uint32_t wakes = f().wake_count.load();
  fifo::publish();
  EXPECT_EQ(f().wake_count.load(), wakes);
  EXPECT_EQ(f().processed.load(), f().published.load());
}

TEST_F(FifoTest, DrawDoneTokenSplitsTheRun) {
  fifo::exchange_draw_done_callback(on_draw_done);
  StreamBuilder s;
  s.bp(BP_REG_Z_MODE_ID, 2 << 1).bp(BP_REG_DRAW_DONE_ID, 0).bp(BP_REG_Z_MODE_ID, 6 << 1);
  write_stream(s);
  fifo::publish();
  EXPECT_EQ(g_callback.calls, 1u);
  EXPECT_EQ(g_callback.depth_func_seen, 2u);  // the rest was not decoded yet
  EXPECT_EQ(state().depth_func, 6u);
  // Exchanging returns the previous callback, so this both checks the registration and removes it.
  EXPECT_EQ(fifo::exchange_draw_done_callback(nullptr), &on_draw_done);
}

TEST_F(FifoTest, SlowWriteDoublesTheBuffer) {
  // Zero bytes decode as no-ops, so the publish at the end can run through all of them.
  std::vector<uint8_t> nops(65530);
  fifo::write(nops.data(), static_cast<uint32_t>(nops.size()));
  EXPECT_EQ(f().capacity, 65536u);
  // 65530 + 10 = 65540 no longer fits in 65536, so the capacity doubles. The big write then needs
  // 65540 + 300000 = 365540, more than the 262144 another doubling would give.
  fifo::write(nops.data(), 10);
  EXPECT_EQ(f().capacity, 131072u);
  EXPECT_EQ(fifo::write_position(), 65540u);
  std::vector<uint8_t> big(300000);
  fifo::write(big.data(), static_cast<uint32_t>(big.size()));
  EXPECT_EQ(f().capacity, 365540u);  // the needed size beats doubling
  fifo::publish();
  EXPECT_EQ(f().processed.load(), 365540u);
}

TEST_F(FifoTest, DisplayListWritesThatDoNotFitAreDropped) {
  uint8_t list[64] = {};
  // The fill byte shows whether padding writes beyond the 40 bytes the list was given.
  std::fill(std::begin(list), std::end(list), 0xEE);
  fifo::begin_display_list(list, 40);
  EXPECT_TRUE(fifo::in_display_list());
  std::vector<uint8_t> bytes(37, 0x11);
  fifo::write(bytes.data(), 37);
  // 37 + 4 = 41 exceeds 40, so the whole word is dropped and not cut short; the 2-byte write after
  // it still fits and ends at 39.
  fifo::write_u32(0x22222222);  // 3 bytes left: dropped
  EXPECT_EQ(f().dl_length, 37u);
  fifo::write_u16(0x3333);  // fits
  EXPECT_EQ(f().dl_length, 39u);
  EXPECT_EQ(fifo::end_display_list(), 40u);  // padding stops at the capacity
  EXPECT_EQ(list[39], 0);
  EXPECT_EQ(list[40], 0xEE);
  EXPECT_EQ(fifo::write_position(), 0u);  // nothing reached the FIFO

  uint8_t list2[64];
  fifo::begin_display_list(list2, 64);
  fifo::write(bytes.data(), 37);
  fifo::write(bytes.data(), 3);
  // The 40 bytes written are padded with zeros to 64, whereas the full list below is returned
  // without padding.
  EXPECT_EQ(fifo::end_display_list(), 64u);
  EXPECT_EQ(list2[40], 0);
  EXPECT_EQ(list2[63], 0);
  fifo::begin_display_list(list2, 64);
  std::vector<uint8_t> full(64, 0x44);
  fifo::write(full.data(), 64);
  EXPECT_EQ(fifo::end_display_list(), 64u);
  EXPECT_EQ(list2[63], 0x44);
}

TEST_F(FifoTest, EarlyPublishingOnlyInImmediateModeOutsideDisplayLists) {
  StreamBuilder s;
  s.bp(BP_REG_Z_MODE_ID, 1);
  write_stream(s);
  // Outside a frame neither call may publish or count, so the stream stays in the buffer until the
  // frame below.
  fifo::publish_async();
  fifo::note_draw();
  EXPECT_EQ(f().published.load(), 0u);
  EXPECT_EQ(f().draw_count, 0u);

  fifo::begin_frame();
  uint8_t list[32];
  fifo::begin_display_list(list, 32);
  fifo::publish_async();
  fifo::note_draw();
  EXPECT_EQ(f().published.load(), 0u);
  EXPECT_EQ(f().draw_count, 0u);
  fifo::end_display_list();

  fifo::note_draw();  // every finished primitive publishes
  EXPECT_EQ(f().published.load(), s.size());
  EXPECT_EQ(f().draw_count, 0u);
  // The early publish only handed the bytes over; this one waits, so the state can be read.
  fifo::publish();
  EXPECT_EQ(state().depth_test, 1);
}

// Decoding inline there is no processor thread: each early publish of a
// frame is decoded at once on the publishing thread, draw-done runs
// included, and the frame's publish decodes the rest.
TEST_F(FifoTest, InlineDecodingDecodesEachPublishOnThePublishingThread) {
  // SetUp started the FIFO with its processor thread, which has to stop before the inline mode is
  // initialised.
  fifo::shutdown();
  fifo::init(fifo::Decoding::kInline);
  EXPECT_FALSE(f().thread.joinable());
  fifo::exchange_draw_done_callback(on_draw_done);
  fifo::begin_frame();
  StreamBuilder s;
  test::simple_format(s);
  const auto v = test::vertices(3);
  s.bp(BP_REG_Z_MODE_ID, 3 << 1);
  s.draw(VX_TRIANGLES, 3, v.data(), v.size());
  s.bp(BP_REG_DRAW_DONE_ID, 0);
  write_stream(s);
  const uint32_t wakes = f().wake_count.load();
  fifo::note_draw();
  EXPECT_EQ(f().processed.load(), s.size()) << "decoded by the early publish itself";
  EXPECT_EQ(state().depth_func, 3u);
  EXPECT_EQ(g_callback.calls, 1u);
  EXPECT_EQ(g_callback.thread, std::this_thread::get_id());
  StreamBuilder rest;
  rest.bp(BP_REG_Z_MODE_ID, 6 << 1);
  write_stream(rest);
  fifo::publish();
  // Progress adds up over both publishes, while the write position returns to the start after the
  // frame's publish.
  EXPECT_EQ(f().processed.load(), s.size() + rest.size());
  EXPECT_EQ(f().write_pos.load(), 0u);
  EXPECT_EQ(state().depth_func, 6u);
  EXPECT_EQ(f().wake_count.load(), wakes) << "nothing to wake";
}

TEST_F(FifoTest, PatchBeforePublishingLandsInTheDecodedStream) {
  StreamBuilder s;
  s.u8(kBpWriteOpcode).u32(0);
  write_stream(s);
  // Offset 1 is just past the opcode, where the zero word was reserved. The patch holds the
  // register in the top byte and the value below.
  fifo::patch_u32(1, static_cast<uint32_t>(BP_REG_Z_MODE_ID) << 24 | 3 << 1);
  fifo::publish();
  EXPECT_EQ(state().depth_func, 3u);
}

TEST_F(FifoTest, PatchingPublishedOrUnwrittenBytesIsFatal) {
  // EXPECT_DEATH matches the child's stderr, so the fixture's log callback must not take the
  // message.
  set_log_callback(nullptr);
  fifo::write_u32(0);
  fifo::write_u32(0);
  // Four bytes at offset 5 would end at 9, one past the 8 written.
  EXPECT_DEATH(fifo::patch_u32(5, 1), "fifo::patch_u32: invalid patch offset 5 \\(buffer size 8\\)");
  fifo::begin_frame();
  fifo::publish_async();
  // Offset 4 lies inside the buffer, but all 8 bytes are published and may already have been
  // decoded.
  EXPECT_DEATH(fifo::patch_u32(4, 1), "fifo::patch_u32: offset 4 is below the published watermark");
  fifo::publish();
}

TEST_F(FifoTest, ClearBufferDropsUnpublishedCommands) {
  StreamBuilder s;
  s.bp(BP_REG_Z_MODE_ID, 0);  // depth test off; it starts on
  write_stream(s);
  fifo::clear_buffer();
  EXPECT_EQ(fifo::write_position(), 0u);
  fifo::publish();
  EXPECT_EQ(state().depth_test, 1);
}

TEST_F(FifoTest, ShutdownDecodesEverythingPublished) {
  fifo::begin_frame();
  StreamBuilder s;
  for (uint32_t i = 0; i < 1000; ++i) s.bp(BP_REG_CLEAR_Z_ID, i);
  write_stream(s);
  // Returns without waiting, so shutdown may start while most writes are undecoded; the last
  // value, 999, proves that none was lost.
  fifo::publish_async();
  fifo::shutdown();
  EXPECT_EQ(f().processed.load(), s.size());
  EXPECT_EQ(state().clear_depth, 999u);
}

TEST_F(FifoTest, MalformedStreamOnTheProcessorIsFatal) {
  set_log_callback(nullptr);
  // The write belongs inside the statement so that only the child's FIFO holds the bad byte and
  // the parent's has nothing to decode at tear-down.
  EXPECT_DEATH(
      {
        fifo::write_u8(0x18);
        fifo::publish();
      },
      "\\[fatal\\] \\[vesper::vx::fifo\\] command_processor: unknown opcode 0x18 at pos 0");
}

}  // namespace
}  // namespace vesper::vx

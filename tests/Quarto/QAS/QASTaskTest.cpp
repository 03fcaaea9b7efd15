// The task thread's arena and ordering, and clean stops of both threads.
#include "Quarto/QAS/QASTask.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Quarto/QAS/QASTestEngine.h"

namespace {

// The inherited set-up gives the kernel its memory but starts no thread, so each test creates the
// one it needs and stops it before the heap is torn down.
class QASTaskTest : public qas_test::EngineTest {};

// Filled on the task thread, so it is read only after that thread has been stopped.
std::vector<int> gRan;
void record(void* argument) { gRan.push_back(*static_cast<int*>(argument)); }

TEST_F(QASTaskTest, InlineArgumentsUpTo1008BytesFitAChunk) {
  QASCmdArena* arena = QASKernel::getCmdArena();
  ASSERT_NE(arena, nullptr);
  std::vector<std::uint8_t> big(1009, 7);
  QASCmdArena::Record* r = arena->allocCopy(record, big.data(), 1008);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(arena->chunkCount(), 1);
  // An argument one byte over the limit is refused outright and does not get a larger chunk.
  EXPECT_EQ(arena->allocCopy(record, big.data(), 1009), nullptr);
  // A second record does not fit the full chunk: a new one is chained.
  QASCmdArena::Record* p = arena->allocPointer(record, nullptr);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(arena->chunkCount(), 2);
  arena->release(r);  // the old chunk empties and goes
  EXPECT_EQ(arena->chunkCount(), 1);
  // Releasing the last record empties the head chunk but does not free it, so the count stays at
  // 1.
  arena->release(p);
  // The emptied head chunk is reused from its start.
  EXPECT_NE(arena->allocCopy(record, big.data(), 1008), nullptr);
  EXPECT_EQ(arena->chunkCount(), 1);
}

TEST_F(QASTaskTest, RecordsRunInOrderAndTheThreadStopsCleanly) {
  gRan.clear();
  ASSERT_TRUE(QASDiscTask::createThread(3, 128, 4096));
  QASTaskThread* thread = QASDiscTask::getThread();
  std::int32_t done = 0;
  // The value is copied into the record, so each one keeps its own number although i changes and
  // goes out of scope.
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(thread->postCopy(record, &i, sizeof i));
  // The task writes 42 through the pointer, so done must live until the thread has stopped.
  ASSERT_TRUE(QASDiscTask::postNotify(42, &done, nullptr));
  QASDiscTask::stopThread();  // runs what was posted, then ends
  EXPECT_EQ(gRan, (std::vector<int>{0, 1, 2, 3, 4}));
  EXPECT_EQ(done, 42);
  EXPECT_TRUE(qstl::os::is_thread_terminated(thread->getThreadRecord()));
}

TEST_F(QASTaskTest, FullQueueRefusesThePost) {
  ASSERT_TRUE(QASDiscTask::createThread(3, 4, 4096));
  QASTaskThread* thread = QASDiscTask::getThread();
  int v = 1;
  qstl::os::disable_scheduler();  // the thread cannot take anything meanwhile
  int accepted = 0;
  // The queue was created with room for 4, so the last four posts return false. A post that waited
  // for room would hang here, as the scheduler is off.
  for (int i = 0; i < 8; ++i) accepted += thread->postCopy(record, &v, sizeof v) ? 1 : 0;
  qstl::os::enable_scheduler();
  EXPECT_EQ(accepted, 4);
  QASDiscTask::stopThread();
}

TEST_F(QASTaskTest, AudioThreadSetsUpAndStopsOnItsExitMessage) {
  ASSERT_TRUE(QASAudioThread::create(2));
  // It has run its set-up: buffers, the device's silence, the voices.
  EXPECT_EQ(qas_test::fake().submitted.size(), 1u);
  EXPECT_EQ(qas_test::fake().opens, 1);
  EXPECT_NE(qas_test::fake().dmaHandler, nullptr);
  EXPECT_NE(qas_test::fake().dspHandler, nullptr);
  // An output interrupt and the mails of the mix it starts.
  qas_test::fake().dmaHandler();
  // One output interrupt starts a mix of seven sub-frames, and each of them reports with a mail of
  // its own.
  for (int i = 0; i < 7; ++i) qas_test::fake().dspHandler();
  // The handlers only pass messages on; the yield lets the audio thread act on them before the
  // counts are read.
  qstl::os::yield_thread();
  EXPECT_GE(QASDriver::getDmaCount(), 1u);
  EXPECT_GE(QASDriver::getSubFrameCount(), 7u);
  QASAudioThread::stopAndJoin();
  EXPECT_TRUE(qstl::os::is_thread_terminated(QASAudioThread::get()->getThreadRecord()));
}

}  // namespace

#include "Quarto/QKernel/QKRArchive.h"
#include "support/rarc_writer.h"

namespace {

class QASTaskReadTest : public qas_test::EngineTest {};

// Global because the completion callback is a lambda without captures.
std::uint32_t gAsyncBytes = 0;

TEST_F(QASTaskReadTest, ArchiveEntriesLoadThroughTheTaskThread) {
  test_support::RarcWriter w("seq");
  w.add("a.bms", std::vector<std::uint8_t>(40, 0xAB));
  w.add("b.bms", std::vector<std::uint8_t>(12, 0xCD));
  std::vector<std::uint8_t> image = w.build();
  void* copy = heap_->allocBlock(static_cast<std::uint32_t>(image.size()), 32);
  std::memcpy(copy, image.data(), image.size());
  QKRArchive* archive = QKRArchive::mountMemory(copy, static_cast<std::uint32_t>(image.size()), heap_, 1);
  ASSERT_NE(archive, nullptr);
  ASSERT_TRUE(QASDiscTask::createThread(3, 128, 4096));
  EXPECT_EQ(QASDiscTask::getResourceSize(archive, 0), 40u);
  EXPECT_EQ(QASDiscTask::getResourceSize(archive, 1), 12u);
  // An index outside the archive gives size 0, and the load below likewise returns 0 bytes.
  EXPECT_EQ(QASDiscTask::getResourceSize(archive, 99), 0u);
  std::vector<std::uint8_t> out(40, 0);
  EXPECT_EQ(QASDiscTask::loadResource(archive, 0, out.data(), 40), 40u);
  EXPECT_EQ(out[39], 0xAB);
  EXPECT_EQ(QASDiscTask::loadResource(archive, 99, out.data(), 40), 0u);
  gAsyncBytes = 0;
  ASSERT_TRUE(QASDiscTask::loadResourceAsync(archive, 1, out.data(), 40,
                                             [](std::uint32_t n, void*) { gAsyncBytes = n; }, nullptr));
  // Stopping runs the posted load to its end, so the callback's result and the buffer can be read
  // afterwards.
  QASDiscTask::stopThread();
  // The callback gets the entry's 12 bytes, not the 40 the buffer could take.
  EXPECT_EQ(gAsyncBytes, 12u);
  // This byte held 0xAB from the first load, so 0xCD shows that the second one reached the entry's
  // last byte.
  EXPECT_EQ(out[11], 0xCD);
}

}  // namespace

// The disc-loading worker: jobs in queue order through their states with
// the completion word, pending counts, reuse, and whole-file loads.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "sysVTU/Delegate.h"
#include "sysVTU/DvdThread.h"
#include "sysVTU/SystemFixture.h"

namespace {

using system_test::SystemTest;

class DiscJobs : public SystemTest {};

// A job that notes its name and the state its request had while it ran.
struct Job {
  std::string name;
  DvdThreadRequest* request = nullptr;
  void run() {
    SystemTest::trace().push_back(name + " state " + std::to_string(request->mState));
  }
};

TEST_F(DiscJobs, JobsRunInQueueOrderAndReplyWhenDone) {
  DvdThread& thread = *sys->mDvdThread;
  DvdThreadRequest requests[3];
  Job jobs[3] = {{"first", &requests[0]}, {"second", &requests[1]}, {"third", &requests[2]}};
  trace().clear();
  for (int i = 0; i < 3; ++i) {
    requests[i].setFunction(new Delegate<Job>(&jobs[i], &Job::run));
    EXPECT_EQ(requests[i].mMode, DvdThreadRequest::kRunDelegate);
    thread.sendCommand(&requests[i]);
  }
  // The worker runs at a lower priority than the test's thread: nothing
  // ran until the test waits.
  EXPECT_EQ(thread.countPending(true), 3);
  EXPECT_FALSE(thread.isDone(&requests[0], true));
  EXPECT_TRUE(thread.isDone(&requests[2], false)) << panics_.only();
  EXPECT_EQ(joined(), "first state 1\nsecond state 1\nthird state 1\n");
  // The wait took the third request's completion word; the other two
  // still hold theirs.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(requests[i].mState, DvdThreadRequest::kDone);
    void* word = nullptr;
    EXPECT_EQ(qstl::os::receive_message(&requests[i].mReplyQueue, &word, 0), i < 2) << i;
    if (i < 2) {
      EXPECT_EQ(reinterpret_cast<std::uintptr_t>(word), 0x44544C46u);
    }
  }
  EXPECT_EQ(thread.countPending(true), 0);

  // A request used again counts as pending until its second job is done.
  requests[1].setFunction(new Delegate<Job>(&jobs[1], &Job::run));
  thread.sendCommand(&requests[1]);
  EXPECT_EQ(thread.countPending(true), 1);
  EXPECT_TRUE(thread.isDone(&requests[1], false));
  EXPECT_EQ(thread.countPending(true), 0);
  EXPECT_EQ(trace().back(), "second state 1");
}

TEST_F(DiscJobs, ARequestNeverSentIsNotDone) {
  DvdThreadRequest request;
  EXPECT_EQ(request.mMode, DvdThreadRequest::kMountArchive);
  EXPECT_EQ(request.mAlignment, 32);
  EXPECT_EQ(request.mDirection, 1);
  EXPECT_FALSE(sys->mDvdThread->isDone(&request, true));
  EXPECT_EQ(sys->mDvdThread->countPending(true), 0);
}

TEST_F(DiscJobs, AFileLoadReadsTheWholeFileAtTheHeadOrTail) {
  std::vector<std::uint8_t> bytes(3000);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + 3);
  kit().insertDisc({{"/data/file.bin", bytes}});
  std::uintptr_t at[3] = {};
  for (int direction : {1, 2}) {
    DvdThreadRequest request;
    request.mMode = DvdThreadRequest::kLoadFile;
    request.mPath = "/data/file.bin";
    request.mDirection = direction;
    request.mHeap = sys->mSystemHeap;
    sys->mDvdThread->sendCommand(&request);
    ASSERT_TRUE(sys->mDvdThread->isDone(&request, false));
    ASSERT_NE(request.mResult, nullptr) << direction;
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(request.mResult) % 32, 0u);
    EXPECT_EQ(std::memcmp(request.mResult, bytes.data(), bytes.size()), 0) << direction;
    EXPECT_EQ(QKRHeap::findFromRoot(request.mResult), sys->mSystemHeap);
    at[direction] = reinterpret_cast<std::uintptr_t>(request.mResult);
    QKRHeap::free(request.mResult, sys->mSystemHeap);
  }
  EXPECT_GT(at[2], at[1]) << "the tail's load above the head's";
  DvdThreadRequest missing;
  missing.mMode = DvdThreadRequest::kLoadFile;
  missing.mPath = "/data/missing.bin";
  sys->mDvdThread->sendCommand(&missing);
  ASSERT_TRUE(sys->mDvdThread->isDone(&missing, false));
  EXPECT_EQ(missing.mResult, nullptr);
}

}  // namespace

// Disc files loaded into ARAM: plain copies in chunks through the stream
// thread, Yaz0 expanded on the way, Yay0 as stored, one load per file.
#include "Quarto/QKernel/QKRAramStream.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "Quarto/QKernel/QKRAram.h"
#include "Quarto/QKernel/QKRDvdFile.h"
#include "Quarto/QKernel/QKRExpHeap.h"
#include "Quarto/harness/KitHarness.h"
#include "support/lz_writers.h"
#include "support/process.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

class QKRAramStreamTest : public kit_test::KitHeapTest {
 protected:
  void SetUp() override {
    KitHeapTest::SetUp();
    ASSERT_NE(QKRAram::create(0x100000, 0x200000, 8, 7, 6), nullptr);
    ASSERT_NE(QKRAramStream::getManager(), nullptr);
  }
  Bytes back(QKRAramBlock* block, std::uint32_t n) {
    std::uint32_t got = 0;
    auto* data = QKRAram::copyFromBlock(block, nullptr, (n + 31) & ~31u, 0, 0, 0, heap_, -1, &got);
    return data != nullptr ? Bytes(data, data + n) : Bytes();
  }
};

Bytes sample(std::size_t n) {
  Bytes b(n);
  for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(i * 5 + i / 251);
  return b;
}

TEST_F(QKRAramStreamTest, PlainFilesAreCopiedInChunks) {
  const Bytes data = sample(100'000);
  kit().insertDisc({{"/big.bin", data}});
  QKRAramStream::setCopyBuffer(nullptr, 0x1000, nullptr);  // many chunks
  std::uint32_t size = 0;
  QKRAramBlock* block = QKRDvdAramLoader::loadToAram("/big.bin", 0, 0, 0, 0, &size);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(block->getSize(), (100'000u + 31) & ~31u);
  EXPECT_EQ(size, 100'000u);
  EXPECT_EQ(back(block, 100'000), data);
  EXPECT_EQ(QKRDvdAramLoader::loadToAram("/big.bin", block->getAddress(), 0, 0, 0, nullptr),
            reinterpret_cast<QKRAramBlock*>(static_cast<std::intptr_t>(-1)));
  EXPECT_EQ(QKRDvdAramLoader::loadToAram("/none.bin", 0, 0, 0, 0, nullptr), nullptr);
}

TEST_F(QKRAramStreamTest, CompressedFilesExpandOrStayAsStored) {
  const Bytes data = sample(20'000);
  const Bytes yay0 = test_support::yay0_compress(data);
  kit().insertDisc({{"/a.szs", test_support::yaz0_compress(data)}, {"/a.szp", yay0}});
  std::uint32_t size = 0;
  QKRAramBlock* expanded = QKRDvdAramLoader::loadToAram("/a.szs", 0, 1, 0, 0, &size);
  ASSERT_NE(expanded, nullptr);
  EXPECT_EQ(size, 20'000u);
  EXPECT_EQ(back(expanded, 20'000), data);
  QKRAramBlock* cut = QKRDvdAramLoader::loadToAram("/a.szs", 0, 1, 0, 5000, &size);
  ASSERT_NE(cut, nullptr);
  EXPECT_EQ(size, 5000u);  // the maximum size cuts the block and the output
  EXPECT_EQ(cut->getSize(), 5024u);
  QKRAramBlock* stored = QKRDvdAramLoader::loadToAram("/a.szp", 0, 1, 0, 0, &size);
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(stored->getSize(), 20'000u);  // room for the expanded size
  EXPECT_EQ(back(stored, static_cast<std::uint32_t>(yay0.size())), yay0);
}

TEST_F(QKRAramStreamTest, OneLoadPerFileAtATime) {
  kit().insertDisc({{"/f.bin", sample(64)}});
  QKRDvdFile file("/f.bin");
  ASSERT_TRUE(file.isOpen());
  file.mAramThread = qstl::os::get_current_thread();  // a load in progress
  EXPECT_EQ(QKRDvdAramLoader::loadFileToAram(&file, 0, 0, 0, 0, nullptr), nullptr);
  file.mAramThread = nullptr;
  EXPECT_NE(QKRDvdAramLoader::loadFileToAram(&file, 0, 0, 0, 0, nullptr), nullptr);
}

// ARAM bytes read back into host memory, a 64 KiB piece at a time.
Bytes aramBytes(std::uint32_t address, std::uint32_t n) {
  Bytes out;
  auto* piece = static_cast<std::uint8_t*>(std::aligned_alloc(32, 0x10000));
  for (std::uint32_t at = 0; at < n; at += 0x10000) {
    const std::uint32_t len = n - at < 0x10000 ? n - at : 0x10000;
    QKRAram::copyFromAram(address + at, piece, (len + 31) & ~31u, 0, 0, nullptr, -1, nullptr);
    out.insert(out.end(), piece, piece + len);
  }
  std::free(piece);
  return out;
}

TEST_F(QKRAramStreamTest, Yaz0StreamsIntoAramThroughASmallStagingBuffer) {
  // 1.5 MiB with references reaching back 3,000 bytes, while the system
  // heap has only 32 KiB left: the expanded file never sits in main memory.
  Bytes data(1'500'000);
  for (std::size_t i = 0; i < data.size(); ++i) {
    data[i] = i < 3000 ? static_cast<std::uint8_t>(i * 7 + i / 13) : data[i - 3000];
  }
  kit().insertDisc({{"/big.szs", test_support::yaz0_compress(data)}});
  kit_test::KitHarness::leaveLargestFree(heap_, 32 * 1024);
  std::uint32_t size = 0;
  QKRAramBlock* block = QKRDvdAramLoader::loadToAram("/big.szs", 0, 1, 0, 0, &size);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(size, data.size());
  const std::uint32_t freeAfter = heap_->getTotalFreeSize();
  EXPECT_EQ(aramBytes(block->getAddress(), static_cast<std::uint32_t>(data.size())), data);

  // An output offset drops the bytes before it; the ring still serves the
  // references that reach across it. 1,234 bytes end in a partial staging
  // fill, moved rounded up to 32.
  std::uint32_t address = block->getAddress();
  QKRAramBlock* given = QKRDvdAramLoader::loadToAram("/big.szs", address, 1, 7001, 0, &size);
  EXPECT_EQ(given, reinterpret_cast<QKRAramBlock*>(static_cast<std::intptr_t>(-1)));
  EXPECT_EQ(size, data.size() - 7001);
  EXPECT_EQ(aramBytes(address, 5000), Bytes(data.begin() + 7001, data.begin() + 12001));
  std::uint32_t produced = 0;
  QKRDvdFile file("/big.szs");
  ASSERT_TRUE(file.isOpen());
  EXPECT_EQ(QKRDvdAramLoader::unpackToAram(&file, address, static_cast<std::uint32_t>(file.fileSize()),
                                           1234, 100, 0, &produced), 0);
  EXPECT_EQ(produced, 1234u);
  EXPECT_EQ(aramBytes(address, 1234), Bytes(data.begin() + 100, data.begin() + 1334));
  EXPECT_EQ(heap_->getTotalFreeSize(), freeAfter);  // the buffers go back every time
}

TEST_F(QKRAramStreamTest, DamagedYaz0FailsTheAramLoad) {
  Bytes packed = test_support::yaz0_compress(sample(50'000));
  packed.resize(packed.size() / 2);  // the stream ends early
  kit().insertDisc({{"/cut.szs", packed}});
  QKRDvdFile file("/cut.szs");
  ASSERT_TRUE(file.isOpen());
  QKRAramBlock* block = QKRAram::getAramHeap()->alloc(50'016, false);
  ASSERT_NE(block, nullptr);
  std::uint32_t produced = 0;
  EXPECT_EQ(QKRDvdAramLoader::unpackToAram(&file, block->getAddress(),
                                           static_cast<std::uint32_t>(file.fileSize()), 50'000, 0,
                                           0, &produced), -1);
  EXPECT_LT(produced, 50'000u);
  EXPECT_EQ(QKRDvdAramLoader::loadToAram("/cut.szs", 0, 1, 0, 0, nullptr), nullptr);
}

// Background loads: the stream thread is held so that the loads stay
// queued until the test lets it run.
class StreamHold {
 public:
  StreamHold() { qstl::os::suspend_thread(QKRAramStream::getManager()->getThreadRecord()); }
  ~StreamHold() { release(); }
  void release() {
    if (held_) qstl::os::resume_thread(QKRAramStream::getManager()->getThreadRecord());
    held_ = false;
  }

 private:
  bool held_ = true;
};

std::vector<QKRDvdAramRequest*> pendingLoads() {
  std::vector<QKRDvdAramRequest*> out;
  for (QSUPtrLink* link = QKRDvdAramLoader::getPendingList().getFirst(); link != nullptr;
       link = link->getNext()) {
    out.push_back(static_cast<QKRDvdAramRequest*>(link->getObject()));
  }
  return out;
}

TEST_F(QKRAramStreamTest, BackgroundLoadsQueueAndCompleteInOrder) {
  // Three files of distinct sizes and bytes, each copied in several chunks.
  const Bytes a = sample(5000), b = Bytes(3000, 0xB7), c = sample(7001);
  kit().insertDisc({{"/a.bin", a}, {"/b.bin", b}, {"/c.bin", c}});
  QKRAramStream::setCopyBuffer(nullptr, 0x400, nullptr);
  QKRDvdFile fa("/a.bin"), fb("/b.bin"), fc("/c.bin");
  ASSERT_TRUE(fa.isOpen() && fb.isOpen() && fc.isOpen());
  std::uint32_t sizes[3] = {1, 2, 3};
  StreamHold hold;
  QKRDvdAramRequest* loads[3] = {
      QKRDvdAramLoader::startLoad(&fa, 0, 0, 0, 0, &sizes[0]),
      QKRDvdAramLoader::startLoad(&fb, 0, 0, 0, 0, &sizes[1]),
      QKRDvdAramLoader::startLoad(&fc, 0, 0, 0, 0, &sizes[2]),
  };
  for (QKRDvdAramRequest* load : loads) ASSERT_NE(load, nullptr);
  EXPECT_EQ(pendingLoads(), (std::vector<QKRDvdAramRequest*>{loads[0], loads[1], loads[2]}));
  EXPECT_EQ(loads[1]->mBlock->getSize(), 3008u);  // each block is there from the start
  // While the copies wait, a poll answers at once and changes nothing; the
  // file refuses a second load.
  for (int i = 0; i < 3; ++i) {
    EXPECT_FALSE(QKRDvdAramLoader::syncLoad(loads[i], true)) << i;
    EXPECT_EQ(sizes[i], 0u) << i;
  }
  EXPECT_EQ(pendingLoads().size(), 3u);
  EXPECT_EQ(fa.mAramThread, qstl::os::get_current_thread());
  EXPECT_EQ(QKRDvdAramLoader::startLoad(&fa, 0, 0, 0, 0, nullptr), nullptr);

  hold.release();
  // The last one done means the earlier ones are done: a poll finds them.
  EXPECT_TRUE(QKRDvdAramLoader::syncLoad(loads[2], false));
  EXPECT_TRUE(QKRDvdAramLoader::syncLoad(loads[0], true));
  EXPECT_TRUE(QKRDvdAramLoader::syncLoad(loads[1], true));
  EXPECT_TRUE(pendingLoads().empty());
  const Bytes* data[3] = {&a, &b, &c};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(loads[i]->mStatus, 0);
    EXPECT_EQ(sizes[i], data[i]->size());
    EXPECT_EQ(back(loads[i]->mBlock, static_cast<std::uint32_t>(data[i]->size())), *data[i]);
  }
  EXPECT_EQ(fa.mAramThread, nullptr);
  EXPECT_EQ(fa.mAramStream, nullptr);
  for (QKRDvdAramRequest* load : loads) QKRDelete(load);
  // The file takes a new load once the last one is synced.
  EXPECT_NE(QKRDvdAramLoader::loadFileToAram(&fa, 0, 0, 0, 0, nullptr), nullptr);
}

TEST_F(QKRAramStreamTest, RefusedAndFailedLoadsLeaveTheHeapsAsBefore) {
  // 40 bytes: the copy asks for 64 (whole 32-byte units), so from offset
  // 48 the read finds nothing and the copy answers 0 bytes.
  kit().insertDisc({{"/short.bin", sample(40)}, {"/f.bin", sample(64)}});
  QKRAramHeap* aram = QKRAram::getAramHeap();
  QKRHeap* system = QKRHeap::getSystemHeap();
  const std::uint32_t aramFree = aram->largestFreeSize();
  const std::uint32_t aramBlocks = QKRAramHeap::getBlockList().getNumLinks();
  const std::uint32_t systemFree = system->getTotalFreeSize();
  QKRDvdFile file("/short.bin");
  ASSERT_TRUE(file.isOpen());
  {
    StreamHold hold;
    QKRDvdAramRequest* load = QKRDvdAramLoader::startLoad(&file, 0, 0, 48, 0, nullptr);
    ASSERT_NE(load, nullptr);
    EXPECT_NE(aram->largestFreeSize(), aramFree);
    EXPECT_FALSE(QKRDvdAramLoader::syncLoad(load, true));
    hold.release();
    EXPECT_TRUE(QKRDvdAramLoader::syncLoad(load, false));
    EXPECT_EQ(load->mStatus, -1);
    EXPECT_EQ(load->mBlock, nullptr);
    QKRDelete(load);
  }
  EXPECT_EQ(QKRDvdAramLoader::loadFileToAram(&file, 0, 0, 48, 0, nullptr), nullptr);
  // A load refused at its start: the file is loading already, or the
  // offset lies past the file.
  file.mAramThread = qstl::os::get_current_thread();
  EXPECT_EQ(QKRDvdAramLoader::startLoad(&file, 0, 0, 0, 0, nullptr), nullptr);
  file.mAramThread = nullptr;
  EXPECT_EQ(QKRDvdAramLoader::startLoad(&file, 0, 0, 96, 0, nullptr), nullptr);
  EXPECT_TRUE(pendingLoads().empty());
  EXPECT_EQ(aram->largestFreeSize(), aramFree);
  EXPECT_EQ(QKRAramHeap::getBlockList().getNumLinks(), aramBlocks);
  EXPECT_EQ(system->getTotalFreeSize(), systemFree);
  EXPECT_EQ(file.mAramStream, nullptr);
  EXPECT_EQ(file.mAramBlock, nullptr);
}

}  // namespace

namespace {

constexpr const char* kDumpChild = "QUISTAL_ARAM_DUMP_CHILD";
kit_test::KitHarness* gDumpKit = nullptr;

// The transfer buffer the system heap cannot give ends the program; before
// that the current heap tells of itself. The child prints what the kit
// reported when the panic aborts it.
TEST(QKRAramStreamChild, ATransferBufferTheSystemHeapCannotGive) {
  if (std::getenv(kDumpChild) == nullptr) GTEST_SKIP() << "runs as a child of the ARAM dump test";
  kit_test::KitHarness kit;
  gDumpKit = &kit;
  kit.createRoot();
  ASSERT_NE(QKRExpHeap::create(1 << 20, nullptr, false), nullptr);  // system and current
  kit.captureReports();
  ASSERT_NE(QKRAram::create(0x100000, 0x200000, 8, 7, 6), nullptr);
  QKRExpHeap* current = QKRExpHeap::create(0x8000, nullptr, false);
  ASSERT_NE(current, nullptr);
  QKRHeap::makeCurrent(current);
  std::printf("current heap %u bytes, system heap %u bytes\n", current->getHeapSize(),
              QKRHeap::getSystemHeap()->getHeapSize());
  std::fflush(stdout);
  kit.insertDisc({{"/a.bin", Bytes(4096, 7)}});
  std::signal(SIGABRT, [](int) {
    std::printf("%s", gDumpKit->reports().c_str());
    std::fflush(stdout);
    _exit(0);
  });
  QKRAramStream::setCopyBuffer(nullptr, 4u << 20, nullptr);
  QKRDvdAramLoader::loadToAram("/a.bin", 0, 0, 0, 0, nullptr);
  ADD_FAILURE() << "the load came back";
}

TEST(QKRAramStreamDump, ATransferBufferTheSystemHeapCannotGiveDumpsTheCurrentHeap) {
  const test_support::ProcessResult child = test_support::run_process(
      {"/proc/self/exe", "--gtest_filter=QKRAramStreamChild.ATransferBufferTheSystemHeapCannotGive"},
      {{kDumpChild, "1"}}, {}, 60);
  ASSERT_EQ(child.exit_code, 0) << test_support::ending(child) << child.err << child.out;
  unsigned current = 0, system = 0;
  const std::size_t sizes = child.out.find("current heap ");
  ASSERT_NE(sizes, std::string::npos) << child.out;
  ASSERT_EQ(std::sscanf(child.out.c_str() + sizes, "current heap %u bytes, system heap %u bytes",
                        &current, &system), 2);
  ASSERT_NE(current, system);
  // The dump's last line names the size of the heap it walked.
  EXPECT_NE(child.out.find(" / " + std::to_string(current) + " bytes"), std::string::npos) << child.out;
  EXPECT_EQ(child.out.find(" / " + std::to_string(system) + " bytes"), std::string::npos) << child.out;
}

}  // namespace

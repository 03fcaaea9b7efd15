// Disc files loaded into ARAM: plain copies in chunks through the stream
// thread, Yaz0 expanded on the way, Yay0 as stored, one load per file.
#include "Quarto/QKernel/QKRAramStream.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "Quarto/QKernel/QKRAram.h"
#include "Quarto/QKernel/QKRDvdFile.h"
#include "Quarto/QKernel/QKRExpHeap.h"
#include "Quarto/harness/KitHarness.h"
#include "support/lz_writers.h"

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

}  // namespace

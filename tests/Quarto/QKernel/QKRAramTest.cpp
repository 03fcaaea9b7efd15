// The ARAM manager: layout, the block heap, copies with and without
// decompression, and the deaths on misaligned addresses and missing blocks.
#include "Quarto/QKernel/QKRAram.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "Quarto/QKernel/QKRDecomp.h"
#include "Quarto/QKernel/QKRExpHeap.h"
#include "Quarto/harness/KitHarness.h"
#include "support/lz_writers.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

class QKRAramTest : public kit_test::KitHeapTest {
 protected:
  void SetUp() override {
    KitHeapTest::SetUp();
    // 8 MiB go to audio and 6 MiB to graphics; the block heap the tests allocate from covers the
    // graphics part.
    aram_ = QKRAram::create(0x800000, 0x600000, 8, 7, 6);
    ASSERT_NE(aram_, nullptr);
  }
  // Gives a 32-byte aligned buffer, so any misalignment in a test comes from an offset the test
  // adds itself.
  std::uint8_t* buffer(std::uint32_t size) {
    return static_cast<std::uint8_t*>(QKRHeap::alloc(size, 32, heap_));
  }
  QKRAram* aram_ = nullptr;
};

TEST_F(QKRAramTest, LayoutFollowsTheConfiguredSizes) {
  EXPECT_EQ(aram_->getAudioAddress(), 0x4000u);
  EXPECT_EQ(aram_->getAudioSize(), 0x800000u);
  // Audio starts at 0x4000 and is 0x800000 long, so graphics follows at 0x804000. The user area
  // gets what is left of ARAM.
  EXPECT_EQ(aram_->getGraphicsAddress(), 0x804000u);
  EXPECT_EQ(aram_->getGraphicsSize(), 0x600000u);
  EXPECT_EQ(aram_->getUserSize(), kit_test::KitHarness::kAramSize - 0x600000u - 0x4000u - 0x800000u);
  EXPECT_EQ(QKRAram::getAramHeap()->largestFreeSize(), 0x600000u);
  // A second create returns the existing manager and ignores the new sizes.
  EXPECT_EQ(QKRAram::create(1, 1, 8, 7, 6), aram_);
}

TEST_F(QKRAramTest, BlocksAreBestFitInThirtyTwoByteUnits) {
  QKRAramHeap* heap = QKRAram::getAramHeap();
  QKRAramBlock* small = heap->alloc(33, false);
  ASSERT_NE(small, nullptr);
  // 33 bytes need two units of 32, hence 64.
  EXPECT_EQ(small->getSize(), 64u);
  // Free sizes 96, 64 and 64 in list order (each gap follows a kept block).
  QKRAramBlock* keep[4];
  QKRAramBlock* gap[3];
  const std::uint32_t gaps[3] = {96, 64, 64};
  for (int i = 0; i < 3; ++i) {
    keep[i] = heap->alloc(32, false);
    gap[i] = heap->alloc(gaps[i], false);
  }
  // This block takes all the remaining room, so the three gaps are the only free space once they
  // are deleted.
  keep[3] = heap->alloc(heap->largestFreeSize(), false);
  for (QKRAramBlock* g : gap) QKRDelete(g);
  // A deleted block's room is added to the free size of the block in front of it, here keep[0].
  EXPECT_EQ(keep[0]->getFreeSize(), 96u);
  QKRAramBlock* sixtyFour = heap->alloc(64, false);
  // First fit would take the 96 bytes behind keep[0]. Best fit skips them and, of the two gaps of
  // 64, takes the earlier one, which starts after the 32 bytes of keep[1].
  EXPECT_EQ(sixtyFour->getAddress(), keep[1]->getAddress() + 32);
  QKRDelete(sixtyFour);
  QKRAramBlock* forty = heap->alloc(40, false);
  // 40 is rounded up to 64 before the search, so it lands in the same gap.
  EXPECT_EQ(forty->getAddress(), keep[1]->getAddress() + 32);
  QKRDelete(forty);
  // The tail takes the end of the last block with room; deleting it gives
  // the room back.
  QKRAramBlock* tail = heap->alloc(64, true);
  ASSERT_NE(tail, nullptr);
  EXPECT_TRUE(tail->isTemporary());
  // The block's own 32 bytes plus its 64 free bytes mark the end of the room; the tail starts 64
  // bytes before that.
  EXPECT_EQ(tail->getAddress(), keep[2]->getAddress() + 32 + 64 - 64);
  EXPECT_EQ(keep[2]->getFreeSize(), 0u);
  QKRDelete(tail);
  EXPECT_EQ(keep[2]->getFreeSize(), 64u);
  // More than the whole 0x600000 heap can never fit, and the answer is null.
  EXPECT_EQ(heap->alloc(0x700000, false), nullptr);
}

TEST_F(QKRAramTest, CopiesRoundTripPlainAndCompressedData) {
  Bytes plain(3000);
  for (std::size_t i = 0; i < plain.size(); ++i) plain[i] = static_cast<std::uint8_t>(i * 13);
  // 3008 is 3000 rounded up to whole 32-byte units.
  std::uint8_t* source = buffer(3008);
  std::memcpy(source, plain.data(), plain.size());
  std::uint32_t n = 0;
  QKRAramBlock* block = QKRAram::copyToAram(source, 0, 3008, 0, 0, heap_, -1, &n);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(n, 3008u);
  // Group -1 is stored as 255, while the group 3 passed further down is kept as given.
  EXPECT_EQ(block->mGroupId, 255);
  // With a null destination and length 0, the whole block is read into a buffer allocated from
  // heap_.
  std::uint8_t* back = QKRAram::copyFromBlock(block, nullptr, 0, 0, 0, 0, heap_, -1, &n);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(n, 3008u);
  EXPECT_EQ(std::memcmp(back, plain.data(), plain.size()), 0);
  // An offset equal to the block size leaves nothing to read, so the result is null.
  EXPECT_EQ(QKRAram::copyFromBlock(block, nullptr, 0, block->getSize(), 0, 0, heap_, -1, &n), nullptr);
  // With an address of the caller's the result is the value -1.
  EXPECT_EQ(QKRAram::copyToAram(source, aram_->getUserAddress(), 64, 0, 0, heap_, -1, &n),
            reinterpret_cast<QKRAramBlock*>(static_cast<std::intptr_t>(-1)));

  // A Yaz0 buffer given length 0 expands into ARAM: the expanded size
  // rounded up to 32 is transferred.
  const Bytes yaz0 = test_support::yaz0_compress(plain);
  std::uint8_t* packed = buffer(static_cast<std::uint32_t>(yaz0.size()));
  std::memcpy(packed, yaz0.data(), yaz0.size());
  QKRAramBlock* expanded = QKRAram::copyToAram(packed, 0, 0, 1, 0, heap_, 3, &n);
  ASSERT_NE(expanded, nullptr);
  EXPECT_EQ(n, 3008u);
  EXPECT_EQ(expanded->mGroupId, 3);
  back = QKRAram::copyFromBlock(expanded, nullptr, 3000, 0, 0, 0, heap_, -1, &n);
  EXPECT_EQ(std::memcmp(back, plain.data(), plain.size()), 0);

  // Compressed data kept as stored in ARAM expands on the way back.
  for (const Bytes& stream : {yaz0, test_support::yay0_compress(plain)}) {
    // The 32 spare bytes keep the rounded-up transfer length inside the buffer.
    std::uint8_t* raw = buffer(static_cast<std::uint32_t>(stream.size() + 32));
    std::memcpy(raw, stream.data(), stream.size());
    QKRAramBlock* stored = QKRAram::copyToAram(raw, 0, (static_cast<std::uint32_t>(stream.size()) + 31) & ~31u, 0, 0, heap_, -1, &n);
    ASSERT_NE(stored, nullptr);
    std::uint8_t* out = QKRAram::copyFromBlock(stored, nullptr, 0, 0, 1, 0, heap_, -1, &n);
    ASSERT_NE(out, nullptr);
    // On the way back the exact expanded size is reported, not the 3008 seen when expanding into
    // ARAM.
    EXPECT_EQ(n, 3000u);
    EXPECT_EQ(std::memcmp(out, plain.data(), plain.size()), 0);
  }
}

TEST_F(QKRAramTest, BlockGroupsAreSetOnlyForAGroup) {
  std::uint8_t* p = buffer(64);
  // The heap's block header lies in the 32 bytes in front of the data.
  auto* header = reinterpret_cast<QKRExpHeap::CMemBlock*>(p - 32);
  const std::uint8_t before = header->mGroupId;
  // setBlockGroup is given no heap, so the owner of the buffer is made current first.
  QKRHeap::makeCurrent(heap_);
  QKRAram::setBlockGroup(p, -1);
  EXPECT_EQ(header->mGroupId, before);
  QKRAram::setBlockGroup(p, 9);
  EXPECT_EQ(header->mGroupId, 9);
}

using QKRAramDeathTest = QKRAramTest;

// EXPECT_DEATH matches only what the child writes to stderr, so dup2 sends its stdout there as
// well. The redirection ends with the child and does not touch this process.
TEST_F(QKRAramDeathTest, MisalignedAddressesAndMissingBlocksEndTheProgram) {
  std::uint8_t* p = buffer(256);
  // Both addresses misaligned: the alignment check panics.
  EXPECT_DEATH(
      {
        dup2(2, 1);
        QKRAram::copyToAram(p + 4, 0x804004, 64, 0, 0, heap_, -1, nullptr);
      },
      "PANIC: :::address not 32Byte aligned\\. in \"src/Quarto/QKernel/QKRAram\" on line 219");
  // Only one misaligned: the check passes and the transfer stops.
  EXPECT_DEATH(
      {
        dup2(2, 1);
        QKRAram::copyToAram(p + 4, 0x804000, 64, 0, 0, heap_, -1, nullptr);
      },
      "direction = 0\nsource = [0-9a-f]+4\ndestination = 804000\nlength = 40\n"
      "OSPanic: src/Quarto/QKernel/QKRAramPiece:107: Abort\\.");
  // For the copy back, the two misaligned addresses are the ARAM offset 4 and the destination p +
  // 4.
  QKRAramBlock* block = QKRAram::getAramHeap()->alloc(64, false);
  EXPECT_DEATH(
      {
        dup2(2, 1);
        QKRAram::copyFromBlock(block, p + 4, 0, 4, 0, 0, heap_, -1, nullptr);
      },
      "on line 227");
  EXPECT_DEATH(QKRAram::copyFromBlock(nullptr, p, 0, 0, 0, 0, heap_, -1, nullptr),
               "OSPanic: src/Quarto/QKernel/QKRAram:733: :::Bad Aram Block specified\\.");
}

}  // namespace

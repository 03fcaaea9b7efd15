// The kit's stream over a disc file.
#include <gtest/gtest.h>

#include <vector>

#include "Quarto/QKernel/QKRDvdFile.h"
#include "Quarto/QKernel/QKRExpHeap.h"
#include "Quarto/harness/KitHarness.h"
#include "Quarto/support/QSUInputStream.h"

namespace {

class QSUFileInputStreamTest : public kit_test::KitTest {};

TEST_F(QSUFileInputStreamTest, ReadsSeeksAndStopsAtTheFileEnd) {
  // The root heap comes first, since the 1 MiB child heap is made inside the arena it manages.
  kit().createRoot();
  QKRExpHeap::create(1 << 20, nullptr, false);
  std::vector<std::uint8_t> bytes(100);
  for (int i = 0; i < 100; ++i) bytes[i] = static_cast<std::uint8_t>(i);
  kit().insertDisc({{"/data.bin", bytes}});
  QKRDvdFile file("/data.bin");
  ASSERT_TRUE(file.isOpen());
  QSUFileInputStream in(&file);
  EXPECT_EQ(in.streamLength(), 100);
  std::uint8_t buffer[16];
  EXPECT_EQ(in.read(buffer, 10), 10);
  EXPECT_EQ(buffer[9], 9);
  // Seeks return the distance moved, not the new position: 10 bytes were read, 5 before the end is
  // 95, so the result is 85.
  EXPECT_EQ(in.seekTo(5, QSURandomInputStream::kFromEnd), 85);
  // Only bytes 95 to 99 are left, so asking for 16 gives 5 and the stream stops being good.
  EXPECT_EQ(in.read(buffer, 16), 5);
  EXPECT_EQ(buffer[4], 99);
  EXPECT_FALSE(in.isGood());
  EXPECT_EQ(in.alignTo(32), 0);  // 128 lies past the end: the seek stops at 100
  QKRDvdFile closed;
  QSUFileInputStream none(&closed);
  // A file object that was never opened reads as zero bytes.
  EXPECT_EQ(none.read(buffer, 4), 0);
}

}  // namespace

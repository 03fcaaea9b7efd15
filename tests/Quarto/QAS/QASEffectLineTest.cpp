// Effect lines and the setup file's effect section.
#include "Quarto/QAS/QASEffectLine.h"

#include <gtest/gtest.h>

#include <vector>

#include "Quarto/harness/KitHarness.h"
#include "Quarto/QKernel/QKRExpHeap.h"

namespace {

class QASEffectLineTest : public kit_test::KitHeapTest {};

// A section with one group: lines 0 and 2 get buffers of 2 and 1 units.
std::vector<std::uint8_t> section() {
  std::vector<std::uint8_t> s(24 + 128, 0);
  s[3] = 1;
  s[7] = 2;   // line 0: 2 x 160 bytes
  s[15] = 1;  // line 2: 160 bytes
  s[23] = 24; // group 0 at 24
  std::uint8_t* g = &s[24];
  g[0] = 1;   // line 0 enabled
  g[2] = 1;   // destination 3424
  g[5] = 0x40;
  g[16] = 0x12;
  g[17] = 0x34;
  g[64] = 3;  // line 2
  g[64 + 6] = 2;
  return s;
}

TEST_F(QASEffectLineTest, SectionSetsTheLinesWithBuffers) {
  QASEffectLine::resetAll();
  const std::vector<std::uint8_t> s = section();
  ASSERT_TRUE(QASEffectLine::setUpFromSection(s.data(), static_cast<std::uint32_t>(s.size()), heap_));
  const QASEffectLine* l0 = QASEffectLine::get(0);
  EXPECT_EQ(l0->mEnable, 1);
  EXPECT_EQ(l0->mLength, 320u);
  EXPECT_EQ(l0->mDestination[0], 3424);
  EXPECT_EQ(l0->mValues[0], 0x40);
  EXPECT_EQ(l0->mCoefficients[0], 0x1234);
  EXPECT_EQ(QASEffectLine::get(1)->mEnable, 0);
  EXPECT_EQ(QASEffectLine::get(1)->mBuffer, nullptr);
  EXPECT_EQ(QASEffectLine::get(2)->mEnable, 3);
  EXPECT_EQ(QASEffectLine::get(2)->mDestination[1], 3520);
  EXPECT_EQ(QASEffectLine::get(4), nullptr);
  l0->mBuffer[159] = 7;
  QASEffectLine::clearBuffers();
  EXPECT_EQ(l0->mBuffer[159], 0);
}

TEST_F(QASEffectLineTest, SectionsRunningOutsideThemselvesAreRefused) {
  std::vector<std::uint8_t> s = section();
  EXPECT_FALSE(QASEffectLine::setUpFromSection(s.data(), 19, heap_));
  s[23] = 0xF0;  // group 0 past the end
  EXPECT_FALSE(QASEffectLine::setUpFromSection(s.data(), static_cast<std::uint32_t>(s.size()), heap_));
  s = section();
  s[3] = 200;  // 200 group offsets do not fit
  EXPECT_FALSE(QASEffectLine::setUpFromSection(s.data(), static_cast<std::uint32_t>(s.size()), heap_));
  s = section();
  s[4] = 0x7F;  // a line of 2^30 units
  EXPECT_FALSE(QASEffectLine::setUpFromSection(s.data(), static_cast<std::uint32_t>(s.size()), heap_));
  // Line 0 is sound but line 2 is too long: no line is left on.
  QASEffectLine::resetAll();
  s = section();
  s[12] = 1;
  EXPECT_FALSE(QASEffectLine::setUpFromSection(s.data(), static_cast<std::uint32_t>(s.size()), heap_));
  for (int i = 0; i < 4; ++i) EXPECT_EQ(QASEffectLine::get(i)->mEnable, 0) << i;
}

}  // namespace

// Image sizes of texture data from game records: overflow is reported,
// never wrapped, and a chain always ends.
#include "texture/image_size.h"

#include <gtest/gtest.h>

namespace vesper::texture {
namespace {

TEST(ImageSizeTest, SizesThatDoNotFitAreAbsent) {
  EXPECT_FALSE(level_size(0xFFFFFFFF, 0xFFFFFFFF, 0x46).has_value());
  EXPECT_FALSE(image_size(0xFFFFFFFF, 0xFFFFFFFF, 0x6, true, 40).has_value());
  EXPECT_EQ(level_size(0xFFFFFFFF, 1, 0x46), uint64_t{0xFFFFFFFF} * 32);
}

TEST(ImageSizeTest, ChainsEndAtTheirLastLevel) {
  // Far more levels asked than exist: 32 x 32, 16, 8, 4, 2, 1.
  EXPECT_EQ(image_size(32, 32, 0x4, true, 0xFFFFFFFF), uint64_t{(64 + 16 + 4 + 1 + 1 + 1) * 32});
  // A zero side stays zero; the chain ends when the other reaches 1.
  EXPECT_EQ(image_size(0, 1u << 31, 0x0, true, 0xFFFFFFFF), uint64_t{0});
  EXPECT_EQ(image_size(1, 1, 0x0, false, 0), uint64_t{32}) << "unmipmapped ignores the count";
}

}  // namespace
}  // namespace vesper::texture

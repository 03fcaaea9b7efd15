// Reads of the peeked depth: inside the result, its 24 bits; outside, none.
#include "gfx/pass/depth_peek.h"

#include <gtest/gtest.h>

namespace vesper::gfx {
namespace {

TEST(DepthPeekRead, ReadsOnlyValuesTheResultHolds) {
  set_peeked_depth(3, 2, {1, 2, 3, 0xAB000004, 5, 6});
  uint32_t value = 0;
  ASSERT_TRUE(read_peeked_depth(0, 1, value));
  EXPECT_EQ(value, 4u) << "only the low 24 bits";
  EXPECT_FALSE(read_peeked_depth(3, 0, value));
  EXPECT_FALSE(read_peeked_depth(0, 2, value));
  // A result shorter than its size: the missing values are not read.
  set_peeked_depth(4, 4, {7, 8});
  ASSERT_TRUE(read_peeked_depth(1, 0, value));
  EXPECT_EQ(value, 8u);
  EXPECT_FALSE(read_peeked_depth(3, 3, value));
  set_peeked_depth(0, 0, {});
}

}  // namespace
}  // namespace vesper::gfx

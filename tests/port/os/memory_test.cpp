// The program's emulated main memory.
#include <gtest/gtest.h>

#include "qstl/os/os.h"
#include "vesper/os/memory.h"

namespace qstl::os {
namespace {

TEST(InitMemory, AllocatesTheConsoleSizeWithBootInformation) {
  init_memory();
  ASSERT_NE(vesper::os::main_memory(), nullptr);
  EXPECT_EQ(vesper::os::get_physical_mem_size(), 268'435'456u);
  auto* start = static_cast<std::uint8_t*>(vesper::os::main_memory());
  // The arena begins 0x4000 bytes into the block and its upper bound is one past the last byte, so
  // the space below the arena belongs to the same allocation.
  EXPECT_EQ(vesper::os::get_arena_lo(), start + 0x4000);
  EXPECT_EQ(vesper::os::get_arena_hi(), start + 268'435'456u);
}

}  // namespace
}  // namespace qstl::os

// Runtime entry points that need no window: the fallback list.
#include <gtest/gtest.h>

#include <vector>

#include "vesper/vesper.h"

namespace vesper {
namespace {

TEST(Runtime, FallbackListIsD3D12VulkanD3D11Null) {
  uint32_t count = 0;
  const uint32_t* list = get_fallback_backends(&count);
  ASSERT_EQ(count, 4u);
  EXPECT_EQ(std::vector<uint32_t>(list, list + count),
            (std::vector<uint32_t>{kVesperBackendD3D12, kVesperBackendVulkan, kVesperBackendD3D11,
                                   kVesperBackendNull}));
  EXPECT_EQ(get_fallback_backends(nullptr), list);  // no count wanted
}

}  // namespace
}  // namespace vesper

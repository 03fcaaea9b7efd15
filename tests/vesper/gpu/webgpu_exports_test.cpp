// Every function the project declares in its WebGPU header is exported by
// the Dawn library the program loads.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vesper/webgpu/webgpu.h"

namespace {

TEST(WebGpuInterface, EveryDeclaredFunctionIsExported) {
  Dl_info info{};
  ASSERT_NE(dladdr(reinterpret_cast<void*>(&wgpuCreateInstance), &info), 0);
  void* library = dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD);
  ASSERT_NE(library, nullptr) << info.dli_fname;
  std::vector<std::string> missing;
  size_t count = 0;
#define WGPU_FUNCTION(name)                                             \
  ++count;                                                              \
  if (dlsym(library, #name) == nullptr) missing.push_back(#name);
#include "vesper/webgpu/functions.def"
#undef WGPU_FUNCTION
  dlclose(library);
  EXPECT_EQ(count, 253u);
  EXPECT_TRUE(missing.empty()) << missing.front();
}

}  // namespace

// Start-up, frames and shutdown of the whole runtime on lavapipe, each run
// in a child process so its log, thread names and exit status can be
// checked: with the CPU adapter allowed (Vulkan) and refused (Null).
#include <gtest/gtest.h>
#include <pthread.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>

#include "gfx/frame/frame.h"
#include "gfx/frame/render_worker.h"
#include "support/process.h"
#include "vesper/gpu/gpu.h"
#include "vesper/vesper.h"
#include "vesper/webgpu/webgpu.h"
#include "vesper/window.h"

namespace vesper {
namespace {

// Splits the two suites: RuntimeChild tests skip without the variable, and Runtime tests skip with
// it, so a child never starts children of its own.
bool in_child() { return std::getenv("VESPER_RUNTIME_CHILD") != nullptr; }

// Runs this same test binary again with a filter for one test. `test` is the bare test name; the
// suite prefix is added here, so a renamed RuntimeChild test must be renamed in its caller too.
test_support::ProcessResult run_child(const std::string& test) {
  return test_support::run_process({"/proc/self/exe", "--gtest_filter=RuntimeChild." + test},
                                   {{"VESPER_RUNTIME_CHILD", "1"}}, {}, 120);
}

// Linux lists each thread of the process as a folder under /proc/self/task, with its name in
// `comm`. Threads with equal names collapse into one entry of the set.
std::set<std::string> thread_names() {
  std::set<std::string> names;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream comm(task.path() / "comm");
    std::string name;
    std::getline(comm, name);
    names.insert(name);
  }
  return names;
}

VesperConfig child_config(bool allow_cpu) {
  VesperConfig config{};
  config.appName = "Vesper Test";
  config.desiredBackend = kVesperBackendVulkan;
  config.allowCpuAdapter = allow_cpu;
  config.logLevel = kVesperLogInfo;
  return config;
}

// Draws frames until `count` have been begun and ended. The render worker
// runs on real time, so a frame that cannot begin yet is retried shortly.
void run_frames(int count, bool present) {
  // The tries are bounded at 100 per frame, so 60 frames get at most 6000. Running out returns
  // silently with fewer frames drawn, which is why a caller that needs the number compares present
  // counts.
  for (int done = 0, tries = 0; done < count && tries < count * 100; ++tries) {
    update();
    // end_frame belongs only to a frame that did begin; a refused one goes back to update() first.
    if (!begin_frame()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      continue;
    }
    end_frame(present);
    ++done;
  }
}

// Gives up after 5000 sleeps without reporting it, so callers check presents_in_flight()
// themselves afterwards.
void wait_for_presents() {
  for (int i = 0; i < 5000 && presents_in_flight() > 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// Expects the lines in this order in the text.
void expect_in_order(const std::string& text, const std::vector<std::string>& lines) {
  size_t at = 0;
  for (const std::string& line : lines) {
    const size_t found = text.find(line, at);
    // A fatal assertion leaves only this helper, not the calling test, and needs it to return
    // void.
    ASSERT_NE(found, std::string::npos) << "missing after offset " << at << ": " << line << "\n"
                                        << text;
    // The search goes on behind the match, so a line listed twice must also occur twice in the
    // text.
    at = found + line.size();
  }
}

TEST(RuntimeChild, VulkanFrames) {
  if (!in_child()) GTEST_SKIP() << "runs in a child process";
  VesperConfig config = child_config(true);
  config.appName = nullptr;  // defaults: "Vesper", per-user folders under it
  const VesperInfo info = initialize(&config);
  ASSERT_EQ(info.backend, uint32_t{kVesperBackendVulkan});
  // The qualified name is needed because the local variable `config` hides the function.
  EXPECT_STREQ(vesper::config().appName, "Vesper");
  EXPECT_NE(std::string(info.configPath).find("/Vesper/"), std::string::npos) << info.configPath;
  EXPECT_STREQ(info.configPath, info.dataPath);
  EXPECT_EQ(vesper::config().msaa, 1u);
  EXPECT_EQ(vesper::config().maxTextureAnisotropy, 16);
  EXPECT_EQ(gpu::sample_count(), 1u);
  EXPECT_EQ(get_backend(), uint32_t{kVesperBackendVulkan});
  EXPECT_EQ(window::get_sdl_renderer(), nullptr);
  EXPECT_EQ(info.windowSize.width, 1280);
  EXPECT_EQ(info.windowSize.height, 960);
  // Sixteen bytes is the Linux limit for a thread name with its terminator; pthread_getname_np
  // refuses a smaller buffer.
  char name[16] = {};
  pthread_getname_np(pthread_self(), name, sizeof name);
  EXPECT_STREQ(name, "Main thread");
  // The kernel keeps 15 characters of a thread name, so the expected names are cut off there.
  EXPECT_TRUE(thread_names().count("Vesper render w"));
  EXPECT_TRUE(thread_names().count("Vesper FIFO pro"));

  // Counted from here, so presents made during start-up do not help to reach the 60. The wait
  // comes before the comparison because end_frame can return while its present is still in flight.
  const uint64_t before = gfx::present_count();
  run_frames(60, true);
  wait_for_presents();
  EXPECT_EQ(presents_in_flight(), 0);
  EXPECT_GE(gfx::present_count() - before, 60u);

  // A frame without present: nothing acquired or presented.
  const uint64_t presented = gfx::present_count();
  run_frames(1, false);
  // Without this wait the count could be compared before the worker had handled the frame, and the
  // check would pass too early.
  gfx::wait_idle();
  EXPECT_EQ(gfx::present_count(), presented);
  EXPECT_EQ(presents_in_flight(), 0);
  shutdown();
}

TEST(RuntimeChild, CpuAdapterRefused) {
  if (!in_child()) GTEST_SKIP() << "runs in a child process";
  VesperConfig config = child_config(false);
  config.startHidden = true;
  const VesperInfo info = initialize(&config);
  // Vulkan was asked for, so a refused adapter must lead to the Null backend and not to a failed
  // start.
  EXPECT_EQ(info.backend, uint32_t{kVesperBackendNull});
  EXPECT_EQ(gpu::adapter_backend_type(), uint32_t{WGPUBackendType_Null});
  EXPECT_NE(window::get_sdl_renderer(), nullptr);
  EXPECT_TRUE(window::is_paused());  // still hidden: no frame can begin
  EXPECT_FALSE(begin_frame());
  // Showing the window lifts the pause; without it run_frames would use up its tries and draw
  // nothing.
  window::show();
  EXPECT_FALSE(window::is_paused());
  run_frames(5, true);
  wait_for_presents();
  EXPECT_EQ(presents_in_flight(), 0);
  shutdown();
}

TEST(Runtime, StartsLogsDrawsAndStopsOnVulkan) {
  if (in_child()) GTEST_SKIP();
  const test_support::ProcessResult result = run_child("VulkanFrames");
  // gtest exits with 0 only if no check failed, so this line carries the child's expectations over
  // to the parent; the child's output is attached for the failure message.
  ASSERT_EQ(test_support::ending(result), "exit code 0") << result.out << result.err;
  expect_in_order(result.err, {"[info] [vesper] Vesper initializing",
                               "[info] [vesper::system_info] CPU model: ",
                               "[info] [vesper::system_info] Architecture: x86_64",
                               "[info] [vesper::gpu] Creating WebGPU instance",
                               "[info] [vesper::gpu] Attempting to initialize Vulkan",
                               "Graphics adapter information\n  API: Vulkan",
                               "[info] [vesper] Using framebuffer size 1280x960 scale 1"});
  // The ordered search above cannot see unwanted lines, so skipped presents, surface trouble and
  // errors are looked for separately.
  EXPECT_EQ(result.err.find("Skipping present"), std::string::npos) << result.err;
  EXPECT_EQ(result.err.find("Surface texture"), std::string::npos) << result.err;
  EXPECT_EQ(result.err.find("[error]"), std::string::npos) << result.err;
}

TEST(Runtime, RefusedCpuAdapterEndsOnTheNullBackend) {
  if (in_child()) GTEST_SKIP();
  const test_support::ProcessResult result = run_child("CpuAdapterRefused");
  ASSERT_EQ(test_support::ending(result), "exit code 0") << result.out << result.err;
  // The wanted backend is tried first and then a row of fallbacks that includes Vulkan again, so
  // the attempt and its refusal are both expected twice before Null is reached.
  expect_in_order(result.err, {"Attempting to initialize Vulkan", "Ignoring CPU adapter: ",
                               "Attempting to initialize D3D12", "Attempting to initialize Vulkan",
                               "Ignoring CPU adapter: ", "Attempting to initialize D3D11",
                               "Attempting to initialize Null", "API: Null",
                               "Using framebuffer size"});
}

}  // namespace
}  // namespace vesper

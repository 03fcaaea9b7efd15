// A normal program run leaves texture replacement idle: it boots a
// synthetic disc and exits 0, no "Vesper texture worker" thread is ever
// listed (Linux shows the name cut to "Vesper texture "), and no
// "texture_dumps" folder appears in its data folder.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>

#include "support/disc_image_builder.h"
#include "support/process.h"
#include "support/scratch_dir.h"

namespace {

std::set<std::string> child_thread_names() {
  std::set<std::string> names;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream children(task.path() / "children");
    std::string pid;
    while (children >> pid) {
      std::error_code ec;
      for (const auto& t : std::filesystem::directory_iterator("/proc/" + pid + "/task", ec)) {
        std::ifstream comm(t.path() / "comm");
        std::string name;
        std::getline(comm, name);
        names.insert(name);
      }
    }
  }
  return names;
}

TEST(TextureReplacementProgram, NormalRunStartsNoTextureWorkerAndWritesNoDumps) {
  test_support::ScratchDir scratch{"quistal-texture-replacement-e2e"};
  test_support::DiscImageBuilder builder;
  builder.game_code("ZTKE99").title("Tufflet 2");
  builder.add_file("/opening.bnr", std::vector<uint8_t>(96, 0x11));
  const std::string image = (scratch.path() / "tufflet2.iso").string();
  test_support::write_file(image, builder.build());

  test_support::ProcessOptions options;
  options.env_set = {{"SDL_AUDIO_DRIVER", "dummy"}, {"XDG_DATA_HOME", scratch.path().string()}};
  options.env_unset = {"QSTL_DISC", "SDL_VIDEO_DRIVER"};
  std::set<std::string> names;
  std::atomic<bool> done{false};
  std::thread watcher([&] {
    while (!done.load()) {
      for (const std::string& name : child_thread_names()) names.insert(name);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  const test_support::ProcessResult r = test_support::run_process({QUISTAL_EXE, image}, options);
  done.store(true);
  watcher.join();
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_FALSE(names.empty());
  EXPECT_EQ(names.count("Vesper texture "), 0u);
  for (const auto& entry : std::filesystem::recursive_directory_iterator(scratch.path())) {
    EXPECT_NE(entry.path().filename(), "texture_dumps") << entry.path();
  }
}

}  // namespace

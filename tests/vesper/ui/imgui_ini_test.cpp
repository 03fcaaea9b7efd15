// The ImGui layer's window-layout file: read safely at start, and left
// alone (neither read nor written) when something other than a regular
// file stands in its place.
#include "vesper/ui/imgui.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include <fstream>
#include <string>

#include "core/runtime_state.h"
#include "support/fifo_guard.h"
#include "support/scratch_dir.h"
#include "vesper/io/file_stream.h"

namespace vesper::imgui {
namespace {

class ImGuiIniTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = path_to_utf8(dir_.path());
    core::runtime().config.configPath = folder_.c_str();
  }
  void TearDown() override {
    shutdown();
    core::runtime().config.configPath = nullptr;
  }

  test_support::ScratchDir dir_{"imgui-ini"};
  std::string folder_;
};

TEST_F(ImGuiIniTest, ARegularFileIsReadAtStart) {
  std::ofstream(dir_ / "imgui.ini") << "[Window][Tools]\nPos=10,20\nSize=300,200\n";
  initialize();
  ASSERT_NE(ImGui::GetIO().IniFilename, nullptr);
  EXPECT_EQ(std::string(ImGui::GetIO().IniFilename), folder_ + "/imgui.ini");
  const std::string settings = ImGui::SaveIniSettingsToMemory();
  EXPECT_NE(settings.find("[Window][Tools]\nPos=10,20\nSize=300,200\n"), std::string::npos)
      << settings;
}

// What a second instance sees while the first rewrites the file: it is
// truncated before the layout is written. Start-up goes on without one.
TEST_F(ImGuiIniTest, AnEmptyFileStartsWithoutALayout) {
  std::ofstream(dir_ / "imgui.ini").flush();
  initialize();
  ASSERT_NE(ImGui::GetIO().IniFilename, nullptr);
  EXPECT_EQ(std::string(ImGui::GetIO().IniFilename), folder_ + "/imgui.ini");
  EXPECT_EQ(std::string(ImGui::SaveIniSettingsToMemory()), "");
}

TEST_F(ImGuiIniTest, AFifoIsNeitherReadNorWritten) {
  test_support::FifoGuard fifo(dir_ / "imgui.ini");
  ASSERT_TRUE(fifo.created());
  initialize();
  EXPECT_FALSE(fifo.unblocked_a_reader()) << "the layout read waited on the FIFO";
  EXPECT_EQ(ImGui::GetIO().IniFilename, nullptr) << "ImGui would open it itself, and wait";
}

}  // namespace
}  // namespace vesper::imgui

// File: tests/plugProjectCorwentU/HudFixture.h
//
// A system with the field HUD's archive mounted in memory (layouts, colour
// textures, digit fonts, icons), a recording sound system and a panic
// capture; `load` reads one of the archive's layouts into a screen the
// way the HUD screen list does, and `frames` runs a screen's updates.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "Quarto/QKernel/QKRArchive.h"
#include "Quarto/support/QSUInputStream.h"
#include "T2DScreen/T2DScreen.h"
#include "plugProjectCorwentU/ScreenSoundRecorder.h"
#include "support/hud_files.h"
#include "sysCommonU/PanicCapture.h"
#include "sysVTU/SystemFixture.h"
#include "support/archive_copy.h"

namespace hud_test {

class HudTest : public system_test::SystemTest {
 protected:
  void SetUp() override {
    SystemTest::SetUp();
    mount(test_support::hud_archive());
    sound_ = new screen_test::SoundRecorder();
  }
  // Every stop a test expects is checked and cleared by the test.
  void TearDown() override {
    EXPECT_EQ(panics_.only(), "");
    if (archive_ != nullptr) archive_->dismount();
    archive_ = nullptr;
    SystemTest::TearDown();
  }
  void mount(const std::vector<std::uint8_t>& image) {
    if (archive_ != nullptr) archive_->dismount();
    archive_ = test_support::mount_archive_copy(image);
    ASSERT_NE(archive_, nullptr);
  }
  // A layout of the archive, or one written from nodes, in a new screen.
  template <typename Screen = T2DScreen::Mgr>
  Screen* load(const std::string& name) {
    auto* screen = new (4) Screen();
    EXPECT_TRUE(screen->set(name.c_str(), 0x1040000, archive_)) << name;
    return screen;
  }
  T2DScreen::Mgr* loadNodes(const std::vector<test_support::HudNode>& nodes) {
    layouts_.push_back(test_support::hud_layout(nodes));
    QSUMemoryInputStream stream(layouts_.back().data(), static_cast<std::int32_t>(layouts_.back().size()));
    auto* screen = new (4) T2DScreen::Mgr();
    EXPECT_TRUE(screen->setResource(&stream, 0x1040000, nullptr));
    return screen;
  }
  static void frames(T2DScreen::Mgr* screen, int n) {
    for (int i = 0; i < n; ++i) screen->update();
  }
  std::vector<std::uint32_t>& se() { return sound_->mSystemSe; }
  int count(std::uint32_t id) {
    int n = 0;
    for (std::uint32_t s : se()) n += s == id;
    return n;
  }

  common_test::PanicCapture panics_;
  QKRArchive* archive_ = nullptr;
  screen_test::SoundRecorder* sound_ = nullptr;
  std::vector<std::vector<std::uint8_t>> layouts_;
};

}  // namespace hud_test

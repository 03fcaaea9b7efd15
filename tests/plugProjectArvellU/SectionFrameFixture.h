// File: tests/plugProjectArvellU/SectionFrameFixture.h
//
// A game section's frames drawn for real: the section tests' world with the
// boot's sound system over the test's disc and a VX scene on lavapipe,
// each tick's frame drawn by the section's 3D pass through VX and the
// command processor. `litFloorDisc` is the versus floor most frames look
// at: the cave's light file a flashlight area and each map unit's view a
// white floor (a quad facing up, wide enough for any unit) whose colour
// the lights make.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Game/BaseGameSection.h"
#include "Game/ParticleMgr.h"
#include "Quarto/framework/QFWDisplay.h"
#include "plugProjectArvellU/SectionFixture.h"
#include "plugProjectArvellU/SoundSceneFixture.h"
#include "support/game_boot_files.h"
#include "support/q3d_model_writer.h"
#include "support/rarc_writer.h"
#include "support/scratch_dir.h"
#include "sysVTU/Graphics.h"
#include "vesper/gpu/vx_scene.h"
#include "vx/state.h"

namespace section_test {

// The boot disc with `files` added, lit and floored as above.
inline std::vector<std::pair<std::string, std::vector<std::uint8_t>>> litFloorDisc(
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> files) {
  std::string light = "0001\r\n1\r\n";
  for (int i = 0; i < 20; ++i) light += "{_eof}\r\n";
  test_support::Q3DModelWriter floor;
  floor.vertices = 4;
  floor.positions = {{{-2000.0f, 0.0f, -2000.0f}}, {{2000.0f, 0.0f, -2000.0f}}, {{-2000.0f, 0.0f, 2000.0f}},
                     {{2000.0f, 0.0f, 2000.0f}}};
  floor.normals = true;
  floor.normal = {0.0f, 1.0f, 0.0f};
  floor.channel = {1, 0, 0xFF, 2, 2, 0};
  floor.cull_mode = 0;
  const std::vector<std::uint8_t> view = test_support::RarcWriter("arc").add("view.bmd", floor.build()).build();
  files.emplace_back("/user/Tresh/cave/light.ini", std::vector<std::uint8_t>(light.begin(), light.end()));
  for (const auto& file : test_support::game_boot_files()) {
    if (file.first.rfind("/user/Jossi/mapunits/arc/", 0) == 0 && file.first.find("/arc.szs") != std::string::npos) {
      files.emplace_back(file.first, view);
    }
  }
  return test_support::game_boot_files_with(files);
}

class SectionFrameTest : public SectionTest {
 protected:
  explicit SectionFrameTest(std::string_view scratch) : dir_(scratch) {}

  // The boot's sound system over the disc `insert` puts into the drive
  // (each section makes the battle's sound scene, in which the captains
  // and the tufflets they touch sound), then the scene. Called from the
  // test's SetUp after SectionTest's.
  template <typename Insert>
  void openFrames(Insert insert) {
    sound_scene_test::openSoundSystem(insert);
    scene_.start(dir_.path().string());
  }
  void TearDown() override {
    if (ParticleMgr::sInstance != nullptr) ParticleMgr::sInstance->killAll();
    scene_.stop();
    SectionTest::TearDown();
  }

  // One tick of the section loop and its frame: the 3D pass empties the
  // draw buffers the tick's view calculation filled. A section with its
  // own display sets that display's pixel format first.
  bool drawTick(Game::BaseGameSection* section) {
    section->doUpdate();
    vesper::vx::state().clear_color = {0.0f, 0.0f, 0.0f, 1.0f};
    return scene_.draw([&] {
      if (section->mDisplay != nullptr) section->mDisplay->setupPixelFormat();
      section->draw3D(*section->mGraphics);
      vesper::vx::flush_and_publish();
    });
  }

  // Deletes the section SectionTest::make made, before the test's end (a
  // test that draws several sections closes each before the next): its
  // particles killed and its float memory cleared first, then the heap
  // that was current before SetUp made current again, as the section loop
  // makes the heap before a section current once it is gone.
  void closeSection() {
    if (ParticleMgr::sInstance != nullptr) ParticleMgr::sInstance->killAll();
    section_->clearFloatMemory();
    delete section_;
    section_ = nullptr;
    QKRHeap::makeCurrent(previous_);
  }

  test_support::ScratchDir dir_;
  vesper::test::VxScene scene_;
};

}  // namespace section_test

// Water drawn for real: a story day on a course whose ground is a red floor
// west of x = 0 and a blue one east of it (unlit, so their colours are
// their own), with one water box over the border. The water model's one
// material, "fbtex_dummy", carries a striped dummy texture that it draws
// through a texture matrix mapping each point by projection; its box
// points that texture at the frame-buffer copy the 3D pass takes before
// the water's buffer, so the water shows the floor that lies below it:
// red over the red floor, blue over the blue one, never the stripes.
// Through VX, the command processor and the renderer on lavapipe; the
// last frame is kept as "water_frame.png".
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Game/ParticleMgr.h"
#include "Game/SeaMgr.h"
#include "Quarto/Q3D/Q3DModel.h"
#include "Quarto/Q3D/Q3DModelData.h"
#include "Quarto/Q3D/Q3DModelLoader.h"
#include "Quarto/framework/QFWDisplay.h"
#include "plugProjectArvellU/SoundSceneFixture.h"
#include "plugProjectArvellU/StoryFixture.h"
#include "support/artifacts.h"
#include "support/game_boot_files.h"
#include "support/picture_probes.h"
#include "support/q3d_anim_writer.h"
#include "support/q3d_model_writer.h"
#include "support/rarc_writer.h"
#include "support/scratch_dir.h"
#include "support/world_writers.h"
#include "sysCommonU/Stream.h"
#include "sysVTU/Graphics.h"
#include "sysVTU/ShapeModel.h"
#include "vesper/gpu/png_artifact.h"
#include "vesper/gpu/vx_scene.h"
#include "vx/state.h"

namespace {

using test_support::Rgb;

// One unlit floor quad facing up over [x0, x1] in x.
std::vector<std::uint8_t> floorModel(float x0, float x1, std::uint32_t colour) {
  test_support::Q3DModelWriter model;
  model.vertices = 4;
  model.positions = {{{x0, 0.0f, -3000.0f}}, {{x1, 0.0f, -3000.0f}}, {{x0, 0.0f, 3000.0f}}, {{x1, 0.0f, 3000.0f}}};
  model.normals = true;
  model.normal = {0.0f, 1.0f, 0.0f};
  model.material_colour = colour;
  model.cull_mode = 0;
  return model.build();
}

// The water square (100 across, as the sea manager scales it) whose
// material shows its texture alone, its coordinates the position through
// texture matrix 0 (a projection of the view's points).
std::vector<std::uint8_t> waterModel() {
  test_support::Q3DModelWriter model;
  model.vertices = 4;
  model.positions = {{{-50.0f, 0.0f, -50.0f}}, {{50.0f, 0.0f, -50.0f}}, {{-50.0f, 0.0f, 50.0f}},
                     {{50.0f, 0.0f, 50.0f}}};
  model.normals = true;
  model.normal = {0.0f, 1.0f, 0.0f};
  model.material_names = {"fbtex_dummy"};
  model.textures = true;
  model.texture_names = {"dummy"};
  model.tex_gen = {0, 0, 30};
  model.tex_matrix_mode = 3;
  model.tev_stage[4] = 8;  // the colour is the texture's
  model.cull_mode = 0;
  return model.build();
}

struct Floor {
  explicit Floor(const std::vector<std::uint8_t>& bytes) : file(bytes) {
    Q3DModelData* data = Q3DModelLoader::loadModel(file.data(), static_cast<std::uint32_t>(file.size()), 0x20000000u);
    if (data == nullptr) return;
    data->allocSharedDisplayLists(0x40000u);
    data->makeSharedDisplayLists();
    model = new SysShape::Model(data, 0x20000, 2);
    if (model->mModel == nullptr) return;
    Q3DModel& m = *model->mModel;
    m.allocDiffDisplayLists(512);
    m.calc();
    m.makeMaterialDisplayLists();
    m.lockMaterialPackets();
  }
  ~Floor() { delete model; }
  std::vector<std::uint8_t> file;
  SysShape::Model* model = nullptr;
};

// The course: the two floors in the map's buffer, the water box over
// x in [-300, 300] and z in [-300, 300], its surface at y 15; the sea
// manager enters and animates its boxes as a cave's map does.
struct WaterCourse : public story_test::FlatMap {
  WaterCourse() {
    if (mSeaMgr == nullptr) return;
    std::string text = test_support::waterbox_text({{{-300.0f, 0.0f, -300.0f}, {300.0f, 15.0f, 300.0f}}});
    RamStream stream(text.data(), static_cast<int>(text.size()));
    stream.setTextMode();
    mSeaMgr->read(stream);
    CNode* node = mSeaMgr->mNode.getChild();
    if (node != nullptr) {
      box = static_cast<Game::AABBWaterBox*>(static_cast<TObjectNode<Game::WaterBox>*>(node)->mObject);
    }
  }
  void doAnimation() override {
    if (mSeaMgr != nullptr) mSeaMgr->doAnimation();
  }
  void doEntry() override {
    Game::gameSystem->setDrawBuffer(2);
    for (Floor* f : {&red, &blue}) {
      if (f->model != nullptr && f->model->mModel != nullptr) f->model->mModel->entry();
    }
    if (mSeaMgr != nullptr) mSeaMgr->doEntry();
    Game::gameSystem->setDrawBuffer(0);
  }
  void doSetView(int view) override {
    for (Floor* f : {&red, &blue}) {
      if (f->model != nullptr) f->model->setCurrentViewNo(static_cast<std::uint32_t>(view));
    }
    if (mSeaMgr != nullptr) mSeaMgr->doSetView(view);
  }
  void doViewCalc() override {
    for (Floor* f : {&red, &blue}) {
      if (f->model != nullptr) f->model->viewCalc();
    }
    if (mSeaMgr != nullptr) mSeaMgr->doViewCalc();
  }
  Floor red{floorModel(-3000.0f, 0.0f, 0xD02018FF)};
  Floor blue{floorModel(0.0f, 3000.0f, 0x1830D0FF)};
  Game::AABBWaterBox* box = nullptr;
};

class WaterStory : public story_test::TestStory {
 public:
  explicit WaterStory(QKRHeap* heap) : TestStory(heap) {}
  Game::MapMgr* makeGroundMap() override { return course = new WaterCourse(); }
  WaterCourse* course = nullptr;
};

class WaterFrameGpu : public story_test::StoryTest {
 protected:
  std::vector<std::pair<std::string, std::vector<std::uint8_t>>> discFiles() override {
    test_support::RarcWriter water("water");
    water.add("100x100/mizu100x100.bmd", waterModel());
    water.add("100x100/mizu100x100.btk", test_support::sample_animation("btp1"));
    // The captains' idle voices ask the sound layer for the day's scene.
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> files = test_support::sound_scene_files();
    files.emplace_back("/user/Arvell/map/waterbox.szs", water.build());
    return test_support::game_boot_files_with(files);
  }
  void SetUp() override {
    StoryTest::SetUp();
    sound_ = std::make_unique<sound_scene_test::SoundScene>(1, [](const auto&) {});
    // The section makes its own boss fader.
    delete TSM::BossBgmFader::Mgr::sInstance;
    scene_.start(dir_.path().string());
  }
  void TearDown() override {
    if (ParticleMgr::sInstance != nullptr) ParticleMgr::sInstance->killAll();
    scene_.stop();
    sound_.reset();
    StoryTest::TearDown();
  }
  test_support::ScratchDir dir_{"water-frame-gpu"};
  vesper::test::VxScene scene_;
  std::unique_ptr<sound_scene_test::SoundScene> sound_;
};

TEST_F(WaterFrameGpu, TheWaterShowsTheFloorBelowItNotItsDummyTexture) {
  ASSERT_TRUE(scene_.started());
  auto* story = new WaterStory(parent_);
  section_ = story;
  testing::internal::CaptureStdout();
  section_->init();
  section_->setupFloatMemory();
  Game::SingleGame::GameArg arg(1, 0);
  section_->mFsm->transit(*section_, Game::SingleGame::kGameState, &arg);
  testing::internal::GetCapturedStdout();
  ASSERT_NE(story->course, nullptr);
  ASSERT_NE(story->course->box, nullptr);
  ASSERT_GE(story->course->box->mFbMaterialIndex, 0) << "the water model's \"fbtex_dummy\"";
  ASSERT_EQ(panics_.only(), "");

  Graphics& graphics = *section_->mGraphics;
  for (int i = 0; i < 6; ++i) {
    testing::internal::CaptureStdout();
    section_->doUpdate();
    testing::internal::GetCapturedStdout();
    vesper::vx::state().clear_color = {0.0f, 0.0f, 0.0f, 1.0f};
    ASSERT_TRUE(scene_.draw([&] {
      if (section_->mDisplay != nullptr) section_->mDisplay->setupPixelFormat();
      section_->draw3D(graphics);
      vesper::vx::flush_and_publish();
    }));
  }
  EXPECT_EQ(panics_.only(), "");
  const vesper::test::ScenePicture shot = scene_.read();
  ASSERT_GT(shot.width, 0u);
  EXPECT_TRUE(vesper::test::write_png(test_support::artifact_path("water_frame.png"), shot.pixels,
                                      static_cast<int>(shot.width), static_cast<int>(shot.height)));
  // Points of the 640 x 480 frame on the water's near part, one on each
  // side of the floors' border (the camera looks along +z from the
  // captain's start, so the blue floor lies on the left); the dummy there
  // would be white, grey or black.
  auto pixel = [&](float x, float y) {
    return shot.at(static_cast<std::uint32_t>(x * static_cast<float>(shot.width) / 640.0f),
                   static_cast<std::uint32_t>(y * static_cast<float>(shot.height) / 480.0f));
  };
  auto red = [](const Rgb& p) { return p.r > 80 && p.r > 3 * p.g && p.r > 3 * p.b; };
  auto blue = [](const Rgb& p) { return p.b > 80 && p.b > 2 * p.r && p.b > 2 * p.g; };
  const Rgb left = pixel(160.0f, 350.0f), right = pixel(480.0f, 350.0f);
  EXPECT_TRUE(blue(left)) << test_support::colour_text(left);
  EXPECT_TRUE(red(right)) << test_support::colour_text(right);
}

}  // namespace

// The picture book's preview drawn for real: the treasure book opens on a
// stage whose map is one red floor (unlit, so its colour is its own, drawn
// in the map's buffer as the room maps draw theirs), the book's camera
// looks down on it from its orbit, and each frame the state clears the
// view in the stage's sky colour, draws the section's 3D pass, the haze
// and the soft pass and captures the view into the texture the books
// show. Through VX, the command processor and the renderer on lavapipe:
// first the preview alone (the floor fills the view in the frame's
// corner), then whole frames with the captured texture shown where a
// book's window would show it (at (40, 100)) over the state's black
// screen, kept as "zukan_preview.png". Probes: the floor's red inside the
// view and the shown texture, black beside it.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Game/IllustratedBookParms.h"
#include "Game/ParticleMgr.h"
#include "Game/ZukanState.h"
#include "Quarto/Q3D/Q3DModel.h"
#include "Quarto/Q3D/Q3DModelData.h"
#include "Quarto/Q3D/Q3DModelLoader.h"
#include "Quarto/QUtility/QUTTexture.h"
#include "plugProjectArvellU/StoryFixture.h"
#include "support/artifacts.h"
#include "support/game_boot_files.h"
#include "support/ground_course_files.h"
#include "support/picture_probes.h"
#include "support/q3d_model_writer.h"
#include "support/rarc_writer.h"
#include "support/scratch_dir.h"
#include "Game/GameSystem.h"
#include "sysVTU/Graphics.h"
#include "sysVTU/ShapeModel.h"
#include "vesper/gpu/png_artifact.h"
#include "vesper/gpu/vx_scene.h"
#include "vx/state.h"

namespace {

using Game::SingleGame::ZukanArg;
using Game::SingleGame::ZukanState;
using test_support::Rgb;

std::vector<std::uint8_t> bytes(const std::string& text) { return std::vector<std::uint8_t>(text.begin(), text.end()); }

// The red floor facing up, wider than any view of it.
std::vector<std::uint8_t> floorModel() {
  test_support::Q3DModelWriter model;
  model.vertices = 4;
  model.positions = {{{-3000.0f, 0.0f, -3000.0f}}, {{3000.0f, 0.0f, -3000.0f}}, {{-3000.0f, 0.0f, 3000.0f}},
                     {{3000.0f, 0.0f, 3000.0f}}};
  model.normals = true;
  model.normal = {0.0f, 1.0f, 0.0f};
  model.material_colour = 0xD02018FF;
  model.cull_mode = 0;
  return model.build();
}

// The flat ground with the floor's model in the map's draw buffer.
struct FloorMap : public story_test::FlatMap {
  FloorMap() {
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
  ~FloorMap() override { delete model; }
  void doEntry() override {
    if (model == nullptr || model->mModel == nullptr) return;
    Game::gameSystem->setDrawBuffer(2);
    model->mModel->entry();
    Game::gameSystem->setDrawBuffer(0);
  }
  void doSetView(int view) override {
    if (model != nullptr) model->setCurrentViewNo(static_cast<std::uint32_t>(view));
  }
  void doViewCalc() override {
    if (model != nullptr) model->viewCalc();
  }
  std::vector<std::uint8_t> file = floorModel();
  SysShape::Model* model = nullptr;
};

class FloorStory : public story_test::TestStory {
 public:
  explicit FloorStory(QKRHeap* heap) : TestStory(heap) {}
  Game::MapMgr* makeGroundMap() override { return new FloorMap(); }
};

class ZukanPreviewGpu : public story_test::StoryTest {
 protected:
  std::vector<std::pair<std::string, std::vector<std::uint8_t>>> discFiles() override {
    // The settings: the default colours, ten stage positions at the
    // origin, no entries.
    std::string settings;
    for (int i = 0; i < 12 * 4; ++i) settings += "0 ";
    settings += "\n";
    for (int i = 0; i < 10; ++i) settings += "place" + std::to_string(i) + "\n{f000} 4 0\n{_eof}\n";
    settings += "0\n0\n";
    test_support::RarcWriter stage("forest");
    stage.add("setting.ini", bytes(settings));
    stage.add("course.txt", bytes("end\n0\n0\n0\n0\n"));
    auto files = test_support::game_boot_files();
    files.emplace_back("/user/Gorvath/zukan/us/forest/arc.szs", stage.build());
    return files;
  }
  void SetUp() override {
    StoryTest::SetUp();
    scene_.start(dir_.path().string());
  }
  void TearDown() override {
    if (ParticleMgr::sInstance != nullptr) ParticleMgr::sInstance->killAll();
    scene_.stop();
    StoryTest::TearDown();
  }
  test_support::ScratchDir dir_{"zukan-preview-gpu"};
  vesper::test::VxScene scene_;
};

TEST_F(ZukanPreviewGpu, TheBooksTextureHoldsTheStageDrawnUnderTheBooksCamera) {
  ASSERT_TRUE(scene_.started());
  section_ = new FloorStory(parent_);
  testing::internal::CaptureStdout();
  section_->init();
  ZukanArg arg(0, 1);
  section_->mFsm->transit(*section_, Game::SingleGame::kZukanState, &arg);
  auto* book = static_cast<ZukanState*>(section_->mCurrentState);
  testing::internal::GetCapturedStdout();
  Graphics& graphics = *section_->mGraphics;
  // Each tick's frame, as the program draws them, until the book shows
  // its first entry.
  for (int i = 0; i < 8; ++i) {
    testing::internal::CaptureStdout();
    book->exec(*section_);
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(scene_.draw([&] {
      book->draw(*section_, graphics);
      vesper::vx::flush_and_publish();
    }));
  }
  ASSERT_EQ(book->mMode, ZukanState::kTreasureBrowsing);
  ASSERT_NE(book->mReady, 0);
  ASSERT_NE(book->mFullTexture, nullptr);

  const float w = book->mViewRect[2], h = book->mViewRect[3];
  auto tick = [&] {
    testing::internal::CaptureStdout();
    book->exec(*section_);
    testing::internal::GetCapturedStdout();
    vesper::vx::state().clear_color = {0.0f, 0.0f, 0.0f, 1.0f};
  };
  auto read = [&](const char* png) {
    const vesper::test::ScenePicture shot = scene_.read();
    EXPECT_TRUE(vesper::test::write_png(test_support::artifact_path(png), shot.pixels, static_cast<int>(shot.width),
                                        static_cast<int>(shot.height)));
    return shot;
  };
  auto pixel = [](const vesper::test::ScenePicture& shot, float x, float y) {
    return shot.at(static_cast<std::uint32_t>(x * static_cast<float>(shot.width) / 640.0f),
                   static_cast<std::uint32_t>(y * static_cast<float>(shot.height) / 480.0f));
  };
  const std::pair<float, float> probes[] = {{0.5f, 0.5f}, {0.25f, 0.75f}, {0.75f, 0.3f}};
  // The floor's colour as its material gives it (its red at half strength).
  auto red = [](const Rgb& p) { return p.r > 80 && p.r > 4 * p.g && p.r > 4 * p.b; };

  // The preview alone: the floor fills the view in the frame's corner.
  tick();
  ASSERT_TRUE(scene_.draw([&] {
    book->drawPreview(*section_, graphics);
    vesper::vx::flush_and_publish();
  }));
  {
    const vesper::test::ScenePicture shot = read("zukan_preview_view.png");
    ASSERT_GT(shot.width, 0u);
    for (const auto& at : probes) {
      const Rgb p = pixel(shot, at.first * w, at.second * h);
      EXPECT_TRUE(red(p)) << "view at " << at.first << ", " << at.second << ": " << test_support::colour_text(p);
    }
  }

  // Whole frames, the captured view shown where a book's window shows it.
  constexpr float kX = 40.0f, kY = 100.0f;
  for (int i = 0; i < 6; ++i) {
    tick();
    ASSERT_TRUE(scene_.draw([&] {
      book->draw(*section_, graphics);
      graphics.setOrtho2D();
      const float saved[4] = {book->mViewRect[0], book->mViewRect[1], book->mViewRect[2], book->mViewRect[3]};
      const float shown[4] = {kX, kY, kX + w, kY + h};
      for (int k = 0; k < 4; ++k) book->mViewRect[k] = shown[k];
      book->drawOverView(*book->mFullTexture, 0.0f, 0.0f, 0.0f, Game::IllustratedBook::Colour{255, 255, 255, 255},
                         false);
      for (int k = 0; k < 4; ++k) book->mViewRect[k] = saved[k];
      vesper::vx::flush_and_publish();
    }));
  }
  EXPECT_EQ(panics_.only(), "");
  const vesper::test::ScenePicture shot = read("zukan_preview.png");
  for (const auto& at : probes) {
    const Rgb p = pixel(shot, kX + at.first * w, kY + at.second * h);
    EXPECT_TRUE(red(p)) << "shown view at " << at.first << ", " << at.second << ": " << test_support::colour_text(p);
  }
  // The state's black screen beside the shown view.
  const Rgb beside = pixel(shot, kX + w + 20.0f, kY + 0.5f * h);
  EXPECT_TRUE(beside.r < 20 && beside.g < 20 && beside.b < 20) << test_support::colour_text(beside);

  testing::internal::CaptureStdout();
  section_->mFsm->transit(*section_, Game::SingleGame::kSelectState, nullptr);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(panics_.only(), "");
}

}  // namespace

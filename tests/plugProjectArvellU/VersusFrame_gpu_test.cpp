// Frames of the versus section drawn for real: the section runs on the
// synthetic boot disc from its title into play, once as a versus battle
// (two players, the screen split) and once as a one-player challenge
// course (one view). Its game particle file holds two white resources, a
// single-view one (draw group 0) and a plain one (group 2); an emitter of
// each is made in front of the first view's camera, the plain one at the
// view's centre and the single-view one to its left, and the section ticks
// on, each tick's frame drawn by the section's 3D pass (the draw buffers,
// then the particles per view) through VX, the command processor and the
// renderer on lavapipe. The last frames are kept as "versus_particles.png"
// and "challenge_particles.png". Both frames show the plain emitter in the
// first view and nowhere in the second; the single-view emitter shows only
// where one player watches.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "Game/ParticleMgr.h"
#include "Quarto/QPA/QPAEmitter.h"
#include "plugProjectArvellU/SectionFrameFixture.h"
#include "plugProjectArvellU/SoundSceneFixture.h"
#include "support/artifacts.h"
#include "support/game_boot_files.h"
#include "support/game_particle_files.h"
#include "support/qpa_writer.h"
#include "sysCommonU/Camera.h"
#include "sysVTU/Graphics.h"
#include "sysVTU/Viewport.h"
#include "vesper/gpu/png_artifact.h"
#include "vesper/gpu/vx_scene.h"

namespace {

using test_support::Rgb;

constexpr std::uint16_t kPlainId = 998;

struct Versus : public Game::VsGameSection {
  explicit Versus(QKRHeap* heap) : VsGameSection(heap, true, false) {}
};
struct Challenge : public Game::VsGameSection {
  explicit Challenge(QKRHeap* heap) : VsGameSection(heap, false, false) {}
};

// The game particle file: the single-view resource and a plain one, both
// drawn as small white squares.
std::vector<std::uint8_t> whiteParticleFile() {
  test_support::QpaBytes image = {1, 2, 0, 8, 0, 4, 1, 1, 0, 1, 0, 0, 0, 0, 0, 0,
                                  0, 0, 0, 0, 1, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0};
  image.resize(64, 0xFF);
  auto resource = [](std::uint16_t id, std::uint32_t userWord) {
    test_support::QpaEmitter e;
    e.user_word = userWord;
    e.rate = 4.0f;
    e.lifetime = 60;
    e.volume_size = 4;
    test_support::QpaShape shape;
    shape.size_x = shape.size_y = 0.2f;
    shape.alpha_compare = 0xE7;  // always pass
    return test_support::QpaResource{
        id, {test_support::qpa_emitter(e), test_support::qpa_base_shape(shape), test_support::qpa_texture_table({0})}};
  };
  return test_support::qpa_container(
      {resource(test_support::kDrawnParticleId, ParticleMgr::kUserSingleView), resource(kPlainId, 0)},
      {{"white", image}});
}

// The world point at (x, y, -ahead) in the view space of a view matrix
// (rows: the world's axes in view space, then the translation).
Vector3f inView(const Matrix34& view, float x, float y, float ahead) {
  const float v[3] = {x, y, -ahead};
  float out[3];
  for (int i = 0; i < 3; ++i) {
    out[i] = 0.0f;
    for (int j = 0; j < 3; ++j) out[i] += view.mMatrix[j][i] * (v[j] - view.mMatrix[j][3]);
  }
  return Vector3f(out[0], out[1], out[2]);
}

// Where a world point lands on the 640 x 480 screen through a view.
struct ScreenPoint {
  float x, y;
};
ScreenPoint project(Viewport& viewport, const float at[3]) {
  const Matrix34& m = *viewport.getMatrix(true);
  float v[3];
  for (int i = 0; i < 3; ++i) {
    v[i] = m.mMatrix[i][0] * at[0] + m.mMatrix[i][1] * at[1] + m.mMatrix[i][2] * at[2] + m.mMatrix[i][3];
  }
  const Camera& camera = *viewport.mCamera;
  const float t = std::tan(camera.mFieldOfView * 3.14159265f / 360.0f);
  const Rectf& r = viewport.mActual;
  const float nx = v[0] / -v[2] / (t * camera.mAspect), ny = v[1] / -v[2] / t;
  return {(r.x0 + r.x1) * 0.5f + nx * (r.x1 - r.x0) * 0.5f, (r.y0 + r.y1) * 0.5f - ny * (r.y1 - r.y0) * 0.5f};
}

bool white(Rgb c) { return c.r > 200 && c.r == c.g && c.g == c.b; }

class VersusFrameGpu : public section_test::SectionFrameTest {
 protected:
  VersusFrameGpu() : SectionFrameTest("versus-frame-gpu") {}
  void SetUp() override {
    SectionTest::SetUp();
    // The boot disc with the white particles.
    openFrames([this](const auto& boot) {
      kit().insertDisc(sound_scene_test::withFiles(boot, {{"/user/Bostrin/effect/game.qpc", whiteParticleFile()}}));
    });
  }
};

TEST_F(VersusFrameGpu, TheFramesParticlesShowInTheirOwnViewAndTheSingleViewGroupOnlyForOnePlayer) {
  ASSERT_TRUE(scene_.started());
  struct Case {
    const char* name;
    bool versus;
    bool split;            // two views on the screen
    bool singleViewShown;  // group 0 drawn
  };
  const Case cases[] = {{"versus", true, true, false}, {"challenge", false, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Game::VsGameSection* section = c.versus ? static_cast<Game::VsGameSection*>(make<Versus>()) : make<Challenge>();
    section->init();
    section_test::intoPlay(section);
    ASSERT_NE(section->mCurrentState, nullptr);
    ASSERT_TRUE(section->mCurrentState->mId == Game::VsGame::kGame ||
                section->mCurrentState->mId == Game::VsGame::kVersusGame);
    ParticleMgr* particles = ParticleMgr::sInstance;
    ASSERT_NE(particles, nullptr);
    ASSERT_NE(section->mGraphics, nullptr);
    Graphics& graphics = *section->mGraphics;
    Viewport* first = graphics.getViewport(0);
    Viewport* second = graphics.getViewport(1);
    ASSERT_TRUE(first != nullptr && first->mCamera != nullptr && first->isVisible());
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->isVisible(), c.split);

    // A few ticks for the cameras to settle behind the captains.
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(drawTick(section));
    const Matrix34& view = *first->getMatrix(true);
    QPAEmitter* plain = particles->create(kPlainId, inView(view, 0.0f, 0.0f, 200.0f));
    QPAEmitter* single = particles->create(test_support::kDrawnParticleId, inView(view, -40.0f, 0.0f, 200.0f));
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(single, nullptr) << "the section counts one view when it sets the particles' views up";
    EXPECT_EQ(plain->mGroupId, 2);
    EXPECT_EQ(single->mGroupId, 0);
    for (int i = 0; i < 9; ++i) ASSERT_TRUE(drawTick(section));
    ASSERT_GT(plain->getParticleCount(), 0u);
    ASSERT_GT(single->getParticleCount(), 0u);
    EXPECT_EQ(panics_.only(), "");

    const vesper::test::ScenePicture shot = scene_.read();
    ASSERT_GT(shot.width, 0u);
    EXPECT_TRUE(vesper::test::write_png(test_support::artifact_path(std::string(c.name) + "_particles.png"),
                                        shot.pixels, static_cast<int>(shot.width), static_cast<int>(shot.height)));
    auto at = [&](ScreenPoint p) {
      return shot.at(static_cast<std::uint32_t>(p.x * static_cast<float>(shot.width) / 640.0f),
                     static_cast<std::uint32_t>(p.y * static_cast<float>(shot.height) / 480.0f));
    };
    const ScreenPoint plainAt = project(*first, plain->mGlobalTranslate);
    const ScreenPoint singleAt = project(*first, single->mGlobalTranslate);
    EXPECT_TRUE(white(at(plainAt))) << "the plain emitter in the first view at " << plainAt.x << ", " << plainAt.y;
    EXPECT_EQ(white(at(singleAt)), c.singleViewShown)
        << "the single-view emitter at " << singleAt.x << ", " << singleAt.y;
    // The first view's particles stay in its rectangle: nothing of them
    // where they would land in the second view's.
    if (c.split) {
      const float down = second->mActual.y0 - first->mActual.y0;
      EXPECT_FALSE(white(at({plainAt.x, plainAt.y + down}))) << "the first view's particles in the second view";
    }
    EXPECT_FALSE(white(at({first->mActual.x0 + 4.0f, first->mActual.y0 + 4.0f}))) << "the view's corner";

    closeSection();
  }
}

}  // namespace

// A frame of the particle manager drawn for real: a single-view resource's
// emitter (group 0) in front of a viewport's camera goes through the
// manager's group draw, the kit's particle drawing, VX, the command
// processor and the renderer on lavapipe. The picture is kept as
// "particles_group0.png"; the particles' white texture shows at the centre
// and the corners stay black.
#include <gtest/gtest.h>

#include "plugProjectBostrinU/EffectFixture.h"
#include "support/artifacts.h"
#include "support/scratch_dir.h"
#include "sysCommonU/Camera.h"
#include "sysVTU/Graphics.h"
#include "sysVTU/Viewport.h"
#include "vesper/gpu/png_artifact.h"
#include "vesper/gpu/vx_scene.h"
#include "vesper/vx/pixel.h"
#include "vx/state.h"

namespace {

using namespace test_support;

// The 32 bytes listed are kept as they stand, and the resize appends 32 more of 0xFF, giving 64 in
// all.
QpaBytes whiteImage() {
  QpaBytes image = {1, 2, 0, 8, 0, 4, 1, 1, 0, 1, 0, 0, 0, 0, 0, 0,
                    0, 0, 0, 0, 1, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0};
  image.resize(64, 0xFF);
  return image;
}

class ParticlesGpu : public efx_test::EffectTest {
 protected:
  // The scene starts after the base set-up and stops before the base tear-down, so it runs only
  // while the fixture is up.
  void SetUp() override {
    EffectTest::SetUp();
    scene_.start(dir_.path().string());
  }
  void TearDown() override {
    scene_.stop();
    EffectTest::TearDown();
  }
  // Declared before the scene, so the folder handed to it is destroyed after it.
  ScratchDir dir_{"particles-gpu"};
  vesper::test::VxScene scene_;
};

TEST_F(ParticlesGpu, AGroupZeroEmitterIsDrawnInFrontOfTheCamera) {
  ASSERT_TRUE(scene_.started());
  QpaEmitter e;
  e.user_word = ParticleMgr::kUserSingleView;
  e.rate = 4.0f;
  e.lifetime = 60;
  e.volume_size = 10;
  QpaShape shape;
  shape.size_x = shape.size_y = 1.0f;
  shape.alpha_compare = 0xE7;  // always pass
  // Resource id 7 is the one passed to create() below, and entry 0 of the texture table picks the
  // single image, "white".
  const QpaBytes file = qpa_container({{7, {qpa_emitter(e), qpa_base_shape(shape), qpa_texture_table({0})}}},
                                      {{"white", whiteImage()}});
  // The disc entry has a leading slash, while createMgr is given the bare path.
  kit().insertDisc({{std::string("/") + kPath, file}});
  ParticleMgr::createInstance();
  mgr()->createHeap(0x80000);
  mgr()->createMgr(kPath, 200, 8);

  // Zeroed first, then ones on the diagonal: an identity rotation with no translation, so view
  // space equals world space and the emitter at z = -200 lies ahead of the camera.
  Matrix34 view{};
  view.mMatrix[0][0] = view.mMatrix[1][1] = view.mMatrix[2][2] = 1.0f;
  Camera camera;
  camera.mViewMatrix = &view;
  // Matches the viewport's shape: 640 / 480 = 4 / 3.
  camera.mAspect = 4.0f / 3.0f;
  camera.update();
  Viewport viewport;
  viewport.setBounds(0.0f, 0.0f, 640.0f, 480.0f);
  viewport.update();
  viewport.setCamera(&camera);
  Graphics graphics;
  graphics.allocViewports(1);
  graphics.addViewport(&viewport);
  mgr()->setViewports(graphics);

  QPAEmitter* emitter = mgr()->create(7, Vector3f(0.0f, 0.0f, -200.0f));
  ASSERT_NE(emitter, nullptr);
  EXPECT_EQ(emitter->mGroupId, 0);
  // Ten frames let particles appear; with none alive the picture would prove nothing.
  for (int i = 0; i < 10; ++i) frame();
  ASSERT_GT(emitter->getParticleCount(), 0u);

  // Black, so that white at the centre can only come from something drawn.
  vesper::vx::state().clear_color = {0.0f, 0.0f, 0.0f, 1.0f};
  ASSERT_TRUE(scene_.draw([&] {
    viewport.setViewport();
    camera.setProjection();
    // Goes through the whole draw order, though the emitter is in group 0 alone.
    for (const std::uint8_t group : ParticleMgr::kDrawOrder) mgr()->draw(&viewport, group);
    vesper::vx::flush_and_publish();
  }));
  const vesper::test::ScenePicture shot = scene_.read();
  ASSERT_GT(shot.width, 0u);
  EXPECT_TRUE(vesper::test::write_png(artifact_path("particles_group0.png"), shot.pixels,
                                      static_cast<int>(shot.width), static_cast<int>(shot.height)));
  const Rgb centre = shot.at(shot.width / 2, shot.height / 2);
  EXPECT_GT(centre.r, 200) << "the particles' white texture at the centre";
  EXPECT_EQ(centre.r, centre.g);
  EXPECT_EQ(shot.at(2, 2), (Rgb{0, 0, 0}));
  // Mirrors the sample at (2, 2): a width of 640 gives 637, two pixels in from the last column,
  // 639.
  EXPECT_EQ(shot.at(shot.width - 3, shot.height - 3), (Rgb{0, 0, 0}));
  mgr()->killAll();
}

}  // namespace

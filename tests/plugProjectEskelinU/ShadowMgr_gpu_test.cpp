// A shadow volume on a floor drawn through the shadow manager, VX, the
// command processor and the renderer on lavapipe with the destination-alpha
// and the frame-copy renderers: the floor under the creature comes out
// darker than the floor around it. The pictures are saved as
// "shadow_volume.png" and "shadow_volume_copy.png".
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Game/ShadowMgr.h"
#include "plugProjectArvellU/TestCreature.h"
#include "plugProjectArvellU/WorldFixture.h"
#include "support/scratch_dir.h"
#include "sysCommonU/Camera.h"
#include "sysVTU/Graphics.h"
#include "sysVTU/Viewport.h"
#include "vesper/gpu/png_artifact.h"
#include "vesper/gpu/vx_scene.h"
#include "vesper/mtx/mtx.h"
#include "vesper/vx/channel_color.h"
#include "vesper/vx/enums.h"
#include "vesper/vx/pixel.h"
#include "vesper/vx/primitive.h"
#include "vesper/vx/shadow.h"
#include "vesper/vx/tev.h"
#include "vesper/vx/transform.h"
#include "vesper/vx/vertex_format.h"
#include "vx/state.h"

namespace {

namespace vx = vesper::vx;

// The test places one caster over a grey floor, lets the shadow manager build its volume in
// update(), then draws floor and shadow into an offscreen scene and compares two pixels read back.
// The fixture supplies the game system and the scene, and the test parameter picks the renderer,
// so both kinds go through the same body. Drawing order matters: the floor lays down colour, depth
// and alpha first, and the shadow works on what is already in the frame.
struct Caster : public world_test::TestCreature {
  bool needShadow() override { return true; }
  void getShadowParam(Game::ShadowParam& out) override {
    out.mPosition = Vector3f(0.0f, 20.0f, 0.0f);
    out.mNormal = Vector3f(0.0f, 1.0f, 0.0f);
    out.mHeight = 40.0f;
    out.mRadius = 60.0f;
  }
};

// A grey floor of 800 x 800 at y 0, its depth written, alpha 0.
void drawFloor(const Matrix34& view) {
  const std::uint8_t grey[4] = {200, 200, 200, 0};
  std::uint32_t colour;
  // Copying the bytes keeps them in array order and avoids reading the array through a pointer of
  // another type.
  std::memcpy(&colour, grey, sizeof colour);
  vx::load_pos_mtx_imm(view.mMatrix, 0);
  vx::set_current_mtx(0);
  vx::set_num_tex_gens(0);
  vx::set_num_tev_stages(1);
  vx::set_tev_order(0, 0xFF, 0xFF, VX_COLOR0A0);
  vx::set_tev_op(0, 4);
  vx::set_num_chans(1);
  vx::set_chan_ctrl(VX_COLOR0A0, false, 0, 0, 0, 0, 2);
  vx::set_chan_mat_color(VX_COLOR0A0, colour);
  // With culling off, the winding of the quad below cannot make the floor vanish.
  vx::set_cull_mode(VX_CULL_NONE);
  vx::set_z_mode(true, 3, true);
  vx::set_blend_mode(VX_BM_NONE, 1, 0, 3);
  vx::set_color_update(true);
  // The floor's alpha of 0 must reach the frame, because both renderers count the volume in alpha.
  vx::set_alpha_update(true);
  vx::clear_vtx_desc();
  vx::set_vtx_desc(VX_VA_POS, VX_DIRECT);
  vx::set_vtx_attr_fmt(0, VX_VA_POS, VX_POS_XYZ, VX_F32, 0);
  VXBegin(VX_QUADS, 0, 4);
  vx::position3f32(-400.0f, 0.0f, -400.0f);
  vx::position3f32(400.0f, 0.0f, -400.0f);
  vx::position3f32(400.0f, 0.0f, 400.0f);
  vx::position3f32(-400.0f, 0.0f, 400.0f);
  VXEnd();
}

class ShadowMgrGpu : public world_test::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    makeGameSystem();
    scene_.start(dir_.path().string());
    ASSERT_TRUE(scene_.started());
  }
  // googletest also runs this when the assertion in SetUp fails, so stop() can follow a start that
  // did not succeed.
  void TearDown() override {
    scene_.stop();
    WorldTest::TearDown();
  }
  test_support::ScratchDir dir_{"shadow-volume"};
  vesper::test::VxScene scene_;
};

class ShadowMgrGpuKinds : public ShadowMgrGpu, public ::testing::WithParamInterface<int> {};

TEST_P(ShadowMgrGpuKinds, AVolumeDarkensTheFloorItEncloses) {
  LookAtCamera camera;
  camera.mPosition = Vector3f(0.0f, 500.0f, 500.0f);
  camera.mTarget = Vector3f(0.0f, 0.0f, 0.0f);
  camera.mFieldOfView = 45.0f;
  camera.mAspect = 640.0f / 480.0f;
  camera.mNear = 10.0f;
  camera.mFar = 5000.0f;
  camera.update();
  Viewport viewport;
  viewport.setBounds(0.0f, 0.0f, 640.0f, 480.0f);
  viewport.update();
  viewport.setCamera(&camera);
  // setProjection() follows this line, so the 4:3 aspect is put in place once more after the
  // viewport has taken the camera.
  camera.mAspect = 640.0f / 480.0f;
  camera.setProjection();

  auto* mgr = new Game::ShadowMgr(1);
  mgr->mRendererKind = GetParam();
  mgr->mColour = Color4{0, 0, 0, 160};
  mgr->setViewport(&viewport, 0);
  Caster caster;
  caster.mLod = 0x10 | 4;
  mgr->addShadow(&caster);
  mgr->enableShadow(&caster);
  // The caster's parameters become the volume's matrices here, so this comes after enabling and
  // before the draw.
  mgr->update();

  Graphics graphics;
  // The background has no red, so a bright red value at the floor sample cannot come from a missed
  // floor.
  vx::state().clear_color = {0.0f, 0.0f, 0.4f, 1.0f};
  ASSERT_TRUE(scene_.draw([&] {
    // This format keeps six bits of alpha in the frame, which the alpha counting of the renderers
    // needs.
    VXSetPixelFmt(VX_PF_RGBA6_Z24, 0);
    viewport.setViewport();
    vx::set_projection(camera.mProjectionMatrix, 0);
    drawFloor(*camera.getViewMatrix(false));
    mgr->draw(graphics, 0);
    vx::flush_and_publish();
  }));
  const vesper::test::ScenePicture picture = scene_.read();
  ASSERT_GT(picture.width, 0u);
  const char* name = GetParam() == Game::ShadowMgr::kRendererDstAlpha ? "shadow_volume.png" : "shadow_volume_copy.png";
  EXPECT_TRUE(vesper::test::write_png(test_support::artifact_path(name), picture.pixels,
                                      static_cast<int>(picture.width), static_cast<int>(picture.height)));
  const test_support::Rgb centre = picture.at(picture.width / 2, picture.height / 2);
  // With the 45 degree field taken vertically, this row meets the floor near z 237: outside the
  // radius of 60 and inside the edge at 400.
  const test_support::Rgb floor = picture.at(picture.width / 2, picture.height * 7 / 8);
  EXPECT_GT(floor.r, 150) << "the floor around the shadow";
  EXPECT_LT(centre.r + 40, floor.r) << "the floor inside the volume is darkened";
  // The manager goes while the caster it was given is still alive.
  delete mgr;
}

// Kind 0 counts in fours and darkens through the half-size alpha copy,
// kind 1 counts in 127s and blends with the destination alpha.
INSTANTIATE_TEST_SUITE_P(BothRenderers, ShadowMgrGpuKinds,
                         ::testing::Values(Game::ShadowMgr::kRendererFrameCopy, Game::ShadowMgr::kRendererDstAlpha));

}  // namespace

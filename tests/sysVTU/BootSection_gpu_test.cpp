// A frame of the boot's warning drawn for real: the boot section with its
// logos shown runs on the synthetic boot disc until the warning has held
// for 1.75 s, and that frame's draw goes through the kit's 2D pictures, VX,
// the command processor and the renderer on lavapipe. The picture is kept
// as "boot_warning.png"; the warning fills the screen with its grey and
// the "press start" strip below blends its own grey over it at about half
// alpha, and the decoded state of that draw is the 2D view's.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "Quarto/QUtility/QUTFader.h"
#include "Quarto/framework/QFWDisplay.h"
#include "TSSystem/SceneMgr.h"
#include "TSSystem/SysIF.h"
#include "qstl/bindings/game_config.h"
#include "support/artifacts.h"
#include "support/game_boot_files.h"
#include "support/scratch_dir.h"
#include "sysVTU/BootSection.h"
#include "sysVTU/Controller.h"
#include "sysVTU/SystemFixture.h"
#include "sysVTU/Tufflet2MemoryCardMgr.h"
#include "vesper/gpu/png_artifact.h"
#include "vesper/gpu/vx_scene.h"
#include "vesper/vx/pixel.h"
#include "vesper/vx/transform.h"
#include "vx/state.h"

namespace {

struct Capture {
  bool taken = false;
  // The decoded state after the frame's last draw (the press-start strip).
  std::uint32_t projection = 0, blend = 0, textureWidth = 0, textureHeight = 0, textureFormat = 0;
  std::uint8_t tevStages = 0;
  bool press = false;
  float elapsed = 0.0f;
  vesper::test::ScenePicture picture;
};
Capture gCapture;
vesper::test::VxScene* gScene = nullptr;

BootSection* runningBoot() {
  return dynamic_cast<BootSection*>(sys->mGameFlow != nullptr ? sys->mGameFlow->getCurrentSection() : nullptr);
}

class BootGpu : public system_test::SystemTest {
 protected:
  void SetUp() override {
    SystemTest::SetUp();
    gCapture = {};
    kit().insertDisc(test_support::game_boot_files());
    scene_.start(dir_.path().string());
    ASSERT_TRUE(scene_.started());
    gScene = &scene_;
    SectionHooks& hooks = SectionHooks::get();
    hooks.beginRender = [] {
      sys->mCardMgr->runQueuedCommand();
      if (QSUPtrLink* link = sys->mDvdThread->mPending.getFirst()) {
        sys->mDvdThread->isDone(static_cast<DvdThreadRequest*>(link->getObject()), false);
      }
    };
    hooks.beginFrame = [] {
      if (BootSection* boot = runningBoot()) boot->mController->mButton.mTrigger = gCapture.press ? 0x0100u : 0u;
    };
    hooks.endRender = [] {
      if (sys->mDisplay != nullptr && sys->mDisplay->mFader != nullptr) sys->mDisplay->mFader->control();
    };
    hooks.endFrame = [] {
      BootSection* boot = runningBoot();
      if (boot == nullptr || gCapture.taken || boot->mState != 2 || boot->mElapsed < 1.75f) return;
      gCapture.taken = true;
      gCapture.elapsed = boot->mElapsed;
      vesper::vx::state().clear_color = {0.0f, 0.0f, 0.0f, 1.0f};
      EXPECT_TRUE(gScene->draw([boot] {
        boot->doDraw(*boot->mGraphics);
        vesper::vx::flush_and_publish();
      }));
      gCapture.picture = gScene->read();
      const vesper::vx::VxState& vx = vesper::vx::state();
      gCapture.projection = vx.proj_type;
      gCapture.blend = vx.blend_mode;
      gCapture.textureWidth = vx.tex_maps[0].width;
      gCapture.textureHeight = vx.tex_maps[0].height;
      gCapture.textureFormat = vx.tex_maps[0].format;
      gCapture.tevStages = vx.num_tev_stages;
      gCapture.press = true;  // the warning is confirmed and the boot goes on
    };
  }
  void TearDown() override {
    scene_.stop();
    gScene = nullptr;
    qstl::game_config().skip_boot_logos = true;
    SystemTest::TearDown();
  }
  test_support::ScratchDir dir_{"boot-gpu"};
  vesper::test::VxScene scene_;
};

TEST_F(BootGpu, TheWarningFrameIsDrawnWithItsPressStartStrip) {
  qstl::game_config().skip_boot_logos = false;
  sys->mGameFlow->runOnce();
  ASSERT_EQ(panics_.only(), "");
  ASSERT_TRUE(gCapture.taken);
  const vesper::test::ScenePicture& shot = gCapture.picture;
  ASSERT_GT(shot.width, 0u);
  EXPECT_TRUE(vesper::test::write_png(test_support::artifact_path("boot_warning.png"), shot.pixels,
                                      static_cast<int>(shot.width), static_cast<int>(shot.height)));
  // The 2D view is 640 x 480 across the scene target; the warning covers
  // its 608 x 448 top left, and black is left around it.
  auto at = [&](float x, float y) {
    return shot.at(static_cast<std::uint32_t>(x * static_cast<float>(shot.width) / 640.0f),
                   static_cast<std::uint32_t>(y * static_cast<float>(shot.height) / 480.0f));
  };
  const test_support::Rgb warning = at(304.0f, 180.0f);
  const test_support::Rgb strip = at(304.0f, 384.0f);
  EXPECT_GT(warning.r, 16);
  EXPECT_EQ(warning.r, warning.g);
  EXPECT_EQ(warning.g, warning.b);
  EXPECT_NE(strip.r, warning.r) << "the press-start strip blends over the warning";
  EXPECT_EQ(strip.r, strip.g);
  EXPECT_EQ(at(624.0f, 240.0f), (test_support::Rgb{0, 0, 0})) << "right of the warning";
  EXPECT_EQ(at(304.0f, 464.0f), (test_support::Rgb{0, 0, 0})) << "below the warning";
  // The decoded state of the strip's draw: the 2D view's orthographic
  // projection, blending on, one textured stage over the 16 x 8 picture.
  EXPECT_EQ(gCapture.projection, std::uint32_t{VX_ORTHOGRAPHIC});
  EXPECT_EQ(gCapture.blend, std::uint32_t{VX_BM_BLEND});
  EXPECT_GE(gCapture.tevStages, 1);
  EXPECT_EQ(gCapture.textureWidth, 16u);
  EXPECT_EQ(gCapture.textureHeight, 8u);
  EXPECT_NE(gCapture.textureFormat, 0xFFFFFFFFu);
  // The strip's alpha: (1 - cos 2 pi (t - 1.5)) x 127.5 at the drawn time.
  EXPECT_GT(gCapture.elapsed, 1.75f);
  EXPECT_LT(gCapture.elapsed, 1.8f);
}

}  // namespace

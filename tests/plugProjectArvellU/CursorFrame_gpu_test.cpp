// The captain's cursor drawn for real: the versus section runs on the boot
// disc with the cursor folder (its ring a flat magenta square of 24 by 24)
// over map units whose view is a white floor lit by the cave's light file;
// each tick's frame is drawn by its 3D pass through VX, the command
// processor and the renderer on lavapipe, and the last one is kept as
// "cursor_frame.png". Probes: the ring around the first captain's cursor
// point in his view, and the floor beyond it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <string>
#include <vector>

#include "Game/Navi.h"
#include "Game/NaviWhistle.h"
#include "Game/ParticleMgr.h"
#include "plugProjectArvellU/SectionFrameFixture.h"
#include "plugProjectArvellU/SoundSceneFixture.h"
#include "qstl/os/rng.h"
#include "support/artifacts.h"
#include "support/game_boot_files.h"
#include "support/picture_probes.h"
#include "sysCommonU/Camera.h"
#include "sysVTU/Graphics.h"
#include "sysVTU/Viewport.h"
#include "vesper/gpu/png_artifact.h"
#include "vesper/gpu/vx_scene.h"

namespace {

using test_support::Rgb;

// With its own display, whose pixel format each frame starts with.
struct Versus : public Game::VsGameSection {
  explicit Versus(QKRHeap* heap) : VsGameSection(heap, true, true) {}
};

// Where a world point lands on the 640 x 480 screen of a viewport.
struct ScreenPoint {
  float x, y;
};
ScreenPoint project(Viewport& viewport, const Vector3f& at) {
  const Matrix34& m = *viewport.getMatrix(true);
  const float w[3] = {at.x, at.y, at.z};
  float v[3];
  for (int i = 0; i < 3; ++i) v[i] = m.mMatrix[i][0] * w[0] + m.mMatrix[i][1] * w[1] + m.mMatrix[i][2] * w[2] + m.mMatrix[i][3];
  const Camera& camera = *viewport.mCamera;
  const float t = std::tan(camera.mFieldOfView * 3.14159265f / 360.0f);
  const Rectf& r = viewport.mActual;
  const float nx = v[0] / -v[2] / (t * camera.mAspect), ny = v[1] / -v[2] / t;
  return {(r.x0 + r.x1) * 0.5f + nx * (r.x1 - r.x0) * 0.5f, (r.y0 + r.y1) * 0.5f - ny * (r.y1 - r.y0) * 0.5f};
}

// The ring's hue; the floor is grey.
bool magenta(Rgb c) { return c.r > 100 && c.b > 100 && c.g * 3 < c.r && std::abs(c.r - c.b) < 30; }
// The ring's own colour, unlit and unshaded: 255, 0, 255.
bool ringColour(Rgb c) { return c.r >= 253 && c.g <= 2 && c.b >= 253; }

class CursorFrameGpu : public section_test::SectionFrameTest {
 protected:
  CursorFrameGpu() : SectionFrameTest("cursor-frame-gpu") {}
  void SetUp() override {
    SectionTest::SetUp();
    // The boot disc with the cursor folder on the lit floor.
    openFrames([this](const auto&) {
      kit().insertDisc(sound_scene_test::withFiles(section_test::litFloorDisc(test_support::cursor_files()),
                                                   test_support::sound_scene_files()));
    });
  }
};

TEST_F(CursorFrameGpu, TheSteeredCaptainsCursorRingIsDrawnOnHisCursorPoint) {
  ASSERT_TRUE(scene_.started());
  qstl::rng::srand(5);
  Game::VsGameSection* section = make<Versus>();
  section->init();
  section_test::intoPlay(section);
  ASSERT_NE(section->mGraphics, nullptr);
  ASSERT_NE(section->mDisplay, nullptr);
  Graphics& graphics = *section->mGraphics;
  Viewport* first = graphics.getViewport(0);
  ASSERT_TRUE(first != nullptr && first->mCamera != nullptr && first->isVisible());
  ASSERT_NE(Game::naviMgr, nullptr);
  Game::Navi* captain = Game::naviMgr->getAt(0);
  ASSERT_NE(captain, nullptr);
  ASSERT_NE(captain->mController, nullptr) << "the first captain has his pad";
  ASSERT_NE(captain->mCursorModel, nullptr) << "the disc's cursor model";
  ASSERT_NE(captain->mWhistle, nullptr);

  for (int i = 0; i < 8; ++i) ASSERT_TRUE(drawTick(section));
  EXPECT_EQ(panics_.only(), "");
  EXPECT_EQ(captain->mCursorDrawn, 1);

  const vesper::test::ScenePicture shot = scene_.read();
  ASSERT_GT(shot.width, 0u);
  EXPECT_TRUE(vesper::test::write_png(test_support::artifact_path("cursor_frame.png"), shot.pixels,
                                      static_cast<int>(shot.width), static_cast<int>(shot.height)));
  auto pixel = [&](const Vector3f& at) {
    const ScreenPoint p = project(*first, at);
    return shot.at(static_cast<std::uint32_t>(p.x * static_cast<float>(shot.width) / 640.0f),
                   static_cast<std::uint32_t>(p.y * static_cast<float>(shot.height) / 480.0f));
  };
  // Around the cursor point, 6 units off it on the ground (inside the
  // ring's 12 whichever way it is turned, clear of the marker's unit
  // triangle): the ring's material colour as it is (the frame buffer keeps
  // destination alpha, so the shadow pass leaves the unshadowed ring alone;
  // without it the whole view came out half towards the shadow colour,
  // 143, 16, 143).
  const Vector3f cursor = captain->mWhistle->mPosition;
  for (const Vector3f& off : {Vector3f(6.0f, 0.0f, 0.0f), Vector3f(-6.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 6.0f),
                              Vector3f(0.0f, 0.0f, -6.0f)}) {
    const Rgb c = pixel(Vector3f(cursor.x + off.x, cursor.y, cursor.z + off.z));
    EXPECT_TRUE(ringColour(c)) << "ring at " << off.x << ", " << off.z << ": " << test_support::colour_text(c);
  }
  // 30 units beyond the cursor, away from the captain: the lit floor, at
  // its full light (about 112; 72 when the shadow pass darkened it).
  const Vector3f from = captain->getPosition();
  Vector3f away(cursor.x - from.x, 0.0f, cursor.z - from.z);
  const float length = std::hypot(away.x, away.z);
  ASSERT_GT(length, 1.0f);
  const Rgb beyond = pixel(Vector3f(cursor.x + away.x * 30.0f / length, cursor.y - 1.0f, cursor.z + away.z * 30.0f / length));
  EXPECT_FALSE(magenta(beyond)) << test_support::colour_text(beyond);
  EXPECT_GT(beyond.r, 95) << test_support::colour_text(beyond);

  closeSection();
}

}  // namespace

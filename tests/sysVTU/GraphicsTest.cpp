// Viewports, the splitter, the graphics context's viewports and labels,
// draw buffers and lights, on the headless kit harness.
#include "sysVTU/Graphics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "Quarto/Q2D/Q2DTestVX.h"
#include "Quarto/Q3D/Q3DDrawBuffer.h"
#include "Quarto/Q3D/Q3DDrawPass.h"
#include "Quarto/QKernel/QKRExpHeap.h"
#include "Quarto/QUtility/QUTResFont.h"
#include "Quarto/harness/KitHarness.h"
#include "qstl/runtime/draw_label.h"
#include "qstl/runtime/widescreen.h"
#include "support/font_writer.h"
#include "sysCommonU/Camera.h"
#include "sysCommonU/PanicCapture.h"
#include "sysVTU/DrawBuffer.h"
#include "sysVTU/Light.h"
#include "sysVTU/Viewport.h"
#include "vesper/vx/shadow.h"

namespace {

using common_test::PanicCapture;

// Tests the drawing layer piece by piece, each test with its own objects. Results are read from
// three places: the objects' fields, the shadow state that VX calls leave behind, and DecodedVX,
// which runs a callback and exposes the draws and state it produced. Viewports give Graphics its
// rectangles and cameras, and a view matrix places the lights. Failed assertions are captured and
// execution goes on, so the buffer test clears the shared message list between expected failures.
class GraphicsTest : public kit_test::KitTest {};

TEST_F(GraphicsTest, ViewportRectanglesAndCameraAspects) {
  Viewport viewport;
  EXPECT_EQ(viewport.mActual.x1, 608.0f);
  EXPECT_EQ(viewport.mActual.y1, 448.0f);
  // The scale reaches mActual only through update(): 448 x 0.5 = 224.
  viewport.mScaleY = 0.5f;
  viewport.update();
  EXPECT_EQ(viewport.mActual.x0, 0.0f);
  EXPECT_EQ(viewport.mActual.y0, 0.0f);
  EXPECT_EQ(viewport.mActual.x1, 608.0f);
  EXPECT_EQ(viewport.mActual.y1, 224.0f);
  viewport.mOffsetX = 10.0f;
  viewport.mOffsetY = 20.0f;
  viewport.update();
  // Offsets move the rectangle without resizing it: 608 + 10 = 618 and 224 + 20 = 244.
  EXPECT_EQ(viewport.mActual.x1, 618.0f);
  EXPECT_EQ(viewport.mActual.y1, 244.0f);

  LookAtCamera camera;
  viewport.setCamera(&camera);
  viewport.updateCamera();
  // Width over height of the actual rectangle, times the widescreen scale. The offsets cancel out,
  // leaving 608 / 224, about 2.71.
  const float expected = 608.0f / 224.0f * qstl::widescreen::scale();
  EXPECT_EQ(camera.mCullingAspect, expected);
  EXPECT_EQ(camera.mAspect, expected);
  EXPECT_EQ(vesper::vx::shadow().proj_type, 0u) << "a perspective projection";
  // setBounds() refreshes the camera by itself, with no updateCamera() call. A zero width falls
  // back to an aspect of 1, and the viewport counts as not visible.
  viewport.setBounds(5.0f, 5.0f, 5.0f, 100.0f);  // zero width
  EXPECT_EQ(camera.mCullingAspect, 1.0f);
  EXPECT_EQ(camera.mAspect, 1.0f);
  EXPECT_FALSE(viewport.isVisible());

  viewport.setBounds(0, 0, 608, 448);
  // The flag chooses between the camera's current view matrix and its saved one. Without a camera,
  // mOwnMatrix is the answer.
  EXPECT_EQ(viewport.getMatrix(false), camera.mViewMatrix);
  EXPECT_EQ(viewport.getMatrix(true), &camera.mSavedViewMatrix);
  viewport.setCamera(nullptr);
  Matrix34 own{};
  viewport.mOwnMatrix = &own;
  EXPECT_EQ(viewport.getMatrix(true), &own);
  viewport.setViewport();
  // Holds x, y, width and height, not corners. The scale and offsets set earlier still apply to
  // the new bounds: 448 x 0.5 = 224, placed at (10, 20).
  const float* vp = vesper::vx::shadow().viewport;
  EXPECT_EQ(vp[0], 10.0f);
  EXPECT_EQ(vp[1], 20.0f);
  EXPECT_EQ(vp[2], 608.0f);
  EXPECT_EQ(vp[3], 224.0f);
}

TEST_F(GraphicsTest, ContextGraphsViewportsAndTheSplitter) {
  Graphics graphics;
  EXPECT_EQ(graphics.mOrthoGraph.getNear(), -1024.0f);
  EXPECT_EQ(graphics.mOrthoGraph.getFar(), 1024.0f);
  EXPECT_EQ(graphics.mPerspGraph.getFovy(), 30.0f);
  EXPECT_EQ(graphics.mPerspGraph.getNear(), 10.0f);
  EXPECT_EQ(graphics.mPerspGraph.getFar(), 10000.0f);
  EXPECT_EQ(graphics.mViewportCount, 0);

  // The splitter creates two viewports and registers them with the context, which is then full.
  HorizonalSplitter splitter(&graphics);
  ASSERT_EQ(graphics.mViewportCount, 2);
  Viewport* upper = graphics.getViewport(0);
  Viewport* lower = graphics.getViewport(1);
  EXPECT_EQ(lower->mIndex, 1);
  EXPECT_EQ(upper->mActual.y1, 224.0f);
  EXPECT_EQ(lower->mActual.y0, 224.0f);
  // The scales are twice the shares, because each view's unscaled height is half the screen: 224 x
  // 0.5 = 112 for the upper, 224 x 1.5 = 336 for the lower, and 112 + 336 = 448.
  splitter.split(0.25f);
  EXPECT_EQ(upper->mScaleY, 0.5f);
  EXPECT_EQ(lower->mScaleY, 1.5f);
  EXPECT_EQ(upper->mActual.y1, 112.0f);
  EXPECT_EQ(lower->mActual.y0, 112.0f) << "the lower view starts where the upper ends";
  EXPECT_EQ(lower->mActual.y1, 448.0f);

  Viewport extra;
  // A viewport past the capacity is dropped without changing the count, so slot 2 stays null.
  graphics.addViewport(&extra);
  EXPECT_EQ(graphics.mViewportCount, 2) << "past the capacity";
  EXPECT_EQ(graphics.getViewport(2), nullptr);

  upper->mFlags |= Viewport::kDisabled;
  EXPECT_EQ(graphics.countVisibleViewports(), 1);
  std::string visited;
  // The context makes each viewport current before calling back. Only the lower one, index 1, is
  // left to visit.
  graphics.forEachVisibleViewport([&](Viewport* v) {
    visited += std::to_string(v->mIndex);
    EXPECT_EQ(graphics.mCurrentViewport, v);
  });
  EXPECT_EQ(visited, "1");
  // The test frees both viewports itself. The context still holds their pointers, so
  // clearViewports() must come before anything walks the list again.
  delete upper;
  delete lower;
  graphics.clearViewports();
  EXPECT_EQ(graphics.countVisibleViewports(), 0);
}

// The z of vertex i of the last draw: positions are three f32 and a colour
// of four bytes, in the byte order the stream sent them.
float vertexZ(const q2d_test::DecodedVX& vx, int i) {
  const auto draws = vx.draws();
  const auto& v = vx.renderer().vertices();
  // A vertex takes 16 bytes, three 4-byte floats and a 4-byte colour, with z at byte 8; the z of
  // vertex 2 is 40 bytes into the range.
  const std::uint32_t at = vesper::vx::cmd::range_offset(draws.back().vertex_range) + 16u * i + 8u;
  std::uint32_t bits = 0;
  std::memcpy(&bits, v.data() + at, 4);
  float z;
  std::memcpy(&z, &bits, 4);
  // Guesses the byte order from the size of the number. 0.25 is 0x3E800000; read the wrong way
  // round it is about 4.6e-41, under the 1e-6 limit, so it is swapped back. The negated comparison
  // catches NaN as well. A true depth outside these limits would be misread.
  if (!(std::fabs(z) < 1e6f) || (z != 0.0f && std::fabs(z) < 1e-6f)) {
    bits = __builtin_bswap32(bits);
    std::memcpy(&z, &bits, 4);
  }
  return z;
}

TEST_F(GraphicsTest, ClearDepthDrawsOverItsRectangleOrthographically) {
  Graphics graphics;
  q2d_test::DecodedVX vx;
  ASSERT_TRUE(vx.run([&] { graphics.clearDepth(Rectf{16.0f, 8.0f, 320.0f, 200.0f}); }));
  const vesper::vx::ShadowState& s = vesper::vx::shadow();
  // The rectangle is given as two corners and the viewport as origin and size: 320 - 16 = 304 and
  // 200 - 8 = 192.
  EXPECT_EQ(s.viewport[0], 16.0f);
  EXPECT_EQ(s.viewport[1], 8.0f);
  EXPECT_EQ(s.viewport[2], 304.0f);
  EXPECT_EQ(s.viewport[3], 192.0f);
  EXPECT_EQ(s.proj_type, 1u) << "orthographic over the rectangle";
  ASSERT_EQ(vx.draws().size(), 1u);
  EXPECT_EQ(vx.draws()[0].vertex_count, 4u);
  // clearDepth() puts -0.999 in all four corners, just inside -1.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(vertexZ(vx, i), -0.999f) << i;
  // A fill at another depth puts that depth in the quad.
  ASSERT_TRUE(vx.run([&] { graphics.fillDepth(Rectf{0.0f, 0.0f, 64.0f, 32.0f}, 0.25f); }));
  for (int i = 0; i < 4; ++i) EXPECT_EQ(vertexZ(vx, i), 0.25f) << i;
}

// Text at 3D positions through the lower half of a split screen: the
// camera at (0, 0, 1000) looks at the origin, which lands in the middle of
// that viewport; the flat drawing covers the viewport.
TEST_F(GraphicsTest, TextIn3DIsPlacedThroughTheViewportsCamera) {
  QKRHeap::makeCurrent(kit().createRoot());
  Graphics graphics;
  Viewport lower;
  lower.mOffsetY = 224.0f;
  lower.mScaleY = 0.5f;
  lower.update();
  LookAtCamera camera;
  lower.setCamera(&camera);
  camera.update();
  lower.updateCamera();

  float x = -1.0f, y = -1.0f;
  // Fails until beginTextIn3D() has chosen a viewport to project through.
  EXPECT_FALSE(graphics.projectIn3D(Vector3f(0, 0, 0), &x, &y)) << "before beginTextIn3D";
  graphics.beginTextIn3D(&lower);
  ASSERT_TRUE(graphics.projectIn3D(Vector3f(0, 0, 0), &x, &y));
  // Positions are relative to the viewport, so its middle is (304, 112); on the whole screen that
  // row would be 224 + 112 = 336.
  EXPECT_NEAR(x, 304.0f, 1e-3f);
  EXPECT_NEAR(y, 112.0f, 1e-3f);
  // Half angles of 30 degrees: at distance 1000, 577.35 up is the top edge.
  ASSERT_TRUE(graphics.projectIn3D(Vector3f(0, 577.35f, 0), &x, &y));
  EXPECT_NEAR(y, 0.0f, 0.05f);
  ASSERT_TRUE(graphics.projectIn3D(Vector3f(100, 0, 500), &x, &y));
  EXPECT_GT(x, 304.0f) << "right of the axis, nearer the camera";
  EXPECT_FALSE(graphics.projectIn3D(Vector3f(0, 0, 1500), &x, &y)) << "behind the camera";

  test_support::FontWriter f;
  f.inf(0, 18, 6, 24, 28, 0);
  f.wid(0x20, {{1, 20}, {2, 22}});
  f.map(0, 0x20, 0x7E, 0, {});
  f.gly({.first = 0, .last = 15, .cell_width = 24, .cell_height = 24, .per_row = 4, .rows = 4,
         .sheet_width = 96, .sheet_height = 96});
  // Kept in a named vector so that the bytes stay valid while the font built on their address is
  // in use.
  std::vector<std::uint8_t> file = f.file();
  QUTResFont font(file.data(), static_cast<std::uint32_t>(file.size()), nullptr);
  ASSERT_TRUE(font.isValid());

  q2d_test::DecodedVX vx;
  EXPECT_EQ(graphics.mTextFont, nullptr) << "no System, no ROM font";
  ASSERT_TRUE(vx.run([&] {
    // Sets up the flat drawing state even without a font, which is why the viewport can be checked
    // although nothing was drawn.
    graphics.beginTextIn3D(&lower);
    graphics.printIn3D(Vector3f(0, 0, 0), "ab%d", 7);
  }));
  EXPECT_TRUE(vx.draws().empty()) << "nothing without a font";
  EXPECT_EQ(vx.state().game_viewport[1], 224.0f) << "flat drawing over the viewport";
  EXPECT_EQ(vx.state().game_viewport[3], 224.0f);
  graphics.mTextFont = &font;
  // The font is set now, so the empty draw list comes from the position alone. beginTextIn3D() is
  // not called again; the viewport it chose stays in effect.
  ASSERT_TRUE(vx.run([&] { graphics.printIn3D(Vector3f(0, 0, 1500), "behind"); }));
  EXPECT_TRUE(vx.draws().empty());
  ASSERT_TRUE(vx.run([&] { graphics.printIn3D(Vector3f(0, 0, 0), "ab%d", 7); }));
  EXPECT_FALSE(vx.draws().empty());
}

TEST_F(GraphicsTest, LabelsKeepTheirIndexAndStopAt32) {
  Graphics graphics;
  static char names[40][8];
  for (int i = 0; i < 40; ++i) std::snprintf(names[i], sizeof names[i], "l%d", i);
  EXPECT_EQ(graphics.setLabel("initPrimDraw"), 0);
  EXPECT_EQ(graphics.setLabel("draw axis"), 1);
  // A known name is found again and gives its old index, and label_index() follows it back to 0.
  EXPECT_EQ(graphics.setLabel("initPrimDraw"), 0);
  EXPECT_EQ(qstl::label_index(), 0);
  // Two labels are already in, so these thirty take indexes 2 to 31 and fill the table.
  for (int i = 0; i < 30; ++i) EXPECT_EQ(graphics.setLabel(names[i]), i + 2);
  EXPECT_EQ(graphics.setLabel(names[30]), -1) << "a 33rd label";
  EXPECT_EQ(graphics.mLabelCount, 32);
  // A full table refuses only new names; "l29", stored at 31, can still be made current.
  EXPECT_EQ(graphics.setLabel(names[29]), 31);
  EXPECT_STREQ(qstl::label_name(), names[29]);
  EXPECT_STREQ(Graphics::sCurrentLabel, names[29]);
}

TEST_F(GraphicsTest, DrawBuffersPassesAndAssertions) {
  PanicCapture panic;
  Sys::DrawBuffers buffers;
  buffers.allocate(2);
  EXPECT_EQ(buffers.get(1)->mIndex, 1);
  Sys::DrawBuffer::CreateArg opaque;
  opaque.mSize = 16;
  opaque.mName = "opa";
  opaque.mSortType = 2;
  opaque.mDrawMode = 1;
  // Copied from the opaque one, so the flag and the name are the only differences between the two
  // buffers.
  Sys::DrawBuffer::CreateArg translucent = opaque;
  translucent.mFlags = Sys::DrawBuffer::kTranslucent;
  translucent.mName = "xlu";
  buffers.get(0)->create(opaque);
  buffers.get(1)->create(translucent);
  EXPECT_STREQ(buffers.get(1)->getName(), "xlu");
  EXPECT_EQ(buffers.get(0)->mBuffer->mSortMode, 2u);
  EXPECT_EQ(buffers.get(0)->mDrawMode, 1u);
  buffers.frameInitAll();
  for (int i = 0; i < 2; ++i) {
    buffers.get(i)->draw();
    // draw() sets the kit's global pass: 3 for the opaque buffer, 4 for the translucent one.
    EXPECT_EQ(q3dDrawPass, i == 0 ? 3u : 4u);
  }
  EXPECT_TRUE(PanicCapture::messages().empty());
  // A buffer can be created only once; the second call is caught by an assertion.
  buffers.get(0)->create(opaque);
  EXPECT_EQ(PanicCapture::only(), "T2Assert") << "a second create";
  PanicCapture::messages().clear();
  // Two buffers were allocated, so 0 and 1 are the valid indexes. Because the assertion is
  // captured, get() goes on to return null.
  EXPECT_EQ(buffers.get(2), nullptr);
  EXPECT_EQ(PanicCapture::only(), "T2Assert");
  PanicCapture::messages().clear();
  EXPECT_EQ(buffers.get(-1), nullptr) << "below the first as past the last";
  EXPECT_EQ(PanicCapture::only(), "T2Assert");

  Sys::DrawBuffers empty;
  // An empty set has no valid index, not even 0.
  empty.allocate(0);
  PanicCapture::messages().clear();
  EXPECT_EQ(empty.get(0), nullptr);
  EXPECT_EQ(PanicCapture::only(), "T2Assert");
  Sys::DrawBuffer alone;
  PanicCapture::messages().clear();
  alone.draw();
  EXPECT_EQ(PanicCapture::only(), "T2Assert") << "no kit buffer";
  ASSERT_FALSE(PanicCapture::stops().empty());
  EXPECT_EQ(PanicCapture::stops().back().file, "src\\sysVTU\\sysDrawBuffer");
}

TEST_F(GraphicsTest, LightsAreBuiltByType) {
  // Identity rotation with a translation of (5, -7, 11), so only positions are changed by it.
  const Matrix34 view = {{{1, 0, 0, 5}, {0, 1, 0, -7}, {0, 0, 1, 11}}};
  // The colour is packed red, green, blue, alpha: 200, 100, 50, 255. The intensity of 2 makes that
  // 400, 200 and 100, and red is held at 255.
  LightObj specular("spec", 1, LightObj::kSpecular, 0xC8643200 | 0xFF);
  specular.mIntensity = 2.0f;
  specular.mShininess = 10.0f;
  VXLightObj built;
  specular.build(built, view);
  EXPECT_EQ(built.color.r, 255);
  EXPECT_EQ(built.color.g, 200);
  EXPECT_EQ(built.color.b, 100);
  EXPECT_EQ(built.color.a, 255);
  EXPECT_EQ(built.a0, 0.0f);
  EXPECT_EQ(built.a1, 0.0f);
  EXPECT_EQ(built.a2, 1.0f);
  // k0 is half the shininess, 10 / 2 = 5, and k2 is 1 - 5 = -4.
  EXPECT_EQ(built.k0, 5.0f);
  EXPECT_EQ(built.k1, 0.0f);
  EXPECT_EQ(built.k2, 1.0f - 5.0f);

  LightObj point("pt", 2, LightObj::kPositional, 0x10203040);
  EXPECT_EQ(point.mPosition, Vector3f(0, 1000, 0));
  EXPECT_EQ(point.mDirection, Vector3f(0, -1, 0));
  EXPECT_EQ(point.mCutoffAngle, 60.0f);
  EXPECT_EQ(point.mSpotFunction, 3);
  EXPECT_EQ(point.mDistanceFunction, 1);
  EXPECT_EQ(point.mRefDistance, 1000.0f);
  point.build(built, view);
  // The default position (0, 1000, 0) goes through the view: 1000 - 7 = 993 in y, with x and z
  // taking just the translation.
  EXPECT_EQ(built.px, 5.0f);
  EXPECT_EQ(built.py, 993.0f);
  EXPECT_EQ(built.pz, 11.0f);
  EXPECT_EQ(built.color.a, 0x40);

  LightObj spot("spot", 4, LightObj::kSpot, 0xFFFFFFFF);
  spot.build(built, view);
  EXPECT_EQ(built.py, 993.0f) << "the position through the whole matrix";
  EXPECT_GT(built.a0 + built.a1 + built.a2, 0.0f) << "spot attenuation set";

  LightMgr manager("lights");
  EXPECT_EQ(manager.mAmbient.mColour, 0xFF808080u);
  // Adding a light both raises the count and makes it a child of the manager's list.
  manager.addLight(&point);
  manager.addLight(&spot);
  EXPECT_EQ(manager.mLightCount, 2);
  EXPECT_EQ(manager.mLightList.getChildCount(), 2);
  manager.set(view);
  // The stored ambient keeps alpha in the top byte, while the register wants it in the lowest, so
  // 0xFF808080 becomes 0x808080FF.
  EXPECT_EQ(vesper::vx::shadow().amb_color[0], 0x808080FFu) << "grey 128, alpha 255";

  // Debug shapes only with flag bit 0.
  Graphics graphics;
  // The colour serves as a probe: red stays 1 if drawDebugWith() does nothing and becomes 0x10,
  // from 0x10203040, once it draws.
  graphics.setPrimColor(1, 2, 3, 4);
  point.drawDebugWith(graphics, view);
  EXPECT_EQ(graphics.mPrimColor.r, 1) << "nothing drawn";
  point.mFlags = LightObj::kDrawDebug;
  point.drawDebugWith(graphics, view);
  EXPECT_EQ(graphics.mPrimColor.r, 0x10) << "drawn in the light's colour";
  // The primitive matrix is the view itself; with the light's height added, this would be 993.
  EXPECT_EQ(graphics.mPrimMatrix.mMatrix[1][3], -7.0f);
}

}  // namespace

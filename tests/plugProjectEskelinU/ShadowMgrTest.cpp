// Shadows: the volume meshes and their display lists byte for byte, the
// skewed volume matrix, the level of detail by projected size, the node
// lists, the file, and both renderers' passes as the decoded VX state.
#include "Game/ShadowMgr.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Game/Creature.h"
#include "Quarto/Q2D/Q2DTestVX.h"
#include "plugProjectArvellU/TestCreature.h"
#include "plugProjectArvellU/WorldFixture.h"
#include "sysCommonU/Camera.h"
#include "sysCommonU/Stream.h"
#include "sysCommonU/SysMath.h"
#include "sysVTU/Graphics.h"
#include "sysVTU/Viewport.h"
#include "vesper/vx/pixel.h"

namespace {

using world_test::WorldTest;

// Takes exactly the characters of the text, with no closing zero byte.
std::vector<std::uint8_t> bytes(const std::string& text) { return std::vector<std::uint8_t>(text.begin(), text.end()); }

// Hands out its parameters just as the test set them. The manager asks for them again at each
// update, so a test changes param, calls update() and reads the new result.
struct Caster : public world_test::TestCreature {
  Vector3f getPosition() override { return param.mPosition; }
  bool needShadow() override { return wants; }
  void getShadowParam(Game::ShadowParam& out) override { out = param; }
  Game::ShadowParam param;
  bool wants = true;
};

// The primitives body submits (draws merged into the previous one count).
std::size_t primitives(q2d_test::DecodedVX& vx, const std::function<void()>& body) {
  // Consecutive draws may be merged into one, so counting the draw list alone would give too few.
  // The counts before the body are taken off, which lets one DecodedVX serve several calls.
  const std::size_t before = vx.draws().size() + vx.renderer().merged_draws();
  EXPECT_TRUE(vx.run(body));
  return vx.draws().size() + vx.renderer().merged_draws() - before;
}

// The camera setup makes the numbers easy to follow: with an identity view a volume's view matrix
// equals its world matrix, and the projected size is simply radius / depth.
class ShadowMgrTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    makeGameSystem();
  }
  void TearDown() override {
    // The manager points to the viewports and these to the cameras, so they go in that order.
    // Entries that were not filled are null, and deleting null does nothing.
    delete mgr_;
    for (int i = 0; i < 4; ++i) {
      delete viewports_[i];
      delete cameras_[i];
    }
    WorldTest::TearDown();
  }
  // count viewports whose cameras sit at the origin looking down -z (an
  // identity view), field of view 90 (projection scale 1).
  Game::ShadowMgr& ready(int count) {
    // The manager reads its parameter file while it is constructed, so a test that supplies one
    // must insert it before calling this. Call it once a test, since it overwrites the pointers
    // that TearDown deletes.
    mgr_ = new Game::ShadowMgr(count);
    for (int i = 0; i < count; ++i) {
      cameras_[i] = new LookAtCamera();
      cameras_[i]->mCotHalfFieldOfView = 1.0f;
      viewports_[i] = new Viewport();
      viewports_[i]->setBounds(0.0f, 0.0f, 640.0f, 480.0f);
      viewports_[i]->update();
      viewports_[i]->setCamera(cameras_[i]);
      mgr_->setViewport(viewports_[i], i);
    }
    return *mgr_;
  }

  Game::ShadowMgr* mgr_ = nullptr;
  LookAtCamera* cameras_[4] = {};
  Viewport* viewports_[4] = {};
};

// A list for n sides takes 8n + 13 bytes: two fans of 3 + 2n and a strip of 3 + 2(2n + 2), rounded
// up to a multiple of 32. So 12 sides need 109 and get 128, 8 need 77 and get 96, 4 need 45 and
// get 64.
TEST_F(ShadowMgrTest, TheVolumeListsAreFansAndAStripOfBigEndianIndices) {
  Game::ShadowVolumeMesh mesh;
  // Four sides from vertex 40: 45 bytes padded to 64.
  const std::vector<std::uint8_t> four = {
      0xA0, 0x00, 0x04, 0x00, 0x28, 0x00, 0x29, 0x00, 0x2A, 0x00, 0x2B,  // top fan
      0xA0, 0x00, 0x04, 0x00, 0x2F, 0x00, 0x2E, 0x00, 0x2D, 0x00, 0x2C,  // bottom fan, reversed
      0x98, 0x00, 0x0A, 0x00, 0x28, 0x00, 0x2C, 0x00, 0x29, 0x00, 0x2D, 0x00, 0x2A, 0x00, 0x2E,
      0x00, 0x2B, 0x00, 0x2F, 0x00, 0x28, 0x00, 0x2C,  // side strip, closed
  };
  ASSERT_EQ(mesh.mListSizes[2], 64u);
  EXPECT_EQ(std::vector<std::uint8_t>(mesh.mLists[2], mesh.mLists[2] + four.size()), four);
  // The padding must be zero, since the whole padded size is handed over as a list and a zero byte
  // does nothing there.
  for (std::uint32_t i = four.size(); i < 64; ++i) EXPECT_EQ(mesh.mLists[2][i], 0) << i;

  // Every level: sizes, the three commands and their counts, the strip's
  // closing pair.
  const struct {
    int level, sides, first;
    std::uint32_t size;
  } levels[] = {{0, 12, 0, 128}, {1, 8, 24, 96}, {2, 4, 40, 64}};
  // The levels share one vertex array, with 2n vertices each: 0 to 23, 24 to 39 and 40 to 47. That
  // is where the first indices 0, 24 and 40 come from.
  for (const auto& l : levels) {
    const std::uint8_t* d = mesh.mLists[l.level];
    const int n = l.sides;
    EXPECT_EQ(mesh.mListSizes[l.level], l.size) << n;
    EXPECT_EQ(mesh.mListSizes[l.level] % 32, 0u);
    // Puts the high byte first, whatever the byte order of the machine running the test.
    auto u16 = [&](int at) { return (d[at] << 8) | d[at + 1]; };
    EXPECT_EQ(d[0], 0xA0);
    EXPECT_EQ(u16(1), n);
    EXPECT_EQ(u16(3), l.first);
    EXPECT_EQ(d[3 + 2 * n], 0xA0);
    EXPECT_EQ(u16(4 + 2 * n), n);
    // The bottom fan starts at its last vertex and runs backwards, so that it faces away from the
    // top. For four sides from 40 that is 40 + 8 - 1 = 47, or 0x2F.
    EXPECT_EQ(u16(6 + 2 * n), l.first + 2 * n - 1);
    // Both fans together take 2(3 + 2n) bytes, 22 for four sides.
    const int strip = 6 + 4 * n;
    EXPECT_EQ(d[strip], 0x98);
    EXPECT_EQ(u16(strip + 1), 2 * n + 2);
    // After the 2n indices the strip repeats its first top and bottom vertex. Without that pair
    // the last side of the volume would stay open.
    EXPECT_EQ(u16(strip + 3 + 4 * n), l.first);
    EXPECT_EQ(u16(strip + 5 + 4 * n), l.first + n);
  }

  // Rings: the top at (i - 0.5) 2 pi / n, y 0; the bottom at i 2 pi / n,
  // y -1; radii 1, 1.05, 1.35.
  const struct {
    int vertex;
    float r, angle, y;
  } rings[] = {{0, 1.0f, -0.5f * kTwoPi / 12.0f, 0.0f},  {12 + 3, 1.0f, 3.0f * kTwoPi / 12.0f, -1.0f},
               {24 + 1, 1.05f, 0.5f * kTwoPi / 8.0f, 0.0f}, {24 + 8, 1.05f, 0.0f, -1.0f},
               {40 + 2, 1.35f, 1.5f * kTwoPi / 4.0f, 0.0f}, {40 + 4 + 1, 1.35f, kTwoPi / 4.0f, -1.0f}};
  // The top ring is turned back by half a side against the bottom one. With eight sides, top
  // vertex 1 lies at half a step while bottom vertex 0 lies at angle 0. The same table sine is
  // used here, so the values can be compared closely.
  for (const auto& v : rings) {
    EXPECT_FLOAT_EQ(mesh.mVertices[v.vertex][0], v.r * cosByTable(v.angle)) << v.vertex;
    EXPECT_FLOAT_EQ(mesh.mVertices[v.vertex][1], v.y) << v.vertex;
    EXPECT_FLOAT_EQ(mesh.mVertices[v.vertex][2], v.r * sinByTable(v.angle)) << v.vertex;
  }
}

// The matrix scales x and z by the radius and y by the height, and skews y so that the volume's
// top lies in the ground plane. For the normal (0.6, 0.8, 0) the slope along x is -0.6 / 0.8 =
// -0.75, times the radius 2.
TEST_F(ShadowMgrTest, TheVolumeFollowsTheGroundPlaneAndTheLevelFollowsTheProjectedSize) {
  Game::ShadowMgr& mgr = ready(2);
  Caster c;
  c.param.mPosition = Vector3f(3.0f, 4.0f, -10.0f);
  c.param.mNormal = Vector3f(0.6f, 0.8f, 0.0f);
  c.param.mHeight = 7.0f;
  c.param.mRadius = 2.0f;
  mgr.addShadow(&c);
  // addShadow leaves the node in the idle list. It must be enabled before update() places it and
  // before it is found under mActive.
  mgr.enableShadow(&c);
  mgr.update();
  Game::ShadowNode* node = mgr.findSimple(mgr.mActive, &c);
  ASSERT_NE(node, nullptr);
  const float(*m)[4] = node->mViewMatrices[1].mMatrix;
  const float expected[3][4] = {{2, 0, 0, 3}, {-0.75f * 2, 7, 0, 4}, {0, 0, 2, -10}};
  for (int r = 0; r < 3; ++r) {
    for (int k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(m[r][k], expected[r][k]) << r << "," << k;
  }
  // Flat ground: no skew.
  c.param.mNormal = Vector3f(0.0f, 1.0f, 0.0f);
  mgr.update();
  EXPECT_FLOAT_EQ(node->mViewMatrices[0].mMatrix[1][0], 0.0f);
  EXPECT_FLOAT_EQ(node->mViewMatrices[0].mMatrix[1][2], 0.0f);

  // Size = radius / depth with projection scale 1 at depth 10: 0.15,
  // 0.05 and 0.01 give 12, 8 and 4 sides in both viewports.
  const struct {
    float radius;
    int level;
  } sizes[] = {{1.5f, 0}, {1.01f, 0}, {0.99f, 1}, {0.5f, 1}, {0.21f, 1},
               {0.19f, 2}, {0.1f, 2},  {0.0f, 0}};  // either side of 0.1 and 0.02; no size
  // At depth 10 a radius of 1.01 gives 0.101, above the first limit, and 0.99 gives 0.099, below
  // it. A radius of 0 is the exception: it gets level 0 and not the smallest mesh.
  for (const auto& s : sizes) {
    c.param.mRadius = s.radius;
    mgr.update();
    EXPECT_EQ(node->levelOf(0), s.level) << s.radius;
    EXPECT_EQ(node->levelOf(1), s.level) << s.radius;
    mgr.mLodEnabled = 0;
    mgr.update();
    EXPECT_EQ(node->levelOf(0), 0) << "without the switch every shadow has 12 sides";
    // Switched back on, since the next radius is first checked with the levels in use.
    mgr.mLodEnabled = 1;
  }
}

// One node keeps a matrix and a level for each viewport. In view 3 the shadow lies at -10 - 90 =
// -100, so its size is 1.5 / 100 = 0.015, under 0.02, while the other three still see 0.15.
TEST_F(ShadowMgrTest, FourViewportsKeepTheirOwnCameraDataAndLevels) {
  Game::ShadowMgr& mgr = ready(4);
  // Viewport 3's camera sits 90 units farther back: the same shadow is
  // 0.015 there, the smallest level.
  cameras_[3]->mLookAtMatrix.mMatrix[2][3] = -90.0f;
  Caster c;
  c.param.mPosition = Vector3f(0.0f, 0.0f, -10.0f);
  c.param.mRadius = 1.5f;
  mgr.addShadow(&c);
  mgr.enableShadow(&c);
  mgr.update();
  Game::ShadowNode* node = mgr.findSimple(mgr.mActive, &c);
  ASSERT_NE(node, nullptr);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(node->levelOf(i), 0) << i;
  EXPECT_EQ(node->levelOf(3), 2);
  // The view matrix moves the world by -90, so the camera itself stands at +90.
  EXPECT_FLOAT_EQ(mgr.renderer()->mCameraPosition[3].z, 90.0f);
  EXPECT_FLOAT_EQ(node->mViewMatrices[3].mMatrix[2][3], -100.0f);
}

// A creature has at most one simple node, either idle or active. Adding looks in both lists, so
// adding a again creates nothing, whether it is idle or already active. The active order is the
// order of enabling.
TEST_F(ShadowMgrTest, NodesMoveBetweenListsOncePerCreature) {
  Game::ShadowMgr& mgr = ready(2);
  Caster a;
  Caster b;
  mgr.addShadow(&a);
  mgr.addShadow(&a);
  mgr.addShadow(&b);
  EXPECT_EQ(mgr.getCreatedCount(), 2);
  EXPECT_EQ(mgr.mIdle.getChildCount(), 2);
  mgr.enableShadow(&b);
  mgr.enableShadow(&a);
  mgr.addShadow(&a);
  EXPECT_EQ(mgr.getCreatedCount(), 2);
  EXPECT_EQ(mgr.getActiveCount(), 2);
  EXPECT_EQ(mgr.getActiveCreature(0), &b);
  EXPECT_EQ(mgr.getActiveCreature(1), &a);
  // An index past the end gives null, not a stop.
  EXPECT_EQ(mgr.getActiveCreature(2), nullptr);
  mgr.disableShadow(&b);
  EXPECT_EQ(mgr.getActiveCount(), 1);
  EXPECT_EQ(mgr.mIdle.getChildCount(), 1);

  // Joint roots start idle, follow the creature and lose their force flag
  // when enabled.
  Game::JointShadowRootNode root(&mgr, &a);
  auto* joint = new Game::JointShadowNode(2);
  root.add(joint);
  EXPECT_EQ(mgr.mJointIdle.getChildCount(), 1);
  // Forcing reaches the creature's simple node and its joint root alike, so both are checked.
  mgr.setForceVisible(&a, true);
  EXPECT_EQ(root.mForceVisible, 1);
  EXPECT_NE(mgr.findSimple(mgr.mActive, &a)->mFlags & Game::ShadowNode::kForceVisible, 0u);
  mgr.enableShadow(&a);
  EXPECT_EQ(mgr.mJointActive.getChildCount(), 1);
  EXPECT_EQ(root.mForceVisible, 0);
  // Takes out the joint root together with the simple node, so nothing in the manager refers to
  // the joint when the test deletes it.
  mgr.delShadow(&a);
  EXPECT_EQ(mgr.mJointActive.getChildCount(), 0);
  EXPECT_EQ(mgr.getActiveCount(), 0);
  delete joint;
  // The node of b is still idle up to here, so the check on the idle list below has something to
  // prove.
  mgr.forgetAll();
  EXPECT_EQ(mgr.mIdle.getChildCount(), 0);
  EXPECT_EQ(mgr.getActiveCount(), 0);
}

TEST_F(ShadowMgrTest, TheFileSetsTheSwitchesColourAndLevelsAndRoundTrips) {
  // The first line holds the switch, the level switch, the renderer kind, a spare value and four
  // colour bytes. The two level limits follow by name.
  kit().insertDisc({{"/user/Eskelin/Shadow/shadowParms.txt",
                     bytes("0 1 1 7 10 20 30 200\r\n{lodn} 4 0.15\r\n{lodf} 4 0.03\r\n{_eof}\r\n")}});
  Game::ShadowMgr& mgr = ready(2);
  EXPECT_EQ(mgr.mEnabled, 0);
  EXPECT_EQ(mgr.mLodEnabled, 1);
  EXPECT_EQ(mgr.renderer(), mgr.mRenderers[1]);
  EXPECT_EQ(mgr.mSpare, 7);
  EXPECT_EQ(mgr.mColour.r, 10);
  EXPECT_EQ(mgr.mColour.a, 200);
  EXPECT_FLOAT_EQ(mgr.mParms.mLodNear(), 0.15f);

  // Disabled: no matrices and no draws.
  Caster c;
  c.param.mRadius = 1.0f;
  c.param.mPosition = Vector3f(0.0f, 0.0f, -10.0f);
  mgr.addShadow(&c);
  mgr.enableShadow(&c);
  mgr.update();
  // The update leaves the matrix at zero. Had it run, the depth here would be -10.
  EXPECT_FLOAT_EQ(mgr.findSimple(mgr.mActive, &c)->mViewMatrices[0].mMatrix[2][3], 0.0f);
  Graphics graphics;
  q2d_test::DecodedVX vx;
  EXPECT_EQ(primitives(vx, [&] { mgr.draw(graphics, 0); }), 0u);

  // Binary round trip.
  std::uint8_t block[256] = {};
  RamStream out(block, sizeof block);
  // Changed from the file's 0.03, because the copy reads the same file while it is constructed.
  // Only the binary block can give it 0.05.
  mgr.mParms.mLodFar.mValue = 0.05f;
  mgr.write(out);
  Game::ShadowMgr copy(2);
  // A second stream over the same block, so reading starts at its first byte and not where the
  // writing ended.
  RamStream in(block, sizeof block);
  copy.read(in);
  EXPECT_EQ(copy.mEnabled, 0);
  EXPECT_EQ(copy.mRendererKind, 1);
  EXPECT_EQ(copy.mColour.b, 30);
  EXPECT_FLOAT_EQ(copy.mParms.mLodFar(), 0.05f);
}

// Shadows are counted in the alpha channel: begin() turns colour writing off and clears the alpha,
// drawVolume() counts the volume's faces, and end() copies the frame at half size and darkens the
// colour through it. The three must be called in that order.
TEST_F(ShadowMgrTest, TheFrameCopyRendererCountsInFoursAndDarkensThroughTheHalfSizeCopy) {
  Game::ShadowMgr& mgr = ready(2);
  Color4 lightColour{20, 30, 40, 96};
  // The address is passed, so the colour must stay alive until end() has used it.
  mgr.setShadowColourSource(&lightColour);
  Game::CylinderBase& r = *mgr.renderer();
  r.setRect(Rectf{0.0f, 0.0f, 640.0f, 480.0f});
  q2d_test::DecodedVX vx;
  ASSERT_TRUE(vx.run([&] { r.begin(); }));
  EXPECT_EQ(vx.state().color_update, 0);
  EXPECT_EQ(vx.state().alpha_update, 1);
  EXPECT_EQ(vx.state().depth_test, 0);
  EXPECT_EQ(vx.state().dst_alpha, -1) << "constant alpha only for the clearing quad";
  EXPECT_EQ(vesper::vx::shadow().mat_color[0], 0xFFFFFF04u) << "white, alpha step 4";
  ASSERT_EQ(vx.draws().size(), 1u) << "the clearing quad";
  EXPECT_EQ(vx.draws()[0].dst_alpha, 0);

  Matrix34 m = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, -10}}};
  // Two passes of the 8-sided mesh: fan, fan, strip each.
  EXPECT_EQ(primitives(vx, [&] { r.drawVolume(m, 1); }), 6u);
  // This is the state after the last pass, which subtracts. Testing depth without writing it keeps
  // one volume from hiding the faces of another.
  EXPECT_EQ(vx.state().cull_mode, VX_CULL_FRONT);
  EXPECT_EQ(vx.state().blend_mode, VX_BM_SUBTRACT);
  EXPECT_EQ(vx.state().blend_src, 1u);
  EXPECT_EQ(vx.state().blend_dst, 1u);
  EXPECT_EQ(vx.state().depth_test, 1);
  EXPECT_EQ(vx.state().depth_update, 0);
  EXPECT_EQ(vx.state().depth_func, 3u) << "less or equal";

  ASSERT_TRUE(vx.run([&] { r.end(); }));
  EXPECT_EQ(vx.state().copy_dst_width, 320u);
  EXPECT_EQ(vx.state().copy_dst_height, 240u);
  EXPECT_EQ(vx.state().blend_mode, VX_BM_BLEND);
  EXPECT_EQ(vx.state().blend_src, 4u);
  EXPECT_EQ(vx.state().blend_dst, 5u);
  EXPECT_EQ(vx.state().color_update, 1);
  // The source's 20, 30, 40 and 96 in hexadecimal, in place of the manager's own colour.
  EXPECT_EQ(vesper::vx::shadow().mat_color[0], 0x141E2860u) << "the light manager's colour";
}

TEST_F(ShadowMgrTest, TheDestinationAlphaRendererCountsIn127sAndBlendsWithTheDestination) {
  Game::ShadowMgr& mgr = ready(2);
  // Set before renderer() is called, because that picks the renderer by the kind at the time of
  // the call.
  mgr.mRendererKind = Game::ShadowMgr::kRendererDstAlpha;
  Game::CylinderBase& r = *mgr.renderer();
  q2d_test::DecodedVX vx;
  ASSERT_TRUE(vx.run([&] { r.begin(); }));
  EXPECT_EQ(vesper::vx::shadow().mat_color[0], 0xFFFFFF7Fu) << "white, alpha step 127";
  Matrix34 m = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, -10}}};
  // The level changes the number of sides but not of primitives: each pass is two fans and a
  // strip, so three passes make nine here, against six for the frame copy.
  EXPECT_EQ(primitives(vx, [&] { r.drawVolume(m, 2); }), 9u) << "three passes of fan, fan, strip";
  EXPECT_EQ(vx.state().depth_test, 0);
  EXPECT_EQ(vx.state().blend_mode, VX_BM_SUBTRACT);
  EXPECT_EQ(vx.state().cull_mode, VX_CULL_BACK);
  ASSERT_TRUE(vx.run([&] { r.end(); }));
  EXPECT_EQ(vx.state().blend_src, 6u);
  EXPECT_EQ(vx.state().blend_dst, 7u);
}

// The bits 0x10 and 0x20 of mLod say that viewport 0 or 1 sees the creature. Viewport 1 draws the
// seen and the forced shadow, and viewport 0 draws all three.
TEST_F(ShadowMgrTest, TheDrawPassTakesVisibleOrForcedShadowsOfItsViewport) {
  Game::ShadowMgr& mgr = ready(2);
  Caster seen;
  Caster hidden;
  Caster forced;
  for (Caster* c : {&seen, &hidden, &forced}) {
    c->param.mRadius = 1.5f;
    c->param.mHeight = 5.0f;
    c->param.mPosition = Vector3f(0.0f, 0.0f, -10.0f);
    mgr.addShadow(c);
    mgr.enableShadow(c);
  }
  seen.mLod = 0x10 | 0x20;
  hidden.mLod = 0x10;  // viewport 0 only
  forced.mLod = 0x10;
  // Forced after the loop has enabled the shadow, since enabling can clear a force flag.
  mgr.setForceVisible(&forced, true);
  mgr.update();
  Graphics graphics;
  q2d_test::DecodedVX vx;
  // The clearing quad, two volumes of two passes of three, the final quad.
  EXPECT_EQ(primitives(vx, [&] { mgr.draw(graphics, 1); }), 1u + 2u * 6u + 1u);
  EXPECT_EQ(primitives(vx, [&] { mgr.draw(graphics, 0); }), 1u + 3u * 6u + 1u);
  seen.wants = false;
  // No update runs in between: the draw asks the creature itself, so a shadow no longer wanted
  // goes at once.
  EXPECT_EQ(primitives(vx, [&] { mgr.draw(graphics, 0); }), 1u + 2u * 6u + 1u);
  viewports_[1]->mFlags = Viewport::kDisabled;
  // A disabled viewport skips even the clearing and the final quad, unlike one that merely has no
  // shadow to draw.
  EXPECT_EQ(primitives(vx, [&] { mgr.draw(graphics, 1); }), 0u);
}

TEST_F(ShadowMgrTest, AJointShadowIsDrawnWhereItsCreatureIsSeenOrForcedAndOnlyWhileItWantsOne) {
  Game::ShadowMgr& mgr = ready(2);
  Caster walker;
  walker.mLod = 0x10;  // seen in viewport 0 only
  auto* root = new Game::JointShadowRootNode(&mgr, &walker);
  auto* joint = new Game::JointShadowNode(2);
  root->add(joint);
  // There is no addShadow here, so the walker has no simple node and the one volume counted below
  // is the joint's. Enabling works on the joint root alone.
  mgr.enableShadow(&walker);
  mgr.update();
  Graphics graphics;
  q2d_test::DecodedVX vx;
  // The clearing quad, one volume of two passes of three, the final quad.
  EXPECT_EQ(primitives(vx, [&] { mgr.draw(graphics, 0); }), 1u + 6u + 1u);
  // Nothing is seen in viewport 1, yet the two quads are still drawn: the pass runs whenever the
  // viewport is enabled.
  EXPECT_EQ(primitives(vx, [&] { mgr.draw(graphics, 1); }), 1u + 1u);
  mgr.setForceVisible(&walker, true);
  EXPECT_EQ(primitives(vx, [&] { mgr.draw(graphics, 1); }), 1u + 6u + 1u);
  // A creature that wants no shadow has its volumes left unplaced by the
  // update: they are not drawn, forced or not.
  walker.wants = false;
  EXPECT_EQ(primitives(vx, [&] { mgr.draw(graphics, 1); }), 1u + 1u);
  EXPECT_EQ(primitives(vx, [&] { mgr.draw(graphics, 0); }), 1u + 1u);
  // Taken out of the manager before the nodes are deleted, so that its lists hold no pointer to
  // them when TearDown deletes it.
  mgr.delShadow(&walker);
  delete joint;
  delete root;
}

}  // namespace

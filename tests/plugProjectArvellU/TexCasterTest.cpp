// Texture casters: the decal texture from its archive, casters over the
// map's triangles or the flat square, their turned texture coordinates and
// display lists, the fades and the drawing state.
#include "Game/TexCaster.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "Game/MapMgr.h"
#include "Quarto/Q2D/Q2DTestVX.h"
#include "plugProjectArvellU/WorldFixture.h"
#include "support/game_boot_files.h"
#include "support/rarc_writer.h"
#include "support/world_writers.h"
#include "sysCommonU/SysMath.h"
#include "sysCommonU/TriDivider.h"
#include "sysVTU/System.h"
#include "vesper/vx/pixel.h"

namespace {

using world_test::WorldTest;

// Gives `count` triangles around the request, each lifted as asked.
struct TriangleMap : public Game::MapMgr {
  // The queries before gatherTriangles are stubs: a zero rectangle, height 0, no ray hit, and
  // probe arguments left as they came.
  void getBoundBox2d(float rect[4]) override { rect[0] = rect[1] = rect[2] = rect[3] = 0.0f; }
  void getBoundBox(BoundBox&) override {}
  bool findRayIntersection(RayProbe&) override { return false; }
  void traceMove(MoveInfo&, float) override {}
  float getHeight(const Vector3f&) override { return 0.0f; }
  void getGroundInfo(TriangleProbe&) override {}
  void gatherTriangles(TriangleGather& request) override {
    // Copied before anything is filled in, so last shows what the caster asked for, not the answer
    // it got.
    last = request;
    // With no triangles the request goes back untouched, which is how the flat-floor test reaches
    // the caster's own square.
    if (count == 0) return;
    request.mVertices = static_cast<Vector3f*>(QKRHeap::alloc(sizeof(Vector3f) * 3 * count, 4, nullptr));
    for (int i = 0; i < 3 * count; ++i) {
      // Each vertex steps 1 along x and 2 back along z, so no two are alike and a copied one can
      // be traced by its index. The height is the requested lift plus 1, without the request's own
      // y.
      request.mVertices[i] = Vector3f(request.mPosition.x + static_cast<float>(i), request.mLift + 1.0f,
                                      request.mPosition.z - static_cast<float>(2 * i));
    }
    request.mTriangleCount = count;
  }
  int count = 0;
  TriangleGather last;
};

// Both variants hold the same picture; without the texture only the entry's name differs, so the
// archive is present but a lookup of tex.bti finds nothing.
std::vector<std::uint8_t> casterArchive(bool withTexture) {
  test_support::RarcWriter archive("arc");
  archive.add(withTexture ? "tex.bti" : "other.bti", test_support::intensity_picture(8, 8, 0x80));
  return archive.build();
}

class TexCasterTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    kit().insertDisc(test_support::water_files());
    sys->mDeltaTime = 1.0f / 60.0f;
  }
  void TearDown() override {
    // The manager goes first, while the map and the world it was made in still exist. A test that
    // never called map() deletes a null pointer here, which does nothing.
    TexCaster::Mgr::destroy();
    delete map_;
    WorldTest::TearDown();
  }
  TexCaster::Mgr& ready() {
    // The archive has to be on the disc before create(), which asserts when it is missing.
    kit().insertDisc({{"/user/Arvell/texCaster/arc.szs", casterArchive(true)}});
    TexCaster::Mgr::create();
    EXPECT_NE(TexCaster::mgr, nullptr);
    return *TexCaster::mgr;
  }
  // Installs the map as the global one and hands it to the fixture, which deletes it in TearDown.
  // Call it once per test, before makeCaster, since map_ remembers a single map.
  TriangleMap& map() {
    map_ = new TriangleMap();
    Game::mapMgr = map_;
    return *map_;
  }

  TriangleMap* map_ = nullptr;
  common_test::PanicCapture panics_;
};

TEST_F(TexCasterTest, AFlatFloorWithoutTrianglesGetsTwoTrianglesJustAboveTheCentre) {
  TexCaster::Mgr& mgr = ready();
  map();
  TexCaster::Caster* c = mgr.makeCaster(Sys::Sphere(Vector3f(100.0f, 50.0f, -20.0f), 32.0f), 0.0f);
  EXPECT_EQ(map_->last.mRadius, 32.0f);
  EXPECT_FLOAT_EQ(map_->last.mLift, 0.22f);
  EXPECT_FLOAT_EQ(map_->last.mMinNormalY, 0.5f);
  ASSERT_EQ(c->mTriangleCount, 2);
  // All six corners lie exactly one radius from the centre along both x and z, a square 64 wide at
  // height 50 + 0.22. The absolute values leave the order of the corners open.
  for (int k = 0; k < 6; ++k) {
    EXPECT_FLOAT_EQ(c->mPositions[k][1], 50.22f) << k;
    EXPECT_FLOAT_EQ(std::abs(c->mPositions[k][0] - 100.0f), 32.0f) << k;
    EXPECT_FLOAT_EQ(std::abs(c->mPositions[k][2] + 20.0f), 32.0f) << k;
  }
  // 0x90 with six vertices, each position k and coordinate k: 27 bytes in
  // a list of (24 + 34) rounded down to 32.
  ASSERT_EQ(c->mDisplayListSize, 32u);
  // After the opcode comes the count in two bytes, high byte first, then four bytes per vertex: a
  // two-byte position index and a two-byte coordinate index. 3 + 6 * 4 = 27, and the last five
  // zeros pad the list to 32.
  const std::vector<std::uint8_t> expected = {0x90, 0, 6, 0, 0, 0, 0, 0, 1, 0, 1, 0, 2, 0, 2,
                                              0,    3, 0, 3, 0, 4, 0, 4, 0, 5, 0, 5, 0, 0, 0, 0, 0};
  EXPECT_EQ(std::vector<std::uint8_t>(c->mDisplayList, c->mDisplayList + 32), expected);
  EXPECT_EQ(c->mState, TexCaster::Caster::kHidden);
  EXPECT_EQ(mgr.mRoot.getChildCount(), 1);
}

TEST_F(TexCasterTest, TheMapsTrianglesAreCopiedAndTheListGrowsWithThem) {
  TexCaster::Mgr& mgr = ready();
  map().count = 3;
  TexCaster::Caster* c = mgr.makeCaster(Sys::Sphere(Vector3f(10.0f, 0.0f, 5.0f), 8.0f), 0.0f);
  ASSERT_EQ(c->mTriangleCount, 3);
  // Vertex 7 is the second corner of the third triangle: x is 10 + 7 and z is 5 - 2 * 7.
  EXPECT_FLOAT_EQ(c->mPositions[7][0], 17.0f);
  EXPECT_FLOAT_EQ(c->mPositions[7][2], 5.0f - 14.0f);
  // (36 + 34) rounded down: 64 for 39 bytes of commands.
  EXPECT_EQ(c->mDisplayListSize, 64u);
  EXPECT_EQ(c->mDisplayList[2], 9);
  // Vertex 8 starts at byte 3 + 8 * 4 = 35, so the low bytes of its two indices are 36 and 38.
  // Byte 39 is the first of the padding.
  EXPECT_EQ(c->mDisplayList[3 + 8 * 4 + 1], 8);
  EXPECT_EQ(c->mDisplayList[3 + 8 * 4 + 3], 8);
  EXPECT_EQ(c->mDisplayList[39], 0);
  // Ten triangles need 3 + 30 * 4 = 123 bytes; 120 + 34 = 154 rounds down to 128, which still
  // holds them.
  EXPECT_EQ(TexCaster::Caster::listSize(10), 128u);
}

TEST_F(TexCasterTest, TextureCoordinatesTurnWithTheAngleAndScaleWithTheRadius) {
  // One corner on +x, one on +z and one at the centre, so each expected value depends on a single
  // axis and the centre must stay at 0.5, 0.5 whatever the angle.
  const Vector3f corners[3] = {Vector3f(16.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 16.0f), Vector3f(0.0f, 0.0f, 0.0f)};
  const struct {
    float angle;
    float radius;
    float u[3];
    float v[3];
  } table[] = {
      // s = 30 / 32 / 32: 16 along +x is 0.96875 across.
      {0.0f, 32.0f, {0.96875f, 0.5f, 0.5f}, {0.5f, 0.96875f, 0.5f}},
      {kHalfPi, 32.0f, {0.5f, 0.96875f, 0.5f}, {0.03125f, 0.5f, 0.5f}},
      // Radius 16 doubles the scale.
      {0.0f, 16.0f, {1.4375f, 0.5f, 0.5f}, {0.5f, 1.4375f, 0.5f}},
  };
  for (const auto& row : table) {
    TexCaster::Caster c;
    // build() is called directly, so neither a manager nor a map is needed. A quarter turn moves
    // the +x corner from u to v with its sign reversed: 0.5 - 0.46875 = 0.03125.
    c.build(Sys::Sphere(Vector3f(0.0f, 0.0f, 0.0f), row.radius), row.angle, corners, 1);
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(c.mTexCoords[k][0], row.u[k], 1e-6f) << row.angle << " " << k;
      EXPECT_NEAR(c.mTexCoords[k][1], row.v[k], 1e-6f) << row.angle << " " << k;
    }
  }
}

TEST_F(TexCasterTest, FadesRunAtTheirRateAndRefuseNoTime) {
  TexCaster::Caster c;
  c.fadeIn(0.5f);
  int frames = 0;
  // Half a second gives a rate of 2 per second, 2/60 a step, hence 30 steps. The limit of 100 ends
  // the loop if a fade never finishes.
  while (c.mState == TexCaster::Caster::kFadingIn && frames < 100) {
    c.advanceFade(1.0f / 60.0f);
    ++frames;
  }
  EXPECT_EQ(frames, 30);
  // Compared exactly: a finished fade has to land on 1 itself, not on a rounded sum near it.
  EXPECT_EQ(c.mAlpha, 1.0f);
  EXPECT_EQ(c.mState, TexCaster::Caster::kShown);
  c.fadeOut(0.25f);
  frames = 0;
  while (c.mState == TexCaster::Caster::kFadingOut && frames < 100) {
    c.advanceFade(1.0f / 60.0f);
    ++frames;
  }
  // 15 steps of 4/60 leave a rounding crumb above 0.
  EXPECT_GE(frames, 15);
  EXPECT_LE(frames, 16);
  EXPECT_EQ(c.mState, TexCaster::Caster::kHidden);
  EXPECT_EQ(c.mAlpha, 0.0f);
  // A fade of zero length would have no finite rate; it asserts and leaves the caster hidden.
  c.fadeIn(0.0f);
  EXPECT_EQ(panics_.only(), "T2Assert");
  EXPECT_EQ(c.mState, TexCaster::Caster::kHidden);
}

TEST_F(TexCasterTest, TheManagerNeedsItsArchiveAndTexture) {
  TexCaster::Mgr::create();
  EXPECT_EQ(panics_.only(), "T2Assert");
  TexCaster::Mgr::destroy();
  // Cleared so that the next check sees only the message of the second create(), whose archive
  // opens but lacks the texture.
  panics_.messages().clear();
  kit().insertDisc({{"/user/Arvell/texCaster/arc.szs", casterArchive(false)}});
  TexCaster::Mgr::create();
  EXPECT_EQ(panics_.only(), "T2Assert");
  // The manager exists even after the failed lookup, just with no texture counted.
  EXPECT_EQ(TexCaster::mgr->mTextureCount, 0);
  TexCaster::Mgr::destroy();
  EXPECT_EQ(TexCaster::mgr, nullptr);
}

TEST_F(TexCasterTest, DrawingBlendsByAlphaOverTheDepthWithoutWritingIt) {
  TexCaster::Mgr& mgr = ready();
  EXPECT_EQ(panics_.only(), "");
  ASSERT_EQ(mgr.mTextureCount, 1);
  map();
  TexCaster::Caster* a = mgr.makeCaster(Sys::Sphere(Vector3f(0.0f, 0.0f, 0.0f), 10.0f), 0.3f);
  TexCaster::Caster* b = mgr.makeCaster(Sys::Sphere(Vector3f(50.0f, 0.0f, 0.0f), 10.0f), 1.3f);
  // One caster is fully shown and the other has just begun to fade in, so both visible states pass
  // through the same draw.
  a->show();
  b->fadeIn(0.5f);
  q2d_test::DecodedVX vx;
  // The renderer may merge neighbouring draws, so merged ones are added to the count; two casters
  // give 2 either way.
  const std::size_t before = vx.draws().size() + vx.renderer().merged_draws();
  ASSERT_TRUE(vx.run([&] { mgr.draw(); }));
  EXPECT_EQ(vx.draws().size() + vx.renderer().merged_draws() - before, 2u);
  EXPECT_EQ(vx.state().cull_mode, VX_CULL_NONE);
  EXPECT_EQ(vx.state().blend_mode, VX_BM_BLEND);
  EXPECT_EQ(vx.state().blend_src, 4u);
  EXPECT_EQ(vx.state().blend_dst, 5u);
  EXPECT_EQ(vx.state().depth_test, 1);
  EXPECT_EQ(vx.state().depth_update, 0);
  EXPECT_EQ(vx.state().depth_func, 3u);
  EXPECT_EQ(vx.state().num_tev_stages, 1);
  // The last caster drew with its faded alpha in register colour 0.
  EXPECT_FLOAT_EQ(b->mAlpha, 2.0f / 60.0f);
}

}  // namespace

// The radar image is painted only on request: the corner in black, one
// textured quad per visited unit that has a radar texture, the copy into
// the image, the corner in black again.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "CaveGenFixture.h"
#include "Game/Cave/RandMapMgr.h"
#include "Quarto/Q2D/Q2DTestVX.h"
#include "Quarto/QUtility/QUTTexture.h"
#include "qstl/runtime/widescreen.h"
#include "sysVTU/Graphics.h"

namespace cave_gen_test {
namespace {

using namespace Game::Cave;

std::size_t primitives(q2d_test::DecodedVX& vx, const std::function<void()>& body) {
  const std::size_t before = vx.draws().size() + vx.renderer().merged_draws();
  EXPECT_TRUE(vx.run(body));
  return vx.draws().size() + vx.renderer().merged_draws() - before;
}

class RandMapRadarTest : public CaveGenTest {};

TEST_F(RandMapRadarTest, ARequestPaintsTheVisitedUnitsThatHaveATextureAndCopiesTheCorner) {
  seed(41);
  const std::vector<cave_units::UnitDef> defs = {
      {"R3", 3, 1, 1, {{0, 0, {}}, {2, 2, {}}}, {{7, 0, 0, 0, 0, 0, 1, 1}}},
      {"K", 1, 1, 0, {{0, 0, {}}}, {}},
      {"W", 1, 1, 2, {{0, 0, {}}, {2, 0, {}}}, {}},
  };
  units_ = cave_units::build(defs);
  GeneratedRandMapMgr mgr(0);
  mgr.setup(units_, 3, nullptr, false, nullptr);
  RandMapUnit& layout = *mgr.mMapUnit;
  MapNode* room = layout.place(unit(*mgr.mContext, "R3", 0), 0, 1, false);
  MapNode* cap = layout.place(unit(*mgr.mContext, "K", 2), 0, 0, false);
  MapNode* way = layout.place(unit(*mgr.mContext, "W", 0), 2, 2, false);
  room->linkDoors(0, cap, 0);
  room->linkDoors(1, way, 0);
  layout.place(unit(*mgr.mContext, "K", 1), 5, 5, false);
  mgr.makeRadarTexture();
  // An 8 x 8 intensity image for the room and the caps; none for W.
  static std::uint8_t image[32 + 64] = {};
  image[0] = 1;
  image[3] = 8;
  image[5] = 8;
  image[31] = 32;
  QUTTexture texture;
  texture.storeImage(image, 0);
  mgr.setUnitTexture(0, &texture);
  mgr.setUnitTexture(1, &texture);
  EXPECT_EQ(room->mUnit->mSpec->mRadarTexture, &texture);

  Graphics graphics;
  q2d_test::DecodedVX vx;
  const float scale = qstl::widescreen::effective_scale();
  mgr.markVisited(Vector3f(255.0f, 0.0f, 255.0f));
  mgr.markVisited(Vector3f(425.0f, 0.0f, 425.0f));
  ASSERT_EQ(mgr.mContext->mVisited.getChildCount(), 3);
  // Revealing does not paint; only a request does, once.
  EXPECT_EQ(primitives(vx, [&] { mgr.drawRadar(graphics); }), 0u);
  mgr.requestRadarRedraw();
  // The corner, the room and its cap (the corridor has no texture), the
  // corner again.
  EXPECT_EQ(primitives(vx, [&] { mgr.drawRadar(graphics); }), 4u);
  const std::vector<vesper::vx::cmd::DrawRecord> draws = vx.draws();
  ASSERT_GE(draws.size(), 2u);
  EXPECT_EQ(draws.front().dst_alpha, 0);
  EXPECT_EQ(draws.back().dst_alpha, 0);
  EXPECT_EQ(vx.state().dst_alpha, -1);
  EXPECT_EQ(vx.state().copy_src[0], 0u);
  EXPECT_EQ(vx.state().copy_src[1], 0u);
  EXPECT_EQ(vx.state().copy_src[2], mgr.getRadarTexture()->getWidth());
  EXPECT_EQ(vx.state().copy_src[3], mgr.getRadarTexture()->getHeight());
  EXPECT_EQ(vx.state().copy_dst_format, 0x20u);
  EXPECT_FALSE(mgr.mRadarRequest);
  EXPECT_EQ(qstl::widescreen::effective_scale(), scale);
  EXPECT_EQ(primitives(vx, [&] { mgr.drawRadar(graphics); }), 0u);
  texture.releaseOwned();
}

}  // namespace
}  // namespace cave_gen_test

// The kit's 3D default state as a command stream (a golden dump), the
// texture cache regions and the matrix array count.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Quarto/Q2D/Q2DTestVX.h"
#include "Quarto/Q3D/Q3DModelData.h"
#include "Quarto/Q3D/Q3DSys.h"
#include "vesper/vx/display_list.h"
#include "vesper/vx/pixel.h"
#include "vesper/vx/tev.h"

namespace {

// The initDrawState stream, reviewed once: cull, clip and pixel state,
// vertex format 0, eight dummy texture loads (their escapes with the
// host pointer, object id and revision zeroed), TEV orders, ten identity
// texture matrices, indirect matrices, channel colours and controls,
// texgens, konst and TEV colours, sixteen stages, swap tables, direct
// stages and the texture cache regions.
const std::uint8_t kGolden[] = {
#include "Q3DDrawStateGolden.inc"
};

std::vector<std::uint8_t> record(void (*body)()) {
  static std::vector<std::uint8_t> buffer(64 * 1024);
  vesper::vx::begin_display_list(buffer.data(), static_cast<std::uint32_t>(buffer.size()));
  body();
  const std::uint32_t size = vesper::vx::end_display_list();
  return {buffer.begin(), buffer.begin() + size};
}

// Zeroes what differs between runs in the texture-object escapes.
void maskTextureEscapes(std::vector<std::uint8_t>& d) {
  for (std::size_t at = 0; at + 40 <= d.size(); ++at) {
    if (d[at] == 0x50 && d[at + 1] == 0x00 && d[at + 2] == 0x30 && d[at + 3] < 8) {
      std::memset(&d[at + 4], 0, 8);       // image pointer
      std::memset(&d[at + 4 + 25], 0, 8);  // object id, revision
      at += 36;
    }
  }
}

TEST(Q3DDrawStateTest, InitDrawStateWritesTheGoldenStream) {
  q2d_test::DecodedVX vx;
  q3dSys.reset();
  std::vector<std::uint8_t> stream = record([] { q3dSys.initDrawState(); });
  maskTextureEscapes(stream);
  const std::vector<std::uint8_t> golden(kGolden, kGolden + sizeof kGolden);
  if (stream != golden) {
    std::string dump;
    char line[8];
    for (std::size_t i = 0; i < stream.size(); ++i) {
      std::snprintf(line, sizeof line, "0x%02X,", stream[i]);
      dump += line;
      dump += (i % 16 == 15) ? "\n" : " ";
    }
    ADD_FAILURE() << "stream of " << stream.size() << " bytes differs from the golden "
                  << golden.size() << ":\n"
                  << dump;
  }
  EXPECT_EQ(q3dSys.mTexRegionCount, 8u);

  // Decoded, the stream leaves the kit's defaults in the VX state.
  ASSERT_TRUE(vx.run([] { q3dSys.initDrawState(); }));
  const vesper::vx::VxState& state = vx.state();
  EXPECT_EQ(state.blend_mode, 1u);
  EXPECT_EQ(state.blend_src, 4u);
  EXPECT_EQ(state.blend_dst, 5u);
  EXPECT_EQ(state.depth_func, 3u);
  EXPECT_EQ(state.depth_test, 1);
  EXPECT_EQ(state.depth_update, 1);
  EXPECT_EQ(state.alpha_func0, 7u);
  EXPECT_EQ(state.num_channels, 1);
  EXPECT_EQ(state.num_tex_gens, 1);
  EXPECT_EQ(state.num_tev_stages, 1);
  EXPECT_EQ(state.num_ind_stages, 0);
  EXPECT_EQ(state.swap_tables[2][0], 1u);
  EXPECT_EQ(state.swap_tables[3][3], 3u);
}

TEST(Q3DDrawStateTest, ReinitGraphicsLeavesTheLighterDefaults) {
  q2d_test::DecodedVX vx;
  q3dSys.reset();
  ASSERT_TRUE(vx.run([] {
    vesper::vx::set_blend_mode(1, 4, 5, 5);
    vesper::vx::set_num_tev_stages(4);
    q3dSys.reinitGraphics();
  }));
  const vesper::vx::VxState& s = vx.state();
  EXPECT_EQ(s.num_channels, 0);
  EXPECT_EQ(s.num_tex_gens, 1);
  EXPECT_EQ(s.num_tev_stages, 1);
  EXPECT_EQ(s.num_ind_stages, 0);
  EXPECT_EQ(s.blend_mode, 0u);
  EXPECT_EQ(s.alpha_update, 1);
  EXPECT_EQ(s.depth_func, 3u);
  EXPECT_EQ(s.alpha_func1, 7u);
  EXPECT_EQ(s.swap_tables[1][0], 0u);
  EXPECT_EQ(s.swap_tables[1][3], 3u);
}

TEST(Q3DDrawStateTest, TexCacheRegionCodes) {
  struct Case {
    std::uint32_t code, count;
    std::size_t bytes;  // 10 per region (even and odd BP writes)
  };
  const Case cases[] = {{0, 8, 80}, {1, 4, 40}, {2, 1, 10}, {3, 0, 0}};
  for (const Case& c : cases) {
    q3dSys.reset();
    static std::uint32_t code;
    code = c.code;
    std::vector<std::uint8_t> stream = record([] { q3dSys.setTexCacheRegion(code); });
    EXPECT_EQ(q3dSys.mTexRegionCount, c.count) << c.code;
    std::size_t writes = 0;
    for (std::size_t at = 0; at + 5 <= stream.size(); at += 5) writes += stream[at] == 0x61;
    EXPECT_EQ(writes * 5, c.bytes) << c.code;
  }
  // Code 2: one region, map 0, even at 0 and odd at 0x80000 (code + 3 =
  // size 5 in both size fields).
  q3dSys.reset();
  std::vector<std::uint8_t> one = record([] { q3dSys.setTexCacheRegion(2); });
  ASSERT_GE(one.size(), 10u);
  const std::uint8_t even[5] = {0x61, 0x8C, 0x00 | (5 << 2) | (5 >> 1), 0x80, 0x00};
  EXPECT_EQ(std::memcmp(one.data(), even, 5), 0);
  EXPECT_EQ(one[5], 0x61);
  EXPECT_EQ(one[6], 0x90);
}

TEST(Q3DDrawStateTest, MatrixArrayCountIsTheLargestModelCount) {
  q3dSys.reset();
  EXPECT_EQ(q3dSys.matrixArrayCount(), 10);
  Q3DModelData data;
  data.mJointTree.mJointNum = 3;
  data.mJointTree.mDrawMtxData.mDrawMtxNum = 7;
  data.mJointTree.mDrawMtxData.mSingleJointNum = 2;
  q3dSys.mModelData = &data;
  EXPECT_EQ(q3dSys.matrixArrayCount(), 7);
  data.mJointTree.mJointNum = 12;
  EXPECT_EQ(q3dSys.matrixArrayCount(), 12);
  q3dSys.reset();
}

}  // namespace

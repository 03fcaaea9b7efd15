// The radar image of a generated floor: the visited units' own radar
// textures, turned to their rotation, painted into the frame buffer's
// top-left corner, copied into the image and painted over again.
#include <cstring>

#include "Game/Cave/RandMapMgr.h"
#include "Game/Cave/RandMapUnits.h"
#include "Quarto/QUtility/QUTTexture.h"
#include "qstl/runtime/widescreen.h"
#include "sysVTU/Graphics.h"
#include "vesper/vx/channel_color.h"
#include "vesper/vx/enums.h"
#include "vesper/vx/pixel.h"
#include "vesper/vx/primitive.h"
#include "vesper/vx/tev.h"
#include "vesper/vx/transform.h"
#include "vesper/vx/vertex_format.h"

namespace Game {
namespace Cave {

namespace {

namespace vx = vesper::vx;

// A colour of four bytes in memory order.
std::uint32_t colour(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
  const std::uint8_t bytes[4] = {r, g, b, a};
  std::uint32_t value = 0;
  std::memcpy(&value, bytes, sizeof value);
  return value;
}
constexpr std::uint32_t kCopyFormat = 0x20;
constexpr int kCellPixels = 8;

// The corner of the radar image's size in opaque black.
void paintCorner(Graphics& graphics, float w, float h) {
  graphics.mOrthoGraph.setPort();
  vx::set_color_update(true);
  vx::set_alpha_update(true);
  vx::set_dst_alpha(true, 0);
  vx::set_cull_mode(VX_CULL_BACK);
  vx::set_z_mode(false, 0, false);
  vx::set_blend_mode(VX_BM_BLEND, 4, 5, 0);
  vx::set_num_chans(1);
  vx::set_chan_mat_color(VX_COLOR0A0, colour(0, 0, 0, 255));
  vx::set_chan_ctrl(VX_COLOR0A0, false, 0, 0, 0, VX_DF_NONE, VX_AF_NONE);
  vx::set_num_tev_stages(1);
  vx::set_tev_order(0, 255, 255, VX_COLOR0A0);
  vx::set_tev_op(0, 4);
  vx::clear_vtx_desc();
  vx::set_vtx_desc(VX_VA_POS, VX_DIRECT);
  vx::set_vtx_attr_fmt(0, VX_VA_POS, VX_POS_XYZ, VX_F32, 0);
  VXBegin(VX_QUADS, 0, 4);
  vx::position3f32(0.0f, 0.0f, 0.0f);
  vx::position3f32(w, 0.0f, 0.0f);
  vx::position3f32(w, h, 0.0f);
  vx::position3f32(0.0f, h, 0.0f);
  VXEnd();
  vx::set_dst_alpha(false, 0);
}

// Texture coordinates of the four corners (x0 z0, x1 z0, x1 z1, x0 z1) by
// rotation; 16 is 1 with four fraction bits.
constexpr std::uint8_t kCornerUV[4][4][2] = {
    {{0, 0}, {16, 0}, {16, 16}, {0, 16}},
    {{0, 16}, {0, 0}, {16, 0}, {16, 16}},
    {{16, 16}, {0, 16}, {0, 0}, {16, 0}},
    {{16, 0}, {16, 16}, {0, 16}, {0, 0}},
};

}  // namespace

void GeneratedRandMapMgr::drawRadar(Graphics& graphics) {
  if (!mRadarRequest) return;
  if (mRadarTexture == nullptr || mContext == nullptr) {
    mRadarRequest = false;
    return;
  }
  qstl::widescreen::suspend();
  const float w = static_cast<float>(mRadarTexture->getWidth());
  const float h = static_cast<float>(mRadarTexture->getHeight());
  paintCorner(graphics, w, h);
  graphics.setupTexturedPrimDraw();
  vx::set_chan_mat_color(VX_COLOR0A0, colour(255, 255, 255, 255));
  for (MapNode* n = mContext->mVisited.first(); n != nullptr; n = n->next()) {
    QUTTexture* texture = n->mUnit != nullptr ? n->mUnit->mSpec->mRadarTexture : nullptr;
    if (texture == nullptr) continue;
    texture->load(0);
    const float x0 = static_cast<float>(n->mX * kCellPixels);
    const float z0 = static_cast<float>(n->mZ * kCellPixels);
    const float x1 = x0 + static_cast<float>(n->sizeX() * kCellPixels);
    const float z1 = z0 + static_cast<float>(n->sizeZ() * kCellPixels);
    const float corners[4][2] = {{x0, z0}, {x1, z0}, {x1, z1}, {x0, z1}};
    const auto& uv = kCornerUV[n->rotation() & 3];
    VXBegin(VX_QUADS, 0, 4);
    for (int k = 0; k < 4; ++k) {
      vx::position3f32(corners[k][0], corners[k][1], 0.0f);
      vx::tex_coord2u8(uv[k][0], uv[k][1]);
    }
    VXEnd();
  }
  mRadarTexture->capture(0, 0, kCopyFormat, false, false);
  paintCorner(graphics, w, h);
  qstl::widescreen::resume();
  mRadarRequest = false;
}

}  // namespace Cave
}  // namespace Game

// The versus card machine's 2D drawing: each active wheel's drum of
// twelve lit card bands, the stopped card face-on over its scrolling
// highlight with the use prompt, and the four stock lamps.
#include "Game/VsCardMgr.h"

#include <cstring>

#include "Game/MoviePlayer.h"
#include "Quarto/Q2D/Q2DGrafContext.h"
#include "Quarto/Q3D/Q3DSys.h"
#include "sysCommonU/Matrix34.h"
#include "sysCommonU/SysMath.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/GameConfig.h"
#include "sysVTU/Graphics.h"
#include "vesper/vx/channel_color.h"
#include "vesper/vx/enums.h"
#include "vesper/vx/pixel.h"
#include "vesper/vx/primitive.h"
#include "vesper/vx/tev.h"
#include "vesper/vx/transform.h"
#include "vesper/vx/vertex_format.h"

namespace Game {
namespace VsGame {

namespace {

namespace vx = vesper::vx;

constexpr const char* kDrawFile = "src/plugProjectArvellU/vsCardMgr";
constexpr float kTwoPi = 6.2831855f;
// The drum is turned half a card further than the wheel's angle.
constexpr float kDrumTurn = 3.1415927f / 12.0f;
constexpr int kBandSegments = 32;
constexpr float kDrumRadius = 40.0f;
constexpr std::uint32_t kBlendSrcAlpha = 4;
constexpr std::uint32_t kBlendInvSrcAlpha = 5;
constexpr std::uint32_t kTevModulate = 0;
constexpr std::uint32_t kSourceRegister = 0;
constexpr std::uint32_t kCompareAlways = 7;
// The lamps' row: its first lamp, the pitch and the height above the
// drum; a lamp's and the prompt's half sizes.
constexpr float kLampLeft = 515.0f - 22.4f;
constexpr float kLampPitch = 16.0f;
constexpr float kLampRise = 80.0f;
constexpr float kLampHalf = 6.0f;
constexpr float kPromptHalfWidth = 24.0f;
constexpr float kPromptHalfHeight = 8.0f;
constexpr float kPromptGap = 14.0f;
// The highlight reaches past the card by half.
constexpr float kHighlightScale = 1.5f;

// A colour of four bytes in memory order.
std::uint32_t colour(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
  const std::uint8_t bytes[4] = {r, g, b, a};
  std::uint32_t value = 0;
  std::memcpy(&value, bytes, sizeof value);
  return value;
}

void loadMatrix(const float m[3][4]) {
  vx::load_pos_mtx_imm(m, 0);
  vx::load_nrm_mtx_imm(m, 0);
  vx::set_current_mtx(0);
}

void loadIdentity() {
  const float identity[3][4] = {{1.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f, 0.0f}};
  loadMatrix(identity);
}

// One texture over the vertex colour, blended by alpha, no depth.
void setUpTexturedStage() {
  vx::set_num_tex_gens(1);
  vx::set_tex_coord_gen2(0, VX_TG_MTX2x4, VX_TG_TEX0, VX_IDENTITY, false, VX_PTIDENTITY);
  vx::set_num_tev_stages(1);
  vx::set_tev_order(0, 0, 0, VX_COLOR0A0);
  vx::set_tev_op(0, kTevModulate);
  vx::set_z_mode(false, kCompareAlways, false);
  vx::set_cull_mode(VX_CULL_NONE);
  vx::set_blend_mode(VX_BM_BLEND, kBlendSrcAlpha, kBlendInvSrcAlpha, 0);
}

// Flat quads: positions and texture coordinates, the channel's material
// colour unlit.
void setUpQuads() {
  vx::invalidate_vtx_cache();
  vx::clear_vtx_desc();
  vx::set_vtx_desc(VX_VA_POS, VX_DIRECT);
  vx::set_vtx_desc(VX_VA_TEX0, VX_DIRECT);
  vx::set_vtx_attr_fmt(0, VX_VA_POS, VX_POS_XYZ, VX_F32, 0);
  vx::set_vtx_attr_fmt(0, VX_VA_TEX0, VX_TEX_ST, VX_F32, 0);
  vx::set_num_chans(1);
  vx::set_chan_ctrl(VX_COLOR0A0, false, kSourceRegister, kSourceRegister, 0, VX_DF_NONE, VX_AF_NONE);
  setUpTexturedStage();
  loadIdentity();
}

// A quad of the texture centred at (x, y), half sizes hw and hh, turned
// by `turn` radians, with the texture scrolled by `scroll` across.
void drawQuad(QUTTexture& texture, float x, float y, float hw, float hh, std::uint8_t alpha, float turn = 0.0f,
              float scroll = 0.0f) {
  texture.load(0);
  vx::set_chan_mat_color(VX_COLOR0A0, colour(255, 255, 255, alpha));
  const float c = cosByTable(turn);
  const float s = sinByTable(turn);
  const float corners[4][2] = {{-hw, -hh}, {hw, -hh}, {hw, hh}, {-hw, hh}};
  const float uv[4][2] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}};
  VXBegin(VX_QUADS, 0, 4);
  for (int k = 0; k < 4; ++k) {
    const float cx = corners[k][0];
    const float cy = corners[k][1];
    vx::position3f32(x + cx * c - cy * s, y + cx * s + cy * c, 0.0f);
    vx::tex_coord2f32(uv[k][0] + scroll, uv[k][1]);
  }
  VXEnd();
}

}  // namespace

void VsCardMgr::draw(Graphics& graphics) {
  if (moviePlayer != nullptr && moviePlayer->isPlaying()) return;
  for (const CardSlot& slot : mSlots) {
    if (slot.mState == CardSlot::kIdle) continue;
    if (slot.mShowMode != 0 && slot.mReady != 0 && (slot.mShownCard < 0 || slot.mShownCard >= kCardCount)) {
      Sys::panic(kDrawFile, __LINE__, "%d", slot.mShownCard);
      continue;
    }
    if (mResourcesLoaded) drawSlot(graphics, slot);
  }
}

void VsCardMgr::drawSlot(Graphics& graphics, const CardSlot& slot) {
  // The screen's units with room in depth for the drum.
  Q2DOrthoGraph ortho(0.0f, 0.0f, 640.0f, 480.0f, -100.0f, 100.0f);
  ortho.setPort();
  vx::set_color_update(true);
  vx::set_alpha_update(false);
  const Vector3f origin = slotOrigin(slot.mPlayer);
  drawDrum(slot, origin);
  setUpQuads();
  drawShownCard(slot, origin);
  drawLamps(slot, origin);
  q3dSys.reinitGraphics();
  graphics.mOrthoGraph.setPort();
}

// Twelve bands of 32 segments, one card picture each, lit by the
// machine's light; only the part of a band that faces the viewer is sent.
void VsCardMgr::drawDrum(const CardSlot& slot, const Vector3f& origin) {
  const float turn = slot.mAngle + kDrumTurn;
  const float c = cosByTable(turn);
  const float s = sinByTable(turn);
  const float matrix[3][4] = {{1.0f, 0.0f, 0.0f, origin.x}, {0.0f, c, -s, origin.y}, {0.0f, s, c, origin.z}};
  vx::invalidate_vtx_cache();
  vx::clear_vtx_desc();
  vx::set_vtx_desc(VX_VA_POS, VX_DIRECT);
  vx::set_vtx_desc(VX_VA_NRM, VX_DIRECT);
  vx::set_vtx_desc(VX_VA_TEX0, VX_DIRECT);
  vx::set_vtx_attr_fmt(0, VX_VA_POS, VX_POS_XYZ, VX_F32, 0);
  vx::set_vtx_attr_fmt(0, VX_VA_NRM, VX_NRM_XYZ, VX_F32, 0);
  vx::set_vtx_attr_fmt(0, VX_VA_TEX0, VX_TEX_ST, VX_F32, 0);
  // The light stands in the screen's own space.
  Matrix34 screenSpace;
  screenSpace.makeT(Vector3f(0.0f, 0.0f, 0.0f));
  mLight.set(screenSpace);
  vx::set_num_chans(1);
  vx::set_chan_amb_color(VX_COLOR0A0, colour(96, 96, 96, 255));
  vx::set_chan_mat_color(VX_COLOR0A0, colour(255, 255, 255, 255));
  vx::set_chan_ctrl(VX_COLOR0A0, true, kSourceRegister, kSourceRegister, mLight.mLightId, VX_DF_CLAMP, VX_AF_NONE);
  setUpTexturedStage();
  loadMatrix(matrix);
  // A rim pair faces the viewer when its turned normal points out of the
  // screen.
  auto facing = [&](int pair) {
    const Vector3f& p = mDrumPositions[2 * (pair % kDrumSegments)];
    return p.y * s + p.z * c > 0.0f;
  };
  for (int card = 0; card < kCardCount; ++card) {
    // The band's own 32 pairs and the next band's first, which closes it.
    int first = -1;
    int last = -1;
    for (int j = 0; j <= kBandSegments; ++j) {
      const int pair = card * kBandSegments + j;
      if (!facing(pair)) {
        if (first >= 0) break;
        continue;
      }
      if (first < 0) first = pair;
      last = pair;
    }
    if (first < 0 || last <= first) continue;
    mCardTextures[card].load(0);
    const int count = last - first + 1;
    VXBegin(VX_TRIANGLESTRIP, 0, static_cast<std::uint16_t>(count * 2));
    for (int pair = first; pair <= last; ++pair) {
      const bool closing = pair == (card + 1) * kBandSegments;
      const int at = pair % kDrumSegments;
      for (int rim = 0; rim < 2; ++rim) {
        const Vector3f& p = mDrumPositions[2 * at + rim];
        vx::position3f32(p.x, p.y, p.z);
        vx::normal3f32(0.0f, p.y / kDrumRadius, p.z / kDrumRadius);
        vx::tex_coord2f32(mDrumTexCoords[2 * at + rim][0], closing ? 1.0f : mDrumTexCoords[2 * at + rim][1]);
      }
    }
    VXEnd();
  }
}

// The stopped card face-on: appearing it grows from 20 to 30 and then
// wobbles, pulsing it breathes around 30; the highlight scrolls under it
// with its alpha on a cosine of the scroll; the use prompt below unless
// the wheel uses its card itself.
void VsCardMgr::drawShownCard(const CardSlot& slot, const Vector3f& origin) {
  if (slot.mShowMode == 0 || slot.mReady == 0) return;
  const float scale = slot.mShowScale;
  const float wobble = slot.mShowMode == 1 && slot.mShowPhase >= 1.0f ? 0.1f * sinByTable(kTwoPi * slot.mShowPhase) : 0.0f;
  const float glow = 0.5f + 0.5f * cosByTable(kTwoPi * slot.mScroll);
  drawQuad(mHighlightTexture, origin.x, origin.y, scale * kHighlightScale, scale * kHighlightScale,
           static_cast<std::uint8_t>(glow * 255.0f), 0.0f, slot.mScroll);
  drawQuad(mCardTextures[slot.mShownCard], origin.x, origin.y, scale, scale, 255, wobble);
  if (GameConfig::parms.mVsY() == 0) {
    drawQuad(mPromptTexture, origin.x, origin.y + scale + kPromptGap, kPromptHalfWidth, kPromptHalfHeight, 255);
  }
}

// Four lamps above the drum, lit for each card waiting.
void VsCardMgr::drawLamps(const CardSlot& slot, const Vector3f& origin) {
  for (int i = 0; i < CardSlot::kMaxStock; ++i) {
    QUTTexture& lamp = i < slot.mStock ? mLampOnTexture : mLampOffTexture;
    drawQuad(lamp, kLampLeft + kLampPitch * static_cast<float>(i), origin.y - kLampRise, kLampHalf, kLampHalf, 255);
  }
}

}  // namespace VsGame
}  // namespace Game

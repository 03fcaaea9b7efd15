// The shadow-volume meshes and their display lists, the renderers' camera
// data and level-of-detail estimate, and the two renderers' passes.
#include "Game/ShadowMgr.h"

#include <cstring>

#include "sysCommonU/SysMath.h"
#include "vesper/mtx/mtx.h"
#include "vesper/vx/channel_color.h"
#include "vesper/vx/copy.h"
#include "vesper/vx/display_list.h"
#include "vesper/vx/enums.h"
#include "vesper/vx/pixel.h"
#include "vesper/vx/primitive.h"
#include "vesper/vx/tev.h"
#include "vesper/vx/texture_object.h"
#include "vesper/vx/transform.h"
#include "vesper/vx/vertex_format.h"

namespace vx = vesper::vx;

namespace Game {

namespace {

// The console's register values.
constexpr std::uint32_t kLessEqual = 3;
constexpr std::uint32_t kGreaterEqual = 6;
constexpr std::uint32_t kAlways = 7;
constexpr std::uint32_t kFactorZero = 0;
constexpr std::uint32_t kFactorOne = 1;
constexpr std::uint32_t kFactorSrcAlpha = 4;
constexpr std::uint32_t kFactorInvSrcAlpha = 5;
constexpr std::uint32_t kFactorDstAlpha = 6;
constexpr std::uint32_t kFactorInvDstAlpha = 7;
constexpr std::uint32_t kLogicCopy = 3;
constexpr std::uint32_t kPassColour = 4;
constexpr std::uint32_t kNull = 0xFF;
constexpr std::uint32_t kOrthographic = 1;
constexpr std::uint32_t kSourceRegister = 0;
constexpr std::uint32_t kAttnNone = 2;
constexpr std::uint32_t kTexGenMtx2x4 = 1;
constexpr std::uint32_t kTexGenSourceTex0 = 4;
constexpr std::uint32_t kTexMtxIdentity = 60;
constexpr std::uint32_t kPostIdentity = 125;
constexpr std::uint32_t kCopyA8 = 0x27;
constexpr std::uint32_t kTexI8 = 1;
constexpr std::uint32_t kClamp = 0;
constexpr std::uint32_t kLinear = 1;
// Colour and alpha inputs and the compare operations.
constexpr std::uint32_t kColourTex = 8;
constexpr std::uint32_t kColourRas = 10;
constexpr std::uint32_t kColourZero = 15;
constexpr std::uint32_t kAlphaTex = 4;
constexpr std::uint32_t kAlphaRas = 5;
constexpr std::uint32_t kAlphaZero = 7;
constexpr std::uint32_t kCompareR8Greater = 8;
constexpr std::uint32_t kCompareA8Greater = 14;
constexpr std::uint32_t kTevPrev = 0;
constexpr std::uint8_t kPrimitiveFan = 0xA0;
constexpr std::uint8_t kPrimitiveStrip = 0x98;

// A colour as the channel colour calls take it: red, green, blue, alpha in
// memory order.
std::uint32_t rgba(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
  const std::uint8_t bytes[4] = {r, g, b, a};
  std::uint32_t value;
  std::memcpy(&value, bytes, sizeof value);
  return value;
}

// Sixteen-bit values go out high byte first whatever the processor's byte order, so 300 is written
// as 1, 44. The buffer behind out must have room for everything appended.
struct ListWriter {
  std::uint8_t* out;
  int at = 0;
  void u8(std::uint8_t v) { out[at++] = v; }
  void u16(int v) {
    out[at++] = static_cast<std::uint8_t>((v >> 8) & 0xFF);
    out[at++] = static_cast<std::uint8_t>(v & 0xFF);
  }
};

}  // namespace

// Each level gets two rings of n points in the shared vertex array, the upper at y 0 and the lower
// at y -1, and a list that indexes them. The result is a closed solid, which the renderers'
// counting relies on.
ShadowVolumeMesh::ShadowVolumeMesh() {
  mVertices = static_cast<float(*)[3]>(QKRHeap::alloc(sizeof(float) * 3 * kVertexCount, 32, nullptr));
  for (int level = 0; level < kLevelCount; ++level) {
    const int n = kSides[level];
    const int size = listSize(n);
    mLists[level] = static_cast<std::uint8_t*>(QKRHeap::alloc(static_cast<std::uint32_t>(size), 32, nullptr));
    if (mVertices == nullptr || mLists[level] == nullptr) continue;
    const float r = kRadius[level];
    float(*v)[3] = mVertices + kFirstVertex[level];
    const float step = kTwoPi / static_cast<float>(n);
    for (int i = 0; i < n; ++i) {
      // The upper ring is turned back half a step, so each lower point sits midway between two
      // upper ones. With n of 8 the first upper points are at -22.5 and 22.5 degrees, the first
      // lower one at 0.
      const float a = (static_cast<float>(i) - 0.5f) * step;
      const float b = static_cast<float>(i) * step;
      v[i][0] = r * cosByTable(a);
      v[i][1] = 0.0f;
      v[i][2] = r * sinByTable(a);
      v[n + i][0] = r * cosByTable(b);
      v[n + i][1] = -1.0f;
      v[n + i][2] = r * sinByTable(b);
    }
    ListWriter w{mLists[level]};
    const int base = kFirstVertex[level];
    w.u8(kPrimitiveFan);
    w.u16(n);
    for (int i = 0; i < n; ++i) w.u16(base + i);
    w.u8(kPrimitiveFan);
    w.u16(n);
    // The lower cap runs backwards so that the two caps face away from each other. The renderers
    // select faces by culling, and a cap wound the other way would be counted with the wrong sign.
    for (int i = 2 * n - 1; i >= n; --i) w.u16(base + i);
    w.u8(kPrimitiveStrip);
    w.u16(2 * n + 2);
    for (int i = 0; i < n; ++i) {
      w.u16(base + i);
      w.u16(base + n + i);
    }
    // Repeating the first pair closes the side strip, hence its 2n + 2 indices. The fans take 3 +
    // 2n bytes each and the strip 7 + 4n, so 77 bytes for n of 8; the rest up to size is filled
    // with zeros.
    w.u16(base);
    w.u16(base + n);
    while (w.at < size) w.u8(0);
    mListSizes[level] = static_cast<std::uint32_t>(size);
  }
}

ShadowVolumeMesh::~ShadowVolumeMesh() {
  QKRHeap::freeFromAnyHeap(mVertices);
  for (std::uint8_t* list : mLists) QKRHeap::freeFromAnyHeap(list);
}

CylinderBase::CylinderBase(ShadowParms* parms, Color4* colour) : mParms(parms), mColour(colour) {
  mRect = Rectf{0.0f, 0.0f, 640.0f, 480.0f};
  for (int i = 0; i < kShadowViewports; ++i) {
    mCameraPosition[i] = Vector3f(0.0f, 0.0f, 0.0f);
    mViewDirection[i] = Vector3f(0.0f, 0.0f, -1.0f);
    mProjectionScale[i] = 1.0f;
  }
}

CylinderBase::~CylinderBase() = default;

void CylinderBase::setCameraData(int index, const Vector3f& position, const Vector3f& viewDirection, float scale) {
  if (index < 0 || index >= kShadowViewports) return;
  mCameraPosition[index] = position;
  mViewDirection[index] = viewDirection;
  mProjectionScale[index] = scale;
}

// The level follows projected size: scale times radius over depth along the view direction. With
// scale 2, radius 10 and thresholds of 0.1 and 0.02, depth 100 gives 0.2 and level 0, depth 400
// gives 0.05 and level 1, depth 2000 gives 0.01 and level 2.
int CylinderBase::estimateLevel(int index, const Vector3f& position, float radius) const {
  if (index < 0 || index >= kShadowViewports) return 0;
  const float depth = (position - mCameraPosition[index]).dot(mViewDirection[index]);
  if (depth == 0.0f) return 0;
  const float s = mProjectionScale[index] * radius / depth;
  if (s > mParms->mLodNear()) return 0;
  if (s > mParms->mLodFar()) return 1;
  if (s > 0.0f) return 2;
  // A volume behind the camera has a negative depth and ends up here, as does a zero radius.
  return 0;
}

std::uint32_t CylinderBase::shadowColour() const {
  return mColour != nullptr ? rgba(mColour->r, mColour->g, mColour->b, mColour->a) : rgba(0, 0, 0, 255);
}

// Maps units to the pixels of mRect, y growing downwards, with depths 0 to 2 so that a quad at z
// -1 lies in the middle. It replaces the projection, viewport and matrix 0, so the scene's own
// must be loaded again before volumes are drawn.
void CylinderBase::setScreenState() {
  const float width = mRect.getWidth();
  const float height = mRect.getHeight();
  Mtx44 projection;
  vesper::mtx::ortho(projection, mRect.y0, mRect.y1, mRect.x0, mRect.x1, 0.0f, 2.0f);
  vx::set_projection(projection, kOrthographic);
  vx::set_viewport(mRect.x0, mRect.y0, width, height, 0.0f, 1.0f);
  vx::set_scissor(static_cast<std::uint32_t>(mRect.x0), static_cast<std::uint32_t>(mRect.y0),
                  static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height));
  Mtx identity;
  vesper::mtx::identity(identity);
  vx::load_pos_mtx_imm(identity, 0);
  vx::set_current_mtx(0);
}

void CylinderBase::drawScreenQuad() {
  vx::clear_vtx_desc();
  vx::set_vtx_desc(VX_VA_POS, VX_DIRECT);
  vx::set_vtx_attr_fmt(0, VX_VA_POS, VX_POS_XYZ, VX_F32, 0);
  VXBegin(VX_QUADS, 0, 4);
  vx::position3f32(mRect.x0, mRect.y0, -1.0f);
  vx::position3f32(mRect.x1, mRect.y0, -1.0f);
  vx::position3f32(mRect.x1, mRect.y1, -1.0f);
  vx::position3f32(mRect.x0, mRect.y1, -1.0f);
  VXEnd();
}

// Turns destination alpha into a per-pixel counter: it is cleared to 0 over mRect, and the volume
// faces then add or subtract step through the material alpha. Colour writes stay off until end, so
// counting leaves the picture untouched.
void CylinderBase::beginCounting(std::uint8_t step) {
  setScreenState();
  vx::set_num_tex_gens(0);
  vx::set_num_tev_stages(1);
  vx::set_tev_order(0, kNull, kNull, VX_COLOR0A0);
  vx::set_tev_op(0, kPassColour);
  vx::set_num_chans(1);
  vx::set_chan_ctrl(VX_COLOR0A0, false, kSourceRegister, kSourceRegister, 0, 0, kAttnNone);
  vx::set_chan_mat_color(VX_COLOR0A0, shadowColour());
  vx::set_cull_mode(VX_CULL_BACK);
  vx::set_z_mode(false, kAlways, false);
  vx::set_blend_mode(VX_BM_NONE, kFactorOne, kFactorZero, kLogicCopy);
  vx::set_color_update(false);
  vx::set_alpha_update(true);
  // Constant alpha writes 0 whatever alpha the shadow colour carries. It must be off again before
  // the volumes, or their faces would write 0 instead of blending step.
  vx::set_dst_alpha(true, 0);
  drawScreenQuad();
  vx::set_dst_alpha(false, 0);
  vx::set_chan_mat_color(VX_COLOR0A0, rgba(255, 255, 255, step));
  vx::clear_vtx_desc();
  vx::set_vtx_desc(VX_VA_POS, VX_INDEX16);
  vx::set_vtx_attr_fmt(0, VX_VA_POS, VX_POS_XYZ, VX_F32, 0);
  // The lists hold only 16-bit indices, so this array and the indexed description must be set
  // after the quad, which uses direct positions, and before callList.
  vx::set_array(VX_VA_POS, mMesh.mVertices, sizeof(float) * 3 * ShadowVolumeMesh::kVertexCount, 12, 1);
}

void CylinderBase::callList(int level) {
  if (level < 0 || level >= ShadowVolumeMesh::kLevelCount || mMesh.mLists[level] == nullptr) return;
  vx::call_display_list(mMesh.mLists[level], mMesh.mListSizes[level]);
}

ShadowCylinder2::ShadowCylinder2(ShadowParms* parms, Color4* colour, int bufferCount)
    : CylinderBase(parms, colour), mBufferCount(bufferCount == 2 ? 2 : 1) {
  const std::uint32_t size = static_cast<std::uint32_t>(kBufferWidth * kBufferHeight);
  for (int i = 0; i < mBufferCount; ++i) mBuffers[i] = static_cast<std::uint8_t*>(QKRHeap::alloc(size, 32, nullptr));
}

ShadowCylinder2::~ShadowCylinder2() {
  for (std::uint8_t* buffer : mBuffers) QKRHeap::freeFromAnyHeap(buffer);
}

void ShadowCylinder2::selectViewport(int index) {
  CylinderBase::selectViewport(index);
  // Only viewport 1 gets the second buffer, and only when there are two. Select the viewport
  // before end, which copies into the chosen buffer.
  mBufferIndex = mBufferCount == 2 && index == 1 ? 1 : 0;
}

void ShadowCylinder2::begin() { beginCounting(4); }

// Counts the faces that lie in front of the scene: front faces add 4, back faces take 4 away. A
// surface inside the volume keeps 4, one beyond it gets 4 - 4 = 0, and one nearer than the volume
// gets neither. Adding comes first because the result clamps at 0 and an early subtraction would
// be lost.
void ShadowCylinder2::drawVolume(const Matrix34& view, int level) {
  vx::load_pos_mtx_imm(view.mMatrix, 0);
  vx::set_current_mtx(0);
  vx::set_z_mode(true, kLessEqual, false);
  vx::set_cull_mode(VX_CULL_BACK);
  vx::set_blend_mode(VX_BM_BLEND, kFactorOne, kFactorOne, kLogicCopy);
  callList(level);
  vx::set_cull_mode(VX_CULL_FRONT);
  vx::set_blend_mode(VX_BM_SUBTRACT, kFactorOne, kFactorOne, kLogicCopy);
  callList(level);
}

void ShadowCylinder2::end() {
  setScreenState();
  // Colour writes come back on before the early returns below, so later drawing still works when
  // no shadow can be laid down.
  vx::set_color_update(true);
  vx::set_alpha_update(true);
  vx::set_chan_mat_color(VX_COLOR0A0, shadowColour());
  vx::set_cull_mode(VX_CULL_BACK);
  vx::set_z_mode(false, kAlways, false);
  std::uint8_t* buffer = mBuffers[mBufferIndex];
  if (buffer == nullptr) return;
  // The count is copied at half size, so a 640 by 480 rectangle asks for 320 by 240 texels. The
  // limits keep the copy within the buffer's allocation.
  int width = static_cast<int>(mRect.getWidth()) / 2;
  int height = static_cast<int>(mRect.getHeight()) / 2;
  if (width > kBufferWidth) width = kBufferWidth;
  if (height > kBufferHeight) height = kBufferHeight;
  if (width <= 0 || height <= 0) return;
  vx::set_tex_copy_src(static_cast<std::uint16_t>(mRect.x0), static_cast<std::uint16_t>(mRect.y0),
                       static_cast<std::uint16_t>(width * 2), static_cast<std::uint16_t>(height * 2));
  vx::set_tex_copy_dst(static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(height), kCopyA8, true);
  vx::copy_tex(buffer, false);
  VXTexObj texture;
  vx::init_tex_obj(&texture, buffer, static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(height), kTexI8,
                   kClamp, kClamp, false);
  vx::init_tex_obj_filter(&texture, kLinear, kLinear);
  vx::load_tex_obj(&texture, 0);
  vx::set_num_tex_gens(1);
  vx::set_tex_coord_gen2(0, kTexGenMtx2x4, kTexGenSourceTex0, kTexMtxIdentity, false, kPostIdentity);
  vx::set_num_tev_stages(1);
  vx::set_tev_order(0, 0, 0, VX_COLOR0A0);
  // The stage gives the shadow colour where the count is above 0 and zero elsewhere. Counts of 4
  // and 12 look the same, so overlapping shadows do not darken each other, and an alpha of 0
  // leaves the picture as it was.
  vx::set_tev_color_in(0, kColourTex, kColourZero, kColourRas, kColourZero);
  vx::set_tev_color_op(0, kCompareR8Greater, 0, 0, true, kTevPrev);
  vx::set_tev_alpha_in(0, kAlphaTex, kAlphaZero, kAlphaRas, kAlphaZero);
  vx::set_tev_alpha_op(0, kCompareA8Greater, 0, 0, true, kTevPrev);
  vx::set_blend_mode(VX_BM_BLEND, kFactorSrcAlpha, kFactorInvSrcAlpha, kLogicCopy);
  vx::clear_vtx_desc();
  vx::set_vtx_desc(VX_VA_POS, VX_DIRECT);
  vx::set_vtx_desc(VX_VA_TEX0, VX_DIRECT);
  vx::set_vtx_attr_fmt(0, VX_VA_POS, VX_POS_XYZ, VX_F32, 0);
  // With 4 fraction bits a coordinate of 16 means 16 / 16 = 1.0, the far edge of the texture.
  vx::set_vtx_attr_fmt(0, VX_VA_TEX0, VX_TEX_ST, VX_U8, 4);
  const float x[4] = {mRect.x0, mRect.x1, mRect.x1, mRect.x0};
  const float y[4] = {mRect.y0, mRect.y0, mRect.y1, mRect.y1};
  const std::uint8_t s[4] = {0, 16, 16, 0};
  const std::uint8_t t[4] = {0, 0, 16, 16};
  VXBegin(VX_QUADS, 0, 4);
  for (int i = 0; i < 4; ++i) {
    vx::position3f32(x[i], y[i], -1.0f);
    vx::tex_coord2u8(s[i], t[i]);
  }
  VXEnd();
  vx::set_num_tex_gens(0);
  vx::set_tev_order(0, kNull, kNull, VX_COLOR0A0);
  vx::set_tev_op(0, kPassColour);
}

void ShadowCylinder3::begin() { beginCounting(127); }

// Back faces at or behind the scene add 127, front faces at or before it add 127, then front faces
// take 127 away untested. Inside the volume that leaves 127 + 127 - 127 = 127; on either side of
// it the single add is cancelled. A second overlapping volume clamps at 255 and ends at 128, so
// overlaps stay near half.
void ShadowCylinder3::drawVolume(const Matrix34& view, int level) {
  vx::load_pos_mtx_imm(view.mMatrix, 0);
  vx::set_current_mtx(0);
  vx::set_cull_mode(VX_CULL_FRONT);
  vx::set_z_mode(true, kGreaterEqual, false);
  vx::set_blend_mode(VX_BM_BLEND, kFactorOne, kFactorOne, kLogicCopy);
  callList(level);
  vx::set_cull_mode(VX_CULL_BACK);
  vx::set_z_mode(true, kLessEqual, false);
  callList(level);
  vx::set_z_mode(false, kAlways, false);
  vx::set_blend_mode(VX_BM_SUBTRACT, kFactorOne, kFactorOne, kLogicCopy);
  callList(level);
}

void ShadowCylinder3::end() {
  setScreenState();
  vx::set_color_update(true);
  vx::set_alpha_update(true);
  vx::set_chan_mat_color(VX_COLOR0A0, shadowColour());
  // Destination alpha is the mixing weight: 127 blends in about half the shadow colour and 0
  // leaves the pixel alone. The shadow colour's own alpha does not affect the colour mix.
  vx::set_blend_mode(VX_BM_BLEND, kFactorDstAlpha, kFactorInvDstAlpha, kLogicCopy);
  drawScreenQuad();
}

}  // namespace Game

// The material picture: construction (code-made with a material of its
// own, or from a "PIC2" block sharing the screen's), its animations and
// its drawing through the material.
#include "Quarto/Q2D/Q2DPictureEx.h"

#include <new>

#include "Q2D/Q2DStreamRead.h"
#include "Q2D/Q2DTexUtil.h"
#include "Q2D/Q2DVtxColorUtil.h"
#include "Quarto/Q2D/Q2DAnimation.h"
#include "Quarto/Q2D/Q2DMaterial.h"
#include "Quarto/Q2D/Q2DTevBlock.h"
#include "Quarto/QKernel/QKRHeap.h"
#include "Quarto/QUtility/QUTTexture.h"
#include "qstl/runtime/widescreen.h"
#include "qstl/sdk/sdk.h"
#include "vesper/mtx/mtx.h"
#include "vesper/vx/channel_color.h"
#include "vesper/vx/enums.h"
#include "vesper/vx/indirect.h"
#include "vesper/vx/primitive.h"
#include "vesper/vx/tev.h"
#include "vesper/vx/transform.h"
#include "vesper/vx/vertex_format.h"

namespace vx = vesper::vx;

namespace {

std::uint32_t scaleAlpha(std::uint32_t colour, std::uint8_t alpha) {
  return (colour & 0xFFFFFF00u) | ((colour & 0xFF) * alpha / 255);
}

}  // namespace

// Returns a bit mask of the corners whose index occurs in the animation's table, with bit n for
// corner n; 0xFFFF marks a corner without an index. For indices 5, 0xFFFF, 7 and 9 and an
// animation listing 5 and 9, the mask is 0b1001. The inner break leaves only the index loop; the
// bit test in the entry loop ends the search for that corner.
std::uint8_t Q2DAnimatedCorners(const Q2DAnmVtxColor* animation, const std::uint16_t* indices, int corners) {
  if (animation == nullptr) return 0;
  std::uint8_t bits = 0;
  for (int n = 0; n < corners; ++n) {
    if (indices[n] == 0xFFFF) continue;
    for (std::uint16_t e = 0; e < animation->getEntryCount(0) && (bits >> n & 1) == 0; ++e) {
      for (std::uint16_t k = 0; k < animation->getIndexCount(0, e); ++k) {
        if (animation->getIndex(0, e, k) == indices[n]) {
          bits = static_cast<std::uint8_t>(bits | 1u << n);
          break;
        }
      }
    }
  }
  return bits;
}

// Looks up the colour for one vertex index; the first entry listing it wins. The bytes are packed
// with c[0] highest, the layout of mCorner. On false the output is untouched, so a corner keeps
// its colour. The animation must not be null.
bool Q2DVertexColorOf(const Q2DAnmVtxColor* animation, std::uint16_t index, std::uint32_t* colour) {
  for (std::uint16_t e = 0; e < animation->getEntryCount(0); ++e) {
    for (std::uint16_t k = 0; k < animation->getIndexCount(0, e); ++k) {
      if (animation->getIndex(0, e, k) != index) continue;
      std::uint8_t c[4];
      animation->getColor(0, e, c);
      *colour = static_cast<std::uint32_t>(c[0]) << 24 | static_cast<std::uint32_t>(c[1]) << 16 |
                static_cast<std::uint32_t>(c[2]) << 8 | c[3];
      return true;
    }
  }
  return false;
}

Q2DPictureEx::Q2DPictureEx() : Q2DPicture() { setupEx(kDefaultFlags); }

// setupEx goes first so that the material exists by the time the texture is appended.
Q2DPictureEx::Q2DPictureEx(const void* image, std::uint32_t flags) : Q2DPicture() {
  setupEx(flags);
  Q2DPicture::appendTexture(image, 1.0f);
}

Q2DPictureEx::Q2DPictureEx(const char* name, std::uint32_t flags) : Q2DPicture() {
  setupEx(flags);
  Q2DPicture::appendTexture(Q2DFindResource(name), 1.0f);
}

Q2DPictureEx::Q2DPictureEx(std::uint64_t tag, const Q2DBox& box, const void* image, std::uint32_t flags)
    : Q2DPicture(tag, box) {
  setupEx(flags);
  Q2DPicture::appendTexture(image, 1.0f);
}

Q2DPictureEx::Q2DPictureEx(std::uint64_t tag, const Q2DBox& box, const char* name, std::uint32_t flags)
    : Q2DPicture(tag, box) {
  setupEx(flags);
  Q2DPicture::appendTexture(Q2DFindResource(name), 1.0f);
}

// Reads a block whose material belongs to the screen: the picture keeps a pointer into the
// materials array, so that array must outlive its use here. An index out of range leaves no
// material, and drawSelf then draws nothing.
Q2DPictureEx::Q2DPictureEx(Q2DPane* parent, QSURandomInputStream* stream, std::uint32_t, Q2DMaterial* materials,
                           std::uint16_t count)
    : Q2DPicture() {
  const std::int32_t start = stream->streamPosition();
  std::uint8_t header[8] = {};
  stream->read(header, 8);
  const std::uint32_t size = q2d::be32(header + 4);
  mKind = q2d::be32(header);
  const std::int32_t sub = stream->streamPosition();
  std::uint8_t head[8] = {};
  // The nested pane header is peeked so that readPaneBodyEx still finds it; its size leads to the
  // 48-byte record.
  stream->peekBytes(head, 8);
  readPaneBodyEx(parent, stream);
  stream->seekTo(sub + static_cast<std::int32_t>(q2d::be32(head + 4)), QSURandomInputStream::kFromStart);
  std::uint8_t record[48] = {};
  stream->read(record, 48);
  stream->seekTo(start + static_cast<std::int32_t>(size), QSURandomInputStream::kFromStart);
  mVisibilityIndex = q2d::be16(record + 2);
  mMaterialIndex = q2d::be16(record + 4);
  for (int i = 0; i < 4; ++i) {
    mCornerIndex[i] = q2d::be16(record + 8 + 2 * i);
    // The coordinates are stored in the form emitQuad expects, signed with 8 fractional bits, and
    // need no conversion.
    mCoords[i][0] = static_cast<std::int16_t>(q2d::be16(record + 16 + 4 * i));
    mCoords[i][1] = static_cast<std::int16_t>(q2d::be16(record + 18 + 4 * i));
    mCorner[i] = q2d::be32(record + 32 + 4 * i);
  }
  mMaterial = materials != nullptr && mMaterialIndex < count ? &materials[mMaterialIndex] : nullptr;
  if (mMaterial != nullptr) mMaterial->mOwner = this;
  mOwnsMaterial = false;
  mAlpha = 255;
  // Replaces the default of 255 with the material's alpha when there is a material.
  syncAlpha();
  for (int i = 0; i < 4; ++i) mColorRatio[i] = mAlphaRatio[i] = mColorRatioEx[i] = mAlphaRatioEx[i] = 1.0f;
}

Q2DPictureEx::~Q2DPictureEx() {
  // A material from the screen's array must not be deleted here; only one made by setupEx is.
  if (mOwnsMaterial) QKRDelete(mMaterial);
}

// Gives a code-made picture its own material and marks it as owned. The allocation may yield null,
// and the other methods allow for that. The index value 0xFFFF means no visibility or vertex
// colour animation applies.
void Q2DPictureEx::setupEx(std::uint32_t flags) {
  mKind = Q2DKind("PIC2");
  mMaterial = new (4) Q2DMaterial(flags);
  mOwnsMaterial = mMaterial != nullptr;
  if (mMaterial != nullptr) mMaterial->mOwner = this;
  mVisibilityIndex = 0xFFFF;
  for (std::uint16_t& c : mCornerIndex) c = 0xFFFF;
  for (int i = 0; i < 4; ++i) mColorRatioEx[i] = mAlphaRatioEx[i] = 1.0f;
  setTextureLayout(nullptr, 15, 0, false);
}

// The mode is kept in both the pane and the material, so both are changed together.
void Q2DPictureEx::setCullMode(std::uint8_t mode) {
  Q2DPane::setCullMode(mode);
  if (mMaterial != nullptr) mMaterial->mColorBlock.mCullMode = mode;
}

// Replaces only the lowest byte of the material colour: 0x11223344 with alpha 0x80 becomes
// 0x11223380. syncAlpha copies in the other direction, for when the material's colour is the one
// to follow.
void Q2DPictureEx::setAlpha(std::uint8_t alpha) {
  mAlpha = alpha;
  if (mMaterial != nullptr) mMaterial->mColorBlock.mMatColor[0] = (mMaterial->mColorBlock.mMatColor[0] & ~0xFFu) | alpha;
}

void Q2DPictureEx::syncAlpha() {
  if (mMaterial != nullptr) mAlpha = static_cast<std::uint8_t>(mMaterial->mColorBlock.mMatColor[0]);
}

// Asks the material and then goes straight to the pane's version, passing over the texture slots
// of Q2DPicture.
bool Q2DPictureEx::usesTexture(const void* image) const {
  if (mMaterial != nullptr && mMaterial->usesImage(image)) return true;
  return Q2DPane::usesTexture(image);
}

// An animation of another type, or one that touches none of the four corners, leaves no vertex
// colour animation bound. mCornerIndex must be loaded before this call, as the mask is worked out
// here and not again per frame.
void Q2DPictureEx::setVertexColorAnimation(Q2DAnmBase* animation) {
  auto* a = dynamic_cast<Q2DAnmVtxColor*>(animation);
  mAnimatedCorners = Q2DAnimatedCorners(a, mCornerIndex, 4);
  mVtxColorAnm = mAnimatedCorners != 0 ? a : nullptr;
}

// Passing null or another kind of animation detaches the current one.
void Q2DPictureEx::setVisibilityAnimation(Q2DAnmBase* animation) {
  mVisibilityAnm = dynamic_cast<Q2DAnmVisibilityFull*>(animation);
}

// This setter and the three after it forward to the material. The cast gives null for an animation
// of the wrong type, and that null is what the material receives.
void Q2DPictureEx::setTevRegisterAnimation(Q2DAnmBase* animation) {
  if (mMaterial != nullptr) mMaterial->bindTevRegAnimation(dynamic_cast<Q2DAnmTevRegKey*>(animation));
}
void Q2DPictureEx::setTextureSrtAnimation(Q2DAnmBase* animation) {
  if (mMaterial != nullptr) mMaterial->bindTexSrtAnimation(dynamic_cast<Q2DAnmTextureSRTKey*>(animation));
}
void Q2DPictureEx::setTexturePatternAnimation(Q2DAnmBase* animation) {
  if (mMaterial != nullptr) mMaterial->bindTexPatternAnimation(dynamic_cast<Q2DAnmTexPattern*>(animation));
}
void Q2DPictureEx::setColorAnimation(Q2DAnmBase* animation) {
  if (mMaterial != nullptr) mMaterial->bindColorAnimation(dynamic_cast<Q2DAnmColor*>(animation));
}

// Applies the current visibility and corner colours, then lets the pane handle its own part. The
// colours are written over mCorner, so after the animation is detached the corners keep their last
// animated values.
void Q2DPictureEx::animatePane(const Q2DAnmTransform* animation) {
  if (mVisibilityAnm != nullptr && mVisibilityIndex != 0xFFFF) {
    std::uint8_t shown = 0;
    mVisibilityAnm->getVisibility(mVisibilityIndex, &shown);
    mVisible = shown != 0;
  }
  if (mVtxColorAnm != nullptr) {
    for (int n = 0; n < 4; ++n) {
      if ((mAnimatedCorners >> n & 1) != 0) Q2DVertexColorOf(mVtxColorAnm, mCornerIndex[n], &mCorner[n]);
    }
  }
  Q2DPane::animatePane(animation);
}

// The material supplies the render state, so setupTev is not used here. The vertex descriptors are
// set after applyState and before the quad, since emitQuad relies on them.
void Q2DPictureEx::drawSelf(float, float, const float (*parentMtx)[4]) {
  if (mMaterial == nullptr) return;
  mMaterial->applyState();
  vx::clear_vtx_desc();
  vx::set_vtx_desc(VX_VA_POS, VX_DIRECT);
  vx::set_vtx_desc(VX_VA_CLR0, VX_DIRECT);
  vx::set_vtx_desc(VX_VA_TEX0, VX_DIRECT);
  drawInBox(parentMtx);
}

void Q2DPictureEx::drawInBox(const float (*viewMtx)[4]) {
  drawQuad(mBounds.x0, mBounds.y0, getWidth(), getHeight(), mCoords, viewMtx);
}

// Decides how the pane's effective alpha reaches the screen. With bit 0 of mChannelCtrl[1] clear,
// it goes to the channel's material colour, if mInheritAlpha is set; otherwise it is multiplied
// into the corner alphas, if mVertexAlpha is 1. The first case changes render state, so in
// drawSelf it comes after applyState.
void Q2DPictureEx::cornerColours(std::uint32_t out[4]) const {
  for (int i = 0; i < 4; ++i) out[i] = mCorner[i];
  if (mMaterial == nullptr) return;
  if ((mMaterial->mColorBlock.mChannelCtrl[1] & 1) == 0) {
    // Only byte 3 of the colour in memory (its alpha) is taken.
    if (mInheritAlpha) qstl::sdk::set_chan_mat_color(2, static_cast<std::uint32_t>(mEffectiveAlpha) << 24);
  } else if (mMaterial->mVertexAlpha == 1) {
    for (int i = 0; i < 4; ++i) out[i] = scaleAlpha(out[i], mEffectiveAlpha);
  }
}

// Differs from the base version in that textures and stages are already in place; only the matrix,
// the widescreen adjustment and the colours remain before emitQuad.
void Q2DPictureEx::drawQuad(float x, float y, float width, float height, const std::int16_t coords[4][2],
                            const float (*viewMtx)[4]) {
  Mtx m;
  vesper::mtx::concat(viewMtx, mGlobalMtx, m);
  // A disabled material stops the draw before the matrix is loaded or picture_begin is called.
  if (mMaterial != nullptr && mMaterial->mEnabled == 0) return;
  vx::load_pos_mtx_imm(m, 0);
  float x1 = x + width;
  // Copied so that the adjustment through these pointers leaves the stored coordinates alone.
  std::int16_t s[4] = {coords[0][0], coords[1][0], coords[2][0], coords[3][0]};
  const QUTTexture* t0 = mMaterial != nullptr && mMaterial->mTevBlock != nullptr ? mMaterial->mTevBlock->getTexture(0)
                                                                                 : nullptr;
  const bool anchored = qstl::widescreen::picture_begin(m, &x, &x1, &s[0], &s[1], &s[2], &s[3],
                                                        t0 != nullptr ? t0->getWidth() : 0, q2d::wrapS(t0));
  std::uint32_t colours[4];
  cornerColours(colours);
  emitQuad(x, x1, y, height, colours, s, coords, anchored);
}

// Back to the plain 2D state after a direct draw.
void Q2DPictureEx::resetDirect(bool resetMatrix) {
  // Restores the position format but not the texture coordinate format: drawRegion restores that
  // itself and drawAt does not change it.
  vx::set_vtx_attr_fmt(0, VX_VA_POS, VX_POS_XYZ, VX_S16, 0);
  vx::set_num_tex_gens(0);
  vx::set_num_tev_stages(1);
  vx::set_tev_order(0, 0xFF, 0xFF, VX_COLOR0A0);
  vx::set_tev_op(0, 4);
  // A material may have changed the swap tables and indirect stages, so these are reset as well,
  // each table to the plain order 0, 1, 2, 3.
  for (int t = 0; t < 4; ++t) vx::set_tev_swap_mode_table(t, 0, 1, 2, 3);
  vx::set_num_ind_stages(0);
  for (std::uint32_t st = 0; st < 16; ++st) vx::set_tev_direct(st);
  if (resetMatrix) {
    Mtx identity;
    vesper::mtx::identity(identity);
    vx::load_pos_mtx_imm(identity, 0);
  }
  vx::set_chan_ctrl(VX_COLOR0A0, false, 0, 1, 0, 0, 2);
  vx::set_vtx_desc(VX_VA_TEX0, VX_NONE);
}

// Draws the whole texture through the material at a free position; the matrix carries x and y and
// the vertices start at 0.
void Q2DPictureEx::drawAt(float x, float y, float width, float height, bool mirrorX, bool mirrorY, bool rotate) {
  if (!mVisible || mMaterial == nullptr || mMaterial->mTevBlock == nullptr || getTextureCount() == 0) return;
  mMaterial->applyState();
  makeMatrix(x, y, 0.0f, 0.0f);
  vx::load_pos_mtx_imm(mLocalMtx, 0);
  vx::set_current_mtx(0);
  if (mMaterial->mEnabled == 0) return;
  vx::clear_vtx_desc();
  vx::set_vtx_desc(VX_VA_POS, VX_DIRECT);
  vx::set_vtx_desc(VX_VA_CLR0, VX_DIRECT);
  vx::set_vtx_desc(VX_VA_TEX0, VX_DIRECT);
  // Outside the pane tree the pane's own alpha counts, without any from a parent.
  mEffectiveAlpha = mAlpha;
  std::uint32_t colours[4];
  for (int i = 0; i < 4; ++i) colours[i] = mMaterial->mVertexAlpha == 1 ? scaleAlpha(mCorner[i], mEffectiveAlpha) : mCorner[i];
  const bool m = mirrorX, n = mirrorY, r = rotate;
  // Corner texture coordinates (s, t) as 0 or 1, for top-left, top-right,
  // bottom-right, bottom-left.
  const bool st[4][2] = {{m, n != r}, {m == r, n}, {!m, n == r}, {m != r, !n}};
  const float xs[4] = {0, width, width, 0}, ys[4] = {0, 0, height, height};
  const int corner[4] = {0, 1, 3, 2};
  vx::set_vtx_attr_fmt(0, VX_VA_POS, VX_POS_XYZ, VX_F32, 0);
  VXBegin(VX_QUADS, 0, 4);
  for (int v = 0; v < 4; ++v) {
    vx::position3f32(xs[v], ys[v], 0);
    vx::color1u32(colours[corner[v]]);
    // 0x8000 is 1.0 with 15 fractional bits, the format that emitQuad and drawRegion leave behind.
    vx::tex_coord2u16(st[v][0] ? 0x8000 : 0, st[v][1] ? 0x8000 : 0);
  }
  VXEnd();
  resetDirect(true);
}

// Takes the quad's size from the chosen texture of the material; the material as a whole is still
// what gets drawn.
void Q2DPictureEx::drawAt(float x, float y, std::uint8_t index, bool mirrorX, bool mirrorY, bool rotate) {
  if (!mVisible || mMaterial == nullptr || mMaterial->mTevBlock == nullptr || index >= getTextureCount()) return;
  const QUTTexture* t = mMaterial->mTevBlock->getTexture(index);
  if (t == nullptr) return;
  drawAt(x, y, t->getWidth(), t->getHeight(), mirrorX, mirrorY, rotate);
}

// Works out texture coordinates as in the base class, from where dst lies within src, but keeps
// the edges of dst exact and does not cut them to whole units.
void Q2DPictureEx::drawRegion(const Q2DBox& dst, const Q2DBox& src) {
  if (mMaterial == nullptr || mMaterial->mTevBlock == nullptr || !mVisible) return;
  if (src.width() == 0.0f || src.height() == 0.0f) return;
  mMaterial->applyState();
  if (mMaterial->mEnabled == 0) return;
  mEffectiveAlpha = mAlpha;
  std::uint32_t colours[4];
  for (int i = 0; i < 4; ++i) colours[i] = mMaterial->mVertexAlpha == 1 ? scaleAlpha(mCorner[i], mEffectiveAlpha) : mCorner[i];
  const float sl = (dst.x0 - src.x0) / src.width(), sr = (dst.x1 - src.x1) / src.width() + 1.0f;
  const float tt = (dst.y0 - src.y0) / src.height(), tb = (dst.y1 - src.y1) / src.height() + 1.0f;
  vx::clear_vtx_desc();
  vx::set_vtx_desc(VX_VA_POS, VX_DIRECT);
  vx::set_vtx_desc(VX_VA_CLR0, VX_DIRECT);
  vx::set_vtx_desc(VX_VA_TEX0, VX_DIRECT);
  vx::set_vtx_attr_fmt(0, VX_VA_POS, VX_POS_XYZ, VX_F32, 0);
  vx::set_vtx_attr_fmt(0, VX_VA_TEX0, VX_TEX_ST, VX_F32, 0);
  VXBegin(VX_QUADS, 0, 4);
  vx::position3f32(dst.x0, dst.y0, 0);
  vx::color1u32(colours[0]);
  vx::tex_coord2f32(sl, tt);
  vx::position3f32(dst.x1, dst.y0, 0);
  vx::color1u32(colours[1]);
  vx::tex_coord2f32(sr, tt);
  vx::position3f32(dst.x1, dst.y1, 0);
  vx::color1u32(colours[3]);
  vx::tex_coord2f32(sr, tb);
  vx::position3f32(dst.x0, dst.y1, 0);
  vx::color1u32(colours[2]);
  vx::tex_coord2f32(sl, tb);
  VXEnd();
  // Needed because this method switched the coordinates to floats and resetDirect does not change
  // them back; a later drawAt would read its values wrongly.
  vx::set_vtx_attr_fmt(0, VX_VA_TEX0, VX_TEX_ST, VX_U16, 15);
  resetDirect(false);
}

// src takes the size of texture 0, so the texture appears at its natural scale with its top-left
// at (sx, sy).
void Q2DPictureEx::drawRegion(float x, float y, float width, float height, float sx, float sy) {
  const QUTTexture* t = getTexture(0);
  if (t == nullptr) return;
  drawRegion(Q2DBox{x, y, x + width, y + height}, Q2DBox{sx, sy, sx + t->getWidth(), sy + t->getHeight()});
}

// Loads from the material's TEV block, not from the slots that the base version uses; without a
// material or block it does nothing.
void Q2DPictureEx::loadTexture(std::uint32_t map, std::uint8_t index) {
  if (mMaterial != nullptr && mMaterial->mTevBlock != nullptr) mMaterial->mTevBlock->loadTexture(map, index);
}

// The material window: reading "WIN2" blocks, the frame and content area
// drawn through the screen's materials, black and white written into the
// frame materials' TEV stages, and its pane animations.
#include "Quarto/Q2D/Q2DWindowEx.h"

#include <algorithm>

#include "Q2D/Q2DStreamRead.h"
#include "Q2D/Q2DTexUtil.h"
#include "Q2D/Q2DVtxColorUtil.h"
#include "Quarto/Q2D/Q2DAnimation.h"
#include "Quarto/Q2D/Q2DMaterial.h"
#include "Quarto/Q2D/Q2DTevBlock.h"
#include "Quarto/QKernel/QKRHeap.h"
#include "Quarto/QUtility/QUTTexture.h"
#include "qstl/sdk/sdk.h"
#include "vesper/mtx/mtx.h"
#include "vesper/vx/enums.h"
#include "vesper/vx/indirect.h"
#include "vesper/vx/primitive.h"
#include "vesper/vx/tev.h"
#include "vesper/vx/transform.h"
#include "vesper/vx/vertex_format.h"

namespace vx = vesper::vx;

namespace {

// Draws a window whose four corners and content area each go through a Q2DMaterial, so alpha, cull
// mode and black and white live in the materials. The constructor resolves material indices from
// the block; syncAlpha pulls the pane alpha from the contents material and setAlpha pushes it to
// all five. Both drawSelf and draw lead to drawFrame, which paints the content, then corners and
// edges, applying a frame material again only when the corner before used another. One material
// may serve several corners. slot0 gives a material's first texture, or null without a material or
// TEV block.
const QUTTexture* slot0(const Q2DMaterial* m) {
  return m != nullptr && m->mTevBlock != nullptr ? m->mTevBlock->getTexture(0) : nullptr;
}

std::uint32_t scaleAlpha(std::uint32_t colour, std::uint8_t alpha) {
  return (colour & 0xFFFFFF00u) | ((colour & 0xFF) * alpha / 255);
}

bool intensityWithoutAlpha(const QUTTexture* t) {
  const std::uint8_t* h = t != nullptr ? t->getHeader() : nullptr;
  return h != nullptr && h[0] <= 1 && h[1] == 0;
}

}  // namespace

Q2DWindowEx::Q2DWindowEx(Q2DPane* parent, QSURandomInputStream* stream, std::uint32_t, Q2DMaterial* materials,
                         std::uint16_t count)
    : Q2DWindow() {
  const std::int32_t start = stream->streamPosition();
  std::uint8_t header[8] = {};
  stream->read(header, 8);
  mKind = q2d::be32(header);
  const std::int32_t sub = stream->streamPosition();
  std::uint8_t head[8] = {};
  // Peeked, not read, because readPaneBodyEx starts at the same place; the size in bytes 4 to 7
  // then finds the window data however far that call read.
  stream->peekBytes(head, 8);
  readPaneBodyEx(parent, stream);
  stream->seekTo(sub + static_cast<std::int32_t>(q2d::be32(head + 4)), QSURandomInputStream::kFromStart);
  std::uint8_t r[64] = {};
  stream->read(r, 64);
  stream->seekTo(start + static_cast<std::int32_t>(q2d::be32(header + 4)), QSURandomInputStream::kFromStart);
  auto material = [&](std::uint16_t index) -> Q2DMaterial* {
    if (materials == nullptr || index >= count) return nullptr;
    // Naming a material also makes this window its owner pane, so with a shared material the last
    // window to claim it wins.
    materials[index].mOwner = this;
    return &materials[index];
  };
  for (int i = 0; i < 4; ++i) {
    mFrameIndex[i] = q2d::be16(r + 16 + 2 * i);
    mFrameMaterial[i] = material(mFrameIndex[i]);
    mColorIndex[i] = q2d::be16(r + 40 + 2 * i);
    mColors[i] = q2d::be32(r + 48 + 4 * i);
  }
  mMirror = r[24];
  const float left = q2d::be16(r + 26), top = q2d::be16(r + 28);
  mContent = Q2DBox{left, top, left + q2d::be16(r + 30), top + q2d::be16(r + 32)};
  mVisibilityIndex = q2d::be16(r + 34);
  mContentsIndex = q2d::be16(r + 36);
  mContentsMaterial = material(mContentsIndex);
  syncAlpha();
  // The materials came from the caller's table, so no bit is set and the destructor deletes none
  // of them.
  mOwnedMaterials = 0;
  mOwnsFrames = false;
  updateFrameInfo();
}

Q2DWindowEx::~Q2DWindowEx() {
  Q2DMaterial* all[5];
  getAllMaterials(all);
  for (int i = 0; i < 5; ++i) {
    // Bits 0 to 3 stand for the corners and bit 4 for the contents, in getAllMaterials order. A
    // material used in several places may have only one of its bits set, or it would be deleted
    // twice.
    if ((mOwnedMaterials >> i & 1) != 0) QKRDelete(all[i]);
  }
}

void Q2DWindowEx::getAllMaterials(Q2DMaterial* out[5]) const {
  for (int i = 0; i < 4; ++i) out[i] = mFrameMaterial[i];
  out[4] = mContentsMaterial;
}

void Q2DWindowEx::updateFrameInfo() {
  // Starts from 1 by 1, which stays when a corner has no texture. No reload flags are computed,
  // since drawFrame compares material pointers instead.
  mMinWidth = mMinHeight = 1;
  if (!framesTextured()) return;
  mMinWidth = static_cast<std::int16_t>(slot0(mFrameMaterial[0])->getWidth() + slot0(mFrameMaterial[1])->getWidth());
  mMinHeight =
      static_cast<std::int16_t>(slot0(mFrameMaterial[0])->getHeight() + slot0(mFrameMaterial[2])->getHeight());
}

// Enough for drawing to go ahead: with every TEV block present but a texture missing, drawFrame
// still paints the content.
bool Q2DWindowEx::framesReady() const {
  for (const Q2DMaterial* m : mFrameMaterial) {
    if (m == nullptr || m->mTevBlock == nullptr) return false;
  }
  return true;
}

bool Q2DWindowEx::framesTextured() const {
  for (const Q2DMaterial* m : mFrameMaterial) {
    if (slot0(m) == nullptr) return false;
  }
  return true;
}

// Finds repeats by looking only at lower corners: with materials A, A, B, A, only 0 and 2 are new.
bool Q2DWindowEx::isNewFrameMaterial(std::uint32_t n) const {
  if (n >= 4 || mFrameMaterial[n] == nullptr) return false;
  for (std::uint32_t i = 0; i < n; ++i) {
    if (mFrameMaterial[i] == mFrameMaterial[n]) return false;
  }
  return true;
}

template <class Bind>
void Q2DWindowEx::bindAll(Bind bind) {
  for (std::uint32_t n = 0; n < 4; ++n) {
    if (isNewFrameMaterial(n)) bind(mFrameMaterial[n]);
  }
  // The contents material is not compared with the corners, so bind may see it twice and must bear
  // that.
  if (mContentsMaterial != nullptr) bind(mContentsMaterial);
}

void Q2DWindowEx::setCullMode(std::uint8_t mode) {
  Q2DPane::setCullMode(mode);
  Q2DMaterial* all[5];
  getAllMaterials(all);
  for (Q2DMaterial* m : all) {
    if (m != nullptr) m->mColorBlock.mCullMode = mode;
  }
}

void Q2DWindowEx::setAlpha(std::uint8_t alpha) {
  mAlpha = alpha;
  Q2DMaterial* all[5];
  getAllMaterials(all);
  for (Q2DMaterial* m : all) {
    // Only the low byte, the alpha, changes. drawFrameQuad reads it from here and not from mAlpha,
    // so setting mAlpha alone would leave the frame as it was.
    if (m != nullptr) m->mColorBlock.mMatColor[0] = (m->mColorBlock.mMatColor[0] & ~0xFFu) | alpha;
  }
}

void Q2DWindowEx::syncAlpha() {
  if (mContentsMaterial != nullptr) mAlpha = static_cast<std::uint8_t>(mContentsMaterial->mColorBlock.mMatColor[0]);
}

bool Q2DWindowEx::usesTexture(const void* image) const {
  Q2DMaterial* all[5];
  getAllMaterials(all);
  for (const Q2DMaterial* m : all) {
    if (m != nullptr && m->usesImage(image)) return true;
  }
  return Q2DPane::usesTexture(image);
}

void Q2DWindowEx::setVertexColorAnimation(Q2DAnmBase* animation) {
  // A null or wrong type casts to null, and Q2DAnimatedCorners returns 0 for null, so the old
  // animation is dropped. An animation that drives none of the corner indices is not kept either.
  auto* a = dynamic_cast<Q2DAnmVtxColor*>(animation);
  mAnimatedCorners = Q2DAnimatedCorners(a, mColorIndex, 4);
  mVtxColorAnm = mAnimatedCorners != 0 ? a : nullptr;
}

void Q2DWindowEx::setVisibilityAnimation(Q2DAnmBase* animation) {
  mVisibilityAnm = dynamic_cast<Q2DAnmVisibilityFull*>(animation);
}
void Q2DWindowEx::setTevRegisterAnimation(Q2DAnmBase* animation) {
  auto* a = dynamic_cast<Q2DAnmTevRegKey*>(animation);
  bindAll([a](Q2DMaterial* m) { m->bindTevRegAnimation(a); });
}
void Q2DWindowEx::setTextureSrtAnimation(Q2DAnmBase* animation) {
  auto* a = dynamic_cast<Q2DAnmTextureSRTKey*>(animation);
  bindAll([a](Q2DMaterial* m) { m->bindTexSrtAnimation(a); });
}
void Q2DWindowEx::setTexturePatternAnimation(Q2DAnmBase* animation) {
  auto* a = dynamic_cast<Q2DAnmTexPattern*>(animation);
  bindAll([a](Q2DMaterial* m) { m->bindTexPatternAnimation(a); });
}
void Q2DWindowEx::setColorAnimation(Q2DAnmBase* animation) {
  auto* a = dynamic_cast<Q2DAnmColor*>(animation);
  bindAll([a](Q2DMaterial* m) { m->bindColorAnimation(a); });
}

void Q2DWindowEx::animatePane(const Q2DAnmTransform* animation) {
  if (mVisibilityAnm != nullptr && mVisibilityIndex != 0xFFFF) {
    std::uint8_t shown = 0;
    mVisibilityAnm->getVisibility(mVisibilityIndex, &shown);
    mVisible = shown != 0;
  }
  if (mVtxColorAnm != nullptr) {
    for (int n = 0; n < 4; ++n) {
      // Only driven corners are written; the others keep the colours they had.
      if ((mAnimatedCorners >> n & 1) != 0) Q2DVertexColorOf(mVtxColorAnm, mColorIndex[n], &mColors[n]);
    }
  }
  Q2DPane::animatePane(animation);
}

void Q2DWindowEx::drawSelf(float x, float y, const float (*parentMtx)[4]) {
  const Q2DBox box{mBounds.x0 + x, mBounds.y0 + y, mBounds.x1 + x, mBounds.y1 + y};
  Mtx m;
  vesper::mtx::concat(parentMtx, mGlobalMtx, m);
  vx::load_pos_mtx_imm(m, 0);
  drawFrame(box, mContent);
  clipToBox(mContent);
}

void Q2DWindowEx::drawFrame(const Q2DBox& box, const Q2DBox& content) {
  // A window that is too small or lacks a corner's TEV block draws nothing, not even its content.
  if (box.width() < mMinWidth || box.height() < mMinHeight || !framesReady()) return;
  drawContentArea(Q2DBox{content.x0 + box.x0, content.y0 + box.y0, content.x1 + box.x0, content.y1 + box.y0});
  vx::clear_vtx_desc();
  vx::set_vtx_desc(VX_VA_POS, VX_DIRECT);
  vx::set_vtx_desc(VX_VA_CLR0, VX_DIRECT);
  vx::set_vtx_desc(VX_VA_TEX0, VX_DIRECT);
  if (framesTextured()) {
    Q2DMaterial* const* f = mFrameMaterial;
    // Sizes come from the top-left and bottom-right textures only, so top-right is drawn w3 by h0
    // and bottom-left w0 by h3, stretched if their textures differ. A 100 by 60 box at 0, 0 with
    // 16 by 16 corners gives X 84, Y 44, XA 16 and YA 16.
    const float w0 = slot0(f[0])->getWidth(), h0 = slot0(f[0])->getHeight();
    const float w3 = slot0(f[3])->getWidth(), h3 = slot0(f[3])->getHeight();
    const float X = box.x1 - w3, Y = box.y1 - h3, XA = box.x0 + w0, YA = box.y0 + h0;
    const std::uint8_t F = mMirror;
    // 0 to 1 (0x8000), swapped by a mirror bit; or a fixed column or row.
    auto lo = [F](int bit) -> std::uint16_t { return (F >> bit & 1) != 0 ? 0x8000 : 0; };
    auto hi = [F](int bit) -> std::uint16_t { return (F >> bit & 1) != 0 ? 0 : 0x8000; };
    auto fixed = [F](int bit) -> std::uint16_t { return (F >> bit & 1) != 0 ? 0x8000 : 0; };
    // Loads without comparing, because drawContentArea may have applied the contents material just
    // before.
    drawFrameQuad(box.x0, box.y0, w0, h0, hi(7), hi(6), lo(7), lo(6), f[0], true);
    // Each comparison is with the corner drawn before, in the order 0, 1, 3, 2, so changing the
    // order means changing the tests. Edges follow their corner and never load.
    drawFrameQuad(X, box.y0, w3, h0, hi(5), hi(4), lo(5), lo(4), f[1], f[1] != f[0]);
    drawFrameQuad(XA, box.y0, X - XA, h0, fixed(5), hi(4), fixed(5), lo(4), f[1], false);
    drawFrameQuad(X, Y, w3, h3, hi(1), hi(0), lo(1), lo(0), f[3], f[3] != f[1]);
    drawFrameQuad(XA, Y, X - XA, h3, fixed(1), hi(0), fixed(1), lo(0), f[3], false);
    drawFrameQuad(X, YA, w3, Y - YA, hi(1), fixed(0), lo(1), fixed(0), f[3], false);
    drawFrameQuad(box.x0, Y, w0, h3, hi(3), hi(2), lo(3), lo(2), f[2], f[2] != f[3]);
    drawFrameQuad(box.x0, YA, w0, Y - YA, hi(3), fixed(2), lo(3), fixed(2), f[2], false);
  }
  vx::set_tev_op(0, 4);
  vx::set_tev_order(0, 0xFF, 0xFF, VX_COLOR0A0);
  vx::set_num_tex_gens(0);
  vx::set_vtx_desc(VX_VA_TEX0, VX_NONE);
}

void Q2DWindowEx::drawFrameQuad(float x, float y, float width, float height, std::uint16_t sRight,
                                std::uint16_t tBottom, std::uint16_t sLeft, std::uint16_t tTop, Q2DMaterial* material,
                                bool load) {
  // Quads that reuse a disabled material are skipped with it, so none is drawn with another
  // material's state.
  if (material == nullptr || material->mEnabled == 0) return;
  if (load) material->applyState();
  std::uint32_t colour = 0xFFFFFFFF;
  const Q2DPane* parent = getParentPane();
  const bool inherit = parent != nullptr && mInheritAlpha;
  const std::uint32_t alpha = material->mColorBlock.mMatColor[0] & 0xFF;
  const std::uint32_t scaled = inherit ? alpha * parent->getEffectiveAlpha() / 255 : alpha;
  // With this bit set the alpha travels in the vertex colour, and only if mVertexAlpha is 1;
  // otherwise it goes into the channel's material colour. That is written once per load, and after
  // applyState so that the latter cannot replace it.
  if ((material->mColorBlock.mChannelCtrl[1] & 1) != 0) {
    if (material->mVertexAlpha == 1) colour = 0xFFFFFF00u | scaled;
  } else if (inherit && load) {
    // Only byte 3 of the colour in memory (its alpha) is taken.
    qstl::sdk::set_chan_mat_color(2, scaled << 24);
  }
  // The coordinate format is not set here: 0x8000 means 1.0 only while format 0 holds U16 with 15
  // fractional bits, which drawContentArea restores after its floats.
  vx::set_vtx_attr_fmt(0, VX_VA_POS, VX_POS_XYZ, VX_F32, 0);
  VXBegin(VX_QUADS, 0, 4);
  vx::position3f32(x, y, 0);
  vx::color1u32(colour);
  vx::tex_coord2u16(sLeft, tTop);
  vx::position3f32(x + width, y, 0);
  vx::color1u32(colour);
  vx::tex_coord2u16(sRight, tTop);
  vx::position3f32(x + width, y + height, 0);
  vx::color1u32(colour);
  vx::tex_coord2u16(sRight, tBottom);
  vx::position3f32(x, y + height, 0);
  vx::color1u32(colour);
  vx::tex_coord2u16(sLeft, tBottom);
  VXEnd();
  vx::set_vtx_attr_fmt(0, VX_VA_POS, VX_POS_XYZ, VX_S16, 0);
}

void Q2DWindowEx::drawContentArea(const Q2DBox& rect) {
  Q2DMaterial* m = mContentsMaterial;
  if (rect.x1 < rect.x0 || rect.y1 < rect.y0 || m == nullptr || m->mEnabled == 0) return;
  m->applyState();
  vx::clear_vtx_desc();
  vx::set_vtx_desc(VX_VA_POS, VX_DIRECT);
  vx::set_vtx_desc(VX_VA_CLR0, VX_DIRECT);
  std::uint32_t colours[4];
  // A copy, because scaling mColors itself would lower the alpha further on each draw.
  for (int i = 0; i < 4; ++i) colours[i] = mColors[i];
  if ((m->mColorBlock.mChannelCtrl[1] & 1) != 0) {
    if (m->mVertexAlpha == 1) {
      for (std::uint32_t& c : colours) c = scaleAlpha(c, mEffectiveAlpha);
    }
  } else if (mInheritAlpha) {
    qstl::sdk::set_chan_mat_color(2, static_cast<std::uint32_t>(mEffectiveAlpha) << 24);
  }
  const QUTTexture* t = slot0(m);
  float s0 = 0, s1 = 0, t0 = 0, t1 = 0;
  // The coordinate attribute is enabled only with a texture, and the loop below sends coordinates
  // under the same test; the two have to agree or the vertex data no longer fits its descriptor.
  if (t != nullptr) {
    vx::set_vtx_desc(VX_VA_TEX0, VX_DIRECT);
    const float tw = std::max<float>(1.0f, t->getWidth()), th = std::max<float>(1.0f, t->getHeight());
    // Centres the texture at its own size: a width of 48 over a 32 wide texture gives -0.25 to
    // 1.25.
    s0 = (1.0f - rect.width() / tw) / 2.0f, s1 = (1.0f + rect.width() / tw) / 2.0f;
    t0 = (1.0f - rect.height() / th) / 2.0f, t1 = (1.0f + rect.height() / th) / 2.0f;
  }
  vx::set_vtx_attr_fmt(0, VX_VA_POS, VX_POS_XYZ, VX_F32, 0);
  vx::set_vtx_attr_fmt(0, VX_VA_TEX0, VX_TEX_ST, VX_F32, 0);
  const float xs[4] = {rect.x0, rect.x1, rect.x1, rect.x0}, ys[4] = {rect.y0, rect.y0, rect.y1, rect.y1};
  const float ss[4] = {s0, s1, s1, s0}, ts[4] = {t0, t0, t1, t1};
  const int corner[4] = {0, 1, 3, 2};
  VXBegin(VX_QUADS, 0, 4);
  for (int v = 0; v < 4; ++v) {
    vx::position3f32(xs[v], ys[v], 0);
    vx::color1u32(colours[corner[v]]);
    if (t != nullptr) vx::tex_coord2f32(ss[v], ts[v]);
  }
  VXEnd();
  vx::set_vtx_attr_fmt(0, VX_VA_TEX0, VX_TEX_ST, VX_U16, 15);
  vx::set_vtx_attr_fmt(0, VX_VA_POS, VX_POS_XYZ, VX_S16, 0);
}

void Q2DWindowEx::draw(const Q2DBox& box, const Q2DBox& content) {
  // The contents material's colour may have changed since the last draw, so the alpha is fetched
  // again before it becomes the effective alpha.
  syncAlpha();
  mEffectiveAlpha = mAlpha;
  makeMatrix(box.x0, box.y0, 0.0f, 0.0f);
  vx::load_pos_mtx_imm(mLocalMtx, 0);
  vx::set_current_mtx(0);
  drawFrame(Q2DBox{0, 0, box.width(), box.height()}, content);
  // Puts back plain swap tables and direct stages, which materials may have changed, for whatever
  // is drawn next.
  for (int t = 0; t < 4; ++t) vx::set_tev_swap_mode_table(t, 0, 1, 2, 3);
  vx::set_num_ind_stages(0);
  for (std::uint32_t s = 0; s < 16; ++s) vx::set_tev_direct(s);
  Mtx identity;
  vesper::mtx::identity(identity);
  vx::load_pos_mtx_imm(identity, 0);
}

void Q2DWindowEx::draw(const Q2DBox& box) {
  if (!framesReady()) return;
  Q2DBox content{0, 0, box.width(), box.height()};
  if (framesTextured()) {
    content = Q2DBox{static_cast<float>(slot0(mFrameMaterial[0])->getWidth()),
                     static_cast<float>(slot0(mFrameMaterial[0])->getHeight()),
                     box.width() - slot0(mFrameMaterial[1])->getWidth(),
                     box.height() - slot0(mFrameMaterial[2])->getHeight()};
  }
  draw(box, content);
}

QUTTexture* Q2DWindowEx::getCornerTexture(std::uint32_t corner, std::uint32_t index) const {
  const Q2DMaterial* m = getCornerMaterial(corner);
  return m != nullptr && m->mTevBlock != nullptr ? m->mTevBlock->getTexture(index) : nullptr;
}

QUTTexture* Q2DWindowEx::getContentTexture(std::uint32_t index) const {
  const Q2DMaterial* m = mContentsMaterial;
  return m != nullptr && m->mTevBlock != nullptr ? m->mTevBlock->getTexture(index) : nullptr;
}

bool Q2DWindowEx::readBlackWhite(std::uint32_t* black, std::uint32_t* white) const {
  // The first corner speaks for all four, since setBlackWhiteColors writes them alike. On false
  // the outputs are untouched.
  const Q2DMaterial* m = mFrameMaterial[0];
  if (m == nullptr || m->mTevBlock == nullptr) return false;
  // One stage is the plain setup, in which the registers play no part, so the defaults are
  // reported whatever they hold.
  if (m->mTevBlock->getStageCount() == 1) {
    *black = 0x00000000;
    *white = 0xFFFFFFFF;
    return true;
  }
  auto pack = [](const Q2DRegisterColor* c) {
    return c == nullptr ? 0u
                        : static_cast<std::uint32_t>(c->r & 0xFF) << 24 | static_cast<std::uint32_t>(c->g & 0xFF) << 16 |
                              static_cast<std::uint32_t>(c->b & 0xFF) << 8 | static_cast<std::uint32_t>(c->a & 0xFF);
  };
  *black = pack(m->mTevBlock->getRegisterColor(0));
  *white = pack(m->mTevBlock->getRegisterColor(1));
  return true;
}

bool Q2DWindowEx::canSetBlackWhite(std::uint32_t black, std::uint32_t white) const {
  // The default pair needs a single stage, so it passes without looking at the materials; other
  // pairs need room for two at all four corners.
  if (black == 0x00000000 && white == 0xFFFFFFFF) return true;
  for (const Q2DMaterial* m : mFrameMaterial) {
    if (m == nullptr || m->mTevBlock == nullptr || m->mTevBlock->getMaxStages() <= 1) return false;
  }
  return true;
}

void Q2DWindowEx::setTevStagePreset(Q2DMaterial* material, std::uint32_t stage, std::uint32_t preset) {
  // Rows 0 and 1 are for a lone stage, 3 and 4 for the first of two, and 2 for the second. Rows 1
  // and 4 differ from 0 and 3 only in alpha, for textures picked by intensityWithoutAlpha.
  static const std::uint8_t kColour[5][4] = {{15, 8, 10, 15}, {15, 8, 10, 15}, {15, 10, 0, 15}, {2, 4, 8, 15}, {2, 4, 8, 15}};
  static const std::uint8_t kAlpha[5][4] = {{7, 4, 5, 7}, {5, 7, 7, 7}, {7, 5, 0, 7}, {1, 2, 4, 7}, {7, 7, 7, 2}};
  const Q2DStageRecord* current = material->mTevBlock->getStage(stage);
  // A missing stage or a preset above 4 changes nothing; the check also keeps the table index in
  // range.
  if (current == nullptr || preset > 4) return;
  Q2DStageRecord r = *current;
  const std::uint8_t* c = kColour[preset];
  const std::uint8_t* a = kAlpha[preset];
  r.mBytes[1] = r.mBytes[5] = 8;
  r.mBytes[2] = static_cast<std::uint8_t>(c[0] << 4 | c[1]);
  r.mBytes[3] = static_cast<std::uint8_t>(c[2] << 4 | c[3]);
  // Alpha inputs take three bits each and the third straddles two bytes. Row 3, holding 1, 2, 4,
  // 7, gives 32 + 8 + 2 = 0x2A here and 0x70 in the next byte, whose low four bits are kept.
  r.mBytes[6] = static_cast<std::uint8_t>(a[0] << 5 | a[1] << 2 | a[2] >> 1);
  r.mBytes[7] = static_cast<std::uint8_t>((a[2] & 1) << 7 | a[3] << 4 | (r.mBytes[7] & 0x0F));
  material->mTevBlock->setStage(stage, r);
}

bool Q2DWindowEx::setBlackWhiteColors(std::uint32_t black, std::uint32_t white) {
  // Refuses before touching anything, so a rejected pair leaves all four corners as they were.
  if (!framesReady() || !canSetBlackWhite(black, white)) return false;
  const bool plain = black == 0x00000000 && white == 0xFFFFFFFF;
  for (Q2DMaterial* m : mFrameMaterial) {
    Q2DTevBlock* tev = m->mTevBlock;
    tev->setStageCount(plain ? 1 : 2);
    // With one stage the vertex colour enters at stage 0; with two it moves to stage 1, and stage
    // 0 takes only the texture.
    tev->setStageOrder(0, {0, 0, static_cast<std::uint8_t>(plain ? 4 : 0xFF), 0});
    if (!plain && tev->getMaxStages() >= 2) tev->setStageOrder(1, {0xFF, 0xFF, 4, 0});
    const bool intensity = intensityWithoutAlpha(tev->getTexture(0));
    if (plain) {
      setTevStagePreset(m, 0, intensity ? 1 : 0);
    } else {
      setTevStagePreset(m, 0, intensity ? 4 : 3);
      setTevStagePreset(m, 1, 2);
    }
  }
  // The registers keep their old values here, which readBlackWhite ignores at one stage.
  if (plain) return true;
  for (Q2DMaterial* m : mFrameMaterial) {
    m->mTevBlock->setRegisterColor(0, q2d::toRegister(black));
    m->mTevBlock->setRegisterColor(1, q2d::toRegister(white));
  }
  return true;
}

bool Q2DWindowEx::setBlackColor(std::uint32_t colour) {
  std::uint32_t black, white;
  // Reads the pair first so that white survives; when the read fails, the short circuit keeps the
  // unset white from being used.
  return readBlackWhite(&black, &white) && setBlackWhiteColors(colour, white);
}

bool Q2DWindowEx::setWhiteColor(std::uint32_t colour) {
  std::uint32_t black, white;
  return readBlackWhite(&black, &white) && setBlackWhiteColors(black, colour);
}

std::uint32_t Q2DWindowEx::getBlackColor() const {
  std::uint32_t black, white;
  // Falls back to the default when the first corner has no material or TEV block.
  return readBlackWhite(&black, &white) ? black : 0x00000000;
}

std::uint32_t Q2DWindowEx::getWhiteColor() const {
  std::uint32_t black, white;
  return readBlackWhite(&black, &white) ? white : 0xFFFFFFFF;
}

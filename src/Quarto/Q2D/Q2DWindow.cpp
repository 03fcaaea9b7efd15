// The window pane: layout readers, frame information, resizing with
// connected text boxes, and the frame and content drawing.
#include "Quarto/Q2D/Q2DWindow.h"

#include <algorithm>

#include "Q2D/Q2DStreamRead.h"
#include "Quarto/Q2D/Q2DMaterial.h"
#include "Quarto/Q2D/Q2DPicture.h"
#include "Quarto/Q2D/Q2DTevBlock.h"
#include "Quarto/QKernel/QKRHeap.h"
#include "Q2D/Q2DTexUtil.h"
#include "vesper/mtx/mtx.h"
#include "vesper/vx/channel_color.h"
#include "vesper/vx/copy.h"
#include "vesper/vx/enums.h"
#include "vesper/vx/indirect.h"
#include "vesper/vx/pixel.h"
#include "vesper/vx/primitive.h"
#include "vesper/vx/tev.h"
#include "vesper/vx/transform.h"
#include "vesper/vx/vertex_format.h"

namespace vx = vesper::vx;

namespace {

// Draws a pane made of a content rectangle and a frame of four corner textures, with edges
// stretched from the inner column or row of a neighbouring corner. Constructors that take images,
// names or a stream fill in textures, mirror byte, colours and content box, then call
// updateFrameInfo for the minimum size and reload flags. Drawing enters through drawSelf or draw,
// and drawFrame paints the content before the frame. Textures are created here or shared from
// materials; the destructor tells them apart by mFrameShare, mContentsShare and mOwnsFrames.
constexpr std::uint32_t kTextBoxTypeId = 19;

// Two texture objects over the same image and palette count as one, so no reload is needed between
// them. Both are read when the pointers differ, so neither may be null then.
bool sameTexture(const QUTTexture* a, const QUTTexture* b) {
  if (a == b) return true;
  return a->getHeader() == b->getHeader() && a->getPalette() == b->getPalette() &&
         a->getPaletteSlot() == b->getPaletteSlot();
}

// Scales only the low byte and drops the fraction: alpha 0x80 on 0xFFFFFF80 gives 128 * 128 / 255
// = 64, so 0xFFFFFF40.
std::uint32_t scaleAlpha(std::uint32_t c, std::uint8_t alpha) {
  if (alpha == 255) return c;
  return (c & 0xFFFFFF00u) | ((c & 0xFF) * alpha / 255);
}

std::uint32_t registerColor(const Q2DRegisterColor* c) {
  return static_cast<std::uint32_t>(c->r & 0xFF) << 24 | static_cast<std::uint32_t>(c->g & 0xFF) << 16 |
         static_cast<std::uint32_t>(c->b & 0xFF) << 8 | static_cast<std::uint32_t>(c->a & 0xFF);
}

}  // namespace

// The mirror byte holds two bits per corner, horizontal then vertical: 7 and 6 for top-left, 5 and
// 4 for top-right, 3 and 2 for bottom-left, 1 and 0 for bottom-right. The corner the image depicts
// stays unflipped. For 0x27, binary 00 10 01 11, a top-left image is flipped horizontally for
// top-right, vertically for bottom-left and both ways for bottom-right.
std::uint8_t Q2DWindow::mirrorForCorner(std::uint8_t cornerKind) {
  switch (cornerKind) {
    case 1:
      return 0x8D;
    case 2:
      return 0x72;
    case 3:
      return 0xD8;
    default:
      return 0x27;
  }
}

Q2DWindow::Q2DWindow() : Q2DPane() {}

Q2DWindow::Q2DWindow(std::uint64_t tag, const Q2DBox& box) : Q2DPane(tag, box) {}

Q2DWindow::Q2DWindow(std::uint64_t tag, const Q2DBox& box, const void* const images[4], const void* palette)
    : Q2DPane(tag, box) {
  setupFrom(images, palette, 0x27, box);
}

Q2DWindow::Q2DWindow(std::uint64_t tag, const Q2DBox& box, const void* image, std::uint8_t cornerKind,
                     const void* palette)
    : Q2DPane(tag, box) {
  const void* images[4] = {image, image, image, image};
  setupFrom(images, palette, mirrorForCorner(cornerKind), box);
}

Q2DWindow::Q2DWindow(std::uint64_t tag, const Q2DBox& box, const char* const names[4], const void* palette)
    : Q2DPane(tag, box) {
  const void* images[4];
  for (int i = 0; i < 4; ++i) images[i] = names[i] != nullptr ? Q2DFindResource(names[i]) : nullptr;
  setupFrom(images, palette, 0x27, box);
}

Q2DWindow::Q2DWindow(std::uint64_t tag, const Q2DBox& box, const char* name, std::uint8_t cornerKind,
                     const void* palette)
    : Q2DPane(tag, box) {
  const void* image = name != nullptr ? Q2DFindResource(name) : nullptr;
  const void* images[4] = {image, image, image, image};
  setupFrom(images, palette, mirrorForCorner(cornerKind), box);
}

void Q2DWindow::setupFrom(const void* const images[4], const void* palette, std::uint8_t mirror,
                          const Q2DBox& box) {
  for (int i = 0; i < 4; ++i) {
    if (images[i] == nullptr) continue;
    // The same image at several corners shares one texture object.
    for (int j = 0; j < i && mFrame[i] == nullptr; ++j) {
      if (images[j] == images[i]) mFrame[i] = mFrame[j];
    }
    if (mFrame[i] == nullptr) mFrame[i] = q2d::newTexture(images[i], 0);
  }
  if (palette != nullptr) mPalette = q2d::newPalette(0, palette);
  mMirror = mirror;
  const float w = box.width(), h = box.height();
  if (mFrame[0] != nullptr && mFrame[1] != nullptr && mFrame[2] != nullptr && mFrame[3] != nullptr) {
    // The content box is relative to the pane's top-left and inset by the corner sizes: a 200 by
    // 100 pane with 16 by 16 corners gets (16, 16, 184, 84).
    mContent = Q2DBox{static_cast<float>(mFrame[0]->getWidth()), static_cast<float>(mFrame[0]->getHeight()),
                      w - mFrame[1]->getWidth(), h - mFrame[2]->getHeight()};
  } else {
    mContent = Q2DBox{0, 0, w, h};
  }
  mKind = Q2DKind("WIN1");
  for (std::uint32_t& c : mColors) c = 0xFFFFFFFF;
  mWhite = 0xFFFFFFFF;
  mBlack = 0;
  updateFrameInfo();
}

Q2DWindow::Q2DWindow(Q2DPane* parent, QSURandomInputStream* stream, QKRArchive* archive) : Q2DPane() {
  const std::int32_t start = stream->streamPosition();
  mKind = q2d::readU32(stream);
  const std::uint32_t size = q2d::readU32(stream);
  readPaneBody(parent, stream);
  const std::uint8_t count = q2d::readU8(stream);
  const float left = q2d::readU16(stream), top = q2d::readU16(stream);
  const float width = q2d::readU16(stream), height = q2d::readU16(stream);
  mContent = Q2DBox{left, top, left + width, top + height};
  for (QUTTexture*& t : mFrame) {
    if (const void* image = readResource(stream, Q2DKind("TIMG"), archive)) t = q2d::newTexture(image, 0);
  }
  if (const void* palette = readResource(stream, Q2DKind("TLUT"), archive)) {
    mPalette = q2d::newPalette(0, palette);
  }
  mMirror = q2d::readU8(stream);
  for (std::uint32_t& c : mColors) c = q2d::readU32(stream);
  mWhite = 0xFFFFFFFF;
  mBlack = 0;
  // The count decides which trailing fields exist: 14 means none, 15 adds the content texture, 16
  // adds black as well, and any other value adds white too. They are read in stream order, so the
  // tests can't be rearranged.
  if (count != 14) {
    if (const void* image = readResource(stream, Q2DKind("TIMG"), archive)) {
      mContents = q2d::newTexture(image, 0);
    }
    if (count != 15) mBlack = q2d::readU32(stream);
    if (count != 15 && count != 16) mWhite = q2d::readU32(stream);
  }
  // The size counts from the first byte of the block, so this lands on its end however many
  // optional fields were read.
  stream->seekTo(start + static_cast<std::int32_t>(size), QSURandomInputStream::kFromStart);
  updateFrameInfo();
}

Q2DWindow::Q2DWindow(Q2DPane* parent, QSURandomInputStream* stream, Q2DMaterial* materials,
                     std::uint16_t materialCount)
    : Q2DPane() {
  const std::int32_t start = stream->streamPosition();
  stream->skipBytes(4);
  const std::uint32_t size = q2d::readU32(stream);
  mKind = Q2DKind("WIN1");
  const std::int32_t sub = stream->streamPosition();
  std::uint8_t head[8] = {};
  // Peeking leaves the position at the start of the inner block for readPaneBodyEx, while bytes 4
  // to 7 give its size. The seek below then reaches the window data no matter how far that call
  // read.
  stream->peekBytes(head, 8);
  readPaneBodyEx(parent, stream);
  stream->seekTo(sub + static_cast<std::int32_t>(q2d::be32(head + 4)), QSURandomInputStream::kFromStart);
  std::uint8_t r[64] = {};
  stream->read(r, 64);
  // An index outside the table gives null, and so does 0xFFFF in every case, because a 16-bit
  // count can never exceed it.
  auto material = [&](std::uint16_t index) -> Q2DMaterial* {
    return materials != nullptr && index < materialCount ? &materials[index] : nullptr;
  };
  Q2DMaterial* corners[4];
  for (int i = 0; i < 4; ++i) corners[i] = material(q2d::be16(r + 16 + 2 * i));
  Q2DMaterial* contents = material(q2d::be16(r + 36));
  for (int i = 0; i < 4; ++i) mColors[i] = q2d::be32(r + 48 + 4 * i);
  mMirror = r[24];
  const float left = q2d::be16(r + 26), top = q2d::be16(r + 28);
  mContent = Q2DBox{left, top, left + q2d::be16(r + 30), top + q2d::be16(r + 32)};
  stream->seekTo(start + static_cast<std::int32_t>(size), QSURandomInputStream::kFromStart);
  mWhite = 0xFFFFFFFF;
  mBlack = 0;
  if (corners[0] != nullptr) {
    // The first corner's material stands for the whole window: its alpha becomes the pane alpha,
    // and with a stage count other than 1 its registers 0 and 1 supply black and white.
    mAlpha = static_cast<std::uint8_t>(corners[0]->mColorBlock.mMatColor[0]);
    const Q2DTevBlock* tev = corners[0]->mTevBlock;
    if (tev != nullptr && tev->getStageCount() != 1) {
      mBlack = registerColor(tev->getRegisterColor(0));
      mWhite = registerColor(tev->getRegisterColor(1));
    }
  }
  // Textures taken from materials are shared with every pane that took
  // them; each corner holds its own reference.
  mOwnsFrames = false;
  for (int i = 0; i < 4; ++i) {
    if (corners[i] != nullptr && corners[i]->mTevBlock != nullptr) {
      mFrame[i] = corners[i]->mTevBlock->shareTexture(0, &mFrameShare[i]);
    }
  }
  if (contents != nullptr && contents->mTevBlock != nullptr) {
    mContents = contents->mTevBlock->shareTexture(0, &mContentsShare);
  }
  updateFrameInfo();
}

// Handles three cases per corner: a shared texture gives back that corner's own reference, an
// owned one is deleted, and one that is neither is left alone.
Q2DWindow::~Q2DWindow() {
  for (int i = 0; i < 4; ++i) {
    if (mFrame[i] == nullptr) continue;
    if (mFrameShare[i] != nullptr) {
      Q2DReleaseShared(mFrame[i], mFrameShare[i], false);
      continue;
    }
    if (!mOwnsFrames) continue;
    // An object held at several corners is deleted once.
    bool seen = false;
    for (int j = 0; j < i; ++j) seen |= mFrame[j] == mFrame[i] && mFrameShare[j] == nullptr;
    if (!seen) Q2DReleaseShared(mFrame[i], nullptr, true);
  }
  QKRDelete(mPalette);
  if (mContentsShare != nullptr) {
    Q2DReleaseShared(mContents, mContentsShare, false);
  } else if (mOwnsFrames) {
    Q2DReleaseShared(mContents, nullptr, true);
  }
}

// Must run again whenever mFrame changes, because the drawing code relies on the values it stores.
// The minimum is two corners side by side and two stacked, 32 by 32 for 16 by 16 corners. With a
// corner empty it drops to 1 by 1 so that the content can still be drawn.
void Q2DWindow::updateFrameInfo() {
  if (mFrame[0] == nullptr || mFrame[1] == nullptr || mFrame[2] == nullptr || mFrame[3] == nullptr) {
    mMinWidth = mMinHeight = 1;
    return;
  }
  mMinWidth = static_cast<std::int16_t>(mFrame[0]->getWidth() + mFrame[1]->getWidth());
  mMinHeight = static_cast<std::int16_t>(mFrame[0]->getHeight() + mFrame[2]->getHeight());
  // Drawing order top-left, top-right, bottom-right, bottom-left: a corner
  // loads only when it differs from the texture loaded before it.
  mChange = 0;
  const QUTTexture* last = mFrame[0];
  // Bit 0 is for top-right, bit 1 for bottom-right, bit 2 for bottom-left. With images A, B, A, A
  // in slots 0 to 3, top-right and bottom-right each differ from the one before and bottom-left
  // matches, so mChange is 3.
  if (!sameTexture(mFrame[1], last)) mChange |= 1, last = mFrame[1];
  if (!sameTexture(mFrame[3], last)) mChange |= 2, last = mFrame[3];
  if (!sameTexture(mFrame[2], last)) mChange |= 4;
}

void Q2DWindow::resize(float width, float height) {
  // Both differences are taken before the base call, which changes what getWidth and getHeight
  // return.
  const float dw = width - getWidth(), dh = height - getHeight();
  Q2DPane::resize(width, height);
  // Only the right and bottom sides move, so the border keeps its thickness: widening 200 to 240
  // shifts x1 by 40.
  mContent.x1 += dw;
  mContent.y1 += dh;
  for (Q2DPane* child = getFirstChild(); child != nullptr; child = child->getNextSibling()) {
    if (child->getTypeId() == kTextBoxTypeId && child->getConnectParent()) {
      // The qualified name calls Q2DPane's version directly and bypasses any override in the text
      // box.
      child->Q2DPane::resize(child->getWidth() + dw, child->getHeight() + dh);
    }
  }
}

bool Q2DWindow::usesTexture(const void* image) const {
  for (const QUTTexture* t : mFrame) {
    if (q2d::hasImage(t) && t->getHeader() == image) return true;
  }
  if (q2d::hasImage(mContents) && mContents->getHeader() == image) return true;
  return Q2DPane::usesTexture(image);
}

void Q2DWindow::setContentColors(std::uint32_t tl, std::uint32_t tr, std::uint32_t bl, std::uint32_t br) {
  mColors[0] = tl, mColors[1] = tr, mColors[2] = bl, mColors[3] = br;
}

void Q2DWindow::drawSelf(float x, float y, const float (*parentMtx)[4]) {
  const Q2DBox box{mBounds.x0 + x, mBounds.y0 + y, mBounds.x1 + x, mBounds.y1 + y};
  // A pane smaller than its corners draws neither content nor frame, yet the clip to the content
  // box below is still applied.
  if (box.width() >= mMinWidth && box.height() >= mMinHeight) {
    Mtx m;
    vesper::mtx::concat(parentMtx, mGlobalMtx, m);
    vx::load_pos_mtx_imm(m, 0);
    drawFrame(box, mContent);
  }
  clipToBox(mContent);
}

void Q2DWindow::draw(const Q2DBox& box, const Q2DBox& content) {
  if (box.width() < mMinWidth || box.height() < mMinHeight || !mVisible) return;
  makeMatrix(box.x0, box.y0, 0.0f, 0.0f);
  vx::load_pos_mtx_imm(mLocalMtx, 0);
  vx::set_current_mtx(0);
  mEffectiveAlpha = mAlpha;
  // The matrix was already built from box.x0 and box.y0, so the box starts at 0, 0; passing them
  // again would shift the window twice.
  drawFrame(Q2DBox{0, 0, box.width(), box.height()}, content);
  Mtx identity;
  vesper::mtx::identity(identity);
  vx::load_pos_mtx_imm(identity, 0);
}

void Q2DWindow::draw(const Q2DBox& box) {
  Q2DBox content{0, 0, box.width(), box.height()};
  if (mFrame[0] != nullptr && mFrame[1] != nullptr && mFrame[2] != nullptr && mFrame[3] != nullptr) {
    content = Q2DBox{static_cast<float>(mFrame[0]->getWidth()), static_cast<float>(mFrame[0]->getHeight()),
                     box.width() - mFrame[1]->getWidth(), box.height() - mFrame[2]->getHeight()};
  }
  draw(box, content);
}

std::uint32_t Q2DWindow::vertexWhite() const { return 0xFFFFFF00u | mEffectiveAlpha; }

void Q2DWindow::setTevForTexture(const QUTTexture* texture, std::uint32_t black, std::uint32_t white) {
  // A texture without alpha takes its alpha from colour register 3, filled with white so that it
  // counts as opaque.
  const std::uint32_t texAlpha = q2d::hasAlpha(texture) ? 4 : 3;
  if (texAlpha == 3) vx::set_tev_color(3, q2d::toVX(0xFFFFFFFF));
  auto ops = [](std::uint32_t s) {
    vx::set_tev_color_op(s, 0, 0, 0, true, 0);
    vx::set_tev_alpha_op(s, 0, 0, 0, true, 0);
  };
  if (black == 0x00000000 && white == 0xFFFFFFFF) {
    vx::set_num_tev_stages(1);
    vx::set_tev_order(0, 0, 0, VX_COLOR0A0);
    vx::set_tev_color_in(0, 15, 8, 10, 15);
    vx::set_tev_alpha_in(0, 7, texAlpha, 5, 7);
    ops(0);
  } else {
    // Stage 0 uses the texel to blend between black and white, so 0 gives black and full gives
    // white; stage 1 multiplies the result by the vertex colour.
    vx::set_num_tev_stages(2);
    vx::set_tev_order(0, 0, 0, 0xFF);
    vx::set_tev_color(1, q2d::toVX(black));
    vx::set_tev_color(2, q2d::toVX(white));
    vx::set_tev_color_in(0, 2, 4, 8, 15);
    vx::set_tev_alpha_in(0, 1, 2, texAlpha, 7);
    ops(0);
    vx::set_tev_order(1, 0xFF, 0xFF, VX_COLOR0A0);
    vx::set_tev_color_in(1, 15, 0, 10, 15);
    vx::set_tev_alpha_in(1, 7, 0, 5, 7);
    ops(1);
  }
  vx::set_num_tex_gens(1);
  vx::set_tex_coord_gen2(0, 1, 4, 60, false, 125);
  // Also replaces the blend mode drawContentArea chose: after opaque content, blending would
  // otherwise still be off for the frame.
  vx::set_blend_mode(1, 4, 5, 15);
}

void Q2DWindow::drawFrameCorner(QUTTexture* texture, float x, float y, bool mirrorX, bool mirrorY, bool load) {
  // Without load the quad uses the texture and TEV setup left by the previous corner, which is why
  // mChange must match the drawing order.
  if (load) {
    texture->load(0);
    setTevForTexture(texture, mBlack, mWhite);
  }
  const float w = texture->getWidth(), h = texture->getHeight();
  // Texture coordinates have 15 fractional bits, so 0x8000 is 1.0; mirroring swaps the two ends.
  const std::uint16_t s0 = mirrorX ? 0x8000 : 0, s1 = mirrorX ? 0 : 0x8000;
  const std::uint16_t t0 = mirrorY ? 0x8000 : 0, t1 = mirrorY ? 0 : 0x8000;
  drawFrameEdge(texture, x, y, w, h, s1, t1, s0, t0);
}

// Samples the texture already bound, so the corner using it has to be drawn first.
void Q2DWindow::drawFrameEdge(QUTTexture*, float x, float y, float width, float height, std::uint16_t sRight,
                              std::uint16_t tBottom, std::uint16_t sLeft, std::uint16_t tTop) {
  const std::uint32_t c = vertexWhite();
  vx::set_vtx_attr_fmt(0, VX_VA_POS, VX_POS_XYZ, VX_F32, 0);
  vx::set_vtx_attr_fmt(0, VX_VA_TEX0, VX_TEX_ST, VX_U16, 15);
  VXBegin(VX_QUADS, 0, 4);
  vx::position3f32(x, y, 0);
  vx::color1u32(c);
  vx::tex_coord2u16(sLeft, tTop);
  vx::position3f32(x + width, y, 0);
  vx::color1u32(c);
  vx::tex_coord2u16(sRight, tTop);
  vx::position3f32(x + width, y + height, 0);
  vx::color1u32(c);
  vx::tex_coord2u16(sRight, tBottom);
  vx::position3f32(x, y + height, 0);
  vx::color1u32(c);
  vx::tex_coord2u16(sLeft, tBottom);
  VXEnd();
  vx::set_vtx_attr_fmt(0, VX_VA_POS, VX_POS_XYZ, VX_S16, 0);
}

void Q2DWindow::drawFrame(const Q2DBox& box, const Q2DBox& content) {
  // The content goes first so that the frame lies over it, and before the attribute setup because
  // it clears the vertex descriptor itself.
  drawContentArea(Q2DBox{content.x0 + box.x0, content.y0 + box.y0, content.x1 + box.x0, content.y1 + box.y0});
  vx::clear_vtx_desc();
  vx::set_vtx_desc(VX_VA_POS, VX_DIRECT);
  vx::set_vtx_desc(VX_VA_CLR0, VX_DIRECT);
  vx::set_vtx_desc(VX_VA_TEX0, VX_DIRECT);
  vx::set_num_tex_gens(1);
  if (mFrame[0] != nullptr && mFrame[1] != nullptr && mFrame[2] != nullptr && mFrame[3] != nullptr) {
    const float x0 = box.x0, y0 = box.y0, x1 = box.x1, y1 = box.y1;
    const float w0 = mFrame[0]->getWidth(), h0 = mFrame[0]->getHeight();
    const float h1 = mFrame[1]->getHeight(), w2 = mFrame[2]->getWidth();
    const float w3 = mFrame[3]->getWidth(), h3 = mFrame[3]->getHeight();
    // X and Y start the bottom-right corner, XA and YA end the top-left one. A 200 by 100 box at
    // 0, 0 with 16 by 16 corners gives X 184, Y 84, XA 16 and YA 16, so the top edge is 168 wide.
    // Right-hand corners must share a width, and bottom corners a height, to meet the outer edge
    // exactly.
    const float X = x1 - w3, Y = y1 - h3, XA = x0 + w0, YA = y0 + h0;
    const std::uint8_t F = mMirror, C = mChange;
    auto bit = [F](int b) { return (F >> b & 1) != 0; };
    constexpr std::uint16_t kOne = 0x8000;
    drawFrameCorner(mFrame[0], x0, y0, bit(7), bit(6), true);
    drawFrameCorner(mFrame[1], X, y0, bit(5), bit(4), (C & 1) != 0);
    {
      // Equal left and right coordinates repeat one column along the edge. It is the corner's
      // inner column: 0 normally, 1.0 when bit 5 mirrors the corner.
      const std::uint16_t s = bit(5) ? kOne : 0;
      drawFrameEdge(mFrame[1], XA, y0, X - XA, h1, s, bit(4) ? 0 : kOne, s, bit(4) ? kOne : 0);
    }
    drawFrameCorner(mFrame[3], X, Y, bit(1), bit(0), (C & 2) != 0);
    {
      const std::uint16_t s = bit(1) ? kOne : 0;
      drawFrameEdge(mFrame[3], XA, Y, X - XA, h3, s, bit(0) ? 0 : kOne, s, bit(0) ? kOne : 0);
      const std::uint16_t t = bit(0) ? kOne : 0;
      drawFrameEdge(mFrame[3], X, YA, w3, Y - YA, bit(1) ? 0 : kOne, t, bit(1) ? kOne : 0, t);
    }
    drawFrameCorner(mFrame[2], x0, Y, bit(3), bit(2), (C & 4) != 0);
    {
      const std::uint16_t t = bit(2) ? kOne : 0;
      drawFrameEdge(mFrame[2], x0, YA, w2, Y - YA, bit(3) ? 0 : kOne, t, bit(3) ? kOne : 0, t);
    }
  }
  // Returns to one untextured stage showing the vertex colour, so later drawing does not sample
  // the last corner.
  vx::set_num_tev_stages(1);
  vx::set_tev_op(0, 4);
  vx::set_tev_order(0, 0xFF, 0xFF, VX_COLOR0A0);
  vx::set_num_tex_gens(0);
  vx::set_vtx_desc(VX_VA_TEX0, VX_NONE);
}

void Q2DWindow::drawContentArea(const Q2DBox& rect) {
  if (rect.x1 < rect.x0 || rect.y1 < rect.y0) return;
  vx::set_num_chans(1);
  vx::set_num_tex_gens(0);
  vx::set_num_tev_stages(1);
  vx::set_tev_op(0, 4);
  vx::set_tev_order(0, 0xFF, 0xFF, VX_COLOR0A0);
  // Blending is off only when the pane and all four corner colours are fully opaque; a single
  // alpha of 0xFE turns it on.
  bool opaque = mEffectiveAlpha == 255;
  for (std::uint32_t c : mColors) opaque &= (c & 0xFF) == 0xFF;
  if (opaque) {
    vx::set_blend_mode(0, 1, 0, 15);
  } else {
    vx::set_blend_mode(1, 4, 5, 15);
  }
  vx::clear_vtx_desc();
  vx::set_vtx_desc(VX_VA_POS, VX_DIRECT);
  vx::set_vtx_desc(VX_VA_CLR0, VX_DIRECT);
  vx::set_chan_ctrl(VX_COLOR0A0, false, 0, 1, 0, 0, 2);
  vx::set_num_ind_stages(0);
  for (std::uint32_t s = 0; s < 16; ++s) vx::set_tev_direct(s);
  if (q2d::hasImage(mContents)) {
    drawContentTexture(rect.x0, rect.y0, rect.width(), rect.height());
    return;
  }
  vx::set_vtx_attr_fmt(0, VX_VA_POS, VX_POS_XYZ, VX_F32, 0);
  VXBegin(VX_QUADS, 0, 4);
  vx::position3f32(rect.x0, rect.y0, 0);
  vx::color1u32(scaleAlpha(mColors[0], mEffectiveAlpha));
  vx::position3f32(rect.x1, rect.y0, 0);
  vx::color1u32(scaleAlpha(mColors[1], mEffectiveAlpha));
  vx::position3f32(rect.x1, rect.y1, 0);
  // The quad runs clockwise while the colours are stored row by row, so the third vertex is
  // bottom-right and takes colour 3 before colour 2.
  vx::color1u32(scaleAlpha(mColors[3], mEffectiveAlpha));
  vx::position3f32(rect.x0, rect.y1, 0);
  vx::color1u32(scaleAlpha(mColors[2], mEffectiveAlpha));
  VXEnd();
  vx::set_vtx_attr_fmt(0, VX_VA_POS, VX_POS_XYZ, VX_S16, 0);
}

void Q2DWindow::drawContentTexture(float x, float y, float width, float height) {
  const float tw = std::max<float>(1.0f, mContents->getWidth());
  const float th = std::max<float>(1.0f, mContents->getHeight());
  // Keeps the texture at its own size and centres it: a width of 128 over a 64 wide texture gives
  // -0.5 to 1.5, and a width of 32 gives 0.25 to 0.75.
  const float s0 = (1.0f - width / tw) / 2.0f, s1 = (1.0f + width / tw) / 2.0f;
  const float t0 = (1.0f - height / th) / 2.0f, t1 = (1.0f + height / th) / 2.0f;
  mContents->load(0);
  setTevForTexture(mContents, 0x00000000, 0xFFFFFFFF);
  vx::set_vtx_desc(VX_VA_TEX0, VX_DIRECT);
  vx::set_vtx_attr_fmt(0, VX_VA_POS, VX_POS_XYZ, VX_F32, 0);
  // Floats are needed because the coordinates can be negative or above 1; U16 is restored after
  // the quad.
  vx::set_vtx_attr_fmt(0, VX_VA_TEX0, VX_TEX_ST, VX_F32, 0);
  VXBegin(VX_QUADS, 0, 4);
  vx::position3f32(x, y, 0);
  vx::color1u32(scaleAlpha(mColors[0], mEffectiveAlpha));
  vx::tex_coord2f32(s0, t0);
  vx::position3f32(x + width, y, 0);
  vx::color1u32(scaleAlpha(mColors[1], mEffectiveAlpha));
  vx::tex_coord2f32(s1, t0);
  vx::position3f32(x + width, y + height, 0);
  vx::color1u32(scaleAlpha(mColors[3], mEffectiveAlpha));
  vx::tex_coord2f32(s1, t1);
  vx::position3f32(x, y + height, 0);
  vx::color1u32(scaleAlpha(mColors[2], mEffectiveAlpha));
  vx::tex_coord2f32(s0, t1);
  VXEnd();
  vx::set_vtx_attr_fmt(0, VX_VA_TEX0, VX_TEX_ST, VX_U16, 15);
  vx::set_vtx_attr_fmt(0, VX_VA_POS, VX_POS_XYZ, VX_S16, 0);
}

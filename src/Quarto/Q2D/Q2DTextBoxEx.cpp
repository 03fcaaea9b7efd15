// The material text box: reading "TBX2" blocks, drawing through the
// material in the tree and directly, and black/white kept in the
// material's TEV block.
#include "Quarto/Q2D/Q2DTextBoxEx.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Q2D/Q2DStreamRead.h"
#include "Q2D/Q2DTexUtil.h"
#include "Quarto/Q2D/Q2DAnimation.h"
#include "Quarto/Q2D/Q2DMaterial.h"
#include "Quarto/Q2D/Q2DPrint.h"
#include "Quarto/Q2D/Q2DScreen.h"
#include "Quarto/Q2D/Q2DTevBlock.h"
#include "Quarto/QKernel/QKRHeap.h"
#include "Quarto/QUtility/QUTFont.h"
#include "qstl/sdk/sdk.h"
#include "vesper/mtx/mtx.h"
#include "vesper/vx/enums.h"
#include "vesper/vx/indirect.h"
#include "vesper/vx/tev.h"
#include "vesper/vx/transform.h"
#include "vesper/vx/vertex_format.h"

namespace vx = vesper::vx;

namespace {

// Ties a text box to a material, which supplies the font, the render state and part of the alpha,
// while the inherited fields keep the text and layout. The constructor links the two, and the
// setters then write through to the material, doing nothing there when it is missing. Both drawing
// paths apply the material's state first, then load the matrix and vertex format, then print.
// Black and white are encoded in the stage count, combiners and registers 0 and 1 of the TEV
// block, so the colour getters decode what the setters wrote.
void setVertexFormat() {
  vx::clear_vtx_desc();
  vx::set_vtx_desc(VX_VA_POS, VX_DIRECT);
  vx::set_vtx_desc(VX_VA_CLR0, VX_DIRECT);
  vx::set_vtx_desc(VX_VA_TEX0, VX_DIRECT);
}

// Stage combiner inputs into a stage record: colour a, b, c (d zero),
// alpha a, b, c (d zero), both operations 8.
void setCombiner(Q2DTevBlock* tev, std::uint32_t stage, const int c[3], const int a[3]) {
  const Q2DStageRecord* current = tev->getStage(stage);
  if (current == nullptr) return;
  // Edits a copy and stores it back, so the bytes not named here keep their values. Colour inputs
  // 15, 8, 10 give bytes 2 and 3 as 0xF8 and 0xAF.
  Q2DStageRecord r = *current;
  r.mBytes[1] = r.mBytes[5] = 8;
  r.mBytes[2] = static_cast<std::uint8_t>(c[0] << 4 | c[1]);
  r.mBytes[3] = static_cast<std::uint8_t>(c[2] << 4 | 15);
  // Alpha inputs are three bits wide, so the third straddles two bytes. Inputs 7, 4, 5 give 0xF2
  // here, and 0xF0 in byte 7 above its preserved low nibble.
  r.mBytes[6] = static_cast<std::uint8_t>(a[0] << 5 | a[1] << 2 | a[2] >> 1);
  r.mBytes[7] = static_cast<std::uint8_t>((a[2] & 1) << 7 | 0x70 | (r.mBytes[7] & 0x0F));
  tev->setStage(stage, r);
}

}  // namespace

// The base constructor runs setup first, so mText starts null and mBlack and mWhite hold their
// neutral defaults; the block's values then replace the rest.
Q2DTextBoxEx::Q2DTextBoxEx(Q2DPane* parent, QSURandomInputStream* stream, std::uint32_t flags,
                           Q2DMaterial* materials, std::uint16_t count)
    : Q2DTextBox() {
  const std::int32_t start = stream->streamPosition();
  std::uint8_t header[8] = {};
  stream->read(header, 8);
  mKind = q2d::be32(header);
  const std::int32_t end = start + static_cast<std::int32_t>(q2d::be32(header + 4));
  const std::int32_t sub = stream->streamPosition();
  std::uint8_t head[8] = {};
  stream->peekBytes(head, 8);
  readPaneBodyEx(parent, stream);
  // Skips by the sub-block's recorded size, so the text record is found even if readPaneBodyEx
  // stops short of it.
  stream->seekTo(sub + static_cast<std::int32_t>(q2d::be32(head + 4)), QSURandomInputStream::kFromStart);
  std::uint8_t r[32] = {};
  stream->read(r, 32);
  mVisibilityIndex = q2d::be16(r + 2);
  mMaterialIndex = q2d::be16(r + 4);
  if (materials != nullptr && mMaterialIndex < count) {
    mMaterial = &materials[mMaterialIndex];
    // The material points back at this pane, and its alpha is copied into mAlpha so both start out
    // equal.
    mMaterial->mOwner = this;
    syncAlpha();
    if (mMaterial->mTevBlock != nullptr) mFont = mMaterial->mTevBlock->getFont();
  }
  mCharSpace = static_cast<std::int16_t>(q2d::be16(r + 6));
  mLineSpace = static_cast<std::int16_t>(q2d::be16(r + 8));
  mFontWidth = q2d::be16(r + 10);
  mFontHeight = q2d::be16(r + 12);
  mBinding = static_cast<std::uint8_t>((r[14] & 3) << 2 | (r[15] & 3));
  mCharColor = q2d::be32(r + 16);
  mGradColor = q2d::be32(r + 20);
  setConnectParent(r[24] != 0);
  const std::uint16_t stored = q2d::be16(r + 28);
  const std::uint16_t length = q2d::be16(r + 30);
  if ((flags & kQ2DNoText) == 0) {
    // Stored 0xFFFF means length + 1 bytes, so length 0xFFFF would need 65536 and is refused by
    // the test below.
    const std::uint32_t bufferSize = stored == 0xFFFF ? length + 1u : stored;
    // Text bytes past the block are not read.
    const std::int32_t room = std::max(0, end - stream->streamPosition());
    if (bufferSize > 0 && bufferSize <= 0xFFFF) {
      mText = static_cast<char*>(QKRHeap::alloc(bufferSize, 4, nullptr));
      if (mText != nullptr) {
        const std::int32_t take =
            std::min<std::int32_t>({length, static_cast<std::int32_t>(bufferSize) - 1, room});
        std::memset(mText, 0, bufferSize);
        stream->peekBytes(mText, take);
        mText[take] = 0;
        mTextSize = static_cast<std::uint16_t>(bufferSize);
      }
    }
  }
  stream->seekTo(end, QSURandomInputStream::kFromStart);
  mTextX = mTextY = 0;
  mOwnsFont = false;
  // The material is an element of the caller's array, so it must not be deleted on its own from
  // here.
  mOwnsMaterial = false;
}

Q2DTextBoxEx::~Q2DTextBoxEx() {
  // The font is the material's.
  mFont = nullptr;
  // This body runs before the base destructor, whose dropFont then finds no font to release; the
  // material is deleted only when this pane owns it.
  if (mOwnsMaterial) QKRDelete(mMaterial);
}

void Q2DTextBoxEx::setCullMode(std::uint8_t mode) {
  if (mMaterial != nullptr) mMaterial->mColorBlock.mCullMode = mode;
  Q2DPane::setCullMode(mode);
}

void Q2DTextBoxEx::setAlpha(std::uint8_t alpha) {
  mAlpha = alpha;
  // Replaces the low byte alone: 0x112233FF with alpha 0x80 becomes 0x11223380. mAlpha and the
  // material must change together, or syncAlpha would bring the old value back.
  if (mMaterial != nullptr) mMaterial->mColorBlock.mMatColor[0] = (mMaterial->mColorBlock.mMatColor[0] & ~0xFFu) | alpha;
}

void Q2DTextBoxEx::syncAlpha() {
  if (mMaterial != nullptr) mAlpha = static_cast<std::uint8_t>(mMaterial->mColorBlock.mMatColor[0]);
}

// Asks the material's current font and then goes straight to Q2DPane, passing over the base text
// box's check of mFont.
bool Q2DTextBoxEx::usesFont(const void* fontResource) const {
  const QUTFont* font = getFont();
  if (font != nullptr && font->getResource() == fontResource) return true;
  return Q2DPane::usesFont(fontResource);
}

// The cast yields null for an animation of another type, so passing one detaches the current
// animation, as null does. The pane then keeps the visibility it last had.
void Q2DTextBoxEx::setVisibilityAnimation(Q2DAnmBase* animation) {
  mVisibilityAnm = dynamic_cast<Q2DAnmVisibilityFull*>(animation);
}
void Q2DTextBoxEx::setTevRegisterAnimation(Q2DAnmBase* animation) {
  if (mMaterial != nullptr) mMaterial->bindTevRegAnimation(dynamic_cast<Q2DAnmTevRegKey*>(animation));
}
void Q2DTextBoxEx::setTextureSrtAnimation(Q2DAnmBase* animation) {
  if (mMaterial != nullptr) mMaterial->bindTexSrtAnimation(dynamic_cast<Q2DAnmTextureSRTKey*>(animation));
}
void Q2DTextBoxEx::setTexturePatternAnimation(Q2DAnmBase* animation) {
  if (mMaterial != nullptr) mMaterial->bindTexPatternAnimation(dynamic_cast<Q2DAnmTexPattern*>(animation));
}
void Q2DTextBoxEx::setColorAnimation(Q2DAnmBase* animation) {
  if (mMaterial != nullptr) mMaterial->bindColorAnimation(dynamic_cast<Q2DAnmColor*>(animation));
}

void Q2DTextBoxEx::animatePane(const Q2DAnmTransform* animation) {
  // Index 0xFFFF marks a pane with no visibility track, whose mVisible is left alone.
  if (mVisibilityAnm != nullptr && mVisibilityIndex != 0xFFFF) {
    std::uint8_t shown = 0;
    mVisibilityAnm->getVisibility(mVisibilityIndex, &shown);
    mVisible = shown != 0;
  }
  Q2DPane::animatePane(animation);
}

void Q2DTextBoxEx::drawSelf(float x, float y, const float (*parentMtx)[4]) {
  // Spacing, glyph size and box size are cut to whole units here, toward zero, so a spacing of
  // -1.5 becomes -1. drawDirect passes them uncut.
  Q2DPrint printer(getFont(), std::trunc(mCharSpace), std::trunc(mLineSpace), mCharColor, mGradColor, mBlack,
                   mWhite);
  printer.setGlyphSize(std::max(std::trunc(mFontWidth), 0.0f), std::max(std::trunc(mFontHeight), 0.0f));
  if (mMaterial == nullptr) return;
  mMaterial->applyState();
  Mtx m;
  vesper::mtx::concat(parentMtx, mGlobalMtx, m);
  vx::load_pos_mtx_imm(m, 0);
  setVertexFormat();
  printer.setCursor(x + mBounds.x0, y + mBounds.y0);
  // A disabled material, or a box without text, still has its state, matrix and vertex format
  // loaded; only the printing is skipped.
  if (mMaterial->mEnabled == 0 || mText == nullptr) return;
  std::uint8_t alpha = 255;
  // The pane's alpha travels by one route. With this bit set it goes into the printed vertices, if
  // the material allows it; otherwise the vertices stay at 255 and an inheriting pane puts it in
  // the channel's material colour.
  if ((mMaterial->mColorBlock.mChannelCtrl[1] & 1) != 0) {
    alpha = mMaterial->mVertexAlpha == 1 ? mEffectiveAlpha : 255;
  } else if (mInheritAlpha) {
    // Only byte 3 of the colour in memory (its alpha) is taken.
    qstl::sdk::set_chan_mat_color(2, static_cast<std::uint32_t>(mEffectiveAlpha) << 24);
  }
  // Adding 0.0001 before truncating keeps a width that fell just short, such as 99.99995, at 100
  // instead of 99.
  printer.printBox(mText, std::trunc(getWidth() + 0.0001f), std::trunc(getHeight()), mBinding >> 2 & 3,
                   mBinding & 3, mTextX, mTextY, alpha);
}

void Q2DTextBoxEx::drawDirect(float x, float y, bool wrapped, float width, std::uint8_t hBinding) {
  if (!mVisible) return;
  Q2DPrint printer(getFont(), mCharSpace, mLineSpace, mCharColor, mGradColor, mBlack, mWhite);
  printer.setGlyphSize(std::max(mFontWidth, 0.0f), std::max(mFontHeight, 0.0f));
  // No parent contributes alpha on this path, so the pane's own value stands in for the one worked
  // out in the tree.
  mEffectiveAlpha = mAlpha;
  if (mMaterial == nullptr) return;
  mMaterial->applyState();
  makeMatrix(x, y, 0.0f, 0.0f);
  vx::load_pos_mtx_imm(mLocalMtx, 0);
  vx::set_current_mtx(0);
  if (mMaterial->mEnabled == 0) return;
  setVertexFormat();
  const std::uint8_t alpha = mMaterial->mVertexAlpha == 1 ? mEffectiveAlpha : 255;
  if (mText != nullptr) {
    if (wrapped) {
      printer.printBox(mText, width, 0.0f, hBinding, 2, 0.0f, -mFontHeight, alpha);
    } else {
      printer.printAlpha(0.0f, 0.0f, alpha, "%s", mText);
    }
  }
  // Puts the swap tables, indirect stages and matrix back to plain settings, so that the
  // material's state does not carry over into later drawing.
  for (int t = 0; t < 4; ++t) vx::set_tev_swap_mode_table(t, 0, 1, 2, 3);
  vx::set_num_ind_stages(0);
  for (std::uint32_t s = 0; s < 16; ++s) vx::set_tev_direct(s);
  Mtx identity;
  vesper::mtx::identity(identity);
  vx::load_pos_mtx_imm(identity, 0);
}

void Q2DTextBoxEx::draw(float x, float y, float width, std::uint8_t hBinding) {
  drawDirect(x, y, true, width, hBinding);
}

// Width and binding are placeholders here, since the unwrapped path does not read them.
void Q2DTextBoxEx::draw(float x, float y) { drawDirect(x, y, false, 0.0f, 0); }

// The TEV block's font is the one getFont returns and drawing uses; mFont just mirrors it. Without
// a material and TEV block the call changes nothing.
void Q2DTextBoxEx::setFont(QUTFont* font) {
  if (font == nullptr || mMaterial == nullptr || mMaterial->mTevBlock == nullptr) return;
  mMaterial->mTevBlock->setFont(font);
  mFont = font;
}

QUTFont* Q2DTextBoxEx::getFont() const {
  return mMaterial != nullptr && mMaterial->mTevBlock != nullptr ? mMaterial->mTevBlock->getFont() : nullptr;
}

// On false the outputs are not written, so callers must test the result before using them.
bool Q2DTextBoxEx::readBlackWhite(std::uint32_t* black, std::uint32_t* white) const {
  if (mMaterial == nullptr || mMaterial->mTevBlock == nullptr) return false;
  const Q2DTevBlock* tev = mMaterial->mTevBlock;
  // One stage stands for the neutral pair, so the registers are not consulted, whatever they hold.
  if (tev->getStageCount() == 1) {
    *black = 0x00000000;
    *white = 0xFFFFFFFF;
    return true;
  }
  auto pack = [](const Q2DRegisterColor* c) {
    return c == nullptr ? 0u
                        : static_cast<std::uint32_t>(c->r & 0xFF) << 24 | static_cast<std::uint32_t>(c->g & 0xFF) << 16 |
                              static_cast<std::uint32_t>(c->b & 0xFF) << 8 | static_cast<std::uint32_t>(c->a & 0xFF);
  };
  *black = pack(tev->getRegisterColor(0));
  *white = pack(tev->getRegisterColor(1));
  return true;
}

bool Q2DTextBoxEx::setBlackWhiteColors(std::uint32_t black, std::uint32_t white) {
  if (mMaterial == nullptr || mMaterial->mTevBlock == nullptr) return false;
  Q2DTevBlock* tev = mMaterial->mTevBlock;
  const bool plain = black == 0x00000000 && white == 0xFFFFFFFF;
  // Tinting needs a second stage. A block with room for one can take just the neutral pair, and
  // any other request fails before anything is changed.
  if (!plain && tev->getMaxStages() == 1) return false;
  const std::uint32_t max = tev->getMaxStages();
  auto order = [&](std::uint32_t stage, std::uint8_t coord, std::uint8_t map, std::uint8_t channel) {
    // Writes an order only for a stage the block has room for, so the calls below can name stage 1
    // even when the maximum is 1.
    if ((stage == 0 && max != 0) || (stage == 1 && max >= 2)) tev->setStageOrder(stage, {coord, map, channel, 0});
  };
  if (plain) {
    // The registers keep their old colours in this case, which does no harm to reading back: the
    // stage count of 1 already means neutral.
    tev->setStageCount(1);
    order(0, 0, 0, 4);
    order(1, 0xFF, 0xFF, 0xFF);
    const int c[3] = {15, 8, 10}, a[3] = {7, 4, 5};
    setCombiner(tev, 0, c, a);
    return true;
  }
  tev->setStageCount(2);
  order(0, 0, 0, 0xFF);
  order(1, 0xFF, 0xFF, 4);
  const int c0[3] = {2, 4, 8}, a0[3] = {1, 2, 4}, c1[3] = {15, 10, 0}, a1[3] = {7, 5, 0};
  setCombiner(tev, 0, c0, a0);
  setCombiner(tev, 1, c1, a1);
  // Each byte gets its own component, so 0x112233FF is stored as 0x11, 0x22, 0x33, 0xFF and
  // readBlackWhite packs it back unchanged.
  tev->setRegisterColor(0, q2d::toRegister(black));
  tev->setRegisterColor(1, q2d::toRegister(white));
  return true;
}

// Reads the pair first because both colours are set together; white passes through unchanged.
// Setting black to 0 while white is 0xFFFFFFFF takes the block back to one stage.
bool Q2DTextBoxEx::setBlackColor(std::uint32_t colour) {
  std::uint32_t black, white;
  return readBlackWhite(&black, &white) && setBlackWhiteColors(colour, white);
}

// On a neutral block, white 0xFF0000FF pairs with black 0 and switches it to two stages, or
// returns false if it has room for one.
bool Q2DTextBoxEx::setWhiteColor(std::uint32_t colour) {
  std::uint32_t black, white;
  return readBlackWhite(&black, &white) && setBlackWhiteColors(black, colour);
}

// Without a material or TEV block the answer is the neutral black, the same as for a single-stage
// block.
std::uint32_t Q2DTextBoxEx::getBlackColor() const {
  std::uint32_t black, white;
  return readBlackWhite(&black, &white) ? black : 0x00000000;
}

std::uint32_t Q2DTextBoxEx::getWhiteColor() const {
  std::uint32_t black, white;
  return readBlackWhite(&black, &white) ? white : 0xFFFFFFFF;
}

// Material animation: animated values into a material's blocks.
#include "Quarto/Q3D/Q3DMaterialAnm.h"

#include "Quarto/Q3D/Q3DAnm.h"
#include "Quarto/Q3D/Q3DMatBlock.h"
#include "Quarto/Q3D/Q3DMaterial.h"
#include "Quarto/Q3D/Q3DTevBlock.h"
#include "Quarto/Q3D/Q3DTexMtx.h"

// Copies animated colours, texture numbers and texture transforms into a material's blocks. The
// slots for each kind hold an enable flag and an animation with an index into it; clear switches
// them off, and calc walks them and writes the ones that are on. Settings whose target block is
// null are passed over.
void Q3DTexNoAnm::calc(std::uint16_t* out) const {
  if (mAnm != nullptr) mAnm->getTexNo(mAnmIndex, out);
}

Q3DMaterialAnm::~Q3DMaterialAnm() = default;

// Only the flags go to 0; animation pointers and indices stay in the slots.
void Q3DMaterialAnm::clear() {
  for (auto& e : mColor) e.mEnabled = 0;
  for (auto& e : mTexMtx) e.mEnabled = 0;
  for (auto& e : mTexNo) e.mEnabled = 0;
  for (auto& e : mTevColor) e.mEnabled = 0;
  for (auto& e : mTevKColor) e.mEnabled = 0;
}

void Q3DMaterialAnm::calc(Q3DMaterial* material) const {
  if (material == nullptr) return;
  Q3DColorBlock* colors = material->mColorBlock;
  Q3DTevBlock* tev = material->mTevBlock;
  Q3DTexGenBlock* texGen = material->mTexGenBlock;
  for (std::uint32_t i = 0; i < 2; ++i) {
    const auto& e = mColor[i];
    if (e.mEnabled == 0 || e.mAnm == nullptr || colors == nullptr) continue;
    if (Q3DColor* c = colors->getMaterialColor(i)) e.mAnm->getColor(e.mAnmIndex, c);
  }
  for (std::uint32_t i = 0; i < 8; ++i) {
    // A missing animation does not skip the slot here: its calc then leaves texNo at 0, and that 0
    // is written to the block.
    if (mTexNo[i].mEnabled == 0 || tev == nullptr) continue;
    std::uint16_t texNo = 0;
    mTexNo[i].calc(&texNo);
    tev->setTexNo(i, texNo);
  }
  // Colour register 3 is held and enabled like the others but, as the
  // game's materials expect, never animated.
  for (std::uint32_t i = 0; i < 3; ++i) {
    const auto& e = mTevColor[i];
    if (e.mEnabled == 0 || e.mAnm == nullptr || tev == nullptr) continue;
    if (Q3DColorS10* c = tev->getTevColor(i)) e.mAnm->getTevColorReg(e.mAnmIndex, c);
  }
  for (std::uint32_t i = 0; i < 4; ++i) {
    const auto& e = mTevKColor[i];
    if (e.mEnabled == 0 || e.mAnm == nullptr || tev == nullptr) continue;
    if (Q3DColor* c = tev->getTevKColor(i)) e.mAnm->getTevKonstReg(e.mAnmIndex, c);
  }
  for (std::uint32_t i = 0; i < 8; ++i) {
    const auto& e = mTexMtx[i];
    if (e.mEnabled == 0 || e.mAnm == nullptr || texGen == nullptr) continue;
    // Unlike the getters above, a transform also takes a frame, read from the animation itself.
    if (Q3DTexMtx* m = texGen->getTexMtx(i)) e.mAnm->calcTransform(e.mAnm->getFrame(), e.mAnmIndex, &m->mSRT);
  }
}

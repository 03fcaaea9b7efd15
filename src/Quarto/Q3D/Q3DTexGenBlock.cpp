// File: Quarto/Q3D/Q3DTexGenBlock.cpp
//
// Texture-coordinate generation blocks: texture matrices and texgens.
#include "Quarto/Q3D/Q3DMatBlock.h"
#include "Quarto/Q3D/Q3DTexMtx.h"
#include "vesper/vd/vd.h"

namespace {

constexpr Q3DTexCoordGen kDefaultTexGen{1, 4, 60, 60};

std::uint32_t position() {
  VDLObj* dl = vesper::vd::current_dl;
  return dl != nullptr ? static_cast<std::uint32_t>(dl->cursor - dl->start) : 0;
}

void seek(std::uint32_t offset) {
  VDLObj* dl = vesper::vd::current_dl;
  if (dl != nullptr && offset <= dl->length) dl->cursor = dl->start + offset;
}

// The common copy of texgens 0 to count - 1 and their matrices.
void copyTexGens(Q3DTexGenBlock* self, Q3DTexGenBlock* other, std::uint32_t count) {
  self->setTexGenNum(other->getTexGenNum());
  for (std::uint32_t i = 0; i < count; ++i) {
    if (const Q3DTexCoordGen* g = other->getTexCoord(i)) self->setTexCoord(i, g);
    Q3DTexMtx* from = other->getTexMtx(i);
    Q3DTexMtx* to = self->getTexMtx(i);
    if (from != nullptr && to != nullptr) *to = *from;
  }
}

void copyNBT(Q3DTexGenBlock* self, Q3DTexGenBlock* other) {
  if (const Q3DNBTScale* s = other->getNBTScale()) self->setNBTScale(*s);
}

}  // namespace

void Q3DTexGenBlock::reset(Q3DTexGenBlock*) {}
std::uint32_t Q3DTexGenBlock::countDisplayListSize() { return 0; }
Q3DTexGenBlock::~Q3DTexGenBlock() = default;
Q3DTexGenBlockNull::~Q3DTexGenBlockNull() = default;

Q3DTexGenBlockPatched::Q3DTexGenBlockPatched() {
  for (Q3DTexCoordGen& g : mTexCoord) g = kDefaultTexGen;
}

Q3DTexGenBlockPatched::~Q3DTexGenBlockPatched() = default;

void Q3DTexGenBlockPatched::setTexCoord(std::uint32_t i, const Q3DTexCoordGen* g) {
  mTexCoord[i].type = g->type;
  mTexCoord[i].source = g->source;
  mTexCoord[i].matrix = g->matrix;
}

void Q3DTexGenBlockPatched::reset(Q3DTexGenBlock* other) { copyTexGens(this, other, 8); }

void Q3DTexGenBlockPatched::loadTexMtx(std::uint32_t count) {
  for (std::uint32_t i = 0; i < count; ++i) {
    if (mTexMtx[i] != nullptr && mTexCoord[i].matrix != 60) mTexMtx[i]->load(i);
  }
}

void Q3DTexGenBlockPatched::patch() {
  seek(mTexMtxOffset);
  for (std::uint32_t i = 0; i < 8; ++i) {
    if (mTexMtx[i] != nullptr) mTexMtx[i]->load(i);
  }
}

void Q3DTexGenBlockPatched::diff(std::uint32_t flags) {
  if ((flags & 0xF00) == 0) return;
  diffTexMtx();
  if (flags & 0x1000) diffTexGen();
}

void Q3DTexGenBlockPatched::diffTexMtx() {
  for (std::uint32_t i = 0; i < 8; ++i) {
    if (mTexMtx[i] != nullptr) mTexMtx[i]->load(i);
  }
}

void Q3DTexGenBlockPatched::diffTexGen() {
  if (mTexGenNum != 0) Q3DVDLoadTexCoordGens(mTexGenNum < 8 ? mTexGenNum : 8, mTexCoord);
}

Q3DTexGenBlockBasic::Q3DTexGenBlockBasic() = default;
Q3DTexGenBlockBasic::~Q3DTexGenBlockBasic() = default;

void Q3DTexGenBlockBasic::reset(Q3DTexGenBlock* other) {
  copyTexGens(this, other, 8);
  copyNBT(this, other);
}

void Q3DTexGenBlockBasic::load() {
  mTexMtxOffset = position();
  loadTexMtx(8);
  // A file's count past the eight records would read past them.
  if (mTexGenNum != 0) Q3DVDLoadTexCoordGens(mTexGenNum < 8 ? mTexGenNum : 8, mTexCoord);
}

void Q3DTexGenBlockBasic::patch() {
  seek(mTexMtxOffset);
  loadTexMtx(8);
}

Q3DTexGenBlock4::~Q3DTexGenBlock4() = default;

void Q3DTexGenBlock4::reset(Q3DTexGenBlock* other) {
  copyTexGens(this, other, 4);
  copyNBT(this, other);
}

void Q3DTexGenBlock4::load() {
  mTexMtxOffset = position();
  loadTexMtx(4);
  // The four-texgen block writes at most its four records, which its
  // display-list size counts.
  if (mTexGenNum != 0) Q3DVDLoadTexCoordGens(mTexGenNum < 4 ? mTexGenNum : 4, mTexCoord);
}

void Q3DTexGenBlock4::patch() {
  seek(mTexMtxOffset);
  loadTexMtx(4);
}

// File: Quarto/Q3D/Q3DTexGenBlock.cpp
//
// Texture-coordinate generation blocks: texture matrices and texgens.
#include "Quarto/Q3D/Q3DMatBlock.h"

#include <cstring>

#include "Quarto/Q3D/Q3DSys.h"
#include "Quarto/Q3D/Q3DTexMtx.h"
#include "vesper/mtx/mtx.h"
#include "vesper/vd/vd.h"

namespace {

// Fills a material's texture-coordinate state and writes it to the current display list, first the
// texture matrices and then the texgen records. A load stores the list offset where its matrices
// begin, and a later patch seeks back there to overwrite them, so the load has to come first. The
// calc variants pick an input matrix for each texture matrix from its mode and let the matrix
// compute itself. They write nothing to the list, so their results reach it with the next load,
// patch or diff. Matrix slots holding null are skipped throughout.
constexpr Q3DTexCoordGen kDefaultTexGen{1, 4, 60, 60};

// Gives 0 when no list is current; seek does nothing in that case.
std::uint32_t position() {
  VDLObj* dl = vesper::vd::current_dl;
  return dl != nullptr ? static_cast<std::uint32_t>(dl->cursor - dl->start) : 0;
}

// An offset beyond the list's length is ignored and leaves the cursor where it was.
void seek(std::uint32_t offset) {
  VDLObj* dl = vesper::vd::current_dl;
  if (dl != nullptr && offset <= dl->length) dl->cursor = dl->start + offset;
}

// The common copy of texgens 0 to count - 1 and their matrices.
void copyTexGens(Q3DTexGenBlock* self, Q3DTexGenBlock* other, std::uint32_t count) {
  // The number is copied whole even when fewer records follow, so a four-texgen block can hold a
  // number above 4; its load clamps it.
  self->setTexGenNum(other->getTexGenNum());
  for (std::uint32_t i = 0; i < count; ++i) {
    if (const Q3DTexCoordGen* g = other->getTexCoord(i)) self->setTexCoord(i, g);
    Q3DTexMtx* from = other->getTexMtx(i);
    Q3DTexMtx* to = self->getTexMtx(i);
    // Copies the contents into a matrix that self already has. If either side has none, the slot
    // stays as it is, so no matrix is created or shared.
    if (from != nullptr && to != nullptr) *to = *from;
  }
}

using Mtx34 = float[3][4];

void identity(Mtx34 out) {
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 4; ++c) out[r][c] = r == c ? 1.0f : 0.0f;
  }
}

void noTranslation(Mtx34 m) { m[0][3] = m[1][3] = m[2][3] = 0.0f; }

// The inverse of the view matrix; zero when it is singular.
void inverseView(Mtx34 out) {
  std::memset(out, 0, sizeof(Mtx34));
  vesper::mtx::inverse(q3dSys.mViewMtx, out);
}

// Mapping modes of a texture matrix (low six bits of its info byte).
std::uint32_t modeOf(const Q3DTexMtx* m) { return m->mMode & 0x3Fu; }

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

// loadedMtx is not copied; it keeps its old value until one of the calc methods sets it.
void Q3DTexGenBlockPatched::setTexCoord(std::uint32_t i, const Q3DTexCoordGen* g) {
  mTexCoord[i].type = g->type;
  mTexCoord[i].source = g->source;
  mTexCoord[i].matrix = g->matrix;
}

void Q3DTexGenBlockPatched::reset(Q3DTexGenBlock* other) { copyTexGens(this, other, 8); }

// A texgen whose matrix id is 60 gets no matrix load. The Basic and four-texgen blocks call this
// from both load and patch, so the rewritten bytes line up only while the ids, matrix pointers,
// projections and the post-matrix flag stay as they were at load. Otherwise a patch could run into
// the texgen records behind the matrices.
void Q3DTexGenBlockPatched::loadTexMtx(std::uint32_t count) {
  for (std::uint32_t i = 0; i < count; ++i) {
    if (mTexMtx[i] != nullptr && mTexCoord[i].matrix != 60) mTexMtx[i]->load(i);
  }
}

// Unlike loadTexMtx, this writes each non-null matrix whatever its texgen's matrix id. The cursor
// is left behind the last one written.
void Q3DTexGenBlockPatched::patch() {
  seek(mTexMtxOffset);
  for (std::uint32_t i = 0; i < 8; ++i) {
    if (mTexMtx[i] != nullptr) mTexMtx[i]->load(i);
  }
}

// The 0xF00 bits gate the whole update: 0x100 rewrites the matrices, 0x1100 adds the texgen
// records, and 0x1000 alone writes nothing.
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
  // Taken before the first matrix is written, because patch returns to this offset.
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

// The input matrix of texture matrix i for the 3D state's view S and the
// model matrix V; F4 and F8 are the 3D state flags 0x4 and 0x8.
void Q3DTexGenBlockPatched::calc(const float v[3][4]) {
  const bool f4 = (q3dSys.mFlags & 0x4) != 0;
  const bool f8 = (q3dSys.mFlags & 0x8) != 0;
  for (std::uint32_t i = 0; i < 8; ++i) {
    Q3DTexMtx* t = mTexMtx[i];
    if (t == nullptr) continue;
    mTexCoord[i].loadedMtx = mTexCoord[i].matrix;
    Mtx34 in;
    // Modes 1, 6 and 7 use view times model without translation, 3 and 9 the same product with it,
    // 2 and 8 the model matrix, and 5, 10 and 11 the model matrix without translation. The flag
    // tested in a case takes the model matrix out, so mode 3 falls back to the view alone and mode
    // 2 to identity.
    switch (modeOf(t)) {
      case 1: case 6: case 7:
        if (f8) {
          std::memcpy(in, q3dSys.mViewMtx, sizeof in);
        } else {
          vesper::mtx::concat(q3dSys.mViewMtx, v, in);
        }
        noTranslation(in);
        break;
      case 2: case 8:
        if (f4) identity(in); else std::memcpy(in, v, sizeof in);
        break;
      case 3: case 9:
        if (f4) std::memcpy(in, q3dSys.mViewMtx, sizeof in);
        else vesper::mtx::concat(q3dSys.mViewMtx, v, in);
        break;
      case 5: case 10: case 11:
        if (f8) {
          identity(in);
        } else {
          std::memcpy(in, v, sizeof in);
          noTranslation(in);
        }
        break;
      default:
        identity(in);
        break;
    }
    t->calc(in);
  }
}

// The modes that calc bases on the view matrix (1, 3, 6, 7 and 9) get identity here, so the model
// matrix drops out of them too. The other modes behave as in calc.
void Q3DTexGenBlockPatched::calcWithoutView(const float v[3][4]) {
  const bool f4 = (q3dSys.mFlags & 0x4) != 0;
  const bool f8 = (q3dSys.mFlags & 0x8) != 0;
  for (std::uint32_t i = 0; i < 8; ++i) {
    Q3DTexMtx* t = mTexMtx[i];
    if (t == nullptr) continue;
    mTexCoord[i].loadedMtx = mTexCoord[i].matrix;
    Mtx34 in;
    identity(in);
    switch (modeOf(t)) {
      case 2: case 8:
        if (!f4) std::memcpy(in, v, sizeof in);
        break;
      case 5: case 10: case 11:
        if (!f8) {
          std::memcpy(in, v, sizeof in);
          noTranslation(in);
        }
        break;
      default:
        break;
    }
    t->calc(in);
  }
}

// The model matrix is ignored. The inverse view goes to modes 2, 5, 8, 10 and 11, the ones in
// which calcPostTexMtx multiplies by its argument; for the rest the identity passed has no effect.
void Q3DTexGenBlockPatched::calcPost(const float[3][4]) {
  for (std::uint32_t i = 0; i < 8; ++i) {
    Q3DTexMtx* t = mTexMtx[i];
    if (t == nullptr) continue;
    mTexCoord[i].loadedMtx = mTexCoord[i].matrix;
    Mtx34 in;
    identity(in);
    std::uint8_t id = 60;
    switch (modeOf(t)) {
      case 1: case 6: case 7: id = 30; break;
      case 2: case 8: id = 0; inverseView(in); break;
      case 3: case 9: id = 0; break;
      case 5: case 10: case 11:
        id = 30;
        inverseView(in);
        noTranslation(in);
        break;
      default: break;
    }
    // The id follows calc's grouping: 30 for modes whose input there loses its translation, 0 for
    // those that keep it, 60 for the rest.
    mTexCoord[i].loadedMtx = id;
    t->calcPostTexMtx(in);
  }
}

void Q3DTexGenBlockPatched::calcPostWithoutView(const float[3][4]) {
  // Holds the same ids as the switch in calcPost, indexed by mode: mode 5 gives 30, mode 9 gives
  // 0. A six-bit mode can reach 63, hence the bound check before the lookup.
  static constexpr std::uint8_t kIds[12] = {60, 30, 0, 0, 60, 30, 30, 30, 0, 0, 30, 30};
  for (std::uint32_t i = 0; i < 8; ++i) {
    Q3DTexMtx* t = mTexMtx[i];
    if (t == nullptr) continue;
    const std::uint32_t mode = modeOf(t);
    mTexCoord[i].loadedMtx = mode < 12 ? kIds[mode] : 60;
    Mtx34 in;
    identity(in);
    t->calcPostTexMtx(in);
  }
}

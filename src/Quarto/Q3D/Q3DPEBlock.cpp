// File: Quarto/Q3D/Q3DPEBlock.cpp
//
// Pixel-engine blocks: fixed opaque, edge and translucent state, and the
// blend, alpha compare, z mode and fog of the configurable blocks.
#include "Quarto/Q3D/Q3DMatBlock.h"
#include "Quarto/Q3D/Q3DSys.h"
#include "Quarto/QKernel/QKRHeap.h"
#include "vesper/vd/vd.h"

namespace {

// An offset rather than a pointer, so it can be applied again to whichever list is current when
// patch() runs. Without a current list it is 0.
std::uint32_t position() {
  VDLObj* dl = vesper::vd::current_dl;
  return dl != nullptr ? static_cast<std::uint32_t>(dl->cursor - dl->start) : 0;
}

// An offset beyond the list's length is ignored and the cursor stays where it was.
void seek(std::uint32_t offset) {
  VDLObj* dl = vesper::vd::current_dl;
  if (dl != nullptr && offset <= dl->length) dl->cursor = dl->start + offset;
}

// Loads constant state with the same six register writes as Q3DPEBlockWriteBlendState(). The 30
// reserved bytes are five for each write.
void writeFixed(std::uint32_t alpha, std::uint32_t blend, std::uint32_t z, std::uint32_t zLoc) {
  Q3DVDRoom(30);
  Q3DVDWriteBP(0xF3, alpha);
  Q3DVDWriteBP(0xFE, 0x001FE3);
  Q3DVDWriteBP(0x41, blend);
  Q3DVDWriteBP(0x40, z);
  Q3DVDWriteBP(0xFE, 0x000040);
  Q3DVDWriteBP(0x43, zLoc);
}

// An id past its table (the construction value 0xFFFF of a block the file
// never set) loads the opaque block's state: always pass, and z tested and
// updated with less-or-equal.
constexpr std::uint16_t kAlwaysPassId = 7 << 5 | 0 << 3 | 7;
// Works out to row 23, as kAlwaysPassId works out to row 231; both lie inside their tables of 32
// and 256 rows.
constexpr std::uint16_t kLequalUpdateId = 1 * 16 + 3 * 2 + 1;

// Types 1 and 3 both set bit 0, type 3 adds bit 11, and type 2 sets bit 1 alone. Type 1 with
// source factor 4, destination factor 5, op 3 and no dither gives 0x0034A1, the word
// Q3DPEBlockXlu::load() writes.
std::uint32_t blendWord(const Q3DBlend& b, std::uint8_t dither) {
  return (b.mType == 1 || b.mType == 3 ? 1u : 0u) | (b.mType == 2 ? 1u : 0u) << 1 |
         static_cast<std::uint32_t>(dither) << 2 | static_cast<std::uint32_t>(b.mDstFactor) << 5 |
         static_cast<std::uint32_t>(b.mSrcFactor) << 8 | (b.mType == 3 ? 1u : 0u) << 11 |
         static_cast<std::uint32_t>(b.mOp) << 12;
}

// Packs the three bytes of a table row at bits 0, 1 and 4. A row of 1, 3, 1 gives 0x17, the word
// of the opaque block.
std::uint32_t zWord(Q3DZMode z) {
  const std::uint8_t* f = q3dSys.mZModeTable[z.mId < 32 ? z.mId : kLequalUpdateId];
  return f[0] | static_cast<std::uint32_t>(f[1]) << 1 | static_cast<std::uint32_t>(f[2]) << 4;
}

void writeFog(const Q3DFogInfo& fog) {
  // Q3DCalcDiffBufferSize() counts the same 55 bytes for flag bit 28, so a change here must be
  // made there too.
  Q3DVDRoom(55);
  Q3DVDSetFog(fog.mType, fog.mStartZ, fog.mEndZ, fog.mNearZ, fog.mFarZ, fog.mColor.word());
  Q3DVDSetFogRangeAdj(fog.mAdjEnable, fog.mCenter, fog.mAdjTable);
}

}  // namespace

// Reserves no room itself: the caller must have asked for the 30 bytes of these six writes.
void Q3DPEBlockWriteBlendState(const Q3DPEBlockFogOff& b) {
  const Q3DAlphaComp& a = b.mAlphaComp;
  const std::uint8_t* f = q3dSys.mAlphaCompTable[a.mId < 256 ? a.mId : kAlwaysPassId];
  // The third byte of the row goes below the second: f[2] at bit 19, f[1] at bit 22. A row of 7,
  // 0, 7 with both references 0 gives 0x3F0000, the opaque block's word.
  Q3DVDWriteBP(0xF3, a.mRef0 | static_cast<std::uint32_t>(a.mRef1) << 8 |
                         static_cast<std::uint32_t>(f[0]) << 16 |
                         static_cast<std::uint32_t>(f[2]) << 19 |
                         static_cast<std::uint32_t>(f[1]) << 22);
  Q3DVDWriteBP(0xFE, 0x001FE7);
  Q3DVDWriteBP(0x41, blendWord(b.mBlend, b.mDither));
  Q3DVDWriteBP(0x40, zWord(b.mZMode));
  Q3DVDWriteBP(0xFE, 0x000040);
  Q3DVDWriteBP(0x43, static_cast<std::uint32_t>(b.mZCompLoc) << 6);
}

// The base versions do nothing, so a block with fixed state needs to supply little more than
// load().
void Q3DPEBlock::reset(Q3DPEBlock*) {}
void Q3DPEBlock::patch() {}
void Q3DPEBlock::diff(std::uint32_t) {}
std::uint32_t Q3DPEBlock::countDisplayListSize() { return 0; }
Q3DPEBlock::~Q3DPEBlock() = default;
Q3DPEBlockNull::~Q3DPEBlockNull() = default;
Q3DPEBlockOpa::~Q3DPEBlockOpa() = default;
Q3DPEBlockTexEdge::~Q3DPEBlockTexEdge() = default;
Q3DPEBlockXlu::~Q3DPEBlockXlu() = default;

void Q3DPEBlockOpa::load() { writeFixed(0x3F0000, 0x003100, 0x000017, 0x000040); }
// Read through the layout above, this is comparison 6 against 0x80 and comparison 3 against 0xFF,
// with the 0x43 word zero where the other two fixed blocks have 0x40.
void Q3DPEBlockTexEdge::load() { writeFixed(0x1EFF80, 0x003100, 0x000017, 0x000000); }
void Q3DPEBlockXlu::load() { writeFixed(0x3F0000, 0x0034A1, 0x000007, 0x000040); }

Q3DPEBlockFogOff::Q3DPEBlockFogOff() = default;
Q3DPEBlockFogOff::~Q3DPEBlockFogOff() = default;

void Q3DPEBlockFogOff::reset(Q3DPEBlock* other) {
  const std::uint32_t type = other->getType();
  // Blocks of other types are ignored whole. For an accepted type, a getter that returns null
  // leaves that field as it was.
  if (type != Q3DTypeCode('P', 'E', 'F', 'L') && type != Q3DTypeCode('P', 'E', 'F', 'G')) return;
  if (const Q3DAlphaComp* a = other->getAlphaComp()) mAlphaComp = *a;
  if (const Q3DBlend* b = other->getBlend()) mBlend = *b;
  if (const Q3DZMode* z = other->getZMode()) mZMode = *z;
  mZCompLoc = other->getZCompLoc();
}

void Q3DPEBlockFogOff::load() {
  Q3DVDRoom(30);
  Q3DPEBlockWriteBlendState(*this);
}

void Q3DPEBlockFogOff::diffBlend() {
  // Three writes of five bytes, the amount Q3DCalcDiffBufferSize() adds for flag bit 29.
  Q3DVDRoom(15);
  Q3DVDWriteBP(0xFE, 0x001FE7);
  Q3DVDWriteBP(0x41, blendWord(mBlend, mDither));
  Q3DVDWriteBP(0x40, zWord(mZMode));
}

void Q3DPEBlockFogOff::diff(std::uint32_t flags) {
  if (flags & 0x20000000) diffBlend();
}

Q3DPEBlockFull::Q3DPEBlockFull() {
  mFog = Q3DFogInfo{0, 0, 320, 0.0f, 0.0f, 0.1f, 10000.0f, Q3DColor{255, 255, 255, 0}, {}};
}

Q3DPEBlockFull::~Q3DPEBlockFull() = default;

void Q3DPEBlockFull::reset(Q3DPEBlock* other) {
  // The fog is taken before the type test in the base reset(), so it is copied from whichever
  // block offers one.
  if (const Q3DFogInfo* fog = other->getFog()) mFog = *fog;
  Q3DPEBlockFogOff::reset(other);
}

void Q3DPEBlockFull::load() {
  // Must be read before anything is written, since patch() returns to this spot to overwrite the
  // fog. The 85 bytes below are 55 for the fog and 30 for the blend state.
  mFogOffset = position();
  Q3DVDRoom(85);
  writeFog(mFog);
  Q3DPEBlockWriteBlendState(*this);
}

void Q3DPEBlockFull::patch() {
  // Depends on an earlier load() having set mFogOffset, and on the list being rewritten having its
  // fog at that same offset.
  seek(mFogOffset);
  writeFog(mFog);
}

void Q3DPEBlockFull::diffFog() { writeFog(mFog); }

void Q3DPEBlockFull::diff(std::uint32_t flags) {
  if (flags & 0x10000000) diffFog();
  if (flags & 0x20000000) diffBlend();
}

namespace Q3DMatBlockFactory {

Q3DColorBlock* newColorBlock(std::uint32_t kind) {
  switch (kind) {
    case 0:
      return new (4) Q3DColorBlockLightOff;
    case 0x40000000:
      return new (4) Q3DColorBlockLightOn;
    case 0x80000000:
      return new (4) Q3DColorBlockAmbientOn;
    default:
      return nullptr;
  }
}

// Has no failing kind: a value other than 0x08000000 gets the basic block, whereas the colour and
// pixel factories return null for kinds they don't know.
Q3DTexGenBlock* newTexGenBlock(std::uint32_t kind) {
  if (kind == 0x08000000) return new (4) Q3DTexGenBlock4;
  return new (4) Q3DTexGenBlockBasic;
}

// The draw mode matters only for kind 0, and its lowest set bit wins: mode 6 gives the edge block,
// not the translucent one. A mode with none of the three bits gives null.
Q3DPEBlock* newPEBlock(std::uint32_t kind, std::uint8_t drawMode) {
  if (kind == 0x20000000) return new (4) Q3DPEBlockFogOff;
  if (kind == 0x10000000) return new (4) Q3DPEBlockFull;
  if (kind != 0) return nullptr;
  if (drawMode & 1) return new (4) Q3DPEBlockOpa;
  if (drawMode & 2) return new (4) Q3DPEBlockTexEdge;
  if (drawMode & 4) return new (4) Q3DPEBlockXlu;
  return nullptr;
}

}  // namespace Q3DMatBlockFactory

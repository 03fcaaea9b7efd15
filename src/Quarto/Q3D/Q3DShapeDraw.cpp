// File: Quarto/Q3D/Q3DShapeDraw.cpp
//
// Shape drawing: vertex-command lists and array tables, array and
// matrix-index loads, the draw variants, and the indexed matrix loads of
// the shape-matrix objects.
#include <cstring>

#include "Quarto/Q3D/Q3DModelData.h"
#include "Quarto/Q3D/Q3DShape.h"
#include "Quarto/Q3D/Q3DSys.h"
#include "Quarto/Q3D/Q3DVD.h"
#include "qstl/os/interrupt.h"
#include "qstl/os/thread.h"
#include "vesper/vd/vd.h"
#include "vesper/vx/display_list.h"
#include "vesper/vx/primitive.h"
#include "vesper/vx/vertex_format.h"

// Shared by all shapes: packets fill it in prepareDraw(), and drawFast() and the matrix loads read
// it. It also remembers what the last shape loaded, so that equal set-ups are not sent twice.
Q3DShapeDrawState q3dShapeState;

namespace {

// Copies the bytes as they lie, so the value is in host byte order and p needs no alignment.
std::uint32_t readU32(const std::uint8_t* p) {
  std::uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

void writeCP(std::uint8_t reg, std::uint32_t value) {
  vesper::vx::cmd1u8(0x08);
  vesper::vx::param1u8(reg);
  vesper::vx::param1u32(value);
}

}  // namespace

void Q3DShapeDrawState::reset() {
  mVtxCommands = nullptr;
  mPrevHadMtxIndices = 0;
  mPipeline = 0;
  mScaleFlags = nullptr;
  mUsesNBT = 0;
  mTexMtxLoadKind = 0;
  mClearCachePerShape = 0;
  mTexMtxObj = nullptr;
  mTexGenBlock = nullptr;
  // 0xFFFF marks an empty cache entry, as in resetLoadCache().
  for (std::uint16_t& e : mLoadCache) e = 0xFFFF;
  mBaseMtx = nullptr;
  mVtxPos = mVtxNrm = mVtxColor = nullptr;
  mJointMtx = mEnvMtx = mSourceMtx = nullptr;
}

// Builds the list that sets up the vertex descriptors and formats, and on the way fills mArrays,
// mUsesNBT and mHasMtxIndices. Does nothing unless buffer, vertex data and descriptors are all
// present.
void Q3DShape::makeVtxCommands() {
  if (mVtxCommands == nullptr || mVertexData == nullptr || mVtxDesc == nullptr) return;
  // Every build saves and restores its own interrupt level, so a build run
  // with interrupts already off leaves them off.
  const std::uint8_t level = qstl::os::disable_interrupts();
  qstl::os::disable_scheduler();
  VDLObj list;
  vesper::vd::init_vdl_obj(&list, mVtxCommands, kVtxCommandSize);
  VDLObj* previous = vesper::vd::current_dl;
  // current_dl is global and now points to a list on this stack. Other code must not run until it
  // is put back, or its commands would land in this list; hence the interrupts and the scheduler
  // are off.
  vesper::vd::current_dl = &list;
  vesper::vd::set_vtx_descv(reinterpret_cast<const VXVtxDescList*>(mVtxDesc));
  // Must come before the formats are written, because it finds out mUsesNBT, which is passed along
  // with them.
  makeVtxArrayTable();
  if (mVertexData->mVtxAttrFmtList != nullptr) {
    Q3DVDSetVtxAttrFmtv(0, reinterpret_cast<const Q3DVtxAttrFmt*>(mVertexData->mVtxAttrFmtList),
                        mUsesNBT != 0);
  }
  // The list is called with a fixed size and read from memory, so it is padded to 32 bytes and
  // flushed before anyone uses it.
  vesper::vd::pad_curr32();
  vesper::vd::flush_curr_to_mem();
  vesper::vd::current_dl = previous;
  qstl::os::enable_scheduler();
  qstl::os::restore_interrupts(level);
}

void Q3DShape::makeVtxArrayTable() {
  Q3DVertexData& v = *mVertexData;
  for (Array& a : mArrays) a = Array{nullptr, 0, 0};
  // Walks 16-byte format records up to attribute 255: the attribute is at byte 0, the component
  // type at 8 and the fraction bits at 12.
  for (const std::uint8_t* f = v.mVtxAttrFmtList; f != nullptr && readU32(f) != 255; f += 16) {
    const std::uint32_t attribute = readU32(f);
    const std::uint32_t type = readU32(f + 8);
    const bool isFloat = type == 4;
    if (attribute == 9) {
      // Three components of four bytes as floats, otherwise of two bytes. Other component sizes
      // are not told apart here.
      mArrays[0] = Array{v.mVtxPosArray, 0, static_cast<std::uint8_t>(isFloat ? 12 : 6)};
      v.mVtxPosFrac = f[12];
      v.mVtxPosType = type;
    } else if (attribute == 10) {
      mArrays[1] = Array{v.mVtxNrmArray, 0, static_cast<std::uint8_t>(isFloat ? 12 : 6)};
      v.mVtxNrmFrac = f[12];
      v.mVtxNrmType = type;
    } else if (attribute == 11 || attribute == 12) {
      mArrays[2 + attribute - 11] = Array{v.mVtxColorArray[attribute - 11], 0, 4};
    } else if (attribute >= 13 && attribute <= 20) {
      // Attributes 13 to 20 fill slots 4 to 11, behind position, normal and two colours, so a slot
      // number is the attribute minus 9.
      mArrays[4 + attribute - 13] =
          Array{v.mVtxTexCoordArray[attribute - 13], 0, static_cast<std::uint8_t>(isFloat ? 8 : 4)};
    }
  }
  mHasMtxIndices = 0;
  mUsesNBT = 0;
  // Needs the strides from the loop above. There is no test for null here, as makeVtxCommands()
  // has made it.
  for (const std::uint8_t* d = mVtxDesc; readU32(d) != 255; d += 8) {
    const std::uint32_t attribute = readU32(d);
    const std::uint32_t type = readU32(d + 4);
    if (attribute == 0 && type != 0) mHasMtxIndices = 1;
    if (attribute == 25 && type != 0) {
      mUsesNBT = 1;
      // Each NBT element holds three vectors, so the stride goes from 6 to 18, or from 12 to 36
      // for floats, and the data comes from the NBT array instead.
      mArrays[1].stride = static_cast<std::uint8_t>(mArrays[1].stride * 3);
      mArrays[1].data = v.mVtxNBTArray;
    }
  }
  // Each array reaches to the nearest array above it, else to the vertex
  // block's end, else its element count.
  const std::uint32_t counts[12] = {v.mVtxNum,      v.mNrmNum,      v.mColNum,      v.mColNum,
                                    v.mTexCoordNum, v.mTexCoordNum, v.mTexCoordNum, v.mTexCoordNum,
                                    v.mTexCoordNum, v.mTexCoordNum, v.mTexCoordNum, v.mTexCoordNum};
  for (int i = 0; i < 12; ++i) {
    const auto* a = static_cast<const std::uint8_t*>(mArrays[i].data);
    if (a == nullptr) continue;
    const std::uint8_t* nearest = nullptr;
    for (const Array& other : mArrays) {
      const auto* o = static_cast<const std::uint8_t*>(other.data);
      // Arrays at the same address don't bound each other. With arrays at 0x100 and 0x400 in a
      // block ending at 0x1000, the first gets 0x300 bytes and the second 0xC00, padding included.
      if (o != nullptr && o > a && (nearest == nullptr || o < nearest)) nearest = o;
    }
    if (nearest != nullptr) {
      mArrays[i].size = static_cast<std::uint32_t>(nearest - a);
    } else if (v.mBlockEnd != nullptr && a >= v.mBlockStart && a < v.mBlockEnd) {
      mArrays[i].size = static_cast<std::uint32_t>(v.mBlockEnd - a);
    } else {
      mArrays[i].size = counts[i] * mArrays[i].stride;
    }
  }
}

// Compares the built lists byte by byte, so both shapes must already have theirs.
bool Q3DShape::isSameVtxCommands(const Q3DShape* other) const {
  return std::memcmp(mVtxCommands, other->mVtxCommands, kVtxCommandSize) == 0;
}

void Q3DShape::loadVtxArrays() const {
  for (int i = 0; i < 12; ++i) {
    if (mArrays[i].data == nullptr) continue;
    vesper::vx::set_array(static_cast<VXAttr>(9 + i), mArrays[i].data, mArrays[i].size,
                          mArrays[i].stride, 0);
  }
}

// Points one attribute at other data but keeps the size and stride from the array table, so the
// new array must have the same layout. Null data keeps the array already set.
void Q3DShape::loadArray(std::uint32_t attribute, const void* data) const {
  if (data == nullptr) return;
  // NBT shares slot 1 with the normals. An attribute below 9 wraps to a huge unsigned number and
  // is caught by the test against 12.
  const std::uint32_t i = attribute == 25 ? 1 : attribute - 9;
  if (i >= 12 || mArrays[i].stride == 0) return;
  vesper::vx::set_array(static_cast<VXAttr>(attribute == 25 ? 10 : attribute), data,
                        mArrays[i].size, mArrays[i].stride, 0);
}

// Sends the same two index words twice, once through registers 0x30 and 0x40 and once with command
// 0x10, so that both copies agree.
void Q3DShape::loadMtxIndices() const {
  writeCP(0x30, mCurrentMtx[0]);
  writeCP(0x40, mCurrentMtx[1]);
  vesper::vx::cmd1u8(0x10);
  vesper::vx::param1u16(1);
  vesper::vx::param1u16(0x1018);
  vesper::vx::param1u32(mCurrentMtx[0]);
  vesper::vx::param1u32(mCurrentMtx[1]);
}

void Q3DShape::loadDrawSetup() {
  // Lists are told apart by address. Setting the shared pointer to null beforehand forces a reload
  // for a shape that has a list.
  if (mVtxCommands != q3dShapeState.mVtxCommands) {
    if (mVtxCommands != nullptr) vesper::vx::call_display_list(mVtxCommands, kVtxCommandSize);
    loadVtxArrays();
    q3dShapeState.mVtxCommands = mVtxCommands;
  }
  loadMtxIndices();
}

// Counts matrix slots over the groups; a matrix used by several groups is counted each time.
std::uint32_t Q3DShape::countBumpMatrices() const {
  std::uint32_t count = 0;
  for (std::uint16_t g = 0; g < mMtxGroupNum; ++g) {
    if (mShapeMtx[g] != nullptr) count += mShapeMtx[g]->matrixSlotCount();
  }
  return count;
}

// Draws with as few loads as possible, relying on the state left by the shape before. A caller
// that can't vouch for that state uses draw().
void Q3DShape::drawFast() {
  Q3DShapeDrawState& st = q3dShapeState;
  if (mVtxCommands != st.mVtxCommands) {
    if (mVtxCommands != nullptr) vesper::vx::call_display_list(mVtxCommands, kVtxCommandSize);
    loadVtxArrays();
    st.mVtxCommands = mVtxCommands;
  }
  // Indices carried by the last shape's vertices have replaced the current ones, so a shape
  // without its own must load them again.
  if (st.mPrevHadMtxIndices != 0 && mHasMtxIndices == 0) loadMtxIndices();
  st.mPipeline = (mFlags & kPipelineMask) >> 2;
  loadArray(9, st.mVtxPos);
  // NBT data has three times the stride, so a plain normal array must not take its place.
  if (mUsesNBT == 0) loadArray(10, st.mVtxNrm);
  loadArray(11, st.mVtxColor);
  const std::uint32_t view = mCurrentView != nullptr ? *mCurrentView : 0;
  const std::uint32_t n = q3dSys.matrixArrayCount();
  if (mDrawMtx != nullptr && mDrawMtx[view] != nullptr) {
    // One 48-byte 3x4 matrix per entry here, and one 36-byte 3x3 matrix below. The groups' indexed
    // loads read from these arrays, so they must be set before load().
    vesper::vx::set_array(VX_POS_MTX_ARRAY, mDrawMtx[view], n * 48, 48, 1);
  }
  if (mNrmMtx != nullptr && mNrmMtx[view] != nullptr) {
    vesper::vx::set_array(VX_NRM_MTX_ARRAY, mNrmMtx[view], n * 36, 36, 1);
  }
  // Has to be stored before the groups load, since they take their settings from the shared state
  // and not from the shape.
  st.mScaleFlags = mScaleFlags;
  st.mUsesNBT = mUsesNBT;
  st.mPrevHadMtxIndices = mHasMtxIndices;
  st.mTexMtxLoadKind = mFlags & kTexMtxLoadMask;
  // Such a shape uses the base matrix in slot 0 for all its groups, and the matrix objects are
  // passed over.
  if (mFlags & kNoMtxArray) {
    if (st.mBaseMtx != nullptr) {
      Q3DFifoLoadPosMtxImm(st.mBaseMtx, 0);
      Q3DFifoLoadNrmMtxImm(st.mBaseMtx, 0);
    }
    for (std::uint16_t g = 0; g < mMtxGroupNum; ++g) {
      if (mShapeDraw[g] != nullptr) mShapeDraw[g]->draw();
    }
    return;
  }
  if (st.mClearCachePerShape != 0) Q3DShapeMtx::resetLoadCache();
  for (std::uint16_t g = 0; g < mMtxGroupNum; ++g) {
    // Each group's matrices must be in place before its list is drawn, and the next group may
    // overwrite the same slots.
    if (mShapeMtx[g] != nullptr) mShapeMtx[g]->load();
    if (mShapeDraw[g] != nullptr) mShapeDraw[g]->draw();
  }
}

// Forgets the last list so that loadDrawSetup() sends this one again; drawFast() then finds it
// current and doesn't repeat it.
void Q3DShape::draw() {
  q3dShapeState.mVtxCommands = nullptr;
  loadDrawSetup();
  drawFast();
}

// Loads no matrices at all: the groups are drawn with whatever the caller has put in the slots.
void Q3DShape::simpleDraw() {
  Q3DShapeDrawState& st = q3dShapeState;
  st.mVtxCommands = nullptr;
  loadDrawSetup();
  st.mPipeline = (mFlags & kPipelineMask) >> 2;
  loadArray(9, st.mVtxPos);
  if (mUsesNBT == 0) loadArray(10, st.mVtxNrm);
  loadArray(11, st.mVtxColor);
  for (std::uint16_t g = 0; g < mMtxGroupNum; ++g) {
    if (mShapeDraw[g] != nullptr) mShapeDraw[g]->draw();
  }
}

// Like simpleDraw(), but keeps the vertex set-up when the last shape had the same list, which
// saves the reload over a run of like shapes.
void Q3DShape::simpleDrawCache() {
  Q3DShapeDrawState& st = q3dShapeState;
  if (mVtxCommands != st.mVtxCommands) {
    if (mVtxCommands != nullptr) vesper::vx::call_display_list(mVtxCommands, kVtxCommandSize);
    loadVtxArrays();
    st.mVtxCommands = mVtxCommands;
  }
  if (st.mPrevHadMtxIndices != 0 && mHasMtxIndices == 0) loadMtxIndices();
  loadArray(9, st.mVtxPos);
  if (mUsesNBT == 0) loadArray(10, st.mVtxNrm);
  loadArray(11, st.mVtxColor);
  for (std::uint16_t g = 0; g < mMtxGroupNum; ++g) {
    if (mShapeDraw[g] != nullptr) mShapeDraw[g]->draw();
  }
}

// ---- indexed matrix loads ----------------------------------------------------

void Q3DShapeMtx::resetLoadCache() {
  for (std::uint16_t& e : q3dShapeState.mLoadCache) e = 0xFFFF;
}

// Pipeline 0 loads both matrices by index, 1 takes the position from the base matrix, 2 the
// normal, and 3 both. If the base matrix is null, the part that needs it is not loaded and the
// slot keeps its contents.
void Q3DShapeMtx::loadIndexed(std::uint32_t pipeline, std::uint32_t slot, std::uint16_t index) {
  const float (*base)[4] = q3dShapeState.mBaseMtx;
  const bool basePosition = pipeline == 1 || pipeline == 3;
  const bool baseNormal = pipeline == 2 || pipeline == 3;
  if (basePosition && base != nullptr) {
    // The immediate load counts matrix rows, three to a slot, so slot 2 starts at row 6. The
    // indexed load takes the slot number itself.
    Q3DFifoLoadPosMtxImm(base, slot * 3);
  } else if (!basePosition) {
    Q3DFifoLoadPosMtxIndx(slot, index);
  }
  if (baseNormal && base != nullptr) {
    Q3DFifoLoadNrmMtxImm(base, slot * 3);
  } else if (!baseNormal) {
    Q3DFifoLoadNrmMtxIndx3x3(slot, index);
  }
}

void Q3DShapeMtx::load() const { loadIndexed(q3dShapeState.mPipeline & 3, 0, mDrawMtxIndex); }

void Q3DShapeMtxMulti::load() const {
  for (std::uint32_t k = 0; k < mSlotNum; ++k) {
    // 0xFFFF leaves a slot as an earlier group loaded it, so groups must be loaded in order. Slots
    // {4, 0xFFFF, 7} load matrix 4 into slot 0 and matrix 7 into slot 2, while slot 1 stays.
    if (mSlots[k] != 0xFFFF) loadIndexed(q3dShapeState.mPipeline & 3, k, mSlots[k]);
  }
}

// ---- NBT-scaled normal matrices ----------------------------------------------

namespace {

// Scales column c by scale[c], so the factors act on the normal, tangent and binormal axes before
// the rotation.
void scaleColumns(const float scale[3], const Q3DMtx33& in, Q3DMtx33& out) {
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) out[r][c] = in[r][c] * scale[c];
  }
}

}  // namespace

// Reads and writes at the same index, so the bump array must reach as far as the normal array does
// for these shapes.
void Q3DShapeMtx::calcBumpMatrices(const float scale[3], const Q3DMtx33* normals,
                                   Q3DMtx33* bumps) const {
  scaleColumns(scale, normals[mDrawMtxIndex], bumps[mDrawMtxIndex]);
}

void Q3DShapeMtxMulti::calcBumpMatrices(const float scale[3], const Q3DMtx33* normals,
                                        Q3DMtx33* bumps) const {
  for (std::uint32_t k = 0; k < mSlotNum; ++k) {
    // Works from the unscaled normals each time, so a matrix listed in several slots or groups is
    // written again with the same result and not scaled twice.
    if (mSlots[k] != 0xFFFF) scaleColumns(scale, normals[mSlots[k]], bumps[mSlots[k]]);
  }
}

// Lets each group scale the matrices it will load. Does nothing when either array is missing.
void Q3DShape::calcNBTScale(const float scale[3], const Q3DMtx33* normals,
                            Q3DMtx33* bumps) const {
  if (normals == nullptr || bumps == nullptr) return;
  for (std::uint16_t g = 0; g < mMtxGroupNum; ++g) {
    if (mShapeMtx[g] != nullptr) mShapeMtx[g]->calcBumpMatrices(scale, normals, bumps);
  }
}

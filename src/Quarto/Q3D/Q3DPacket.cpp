// File: Quarto/Q3D/Q3DPacket.cpp
//
// Packets, diff display-list sizes and material merge keys.
#include "Quarto/Q3D/Q3DPacket.h"

#include "Quarto/Q3D/Q3DDisplayListObj.h"
#include "Quarto/Q3D/Q3DDrawBuffer.h"
#include "Quarto/Q3D/Q3DMaterial.h"
#include "Quarto/Q3D/Q3DModel.h"
#include "Quarto/Q3D/Q3DModelData.h"
#include "Quarto/Q3D/Q3DMtxBuffer.h"
#include "Quarto/Q3D/Q3DShape.h"
#include "Quarto/Q3D/Q3DSys.h"
#include "Quarto/Q3D/Q3DTevBlock.h"
#include "Quarto/Q3D/Q3DTexture.h"
#include "Quarto/QKernel/QKRHeap.h"
#include "vesper/os/memory.h"

bool Q3DPacket::entry(Q3DDrawBuffer*) { return true; }
void Q3DPacket::draw() {}
Q3DPacket::~Q3DPacket() = default;

// Adds at the front, so children are linked in reverse order of adding: A, then B, gives B
// followed by A.
void Q3DPacket::addChildPacket(Q3DPacket* packet) {
  if (mFirstChild != nullptr) packet->mNext = mFirstChild;
  mFirstChild = packet;
}

void Q3DDrawPacket::draw() { callDL(); }
Q3DDrawPacket::~Q3DDrawPacket() = default;

// Returns 0 even when the list object could not be made. A null mDisplayList is the sign of that,
// and callDL() then does nothing.
std::int32_t Q3DDrawPacket::allocDisplayList(std::uint32_t size) {
  mDisplayList = new (4) Q3DDisplayListObj;
  if (mDisplayList != nullptr) mDisplayList->allocDouble(size);
  return 0;
}

std::int32_t Q3DDrawPacket::allocSingleDisplayList(std::uint32_t size) {
  mDisplayList = new (4) Q3DDisplayListObj;
  if (mDisplayList != nullptr) mDisplayList->allocSingle(size);
  return 0;
}

void Q3DDrawPacket::callDL() const {
  if (mDisplayList != nullptr) mDisplayList->callDL();
}

// The buffer's sort mode picks the entry function, so the same packet can go into buffers sorted
// in different ways.
bool Q3DMatPacket::entry(Q3DDrawBuffer* buffer) {
  switch (buffer->mSortMode) {
    case Q3DDrawBuffer::kSortMat:
      return buffer->entryMatSort(this);
    case Q3DDrawBuffer::kSortMatAnm:
      return buffer->entryMatAnmSort(this);
    case Q3DDrawBuffer::kSortZ:
      return buffer->entryZSort(this);
    case Q3DDrawBuffer::kSortModel:
      return buffer->entryModelSort(this);
    case Q3DDrawBuffer::kSortInvalid:
      return buffer->entryInvalidSort(this);
    default:
      // Mode 5, and any value the game wrote past the table: unsorted.
      return buffer->entryNonSort(this);
  }
}

// Loads what the chained shapes share first: the material, this packet's own list and the head
// shape's vertex set-up. Each shape packet then adds its diff list before its draw, so the diffs
// land on top of the shared state.
void Q3DMatPacket::draw() {
  if (mMaterial != nullptr) static_cast<Q3DMaterial*>(mMaterial)->load();
  callDL();
  if (mShapePacket != nullptr && mShapePacket->mShape != nullptr) {
    static_cast<Q3DShape*>(mShapePacket->mShape)->loadDrawSetup();
  }
  for (Q3DShapePacket* p = mShapePacket; p != nullptr;
       p = static_cast<Q3DShapePacket*>(p->mNext)) {
    // A hidden shape still restores its diff state; only its draw is
    // skipped.
    p->callDL();
    // Does not call the packet's list, which the line above has just done; Q3DShapePacket::draw()
    // does both itself.
    p->drawFast();
  }
  // The next shape loads its vertex set-up again.
  q3dShapeState.mVtxCommands = nullptr;
}

Q3DMatPacket::~Q3DMatPacket() = default;

// The packet added last becomes the head: it is drawn first, and its shape supplies the set-up in
// draw(). mInitShapePacket is not touched.
void Q3DMatPacket::addShapePacket(Q3DShapePacket* packet) {
  if (packet == nullptr) return;
  packet->mNext = mShapePacket;
  mShapePacket = packet;
}

// The material's own shape packet, not the chain head: after a merge the
// head is another material's shape packet.
void Q3DMatPacket::beginDiff() { mInitShapePacket->mDisplayList->beginDL(); }

// Closes the list that beginDiff() opened and passes on the result of endDL(). Both need the
// initial shape packet to have its display list already, because neither tests for null.
std::uint32_t Q3DMatPacket::endDiff() { return mInitShapePacket->mDisplayList->endDL(); }

std::uint32_t Q3DMatPacket::imageKey() const {
  const Q3DTexture* table = q3dSys.mTexture;
  const auto* material = static_cast<const Q3DMaterial*>(mMaterial);
  // Read at every entry: a texture-pattern animation may have changed it.
  const std::uint16_t texNo = material != nullptr && material->mTevBlock != nullptr
                                  ? material->mTevBlock->getTexNo(0)
                                  : 0xFFFF;
  // Materials without a first texture, or drawn with no texture table set, share key 0.
  if (texNo == 0xFFFF || table == nullptr) return 0;
  const std::uint8_t* h = table->getImage(texNo);
  if (h == nullptr) return 0;
  // Bytes 28 to 31 of the header hold a big-endian signed offset from the header itself: 00 00 01
  // 00 means 256 bytes further on. Building it byte by byte works on a host of either byte order.
  const auto offset = static_cast<std::int32_t>(static_cast<std::uint32_t>(h[28]) << 24 |
                                                static_cast<std::uint32_t>(h[29]) << 16 |
                                                static_cast<std::uint32_t>(h[30]) << 8 | h[31]);
  // The emulated-memory offset, not the host address, so the order of the
  // buckets is the same on every run.
  return vesper::os::host_to_physical(h + offset) >> 5;
}

// Publishes the model, its buffers and its matrices in the shared draw state. It must run before
// the shape's draw, which reads them from there. Without a model only the base matrix is set.
void Q3DShapePacket::prepareDraw() {
  auto* shape = static_cast<Q3DShape*>(mShape);
  auto* model = static_cast<Q3DModel*>(mModel);
  q3dShapeState.mBaseMtx = mBaseMtx;
  if (model == nullptr) return;
  model->mVertexBuffer.makeCurrent();
  q3dSys.mModel = model;
  q3dSys.mModelData = model->mModelData;
  q3dShapeState.mClearCachePerShape = (model->mFlags & 0x10) != 0 ? 1 : 0;
  // Bits 2 and 3 are taken afresh from the model at each draw, since shapes may have been left
  // with another model's bits. Bit 3 stays clear on a shape that has kKeepBit3Clear. drawFast()
  // gets its pipeline number from these flags.
  shape->mFlags = (shape->mFlags & ~0xCu) | (model->mFlags & 0x4u);
  if ((shape->mFlags & Q3DShape::kKeepBit3Clear) == 0) shape->mFlags |= model->mFlags & 0x8u;
  if (auto* buffer = static_cast<Q3DMtxBuffer*>(mMtxBuffer)) {
    // Kept as a pointer, so the shape reads the view number when it draws and picks that view's
    // matrix array.
    shape->mCurrentView = &buffer->mCurrentView;
    shape->mScaleFlags = buffer->mScaleFlags;
    shape->mDrawMtx = buffer->mDrawMtx[1];
    // A shape with NBT vertices takes the scaled matrices from the bump set under its own
    // mBumpIndex. Other shapes, or a buffer without bump matrices, use the ordinary normal
    // matrices.
    shape->mNrmMtx = shape->mUsesNBT != 0 && buffer->mBumpMtx[1] != nullptr
                         ? buffer->mBumpMtx[1][shape->mBumpIndex]
                         : buffer->mNrmMtx[1];
    q3dShapeState.mJointMtx = buffer->mJointMtx;
    q3dShapeState.mEnvMtx = buffer->mEnvMtx;
  }
  if (model->mModelData != nullptr) model->mModelData->syncSystemFlags();
}

namespace {

// The shape packet's texture matrices and its material's texgen block
// become current for the position-dependent texture matrices.
void selectTexMatrices(Q3DShapePacket* packet) {
  auto* shape = static_cast<Q3DShape*>(packet->mShape);
  if (packet->mTexMtxObj != nullptr && shape->mMaterial != nullptr) {
    q3dShapeState.mTexMtxObj = packet->mTexMtxObj;
    q3dShapeState.mTexGenBlock = shape->mMaterial->mTexGenBlock;
  } else {
    // Clears the block left by the shape drawn before, so its texture matrices are not applied to
    // this one.
    q3dShapeState.mTexGenBlock = nullptr;
  }
}

}  // namespace

void Q3DShapePacket::draw() {
  if (isHidden() || mShape == nullptr) return;
  prepareDraw();
  selectTexMatrices(this);
  callDL();
  static_cast<Q3DShape*>(mShape)->draw();
}

void Q3DShapePacket::drawFast() {
  if (isHidden() || mShape == nullptr) return;
  prepareDraw();
  selectTexMatrices(this);
  static_cast<Q3DShape*>(mShape)->drawFast();
}

Q3DShapePacket::~Q3DShapePacket() = default;

// Keeps the flags next to a list sized for them; a later diff with more flags set could need more
// room than was allocated.
std::int32_t Q3DShapePacket::allocDiffDisplayList(std::uint32_t diffFlags, std::uint32_t texGenNum,
                                                  std::uint32_t tevStageNum) {
  mDiffFlag = diffFlags;
  mDisplayList = new (4) Q3DDisplayListObj;
  if (mDisplayList != nullptr) {
    mDisplayList->allocDouble(Q3DCalcDiffBufferSize(diffFlags, texGenNum, tevStageNum));
  }
  return 0;
}

// Kind 1 makes room for eight matrices whatever the material uses, kind 0 for one per texgen.
// Another kind returns 5 and leaves mTexMtxObj alone. Each entry takes 48 bytes for a 3x4 matrix
// and 64 for a 4x4 effect matrix.
std::int32_t Q3DShapePacket::allocDiffTexMatrices(std::int32_t kind, std::uint32_t texGenNum) {
  std::uint32_t count;
  if (kind == 1) {
    count = 8;
  } else if (kind == 0) {
    count = texGenNum;
  } else {
    return 5;
  }
  auto* obj = new (4) Q3DTexMtxObj;
  if (obj == nullptr) return 0;
  obj->mMtx = static_cast<float(*)[3][4]>(QKRHeap::alloc(48 * count, 4, nullptr));
  obj->mEffectMtx = static_cast<float(*)[4][4]>(QKRHeap::alloc(64 * count, 4, nullptr));
  obj->mCount = static_cast<std::uint16_t>(count);
  mTexMtxObj = obj;
  return 0;
}

// Adds up the room that the flagged parts of a material take. Single bits stand for fixed amounts,
// four-bit fields for counts. Flags 0x20000001 give 13 + 15 = 28, rounded up to 32.
std::uint32_t Q3DCalcDiffBufferSize(std::uint32_t f, std::uint32_t texGenNum,
                                    std::uint32_t tevStageNum) {
  std::uint32_t size = 0;
  if (f & 0x1) size += 13;
  if (f & 0x2) size += 21;
  size += 72 * ((f >> 4) & 0xF);
  if (f & (1u << 24)) size += 120;
  if (f & (1u << 25)) size += 19;
  if (f & (1u << 27)) size += 45;
  if (f & (1u << 28)) size += 55;
  if (f & (1u << 29)) size += 15;
  if (const std::uint32_t n = (f >> 8) & 0xF; n != 0) {
    // The larger of the flagged count and the material's own count is used. With n = 2 and four
    // texgens this is 53 * 4 = 212 bytes, or 61 * 4 + 10 = 254 with bit 12.
    const std::uint32_t g = n > texGenNum ? n : texGenNum;
    size += (f & (1u << 12)) != 0 ? 61 * g + 10 : 53 * g;
  }
  // The cap holds for the material's stage count only; a count in the flags may still be higher
  // and then wins.
  const std::uint32_t stages = tevStageNum < 8 ? tevStageNum : 8;
  if (const std::uint32_t n = (f >> 16) & 0xF; n != 0) {
    const std::uint32_t m = n > stages ? n : stages;
    size += 118 * m;
    // One 55-byte part serves two stages, and an odd stage needs a part of its own: m = 3 takes
    // two, 110 bytes.
    if (f & (1u << 26)) size += 55 * ((m + 1) / 2);
  }
  if (const std::uint32_t n = (f >> 20) & 0xF; n != 0) {
    const std::uint32_t m = n > stages ? n : stages;
    size += 10 * m;
    if (f & (1u << 27)) size += 5 * m;
  }
  // Rounds up to a multiple of 32; an empty diff stays 0.
  return (size + 31) & ~31u;
}

std::uint32_t Q3DMaterialMergeKey(const void* address, std::uint32_t add, bool shift) {
  // The emulated-memory offset stays below 1 GiB for kit heaps; the mask
  // keeps a host address of any size from reaching the two flag bits.
  const std::uint32_t base = vesper::os::host_to_physical(address);
  // The shift comes before the add, so add is never scaled: offset 0x1000 with add 3 gives 0x103
  // shifted and 0x1003 unshifted. A sum past 30 bits loses its top bits.
  return ((shift ? base >> 4 : base) + add) & 0x3FFFFFFF;
}

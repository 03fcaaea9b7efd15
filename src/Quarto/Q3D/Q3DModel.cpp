// A model instance: building it from model data, and its per-tick
// calculation, entry and view calculation.
#include "Quarto/Q3D/Q3DModel.h"

#include <cstring>

#include "Quarto/Q3D/Q3DBlendShape.h"
#include "Quarto/Q3D/Q3DDisplayListObj.h"
#include "Quarto/Q3D/Q3DDrawBuffer.h"
#include "Quarto/Q3D/Q3DJoint.h"
#include "Quarto/Q3D/Q3DMatBlock.h"
#include "Quarto/Q3D/Q3DMaterial.h"
#include "Quarto/Q3D/Q3DMaterialAnm.h"
#include "Quarto/Q3D/Q3DModelData.h"
#include "Quarto/Q3D/Q3DMtxBuffer.h"
#include "Quarto/Q3D/Q3DMtxUtil.h"
#include "Quarto/Q3D/Q3DPacket.h"
#include "Quarto/Q3D/Q3DShape.h"
#include "Quarto/Q3D/Q3DSys.h"
#include "Quarto/Q3D/Q3DTevBlock.h"
#include "Quarto/Q3D/Q3DTexMtx.h"
#include "Quarto/Q3D/Q3DVtxColorCalc.h"
#include "Quarto/QKernel/QKRHeap.h"
#include "qstl/present.h"
#include "vesper/mtx/mtx.h"

Q3DDeformer::~Q3DDeformer() = default;
// The defaults do nothing, so a hook can override one of the two calls and ignore the other.
void Q3DModelHook::beforeJoints(Q3DModel*) {}
void Q3DModelHook::beforeCalc(Q3DModelData*) {}
Q3DModelHook::~Q3DModelHook() = default;

// The deformation is applied to this model's own vertex buffer, reached through the model and not
// through the model data.
void Q3DBlendShapeData::deformModel(Q3DModel* model) { deform(&model->mVertexBuffer); }

namespace {

constexpr std::uint32_t kHiddenShape = 0x1;

// A material-animation value in 0xC0000000-0xFFFFFFFF (sign-extended on
// this host or not) marks "no animation".
Q3DMaterialAnm* materialAnm(const Q3DMaterial* m) {
  // Both halves are needed to tell the marker from a 64-bit pointer. 0xFFFFFFFFC0000000 is a
  // marker, while 0x00007F00C0000010 has a similar low half but a high half that is neither zero
  // nor all ones, so it is a pointer. A stored null also comes back as null, so callers need one
  // test.
  const auto v = reinterpret_cast<std::uintptr_t>(m->mMaterialAnm);
  const std::uint64_t low = v & 0xFFFFFFFFu;
  const std::uint64_t high = static_cast<std::uint64_t>(v) >> 32;
  if (low >= 0xC0000000u && (high == 0 || high == 0xFFFFFFFFu)) return nullptr;
  return static_cast<Q3DMaterialAnm*>(m->mMaterialAnm);
}

// A material without a shape does not count as hidden.
bool isHidden(const Q3DMaterial* m) {
  return m->mShape != nullptr && (m->mShape->mFlags & kHiddenShape) != 0;
}

}  // namespace

Q3DModel::~Q3DModel() = default;

// The packet array is tested first. After initialize() both it and the model data are null, so the
// data is not touched until packets exist.
Q3DMatPacket* Q3DModel::getMatPacket(std::uint16_t i) const {
  return mMatPacket != nullptr && i < mModelData->mMaterialTable.mMaterialNum ? &mMatPacket[i] : nullptr;
}

Q3DShapePacket* Q3DModel::getShapePacket(std::uint16_t i) const {
  return mShapePacket != nullptr && i < mModelData->mShapeTable.mShapeNum ? &mShapePacket[i] : nullptr;
}

// Must run before setModelData(). It sets the pointers to null without releasing what they held,
// so running it on a built model would lose its buffers and packets. Unit scale and identity
// matrices leave a model that has not been placed unscaled at the origin.
void Q3DModel::initialize() {
  mModelData = nullptr;
  mFlags = 0;
  mDiffFlag = 0;
  mCalcCallback = nullptr;
  mUserArea = 0;
  for (float& s : mBaseScale) s = 1.0f;
  vesper::mtx::identity(mBaseMtx);
  vesper::mtx::identity(mInternalView);
  mMtxBuffer = nullptr;
  mMatPacket = nullptr;
  mShapePacket = nullptr;
  mDeformData = nullptr;
  mSkinDeform = nullptr;
  mVtxColorCalc = nullptr;
  mPreJointHook = nullptr;
  mPreCalcHook = nullptr;
}

// The order matters. Shape packets come before material packets, which link to them, and
// prepareShapePackets() runs last because it hands the matrix buffer to packets that must exist by
// then. The first error code is returned at once and leaves the model partly built; 0 means
// success.
std::int32_t Q3DModel::setModelData(Q3DModelData* data, std::uint32_t packetFlags,
                                    std::uint32_t views) {
  mModelData = data;
  mMtxBuffer = new (4) Q3DMtxBuffer;
  if (std::int32_t err = mMtxBuffer->create(data, views); err != 0) return err;
  createShapePackets();
  if (std::int32_t err = createMatPackets(packetFlags); err != 0) return err;
  mVertexBuffer.setVertexData(&data->mVertexData);
  prepareShapePackets();
  return 0;
}

// With no shapes the array stays null, which is why the other loops over shape packets test it.
void Q3DModel::createShapePackets() {
  const Q3DShapeTable& shapes = mModelData->mShapeTable;
  if (shapes.mShapeNum == 0) return;
  mShapePacket = new (4) Q3DShapePacket[shapes.mShapeNum];
  for (std::uint16_t j = 0; j < shapes.mShapeNum; ++j) {
    mShapePacket[j].mShape = shapes.getShapeNodePointer(j);
    mShapePacket[j].mModel = this;
  }
}

// Picks the source of each packet's display list, first match first. kUseMaterialDL takes the
// material's list as it is; a display-list model shares that list and locks the packet; kSharedDL
// shares one list between models, made on first need; otherwise the packet gets its own. kSingleDL
// asks for one buffer instead of two in the last three cases.
std::int32_t Q3DModel::createMatPackets(std::uint32_t packetFlags) {
  const Q3DMaterialTable& materials = mModelData->mMaterialTable;
  if (materials.mMaterialNum == 0) return 0;
  const bool dlModel = mModelData->mJointTree.mModelType == Q3DJointTree::kDisplayListModel;
  mMatPacket = new (4) Q3DMatPacket[materials.mMaterialNum];
  for (std::uint16_t i = 0; i < materials.mMaterialNum; ++i) {
    Q3DMaterial* m = materials.getMaterialNodePointer(i);
    Q3DMatPacket& p = mMatPacket[i];
    // The packet of a null material stays in the array, unfilled, because packets are found by
    // material number.
    if (m == nullptr) continue;
    p.mMaterial = m;
    // The shape's index selects the packet, so it is checked against the shape count. A material
    // without a usable shape gets no shape packet.
    if (m->mShape != nullptr && mShapePacket != nullptr &&
        m->mShape->mIndex < mModelData->mShapeTable.mShapeNum) {
      Q3DShapePacket* shape = &mShapePacket[m->mShape->mIndex];
      p.mInitShapePacket = shape;
      p.addShapePacket(shape);
    }
    p.mTexture = materials.mTexture;
    p.mDiffFlag = m->mDiffFlag;
    if ((packetFlags & kUseMaterialDL) != 0) {
      p.mDisplayList = m->mSharedDisplayList;
      // A locked packet makes entryJoint() skip the material's animation and calculation.
      if (dlModel) p.mFlags |= Q3DDrawPacket::kLocked;
      continue;
    }
    if (dlModel) {
      p.mFlags |= Q3DDrawPacket::kLocked;
      if ((packetFlags & kSingleDL) == 0 && m->mSharedDisplayList != nullptr) {
        if (std::int32_t err = m->mSharedDisplayList->singleToDouble(); err != 0) return err;
      }
      p.mDisplayList = m->mSharedDisplayList;
      continue;
    }
    const std::uint32_t size = m->countDisplayListSize();
    if ((packetFlags & kSharedDL) != 0) {
      // The list hangs on the material, so a second model built from the same data finds it here
      // and reuses it instead of allocating another.
      if (m->mSharedDisplayList == nullptr) {
        m->mSharedDisplayList = new (4) Q3DDisplayListObj;
        if ((packetFlags & kSingleDL) == 0) {
          m->mSharedDisplayList->allocDouble(size);
        } else {
          m->mSharedDisplayList->allocSingle(size);
        }
      }
      // This also covers a list that an earlier model made with kSingleDL when this one asks for
      // two buffers.
      if ((packetFlags & kSingleDL) == 0) m->mSharedDisplayList->singleToDouble();
      p.mDisplayList = m->mSharedDisplayList;
    } else if ((packetFlags & kSingleDL) == 0) {
      p.allocDisplayList(size);
    } else {
      p.allocSingleDisplayList(size);
    }
  }
  return 0;
}

void Q3DModel::prepareShapePackets() {
  const Q3DShapeTable& shapes = mModelData->mShapeTable;
  // The packets are given a pointer to the matrix, not a copy. In mode 2 it is the model's own
  // internal view, which viewCalc() fills; otherwise it is the system's view matrix.
  const float (*base)[4] = (mFlags & kCalcModeMask) == 2 ? mInternalView : q3dSys.mViewMtx;
  for (std::uint16_t j = 0; j < shapes.mShapeNum && mShapePacket != nullptr; ++j) {
    mShapePacket[j].mMtxBuffer = mMtxBuffer;
    mShapePacket[j].mBaseMtx = base;
  }
}

// Keeps the flags for diffMaterials() and sizes each packet's list from its material. A shape
// without a material counts as no texture generators and one TEV stage. A failure stops the loop,
// and packets before it keep what they were given.
std::int32_t Q3DModel::allocDiffDisplayLists(std::uint32_t diffFlags) {
  mDiffFlag = diffFlags;
  for (std::uint16_t j = 0; j < mModelData->mShapeTable.mShapeNum && mShapePacket != nullptr; ++j) {
    const Q3DShape* shape = mModelData->mShapeTable.getShapeNodePointer(j);
    const Q3DMaterial* m = shape != nullptr ? shape->mMaterial : nullptr;
    const std::uint32_t texGens = m != nullptr && m->mTexGenBlock != nullptr ? m->mTexGenBlock->getTexGenNum() : 0;
    const std::uint32_t stages = m != nullptr && m->mTevBlock != nullptr ? m->mTevBlock->getTevStageNum() : 1;
    if (std::int32_t err = mShapePacket[j].allocDiffDisplayList(diffFlags, texGens, stages); err != 0) {
      return err;
    }
  }
  return 0;
}

std::int32_t Q3DModel::allocDiffTexMatrices(std::uint32_t kind) {
  for (std::uint16_t j = 0; j < mModelData->mShapeTable.mShapeNum && mShapePacket != nullptr; ++j) {
    const Q3DShape* shape = mModelData->mShapeTable.getShapeNodePointer(j);
    const Q3DMaterial* m = shape != nullptr ? shape->mMaterial : nullptr;
    const std::uint32_t texGens = m != nullptr && m->mTexGenBlock != nullptr ? m->mTexGenBlock->getTexGenNum() : 0;
    if (std::int32_t err = mShapePacket[j].allocDiffTexMatrices(static_cast<std::int32_t>(kind), texGens);
        err != 0) {
      return err;
    }
  }
  return 0;
}

// After this, entry() still enters the packets but no longer animates or calculates their
// materials.
void Q3DModel::lockMaterialPackets() {
  for (std::uint16_t i = 0; i < mModelData->mMaterialTable.mMaterialNum && mMatPacket != nullptr; ++i) {
    mMatPacket[i].mFlags |= Q3DDrawPacket::kLocked;
  }
}

// makeDisplayList() takes no arguments, so the model, the textures and the packet are put in
// q3dSys first. The packet has to be set again for every material.
void Q3DModel::makeMaterialDisplayLists() {
  makeCurrent();
  q3dSys.mTexture = mModelData->mMaterialTable.mTexture;
  for (std::uint16_t i = 0; i < mModelData->mMaterialTable.mMaterialNum && mMatPacket != nullptr; ++i) {
    Q3DMaterial* m = mModelData->mMaterialTable.getMaterialNodePointer(i);
    q3dSys.mCurrentMatPacket = &mMatPacket[i];
    if (m != nullptr) m->makeDisplayList();
  }
}

// Uses the flags kept by allocDiffDisplayLists(), which are 0 until then. makeCurrent() is not
// called here, so q3dSys still names whichever model was current before.
void Q3DModel::diffMaterials() {
  for (std::uint16_t i = 0; i < mModelData->mMaterialTable.mMaterialNum && mMatPacket != nullptr; ++i) {
    Q3DMaterial* m = mModelData->mMaterialTable.getMaterialNodePointer(i);
    q3dSys.mCurrentMatPacket = &mMatPacket[i];
    if (m != nullptr) m->diff(mDiffFlag);
  }
}

namespace {

// The joint matrix of a material's joint (joint 0's when it names none),
// null outside the buffer.
const float (*materialJointMtx(const Q3DModel* model, const Q3DMaterial* m))[4] {
  const std::uint16_t j = m->mJoint != nullptr ? m->mJoint->mJntNo : 0;
  // This also covers a model with no joints, where the default joint 0 is already outside.
  if (j >= model->mMtxBuffer->mLayout.jointCount) return nullptr;
  return model->mMtxBuffer->mJointMtx[j];
}

}  // namespace

// Passing null detaches the calculator, but colour arrays allocated earlier stay.
void Q3DModel::setVertexColorCalc(Q3DVtxColorCalc* calculator, std::uint32_t arrayFlags) {
  mVtxColorCalc = calculator;
  if (calculator != nullptr) mVertexBuffer.allocColorArrays(arrayFlags);
}

void Q3DModel::makeCurrent() {
  q3dSys.mModel = this;
  q3dSys.mModelData = mModelData;
}

void Q3DModel::setSystemFlags() const {
  // Bits 2 and 3 come from the model and the rest of the system flags are kept: system 0x13 and
  // model 0x06 give 0x17. The flags are shared between models, so they are set again before each
  // model's work.
  q3dSys.mFlags = (q3dSys.mFlags & ~0xCu) | (mFlags & 0xCu);
  mModelData->syncSystemFlags();
}

// calc() goes first because entry() reads the joint matrices it produces. viewCalc() is not part
// of this and is left to the caller.
void Q3DModel::update() {
  calc();
  entry();
}

void Q3DModel::calc() {
  makeCurrent();
  setSystemFlags();
  Q3DVertexBuffer& vb = mVertexBuffer;
  // The current arrays return to the first of each kind before the hooks and deformers run, so a
  // selection left by the previous tick does not carry over.
  vb.mCurrentVtxPos = vb.mVtxPosArray[0];
  vb.mCurrentVtxNrm = vb.mVtxNrmArray[0];
  vb.mCurrentVtxCol = vb.mVtxColArray[0];
  if (mPreCalcHook != nullptr) mPreCalcHook->beforeCalc(mModelData);
  if (mDeformData != nullptr) mDeformData->deformModel(this);
  if (mVtxColorCalc != nullptr) mVtxColorCalc->calcModel(this);
  if (mPreJointHook != nullptr) mPreJointHook->beforeJoints(this);
  // The hooks and deformers above may have made another model current, so this one is set again
  // before the joints are calculated.
  makeCurrent();
  // The joints are calculated as if the model stood unscaled at the origin. mBaseScale and
  // mBaseMtx are not changed, and viewCalc() still uses them.
  if ((mFlags & kUnitBase) != 0) {
    const float unit[3] = {1.0f, 1.0f, 1.0f};
    Mtx identity;
    vesper::mtx::identity(identity);
    mModelData->mJointTree.calc(mMtxBuffer, unit, identity);
  } else {
    mModelData->mJointTree.calc(mMtxBuffer, mBaseScale, mBaseMtx);
  }
  // Envelopes blend joint matrices, so they follow the joint tree. The skin deformer comes after
  // both, as it is handed the same matrix buffer.
  calcEnvelopeMatrices();
  if (mSkinDeform != nullptr) {
    // The two lowest bits are rewritten from the model's flags on each call: kNoBillboards sets 2,
    // kNoNormals sets 1, and both give 3. The deformer's other bits are kept.
    mSkinDeform->mFlags = (mSkinDeform->mFlags & ~3u) | ((mFlags & kNoBillboards) != 0 ? 2u : 0u) |
                          ((mFlags & kNoNormals) != 0 ? 1u : 0u);
    mSkinDeform->deform(&mVertexBuffer, mMtxBuffer);
  }
  if (mCalcCallback != nullptr) mCalcCallback(this, 0);
}

void Q3DModel::calcEnvelopeMatrices() {
  // The step can be switched off for one model by its own flags, or for all models sharing the
  // data by the data's flags. The two kNoEnvelopes constants belong to different flag words.
  if (mModelData->mJointTree.mEnvelopeNum == 0 || (mFlags & kNoEnvelopes) != 0 ||
      (mModelData->mFlags & Q3DMtxBuffer::kNoEnvelopes) != 0) {
    return;
  }
  mMtxBuffer->calcEnvelopeMatrices();
}

namespace {

// A joint's materials into the draw buffers: each visible material is
// animated and calculated (unless its packet is locked) and its packet
// entered into the opaque or translucent buffer; a packet linked in its
// own right builds its display list.
void entryJoint(Q3DModel* model, Q3DJoint* joint) {
  const Q3DMtxBuffer* buffer = model->mMtxBuffer;
  if (joint->mJntNo >= buffer->mLayout.jointCount) return;
  const float (*m)[4] = buffer->mJointMtx[joint->mJntNo];
  // Set before this joint's packets go in and replaced by the next joint's matrix, so a buffer
  // that reads it while taking packets sees the right joint.
  for (Q3DDrawBuffer* b : q3dSys.mDrawBuffer) {
    if (b != nullptr) b->mZMtx = m;
  }
  const Q3DModelData* data = model->mModelData;
  for (Q3DMaterial* mat = joint->mMesh; mat != nullptr; mat = mat->mNext) {
    if (isHidden(mat) || mat->mIndex >= data->mMaterialTable.mMaterialNum) continue;
    Q3DMatPacket* p = &model->mMatPacket[mat->mIndex];
    Q3DShapePacket* s = nullptr;
    if (mat->mShape != nullptr && model->mShapePacket != nullptr &&
        mat->mShape->mIndex < data->mShapeTable.mShapeNum) {
      s = &model->mShapePacket[mat->mShape->mIndex];
    }
    Q3DMaterialAnm* anm = materialAnm(mat);
    if ((p->mFlags & Q3DDrawPacket::kLocked) == 0) {
      if (anm != nullptr) anm->calc(mat);
      mat->calc(m);
    }
    // This runs for locked packets too, as do the packet's animation and shape links below.
    mat->setCurrentMtx();
    p->mMaterialAnm = anm;
    p->mShapePacket = s;
    // Buffer 0 is used when either of the two lowest mode bits is set, buffer 1 otherwise: mode 1
    // goes to 0, mode 4 to 1. If that buffer is absent the material has been calculated but is not
    // entered.
    Q3DDrawBuffer* target = q3dSys.mDrawBuffer[(mat->mMode & 3) != 0 ? 0 : 1];
    if (target == nullptr) continue;
    if (p->entry(target)) {
      q3dSys.mCurrentMatPacket = p;
      mat->makeDisplayList();
    }
  }
}

}  // namespace

// Needs the joint matrices from calc(). Joints are taken in number order, not tree order, and
// those without materials are skipped.
void Q3DModel::entry() {
  makeCurrent();
  qstl::present::record_model_entry(this);
  setSystemFlags();
  q3dSys.mTexture = mModelData->mMaterialTable.mTexture;
  const Q3DJointTree& tree = mModelData->mJointTree;
  for (std::uint16_t j = 0; j < tree.mJointNum; ++j) {
    Q3DJoint* joint = tree.getJointNodePointer(j);
    if (joint != nullptr && joint->mMesh != nullptr) entryJoint(this, joint);
  }
}

// Unlike entry(), this does not look at packet locks or hidden shapes and enters nothing into the
// draw buffers. A material whose joint lies outside the buffer is still animated, but not
// calculated.
void Q3DModel::calcMaterial() {
  makeCurrent();
  setSystemFlags();
  q3dSys.mTexture = mModelData->mMaterialTable.mTexture;
  for (std::uint16_t i = 0; i < mModelData->mMaterialTable.mMaterialNum && mMatPacket != nullptr; ++i) {
    Q3DMaterial* m = mModelData->mMaterialTable.getMaterialNodePointer(i);
    q3dSys.mCurrentMatPacket = &mMatPacket[i];
    if (m == nullptr) continue;
    if (Q3DMaterialAnm* anm = materialAnm(m)) anm->calc(m);
    const auto* mtx = materialJointMtx(this, m);
    if (mtx != nullptr) m->calc(mtx);
  }
}

// Works in two passes: the materials calculate their texture matrices, then the results are copied
// into the shape packets that have a matrix object. Copying first would hand over the previous
// matrices.
void Q3DModel::calcDiffTexMtx() {
  makeCurrent();
  for (std::uint16_t i = 0; i < mModelData->mMaterialTable.mMaterialNum && mMatPacket != nullptr; ++i) {
    Q3DMaterial* m = mModelData->mMaterialTable.getMaterialNodePointer(i);
    q3dSys.mCurrentMatPacket = &mMatPacket[i];
    if (m == nullptr) continue;
    const auto* mtx = materialJointMtx(this, m);
    if (mtx != nullptr) m->calcDiffTexMtx(mtx);
  }
  const Q3DShapeTable& shapes = mModelData->mShapeTable;
  for (std::uint16_t i = 0; i < shapes.mShapeNum && mShapePacket != nullptr; ++i) {
    const Q3DShape* shape = shapes.getShapeNodePointer(i);
    Q3DTexMtxObj* obj = mShapePacket[i].mTexMtxObj;
    if (shape == nullptr || shape->mMaterial == nullptr || obj == nullptr || obj->mMtx == nullptr) continue;
    Q3DTexGenBlock* texGen = shape->mMaterial->mTexGenBlock;
    if (texGen == nullptr) continue;
    // Bounded both by the eight texture-matrix slots and by the room in the packet's object. Slots
    // without a matrix leave their old contents there.
    for (std::uint32_t j = 0; j < 8 && j < obj->mCount; ++j) {
      if (const Q3DTexMtx* t = texGen->getTexMtx(j)) std::memcpy(obj->mMtx[j], t->mMtx, sizeof t->mMtx);
    }
  }
}

void Q3DModel::calcNormalMatrices() { mMtxBuffer->calcNormalMatrices(); }

void Q3DModel::calcBillboardMatrices() {
  if (mModelData->mBillboardFlag == 1) mMtxBuffer->calcBillboardMatrices();
}

// Reads the normal matrices, so calcNormalMatrices() must have run for this view.
void Q3DModel::calcBumpMatrices() {
  if (mModelData->mNBTFlag != 1) return;
  const Q3DMaterialTable& materials = mModelData->mMaterialTable;
  const Q3DMtx33* normals = mMtxBuffer->getNrmMtxPtr();
  std::uint32_t k = 0;
  for (std::uint16_t i = 0; i < materials.mMaterialNum; ++i) {
    const Q3DMaterial* m = materials.getMaterialNodePointer(i);
    if (m == nullptr || m->mTexGenBlock == nullptr) continue;
    const Q3DNBTScale* nbt = m->mTexGenBlock->getNBTScale();
    if (nbt == nullptr || nbt->mEnabled != 1) continue;
    const float scale[3] = {nbt->mX, nbt->mY, nbt->mZ};
    if (m->mShape != nullptr) m->mShape->calcNBTScale(scale, normals, mMtxBuffer->getBumpMtxPtr(k));
    // Bump matrices are numbered by enabled material, not by material index: if materials 0 and 3
    // are enabled they use 0 and 1. The count advances even when the material has no shape, so
    // later ones keep their numbers.
    ++k;
  }
}

void Q3DModel::viewCalc() {
  // The swaps come first, so this view's results go into the set just switched to. They happen
  // even when no matrices are calculated below.
  mMtxBuffer->swapDrawMtx();
  mMtxBuffer->swapNrmMtx();
  const std::uint32_t mode = mFlags & kCalcModeMask;
  // The calculation is skipped when the model data says so or when the model sets both
  // kNoBillboards and kNoNormals. One of the two alone just leaves out its part.
  const bool none = (mModelData->mFlags & Q3DMtxBuffer::kNoViewCalc) != 0 ||
                    (mFlags & (kNoBillboards | kNoNormals)) == (kNoBillboards | kNoNormals);
  if (!none) {
    mMtxBuffer->calcDrawMatrices(mode, mBaseScale, mBaseMtx);
    if ((mFlags & kNoBillboards) != 0) {
      calcNormalMatrices();
      calcBumpMatrices();
    } else if ((mFlags & kNoNormals) != 0) {
      calcBillboardMatrices();
    } else {
      calcNormalMatrices();
      calcBillboardMatrices();
      calcBumpMatrices();
    }
  }
  // The shapes of a mode-2 model draw with the view times the scaled base
  // matrix, whichever path ran.
  if (mode == 2) {
    Mtx scaled;
    // Scaling works on a copy, so mBaseMtx is not scaled again on each view.
    vesper::mtx::copy(mBaseMtx, scaled);
    Q3DScaleMtxColumns(scaled, mBaseScale);
    vesper::mtx::concat(q3dSys.mViewMtx, scaled, mInternalView);
  }
  // The mode in mFlags may have changed since the last view, so the packets' matrix pointers are
  // chosen again.
  prepareShapePackets();
}

// File: Quarto/Q3D/Q3DModelLoader.cpp
//
// Model and material-table loading: header checks, conversion to host
// order, the file check, then the block readers.
#include "Quarto/Q3D/Q3DModelLoader.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <new>

#include "Q3D/Q3DMaterialLayout.h"
#include "Q3D/Q3DModelCheck.h"
#include "Quarto/Q3D/Q3DJoint.h"
#include "Quarto/Q3D/Q3DMaterial.h"
#include "Quarto/Q3D/Q3DMaterialFactory.h"
#include "Quarto/Q3D/Q3DModelData.h"
#include "Quarto/Q3D/Q3DMtxCalc.h"
#include "Quarto/Q3D/Q3DPacket.h"
#include "Quarto/Q3D/Q3DShape.h"
#include "Quarto/Q3D/Q3DShapeFactory.h"
#include "Quarto/Q3D/Q3DTexture.h"
#include "Quarto/QKernel/QKRHeap.h"
#include "Quarto/QUtility/QUTConsole.h"
#include "Quarto/QUtility/QUTNameTab.h"
#include "qstl/convert/q3d.h"

namespace {

// Turns a file image into a model or a material table. The public loads pass the image through
// prepare, which converts and checks it, then walk its blocks in file order and hand them to
// readers that fill the table objects on the heap. Many tables stay pointers into the image, so it
// must outlive the result. Block order matters, because some readers use what earlier blocks left
// behind; links between joints, materials and shapes are made after the walk. The latest failure's
// text is kept in this one buffer, shared by all loaders.
char sError[256];

constexpr std::uint32_t kMagicQ3D2 = Q3DBlockTag("Q3D2");

// Gives back false so that a check can report and leave in one statement. A format without %s
// simply ignores the detail, and text beyond 255 characters is cut off.
bool refuse(const char* format, const char* detail = "") {
  std::snprintf(sError, sizeof sError, format, detail);
  QUTReport("%s\n", sError);
  return false;
}

// Checks magic and kind, converts, then checks the converted image.
bool prepare(void* image, std::uint32_t size, std::uint32_t kindA, std::uint32_t kindB,
             const Q3DModelCheck& how) {
  // Drops the message of an earlier load, so lastError is empty after a success.
  sError[0] = 0;
  if (image == nullptr) return refuse("Q3D model: no file image");
  auto* bytes = static_cast<std::uint8_t*>(image);
  // Material tables skip the test of magic and kind, which is why loadMaterialTable can pass 0 for
  // both kinds. The other images are still unconverted here and are read as big-endian.
  if (how.kind != Q3DModelCheck::kMaterialTable) {
    if (size < 32) return refuse("Q3D model: the image is shorter than its header");
    const std::uint32_t kind = q3dBE32(bytes + 4);
    if (q3dBE32(bytes) != kMagicQ3D2 || (kind != kindA && kind != kindB)) {
      return refuse("Q3D model: not a model file of this kind");
    }
  }
  // From here on block fields are read in host order with q3dU32, while the header's block count
  // is still read as big-endian.
  const qstl::byteswap::Result converted = qstl::byteswap::convert_model({bytes, size});
  if (!converted.ok()) return refuse("Q3D model: %s", converted.message.c_str());
  if (converted.outcome == qstl::byteswap::Outcome::not_recognised) {
    return refuse("Q3D model: not a model file or one without blocks");
  }
  // The check writes its reason straight into sError. Sending that through refuse would make
  // snprintf copy the buffer onto itself, which is undefined.
  if (!how.run(bytes, size, sError, sizeof sError)) {
    QUTReport("%s\n", sError);
    return false;
  }
  return true;
}

// A count of 0 gives null without being a failure, so callers have to test the count along with
// the pointer. No constructors run, which suits the pointers and integers stored here.
template <typename T>
T* allocArray(std::uint32_t count, int alignment = 4) {
  if (count == 0) return nullptr;
  return static_cast<T*>(QKRHeap::alloc(count * static_cast<std::uint32_t>(sizeof(T)), alignment,
                                        nullptr));
}

// Offsets count from the start of the block, and 0 marks an absent table.
const std::uint8_t* at(const std::uint8_t* block, std::uint32_t field) {
  const std::uint32_t offset = q3dU32(block + field);
  return offset != 0 ? block + offset : nullptr;
}

// Calls `visit(tag, block)` for every block of a checked image.
template <typename Visit>
bool forEachBlock(const std::uint8_t* image, Visit visit) {
  // Blocks start right after the 32-byte header and their second word is their size, so a block of
  // 64 bytes at offset 32 puts the next one at 96. The sizes are not tested here; that relies on
  // the check made in prepare.
  const std::uint32_t count = q3dBE32(image + 12);
  const std::uint8_t* block = image + 32;
  for (std::uint32_t i = 0; i < count; ++i) {
    if (!visit(q3dU32(block), block)) return false;
    block += q3dU32(block + 4);
  }
  return true;
}

}  // namespace

// The text sits in the shared buffer and is overwritten by the next load, so copy it to keep it.
const char* Q3DModelLoader::lastError() { return sError; }

Q3DModelLoader::~Q3DModelLoader() = default;
Q3DModelLoader_v26::~Q3DModelLoader_v26() = default;
Q3DModelLoader_v21::~Q3DModelLoader_v21() = default;

Q3DModelData* Q3DModelLoader::loadModel(void* image, std::uint32_t size, std::uint32_t flags) {
  // The version has to be known before prepare, since it selects the rules of the check. Only the
  // 8 bytes needed are tested here; a null or short image counts as v26 and is then refused by
  // prepare.
  const bool v21 = image != nullptr && size >= 8 &&
                   q3dBE32(static_cast<const std::uint8_t*>(image) + 4) == Q3DBlockTag("bmd2");
  const Q3DModelCheck how{v21 ? Q3DModelCheck::kV21 : Q3DModelCheck::kV26,
                          Q3DModelCheck::kBlockModel, flags};
  if (!prepare(image, size, Q3DBlockTag("bmd3"), Q3DBlockTag("bmd2"), how)) return nullptr;
  const auto* bytes = static_cast<const std::uint8_t*>(image);
  Q3DModelData* data = nullptr;
  // The two loader types supply the material readers of their version. The loader itself is
  // temporary, while the model it builds stays on the heap.
  if (v21) {
    Q3DModelLoader_v21 loader;
    loader.mImage = bytes;
    loader.mSize = size;
    data = loader.readBlocks(bytes, flags);
  } else {
    Q3DModelLoader_v26 loader;
    loader.mImage = bytes;
    loader.mSize = size;
    data = loader.readBlocks(bytes, flags);
  }
  // The image has passed the check by now, so a null result is reported as a lack of heap.
  if (data == nullptr) refuse("Q3D model: the heap ran out while loading");
  return data;
}

Q3DModelData* Q3DModelLoader::loadBinaryDisplayList(void* image, std::uint32_t size,
                                                    std::uint32_t flags) {
  // Both display-list kinds, bdl3 and bdl4, are checked and read by the v26 rules.
  const Q3DModelCheck how{Q3DModelCheck::kV26, Q3DModelCheck::kDisplayListModel, flags};
  if (!prepare(image, size, Q3DBlockTag("bdl3"), Q3DBlockTag("bdl4"), how)) return nullptr;
  const auto* bytes = static_cast<const std::uint8_t*>(image);
  Q3DModelLoader_v26 loader;
  loader.mImage = bytes;
  loader.mSize = size;
  Q3DModelData* data = loader.readDisplayListBlocks(bytes, flags);
  if (data == nullptr) refuse("Q3D model: the heap ran out while loading");
  return data;
}

// Expects a converted image, as block fields are read in host order. It finds MAT3 only, so an
// image with MAT2 gives 0. With a size of 100 and a first block of 64 bytes, the offset moves from
// 32 to 96, and 96 + 12 exceeds 100, so the walk ends with 0.
std::uint16_t Q3DModelLoader::countMaterials(const void* image, std::uint32_t size) {
  const auto* bytes = static_cast<const std::uint8_t*>(image);
  if (bytes == nullptr || size < 32) return 0;
  const std::uint32_t count = q3dBE32(bytes + 12);
  // Kept in 64 bits so that adding a large block size cannot wrap past the bounds test.
  std::uint64_t offset = 32;
  for (std::uint32_t i = 0; i < count && offset + 12 <= size; ++i) {
    const std::uint32_t blockSize = q3dU32(bytes + offset + 4);
    if (q3dU32(bytes + offset) == Q3DBlockTag("MAT3")) return q3dU16(bytes + offset + 8);
    // A block smaller than its own tag and size cannot be stepped over; a size of 0 would read the
    // same block again and again.
    if (blockSize < 8) return 0;
    offset += blockSize;
  }
  return 0;
}

// Uses this loader object itself, unlike the model loads: readsMat2 picks the version to check
// against, and the readers fill the table through mMaterialTable.
Q3DMaterialTable* Q3DModelLoader::loadMaterialTable(void* image, std::uint32_t size) {
  const bool v21 = readsMat2();
  const Q3DModelCheck how{v21 ? Q3DModelCheck::kV21 : Q3DModelCheck::kV26,
                          Q3DModelCheck::kMaterialTable, kMaterialTableFlags};
  if (!prepare(image, size, 0, 0, how)) return nullptr;
  const auto* bytes = static_cast<const std::uint8_t*>(image);
  mImage = bytes;
  mSize = size;
  mMaterialTable = new (4) Q3DMaterialTable;
  if (mMaterialTable == nullptr) return nullptr;
  const bool ok = forEachBlock(bytes, [&](std::uint32_t tag, const std::uint8_t* block) {
    switch (tag) {
      case Q3DBlockTag("MAT2"): return readMaterialTableV21(block, kMaterialTableFlags);
      case Q3DBlockTag("MAT3"): return readMaterialTable(block, kMaterialTableFlags);
      case Q3DBlockTag("TEX1"): return readTextures(block);
      default: return true;
    }
  });
  // An image without a TEX1 block gets a texture table of zero entries, so a table that is
  // returned has a non-null mTexture.
  if (ok && mMaterialTable->mTexture == nullptr) {
    mMaterialTable->mTexture = new (4) Q3DTexture(0, nullptr);
  }
  if (!ok || mMaterialTable->mTexture == nullptr) {
    refuse("Q3D model: the heap ran out while loading");
    return nullptr;
  }
  return mMaterialTable;
}

Q3DModelData* Q3DModelLoader::readBlocks(const std::uint8_t* image, std::uint32_t flags) {
  mModelData = new (4) Q3DModelData;
  if (mModelData == nullptr) return nullptr;
  mModelData->mFile = image;
  mModelData->mJointTree.mModelType = Q3DJointTree::kBlockModel;
  // Material and texture readers write through this pointer, so they serve both a model and a
  // standalone material table.
  mMaterialTable = &mModelData->mMaterialTable;
  // INF1 has to come before SHP1, which walks the hierarchy script, and EVP1 before DRW1, which
  // subtracts the envelope count. Unknown tags are skipped.
  const bool ok = forEachBlock(image, [&](std::uint32_t tag, const std::uint8_t* block) {
    switch (tag) {
      case Q3DBlockTag("INF1"): return readInfo(block, flags);
      case Q3DBlockTag("VTX1"): readVertices(block); return true;
      case Q3DBlockTag("EVP1"): readEnvelopes(block); return true;
      case Q3DBlockTag("DRW1"): return readDrawMatrices(block);
      case Q3DBlockTag("JNT1"): return readJoints(block);
      case Q3DBlockTag("SHP1"): return readShapes(block, flags);
      case Q3DBlockTag("MAT3"): return readMaterials(block, flags);
      case Q3DBlockTag("MAT2"): return readMaterialsV21(block, flags);
      case Q3DBlockTag("TEX1"): return readTextures(block);
      default: return true;
    }
  });
  if (!ok) return nullptr;
  Q3DModelData& data = *mModelData;
  // makeHierarchy moves this copy, so mHierarchy stays at the start of the script. The call waits
  // until the walk is over because it looks up joints, materials and shapes by index.
  const std::uint8_t* cursor = data.mJointTree.mHierarchy;
  data.mJointTree.makeHierarchy(nullptr, &cursor, &data.mMaterialTable, &data.mShapeTable);
  data.mShapeTable.attachShapeData(&data.mJointTree.mDrawMtxData, &data.mVertexData);
  data.mShapeTable.shareVertexCommandLists();
  data.mJointTree.findDominantJoints();
  setupBillboards();
  if (data.mFlags & Q3DModelData::kNoMtxArray) {
    for (std::uint16_t i = 0; i < data.mShapeTable.mShapeNum; ++i) {
      // Slots of shapes that the script never names are null.
      if (Q3DShape* shape = data.mShapeTable.mShapes[i]) shape->onFlag(Q3DShape::kNoMtxArray);
    }
  }
  return mModelData;
}

Q3DModelData* Q3DModelLoader::readDisplayListBlocks(const std::uint8_t* image,
                                                    std::uint32_t flags) {
  mModelData = new (4) Q3DModelData;
  if (mModelData == nullptr) return nullptr;
  mModelData->mFile = image;
  mModelData->mJointTree.mModelType = Q3DJointTree::kDisplayListModel;
  mMaterialTable = &mModelData->mMaterialTable;
  // Only two of the caller's bits reach the material factory: flags of 0x01002000 contribute just
  // 0x01000000 to the fixed set.
  const std::uint32_t materialFlags = (flags & 0x03000000u) | kDisplayListMaterialFlags;
  const bool ok = forEachBlock(image, [&](std::uint32_t tag, const std::uint8_t* block) {
    switch (tag) {
      case Q3DBlockTag("INF1"): return readInfo(block, flags);
      case Q3DBlockTag("VTX1"): readVertices(block); return true;
      case Q3DBlockTag("EVP1"): readEnvelopes(block); return true;
      case Q3DBlockTag("DRW1"): return readDrawMatrices(block);
      case Q3DBlockTag("JNT1"): return readJoints(block);
      case Q3DBlockTag("SHP1"): return readShapes(block, flags);
      case Q3DBlockTag("TEX1"): return readTextures(block);
      case Q3DBlockTag("MAT3"):
        // Stored in all modes, since patchTexGenMatrixWords builds its factory from this block
        // again after MDL3.
        mMaterialBlock = block;
        // Mode 0x2000 makes patched materials and mode 0 full ones. In other modes none are made
        // here, and MDL3 creates them from its display lists alone.
        switch (flags & kMaterialModeMask) {
          case 0x2000: return readPatchedMaterials(block, materialFlags);
          case 0x0000: return readMaterials(block, materialFlags);
          default: return true;
        }
      case Q3DBlockTag("MDL3"):
        // Comes after MAT3 in the file when that block is to count: the reader looks at
        // mMaterialNum to tell whether to complete existing materials or to create new ones.
        if (!readMaterialDisplayLists(block, flags)) return false;
        patchTexGenMatrixWords(flags);
        return true;
      default: return true;
    }
  });
  if (!ok) return nullptr;
  Q3DModelData& data = *mModelData;
  const std::uint8_t* cursor = data.mJointTree.mHierarchy;
  data.mJointTree.makeHierarchy(nullptr, &cursor, &data.mMaterialTable, &data.mShapeTable);
  data.mShapeTable.attachShapeData(&data.mJointTree.mDrawMtxData, &data.mVertexData);
  data.mShapeTable.shareVertexCommandLists();
  data.mJointTree.findDominantJoints();
  setupBillboards();
  // Needs the texture table and the materials' shared lists, so it has to wait for the whole walk.
  data.resolveTextureReferences();
  return mModelData;
}

bool Q3DModelLoader::readInfo(const std::uint8_t* block, std::uint32_t flags) {
  Q3DModelData& data = *mModelData;
  // The caller's flags and the file's 16 bits are merged, so either side can turn a bit on but
  // neither can turn one off.
  data.mFlags = flags | q3dU16(block + 8);
  Q3DJointTree& tree = data.mJointTree;
  tree.mFlags = data.mFlags;
  const std::uint32_t rule = data.mFlags & Q3DModelData::kCalcRuleMask;
  // The calculator goes on the load heap with the rest of the model.
  switch (rule) {
    case 0: tree.mBasicMtxCalc = new (4) Q3DMtxCalcNoAnmBasic; break;
    case 1: tree.mBasicMtxCalc = new (4) Q3DMtxCalcNoAnmSoftimage; break;
    case 2: tree.mBasicMtxCalc = new (4) Q3DMtxCalcNoAnmMaya; break;
    default: tree.mBasicMtxCalc = nullptr; break;
  }
  // Other rules have no basic calculator, and null is valid for them. Only for rules 0 to 2 does
  // it mean that the allocation failed.
  if (rule <= 2 && tree.mBasicMtxCalc == nullptr) return false;
  data.mVertexData.mPacketNum = q3dU32(block + 12);
  data.mVertexData.mVtxNum = q3dU32(block + 16);
  tree.mHierarchy = block + q3dU32(block + 20);
  return true;
}

void Q3DModelLoader::readVertices(const std::uint8_t* block) {
  Q3DVertexData& v = mModelData->mVertexData;
  const std::uint32_t size = q3dU32(block + 4);
  v.mVtxAttrFmtList = at(block, 8);
  v.mVtxPosArray = at(block, 12);
  v.mVtxNrmArray = at(block, 16);
  v.mVtxNBTArray = at(block, 20);
  v.mVtxColorArray[0] = at(block, 24);
  v.mVtxColorArray[1] = at(block, 28);
  for (std::uint32_t i = 0; i < 8; ++i) v.mVtxTexCoordArray[i] = at(block, 32 + 4 * i);
  v.mBlockStart = block;
  v.mBlockEnd = block + size;

  // Element size of the normals: 12 for f32 (also without a normal
  // format entry), else 6.
  std::uint32_t normalType = 4;
  // Format entries are 16 bytes long, and attribute 255 ends the list. Attribute 10 is the normal,
  // with its component type at byte 8.
  for (const std::uint8_t* f = v.mVtxAttrFmtList; f != nullptr && q3dU32(f) != 255; f += 16) {
    if (q3dU32(f) == 10) {
      normalType = q3dU32(f + 8);
      break;
    }
  }
  // Each array runs to the next present one, or to the block end.
  auto count = [&](std::uint32_t field, std::initializer_list<std::uint32_t> next,
                   std::uint32_t element) -> std::uint32_t {
    // The fields in next must be listed in the order their arrays lie in the block, because the
    // first one present ends the range and the subtraction is unsigned. The result is one more
    // than the whole elements that fit: f32 normals at 0x100 with colors at 0x160 give 96 / 12 + 1
    // = 9.
    const std::uint32_t offset = q3dU32(block + field);
    if (offset == 0) return 0;
    for (std::uint32_t n : next) {
      if (const std::uint32_t o = q3dU32(block + n); o != 0) return (o - offset) / element + 1;
    }
    return (size - offset) / element + 1;
  };
  v.mNrmNum = count(16, {20, 24, 32}, normalType == 4 ? 12 : 6);
  v.mColNum = count(24, {28, 32}, 4);
  // Nothing is listed as next, so the range runs to the block end and takes in any further texture
  // coordinate arrays.
  v.mTexCoordNum = count(32, {}, 8);
}

// Only the count is copied; the tables are used in place, which works because the image is already
// in host order. readDrawMatrices and findDominantJoints depend on this count.
void Q3DModelLoader::readEnvelopes(const std::uint8_t* block) {
  Q3DJointTree& tree = mModelData->mJointTree;
  tree.mEnvelopeNum = q3dU16(block + 8);
  tree.mMixCounts = at(block, 12);
  tree.mMixIndices = reinterpret_cast<const std::uint16_t*>(at(block, 16));
  tree.mMixWeights = reinterpret_cast<const float*>(at(block, 20));
  tree.mInvBindMtx = reinterpret_cast<const Q3DMtx34*>(at(block, 24));
}

bool Q3DModelLoader::readDrawMatrices(const std::uint8_t* block) {
  Q3DJointTree& tree = mModelData->mJointTree;
  Q3DDrawMtxData& d = tree.mDrawMtxData;
  const std::uint16_t count = q3dU16(block + 8);
  // The block's count includes the envelopes once more than there are matrices: a count of 7 with
  // 2 envelopes leaves 5. EVP1 must therefore have been read already.
  d.mDrawMtxNum = static_cast<std::uint16_t>(count - tree.mEnvelopeNum);
  d.mKindFlags = at(block, 12);
  d.mIndices = reinterpret_cast<const std::uint16_t*>(at(block, 16));
  // Stays at the full number if no entry is an envelope. Otherwise the first entry of kind 1 sets
  // it: kinds 0, 0, 0, 1, 1 give 3, so singles have to come before envelopes.
  d.mSingleJointNum = d.mDrawMtxNum;
  for (std::uint16_t i = 0; i < d.mDrawMtxNum; ++i) {
    if (d.mKindFlags[i] == 1) {
      d.mSingleJointNum = i;
      break;
    }
  }
  // Holds one joint per matrix and is filled by findDominantJoints once the walk is over.
  tree.mDominantJoints = allocArray<std::uint16_t>(d.mDrawMtxNum);
  return d.mDrawMtxNum == 0 || tree.mDominantJoints != nullptr;
}

// Null can mean an absent table or a failed allocation, so callers test the offset field first.
// The size passed on is the rest of the block from the table's start.
QUTNameTab* Q3DModelLoader::makeNameTab(const std::uint8_t* block, std::uint32_t field) {
  const std::uint32_t offset = q3dU32(block + field);
  if (offset == 0) return nullptr;
  return new (4) QUTNameTab(block + offset, q3dU32(block + 4) - offset);
}

bool Q3DModelLoader::readJoints(const std::uint8_t* block) {
  Q3DJointTree& tree = mModelData->mJointTree;
  tree.mJointNum = q3dU16(block + 8);
  if (q3dU32(block + 20) != 0 && (tree.mJointName = makeNameTab(block, 20)) == nullptr) {
    return false;
  }
  tree.mJoints = allocArray<Q3DJoint*>(tree.mJointNum);
  if (tree.mJointNum != 0 && tree.mJoints == nullptr) return false;
  const std::uint8_t* entries = block + q3dU32(block + 12);
  const std::uint8_t* remap = block + q3dU32(block + 16);
  for (std::uint16_t i = 0; i < tree.mJointNum; ++i) {
    auto* joint = new (4) Q3DJoint;
    if (joint == nullptr) return false;
    // Joints reach their 64-byte entry through the remap table, so several can share one: if
    // remap[3] is 1, joint 3 reads the entry at byte 64. mJntNo stays the joint's own index, not
    // the entry's.
    const std::uint8_t* e = entries + 64u * q3dU16(remap + 2 * i);
    joint->mJntNo = i;
    joint->mKind = e[0];
    // 0xFF is stored as 0, the value that initialize gives as well.
    joint->mScaleCompensate = e[2] == 0xFF ? 0 : e[2];
    Q3DTransformInfo& t = joint->mTransformInfo;
    t.scaleX = q3dF32(e + 4);
    t.scaleY = q3dF32(e + 8);
    t.scaleZ = q3dF32(e + 12);
    // Rotations are signed 16-bit values, so 0xC000 has to become -16384 before it is stored.
    t.rotX = static_cast<std::int16_t>(q3dU16(e + 16));
    t.rotY = static_cast<std::int16_t>(q3dU16(e + 18));
    t.rotZ = static_cast<std::int16_t>(q3dU16(e + 20));
    t.transX = q3dF32(e + 24);
    t.transY = q3dF32(e + 28);
    t.transZ = q3dF32(e + 32);
    joint->mRadius = q3dF32(e + 36);
    for (int k = 0; k < 3; ++k) {
      joint->mMin[k] = q3dF32(e + 40 + 4 * k);
      joint->mMax[k] = q3dF32(e + 52 + 4 * k);
    }
    tree.mJoints[i] = joint;
  }
  return true;
}

// Creates only the shapes that the hierarchy script names, so INF1 must have been read. The block
// is remembered for setupBillboards.
bool Q3DModelLoader::readShapes(const std::uint8_t* block, std::uint32_t flags) {
  mShapeBlock = block;
  Q3DShapeTable& table = mModelData->mShapeTable;
  table.mShapeNum = q3dU16(block + 8);
  if (q3dU32(block + 20) != 0 && (table.mShapeName = makeNameTab(block, 20)) == nullptr) {
    return false;
  }
  if (table.mShapeNum == 0) return true;
  table.mShapes = allocArray<Q3DShape*>(table.mShapeNum);
  Q3DShapeFactory factory(block);
  if (table.mShapes == nullptr || factory.allocVertexCommandBuffer(table.mShapeNum) == nullptr) {
    return false;
  }
  // Shapes the script never names stay null, which is what the later loops over this table test
  // for.
  std::memset(table.mShapes, 0, table.mShapeNum * sizeof(Q3DShape*));
  // Levels do not matter here: every shape entry up to the script's end.
  for (const std::uint8_t* e = mModelData->mJointTree.mHierarchy; q3dU16(e) != 0; e += 4) {
    if (q3dU16(e) != 0x12) continue;
    const std::uint16_t index = q3dU16(e + 2);
    // The index is used unchecked here and relies on the file check. If the script names a shape
    // twice, the later object takes the slot.
    table.mShapes[index] = factory.create(index, flags);
    if (table.mShapes[index] == nullptr) return false;
  }
  return true;
}

bool Q3DModelLoader::readTextures(const std::uint8_t* block) {
  if (q3dU32(block + 16) != 0 &&
      (mMaterialTable->mTextureName = makeNameTab(block, 16)) == nullptr) {
    return false;
  }
  mMaterialTable->mTexture = new (4) Q3DTexture(q3dU16(block + 8), at(block, 12));
  return mMaterialTable->mTexture != nullptr;
}

// Shared by the MAT2 and MAT3 readers, which differ in the factory they pass. The caller sets the
// name table; everything else in the material table except the textures is filled here.
bool Q3DModelLoader::makeMaterials(Q3DMaterialFactory& factory, std::uint32_t flags,
                                   bool unique) {
  Q3DMaterialTable& table = *mMaterialTable;
  const std::uint16_t count = factory.getMaterialNum();
  table.mMaterialNum = count;
  table.mUniqueMaterialNum = factory.countUniqueEntries();
  table.mMaterials = allocArray<Q3DMaterial*>(count);
  if (count != 0 && table.mMaterials == nullptr) return false;
  // Optionally builds one material per unique entry in a single array, aligned to 32 bytes, for
  // the ordinary materials to refer to.
  if (unique && table.mUniqueMaterialNum != 0) {
    table.mUniqueMaterials = new (32) Q3DMaterial[table.mUniqueMaterialNum];
    if (table.mUniqueMaterials == nullptr) return false;
    for (std::uint16_t u = 0; u < table.mUniqueMaterialNum; ++u) {
      Q3DMaterial* material = &table.mUniqueMaterials[u];
      if (factory.createNormal(material, u, flags) == nullptr) return false;
      material->mDiffFlag = Q3DMaterialMergeKey(material, 0, true);
    }
  }
  for (std::uint16_t i = 0; i < count; ++i) {
    table.mMaterials[i] = factory.createNormal(nullptr, i, flags);
    if (table.mMaterials[i] == nullptr) return false;
  }
  // Materials with the same entry get the same key: with entries 0, 1, 0, materials 0 and 2 match.
  // Where unique materials exist, the key is that of the referenced one, equal to the key it was
  // given above.
  for (std::uint16_t i = 0; i < count; ++i) {
    const std::uint16_t entry = factory.getEntryIndex(i);
    Q3DMaterial* material = table.mMaterials[i];
    if (table.mUniqueMaterials != nullptr && entry < table.mUniqueMaterialNum) {
      material->mReference = &table.mUniqueMaterials[entry];
      material->mDiffFlag = Q3DMaterialMergeKey(material->mReference, 0, true);
    } else {
      material->mDiffFlag = Q3DMaterialMergeKey(table.mMaterials, entry, true);
    }
  }
  return true;
}

bool Q3DModelLoader_v26::readMaterials(const std::uint8_t* block, std::uint32_t flags) {
  Q3DMaterialFactory factory(block);
  if (q3dU32(block + kQ3DMaterialNameField) != 0 &&
      (mMaterialTable->mMaterialName = makeNameTab(block, kQ3DMaterialNameField)) == nullptr) {
    return false;
  }
  // The caller's flag alone decides whether the unique array is built.
  return makeMaterials(factory, flags, (flags & kUniqueMaterials) != 0);
}

// Same steps as the MAT3 reader, but the V21 factory interprets the block.
bool Q3DModelLoader_v21::readMaterialsV21(const std::uint8_t* block, std::uint32_t flags) {
  Q3DMaterialFactoryV21 factory(block);
  if (q3dU32(block + kQ3DMaterialNameField) != 0 &&
      (mMaterialTable->mMaterialName = makeNameTab(block, kQ3DMaterialNameField)) == nullptr) {
    return false;
  }
  return makeMaterials(factory, flags, (flags & kUniqueMaterials) != 0);
}

bool Q3DModelLoader_v26::readMaterialTable(const std::uint8_t* block, std::uint32_t flags) {
  Q3DMaterialFactory factory(block);
  Q3DMaterialTable& table = *mMaterialTable;
  if (q3dU32(block + kQ3DMaterialNameField) != 0 &&
      (table.mMaterialName = makeNameTab(block, kQ3DMaterialNameField)) == nullptr) {
    return false;
  }
  // Passes false, so a standalone table has no unique array and mReference is not set here. The
  // keys made by this call are replaced below.
  if (!makeMaterials(factory, flags, false)) return false;
  // Material tables keep the unshifted address in their keys.
  for (std::uint16_t i = 0; i < table.mMaterialNum; ++i) {
    table.mMaterials[i]->mDiffFlag =
        Q3DMaterialMergeKey(table.mMaterials, factory.getEntryIndex(i), false);
  }
  return true;
}

bool Q3DModelLoader_v21::readMaterialTableV21(const std::uint8_t* block, std::uint32_t flags) {
  Q3DMaterialFactoryV21 factory(block);
  if (q3dU32(block + kQ3DMaterialNameField) != 0 &&
      (mMaterialTable->mMaterialName = makeNameTab(block, kQ3DMaterialNameField)) == nullptr) {
    return false;
  }
  // The keys stay as makeMaterials sets them, unlike in the MAT3 table reader.
  return makeMaterials(factory, flags, false);
}

// Used for display-list models in mode 0x2000. There is no unique array here, and the display
// lists arrive later with MDL3.
bool Q3DModelLoader::readPatchedMaterials(const std::uint8_t* block, std::uint32_t flags) {
  Q3DMaterialFactory factory(block);
  Q3DMaterialTable& table = *mMaterialTable;
  if (q3dU32(block + kQ3DMaterialNameField) != 0 &&
      (table.mMaterialName = makeNameTab(block, kQ3DMaterialNameField)) == nullptr) {
    return false;
  }
  const std::uint16_t count = factory.getMaterialNum();
  table.mMaterialNum = count;
  table.mUniqueMaterialNum = factory.countUniqueEntries();
  table.mMaterials = allocArray<Q3DMaterial*>(count);
  if (count != 0 && table.mMaterials == nullptr) return false;
  for (std::uint16_t i = 0; i < count; ++i) {
    table.mMaterials[i] = factory.createPatched(nullptr, i, flags);
    if (table.mMaterials[i] == nullptr) return false;
    table.mMaterials[i]->mDiffFlag =
        Q3DMaterialMergeKey(table.mMaterials, factory.getEntryIndex(i), true);
  }
  return true;
}

bool Q3DModelLoader::readMaterialDisplayLists(const std::uint8_t* block, std::uint32_t) {
  Q3DMaterialFactory factory(block, true);
  Q3DMaterialTable& table = *mMaterialTable;
  // A non-zero count means that MAT3 has already made the materials, so they are completed in
  // place and keep their names and keys.
  if (table.mMaterialNum != 0) {
    // Materials from MAT3 take their display lists, offsets and words.
    for (std::uint16_t i = 0; i < table.mMaterialNum; ++i) {
      if (factory.createLocked(table.mMaterials[i], i) == nullptr) return false;
    }
    return true;
  }
  // Without materials from MAT3, the display lists are the only source, and each material counts
  // as unique.
  table.mDisplayListFlag = 1;
  const std::uint16_t count = factory.getMaterialNum();
  table.mMaterialNum = table.mUniqueMaterialNum = count;
  // This offset is still big-endian after conversion, while the block size next to it is in host
  // order, hence the two read functions.
  if (const std::uint32_t names = q3dBE32(block + 32); names != 0) {
    table.mMaterialName = new (4) QUTNameTab(block + names, q3dU32(block + 4) - names);
    if (table.mMaterialName == nullptr) return false;
  }
  table.mMaterials = allocArray<Q3DMaterial*>(count);
  if (count != 0 && table.mMaterials == nullptr) return false;
  for (std::uint16_t i = 0; i < count; ++i) {
    table.mMaterials[i] = factory.createLocked(nullptr, i);
    if (table.mMaterials[i] == nullptr) return false;
    // Never merged, never changed.
    table.mMaterials[i]->mDiffFlag = 0xC0000000;
  }
  return true;
}

void Q3DModelLoader::patchTexGenMatrixWords(std::uint32_t flags) {
  // Only mode 0x2000 with a MAT3 block needs the patch; in other cases the call does nothing.
  if ((flags & 0x2000) == 0 || mMaterialBlock == nullptr) return;
  Q3DMaterialFactory factory(mMaterialBlock);
  for (std::uint16_t i = 0; i < mMaterialTable->mMaterialNum; ++i) {
    factory.patchTexGenMatrixWords(mMaterialTable->mMaterials[i], i);
  }
}

// Takes the billboard kind from shape entries and writes it to the joints. It follows
// makeHierarchy, since it finds the shape through the joint's mesh.
void Q3DModelLoader::setupBillboards() {
  Q3DModelData& data = *mModelData;
  if (mShapeBlock == nullptr) return;
  Q3DShapeFactory shapes(mShapeBlock);
  Q3DJointTree& tree = data.mJointTree;
  for (std::uint16_t j = 0; j < tree.mJointNum; ++j) {
    Q3DJoint* joint = tree.mJoints[j];
    // Only the head of the mesh list is looked at, which is the material the script named last for
    // this joint. Joints without a mesh or shape keep the kind from the file.
    if (joint->mMesh == nullptr || joint->mMesh->mShape == nullptr) continue;
    const std::uint8_t type = shapes.entry(joint->mMesh->mShape->mIndex)[0];
    // The low four bits survive and the high ones are replaced, so a kind of 0x21 with shape type
    // 0 becomes 0x01.
    const std::uint8_t low = joint->mKind & 0x0F;
    switch (type) {
      case 0:
      case 3: joint->mKind = low; break;
      case 1:
        joint->mKind = low | Q3DJoint::kBillboard;
        data.mBillboardFlag = 1;
        break;
      case 2:
        joint->mKind = low | Q3DJoint::kYBillboard;
        data.mBillboardFlag = 1;
        break;
      // An unknown type leaves the joint's kind whole, high bits included.
      default: break;
    }
  }
}

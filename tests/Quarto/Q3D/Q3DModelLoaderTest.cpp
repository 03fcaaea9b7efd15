// Model loading: the fixture model's joints, materials, shapes and counts,
// the draw-matrix and envelope rules, material keys, and the refusals of
// wrong and malformed files (which leave the heap as it was).
#include "Quarto/Q3D/Q3DModelLoader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Quarto/Q3D/Q3DDisplayListObj.h"
#include "Quarto/Q3D/Q3DJoint.h"
#include "Quarto/Q3D/Q3DMatBlock.h"
#include "Quarto/Q3D/Q3DMaterial.h"
#include "Quarto/Q3D/Q3DModelData.h"
#include "Quarto/Q3D/Q3DMtxBuffer.h"
#include "Quarto/Q3D/Q3DMtxCalc.h"
#include "Quarto/Q3D/Q3DPacket.h"
#include "Quarto/Q3D/Q3DShape.h"
#include "Quarto/Q3D/Q3DSys.h"
#include "Quarto/Q3D/Q3DTevBlock.h"
#include "Quarto/Q3D/Q3DTexture.h"
#include "Quarto/QKernel/QKRExpHeap.h"
#include "Quarto/QUtility/QUTNameTab.h"
#include "Quarto/harness/KitHarness.h"
#include "support/q3d_model_writer.h"
#include "vesper/mtx/mtx.h"

namespace {

using test_support::Q3DModelWriter;

// Base fixture for loader tests, also used by the display-list tests further down. image() puts a
// built file into the root heap and records its length in mSize, which the loader calls then take;
// mRoot is kept so that tests can measure the heap's free size.
class Q3DModelLoaderTest : public kit_test::KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    mRoot = kit().createRoot();
    QKRHeap::makeCurrent(mRoot);
    q3dSys.reset();
  }
  void TearDown() override {
    q3dSys.reset();
    KitTest::TearDown();
  }

  // The file in kit memory, as the game loads it.
  std::uint8_t* image(const std::vector<std::uint8_t>& file) {
    // The bytes are copied to kit memory at 32-byte alignment. Loading rewrites them in place, so
    // a test that needs the stored form must compare against its own vector, not against this
    // copy.
    auto* bytes = static_cast<std::uint8_t*>(QKRHeap::alloc(
        static_cast<std::uint32_t>(file.size()), 32, mRoot));
    std::memcpy(bytes, file.data(), file.size());
    // Holds the size of the latest image only; a test with two images has to load the first before
    // it makes the second.
    mSize = static_cast<std::uint32_t>(file.size());
    return bytes;
  }
  Q3DModelData* load(const Q3DModelWriter& w, std::uint32_t flags = 0) {
    std::uint8_t* bytes = image(w.build());
    Q3DModelData* data = Q3DModelLoader::loadModel(bytes, mSize, flags);
    // A fatal assertion cannot be used in a function that returns a value, so this only records
    // the failure and the loader's message. Callers still have to check for null before they use
    // the result.
    EXPECT_NE(data, nullptr) << Q3DModelLoader::lastError();
    return data;
  }

  // Root heap of the current test, created anew in SetUp. The refusal tests compare its free size
  // before and after a load.
  QKRExpHeap* mRoot = nullptr;
  std::uint32_t mSize = 0;
};

TEST_F(Q3DModelLoaderTest, FixtureBuildsTheJointTreeMaterialAndShape) {
  Q3DModelWriter w;
  w.joints = 2;
  Q3DModelData* data = load(w);
  ASSERT_NE(data, nullptr);
  const Q3DJointTree& tree = data->getJointTree();
  ASSERT_EQ(tree.getJointNum(), 2);
  Q3DJoint* root = tree.getRootNode();
  ASSERT_EQ(root, tree.getJointNodePointer(0));
  // Without a script of its own, the two-joint file nests joint 1 under joint 0: it is the root's
  // child, has no younger sibling and carries no material.
  EXPECT_EQ(root->getChild(), tree.getJointNodePointer(1));
  EXPECT_EQ(root->getChild()->getYounger(), nullptr);
  EXPECT_EQ(root->getChild()->getMesh(), nullptr);

  const Q3DMaterialTable& materials = data->getMaterialTable();
  ASSERT_EQ(materials.getMaterialNum(), 1);
  Q3DMaterial* material = materials.getMaterialNodePointer(0);
  // The links run both ways: joint to material and back, then material to shape and back. Code
  // that relinks one side has to keep the other in step.
  EXPECT_EQ(root->getMesh(), material);
  EXPECT_EQ(material->mJoint, root);
  ASSERT_EQ(data->getShapeTable().getShapeNum(), 1);
  Q3DShape* shape = data->getShapeTable().getShapeNodePointer(0);
  EXPECT_EQ(material->mShape, shape);
  EXPECT_EQ(shape->mMaterial, material);
  ASSERT_EQ(shape->getMtxGroupNum(), 1);
  EXPECT_EQ(shape->getShapeDraw(0)->mSize, 32u);
  EXPECT_EQ(shape->getShapeDraw(0)->mList[0], 0x98);
  EXPECT_EQ(shape->getShapeMtx(0)->typeCode(), Q3DTypeCode('S', 'M', 'T', 'X'));
  // Each word packs matrix numbers in six-bit fields, lowest first. The first holds 0 and then 60
  // four times: 60 << 6 = 0xF00, 60 << 12 = 0x3C000, 60 << 18 = 0xF00000 and 60 << 24 =
  // 0x3C000000. The second word holds 60 in its four lowest fields.
  EXPECT_EQ(shape->mCurrentMtx[0], 0x3CF3CF00u);
  EXPECT_EQ(shape->mCurrentMtx[1], 0x00F3CF3Cu);
  EXPECT_FLOAT_EQ(shape->mRadius, 2.0f);
  EXPECT_FLOAT_EQ(shape->mMax[1], 1.0f);

  // Joint fields: scale compensation 1 on joint 0, 0xFF read as 0.
  const Q3DJoint* second = tree.getJointNodePointer(1);
  EXPECT_EQ(root->mScaleCompensate, 1);
  EXPECT_EQ(second->mScaleCompensate, 0);
  EXPECT_EQ(second->mJntNo, 1);
  EXPECT_FLOAT_EQ(second->mTransformInfo.transX, 1.0f);
  EXPECT_EQ(second->mTransformInfo.rotY, 0x1000);
  EXPECT_FLOAT_EQ(second->mTransformInfo.scaleZ, 1.0f);
  EXPECT_FLOAT_EQ(second->mRadius, 2.0f);
  EXPECT_FLOAT_EQ(second->mMin[2], -1.0f);
  ASSERT_NE(tree.mJointName, nullptr);
  EXPECT_STREQ(tree.mJointName->getName(1), "joint1");
  // The name table is checked in both directions, index to name above and name to index here.
  EXPECT_EQ(materials.mMaterialName->getIndex("material0"), 0);

  EXPECT_EQ(tree.mModelType, Q3DJointTree::kBlockModel);
  EXPECT_EQ(data->getVertexData().mVtxNum, 3u);
  EXPECT_EQ(data->getVertexData().mPacketNum, 1u);
  // Both joints have a draw matrix of their own and there are no envelopes, so the total and the
  // single-joint count agree.
  EXPECT_EQ(tree.mDrawMtxData.mDrawMtxNum, 2);
  EXPECT_EQ(tree.mDrawMtxData.mSingleJointNum, 2);
  EXPECT_EQ(tree.mDominantJoints[1], 1);
}

TEST_F(Q3DModelLoaderTest, VertexCountsRunToTheNextArrayOrTheBlockEnd) {
  struct Case {
    bool normals, shortNormals, colors, texCoords;
    std::uint32_t normalCount, colorCount, texCoordCount;
  };
  // Three vertices; each array starts on 32 bytes: f32 normals span 64
  // bytes (64 / 12 + 1), s16 normals 32 (32 / 6 + 1), colours before
  // texture coordinates 32 (32 / 4 + 1); the last array runs to the block
  // end (colours 12 / 4 + 1, texture coordinates 24 / 8 + 1).
  const Case cases[] = {
      {true, false, true, false, 6, 4, 0},
      {true, true, true, false, 6, 4, 0},
      {true, false, false, true, 6, 0, 4},
      {false, false, true, true, 0, 9, 4},
      {true, false, false, false, 4, 0, 0},
      {false, false, false, false, 0, 0, 0},
  };
  // The counts come from byte spans, not from the vertex count, so they exceed the three vertices.
  // Normals alone run to the block end: 3 * 12 = 36 bytes, 36 / 12 + 1 = 4. With another array
  // after them, the 32-byte alignment stretches the span to 64 and the count to 6.
  for (const Case& c : cases) {
    Q3DModelWriter w;
    w.normals = c.normals;
    w.short_normals = c.shortNormals;
    w.colors = c.colors;
    w.tex_coords = c.texCoords;
    Q3DModelData* data = load(w);
    ASSERT_NE(data, nullptr);
    const Q3DVertexData& v = data->getVertexData();
    SCOPED_TRACE(testing::Message() << c.normals << c.shortNormals << c.colors << c.texCoords);
    EXPECT_EQ(v.mNrmNum, c.normalCount);
    EXPECT_EQ(v.mColNum, c.colorCount);
    EXPECT_EQ(v.mTexCoordNum, c.texCoordCount);
    EXPECT_EQ(v.mVtxPosType, 4u);
    // An absent array must leave a null pointer as well as a zero count.
    EXPECT_EQ(v.mVtxNrmArray != nullptr, c.normals);
  }
}

TEST_F(Q3DModelLoaderTest, DrawMatricesEnvelopesAndDominantJoints) {
  Q3DModelWriter w;
  w.joints = 3;
  // Weights 0.5/0.5 take the first joint, 0.25/0.75 the heavier, no mixes
  // joint 0 (passing over its one pair, so the third envelope still reads
  // its own, as the matrix buffer does).
  w.envelopes = {{{1, 0.5f}, {2, 0.5f}}, {}, {{1, 0.25f}, {2, 0.75f}}};
  // Kinds 0, 0, 1, 0 among the first draw matrices: two single joints.
  w.draw_matrices = {{0, 0}, {0, 1}, {1, 0}, {0, 2}, {1, 1}, {1, 2}, {1, 0}, {1, 1}, {1, 2}};
  Q3DModelData* data = load(w);
  ASSERT_NE(data, nullptr);
  const Q3DJointTree& tree = data->getJointTree();
  EXPECT_EQ(tree.mEnvelopeNum, 3);
  // The file lists nine draw matrices, but the last three repeat the envelopes and are not
  // counted: 9 - 3 = 6.
  EXPECT_EQ(tree.mDrawMtxData.mDrawMtxNum, 6);
  // Counting stops at the first envelope entry, at index 2. Joint 2's own entry comes after it and
  // is not included.
  EXPECT_EQ(tree.mDrawMtxData.mSingleJointNum, 2);
  // The single joints come first, each its own dominant joint (0, 1), followed by one value per
  // envelope (1, 0, 2).
  const std::uint16_t dominant[] = {0, 1, 1, 0, 2};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(tree.mDominantJoints[i], dominant[i]) << i;
  EXPECT_FLOAT_EQ(tree.mInvBindMtx[2][0][3], -2.0f);
  // Weights lie flat across envelopes. The first takes slots 0 and 1, the one without mixes still
  // occupies slot 2, and the third takes 3 and 4, so its 0.75 is at index 4.
  EXPECT_FLOAT_EQ(tree.mMixWeights[4], 0.75f);
  // The matrix buffer walks the same pairs: with identity joints the third
  // envelope is 0.25 of joint 1's inverse bind and 0.75 of joint 2's.
  Q3DMtxBuffer buffer;
  ASSERT_EQ(buffer.create(data, 1), 0);
  EXPECT_EQ(buffer.mLayout.mixEntryCount, 5u);
  // An identity joint matrix leaves only the inverse binds in the product, which makes the
  // expected sums easy to work out by hand.
  for (std::uint16_t j = 0; j < 3; ++j) vesper::mtx::identity(buffer.mJointMtx[j]);
  buffer.calcEnvelopeMatrices();
  // 0.25 * -1 + 0.75 * -2 = -1.75. Had the walk not passed over the second envelope's pair, the
  // third would have mixed the wrong weights.
  EXPECT_FLOAT_EQ(buffer.mEnvMtx[2][0][3], -1.75f);
  EXPECT_FLOAT_EQ(buffer.mEnvMtx[1][0][3], 0.0f) << "no mixes: joint 0 at weight 1";
}

TEST_F(Q3DModelLoaderTest, MaterialBlockFollowsTheLoaderVersion) {
  struct Case {
    const char* kind;
    const char* block;
    std::uint16_t materials;
  };
  // A bmd3 file takes its materials from MAT3 and a bmd2 file from MAT2. The other version's block
  // is passed over rather than refused: the load succeeds with no materials.
  const Case cases[] = {{"bmd3", "MAT3", 1}, {"bmd3", "MAT2", 0}, {"bmd2", "MAT2", 1},
                        {"bmd2", "MAT3", 0}};
  for (const Case& c : cases) {
    Q3DModelWriter w;
    w.kind = c.kind;
    w.material_block = c.block;
    // The script still names material 0: it resolves to nothing.
    Q3DModelData* data = load(w);
    ASSERT_NE(data, nullptr) << c.kind << c.block;
    EXPECT_EQ(data->getMaterialTable().getMaterialNum(), c.materials) << c.kind << c.block;
    // With no material to resolve to, both the joint's mesh and the shape's material must stay
    // null instead of pointing at a missing entry.
    EXPECT_EQ(data->getJointTree().getRootNode()->getMesh() != nullptr, c.materials != 0);
    EXPECT_EQ(data->getShapeTable().getShapeNodePointer(0)->mMaterial != nullptr,
              c.materials != 0);
  }
}

TEST_F(Q3DModelLoaderTest, ScalingRuleComesFromInfoAndLoadFlags) {
  enum Rule { kBasic, kSoftimage, kMaya, kNone };
  struct Case {
    std::uint16_t infoFlags;
    std::uint32_t loadFlags;
    Rule rule;
  };
  // The info flags and load flags are joined before the rule is chosen: 0 gives basic, 1 Softimage
  // and 2 Maya. The last case joins 1 and 2 into 3, which names no rule, just as 5 does, so the
  // model gets no calculator.
  const Case cases[] = {{1, 0, kSoftimage}, {0, 2, kMaya}, {0, 0, kBasic}, {5, 0, kNone},
                        {1, 2, kNone}};
  for (const Case& c : cases) {
    Q3DModelWriter w;
    w.info_flags = c.infoFlags;
    Q3DModelData* data = load(w, c.loadFlags);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->getFlags(), c.infoFlags | c.loadFlags);
    Q3DMtxCalc* calc = data->getJointTree().mBasicMtxCalc;
    SCOPED_TRACE(c.rule);
    // All four checks run for each case, so a calculator of the wrong class fails twice. A null
    // calculator passes through the casts, since dynamic_cast of null gives null.
    EXPECT_EQ(dynamic_cast<Q3DMtxCalcNoAnmBasic*>(calc) != nullptr, c.rule == kBasic);
    EXPECT_EQ(dynamic_cast<Q3DMtxCalcNoAnmSoftimage*>(calc) != nullptr, c.rule == kSoftimage);
    EXPECT_EQ(dynamic_cast<Q3DMtxCalcNoAnmMaya*>(calc) != nullptr, c.rule == kMaya);
    EXPECT_EQ(calc == nullptr, c.rule == kNone);
  }
}

TEST_F(Q3DModelLoaderTest, ShapeMatrixClassFollowsMatrixTypeAndConcatFlag) {
  struct Case {
    std::uint8_t type;
    std::uint32_t flags;
    std::uint32_t code;  // 0: no shape-matrix object
  };
  // Without flag 0x10, types 0 to 2 share one class and only type 3 differs; with it each type
  // gets a class of its own. Type 4 lies past the known types and yields no object under either
  // flag setting, though the model still loads.
  const Case cases[] = {
      {0, 0, Q3DTypeCode('S', 'M', 'T', 'X')},    {1, 0, Q3DTypeCode('S', 'M', 'T', 'X')},
      {2, 0, Q3DTypeCode('S', 'M', 'T', 'X')},    {3, 0, Q3DTypeCode('S', 'M', 'M', 'L')},
      {0, 0x10, Q3DTypeCode('S', 'M', 'C', 'V')}, {1, 0x10, Q3DTypeCode('S', 'M', 'B', 'B')},
      {2, 0x10, Q3DTypeCode('S', 'M', 'Y', 'B')}, {3, 0x10, Q3DTypeCode('S', 'M', 'M', 'C')},
      {4, 0, 0},                                  {4, 0x10, 0},
  };
  for (const Case& c : cases) {
    Q3DModelWriter w;
    w.shape_matrix_type = c.type;
    Q3DModelData* data = load(w, c.flags);
    ASSERT_NE(data, nullptr);
    const Q3DShapeMtx* mtx = data->getShapeTable().getShapeNodePointer(0)->getShapeMtx(0);
    SCOPED_TRACE(testing::Message() << int(c.type) << " " << c.flags);
    if (c.code == 0) {
      EXPECT_EQ(mtx, nullptr);
      // There is no object to question here, and the checks below would go through a null pointer.
      continue;
    }
    ASSERT_NE(mtx, nullptr);
    EXPECT_EQ(mtx->typeCode(), c.code);
    EXPECT_EQ(mtx->matrixSlotCount(), 1u);
    EXPECT_EQ(mtx->matrixIndex(0), 0);
    // Billboard shapes mark their joint and the model.
    const std::uint8_t mode = c.type == 1 ? 0x10 : c.type == 2 ? 0x20 : 0;
    EXPECT_EQ(data->getJointTree().getRootNode()->getKind() & 0xF0, c.type > 3 ? 0 : mode);
    EXPECT_EQ(data->mBillboardFlag, mode != 0 ? 1 : 0);
  }
}

TEST_F(Q3DModelLoaderTest, NoMatrixArrayFlagMarksEveryShape) {
  Q3DModelWriter w;
  w.shapes = 2;
  // Both shapes hang under the same material, so the second is reached only if the flag is applied
  // to the whole shape table.
  w.script = {{0x10, 0}, {1, 0}, {0x11, 0}, {0x12, 0}, {0x12, 1}, {2, 0}, {0, 0}};
  Q3DModelData* data = load(w, 0x100);
  ASSERT_NE(data, nullptr);
  for (std::uint16_t i = 0; i < 2; ++i) {
    // Load flag 0x100 turns into shape flag 0x200; the two numbers are not the same bit.
    EXPECT_EQ(data->getShapeTable().getShapeNodePointer(i)->getFlags(), 0x200u);
  }
  // The same file without the flag must leave the shapes' flags at zero, which shows that the bit
  // comes from the load call and not from the file.
  Q3DModelData* plain = load(w);
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->getShapeTable().getShapeNodePointer(1)->getFlags(), 0u);
}

TEST_F(Q3DModelLoaderTest, MaterialsOfOneLevelListLastWrittenFirst) {
  Q3DModelWriter w;
  w.material_entries = 2;
  // Both materials are on the level below joint 0, with the shape named between them, so it
  // belongs to material 0.
  w.script = {{0x10, 0}, {1, 0}, {0x11, 0}, {0x12, 0}, {0x11, 1}, {2, 0}, {0, 0}};
  Q3DModelData* data = load(w);
  ASSERT_NE(data, nullptr);
  const Q3DMaterialTable& t = data->getMaterialTable();
  Q3DJoint* root = data->getJointTree().getRootNode();
  // Each new material goes in front of the joint's list: after 0 and then 1 the joint points at 1,
  // whose next is 0. Code that walks the list meets the materials in reverse script order.
  EXPECT_EQ(root->getMesh(), t.getMaterialNodePointer(1));
  EXPECT_EQ(t.getMaterialNodePointer(1)->mNext, t.getMaterialNodePointer(0));
  EXPECT_EQ(t.getMaterialNodePointer(0)->mNext, nullptr);
  EXPECT_EQ(t.getMaterialNodePointer(0)->mShape, data->getShapeTable().getShapeNodePointer(0));
  EXPECT_EQ(t.getMaterialNodePointer(1)->mShape, nullptr);
}

TEST_F(Q3DModelLoaderTest, EqualEntriesShareTheirMergeKeyAndUniqueMaterial) {
  Q3DModelWriter w;
  w.material_entries = 4;
  // Six materials use four entries: 0 and 4 share entry 0, 1 and 2 share entry 1, 3 uses entry 2
  // and 5 uses entry 3.
  w.material_remap = {0, 1, 1, 2, 0, 3};
  // The script names only the joint, so the keys cannot depend on a material being linked into the
  // tree.
  w.script = {{0x10, 0}, {0, 0}};
  for (std::uint32_t flags : {0u, 0x200000u}) {
    Q3DModelData* data = load(w, flags);
    ASSERT_NE(data, nullptr);
    const Q3DMaterialTable& t = data->getMaterialTable();
    EXPECT_EQ(t.mUniqueMaterialNum, 4);
    // Reads the merge key by material index, not by entry index; the two differ from material 2
    // onwards.
    auto key = [&](int i) { return t.getMaterialNodePointer(static_cast<std::uint16_t>(i))->mDiffFlag; };
    EXPECT_EQ(key(1), key(2));
    EXPECT_EQ(key(0), key(4));
    EXPECT_NE(key(0), key(1));
    EXPECT_NE(key(3), key(5));
    // The top two bits are kept clear because locked materials carry exactly 0xC0000000 in this
    // field, and a merge key must not be taken for that mark.
    for (int i = 0; i < 6; ++i) EXPECT_EQ(key(i) & 0xC0000000u, 0u);
    // Keys exist with either flag value, but the table of unique materials and the references into
    // it are made only with 0x200000.
    if (flags == 0) {
      EXPECT_EQ(t.mUniqueMaterials, nullptr);
      EXPECT_EQ(t.getMaterialNodePointer(1)->mReference, nullptr);
      continue;
    }
    ASSERT_NE(t.mUniqueMaterials, nullptr);
    EXPECT_EQ(t.getMaterialNodePointer(1)->mReference, &t.mUniqueMaterials[1]);
    EXPECT_EQ(t.getMaterialNodePointer(2)->mReference, &t.mUniqueMaterials[1]);
    EXPECT_EQ(t.getMaterialNodePointer(4)->mReference, &t.mUniqueMaterials[0]);
    // Unique materials are indexed by entry: entry 3 is used by material 5, so these two must have
    // the same key.
    EXPECT_EQ(t.mUniqueMaterials[3].mDiffFlag, key(5));
  }
}

TEST_F(Q3DModelLoaderTest, MergeKeysNeverCarryTheTopTwoBits) {
  // Host addresses far above the console's 32-bit space, and the top of it.
  const std::uintptr_t addresses[] = {0xFFFFFFF0u, 0xC0000000u,
                                      static_cast<std::uintptr_t>(0x7FFFFFFFFFF0ull),
                                      static_cast<std::uintptr_t>(0x3C0000000ull)};
  for (std::uintptr_t a : addresses) {
    // The address is used as a number and never read through, so it need not point at real memory.
    const void* p = reinterpret_cast<const void*>(a);
    // Both ways of forming the key are tried with the largest 16-bit index, where a carry into the
    // top bits is likeliest.
    for (bool shift : {false, true}) {
      EXPECT_EQ(Q3DMaterialMergeKey(p, 0xFFFF, shift) & 0xC0000000u, 0u) << std::hex << a;
    }
  }
  // Consecutive entries stay distinct.
  int slot = 0;
  // With the shift, neighbouring indices at one address differ by exactly one, so two entries of a
  // table cannot end up with the same key.
  EXPECT_EQ(Q3DMaterialMergeKey(&slot, 1, true), Q3DMaterialMergeKey(&slot, 0, true) + 1);
}

TEST_F(Q3DModelLoaderTest, StageCountAndBlockKindsFollowEntryAndFlags) {
  struct Case {
    std::uint8_t stages, slots, texGens;
    std::uint32_t flags;
    std::uint32_t tevType, texGenType;
  };
  // The block must cover both the stage count and the texture slots, so the larger decides: 2
  // stages and 3 slots need 3, and the four-stage block is the smallest here that holds them. Flag
  // 0x00100000 overrides this with sixteen stages.
  const Case cases[] = {
      // Two stages but textures in three slots: a block for three (Block4).
      {2, 3, 1, 0, Q3DTypeCode('T', 'V', 'B', '4'), Q3DTypeCode('T', 'G', 'B', 'C')},
      {2, 3, 1, 0x00100000, Q3DTypeCode('T', 'V', '1', '6'), Q3DTypeCode('T', 'G', 'B', 'C')},
      {1, 1, 1, 0, Q3DTypeCode('T', 'V', 'B', '1'), Q3DTypeCode('T', 'G', 'B', 'C')},
      {2, 0, 1, 0, Q3DTypeCode('T', 'V', 'B', '2'), Q3DTypeCode('T', 'G', 'B', 'C')},
      {1, 1, 4, 0x08000000, Q3DTypeCode('T', 'V', 'B', '1'), Q3DTypeCode('T', 'G', 'B', '4')},
      // Five texture generations force the basic block whatever the flags.
      {1, 1, 5, 0x08000000, Q3DTypeCode('T', 'V', 'B', '1'), Q3DTypeCode('T', 'G', 'B', 'C')},
  };
  for (const Case& c : cases) {
    Q3DModelWriter w;
    // A case with zero slots builds a file without textures. Its generator count is then expected
    // to be zero, whatever tex_gen_count says.
    w.textures = c.slots != 0;
    w.tev_stages = c.stages;
    w.texture_slots = c.slots;
    w.tex_gen_count = c.texGens;
    Q3DModelData* data = load(w, c.flags);
    ASSERT_NE(data, nullptr);
    Q3DMaterial* m = data->getMaterialTable().getMaterialNodePointer(0);
    SCOPED_TRACE(testing::Message() << int(c.stages) << " " << int(c.slots) << " " << c.flags);
    EXPECT_EQ(m->mTevBlock->getType(), c.tevType);
    EXPECT_EQ(m->mTexGenBlock->getType(), c.texGenType);
    EXPECT_EQ(m->mTexGenBlock->getTexGenNum(), w.textures ? c.texGens : 0u);
    if (w.textures) {
      EXPECT_EQ(m->mTevBlock->getTexNo(0), 0);
      EXPECT_EQ(m->mTexGenBlock->getTexCoord(0)->matrix, 60);
      // loadedMtx starts out equal to matrix. Setting only one of the two in the loader would make
      // this check fail.
      EXPECT_EQ(m->mTexGenBlock->getTexCoord(0)->loadedMtx, 60);
    }
  }
}

TEST_F(Q3DModelLoaderTest, DefaultIndicesGiveTheDefaultSettings) {
  Q3DModelWriter w;
  w.default_entry = true;
  // Colour kind 0x40000000 (lights), full pixel-engine block, 16 stages.
  Q3DModelData* data = load(w, 0x50100000);
  ASSERT_NE(data, nullptr);
  Q3DMaterial* m = data->getMaterialTable().getMaterialNodePointer(0);
  // Everything read from here on goes through blocks that these load flags select; a smaller block
  // might not store the settings checked below.
  ASSERT_NE(m->mPEBlock, nullptr);
  const Q3DBlend* blend = m->mPEBlock->getBlend();
  EXPECT_EQ(blend->mType, 1);
  EXPECT_EQ(blend->mSrcFactor, 4);
  EXPECT_EQ(blend->mDstFactor, 5);
  EXPECT_EQ(blend->mOp, 5);
  EXPECT_EQ(m->mPEBlock->getZMode()->mId, 0x17);
  EXPECT_EQ(m->mPEBlock->getDither(), 1);
  EXPECT_EQ(m->mPEBlock->getZCompLoc(), 0);
  const Q3DFogInfo* fog = m->mPEBlock->getFog();
  EXPECT_EQ(fog->mType, 0);
  EXPECT_EQ(fog->mAdjEnable, 0);
  EXPECT_EQ(fog->mCenter, 320);
  EXPECT_FLOAT_EQ(fog->mFarZ, 10000.0f);
  EXPECT_EQ(fog->mColor.word(), 0xFFFFFF00u);
  EXPECT_EQ(m->mColorBlock->getMaterialColor(0)->word(), 0xFFFFFFFFu);
  EXPECT_EQ(m->mColorBlock->getAmbientColor(1)->word(), 0x32323232u);
  EXPECT_EQ(m->mColorBlock->getColorChannel(0)->mValue, 0x0500);
  EXPECT_EQ(m->mColorBlock->getCullMode(), 0xFF);
  EXPECT_EQ(m->mTevBlock->getTexNo(0), 0xFFFF);
  // The default stage count 0xFF is held at the block's sixteen stages.
  EXPECT_EQ(m->mTevBlock->getTevStageNum(), 16);
  // Stage 15 is the last one the block holds, so this also shows that the defaults are filled in
  // up to the end.
  EXPECT_EQ(m->mTevBlock->getTevOrder(15)->mTexMap, 0xFF);
  EXPECT_EQ(m->mTevBlock->getTevKColorSel(0), 12);
  EXPECT_EQ(m->mTevBlock->getTevKAlphaSel(0), 28);
  EXPECT_EQ(*m->mTevBlock->getTevSwapTable(0), 0x1B);
  EXPECT_EQ(m->mTexGenBlock->getTexMtx(0), nullptr);
  EXPECT_EQ(m->mTexGenBlock->getNBTScale()->mEnabled, 0);
  // The default stage record: colour value 0x08AFF0, alpha 0x08BF80.
  const Q3DTevStage* stage = m->mTevBlock->getTevStage(0);
  const std::uint8_t expected[] = {0x08, 0xAF, 0xF0, 0x08, 0xBF, 0x80};
  // The record is two groups of four bytes, colour then alpha. Bytes 0 and 4 lead the groups and
  // are left out of the comparison, so value byte n of each group is at 1 + n or 5 + n.
  const int bytes[] = {1, 2, 3, 5, 6, 7};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(stage->mBytes[bytes[i]], expected[i]) << i;
  // The default entry has no texture matrices of its own, so both words keep 60 in every field
  // after the first.
  EXPECT_EQ(m->mCurrentMtx[0], 0x3CF3CF00u);
  EXPECT_EQ(m->mCurrentMtx[1], 0x00F3CF3Cu);
}

TEST_F(Q3DModelLoaderTest, TevStagePackingOfAddAndCompareOps) {
  struct Case {
    std::uint8_t op, bias, scale;
    std::uint8_t top;  // output 2 in bits 6-7, clamp in bit 3, then the op bits
  };
  // First case in full: output 2 << 6 = 0x80, clamp 1 << 3 = 0x08, scale 2 << 4 = 0x20, bias 1 and
  // op 0 add up to 0xA9. In the last, 0x80 | 0x08 | 0x03 | 0x24 = 0xAF: a compare op stores bias 3
  // and puts its own bits where the scale would go.
  const Case cases[] = {
      {0, 1, 2, 0xA9},  // add: scale << 4 | bias | op << 2
      {1, 0, 0, 0x8C},  // subtract
      {8, 0, 0, 0x8B},  // compare: bias 3, op bits 0
      {13, 0, 0, 0xAF}, // compare: (13 << 2 & 0xCC) | (13 << 3 & 0x30) = 0x24
  };
  for (const Case& c : cases) {
    Q3DModelWriter w;
    // After the leading byte come the colour inputs A to D, op, bias, scale, clamp and output,
    // then the same nine for alpha. Both halves get the same values, so the top bytes must come
    // out equal.
    w.tev_stage = {0xFF, 1, 2, 3, 4, c.op, c.bias, c.scale, 1, 2,
                   1,    2, 3, 4, c.op, c.bias, c.scale, 1, 2, 0xFF};
    Q3DModelData* data = load(w);
    ASSERT_NE(data, nullptr);
    const Q3DTevStage* s =
        data->getMaterialTable().getMaterialNodePointer(0)->mTevBlock->getTevStage(0);
    SCOPED_TRACE(int(c.op));
    EXPECT_EQ(s->mBytes[1], c.top);
    // Colour inputs take four bits each, A and B here and C and D in the next byte.
    EXPECT_EQ(s->mBytes[2], 0x12);
    EXPECT_EQ(s->mBytes[3], 0x34);
    EXPECT_EQ(s->mBytes[5], c.top);
    // Alpha inputs take three bits each, so C crosses a byte boundary: 1 << 5 | 2 << 2 | 3 >> 1 =
    // 0x20 | 0x08 | 0x01 = 0x29.
    EXPECT_EQ(s->mBytes[6], 0x29);  // alpha A << 5 | B << 2 | C >> 1
    // The low bit of C lands at the top of this byte: (3 << 7 & 0xFF) | 4 << 4 = 0x80 | 0x40 =
    // 0xC0.
    EXPECT_EQ(s->mBytes[7], 0xC0);  // C << 7 | D << 4, swap selectors 0
  }
}

TEST_F(Q3DModelLoaderTest, TexturesAndMaterialTableFiles) {
  Q3DModelWriter w;
  w.textures = true;
  Q3DModelData* data = load(w);
  ASSERT_NE(data, nullptr);
  const Q3DTexture* textures = data->getMaterialTable().getTexture();
  ASSERT_NE(textures, nullptr);
  EXPECT_EQ(textures->getNum(), 1);
  // The image header keeps its stored byte order after loading, so the low byte of the 16-bit
  // width is the second of the pair, at index 3.
  EXPECT_EQ(textures->getImage(0)[3], 4);  // big-endian width
  EXPECT_STREQ(data->getMaterialTable().mTextureName->getName(0), "texture0");

  for (bool withTextures : {false, true}) {
    Q3DModelWriter table;
    table.textures = withTextures;
    std::uint8_t* bytes = image(table.build());
    Q3DModelLoader_v26 loader;
    Q3DMaterialTable* t = loader.loadMaterialTable(bytes, mSize);
    ASSERT_NE(t, nullptr) << Q3DModelLoader::lastError();
    EXPECT_EQ(t->getMaterialNum(), 1);
    // A table file without textures still gets a texture object, with a count of zero, so callers
    // can ask for the count without a null check.
    ASSERT_NE(t->getTexture(), nullptr);
    EXPECT_EQ(t->getTexture()->getNum(), withTextures ? 1 : 0);
    // Material tables get lights, the full pixel engine and an indirect block.
    Q3DMaterial* m = t->getMaterialNodePointer(0);
    EXPECT_EQ(m->mColorBlock->getType(), Q3DTypeCode('C', 'L', 'O', 'N'));
    EXPECT_EQ(m->mPEBlock->getType(), Q3DTypeCode('P', 'E', 'F', 'L'));
    EXPECT_NE(m->mIndBlock, nullptr);
    EXPECT_EQ(m->mTevBlock->getType(), Q3DTypeCode('T', 'V', '1', '6'));
    // Counting runs on the image that was just loaded, so it has to cope with bytes the loader has
    // already converted.
    EXPECT_EQ(Q3DModelLoader::countMaterials(bytes, mSize), 1);
  }
}

// ---- refusals ---------------------------------------------------------------

// Big-endian patches of a fixture file.
void put16(std::vector<std::uint8_t>& f, std::size_t at, std::uint16_t v) {
  // The bytes are written one by one, high byte first, so a patch comes out the same whatever the
  // host's byte order.
  f[at] = static_cast<std::uint8_t>(v >> 8);
  f[at + 1] = static_cast<std::uint8_t>(v);
}
void put32(std::vector<std::uint8_t>& f, std::size_t at, std::uint32_t v) {
  // High half first; both halves go through put16, so only one place decides the byte order.
  put16(f, at, static_cast<std::uint16_t>(v >> 16));
  put16(f, at + 2, static_cast<std::uint16_t>(v));
}
std::uint32_t get32(const std::vector<std::uint8_t>& f, std::size_t at) {
  // Each byte is widened before it is shifted, since a shift by 24 could otherwise run into the
  // sign bit of int.
  return std::uint32_t(f[at]) << 24 | std::uint32_t(f[at + 1]) << 16 |
         std::uint32_t(f[at + 2]) << 8 | f[at + 3];
}
// Start of the first block with `tag`.
std::size_t blockAt(const std::vector<std::uint8_t>& f, const char* tag) {
  // Blocks begin after the 32-byte file header. Each holds its tag at 0 and its size at 4, and the
  // size leads on to the next block.
  std::size_t at = 32;
  // A block header takes eight bytes, so the loop stops when fewer are left and never reads past
  // the vector.
  while (at + 8 <= f.size()) {
    if (std::memcmp(&f[at], tag, 4) == 0) return at;
    at += get32(f, at + 4);
  }
  // Zero means not found; it cannot be a real position, as the walk starts at 32.
  return 0;
}

TEST_F(Q3DModelLoaderTest, WrongKindsAndMalformedFilesAreRefusedWithTheHeapUnchanged) {
  // setUp changes the writer before the file is built, for faults the writer can express itself.
  // damage patches the finished bytes, for faults it cannot. displayList picks the loader that
  // gets the result.
  struct Case {
    const char* name;
    bool displayList;
    std::function<void(Q3DModelWriter&)> setUp;
    std::function<void(std::vector<std::uint8_t>&)> damage;
  };
  auto none = [](Q3DModelWriter&) {};
  auto keep = [](std::vector<std::uint8_t>&) {};
  const Case cases[] = {
      {"block model to the display-list loader", true, none, keep},
      {"display-list kind to the block loader", false,
       [](Q3DModelWriter& w) { w.kind = "bdl3"; }, keep},
      {"wrong magic", false, none, [](auto& f) { f[3] = '1'; }},
      {"unknown kind", false, none, [](auto& f) { f[7] = '9'; }},
      {"truncated header", false, none, [](auto& f) { f.resize(20); }},
      {"block past the file", false, none,
       [](auto& f) { put32(f, 36, get32(f, 36) + 0x1000); }},
      {"joint index past the joints", false,
       [](Q3DModelWriter& w) { w.script = {{0x10, 1}, {0, 0}}; }, keep},
      {"shape index past the shapes", false,
       [](Q3DModelWriter& w) {
         w.script = {{0x10, 0}, {1, 0}, {0x11, 0}, {0x12, 3}, {2, 0}, {0, 0}};
       },
       keep},
      {"material outside a joint", false,
       [](Q3DModelWriter& w) { w.script = {{0x11, 0}, {0, 0}}; }, keep},
      {"shape without a material", false,
       [](Q3DModelWriter& w) { w.script = {{0x10, 0}, {1, 0}, {0x12, 0}, {2, 0}, {0, 0}}; },
       keep},
      {"joint named twice", false,
       [](Q3DModelWriter& w) {
         // Joint 0 is opened, joint 1 is put under it, and joint 0 is then named again below that.
         // Accepting it would make the tree loop back on itself.
         w.joints = 2;
         w.script = {{0x10, 0}, {1, 0}, {0x10, 1}, {1, 0}, {0x10, 0}, {2, 0}, {2, 0}, {0, 0}};
       },
       keep},
      {"unknown opcode", false,
       [](Q3DModelWriter& w) { w.script = {{0x10, 0}, {7, 0}, {0, 0}}; }, keep},
      {"script without an end", false,
       [](Q3DModelWriter& w) {
         // Eight entries fill the script's 32 bytes: no padding ends it.
         w.script = {{0x10, 0}, {1, 0}, {2, 0}, {1, 0}, {2, 0}, {1, 0}, {2, 0}, {1, 0}};
       },
       keep},
      {"more single joints and envelopes than draw matrices", false,
       [](Q3DModelWriter& w) {
         // One single joint and one envelope need two matrices, but the draw-matrix count leaves
         // out as many entries as there are envelopes: 2 - 1 = 1.
         w.envelopes = {{{0, 1.0f}}};
         w.draw_matrices = {{0, 0}, {1, 0}};
       },
       keep},
      {"draw matrix naming a missing joint", false,
       [](Q3DModelWriter& w) { w.draw_matrices = {{0, 4}}; }, keep},
      {"multi-matrix group with eleven slots", false,
       [](Q3DModelWriter& w) { w.shape_matrix_type = 3; },
       [](auto& f) {
         const std::size_t shp = blockAt(f, "SHP1");
         // The word at 36 in the block gives the start of the matrix groups, and the slot count is
         // the second 16-bit value of the first group.
         put16(f, shp + get32(f, shp + 36) + 2, 11);
       }},
      {"material index remapped past the entries", false, none,
       [](auto& f) {
         const std::size_t mat = blockAt(f, "MAT3");
         // The word at 16 leads to the table that maps materials to entries. The fixture has a
         // single entry, so index 5 is out of range.
         put16(f, mat + get32(f, mat + 16), 5);
       }},
      {"material setting past its table", false, none,
       [](auto& f) {
         const std::size_t mat = blockAt(f, "MAT3");
         // Only one 16-bit index inside the first entry changes. The remap and the entry itself
         // stay valid, so the refusal has to come from checking the setting's own table.
         put16(f, mat + get32(f, mat + 12) + 326, 0x4000);  // alpha compare
       }},
      {"more than sixteen TEV stages", false, [](Q3DModelWriter& w) { w.tev_stages = 17; },
       keep},
      {"shape display list past its block", false, none,
       [](auto& f) {
         const std::size_t shp = blockAt(f, "SHP1");
         // The word at 40 leads to the display-list records. The first word of a record is
         // replaced by 0x10000, far more than the small block holds.
         put32(f, shp + get32(f, shp + 40), 0x10000);
       }},
      {"no hierarchy", false, none, [](auto& f) { std::memcpy(&f[32], "XXXX", 4); }},
      {"texture image past the file end", false, [](Q3DModelWriter& w) { w.textures = true; },
       [](auto& f) {
         const std::size_t tex = blockAt(f, "TEX1");
         put32(f, tex + get32(f, tex + 12) + 28, 0x100000);
       }},
      {"texture image before the file start", false,
       [](Q3DModelWriter& w) { w.textures = true; },
       [](auto& f) {
         const std::size_t tex = blockAt(f, "TEX1");
         // As a signed 32-bit offset, 0xFFFF0000 is -65536, which points before the image. In
         // unsigned arithmetic the sum could wrap, so a plain test against the file's end may not
         // be enough.
         put32(f, tex + get32(f, tex + 12) + 28, 0xFFFF0000u);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Q3DModelWriter w;
    c.setUp(w);
    std::vector<std::uint8_t> file = w.build();
    c.damage(file);
    std::uint8_t* bytes = image(file);
    // Measured after the image is allocated, so the image is not part of the difference. An equal
    // value afterwards means the refused load gave back whatever it had taken.
    const std::uint32_t before = mRoot->getTotalFreeSize();
    Q3DModelData* data = c.displayList ? Q3DModelLoader::loadBinaryDisplayList(bytes, mSize, 0)
                                       : Q3DModelLoader::loadModel(bytes, mSize, 0);
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(mRoot->getTotalFreeSize(), before);
    // Each refusal must leave a message too, since the null result does not say why.
    EXPECT_NE(std::string(Q3DModelLoader::lastError()), "");
  }
  // Null with size zero is refused like a bad file and returns null.
  EXPECT_EQ(Q3DModelLoader::loadModel(nullptr, 0, 0), nullptr);
}

TEST_F(Q3DModelLoaderTest, KindRefusalsLeaveTheFileAsStored) {
  Q3DModelWriter w;
  const std::vector<std::uint8_t> file = w.build();
  std::uint8_t* bytes = image(file);
  // This loader refuses a block model by its kind, and must do so before it converts a single
  // byte. Otherwise the memcmp below would find changes, and the load that follows would start
  // from a half-converted image.
  EXPECT_EQ(Q3DModelLoader::loadBinaryDisplayList(bytes, mSize, 0), nullptr);
  EXPECT_EQ(std::memcmp(bytes, file.data(), file.size()), 0);
  // The same image then loads as what it is.
  EXPECT_NE(Q3DModelLoader::loadModel(bytes, mSize, 0), nullptr);
  // A second load of the converted image gives an equal model.
  Q3DModelData* again = Q3DModelLoader::loadModel(bytes, mSize, 0);
  // Conversion must not be applied twice: a second swap would turn the counts and offsets back
  // into the wrong byte order.
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->getJointTree().getJointNum(), 1);
  // A successful load clears the message, so the text of the refusal at the start of the test must
  // be gone.
  EXPECT_STREQ(Q3DModelLoader::lastError(), "");
}

}  // namespace

namespace {

// Adds the display-list loader to the base fixture. loadDL keeps the image's address, because the
// lists of such a model point into the file and a test can check that they lie within it.
class Q3DDisplayListModelTest : public Q3DModelLoaderTest {
 protected:
  Q3DModelData* loadDL(const Q3DModelWriter& w, std::uint32_t flags) {
    std::uint8_t* bytes = image(w.build());
    mImage = bytes;
    Q3DModelData* data = Q3DModelLoader::loadBinaryDisplayList(bytes, mSize, flags);
    EXPECT_NE(data, nullptr) << Q3DModelLoader::lastError();
    return data;
  }
  std::uint8_t* mImage = nullptr;
};

TEST_F(Q3DDisplayListModelTest, LockedModeMakesLockedMaterialsFromTheListsAlone) {
  Q3DModelWriter w;
  w.kind = "bdl4";
  w.material_block = "";
  w.display_lists = 2;
  w.textures = true;
  w.script = {{0x10, 0}, {1, 0}, {0x11, 0}, {0x12, 0}, {0x11, 1}, {2, 0}, {0, 0}};
  // Flag 0x1000 selects locked materials. The material count comes from the two display lists, and
  // the script still hangs both on joint 0.
  Q3DModelData* data = loadDL(w, 0x1000);
  ASSERT_NE(data, nullptr);
  const Q3DMaterialTable& t = data->getMaterialTable();
  EXPECT_EQ(data->getJointTree().mModelType, Q3DJointTree::kDisplayListModel);
  ASSERT_EQ(t.getMaterialNum(), 2);
  EXPECT_EQ(t.mUniqueMaterialNum, 2);
  EXPECT_TRUE(t.isLocked());
  EXPECT_STREQ(t.mMaterialName->getName(1), "material1");
  for (std::uint16_t i = 0; i < 2; ++i) {
    Q3DMaterial* m = t.getMaterialNodePointer(i);
    EXPECT_NE(dynamic_cast<Q3DLockedMaterial*>(m), nullptr);
    // Both top bits are set, which a merge key never has, so a locked material cannot compare
    // equal to an ordinary one.
    EXPECT_EQ(m->mDiffFlag, 0xC0000000u);
    EXPECT_EQ(m->mMode, 1u);
    // The file gives each list its own matrix word, one apart, so reading material 0's record
    // twice would show up at i = 1.
    EXPECT_EQ(m->mCurrentMtx[0], 0x3CF3CF00u + i);
    EXPECT_EQ(m->mTevBlock->getType(), Q3DTypeCode('T', 'V', 'N', 'L'));
    ASSERT_NE(m->mSharedDisplayList, nullptr);
    // The list stays in the image; its texture reference became a full
    // texture load (registers and escape) from the model's table.
    const std::uint8_t* list = m->mSharedDisplayList->getDisplayList(0);
    // The pointer must fall inside the file image, so the image has to stay in memory for as long
    // as the model is drawn.
    EXPECT_GE(list, mImage);
    EXPECT_LT(list, mImage + mSize);
    EXPECT_EQ(m->mSharedDisplayList->getDisplayListSize(), 64u);
    // The bare reference was one BP write followed by padding.
    EXPECT_EQ(list[0], 0x61);
    // A BP write is five bytes, the command byte and a 32-bit value, so the second write starts at
    // index 5. Padding there would mean that the reference had not been expanded.
    EXPECT_EQ(list[5], 0x61);
  }
  // A change or reset never touches a locked material.
  Q3DMaterial* m = t.getMaterialNodePointer(0);
  // change() is called on a locked material; the mark in mDiffFlag must come through unaltered.
  m->change();
  EXPECT_EQ(m->mDiffFlag, 0xC0000000u);
}

TEST_F(Q3DDisplayListModelTest, NormalModeAppliesTheListsToMaterialsFromMAT3) {
  Q3DModelWriter w;
  w.kind = "bdl3";
  w.display_lists = 1;
  Q3DModelData* data = loadDL(w, 0);
  ASSERT_NE(data, nullptr);
  const Q3DMaterialTable& t = data->getMaterialTable();
  ASSERT_EQ(t.getMaterialNum(), 1);
  // With no mode flag the materials are ordinary ones: they can be changed, and the file's list is
  // only attached to them.
  EXPECT_FALSE(t.isLocked());
  Q3DMaterial* m = t.getMaterialNodePointer(0);
  EXPECT_EQ(dynamic_cast<Q3DLockedMaterial*>(m), nullptr);
  // Display-list materials get lights, the full pixel engine and 16 stages.
  EXPECT_EQ(m->mColorBlock->getType(), Q3DTypeCode('C', 'L', 'O', 'N'));
  EXPECT_EQ(m->mTevBlock->getType(), Q3DTypeCode('T', 'V', '1', '6'));
  EXPECT_EQ(m->mCurrentMtx[0], 0x3CF3CF00u);
  ASSERT_NE(m->mSharedDisplayList, nullptr);
  EXPECT_EQ(m->mSharedDisplayList->getDisplayListSize(), 64u);
}

TEST_F(Q3DDisplayListModelTest, MaterialMode3000RecomputesTheWordsFromMAT3) {
  Q3DModelWriter w;
  w.kind = "bdl4";
  w.display_lists = 1;
  w.textures = true;
  w.tex_gen_count = 2;
  // 0x3000 joins 0x1000 and 0x2000. The materials are still locked, but their matrix words are
  // computed from the MAT3 entries.
  Q3DModelData* data = loadDL(w, 0x3000);
  ASSERT_NE(data, nullptr);
  Q3DMaterial* m = data->getMaterialTable().getMaterialNodePointer(0);
  EXPECT_NE(dynamic_cast<Q3DLockedMaterial*>(m), nullptr);
  // Two texgens with matrix 60 and the defaults: the identity words.
  EXPECT_EQ(m->mCurrentMtx[0], 0x3CF3CF00u);
  EXPECT_EQ(m->mCurrentMtx[1], 0x00F3CF3Cu);
}

TEST_F(Q3DDisplayListModelTest, PatchedModeMakesPatchedMaterialsOverTheLists) {
  Q3DModelWriter w;
  w.kind = "bdl4";
  w.display_lists = 2;
  w.material_entries = 2;
  // Both materials use entry 0, which is what makes their merge keys equal at the end of the test.
  w.material_remap = {0, 0};
  w.textures = true;
  // The entries' stage count index is the default: the patched block holds
  // it at its eight stages.
  w.default_entry = true;
  w.script = {{0x10, 0}, {1, 0}, {0x11, 0}, {0x12, 0}, {0x11, 1}, {2, 0}, {0, 0}};
  Q3DModelData* data = loadDL(w, 0x2000);
  ASSERT_NE(data, nullptr);
  const Q3DMaterialTable& t = data->getMaterialTable();
  ASSERT_EQ(t.getMaterialNum(), 2);
  EXPECT_FALSE(t.isLocked());
  for (std::uint16_t i = 0; i < 2; ++i) {
    Q3DMaterial* m = t.getMaterialNodePointer(i);
    EXPECT_NE(dynamic_cast<Q3DPatchedMaterial*>(m), nullptr);
    EXPECT_EQ(m->mColorBlock->getType(), Q3DTypeCode('C', 'L', 'O', 'N'));
    EXPECT_EQ(m->mTexGenBlock->getType(), Q3DTypeCode('T', 'G', 'P', 'T'));
    EXPECT_EQ(m->mTevBlock->getType(), Q3DTypeCode('T', 'V', 'P', 'T'));
    EXPECT_EQ(m->mPEBlock->getType(), Q3DTypeCode('P', 'E', 'F', 'L'));
    // The stored count 0xFF is cut to what the block can hold, 8 here against 16 in the full
    // block, so loops over the stages stay inside its arrays.
    EXPECT_EQ(m->mTevBlock->getTevStageNum(), 8);
    ASSERT_NE(m->mSharedDisplayList, nullptr);
    // Words from MAT3 (no texgens): the identity words, not MDL3's.
    EXPECT_EQ(m->mCurrentMtx[0], 0x3CF3CF00u);
  }
  // Equal entries merge.
  EXPECT_EQ(t.getMaterialNodePointer(0)->mDiffFlag, t.getMaterialNodePointer(1)->mDiffFlag);
}

TEST_F(Q3DDisplayListModelTest, MalformedListsAreRefused) {
  struct Case {
    const char* name;
    std::function<void(std::vector<std::uint8_t>&)> damage;
  };
  const Case cases[] = {
      {"list past the block",
       [](auto& f) {
         const std::size_t mdl = blockAt(f, "MDL3");
         // The word at 12 leads to the list records, and the second word of a record is the
         // length. 0x10000 reaches beyond the block.
         put32(f, mdl + get32(f, mdl + 12) + 4, 0x10000);
       }},
      {"patch offset past the list",
       [](auto& f) {
         const std::size_t mdl = blockAt(f, "MDL3");
         // The lists are 64 bytes long, so 65 is the smallest offset that lies wholly past the
         // end.
         put16(f, mdl + get32(f, mdl + 16) + 6, 65);
       }},
      {"count past the tables",
       [](auto& f) {
         const std::size_t mdl = blockAt(f, "MDL3");
         // The count is the 16-bit value at 8. With 0x4000 = 16384 lists claimed, the tables would
         // have to run far beyond the block, so the count must be checked before they are walked.
         put16(f, mdl + 8, 0x4000);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Q3DModelWriter w;
    w.kind = "bdl4";
    w.material_block = "";
    w.display_lists = 1;
    std::vector<std::uint8_t> file = w.build();
    c.damage(file);
    std::uint8_t* bytes = image(file);
    // As in the refusal test above, taken once the image is in place, so that only the loader's
    // own allocations count.
    const std::uint32_t before = mRoot->getTotalFreeSize();
    EXPECT_EQ(Q3DModelLoader::loadBinaryDisplayList(bytes, mSize, 0x1000), nullptr);
    EXPECT_EQ(mRoot->getTotalFreeSize(), before);
  }
}

}  // namespace

// Model instances: building one from loaded model data, the joint walk,
// entry into the draw buffers, the view calculation and its two matrix
// sets, and the end-to-end road to the command stream.
#include "Quarto/Q3D/Q3DModel.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cstring>
#include <vector>

#include "Quarto/Q3D/Q3DAnm.h"
#include "Quarto/Q3D/Q3DAnmLoader.h"
#include "Quarto/QKernel/QKRHeap.h"
#include "Quarto/Q3D/Q3DDisplayListObj.h"
#include "Quarto/Q3D/Q3DDrawBuffer.h"
#include "Quarto/Q3D/Q3DJoint.h"
#include "Quarto/Q3D/Q3DMaterial.h"
#include "Quarto/Q3D/Q3DMatBlock.h"
#include "Quarto/Q3D/Q3DMaterialAnm.h"
#include "Quarto/Q3D/Q3DModelData.h"
#include "Quarto/Q3D/Q3DModelLoader.h"
#include "Quarto/Q3D/Q3DMtxBuffer.h"
#include "Quarto/Q3D/Q3DMtxCalc.h"
#include "Quarto/Q3D/Q3DMtxUtil.h"
#include "Quarto/Q3D/Q3DPacket.h"
#include "Quarto/Q3D/Q3DShape.h"
#include "Quarto/Q3D/Q3DSys.h"
#include "Quarto/Q3D/Q3DTevBlock.h"
#include "Quarto/Q3D/Q3DUMtxAnmCacheTable.h"
#include "Quarto/Q3D/Q3DVtxColorCalc.h"
#include "Quarto/QKernel/QKRExpHeap.h"
#include "Quarto/harness/KitHarness.h"
#include "qstl/present.h"
#include "support/q3d_anim_writer.h"
#include "support/q3d_model_writer.h"
#include "vesper/mtx/mtx.h"
#include "vesper/vx/shadow.h"
#include "vx/fifo/fifo.h"

namespace {

using test_support::Q3DModelWriter;

// Compares the twelve elements of a 3x4 matrix one by one and names the row and column that
// differ. A tolerance of 0 demands equal values, and tests pass it where the expected matrix is
// built by the same arithmetic as the model's.
void expectMtx(const float (*got)[4], const float (*want)[4], float tolerance = 1e-5f) {
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(got[r][c], want[r][c], tolerance) << r << "," << c;
  }
}

// A joint animation of `joints` joints: joint 0's y rotation keyed from 0
// at frame 0 to 0x4000 at frame 20, tangent 0; every other track empty.
std::vector<std::uint8_t> yRotationAnimation(std::uint16_t joints, std::int16_t frames = 20) {
  // The frame count goes into the block header while the keys stay put, so a 6-frame animation
  // still has its last key at frame 20 and covers only the start of the turn.
  test_support::BeWriter table;
  for (std::uint16_t j = 0; j < joints; ++j) {
    // Nine tracks of three u16 values make 54 bytes per joint. The first value of a track is its
    // key count: the middle track of axis 1 in joint 0 gets 2, and the rest get 0.
    for (int axis = 0; axis < 3; ++axis) {
      table.u16(0).u16(0).u16(0);
      table.u16(j == 0 && axis == 1 ? 2 : 0).u16(0).u16(0);
      table.u16(0).u16(0).u16(0);
    }
  }
  test_support::AnimBlock b("ANK1");
  b.u8(8, 2).u16(10, static_cast<std::uint16_t>(frames)).u16(12, joints).u16(16, 6);
  // Two keys of three values each: frame, value, tangent. So (0, 0, 0) is followed by (20, 0x4000,
  // 0).
  b.table(20, table).table(28, test_support::s16s({0, 0, 0, 20, 0x4000, 0}));
  return test_support::anim_file("bck1", {b.finish()});
}

// Gives each test a fresh root heap, reset global draw state and two draw buffers hooked into
// q3dSys. The model code works through those globals, so tests read results back from q3dSys, from
// mOpa and mXlu, or from the model's matrix buffer.
class Q3DModelTest : public kit_test::KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    mRoot = kit().createRoot();
    QKRHeap::makeCurrent(mRoot);
    // The reset comes before the draw buffers are hooked in below, so that it cannot undo the
    // hook-up.
    q3dSys.reset();
    std::memset(&q3dCalcState, 0, sizeof q3dCalcState);
    mOpa.allocBuffer(8);
    mXlu.allocBuffer(8);
    q3dSys.mDrawBuffer[0] = &mOpa;
    q3dSys.mDrawBuffer[1] = &mXlu;
  }
  void TearDown() override {
    // q3dSys holds pointers to mOpa and mXlu, which are members of this fixture, so it is reset
    // while they still exist.
    q3dSys.reset();
    KitTest::TearDown();
  }
  // Builds the file image, copies it to the test heap at 32-byte alignment and loads the copy. The
  // copy is not freed here, so model data that points into it stays usable. A failed load is
  // reported with the loader's message but still returns null, which is why callers assert on the
  // result.
  Q3DModelData* load(const Q3DModelWriter& w, std::uint32_t flags = 0) {
    mFiles.push_back(w.build());
    std::vector<std::uint8_t>& file = mFiles.back();
    auto* bytes = static_cast<std::uint8_t*>(QKRHeap::alloc(static_cast<std::uint32_t>(file.size()), 32, mRoot));
    std::memcpy(bytes, file.data(), file.size());
    Q3DModelData* data = Q3DModelLoader::loadModel(bytes, static_cast<std::uint32_t>(file.size()), flags);
    EXPECT_NE(data, nullptr) << Q3DModelLoader::lastError();
    return data;
  }
  // A new instance must be initialised before it is given model data. Several instances may be
  // made from one Q3DModelData; they share its materials, shapes and joints, so a change made
  // through one is seen by the others.
  Q3DModel* instance(Q3DModelData* data, std::uint32_t packetFlags = 0, std::uint32_t views = 1) {
    auto* model = new (4) Q3DModel;  // on the test heap, as the game makes it
    model->initialize();
    EXPECT_EQ(model->setModelData(data, packetFlags, views), 0);
    return model;
  }
  Q3DAnmTransform* animation(std::vector<std::uint8_t>& file) {
    return static_cast<Q3DAnmTransform*>(Q3DAnmLoader::load(file.data(), static_cast<std::uint32_t>(file.size())));
  }
  // Counts the packets linked into the buckets by following each chain to its end. The shape
  // packets under a material packet are not followed, so a visible one-material model counts as 1.
  std::uint32_t bucketCount(const Q3DDrawBuffer& b) const {
    std::uint32_t n = 0;
    for (std::uint32_t i = 0; i < b.mBufSize; ++i) {
      for (Q3DPacket* p = b.mBuffer[i]; p != nullptr; p = p->mNext) ++n;
    }
    return n;
  }

  QKRExpHeap* mRoot = nullptr;
  Q3DDrawBuffer mOpa, mXlu;
  // Keeps every built image until the test ends. When the outer vector grows it moves the inner
  // ones, and their bytes stay where they are.
  std::vector<std::vector<std::uint8_t>> mFiles;
};

TEST_F(Q3DModelTest, SetModelDataBuildsTheInstanceByPacketFlags) {
  Q3DModelWriter w;
  w.joints = 2;
  Q3DModelData* data = load(w);
  ASSERT_NE(data, nullptr);
  struct Row {
    std::uint32_t flags;
    bool shared, doubled;
  };
  // With flags 0 the packet owns a list with two separate buffers. kSingleDL gives it a list whose
  // two buffer pointers are equal, and kSharedDL makes it use the material's own list, which has
  // two.
  for (Row r : {Row{0, false, true}, Row{Q3DModel::kSingleDL, false, false},
                Row{Q3DModel::kSharedDL, true, true}}) {
    SCOPED_TRACE(r.flags);
    Q3DModel* model = instance(data, r.flags, 2);
    ASSERT_NE(model->mMtxBuffer, nullptr);
    EXPECT_EQ(model->mMtxBuffer->mViewCount, 2u);
    // The first index is the matrix set and the second the view, so [1][1] is the last corner of a
    // two-view buffer.
    EXPECT_NE(model->mMtxBuffer->mDrawMtx[1][1], nullptr);
    Q3DMatPacket* p = model->getMatPacket(0);
    ASSERT_NE(p, nullptr);
    Q3DMaterial* m = data->mMaterialTable.getMaterialNodePointer(0);
    EXPECT_EQ(p->mMaterial, m);
    EXPECT_EQ(p->mInitShapePacket, model->getShapePacket(0));
    ASSERT_NE(p->mDisplayList, nullptr);
    EXPECT_EQ(p->mDisplayList == m->mSharedDisplayList, r.shared);
    EXPECT_EQ(p->mDisplayList->mBuffer0 != p->mDisplayList->mBuffer1, r.doubled);
    EXPECT_EQ(model->getShapePacket(0)->mShape, data->mShapeTable.getShapeNodePointer(0));
    EXPECT_EQ(model->getShapePacket(0)->mMtxBuffer, model->mMtxBuffer);
    // Shape packets start out on the system view matrix. The view calculation in mode 2 later
    // points them at the model's mInternalView instead.
    EXPECT_EQ(model->getShapePacket(0)->mBaseMtx, q3dSys.mViewMtx);
    EXPECT_EQ(model->mVertexBuffer.mVtxData, &data->mVertexData);
    EXPECT_EQ(model->mVertexBuffer.mCurrentVtxPos, data->mVertexData.mVtxPosArray);
  }
  // Model data without shapes or materials leaves both arrays null.
  Q3DModelData empty;
  Q3DModel* bare = instance(&empty);
  EXPECT_EQ(bare->mShapePacket, nullptr);
  EXPECT_EQ(bare->mMatPacket, nullptr);
  // With null packet arrays and no joints these three calls have nothing to work on. The test is
  // that they return.
  bare->calc();
  bare->entry();
  bare->viewCalc();
}

TEST_F(Q3DModelTest, CalcWalksTheJointsFromTheBaseTransform) {
  Q3DModelWriter w;
  w.joints = 3;  // joint i translated by (i, 0, 0), 1 and 2 children of 0
  Q3DModelData* data = load(w);
  ASSERT_NE(data, nullptr);
  Q3DModel* model = instance(data);
  model->mBaseScale[0] = model->mBaseScale[1] = model->mBaseScale[2] = 2.0f;
  // A base translation shows the order of the product: the scale doubles the joint's offset of 2
  // to 4 but leaves the 5 alone, so joint 2 ends up at (4, 5, 0).
  model->mBaseMtx[1][3] = 5.0f;
  model->calc();
  // Joint 2 (rest: y rotation 0x2000, translation (2, 0, 0)) under joint 0
  // at the origin: base x diag(2) x its local matrix.
  Mtx local2, want;
  Q3DMakeRotTransMtxFromAngles(0, 0x2000, 0, 2, 0, 0, local2);
  const Mtx scaledBase = {{2, 0, 0, 0}, {0, 2, 0, 5}, {0, 0, 2, 0}};
  vesper::mtx::concat(scaledBase, local2, want);
  expectMtx(model->mMtxBuffer->mJointMtx[2], want);
  // Flag 2: unit scale and identity base.
  model->mFlags = Q3DModel::kUnitBase;
  // The scale of 2 and the offset of 5 are still stored in the model. Getting the bare local
  // matrix back, at (2, 0, 0), proves that the flag makes the walk ignore them.
  model->calc();
  expectMtx(model->mMtxBuffer->mJointMtx[2], local2);
  EXPECT_EQ(q3dSys.mModel, model);
}

TEST_F(Q3DModelTest, JointRotationAtFrame15IsTheHermiteValue) {
  Q3DModelData* data = load(Q3DModelWriter{});
  ASSERT_NE(data, nullptr);
  Q3DModel* model = instance(data);
  std::vector<std::uint8_t> file = yRotationAnimation(1);
  Q3DAnmTransform* anm = animation(file);
  ASSERT_NE(anm, nullptr);
  Q3DMtxCalc* calc = Q3DMtxCalcAnimation<>::create(0, anm);
  // The calculator is set on the joint in the shared model data, not on the instance, and the test
  // keeps ownership of it.
  data->mJointTree.getJointNodePointer(0)->mMtxCalc = calc;
  anm->setFrame(15.0f);
  model->calc();
  // The same track and keys as in the animation file, in native byte order, so the interpolation
  // function can be called directly for comparison.
  const std::uint16_t track[3] = {2, 0, 0};
  const std::int16_t keys[6] = {0, 0, 0, 20, 0x4000, 0};
  const float hermite = Q3DGetKeyFrameInterpolation(15.0f, reinterpret_cast<const std::uint8_t*>(track), keys);
  // Frame 15 of 20 gives u = 0.75, and 3 x 0.5625 - 2 x 0.421875 = 0.84375. Times 0x4000 (16384)
  // this is 13824, a whole number, so the cast to an integer angle below loses nothing.
  EXPECT_FLOAT_EQ(hermite, 0x4000 * 0.84375f);  // u = 0.75: 3u^2 - 2u^3
  Mtx want;
  Q3DMakeRotTransMtxFromAngles(0, static_cast<std::int16_t>(static_cast<std::int32_t>(hermite)), 0, 0, 0, 0, want);
  expectMtx(model->mMtxBuffer->mJointMtx[0], want, 0.0f);
  QKRDelete(calc);
  QKRDelete(anm);
}

TEST_F(Q3DModelTest, AJointsOwnCalculatorServesItsChildrenButNotItsSiblings) {
  // 0 -> 1 -> 2 (grandchild with its own calculator) -> 3, and 4 a later
  // sibling of 2: 3 uses 2's calculator, 4 the tree's again.
  Q3DModelWriter w;
  w.joints = 5;
  // The pairs are an operation and an index: 0x10 places a joint, 0x11 a material, 0x12 a shape, 1
  // goes down to the children of the last node, 2 goes back up and 0 ends the script. The 2 after
  // joint 3 returns to the level of joint 2, which makes joint 4 its sibling.
  w.script = {{0x10, 0}, {1, 0}, {0x11, 0}, {1, 0}, {0x12, 0}, {2, 0}, {0x10, 1}, {1, 0},
              {0x10, 2}, {1, 0}, {0x10, 3}, {2, 0}, {0x10, 4}, {2, 0}, {2, 0}, {0, 0}};
  Q3DModelData* data = load(w);
  ASSERT_NE(data, nullptr);
  Q3DModel* model = instance(data);
  std::vector<std::uint8_t> file = yRotationAnimation(5);
  Q3DAnmTransform* anm = animation(file);
  ASSERT_NE(anm, nullptr);
  Q3DMtxCalc* calc = Q3DMtxCalcAnimation<>::create(0, anm);
  data->mJointTree.getJointNodePointer(2)->mMtxCalc = calc;
  model->calc();
  // The animation's tracks of joints 2 and 3 are empty (unit scale, no
  // rotation or translation): the joints it drives lose their rest
  // translation (i, 0, 0); joint 4, after it, keeps its own.
  const Q3DMtx34* j = model->mMtxBuffer->mJointMtx;
  // An empty set of tracks gives an identity local matrix, so joint 2 equals its parent. Joint 3
  // then equals joint 2, and so joint 1 as well. Had joint 3 gone back to the tree's calculator,
  // its rest translation of 3 would show.
  expectMtx(j[2], j[1], 0.0f);
  expectMtx(j[3], j[1], 0.0f);
  Mtx local4, want4;
  // Joint 4's expected matrix comes from its rest transform, with joint 1 as parent. This fails if
  // joint 2's calculator is still in force after its subtree has been left.
  Q3DMakeRotTransMtx(data->mJointTree.getJointNodePointer(4)->mTransformInfo, local4);
  vesper::mtx::concat(j[1], local4, want4);
  expectMtx(j[4], want4);
  QKRDelete(calc);
  QKRDelete(anm);
}

TEST_F(Q3DModelTest, ViewCalcSwapsTheSetsAndComputesByFlags) {
  Q3DModelWriter w;
  w.joints = 2;
  Q3DModelData* data = load(w);
  ASSERT_NE(data, nullptr);
  Q3DModel* model = instance(data);
  model->calc();
  // A view that both turns and moves keeps the two computed cases apart: a plain copy of the joint
  // matrix cannot pass for the product with the view.
  Q3DMakeRotTransMtxFromAngles(0, 0x2000, 0, 1, 2, 3, q3dSys.mViewMtx);
  Q3DMtxBuffer* b = model->mMtxBuffer;
  // Draw matrix 0 belongs to the joint named by this index, so the expected value is built from
  // that joint's matrix.
  const std::uint16_t index0 = data->mJointTree.mDrawMtxData.mIndices[0];
  struct Row {
    std::uint32_t flags;
    bool computed;
  };
  // The low two bits pick the result: 0 gives view x joint, 1 a plain copy of the joint matrix and
  // 3 no computation. 0xC also suppresses it although its low bits are 0. The sets are swapped in
  // all four cases.
  for (Row r : {Row{0, true}, Row{1, true}, Row{3, false}, Row{0xC, false}}) {
    SCOPED_TRACE(r.flags);
    model->mFlags = r.flags;
    Q3DMtx34* before[2] = {b->mDrawMtx[0][0], b->mDrawMtx[1][0]};
    // The view calculation swaps first and then writes to the new current set. This fills the
    // matrix that is about to become current, so 0x7F bytes survive there only if nothing was
    // computed.
    std::memset(before[0], 0x7F, sizeof(Q3DMtx34));
    model->viewCalc();
    EXPECT_EQ(b->mDrawMtx[1][0], before[0]);
    EXPECT_EQ(b->mDrawMtx[0][0], before[1]);
    if (!r.computed) {
      EXPECT_EQ(reinterpret_cast<const std::uint8_t*>(b->getDrawMtxPtr())[0], 0x7F);
      continue;
    }
    Mtx want;
    if ((r.flags & 3) == 1) {
      vesper::mtx::copy(b->mJointMtx[index0], want);
    } else {
      vesper::mtx::concat(q3dSys.mViewMtx, b->mJointMtx[index0], want);
    }
    expectMtx(b->getDrawMtxPtr()[0], want);
  }
}

TEST_F(Q3DModelTest, ModeTwoRefreshesTheInternalViewForItsShapes) {
  Q3DModelData* data = load(Q3DModelWriter{});
  ASSERT_NE(data, nullptr);
  Q3DModel* model = instance(data);
  // The mode is set before calc() so that the joint matrices are made without the base. The base
  // transform then comes in through mInternalView, as view x base x scale.
  model->mFlags = 2;
  model->mBaseScale[0] = 3.0f;
  model->mBaseMtx[2][3] = 7.0f;
  Q3DMakeRotTransMtxFromAngles(0x1000, 0, 0, 0, 0, -10, q3dSys.mViewMtx);
  model->calc();
  // Adding 0xC stops the draw matrices from being computed, but the internal view must still be
  // right because the shape packets read it.
  for (std::uint32_t flags : {2u, 2u | 0xCu}) {
    model->mFlags = flags;
    model->viewCalc();
    Mtx scaled = {{3, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 7}}, want;
    vesper::mtx::concat(q3dSys.mViewMtx, scaled, want);
    expectMtx(model->mInternalView, want);
    EXPECT_EQ(model->getShapePacket(0)->mBaseMtx, model->mInternalView);
  }
}

TEST_F(Q3DModelTest, EntrySkipsHiddenShapesAndAnimatesOnlyUnlockedPackets) {
  Q3DModelData* data = load(Q3DModelWriter{});
  ASSERT_NE(data, nullptr);
  Q3DModel* model = instance(data);
  Q3DMaterial* m = data->mMaterialTable.getMaterialNodePointer(0);
  // A texture-number animation that yields 5 in slot 0.
  const std::uint16_t slot[4] = {1, 0, 0, 0};
  const std::uint16_t number[1] = {5};
  Q3DAnmTexPattern pattern;
  pattern.mSlotCount = 1;
  pattern.mSlotTable = reinterpret_cast<const std::uint8_t*>(slot);
  pattern.mTexNoTable = reinterpret_cast<const std::uint8_t*>(number);
  Q3DMaterialAnm anm;
  anm.mTexNo[0].mAnm = &pattern;
  anm.mTexNo[0].mEnabled = 1;
  // The material, not the packet, carries the animation. Entry reads it from there, runs it if the
  // packet is unlocked and stores the pointer in the packet.
  m->mMaterialAnm = &anm;
  model->calc();

  m->mShape->mFlags |= 1;  // hidden
  // 9 is a value the animation never yields. If it is still there after entry, the animation did
  // not run; if it has become 5, it did.
  m->mTevBlock->setTexNo(0, 9);
  model->entry();
  EXPECT_EQ(bucketCount(mOpa) + bucketCount(mXlu), 0u);
  EXPECT_EQ(m->mTevBlock->getTexNo(0), 9);
  m->mShape->mFlags &= ~1u;

  // A locked packet is still entered and still gets the animation pointer, but its material's
  // texture number is left alone.
  model->lockMaterialPackets();
  model->entry();
  EXPECT_EQ(bucketCount(mOpa) + bucketCount(mXlu), 1u);
  EXPECT_EQ(m->mTevBlock->getTexNo(0), 9);
  EXPECT_EQ(model->getMatPacket(0)->mMaterialAnm, &anm);
  // Empties the buckets so that the next entry starts from unlinked packets and a count of zero.
  mOpa.frameInit();
  mXlu.frameInit();

  // Clearing the packet's flags removes the lock, so the next entry runs the animation.
  model->getMatPacket(0)->mFlags = 0;
  model->entry();
  EXPECT_EQ(m->mTevBlock->getTexNo(0), 5);
  mOpa.frameInit();
  mXlu.frameInit();

  // The "no animation" marks: never called, stored as null.
  for (std::uintptr_t mark : {std::uintptr_t{0xC0000000u}, std::uintptr_t{0xFFFFFFFFu}, ~std::uintptr_t{0}}) {
    m->mMaterialAnm = reinterpret_cast<void*>(mark);
    model->entry();
    EXPECT_EQ(model->getMatPacket(0)->mMaterialAnm, nullptr);
    mOpa.frameInit();
    mXlu.frameInit();
  }
}

TEST_F(Q3DModelTest, EntryIsNotedOnlyWhileATickIsCaptured) {
  Q3DModelData* data = load(Q3DModelWriter{});
  ASSERT_NE(data, nullptr);
  Q3DModel* model = instance(data);
  // The list of entered models is global, so it is cleared before the test counts and again at the
  // end, where it would otherwise keep a pointer to this test's model.
  qstl::present::clear_entered_models();
  std::size_t count = 0;
  model->entry();
  qstl::present::entered_models(&count);
  EXPECT_EQ(count, 0u);
  qstl::present::set_capture(1, false);
  model->entry();  // the tick's render has not ended yet
  qstl::present::set_tick_rendered(true);
  model->entry();
  qstl::present::set_capture(1, true);  // drawing an interpolated frame
  model->entry();
  // Capture state is global too and is put back before the assertions, because a failed ASSERT
  // leaves the test at once.
  qstl::present::set_capture(0, false);
  qstl::present::set_tick_rendered(false);
  const void* const* models = qstl::present::entered_models(&count);
  // Of the four entries made above, one with capture off and three with it on, exactly one note
  // may remain.
  ASSERT_EQ(count, 1u);
  EXPECT_EQ(models[0], model);
  qstl::present::clear_entered_models();
}

TEST_F(Q3DModelTest, DrawBufferDrawsTheMaterialListThenTheShapes) {
  Q3DModelData* data = load(Q3DModelWriter{});
  ASSERT_NE(data, nullptr);
  Q3DModel* model = instance(data);
  // The joint matrices come first because the view calculation reads them, and all three steps
  // must be done before the buffers are drawn.
  model->calc();
  model->entry();
  model->viewCalc();
  Q3DMatPacket* p = model->getMatPacket(0);
  Q3DShapePacket* s = model->getShapePacket(0);
  ASSERT_NE(p->mDisplayList, nullptr);
  const std::uint32_t materialBytes = p->mDisplayList->mSize;
  ASSERT_GT(materialBytes, 0u);
  // The shape packet's own list: a marker that shows where it lands.
  s->mDisplayList = new (4) Q3DDisplayListObj;
  s->mDisplayList->allocDouble(32);
  const std::uint8_t marker[4] = {0x61, 0x00, 0x00, 0x42};
  // The list is 32 bytes long but the marker only 4. Zeroing the rest keeps stray heap bytes out
  // of the stream.
  std::memset(s->mDisplayList->mBuffer0, 0, 32);
  std::memcpy(s->mDisplayList->mBuffer0, marker, 4);
  s->mDisplayList->mSize = 32;

  vesper::vx::fifo::init();
  vesper::vx::init(nullptr, 0);
  // Flushing and then clearing drops whatever the initialisation wrote, so the stream starts with
  // the first byte of the draw.
  vesper::vx::flush();
  vesper::vx::fifo::clear_buffer();
  mOpa.draw();
  mXlu.draw();
  // State may still be pending after the draw calls. The flush puts it in the stream before the
  // size is read.
  vesper::vx::flush();
  const std::uint8_t* stream = vesper::vx::fifo::buffer_data();
  const std::uint32_t size = vesper::vx::fifo::write_position();
  // The bytes are copied because the buffer belongs to the fifo, which is cleared and shut down
  // before the checks run.
  std::vector<std::uint8_t> bytes(stream, stream + size);
  vesper::vx::fifo::clear_buffer();
  vesper::vx::fifo::end_frame();
  vesper::vx::fifo::shutdown();
  ASSERT_GE(bytes.size(), materialBytes + 32);
  EXPECT_EQ(std::memcmp(bytes.data(), p->mDisplayList->mBuffer0, materialBytes), 0);
  // The shape's vertex set-up comes between the material's list and the
  // shape packet's own list.
  const auto at = std::search(bytes.begin() + materialBytes, bytes.end(), marker, marker + 4);
  ASSERT_NE(at, bytes.end());
  EXPECT_GT(at - bytes.begin(), static_cast<std::ptrdiff_t>(materialBytes));
  // Then the shape's own display list from the file.
  const Q3DShapeDraw* shapeList = static_cast<Q3DShape*>(s->mShape)->getShapeDraw(0);
  ASSERT_NE(shapeList, nullptr);
  ASSERT_GT(shapeList->mSize, 0u);
  // Searching from just past the marker proves the order as well as the presence of the shape's
  // list.
  const auto drawn = std::search(at + 4, bytes.end(), shapeList->mList, shapeList->mList + shapeList->mSize);
  EXPECT_NE(drawn, bytes.end());
}

TEST_F(Q3DModelTest, CacheTableHoldsEveryFrameOfTheCalculation) {
  Q3DModelWriter w;
  w.joints = 2;
  Q3DModelData* data = load(w);
  ASSERT_NE(data, nullptr);
  Q3DModel* model = instance(data);
  std::vector<std::uint8_t> file = yRotationAnimation(2, 6);
  Q3DAnmTransform* anm = animation(file);
  ASSERT_NE(anm, nullptr);
  Q3DJoint* first = data->mJointTree.getJointNodePointer(0);
  // Building the table runs the model's calculation with a calculator for the animation on the
  // first joint. The joint's previous one is kept here to check that it is put back.
  Q3DMtxCalc* own = first->mMtxCalc;
  Q3DUMtxAnmCacheTable table(model, anm);
  EXPECT_EQ(first->mMtxCalc, own);
  ASSERT_EQ(table.mFrameNum, 6);
  ASSERT_EQ(table.mJointNum, 2u);
  Q3DMtxCalc* calc = Q3DMtxCalcAnimation<>::create(0, anm);
  first->mMtxCalc = calc;
  // The same animation is played frame by frame through the ordinary calculation. The comparison
  // is byte for byte, so the table has to hold exactly what calc() produces, for joint 1 as well
  // as for the animated joint 0.
  for (std::uint32_t f = 0; f < 6; ++f) {
    anm->setFrame(static_cast<float>(f));
    model->calc();
    for (std::uint32_t j = 0; j < 2; ++j) {
      EXPECT_EQ(std::memcmp(table.getMatrix(f, j), model->mMtxBuffer->mJointMtx[j], sizeof(Q3DMtx34)), 0)
          << f << "," << j;
    }
  }
  // The old calculator goes back before the new one is deleted, so the joint never points at a
  // freed object while later tables are built.
  first->mMtxCalc = own;
  QKRDelete(calc);
  // Valid frames are 0 to 5. One past the end gives null, not a pointer beyond the table.
  EXPECT_EQ(table.getMatrix(6, 0), nullptr);

  // No frames: nothing filled, the first joint's calculator untouched.
  std::vector<std::uint8_t> none = yRotationAnimation(2, 0);
  Q3DAnmTransform* empty = animation(none);
  Q3DUMtxAnmCacheTable zero(model, empty);
  EXPECT_EQ(zero.mMatrices, nullptr);
  EXPECT_EQ(first->mMtxCalc, own);
  // A model without joints calculates and stores nothing.
  Q3DModelData bare;
  Q3DModel* jointless = instance(&bare);
  Q3DUMtxAnmCacheTable nothing(jointless, anm);
  EXPECT_EQ(nothing.mMatrices, nullptr);
  // A scaling rule with no animation calculator (3): the first joint
  // calculates without one and gets its own calculator back afterwards.
  Q3DModelData* ruleless = load(w, 3);
  ASSERT_NE(ruleless, nullptr);
  Q3DJoint* root = ruleless->mJointTree.getJointNodePointer(0);
  Q3DMtxCalc* rootCalc = Q3DMtxCalcAnimation<>::create(0, anm);
  root->mMtxCalc = rootCalc;
  Q3DUMtxAnmCacheTable kept(instance(ruleless), anm);
  EXPECT_EQ(root->mMtxCalc, rootCalc);
  // This model data has had a calculator set by hand, so the pointer is cleared before the object
  // is freed.
  root->mMtxCalc = nullptr;
  QKRDelete(rootCalc);
  QKRDelete(anm);
  QKRDelete(empty);
}

TEST_F(Q3DModelTest, EnvelopesFromTheFileAndTheNoViewFlag) {
  Q3DModelWriter w;
  w.joints = 2;
  // One envelope over joints 0 and 1 with weights 0.25 and 0.75, which add up to 1.
  w.envelopes = {{{0, 0.25f}, {1, 0.75f}}};
  Q3DModelData* data = load(w);
  ASSERT_NE(data, nullptr);
  Q3DModel* model = instance(data);
  model->calc();
  const Q3DMtxBuffer* b = model->mMtxBuffer;
  const Q3DJointTree& tree = data->mJointTree;
  Mtx a, c, want;
  // Each joint's matrix is first multiplied by its inverse bind matrix, and the envelope is the
  // weighted sum of the two products, element by element.
  vesper::mtx::concat(b->mJointMtx[0], tree.mInvBindMtx[0], a);
  vesper::mtx::concat(b->mJointMtx[1], tree.mInvBindMtx[1], c);
  for (int r = 0; r < 3; ++r) {
    for (int k = 0; k < 4; ++k) want[r][k] = 0.25f * a[r][k] + 0.75f * c[r][k];
  }
  expectMtx(b->mEnvMtx[0], want, 0.0f);
  // Model flag 0x10 skips the envelopes.
  std::memset(b->mEnvMtx, 0, sizeof(Q3DMtx34));
  model->mFlags = Q3DModel::kNoEnvelopes;
  model->calc();
  // The matrix was zeroed by hand, so a zero here means that calc() did not write to it.
  EXPECT_EQ(b->mEnvMtx[0][0][0], 0.0f);

  // Model flag 0x10: no draw matrices of its own and no NBT scaling.
  Q3DModelData* flat = load(w, Q3DModelData::kConcatView);
  ASSERT_NE(flat, nullptr);
  // Set by hand so that the check below can show that creating an instance clears it for
  // kConcatView data.
  flat->mNBTFlag = 1;
  Q3DModel* view = instance(flat);
  EXPECT_EQ(flat->mNBTFlag, 0);
  EXPECT_FALSE(view->mMtxBuffer->hasDrawMatrices());
  view->calc();
  view->viewCalc();
  EXPECT_EQ(view->mMtxBuffer->getDrawMtxPtr(), nullptr);
}

TEST_F(Q3DModelTest, AnimationsTakeTheirMaterialNumbersFromTheModel) {
  Q3DModelData* data = load(Q3DModelWriter{});
  ASSERT_NE(data, nullptr);
  test_support::AnimBlock b("PAK1");
  // The animation lists two materials, so the first table holds 2 x 12 zero values and the index
  // and name tables two entries each.
  b.u16(12, 10).u16(14, 2);
  b.table(24, test_support::u16s({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                  0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  // Both indices start as 7, which is neither expected result, so the search has to write both of
  // them.
  b.table(28, test_support::u16s({7, 7}));
  b.table(32, test_support::name_table({"ghost", "material0"}));
  std::vector<std::uint8_t> file = test_support::anim_file("bpk1", {b.finish()});
  auto* colour = static_cast<Q3DAnmColor*>(Q3DAnmLoader::load(file.data(), std::uint32_t(file.size())));
  ASSERT_NE(colour, nullptr);
  colour->searchUpdateMaterialID(data);
  std::uint16_t index[2];
  std::memcpy(index, colour->mMaterialIndex, sizeof index);
  // A name the model does not have gets 0xFFFF; "material0" gets its index in the model, 0.
  EXPECT_EQ(index[0], 0xFFFF);
  EXPECT_EQ(index[1], 0);
  QKRDelete(colour);
}

TEST_F(Q3DModelTest, DiffListsTextureMatricesAndColourArrays) {
  Q3DModelWriter w;
  w.colors = true;
  Q3DModelData* data = load(w);
  ASSERT_NE(data, nullptr);
  Q3DModel* model = instance(data);
  EXPECT_EQ(model->allocDiffDisplayLists(0x1000000), 0);
  EXPECT_EQ(model->mDiffFlag, 0x1000000u);
  EXPECT_NE(model->getShapePacket(0)->mDisplayList, nullptr);
  EXPECT_EQ(model->allocDiffTexMatrices(1), 0);
  ASSERT_NE(model->getShapePacket(0)->mTexMtxObj, nullptr);
  EXPECT_EQ(model->getShapePacket(0)->mTexMtxObj->mCount, 8);
  EXPECT_EQ(model->allocDiffTexMatrices(2), 5);
  // Colour arrays: a calculator gets a second array once.
  Q3DVtxColorCalc calculator;
  model->setVertexColorCalc(&calculator, 0);
  Q3DVertexBuffer& vb = model->mVertexBuffer;
  void* second = vb.mVtxColArray[1];
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(vb.mVtxColArray[0], data->mVertexData.mVtxColorArray[0]);
  // The second array starts as a copy of the file's colours, at 4 bytes each. Slot 0 goes on
  // pointing at the file's array, which is shared by all instances of the data.
  EXPECT_EQ(std::memcmp(second, data->mVertexData.mVtxColorArray[0], 4 * data->mVertexData.mColNum), 0);
  // Asking again must keep the array already made and not replace it.
  vb.allocColorArrays(1);
  EXPECT_EQ(vb.mVtxColArray[1], second);
}

TEST_F(Q3DModelTest, MaterialsWithNBTScalingGetBumpMatricesPerView) {
  Q3DModelData* data = load(Q3DModelWriter{});
  ASSERT_NE(data, nullptr);
  Q3DMaterial* m = data->mMaterialTable.getMaterialNodePointer(0);
  Q3DNBTScale* nbt = m->mTexGenBlock->getNBTScale();
  ASSERT_NE(nbt, nullptr);
  Q3DModel* plain = instance(data);
  EXPECT_EQ(data->mNBTFlag, 0);
  EXPECT_EQ(plain->mMtxBuffer->mBumpMtx[1], nullptr);
  nbt->mEnabled = 1;
  // 7 is a leftover value to be overwritten: creating the instance numbers the shapes that need
  // bump matrices from 0, and this is the first.
  m->mShape->mBumpIndex = 7;
  Q3DModel* bumped = instance(data, 0, 2);
  EXPECT_EQ(data->mNBTFlag, 1);
  EXPECT_EQ(m->mShape->mBumpIndex, 0u);
  // The bump pointers are looked up for the current view, so view 1 is chosen to show that the
  // second view has matrices too.
  bumped->mMtxBuffer->setCurrentViewNo(1);
  EXPECT_NE(bumped->mMtxBuffer->getBumpMtxPtr(0), nullptr);
  // The first index is the matrix set and the last the view. The two sets need separate memory, as
  // the draw matrices do.
  EXPECT_NE(bumped->mMtxBuffer->mBumpMtx[0][0][1], bumped->mMtxBuffer->mBumpMtx[1][0][1]);
  // Only one shape needs bump matrices, so index 1 has no entry.
  EXPECT_EQ(bumped->mMtxBuffer->getBumpMtxPtr(1), nullptr);
  // The view calculation scales the normal matrices' columns by the NBT
  // vector into the bump matrices of the view.
  nbt->mX = 2.0f, nbt->mY = 3.0f, nbt->mZ = 4.0f;
  // The scale was changed after the instance was made, so the view calculation has to read it
  // afresh.
  bumped->calc();
  bumped->viewCalc();
  // Normal and bump matrices are both stored by draw matrix index, so one index finds the matching
  // pair.
  const std::uint16_t d = data->mShapeTable.getShapeNodePointer(0)->getShapeMtx(0)->mDrawMtxIndex;
  const Q3DMtx33& normal = bumped->mMtxBuffer->getNrmMtxPtr()[d];
  const Q3DMtx33& bump = bumped->mMtxBuffer->getBumpMtxPtr(0)[d];
  for (int r = 0; r < 3; ++r) {
    // Column 0 is scaled by x, 1 by y and 2 by z, over all three rows. Scaling rows instead would
    // give other values wherever the normal matrix has entries off the diagonal.
    EXPECT_EQ(bump[r][0], normal[r][0] * 2.0f) << r;
    EXPECT_EQ(bump[r][1], normal[r][1] * 3.0f) << r;
    EXPECT_EQ(bump[r][2], normal[r][2] * 4.0f) << r;
  }
}

}  // namespace

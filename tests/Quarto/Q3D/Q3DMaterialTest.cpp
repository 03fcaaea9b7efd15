// Material display-list sizing and the worst-case build.
#include "Quarto/Q3D/Q3DMaterial.h"

#include <gtest/gtest.h>

#include <cstring>

#include "Quarto/Q3D/Q3DDisplayListObj.h"
#include "Quarto/Q3D/Q3DIndBlock.h"
#include "Quarto/Q3D/Q3DMatBlock.h"
#include "Quarto/Q3D/Q3DPacket.h"
#include "Quarto/Q3D/Q3DShape.h"
#include "Quarto/Q3D/Q3DSys.h"
#include "Quarto/Q3D/Q3DTevBlock.h"
#include "Quarto/Q3D/Q3DTexMtx.h"
#include "Quarto/Q3D/Q3DTexture.h"
#include "Quarto/QKernel/QKRExpHeap.h"
#include "Quarto/harness/KitHarness.h"
#include "vesper/vd/vd.h"
#include "vesper/vx/display_list.h"

namespace {

// Sizes and builds the display lists of whole materials, then follows single materials through
// packets, diffs, change and reset, shared lists and matrix calculation. gOverflows counts calls
// of the overflow callback that the fixture installs, and the worst-case build expects it to stay
// 0. The later tests work through q3dSys: the current material packet has to be set there before
// makeDisplayList or diff, and is cleared at the end because the packet is a local of the test.
// The list that is currently being written is likewise global, so the fixture drops it after each
// test.
int gOverflows = 0;
// Counts the overflow and makes a scratch list current for the bytes that no longer fit. Buffer
// and list object are static because current_dl still points at them after the return.
void countOverflow() {
  ++gOverflows;
  // Keep writing harmlessly: send the rest into a scratch list.
  static std::uint8_t scratch[8192];
  static VDLObj sink;
  vesper::vd::init_vdl_obj(&sink, scratch, sizeof(scratch));
  vesper::vd::current_dl = &sink;
}

class Q3DMaterialTest : public kit_test::KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    mRoot = kit().createRoot();
    QKRHeap::makeCurrent(mRoot);
    q3dSys.reset();
    gOverflows = 0;
    // The previous callback is read before it is replaced, so that TearDown can put it back.
    mOld = vesper::vd::get_overflow_callback();
    vesper::vd::set_overflow_callback(countOverflow);
  }
  void TearDown() override {
    vesper::vd::set_overflow_callback(mOld);
    // After an overflow this would still point at the scratch list, and later tests expect it to
    // be null when no list is open.
    vesper::vd::current_dl = nullptr;
    q3dSys.reset();
    KitTest::TearDown();
  }
  QKRExpHeap* mRoot = nullptr;
  vesper::vd::OverflowCallback mOld = nullptr;
};

TEST_F(Q3DMaterialTest, SizeCountsTheBuilderBytesAndRoundsUp) {
  Q3DMaterial m;
  EXPECT_EQ(m.countDisplayListSize(), 32u);  // 28 alone
  Q3DColorBlockLightOff off;
  Q3DTexGenBlock4 tg;
  Q3DTevBlock1 tev;
  Q3DPEBlockOpa pe;
  m.mColorBlock = &off;
  m.mTexGenBlock = &tg;
  m.mTevBlock = &tev;
  m.mPEBlock = &pe;
  // 34 + 254 + 168 + 30 = 486, plus 28 = 514 -> 544.
  EXPECT_EQ(m.countDisplayListSize(), 544u);
}

// Every block at its worst case: the display list sized by the material's
// own count holds the whole build.
TEST_F(Q3DMaterialTest, WorstCaseMaterialBuildsWithoutOverflow) {
  // Eight palettised textures in emulated memory.
  auto* block = static_cast<std::uint8_t*>(mRoot->allocBlock(8 * 32 + 256, 32));
  std::memset(block, 0, 8 * 32 + 256);
  for (int i = 0; i < 8; ++i) {
    std::uint8_t* h = block + 32 * i;
    h[3] = 8, h[5] = 4, h[8] = 1, h[10] = 1;
    // The offset counts from the texture's own header, so it shrinks by 32 per header and all
    // eight reach byte 256 of the block: header 0 stores 01 00, header 7 at byte 224 stores 00 20.
    const int image = 8 * 32 - 32 * i;
    h[30] = static_cast<std::uint8_t>(image >> 8), h[31] = static_cast<std::uint8_t>(image);
    // The offset at bytes 14 and 15 gets the same value, so both lead to the same zeroed data.
    h[14] = h[30], h[15] = h[31];
  }
  Q3DTexture table(8, block);
  // The TEV blocks hold texture numbers only, so the table has to be in place before a list is
  // built.
  q3dSys.mTexture = &table;

  Q3DLightObj lights[8]{};
  Q3DTexMtx mtx[8];
  Q3DTexCoordGen gen{1, 4, 30, 0};
  struct Case {
    Q3DColorBlock* color;
    Q3DTexGenBlock* texgen;
    Q3DTevBlock* tev;
  } cases[] = {
      {new (4) Q3DColorBlockLightOff, new (4) Q3DTexGenBlock4, new (4) Q3DTevBlock1},
      {new (4) Q3DColorBlockLightOn, new (4) Q3DTexGenBlockBasic, new (4) Q3DTevBlock16},
      {new (4) Q3DColorBlockAmbientOn, new (4) Q3DTexGenBlockBasic, new (4) Q3DTevBlock4},
  };
  for (const Case& c : cases) {
    Q3DMaterial m;
    m.mColorBlock = c.color;
    m.mTexGenBlock = c.texgen;
    m.mTevBlock = c.tev;
    auto* ind = new (4) Q3DIndBlockFull;
    ind->setIndTexStageNum(4);
    m.mIndBlock = ind;
    auto* pe = new (4) Q3DPEBlockFull;
    pe->getFog()->mAdjEnable = 1;
    m.mPEBlock = pe;
    // Every case gets eight of everything, including those with smaller blocks, so the setters
    // also see indices that a small block has no room for.
    for (std::uint32_t i = 0; i < 8; ++i) {
      c.color->setLight(i, &lights[i]);
      c.texgen->setTexMtx(i, &mtx[i]);
      c.texgen->setTexCoord(i, &gen);
      c.tev->setTexNo(i, static_cast<std::uint16_t>(i));
    }
    c.color->setColorChannelNum(2);
    c.texgen->setTexGenNum(8);
    c.tev->setTevStageNum(16);

    Q3DDisplayListObj list;
    // The capacity comes from the material's own count, so a count that is too low makes the build
    // overflow.
    list.allocDouble(m.countDisplayListSize());
    const std::uint32_t size = m.makeDisplayListInto(&list);
    // The counter is not reset between cases, so an overflow in one case also fails the cases
    // after it.
    EXPECT_EQ(gOverflows, 0) << c.tev->getType();
    EXPECT_LE(size, list.getCapacity());
    EXPECT_EQ(size % 32, 0u);
    // The build ends with the two XF counts: channels 2, texgens 8.
    const std::uint8_t* bytes = list.getDisplayList(0);
    const std::uint8_t counts[18] = {0x10, 0, 0, 0x10, 0x09, 0, 0, 0, 2,
                                     0x10, 0, 0, 0x10, 0x3F, 0, 0, 0, 8};
    bool found = false;
    // The bound keeps memcmp inside the list, even for a size under 18. A match counts only if at
    // most 31 bytes follow it, which is the most that padding to 32 can add.
    for (std::uint32_t at = 0; at + 18 <= size && !found; ++at) {
      found = std::memcmp(bytes + at, counts, 18) == 0 && at + 18 + 31 >= size;
    }
    EXPECT_TRUE(found);
  }
}

}  // namespace

namespace {

// Records what the calls in `body` send into the command stream.
template <typename Body>
std::uint32_t recorded(Body body) {
  alignas(32) static std::uint8_t buffer[4096];
  vesper::vx::begin_display_list(buffer, sizeof buffer);
  body();
  return vesper::vx::end_display_list();
}

class Q3DMaterialObjectTest : public Q3DMaterialTest {
 protected:
  // A material with real blocks, as a block model's factory makes it.
  Q3DMaterial* makeMaterial() {
    auto* m = new (4) Q3DMaterial;
    m->mColorBlock = new (4) Q3DColorBlockLightOff;
    m->mTexGenBlock = new (4) Q3DTexGenBlockBasic;
    m->mTevBlock = new (4) Q3DTevBlock1;
    m->mPEBlock = new (4) Q3DPEBlockOpa;
    return m;
  }
};

TEST_F(Q3DMaterialObjectTest, LockedPacketKeepsItsListAndFlags) {
  Q3DMaterial* m = makeMaterial();
  m->mDiffFlag = 0x1234;
  Q3DMatPacket packet;
  packet.allocDisplayList(m->countDisplayListSize());
  q3dSys.mCurrentMatPacket = &packet;
  // While the packet is locked, makeDisplayList neither fills the list nor copies the material's
  // flags; the packet keeps 0xFFFFFFFF from its construction.
  packet.mFlags = Q3DDrawPacket::kLocked;
  m->makeDisplayList();
  EXPECT_EQ(packet.mDiffFlag, 0xFFFFFFFFu);
  EXPECT_EQ(packet.mDisplayList->getDisplayListSize(), 0u);
  // The same call with the lock removed copies 0x1234 to the packet and fills the list.
  packet.mFlags = 0;
  m->makeDisplayList();
  EXPECT_EQ(packet.mDiffFlag, 0x1234u);
  EXPECT_GT(packet.mDisplayList->getDisplayListSize(), 0u);
  q3dSys.mCurrentMatPacket = nullptr;
}

TEST_F(Q3DMaterialObjectTest, DiffWithoutAShapeListWritesNothing) {
  Q3DMaterial* m = makeMaterial();
  Q3DMatPacket packet;
  Q3DShapePacket shape;
  packet.mInitShapePacket = &shape;
  packet.addShapePacket(&shape);
  q3dSys.mCurrentMatPacket = &packet;
  m->diff(0xFFFFFFFF);  // no diff list: nothing, no crash
  EXPECT_EQ(vesper::vd::current_dl, nullptr);
  // The list is allocated for the same flags that diff is given next.
  shape.allocDiffDisplayList(0x2000F00, 1, 1);
  m->diff(0x2000F00);
  // Gen-mode counts (10 bytes) and the texgen count (9) at least.
  EXPECT_GE(shape.mDisplayList->getDisplayListSize(), 32u);
  EXPECT_EQ(vesper::vd::current_dl, nullptr);
  q3dSys.mCurrentMatPacket = nullptr;
}

// An equal packet merged into this one heads its chain; the material's
// diff still goes into its own shape packet's list, and the merged
// shape's list keeps what its own material wrote.
TEST_F(Q3DMaterialObjectTest, DiffWritesTheOwnShapeListAfterAMerge) {
  Q3DMaterial* m = makeMaterial();
  Q3DMatPacket packet;
  Q3DShapePacket own, merged;
  own.allocDiffDisplayList(0x1, 0, 1);
  merged.allocDiffDisplayList(0x3, 0, 1);
  // diff finds its list through mInitShapePacket. The head of the chain would be wrong here,
  // because the second add puts merged in front.
  packet.mInitShapePacket = &own;
  packet.addShapePacket(&own);
  packet.addShapePacket(&merged);
  q3dSys.mCurrentMatPacket = &packet;
  m->diff(0x1);
  EXPECT_EQ(own.mDisplayList->getDisplayListSize(), 32u);  // 13 bytes padded
  EXPECT_EQ(merged.mDisplayList->getDisplayListSize(), 0u);
  q3dSys.mCurrentMatPacket = nullptr;
}

TEST_F(Q3DMaterialObjectTest, ChangeAndResetFollowTheDiffFlagBits) {
  Q3DMaterial* reference = makeMaterial();
  reference->mMode = 4;
  reference->mColorBlock->setMaterialColor(0, Q3DColor{1, 2, 3, 4});
  Q3DMaterial* m = makeMaterial();
  m->mReference = reference;
  int anm = 0;
  m->mMaterialAnm = &anm;

  // reset depends on the diff flag. Without a change before it the reference is not copied, and
  // the mode keeps its initial 1 instead of 4.
  m->reset();  // unchanged: nothing
  EXPECT_EQ(m->mMode, 1u);
  m->change();
  EXPECT_EQ(m->mDiffFlag, Q3DMaterial::kChanged);
  EXPECT_EQ(m->mMaterialAnm, nullptr);
  m->mMode = 2;
  // After change, reset restores mode and colours from the reference and clears the flag, so the 2
  // written just before is lost.
  m->reset();
  EXPECT_EQ(m->mDiffFlag, 0u);
  EXPECT_EQ(m->mMode, 4u);
  EXPECT_EQ(m->mColorBlock->getMaterialColor(0)->word(), 0x01020304u);

  // Bit 30 refuses the change.
  m->mDiffFlag = Q3DMaterial::kNoChange | 5;
  m->mMaterialAnm = &anm;
  m->change();
  EXPECT_EQ(m->mDiffFlag, Q3DMaterial::kNoChange | 5);
  EXPECT_EQ(m->mMaterialAnm, &anm);
}

TEST_F(Q3DMaterialObjectTest, SkipFlagSuppressesSharedListsAndNBTScales) {
  Q3DMaterial* normal = makeMaterial();
  Q3DNBTScale nbt{1, 2.0f, 3.0f, 4.0f};
  normal->mTexGenBlock->setNBTScale(nbt);
  auto* patched = new (4) Q3DPatchedMaterial;
  auto* locked = new (4) Q3DLockedMaterial;
  Q3DMaterial* all[] = {normal, patched, locked};
  for (Q3DMaterial* m : all) {
    m->mMode = 2;
    m->allocSingleSharedDisplayList(64);
    m->mSharedDisplayList->beginDL();
    // A single five-byte write, which padding turns into the 32 bytes expected below.
    Q3DVDWriteBP(0x42, 0x123456);
    m->mSharedDisplayList->endDL();
  }
  for (bool skip : {true, false}) {
    q3dSys.mFlags = skip ? Q3DSys::kSkipSharedDL : 0;
    for (Q3DMaterial* m : all) {
      q3dSys.mNBTScale = nullptr;
      // Cleared first to prove that loadSharedDL sets the material mode even when the skip flag
      // suppresses the list.
      q3dSys.mMatMode = 0;
      const std::uint32_t size = recorded([&] { m->loadSharedDL(); });
      EXPECT_EQ(q3dSys.mMatMode, 2u);
      EXPECT_EQ(size, skip ? 0u : 32u);
      // Only the normal material has an NBT scale to load.
      EXPECT_EQ(q3dSys.mNBTScale != nullptr, !skip && m == normal);
      // Cleared again so that the next check sees what load does without help from loadSharedDL.
      q3dSys.mNBTScale = nullptr;
      m->load();
      EXPECT_EQ(q3dSys.mNBTScale != nullptr, !skip && m == normal);
    }
  }
}

TEST_F(Q3DMaterialObjectTest, CurrentMatrixWordsFromTexgenMatricesIntoTheShape) {
  Q3DMaterial* m = makeMaterial();
  Q3DShape shape;
  m->mShape = &shape;
  const std::uint8_t matrices[8] = {30, 33, 36, 39, 42, 45, 48, 51};
  for (std::uint32_t i = 0; i < 8; ++i) {
    const Q3DTexCoordGen g{1, 4, matrices[i], 0};
    m->mTexGenBlock->setTexCoord(i, &g);
    // The loaded ids differ from the matrix ids on purpose, so the two halves of the test cannot
    // pass with the wrong source.
    m->mTexGenBlock->getTexCoord(i)->loadedMtx = i < 4 ? 0 : 60;
  }
  const float identity[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
  m->calc(identity);
  // Each id takes six bits. The low six of the first word are left at 0 and texgens 0 to 3 follow
  // from bit 6; texgens 4 to 7 start at bit 0 of the second word.
  EXPECT_EQ(shape.mCurrentMtx[0], 30u << 6 | 33u << 12 | 36u << 18 | 39u << 24);
  EXPECT_EQ(shape.mCurrentMtx[1], 42u | 45u << 6 | 48u << 12 | 51u << 18);
  // Post-transform matrices take the loaded ids.
  q3dSys.mFlags = Q3DSys::kPostTexMtx;
  m->calcCurrentMtx();
  // The first four loaded ids are 0. The other four are 60, or 111100 in binary, and four of those
  // side by side make 0x00F3CF3C.
  EXPECT_EQ(m->mCurrentMtx[0], 0u);
  EXPECT_EQ(m->mCurrentMtx[1], 0x00F3CF3Cu);
}

TEST_F(Q3DMaterialObjectTest, TexgenCalculationPicksItsInputByMode) {
  // Mode 2 (F4 clear) passes the model matrix V; mode 4 the identity; the
  // post form of mode 2 loads id 0 with the view's inverse.
  Q3DTexGenBlockBasic block;
  Q3DTexMtx mtx;
  mtx.mMode = 2;
  mtx.mProjection = 1;
  // Unit scale and no rotation or shift, with the identity effect matrix below, so the result
  // shows the input matrix alone.
  mtx.mSRT = Q3DTextureSRTInfo{1.0f, 1.0f, 0, 0, 0.0f, 0.0f};
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) mtx.mEffect[r][c] = r == c ? 1.0f : 0.0f;
  }
  block.setTexMtx(0, &mtx);
  const Q3DTexCoordGen g{1, 4, 30, 0};
  block.setTexCoord(0, &g);
  const float v[3][4] = {{1, 0, 0, 5}, {0, 1, 0, 6}, {0, 0, 1, 7}};
  block.calc(v);
  EXPECT_EQ(block.getTexCoord(0)->loadedMtx, 30);
  // 5 is the x translation of v, which shows that mode 2 used it. Mode 4 ignores v, so the value
  // falls to 0.
  EXPECT_FLOAT_EQ(mtx.mMtx[0][3], 5.0f);
  mtx.mMode = 4;
  block.calc(v);
  EXPECT_FLOAT_EQ(mtx.mMtx[0][3], 0.0f);
  mtx.mMode = 2;
  // Moving the view by 2 makes the inverse move by -2, which cannot be confused with the 5 from v.
  q3dSys.mViewMtx[0][3] = 2.0f;
  block.calcPost(v);
  EXPECT_EQ(block.getTexCoord(0)->loadedMtx, 0);
  EXPECT_FLOAT_EQ(mtx.mMtx[0][3], -2.0f);
  block.calcPostWithoutView(v);
  EXPECT_EQ(block.getTexCoord(0)->loadedMtx, 0);
  mtx.mMode = 40;
  block.calcPostWithoutView(v);
  // In this form mode 40 loads the identity id 60 instead of id 0, so the coordinate gets no post
  // matrix.
  EXPECT_EQ(block.getTexCoord(0)->loadedMtx, 60);
}

}  // namespace

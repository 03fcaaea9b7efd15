// Draw buffers: depth buckets, material merging, walk orders, diff list
// sizes and material merge keys.
#include "Quarto/Q3D/Q3DDrawBuffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Quarto/Q3D/Q3DDisplayListObj.h"
#include "Quarto/Q3D/Q3DMaterial.h"
#include "Quarto/Q3D/Q3DPacket.h"
#include "Quarto/Q3D/Q3DSys.h"
#include "Quarto/Q3D/Q3DTevBlock.h"
#include "Quarto/Q3D/Q3DTexture.h"
#include "Quarto/QKernel/QKRExpHeap.h"
#include "Quarto/harness/KitHarness.h"
#include "vesper/os/memory.h"

namespace {

std::vector<std::string>* gDrawn = nullptr;

class NamedMatPacket : public Q3DMatPacket {
 public:
  explicit NamedMatPacket(std::string name) : mName(std::move(name)) {}
  void draw() override { gDrawn->push_back(mName); }
  std::string mName;
};

// A material whose TEV block binds texture `texNo` (0xFFFF: none) as its
// texture 0, the texture the material sort keys on.
struct TexturedMaterial {
  explicit TexturedMaterial(std::uint16_t texNo) {
    tev.setTexNo(0, texNo);
    material.mTevBlock = &tev;
  }
  Q3DTevBlock1 tev;
  Q3DMaterial material;
};

class Q3DDrawBufferTest : public kit_test::KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    QKRHeap::makeCurrent(kit().createRoot());
    q3dSys.reset();
    gDrawn = &mDrawn;
  }
  void TearDown() override {
    gDrawn = nullptr;
    q3dSys.reset();
    KitTest::TearDown();
  }
  std::vector<std::string> mDrawn;
};

TEST_F(Q3DDrawBufferTest, DefaultsAndDepthBuckets) {
  Q3DDrawBuffer buf;
  EXPECT_EQ(buf.mBufSize, 32u);
  EXPECT_EQ(buf.mZRatio, 312.46875f);
  ASSERT_EQ(buf.allocBuffer(32), 0);
  struct Row {
    float z;
    std::uint32_t bucket;
  } rows[] = {
      {1.0f + 312.46875f, 31},  // nearest bucket
      {-5.0f, 31},              // behind the camera
      {10000.0f - 312.46875f, 0},
      {20000.0f, 0},
      {700.0f, 31 - 2},         // 700 / 312.47 = 2.24
      {9000.0f, 31 - 28},
  };
  for (const Row& r : rows) EXPECT_EQ(buf.zBucket(r.z), r.bucket) << r.z;

  // near above far / (count + 1): the quotient can pass the last index.
  buf.mNear = 5000.0f;
  buf.mFar = 10000.0f;
  buf.allocBuffer(4);  // ratio 1250
  EXPECT_EQ(buf.zBucket(8700.0f), 0u);  // 6.96 clamps to index 3
  EXPECT_EQ(buf.zBucket(6300.0f), 0u);  // 5.04 clamps too
  EXPECT_EQ(buf.zBucket(6250.0f), 3u);  // at near + ratio
}

TEST_F(Q3DDrawBufferTest, DepthSortTakesTheMatrixOriginThroughTheView) {
  Q3DDrawBuffer buf;
  buf.mSortMode = Q3DDrawBuffer::kSortZ;
  buf.allocBuffer(32);
  const float joint[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, -700}};
  buf.mZMtx = joint;
  NamedMatPacket far("far");
  EXPECT_TRUE(far.entry(&buf));
  EXPECT_EQ(buf.mBuffer[29], &far);
}

TEST_F(Q3DDrawBufferTest, MaterialSortMergesEqualFlagsOnly) {
  // Two textures whose images lie 32 bytes apart: keys differ by one.
  auto* images = static_cast<std::uint8_t*>(QKRHeap::alloc(64 + 64, 32, nullptr));
  std::memset(images, 0, 128);
  images[31] = 64;       // texture 0: image at +64
  images[32 + 31] = 64;  // texture 1: image at +96
  Q3DTexture table(2, images);
  q3dSys.mTexture = &table;
  const std::uint32_t key0 = vesper::os::host_to_physical(images + 64) >> 5;

  Q3DDrawBuffer buf;
  buf.allocBuffer(32);
  Q3DShapePacket s[6];
  NamedMatPacket a("a"), b("b"), c("c"), d("d"), e("e"), f("f");
  NamedMatPacket* all[] = {&a, &b, &c, &d, &e, &f};
  for (int i = 0; i < 6; ++i) all[i]->mShapePacket = &s[i];
  TexturedMaterial tex0(0), tex1(1), none(0xFFFF);
  a.mMaterial = b.mMaterial = c.mMaterial = &tex0.material;
  a.mDiffFlag = b.mDiffFlag = 0x100;
  c.mDiffFlag = 0x200;         // same image, other flags
  d.mMaterial = &tex1.material;
  d.mDiffFlag = 0x100;         // other image, same flags
  e.mMaterial = &tex0.material;
  e.mDiffFlag = 0x80000100;    // changed: never merges
  f.mMaterial = &none.material;  // no texture: key 0
  f.mDiffFlag = 0x300;

  EXPECT_TRUE(a.entry(&buf));
  EXPECT_FALSE(b.entry(&buf));  // merged into a
  EXPECT_TRUE(c.entry(&buf));
  EXPECT_TRUE(d.entry(&buf));
  EXPECT_TRUE(e.entry(&buf));
  EXPECT_TRUE(f.entry(&buf));
  // b's shape joined a's chain at the front.
  EXPECT_EQ(a.mShapePacket, &s[1]);
  EXPECT_EQ(s[1].mNext, &s[0]);
  // a and c share a bucket, c drawn first (last entered).
  Q3DPacket** bucket = &buf.mBuffer[key0 & 31];
  EXPECT_EQ(*bucket, &c);
  EXPECT_EQ(c.mNext, &a);
  EXPECT_EQ(buf.mBuffer[(key0 + 1) & 31], &d);
  // e and f both in bucket 0 (when key0 is not 0 mod 32, only they are).
  if ((key0 & 31) != 0) {
    EXPECT_EQ(buf.mBuffer[0], &f);
    EXPECT_EQ(f.mNext, &e);
  }
  // A changed packet is never a merge target either.
  NamedMatPacket g("g");
  Q3DShapePacket gs;
  g.mShapePacket = &gs;
  g.mMaterial = &tex0.material;
  g.mDiffFlag = 0x80000100;
  EXPECT_TRUE(g.entry(&buf));
  EXPECT_EQ(e.mShapePacket, &s[4]);
  EXPECT_EQ(s[4].mNext, nullptr);

  // The key is the material's texture at entry time: a texture-pattern
  // change moves the packet to the new image's bucket next frame.
  buf.frameInit();
  tex0.tev.setTexNo(0, 1);
  EXPECT_TRUE(a.entry(&buf));
  EXPECT_EQ(buf.mBuffer[(key0 + 1) & 31], &a);
}

// A model entered again before the buffer is reset (a frame with two
// updates and no draw) must not close a bucket into a loop: each packet
// stays in it at most once and the walk ends.
TEST_F(Q3DDrawBufferTest, APacketEnteredAgainBeforeTheResetLeavesABucketThatEnds) {
  Q3DDrawBuffer buf;
  buf.allocBuffer(32);
  Q3DShapePacket s[2];
  NamedMatPacket e("e"), f("f");
  e.mShapePacket = &s[0];
  f.mShapePacket = &s[1];
  e.mDiffFlag = f.mDiffFlag = 0x80000100;  // changed: straight into bucket 0
  for (int frame = 0; frame < 3; ++frame) {
    e.entry(&buf);
    f.entry(&buf);
  }
  int steps = 0;
  int seenE = 0, seenF = 0;
  for (Q3DPacket* p = buf.mBuffer[0]; p != nullptr && steps < 10; p = p->mNext, ++steps) {
    seenE += p == &e ? 1 : 0;
    seenF += p == &f ? 1 : 0;
  }
  EXPECT_LT(steps, 10) << "the bucket closed into a loop";
  EXPECT_LE(seenE, 1);
  EXPECT_EQ(seenF, 1);
}

TEST_F(Q3DDrawBufferTest, HeadAndTailWalks) {
  Q3DDrawBuffer buf;
  buf.mSortMode = Q3DDrawBuffer::kSortZ;
  buf.allocBuffer(32);
  float m[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
  buf.mZMtx = m;
  NamedMatPacket n1("near1"), n2("near2"), far("far");
  m[2][3] = -2.0f;
  n1.entry(&buf);
  n2.entry(&buf);
  m[2][3] = -9999.0f;
  far.entry(&buf);
  buf.draw();
  EXPECT_EQ(mDrawn, (std::vector<std::string>{"far", "near2", "near1"}));
  mDrawn.clear();
  buf.mDrawMode = 1;
  buf.draw();
  EXPECT_EQ(mDrawn, (std::vector<std::string>{"near2", "near1", "far"}));
  buf.frameInit();
  mDrawn.clear();
  buf.draw();
  EXPECT_TRUE(mDrawn.empty());
}

TEST_F(Q3DDrawBufferTest, CallbackSortsAndUnsorted) {
  Q3DDrawBuffer buf;
  buf.allocBuffer(8);
  NamedMatPacket a("a"), b("b");
  Q3DShapePacket sb;
  b.mShapePacket = &sb;
  buf.mSortMode = Q3DDrawBuffer::kSortModel;
  EXPECT_FALSE(a.entry(&buf));  // no callback packet: kept by no one
  Q3DPacket callback;
  buf.mCallBackPacket = &callback;
  EXPECT_TRUE(a.entry(&buf));
  buf.mSortMode = Q3DDrawBuffer::kSortInvalid;
  EXPECT_TRUE(b.entry(&buf));
  EXPECT_EQ(callback.mFirstChild, &sb);
  EXPECT_EQ(sb.mNext, &a);
  buf.mSortMode = Q3DDrawBuffer::kSortNon;
  EXPECT_TRUE(a.entry(&buf));
  EXPECT_EQ(buf.mBuffer[0], &a);
  buf.mSortMode = 77;  // past the table: unsorted
  EXPECT_TRUE(b.entry(&buf));
  EXPECT_EQ(buf.mBuffer[0], &b);
}

TEST(Q3DDiffBufferSizeTest, OneRowPerFlagGroup) {
  struct Row {
    std::uint32_t flags, texGens, stages, bytes;
  } rows[] = {
      {0x0, 0, 0, 0},
      {0x1, 0, 0, 32},                          // 13
      {0x2, 0, 0, 32},                          // 21
      {0x3, 0, 0, 64},                          // 34
      {0x30, 0, 0, 224},                        // 3 lights: 216
      {1u << 24, 0, 0, 128},                    // 120
      {1u << 25, 0, 0, 32},                     // 19
      {1u << 27, 0, 0, 64},                     // 45
      {1u << 28, 0, 0, 64},                     // 55
      {1u << 29, 0, 0, 32},                     // 15
      {0x200, 3, 0, 160},                       // 53 x max(2, 3) = 159
      {0x1200, 1, 0, 160},                      // 61 x 2 + 10 = 132
      {0x20000, 0, 3, 384},                     // 118 x 3 = 354
      {0x4020000, 0, 3, 480},                   // + 55 x 2 = 464
      {0x20000, 0, 12, 960},                    // stages capped at 8: 944
      {0x300000, 0, 1, 32},                     // 10 x 3 = 30
      {0x8300000, 0, 1, 96},                    // + 45 + 15 = 90
  };
  for (const Row& r : rows) {
    EXPECT_EQ(Q3DCalcDiffBufferSize(r.flags, r.texGens, r.stages), r.bytes) << std::hex << r.flags;
  }
}

TEST_F(Q3DDrawBufferTest, ShapePacketListsAndTexMatrices) {
  Q3DShapePacket p;
  EXPECT_EQ(p.allocDiffDisplayList(0x3, 0, 0), 0);
  EXPECT_EQ(p.mDiffFlag, 0x3u);
  ASSERT_NE(p.mDisplayList, nullptr);
  EXPECT_EQ(p.mDisplayList->getCapacity(), 64u);
  EXPECT_EQ(p.allocDiffTexMatrices(2, 3), 5);
  EXPECT_EQ(p.mTexMtxObj, nullptr);
  EXPECT_EQ(p.allocDiffTexMatrices(0, 3), 0);
  ASSERT_NE(p.mTexMtxObj, nullptr);
  EXPECT_EQ(p.mTexMtxObj->mCount, 3);
  EXPECT_EQ(p.allocDiffTexMatrices(1, 3), 0);
  EXPECT_EQ(p.mTexMtxObj->mCount, 8);
}

TEST_F(Q3DDrawBufferTest, MergeKeysNeverCarryTheFlagBits) {
  // Equal entries share a key; a host address far above the emulated
  // memory (bits 30-35 set) still gives a key a merge can use.
  auto* mem = static_cast<char*>(vesper::os::main_memory());
  const void* inside = mem != nullptr ? mem + 0x1230 : nullptr;
  if (inside != nullptr) {
    EXPECT_EQ(Q3DMaterialMergeKey(inside, 2, true), 0x123u + 2);
    EXPECT_EQ(Q3DMaterialMergeKey(inside, 2, false), 0x1230u + 2);
  }
  const auto base = reinterpret_cast<std::uintptr_t>(mem);
  for (std::uintptr_t high : {std::uintptr_t{0xC0000000u}, std::uintptr_t{0xFFFFFFF0u},
                              std::uintptr_t{0x0000000F'C0000000ull & UINTPTR_MAX}}) {
    const void* p = reinterpret_cast<const void*>(base + high);
    for (bool shift : {true, false}) {
      for (std::uint32_t add : {0u, 5u}) {
        const std::uint32_t key = Q3DMaterialMergeKey(p, add, shift);
        EXPECT_EQ(key & 0xC0000000u, 0u) << std::hex << high;
        EXPECT_GE(static_cast<std::int32_t>(key), 0);
      }
    }
  }
  // Such keys merge: both packets non-negative and equal.
  Q3DMatPacket a, b;
  a.mDiffFlag = b.mDiffFlag = Q3DMaterialMergeKey(reinterpret_cast<const void*>(base + 0xFFFFFFF0u), 1, false);
  EXPECT_TRUE(a.isSame(&b));
}

}  // namespace

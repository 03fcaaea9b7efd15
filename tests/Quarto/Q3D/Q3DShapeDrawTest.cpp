// Shape drawing: array sizes by the nearest-array rule, NBT normals, the
// matrix-0-only flag, indexed matrix loads and shared vertex commands.
#include "Quarto/Q3D/Q3DShape.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "Quarto/Q3D/Q3DModelData.h"
#include "Quarto/Q3D/Q3DMatBlock.h"
#include "Quarto/Q3D/Q3DModelLoader.h"
#include "Quarto/Q3D/Q3DPacket.h"
#include "Quarto/Q3D/Q3DTexMtx.h"
#include "Quarto/Q3D/Q3DSys.h"
#include "Quarto/QKernel/QKRExpHeap.h"
#include "Quarto/harness/KitHarness.h"
#include "qstl/os/interrupt.h"
#include "support/q3d_model_writer.h"
#include "vesper/vx/display_list.h"

namespace {

using test_support::Q3DModelWriter;

std::vector<std::uint8_t> record(const std::function<void()>& body) {
  static std::vector<std::uint8_t> buffer(16 * 1024);
  vesper::vx::begin_display_list(buffer.data(), static_cast<std::uint32_t>(buffer.size()));
  body();
  const std::uint32_t size = vesper::vx::end_display_list();
  return {buffer.begin(), buffer.begin() + size};
}

// Where the stream's commands start, read command by command, so that an
// operand's bytes (an array's host address, a matrix word) are never taken
// for a command. A draw's vertices are not sized here: the walk ends at the
// first draw, the last command of the streams these tests record.
std::vector<std::size_t> commandStarts(const std::vector<std::uint8_t>& s) {
  std::vector<std::size_t> starts;
  for (std::size_t at = 0; at < s.size();) {
    starts.push_back(at);
    const std::uint8_t op = s[at];
    if (op >= 0x80) break;
    std::size_t length = 0;
    switch (op & 0xF8) {
      case 0x00:  // no operation
      case 0x48:  // vertex cache invalidation
        length = 1;
        break;
      case 0x08:
        length = 6;
        break;
      case 0x10:
        if (at + 3 <= s.size()) length = 5 + 4 * ((s[at + 1] << 8 | s[at + 2]) + 1u);
        break;
      case 0x20:
      case 0x28:
      case 0x30:
      case 0x38:
      case 0x60:
        length = 5;
        break;
      case 0x50:  // an array base: escape, u64 address, u32 size, u8 order
        if (at + 3 <= s.size() && ((s[at + 1] << 8 | s[at + 2]) & 0xFFF0) == 0x0010) length = 16;
        break;
      default:
        break;
    }
    if (length == 0 || at + length > s.size()) {
      ADD_FAILURE() << "unreadable command 0x" << std::hex << int{op} << " at " << std::dec << at;
      break;
    }
    at += length;
  }
  return starts;
}

// Whether a command (or a run of commands) starting with `bytes` is in the
// stream.
bool contains(const std::vector<std::uint8_t>& stream, std::initializer_list<std::uint8_t> bytes) {
  const std::vector<std::uint8_t> want(bytes);
  for (const std::size_t at : commandStarts(stream)) {
    if (at + want.size() <= stream.size() &&
        std::equal(want.begin(), want.end(), stream.begin() + static_cast<std::ptrdiff_t>(at))) {
      return true;
    }
  }
  return false;
}

class Q3DShapeDrawTest : public kit_test::KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    QKRHeap::makeCurrent(kit().createRoot());
    q3dSys.reset();
    q3dShapeState.reset();
  }
  void TearDown() override {
    q3dShapeState.reset();
    q3dSys.reset();
    KitTest::TearDown();
  }
  // The file image goes to `imageHeap` (the current heap when null), the
  // model built from it to the current heap.
  Q3DModelData* load(const Q3DModelWriter& w, std::uint32_t flags = 0,
                     QKRHeap* imageHeap = nullptr) {
    const std::vector<std::uint8_t> file = w.build();
    auto* bytes = static_cast<std::uint8_t*>(
        QKRHeap::alloc(static_cast<std::uint32_t>(file.size()), 32, imageHeap));
    std::memcpy(bytes, file.data(), file.size());
    Q3DModelData* data =
        Q3DModelLoader::loadModel(bytes, static_cast<std::uint32_t>(file.size()), flags);
    EXPECT_NE(data, nullptr) << Q3DModelLoader::lastError();
    return data;
  }
};

TEST_F(Q3DShapeDrawTest, ArraySizesReachTheNearestArrayAboveOrTheBlockEnd) {
  Q3DModelWriter w;
  w.normals = w.colors = w.tex_coords = true;
  Q3DModelData* data = load(w);
  ASSERT_NE(data, nullptr);
  const Q3DShape* shape = data->getShapeTable().getShapeNodePointer(0);
  // Positions, normals and colours each run to the next 32-byte array;
  // the texture coordinates, topmost, to the block end.
  EXPECT_EQ(shape->mArrays[0].size, 64u);
  EXPECT_EQ(shape->mArrays[0].stride, 12);
  EXPECT_EQ(shape->mArrays[1].size, 64u);
  EXPECT_EQ(shape->mArrays[2].size, 32u);
  EXPECT_EQ(shape->mArrays[2].stride, 4);
  EXPECT_EQ(shape->mArrays[4].size, 24u);
  EXPECT_EQ(shape->mArrays[4].stride, 8);
  EXPECT_EQ(shape->mArrays[3].data, nullptr);

  // Arrays in any order, the topmost outside the vertex block: the last
  // takes its count x stride.
  alignas(4) static std::uint8_t memory[256];
  Q3DVertexData v;
  v.mVtxNum = 5;
  v.mColNum = 7;
  v.mVtxColorArray[0] = memory + 16;
  v.mVtxPosArray = memory + 100;
  const std::uint32_t formats[] = {9, 1, 4, 0, 11, 1, 5, 0, 255, 0, 0, 0};
  v.mVtxAttrFmtList = reinterpret_cast<const std::uint8_t*>(formats);
  v.mBlockStart = memory;
  v.mBlockEnd = memory + 64;
  const std::uint32_t desc[] = {9, 3, 11, 3, 255, 0};
  Q3DShape manual;
  manual.mVertexData = &v;
  manual.mVtxDesc = reinterpret_cast<const std::uint8_t*>(desc);
  manual.makeVtxArrayTable();
  EXPECT_EQ(manual.mArrays[2].size, 84u);     // colours up to the positions
  EXPECT_EQ(manual.mArrays[0].size, 5u * 12);  // positions: outside the block
}

TEST_F(Q3DShapeDrawTest, NBTNormalsComeFromTheNBTArrayAndSkipTheCurrentNormals) {
  alignas(4) static std::uint8_t memory[512];
  Q3DVertexData v;
  v.mVtxNum = 3;
  v.mNrmNum = 3;
  v.mVtxPosArray = memory;
  v.mVtxNrmArray = memory + 64;
  v.mVtxNBTArray = memory + 128;
  const std::uint32_t formats[] = {9, 1, 4, 0, 10, 0, 4, 0, 255, 0, 0, 0};
  v.mVtxAttrFmtList = reinterpret_cast<const std::uint8_t*>(formats);
  const std::uint32_t desc[] = {9, 3, 25, 3, 255, 0};
  alignas(32) static std::uint8_t commands[192];
  Q3DShape shape;
  shape.mVertexData = &v;
  shape.mVtxDesc = reinterpret_cast<const std::uint8_t*>(desc);
  shape.mVtxCommands = commands;
  shape.makeVtxCommands();
  EXPECT_EQ(shape.mUsesNBT, 1);
  EXPECT_EQ(shape.mArrays[1].data, v.mVtxNBTArray);
  EXPECT_EQ(shape.mArrays[1].stride, 36);

  // The current normal array is never loaded: with the set-up cached only
  // the positions' stride (CP 0xB0) is written, no normal stride (0xB1).
  static std::uint8_t current[64];
  q3dShapeState.mVtxPos = memory;
  q3dShapeState.mVtxNrm = current;
  q3dShapeState.mVtxCommands = commands;  // set-up already loaded
  const std::vector<std::uint8_t> stream = record([&] { shape.drawFast(); });
  EXPECT_FALSE(contains(stream, {0x08, 0xB1}));
  EXPECT_TRUE(contains(stream, {0x08, 0xB0, 0x00, 0x00, 0x00, 0x0C}));
}

TEST_F(Q3DShapeDrawTest, IndexedPipelinesAndTheMatrixZeroFlag) {
  // Pipeline 0, slot 2, draw matrix 5: 0x20 0005 B018, 0x28 0005 8412.
  std::vector<std::uint8_t> stream = record([] { Q3DShapeMtx::loadIndexed(0, 2, 5); });
  EXPECT_TRUE(contains(stream, {0x20, 0x00, 0x05, 0xB0, 0x18, 0x28, 0x00, 0x05, 0x84, 0x12}));
  // Pipeline 3 with a base matrix: both immediate (12 + 9 words).
  const float base[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
  q3dShapeState.mBaseMtx = base;
  stream = record([] { Q3DShapeMtx::loadIndexed(3, 1, 5); });
  EXPECT_TRUE(contains(stream, {0x10, 0x00, 0x0B, 0x00, 0x0C}));
  EXPECT_TRUE(contains(stream, {0x10, 0x00, 0x08, 0x04, 0x09}));
  EXPECT_FALSE(contains(stream, {0x20, 0x00, 0x05}));

  // A multi-matrix group skips empty slots.
  const std::uint16_t slots[3] = {4, 0xFFFF, 6};
  Q3DShapeMtxMulti multi(0, 3, slots);
  q3dShapeState.mPipeline = 0;
  stream = record([&] { multi.load(); });
  EXPECT_TRUE(contains(stream, {0x20, 0x00, 0x04, 0xB0, 0x00}));
  EXPECT_TRUE(contains(stream, {0x20, 0x00, 0x06, 0xB0, 0x18}));
  EXPECT_FALSE(contains(stream, {0x20, 0xFF, 0xFF}));

  // Flag 0x200: the base matrix as matrix 0, no shape-matrix load.
  Q3DModelWriter w;
  Q3DModelData* data = load(w, 0x100);
  ASSERT_NE(data, nullptr);
  Q3DShape* shape = data->getShapeTable().getShapeNodePointer(0);
  ASSERT_EQ(shape->getFlags() & Q3DShape::kNoMtxArray, Q3DShape::kNoMtxArray);
  stream = record([&] { shape->draw(); });
  EXPECT_TRUE(contains(stream, {0x10, 0x00, 0x0B, 0x00, 0x00}));
  EXPECT_FALSE(contains(stream, {0x20, 0x00, 0x00, 0xB0, 0x00}));
  EXPECT_TRUE(contains(stream, {0x98, 0x00, 0x03}));
  // Without the flag the group loads draw matrix 0 by index.
  Q3DModelData* plain = load(w);
  ASSERT_NE(plain, nullptr);
  stream = record([&] { plain->getShapeTable().getShapeNodePointer(0)->draw(); });
  EXPECT_TRUE(contains(stream, {0x20, 0x00, 0x00, 0xB0, 0x00}));
  EXPECT_TRUE(contains(stream, {0x98, 0x00, 0x03}));
}

TEST_F(Q3DShapeDrawTest, AListLoadedWhereAFreedOneWasIsLoadedAgain) {
  // A section's heap holds a model whose shape's vertex commands were the
  // last loaded; the heap is let go and the next section's model, of
  // another vertex format, gets its list at the same address (the file
  // images, of different sizes, lie outside).
  QKRHeap* root = QKRHeap::getCurrentHeap();
  QKRHeap* section = QKRExpHeap::create(64 * 1024, root, false);
  ASSERT_NE(section, nullptr);
  QKRHeap::makeCurrent(section);
  Q3DModelData* before = load(Q3DModelWriter{}, 0, root);
  ASSERT_NE(before, nullptr);
  Q3DShape* old = before->getShapeTable().getShapeNodePointer(0);
  const std::uint8_t* freed = old->mVtxCommands;
  record([&] { old->loadDrawSetup(); });
  ASSERT_EQ(q3dShapeState.mVtxCommands, freed);
  QKRHeap::makeCurrent(root);
  section->destroy();

  section = QKRExpHeap::create(64 * 1024, root, false);
  ASSERT_NE(section, nullptr);
  QKRHeap::makeCurrent(section);
  Q3DModelWriter w;
  w.normals = true;
  Q3DModelData* after = load(w, 0, root);
  ASSERT_NE(after, nullptr);
  Q3DShape* shape = after->getShapeTable().getShapeNodePointer(0);
  ASSERT_EQ(shape->mVtxCommands, freed);
  const std::vector<std::uint8_t> stream = record([&] { shape->loadDrawSetup(); });
  // The new list's vertex descriptor and formats are in the stream.
  EXPECT_TRUE(contains(stream, {0x08, 0x50}));
  EXPECT_TRUE(contains(stream, {0x08, 0x70}));
  QKRHeap::makeCurrent(root);
  section->destroy();
}

TEST_F(Q3DShapeDrawTest, IdenticalVertexCommandsAreShared) {
  Q3DModelWriter w;
  w.shapes = 3;
  w.script = {{0x10, 0}, {1, 0}, {0x11, 0}, {0x12, 0}, {0x12, 1}, {0x12, 2}, {2, 0}, {0, 0}};
  Q3DModelData* data = load(w);
  ASSERT_NE(data, nullptr);
  const Q3DShapeTable& shapes = data->getShapeTable();
  const std::uint8_t* first = shapes.getShapeNodePointer(0)->mVtxCommands;
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(shapes.getShapeNodePointer(1)->mVtxCommands, first);
  EXPECT_EQ(shapes.getShapeNodePointer(2)->mVtxCommands, first);
  // The list holds the descriptor (CP 0x50) and the formats (CP 0x70).
  const std::vector<std::uint8_t> list(first, first + 192);
  EXPECT_TRUE(contains(list, {0x08, 0x50}));
  EXPECT_TRUE(contains(list, {0x08, 0x70}));
}

TEST_F(Q3DShapeDrawTest, VertexCommandBuildsLeaveInterruptsAsTheyFoundThem) {
  // The calling thread's interrupt level, read without changing it.
  const auto level = [] {
    const std::uint8_t l = qstl::os::disable_interrupts();
    qstl::os::restore_interrupts(l);
    return l;
  };
  alignas(4) static std::uint8_t memory[64];
  Q3DVertexData v;
  v.mVtxNum = 2;
  v.mVtxPosArray = memory;
  const std::uint32_t formats[] = {9, 1, 4, 0, 255, 0, 0, 0};
  v.mVtxAttrFmtList = reinterpret_cast<const std::uint8_t*>(formats);
  const std::uint32_t desc[] = {9, 3, 255, 0};
  alignas(32) static std::uint8_t commands[192];
  Q3DShape shape;
  shape.mVertexData = &v;
  shape.mVtxDesc = reinterpret_cast<const std::uint8_t*>(desc);
  shape.mVtxCommands = commands;
  ASSERT_EQ(level(), 1);
  // A build inside a caller's section with interrupts off keeps them off,
  // and a later build with them on leaves them on.
  qstl::os::disable_interrupts();
  shape.makeVtxCommands();
  EXPECT_EQ(level(), 0);
  qstl::os::enable_interrupts();
  shape.makeVtxCommands();
  EXPECT_EQ(level(), 1);
}

}  // namespace

namespace {

float xfFloat(const std::vector<std::uint8_t>& s, std::size_t at) {
  const std::uint32_t bits = static_cast<std::uint32_t>(s[at]) << 24 | s[at + 1] << 16 |
                             s[at + 2] << 8 | s[at + 3];
  float f;
  std::memcpy(&f, &bits, 4);
  return f;
}

// The words of the first XF write to `address` in the stream.
std::vector<float> xfWords(const std::vector<std::uint8_t>& s, std::uint16_t address) {
  for (const std::size_t at : commandStarts(s)) {
    if (at + 5 > s.size() || s[at] != 0x10 || (s[at + 3] << 8 | s[at + 4]) != address) continue;
    const std::size_t n = (s[at + 1] << 8 | s[at + 2]) + 1u;
    std::vector<float> words;
    for (std::size_t k = 0; k < n && at + 5 + 4 * k + 4 <= s.size(); ++k) {
      words.push_back(xfFloat(s, at + 5 + 4 * k));
    }
    return words;
  }
  return {};
}

TEST_F(Q3DShapeDrawTest, BillboardKeepsOnlyTheColumnLengths) {
  static Q3DMtx34 joints[1] = {{{2, 0, 0, 7}, {0, 3, 0, 8}, {0, 0, 0, 9}}};
  q3dShapeState.mJointMtx = joints;
  Q3DShapeMtxBBoardConcatView billboard(0);
  const std::vector<std::uint8_t> s = record([&] { billboard.load(); });
  const std::vector<float> pos = xfWords(s, 0x0000);
  ASSERT_EQ(pos.size(), 12u);
  const float expectedPos[12] = {2, 0, 0, 7, 0, 3, 0, 8, 0, 0, 0, 9};
  for (int i = 0; i < 12; ++i) EXPECT_FLOAT_EQ(pos[i], expectedPos[i]) << i;
  const std::vector<float> nrm = xfWords(s, 0x0400);
  ASSERT_EQ(nrm.size(), 9u);
  const float expectedNrm[9] = {0.5f, 0, 0, 0, 1.0f / 3, 0, 0, 0, 0};
  for (int i = 0; i < 9; ++i) EXPECT_FLOAT_EQ(nrm[i], expectedNrm[i]) << i;
}

TEST_F(Q3DShapeDrawTest, ConcatenatedNormalMatrixOfAScaledSingularJointIsZero) {
  // Joint 0 scales (scale flag 0) and is singular: its normal matrix is
  // zero; joint 1 carries no scaling (flag 1): its 3x3 part is loaded.
  static Q3DMtx34 joints[2] = {{{1, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 1, 0}},
                               {{0, -1, 0, 0}, {1, 0, 0, 0}, {0, 0, 1, 0}}};
  static const std::uint8_t flags[2] = {0, 1};
  q3dShapeState.mJointMtx = joints;
  q3dShapeState.mScaleFlags = flags;
  Q3DShapeMtxConcatView singular(0), rotation(1);
  std::vector<std::uint8_t> s = record([&] { singular.load(); });
  std::vector<float> nrm = xfWords(s, 0x0400);
  ASSERT_EQ(nrm.size(), 9u);
  for (float v : nrm) EXPECT_EQ(v, 0.0f);
  s = record([&] { rotation.load(); });
  nrm = xfWords(s, 0x0400);
  ASSERT_EQ(nrm.size(), 9u);
  EXPECT_FLOAT_EQ(nrm[1], -1.0f);
  EXPECT_FLOAT_EQ(nrm[3], 1.0f);
}

TEST_F(Q3DShapeDrawTest, ReducedDetailLoadsASlotOnceForTheSameDominantJoint) {
  Q3DModelWriter w;
  w.joints = 2;
  w.envelopes = {{{1, 0.25f}, {0, 0.75f}}};
  Q3DModelData* data = load(w);
  ASSERT_NE(data, nullptr);
  q3dSys.mModelData = data;
  // The joints lie where bits 16-23 of their address are 0x10: the array
  // base command then carries the bytes of a transform-memory load header
  // (10 xx xx 00 00), which a reader that took an operand for a command
  // would count as a load of its own.
  const std::size_t span = (std::size_t{1} << 24) + 4096;
  const std::unique_ptr<std::uint8_t[]> block(new std::uint8_t[span]);
  const auto base = reinterpret_cast<std::uintptr_t>(block.get());
  std::uintptr_t place = (base & ~std::uintptr_t{0xFFFFFF}) | 0x100000;
  if (place < base) place += std::uintptr_t{1} << 24;
  auto* joints = reinterpret_cast<Q3DMtx34*>(place);
  const Q3DMtx34 values[2] = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}},
                              {{1, 0, 0, 5}, {0, 1, 0, 0}, {0, 0, 1, 0}}};
  std::memcpy(joints, values, sizeof values);
  q3dShapeState.mJointMtx = joints;
  q3dShapeState.mEnvMtx = joints;
  q3dShapeState.mClearCachePerShape = 1;
  Q3DShapeMtx::resetLoadCache();
  // Draw matrix 2 is the envelope (dominant joint 0); slot 0 in both groups.
  const std::uint16_t slots[1] = {2};
  Q3DShapeMtxMultiConcatView group(0, 1, slots);
  const std::vector<std::uint8_t> first = record([&] { group.load(); });
  const std::vector<std::uint8_t> second = record([&] { group.load(); });
  EXPECT_EQ(xfWords(first, 0x0000).size(), 12u);
  EXPECT_TRUE(xfWords(second, 0x0000).empty());
  EXPECT_EQ(q3dShapeState.mLoadCache[0], 0);
  q3dSys.mModelData = nullptr;
}

}  // namespace

namespace {

TEST_F(Q3DShapeDrawTest, PositionTextureMatricesFollowTheModelView) {
  Q3DTexGenBlockBasic block;
  Q3DTexMtx mode3, mode1;
  mode3.mMode = 3;
  mode3.mProjection = 0;  // 3 x 4
  mode1.mMode = 1;
  mode1.mProjection = 0;
  block.setTexMtx(0, &mode3);
  block.setTexMtx(1, &mode1);
  float texture[2][3][4] = {};
  for (auto& t : texture) {
    for (int r = 0; r < 3; ++r) t[r][r] = 1.0f;
  }
  Q3DTexMtxObj obj;
  obj.mMtx = texture;
  obj.mCount = 2;
  q3dShapeState.mTexGenBlock = &block;
  q3dShapeState.mTexMtxObj = &obj;
  const float m[3][4] = {{2, 0, 0, 5}, {0, 2, 0, 6}, {0, 0, 2, 7}};
  const std::vector<std::uint8_t> s =
      record([&] { Q3DShapeMtxConcatView::loadPositionTexMatrices(m); });
  // Mode 3: T x M at texture matrix 30 (XF 0x78); mode 1 drops the
  // translation (matrix 33, XF 0x84).
  const std::vector<float> t0 = xfWords(s, 0x78);
  const std::vector<float> t1 = xfWords(s, 0x84);
  ASSERT_EQ(t0.size(), 12u);
  ASSERT_EQ(t1.size(), 12u);
  EXPECT_FLOAT_EQ(t0[3], 5.0f);
  EXPECT_FLOAT_EQ(t0[5], 2.0f);
  EXPECT_FLOAT_EQ(t1[3], 0.0f);
  EXPECT_FLOAT_EQ(t1[10], 2.0f);
  // Without a current texgen block nothing is loaded.
  q3dShapeState.mTexGenBlock = nullptr;
  EXPECT_TRUE(record([&] { Q3DShapeMtxConcatView::loadPositionTexMatrices(m); }).empty());
}

}  // namespace

namespace {

TEST(Q3DShapeBumpTest, NormalMatrixColumnsScaledPerSlot) {
  Q3DMtx33 normals[3], bumps[3] = {};
  for (int d = 0; d < 3; ++d) {
    for (int r = 0; r < 3; ++r) {
      for (int c = 0; c < 3; ++c) normals[d][r][c] = float(d + 1);
    }
  }
  const float scale[3] = {1.0f, 2.0f, 4.0f};
  const std::uint16_t slots[3] = {2, 0xFFFF, 0};
  Q3DShapeMtxMulti multi(0, 3, slots);
  multi.calcBumpMatrices(scale, normals, bumps);
  EXPECT_FLOAT_EQ(bumps[2][1][2], 12.0f);  // 3 x 4
  EXPECT_FLOAT_EQ(bumps[0][0][1], 2.0f);   // 1 x 2
  EXPECT_FLOAT_EQ(bumps[1][0][0], 0.0f);   // draw matrix 1 untouched
  Q3DShapeMtx single(1);
  single.calcBumpMatrices(scale, normals, bumps);
  EXPECT_FLOAT_EQ(bumps[1][2][1], 4.0f);
}

}  // namespace

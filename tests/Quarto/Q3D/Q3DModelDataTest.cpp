// Operations on loaded model data: shared material display lists and the
// per-joint material calculation.
#include "Quarto/Q3D/Q3DModelData.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Quarto/Q3D/Q3DDisplayListObj.h"
#include "Quarto/Q3D/Q3DMatBlock.h"
#include "Quarto/Q3D/Q3DMaterial.h"
#include "Quarto/Q3D/Q3DModelLoader.h"
#include "Quarto/Q3D/Q3DShape.h"
#include "Quarto/Q3D/Q3DSys.h"
#include "Quarto/QKernel/QKRExpHeap.h"
#include "Quarto/harness/KitHarness.h"
#include "support/q3d_model_writer.h"

namespace {

// Gives each test a fresh root heap and a reset q3dSys. load() passes no heap to its allocation,
// so the root has to be made current before the first load.
class Q3DModelDataTest : public kit_test::KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    QKRHeap::makeCurrent(kit().createRoot());
    q3dSys.reset();
  }
  void TearDown() override {
    q3dSys.reset();
    KitTest::TearDown();
  }
  Q3DModelData* load(const test_support::Q3DModelWriter& w, std::uint32_t flags = 0) {
    // Each call builds and copies a new image, because loading converts the file's bytes in place;
    // two models loaded here never share one.
    const std::vector<std::uint8_t> file = w.build();
    auto* bytes = static_cast<std::uint8_t*>(
        QKRHeap::alloc(static_cast<std::uint32_t>(file.size()), 32, nullptr));
    std::memcpy(bytes, file.data(), file.size());
    return Q3DModelLoader::loadModel(bytes, static_cast<std::uint32_t>(file.size()), flags);
  }
};

TEST_F(Q3DModelDataTest, SharedDisplayListsAreSizedBufferedAndWritten) {
  test_support::Q3DModelWriter w;
  w.material_entries = 2;
  // Opcodes 0x10, 0x11 and 0x12 name a joint, a material and a shape, 1 and 2 open and close a
  // level, and 0 ends the script. Material 1 therefore hangs on the joint without a shape, and
  // must still get a list.
  w.script = {{0x10, 0}, {1, 0}, {0x11, 0}, {0x12, 0}, {0x11, 1}, {2, 0}, {0, 0}};
  for (std::uint32_t flags : {0u, 0x40000u}) {
    Q3DModelData* data = load(w);
    ASSERT_NE(data, nullptr);
    data->allocSharedDisplayLists(flags);
    data->makeSharedDisplayLists();
    EXPECT_EQ(q3dSys.mTexture, data->getMaterialTable().getTexture());
    for (std::uint16_t i = 0; i < 2; ++i) {
      const Q3DMaterial* m = data->getMaterialTable().getMaterialNodePointer(i);
      ASSERT_NE(m->mSharedDisplayList, nullptr);
      const Q3DDisplayListObj& list = *m->mSharedDisplayList;
      EXPECT_EQ(list.getCapacity(), m->countDisplayListSize());
      EXPECT_GT(list.getDisplayListSize(), 0u);
      // Flag 0x40000 makes both buffer indices return the same list; without it the two pointers
      // must differ.
      EXPECT_EQ(list.getDisplayList(0) == list.getDisplayList(1), flags == 0x40000);
    }
  }
}

TEST_F(Q3DModelDataTest, JointMaterialsTakeTheirMatrixWordsAndSystemFlags) {
  test_support::Q3DModelWriter w;
  w.textures = true;
  Q3DModelData* data = load(w, 0x20);
  ASSERT_NE(data, nullptr);
  Q3DMaterial* m = data->getMaterialTable().getMaterialNodePointer(0);
  Q3DTexCoordGen gen{1, 4, 33, 0};
  m->mTexGenBlock->setTexCoord(0, &gen);
  // A holder in the top quarter of the console's space marks none.
  m->mMaterialAnm = reinterpret_cast<void*>(std::uintptr_t{0xC0000010});
  const float identity[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
  q3dSys.mFlags = 0;
  data->calcJointMaterials(0, identity);
  // Model flag 0x20 selects post-transform texture matrices.
  EXPECT_EQ(q3dSys.mFlags & Q3DSys::kPostTexMtx, Q3DSys::kPostTexMtx);
  // Cleared again so that the bit set by the first model cannot pass for the second model's
  // result.
  q3dSys.mFlags = 0;
  Q3DModelData* plain = load(w);
  ASSERT_NE(plain, nullptr);
  Q3DMaterial* pm = plain->getMaterialTable().getMaterialNodePointer(0);
  pm->mTexGenBlock->setTexCoord(0, &gen);
  plain->calcJointMaterials(0, identity);
  EXPECT_EQ(q3dSys.mFlags & Q3DSys::kPostTexMtx, 0u);
  // The shift drops the lowest six-bit field and the mask keeps the next one, where generator 0's
  // matrix sits: 33 << 6 = 0x840.
  EXPECT_EQ(pm->mShape->mCurrentMtx[0] >> 6 & 0x3F, 33u);
  // An index past the joints does nothing.
  plain->calcJointMaterials(9, identity);
}

}  // namespace

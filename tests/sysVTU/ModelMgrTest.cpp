// Model instances rebuilt in their own solid heaps; the heap-status root
// and the heap marker.
#include "sysVTU/ModelMgr.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Quarto/Q3D/Q3DModelData.h"
#include "Quarto/Q3D/Q3DModelLoader.h"
#include "Quarto/Q3D/Q3DSys.h"
#include "Quarto/QKernel/QKRExpHeap.h"
#include "Quarto/QKernel/QKRSolidHeap.h"
#include "support/q3d_model_writer.h"
#include "sysVTU/HeapInfo.h"
#include "sysVTU/ShapeModel.h"
#include "sysVTU/SystemFixture.h"

namespace {

// Checks a manager that keeps one solid heap per model instance, sized when it is constructed by
// building each kind that has data. createModel() takes a kind and an instance, and starts that
// instance's heap over, so a new model replaces the old one at the same address. The remaining
// tests cover a heap too small for the slots, the root of the heap-status tree, and a marker that
// records how fragmented the current heap is.
class ModelMgrTest : public system_test::SystemTest {
 protected:
  void SetUp() override {
    SystemTest::SetUp();
    q3dSys.reset();
  }
  void TearDown() override {
    q3dSys.reset();
    SystemTest::TearDown();
  }
  // The joint count sets how large a model gets and also tells the tests which kind it was built
  // from. The file is copied to the heap because the vector ends with this call while the model
  // data lives on.
  Q3DModelData* load(std::uint16_t joints) {
    test_support::Q3DModelWriter writer;
    writer.joints = joints;
    const std::vector<std::uint8_t> file = writer.build();
    auto* image = static_cast<std::uint8_t*>(
        QKRHeap::alloc(static_cast<std::uint32_t>(file.size()), 32, nullptr));
    std::memcpy(image, file.data(), file.size());
    return Q3DModelLoader::loadModel(image, static_cast<std::uint32_t>(file.size()), 0);
  }
  // The callback given to the manager captures nothing, so its count has to be static. It outlives
  // a test and must be set to 0 before use.
  static int& calls() {
    static int n = 0;
    return n;
  }
};

TEST_F(ModelMgrTest, SlotHeapsFitTheLargestKindAndRebuildInPlace) {
  // The empty middle kind must be skipped when measuring and refused when creating.
  Q3DModelData* kinds[3] = {load(1), nullptr, load(6)};
  ASSERT_NE(kinds[0], nullptr);
  ASSERT_NE(kinds[2], nullptr);
  // What one model of the larger kind takes on a heap.
  QKRHeap* current = QKRHeap::getCurrentHeap();
  const std::uint32_t before = current->getTotalFreeSize();
  // Built with the same two zero arguments the manager gets below, so both measure the same model.
  // It is not freed, and the drop in free space is its cost.
  new SysShape::Model(kinds[2], 0, 0);
  const std::uint32_t usage = before - current->getTotalFreeSize();

  calls() = 0;
  ModelMgr mgr(3, kinds, 2, 0, 0, [](SysShape::Model*) { ++calls(); });
  EXPECT_EQ(calls(), 2) << "one measurement a kind with data";
  // The size is rounded up to a multiple of 32: a usage of 1000 gives 1000 + 124 + 31 = 1155, cut
  // to 1152.
  EXPECT_EQ(mgr.mHeapSize, (usage + 124 + 31) & ~31u);
  EXPECT_EQ(QKRHeap::getCurrentHeap(), current);

  SysShape::Model* first = mgr.createModel(2, 1);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->mJointCount, 6);
  const std::uint32_t freeAfterFirst = mgr.mHeaps[1]->getFreeSize();
  // Rebuilding ends the model that first points to, so from here on first serves just as an
  // address to compare.
  SysShape::Model* second = mgr.createModel(0, 1);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->mJointCount, 1);
  EXPECT_EQ(static_cast<void*>(second), static_cast<void*>(first)) << "the slot starts over";
  SysShape::Model* third = mgr.createModel(2, 1);
  EXPECT_EQ(mgr.mHeaps[1]->getFreeSize(), freeAfterFirst) << "the heap does not grow";
  EXPECT_EQ(third->mJointCount, 6);
  // Two measurements and three creations: the callback runs for both.
  EXPECT_EQ(calls(), 5);
  EXPECT_EQ(QKRHeap::getCurrentHeap(), current);

  mgr.createModel(0, 0);
  const std::uint32_t slot0 = mgr.mHeaps[0]->getFreeSize();
  EXPECT_EQ(mgr.createModel(1, 0), nullptr) << "a kind without data";
  EXPECT_EQ(mgr.mHeaps[0]->getFreeSize(), slot0) << "the instance is left alone";
  panics_.messages().clear();
  // Kinds run from 0 to 2, so 3 is the first bad index; likewise 2 is the first bad instance
  // below.
  EXPECT_EQ(mgr.createModel(3, 0), nullptr);
  EXPECT_EQ(common_test::PanicCapture::only(), "T2Assert");
  ASSERT_FALSE(common_test::PanicCapture::stops().empty());
  EXPECT_EQ(common_test::PanicCapture::stops().front().file, "src\\sysVTU\\modelMgr");
  panics_.messages().clear();
  EXPECT_EQ(mgr.createModel(0, 2), nullptr) << "an instance past the last as a kind past the last";
  EXPECT_EQ(common_test::PanicCapture::only(), "T2Assert");
}

TEST_F(ModelMgrTest, AHeapThatDoesNotFitIsReported) {
  Q3DModelData* kinds[1] = {load(1)};
  ASSERT_NE(kinds[0], nullptr);
  QKRHeap* current = QKRHeap::getCurrentHeap();
  // Leave far less free than 100 slots need.
  QKRSolidHeap* filler = QKRSolidHeap::create(current->getFreeSize() - 40000, current, false);
  ASSERT_NE(filler, nullptr);
  // The manager has to allocate from the nearly full heap, so that one is made current again
  // whatever creating the filler did.
  QKRHeap::makeCurrent(current);
  panics_.messages().clear();
  // About 40000 bytes for 100 slots leaves 400 bytes a slot.
  ModelMgr mgr(1, kinds, 100, 0, 0, nullptr);
  EXPECT_FALSE(common_test::PanicCapture::messages().empty());
  EXPECT_EQ(common_test::PanicCapture::messages().back(), "solid heap creation failed !\n");
}

TEST_F(ModelMgrTest, TheHeapStatusRootAndTheMarker) {
  HeapInfoRoot* root = system_->mHeapInfo;
  ASSERT_NE(root, nullptr);
  EXPECT_STREQ(root->getName(), "root");
  EXPECT_EQ(root->mCounters[0], 0);
  EXPECT_EQ(root->mCounters[1], -1);
  EXPECT_EQ(root->mRoot, root);
  EXPECT_EQ(root->mCurrent, root);
  EXPECT_EQ(QKRHeap::findFromRoot(root), system_->mSystemHeap) << "made on the system heap";
  EXPECT_EQ(system_->heapStatusBegin("ChildSection::init"), 0);
  system_->heapStatusEnd("ChildSection::init");
  EXPECT_EQ(root->getChildCount(), 0) << "the hooks never grow the tree";

  // Three blocks with the middle one freed leave a hole before the free
  // tail: the marker holds the hole's size.
  QKRHeap* previous = QKRHeap::getCurrentHeap();
  QKRExpHeap* heap = QKRExpHeap::create(0x10000, previous, false);
  ASSERT_NE(heap, nullptr);
  // A marker is given just a label and measures the current heap, so the new heap must be current
  // before the first one is made.
  QKRHeap::makeCurrent(heap);
  const HeapMarker fresh("fresh");
  EXPECT_EQ(fresh.mFragmentation, 0u);
  void* a = QKRHeap::alloc(0x1000, 32, heap);
  void* b = QKRHeap::alloc(0x3000, 32, heap);
  void* c = QKRHeap::alloc(0x1000, 32, heap);
  ASSERT_TRUE(a != nullptr && b != nullptr && c != nullptr);
  // Taken while the tail is still the only free space, so this total is also the tail's size.
  const std::uint32_t beforeHole = heap->getTotalFreeSize();
  QKRHeap::free(b, heap);
  const HeapMarker marker("after the hole");
  EXPECT_STREQ(marker.mLabel, "after the hole");
  // At least, not exactly, the block's size, since freeing may return more than was asked for. The
  // three blocks take 0x5000 of 0x10000 bytes, so the tail stays larger than the hole and the
  // difference is the hole.
  EXPECT_GE(marker.mFragmentation, 0x3000u);
  EXPECT_EQ(marker.mFragmentation, heap->getTotalFreeSize() - heap->getFreeSize());
  EXPECT_EQ(heap->getFreeSize(), beforeHole) << "the tail is the largest block";
  marker.check();
  EXPECT_EQ(marker.mFragmentation, heap->getTotalFreeSize() - heap->getFreeSize()) << "no effect";
  // The old heap becomes current before this one is destroyed, so the current heap is never a
  // destroyed one.
  QKRHeap::makeCurrent(previous);
  heap->destroy();
}

}  // namespace

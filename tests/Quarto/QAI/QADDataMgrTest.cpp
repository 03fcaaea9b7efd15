// Data managers: a load on the parse heap, a failed parse, names.
#include "Quarto/QAI/QADDataMgr.h"

#include <gtest/gtest.h>

#include <string>

#include "Quarto/QKernel/QKRExpHeap.h"
#include "Quarto/harness/KitHarness.h"

namespace {

class Node : public QADUtility::DataMgrNode {
 public:
  // The current heap is recorded from inside the call, since load() puts the old one back before
  // it returns. A size of 0 stands for data that fails to parse.
  bool parse(void*, std::uint32_t size) override {
    heapDuringParse = QKRHeap::getCurrentHeap();
    return size != 0;
  }
  QKRHeap* getParseHeap() override { return parseHeap; }
  QKRHeap* parseHeap = nullptr;
  QKRHeap* heapDuringParse = nullptr;
};

class QADDataMgrTest : public kit_test::KitHeapTest {};

TEST_F(QADDataMgrTest, LoadKeepsTheBlockOnlyWhenItParses) {
  QKRExpHeap* other = QKRExpHeap::create(64 * 1024, heap_, false);
  ASSERT_NE(other, nullptr);
  // The current heap differs from the parse heap, so both the switch and the return to it can be
  // seen.
  QKRHeap::makeCurrent(heap_);
  Node node;
  node.parseHeap = other;
  void* block = QKRHeap::alloc(64, 4, heap_);
  ASSERT_TRUE(node.load(block, 64));
  EXPECT_EQ(node.heapDuringParse, other);
  EXPECT_EQ(QKRHeap::getCurrentHeap(), heap_);
  EXPECT_EQ(node.mState, Node::kLoaded);
  EXPECT_EQ(node.mData, block);
  node.releaseData();
  EXPECT_EQ(node.mState, Node::kIdle);
  EXPECT_EQ(node.mData, nullptr);

  // A failed parse must leave the node idle with no data, and must restore the current heap just
  // as a successful one does.
  EXPECT_FALSE(node.load(block, 0));
  EXPECT_EQ(node.mState, Node::kIdle);
  EXPECT_EQ(node.mData, nullptr);
  EXPECT_EQ(QKRHeap::getCurrentHeap(), heap_);
  EXPECT_FALSE(node.processUntilDone());
}

TEST_F(QADDataMgrTest, NamesLongerThanTheBufferAreRefused) {
  Node node;
  node.setName("theme");
  EXPECT_STREQ(node.getName(), "theme");
  // 255 characters and the terminator are the longest name accepted; one more is refused whole,
  // not cut, and the earlier name stays.
  node.setName(std::string(255, 'a').c_str());
  EXPECT_EQ(std::string(node.getName()), std::string(255, 'a'));
  node.setName(std::string(256, 'b').c_str());
  EXPECT_EQ(std::string(node.getName()), std::string(255, 'a'));
}

}  // namespace

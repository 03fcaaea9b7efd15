// The gadget containers and the block parser driver.
#include "Quarto/gadget/QGadget.h"

#include <gtest/gtest.h>

#include <vector>

#include "Quarto/harness/KitHarness.h"

namespace {

// Checks the pointer vector, the linked lists and the block parser with short call sequences that
// can be followed by hand. The container tests run on the fixture's kit heap, while the parser
// tests need none. p() turns small integers into pointers that are stored and compared but never
// dereferenced. Scripted gives parse() prepared answers and counts the blocks it was asked for.
class QGadgetTest : public kit_test::KitHeapTest {
 protected:
  QGadgetTest() : KitHeapTest(1 << 20) {}
};

void* p(std::intptr_t v) { return reinterpret_cast<void*>(v); }

TEST_F(QGadgetTest, VectorGrowsByItsRuleAndErases) {
  QGadget::TVector_pointer_void v;
  v.insertCopies(v.end(), 3, p(7));
  EXPECT_EQ(v.capacity(), 3u);  // exactly n into an empty vector
  v.insert(v.end(), p(8));
  EXPECT_EQ(v.capacity(), 6u);  // then twice the size
  // The fifth element fits the capacity of 6. Inserted at index 1 it moves the tail up: 7 7 7 8
  // becomes 7 9 7 7 8.
  v.insert(v.begin() + 1, p(9));
  std::vector<std::intptr_t> got;
  for (void** it = v.begin(); it != v.end(); ++it) got.push_back(reinterpret_cast<std::intptr_t>(*it));
  EXPECT_EQ(got, (std::vector<std::intptr_t>{7, 9, 7, 7, 8}));
  // An empty range removes nothing and returns its own position.
  EXPECT_EQ(v.erase(v.begin() + 1, v.begin() + 1), v.begin() + 1);
  EXPECT_EQ(v.size(), 5u);
  v.erase(v.begin(), v.begin() + 3);
  EXPECT_EQ(v.size(), 2u);
  EXPECT_EQ(*v.begin(), p(7));
}

TEST_F(QGadgetTest, NodeListsSpliceAndRemove) {
  QGadget::TNodeLinkList a, b;
  QGadget::TLinkListNode n1, n2, n3;
  a.insert(a.end(), &n1);
  a.insert(a.end(), &n2);
  b.insert(b.end(), &n3);
  a.splice(&n2, a, &n1);  // onto its own position: nothing changes
  EXPECT_EQ(a.begin(), &n1);
  // Takes n3 out of b and links it before n1, so a reads n3, n1, n2 and both sizes change.
  a.splice(&n1, b, &n3);
  EXPECT_EQ(a.begin(), &n3);
  EXPECT_EQ(a.size(), 3u);
  EXPECT_EQ(b.size(), 0u);
  a.remove(&n1);
  EXPECT_EQ(a.size(), 2u);
  EXPECT_EQ(a.begin()->mNext, &n2);
  QGadget::TPointerList list;
  auto* first = list.insert(list.end(), p(1));
  list.insert(list.end(), p(2));
  // erase() returns the node after the erased one.
  EXPECT_EQ(list.erase(first)->mValue, p(2));
  EXPECT_EQ(list.size(), 1u);
}

TEST(QGadgetBinary, BlockHeadersShortAndLong) {
  const std::uint8_t shortForm[] = {0x12, 0x34, 0x00, 0x20};
  // The top bit of the first byte selects the long form and is not part of the type: 0x81020304
  // gives 0x01020304. Both fields are then 32 bits wide instead of 16.
  const std::uint8_t longForm[] = {0x81, 0x02, 0x03, 0x04, 0x00, 0x01, 0x00, 0x00};
  std::uint32_t type, size, width;
  EXPECT_EQ(QGadget::binary::readBlockHeader(shortForm, &type, &size, &width), shortForm + 4);
  EXPECT_EQ(type, 0x1234u);
  EXPECT_EQ(size, 0x20u);
  EXPECT_EQ(width, 16u);
  EXPECT_EQ(QGadget::binary::readBlockHeader(longForm, &type, &size, &width), longForm + 8);
  EXPECT_EQ(type, 0x01020304u);
  EXPECT_EQ(size, 0x10000u);
  EXPECT_EQ(width, 32u);
}

class Scripted : public QGadget::binary::TParse_header_block {
 public:
  Scripted(bool header, std::vector<bool> blocks) : mHeader(header), mBlocks(std::move(blocks)) {}
  bool parseHeader(QGadget::binary::TParseCursor*, std::uint32_t* count, std::uint32_t) override {
    *count = static_cast<std::uint32_t>(mBlocks.size());
    return mHeader;
  }
  bool parseBlock(QGadget::binary::TParseCursor*, void*, std::uint32_t) override {
    // Counts the block before its answer is known, so a failed block is included in mParsed.
    return mBlocks[mParsed++];
  }
  bool mHeader;
  std::vector<bool> mBlocks;
  std::size_t mParsed = 0;
};

TEST(QGadgetBinary, ParseStopsAtAFailureUnlessAskedToGoOn) {
  const std::uint8_t data[1] = {};
  QGadget::binary::TParseCursor cursor{data};
  Scripted stops(true, {true, false, true});
  EXPECT_FALSE(stops.parse(&cursor, 0));
  EXPECT_EQ(stops.mParsed, 2u);
  Scripted every(true, {true, false, true});
  EXPECT_FALSE(every.parse(&cursor, 2));
  EXPECT_EQ(every.mParsed, 3u);
  Scripted badHeader(false, {true});
  EXPECT_FALSE(badHeader.parse(&cursor, 0));
  EXPECT_EQ(badHeader.mParsed, 0u);
  // Flag 1 passes over the bad header but not over a bad block: the third fails and the fourth is
  // never tried. Flag 2 above goes on after a bad block, and the result is still false.
  Scripted goesOn(false, {true, true, false, true});
  EXPECT_FALSE(goesOn.parse(&cursor, 1));
  EXPECT_EQ(goesOn.mParsed, 3u);
  QGadget::binary::TParseCursor none{nullptr};
  EXPECT_FALSE(Scripted(true, {}).parse(&none, 0));
  EXPECT_TRUE(Scripted(true, {}).parse(&cursor, 0));
}

}  // namespace

// Parameter sets: typed big-endian parameters with padding and skipped
// bytes, fixed and zero-terminated texts, short streams, record sets with
// children read from one depth-first stream, and the tree of sets.
#include "Quarto/QAI/QADPrmSet.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Quarto/QKernel/QKRExpHeap.h"
#include "Quarto/harness/KitHarness.h"
#include "Quarto/support/QSUVectorOutputStream.h"

namespace {

using namespace QADUtility;

using kit_test::VectorOutputStream;

// Three skipped bytes, a u8, an s16 with one byte of padding, a u32, an f32,
// an 8-byte text, a zero-terminated text, two skipped bytes.
struct Record : PrmSetBase {
  Record() {
    mSkipBefore = 3;
    mSkipAfter = 2;
  }
  Prm<std::uint8_t> a{this, 7};
  Prm<std::int16_t> b{this, 7, 1};
  Prm<std::uint32_t> c{this, 7};
  PrmSlider<float> d{this, 7.0f};
  char nameBuffer[9] = {};
  StrEditBox name{this, nameBuffer, 8, sizeof nameBuffer};
  char noteBuffer[6] = {};
  StrPrm note{this, noteBuffer, 0, sizeof noteBuffer};
};

const std::vector<std::uint8_t> kRecord = {
    9, 9, 9,                       // skipped
    0xFE,                          // a
    0xFF, 0x85, 0,                 // b = -123, padding
    0x12, 0x34, 0x56, 0x78,        // c
    0x3F, 0xC0, 0, 0,              // d = 1.5
    'b', 'a', 's', 's', 0, 0, 0, 0,  // name
    'h', 'i', 0,                   // note
    0, 0};                         // skipped

TEST(QADPrmSetTest, ReadsTypedBigEndianValuesAndWritesTheSameBytes) {
  Record r;
  QSUMemoryInputStream in(kRecord.data(), static_cast<std::int32_t>(kRecord.size()));
  r.read(in);
  EXPECT_TRUE(in.isGood());
  EXPECT_EQ(in.bytesLeft(), 0);
  EXPECT_EQ(r.a.get(), 0xFE);
  EXPECT_EQ(r.b.get(), -123);
  EXPECT_EQ(r.c.get(), 0x12345678u);
  EXPECT_EQ(r.d.get(), 1.5f);
  EXPECT_STREQ(r.name.get(), "bass");
  EXPECT_STREQ(r.note.get(), "hi");
  VectorOutputStream out;
  r.write(out);
  std::vector<std::uint8_t> expected = kRecord;
  for (int i = 0; i < 3; ++i) expected[i] = 0;  // skipped bytes are written as zeros
  EXPECT_EQ(out.bytes, expected);
}

TEST(QADPrmSetTest, ShortStreamKeepsTheValuesItCouldNotRead) {
  // Cut inside each field: everything before the cut is read, the field
  // cut and all after it keep their earlier values.
  struct Cut {
    std::size_t length;
    int fieldsRead;  // of a, b, c, d
  };
  for (const Cut cut : {Cut{0, 0}, Cut{3, 0}, Cut{5, 1}, Cut{6, 2}, Cut{9, 2}, Cut{14, 3},
                        Cut{15, 4}}) {
    Record r;
    std::vector<std::uint8_t> data(kRecord.begin(), kRecord.begin() + cut.length);
    QSUMemoryInputStream in(data.data(), static_cast<std::int32_t>(data.size()));
    r.read(in);
    EXPECT_FALSE(in.isGood()) << cut.length;
    EXPECT_EQ(r.a.get(), cut.fieldsRead > 0 ? 0xFE : 7) << cut.length;
    EXPECT_EQ(r.b.get(), cut.fieldsRead > 1 ? -123 : 7) << cut.length;
    EXPECT_EQ(r.c.get(), cut.fieldsRead > 2 ? 0x12345678u : 7u) << cut.length;
    EXPECT_EQ(r.d.get(), cut.fieldsRead > 3 ? 1.5f : 7.0f) << cut.length;
    EXPECT_STREQ(r.note.get(), "") << cut.length;
  }
}

TEST(QADPrmSetTest, TextsLongerThanTheirBufferAreCutAndMarked) {
  struct Case {
    std::int32_t length;
    std::uint32_t capacity;
    std::vector<std::uint8_t> data;
    const char* text;
    bool good;
    std::int32_t left;  // bytes after the text
  };
  const std::vector<Case> cases = {
      {0, 6, {'a', 'b', 'c', 0, 'x'}, "abc", true, 1},
      {0, 4, {'a', 'b', 'c', 'd', 'e', 0, 'x'}, "abc", false, 1},  // skipped to the terminator
      {0, 6, {'a', 'b'}, "ab", false, 0},                          // no terminator
      {4, 5, {'a', 'b', 'c', 'd', 'x'}, "abcd", true, 1},
      {4, 4, {'w', 'x', 'y', 'z', 'x'}, nullptr, true, 1},          // fills the buffer exactly
      {8, 4, {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'x'}, nullptr, false, 1},
      {4, 8, {'a', 'b'}, "ab", false, 0},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    std::vector<char> buffer(c.capacity + 1, '#');  // one guard byte
    PrmSetBase set;
    StrPrm text(&set, buffer.data(), c.length, c.capacity);
    QSUMemoryInputStream in(c.data.data(), static_cast<std::int32_t>(c.data.size()));
    set.read(in);
    EXPECT_EQ(in.isGood(), c.good) << i;
    EXPECT_EQ(in.bytesLeft(), c.left) << i;
    if (c.text != nullptr) {
      EXPECT_STREQ(buffer.data(), c.text) << i;
    } else {
      EXPECT_EQ(std::memcmp(buffer.data(), c.data.data(), c.capacity), 0) << i;
    }
    EXPECT_EQ(buffer[c.capacity], '#') << i;
  }
}

// A depth-first record tree: a song (3 bytes: tempo, part count, one
// skipped) holding parts (2 bytes: note count, level) holding notes (a u16
// key with one byte of padding).
struct Note : PrmSetBase {
  Prm<std::uint16_t> key{this, 0, 1};
};
struct Part : PrmSetRc<Note> {
  Part() {
    addParam(&mCount);
    addParam(&level);
  }
  Prm<std::uint8_t> level;
};
struct Song : PrmSetRc<Part> {
  Song() {
    addParam(&tempo);
    addParam(&mCount);
    mSkipAfter = 1;
  }
  Prm<std::uint8_t> tempo;
};

const std::vector<std::uint8_t> kSong = {
    120, 2, 0,            // song
    2, 100,               // part 0
    0, 60, 0, 0, 64, 0,   // its notes
    1, 90,                // part 1
    1, 0, 0};             // its note

class QADPrmSetRcTest : public kit_test::KitHeapTest {};

TEST_F(QADPrmSetRcTest, RecordsReadTheirChildrenDepthFirstAndReplaceThemOnARead) {
  QKRHeap::makeCurrent(heap_);
  Song song;
  QSUMemoryInputStream in(kSong.data(), static_cast<std::int32_t>(kSong.size()));
  song.read(in);
  EXPECT_TRUE(in.isGood());
  EXPECT_EQ(in.bytesLeft(), 0);
  EXPECT_EQ(song.tempo.get(), 120);
  ASSERT_EQ(song.getChildCount(), 2u);
  EXPECT_EQ(song.getNumChildren(), 2u);
  Part* p0 = song.getChild(0);
  EXPECT_EQ(p0->getParentSet(), &song);
  EXPECT_EQ(song.getNthChild(1), song.getChild(1));
  EXPECT_EQ(p0->level.get(), 100);
  ASSERT_EQ(p0->getChildCount(), 2u);
  EXPECT_EQ(p0->getChild(0)->key.get(), 60);
  EXPECT_EQ(p0->getChild(1)->key.get(), 64);
  EXPECT_EQ(song.getChild(1)->getChild(0)->key.get(), 256);
  EXPECT_EQ(song.getChildSet(2), nullptr);
  EXPECT_EQ(song.getChild(1)->getChildSet(1), nullptr);

  // Read again: the children are replaced, the old ones given back.
  const std::uint32_t freeBefore = heap_->getTotalFreeSize();
  in.seekTo(0, QSURandomInputStream::kFromStart);
  song.read(in);
  EXPECT_TRUE(in.isGood());
  EXPECT_EQ(song.getChildCount(), 2u);
  EXPECT_EQ(heap_->getTotalFreeSize(), freeBefore);
}

TEST_F(QADPrmSetRcTest, ShortDataStopsAtTheFirstChildThatRanShort) {
  QKRHeap::makeCurrent(heap_);
  const std::uint32_t freeBefore = heap_->getTotalFreeSize();
  {
    // 255 parts announced, one and a half there.
    std::vector<std::uint8_t> data = {120, 255, 0, 1, 90, 0, 60, 0, 2};
    Song song;
    QSUMemoryInputStream in(data.data(), static_cast<std::int32_t>(data.size()));
    song.read(in);
    EXPECT_FALSE(in.isGood());
    EXPECT_EQ(song.getChildCount(), 2u);
    EXPECT_EQ(song.getChild(0)->getChildCount(), 1u);
    EXPECT_EQ(song.getChild(1)->getChildCount(), 0u);
  }
  EXPECT_EQ(heap_->getTotalFreeSize(), freeBefore);
}

TEST(QADPrmSetTreeTest, SetsMoveBetweenParentsAndLeaveTheTreeWhenDestroyed) {
  PrmSetBase a, b;
  auto* c = new PrmSetBase;
  ASSERT_TRUE(a.appendChild(c));
  EXPECT_FALSE(c->appendChild(&a));  // a cycle
  EXPECT_FALSE(c->appendChild(c));
  ASSERT_TRUE(b.appendChild(c));
  EXPECT_EQ(a.getNumChildren(), 0u);
  EXPECT_EQ(c->getParentSet(), &b);
  PrmSetBase d;
  ASSERT_TRUE(c->appendChild(&d));
  delete c;
  EXPECT_EQ(b.getNumChildren(), 0u);
  EXPECT_EQ(d.getParentSet(), nullptr);

  Prm<std::uint8_t> outlives;
  {
    PrmSetBase set;
    set.addParam(&outlives);
    EXPECT_EQ(outlives.mLink.getList(), &set.mParams);
  }
  EXPECT_EQ(outlives.mLink.getList(), nullptr);
}

}  // namespace

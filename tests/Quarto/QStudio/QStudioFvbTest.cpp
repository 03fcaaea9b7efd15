// Function-value resources: header checks, block flags, references, the
// control's lookups and malformed resources.
#include "Quarto/QStudio/QStudioFvb.h"

#include <gtest/gtest.h>

#include <cstring>

#include "QStudioTestFvb.h"

namespace {

using QStudio::fvb::kIgnoreUnknownKind;
using QStudio::fvb::kSkipBlock;
using QStudio::fvb::kSkipKnownIdentifier;
using test_support::FvbBlock;
using test_support::fvb_composite;
using test_support::fvb_constant;
using test_support::write_fvb;

// The tests write small resources in memory, parse them and check both the result and the objects
// the control then holds, since a failed parse can still leave earlier objects behind. Here
// versions 2 and 256 are the accepted ends, and 1 and 257 lie just outside. A refused header adds
// no object, even when the flags ask to go on.
TEST(QStudioFvbTest, HeaderAcceptsVersionsTwoTo256) {
  struct Case {
    std::uint16_t version;
    bool accepted;
  } cases[] = {{1, false}, {2, true}, {256, true}, {257, false}};
  for (const Case& c : cases) {
    studio_test::ParsedFvb fvb;
    EXPECT_EQ(fvb.parse(write_fvb({fvb_constant("a", 1)}, c.version)), c.accepted) << c.version;
    EXPECT_EQ(fvb.control.getObjectCount(), c.accepted ? 1u : 0u) << c.version;
  }
  std::vector<std::uint8_t> wrongMark = write_fvb({fvb_constant("a", 1)});
  wrongMark[4] = 0xFF;
  wrongMark[5] = 0xFE;
  std::vector<std::uint8_t> wrongMagic = write_fvb({fvb_constant("a", 1)});
  wrongMagic[2] = 'X';
  for (const auto& file : {wrongMark, wrongMagic}) {
    studio_test::ParsedFvb fvb;
    EXPECT_FALSE(fvb.parse(file));
    EXPECT_FALSE(fvb.parse(file, 1));  // going on after the header finds no blocks
    EXPECT_EQ(fvb.control.getObjectCount(), 0u);
  }
}

TEST(QStudioFvbTest, ConvertsOnceAndReadsHostOrderValues) {
  studio_test::ParsedFvb fvb;
  const std::vector<std::uint8_t> file = write_fvb({fvb_constant("pi", 3.25f)});
  ASSERT_TRUE(fvb.parse(file));
  // 3.25 has an exact float form, so the comparison can be exact; a value left in the file's
  // big-endian order would not match.
  EXPECT_EQ(fvb.value("pi")->getValue(0), 3.25);
  EXPECT_EQ(fvb.value("pi")->getType(), QStudio::TFunctionValue::kConstant);
}

TEST(QStudioFvbTest, UnknownKindIsSkippedOnlyWithItsFlag) {
  FvbBlock unknown = fvb_constant("odd", 1);
  unknown.kind = 7;
  const std::vector<FvbBlock> blocks{fvb_constant("a", 1), unknown, fvb_constant("b", 2)};
  studio_test::ParsedFvb skipping;
  EXPECT_TRUE(skipping.parse(blocks, kIgnoreUnknownKind));
  EXPECT_EQ(skipping.control.getObjectCount(), 2u);
  EXPECT_NE(skipping.value("b"), nullptr);
  studio_test::ParsedFvb strict;
  // Without the flag the parse stops at the odd block: a, read before it, stays in the control and
  // b is not reached.
  EXPECT_FALSE(strict.parse(blocks));
  EXPECT_EQ(strict.control.getObjectCount(), 1u);
  EXPECT_EQ(strict.value("b"), nullptr);
  studio_test::ParsedFvb every;
  EXPECT_FALSE(every.parse(blocks, 2));  // every block is tried, the result still fails
  EXPECT_EQ(every.control.getObjectCount(), 2u);
}

TEST(QStudioFvbTest, ReferencesSeeOnlyEarlierObjects) {
  studio_test::ParsedFvb fvb;
  // Names that match no earlier object are dropped without failing the parse, so sum keeps one
  // reference of three and gives 5. byIndex counts objects in file order, where 0 is early and 2
  // is late: 5 + 7 = 12.
  ASSERT_TRUE(fvb.parse({fvb_constant("early", 5), fvb_composite("sum", 4, 0, 0, {}, {"early", "late", "missing"}),
                         fvb_constant("late", 7), fvb_composite("byIndex", 4, 0, 0, {0, 2, 9})}));
  QStudio::TFunctionValueAttribute_refer* refer;
  QStudio::TFunctionValueAttribute_range* range;
  QStudio::TFunctionValueAttribute_interpolate* interpolate;
  fvb.value("sum")->getAttributeSet(&refer, &range, &interpolate);
  EXPECT_EQ(refer->size(), 1u);
  EXPECT_EQ(range, nullptr);
  EXPECT_EQ(fvb.value("sum")->getValue(0), 5);
  EXPECT_EQ(fvb.value("byIndex")->getValue(0), 12);  // index 9 is past the objects
}

TEST(QStudioFvbTest, SecondParseWithSkipFlagKeepsOneObjectPerIdentifier) {
  const std::vector<std::uint8_t> first = write_fvb({fvb_constant("a", 1), fvb_constant("b", 2)});
  const std::vector<std::uint8_t> second = write_fvb({fvb_constant("a", 10), fvb_constant("c", 3)});
  studio_test::ParsedFvb skipping;
  ASSERT_TRUE(skipping.parse(first));
  // The flag leaves out the second a and adds c, which makes three objects, and a keeps its first
  // value.
  ASSERT_TRUE(skipping.parse(second, kSkipKnownIdentifier));
  EXPECT_EQ(skipping.control.getObjectCount(), 3u);
  EXPECT_EQ(skipping.value("a")->getValue(0), 1);
  studio_test::ParsedFvb twice;
  ASSERT_TRUE(twice.parse(first));
  // Without the flag both copies stay, in the order a, b, a, c, so index 2 is the second a and
  // index 4 is past the end.
  ASSERT_TRUE(twice.parse(second));
  EXPECT_EQ(twice.control.getObjectCount(), 4u);
  EXPECT_EQ(twice.value("a")->getValue(0), 1);  // the first is found
  EXPECT_EQ(twice.control.findObjectByIndex(2)->getFunctionValue()->getValue(0), 10);
  EXPECT_EQ(twice.control.findObjectByIndex(4), nullptr);
  studio_test::ParsedFvb none;
  // Skipping every block is not a failure: the parse returns true with no objects.
  EXPECT_TRUE(none.parse(first, kSkipBlock));
  EXPECT_TRUE(none.parse(first, kSkipBlock | kSkipKnownIdentifier));
  EXPECT_EQ(none.control.getObjectCount(), 0u);
}

TEST(QStudioFvbTest, EmptyIdentifierIsNullAndFoundByLengthZero) {
  studio_test::ParsedFvb fvb;
  ASSERT_TRUE(fvb.parse({fvb_constant("named", 1), fvb_constant("", 2), fvb_constant("", 3)}));
  // Two objects have no name; the lookup returns the first of them, with value 2.
  QStudio::fvb::TObject* o = fvb.control.findObject(nullptr, 0);
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(o->getIdentifier(), nullptr);
  EXPECT_EQ(o->getFunctionValue()->getValue(0), 2);
}

TEST(QStudioFvbTest, MissingFactoryFailsEveryBlock) {
  QStudio::fvb::TControl control;
  QStudio::fvb::TParse parser(&control);
  std::vector<std::uint8_t> file = write_fvb({fvb_constant("a", 1)});
  // The bytes are copied into 32-bit words so that the resource starts on a 4-byte boundary. The
  // word count is rounded up, while parse() gets the true length in bytes.
  std::vector<std::uint32_t> aligned((file.size() + 3) / 4);
  std::memcpy(aligned.data(), file.data(), file.size());
  EXPECT_FALSE(parser.parse(reinterpret_cast<std::uint8_t*>(aligned.data()), static_cast<std::uint32_t>(file.size()), 0));
  EXPECT_EQ(control.getObjectCount(), 0u);
}

// Malformed resources end with false (or skip what they cannot hold) and
// never read outside the resource.
TEST(QStudioFvbTest, MalformedResourcesAreRefused) {
  // Writes the block count, four big-endian bytes from offset 12, into a copy of the file.
  auto withCount = [](std::vector<std::uint8_t> file, std::uint32_t count) {
    file[12] = static_cast<std::uint8_t>(count >> 24);
    file[13] = static_cast<std::uint8_t>(count >> 16);
    file[14] = static_cast<std::uint8_t>(count >> 8);
    file[15] = static_cast<std::uint8_t>(count);
    return file;
  };
  FvbBlock zero = fvb_constant("z", 1);
  zero.sizeOverride = 0;
  FvbBlock past = fvb_constant("p", 1);
  past.sizeOverride = 4096;
  // The list claims 1000 samples with a single word behind the count.
  test_support::FvbParagraph longList = test_support::fvb_words(1, {0x3F800000, 1000, 0});
  FvbBlock shortList{4, "l", {longList}};
  FvbBlock badStride = test_support::fvb_hermite("h", 3, {0, 0, 0}, {});
  badStride.paragraphs[0].data[0] = 0x50;  // five numbers per key
  FvbBlock shortComposite{1, "c", {test_support::fvb_words(1, {4})}};
  std::vector<std::uint8_t> headerOnly = write_fvb({});
  // Cuts the file just before the block count at offset 12.
  headerOnly.resize(12);
  struct Case {
    const char* name;
    std::vector<std::uint8_t> file;
  } cases[] = {
      {"block size 0", write_fvb({zero})},
      {"block past the end", write_fvb({past})},
      {"more blocks than bytes", withCount(write_fvb({fvb_constant("a", 1)}), 0xFFFFFFFF)},
      {"sample count past its paragraph", write_fvb({shortList})},
      {"five numbers per key", write_fvb({badStride})},
      {"composite data too short", write_fvb({shortComposite})},
      {"header cut short", headerOnly},
  };
  for (const Case& c : cases) {
    studio_test::ParsedFvb fvb;
    EXPECT_FALSE(fvb.parse(c.file)) << c.name;
    // The 3 combines the flags for going on after a bad header and after a bad block; the result
    // must still be false.
    EXPECT_FALSE(fvb.parse(c.file, 3)) << c.name;
  }
}

TEST(QStudioFvbTest, RefusesCompositesWhoseEvaluationWouldExplode) {
  // Each level references the one before twice: the cost doubles per level.
  std::vector<FvbBlock> blocks{fvb_constant("c0", 1)};
  // A value costs one visit for itself plus those of its two references: c0 takes 1, c1 takes 3
  // and c15 takes 65535. c16 would need 131071, over the limit, so c0 to c15 remain, and c15 adds
  // up 2^15 ones.
  for (std::uint32_t i = 1; i <= 20; ++i) blocks.push_back(fvb_composite("c" + std::to_string(i), 4, 0, 0, {i - 1, i - 1}));
  studio_test::ParsedFvb fvb;
  EXPECT_FALSE(fvb.parse(blocks));
  EXPECT_EQ(fvb.control.getObjectCount(), 16u);  // 2^16 visits is the limit
  EXPECT_EQ(fvb.value("c15")->getValue(0), 32768);
  // A deep chain is refused at its depth limit.
  std::vector<FvbBlock> chain{fvb_constant("d0", 1)};
  // With one reference per level the visits grow by one each time, to 71 at most, so it is the
  // depth limit that stops this chain. d0 already counts as a level, which makes the number of
  // objects kept equal to the limit. The loop has to run past that limit for the parse to fail.
  for (std::uint32_t i = 1; i <= 70; ++i) chain.push_back(fvb_composite("d" + std::to_string(i), 4, 0, 1, {i - 1}));
  studio_test::ParsedFvb deep;
  EXPECT_FALSE(deep.parse(chain));
  EXPECT_EQ(deep.control.getObjectCount(), QStudio::fvb::kMaxEvaluationDepth);
}

}  // namespace

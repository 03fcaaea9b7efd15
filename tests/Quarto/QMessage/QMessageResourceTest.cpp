// Message and colour files: encodings, group replacement, identifiers,
// look-ups and malformed files.
#include "Quarto/QMessage/QMessageResource.h"

#include <gtest/gtest.h>

#include <list>
#include <string>

#include "support/message_writers.h"

namespace {

using test_support::MesgSpec;
using test_support::write_mesg;

// Each test gets an empty container and feeds it files built in memory. The files of one test
// share that container, so the order of the parse calls decides what later look-ups find.
class QMessageResourceTest : public ::testing::Test {
 protected:
  // Parses a stored copy rather than the argument. A list never moves its elements, so bytes
  // handed over by an earlier call stay at the same address until the test ends, whatever is
  // parsed afterwards.
  bool parse(const std::vector<std::uint8_t>& file, std::uint32_t flags = 0) {
    files_.push_back(file);
    return QMessage::TParse(&container).parse(files_.back().data(), static_cast<std::uint32_t>(file.size()), flags);
  }
  bool parseColours(const std::vector<std::uint8_t>& file, std::uint32_t flags = 0x20) {
    files_.push_back(file);
    return QMessage::TParse_color(&container).parse(files_.back().data(), static_cast<std::uint32_t>(file.size()),
                                                    flags);
  }
  std::string text(std::uint32_t code) {
    std::uint32_t available = 0;
    const char* t = container.getMessageText(code, &available);
    return t != nullptr ? std::string(t, strnlen(t, available)) : "<none>";
  }
  static MesgSpec spec(std::uint8_t encoding, std::uint16_t group, std::vector<std::string> texts) {
    MesgSpec s;
    s.encoding = encoding;
    s.group = group;
    for (std::string& t : texts) s.entries.push_back({t, {}});
    return s;
  }

  QMessage::TResourceContainer container;

 private:
  std::list<std::vector<std::uint8_t>> files_;
};

// The first file settles the container on encoding 3, so encoding 2 is refused and leaves
// mEncoding as it was. Encoding 0 is accepted beside it, and on its own it leaves mLeadByte null.
TEST_F(QMessageResourceTest, EncodingsMustAgreeAcrossFiles) {
  EXPECT_TRUE(parse(write_mesg(spec(3, 1, {"a"}))));
  EXPECT_TRUE(parse(write_mesg(spec(3, 2, {"b"}))));
  EXPECT_FALSE(parse(write_mesg(spec(2, 3, {"c"}))));
  EXPECT_EQ(container.mEncoding, 3);
  ASSERT_NE(container.mLeadByte, nullptr);
  // Apart from 'A', the bytes lie on either side of the edges of the two Shift-JIS lead-byte
  // ranges, 0x81 to 0x9F and 0xE0 to 0xFC.
  struct Case {
    int byte;
    bool lead;
  } cases[] = {{0x80, false}, {0x81, true}, {0x9F, true}, {0xA0, false}, {0xDF, false}, {0xE0, true}, {0xFC, true},
               {0xFD, false}, {'A', false}};
  for (const Case& c : cases) EXPECT_EQ(container.mLeadByte(c.byte), c.lead) << c.byte;
  EXPECT_TRUE(parse(write_mesg(spec(0, 4, {"d"}))));  // no encoding agrees with any
  QMessage::TResourceContainer fresh;
  std::vector<std::uint8_t> plain = write_mesg(spec(0, 1, {"x"}));
  EXPECT_TRUE(QMessage::TParse(&fresh).parse(plain.data(), static_cast<std::uint32_t>(plain.size()), 0));
  EXPECT_EQ(fresh.mLeadByte, nullptr);
}

// A code carries the group in its upper 16 bits and the index in its lower 16: 7 << 16 | 1 is
// 0x00070001, the second message of group 7. Index 2 is the first one past the end.
TEST_F(QMessageResourceTest, MessagesAreFoundByGroupAndIndex) {
  ASSERT_TRUE(parse(write_mesg(spec(1, 7, {"hello", "world"}))));
  EXPECT_EQ(text(7 << 16 | 0), "hello");
  EXPECT_EQ(text(7 << 16 | 1), "world");
  EXPECT_EQ(text(7 << 16 | 2), "<none>");
  EXPECT_EQ(text(8 << 16 | 0), "<none>");
  EXPECT_EQ(text(7 << 16 | 0xFF00), "<none>");
}

TEST_F(QMessageResourceTest, ReplacingAGroupKeepsTheOthersInOrder) {
  ASSERT_TRUE(parse(write_mesg(spec(1, 4, {"four"}))));
  ASSERT_TRUE(parse(write_mesg(spec(1, 5, {"old five"}))));
  ASSERT_TRUE(parse(write_mesg(spec(1, 6, {"six"}))));
  ASSERT_TRUE(parse(write_mesg(spec(1, 5, {"new five"})), QMessage::kReplaceGroup));
  std::vector<std::uint32_t> groups;
  for (const QMessage::TResource* r = container.mResources.begin(); r != nullptr; r = r->mNext) {
    groups.push_back(r->getGroup());
  }
  // The new group 5 goes to the end of the list instead of taking the old one's place, hence 4, 6,
  // 5.
  EXPECT_EQ(groups, (std::vector<std::uint32_t>{4, 6, 5}));
  EXPECT_EQ(text(5 << 16), "new five");
  // Without the flag both stay and the first is found.
  ASSERT_TRUE(parse(write_mesg(spec(1, 4, {"second four"}))));
  EXPECT_EQ(text(4 << 16), "four");
  EXPECT_EQ(container.mResources.size(), 4u);
}

TEST_F(QMessageResourceTest, IdentifiersFormedByEachFormat) {
  // The expected identifier is a alone for format 0, a << 8 | b for 1, a << 16 | b for 2, a << 24
  // | b for 3 and b alone for 4. In the invalid rows a part is too large or should be zero, yet
  // the 32-bit result still matches the stored one: in format 3, 256 << 24 overflows to 0 and
  // leaves 2. Such a look-up returns the index but clears `valid`.
  struct Case {
    std::uint8_t format;
    std::uint32_t a, b, stored;
    bool valid;
  } cases[] = {
      {0, 9, 0, 9, true},          {0, 9, 1, 9, false},           {1, 0x12, 0x34, 0x1234, true},
      {1, 1u << 24, 1, 1, false},  {2, 1, 2, 0x00010002, true},   {2, 1, 0x10000, 0x00010000, false},
      {3, 1, 2, 0x01000002, true}, {3, 256, 2, 0x00000002, false}, {4, 0, 77, 77, true},
      {4, 1, 77, 77, false},
  };
  for (const Case& c : cases) {
    MesgSpec s = spec(1, 1, {"zero", "one"});
    s.mid1 = true;
    s.format = c.format;
    // The identifier looked for is second, so a search that simply answers 0 fails.
    s.ids = {0xDEAD, c.stored};
    QMessage::TResourceContainer own;
    const std::vector<std::uint8_t> file = write_mesg(s);
    ASSERT_TRUE(QMessage::TParse(&own).parse(file.data(), static_cast<std::uint32_t>(file.size()), 0));
    // Starts as the opposite of the expected value, so the check passes only if the call writes
    // it.
    bool valid = !c.valid;
    EXPECT_EQ(own.findResource(1)->getMessageIndexFromID(c.a, c.b, &valid), 1u) << int(c.format);
    EXPECT_EQ(valid, c.valid) << int(c.format);
  }
  MesgSpec none = spec(1, 2, {"x"});
  none.mid1 = true;
  none.format = 2;
  ASSERT_TRUE(parse(write_mesg(none)));
  EXPECT_EQ(container.findResource(2)->getMessageIndexFromID(0, 0, nullptr), 0xFFFFu);  // count 0
  // The identifier 5 is in the file, but format 5 forms no identifier, so nothing is found.
  MesgSpec bad = spec(1, 3, {"x"});
  bad.mid1 = true;
  bad.format = 5;
  bad.ids = {5};
  ASSERT_TRUE(parse(write_mesg(bad)));
  EXPECT_EQ(container.findResource(3)->getMessageIndexFromID(5, 0, nullptr), 0xFFFFu);
  ASSERT_TRUE(parse(write_mesg(spec(1, 9, {"x"}))));
  EXPECT_EQ(container.findResource(9)->getMessageIndexFromID(0, 0, nullptr), 0xFFFFu);  // no MID1
}

// With flags 0 a second colour file is refused and the first table stays in use; flag 0x20 lets it
// take over.
TEST_F(QMessageResourceTest, ColourFilesAndTheirReplacement) {
  const auto first = test_support::write_mgcl({{1, 2, 3, 4}, {5, 6, 7, 8}});
  EXPECT_TRUE(parseColours(first, 0));
  ASSERT_NE(container.getColour(1), nullptr);
  EXPECT_EQ(container.getColour(1)[2], 7);
  EXPECT_EQ(container.getColour(5), nullptr);  // the writer pads the table to 5 colours
  EXPECT_FALSE(parseColours(test_support::write_mgcl({{9, 9, 9, 9}}), 0));
  EXPECT_EQ(container.getColour(0)[0], 1);
  EXPECT_TRUE(parseColours(test_support::write_mgcl({{9, 9, 9, 9}}), 0x20));
  EXPECT_EQ(container.getColour(0)[0], 9);
}

TEST_F(QMessageResourceTest, FlagsForUnknownBlocksHeadersAndMalformedFiles) {
  MesgSpec extra = spec(1, 1, {"x"});
  extra.extraBlocks = {{"FLW1", {1, 2, 3}}};
  EXPECT_FALSE(parse(write_mesg(extra)));
  EXPECT_TRUE(parse(write_mesg(extra), QMessage::kAcceptUnknown));
  const std::size_t before = container.mResources.size();
  EXPECT_TRUE(parse(write_mesg(spec(1, 2, {"x"})), QMessage::kHeaderOnly));
  EXPECT_EQ(container.mResources.size(), before);

  std::vector<std::uint8_t> wrongKind = write_mesg(spec(1, 1, {"x"}));
  wrongKind[7] = '2';
  std::vector<std::uint8_t> zeroBlock = write_mesg(spec(1, 1, {"x"}));
  // Bytes 36 to 39 hold the size of the first block, after the 32-byte header and the block's
  // four-byte kind.
  zeroBlock[36] = zeroBlock[37] = zeroBlock[38] = zeroBlock[39] = 0;
  std::vector<std::uint8_t> pastEnd = write_mesg(spec(1, 1, {"x"}));
  pastEnd[36] = 0x7F;
  std::vector<std::uint8_t> manyBlocks = write_mesg(spec(1, 1, {"x"}));
  manyBlocks[12] = 0xFF;
  // The last file is 31 bytes long, one short of a full header.
  for (const auto& file : {wrongKind, zeroBlock, pastEnd, manyBlocks, std::vector<std::uint8_t>(31, 0)}) {
    EXPECT_FALSE(parse(file, 2));
  }
  // Entries and offsets past their blocks find no message.
  MesgSpec wide = spec(1, 11, {"a", "b"});
  std::vector<std::uint8_t> file = write_mesg(wide);
  file[40] = 0x0F;  // entry count 0x0F02
  file[48] = 0x7F;  // first text offset far past DAT1
  ASSERT_TRUE(parse(file));
  EXPECT_EQ(text(11 << 16 | 0), "<none>");
  EXPECT_EQ(text(11 << 16 | 1), "b");
  // Index 0x0E00 is below the raised count 0x0F02, so the count does not rule it out; only the
  // bounds of the block do.
  EXPECT_EQ(text(11 << 16 | 0x0E00), "<none>");
  // The entries themselves: the last one inside INF1 is found where it is,
  // the first one past the block (and one far past it) is none at all.
  const QMessage::TResource* wideGroup = container.findResource(11);
  ASSERT_NE(wideGroup, nullptr);
  const std::uint8_t* last = wideGroup->getMessageEntry(1);
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(last, wideGroup->getMessageEntry(0) + 8);
  EXPECT_EQ(wideGroup->getMessageEntry(2), nullptr);
  EXPECT_EQ(wideGroup->getMessageEntry(0x0E00), nullptr);
}

}  // namespace

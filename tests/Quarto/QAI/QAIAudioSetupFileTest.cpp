// The audio setup file: every command's effect, the conversion done once,
// the refusal of malformed files (untouched), and the disc lookup with its
// audio resource folder fallback.
#include "Quarto/QAI/QAIAudioSetupFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Quarto/QAI/QAISoundInfo.h"
#include "Quarto/QAS/QASKernel.h"
#include "Quarto/QKernel/QKRExpHeap.h"
#include "Quarto/harness/KitHarness.h"
#include "support/sound_setup_writer.h"

namespace {

using namespace QAInter;
using test_support::SetupFileWriter;

// Builds setup files as byte vectors, runs them through AudioSetupFile, and checks both the file
// object and the state it shares with the engine: the sound info table, AudioSettings and the
// copied blocks. The parse tests copy the bytes into aligned words, because parsing rewrites the
// command words in place, and hooks report back through one static record. The load tests put the
// same kind of file on a synthetic disc and follow which name is found and stored.
std::vector<std::uint8_t> bytesOf(std::initializer_list<std::uint8_t> b) { return b; }

// Row 0 gets two default entries and row 16 one with priority 9. Id 0x80000000 finds that row 16
// entry.
std::vector<std::uint8_t> infoTable() {
  test_support::SoundInfoTableSpec spec;
  spec.tableFlags = {0, 1, 0};
  spec.rows[0] = {{}, {}};
  spec.rows[16] = {{0x40, 9, 1, 3, 1.0f, 100, 0}};
  return test_support::write_sound_info_table(spec);
}

// Category table: 2 rows at offsets 12 and 16.
std::vector<std::uint8_t> categoryTable() {
  // Big-endian: the count 2, two offsets, then two 4-byte rows, 4 + 8 + 8 = 20 bytes in all.
  return bytesOf({0, 0, 0, 2, 0, 0, 0, 12, 0, 0, 0, 16, 1, 2, 3, 4, 5, 6, 7, 8});
}

struct Seen {
  int endCalls = 0;
  bool infoLoadedAtEnd = false;
  std::uint32_t instEntries = 0;
  std::uint32_t firstInstWord1 = 0;
};
// The hook lambdas capture nothing, so they write here. The record outlives a test and must be
// reset before each run that counts calls.
Seen& seen() {
  static Seen s;
  return s;
}

class QAIAudioSetupFileTest : public kit_test::KitHeapTest {
 protected:
  void SetUp() override {
    KitHeapTest::SetUp();
    ASSERT_TRUE(QASKernel::initMemory(heap_, 8192));
    seen() = Seen{};
  }

  // A 4-aligned writable copy, as the heap would hold it.
  std::vector<std::uint32_t> aligned(const std::vector<std::uint8_t>& bytes) {
    // Rounds up to whole words: 6 bytes take (6 + 3) / 4 = 2 words, the last two bytes zero.
    std::vector<std::uint32_t> words((bytes.size() + 3) / 4, 0);
    // An empty vector may give a null pointer, which memcpy must not get even for a length of 0.
    if (!bytes.empty()) std::memcpy(words.data(), bytes.data(), bytes.size());
    return words;
  }
  // The size is the file's own byte count, so padding added by aligned() is not counted as file.
  // The words are changed in place, which lets a test parse the same block twice.
  bool parse(AudioSetupFile& file, std::vector<std::uint32_t>& words, std::uint32_t size) {
    return file.parse(words.data(), size);
  }
};

TEST_F(QAIAudioSetupFileTest, EveryCommandHandsOnItsBlock) {
  SetupFileWriter w;
  w.block(1, infoTable());
  w.raw({4, 0xAAAA, 0xBBBB, 0xCCCC});  // skipped
  w.bankList(2, {{bytesOf({'I', 'B', 'N', 'K'}), 11, 12}, {bytesOf({'B', '2'}), 21, 22}});
  w.bankList(3, {{bytesOf({'W', 'S', 'Y', 'S'}), 31, 32}});
  w.raw({9, 0x12345678, 7, 0});  // unknown code: words up to a 0
  w.block(5, bytesOf({1, 2, 3, 4, 5, 6}));
  w.block(6, categoryTable());
  w.block(7, bytesOf({9, 8, 7}));
  w.block(8, std::vector<std::uint8_t>(0x23, 0x5A));
  const auto bytes = w.finish();
  auto words = aligned(bytes);

  // A failed ASSERT leaves only this lambda, not the test, so the call is counted before the
  // checks.
  AudioSettings::setSetupEndHook([](AudioSetupFile& file) {
    ++seen().endCalls;
    seen().infoLoadedAtEnd = soundInfoTable().isLoaded();
    // Bank data is still the file's own at the end command.
    ASSERT_EQ(file.getInstBanks().count, 2u);
    EXPECT_EQ(std::memcmp(file.getInstBanks().entries[0].data, "IBNK", 4), 0);
    EXPECT_EQ(file.getInstBanks().entries[1].word1, 21u);
    EXPECT_EQ(file.getInstBanks().entries[1].word2, 22u);
    ASSERT_EQ(file.getWaveBanks().count, 1u);
    EXPECT_EQ(std::memcmp(file.getWaveBanks().entries[0].data, "WSYS", 4), 0);
  });

  AudioSetupFile file;
  ASSERT_TRUE(parse(file, words, static_cast<std::uint32_t>(bytes.size())));
  EXPECT_EQ(seen().endCalls, 1);
  EXPECT_TRUE(seen().infoLoadedAtEnd);
  EXPECT_EQ(soundInfoTable().getRowCount(0), 2u);
  ASSERT_NE(soundInfoTable().find(0x80000000u), nullptr);
  EXPECT_EQ(soundInfoTable().find(0x80000000u)->priority(), 9);
  // Copies live on the audio heap, not in the file.
  const auto* fileStart = reinterpret_cast<const std::uint8_t*>(words.data());
  // Outside the file means before its first byte or at or beyond its end.
  EXPECT_TRUE(file.getInfoTable().data < fileStart ||
              file.getInfoTable().data >= fileStart + bytes.size());
  EXPECT_EQ(file.getStreamTable().size, 6u);
  EXPECT_EQ(file.getStreamTable().data[5], 6);
  EXPECT_EQ(file.getCategoryTable().size, 20u);
  EXPECT_EQ(AudioSettings::getEffectCategorySets(), 2u);
  EXPECT_EQ(file.getSystemTable().size, 3u);
  // Command 8 copies (size & 0xFFF0) + 16 bytes: 0x30 of a 0x23-byte block.
  ASSERT_EQ(file.getSystemBlock().size, 0x30u);
  // Index 0x22 is the last of the block's 0x23 bytes. What the copy holds after it comes from
  // beyond the block and is not checked.
  EXPECT_EQ(file.getSystemBlock().data[0x22], 0x5A);

  // The command words are in host order now; the blocks are not touched.
  EXPECT_EQ(words[0], 1u);
  // words[1] now serves as the block's byte offset, which works only once the command word has
  // been converted.
  EXPECT_EQ(std::memcmp(fileStart + words[1], infoTable().data(), infoTable().size()), 0);
  // A second walk of the same block does not convert again.
  ASSERT_TRUE(parse(file, words, static_cast<std::uint32_t>(bytes.size())));
  EXPECT_EQ(seen().endCalls, 2);
  EXPECT_EQ(file.getStreamTable().size, 6u);
}

TEST_F(QAIAudioSetupFileTest, SystemBlockAtTheFileEndIsZeroFilled) {
  // The copy of command 8 runs up to 16 bytes past its size; past the end
  // of the file the copy holds zeros.
  SetupFileWriter w;
  w.block(8, std::vector<std::uint8_t>(32, 0x77));
  auto bytes = w.finish();
  // A multiple of 32 is also a multiple of 4, so aligned() adds no padding and the buffer ends
  // exactly with the file.
  ASSERT_EQ(bytes.size() % 32, 0u);
  auto words = aligned(bytes);
  AudioSetupFile file;
  ASSERT_TRUE(parse(file, words, static_cast<std::uint32_t>(bytes.size())));
  // (32 & 0xFFF0) + 16 = 48, so a full 16 bytes are added even when the size is already a multiple
  // of 16.
  ASSERT_EQ(file.getSystemBlock().size, 48u);
  EXPECT_EQ(file.getSystemBlock().data[31], 0x77);
  for (std::uint32_t i = 32; i < 48; ++i) EXPECT_EQ(file.getSystemBlock().data[i], 0) << i;
}

TEST_F(QAIAudioSetupFileTest, MalformedFilesAreRefusedUntouched) {
  const std::uint32_t big = 0x10000;
  // In the wrap case offset 8 plus size 0xFFFFFFFC gives 4 in 32 bits, so a test of the sum alone
  // would accept it. The category case puts its table at byte 28, where the count 9 has only 8
  // bytes to fit in.
  struct Case {
    const char* why;
    std::vector<std::uint32_t> words;  // host values, written big-endian
    std::uint32_t trailing;            // zero bytes after the words
  } cases[] = {
      {"no end command", {5, 0, 4, 0}, 0},
      {"empty file", {}, 0},
      {"command 8 at the end", {8}, 0},
      {"command 8 with two of its words", {8, 0, 16}, 0},
      {"offset past the end", {5, big, 4, 0, 0}, 0},
      {"size past the end", {7, 0, big, 0, 0}, 0},
      {"size wraps past the end", {7, 8, 0xFFFFFFFCu, 0, 0}, 0},
      {"info table shorter than its header", {1, 24, 40, 0, 0}, 40},
      {"category rows past the table", {6, 28, 8, 0, 0, 0, 0, 9, 0, 0}, 0},
      {"bank list without its 0", {2, 4, 0, 0}, 0},
      {"bank list triple cut short", {3, 4, 0}, 0},
      {"bank offset past the end", {2, big, 0, 0, 0, 0}, 0},
      {"unknown code without its 0", {12, 1, 2, 3}, 0},
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> bytes;
    for (std::uint32_t v : c.words) {
      // Highest byte first: the word 8 becomes 0, 0, 0, 8.
      for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(v >> (24 - 8 * i)));
    }
    bytes.resize(bytes.size() + c.trailing, 0);
    auto words = aligned(bytes);
    const auto before = words;
    seen() = Seen{};
    AudioSettings::setSetupEndHook([](AudioSetupFile&) { ++seen().endCalls; });
    AudioSetupFile file;
    EXPECT_FALSE(parse(file, words, static_cast<std::uint32_t>(bytes.size()))) << c.why;
    // Some cases begin with a valid command, so the whole file has to be checked before a single
    // word is converted.
    EXPECT_EQ(words, before) << c.why;
    EXPECT_EQ(seen().endCalls, 0) << c.why;
    EXPECT_FALSE(soundInfoTable().isLoaded()) << c.why;
  }
}

TEST_F(QAIAudioSetupFileTest, AHookRefusingItsListRefusesTheFile) {
  SetupFileWriter w;
  w.bankList(2, {{bytesOf({1}), 0, 0}});
  const auto bytes = w.finish();
  auto words = aligned(bytes);
  AudioSettings::setInstBankListHook(
      [](AudioSetupFile&, const std::uint32_t*, std::uint32_t n) {
        // Recorded before refusing, so the count of 1 below proves that the hook ran.
        seen().instEntries = n;
        return false;
      });
  AudioSetupFile file;
  EXPECT_FALSE(parse(file, words, static_cast<std::uint32_t>(bytes.size())));
  EXPECT_EQ(seen().instEntries, 1u);
}

class QAIAudioSetupLoadTest : public QAIAudioSetupFileTest {
 protected:
  std::vector<std::uint8_t> smallFile() {
    SetupFileWriter w;
    w.block(1, infoTable());
    return w.finish();
  }
};

TEST_F(QAIAudioSetupLoadTest, FoundUnderTheResourceFolderStoresThePrefixedName) {
  // No name is set here, so the default QaiInit.aaf is looked up, and it exists only under the
  // folder.
  kit().insertDisc({{"/AudioRes/QaiInit.aaf", smallFile()}});
  AudioSetupFile file;
  ASSERT_TRUE(file.load());
  EXPECT_STREQ(AudioSettings::getSetupFileName(), "AudioRes/QaiInit.aaf");
  EXPECT_EQ(soundInfoTable().getRowCount(16), 1u);
  // The next load finds the stored name directly.
  ASSERT_TRUE(file.load());
  EXPECT_STREQ(AudioSettings::getSetupFileName(), "AudioRes/QaiInit.aaf");
}

TEST_F(QAIAudioSetupLoadTest, FoundUnderItsOwnName) {
  // The copy in the folder is malformed (unknown code 9 with no closing 0), so a successful load
  // proves that the plain name is tried first.
  kit().insertDisc({{"/TSGame.aaf", smallFile()}, {"/AudioRes/TSGame.aaf", {0, 0, 0, 9}}});
  AudioSettings::setSetupFileName("TSGame.aaf");
  AudioSetupFile file;
  ASSERT_TRUE(file.load());
  EXPECT_STREQ(AudioSettings::getSetupFileName(), "TSGame.aaf");
  EXPECT_TRUE(soundInfoTable().isLoaded());
}

TEST_F(QAIAudioSetupLoadTest, MissingOrMalformedFileFails) {
  kit().insertDisc({{"/AudioRes/Other.aaf", smallFile()}, {"/AudioRes/Bad.aaf", {0, 0, 0, 9}}});
  AudioSetupFile file;
  EXPECT_FALSE(file.load());
  // A failed lookup leaves the stored name without the folder prefix.
  EXPECT_STREQ(AudioSettings::getSetupFileName(), "QaiInit.aaf");
  AudioSettings::setSetupFileName("Bad.aaf");
  // This file is present in the folder, so here it is the contents that fail the load.
  EXPECT_FALSE(file.load());
}

}  // namespace

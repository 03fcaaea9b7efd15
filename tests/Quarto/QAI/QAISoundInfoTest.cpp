// The sound id's fields, the info table's rows and bounds, and the settings'
// defaults and linked setters.
#include "Quarto/QAI/QAISoundInfo.h"

#include <gtest/gtest.h>

#include <cstring>

#include "Quarto/QAI/QAIAudioSettings.h"
#include "Quarto/QAI/QAISoundId.h"
#include "support/sound_setup_writer.h"

namespace {

using namespace QAInter;
using test_support::SoundInfoSpec;
using test_support::SoundInfoTableSpec;

// An id packs its fields from the top down: kind in bits 30 and 31, category from bit 12 up, then
// bit 11, the kept flag in bit 10 and the number in bits 0 to 9. 0x00037C05 shifted right by 12
// gives 0x37, and its low part 0xC05 is 0x800 + 0x400 + 5.
TEST(QAISoundIdTest, FieldsOfAnId) {
  const std::uint32_t id = 0x00037C05u;
  EXPECT_EQ(soundKind(id), SoundKind::Effect);
  EXPECT_EQ(soundCategory(id), 0x37u);
  EXPECT_TRUE(soundBit11(id));
  EXPECT_TRUE(soundIsKept(id));
  EXPECT_EQ(soundNumber(id), 5u);
  // 0x3FF is the largest number and 0x400 is bit 10 alone, so the pair pins the border between
  // number and kept flag.
  EXPECT_FALSE(soundIsKept(0x3FFu));
  EXPECT_TRUE(soundIsKept(0x400u));
  EXPECT_EQ(soundKind(0x40000000u), SoundKind::Unused);
  EXPECT_EQ(soundKind(0x80000001u), SoundKind::Sequence);
  EXPECT_EQ(soundKind(0xC0000001u), SoundKind::Stream);
}

// Each effect entry carries its own address: flags are category * 100 + number, so a lookup that
// lands in the wrong row or slot shows up in the value. Row r has r + 1 entries, and rows 4 to 6
// stay empty to leave a gap below row 7.
SoundInfoTableSpec sampleTable() {
  SoundInfoTableSpec spec;
  spec.tableFlags = {0x0E, 0x01, 0x04};
  for (int r : {0, 1, 2, 3, 7}) {
    for (int n = 0; n <= r; ++n) {
      spec.rows[r].push_back(SoundInfoSpec{std::uint32_t(r * 100 + n), std::uint8_t(r), 0,
                                           std::uint16_t(n), 1.0f, 100, 0});
    }
  }
  // Sequences live in row 16 and streams in row 17, after the sixteen effect categories.
  spec.rows[16] = {SoundInfoSpec{0x1, 50, 3, 7, 0.5f, 90, 20},
                   SoundInfoSpec{0x2, 60, 4, 8, 2.0f, 80, 10}};
  spec.rows[17] = {SoundInfoSpec{0x5, 70, 0, 2, 1.0f, 127, 0}};
  return spec;
}

TEST(QAISoundInfoTableTest, RowsCountsAndEntries) {
  const auto bytes = test_support::write_sound_info_table(sampleTable());
  SoundInfoTable table;
  ASSERT_TRUE(table.load(bytes.data(), static_cast<std::uint32_t>(bytes.size())));
  // Categories 0..3 and 7 hold entries: the count is 8, gaps included.
  EXPECT_EQ(table.getCategoryCount(), 8u);
  EXPECT_EQ(table.getRowCount(7), 8u);
  EXPECT_EQ(table.getRowCount(16), 2u);
  EXPECT_EQ(table.getRowCount(18), 0u);

  const SoundInfo* e = table.find(0x00007003u);  // category 7, number 3
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->flags(), 703u);
  EXPECT_EQ(e->priority(), 7);
  EXPECT_EQ(e->dataNumber(), 3);

  const SoundInfo* seq = table.find(0x80000001u);
  ASSERT_NE(seq, nullptr);
  EXPECT_EQ(seq->flags(), 0x2u);
  EXPECT_EQ(seq->priority(), 60);
  EXPECT_EQ(seq->playerIndex(), 4);
  EXPECT_EQ(seq->dataNumber(), 8);
  EXPECT_FLOAT_EQ(seq->pitch(), 2.0f);
  EXPECT_EQ(seq->volume(), 80);
  EXPECT_EQ(seq->fx(), 10);
  // Bit 11 (a sequence's track path) is not part of the number.
  EXPECT_EQ(table.find(0x80000801u), seq);

  const SoundInfo* stream = table.find(0xC0000000u);
  ASSERT_NE(stream, nullptr);
  EXPECT_EQ(stream->priority(), 70);
  // Kind 1 finds row 0.
  EXPECT_EQ(table.find(0x40000000u), table.find(0u));

  // The table flags belong to the kind, not to the row: an effect of category 1 reads the first
  // byte. Kind 1 reads 0 here, although find() sends it to row 0.
  EXPECT_EQ(table.getTableFlags(0x00001000u), 0x0E);
  EXPECT_EQ(table.getTableFlags(0x80000000u), 0x01);
  EXPECT_EQ(table.getTableFlags(0xC0000000u), 0x04);
  EXPECT_EQ(table.getTableFlags(0x40000000u), 0);
}

TEST(QAISoundInfoTableTest, FindRefusesWhatTheTableDoesNotHold) {
  auto bytes = test_support::write_sound_info_table(sampleTable());
  SoundInfoTable table;
  EXPECT_EQ(table.find(0u), nullptr);  // nothing loaded
  // The header takes 80 bytes, 8 plus 4 for each of 18 rows, so 79 is one byte short.
  EXPECT_FALSE(table.load(bytes.data(), 79));
  EXPECT_FALSE(table.isLoaded());
  EXPECT_FALSE(table.load(nullptr, 200));
  ASSERT_TRUE(table.load(bytes.data(), static_cast<std::uint32_t>(bytes.size())));
  struct Case {
    std::uint32_t id;
    const char* why;
  } cases[] = {
      {0x00010000u, "category 16"},
      {0x000FF000u, "category 255"},
      {0x00007008u, "number equal to the row count"},
      {0x00004000u, "empty category"},
      {0x80000002u, "past the sequences"},
      {0xC00003FFu, "past the streams"},
  };
  // Category 16 matters most here: taken as a plain row index it would reach the sequences' row.
  // Category 7 holds numbers 0 to 7, so 8 is the first one past its end.
  for (const Case& c : cases) EXPECT_EQ(table.find(c.id), nullptr) << c.why;

  // A row whose start points past the block gives no entry.
  bytes[8 + 4 * 16] = 0xFF;
  // Loading still succeeds with the bad row start; the bounds are applied per lookup, so the
  // streams in row 17 stay reachable.
  ASSERT_TRUE(table.load(bytes.data(), static_cast<std::uint32_t>(bytes.size())));
  EXPECT_EQ(table.find(0x80000000u), nullptr);
  EXPECT_NE(table.find(0xC0000000u), nullptr);
}

TEST(QAIAudioSettingsTest, DefaultsAndLinkedSetters) {
  EXPECT_STREQ(AudioSettings::getSetupFileName(), "QaiInit.aaf");
  EXPECT_STREQ(AudioSettings::getSequenceArchiveName(), "QaiSeqs.arc");
  EXPECT_EQ(AudioSettings::getSequencePlayers(), 8u);
  EXPECT_EQ(AudioSettings::getSequenceHandles(), 8u);
  EXPECT_FLOAT_EQ(AudioSettings::getPanDivisor(), 2.4f);
  // Setting the players also sets the handles to twice as many, 5 giving 10, whereas the defaults
  // are 8 and 8.
  AudioSettings::setSequencePlayers(5);
  EXPECT_EQ(AudioSettings::getSequencePlayers(), 5u);
  EXPECT_EQ(AudioSettings::getSequenceHandles(), 10u);
  AudioSettings::setDolbyBase(64);
  EXPECT_FLOAT_EQ(AudioSettings::getDolbyBase(), 64.0f);
  AudioSettings::setSetupFileName("TSGame.aaf");
  resetProcessState();
  EXPECT_STREQ(AudioSettings::getSetupFileName(), "QaiInit.aaf");
  EXPECT_EQ(AudioSettings::getSequenceHandles(), 8u);
  EXPECT_FLOAT_EQ(AudioSettings::getDolbyBase(), 30.0f);
}

}  // namespace

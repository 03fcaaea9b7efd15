// Wave banks: the two bank kinds, archive loads on the task thread, the
// wave table and erasing.
#include "Quarto/QAS/QASWaveBank.h"

#include <gtest/gtest.h>

#include "Quarto/QAS/QASBank.h"
#include "Quarto/QAS/QASMusicFixture.h"
#include "vesper/ar/aram.h"

namespace {

using test_support::WaveSpec;

class QASWaveBankTest : public qas_test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // The two files differ in length and fill byte, so a size of 256 or a byte of 0x11 in
    // auxiliary RAM identifies a.aw.
    kit().insertDisc({{"/Banks/a.aw", std::vector<std::uint8_t>(256, 0x11)},
                      {"/Banks/b.aw", std::vector<std::uint8_t>(512, 0x22)}});
    ASSERT_TRUE(QASDiscTask::createThread(3, 128, 4096));
  }
  void TearDown() override {
    // The task thread stops before the base class takes the engine down, so that no disc task runs
    // during the teardown.
    QASDiscTask::stopThread();
    EngineTest::TearDown();
  }
  // Copies the image into the fixture first, so the bytes outlive the temporary vector a test
  // passes in. The next call replaces them. Any group count other than 1, including the -1 of a
  // refused header, goes to createBasicWaveBank, which then has to turn bad files down itself.
  QASWaveBank* parse(const std::vector<std::uint8_t>& file) {
    file_ = file;
    const auto n = static_cast<std::uint32_t>(file_.size());
    return QASWaveBankParser::getGroupCount(file_.data(), n) == 1
               ? QASWaveBankParser::createSimpleWaveBank(file_.data(), n, heap_)
               : QASWaveBankParser::createBasicWaveBank(file_.data(), n, heap_);
  }
  void drain() { qas_test::waitForDiscTasks(); }
  std::vector<std::uint8_t> file_;
};

// Size and sample count are the same for all waves here; only the id and the offset inside the
// archive matter to the tests.
WaveSpec wave(std::uint16_t id, std::uint32_t offset) {
  WaveSpec w;
  w.id = id;
  w.offset = offset;
  w.size = 64;
  w.samples = 32;
  return w;
}

TEST_F(QASWaveBankTest, OneGroupIsASimpleBankThatLoadsIntoAuxiliaryRam) {
  QASWaveBank* bank = parse(test_support::write_wave_bank({{"a.aw", {wave(0, 0), wave(2, 64)}}}));
  ASSERT_NE(bank, nullptr);
  EXPECT_NE(dynamic_cast<QASSimpleWaveBank*>(bank), nullptr);
  QASWaveHandle* h = bank->getWaveHandle(2);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(bank->getWaveHandle(3), nullptr);
  // A simple bank hands out its handles before the archive is loaded; until then the pointer is 0.
  EXPECT_EQ(h->getWavePtr(), 0u);  // no memory block yet
  QASWaveArc* arc = bank->getWaveArc(0);
  ASSERT_NE(arc, nullptr);
  EXPECT_EQ(bank->getWaveArc(1), nullptr);
  EXPECT_EQ(arc->getFileSize(), 256u);
  ASSERT_TRUE(arc->load(nullptr));
  EXPECT_FALSE(arc->load(nullptr));  // already loading
  drain();
  EXPECT_EQ(arc->getLoadState(), 2);
  EXPECT_EQ(*h->getWaveInfo()->mLoadedFlag, 1);
  EXPECT_EQ(h->getWavePtr(), arc->getAddress() + 64);
  // Offset 255 is the last byte of the 256-byte file, so this shows that the copy reached its end.
  EXPECT_EQ(*static_cast<std::uint8_t*>(vesper::ar::to_host(arc->getAddress() + 255)), 0x11);
  EXPECT_TRUE(arc->erase());
  EXPECT_EQ(arc->getLoadState(), 0);
  EXPECT_EQ(*h->getWaveInfo()->mLoadedFlag, 0);
  EXPECT_EQ(h->getWavePtr(), 0u);
}

TEST_F(QASWaveBankTest, LastLoadedGroupWinsAndErasingShowsTheEarlierOne) {
  // Wave 5 is in both groups but at different offsets, 0 in a.aw and 128 in b.aw, so its address
  // tells which group answered.
  QASWaveBank* bank =
      parse(test_support::write_wave_bank({{"a.aw", {wave(5, 0)}}, {"b.aw", {wave(5, 128), wave(1, 0)}}}));
  ASSERT_NE(bank, nullptr);
  ASSERT_NE(dynamic_cast<QASBasicWaveBank*>(bank), nullptr);
  EXPECT_EQ(bank->getWaveHandle(5), nullptr);  // nothing loaded
  QASWaveArc* a = bank->getWaveArc(0);
  QASWaveArc* b = bank->getWaveArc(1);
  ASSERT_TRUE(a->load(nullptr));
  drain();
  ASSERT_NE(bank->getWaveHandle(5), nullptr);
  EXPECT_EQ(bank->getWaveHandle(5)->getWavePtr(), a->getAddress());
  ASSERT_TRUE(b->load(nullptr));
  drain();
  EXPECT_EQ(bank->getWaveHandle(5)->getWavePtr(), b->getAddress() + 128);
  ASSERT_TRUE(b->erase());
  EXPECT_EQ(bank->getWaveHandle(5)->getWavePtr(), a->getAddress());
  // Wave 1 exists only in b.aw, so erasing that group leaves nothing to fall back on.
  EXPECT_EQ(bank->getWaveHandle(1), nullptr);
}

TEST_F(QASWaveBankTest, EraseDuringTheLoadKeepsItUnloaded) {
  QASWaveBank* bank = parse(test_support::write_wave_bank({{"a.aw", {wave(0, 0)}}}));
  ASSERT_NE(bank, nullptr);
  QASWaveArc* arc = bank->getWaveArc(0);
  // The task thread outranks this one, so hold it back with the
  // scheduler while the load is posted and erased.
  qstl::os::disable_scheduler();
  ASSERT_TRUE(arc->load(nullptr));
  EXPECT_EQ(arc->getLoadState(), 1);
  // Erasing succeeds in state 1 too, while the load is still waiting.
  EXPECT_TRUE(arc->erase());
  qstl::os::enable_scheduler();
  // The posted task has to run before the checks; without the wait, state 0 would not show that a
  // late load leaves the archive erased.
  drain();
  EXPECT_EQ(arc->getLoadState(), 0);
  EXPECT_EQ(*arc->getLoadedFlag(), 0);
}

TEST_F(QASWaveBankTest, ArchiveWithoutAFileCannotLoad) {
  QASWaveBank* bank = parse(test_support::write_wave_bank({{"missing.aw", {wave(0, 0)}}}));
  ASSERT_NE(bank, nullptr);
  // The fixture's disc has no missing.aw, so the archive has entry -1 and load refuses at once.
  EXPECT_EQ(bank->getWaveArc(0)->getEntry(), -1);
  EXPECT_FALSE(bank->getWaveArc(0)->load(nullptr));
}

TEST_F(QASWaveBankTest, MalformedFilesAreRefused) {
  const std::vector<std::uint8_t> good = test_support::write_wave_bank({{"a.aw", {wave(0, 0)}}});
  // The unpatched image must parse, otherwise the refusals below would prove nothing about the
  // patches.
  ASSERT_NE(parse(good), nullptr);
  std::vector<std::uint8_t> bad = good;
  // The archive name fills its whole field without an end.
  const std::uint32_t list = (std::uint32_t{bad[0x10]} << 24) | (bad[0x11] << 16) | (bad[0x12] << 8) | bad[0x13];
  // Offsets in the file are big-endian. The word at 0x10 leads to the list, and the word 8 bytes
  // into that leads to the record whose name is overwritten.
  const std::uint32_t rec = (std::uint32_t{bad[list + 8]} << 24) | (bad[list + 9] << 16) | (bad[list + 10] << 8) | bad[list + 11];
  for (std::uint32_t i = 0; i < 0x74; ++i) bad[rec + i] = 'A';
  EXPECT_EQ(parse(bad), nullptr);
  bad = good;
  bad.resize(good.size() - 10);  // the last wave record is cut
  EXPECT_EQ(parse(bad), nullptr);
  bad = good;
  // This is the top byte of a big-endian offset, so the table now starts at 0x7F000000 or later.
  bad[0x14] = 0x7F;  // group table outside the file
  EXPECT_EQ(parse(bad), nullptr);
  // The data is good but only 8 bytes of it are declared, too few for a count.
  EXPECT_EQ(QASWaveBankParser::getGroupCount(good.data(), 8), -1);
}

}  // namespace

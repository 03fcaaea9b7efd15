// Instrument banks: parsing, note lookup, effects and note starts.
#include "Quarto/QAS/QASBank.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "Quarto/QAS/QASTestEngine.h"
#include "support/audio_writers.h"

namespace {

using test_support::InstSpec;
using test_support::KeySpec;
using test_support::VelSpec;

// Builds small bank files in memory, has the parser load them and checks what the loaded data
// gives for notes, up to starting a real channel. The parser tests go through parse(), which keeps
// the bytes in the fixture, and then query instruments with a key and a velocity. The registry
// tests cover the step above: a number inside the file leads to a slot, and the slot leads to a
// bank. Refused input matters as much as good input here, so a valid file is often damaged in one
// place and loaded again.
class QASBankTest : public qas_test::EngineTest {
 protected:
  // The parser gets a bare pointer and a size, so the bytes are first copied into file_, where
  // they outlive a temporary argument. The next call replaces them, so finish with one bank before
  // parsing another.
  QASBasicBank* parse(const std::vector<std::uint8_t>& file) {
    file_ = file;
    return QASBankParser::createBank(file_.data(), static_cast<std::uint32_t>(file_.size()), heap_);
  }
  std::vector<std::uint8_t> file_;
};

TEST_F(QASBankTest, KeyRegionsAreChosenByTheirTopKeys) {
  InstSpec inst;
  // Top keys and top velocities are inclusive. Key 40 still falls in the first region and key 41
  // in the second, where velocity 64 picks wave 2 and velocity 65 picks wave 3.
  inst.keys = {KeySpec{40, {VelSpec{127, 1, 0.5f}}}, KeySpec{80, {VelSpec{64, 2}, VelSpec{127, 3}}}};
  QASBasicBank* bank = parse(test_support::write_bank(0, {inst}));
  ASSERT_NE(bank, nullptr);
  QASInst* i = bank->getInst(0);
  ASSERT_NE(i, nullptr);
  QASNoteParams p;
  ASSERT_TRUE(i->getParam(40, 100, &p));
  EXPECT_EQ(p.mWaveId, 1u);
  EXPECT_FLOAT_EQ(p.mVolume, 0.5f);
  // Cleared between lookups so that a value left by the previous one cannot satisfy the next
  // check.
  p = QASNoteParams{};
  ASSERT_TRUE(i->getParam(41, 64, &p));
  EXPECT_EQ(p.mWaveId, 2u);
  p = QASNoteParams{};
  ASSERT_TRUE(i->getParam(41, 65, &p));
  EXPECT_EQ(p.mWaveId, 3u);
  // Key 81 lies above the last top key, 80, so no region takes it and the lookup fails rather than
  // using the nearest region.
  EXPECT_FALSE(i->getParam(81, 100, &p));
  EXPECT_EQ(bank->getInst(1), nullptr);
  EXPECT_EQ(bank->getInst(256), nullptr);
}

TEST_F(QASBankTest, SharedOscillatorRecordsShareOneDescription) {
  InstSpec a;
  test_support::OscSpec osc;
  osc.attack = {{0, 0, 32767}, {14, 0, 0}};
  a.oscillators = {osc};
  InstSpec b;
  b.program = 1;
  b.shareOscillatorsOf = 0;
  QASBasicBank* bank = parse(test_support::write_bank(0, {a, b}));
  ASSERT_NE(bank, nullptr);
  QASNoteParams pa, pb;
  ASSERT_TRUE(bank->getInst(0)->getParam(60, 127, &pa));
  ASSERT_TRUE(bank->getInst(1)->getParam(60, 127, &pb));
  ASSERT_EQ(pa.mOscCount, 1u);
  // This compares pointers: two separate descriptions with equal contents would fail.
  EXPECT_EQ(pa.mOsc[0], pb.mOsc[0]);
  EXPECT_EQ(pa.mOsc[0]->mAttackCount, 2);
  EXPECT_EQ(pa.mOsc[0]->mAttack[0].mValue, 32767);  // converted to host order
}

TEST_F(QASBankTest, PercussionWithoutTheTagKeepsItsDefaults) {
  test_support::DrumSetSpec plain;
  // Without the tag the entry's pan of 0 and release of 77 are ignored, and the lookup gives 0.5
  // and 1000. The tagged set below has its own values read, so pan 127 becomes 1.0 and release
  // stays 77.
  plain.per2 = false;
  plain.entries = {test_support::DrumEntrySpec{36, 1.0f, 1.0f, 0, 77}};
  test_support::DrumSetSpec tagged;
  tagged.set = 1;
  tagged.entries = {test_support::DrumEntrySpec{38, 1.0f, 1.0f, 127, 77}};
  QASBasicBank* bank = parse(test_support::write_bank(0, {}, {plain, tagged}));
  ASSERT_NE(bank, nullptr);
  QASNoteParams p;
  // Drum sets are reached as programs from 228 up: set 0 is 228 and set 1 is 229.
  ASSERT_TRUE(bank->getInst(228)->getParam(36, 100, &p));
  EXPECT_FLOAT_EQ(p.mPan, 0.5f);
  EXPECT_EQ(p.mRelease, 1000);
  EXPECT_EQ(p.mFixedPitch, 1);
  p = QASNoteParams{};
  ASSERT_TRUE(bank->getInst(229)->getParam(38, 100, &p));
  EXPECT_FLOAT_EQ(p.mPan, 1.0f);
  EXPECT_EQ(p.mRelease, 77);
  EXPECT_FALSE(bank->getInst(229)->getParam(200, 100, &p));
}

TEST_F(QASBankTest, SenseWithCentreZeroIsLinear) {
  QASInstSense s;
  s.mSource = 1;
  s.mCenter = 0;
  s.mLow = 0.2f;
  s.mHigh = 1.2f;
  // With centre 0 there is one straight line from mLow at 0 to mHigh at 127, driven here by the
  // second argument.
  EXPECT_FLOAT_EQ(s.getY(0, 0), 0.2f);
  EXPECT_FLOAT_EQ(s.getY(0, 127), 1.2f);
  // A centre of 64 pins the curve to 1.0 at that input, while input 0 still gives mLow.
  s.mCenter = 64;
  EXPECT_FLOAT_EQ(s.getY(0, 64), 1.0f);
  EXPECT_FLOAT_EQ(s.getY(0, 0), 0.2f);
}

TEST_F(QASBankTest, MalformedBanksAreRefused) {
  const std::vector<std::uint8_t> good = test_support::write_bank(0, {InstSpec{}});
  // The untouched file must load first, so that each refusal below can only come from the bytes
  // changed after it.
  ASSERT_NE(parse(good), nullptr);
  std::vector<std::uint8_t> bad = good;
  bad[0x0A] = 0x01;  // bank number 300 (0x12C): past the 256-entry map
  bad[0x0B] = 0x2C;
  EXPECT_EQ(parse(bad), nullptr);
  bad = good;
  bad[0x0A] = 0xFF;  // 0xFFFF: a bank without a number
  bad[0x0B] = 0xFF;
  EXPECT_NE(parse(bad), nullptr);
  bad = good;
  bad.resize(0x3E0);  // the header is cut
  EXPECT_EQ(parse(bad), nullptr);
  bad = good;
  // Offsets are stored high byte first, so this one byte moves the instrument more than two
  // billion bytes away.
  bad[0x24] = 0x7F;  // instrument 0 far outside the file
  EXPECT_EQ(parse(bad), nullptr);
  // An envelope table that never ends runs into the end of the file: an
  // oscillator record whose attack table is the file's last point.
  std::vector<std::uint8_t> endless = good;
  const std::uint32_t osc = static_cast<std::uint32_t>(endless.size());
  // Room for a 24-byte oscillator record followed by a single 6-byte envelope point, all zero. The
  // point starts at osc + 24 and ends exactly at the end of the file.
  endless.resize(osc + 24 + 6, 0);
  const std::uint32_t table = osc + 24;
  endless[osc + 8] = static_cast<std::uint8_t>(table >> 24);
  endless[osc + 9] = static_cast<std::uint8_t>(table >> 16);
  endless[osc + 10] = static_cast<std::uint8_t>(table >> 8);
  endless[osc + 11] = static_cast<std::uint8_t>(table);
  // Instrument 0's offset is read back from the header so that its oscillator field, 16 bytes in,
  // can be pointed at the new record. The first byte is widened to unsigned before the shift by
  // 24, which keeps it clear of an int's sign bit.
  const std::uint32_t inst = (std::uint32_t{endless[0x24]} << 24) | (endless[0x25] << 16) |
                             (endless[0x26] << 8) | endless[0x27];
  endless[inst + 16] = static_cast<std::uint8_t>(osc >> 24);
  endless[inst + 17] = static_cast<std::uint8_t>(osc >> 16);
  endless[inst + 18] = static_cast<std::uint8_t>(osc >> 8);
  endless[inst + 19] = static_cast<std::uint8_t>(osc);
  EXPECT_EQ(parse(endless), nullptr);
  endless.push_back(0x00);  // a stop point closes it
  endless.push_back(0x0F);
  // Four zero bytes complete the 6-byte stop point; the same table now ends inside the file and is
  // accepted.
  endless.resize(endless.size() + 4, 0);
  EXPECT_NE(parse(endless), nullptr);
}

TEST_F(QASBankTest, BuiltInWaveformPlaysWithoutABank) {
  startVoices();
  QASChannel* ch = QASBankRegistry::noteOn(0, 240, 60, 127, 64, nullptr, nullptr);
  ASSERT_NE(ch, nullptr);
  EXPECT_EQ(ch->mWaveKind, 2);
  EXPECT_EQ(ch->mWaveAddress, 0u);
  // The expected pitch is a ratio of two rates, about 0.5225 at key 60.
  EXPECT_FLOAT_EQ(ch->mPitch, 16736.015625f / 32028.5f);
  EXPECT_EQ(ch->mState, QASChannel::kPlaying);
  // An ordinary program in a bank that was never registered gives no channel, unlike program 240
  // above.
  EXPECT_EQ(QASBankRegistry::noteOn(7, 3, 60, 127, 64, nullptr, nullptr), nullptr);
}

TEST_F(QASBankTest, RegistryMapsBankNumbersToSlots) {
  ASSERT_TRUE(QASBankRegistry::initBankTable(256));
  const std::vector<std::uint8_t> bank = test_support::write_bank(17, {InstSpec{}});
  file_ = bank;
  ASSERT_TRUE(QASBankRegistry::registerBank(4, file_.data(), static_cast<std::uint32_t>(file_.size())));
  EXPECT_EQ(QASBankRegistry::getBankSlot(17), 4);
  EXPECT_EQ(QASBankRegistry::getBankSlot(18), 0xFFFF);
  EXPECT_EQ(QASBankRegistry::getBankSlot(1000), 0xFFFF);
  EXPECT_NE(QASBankRegistry::getBank(4), nullptr);
  EXPECT_EQ(QASBankRegistry::getBank(256), nullptr);
  // A later file with the same number takes the number even when its body
  // is refused: the number's notes then find an empty slot.
  std::vector<std::uint8_t> cut = bank;
  // The cut leaves the bank number at 0x0A readable, so 17 moves from slot 4 to slot 9 although
  // the load fails.
  cut.resize(0x3E0);
  EXPECT_FALSE(QASBankRegistry::registerBank(9, cut.data(), static_cast<std::uint32_t>(cut.size())));
  EXPECT_EQ(QASBankRegistry::getBankSlot(17), 9);
  EXPECT_EQ(QASBankRegistry::getBank(9), nullptr);
  EXPECT_FALSE(QASBankRegistry::assignWaveBank(4, 0));  // no wave-bank table yet
  // The missing closing slash is added to the stored directory.
  QASBankRegistry::setWaveDir("AudioRes/Banks");
  EXPECT_STREQ(QASBankRegistry::getWaveDir(), "AudioRes/Banks/");
}

}  // namespace

namespace {

class QASBankRegistryTest : public qas_test::EngineTest {};

TEST_F(QASBankRegistryTest, CountsTheHeapBytesBanksTake) {
  ASSERT_TRUE(QASBankRegistry::initBankTable(256));
  std::vector<std::uint8_t> file = test_support::write_bank(1, {test_support::InstSpec{}});
  // Creating the slot table does not count as bank memory; the figure rises once a bank is
  // registered.
  EXPECT_EQ(QASBankRegistry::getBankMemory(), 0u);
  ASSERT_TRUE(QASBankRegistry::registerBank(0, file.data(), static_cast<std::uint32_t>(file.size())));
  EXPECT_GT(QASBankRegistry::getBankMemory(), 0u);
  EXPECT_FALSE(QASBankRegistry::registerBank(300, file.data(), static_cast<std::uint32_t>(file.size())));
  EXPECT_FALSE(QASBankRegistry::loadWaveArcAsync(0, 0, nullptr));
  EXPECT_FALSE(QASBankRegistry::loadWaveArcTailAsync(0, 0, nullptr));
  EXPECT_FALSE(QASBankRegistry::loadWaveArc(0, 0, nullptr));  // no wave bank
}

TEST_F(QASBankRegistryTest, RandomEffectStaysInItsRange) {
  QASInstRand r;
  r.mBase = 1.0f;
  r.mRange = 0.25f;
  // Both start outside the possible range, so the first draw replaces them.
  float low = 2.0f, high = 0.0f;
  for (int i = 0; i < 1000; ++i) {
    const float y = r.getY(60, 100);
    low = std::min(low, y);
    high = std::max(high, y);
  }
  EXPECT_GE(low, 0.75f);
  EXPECT_LE(high, 1.25f);
  // The last two checks catch a generator that hardly moves: 1000 evenly spread draws would almost
  // surely reach both outer tenths of 0.75 to 1.25.
  EXPECT_LT(low, 0.8f);
  EXPECT_GT(high, 1.2f);
}

}  // namespace

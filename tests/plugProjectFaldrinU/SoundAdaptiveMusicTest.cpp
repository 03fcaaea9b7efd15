// Adaptive music: conductor files read record by record and refused when
// their counts promise more than they hold; the conductor's answers to the
// sequence (track and module starts, step decisions, cycles, patterns and
// phrases), its generator, the object handles of the sequences, its pauses
// and the stop of a music whose conductor data changed.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "Quarto/QAI/QAIMath.h"
#include "Quarto/QAS/QASTrack.h"
#include "TSSystem/AutoBgm.h"
#include "TSSystem/ObjectHandles.h"
#include "plugProjectFaldrinU/SoundFixture.h"
#include "support/conductor_writer.h"

namespace {

using test_support::ConductorModuleSpec;
using test_support::ConductorSpec;
using test_support::ConductorTrackSpec;
using TSAutoBgm::Conductor;
using TSAutoBgm::Module;
using TSAutoBgm::Track;

// Plays the part of the sequence against the conductor: a test builds a conductor file in memory,
// loads it into a music, announces pattern and phrase tables, and then sends commands on the fake
// track and reads its registers back. The order matters for playback: load, then 0x300 through
// announce, then 0x600 to start a track, then 0x800 for each move to the next module. The table
// bytes and the fake track live in the fixture, while the random generators and the handle table
// are global, so tests that expect exact draws or handle numbers reset them first. Failed
// assertions end up in panics_, where the tests look for either nothing or the one expected
// message.
class SoundAdaptiveMusic : public sound_test::SoundTest {
 protected:
  // No conductor is in place after this. A music keeps the first conductor it gets, so one already
  // there would make the bytes of a later load count for nothing.
  std::unique_ptr<TSAutoBgm::AutoBgm> makeMusic() {
    auto music = std::make_unique<TSAutoBgm::AutoBgm>("test.cnd", "caverelax.bms", TSSystem::mainSeqInfo(), 0,
                                                      nullptr);
    music->init();
    return music;
  }
  // Returns whatever conductor the music holds afterwards: null when the data was refused, but the
  // earlier conductor when there already was one, so a result that is not null does not prove
  // these bytes were taken.
  Conductor* load(TSAutoBgm::AutoBgm& music, const std::vector<std::uint8_t>& bytes) {
    music.mConductors->loadData(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    return music.getConductor();
  }
  // The sequence data the conductor's tables lie in, announced by 0x300.
  void announce(Conductor* conductor, const std::vector<std::vector<test_support::PatternEntry>>& patterns,
                const std::vector<std::vector<std::uint16_t>>& phrases) {
    // The 16 leading bytes keep the tables away from offset 0, so a reader that ignored the
    // offsets in the registers would not find them by chance.
    data_.assign(16, 0);
    const auto tables = test_support::append_conductor_tables(data_, patterns, phrases);
    // A raw pointer into data_, taken only after the tables are appended because growing the
    // vector can move its storage. Changing data_ later without announcing again would leave the
    // track with a dead pointer.
    track_.mData = data_.data();
    track_.mSize = static_cast<std::uint32_t>(data_.size());
    // Each 32-bit offset travels as two 16-bit registers, high half first: 0x00012344 would become
    // 0x0001 and 0x2344. Registers 2 and 3 carry the pattern table, 4 and 5 the phrase table, and
    // all four must be set before command 0x300 reads them.
    track_.mRegs[2] = static_cast<std::uint16_t>(tables.patternTable >> 16);
    track_.mRegs[3] = static_cast<std::uint16_t>(tables.patternTable);
    track_.mRegs[4] = static_cast<std::uint16_t>(tables.phraseTable >> 16);
    track_.mRegs[5] = static_cast<std::uint16_t>(tables.phraseTable);
    EXPECT_EQ(conductor->command(&track_, 0x300, 0, &track_), conductor->getTrackCount());
  }
  std::vector<std::uint8_t> data_;
  QASTrack track_;
};

TEST_F(SoundAdaptiveMusic, AConductorFileIsReadRecordByRecordWithEveryField) {
  ConductorModuleSpec m;
  // Apart from the two flags set to 1, the fields all get different values, and the wide ones have
  // two different bytes, so swapped fields or a wrong byte order show up.
  m.length = 0x0102;
  m.minUnits = 0x0304;
  m.spare = 5;
  m.phraseMode = 1;
  m.reg3High = 6;
  m.reg3Low = 7;
  m.patternList = 0x0809;
  m.phraseList = 0x0A0B;
  m.onLength = 12;
  m.offLength = 13;
  m.transpose = 0x00FE;
  m.volume = 14;
  m.pan = 15;
  m.half = 1;
  ConductorSpec spec;
  spec.beatInterval = 30;
  spec.tempo = 90;
  ConductorTrackSpec empty;
  empty.name = "empty";
  ConductorTrackSpec full;
  full.name = "melody12";
  // A negative length checks that the sign survives the reading.
  full.length = -2;
  full.half = 1;
  full.master = 0;
  full.volume = 100;
  full.modules = {ConductorModuleSpec{}, m};
  spec.tracks = {empty, full};
  const auto bytes = test_support::write_conductor(spec);
  // The conductor record and each track record take 20 bytes and a module 40, so this file has 20
  // + 2 * 20 + 2 * 40 = 140 bytes.
  ASSERT_EQ(bytes.size(), 20u + 20u + 20u + 2u * 40u);

  auto music = makeMusic();
  Conductor* c = load(*music, bytes);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->mBeatInterval.get(), 30);
  EXPECT_EQ(c->mTempo.get(), 90);
  ASSERT_EQ(c->getTrackCount(), 2u);
  // An index equal to the count gives null, here and for modules below.
  EXPECT_EQ(c->getTrack(2), nullptr);
  Track* t0 = c->getTrack(0);
  Track* t1 = c->getTrack(1);
  EXPECT_EQ(t0->getChildCount(), 0u) << "a track of no modules is followed by the next track";
  EXPECT_STREQ(t0->mNameText, "empty");
  EXPECT_STREQ(t1->mNameText, "melody12");
  EXPECT_EQ(t1->mLength.get(), -2);
  EXPECT_EQ(t1->mHalf.get(), 1);
  EXPECT_EQ(t1->mMaster.get(), 0);
  EXPECT_EQ(t1->mVolume.get(), 100);
  EXPECT_EQ(t1->mNumber, 1);
  ASSERT_EQ(t1->getChildCount(), 2u);
  EXPECT_EQ(t1->getModule(2), nullptr);
  // The second module is the one compared, so a wrong record size in the reader would shift its
  // fields as well.
  const Module* r = t1->getModule(1);
  EXPECT_EQ(r->getOwnerTrack(), t1);
  const int fields[] = {r->mLength.get(),     r->mMinUnits.get(),    r->mSpare.get(),    r->mPhraseMode.get(),
                        r->mReg3High.get(),   r->mReg3Low.get(),     r->mPatternList.get(), r->mPhraseList.get(),
                        r->mOnLength.get(),   r->mOffLength.get(),   r->mTranspose.get(), r->mVolume.get(),
                        r->mPan.get(),        r->mHalf.get()};
  // Same order as the array above, so the index in a failure names the field: field 4 is
  // mReg3High, expected 6.
  const int expected[] = {0x0102, 0x0304, 5, 1, 6, 7, 0x0809, 0x0A0B, 12, 13, 0x00FE, 14, 15, 1};
  for (std::size_t i = 0; i < std::size(fields); ++i) EXPECT_EQ(fields[i], expected[i]) << "field " << i;

  // A second load keeps the first conductor.
  ConductorSpec other;
  other.tracks = {empty};
  EXPECT_EQ(load(*music, test_support::write_conductor(other)), c);
  EXPECT_EQ(c->getTrackCount(), 2u);

  // No tracks: the 20 bytes alone.
  auto none = makeMusic();
  Conductor* n = load(*none, test_support::write_conductor(ConductorSpec{}));
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(n->getTrackCount(), 0u);
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(SoundAdaptiveMusic, CountsBeyondTheFileAreRefusedBeforeAnythingIsRead) {
  ConductorTrackSpec one;
  one.modules = {ConductorModuleSpec{}};
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
  };
  ConductorSpec tracksOver;
  tracksOver.tracks = {one};
  // The file now promises two tracks but holds one track with one module, 80 bytes in all, and
  // ends where the second track record would begin.
  tracksOver.countOverride = 2;
  ConductorSpec modulesOver;
  modulesOver.tracks = {one};
  // Two modules would need 20 + 20 + 2 * 40 = 120 bytes, and the file has 80.
  modulesOver.tracks[0].countOverride = 2;
  ConductorSpec whole;
  whole.tracks = {one};
  auto cut = test_support::write_conductor(whole);
  // 79 of 80 bytes: the smallest shortage that must still be refused.
  cut.pop_back();
  // One byte short of the 20-byte record. The bytes are zero, so a track count read from them
  // would be 0 and only the size can give the file away.
  std::vector<std::uint8_t> header(19, 0);
  const Case cases[] = {
      {"track count over the file", test_support::write_conductor(tracksOver)},
      {"module count over the file", test_support::write_conductor(modulesOver)},
      {"the last module cut by a byte", cut},
      {"shorter than the conductor record", header},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The message list outlives a loop pass, so the panic of the previous case has to go before
    // this one is judged.
    common_test::PanicCapture::messages().clear();
    auto music = makeMusic();
    EXPECT_EQ(load(*music, c.bytes), nullptr);
    EXPECT_EQ(panics_.only(), "T2Assert");
  }
}

// One track of modules for the step, cycle and start tests.
std::vector<std::uint8_t> oneTrack(const std::vector<ConductorModuleSpec>& modules, ConductorTrackSpec track = {}) {
  ConductorSpec spec;
  // The track came in by value, so the caller's copy stays as it was. Only its modules are
  // replaced; length, half and master are kept.
  track.modules = modules;
  spec.tracks = {track};
  return test_support::write_conductor(spec);
}

TEST_F(SoundAdaptiveMusic, TrackAndModuleStartsAnswerTheirWaitsAndSetTheTrack) {
  ConductorModuleSpec a;
  a.length = 2;
  a.half = 1;
  a.transpose = 0x00FE;
  a.volume = 200;  // above 127 counts as 127
  a.pan = 32;
  a.reg3High = 1;
  a.reg3Low = 2;
  ConductorModuleSpec b;
  b.length = 4;
  b.transpose = 0x0103;
  ConductorTrackSpec track;
  track.length = 3;
  track.half = 1;
  auto music = makeMusic();
  Conductor* c = load(*music, oneTrack({a, b}, track));
  ASSERT_NE(c, nullptr);
  announce(c, {{{1, 2}}}, {{5}});
  // A unit is 120 ticks and a half adds 60: 3 * 120 + 60 = 420.
  EXPECT_EQ(c->command(&track_, 0x600, 0, &track_), 420) << "3 units and a half";
  Track* t = c->getTrack(0);
  // Starting the track selects no module yet; the first 0x800 does that.
  EXPECT_EQ(t->getCurrentModule(), nullptr);
  struct Step {
    std::uint16_t wait;
    int module;
    int transpose;
    float volume;
  };
  // The waits follow the same rule: 2 * 120 + 60 = 300, then 4 * 120 = 480. The transpose is the
  // low byte read as signed, so 0x00FE gives -2 and 0x0103 gives 3. The third start finds no
  // further module and repeats the second.
  const Step steps[] = {{300, 0, -2, 1.0f}, {480, 1, 3, 1.0f}, {480, 1, 3, 1.0f}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.module);
    EXPECT_EQ(c->command(&track_, 0x800, 0, &track_), s.wait);
    EXPECT_EQ(t->getCurrentModule(), t->getModule(s.module)) << "the last module stays";
    EXPECT_EQ(track_.mTranspose, s.transpose);
    // The start also leaves the module's handle in registers 20 and 21, from where later commands
    // can find the module again.
    EXPECT_EQ(TSSystem::ObjectHandles::read(&track_, 20, TSSystem::ObjectHandles::kModule), t->getModule(s.module));
  }
  EXPECT_EQ(track_.mParams[0].mValue, 1.0f);
  // The track stands in the second module by now, so this is that module's default pan of 64 and
  // not the 32 of the first.
  EXPECT_EQ(track_.mParams[3].mValue, 64.0f / 127.0f);
  // The module's handle is not a track object's.
  EXPECT_EQ(TSSystem::ObjectHandles::read(&track_, 20, TSSystem::ObjectHandles::kTrackObject), nullptr);
  EXPECT_EQ(panics_.only(), "");

  // A unison master must be a lower track.
  ConductorSpec spec;
  ConductorTrackSpec self;
  // Track 0 names itself as master, the closest wrong choice, since 0 is not lower than 0. Loading
  // accepts it; the panic comes only when the track is started.
  self.master = 0;
  self.modules = {a};
  spec.tracks = {self};
  auto bad = makeMusic();
  Conductor* cb = load(*bad, test_support::write_conductor(spec));
  ASSERT_NE(cb, nullptr);
  cb->command(&track_, 0x600, 0, &track_);
  EXPECT_EQ(panics_.only(),
            "ユニゾンマスタートラックはユニゾントラックより若い番号のトラックである必要があります");
}

TEST_F(SoundAdaptiveMusic, AModuleShortOfItsUnitsCyclesAndTheLastNeverMovesOn) {
  ConductorModuleSpec first;
  first.minUnits = 2;
  first.onLength = 2;
  first.offLength = 1;
  ConductorModuleSpec last = first;
  auto music = makeMusic();
  Conductor* c = load(*music, oneTrack({first, last}));
  ASSERT_NE(c, nullptr);
  announce(c, {{{0, 0}}}, {{1}});
  c->command(&track_, 0x600, 0, &track_);
  c->command(&track_, 0x800, 0, &track_);
  Track* t = c->getTrack(0);
  Module* m = t->getModule(0);
  // On-cycle of 2 (3, 0, then the switch 2), off-cycle of 1 (0, 2).
  std::vector<int> answers;
  for (int i = 0; i < 5; ++i) answers.push_back(m->stepDecision());
  EXPECT_EQ(answers, (std::vector<int>{3, 0, 2, 0, 2}));
  // Switching between the on-cycle and the off-cycle stays inside the module. Moving on takes a
  // 0x800.
  EXPECT_EQ(t->getCurrentModule(), m);
  // Two units on the root's beats (every second beat counts, the first too).
  TSSystem::SeqTrackRoot* root = music->getRootTrack();
  // Beats one and three count and beat two does not, which makes two units for the module and for
  // the conductor alike.
  for (int i = 0; i < 3; ++i) root->beat();
  EXPECT_EQ(m->mUnitsPlayed, 2);
  EXPECT_EQ(c->mUnits, 2u);
  EXPECT_EQ(root->beat(), 60) << "the beat value is the conductor's beat interval";
  // With 2 of its 2 required units played, the module answers 1 instead of beginning another
  // on-cycle. The answer only asks for the next module; the 0x800 below makes the move.
  EXPECT_EQ(m->stepDecision(), 1);
  c->command(&track_, 0x800, 0, &track_);
  Module* l = t->getModule(1);
  // Four beats contain two counted ones wherever the alternation stands, so the last module
  // reaches its minimum too and could answer 1 if it were not the last.
  for (int i = 0; i < 4; ++i) root->beat();
  EXPECT_EQ(l->mUnitsPlayed, 2);
  std::vector<int> lastAnswers;
  for (int i = 0; i < 5; ++i) lastAnswers.push_back(l->stepDecision());
  EXPECT_EQ(lastAnswers, (std::vector<int>{3, 0, 2, 0, 2})) << "the last module never answers 1";
  EXPECT_EQ(panics_.only(), "");
}

// The next draw of the music's generator, without taking it.
float peekDraw() {
  // Repeats the generator's own step, with the product wrapping at 32 bits, and must stay equal to
  // it or the draws prepared by the tests go wrong.
  const std::uint32_t state = TSAutoBgm::getRandomState() * 1664525u + 1013904223u;
  // The top 23 bits of the state become the fraction of a float whose exponent is that of 1.0,
  // giving a value from 1 up to but not including 2. Taking 1 away leaves the range from 0 to
  // below 1.
  const std::uint32_t bits = (state >> 9) | 0x3F800000u;
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value - 1.0f;
}

TEST_F(SoundAdaptiveMusic, PatternsNeverPlayThreeTimesInARow) {
  ConductorModuleSpec two;
  two.patternList = 0;
  ConductorModuleSpec single;
  single.patternList = 1;
  auto music = makeMusic();
  Conductor* c = load(*music, oneTrack({two, single}));
  ASSERT_NE(c, nullptr);
  announce(c, {{{7, 0x1111}, {8, 0x2222}}, {{9, 0x3333}}}, {{1}});
  c->command(&track_, 0x600, 0, &track_);
  c->command(&track_, 0x800, 0, &track_);
  Module* m = c->getTrack(0)->getModule(0);
  ASSERT_EQ(m->mPatternCount, 2u);
  // History (1, 1) and a drawn 1: the pattern becomes 0.
  TSAutoBgm::resetRandom();
  while (peekDraw() < 0.5f) TSAutoBgm::drawRandom();
  // The loop above stopped with the next draw at 0.5 or more, which picks pattern 1 of two.
  // Together with this history it would be the third 1 in a row.
  m->mOnCycle.mHistory[0] = m->mOnCycle.mHistory[1] = 1;
  m->mOnCycle.mHistoryCount = 2;
  m->mOnCycle.choosePattern(&track_);
  EXPECT_EQ(m->mLastPattern, 0);
  EXPECT_EQ(track_.mRegs[6], 7);
  EXPECT_EQ(track_.mRegs[7], 0x1111);
  // The history records the pattern that was played, not the one that was drawn.
  EXPECT_EQ(m->mOnCycle.mHistory[1], 0);

  // A one-entry list: always 0, history untouched, no draw.
  c->command(&track_, 0x800, 0, &track_);
  Module* s = c->getTrack(0)->getModule(1);
  ASSERT_EQ(s->mPatternCount, 1u);
  // Compared again after the choices: a list with one entry must not use up a draw, or every later
  // random choice in the music would shift.
  const std::uint32_t before = TSAutoBgm::getRandomState();
  // Three choices in a row, one more than a longer list allows for the same pattern.
  for (int i = 0; i < 3; ++i) {
    s->mOnCycle.choosePattern(&track_);
    EXPECT_EQ(s->mLastPattern, 0);
    EXPECT_EQ(track_.mRegs[7], 0x3333);
  }
  EXPECT_EQ(s->mOnCycle.mHistoryCount, 0);
  EXPECT_EQ(TSAutoBgm::getRandomState(), before);
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(SoundAdaptiveMusic, ASeededConductorChoosesTheSameGoldenSequence) {
  ConductorModuleSpec random;
  random.minUnits = 100;
  random.onLength = 3;
  random.offLength = 1;
  ConductorModuleSpec ordered = random;
  ordered.phraseMode = 1;
  ordered.phraseList = 1;
  auto music = makeMusic();
  Conductor* c = load(*music, oneTrack({random, ordered}));
  ASSERT_NE(c, nullptr);
  announce(c, {{{1, 10}, {2, 20}, {3, 30}, {4, 40}}}, {{100, 200, 300, 400, 500}, {11, 22}});
  // The first draw from 0: state 1013904223, so 0.236... of 4 is pattern 0.
  TSAutoBgm::resetRandom();
  EXPECT_NEAR(peekDraw(), 0.23607f, 1e-4f);
  c->command(&track_, 0x600, 0, &track_);
  c->command(&track_, 0x800, 0, &track_);
  Module* m = c->getTrack(0)->getModule(0);
  std::vector<int> trace;
  for (int i = 0; i < 8; ++i) {
    trace.push_back(m->stepDecision());
    // The decision has to come first because it may switch cycles, and currentCycle then gives the
    // new one. In the fourth step the decision is 2 and the off-cycle already answers, with 1
    // where the on-cycle answers 0.
    trace.push_back(m->currentCycle()->step(&track_));
    trace.push_back(track_.mRegs[7]);
    trace.push_back(track_.mRegs[8]);
  }
  // (step decision, cycle answer, pattern value, phrase value) per step:
  // on-cycle of 3 (3, 0, 0), switch to the off-cycle of 1 (2, then 0),
  // switch back (2, then 3 ...).
  const std::vector<int> golden = {
      3, 0, 10, 200, 0, 0, 40, 400, 0, 0, 20, 400, 2, 1, 20, 200,
      0, 1, 20, 400, 2, 0, 30, 300, 3, 0, 40, 400, 0, 0, 30, 500,
  };
  // Read in fours: the fourth step is 2, 1, 20, 200, so a switch, the off-cycle's answer, pattern
  // entry 1 and phrase entry 1. One draw more or less anywhere would change the choices after it.
  EXPECT_EQ(trace, golden);
  // In list order: each phrase once (3), then the list is done (4) and the
  // on-cycle ends only then.
  c->command(&track_, 0x800, 0, &track_);
  Module* o = c->getTrack(0)->getModule(1);
  // In list order a step that writes a phrase answers 2, and the phrases come as listed, 11 and
  // then 22, without being drawn.
  EXPECT_EQ(o->currentCycle()->step(&track_), 2);
  EXPECT_EQ(track_.mRegs[8], 11);
  // One of the two phrases is still to come, so the cycle may not end.
  EXPECT_EQ(o->currentCycle()->endCheck(), 0);
  EXPECT_EQ(o->currentCycle()->step(&track_), 2);
  EXPECT_EQ(track_.mRegs[8], 22);
  // At its end the list writes no phrase, so the melody arrangers (here
  // enabled on this track) are not asked: the parameter library's
  // generator keeps its state.
  TSAutoBgm::MeloArr_RandomAvoid arranger(0.6f);
  music->mMeloArr.attach(&arranger);
  arranger.enable(o->getOwnerTrack());
  // The switch and the track mask have to be on as well; otherwise the arranger might stay idle
  // for another reason and the unchanged generator would prove nothing.
  music->mMeloArr.mEnabled = 1;
  music->mMeloArr.mTrackMask = 1;
  QAInter::resetRandom();
  // Remembers the first value after a reset. If the step below took a draw, the next value would
  // be the second one and differ from this.
  const float first = QAInter::random01();
  QAInter::resetRandom();
  // A marker that is in neither phrase list, so any write to the register is noticed.
  track_.mRegs[8] = 0x1234;
  EXPECT_EQ(o->currentCycle()->step(&track_), 4);
  EXPECT_EQ(track_.mRegs[8], 0x1234) << "nothing written";
  EXPECT_FLOAT_EQ(QAInter::random01(), first) << "no arranger's draw";
  // The arranger is a local declared after the music and is destroyed before it, so the music's
  // list must let go of its link first.
  music->mMeloArr.mList.remove(&arranger.mLink);
  // Sets the step count to the on-cycle's length of 3, so that the cycle has its full length as
  // well as a finished list.
  o->mOnCycle.mStep = 3;
  EXPECT_EQ(o->currentCycle()->endCheck(), 1);
  EXPECT_EQ(panics_.only(), "");
}

// A unison track whose master chose a pattern beyond its own list reads
// that entry on in the sequence data (the next list's first entry here),
// and a choice past the data's end reads as a terminator; neither stops.
TEST_F(SoundAdaptiveMusic, AUnisonTrackReadsAMastersPatternBeyondItsListOnInTheData) {
  ConductorModuleSpec master;
  master.patternList = 0;
  ConductorModuleSpec unison;
  unison.patternList = 1;
  ConductorTrackSpec first;
  first.modules = {master};
  ConductorTrackSpec second;
  second.master = 0;
  second.modules = {unison};
  ConductorSpec spec;
  spec.tracks = {first, second};
  auto music = makeMusic();
  Conductor* c = load(*music, test_support::write_conductor(spec));
  ASSERT_NE(c, nullptr);
  announce(c, {{{1, 0x1111}, {2, 0x2222}, {3, 0x3333}}, {{4, 0x4444}}, {{5, 0x5555}}}, {{1}});
  c->getTrack(1)->mNumber = 1;
  // The third argument picks the conductor's track. Both are started on the same fake track, whose
  // registers therefore show whichever module acted last.
  for (std::uint32_t t = 0; t < 2; ++t) {
    c->command(&track_, static_cast<std::uint16_t>(0x600), t, &track_);
    c->command(&track_, static_cast<std::uint16_t>(0x800), t, &track_);
  }
  Module* m = c->getTrack(0)->getModule(0);
  Module* u = c->getTrack(1)->getModule(0);
  ASSERT_EQ(u->mPatternCount, 1u);
  // Entry 2 is valid in the master's list of three, while the unison track's own list has only
  // entry 0.
  m->mLastPattern = 2;
  u->mOnCycle.choosePattern(&track_);
  // The unison track takes over the master's number as it is, without fitting it to its own list.
  EXPECT_EQ(u->mLastPattern, 2);
  // Entry 2 of a one-entry list: past the list's terminator, the next
  // list's first entry.
  EXPECT_EQ(track_.mRegs[6], 5);
  EXPECT_EQ(track_.mRegs[7], 0x5555);
  // Far beyond the few entries that announce placed in the data.
  m->mLastPattern = 30000;
  u->mOnCycle.choosePattern(&track_);
  EXPECT_EQ(track_.mRegs[6], 0xFF) << "beyond the data";
  EXPECT_EQ(track_.mRegs[7], 0xFFFF);
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(SoundAdaptiveMusic, HandlesWrapAfter4096ObjectsAndADestroyedModuleReadsAsNone) {
  // The table is global, and the numbers expected below hold only when it starts empty.
  TSSystem::ObjectHandles::reset();
  std::vector<int> objects(4097);
  // A handle is the slot number plus one, which leaves 0 free to mean no object.
  for (std::uint32_t i = 0; i < 4096; ++i) ASSERT_EQ(TSSystem::ObjectHandles::add(&objects[i]), i + 1);
  EXPECT_EQ(TSSystem::ObjectHandles::add(&objects[4096]), 1) << "the 4097th takes slot 0";
  EXPECT_EQ(TSSystem::ObjectHandles::add(&objects[5]), 6) << "a registered object keeps its handle";
  // The newcomer has replaced the first object, so handle 1 now leads to it.
  EXPECT_EQ(TSSystem::ObjectHandles::find(1), &objects[4096]);
  EXPECT_EQ(TSSystem::ObjectHandles::find(0), nullptr);
  EXPECT_EQ(TSSystem::ObjectHandles::find(4097), nullptr);
  QASTrack track;
  // The two registers form 0x00010001. The low half alone would be the valid handle 1, so this
  // shows that the high half is looked at too.
  track.mRegs[20] = 1;  // high half set: no object
  track.mRegs[21] = 1;
  EXPECT_EQ(TSSystem::ObjectHandles::read(&track, 20, TSSystem::ObjectHandles::kAny), nullptr);

  // Also drops the pointers into the local vector before the modules register themselves.
  TSSystem::ObjectHandles::reset();
  auto music = makeMusic();
  Conductor* c = load(*music, oneTrack({ConductorModuleSpec{}}));
  ASSERT_NE(c, nullptr);
  announce(c, {{{0, 0}}}, {{1}});
  c->command(&track_, 0x600, 0, &track_);
  c->command(&track_, 0x800, 0, &track_);
  EXPECT_NE(TSSystem::ObjectHandles::read(&track_, 20, TSSystem::ObjectHandles::kModule), nullptr);
  // The track's registers still hold the old handle after the music is gone, so the lookup has to
  // give null and not a pointer to a freed module.
  music.reset();
  EXPECT_EQ(TSSystem::ObjectHandles::read(&track_, 20, TSSystem::ObjectHandles::kModule), nullptr)
      << "the music's modules left the table with it";
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(SoundAdaptiveMusic, PausesSilenceOrDuckWithinAFrameAndTheFullPauseIsKeptAsSilence) {
  using TSSystem::SeqBase;
  struct Case {
    std::int32_t type;
    std::int32_t state;
    float channel11;
  };
  // Columns are the type asked for, the state kept and the target of volume 11. Ducking lowers it
  // to 38 / 127, about 0.3.
  const Case cases[] = {{SeqBase::kFullPause, SeqBase::kSilenced, 0.0f},
                        {SeqBase::kSilenced, SeqBase::kSilenced, 0.0f},
                        {SeqBase::kDucked, SeqBase::kDucked, 38.0f / 127.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    auto music = makeMusic();
    TSSystem::SeqSound sound;
    music->mSound = &sound;
    music->pauseOn(c.type);
    EXPECT_EQ(music->mPauseState, c.state);
    EXPECT_NEAR(sound.volumeMove(11).target, c.channel11, 1e-6f);
    EXPECT_EQ(sound.volumeMove(11).stepsLeft, 2) << "a move of one frame";
    EXPECT_EQ(sound.mPauseMode, 0) << "the tracks are not paused";
    // A second pause while one is active is ignored, so neither the state nor the way back to full
    // volume gets mixed up.
    music->pauseOn(SeqBase::kDucked);
    EXPECT_EQ(music->mPauseState, c.state) << "only from the idle state";
    music->pauseOff();
    EXPECT_EQ(music->mPauseState, SeqBase::kNotPaused);
    EXPECT_FLOAT_EQ(sound.volumeMove(11).target, 1.0f);
    EXPECT_GT(sound.volumeMove(11).stepsLeft, 1) << "the plain resume fades back";
    // The sound is a local that is destroyed before the music, so the music must not keep pointing
    // to it.
    music->mSound = nullptr;
  }
  // Type 3 stops the music: its tracks' lists reset.
  auto music = makeMusic();
  TSSystem::SeqSound sound;
  music->mSound = &sound;
  // Gives the child track a running volume move, so that the empty list after the stop proves a
  // reset.
  music->getChildTrack(0)->setVolume(0.5f, 4, nullptr);
  music->pauseOn(SeqBase::kStopped);
  EXPECT_EQ(music->mPauseState, SeqBase::kStopped);
  EXPECT_EQ(music->getChildTrack(0)->groupCount(), 0u);
  music->mSound = nullptr;
  // Nothing plays: not paused; a type above 3 is fatal.
  auto silent = makeMusic();
  // This music has no sound attached, so the request leaves its state alone.
  silent->pauseOn(SeqBase::kSilenced);
  EXPECT_EQ(silent->mPauseState, SeqBase::kNotPaused);
  EXPECT_EQ(panics_.only(), "");
  silent->pauseOn(4);
  EXPECT_EQ(panics_.only(), "T2Assert");
  EXPECT_EQ(silent->mPauseState, SeqBase::kNotPaused);
}

TEST_F(SoundAdaptiveMusic, AChangedModuleStopsAndResetsItsMusicThroughTheTrackAndTheConductor) {
  ConductorTrackSpec track;
  track.modules = {ConductorModuleSpec{}};
  ConductorSpec spec;
  spec.tracks = {track};
  auto music = makeMusic();
  EXPECT_STREQ(music->mConductors->getName(), "test.cnd");
  Conductor* c = load(*music, test_support::write_conductor(spec));
  ASSERT_NE(c, nullptr);
  // The link that lets a change travel from the module through its track and conductor up to the
  // music.
  EXPECT_EQ(c->mOwner, music.get());
  TSSystem::SeqSound sound;
  music->mSound = &sound;
  // Two children and the root each get a move first, so the counts of 0 below show that the reset
  // reached all three.
  for (int child : {0, 5}) music->getChildTrack(child)->setVolume(0.5f, 4, nullptr);
  music->getRootTrack()->changeTempo(0.7f, 10, nullptr);
  c->getTrack(0)->getModule(0)->onChanged();
  for (int child : {0, 5}) EXPECT_EQ(music->getChildTrack(child)->groupCount(), 0u) << child;
  EXPECT_EQ(music->getRootTrack()->groupCount(), 0u);
  music->mSound = nullptr;
  EXPECT_EQ(panics_.only(), "");
}

}  // namespace

// Adaptive music out of the port's mixer: a cave floor of the synthetic
// disc whose adaptive music is a test sequence over a test conductor of two
// tracks and three modules, played by the kit's real task and audio threads
// over the test device, game frames at the console's 59.94 Hz on the test's
// clock. The sequence asks the conductor through its user commands which
// module each track plays (one tone a module, each at its own pitch), runs
// its tracks' task lists and beats; a third track holds a tone for the
// treasure director, which a linked object turns on and whose unlinking
// fades the tone out. The test records every command with its answer and
// the module it leaves current, on the sequence's tick, and checks the
// trace against its golden form, each module's onset at the frame the trace
// predicts, the fade's steps, and that the same seed plays the same music
// again. The capture is written to test-artifacts beside the trace.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "Game/Navi.h"
#include "Quarto/QAS/QASTrack.h"
#include "TSM/DirectorMgr.h"
#include "TSM/Directors.h"
#include "TSM/ObjBase.h"
#include "TSSystem/AutoBgm.h"
#include "TSSystem/UserCommand.h"
#include "plugProjectFaldrinU/SoundFixture.h"
#include "qstl/audio/dsp.h"
#include "support/artifacts.h"
#include "support/audio_writers.h"
#include "support/conductor_writer.h"
#include "support/stereo_capture.h"

namespace {

using test_support::ConductorModuleSpec;
using test_support::ConductorSpec;
using test_support::ConductorTrackSpec;
using test_support::SeqWriter;

// The cave floor's music and conductor as the scene choice names them.
constexpr const char* kMusic = "cavesoil.bms";
constexpr const char* kConductor = "cavesoil_00_0.cnd";
// The tones: module A (key 60), B (67), C (48) and the treasure track (79),
// each at least 250 Hz from the others.
constexpr double kToneA = 500.45;
constexpr double kToneB = 749.84;
constexpr double kToneC = 250.22;
constexpr double kToneTreasure = 1499.67;
// The treasure director's track in the track map (basic 2, event 1).
constexpr std::uint8_t kTreasureTrack = 3;

// Track 0 plays module A until it has played 4 units, then B; track 1
// waits half a unit and plays C. A beat every 15 ticks at tempo 75
// (60 ticks a second): a unit every second beat.
ConductorSpec conductor() {
  ConductorModuleSpec a;
  a.minUnits = 4;
  a.onLength = 2;
  a.offLength = 1;
  a.length = 0;
  ConductorModuleSpec b;
  b.transpose = 7;
  b.patternList = 1;
  b.phraseList = 1;
  b.phraseMode = 1;
  b.length = 0;
  ConductorModuleSpec c;
  c.transpose = -12;
  c.length = 0;
  ConductorTrackSpec lead;
  lead.name = "lead";
  lead.length = 0;
  lead.modules = {a, b};
  ConductorTrackSpec bass;
  bass.name = "bass";
  bass.length = 0;
  bass.half = 1;
  bass.modules = {c};
  ConductorSpec spec;
  spec.beatInterval = 15;
  spec.tempo = 75;
  spec.tracks = {lead, bass};
  return spec;
}

// The sequence. The root announces the conductor (its tables at the end of
// the data), binds itself, opens the two conductor tracks and the treasure
// track, then beats and runs its list. A conductor track binds itself,
// waits its start, starts a module, and then per note asks the step
// decision (1: the next module), takes the cycle step and runs its list.
// The treasure track holds its tone while its slot is free (a muted track
// plays nothing) and runs its list every tick.
std::vector<std::uint8_t> sequence() {
  struct Offsets {
    std::uint32_t beat = 0, track = 0, module = 0, loop = 0, treasure = 0, treasureLoop = 0, treasureRun = 0;
    std::uint32_t patterns = 0, phrases = 0;
  };
  const auto build = [](const Offsets& at, Offsets& found) {
    SeqWriter s;
    s.setReg(2, 0).setReg16(4, 0).setReg16(5, static_cast<std::uint16_t>(at.phrases));
    s.setReg16(3, static_cast<std::uint16_t>(at.patterns));
    s.userCommand(0x0300).userCommand(0x0E00);
    s.openTrack(0, at.track).openTrack(1, at.track).openTrack(kTreasureTrack, at.treasure);
    found.beat = static_cast<std::uint32_t>(s.size());
    s.userCommand(0x1E00).userCommand(0x2E00).waitReg(3).jump(at.beat);
    found.track = static_cast<std::uint32_t>(s.size());
    s.userCommand(0x0F00).userCommand(0x0600).waitReg(3);
    found.module = static_cast<std::uint32_t>(s.size());
    s.userCommand(0x0800).waitReg(3);
    found.loop = static_cast<std::uint32_t>(s.size());
    s.userCommand(0x0900).jumpIfOne(at.module);
    s.userCommand(0x0C00).program(0, 0).note(60, 127, 100, 10).userCommand(0x1F00).jump(at.loop);
    found.treasure = static_cast<std::uint32_t>(s.size());
    s.userCommand(0x0F00).program(0, 0);
    found.treasureLoop = static_cast<std::uint32_t>(s.size());
    s.copyReg(20, 45).andReg(20, 2).jumpIfZero(at.treasureRun).holdNote(79, 127, 1);
    found.treasureRun = static_cast<std::uint32_t>(s.size());
    s.userCommand(0x1F00).wait(1).jump(at.treasureLoop);
    s.end();
    std::vector<std::uint8_t> data = s.data();
    const auto tables = test_support::append_conductor_tables(
        data, {{{0, 0x0101}, {0, 0x0102}, {0, 0x0103}}, {{0, 0x0201}}}, {{0x0011, 0x0012, 0x0013}, {0x0021, 0x0022}});
    found.patterns = tables.patternTable;
    found.phrases = tables.phraseTable;
    return data;
  };
  Offsets offsets;
  Offsets placed;
  build(offsets, placed);
  offsets = placed;
  std::vector<std::uint8_t> data = build(offsets, placed);
  if (placed.patterns != offsets.patterns || placed.treasureRun != offsets.treasureRun) {
    throw std::logic_error("sequence code placed at the wrong offset");
  }
  return data;
}

// One user command as the sequence asked it.
struct Event {
  int tick;
  int track;  // -1: the root
  std::uint16_t command;
  std::uint16_t answer;
  int module;  // the conductor track's current module after it (-1: none)
  std::uint16_t reg8;
  std::string text() const {
    char line[96];
    std::snprintf(line, sizeof line, "tick %d track %d %04x=%u module %d reg8 %04x", tick, track, command, answer,
                  module, reg8);
    return line;
  }
};

// The user commands recorded on the audio thread, stamped with the ticks
// the treasure track has run (one list run a tick).
struct Recorder {
  static Recorder& get() {
    static Recorder r;
    return r;
  }
  static std::uint16_t callback(QASTrack* track, std::uint16_t command) {
    const std::uint16_t answer = TSSystem::userCommand(track, command);
    Recorder& r = get();
    std::lock_guard<std::mutex> lock(r.mutex);
    const int n = track->mParent == nullptr ? -1 : static_cast<int>(track->mId & 15);
    if (command == 0x1F00 && n == kTreasureTrack) {
      ++r.ticks;
      return answer;
    }
    if (command == 0x1E00 || command == 0x1F00 || command == 0x2E00) return answer;
    int module = -1;
    if (r.conductor != nullptr && n >= 0 && static_cast<std::uint32_t>(n) < r.conductor->getTrackCount()) {
      const std::uint8_t current = r.conductor->getTrack(static_cast<std::uint32_t>(n))->mCurrentModule;
      module = current == TSAutoBgm::Track::kNone ? -1 : current;
    }
    r.events.push_back({r.ticks, n, command, answer, module, command == 0x0C00 ? track->mRegs[8] : std::uint16_t{0}});
    return answer;
  }
  void reset(TSAutoBgm::Conductor* c) {
    std::lock_guard<std::mutex> lock(mutex);
    conductor = c;
    events.clear();
    ticks = 0;
  }
  std::vector<Event> take() {
    std::lock_guard<std::mutex> lock(mutex);
    return events;
  }

  std::mutex mutex;
  TSAutoBgm::Conductor* conductor = nullptr;
  std::vector<Event> events;
  int ticks = 0;
};

// Amplitude of the tone at `hz` over [from, to) of the left channel
// (a Hann-windowed single-bin transform; a full-scale sine gives 32767).
double toneLevel(const test_support::Stereo& s, std::size_t from, std::size_t to, double hz) {
  const double n = static_cast<double>(to - from);
  double re = 0.0;
  double im = 0.0;
  double windowSum = 0.0;
  for (std::size_t i = from; i < to && i < s.left.size(); ++i) {
    const double k = static_cast<double>(i - from);
    const double w = 0.5 - 0.5 * std::cos(2.0 * 3.14159265358979323846 * k / n);
    const double phase = 2.0 * 3.14159265358979323846 * hz * static_cast<double>(i) / 32000.0;
    re += w * s.left[i] * std::cos(phase);
    im += w * s.left[i] * std::sin(phase);
    windowSum += w;
  }
  return windowSum > 0.0 ? 2.0 * std::sqrt(re * re + im * im) / windowSum : 0.0;
}

class SoundAdaptiveMusicMix : public sound_test::SoundAudioTest {
 protected:
  std::vector<std::pair<std::string, std::vector<std::uint8_t>>> discFiles() override {
    auto files = SoundAudioTest::discFiles();
    test_support::SoundDiscChanges changes;
    changes.sequences = {{kMusic, sequence()}};
    changes.conductors = {{kConductor, test_support::write_conductor(conductor())}};
    for (auto& file : test_support::sound_disc_files(changes)) {
      for (auto& old : files) {
        if (old.first == file.first) old.second = file.second;
      }
    }
    return files;
  }
  void prepareDevice() override {
    dsp_ = std::make_unique<qstl::audio::Dsp>();
    qas_test::fake().dsp = dsp_.get();
  }
  void SetUp() override {
    SoundAudioTest::SetUp();
    sCurrent = this;
    TSSystem::SceneMgr::setFrameWait([] { sCurrent->frames_ = sCurrent->pump_.frame(); });
    objects_ = new TSM::ObjMgr();
    navis_ = new Game::NaviMgr();
    QASTrack::setSeqCallback(&Recorder::callback);
  }
  void TearDown() override {
    if (scenes() != nullptr && scenes()->getCurrentScene() != nullptr) scenes()->deleteCurrentScene();
    QASTrack::setSeqCallback(&TSSystem::userCommand);
    delete navis_;
    navis_ = nullptr;
    delete objects_;
    objects_ = nullptr;
    SoundAudioTest::TearDown();
    sCurrent = nullptr;
  }

  void gameFrame() {
    frames_ = pump_.frame();
    sound()->mainLoop();
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) gameFrame();
  }

  // One play of the floor from a fresh generator: the scene made, loaded
  // and started with the treasure linked; the treasure unlinked 180 frames
  // after the start; the scene deleted 150 frames later.
  struct Play {
    int start = 0;
    int unlink = 0;
    int end = 0;
    std::vector<Event> events;
  };
  Play play() {
    Play p;
    TSAutoBgm::resetRandom();
    TSGame::CaveFloorInfo info;
    info.mKind = 2;
    info.mCaveId = '2' << 24 | 'x' << 16 | 'y' << 8 | 'z';  // a cave of conductor list row 1
    info.mFloorMusic = TSGame::CaveFloorInfo::kNormal;
    info.mFloorIndex = 0;
    TSSystem::Scene* scene = scenes()->newScene(info);
    EXPECT_NE(scene, nullptr);
    if (scene == nullptr) return p;
    EXPECT_TRUE(scene->loadAndWait());
    auto* music = dynamic_cast<TSAutoBgm::AutoBgm*>(scene->mSeqMgr.getSeq(0));
    EXPECT_NE(music, nullptr);
    if (music == nullptr || music->getConductor() == nullptr) {
      ADD_FAILURE() << "no adaptive music with its conductor";
      return p;
    }
    EXPECT_STREQ(music->getName(), kMusic);
    EXPECT_STREQ(music->getConductorName(), kConductor);
    Recorder::get().reset(music->getConductor());
    auto* treasure = dynamic_cast<TSM::ActorDirector_TrackOn*>(music->mDirectors->getDirector(1));
    EXPECT_NE(treasure, nullptr);
    auto* list = treasure != nullptr ? dynamic_cast<TSM::ListDirectorActor*>(treasure->mActor) : nullptr;
    EXPECT_NE(list, nullptr);
    TSM::DirectorLink object;
    if (list != nullptr) list->link(&object);
    scene->startMainSeq();
    p.start = frames_;
    frames(180);
    if (treasure != nullptr) {
      EXPECT_TRUE(treasure->isOn()) << "the linked treasure keeps its director on";
    }
    if (list != nullptr) list->unlink(&object);
    p.unlink = frames_;
    frames(150);
    if (treasure != nullptr) {
      EXPECT_EQ(treasure->getState(), TSSystem::DirectorBase::kIdle) << "faded out and idle";
    }
    scenes()->deleteCurrentScene();
    frames(5);
    p.end = frames_;
    p.events = Recorder::get().take();
    return p;
  }

  // The first frame from `from` whose level of `hz` reaches `level`.
  int onset(const test_support::Stereo& s, int from, int to, double hz, double level) const {
    for (int f = from; f < to; ++f) {
      if (toneLevel(s, pump_.sampleAt(f), pump_.sampleAt(f + 1), hz) >= level) return f;
    }
    return -1;
  }
  double levelAt(const test_support::Stereo& s, int frame, double hz) const {
    return toneLevel(s, pump_.sampleAt(frame), pump_.sampleAt(frame + 1), hz);
  }

  std::unique_ptr<qstl::audio::Dsp> dsp_;
  qas_test::OutputPump pump_{59940};
  int frames_ = 0;
  TSM::ObjMgr* objects_ = nullptr;
  Game::NaviMgr* navis_ = nullptr;
  static inline SoundAdaptiveMusicMix* sCurrent = nullptr;
};

// The structural part of a trace: the announcement, bindings, starts and
// module starts with their ticks.
std::vector<std::string> structure(const std::vector<Event>& events) {
  std::vector<std::string> out;
  for (const Event& e : events) {
    if (e.command == 0x0900 || e.command == 0x0C00) continue;
    out.push_back(e.text());
  }
  return out;
}

// The tick of the first command `command` of `track` that answers with
// `module` current (-1 when there is none).
int tickOf(const std::vector<Event>& events, int track, std::uint16_t command, int module) {
  for (const Event& e : events) {
    if (e.track == track && e.command == command && e.module == module) return e.tick;
  }
  return -1;
}

TEST_F(SoundAdaptiveMusicMix, ModulesSwitchOnTheTracedTicksAndTheTreasureFadesByItsSteps) {
  ASSERT_EQ(panics_.only(), "");
  frames(5);
  const Play first = play();
  ASSERT_FALSE(first.events.empty());
  ASSERT_EQ(panics_.only(), "");
  const test_support::Stereo s = qas_test::deviceOutput();
  ASSERT_TRUE(test_support::write_wav_artifact("adaptive_music.wav", s));
  std::ofstream trace(test_support::artifact_path("adaptive_music.txt"));
  for (const Event& e : first.events) trace << e.text() << "\n";

  // The golden trace: the root announces the conductor (2 tracks) and binds
  // itself; the tracks bind, start (track 1 waits half a unit, 60 ticks),
  // and start their modules; track 0 moves on to module 1 once module 0
  // has played its 4 units.
  const std::vector<std::string> golden = {
      "tick 0 track -1 0300=2 module -1 reg8 0000", "tick 0 track -1 0e00=0 module -1 reg8 0000",
      "tick 0 track 0 0f00=0 module -1 reg8 0000",  "tick 0 track 0 0600=0 module -1 reg8 0000",
      "tick 0 track 0 0800=0 module 0 reg8 0000",   "tick 0 track 1 0f00=0 module -1 reg8 0000",
      "tick 0 track 1 0600=60 module -1 reg8 0000", "tick 0 track 3 0f00=0 module -1 reg8 0000",
      "tick 60 track 1 0800=0 module 0 reg8 0000",  "tick 120 track 0 0800=0 module 1 reg8 0000",
  };
  EXPECT_EQ(structure(first.events), golden);
  // Track 0's step decisions, cycle steps and phrases from seed 0, a note
  // (10 ticks) apart: module A cycles on (3, 0), off (2, 0), on (2, ...)
  // until its units are played, then answers 1; module B takes its phrases
  // in list order, each cycle from its own first.
  std::vector<std::string> choices;
  for (std::size_t i = 0; i < first.events.size(); ++i) {
    const Event& e = first.events[i];
    if (e.track != 0 || e.command != 0x0900 || e.tick > 130) continue;
    std::string step = std::to_string(e.answer);
    if (i + 1 < first.events.size() && first.events[i + 1].track == 0 && first.events[i + 1].command == 0x0C00) {
      char phrase[32];
      std::snprintf(phrase, sizeof phrase, " %u %04x", first.events[i + 1].answer, first.events[i + 1].reg8);
      step += phrase;
    }
    choices.push_back(step);
  }
  const std::vector<std::string> goldenChoices = {"3 0 0011", "0 0 0013", "2 1 0012", "0 1 0012", "2 0 0012",
                                                  "3 0 0012", "0 0 0013", "2 1 0011", "0 1 0013", "2 0 0012",
                                                  "3 0 0011", "0 0 0012", "1",        "3 2 0021", "2 3 0021"};
  EXPECT_EQ(choices, goldenChoices);

  // Each module sounds at the frame its start predicts: the first module's
  // onset gives the latency, a tick is 80 / (75 × 48 / 32028.5 × 4/3)
  // samples.
  const double samplesPerTick = 80.0 / (75.0 * 48.0 / 32028.5 * 1.3333334);
  const double framesPerTick = samplesPerTick / (32000.0 / 59.94);
  const int tickA = tickOf(first.events, 0, 0x0800, 0);
  const int tickB = tickOf(first.events, 0, 0x0800, 1);
  const int tickC = tickOf(first.events, 1, 0x0800, 0);
  ASSERT_GE(tickA, 0);
  ASSERT_GT(tickB, tickA);
  ASSERT_GT(tickC, tickA);
  const double loud = 1000.0;
  const int onsetA = onset(s, first.start, first.unlink, kToneA, loud);
  ASSERT_GE(onsetA, first.start);
  EXPECT_LE(onsetA, first.start + 8) << "the music sounds within a few frames of its start";
  const auto predicted = [&](int tick) {
    return static_cast<int>(std::lround(onsetA + (tick - tickA) * framesPerTick));
  };
  const int onsetC = onset(s, onsetA, first.unlink, kToneC, loud);
  EXPECT_NEAR(onsetC, predicted(tickC), 1) << "module C of track 1";
  int switchB = -1;
  for (int f = onsetA; f < first.unlink && switchB < 0; ++f) {
    if (levelAt(s, f, kToneB) > levelAt(s, f, kToneA)) switchB = f;
  }
  EXPECT_NEAR(switchB, predicted(tickB), 1) << "track 0 from module A to module B";
  EXPECT_LT(levelAt(s, switchB + 6, kToneA), loud / 10.0) << "module A has rung out";
  EXPECT_GT(levelAt(s, switchB + 6, kToneB), loud);

  // The treasure tone: steady while its director is on, then the off fade
  // of 100 runs (one a tick) lowers it by 1 % a run: 0.74 of the level
  // after 25 runs, 0.49 after 50, 0.24 after 75; then it is muted.
  std::vector<double> held;
  for (int f = first.unlink - 40; f < first.unlink; ++f) held.push_back(levelAt(s, f, kToneTreasure));
  std::sort(held.begin(), held.end());
  const double full = held[held.size() / 2];
  EXPECT_GT(full, loud);
  EXPECT_LT(held.back() / held.front(), 1.05) << "steady while on";
  const auto crossing = [&](double ratio) {
    for (int f = first.unlink; f < first.end; ++f) {
      if (levelAt(s, f, kToneTreasure) < ratio * full) return f;
    }
    return -1;
  };
  const int c75 = crossing(0.75);
  const int c50 = crossing(0.5);
  const int c25 = crossing(0.25);
  ASSERT_GT(c75, first.unlink);
  EXPECT_LE(c75, first.unlink + 24 + 12) << "the fade starts with the director's next frame";
  EXPECT_NEAR(c50 - c75, 25, 1);
  EXPECT_NEAR(c25 - c50, 25, 1);
  const double quarter = levelAt(s, c75 + 12, kToneTreasure) / full;
  EXPECT_NEAR(quarter, 0.75 - 0.01 * 12 - 0.005, 0.03) << "linear steps of 1 %";
  EXPECT_LT(levelAt(s, c25 + 30, kToneTreasure), full / 100.0) << "muted after the fade";

  // The same seed: the same commands, answers and choices on the same
  // ticks, and the same switch frames after the start.
  ensureFader();
  const Play second = play();
  ASSERT_EQ(panics_.only(), "");
  std::vector<std::string> a;
  std::vector<std::string> b;
  for (const Event& e : first.events) a.push_back(e.text());
  for (const Event& e : second.events) b.push_back(e.text());
  EXPECT_EQ(a, b);
  const test_support::Stereo again = qas_test::deviceOutput();
  const int onsetA2 = onset(again, second.start, second.unlink, kToneA, loud);
  int switchB2 = -1;
  for (int f = onsetA2; f < second.unlink && switchB2 < 0; ++f) {
    if (levelAt(again, f, kToneB) > levelAt(again, f, kToneA)) switchB2 = f;
  }
  EXPECT_NEAR(onsetA2 - second.start, onsetA - first.start, 1);
  EXPECT_NEAR(switchB2 - second.start, switchB - first.start, 1);
  trace << "start " << first.start << " onset A " << onsetA << " C " << onsetC << " switch B " << switchB
        << " unlink " << first.unlink << " crossings " << c75 << " " << c50 << " " << c25 << "\nsecond start "
        << second.start << " onset A " << onsetA2 << " switch B " << switchB2 << "\n";
}

}  // namespace

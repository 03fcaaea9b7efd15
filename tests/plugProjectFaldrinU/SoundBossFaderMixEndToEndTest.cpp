// The boss-music fader out of the port's mixer: the ground scene's main
// music and the mid boss's theme as two looping tones a fifth apart, the
// kit's real task and audio threads over the test device, game frames at
// the console's 59.94 Hz on the test's clock. A scripted mid boss in battle
// comes from 1200 units to 250 and goes back; out of battle at 900 the
// music falls silent. The capture is written to test-artifacts as
// "boss_fader.wav" beside the per-frame trace of the fader's type, its
// volumes, the theme's two directors (bound to its silent children 10 and
// 11), its battle part and its section. A cut scene then pauses the area
// music, its stream sets in, and its end resumes the music
// ("cut_scene_pause.wav").
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Game/EnemyBase.h"
#include "TSM/BossBgmFader.h"
#include "TSM/BossSeq.h"
#include "TSM/Demo.h"
#include "TSM/DirectorMgr.h"
#include "TSM/EnemyBoss.h"
#include "plugProjectFaldrinU/SoundObjectFixture.h"
#include "qstl/audio/dsp.h"
#include "support/artifacts.h"
#include "support/audio_writers.h"
#include "support/game_boot_files.h"
#include "support/sound_disc.h"
#include "support/stereo_capture.h"

namespace {

struct TestEnemy : public Game::EnemyBase {
  TestEnemy() { setAlive(true); }
  void doUpdate() override {}
  int getEnemyTypeID() override { return 1; }
};

// A music that plays one key for as long as it runs: the root opens one
// child and waits for ever; the child repeats its note every 12 ticks.
// With `directed` (the boss theme) the root binds itself and opens the
// two silent children 10 and 11 that the theme's directors (the plant
// creatures' attack and the tension) drive: each binds itself and runs its
// task list every tick. The theme's root then beats every 24 ticks and
// takes the jump the game asked for at each beat; a jump taken binds the
// root again and opens the directed children anew (the jump let the
// directors go of their tracks), then reports the section to the game.
// Every section plays the same key.
std::vector<std::uint8_t> tone(std::uint8_t key, bool directed = false) {
  constexpr std::uint32_t kChild = 96;
  constexpr std::uint32_t kDirected = 128;
  test_support::SeqWriter s;
  const auto openDirected = [&] { s.openTrack(10, kDirected).openTrack(11, kDirected); };
  if (directed) {
    s.userCommand(0x0E00);
    openDirected();
  }
  s.openTrack(0, kChild);
  const auto rootLoop = static_cast<std::uint32_t>(s.size());
  if (!directed) {
    s.waitLong(800).jump(rootLoop);
  } else {
    // The first pass finds where the taken-jump branch begins.
    const std::uint32_t taken = rootLoop + 19;
    s.userCommand(0x2E00).userCommand(0x4001).jumpIfNotNegative(taken).waitLong(24).jump(rootLoop);
    if (s.size() != taken) throw std::logic_error("the taken jump's code is placed wrong");
    s.userCommand(0x0E00);
    openDirected();
    s.userCommand(0x4000).waitLong(24).jump(rootLoop);
  }
  if (s.size() > kChild) throw std::logic_error("the root's code runs into the child's");
  while (s.size() < kChild) s.bytes({0});
  s.program(0, 0);
  const auto loop = static_cast<std::uint32_t>(s.size());
  s.note(key, 127, 100, 12).wait(12).jump(loop);
  if (directed) {
    if (s.size() > kDirected) throw std::logic_error("the child's code runs into the directed ones'");
    while (s.size() < kDirected) s.bytes({0});
    s.userCommand(0x0F00);
    const auto run = static_cast<std::uint32_t>(s.size());
    s.userCommand(0x1F00).wait(1).jump(run);
  }
  return s.data();
}

constexpr std::int16_t kStreamLevel = 6000;
constexpr std::uint8_t kMainKey = 60;
constexpr std::uint8_t kThemeKey = 67;

class BossFaderMix : public sound_test::SoundAudioTest {
 protected:
  std::vector<std::pair<std::string, std::vector<std::uint8_t>>> discFiles() override {
    test_support::SoundDiscChanges changes;
    for (const char* name : {"n_tutorial.bms", "forest.bms", "yakushima.bms", "last.bms"}) {
      changes.sequences.emplace_back(name, tone(kMainKey));
    }
    changes.sequences.emplace_back("m_boss.bms", tone(kThemeKey, true));
    // The stream of "s03_veskdown" (0xC0011005): three seconds of a steady
    // level on both channels.
    test_support::StreamSpec stream;
    stream.blockSize = 10080;
    stream.blocks = 10;
    stream.end = stream.blocks * (stream.blockSize / 2);
    stream.levels = {kStreamLevel, kStreamLevel};
    changes.streams.emplace_back(5, test_support::write_stream(stream));
    auto files = test_support::sound_disc_files(changes);
    for (auto& f : test_support::sound_scene_files()) files.push_back(f);
    return test_support::game_boot_files_with(files);
  }
  void prepareDevice() override {
    dsp_ = std::make_unique<qstl::audio::Dsp>();
    qas_test::fake().dsp = dsp_.get();
  }
  void SetUp() override {
    SoundAudioTest::SetUp();
    sCurrent = this;
    TSSystem::SceneMgr::setFrameWait([] { sCurrent->pump_.frame(); });
    outputMode_ = QASDriver::getOutputMode();
    QASDriver::setOutputMode(1);
    objects_ = new TSM::ObjMgr();
    TSGame::SceneInfo info;
    info.mKind = 2;
    const float box[6] = {-1000.0f, 0.0f, -1000.0f, 2000.0f, 0.0f, 1000.0f};
    for (int i = 0; i < 6; ++i) info.mMapBox[i] = box[i];
    scene_ = static_cast<TSM::Scene_Game*>(scenes()->newScene(info));
    ASSERT_NE(scene_, nullptr);
    ASSERT_TRUE(scene_->loadAndWait());
    for (std::uint32_t camera = 0; camera < 2; ++camera) scene_->mCameras->update(camera, 61.66f);
  }
  void TearDown() override {
    delete boss_;
    boss_ = nullptr;
    if (scenes() != nullptr && scenes()->getCurrentScene() != nullptr) scenes()->deleteCurrentScene();
    delete objects_;
    objects_ = nullptr;
    SoundAudioTest::TearDown();
    QASDriver::setOutputMode(outputMode_);
    sCurrent = nullptr;
  }

  void gameFrame() {
    frames_ = pump_.frame();
    sound()->mainLoop();
    traceFrame();
  }
  // Holds the boss at `distance` for `n` frames; returns the first.
  int hold(float distance, int n) {
    boss_->mNearestDistance = distance;
    const int first = frames_ + 1;
    for (int i = 0; i < n; ++i) gameFrame();
    return first;
  }
  void ramp(float from, float to, int n) {
    for (int i = 1; i <= n; ++i) {
      boss_->mNearestDistance = from + (to - from) * static_cast<float>(i) / static_cast<float>(n);
      gameFrame();
    }
  }
  void traceFrame() {
    TSM::BossBgmFader::Mgr* fader = TSM::BossBgmFader::Mgr::sInstance;
    if (fader == nullptr || boss_ == nullptr) return;
    const auto onOff = [](TSSystem::DirectorBase* d) { return d != nullptr && d->isOn() ? "on" : "off"; };
    TSM::MiddleBossSeq* theme = TSM::getBossSeq(scene_);
    char text[192];
    std::snprintf(text, sizeof text, "type %d main %.3f boss %.3f attack %s tension %s battle %s section %d",
                  fader->getFadeType(), fader->mMainVolume, fader->mBossVolume, onOff(TSM::getBossDirector(0)),
                  onOff(TSM::getBossDirector(1)), theme != nullptr && theme->isBattleOn() ? "on" : "off",
                  theme != nullptr ? theme->getCurrentJump() : -1);
    if (text != lastLine_) {
      trace_ << "frame " << frames_ << " d " << boss_->mNearestDistance << ": " << text << "\n";
      lines_.emplace_back(text);
      lastLine_ = text;
    }
  }

  // The amplitude of the frequency `hz` in the mono mix over frames
  // [from, to).
  double amplitudeAt(const test_support::Stereo& s, double hz, int from, int to) const {
    const std::size_t a = pump_.sampleAt(from);
    const std::size_t b = std::min(pump_.sampleAt(to), s.left.size());
    double re = 0.0;
    double im = 0.0;
    for (std::size_t i = a; i < b; ++i) {
      const double x = (static_cast<double>(s.left[i]) + s.right[i]) / 2.0;
      const double phase = 2.0 * 3.141592653589793 * hz * static_cast<double>(i - a) / 32000.0;
      re += x * std::cos(phase);
      im -= x * std::sin(phase);
    }
    return 2.0 * std::sqrt(re * re + im * im) / static_cast<double>(b - a);
  }
  // The strongest frequency (10 Hz steps, 100 Hz to 4 kHz) over the frames.
  double peakAt(const test_support::Stereo& s, int from, int to) const {
    double best = 0.0;
    double bestHz = 0.0;
    for (double hz = 100.0; hz <= 4000.0; hz += 10.0) {
      const double a = amplitudeAt(s, hz, from, to);
      if (a > best) {
        best = a;
        bestHz = hz;
      }
    }
    // Refined to 1 Hz around the coarse peak.
    for (double hz = bestHz - 10.0; hz <= bestHz + 10.0; hz += 1.0) {
      const double a = amplitudeAt(s, hz, from, to);
      if (a > best) {
        best = a;
        bestHz = hz;
      }
    }
    return bestHz;
  }
  // The mean of both channels over frames [from, to): a steady level.
  double mean(const test_support::Stereo& s, int from, int to) const {
    const std::size_t a = pump_.sampleAt(from);
    const std::size_t b = std::min(pump_.sampleAt(to), s.left.size());
    double sum = 0.0;
    for (std::size_t i = a; i < b; ++i) sum += static_cast<double>(s.left[i]) + s.right[i];
    return b > a ? sum / (2.0 * static_cast<double>(b - a)) : 0.0;
  }
  double rms(const test_support::Stereo& s, int from, int to) const {
    const std::size_t a = pump_.sampleAt(from);
    const std::size_t b = std::min(pump_.sampleAt(to), s.left.size());
    double sum = 0.0;
    for (std::size_t i = a; i < b; ++i) sum += static_cast<double>(s.left[i]) * s.left[i] + static_cast<double>(s.right[i]) * s.right[i];
    return std::sqrt(sum / (2.0 * static_cast<double>(b - a)));
  }
  static double dB(double level) { return 20.0 * std::log10((level + 1e-9) / 32767.0); }

  std::unique_ptr<qstl::audio::Dsp> dsp_;
  qas_test::OutputPump pump_{59940};
  int frames_ = 0;
  TSM::ObjMgr* objects_ = nullptr;
  TSM::Scene_Game* scene_ = nullptr;
  // Made in the test, in the kit heap, so what it makes goes with the heap.
  TestEnemy* enemy_ = nullptr;
  TSM::EnemyMidBoss* boss_ = nullptr;
  std::ostringstream trace_;
  std::vector<std::string> lines_;
  std::string lastLine_;
  std::int32_t outputMode_ = 0;
  static inline BossFaderMix* sCurrent = nullptr;
};

TEST_F(BossFaderMix, AnApproachingMidBossCrossesTheMusicOverAt800AndOutOfBattleAt900AllFallsSilent) {
  enemy_ = new TestEnemy();
  boss_ = new TSM::EnemyMidBoss(enemy_);
  boss_->mNearestCaptain = 0;
  boss_->mInBattle = 1;
  boss_->mNearestDistance = 1200.0f;
  scene_->startMainSeq();
  ASSERT_GE(scene_->getSeqMgr().getCount(), 2);
  ASSERT_NE(scene_->getSeqMgr().getSeq(0)->getSound(), nullptr);
  ASSERT_NE(scene_->getSeqMgr().getSeq(1)->getSound(), nullptr);
  // The boss wakes (its first activation asks for section 9, which starts
  // the theme's frame counter), then asks for an intense section while the
  // music crosses over; entering battle asks for section 10, which passes
  // the intense section's lock.
  boss_->setActive(true);
  const int mainOnly = hold(1200.0f, 90);
  ramp(1200.0f, 800.0f, 60);
  const int crossover = hold(800.0f, 40);
  boss_->requestBossSection(3);
  hold(800.0f, 50);
  ramp(800.0f, 600.0f, 40);
  const int themeOnly = hold(600.0f, 90);
  ramp(600.0f, 500.0f, 20);
  hold(500.0f, 30);
  ramp(500.0f, 250.0f, 20);
  hold(250.0f, 30);
  ramp(250.0f, 900.0f, 80);
  boss_->mInBattle = 0;
  const int silent = hold(900.0f, 90);
  const int back = hold(1000.0f, 90);
  EXPECT_EQ(panics_.only(), "");

  const test_support::Stereo s = qas_test::deviceOutput();
  ASSERT_TRUE(test_support::write_wav_artifact("boss_fader.wav", s));
  ASSERT_GE(s.left.size(), pump_.sampleAt(frames_));
  std::ostringstream notes;

  // Each tone's frequency where it plays alone (after the 40-frame fades).
  const double mainHz = peakAt(s, mainOnly + 45, mainOnly + 90);
  const double themeHz = peakAt(s, themeOnly + 45, themeOnly + 90);
  notes << "main " << mainHz << " Hz, theme " << themeHz << " Hz\n";
  EXPECT_NEAR(themeHz / mainHz, 1.4983, 0.02) << "a fifth apart";
  const double mainSolo = amplitudeAt(s, mainHz, mainOnly + 45, mainOnly + 90);
  const double themeSolo = amplitudeAt(s, themeHz, themeOnly + 45, themeOnly + 90);
  ASSERT_GT(dB(mainSolo), -40.0);
  ASSERT_GT(dB(themeSolo), -40.0);
  EXPECT_LT(dB(amplitudeAt(s, themeHz, mainOnly + 45, mainOnly + 90)), dB(mainSolo) - 30.0) << "no theme at 1200";
  EXPECT_LT(dB(amplitudeAt(s, mainHz, themeOnly + 45, themeOnly + 90)), dB(themeSolo) - 30.0)
      << "the theme alone at 600";

  // At 800 both at half volume: each 6 dB below its own full level, the
  // two shares equal (the tones' own levels differ with their pitch and
  // their sequences' volumes).
  const double mainCross = amplitudeAt(s, mainHz, crossover + 45, crossover + 90);
  const double themeCross = amplitudeAt(s, themeHz, crossover + 45, crossover + 90);
  notes << "at 800: main " << dB(mainCross) << " dB, theme " << dB(themeCross) << " dB (solo " << dB(mainSolo)
        << ", " << dB(themeSolo) << ")\n";
  EXPECT_NEAR(dB(mainCross) - dB(mainSolo), dB(themeCross) - dB(themeSolo), 1.0);
  EXPECT_NEAR(dB(mainCross) - dB(mainSolo), -6.02, 1.0);
  EXPECT_NEAR(dB(themeCross) - dB(themeSolo), -6.02, 1.0);

  // Out of battle at 900: silence (the level at 1000 goes to the notes).
  notes << "out of battle at 900: " << dB(rms(s, silent + 45, silent + 90)) << " dB; at 1000 "
        << dB(amplitudeAt(s, mainHz, back + 45, back + 90)) << " dB\n";
  EXPECT_LT(dB(rms(s, silent + 45, silent + 90)), -60.0);

  std::ofstream(test_support::artifact_path("boss_fader.txt")) << trace_.str() << notes.str();
  // The fader's type with the theme's directors, battle part and section
  // (the volumes left out), each change once: the tension director on only
  // at type 3, the battle part from type 2 until type 0; nothing votes the
  // attack. The sections follow the boss's requests at the theme's next
  // first-phase beat: 9 on waking, 5 (the intense cycle's first) and 10 on
  // entering battle; the music stays in 10 once the battle is over.
  std::vector<std::string> states;
  for (const std::string& line : lines_) {
    const std::string state = line.substr(0, 6) + line.substr(line.find(" attack "));
    if (states.empty() || states.back() != state) states.push_back(state);
  }
  const std::vector<std::string> golden = {
      "type 0 attack off tension off battle off section 0", "type 0 attack off tension off battle off section 9",
      "type 1 attack off tension off battle off section 9", "type 1 attack off tension off battle off section 5",
      "type 2 attack off tension off battle on section 5",  "type 2 attack off tension off battle on section 10",
      "type 3 attack off tension on battle on section 10",  "type 2 attack off tension off battle on section 10",
      "type 1 attack off tension off battle on section 10", "type 4 attack off tension off battle on section 10",
      "type 0 attack off tension off battle off section 10"};
  EXPECT_EQ(states, golden) << trace_.str();
  // The theme's frame counter runs from section 9 on, one a game frame.
  TSM::MiddleBossSeq* theme = TSM::getBossSeq(scene_);
  ASSERT_NE(theme, nullptr);
  EXPECT_NE(theme->getFrameCounter(), TSM::MiddleBossSeq::kNotCounting);
  EXPECT_GT(theme->getFrameCounter(), frames_ - 60);
  EXPECT_LE(theme->getFrameCounter(), frames_);
  EXPECT_NE(boss_->mIntenseHeard, 0) << "section 5 is an intense one";
}

TEST_F(BossFaderMix, ACutScenePausesTheGameMusicAndItsEndResumesIt) {
  scene_->startMainSeq();
  for (int i = 0; i < 60; ++i) gameFrame();
  const int before = frames_;
  TSM::Demo demo;
  TSM::DemoArg arg;
  arg.mName = "s03_veskdown";
  static const Vec at{0.0f, 0.0f, 0.0f};
  const Vec* cameras[3] = {&at, &at, nullptr};
  demo.start(cameras, arg);
  demo.onDemoStart();
  const int started = frames_;
  for (int i = 0; i < 60; ++i) gameFrame();
  demo.stopDemoSeqs(30);
  demo.onDemoEnd();
  for (int i = 0; i < 60; ++i) gameFrame();
  EXPECT_EQ(panics_.only(), "");
  const test_support::Stereo s = qas_test::deviceOutput();
  ASSERT_TRUE(test_support::write_wav_artifact("cut_scene_pause.wav", s));
  const double mainHz = peakAt(s, before - 40, before);
  // The cut scene's stream: the first frame after its start whose mix
  // carries the stream's steady level.
  int streamOnset = -1;
  for (int f = started; f < started + 60 && streamOnset < 0; ++f) {
    if (std::fabs(mean(s, f, f + 1)) > 500.0) streamOnset = f;
  }
  std::ofstream(test_support::artifact_path("cut_scene_pause.txt"))
      << "stream onset " << (streamOnset < 0 ? -1 : streamOnset - started) << " frames after the start, level "
      << (streamOnset < 0 ? 0.0 : mean(s, streamOnset + 5, streamOnset + 20)) << "\n"
      << "main " << mainHz << " Hz: before " << dB(amplitudeAt(s, mainHz, before - 40, before)) << " dB, in the cut scene "
      << dB(amplitudeAt(s, mainHz, started + 10, started + 50)) << " dB, after "
      << dB(amplitudeAt(s, mainHz, frames_ - 40, frames_)) << " dB; whole cut scene " << dB(rms(s, started + 10, started + 50))
      << " dB\n";
  // The stream sets in within a few frames of the cut scene's start (its
  // file read on the disc thread) at its steady level, and is gone once
  // the cut scene's sequences have stopped.
  ASSERT_GE(streamOnset, started) << "the cut scene's stream never sounded";
  EXPECT_LE(streamOnset - started, 15);
  EXPECT_GT(std::fabs(mean(s, streamOnset + 5, streamOnset + 20)), 3000.0);
  EXPECT_LT(std::fabs(mean(s, frames_ - 20, frames_)), 300.0);
  // Paused (type 1) through the cut scene, resumed after it.
  const double playing = dB(amplitudeAt(s, mainHz, before - 40, before));
  EXPECT_LT(dB(amplitudeAt(s, mainHz, started + 20, started + 50)), playing - 12.0);
  EXPECT_GT(dB(amplitudeAt(s, mainHz, frames_ - 30, frames_)), playing - 6.0);
}

}  // namespace

// Sound objects, ambience and the scene music out of the port's mixer: the
// sound layer built at the resident load on the synthetic disc, the kit's
// real task and audio threads over the test device, game frames at the
// console's 59.94 Hz on the test's clock. A creature's sound object sounds
// left and then right of the listener, then straight ahead at three
// distances; a cluster part sounds at two counts; an ambience loop is
// switched on; then the ground scene's music plays and a screen pauses and
// resumes it. The capture is written to test-artifacts beside the per-frame
// trace of the object's slots, its listener and its handles' values.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "TSM/SeSound.h"
#include "TSM/SoundScene.h"
#include "TSSystem/ClusterSe.h"
#include "TSSystem/EnvSe.h"
#include "plugProjectFaldrinU/SoundObjectFixture.h"
#include "qstl/audio/dsp.h"
#include "support/artifacts.h"
#include "support/stereo_capture.h"

namespace {

using sound_test::SoundCreature;

// Category 0's looping tones (they sound until stopped) and category 3's
// ambience loop.
constexpr std::uint32_t kTone = 0x407;
constexpr std::uint32_t kClusterTone = 0x408;
constexpr std::uint32_t kAmbience = 0x3400;

// One part sounding from count 1 to 10, at full volume from 3 to 6.
struct OnePartCluster : public TSSystem::ClusterSe::Factory {
  OnePartCluster() : Factory(1) {}
  void fillPart(int, TSSystem::ClusterSe::PartRecord& r) override {
    r.upper = 10;
    r.lower = 1;
    r.fullFrom = 6;
    r.fullTo = 3;
    r.soundId = kClusterTone;
  }
};

class SoundObjectsMix : public sound_test::SoundAudioTest {
 protected:
  void prepareDevice() override {
    dsp_ = std::make_unique<qstl::audio::Dsp>();
    qas_test::fake().dsp = dsp_.get();
  }
  void SetUp() override {
    SoundAudioTest::SetUp();
    sCurrent = this;
    // While a scene is deleted, each waited frame is a frame of audio.
    TSSystem::SceneMgr::setFrameWait([] { sCurrent->pump_.frame(); });
    outputMode_ = QASDriver::getOutputMode();
    QASDriver::setOutputMode(1);
    objects_ = new TSM::ObjMgr();
    // The ground scene of kind 2 with its music, current under the global
    // scene; its own ambience ids are not on the disc and stay silent.
    TSGame::SceneInfo info;
    info.mKind = 2;
    const float box[6] = {-1000.0f, 0.0f, -1000.0f, 2000.0f, 0.0f, 1000.0f};
    for (int i = 0; i < 6; ++i) info.mMapBox[i] = box[i];
    scene_ = static_cast<TSM::Scene_Game*>(scenes()->newScene(info));
    ASSERT_NE(scene_, nullptr);
    ASSERT_TRUE(scene_->loadAndWait());
    scene_->startObjects();
    // A camera near its subject: the scene's distance factor is 1.
    for (std::uint32_t camera = 0; camera < 2; ++camera) scene_->mCameras->update(camera, 61.66f);
    // Both listeners at the origin looking down -z.
    QAIBasic* system = QAIBasic::getCurrent();
    ASSERT_NE(system, nullptr);
    system->setListener(&listenerAt_, &listenerAt_, kIdentity, 0);
    system->setListener(&listenerAt_, &listenerAt_, kIdentity, 1);
  }
  void TearDown() override {
    delete object_;
    object_ = nullptr;
    delete ambience_;
    ambience_ = nullptr;
    if (scenes() != nullptr && scenes()->getCurrentScene() != nullptr) scenes()->deleteCurrentScene();
    delete objects_;
    objects_ = nullptr;
    SoundAudioTest::TearDown();
    QASDriver::setOutputMode(outputMode_);
    sCurrent = nullptr;
  }

  // One game frame: the audio due by its end, the test's ambience list,
  // then the sound step; a trace line when the object's state changed.
  void gameFrame() {
    frames_ = pump_.frame();
    if (ambience_ != nullptr) ambience_->exec();
    sound()->mainLoop();
    traceFrame();
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) gameFrame();
  }
  // Stops what the object's slots hold and lets it ring out.
  void stopObjectSounds() {
    for (int slot = 0; slot < 2; ++slot) {
      if (QAISound* handle = *object_->getHandleSlot(slot)) handle->stop(0);
    }
    frames(25);
  }
  void traceFrame() {
    if (object_ == nullptr) return;
    std::string line;
    char text[160];
    for (int slot = 0; slot < 2; ++slot) {
      auto* handle = static_cast<TSM::SeSound*>(*object_->getHandleSlot(slot));
      if (handle == nullptr) {
        std::snprintf(text, sizeof text, "slot%d - ", slot);
      } else {
        std::snprintf(text, sizeof text, "slot%d %04x l%d vol %.3f pan %.3f ", slot,
                      static_cast<unsigned>(handle->mSoundId), handle->mListener,
                      handle->combine(QAISe::kVolume), handle->combine(QAISe::kPan));
      }
      line += text;
    }
    std::snprintf(text, sizeof text, "| d %.0f pan %.3f", object_->mDistance, object_->mPan);
    line += text;
    if (line != lastLine_) {
      trace_ << "frame " << frames_ << ": " << line << "\n";
      lines_.push_back(line);
      lastLine_ = line;
    }
  }

  // Energies per channel over a range of frames of the capture.
  struct Energy {
    double left = 0.0;
    double right = 0.0;
    double level() const { return std::sqrt((left + right) / 2.0); }
    double pan() const { return std::atan2(std::sqrt(right), std::sqrt(left)) / 1.5707963267948966; }
  };
  Energy energy(const test_support::Stereo& s, int from, int to) const {
    Energy e;
    const std::size_t a = pump_.sampleAt(from);
    const std::size_t b = pump_.sampleAt(to);
    for (std::size_t i = a; i < b && i < s.left.size(); ++i) {
      e.left += static_cast<double>(s.left[i]) * s.left[i];
      e.right += static_cast<double>(s.right[i]) * s.right[i];
    }
    e.left /= static_cast<double>(b - a);
    e.right /= static_cast<double>(b - a);
    return e;
  }
  // The first frame from `frame` on whose audio is not silent.
  int onsetAfter(const test_support::Stereo& s, int frame) const {
    for (int f = frame; f < frames_; ++f) {
      if (energy(s, f, f + 1).level() > 64.0) return f;
    }
    return -1;
  }
  static double dB(double level) { return 20.0 * std::log10((level + 1e-9) / 32767.0); }

  static constexpr float kIdentity[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
  Vec listenerAt_{0.0f, 0.0f, 0.0f};
  std::unique_ptr<qstl::audio::Dsp> dsp_;
  qas_test::OutputPump pump_{59940};
  int frames_ = 0;
  TSM::ObjMgr* objects_ = nullptr;
  TSM::Scene_Game* scene_ = nullptr;
  TSM::CreatureObj* object_ = nullptr;
  TSSystem::EnvSeList* ambience_ = nullptr;
  std::ostringstream trace_;
  std::vector<std::string> lines_;
  std::string lastLine_;
  std::int32_t outputMode_ = 0;
  static inline SoundObjectsMix* sCurrent = nullptr;
};

TEST_F(SoundObjectsMix, PanDistanceClusterAmbienceAndTheScreensPauseAreHeardAsTheTablesSay) {
  ASSERT_EQ(panics_.only(), "");
  SoundCreature creature;
  object_ = new TSM::CreatureObj(&creature, 2);
  frames(5);

  // Left, then right of the listener, 300 units away.
  struct Place {
    const char* what;
    Vector3f at;
    int frame = 0;
    float pan = 0.0f;
  };
  Place sides[] = {{"left", Vector3f(-260.0f, 0.0f, -150.0f)}, {"right", Vector3f(260.0f, 0.0f, -150.0f)}};
  for (Place& p : sides) {
    creature.mPos = p.at;
    gameFrame();
    p.frame = frames_;
    ASSERT_NE(object_->play(kTone), nullptr) << p.what;
    frames(15);
    p.pan = object_->mPan;
    stopObjectSounds();
  }
  // Straight ahead at the curve's corners and between them.
  struct Distance {
    float d;
    int frame = 0;
  };
  Distance distances[] = {{120.0f}, {410.0f}, {700.0f}};
  for (Distance& d : distances) {
    creature.mPos = Vector3f(0.0f, 0.0f, -d.d);
    gameFrame();
    d.frame = frames_;
    ASSERT_NE(object_->play(kTone), nullptr) << d.d;
    frames(15);
    stopObjectSounds();
  }
  // The cluster part at count 5 (full) and 8 (half way down to 10).
  creature.mPos = Vector3f(0.0f, 0.0f, -60.0f);
  TSSystem::ClusterSe cluster;
  OnePartCluster parts;
  cluster.build(parts);
  int clusterFrames[2] = {};
  const int counts[2] = {5, 8};
  for (int i = 0; i < 2; ++i) {
    gameFrame();
    clusterFrames[i] = frames_;
    cluster.play(counts[i], object_->getHolder());
    frames(15);
    stopObjectSounds();
  }
  delete object_;
  object_ = nullptr;

  // The ambience loop held at base level 0 (silent), then switched on:
  // it fades in over 20 frames; then it is switched off.
  ambience_ = new TSSystem::EnvSeList();
  auto* loop = new TSSystem::EnvSeBase(kAmbience, 1.0f);
  ambience_->append(loop);
  loop->mBaseLevel = 0.0f;
  loop->setMode(TSSystem::EnvSeBase::kBaseLevel);
  loop->mActive = 1;
  const int baseLevelFrame = frames_;
  frames(20);
  EXPECT_NE(loop->mHandle, nullptr) << "started and kept at level 0";
  loop->setMode(TSSystem::EnvSeBase::kOn);
  const int ambienceFrame = frames_;
  frames(60);
  loop->mActive = 0;
  frames(40);
  delete ambience_;
  ambience_ = nullptr;

  // The scene's music; a screen pauses the scene and resumes it.
  scene_->startMainSeq();
  frames(60);
  const int pauseFrame = frames_;
  TSM::pauseSceneForScreen();
  frames(45);
  const int resumeFrame = frames_;
  TSM::resumeSceneAfterScreen();
  frames(45);
  EXPECT_EQ(panics_.only(), "");

  const test_support::Stereo s = qas_test::deviceOutput();
  ASSERT_TRUE(test_support::write_wav_artifact("sound_objects_pan.wav", s));
  ASSERT_GE(s.left.size(), pump_.sampleAt(frames_));
  std::ostringstream notes;

  // Pan: the sides' energies give back the pan of the table (the mixer's
  // law is sin/cos of pan x 90 degrees).
  for (const Place& p : sides) {
    const int onset = onsetAfter(s, p.frame);
    ASSERT_GE(onset, p.frame) << p.what;
    const Energy e = energy(s, onset + 2, onset + 10);
    EXPECT_NEAR(e.pan(), p.pan, 0.05) << p.what;
    notes << p.what << ": table pan " << p.pan << ", heard " << e.pan() << "\n";
  }
  EXPECT_NEAR(sides[0].pan, 0.167f, 0.001f);
  EXPECT_NEAR(sides[1].pan, 0.826f, 0.001f);
  // Distance: category 0's curve is 1.0 up to 120 units, 0.18 at 700 and
  // linear between (0.59 at 410).
  const double expected[3] = {1.0, 1.0 - 0.82 * 290.0 / 580.0, 0.18};
  double levels[3];
  for (int i = 0; i < 3; ++i) {
    const int onset = onsetAfter(s, distances[i].frame);
    ASSERT_GE(onset, distances[i].frame) << distances[i].d;
    levels[i] = energy(s, onset + 2, onset + 10).level();
    notes << distances[i].d << " units: " << dB(levels[i]) << " dB\n";
  }
  EXPECT_GT(dB(levels[0]), -30.0);
  for (int i = 1; i < 3; ++i) {
    EXPECT_NEAR(dB(levels[i]) - dB(levels[0]), 20.0 * std::log10(expected[i]), 1.0) << distances[i].d;
  }
  // The cluster at count 8 is half the volume of count 5.
  double cluster5 = 0.0;
  double cluster8 = 0.0;
  for (int i = 0; i < 2; ++i) {
    const int onset = onsetAfter(s, clusterFrames[i]);
    ASSERT_GE(onset, clusterFrames[i]);
    (i == 0 ? cluster5 : cluster8) = energy(s, onset + 2, onset + 10).level();
  }
  EXPECT_NEAR(dB(cluster8) - dB(cluster5), -6.02, 0.5);
  notes << "cluster 5: " << dB(cluster5) << " dB, 8: " << dB(cluster8) << " dB\n";
  // The ambience: silent at base level 0; once on, heard within a few
  // frames, rising for 20 frames to its full level; silent once off.
  EXPECT_LT(dB(energy(s, baseLevelFrame + 2, ambienceFrame).level()), -60.0) << "base level 0";
  const int onset = onsetAfter(s, ambienceFrame);
  ASSERT_GE(onset, ambienceFrame);
  EXPECT_LE(onset, ambienceFrame + 6);
  // Its level once the fade is done, then frame by frame from the onset
  // (the loop's note restarts every 15 frames: a small bump each time).
  const double full = energy(s, onset + 21, onset + 24).level();
  EXPECT_GT(dB(full), -30.0);
  std::vector<double> rise;
  for (int f = onset; f < onset + 51; ++f) {
    rise.push_back(energy(s, f, f + 1).level() / full);
    notes << "ambience frame " << f << ": " << rise.back() << " of full\n";
  }
  // Frames of the fade outside the restarts' dips follow the 20-frame
  // ramp (a dip starts where the level falls and lasts about 7 frames).
  int checked = 0;
  for (int k = 0; k < 20; ++k) {
    bool dipped = false;
    for (int j = std::max(1, k - 7); j <= k; ++j) dipped = dipped || rise[j] < rise[j - 1] * 0.97;
    if (dipped) continue;
    EXPECT_NEAR(rise[k], (k + 1) / 21.0, 0.1) << "frame " << k << " of the fade-in";
    ++checked;
  }
  EXPECT_GE(checked, 8);
  // Steady after it: each note of the loop peaks at the same level.
  for (int from = 21; from + 15 <= 51; from += 15) {
    EXPECT_NEAR(*std::max_element(rise.begin() + from, rise.begin() + from + 15), 1.0, 0.05) << from;
  }
  EXPECT_LT(dB(energy(s, ambienceFrame + 80, ambienceFrame + 100).level()), -60.0) << "switched off";
  notes << "ambience on at frame " << ambienceFrame << ", heard from " << onset << ", " << dB(full) << " dB\n";
  // The music ducks while the screen is up and comes back after it.
  const double before = energy(s, pauseFrame - 40, pauseFrame).level();
  const double ducked = energy(s, pauseFrame + 20, resumeFrame).level();
  const double after = energy(s, resumeFrame + 20, frames_).level();
  EXPECT_GT(dB(before), -30.0);
  EXPECT_LT(dB(ducked) - dB(before), -3.0) << "ducked";
  EXPECT_NEAR(dB(after), dB(before), 1.0) << "restored";
  notes << "music " << dB(before) << " dB, ducked " << dB(ducked) << " dB, after " << dB(after) << " dB\n";

  // The object's slots, listener and handle values as they change: each
  // tone takes slot 0 until stopped, with the table's pan and the curve's
  // volume (0.745 at 300 units); the cluster part at full and half volume.
  std::ofstream(test_support::artifact_path("sound_objects_pan.txt")) << trace_.str() << notes.str();
  const std::vector<std::string> golden = {
      "slot0 - slot1 - | d 0 pan 0.500",
      "slot0 0407 l0 vol 0.745 pan 0.167 slot1 - | d 300 pan 0.167",
      "slot0 - slot1 - | d 300 pan 0.167",
      "slot0 0407 l0 vol 0.745 pan 0.826 slot1 - | d 300 pan 0.826",
      "slot0 - slot1 - | d 300 pan 0.826",
      "slot0 0407 l0 vol 1.000 pan 0.490 slot1 - | d 120 pan 0.490",
      "slot0 - slot1 - | d 120 pan 0.490",
      "slot0 0407 l0 vol 0.590 pan 0.490 slot1 - | d 410 pan 0.490",
      "slot0 - slot1 - | d 410 pan 0.490",
      "slot0 0407 l0 vol 0.180 pan 0.490 slot1 - | d 700 pan 0.490",
      "slot0 - slot1 - | d 700 pan 0.490",
      "slot0 0408 l0 vol 1.000 pan 0.490 slot1 - | d 60 pan 0.490",
      "slot0 - slot1 - | d 60 pan 0.490",
      "slot0 0408 l0 vol 0.500 pan 0.490 slot1 - | d 60 pan 0.490",
      "slot0 - slot1 - | d 60 pan 0.490",
  };
  EXPECT_EQ(lines_, golden) << trace_.str();
}

}  // namespace

// The positional sound helpers' tuning: the enemy sounds by type, size and
// effect scale, the treasure sensor's beep and its ping cadence, and the
// world-map rocket's duck and restore.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "Quarto/QAI/QAIMath.h"
#include "Quarto/QAI/QAISe.h"
#include "TSM/PositionalSe.h"
#include "TSM/SensorSe.h"
#include "TSM/WorldMapRocket.h"
#include "TSSystem/SoundRequest.h"
#include "plugProjectFaldrinU/SoundFixture.h"

namespace {

TEST(EnemySound, TheDeathSoundFollowsTheTypeTableAndNothingOutsideIt) {
  struct Row {
    std::vector<int> ids;
    float volume, pitch;
  };
  const Row rows[] = {
      {{1}, 0.6f, 1.6f},
      {{2, 42, 43}, 1.0f, 1.0f},
      {{12, 13, 14, 16, 68}, 0.5f, 2.0f},
      {{15, 26, 54, 58}, 0.9f, 1.3f},
      {{17, 18, 24, 25}, 0.8f, 1.4f},
      {{23, 28, 32, 38, 41, 63, 67}, 0.7f, 1.5f},
      {{27, 31}, 0.6f, 1.7f},
      {{33, 35, 40}, 1.0f, 0.9f},
      {{34, 70, 75, 84}, 1.0f, 1.2f},
      {{44, 45, 76, 79}, 0.6f, 1.6f},
      {{53}, 1.0f, 0.8f},
      {{59, 60, 61, 62}, 0.6f, 1.8f},
      {{77}, 0.4f, 2.3f},
      {{78}, 1.0f, 1.1f},
      // Not listed, and outside 1..84 (98 would read past the table).
      {{0, 3, 11, 83, 85, 98, 255, -1}, 0.0f, 0.0f},
  };
  for (const Row& row : rows) {
    for (int id : row.ids) {
      SCOPED_TRACE(id);
      const TSM::SeTuning t = TSM::deathSeFor(id);
      EXPECT_EQ(t.soundId, 22538u);
      EXPECT_FLOAT_EQ(t.volume, row.volume);
      EXPECT_FLOAT_EQ(t.pitch, row.pitch);
    }
  }
}

TEST(EnemySound, LandingSplashAndScaledSoundsByScale) {
  struct Case {
    const char* what;
    TSM::SeTuning (*tune)(float);
    float x;
    std::uint32_t id;
    float pitch;
  };
  const Case cases[] = {
      {"landing at 0", TSM::landingSeFor, 0.0f, 0, 0.0f},
      {"landing small", TSM::landingSeFor, 0.15f, 14344, 0.9f},
      {"landing just below 0.3", TSM::landingSeFor, 0.29f, 14344, 0.8066667f},
      {"landing at 0.3", TSM::landingSeFor, 0.3f, 14345, 1.5f},
      {"landing at 0.7", TSM::landingSeFor, 0.7f, 14346, 1.5f},
      {"landing at 2", TSM::landingSeFor, 2.0f, 14346, 0.8f},
      {"landing past 2 (clamped)", TSM::landingSeFor, 3.0f, 14346, 0.8f},
      {"splash below 0", TSM::splashSeFor, -1.0f, 0, 0.0f},
      {"splash small", TSM::splashSeFor, 0.15f, 14347, 0.9f},
      {"splash at 0.5", TSM::splashSeFor, 0.5f, 14348, 1.05f},
      {"splash at 0.7", TSM::splashSeFor, 0.7f, 14349, 1.8f},
      {"splash at 1.5", TSM::splashSeFor, 1.5f, 14349, 0.8f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const TSM::SeTuning t = c.tune(c.x);
    EXPECT_EQ(t.soundId, c.id);
    EXPECT_NEAR(t.pitch, c.pitch, 1e-5f);
  }
  // Small enemies sound quieter and higher, big ones louder (capped) and
  // lower.
  const TSM::SeTuning small = TSM::scaledSeFor(5.0f);
  const TSM::SeTuning big = TSM::scaledSeFor(250.0f);
  EXPECT_EQ(small.soundId, 22539u);
  EXPECT_NEAR(small.volume, 0.5f, 1e-5f);
  EXPECT_NEAR(small.pitch, 1.7f, 1e-5f);
  EXPECT_FLOAT_EQ(big.volume, 1.0f);
  EXPECT_NEAR(big.pitch, 0.7f, 1e-5f);
  // Between the ends the two curves bend opposite ways: a radius of 30 is
  // already at 0.902 of the volume and still at 1.298 of the pitch.
  const TSM::SeTuning middle = TSM::scaledSeFor(30.0f);
  EXPECT_NEAR(middle.volume, 0.90234f, 1e-4f);
  EXPECT_NEAR(middle.pitch, 1.29766f, 1e-4f);
}

TEST(SensorSound, TheBeepFollowsTheSignal) {
  struct Case {
    float x;
    float volume;
    std::uint16_t port;
    bool high;
  };
  const Case cases[] = {
      {0.0f, 0.3f, 0, false},  {0.3f, -1.0f, 0, false}, {0.5f, 0.41732f, 36, false},
      {0.77f, 1.0f, 85, false}, {0.9f, 0.83043f, 108, true}, {1.0f, 0.7f, 127, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    const TSM::SensorBeep beep = TSM::sensorBeepAt(c.x);
    if (c.volume >= 0.0f) {
      EXPECT_NEAR(beep.volume, c.volume, 1e-5f);
    }
    EXPECT_EQ(beep.port, c.port);
    EXPECT_EQ(beep.highPitch, c.high);
  }
}

class SensorPing : public sound_test::SoundTest {
 protected:
  static std::vector<int>& pings() {
    static std::vector<int> list;
    return list;
  }
  static int& frame() {
    static int f = 0;
    return f;
  }
  static void observe(const TSSystem::SoundRequest& r) {
    if (r.kind == TSSystem::SoundRequest::kSystemSe && r.id == 6279) pings().push_back(frame());
  }
  // The gaps between pings over `frames` frames in the state.
  std::set<int> gaps(int state, int frames) {
    pings().clear();
    TSM::sensorPing() = TSM::SensorPing();
    TSSystem::setSoundObserver(&observe);
    for (frame() = 0; frame() < frames; ++frame()) TSM::updateSensorPing(state, 0.0f, 0.2f);
    TSSystem::setSoundObserver(nullptr);
    std::set<int> out;
    for (std::size_t i = 1; i < pings().size(); ++i) out.insert(pings()[i] - pings()[i - 1]);
    return out;
  }
};

TEST_F(SensorPing, StateFourPingsEveryTenOrElevenFramesAndStateThreeEvery53To68) {
  QAInter::resetRandom();
  const std::set<int> fast = gaps(4, 2000);
  EXPECT_EQ(fast, (std::set<int>{10, 11}));
  const std::set<int> slow = gaps(3, 20000);
  EXPECT_EQ(*slow.begin(), 53);
  EXPECT_EQ(*slow.rbegin(), 68);
  EXPECT_TRUE(gaps(2, 500).empty()) << "other states do not ping";
}

// A rocket whose engine is a handle the test holds and steps.
struct HeldRocket : public TSM::WorldMapRocket {
  QAISound* startEngineSound() override { return &engine; }
  void frames(int n) {
    for (int i = 0; i < n; ++i) {
      update(304.0f, 180.0f);
      engine.stepMoves();
    }
  }
  float volume() { return engine.move(QAISe::kVolume, 0).current; }
  QAISe engine;
};

TEST(WorldMapRocketSound, EachDuckRestoresTheVolumeItFound) {
  HeldRocket rocket;
  rocket.setState(TSM::WorldMapRocket::kCruise);
  rocket.frames(40);
  EXPECT_FLOAT_EQ(rocket.volume(), 0.5f);
  rocket.setState(TSM::WorldMapRocket::kDucked);
  rocket.frames(5);
  EXPECT_FLOAT_EQ(rocket.volume(), 0.1f);
  rocket.setState(TSM::WorldMapRocket::kRestore);
  rocket.frames(10);
  EXPECT_FLOAT_EQ(rocket.volume(), 0.5f);
  EXPECT_EQ(rocket.getState(), TSM::WorldMapRocket::kCruise) << "restored to 0.5: cruising";

  // The volume changed since: the next duck restores the new one.
  rocket.setState(TSM::WorldMapRocket::kIdle);
  rocket.frames(20);
  EXPECT_FLOAT_EQ(rocket.volume(), 0.3f);
  rocket.setState(TSM::WorldMapRocket::kDucked);
  rocket.frames(5);
  rocket.setState(TSM::WorldMapRocket::kRestore);
  rocket.frames(10);
  EXPECT_FLOAT_EQ(rocket.volume(), 0.3f);
  EXPECT_EQ(rocket.getState(), TSM::WorldMapRocket::kIdle) << "below 0.5: idling";
  // The screen's centre pans to the middle; the edges to the sides.
  EXPECT_NEAR(rocket.panAt(304.0f), 0.5f, 1e-5f);
  EXPECT_NEAR(rocket.panAt(0.0f), 0.0f, 1e-5f);
  EXPECT_NEAR(rocket.panAt(608.0f), 1.0f, 1e-5f);
}

}  // namespace

// The plant creatures' and captains' sound objects: the bulb kind's ids,
// the voice gate, the cut-scene drop, the chorus's pacing and phrase sets,
// and the captain's held loop and voice kinds.
#include <gtest/gtest.h>

#include <vector>

#include "Game/GameStat.h"
#include "Game/Navi.h"
#include "Quarto/QAI/QAIMath.h"
#include "Quarto/QAI/QAISound.h"
#include "TSM/Navi.h"
#include "TSM/Tuff.h"
#include "TSM/TuffChorus.h"
#include "TSSystem/TSGame.h"
#include "plugProjectFaldrinU/SoundObjectFixture.h"
#include "sysVTU/Controller.h"

namespace {

// A plant creature's object whose creature side the test sets.
class TestTuff : public TSM::Tuff {
 public:
  explicit TestTuff(Game::Creature* creature) : Tuff(creature) {}
  bool isBulbKind() override { return bulb; }
  bool isChorusWalking() override { return walking; }
  int getVoiceNumber() override { return voice; }

  bool bulb = false;
  bool walking = false;
  int voice = 0;
};

// A handle that only counts its stops.
class CountingSound : public QAISound {
 public:
  void stop(std::uint32_t) override { ++stops; }
  void setPortData(std::uint8_t port, std::uint16_t value) override {
    if (port == 10) port10 = value;
  }
  int stops = 0;
  int port10 = -1;
};

// A captain's object whose holder starts hand out counting handles (none
// while `refuse` is set), kept in the holder's slots as real starts are.
class TestNavi : public TSM::Navi {
 public:
  explicit TestNavi(Game::Creature* creature) : Navi(creature) {}
  ~TestNavi() override {
    if (mObject != nullptr) {
      for (std::uint8_t i = 0; i < mObject->mHolder->mSlotCount; ++i) mObject->mHolder->mSlots[i] = nullptr;
    }
  }
  QAISound* startOnHolder(std::uint32_t id, std::uint32_t) override {
    mLastStarted = static_cast<std::int32_t>(id);
    if (refuse) return nullptr;
    CountingSound* sound = &sounds[next % 4];
    mObject->mHolder->mSlots[next % mObject->mHolder->mSlotCount] = sound;
    ++next;
    return sound;
  }

  CountingSound sounds[4];
  int next = 0;
  bool refuse = false;
};

using CreatureVoice = sound_test::SoundObjectsQuietTest;

TEST_F(CreatureVoice, TheBulbKindMakesOnlyItsOwnSoundsAndOthersKeepEveryId) {
  const struct {
    std::uint32_t id;
    std::int32_t bulb;
  } cases[] = {
      {10240, 10340}, {10241, 10341}, {10242, 10347}, {10243, 10342}, {10246, 10355}, {10249, 10343},
      {10251, 10350}, {10256, 10346}, {10273, 10351}, {10274, 10361}, {10284, 10352}, {10285, 10353},
      {10286, 10354}, {10287, 10348}, {10295, 10349}, {10309, 10344}, {10310, 10345}, {10312, 10349},
      {10319, 10360}, {10321, 10356}, {10322, 10357}, {10323, 10358}, {10324, 10359}, {10362, 10363},
      // Kept as they are.
      {10245, 10245}, {10247, 10247}, {10248, 10248}, {10257, 10257}, {10275, 10275}, {10279, 10279},
      {10283, 10283}, {10291, 10291}, {10317, 10317},
      // Not made by the bulb kind: the neighbours of the kept and remapped.
      {10250, -1}, {10244, -1}, {10252, -1}, {10272, -1}, {10292, -1}, {10318, -1}, {10363, -1},
  };
  sound_test::SoundCreature creature;
  TestTuff bulb(&creature);
  bulb.bulb = true;
  TestTuff plain(&creature);
  for (const auto& c : cases) {
    EXPECT_EQ(TSM::Tuff::convertBulbSoundId(c.id), c.bulb) << c.id;
    EXPECT_EQ(bulb.convertSoundId(c.id), c.bulb) << c.id;
    EXPECT_EQ(plain.convertSoundId(c.id), static_cast<std::int32_t>(c.id)) << c.id;
  }
  // Asked for 10250 the bulb kind is silent; 10245 it plays.
  bulb.startSound(10250, 0, 0);
  EXPECT_EQ(bulb.mLastStarted, -1);
  bulb.startSound(10245, 0, 0);
  EXPECT_EQ(bulb.mLastStarted, 10245);
  EXPECT_EQ(bulb.countOf(10250), 1) << "the request is still logged";
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(CreatureVoice, AResetGateHoldsVoicesForTheirMinimumFramesAndAnOpenGateNone) {
  sound_test::SoundCreature creature;
  TestTuff tuff(&creature);
  tuff.startSound(10241, 30, 0);
  EXPECT_EQ(tuff.mLastStarted, 10241) << "open at once";

  tuff.resetVoiceGate();
  int firstFrame = -1;
  for (int frame = 0; frame <= 40 && firstFrame == -1; ++frame) {
    tuff.mLastStarted = -1;
    tuff.startSound(10243, 30, 0);
    if (tuff.mLastStarted == 10243) firstFrame = frame;
    tuff.frameUpdate();
  }
  EXPECT_EQ(firstFrame, 30);
  // A smaller minimum passes the same gate earlier.
  tuff.resetVoiceGate();
  tuff.mLastStarted = -1;
  tuff.startSound(10243, 0, 0);
  EXPECT_EQ(tuff.mLastStarted, 10243);
  tuff.openVoiceGate();
  tuff.mLastStarted = -1;
  tuff.startSound(10243, 90, 0);
  EXPECT_EQ(tuff.mLastStarted, 10243);
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(CreatureVoice, TheFreeVoiceNeverStartsWhileACutSceneRuns) {
  sound_test::SoundCreature creature;
  TestTuff tuff(&creature);
  tuff.startSound(10292, 0, 0);
  EXPECT_EQ(tuff.mLastStarted, 10292) << "outside cut scenes";
  tuff.mLastStarted = -1;
  startCutScene();
  tuff.startSound(10292, 0, 0);
  EXPECT_EQ(tuff.mLastStarted, -1);
  tuff.startSpacedSound(10292, 0, 0, 0);
  EXPECT_EQ(tuff.mLastStarted, -1) << "nor through the repeat guard";
  tuff.startSound(10293, 0, 0);
  EXPECT_EQ(tuff.mLastStarted, 10293) << "other voices do";
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(CreatureVoice, TwelveWalkingCreaturesSingThreeVoicesEverySeventyTwoFrames) {
  sound_test::SoundCreature creature;
  std::vector<std::unique_ptr<TestTuff>> tuffs;
  for (int i = 0; i < 12; ++i) {
    tuffs.push_back(std::make_unique<TestTuff>(&creature));
    tuffs.back()->walking = true;
    tuffs.back()->voice = i;
  }
  TSM::TuffChorus chorus;
  TSM::TuffChorus::Situation walking;
  walking.moving = true;
  walking.captain = 0;
  walking.party = 12;
  TSM::TuffChorus::Situation standing = walking;
  standing.moving = false;

  // Ten frames of walking in formation before anyone may sing.
  struct Frame {
    int frame;
    int voices;
  };
  std::vector<Frame> sung;
  for (int frame = 0; frame < 160; ++frame) {
    chorus.update(frame < 10 ? standing : walking);
    int voices = 0;
    for (auto& tuff : tuffs) {
      tuff->mLastStarted = -1;
      tuff->frameUpdate();
      chorus.tryVoice(tuff.get());
      if (tuff->mLastStarted != -1) {
        ++voices;
        EXPECT_GE(tuff->mLastStarted, 10366);
        EXPECT_LE(tuff->mLastStarted, 10369);
      }
    }
    if (voices != 0) sung.push_back({frame, voices});
  }
  ASSERT_EQ(sung.size(), 3u);
  EXPECT_EQ(sung[0].frame, 10);
  EXPECT_EQ(sung[1].frame, 82);
  EXPECT_EQ(sung[2].frame, 154);
  for (const Frame& f : sung) EXPECT_EQ(f.voices, 3) << f.frame;
  EXPECT_EQ(tuffs[1]->mLastStarted, -1) << "the fourth and later wait";

  // The captain stands still: no voice, and once the phrase in progress
  // has run out the set's counter starts again.
  for (int frame = 0; frame < 72; ++frame) {
    chorus.update(standing);
    for (auto& tuff : tuffs) {
      tuff->mLastStarted = -1;
      chorus.tryVoice(tuff.get());
      EXPECT_EQ(tuff->mLastStarted, -1);
    }
  }
  EXPECT_FALSE(chorus.mActive);
  EXPECT_EQ(chorus.mVoices[0].mProgress, -1);
  EXPECT_EQ(chorus.mVoices[0].mCounter, 0);
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(CreatureVoice, TheSituationChoosesThePhraseSet) {
  auto situation = [](int captain, int lowColour, std::int32_t eventCounter, int other = 19) {
    TSM::TuffChorus::Situation s;
    s.captain = captain;
    for (int& c : s.colours) c = 20;
    if (lowColour >= 0) s.colours[lowColour] = other;
    s.eventCounter = eventCounter;
    return s;
  };
  const struct {
    TSM::TuffChorus::Situation s;
    int kind;
  } cases[] = {
      {situation(0, -1, 61), 1},  // twenty of each colour, even in the late phase
      {situation(1, -1, -1), 1},  {situation(0, 0, 61), 2}, {situation(0, 4, 61), 2},
      {situation(-1, -1, 61), 2}, {situation(0, 1, 60), 0}, {situation(0, 3, -1), 0},
      {situation(0, 2, -1), 0},   {situation(0, 2, 61, 21), 2},  // 21 is not twenty
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TSM::TuffChorus::chooseKind(c.s), c.kind)
        << "captain " << c.s.captain << " event " << c.s.eventCounter << " colour1 " << c.s.colours[1];
  }
  // Each set's base and variants.
  TSM::TuffChorus chorus;
  const std::uint32_t bases[] = {10366, 10373, 10370};
  const int periods[] = {72, 300, 160};
  const int variants[] = {4, 2, 3};
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(chorus.mVoices[k].mBaseId, bases[k]);
    EXPECT_EQ(chorus.mVoices[k].mPeriod, periods[k]);
    EXPECT_EQ(chorus.mVoices[k].mVariants, variants[k]);
  }
}

// The chorus reads its situation from the game each frame: a captain
// faster than 10 units a second is walking (10 is standing), and the
// party is the active captain's formation (the one with a pad).
TEST_F(CreatureVoice, TheChorusTakesThePaceFromTheCaptainsAndThePartyFromTheActiveOne) {
  auto* navis = new Game::NaviMgr();
  Game::Navi* captain = navis->birth(0);
  ASSERT_NE(captain, nullptr);
  Controller pad(-1);
  Game::GameStat::clear();
  Game::GameStat::TuffCounter& party = Game::GameStat::formationTuffs[Game::GameStat::captainBucket(0)];
  struct Case {
    const char* what;
    float speed;
    int party;
    bool pad;
    bool active;
  };
  const Case cases[] = {
      {"walking with three", 10.5f, 3, true, true},   {"walking with one", 10.5f, 1, true, true},
      {"at 10", 10.0f, 3, true, false},
      {"standing", 0.0f, 3, true, false},             {"no party", 10.5f, 0, true, false},
      {"no captain with a pad", 10.5f, 3, false, false},
  };
  for (const Case& c : cases) {
    TSM::TuffChorus chorus;
    captain->mController = c.pad ? &pad : nullptr;
    captain->setVelocity(Vector3f(0.0f, 0.0f, c.speed));
    party.clear();
    for (int i = 0; i < c.party; ++i) party.incColor(2);
    chorus.update();
    EXPECT_EQ(chorus.mActive, c.active) << c.what;
    EXPECT_EQ(chorus.mKind, 0) << c.what;
  }
  // Twenty of each of the five colours in the party: the full set.
  captain->mController = &pad;
  party.clear();
  for (int colour = 0; colour < 5; ++colour) {
    for (int i = 0; i < 20; ++i) party.incColor(colour);
  }
  TSM::TuffChorus full;
  full.update();
  EXPECT_EQ(full.mKind, 1);
  EXPECT_TRUE(full.mActive);
  captain->mController = nullptr;
  Game::GameStat::clear();
  delete navis;
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(CreatureVoice, AHeldLoopIsReplacedWithoutStoppingTheOldAndOnlyItsStoppersStopIt) {
  sound_test::SoundCreature creature;
  TestNavi navi(&creature);
  ASSERT_NE(navi.mObject, nullptr);
  navi.startSound(2170, 0);
  QAISound* first = navi.mHeldLoop;
  ASSERT_EQ(first, &navi.sounds[0]);
  navi.startSound(2184, 0);
  EXPECT_EQ(navi.mHeldLoop, &navi.sounds[1]);
  EXPECT_EQ(navi.sounds[0].stops, 0) << "the old loop plays on";
  navi.startSound(2100, 0);
  EXPECT_EQ(navi.mHeldLoop, &navi.sounds[1]) << "outside the range nothing changes";
  navi.refuse = true;
  navi.startSound(2164, 0);
  EXPECT_EQ(navi.mHeldLoop, nullptr) << "a start without a handle stores null";
  EXPECT_EQ(navi.sounds[1].stops, 0);

  // The stoppers: ids 2189-2194, 2199, 2200, 2205 (2063 too, which
  // becomes the kind's 2192 to 2194) and stopHeldLoop.
  navi.refuse = false;
  for (int stopper : {2189, 2194, 2199, 2200, 2205, 2063}) {
    navi.startSound(2175, 0);
    CountingSound* held = static_cast<CountingSound*>(navi.mHeldLoop);
    const int before = held->stops;
    navi.startSound(stopper, 0);
    EXPECT_EQ(held->stops, before + 1) << stopper;
    EXPECT_EQ(navi.mHeldLoop, nullptr) << stopper;
  }
  navi.startSound(2175, 0);
  auto* held = static_cast<CountingSound*>(navi.mHeldLoop);
  const int before = held->stops;
  navi.stopHeldLoop();
  EXPECT_EQ(held->stops, before + 1);
  EXPECT_EQ(navi.mHeldLoop, nullptr);
  EXPECT_EQ(panics_.only(), "");
}

// A step sound is its pair's first seven times in ten, the second else,
// and tells the voice kind to port 10 of its handle.
TEST_F(CreatureVoice, AStepSoundTakesItsFirstVariantSevenTimesInTenAndCarriesTheVoiceKind) {
  sound_test::SoundCreature creature;
  TestNavi navi(&creature);
  navi.setKind(1);
  ASSERT_NE(TSGame::SeMgr::sInstance, nullptr);
  QAInter::resetRandom();
  int first = 0;
  int second = 0;
  for (int i = 0; i < 1000; ++i) {
    QAISound* handle = navi.startRandomVoice(2080, 4);
    first += navi.mLastStarted == 2088 ? 1 : 0;
    second += navi.mLastStarted == 2089 ? 1 : 0;
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(static_cast<CountingSound*>(handle)->port10, 1);
  }
  EXPECT_EQ(first + second, 1000);
  EXPECT_NEAR(first, 700, 60);
  EXPECT_EQ(TSGame::SeMgr::sInstance->mFirstVariantChance, -1.0f) << "the chance is uniform again";
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(CreatureVoice, TheVoiceKindPicksTheCaptainsVoices) {
  sound_test::SoundCreature creature;
  TestNavi navi(&creature);
  const struct {
    int kind;  // -1: the third speaking character
    int voiceKind;
    std::int32_t kindVoice;
  } cases[] = {{0, 0, 2192}, {1, 1, 2193}, {-1, 2, 2194}};
  for (const auto& c : cases) {
    if (c.kind >= 0) {
      navi.setKind(c.kind);
    } else {
      navi.setThirdCharacter();
    }
    EXPECT_EQ(navi.getVoiceKind(), c.voiceKind);
    navi.startSound(2063, 0);
    EXPECT_EQ(navi.mLastStarted, c.kindVoice) << "2063 becomes the kind's own";
  }
  EXPECT_EQ(panics_.only(), "");
}

}  // namespace

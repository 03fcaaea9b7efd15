// The tuned HUD screens, the challenge timer and countdown, the money
// total and the treasure sensor.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "Quarto/Q2D/Q2DPicture.h"
#include "Quarto/QUtility/QUTTexture.h"
#include "cw/ScreenCounters.h"
#include "Screen/Game2DMgr.h"
#include "TSM/SensorSe.h"
#include "cw/ChallengeHud.h"
#include "cw/HudScreens.h"
#include "cw/TreasureSensor.h"
#include "Game/Particle2dMgr.h"
#include "Quarto/QPA/QPAEmitter.h"
#include "efx2d/T2DEffects.h"
#include "support/qpa_writer.h"
#include "plugProjectCorwentU/HudFixture.h"
#include "qstl/os/rng.h"

namespace {

using namespace cw::Screen;

// Loads HUD layouts from the mounted archive, feeds them values and checks panes, fields, sounds
// and effects after a known number of updates. Sounds are read through the recorder's list and
// effects through the emitters left in the particle manager; both pile up until cleared, so a test
// clears them where it wants a fresh count. Durations become frame counts at 60 a second. Sensor
// adds the sensor layout and one sensor on top of this set-up.
class HudScreens : public hud_test::HudTest {
 protected:
  // A 2D particle manager over the HUD's common ids, never calculated:
  // every effect made stays as its emitters.
  void SetUp() override {
    HudTest::SetUp();
    std::vector<test_support::QpaResource> list;
    // An effect can be made, and counted by effects(), only if its resource id is in this list; a
    // test of another effect has to add its ids here.
    for (std::uint16_t id : {9, 24, 25, 26, 27, 28, 34, 35, 36, 37}) {
      list.push_back({id, {test_support::qpa_emitter(), test_support::qpa_base_shape()}});
    }
    // The resource manager gets a pointer into these bytes, so they are held in a member, which
    // outlives the TearDown that deletes the particle manager.
    particleFile_ = test_support::qpa_container(list);
    TParticle2dMgr::createInstance();
    TParticle2dMgr* particles = TParticle2dMgr::sInstance;
    particles->mResourceManager =
        new (4) QPAResourceManager(particleFile_.data(), static_cast<std::uint32_t>(particleFile_.size()), nullptr);
    // The 8 is the number of groups that effects() walks; the two have to change together.
    particles->mEmitterManager = new (4) QPAEmitterManager(64, 64, nullptr, 8, 2);
    particles->mEmitterManager->registerResourceManager(particles->mResourceManager, 0);
  }
  void TearDown() override {
    // The particle manager goes first, while the system it was built on still stands.
    TParticle2dMgr::deleteInstance();
    HudTest::TearDown();
  }
  void clearEffects() { TParticle2dMgr::sInstance->killAll(); }
  // The effects made, by the resource id of their first emitter.
  int effects(std::uint16_t firstId) {
    // Walks each group's list and counts the emitters with this resource id. An effect made of
    // several emitters counts once, because only its first id is asked for. The count covers
    // everything made since the last clearEffects().
    int n = 0;
    QPAEmitterManager* m = TParticle2dMgr::sInstance->mEmitterManager;
    for (std::uint8_t g = 0; g < 8; ++g) {
      for (QSUPtrLink* l = m->mGroups[g].getFirst(); l != nullptr; l = l->getNext()) {
        n += static_cast<QPAEmitter*>(l->getObject())->mResource->mId == firstId;
      }
    }
    return n;
  }
  test_support::QpaBytes particleFile_;
  template <typename Screen>
  Screen* listed(HudScreenList& list, const char* layout) {
    auto* screen = new (4) Screen();
    // addScreen gives a negative index when it refuses, so a full list fails here.
    EXPECT_GE(list.addScreen(layout, screen, HudScreenList::kLoadOptions, archive_), 0);
    return screen;
  }
};

TEST_F(HudScreens, AFullListRefusesAndScreensTakeTheirAnchors) {
  // Room for two, so the third screen is turned away with -1 and the count stays at 2.
  HudScreenList list(2);
  auto* gauge = listed<NaviLifeGauge>(list, "vesk.blo");
  auto* sun = listed<SunMeter>(list, "sun_meter.blo");
  auto* third = new (4) T2DScreen::Mgr_tuning();
  EXPECT_EQ(list.addScreen("sensor.blo", third, HudScreenList::kLoadOptions, archive_), -1);
  EXPECT_EQ(list.mCount, 2);
  EXPECT_EQ(gauge->mAnchorMode, -1) << "left";
  EXPECT_EQ(sun->mAnchorMode, 2) << "stretched";
  EXPECT_TRUE(gauge->findByTag(Q2DTag("pin1"))->getInheritAlpha());
  list.setScale(1.4f);
  // The list's scale multiplies the screen's own 0.95 and does not replace it: 0.95 * 1.4 = 1.33.
  EXPECT_FLOAT_EQ(sun->mTuneScaleX, 0.95f * 1.4f);
  // The refused screen never entered the list, so the test deletes it itself.
  QKRDelete(third);
}

TEST_F(HudScreens, DayIconSlidesOutAndLandsHomeWithOnePop) {
  auto* counter = load<TuffletCounterCave>("cave_tufflet.blo");
  counter->setupCounters(archive_);
  ASSERT_NE(counter->mDayIcon, nullptr);
  EXPECT_EQ(counter->mDayIconHomeX, 150.0f);
  counter->setDayIconOut(true);
  // One x for each update: xs[n] is 170 + 20n. xs[26] is 690, still short of 700, and xs[27] is
  // 710, where the slide stops.
  std::vector<float> xs;
  for (int frame = 0; frame < 40; ++frame) {
    counter->update();
    xs.push_back(counter->mDayIconX);
  }
  EXPECT_EQ(xs[0], 170.0f) << "20 units a frame";
  EXPECT_EQ(xs[27], 710.0f) << "the first x of 700 or more";
  EXPECT_EQ(xs.back(), 710.0f) << "and there it stays";
  counter->setDayIconOut(false);
  int pops = 0, frames = 0;
  // The way back is 560 units, 28 frames of 20. The limit of 40 ends the loop if the icon never
  // gets home.
  while (counter->mDayIconX > 150.0f && frames < 40) {
    counter->update();
    ++frames;
    // One frame is about 0.0167 s, so a time under 0.02 matches a pop only in its first frame and
    // each pop counts once. The loop ends with the landing frame, so the pop has to start by then.
    pops += counter->mDayIconScale.mState == ScaleMgr::kGrow && counter->mDayIconScale.mTime < 0.02f;
  }
  EXPECT_EQ(frames, 28);
  EXPECT_EQ(counter->mDayIconX, 150.0f) << "exactly home";
  // Lets the pop play on before the pane's place is read, to show that the icon stays home.
  for (int frame = 0; frame < 10; ++frame) counter->update();
  EXPECT_EQ(pops, 1);
  EXPECT_EQ(paneRect(counter->mDayIcon).x, 150.0f);
  QKRDelete(counter);
}

TEST_F(HudScreens, SprayCountsRiseWithOneEffectAndShowWithoutIt) {
  auto* doping = load<DopingScreen>("doping.blo");
  doping->setup(archive_);
  EXPECT_EQ(doping->findByTag(Q2DTag("dr_c")), nullptr) << "the centre panes are removed";
  doping->setSprayShown(true, false);
  NaviStatus navi;
  doping->setNaviStatus(navi);
  doping->update();  // the first frame takes the counts
  const struct {
    std::int32_t spray0, spray1;
    // The rows build on each other, as each is compared with the counts before it. 9 to 12 gives
    // one effect for a rise of three; 10 to 11 gives one although the second spray is hidden;
    // equal counts and the fall from 11 to 9 give none.
    int countUps;
  } cases[] = {{9, 10, 0}, {12, 10, 1}, {12, 11, 1}, {12, 11, 0}, {12, 9, 0}};
  for (const auto& c : cases) {
    // Effects and sounds are cleared for each row, so the expected numbers are that row's own.
    clearEffects();
    se().clear();
    navi.mSpray0 = c.spray0;
    navi.mSpray1 = c.spray1;
    doping->setNaviStatus(navi);
    doping->update();
    EXPECT_EQ(effects(9), c.countUps) << c.spray0 << "/" << c.spray1;
    EXPECT_EQ(count(6194), c.countUps);
  }
  EXPECT_TRUE(doping->mSpray[0]->isVisible());
  EXPECT_TRUE(doping->mBar[0]->isVisible());
  EXPECT_TRUE(doping->mKey->isVisible());
  EXPECT_FALSE(doping->mSpray[1]->isVisible());
  EXPECT_FALSE(doping->mBar[1]->isVisible());
  EXPECT_EQ(doping->mGrow[0], 1.0f) << "at full size at once";
  EXPECT_EQ(effects(34), 0);
  EXPECT_EQ(count(6272), 0) << "no appear cue";
  // Appearing grows in over ten frames, then the effect and the cue.
  doping->appearSpray1();
  // Ten frames of growth and two to spare.
  for (int frame = 0; frame < 12; ++frame) doping->update();
  EXPECT_EQ(effects(34), 1);
  EXPECT_EQ(count(6272), 1);
  QKRDelete(doping);
}

// A challenge object with the one-player scene type.
class Timer : public cw::newScreen::ObjChallengeBase {
 public:
  std::uint32_t getChallengeType() const override { return 10023; }
  // Makes onStart callable from the test, so the timer runs without a scene being opened.
  bool start(const ::Screen::StartSceneArg* arg) { return onStart(arg); }
};

TEST_F(HudScreens, ChallengeCountdownOpensAtElevenSecondsEachTime) {
  cw::newScreen::ChallengeBase scene(*::Screen::findSceneEntry(10023));
  // Starting at 0.5 makes an untouched progress visible: the 11.5 row must leave it as it is.
  cw::newScreen::ChallengeCountdown countdown{0.5f, 0.5f};
  const struct {
    float time;
    int opens;
    float progress;
  } frames[] = {{11.5f, 0, 0.5f}, {11.0f, 1, 0.0f}, {5.5f, 1, 0.5f}, {12.0f, 1, 0.5f}, {10.0f, 2, 1.0f / 11.0f}};
  // Order matters. The count opens when the time comes down to 11 or less, and 5.5 does not open
  // it again; 12 arms it anew and leaves progress alone, so 10 is the second opening. Progress is
  // (11 - time) / 11: 5.5 gives 0.5 and 10 gives 1/11.
  for (const auto& f : frames) {
    scene.checkEndCount(f.time, &countdown);
    EXPECT_EQ(scene.mEndCountOpens, f.opens) << f.time;
    EXPECT_FLOAT_EQ(countdown.mProgress, f.progress) << f.time;
  }
}

TEST_F(HudScreens, ChallengeTimerColoursSoundsAndBonus) {
  T2DScreen::Mgr* screen = load("grand_cave_poko.blo");
  std::uint32_t value = 0;
  CallBack_CounterRV* counter = setCallBackCounterByTag(screen, Q2DTag("Ppoko01"), &value, 3, false, true, archive_);
  // The time running down from 35 s, with and without the bonus.
  const struct {
    const char* what;
    std::int32_t enabled;
    float bonus;
    std::vector<std::uint32_t> sounds;
  } cases[] = {
      {"no bonus", 0, 0.0f, {6165, 6165}},
      // The mend: a disabled bonus arms no delay, so the sounds still play.
      {"disabled bonus with a delay", 0, 5.0f, {6165, 6165}},
      {"bonus of 0", 1, 0.0f, {6165, 6165}},
      {"bonus of -2", 1, -2.0f, {6165, 6165}},
      {"bonus of 5", 1, 5.0f, {6185, 6165, 6165}},
  };
  auto* first = static_cast<Q2DPicture*>(counter->mPane1);
  for (const auto& c : cases) {
    // The case before ended below 11 s with the digit in the warning colour, so the normal colours
    // are put back before a new timer binds to it.
    first->setBlackWhiteColors(0x00000000, 0xFFFFFFFF);
    Timer timer;
    timer.bindTimeCounter(archive_, counter);
    timer.setBonusEnabled(c.enabled);
    cw::newScreen::SArgChallenge1P arg;  // a 1.5 s delay
    timer.start(&arg);
    EXPECT_EQ(timer.mBonusDelay, 1.5f);
    se().clear();
    float time = 35.0f;
    bool sawShiftedTime = false;
    // 27 s of frames take the time from 35 down to about 8, well past the change of colour at 10.
    for (int frame = 0; frame < 60 * 27; ++frame, time -= 1.0f / 60.0f) {
      timer.updateTimeDisplay(time, c.bonus);
      // While the bonus is held back, the timer's own time runs below the time passed in. The
      // margin of 1 s keeps rounding from counting; the bonus of 5 clears it easily.
      if (timer.mTime < time - 1.0f) sawShiftedTime = true;
      const std::uint32_t white = timer.mDigit->getWhiteColor();
      EXPECT_EQ(white, timer.mShownSeconds > 10 ? 0xFFFFFFFFu : 0xFF0000FFu) << c.what << " " << time;
      // Stops a wrong colour from being reported for up to 1620 frames. HasFailure stays true for
      // the rest of the test, so after one failure the later cases stop after a single frame and
      // their sound checks fail as well; read the first message.
      if (::testing::Test::HasFailure()) break;
    }
    EXPECT_EQ(se(), c.sounds) << c.what;
    EXPECT_EQ(sawShiftedTime, c.enabled != 0 && c.bonus > 0.0f) << c.what;
  }
  {
    // The colours reach every digit the counter places after the change,
    // and stay there through its updates.
    first->setBlackWhiteColors(0x00000000, 0xFFFFFFFF);
    // A new timer that is never started, so no bonus delay takes part here.
    Timer timer;
    timer.bindTimeCounter(archive_, counter);
    EXPECT_EQ(timer.mDigit, first) << "the layout's first digit";
    // The counter draws from value and the timer colours by the time it is given, so the two are
    // set to match.
    value = 11;
    timer.updateTimeDisplay(11.0f, 0.0f);
    counter->update();
    EXPECT_EQ(timer.mDigit->getWhiteColor(), 0xFFFFFFFFu) << "11 is normal";
    EXPECT_EQ(counter->mDigitRecords[1].mPane->getWhiteColor(), 0xFFFFFFFFu) << "11 is normal";
    value = 10;
    for (int frame = 0; frame < 2; ++frame) {
      // 10.9 counts as 10, because the shown seconds drop the fraction; rounding up would give 11
      // and the normal colours.
      timer.updateTimeDisplay(10.9f, 0.0f);
      counter->update();
    }
    EXPECT_EQ(timer.mDigit->getWhiteColor(), 0xFF0000FFu) << "10 warns";
    EXPECT_EQ(timer.mDigit->getBlackColor(), 0x40000000u);
    for (int i = 0; i < 2; ++i) {
      const Q2DPicture* digit = counter->mDigitRecords[i].mPane;
      EXPECT_EQ(digit->getWhiteColor(), 0xFF0000FFu) << "digit " << i << " drawn in the warning colours";
      EXPECT_EQ(digit->getBlackColor(), 0x40000000u) << "digit " << i;
    }
  }
  QKRDelete(screen);
}

TEST_F(HudScreens, MoneyTotalSlidesInShowsThePreviousThenRolls) {
  auto* total = load<TotalPokoScreen>("grand_cave_poko.blo");
  total->setup(archive_, -50.0f, 0.0f, 1.0f, 1.0f);
  EXPECT_EQ(total->mTargetX, 330.0f);
  // Hidden, it climbs from 10: three frames of 20 reach -50, two more reach -70 and -90, and the
  // sixth leaves it there, as -90 is already past -80.
  for (int frame = 0; frame < 3; ++frame) total->update();
  EXPECT_EQ(total->mY, -50.0f) << "hidden: up by 20 a frame";
  for (int frame = 0; frame < 3; ++frame) total->update();
  EXPECT_EQ(total->mY, -90.0f) << "until -80 or above";
  total->setValue(100);
  total->appear();
  EXPECT_EQ(count(6163), 1);
  EXPECT_EQ(total->mShownValue, 2469u) << "the previous total first";
  // The value changes again while the delay runs, so the roll has to end on 150 and not on the 100
  // set before appear().
  total->setValue(150);
  EXPECT_EQ(count(6164), 0) << "no count sound while the delay runs";
  int frames = 0;
  while (total->mShownValue != 150u && frames < 120) {
    total->update();
    ++frames;
  }
  // 0.8 s is 48 frames, and the new total shows on the 49th.
  EXPECT_EQ(frames, 49) << "the roll after 0.8 s";
  EXPECT_EQ(count(6164), 1);
  EXPECT_EQ(total->mY, 10.0f) << "down on its target";
  total->hide();
  total->hide();
  EXPECT_EQ(count(6173), 1) << "once";
  QKRDelete(total);
}

// Drives one sensor on the archive's sensor layout. setup() is left to each test, since the tests
// start in different states and one passes null panes.
class Sensor : public HudScreens {
 protected:
  void SetUp() override {
    HudScreens::SetUp();
    screen_ = load("sensor.blo");
  }
  void TearDown() override {
    QKRDelete(screen_);
    // The colour set lives on the kit heap, which goes with the system.
    if (sensor_.mColours != nullptr) QKRDelete(sensor_.mColours);
    // sensor_ is a member and outlives this TearDown, so its pointer is cleared before the heap
    // behind it goes.
    sensor_.mColours = nullptr;
    HudScreens::TearDown();
  }
  void setup(int state) {
    sensor_.setup(screen_->findByTag(Q2DTag("Nhari")), screen_->findByTag(Q2DTag("Nsensor")), state);
  }
  // One game frame in a fixed order: the new state, the lamp, then the update that moves the
  // panes. startLamp is called on every frame, with or without the lamp flag.
  void frame(float distance, int state, bool lamp = false, bool first = false) {
    sensor_.setState(distance, state, lamp, first);
    sensor_.startLamp();
    sensor_.update();
  }
  // Read from the pane, so it is the angle drawn, while mNeedleAngle is the sensor's own field.
  float needle() { return screen_->findByTag(Q2DTag("Nhari"))->getRotationZ(); }

  T2DScreen::Mgr* screen_ = nullptr;
  OtakaraSensor sensor_;
};

TEST_F(Sensor, ClosenessAndBeepsFollowTheDistance) {
  setup(1);
  // The closeness values fit 0.05 + 0.95 * (1 - d / 900) squared, with d held to 900: 450 gives
  // 0.05 + 0.95 * 0.25 = 0.2875, and 2000 gives the same 0.05 as 900.
  const struct {
    float distance, closeness;
    int beeps;  // in ten seconds
  } cases[] = {{900.0f, 0.05f, 0}, {2000.0f, 0.05f, 0}, {0.0f, 1.0f, 24}, {450.0f, 0.2875f, 0}};
  // The beep is system sound 6260.
  auto beeps = [&] { return std::count(se().begin(), se().end(), 6260u); };
  for (const auto& c : cases) {
    // Each distance starts with the timer at zero, so the beat of the row before does not carry
    // over.
    sensor_.mActTimer = 0.0f;
    std::vector<int> beepFrames;
    for (int f = 0; f < 600; ++f) {
      // The sound list is not cleared in this test, so a beep shows as a rise in the count.
      const auto before = beeps();
      frame(c.distance, 1);
      if (beeps() != before) beepFrames.push_back(f);
    }
    EXPECT_FLOAT_EQ(sensor_.mCloseness, c.closeness) << c.distance;
    EXPECT_EQ(static_cast<int>(beepFrames.size()), c.beeps) << c.distance;
    for (size_t i = 1; i < beepFrames.size(); ++i) {
      EXPECT_EQ(beepFrames[i] - beepFrames[i - 1], 24) << "every 0.4 s";
    }
  }
}

TEST_F(Sensor, StateZeroSettlesStraightAndStateFourWandersWithinReach) {
  setup(1);
  for (int f = 0; f < 300; ++f) frame(0.0f, 0);
  EXPECT_NEAR(needle(), 90.0f, 1e-3f) << "far end, without jitter";
  EXPECT_EQ(sensor_.mJitter, 0.0f);
  // A fixed seed makes the swings, and so the extremes checked below, the same on every run.
  qstl::rng::srand(12345);
  float previous = sensor_.mNeedleAngle, widest = 0.0f, low = 0.0f, high = 0.0f;
  for (int f = 0; f < 10000; ++f) {
    frame(300.0f, 4);
    widest = std::max(widest, std::fabs(sensor_.mNeedleAngle - previous));
    previous = sensor_.mNeedleAngle;
    low = std::min(low, needle());
    high = std::max(high, needle());
    // ASSERT and not EXPECT, so one needle out of reach ends the test and does not report
    // thousands of frames.
    ASSERT_GE(needle(), -90.0f);
    ASSERT_LE(needle(), 90.0f);
  }
  EXPECT_LE(widest, 30.0f + 1e-4f) << "at most 30 degrees a frame (to float rounding)";
  EXPECT_GT(widest, 20.0f) << "it does swing";
  EXPECT_LT(low, -60.0f);
  EXPECT_GT(high, 60.0f);
}

TEST_F(Sensor, LampCueThenCompletionAndTheFlyIn) {
  setup(0);
  std::vector<int> lamp, complete, twin;
  for (int f = 1; f <= 400; ++f) {
    // Cleared on every frame, so each count below belongs to frame f alone.
    se().clear();
    frame(0.0f, 0, true, true);
    if (count(6278) > 0) lamp.push_back(f);
    if (count(6273) > 0) complete.push_back(f);
    if (count(14461) > 0 && count(14462) > 0) twin.push_back(f);
  }
  // 3.2 s is 192 frames, and 1.5 s more is 90, which makes 282. Comparing whole vectors also
  // proves that each cue came once, though the flags stay set for all 400 frames.
  EXPECT_EQ(lamp, std::vector<int>{192}) << "3.2 s after the first frame";
  EXPECT_EQ(complete, std::vector<int>{282}) << "1.5 s later";
  EXPECT_EQ(effects(36), 1);
  EXPECT_EQ(twin.size(), 1u) << "the twin fanfare once, with the lamp's start";
  EXPECT_FLOAT_EQ(sensor_.mLampBlend, 1.0f);
  // A fly-in: the find burst and cue once, 0.3 + 0.25 s after its start.
  se().clear();
  sensor_.startFlyIn();
  int found = -1;
  for (int f = 1; f <= 120; ++f) {
    frame(900.0f, 1);
    sensor_.setPosition(0.0f, 0.0f);
    // Keeps the first frame only: 0.55 s is 33 frames. The list is not cleared in this loop, so
    // the count after it shows that the cue did not repeat.
    if (found < 0 && count(6270) > 0) found = f;
  }
  EXPECT_EQ(found, 33);
  EXPECT_EQ(count(6270), 1);
  EXPECT_FALSE(sensor_.mFlyIn);
  EXPECT_NEAR(paneRect(screen_->findByTag(Q2DTag("Nsensor"))).y, 180.0f, 0.5f) << "back home";
}

TEST_F(Sensor, MissingPanesStop) {
  sensor_.setup(nullptr, screen_->findByTag(Q2DTag("Nsensor")), 1);
  EXPECT_EQ(panics_.only(), "NULL pane.\n");
  // The fixture's TearDown expects no message left, so each expected stop is cleared once checked.
  panics_.messages().clear();
  sensor_.setup(screen_->findByTag(Q2DTag("Nhari")), nullptr, 1);
  EXPECT_EQ(panics_.only(), "NULL pane.\n");
  panics_.messages().clear();
  frame(0.0f, 1);  // updates without panes change nothing
}

// The glyph a counter's digit i shows, read back from its picture.
int shownGlyph(const CallBack_CounterRV* c, int i) {
  // -1 means no picture or texture and -2 a texture that is not one of this counter's glyphs;
  // neither can equal an expected digit.
  const Q2DPicture* pane = c->mDigitRecords[i].mPane;
  if (pane == nullptr || pane->getTexture(0) == nullptr) return -1;
  for (int g = 0; g < 11; ++g) {
    // Compares the header's address, not the pixels, so the picture has to use the counter's own
    // texture.
    if (pane->getTexture(0)->getHeader() == c->mTextures[g]) return g;
  }
  return -2;
}

// The map page's eleven counters show the record's values 1 to 11 in
// their table's order (nests with six digits, the area with three), each
// under its own mother pane, without pops; a colour's switch hides both of
// its panes and nothing else.
TEST_F(HudScreens, MapCountersShowTheirValuesAndHideByColour) {
  // The counters read entries 1 to 11. The 0x55 before them and the 999 after them belong to no
  // counter, so a source shifted by one would show wrong digits.
  std::uint32_t block[13] = {0x55, 101, 202, 303, 404, 505, 16, 27, 38, 49, 54, 61, 999};
  auto* screen = new (4) MapCounter(&block[1]);
  ASSERT_TRUE(screen->set("s_menu_map_l.blo", HudScreenList::kLoadOptions, archive_));
  screen->setup(archive_);
  screen->update();
  int i = 0;
  for (CNode* n = screen->mNodes.getChild(); n != nullptr; n = n->getNext(), ++i) {
    // Ends the walk before an extra node could index past the tables; the check after the loop
    // catches too few nodes.
    ASSERT_LT(i, MapCounter::kCounters);
    auto* c = static_cast<CallBack_CounterRV*>(n);
    EXPECT_EQ(c->mSource, &block[1 + i]) << i;
    EXPECT_EQ(c->mMaxDigits, i < 5 ? 6 : 3) << i;
    EXPECT_FALSE(c->mScaleUpMode) << i;
    EXPECT_EQ(shownGlyph(c, 0), static_cast<int>(block[1 + i] % 10)) << i;
    EXPECT_EQ(shownGlyph(c, 1), static_cast<int>(block[1 + i] / 10 % 10)) << i;
    // Builds the group's name from the index with two digits: 3 gives "Nm03" and 10 gives "Nm10".
    const char mother[5] = {'N', 'm', static_cast<char>('0' + i / 10), static_cast<char>('0' + i % 10), 0};
    ASSERT_NE(screen->mMothers[i], nullptr) << i;
    EXPECT_EQ(screen->mMothers[i]->getParentPane(), screen->findByTag(Q2DTag(mother))) << "its own group " << i;
  }
  EXPECT_EQ(i, MapCounter::kCounters);
  // Entry 3 is the third counter's value, so its units digit goes from 3 to 4.
  block[3] = 304;
  screen->update();
  EXPECT_EQ(shownGlyph(static_cast<CallBack_CounterRV*>(screen->mNodes.getChild()->getNext()->getNext()), 0), 4);
  EXPECT_EQ(screen->mMothers[2]->getScaleX(), 1.0f) << "no pop";

  using Switch = void (MapCounter::*)(bool);
  // The order is part of the check: the switch at index k hides counters k and k + 5, so red takes
  // 0 and 5 and black 4 and 9.
  const Switch colours[5] = {&MapCounter::setVisibleRed, &MapCounter::setVisibleYellow, &MapCounter::setVisibleBlue,
                             &MapCounter::setVisibleWhite, &MapCounter::setVisibleBlack};
  for (int colour = 0; colour < 5; ++colour) {
    (screen->*colours[colour])(false);
    for (int k = 0; k < MapCounter::kCounters; ++k) {
      EXPECT_EQ(screen->mMothers[k]->isVisible(), k != colour && k != colour + 5) << colour << " " << k;
    }
    (screen->*colours[colour])(true);
  }
  // Counter 10 lies outside the five colour pairs and has this switch to itself.
  screen->setVisibleFree(false);
  for (int k = 0; k < MapCounter::kCounters; ++k) EXPECT_EQ(screen->mMothers[k]->isVisible(), k != 10) << k;
  QKRDelete(screen);
}

// The container page's four counters: a with five digits, b, c and d with
// four; b shows its change without popping, the others pop.
TEST_F(HudScreens, ContainerCountersReadTheirFourValuesAndOnlyBDoesNotPop) {
  std::uint32_t values[4] = {123, 45, 67, 89};
  auto* screen = new (4) ContenaCounter(&values[0], &values[1], &values[2], &values[3]);
  screen->setup("contena_r.blo", archive_);
  EXPECT_EQ(screen->getAlpha(), 255);
  screen->update();
  const int digits[4] = {5, 4, 4, 4};
  for (int k = 0; k < 4; ++k) {
    CallBack_CounterRV* c = screen->mCounters[k];
    ASSERT_NE(c, nullptr) << k;
    EXPECT_EQ(c->mSource, &values[k]) << k;
    EXPECT_EQ(c->mMaxDigits, digits[k]) << k;
    EXPECT_EQ(shownGlyph(c, 0), static_cast<int>(values[k] % 10)) << k;
    EXPECT_EQ(shownGlyph(c, 1), static_cast<int>(values[k] / 10 % 10)) << k;
    // Each value rises by one after its first check, so the next update sees a change in all four;
    // 89 becomes 90, which also carries into the tens.
    values[k] += 1;
  }
  screen->update();
  for (int k = 0; k < 4; ++k) {
    const Q2DPane* units = screen->mCounters[k]->mDigitRecords[0].mPane;
    if (k == 1) {
      EXPECT_EQ(units->getScaleX(), 1.0f) << "b shows its change flat";
    } else {
      // Read one update after the change, while the pop is still under way; more frames in between
      // could let the scale settle back to 1.
      EXPECT_GT(units->getScaleX(), 1.0f) << "counter " << k << " pops";
    }
    EXPECT_EQ(shownGlyph(screen->mCounters[k], 0), static_cast<int>(values[k] % 10)) << k;
  }
  QKRDelete(screen);
}

}  // namespace

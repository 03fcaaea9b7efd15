// Gauges and meters: the life gauge's alarm, pins and flip, the sun
// meter's chimes, the held-creature icon and the angle mover.
#include <gtest/gtest.h>

#include <cmath>

#include "Quarto/Q2D/Q2DGrafContext.h"
#include "Quarto/Q2D/Q2DPicture.h"
#include "Quarto/QUtility/QUTTexture.h"
#include "cw/ScreenCounters.h"
#include "cw/ScreenGauges.h"
#include "plugProjectCorwentU/HudFixture.h"
#include "sysVTU/Graphics.h"

namespace {

using namespace cw::Screen;

// The angle at which the gauge of an inactive captain comes to rest; the active one rests at 0.
constexpr float kPi = 3.1415927f;

class Gauges : public hud_test::HudTest {
 protected:
  // The gauge keeps reading the status it is given, so the caller's NaviStatus must outlive the
  // screen, and a test changes it directly between updates.
  NaviLifeGauge* gauge(NaviStatus* status) {
    auto* screen = load<NaviLifeGauge>("vesk.blo");
    screen->setup(status, 1);
    return screen;
  }
  static Q2DPane* pane(T2DScreen::Mgr* screen, const char* tag) { return screen->findByTag(Q2DTag(tag)); }
};

TEST_F(Gauges, LowLifeAlarmsOncePerSecondForTheActiveCaptainOnly) {
  const struct {
    std::uint8_t active;
    int alarms;
  } cases[] = {{1, 10}, {0, 0}};
  for (const auto& c : cases) {
    se().clear();
    // 0.49 is just below the half at which the pins appear. 600 frames are 10 s, so the active
    // captain's gauge sounds ten times.
    NaviStatus status{.mLife = 0.49f, .mActive = c.active};
    NaviLifeGauge* screen = gauge(&status);
    frames(screen, 600);
    EXPECT_EQ(count(6169), c.alarms) << int(c.active);
    // The pins show for the inactive captain as well; the active flag silences the alarm alone.
    EXPECT_TRUE(pane(screen, "pin1")->isVisible());
    EXPECT_TRUE(pane(screen, "pin2")->isVisible());
    QKRDelete(screen);
  }
}

TEST_F(Gauges, PinsFaceAndFrameFollowTheLife) {
  NaviStatus status{.mLife = 0.3f};
  NaviLifeGauge* screen = gauge(&status);
  frames(screen, 15);  // a quarter into the pulse
  const Q2DPane* pin1 = pane(screen, "pin1");
  const Q2DPane* pin2 = pane(screen, "pin2");
  // The pulse lasts 60 frames, so after 15 it stands at 0.25: the scale is 1 + 0.5 · 0.25 = 1.125
  // and the alpha 0.75 · 255, cut to 191. The second pin stands at 0.25 - 0.3, wrapped to 0.95,
  // which gives 1 + 0.5 · 0.95 = 1.475.
  EXPECT_NEAR(pin1->getScaleX(), 1.125f, 1e-4f);
  EXPECT_EQ(pin1->getAlpha(), 191);
  EXPECT_NEAR(pin2->getScaleX(), 1.475f, 1e-4f) << "the second pin lags by 0.3 of the pulse";
  const struct {
    float life;
    bool pins, face, drawn;
  } cases[] = {{0.5f, false, true, true}, {0.2f, true, true, true}, {0.0f, true, false, false}};
  for (const auto& c : cases) {
    status.mLife = c.life;
    screen->update();
    EXPECT_EQ(pin1->isVisible(), c.pins) << c.life;
    EXPECT_EQ(pin2->isVisible(), c.pins) << c.life;
    EXPECT_EQ(pane(screen, "na_i")->isVisible(), c.face) << c.life;
    EXPECT_EQ(pane(screen, "li_i")->isVisible(), c.face) << c.life;
    EXPECT_EQ(screen->mDrawAfter->mEnabled != 0, c.drawn) << "the frame over the gauge " << c.life;
    EXPECT_EQ(screen->mGauge->mLife > 0.0f, c.drawn);
  }
  EXPECT_FALSE(pane(screen, "mete")->isVisible()) << "the frame is drawn only by its copy";
  QKRDelete(screen);
}

TEST_F(Gauges, CaptainSwitchSwingsTheGaugesAndPopsTheNewOneLater) {
  NaviStatus first{.mActive = 1}, second{.mActive = 0};
  NaviLifeGauge* a = gauge(&first);
  NaviLifeGauge* b = gauge(&second);
  // Taken before the first update, while the pane is still where the layout put it. Both screens
  // load the same layout, so this height serves for both gauges.
  const float faceY = paneRect(pane(a, "na_i")).y;
  a->update();
  b->update();
  EXPECT_FLOAT_EQ(paneRect(pane(b, "na_i")).y, faceY - 60.0f) << "an inactive captain sits 60 higher";
  EXPECT_NEAR(pane(b, "na_i")->getScaleX(), 0.7f, 1e-5f);
  // The switch is nothing but these two flags: each gauge notices the change of its own status at
  // its next update.
  first.mActive = 0;
  second.mActive = 1;
  bool overshot = false;
  int popFrame = -1;
  // 180 frames are 3 s, enough for the damped swing to settle, so both movers can be checked in
  // their final state after the loop.
  for (int frame = 1; frame <= 180; ++frame) {
    a->update();
    b->update();
    // The swing starts from kPi, and frame > 3 leaves its first steps out of the search for an
    // overshoot.
    const float angle = b->mGauge->mMover.mAngle;
    if (angle > 0.1f && angle < kPi && frame > 3) overshot = true;  // swung past 0 the short way and back
    // Stores just the first frame of the wobble. 0.4 s at 60 frames a second is frame 24.
    if (popFrame < 0 && b->mGauge->mScale.mState == ScaleMgr::kGrow) popFrame = frame;
  }
  EXPECT_EQ(a->mGauge->mMover.mMoverState, AngleMover::kArrived);
  EXPECT_FLOAT_EQ(a->mGauge->mMover.mAngle, kPi);
  EXPECT_EQ(b->mGauge->mMover.mMoverState, AngleMover::kArrived);
  EXPECT_FLOAT_EQ(b->mGauge->mMover.mAngle, 0.0f);
  EXPECT_TRUE(overshot) << "a damped swing about the target";
  EXPECT_EQ(popFrame, 24) << "the new gauge wobbles 0.4 s after the switch";
  EXPECT_EQ(a->mGauge->mScale.mState, ScaleMgr::kIdle) << "the old one does not";
  EXPECT_FLOAT_EQ(paneRect(pane(a, "na_i")).y, faceY - 60.0f);
  QKRDelete(a);
  QKRDelete(b);
}

TEST_F(Gauges, SunChimesOnlyInsideTheirWindows) {
  auto* meter = load<SunMeter>("sun_meter.blo");
  meter->setup();
  // The cases share one meter and their order matters: the last one repeats a window that has
  // already chimed and must stay silent.
  const struct {
    float from, to;
    std::vector<std::uint32_t> sounds;
  } cases[] = {
      {0.2f, 0.6f, {}},  // a jump over every window
      {0.2965f, 0.2968f, {}},  // just before the first window
      {0.3005f, 0.301f, {}},   // and just past it
      {0.296f, 0.2995f, {6165}},
      {0.4975f, 0.499f, {6166}},
      {0.6975f, 0.699f, {6165}},
      {0.6975f, 0.699f, {}},  // each chime once per screen
  };
  for (const auto& c : cases) {
    se().clear();
    // The first update puts the meter at the starting time and the second at the end time. A chime
    // needs an update with the time inside its window, so a jump from 0.2 to 0.6 passes two
    // windows without a sound.
    meter->mDayTime = c.from;
    meter->update();
    meter->mDayTime = c.to;
    meter->update();
    EXPECT_EQ(se(), c.sounds) << c.from << " → " << c.to;
  }
  EXPECT_FALSE(sound_->hasAmbience(16431)) << "noon swaps the ambience";
  EXPECT_TRUE(sound_->hasAmbience(16435));
  // The sun sits along the track by the day's ratio.
  meter->mDayTime = 0.5f;
  meter->update();
  EXPECT_FLOAT_EQ(paneRect(meter->findByTag(Q2DTag("suni"))).x, 108.0f);
  QKRDelete(meter);
}

TEST_F(Gauges, HeldIconIgnoresIndicesOutsideItsTable) {
  T2DScreen::Mgr* screen = load("gr_tufflet.blo");
  // The icon keeps the address of this index and reads it on update, so it must outlive the
  // screen.
  std::int32_t held = 2;
  auto* icon = new CallBack_CatchTuff();
  // This must come before addCallBackPane, which takes the icon pane that setup has looked up by
  // its tag.
  icon->setup(screen, Q2DTag("tuff"), &held, archive_);
  screen->addCallBackPane(icon->mIcon, icon);
  auto texture = [&] {
    return static_cast<Q2DPicture*>(icon->mIcon)->getTexture(0)->getHeader();
  };
  // The texture is already right before the first update, so the icon does not start with the
  // layout's picture.
  EXPECT_EQ(texture(), CallBack_CatchTuff::sTextures[2]);
  const struct {
    std::int32_t held;
    int shown;
    bool pops;
  } cases[] = {{5, 5, true}, {19, 5, false}, {-1, 5, false}, {5, 5, false}, {0, 0, true}, {18, 18, true}};
  for (const auto& c : cases) {
    // A fresh scale for each case, so that a pop still running from the case before is not taken
    // for a new one.
    icon->mScale = ScaleMgr();
    held = c.held;
    screen->update();
    EXPECT_EQ(icon->mShown, c.shown) << c.held;
    EXPECT_EQ(texture(), CallBack_CatchTuff::sTextures[c.shown]) << c.held;
    EXPECT_EQ(icon->mScale.mState == ScaleMgr::kGrow, c.pops) << c.held;
  }
  QKRDelete(screen);
}

// Pendulums: every "furikoNN" pane that exists gets one; the first draw
// hangs the bob straight below the pane's anchor at its length, a step
// follows only a draw, a push to the right swings the pane that way and
// the damped swing comes back to rest; a missing pane stops.
TEST_F(Gauges, PendulumsHangFromTheirAnchorsAndSwingBackToRest) {
  T2DScreen::Mgr* screen = loadNodes({{"Nroot", 0, 0, 600, 400},
                                      {"furiko00", 100, 50, 40, 30, test_support::kWhite, 1},
                                      {"furiko07", 300, 60, 40, 30, test_support::kWhite, 1},
                                      {"furiko42", 200, 200, 20, 20, test_support::kWhite, 1}});
  CallBack_Furiko::createAll(screen);
  CallBack_Furiko* f = CallBack_Furiko::get(screen, Q2DTag("furiko00"));
  ASSERT_NE(f, nullptr);
  ASSERT_NE(CallBack_Furiko::get(screen, Q2DTag("furiko07")), nullptr);
  ASSERT_NE(CallBack_Furiko::get(screen, Q2DTag("furiko42")), nullptr);
  EXPECT_NE(CallBack_Furiko::get(screen, Q2DTag("furiko07")), f);
  // Counts the callback nodes on the screen itself: createAll must skip the numbers that have no
  // pane.
  int nodes = 0;
  for (CNode* n = screen->mNodes.getChild(); n != nullptr; n = n->getNext()) ++nodes;
  EXPECT_EQ(nodes, 3) << "only the panes that exist";

  // The base positions are set after creation but before the first draw, which is where the
  // pendulums take their anchors.
  screen->findByTag(Q2DTag("furiko00"))->setBasePosition(1);
  screen->findByTag(Q2DTag("furiko07"))->setBasePosition(5);
  screen->findByTag(Q2DTag("furiko42"))->setBasePosition(6);
  Graphics graphics;
  Q2DOrthoGraph ortho(0, 0, 640, 480, -1, 1);
  // Naming the class calls the base screen's draw and not an override, and the pendulums are then
  // drawn one at a time below.
  screen->Q2DScreen::draw(0.0f, 0.0f, &ortho);
  // Anchors by base position: top centre, middle right, bottom left.
  const struct {
    const char* tag;
    float x, y;
  } anchors[] = {{"furiko00", 120.0f, 50.0f}, {"furiko07", 340.0f, 75.0f}, {"furiko42", 200.0f, 220.0f}};
  for (const auto& a : anchors) {
    CallBack_Furiko* p = CallBack_Furiko::get(screen, Q2DTag(a.tag));
    p->draw(graphics, ortho);
    EXPECT_FLOAT_EQ(p->mAnchorX, a.x) << a.tag;
    EXPECT_FLOAT_EQ(p->mAnchorY, a.y) << a.tag;
    EXPECT_FLOAT_EQ(p->mBobX, a.x) << a.tag;
    EXPECT_FLOAT_EQ(p->mBobY, a.y + 230.0f) << "straight below at its length";
  }
  f->update();
  EXPECT_NEAR(f->mAngle, 0.0f, 1e-3f) << "hanging straight";
  // 280 is the anchor's 50 plus the length of 230, so one step has already moved the bob below its
  // starting point.
  EXPECT_GT(f->mBobY, 280.0f) << "gravity pulls the bob";
  const float bobY = f->mBobY;
  f->update();
  EXPECT_EQ(f->mBobY, bobY) << "no step without a draw";

  f->mVelocityX = 40.0f;
  float widest = 0.0f;
  // Draw and update alternate because a step without a draw in between does nothing. 600 frames
  // give the push time to die down.
  for (int frame = 0; frame < 600; ++frame) {
    f->draw(graphics, ortho);
    f->update();
    widest = std::fmax(widest, f->mAngle);
    EXPECT_EQ(f->mPane->getRotationZ(), f->mAngle);
  }
  EXPECT_GT(widest, 2.0f) << "swung toward the push";
  EXPECT_NEAR(f->mAngle, 0.0f, 0.5f) << "back at rest";

  // A pane asked for by name must exist, so this stops the game and returns null, unlike
  // createAll, which passes over missing panes.
  EXPECT_EQ(CallBack_Furiko::create(screen, Q2DTag("furiko99")), nullptr);
  EXPECT_EQ(panics_.only(), "NULL pane.\n");
  panics_.messages().clear();
  QKRDelete(screen);
}

}  // namespace

// Animation players and groups: ranges, loops and wraps, backward play,
// delayed starts, range switches at a frame, and their stops.
#include <gtest/gtest.h>

#include "cw/ScreenAnims.h"
#include "plugProjectCorwentU/HudFixture.h"

namespace {

using namespace cw::Screen;

// Checks the frame arithmetic of single players first, then groups that drive several players
// together. Players are stepped by hand, and their frame, range and flags are read after each
// step. The first advance after a range is set only applies its start frame, so tests spend that
// step before measuring movement. Errors are recorded as panic messages and execution goes on,
// which lets a test compare the text and then clear it.
class Anims : public hud_test::HudTest {};

// A player on 0 ... 10 that has left its fresh frame.
AnimScreen player(float frame, float speed, bool loop) {
  AnimScreen p;
  p.setRange(0.0f, 10.0f);
  p.advance();  // the fresh frame
  p.mFrame = frame;
  // Frame and speed are set after the first advance, so the next one moves from exactly these
  // values.
  p.mSpeed = speed;
  p.mLoop = loop;
  return p;
}

TEST_F(Anims, PlayersWrapOrStopAtTheirRangeEnds) {
  const struct {
    float frame, speed;
    bool loop;
    float expected;
    bool playing, wrapped;
  } cases[] = {
      {9.5f, 2.0f, true, 1.5f, true, true},      // the overshoot carries over
      {9.5f, 20.0f, true, 0.0f, true, true},     // an overshoot past the range restarts it
      {9.5f, 2.0f, false, 10.0f, false, false},  // stops at the end
      {0.5f, -1.0f, false, 0.0f, false, false},  // backward, stops at the start
      {0.5f, -2.0f, true, 8.5f, true, true},     // backward wrap from the end
      {4.0f, 1.0f, true, 5.0f, true, false},
  };
  // With the range 0 to 10, 9.5 + 2 = 11.5 wraps to 1.5, while 9.5 + 20 = 29.5 would still be past
  // the end at 19.5 and goes to 0. Backward, 0.5 - 2 = -1.5 wraps to 8.5.
  for (const auto& c : cases) {
    AnimScreen p = player(c.frame, c.speed, c.loop);
    EXPECT_EQ(p.advance(), c.playing) << c.frame << " " << c.speed;
    EXPECT_FLOAT_EQ(p.mFrame, c.expected) << c.frame << " " << c.speed;
    EXPECT_EQ(p.mWrapped, c.wrapped) << c.frame << " " << c.speed;
  }
  AnimScreen fresh;
  fresh.setRange(3.0f, 8.0f);
  EXPECT_TRUE(fresh.advance());
  EXPECT_EQ(fresh.mFrame, 3.0f) << "a new range is applied before it moves";
}

TEST_F(Anims, ADelayedPlayerWaitsThirtyFramesThenStarts) {
  AnimScreen screenTarget;  // no target: `start` of a screen player needs one
  T2DScreen::Mgr* screen = load("vesk.blo");
  ASSERT_TRUE(screenTarget.load(archive_, screen, "idle.bck"));
  screenTarget.advance();
  screenTarget.mFrame = 5.0f;
  screenTarget.setDelay(0.5f);
  int waiting = 0;
  // The cap of 100 keeps a delay that never ends from hanging the test. Half a second takes 30
  // steps of a 60th each.
  while (screenTarget.mDelayed && waiting < 100) {
    EXPECT_TRUE(screenTarget.step());
    ++waiting;
  }
  EXPECT_EQ(waiting, 30);
  EXPECT_EQ(screenTarget.mFrame, 5.0f) << "started from its frame, applied without moving";
  screenTarget.step();
  EXPECT_EQ(screenTarget.mFrame, 6.0f);
  // Frames count from 0, so the last of 20 is 19.
  EXPECT_EQ(screenTarget.mLastFrame, 19.0f) << "the file's 20 frames";
  QKRDelete(screen);
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(Anims, AQueuedSwitchFiresOnlyOnItsWholeFrame) {
  const struct {
    float speed;
    bool fires;
  } cases[] = {{0.7f, true}, {1.5f, false}};
  // From 18, a speed of 0.7 passes 18.7 and 19.4 to 20.1, whose whole part is the awaited 20. A
  // speed of 1.5 goes from 19.5 to 21 and skips it, so the switch stays pending.
  for (const auto& c : cases) {
    AnimGroup group(2);
    auto* a = new AnimScreen();
    auto* b = new AnimScreen();
    group.add(a);
    group.add(b);
    group.setRange(0.0f, 40.0f);
    group.setSpeed(c.speed);
    group.update();
    group.setFrame(18.0f);
    group.queueSwitch(20.0f, 21.0f, 40.0f);
    bool fired = false;
    for (int i = 0; i < 6 && !fired; ++i) {
      group.update();
      fired = !group.mSwitchPending;
      if (fired) {
        EXPECT_EQ(a->mRangeStart, 21.0f);
        EXPECT_EQ(b->mFrame, 21.0f) << "every player jumps to the new range";
      }
    }
    EXPECT_EQ(fired, c.fires) << c.speed;
  }
  AnimGroup empty(1);
  EXPECT_EQ(empty.getFrame(), 0);
  EXPECT_EQ(empty.getLastFrame(), 0);
}

TEST_F(Anims, FullGroupsAndMissingAnimationsStop) {
  AnimGroup group(1);
  T2DScreen::Mgr* screen = load("vesk.blo");
  EXPECT_NE(group.addPaneAnim(archive_, screen, Q2DTag("Nvesk"), "idle.bck", 0.5f), nullptr);
  EXPECT_EQ(group.mSlots[0]->mSpeedScale, 0.5f);
  EXPECT_EQ(panics_.only(), "");
  // The only slot is taken, so the add gives null, reports the overflow and leaves the count at 1.
  EXPECT_EQ(group.addScreenAnim(archive_, screen, "idle.bck", 1.0f), nullptr);
  EXPECT_EQ(panics_.only(), "anim group is overflow!!\n");
  EXPECT_EQ(group.mCount, 1);
  // Cleared so that the next check sees only the message of the missing file.
  panics_.messages().clear();
  AnimScreen missing;
  EXPECT_FALSE(missing.load(archive_, screen, "gone.bck"));
  EXPECT_EQ(panics_.only(), "no name resource (gone.bck) \n");
  panics_.messages().clear();
  QKRDelete(screen);
}

}  // namespace

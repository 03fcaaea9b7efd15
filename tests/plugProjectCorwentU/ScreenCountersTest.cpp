// Digit counters: positions, alignment, pops and their sounds, day and
// slot counters, and their stops.
#include <gtest/gtest.h>

#include "Quarto/Q2D/Q2DPicture.h"
#include "Quarto/QUtility/QUTTexture.h"
#include "cw/ScreenCounters.h"
#include "plugProjectCorwentU/HudFixture.h"

namespace {

using namespace cw::Screen;
using test_support::HudNode;

// Three digit panes 16 wide with a pitch of 16, units at x = 100, under a
// parent at (40, 30).
std::vector<HudNode> threePanes() {
  // The tags run from the units leftwards, so x falls by 16 from pane to pane. The tests below
  // read this back as a pitch of 16 and a width of 48, and a change to a position here changes the
  // numbers they expect.
  return {{"Nroot", 40, 30, 200, 60},
          {"a_k1", 100, 10, 16, 20, test_support::kWhite, 1},
          {"a_k2", 84, 10, 16, 20, test_support::kWhite, 1},
          {"a_k3", 68, 10, 16, 20, test_support::kWhite, 1}};
}

class Counters : public hud_test::HudTest {
 protected:
  // The glyph digit i shows, read back from its picture's texture.
  static int shownGlyph(const CallBack_CounterRV* c, int i) {
    // Returns -1 for a digit without a pane or texture and -2 for a texture outside the counter's
    // table. Neither can equal a digit, so a comparison with the expected glyph fails with a
    // telling value.
    const Q2DPicture* pane = c->mDigitRecords[i].mPane;
    if (pane == nullptr || pane->getTexture(0) == nullptr) return -1;
    for (int g = 0; g < 11; ++g) {
      // Compares the address of the texture data, not its contents, so the picture must use the
      // very entry held in mTextures.
      if (pane->getTexture(0)->getHeader() == c->mTextures[g]) return g;
    }
    return -2;
  }
  static float left(const CallBack_CounterRV* c, int i) { return paneRect(c->mDigitRecords[i].mPane).x; }
};

TEST_F(Counters, DigitPositionsAreHeldToTwoAndTen) {
  const struct {
    int requested, positions;
  } cases[] = {{0, 2}, {1, 2}, {2, 2}, {7, 7}, {10, 10}, {12, 10}};
  for (const auto& c : cases) {
    CallBack_CounterRV counter(kLargeDigitFont, c.requested, 2, archive_);
    EXPECT_EQ(counter.mMaxDigits, c.positions) << c.requested;
  }
  // Requests outside the range are adjusted silently: 0 becomes 2 and 12 becomes 10 without a
  // panic message.
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(Counters, SevenOnThreePanesByAlignment) {
  const struct {
    int alignment;
    // One digit in a box of three leaves two free pitches. Alignment 0 keeps the units at 100,
    // alignment 1 moves them one pitch to 84 and alignment 2 moves them both pitches to 68.
    float shift;  // pitches to the left
    std::uint8_t padding;
  } cases[] = {{0, 0.0f, 77}, {1, 1.0f, 0}, {2, 2.0f, 0}};
  for (const auto& c : cases) {
    T2DScreen::Mgr* screen = loadNodes(threePanes());
    // The counter gets the address of this variable and reads it on update, so it must stay alive
    // as long as the screen is updated.
    std::uint32_t value = 7;
    CallBack_CounterRV* counter = setCallBackCounter(screen, Q2DTag("a_k1"), Q2DTag("a_k2"), Q2DTag("a_k3"), &value,
                                                     4, 3, false, archive_);
    ASSERT_NE(counter, nullptr);
    // 77 differs from both 0 and 255, so alignment 0 is seen to use the set value. With alignments
    // 1 and 2 the padding zeros end up at alpha 0 even though the same 77 was set.
    counter->setPaddingAlpha(77);
    counter->setAlignment(c.alignment);
    screen->update();
    EXPECT_EQ(counter->mPitch, 16.0f);
    EXPECT_EQ(counter->mWidth, 48.0f);
    EXPECT_EQ(counter->mSqueeze, 1.0f) << "three digits fit";
    EXPECT_EQ(shownGlyph(counter, 0), 7) << c.alignment;
    EXPECT_EQ(left(counter, 0), 100.0f - 16.0f * c.shift) << c.alignment;
    EXPECT_EQ(counter->mDigitRecords[0].mPane->getAlpha(), 255);
    // With 4 and 3 passed at creation, a one-digit value still has three visible digit panes.
    // Digits 1 and 2 show glyph 0, and their alpha alone decides whether the player sees them.
    for (int i = 1; i < 3; ++i) {
      EXPECT_TRUE(counter->mDigitRecords[i].mPane->isVisible()) << i;
      EXPECT_EQ(shownGlyph(counter, i), 0) << "leading zero " << i;
      EXPECT_EQ(counter->mDigitRecords[i].mPane->getAlpha(), c.padding) << c.alignment << " digit " << i;
    }
    EXPECT_FALSE(counter->mDigitRecords[3].mPane->isVisible()) << "beyond the panes";
    EXPECT_FALSE(screen->findByTag(Q2DTag("a_k1"))->isVisible()) << "the layout's panes are templates";
    QKRDelete(screen);
  }
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(Counters, RisingValuePopsEachDigitWithItsDelayAndSound) {
  T2DScreen::Mgr* screen = loadNodes(threePanes());
  std::uint32_t value = 99;
  CallBack_CounterRV* counter =
      setCallBackCounter(screen, Q2DTag("a_k1"), Q2DTag("a_k2"), Q2DTag("a_k3"), &value, 4, 2, true, archive_);
  counter->mSeUp = 6184;
  counter->mSeDown = 6186;
  screen->update();  // takes the value without popping
  EXPECT_TRUE(se().empty());
  value = 100;
  screen->update();
  // All three sounds are counted after a single update although two digits are still waiting, so a
  // sound belongs to the request for the pop and not to the moment the digit starts to grow.
  EXPECT_EQ(count(6184), 3) << "once per popping digit";
  const float delays[3] = {0.0f, 0.025f, 0.05f};
  for (int i = 0; i < 3; ++i) {
    // One frame is 1/60 s, about 0.0167. The tens have 0.025 - 0.0167 = 0.0083 s left and the
    // hundreds 0.05 - 0.0167 = 0.0333 s, so both are still in kDelayed while the units already
    // grow.
    const ScaleMgr& s = counter->mDigitRecords[i].mScale;
    // The delayed ones already waited this frame.
    EXPECT_NEAR(s.mDelay, i == 0 ? 0.0f : delays[i] - 1.0f / 60.0f, 1e-6f) << i;
    EXPECT_EQ(s.mState, i == 0 ? ScaleMgr::kGrow : ScaleMgr::kDelayed) << i;
    EXPECT_EQ(s.mAmplitude, 0.5f);
  }
  // 100 has three digits, so the fourth position takes no part in the pop.
  EXPECT_EQ(counter->mDigitRecords[3].mScale.mState, ScaleMgr::kIdle);
  EXPECT_GT(counter->mDigitRecords[0].mPane->getScaleX(), 1.0f) << "popping about its centre";
  EXPECT_EQ(counter->mDigitRecords[0].mPane->getBasePosition(), 4);
  // The fall comes while the pops of the rise are still running. The units change over from kGrow
  // to kShrink at once, without waiting for the earlier pop to end.
  value = 7;
  screen->update();
  EXPECT_EQ(count(6186), 1) << "a fall pops only the value's digit";
  EXPECT_EQ(counter->mDigitRecords[0].mScale.mState, ScaleMgr::kShrink);
  QKRDelete(screen);
}

TEST_F(Counters, AValueTooLongKeepsItsLowestDigitsSqueezed) {
  T2DScreen::Mgr* screen = loadNodes(threePanes());
  // The largest 32-bit value has ten digits, while the counter is made with four positions.
  std::uint32_t value = 4294967295u;
  CallBack_CounterRV* counter =
      setCallBackCounter(screen, Q2DTag("a_k1"), Q2DTag("a_k2"), Q2DTag("a_k3"), &value, 4, 3, false, archive_);
  screen->update();
  EXPECT_EQ(counter->mDigits, 10);
  // Listed from the units upwards, as the digit records are: the last four digits of 4294967295
  // are 7295, so record 0 shows 5 and record 3 shows 7.
  const int lowest[4] = {5, 9, 2, 7};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(shownGlyph(counter, i), lowest[i]) << i;
  // Four digits in a box of three: 48 / (3 · 16 + 16).
  EXPECT_FLOAT_EQ(counter->mSqueeze, 0.75f);
  // A 16 wide digit squeezed by 0.75 is 12 wide, and 2 is half of the 4 units lost. The fourth
  // digit then sits at 100 - 3 · 12 + 2 = 66.
  EXPECT_FLOAT_EQ(counter->mSqueezeShift, 2.0f);
  EXPECT_FLOAT_EQ(left(counter, 3), 100.0f - 3.0f * 12.0f + 2.0f);
  QKRDelete(screen);
}

TEST_F(Counters, DayCounterCentresOneDigitAndUsesTwoFromTen) {
  T2DScreen::Mgr* screen = loadNodes({{"Nday", 0, 0, 200, 60},
                                      {"dc_r", 116, 10, 16, 20, test_support::kWhite, 1},
                                      {"dc_l", 100, 10, 16, 20, test_support::kWhite, 1},
                                      {"dc_c", 108, 10, 16, 20, test_support::kWhite, 1}});
  std::uint32_t day = 9;
  CallBack_CounterDay* counter =
      setCallBackCounterDay(screen, Q2DTag("dc_r"), Q2DTag("dc_l"), Q2DTag("dc_c"), &day, 10, archive_);
  ASSERT_NE(counter, nullptr);
  const struct {
    std::uint32_t day;
    bool single;
  } cases[] = {{9, true}, {10, false}, {1, true}};
  // The days go up over the border at 10 and back down on the same counter, so the return from two
  // digits to the single pane is tested too.
  for (const auto& c : cases) {
    day = c.day;
    screen->update();
    EXPECT_EQ(counter->mSinglePane->isVisible(), c.single) << c.day;
    EXPECT_EQ(counter->mDigitRecords[0].mPane->isVisible(), !c.single) << c.day;
    // The tens: a shown digit at 10, an invisible padding digit below.
    EXPECT_EQ(counter->mDigitRecords[1].mPane->getAlpha(), c.single ? 0 : 255) << c.day;
    const auto* single = static_cast<Q2DPicture*>(counter->mSinglePane);
    // The single pane keeps the glyph of the units even while it is hidden: on day 10 it holds
    // glyph 0.
    EXPECT_EQ(single->getTexture(0)->getHeader(), counter->mTextures[c.day % 10]) << c.day;
  }
  // The last case left day 1 on the single pane, so there is a visible pane for hide to act on.
  counter->hide();
  EXPECT_FALSE(counter->mSinglePane->isVisible());
  QKRDelete(screen);
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(Counters, SlotCounterRevealsOneDigitPerInterval) {
  // The reveal runs to the counter's most digits (3) whatever the value's
  // own count; a reveal sound for each of the value's digits only.
  const struct {
    std::uint32_t value;
    int digits;
    // This flag comes one interval after the value's last digit appears. The hundreds of 305 are
    // out at frame 12 and the flag follows at 18; the 7 is out at the start and its flag follows
    // at frame 6.
    int valueShownAt;  // the frame all the value's digits are out
  } cases[] = {{305, 3, 18}, {7, 1, 6}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    T2DScreen::Mgr* screen = loadNodes(threePanes());
    std::uint32_t value = c.value;
    CallBack_CounterSlot* slot = setCallBackCounterSlot(screen, Q2DTag("a_k1"), &value, 3, false, true, archive_);
    ASSERT_NE(slot, nullptr);
    slot->mSeReveal = 6164;
    // The recorder keeps its sounds from case to case, so the sounds of this case are counted as a
    // difference.
    const int soundsBefore = count(6164);
    frames(screen, 3);
    for (int i = 0; i < c.digits; ++i) EXPECT_FALSE(slot->mDigitRecords[i].mPane->isVisible()) << "hidden until start";
    slot->start(0.1f);
    EXPECT_EQ(count(6164) - soundsBefore, 1) << "the units at once";
    std::vector<int> revealedAt;
    int valueShownAt = 0;
    // The limit of 30 frames is well past the expected end at 18. A reveal that never finished
    // would fail the checks below and not hang the test.
    for (int frame = 1; frame <= 30 && slot->mRolling; ++frame) {
      const int before = slot->mRevealed;
      screen->update();
      if (slot->mRevealed != before) revealedAt.push_back(frame);
      if (valueShownAt == 0 && slot->mValueDigitsShown) valueShownAt = frame;
    }
    // Tens after 0.1 s, hundreds after 0.2 s, then the end at maxDigits.
    EXPECT_EQ(revealedAt, (std::vector<int>{6, 12, 18}));
    EXPECT_EQ(valueShownAt, c.valueShownAt);
    // For the value 7 there are three reveal steps but one sound, as the two padding zeros come in
    // silently.
    EXPECT_EQ(count(6164) - soundsBefore, c.digits);
    EXPECT_TRUE(slot->mFinished);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(shownGlyph(slot, i), (c.value / (i == 0 ? 1 : i == 1 ? 10 : 100)) % 10) << i;
      EXPECT_TRUE(slot->mDigitRecords[i].mPane->isVisible()) << i;
    }
    QKRDelete(screen);
  }
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(Counters, StopsOnAnOverflowingRevealAndMissingFonts) {
  T2DScreen::Mgr* screen = loadNodes(threePanes());
  std::uint32_t value = 5;
  CallBack_CounterSlot* slot = setCallBackCounterSlot(screen, Q2DTag("a_k1"), &value, 3, false, true, archive_);
  // 3 equals the counter's number of digits and is accepted without a message. 4 is the first
  // count beyond it and stops the game with that count in the text.
  slot->reveal(3);
  EXPECT_EQ(panics_.only(), "") << "the count itself does nothing";
  slot->reveal(4);
  EXPECT_EQ(panics_.only(), "slot_up overflow ! (k=4)\n");
  QKRDelete(screen);

  // The stop above is already checked. Clearing it lets the next check see nothing but the
  // messages of the font loading.
  panics_.messages().clear();
  mount(test_support::hud_archive("3_32.bti"));
  CallBack_CounterRV counter(kLargeDigitFont, 4, 2, archive_);
  EXPECT_EQ(panics_.only(), "SujiFont is not found !!!\n");
  // The counter is still built when a glyph is missing: the message is given and the table entry
  // of that digit stays null.
  EXPECT_EQ(counter.mTextures[3], nullptr);
  panics_.messages().clear();
  CallBack_CounterRV small(kSmallDigitFont, 4, 2, archive_);
  EXPECT_EQ(panics_.only(), "") << "the small font has all its glyphs";
}

}  // namespace

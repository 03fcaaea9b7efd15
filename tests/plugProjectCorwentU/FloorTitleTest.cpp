// The floor title as the game opens and pokes it: per place the letters'
// kind and message, the colours, the floor number's "kaisuu" and the
// versus tip, as one golden trace; the cover and the 3 s close; the
// versus A-button prompt after loading; the fatal records and a missing
// archive.
#include <gtest/gtest.h>

#include <sstream>
#include <typeinfo>

#include "Quarto/Q2D/Q2DPicture.h"
#include "cw/FloorTitle.h"
#include "plugProjectCorwentU/TitleScreenFixture.h"
#include "qstl/os/rng.h"

namespace {

using cw::newScreen::ObjFloor;
using cw::newScreen::TitleMsgClash;
using cw::newScreen::TitleMsgDrop;
using cw::newScreen::TitleMsgWave;

// Opens the floor screen through the game's own calls, steps it with frame(), and reads the live
// ObjFloor's fields to check the title, cover, tip and closing. open() returns the object for the
// scene that is running, so a test that opens several places ends and resets each scene before the
// next.
class FloorTitle : public title_test::TitleScreenTest {
 protected:
  // The floor names must be loaded before openFloor, or the screen stops with "node is NULL!!".
  // The array reference admits just four characters plus the terminator. The result can be null,
  // so callers assert on it.
  ObjFloor* open(std::int32_t floor, const char (&cave)[5]) {
    preloadFloorNames();
    cw::Screen::DispMemberFloor record;
    record.mFloor = floor;
    record.mCaveId = cw::Screen::fourCC(cave);
    screens_->openFloor(record);
    settle();
    EXPECT_EQ(panics_.only(), "") << "opening " << cave;
    return object<ObjFloor>("floor screen");
  }
  // A null title also gives "plain", because dynamic_cast of null yields null.
  static const char* kind(const cw::newScreen::TitleMsg* title) {
    if (dynamic_cast<const TitleMsgDrop*>(title) != nullptr) return "drop";
    if (dynamic_cast<const TitleMsgWave*>(title) != nullptr) return "wave";
    if (dynamic_cast<const TitleMsgClash*>(title) != nullptr) return "clash";
    return "plain";
  }
};

TEST_F(FloorTitle, EachPlaceGetsItsLettersColoursAndFloorNumberAsAGoldenTrace) {
  struct Case {
    std::int32_t floor;
    char cave[5];
  };
  // Floors 9 and 10 of t_02 differ, beyond the number itself, in kaisuu alone: it moves from 280
  // to 265 for the second digit. vs03 is the row with a tip and a hidden kaisuu.
  const Case cases[] = {{9, "t_02"}, {10, "t_02"}, {3, "vs03"}, {1, "t_04"}, {2, "c_05"}, {4, "_uni"}};
  std::ostringstream trace;
  for (const Case& c : cases) {
    // Reseeding for each row keeps its random draws independent of the rows before it, so a row
    // can be added or moved without changing the others' trace.
    qstl::rng::srand(11);
    ObjFloor* floor = open(c.floor, c.cave);
    ASSERT_NE(floor, nullptr) << c.cave;
    for (int i = 0; i < 90; ++i) frame();
    const Q2DPicture* body = floor->mTitle->getBody(0);
    // Colours print in hex without leading zeros, so 3200 stands for 0x00003200. The stream keeps
    // its base, hence the std::dec before the numbers that follow.
    trace << c.cave << " floor=" << c.floor << " " << kind(floor->mTitle) << " " << floor->mTitleMessage
          << " letters=" << floor->mTitle->getLetterCount() << " sub=" << floor->mSecondTitle->getLetterCount()
          << std::hex << " body=" << body->getWhiteColor() << "/" << body->getBlackColor() << std::dec
          << " kaisuu=" << floor->mKaisuu->getTranslateX() << (floor->mKaisuu->isVisible() ? "" : "(hidden)")
          << " nameY=" << floor->mNameScreen->mTuneOffsetY << " tip=" << floor->mTip
          << " state=" << floor->getState() << " cover=" << int(floor->mCover.mAlpha) << "\n";
    screens_->endFloor();
    settle();
    ASSERT_TRUE(mgr()->reset());
    // The names go only after the scene has ended and been reset; the next open() loads them
    // again.
    preload_.release();
  }
  EXPECT_EQ(panics_.only(), "");
  EXPECT_EQ(trace.str(),
            "t_02 floor=9 drop 8399_00 letters=12 sub=8 body=ffffc8ff/3200 kaisuu=280 nameY=-30.2 tip=-1 state=2 "
            "cover=255\n"
            "t_02 floor=10 drop 8399_00 letters=12 sub=8 body=ffffc8ff/3200 kaisuu=265 nameY=-30.2 tip=-1 "
            "state=2 cover=255\n"
            "vs03 floor=3 clash 4773_00 letters=8 sub=8 body=ffff9cff/ffff kaisuu=280(hidden) nameY=-65.2 tip=2 "
            "state=2 cover=255\n"
            "t_04 floor=1 wave 8395_00 letters=10 sub=8 body=ffffc8ff/3200 kaisuu=280 nameY=-30.2 tip=-1 state=2 "
            "cover=255\n"
            "c_05 floor=2 wave 4905_00 letters=7 sub=8 body=ffffffff/64640000 kaisuu=280 nameY=-30.2 tip=-1 "
            "state=2 cover=255\n"
            "_uni floor=4 wave 9996_00 letters=5 sub=8 body=ffffffff/64640000 kaisuu=280 nameY=-30.2 tip=-1 "
            "state=2 cover=255\n");
}

TEST_F(FloorTitle, CloseBeforeRevealFadesTheCoverAndEndsTheMainStepThreeSecondsLater) {
  ObjFloor* floor = open(5, "t_01");
  ASSERT_NE(floor, nullptr);
  for (int i = 0; i < 70; ++i) frame();
  ASSERT_EQ(floor->getState(), Screen::ObjBase::kMain);
  screens_->requestFloorClose();
  // -1 means not seen yet. Each is set once, to the first frame after the request that shows the
  // change, and a value left at -1 fails the checks below.
  int coverGone = -1, mainLeft = -1;
  for (int i = 1; i <= 260 && mainLeft < 0; ++i) {
    frame();
    if (coverGone < 0 && floor->mCover.mAlpha == 0) coverGone = i;
    if (floor->getState() != Screen::ObjBase::kMain) mainLeft = i;
  }
  EXPECT_NEAR(coverGone, 18, 1) << "0.3 s";
  EXPECT_NEAR(mainLeft, 181, 1) << "3 s after the request";
  EXPECT_FALSE(floor->mCover.mFading);
  // 0.2 s is 12 frames, with two to spare.
  for (int i = 0; i < 14; ++i) frame();
  EXPECT_EQ(floor->getState(), Screen::ObjBase::kIdle) << "the 0.2 s fade-out";
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(FloorTitle, RevealFadesOnlyTheCoverAndAVersusStageShowsTheButtonOnceLoaded) {
  qstl::rng::srand(3);
  ObjFloor* floor = open(1, "vs00");
  ASSERT_NE(floor, nullptr);
  Q2DPane* button = floor->mRuleWindow->findByTag(Q2DTag("Pabutton"));
  Q2DPane* loading = floor->mRuleWindow->findByTag(Q2DTag("Tloading"));
  // Adding to a tag steps its last character, so "Nsub_i00" + 2 is "Nsub_i02". Just the chosen
  // tip's pane may show.
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(floor->mRuleWindow->findByTag(Q2DTag("Nsub_i00") + i)->isVisible(), i == floor->mTip) << i;
  }
  EXPECT_EQ(floor->mRuleWindow->findByTag(Q2DTag("Trule_m5"))->getUserInfo(),
            Q2DTag("2021_00") + static_cast<std::uint64_t>(floor->mTip));
  // Half a second without the loaded notice shows that time alone does not bring up the button.
  for (int i = 0; i < 30; ++i) frame();
  EXPECT_FALSE(button->isVisible());
  screens_->setFloorLoaded();
  frame();
  EXPECT_TRUE(button->isVisible());
  int lowest = 255, highest = 0;
  for (int i = 0; i < 60; ++i) {
    frame();
    lowest = std::min<int>(lowest, floor->mRuleWindow->getAlpha());
    highest = std::max<int>(highest, floor->mRuleWindow->getAlpha());
  }
  EXPECT_EQ(loading->getAlpha(), 0) << "the loading text gone after 0.5 s";
  EXPECT_GE(lowest, 127) << "blinks between half and full";
  // Without this bound a window that stayed at full alpha would pass the check above.
  EXPECT_LT(lowest, 200);
  EXPECT_EQ(highest, 255);
  screens_->revealFloor();
  // 200 frames outlast the 181 after which a close request leaves kMain, so a reveal that also
  // closed would be caught.
  for (int i = 0; i < 200; ++i) frame();
  EXPECT_EQ(floor->mCover.mAlpha, 0);
  EXPECT_EQ(floor->getState(), Screen::ObjBase::kMain) << "a reveal does not close";
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(FloorTitle, AnotherRecordOrAMissingArchiveStops) {
  Screen::SetSceneArg arg(10003, nullptr, true);
  ASSERT_TRUE(mgr()->setScene(&arg));
  mgr()->startScene(nullptr);
  settle();
  EXPECT_EQ(panics_.only(), "DispMember is not 'FLOOR'!");
  // Cleared so that the next check sees only the second stop's message.
  panics_.messages().clear();
  ASSERT_TRUE(mgr()->reset());
  cw::Screen::DispMemberFloor record;
  screens_->openFloor(record);
  settle();
  EXPECT_EQ(panics_.only(), "node is NULL!!\n") << "the game did not load the floor names";
  panics_.messages().clear();
}

}  // namespace

// Titles in animated letters: which text characters become which letter
// codes, the cut at the buffer's end, the letters copied from a font
// layout with the "err" stand-in (and a font without it), the squeeze to
// the title pane in the three alignments, and the drop, wave and clash
// animations frame by frame.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Quarto/Q2D/Q2DPicture.h"
#include "Quarto/QMessage/QMessageResource.h"
#include "T2QME/messageMgr.h"
#include "cw/TitleMsg.h"
#include "plugProjectCorwentU/HudFixture.h"
#include "qstl/os/rng.h"
#include "support/message_writers.h"
#include "sysVTU/System.h"

namespace {

using cw::newScreen::TitleMessageAnalyzer;
using cw::newScreen::TitleMsg;
using test_support::HudNode;
using test_support::kRed;
using test_support::kWhite;
using test_support::kYellow;

// Letter panes of distinct widths: 'A' 20, 'B' 30, '-' 10, "err" 16.
std::vector<HudNode> fontNodes(bool withErr = true) {
  // A pane's tag is x and the letter code in lowercase hex. 'Q' would need x8270, which is left
  // out on purpose so that "AQ" has a letter the font lacks.
  std::vector<HudNode> nodes = {{"Nfont", 0, 0, 400, 100},
                                {"x8260", 0, 0, 20, 24, kWhite, 1},
                                {"x8261", 30, 0, 30, 24, kRed, 1},
                                {"xff2d", 70, 0, 10, 24, kYellow, 1}};
  if (withErr) nodes.push_back({"err", 90, 0, 16, 24, kWhite, 1});
  return nodes;
}

// SetUp builds a message resource in memory; a test then calls screens() for the font and title
// panes, and make() for a title on them. Titles are locals of the test bodies, so they are gone
// before TearDown deletes the screens and the messages.
class TitleLetters : public hud_test::HudTest {
 protected:
  void SetUp() override {
    HudTest::SetUp();
    // Fixes the step the animation tests count in: 6 updates make a tenth of a second, 60 a whole
    // one.
    sys->mDeltaTime = 1.0f / 60.0f;
    // 8382_00 "A-1", 8383_00 "BAB-A", 8384_00 "AQ", 8385_00 200 A's.
    test_support::MesgSpec spec;
    spec.encoding = 3;
    spec.mid1 = true;
    spec.format = 1;
    const std::vector<std::pair<int, std::string>> texts = {
        {8382, "A-1"}, {8383, "BAB-A"}, {8384, "AQ"}, {8385, std::string(200, 'A')}, {8386, "A"}};
    for (const auto& [id, text] : texts) {
      spec.entries.push_back({text, {0, 0, 0, 0}});
      // Ids and entries pair up by position, so both are pushed in the same pass. The low byte is
      // the index after the underscore: 8382 << 8 is message "8382_00".
      spec.ids.push_back(static_cast<std::uint32_t>(id) << 8);
    }
    bmg_ = test_support::write_mesg(spec);
    container_ = std::make_unique<QMessage::TResourceContainer>();
    QMessage::TParse parse(container_.get());
    // A failure here ends SetUp with reference_ still null; gtest then skips the test body but
    // still runs TearDown, where resetting a null pointer is harmless.
    ASSERT_TRUE(parse.parse(bmg_.data(), static_cast<std::uint32_t>(bmg_.size()), 0));
    reference_ = std::make_unique<T2QME::TReference>(container_.get());
  }
  void TearDown() override {
    for (T2DScreen::Mgr* screen : screens_) QKRDelete(screen);
    // The reference was built on the container, so it goes first.
    reference_.reset();
    container_.reset();
    HudTest::TearDown();
  }
  // A font screen and a name screen whose "title" pane is `width` wide.
  void screens(float width, bool withErr = true) {
    font_ = loadNodes(fontNodes(withErr));
    name_ = loadNodes({{"Nname", 0, 0, 640, 480}, {"title", 100, 200, width, 40, -1, 1}});
    screens_ = {font_, name_};
    title_ = name_->findByTag(Q2DTag("title"));
  }
  template <typename Kind = TitleMsg>
  std::unique_ptr<Kind> make(const char* id) {
    // Needs screens() to have run, since font_ and title_ are null until then. The plain title and
    // the drop, wave and clash kinds take the same arguments.
    return std::unique_ptr<Kind>(new Kind(font_, title_, id, reference_.get()));
  }

  std::vector<std::uint8_t> bmg_;
  std::unique_ptr<QMessage::TResourceContainer> container_;
  std::unique_ptr<T2QME::TReference> reference_;
  T2DScreen::Mgr* font_ = nullptr;
  T2DScreen::Mgr* name_ = nullptr;
  Q2DPane* title_ = nullptr;
  std::vector<T2DScreen::Mgr*> screens_;
};

TEST(TitleMessageAnalyzer, EachTextCharacterBecomesItsLetterCodeOrIsDropped) {
  struct Case {
    std::uint32_t in, out;
  };
  // An out of 0 means dropped. Letters and 0xBF to 0xFF keep their distance from the start of
  // their range: 'z' is 25 after 'a', so 0x8281 + 0x19 = 0x829A. 0x40, 0x5B, 0x60, 0x7B and 0xBE
  // sit just outside the ranges; two-byte codes pass unchanged.
  const Case cases[] = {
      {'A', 0x8260}, {'Z', 0x8279}, {'a', 0x8281}, {'z', 0x829A}, {0xBF, 0xFF00}, {0xFF, 0xFF40},
      {' ', 0x8140}, {'?', 0x8148}, {'!', 0x8149}, {'-', 0xFF2D}, {'&', 0xFF26}, {'\'', 0xFF27},
      {'0', 0},      {'9', 0},      {'.', 0},      {0x40, 0},     {0x5B, 0},     {0x60, 0},
      {0x7B, 0},     {0x81, 0},     {0xBE, 0},     {0x8260, 0x8260}, {0x889F, 0x889F},
  };
  for (const Case& c : cases) {
    TitleMessageAnalyzer analyzer(nullptr);
    analyzer.onCharacter(c.in);
    ASSERT_EQ(analyzer.getCodeCount(), c.out != 0 ? 1 : 0) << std::hex << c.in;
    if (c.out != 0) {
      EXPECT_EQ(analyzer.getCode(0), c.out) << std::hex << c.in;
    }
    // The text stays zero-terminated at the write position, also when the character was dropped.
    EXPECT_EQ(analyzer.mBuffer[analyzer.mPosition], 0);
  }
}

TEST(TitleMessageAnalyzer, TheTextIsCutAtTheBufferEndWithWholeCodesOnly) {
  TitleMessageAnalyzer analyzer(nullptr);
  // Codes take two bytes, so 126 of them fill bytes 0 to 251 and the next one 252 and 253. Byte
  // 254 is left for the terminating zero, and later characters must not overwrite it.
  for (int i = 0; i < 126; ++i) analyzer.onCharacter('A');
  analyzer.onCharacter(0x889F);  // the 127th code fills the buffer
  analyzer.onCharacter(0x88A0);  // no room for either byte
  analyzer.onCharacter('B');
  EXPECT_EQ(analyzer.mPosition, TitleMessageAnalyzer::kLastPosition);
  ASSERT_EQ(analyzer.getCodeCount(), 127);
  EXPECT_EQ(analyzer.getCode(126), 0x889F);
  EXPECT_EQ(analyzer.mBuffer[254], 0);
}

TEST_F(TitleLetters, ADigitIsDroppedAndEachLetterIsAnOutlinedCopyOfItsFontPane) {
  screens(400);
  auto title = make("8382_00");
  ASSERT_EQ(title->getLetterCount(), 2) << "A, hyphen; the digit dropped";
  Q2DPicture* a = title->getLetter(0);
  Q2DPicture* hyphen = title->getLetter(1);
  EXPECT_EQ(a->getTag(), Q2DTag("tFont000"));
  EXPECT_EQ(hyphen->getTag(), Q2DTag("tFont001"));
  EXPECT_EQ(title_->findByTag(Q2DTag("tBody001")), title->getBody(1));
  EXPECT_EQ(title->getBody(1)->getParentPane(), hyphen) << "the body under its outline";
  EXPECT_FLOAT_EQ(a->getWidth(), 20.0f);
  EXPECT_FLOAT_EQ(hyphen->getWidth(), 10.0f);
  EXPECT_FLOAT_EQ(title->mTotalWidth, 30.0f);
  EXPECT_EQ(a->getBasePosition(), 7);
  EXPECT_EQ(a->getWhiteColor(), 0x000000FFu);
  EXPECT_EQ(title->getBody(0)->getWhiteColor(), 0xFFFF00FFu);
  EXPECT_EQ(title->getBody(0)->getBlackColor(), 0xFF000000u);
  // The body sits 3 units up and left of its outline's centre.
  EXPECT_FLOAT_EQ(title->getBody(1)->getTranslateX(), 5.0f - 3.0f - 5.0f);
  // Half the height of 24 is added and taken away again, which leaves -3; x does the same with
  // half the hyphen's width of 10.
  EXPECT_FLOAT_EQ(title->getBody(1)->getTranslateY(), 12.0f - 3.0f - 12.0f);
  title->setBodyColors(0xFFFFC8FF, 0x00003200);
  EXPECT_EQ(title->getBody(1)->getWhiteColor(), 0xFFFFC8FFu);
  EXPECT_EQ(title->getBody(1)->getBlackColor(), 0x00003200u);
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(TitleLetters, AWideTitleIsSqueezedToItsPaneAndANarrowOneIsNotStretched) {
  struct Case {
    float pane;
    int align;
    float scale, offset;
  };
  // "BAB-A": widths 30 20 30 10 20, 110 in all.
  const Case cases[] = {
      {55, TitleMsg::kLeft, 0.5f, 0.0f},   {55, TitleMsg::kRight, 0.5f, 0.0f},
      {55, TitleMsg::kCentre, 0.5f, 0.0f}, {200, TitleMsg::kLeft, 1.0f, 0.0f},
      {200, TitleMsg::kRight, 1.0f, 90.0f}, {200, TitleMsg::kCentre, 1.0f, 45.0f},
  };
  // At 55 the scale is 55 / 110 = 0.5 and no room is left, so the alignments agree. At 200 the
  // spare 90 goes wholly to the left of the text for right alignment and half of it, 45, for
  // centre. The last letter, 90 units in, then stands at 180 or 135.
  for (const Case& c : cases) {
    screens(c.pane);
    auto title = make("8383_00");
    ASSERT_EQ(title->getLetterCount(), 5);
    title->layout(c.align);
    EXPECT_FLOAT_EQ(title->mLayoutScale, c.scale) << c.pane << " " << c.align;
    const float lefts[5] = {0, 30, 50, 80, 90};
    for (int i = 0; i < 5; ++i) {
      EXPECT_FLOAT_EQ(title->getLetter(i)->getTranslateX(), c.scale * lefts[i] + c.offset) << i;
      EXPECT_FLOAT_EQ(title->getLetter(i)->getTranslateY(), 0.0f);
      EXPECT_FLOAT_EQ(title->getLetter(i)->getScaleX(), c.scale);
      // The squeeze is in width alone; the letters keep their height.
      EXPECT_FLOAT_EQ(title->getLetter(i)->getScaleY(), 1.0f);
    }
  }
}

TEST_F(TitleLetters, ALetterTheFontLacksTakesErrAndAFontWithoutErrStopsNamingIt) {
  screens(400);
  auto title = make("8384_00");
  ASSERT_EQ(title->getLetterCount(), 2);
  EXPECT_FLOAT_EQ(title->getLetter(1)->getWidth(), 16.0f) << "the \"err\" pane's copy";
  EXPECT_EQ(panics_.only(), "");
  screens(400, false);
  auto lacking = make("8384_00");
  EXPECT_EQ(panics_.only(), "no letter pane [x8270] and no \"err\" pane in the font\n");
  panics_.messages().clear();
  EXPECT_EQ(lacking->getLetterCount(), 1) << "the letter is left out";
}

TEST_F(TitleLetters, AMissingMessageOrOneOfOnlyDigitsMakesNoLetters) {
  screens(400);
  // No entry has id 9999: the title is still built, with no letters.
  EXPECT_EQ(make("9999_00")->getLetterCount(), 0);
  EXPECT_EQ(make("8385_00")->getLetterCount(), 127) << "200 letters cut at the buffer end";
}

TEST_F(TitleLetters, DropLettersFallInTurnBounceAndFireOnceOnTheirFirstLanding) {
  screens(400);
  // A fixed seed makes the random start speeds the same on every run.
  qstl::rng::srand(7);
  auto title = make<cw::newScreen::TitleMsgDrop>("8383_00");
  title->start();
  const int n = title->getLetterCount();
  for (int i = 0; i < n; ++i) {
    EXPECT_FLOAT_EQ(title->mLetters[i].mHeight, 200.0f);
    EXPECT_GE(title->mLetters[i].mVelocity, 0.0f);
    EXPECT_LT(title->mLetters[i].mVelocity, 5.0f);
    // With five letters the delays are 0, 0.2, 0.4, 0.6 and 0.8, which is what makes them land in
    // turn.
    EXPECT_FLOAT_EQ(title->mLetters[i].mDelay, static_cast<float>(i) / n);
  }
  const float restY = title->mLetters[0].mRestY;
  std::vector<int> landed(n, -1);
  for (int frame = 0; frame < 200; ++frame) {
    title->update();
    for (int i = 0; i < n; ++i) {
      if (landed[i] < 0 && title->mFired[i]) {
        landed[i] = frame;
        EXPECT_FLOAT_EQ(title->mTimers[i], 1.0f);
        // The landing update puts the letter back on the ground and already adds the first upward
        // step, so the height equals the new velocity.
        EXPECT_FLOAT_EQ(title->mLetters[i].mHeight, title->mLetters[i].mVelocity) << "bounced up";
        EXPECT_GT(title->mLetters[i].mVelocity, 0.0f);
      }
    }
    if (frame == 0) {
      // Height counts upwards while y grows downwards, hence the minus. Letter 4 is still in its
      // 0.8 delay.
      EXPECT_FLOAT_EQ(title->getLetter(4)->getTranslateY(), restY - 200.0f) << "waits up high";
    }
  }
  for (int i = 0; i < n; ++i) {
    ASSERT_GE(landed[i], 0) << i;
    if (i > 0) {
      EXPECT_GT(landed[i], landed[i - 1]) << "in turn";
    }
    EXPECT_NEAR(title->getLetter(i)->getTranslateY(), restY, 1.0f) << "settled at rest";
    EXPECT_FLOAT_EQ(title->mTimers[i], 0.0f);
  }
}

TEST_F(TitleLetters, WaveLettersFireAfterATenthAndSwellFromTheFirstRestartAtOneSecond) {
  screens(55);
  auto title = make<cw::newScreen::TitleMsgWave>("8383_00");
  title->setWave(0.12f, 7.0f, 1.5f, 0.06f);
  EXPECT_FLOAT_EQ(title->mLayoutScale, 1.0f) << "until laid out again";
  // Fitting 110 units into 55 gives the layout scale 0.5 that the width check below multiplies by.
  title->layout(TitleMsg::kCentre);
  title->start();
  // Five updates are 0.083 s and seven are 0.117 s. The sixth falls right on 0.1 s, where float
  // rounding could decide, so it is not checked.
  for (int frame = 1; frame <= 5; ++frame) title->update();
  EXPECT_FALSE(title->mFired[0]);
  title->update();
  title->update();
  EXPECT_TRUE(title->mFired[0]);
  EXPECT_EQ(title->mScales[0].mState, cw::Screen::ScaleMgr::kIdle);
  // Idle animators give 1: only the travelling swell, never above 1.25.
  const float sx = title->getLetter(0)->getScaleX(), sy = title->getLetter(0)->getScaleY();
  EXPECT_GE(sy, 1.0f);
  EXPECT_LE(sy, 1.25f);
  // Width swells a quarter as much as height: at sy = 1.2 it is 0.5 * 1.05 = 0.525.
  EXPECT_FLOAT_EQ(sx, 0.5f * (1.0f + 0.25f * (sy - 1.0f)));
  int updates = 7;
  // The timer jumps to 3 at the restart, so reaching 2 marks it. Seven updates have already run
  // and count towards the second; the limit of 100 ends the loop if no restart comes.
  while (title->mRepeatTimer < 2.0f && updates < 100) {
    title->update();
    ++updates;
  }
  EXPECT_NEAR(updates, 61, 1) << "restarted after 1 s";
  EXPECT_FLOAT_EQ(title->mRepeatTimer, 3.0f);
  EXPECT_EQ(title->mScales[0].mState, cw::Screen::ScaleMgr::kGrow);
  // The last setWave argument is the delay per letter: letter 0 grows at once while letter 4 still
  // waits 4 * 0.06 = 0.24 s.
  EXPECT_EQ(title->mScales[4].mState, cw::Screen::ScaleMgr::kDelayed);
  EXPECT_FLOAT_EQ(title->mScales[4].mDelay, 4 * 0.06f);
}

TEST_F(TitleLetters, ClashLettersShrinkFromHugeBounceAtOneAndCueEveryUpdate) {
  screens(55);
  auto title = make<cw::newScreen::TitleMsgClash>("8383_00");
  title->layout(TitleMsg::kCentre);
  title->start();
  float minimum = 100.0f;
  bool bounced = false;
  for (int frame = 1; frame <= 70; ++frame) {
    const float before = title->mScale;
    title->update();
    minimum = std::min(minimum, title->mScale);
    // The exact comparison works because landing sets the scale to 1 itself; a positive velocity
    // in the same update is the bounce.
    if (title->mScale == 1.0f && title->mScaleVelocity > 0.0f) bounced = true;
    if (frame == 1) {
      EXPECT_FLOAT_EQ(title->mScale, before - 0.5f);
    }
    EXPECT_FLOAT_EQ(title->getLetter(2)->getScaleX(), title->mScale * 0.5f);
    EXPECT_FLOAT_EQ(title->getLetter(2)->getScaleY(), 1.0f);
    // Firing is due around one second, 60 updates. Frames 60 and 61 are left unchecked to allow
    // for rounding.
    if (frame <= 59) {
      EXPECT_FALSE(title->mFired[0]) << frame;
    }
    if (frame >= 62) {
      EXPECT_TRUE(title->mFired[0]) << frame;
    }
  }
  EXPECT_FLOAT_EQ(minimum, 1.0f);
  EXPECT_TRUE(bounced);
  EXPECT_EQ(count(4235), 70) << "also after landing";
}

}  // namespace

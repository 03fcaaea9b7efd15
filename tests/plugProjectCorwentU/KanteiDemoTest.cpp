// The treasure appraisal as the game opens it, driven by a scripted pad:
// the steps' timeline with the record's value and total the counters
// read, the name after its placeholder with its message voices, A at once
// skipping the wait, the finish with and without an appraisal text, the
// name message of an item number, the window and label choices, the model
// area handed to the game once, and the fatal records.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "Quarto/Q2D/Q2DPicture.h"
#include "TSSystem/SceneMgr.h"
#include "TSSystem/TSGame.h"
#include "cw/KanteiDemo.h"
#include "plugProjectCorwentU/TitleScreenFixture.h"
#include "sysVTU/Delegate.h"

namespace {

using cw::newScreen::ObjKantei;

constexpr std::uint32_t kA = 0x100;

// The message voices asked for, by id.
struct VoiceRecorder : TSGame::SeMgr {
  void playMessageSe(std::uint32_t id, bool strong) override {
    voices.push_back(id);
    EXPECT_FALSE(strong);
  }
  std::vector<std::uint32_t> voices;
};

struct Place {
  void at(Rectf& rect) {
    ++calls;
    got = rect;
  }
  int calls = 0;
  Rectf got;
};

std::string tagText(std::uint64_t tag) {
  std::string text;
  for (int shift = 56; shift >= 0; shift -= 8) {
    const char c = static_cast<char>(tag >> shift & 0xFF);
    if (c != '\0') text += c;
  }
  return text;
}

class Appraisal : public title_test::TitleScreenTest {
 protected:
  void SetUp() override {
    TitleScreenTest::SetUp();
    voices_ = new VoiceRecorder();
    cw::Screen::DispMemberGround ground;
    screens_->openGround(ground);
    settle();
  }
  void TearDown() override {
    mgr()->reset();
    delete voices_;
    TitleScreenTest::TearDown();
  }
  // A treasure of 150 that brings the total to 4321 and the expedition to
  // 900, picture-book place 41.
  ObjKantei* open(std::uint64_t message = 0) {
    record_ = cw::Screen::DispMemberKantei();
    record_.mValue = 150;
    record_.mTotal = 4321;
    record_.mExpeditionMoney = 900;
    record_.mDictionaryIndex = 41;
    record_.mMessage = message;
    record_.mDrawDelegate = &callback_;
    screens_->openKantei(record_);
    settle();
    return object<ObjKantei>("kantei screen");
  }
  cw::Screen::DispMemberKantei* shown() { return static_cast<cw::Screen::DispMemberKantei*>(mgr()->getDispMember()); }
  // Frames until the finished flag (at most `limit`), with A on the
  // frames listed; the frame it was set on, -1 if never.
  int runUntilDone(const std::vector<int>& aFrames, int limit = 900) {
    for (int f = 0; f < limit; ++f) {
      bool a = false;
      for (int at : aFrames) a = a || at == f;
      frame(a ? kA : 0);
      if (shown()->mFinished != 0) return f;
    }
    return -1;
  }

  VoiceRecorder* voices_ = nullptr;
  Place place_;
  Delegate1<Place, Rectf&> callback_{&place_, &Place::at};
  cw::Screen::DispMemberKantei record_;
};

TEST_F(Appraisal, TheValueRollsThenTheTotalCountsUpAndTheNameFollowsItsPlaceholder) {
  ObjKantei* kantei = open();
  ASSERT_NE(kantei, nullptr);
  std::ostringstream trace;
  auto line = [&](int f) {
    trace << "f" << f << " step=" << kantei->mStep << " value=" << shown()->mValue << " total=" << shown()->mTotal
          << "/" << shown()->mExpeditionMoney << " name=" << tagText(kantei->mNamePane->getUserInfo())
          << (kantei->mNameActive ? " state=" + std::to_string(kantei->mNameState) : "") << "\n";
  };
  line(-1);
  int step = kantei->mStep, nameState = -1;
  std::string name = tagText(kantei->mNamePane->getUserInfo());
  for (int f = 0; f < 300; ++f) {
    frame();
    const std::string now = tagText(kantei->mNamePane->getUserInfo());
    const int state = kantei->mNameActive ? kantei->mNameState : -1;
    if (kantei->mStep != step || state != nameState || now != name) line(f);
    step = kantei->mStep, nameState = state, name = now;
  }
  // The fade-in's 0.3 s, the 2/3 s before the roll, the 1 s before the
  // total, then the name's 0.8 s delay, its pop over four frames, the
  // 0.7 s hold and the swap.
  EXPECT_EQ(trace.str(),
            "f-1 step=1 value=150 total=4171/750 name=8557_00\n"
            "f16 step=2 value=150 total=4171/750 name=8557_00\n"
            "f56 step=3 value=0 total=4171/750 name=8557_00\n"
            "f57 step=4 value=150 total=4171/750 name=8557_00\n"
            "f118 step=6 value=150 total=0/0 name=8557_00\n"
            "f119 step=7 value=150 total=4321/900 name=8557_00 state=0\n"
            "f168 step=7 value=150 total=4321/900 name=8557_00 state=1\n"
            "f172 step=7 value=150 total=4321/900 name=8557_00 state=2\n"
            "f214 step=7 value=150 total=4321/900 name=8557_00 state=3\n"
            "f218 step=7 value=150 total=4321/900 name=0142_01 state=1\n"
            "f222 step=7 value=150 total=4321/900 name=0142_01 state=2\n");
  // The placeholder pops silently; the name with the first character's
  // voice, nine of the next and the wait.
  std::vector<std::uint32_t> expected = {6214};
  for (int i = 0; i < 9; ++i) expected.push_back(6224);
  expected.push_back(6239);
  EXPECT_EQ(voices_->voices, expected);
  EXPECT_EQ(count(6164), 1) << "the total's count";
  EXPECT_EQ(shown()->mFinished, 0) << "nothing pressed";
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(Appraisal, AAtOnceSkipsTheWaitAndWithoutATextTheFirstAAfterThreeSecondsFinishes) {
  // A held from the first main frame: the roll starts at once.
  ObjKantei* kantei = open();
  ASSERT_NE(kantei, nullptr);
  int rolled = -1;
  for (int f = 0; f < 60 && rolled < 0; ++f) {
    frame(kA);
    if (kantei->mStep >= ObjKantei::kRoll) rolled = f;
  }
  EXPECT_EQ(rolled, 17) << "on the wait's first frame, not 40 frames later";
  // The text delay ends 39 frames earlier than without A (about frame
  // 240 from here); A within it does nothing, the first after it
  // finishes.
  const int done = runUntilDone({100, 200, 230, 250, 270});
  EXPECT_EQ(done, 250);
  EXPECT_EQ(count(6290), 1);
  for (int f = 0; f < 30; ++f) frame(kA);
  EXPECT_EQ(shown()->mFinished, 1) << "kept";
  EXPECT_EQ(count(6290), 1) << "once";
  EXPECT_TRUE(screens_->isKanteiRunning() == false);
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(Appraisal, AnAppraisalTextRunsWithAAndFinishesWhenItEnds) {
  ObjKantei* kantei = open(Q2DTag("8700_00"));
  ASSERT_NE(kantei, nullptr);
  EXPECT_NE(kantei->mEffect, nullptr) << "the sparkle of a treasure with a text";
  std::vector<int> presses;
  for (int f = 0; f < 500; f += 20) presses.push_back(f);
  int entered = -1;
  for (int f = 0; f < 311; ++f) {
    frame(f == 310 ? kA : 0);
    if (entered < 0 && kantei->mStep == ObjKantei::kText) entered = f;
  }
  EXPECT_EQ(entered, 310) << "the delay ends on frame 300";
  EXPECT_TRUE(kantei->mTextRunning);
  Graphics graphics;
  EXPECT_TRUE(screens_->drawKanteiModel(graphics));
  EXPECT_EQ(shown()->mFinished, 0);
  EXPECT_GE(runUntilDone(presses), 0);
  EXPECT_EQ(count(6290), 1);
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(Appraisal, EachItemNumberNamesItsMessageAndOneOfFourDigitsStops) {
  struct Case {
    std::int32_t number;
    const char* id;
    const char* panic;
  };
  const Case cases[] = {{0, "0101_01", ""},      {41, "0142_01", ""},       {898, "0999_01", ""}, {899, "1000_01", ""}, {998, "1099_01", ""},
                        {-1, "0100_01", ""},     {999, "0100_01", "T2Assert"}, {123456, "0100_01", "T2Assert"}};
  for (const Case& c : cases) {
    EXPECT_EQ(tagText(ObjKantei::nameMessageId(c.number)), c.id) << c.number;
    EXPECT_EQ(panics_.only(), c.panic) << c.number;
    panics_.messages().clear();
  }
}

TEST_F(Appraisal, TheWindowAndLabelFollowTheRecordAndTheModelAreaIsHandedOverOnce) {
  struct Case {
    std::int32_t total;
    std::uint8_t cave;
    const char* label;
    bool largeWindow;
  };
  struct Music : TSSystem::Scene {
    Music() : Scene(255) {}
    void startMainSeq() override { ++starts; }
    int starts = 0;
  };
  auto* music = new Music();
  sound_->soundScene()->setChild(music);
  for (const Case& c : {Case{9999, 0, "8550_00", false}, Case{10000, 1, "8551_00", true}}) {
    mgr()->mIsCaveMode = c.cave;
    record_ = cw::Screen::DispMemberKantei();
    record_.mTotal = c.total;
    record_.mDrawDelegate = &callback_;
    screens_->openKantei(record_);
    settle();
    ObjKantei* kantei = object<ObjKantei>("kantei screen");
    ASSERT_NE(kantei, nullptr);
    for (int f = 0; f < 5; ++f) frame();
    EXPECT_EQ(tagText(kantei->mWindow->findByTag(Q2DTag("Tzukan"))->getUserInfo()), c.label);
    // The two windows differ in their backdrop's texture.
    const auto* back = static_cast<Q2DPicture*>(kantei->mWindow->findByTag(Q2DTag("Pwin")));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->getTexture(0)->getHeader(), Q2DFindResource(c.largeWindow ? "green.bti" : "grey.bti"));
    EXPECT_EQ(shown()->mWindowType, c.largeWindow ? 1 : 0);
    EXPECT_FALSE(kantei->mWindow->findByTag(Q2DTag("NMzukan"))->isVisible());
    EXPECT_FALSE(kantei->mBackdrop->findByTag(Q2DTag("item"))->isVisible());
    EXPECT_FALSE(kantei->mButtons->findByTag(Q2DTag("Ncstick"))->isVisible());
    EXPECT_EQ(kantei->mEffect, nullptr) << "no text, no sparkle";
    screens_->closeKantei();
    settle();
    ASSERT_EQ(screens_->getSceneType(), 10000u);
  }
  // The screen's own music once per appraisal (the record's cue).
  EXPECT_EQ(music->starts, 2);
  music->detach();
  delete music;
  // Once per appraisal, at the backdrop's tuned place.
  EXPECT_EQ(place_.calls, 2);
  EXPECT_FLOAT_EQ(place_.got.x0, 84.8f);
  EXPECT_FLOAT_EQ(place_.got.y0, 64.8f);
  EXPECT_FLOAT_EQ(place_.got.x1, 324.8f);
  EXPECT_FLOAT_EQ(place_.got.y1, 244.8f);
  EXPECT_EQ(panics_.only(), "");

  // A window type the manager never sets.
  record_ = cw::Screen::DispMemberKantei();
  record_.mWindowType = 2;
  Screen::SetSceneArg arg(10018, &record_, false);
  ASSERT_TRUE(mgr()->setScene(&arg));
  settle();
  EXPECT_EQ(panics_.only(), "ERR! UNKNOWN KANTEI_TYPE!!");
}

}  // namespace

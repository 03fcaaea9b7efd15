// The day-end mail page through the game 2D manager over a disc with a
// written mail table and icon archive: the day's choice recorded in the
// play data before the page's archive is queued, the announcement and the
// icon's animation, leafing with L and R (day 1, a list ending in -2 at
// position 19), the save prompt's answers, and the fatal messages of a
// missing table, a day without a mail of its kind and missing icons.
#include <gtest/gtest.h>

#include <cstring>

#include "Game/PlayData.h"
#include "Quarto/Q2D/Q2DAnimation.h"
#include "Quarto/Q2D/Q2DPicture.h"
#include "Quarto/QKernel/QKRExpHeap.h"
#include "bos/bosSaveMgr.h"
#include "hd/ResultScenes.h"
#include "hd/ScreenUtil.h"
#include "plugProjectHeddikU/DayEndResultFixture.h"
#include "support/card_screen_files.h"
#include "support/front_end_files.h"
#include "support/mail_table_writer.h"
#include "support/result_files.h"

namespace {

using hd::Screen::ObjDayEndResultMail;
using hd::Screen::hdUtilFadePane;
using Screen::ObjBase;
using test_support::MailSpec;

constexpr std::uint32_t kA = 0x100;
constexpr std::uint32_t kB = 0x200;
constexpr std::uint32_t kL = 0x40;
constexpr std::uint32_t kR = 0x20;

// Mail 0: kind 49, icon "ma" (3 frames), voice 2; mail 1: kind 50, icon
// "mb" (1 frame), voice 9; mail 2: kind 51, no icon.
std::vector<MailSpec> table() {
  return {{0x1000, 49, 1, 2, std::string("ma")}, {0x2000, 50, 1, 9, std::string("mb")}, {0x3000, 51, 0, 0}};
}

bool showing(const hdUtilFadePane* fade) {
  return fade->mFadeState == hdUtilFadePane::kFadingIn || fade->mFadeState == hdUtilFadePane::kShown;
}

class DayEndMail : public dayend_test::DayEndTest {
 protected:
  void SetUp() override {
    extraFiles_ = test_support::card_screen_files();
    extraFiles_.emplace_back("/memoryCard/memoryCardHeader.szs", test_support::memory_card_header_archive());
    extraFiles_.emplace_back("/new_screen/eng/result_mail.szs", test_support::result_archive());
    if (withTable_) {
      extraFiles_.emplace_back("/user/Fessar/mail_table.szs",
                               test_support::mail_table_archive(test_support::mail_table(table())));
    }
    if (withIcons_) {
      extraFiles_.emplace_back("/user/Fessar/mail_icon.szs",
                               test_support::mail_icon_archive({{"ma", 3, 0x204060FF}, {"mb", 1, 0x60A020FF}}));
    }
    DayEndTest::SetUp();
  }
  void TearDown() override {
    dropIcons();
    if (mgr()->getCurrentScene() != nullptr) mgr()->reset();
    if (heap_ != nullptr) heap_->destroy();
    DayEndTest::TearDown();
  }
  // What the result state does before it frees the record's heap.
  void dropIcons() {
    if (mgr()->getSceneType() != 20005) return;
    auto* scene = static_cast<hd::Screen::SceneDayEndResultMail*>(mgr()->getCurrentScene());
    if (scene->mIconArchive != nullptr) scene->mIconArchive->dismount();
    scene->mIconArchive = nullptr;
  }
  // The mail page of `day` with the play data's recent list; `kind` the
  // day's mail kind; with `newMail` false no mail is chosen today.
  ObjDayEndResultMail* open(int day, const std::vector<int>& recent, int kind = 49, bool newMail = true) {
    // A day's heap, whose free space the icons take; a heap made in the
    // root heap would become current.
    if (heap_ != nullptr) heap_->destroy();
    QKRHeap* current = QKRHeap::getCurrentHeap();
    heap_ = QKRExpHeap::create(256 * 1024, current, false);
    QKRHeap::makeCurrent(current);
    fill(record_, 1);
    record_.mMail = hd::Screen::DispDayEndResultMail(newMail ? heap_ : nullptr, kind);
    record_.mMail.mDay = day;
    record_.onClearSubMember();
    std::memset(Game::playData->mMail.mFirst, 0, 16);
    std::memset(Game::playData->mMail.mSecond, 0xFF, 20);
    for (size_t i = 0; i < recent.size(); ++i) Game::playData->mMail.mSecond[i] = static_cast<std::uint8_t>(recent[i]);
    Screen::SetSceneArg set(20005, &record_, true);
    EXPECT_TRUE(mgr()->setScene(&set));
    hd::Screen::SArgDayEndResultMail start(true);
    mgr()->startScene(&start);
    settleAll();
    return page<ObjDayEndResultMail>("ObjDayEndResultMail");
  }
  void untilInput(ObjDayEndResultMail* p) {
    for (int i = 0; i < 200 && (p->getState() != ObjBase::kMain || p->mState != 0); ++i) frame();
  }
  hd::Screen::DispDayEndResult* shared() {
    return static_cast<hd::Screen::DispDayEndResult*>(mgr()->getDispMember());
  }
  // L or R held until the page is back at its input; the shown day.
  int leaf(ObjDayEndResultMail* p, std::uint32_t button) {
    frame(button);
    for (int i = 0; i < 40 && p->mState != 0; ++i) frame();
    return p->mShownDay;
  }

  bool withTable_ = true;
  bool withIcons_ = true;
  QKRExpHeap* heap_ = nullptr;
  hd::Screen::DispDayEndResult record_;
};

TEST_F(DayEndMail, TheDaysMailIsChosenRecordedAnnouncedAndItsIconAnimates) {
  ObjDayEndResultMail* p = open(3, {-2, 1});
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(panics_.only(), "");
  // Recorded before the page was made.
  EXPECT_EQ(shared()->mMail.mChosenMail, 0);
  EXPECT_NE(shared()->mMail.mIconHeap, nullptr);
  EXPECT_EQ(Game::playData->mMail.mFirst[15], 0x01) << "mail 0 read";
  const std::int8_t expected[4] = {0, -2, 1, -1};
  EXPECT_EQ(std::memcmp(Game::playData->mMail.mSecond, expected, 4), 0);
  EXPECT_EQ(count(6269), 1) << "the new mail's jingle";
  EXPECT_EQ(p->mIconSets[0].mCount, 3);
  EXPECT_EQ(p->mIconSets[1].mCount, 0) << "a day without mail";
  EXPECT_EQ(p->mIconSets[2].mCount, 1);
  EXPECT_EQ(p->mText->mPane->getUserInfo(), 0x1000u);
  // The layout's own message callback of the text is the one used.
  int textCallbacks = 0;
  for (CNode* n = p->mPage->mNodes.getChild(); n != nullptr; n = n->getNext()) {
    textCallbacks += static_cast<T2DScreen::CallBackNode*>(n)->mPane == p->mText->mPane;
  }
  EXPECT_EQ(textCallbacks, 1);
  untilInput(p);
  EXPECT_EQ(count(6264), 1) << "voice 2";
  EXPECT_EQ(shared()->mMail.mAnnounced, 1);
  EXPECT_FLOAT_EQ(p->mIconScale[0], 1.0f);
  EXPECT_FLOAT_EQ(p->mIconScale[1], 1.0f);
  EXPECT_EQ(p->mBigIconFade, 255);
  EXPECT_TRUE(showing(p->mButtonPrompt));
  // Each of the three frames shows for four frames.
  auto* icon = static_cast<Q2DPicture*>(p->mPage->findByTag(Q2DTag("Pset_p")));
  std::vector<int> frames;
  p->mIconFrame = 0;
  for (int i = 0; i < 12; ++i) {
    frame();
    frames.push_back(p->mIconFrame / 4);
  }
  EXPECT_EQ(frames, (std::vector<int>{0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 0}));
  EXPECT_NE(icon->getTexture(0), nullptr);
  // R at the newest mail does nothing; L goes back a day past the day
  // without mail, to mail 1 in the older colours.
  EXPECT_EQ(leaf(p, kR), 3);
  EXPECT_EQ(leaf(p, kL), 1);
  EXPECT_EQ(p->position(), 2);
  EXPECT_EQ(p->mText->mPane->getUserInfo(), 0x2000u);
  EXPECT_FLOAT_EQ(p->mText->mFactors[2], 0.336f);
  EXPECT_EQ(static_cast<Q2DPicture*>(p->mPage->findByTag(Q2DTag("Picon_b")))->getCornerColor(0), 0xE5E2556Eu);
  EXPECT_FALSE(showing(p->mArrowOlder)) << "day 1 is the oldest";
  EXPECT_TRUE(showing(p->mArrowNewer));
  EXPECT_EQ(leaf(p, kL), 1) << "no older mail";
  EXPECT_EQ(leaf(p, kR), 3);
  EXPECT_EQ(p->mText->mFactors[2], 1.0f);
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(DayEndMail, TheBigIconTakesTheFadeFrameOnceItHasAdvanced) {
  ObjDayEndResultMail* p = open(3, {-2, 1});
  ASSERT_NE(p, nullptr);
  ASSERT_NE(p->mBigIconAnm.mAnm, nullptr);
  // Entered moving forward: the entrance runs frames 0 to 32 of the
  // window animation, one per update.
  int fadeFrames = 0;
  for (int i = 0; i < 60 && p->getState() != ObjBase::kMain; ++i) {
    const bool fading = p->getState() == ObjBase::kFadeIn;
    frame();
    if (!fading) continue;
    ++fadeFrames;
    EXPECT_FLOAT_EQ(p->mBigIconAnm.mAnm->getFrame(), p->mFadeFrame) << "fade frame " << fadeFrames;
  }
  EXPECT_GT(fadeFrames, 20);
  EXPECT_FLOAT_EQ(p->mFadeFrame, 32.0f);
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(DayEndMail, LeafingStopsOnDayOneAndBeforeAnEmptyLastPosition) {
  // Day 1: no older arrow and L does nothing.
  ObjDayEndResultMail* p = open(1, {});
  ASSERT_NE(p, nullptr);
  EXPECT_FALSE(showing(p->mArrowOlder));
  untilInput(p);
  EXPECT_EQ(leaf(p, kL), 1);
  EXPECT_EQ(p->mState, 0);
  dropIcons();
  ASSERT_TRUE(mgr()->reset());
  // Day 25 with a full list whose position 19 (18 before today's mail
  // goes in front) is a day without mail.
  std::vector<int> recent(20, 2);
  recent[18] = -2;
  p = open(25, recent, 50);
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(Game::playData->mMail.mSecond[19], 0xFE);
  untilInput(p);
  for (int i = 0, last = -1; i < 30 && last != p->mShownDay; ++i) {
    last = p->mShownDay;
    leaf(p, kL);
  }
  EXPECT_EQ(p->position(), 18);
  EXPECT_EQ(p->mShownDay, 7);
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(DayEndMail, TheSavePromptsAnswersEndTheResultsOrComeBack) {
  struct Case {
    int answer;
    int resultCode;
    bool open;
  };
  for (const Case& c : {Case{1, 0, false}, Case{3, 2, true}, Case{0, 1, true}, Case{2, 1, true}}) {
    SCOPED_TRACE(c.answer);
    ObjDayEndResultMail* p = open(2, {1});
    ASSERT_NE(p, nullptr);
    untilInput(p);
    frame(0, kA);
    ASSERT_TRUE(p->has(hd::Screen::ObjDayEndResultBase::kSavePromptOpen));
    EXPECT_EQ(screens_->getDayEndResultState(), 0);
    frame(kB | kL, kB);
    EXPECT_EQ(p->mShownDay, 2) << "no input while the prompt is open";
    p->mSave->finish(c.answer);
    frame();
    EXPECT_EQ(p->has(hd::Screen::ObjDayEndResultBase::kSavePromptOpen), c.open);
    EXPECT_EQ(screens_->getDayEndResultState(), c.resultCode);
    if (!c.open) {
      // Back on the page with every input: B goes to the increase page.
      frame(0, kB);
      settleAll();
      EXPECT_EQ(current(), 20004u);
    }
    dropIcons();
    ASSERT_TRUE(mgr()->reset());
  }
  EXPECT_EQ(panics_.only(), "");
}

// The prompt's question takes its answer from the page's pad: B on it
// cancels, and the page is back with the prompt closed.
TEST_F(DayEndMail, TheSaveQuestionAnswersThePagesPad) {
  ObjDayEndResultMail* p = open(2, {1});
  ASSERT_NE(p, nullptr);
  untilInput(p);
  frame(0, kA);
  ASSERT_TRUE(p->has(hd::Screen::ObjDayEndResultBase::kSavePromptOpen));
  ASSERT_NE(p->mSave, nullptr);
  EXPECT_EQ(p->mSave->getStateId(), bos::Save::TMgr::kDoYouSave);
  for (int i = 0; i < 200 && p->has(hd::Screen::ObjDayEndResultBase::kSavePromptOpen); ++i) {
    frame(0, i % 10 == 9 ? kB : 0);
  }
  EXPECT_FALSE(p->has(hd::Screen::ObjDayEndResultBase::kSavePromptOpen)) << "the question never took the pad's B";
  EXPECT_EQ(p->mSave->mResult, bos::Save::TMgr::kCancelled);
  EXPECT_EQ(screens_->getDayEndResultState(), 0) << "the page stays";
  dropIcons();
  EXPECT_EQ(panics_.only(), "");
}

class DayEndMailNoTable : public DayEndMail {
 protected:
  void SetUp() override {
    withTable_ = false;
    DayEndMail::SetUp();
  }
};
class DayEndMailNoIcons : public DayEndMail {
 protected:
  void SetUp() override {
    withIcons_ = false;
    DayEndMail::SetUp();
  }
};

// The day's mail kind by the pokos held, either side of each band, and
// above 10000 by the story's clear flags (2 before 4, other bits none).
TEST(DayEndMailKind, ThePokoBandsThenTheClearFlagsChooseTheKind) {
  const struct {
    std::int32_t pokos;
    std::uint8_t flags;
    std::int32_t kind;
  } cases[] = {
      {-1, 0, 49},    {2999, 6, 49},  {3000, 0, 50},  {4999, 0, 50},  {5000, 0, 51},  {7999, 0, 51},
      {8000, 0, 52},  {9999, 6, 52},  {10000, 0, 53}, {10000, 1, 53}, {10000, 2, 55}, {10000, 4, 54},
      {10000, 6, 55}, {INT32_MAX, 4, 54},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(hd::Screen::dayEndMailKind(c.pokos, c.flags), c.kind) << c.pokos << " flags " << int{c.flags};
  }
}

TEST_F(DayEndMail, ADayWithoutAMailOfItsKindIsFatal) {
  open(2, {}, 53);
  EXPECT_EQ(panics_.only(), "error");
}

TEST_F(DayEndMailNoTable, AMissingTableIsFatal) {
  open(2, {});
  EXPECT_EQ(panics_.only(), "failed");
}

TEST_F(DayEndMailNoIcons, MissingIconsAreFatal) {
  open(2, {});
  EXPECT_EQ(panics_.only(), "no exist");
}

}  // namespace

// The debt payment screen through the game 2D manager: per kind its
// jingle and sound, the share's two digits (kind 0 only), the end with
// the shorter of its animations, and the share's screen going back to the
// scene it was opened over.
#include <gtest/gtest.h>

#include "Quarto/Q2D/Q2DPicture.h"
#include "Quarto/QUtility/QUTTexture.h"
#include "plugProjectHeddikU/DayEndResultFixture.h"
#include "support/result_files.h"

namespace {

class PayDept : public dayend_test::DayEndTest {
 protected:
  void SetUp() override {
    for (const char* name : {"hensai_demo_parsent.szs", "hensai_demo_kanryo.szs", "hensai_demo_otakara.szs"}) {
      extraFiles_.emplace_back(std::string("/new_screen/eng/") + name, test_support::result_archive());
    }
    DayEndTest::SetUp();
  }
};

TEST_F(PayDept, EachKindPlaysOnceTheShareShowsItsDigitsAndGoesBack) {
  struct Case {
    int kind;
    std::uint32_t jingle, sound;
    bool digits;
  };
  for (const Case& c : {Case{0, 0xC0011021, 6181, true}, Case{1, 0xC0011020, 6212, false},
                        Case{2, 0xC0011020, 6213, false}}) {
    SCOPED_TRACE(c.kind);
    // The scene the screen is opened over.
    Screen::SetSceneArg under(10002, nullptr, true);
    ASSERT_TRUE(mgr()->setScene(&under));
    mgr()->startScene(nullptr);
    settleAll();
    ASSERT_EQ(current(), 10002u);
    sound_->mSystemSe.clear();
    sound_->mJingles.clear();
    hd::Screen::DispPayDept record(c.kind, 47);
    ASSERT_TRUE(screens_->openPayDept(record));
    settleAll();
    auto* p = page<hd::Screen::ObjPayDept>("ObjPayDept");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(sound_->mJingles, (std::vector<std::uint32_t>{c.jingle}));
    auto texture = [&](const char* tag) {
      return static_cast<Q2DPicture*>(p->mScreen->findByTag(Q2DTag(tag)))->getTexture(0)->getHeader();
    };
    const void* grey = Q2DFindResource("grey.bti");
    EXPECT_EQ(texture("Ptens"), c.digits ? Q2DFindResource("4_48.bti") : grey);
    EXPECT_EQ(texture("Pones"), c.digits ? Q2DFindResource("7_48.bti") : grey);
    for (int f = 0; f < 100 && !screens_->isPayDeptDone(); ++f) frame();
    EXPECT_EQ(count(c.sound), 1);
    // The bpk's 20 frames end it, the bck's 30 not.
    EXPECT_FLOAT_EQ(p->mBpk.mFrame, 20.0f);
    EXPECT_FLOAT_EQ(p->mBck.mFrame, 20.0f);
    settleAll();
    EXPECT_EQ(current(), c.digits ? 10002u : 20007u) << "only the share goes back";
    ASSERT_TRUE(mgr()->reset());
  }
  EXPECT_EQ(panics_.only(), "");
}

}  // namespace

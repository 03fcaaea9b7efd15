// The Delvane screen base's fades, the pop-up counter's pane scan and
// requests, the numbered message ids and the rolling digit counter.
#include <gtest/gtest.h>

#include "Delvane/dvCounter.h"
#include "Delvane/dvUtil.h"
#include "Game/Particle2dMgr.h"
#include "Quarto/Q2D/Q2DPicture.h"
#include "Quarto/QPA/QPAEmitter.h"
#include "cw/ScreenAnimators.h"
#include "plugProjectDelvaneU/DelvaneFixture.h"
#include "support/qpa_writer.h"
#include "Quarto/QUtility/QUTTexture.h"
#include "Quarto/Q2D/Q2DTestVX.h"
#include <cmath>

namespace {

using Delvane::TTestBase;
using cw::Screen::ScaleMgr;

class Fader : public TTestBase {
 public:
  Fader() : TTestBase("a name that is longer than the fifty characters of the buffer") {}
  cw::Screen::DispMemberBase* getDispMemberRecord() override { return nullptr; }
  bool updateMain() override {
    ++mMainCalls;
    return mEndNow;
  }
  int mMainCalls = 0;
  bool mEndNow = false;
};

class DvUtil : public delvane_test::DelvaneTest {};

TEST_F(DvUtil, FadesLastThirtyFramesAndRunTheMainUpdateOnEveryFrame) {
  Fader f;
  EXPECT_EQ(std::strlen(f.getName()), 49u) << "the name is cut to its buffer";
  ASSERT_TRUE(f.start(nullptr));
  // frame, state after it, fade alpha, main calls so far.
  struct Row {
    int frame, state, alpha;
  };
  const Row rows[] = {{1, Screen::ObjBase::kFadeIn, 8},   {15, Screen::ObjBase::kFadeIn, 127},
                      {29, Screen::ObjBase::kFadeIn, 246}, {30, Screen::ObjBase::kMain, 255},
                      {31, Screen::ObjBase::kMain, 255}};
  int frame = 0;
  for (const Row& r : rows) {
    while (frame < r.frame) {
      f.update();
      ++frame;
    }
    EXPECT_EQ(f.getState(), r.state) << "frame " << r.frame;
    EXPECT_EQ(f.mFadeAlpha, r.alpha) << "frame " << r.frame;
  }
  EXPECT_TRUE(f.mFadeInDone);
  EXPECT_EQ(f.mMainCalls, 31) << "30 fade frames and one running frame";
  EXPECT_FLOAT_EQ(f.mFadeTime, 0.5f);
  f.mEndNow = true;
  f.update();  // ends the main state
  EXPECT_EQ(f.getState(), Screen::ObjBase::kFadeOut);
  EXPECT_FLOAT_EQ(f.mFadeTime, 0.0f);
  for (int i = 0; i < 29; ++i) f.update();
  EXPECT_EQ(f.getState(), Screen::ObjBase::kFadeOut);
  EXPECT_EQ(f.mFadeAlpha, 8);
  f.update();
  EXPECT_EQ(f.getState(), Screen::ObjBase::kIdle);
  EXPECT_EQ(f.mFadeAlpha, 0);
  EXPECT_EQ(f.mMainCalls, 62);
  // A new start fades in from nothing again.
  ASSERT_TRUE(f.start(nullptr));
  EXPECT_EQ(f.mFadeAlpha, 0);
  EXPECT_FALSE(f.mFadeInDone);
}

TEST_F(DvUtil, ScaleUpCounterTakesItsMinimumDigitsFromTheNumberedPanes) {
  // The four-pane counter and the pair over the same layout.
  T2DScreen::Mgr_tuning* screen = load("digits.blo");
  std::uint32_t value = 7;
  Delvane::TScaleUpCounter* four = Delvane::attachScaleUpCounter(screen, Q2DTag("Pdig1"), &value, 6, archive_);
  ASSERT_NE(four, nullptr);
  EXPECT_EQ(four->mPaneCount, 4);
  EXPECT_EQ(four->mMaxDigits, 6);
  for (const char* tag : {"Pdig1", "Pdig2", "Pdig3", "Pdig4"}) {
    EXPECT_FALSE(screen->findByTag(Q2DTag(tag))->isVisible()) << tag << " is a template";
  }
  EXPECT_FLOAT_EQ(four->mBaseSpacing, 50.0f);
  EXPECT_TRUE(four->mScaleUpMode) << "centre scaling";
  screen->update();
  int shown = 0;
  for (const auto& d : four->mDigitRecords) shown += d.mPane != nullptr && d.mPane->isVisible();
  EXPECT_EQ(shown, 4) << "7 on four places";

  std::uint32_t pairValue = 123;
  Delvane::TScaleUpCounter* pair =
      Delvane::attachScaleUpCounterPair(screen, Q2DTag("Ppair_a"), Q2DTag("Ppair_b"), &pairValue, 3, archive_);
  ASSERT_NE(pair, nullptr);
  EXPECT_EQ(pair->mPaneCount, 2);
  EXPECT_FALSE(screen->findByTag(Q2DTag("Ppair_a"))->isVisible());
  EXPECT_FALSE(screen->findByTag(Q2DTag("Ppair_b"))->isVisible());

  // A layout whose second digit pane is missing stops.
  T2DScreen::Mgr_tuning* lone = loadNodes({{"N", 0, 0, 100, 100}, {"Pone1", 0, 0, 20, 20, test_support::kWhite, 1}});
  EXPECT_EQ(Delvane::attachScaleUpCounter(lone, Q2DTag("Pone1"), &value, 4, archive_), nullptr);
  EXPECT_EQ(takeStops(), "dvUtil:330 T2Assert\n");
}

TEST_F(DvUtil, ScaleUpPopsOnlyOnTheLayOutAfterARequest) {
  T2DScreen::Mgr_tuning* screen = load("digits.blo");
  std::uint32_t value = 5;
  Delvane::TScaleUpCounter* c = Delvane::attachScaleUpCounter(screen, Q2DTag("Pdig1"), &value, 4, archive_);
  ASSERT_NE(c, nullptr);
  screen->update();
  auto units = [&] { return c->mDigitRecords[0].mScale.mState; };
  // A change without a request resets the digits' scale: no pop.
  value = 6;
  screen->update();
  EXPECT_NE(units(), ScaleMgr::kGrow);
  EXPECT_NE(units(), ScaleMgr::kDelayed);
  EXPECT_EQ(c->mDigitRecords[0].mGlyph, 6);
  EXPECT_TRUE(sound_->mSystemSe.empty()) << "silently";
  // The requested pop: the changed digits grow once.
  c->requestScaleUp(true);
  value = 17;
  screen->update();
  EXPECT_NE(units(), ScaleMgr::kIdle) << "popped";
  EXPECT_FALSE(c->mScaleUpPending);
  EXPECT_FALSE(c->mScaleUpPop);
  for (auto& d : c->mDigitRecords) d.mScale = ScaleMgr();
  // The next change without a new request: no pop (the scale is reset).
  value = 18;
  screen->update();
  EXPECT_NE(units(), ScaleMgr::kGrow);
  EXPECT_NE(units(), ScaleMgr::kDelayed);
  // A request on an unchanged value still lays out once with its effect.
  c->requestScaleUp(true);
  screen->update();
  EXPECT_NE(units(), ScaleMgr::kIdle);
  // A blank counter only drops centre scaling.
  c->setBlank(true);
  c->requestScaleUp(true);
  EXPECT_FALSE(c->mScaleUpMode);
  EXPECT_FALSE(c->mScaleUpPending);
  // A counter that never pops ignores requests and changes.
  c->setBlank(false);
  c->mNoScaleUp = true;
  for (auto& d : c->mDigitRecords) d.mScale = ScaleMgr();
  c->requestScaleUp(true);
  value = 99;
  screen->update();
  EXPECT_EQ(units(), ScaleMgr::kIdle);
  // The digit scale follows the spacing it was set up with.
  c->setDigitScale(0.5f, 2.0f);
  EXPECT_FLOAT_EQ(c->mPitch, 25.0f);
  EXPECT_FLOAT_EQ(c->mDigitRecords[1].mPane->getScaleY(), 2.0f);
}

TEST_F(DvUtil, NumberedMessageIdsSpellTheIndexPlusOne) {
  const std::uint64_t base = Q2DTag("0100_00");
  const std::uint64_t digits[3] = {Q2DTag("0101_00"), Q2DTag("0110_00"), Q2DTag("0200_00")};
  Delvane::TNumberMsgId ids(digits, base, 3);
  struct Row {
    int index;
    const char* id;
  };
  // Index 0 is the number 1 (units step), 9 is 10 (tens step, units 0).
  const Row rows[] = {{0, "0101_00"}, {9, "0110_00"}, {22, "0123_00"}, {98, "0199_00"}, {99, "0200_00"}};
  for (const Row& r : rows) EXPECT_EQ(ids.getMsgId(r.index), Q2DTag(r.id)) << r.index;
  EXPECT_EQ(takeStops(), "");
  // The number 1000 needs a fourth place; so does an index that wraps.
  EXPECT_EQ(ids.getMsgId(999), base);
  EXPECT_EQ(ids.getMsgId(-2), base);
  EXPECT_EQ(takeStops(), "dvUtil:91 T2Assert\ndvUtil:91 T2Assert\n");
  // Caller-kept arrays give the same ids.
  std::uint64_t steps[3];
  std::int32_t slots[3];
  Delvane::TNumberMsgId kept(digits, base, 3, steps, slots);
  EXPECT_EQ(kept.getMsgId(22), Q2DTag("0123_00"));
  EXPECT_EQ(slots[0], 3);
  EXPECT_EQ(slots[1], 2);
  EXPECT_EQ(slots[2], 0);
}

class DvCounter : public DvUtil {
 protected:
  void SetUp() override {
    DvUtil::SetUp();
    std::vector<test_support::QpaResource> list;
    list.push_back({8, {test_support::qpa_emitter(), test_support::qpa_base_shape()}});
    particleFile_ = test_support::qpa_container(list);
    TParticle2dMgr::createInstance();
    TParticle2dMgr* particles = TParticle2dMgr::sInstance;
    particles->mResourceManager =
        new (4) QPAResourceManager(particleFile_.data(), static_cast<std::uint32_t>(particleFile_.size()), nullptr);
    particles->mEmitterManager = new (4) QPAEmitterManager(64, 64, nullptr, 8, 2);
    particles->mEmitterManager->registerResourceManager(particles->mResourceManager, 0);
  }
  void TearDown() override {
    TParticle2dMgr::deleteInstance();
    DvUtil::TearDown();
  }
  test_support::QpaBytes particleFile_;
};

TEST_F(DvCounter, ScaleUpStaggersFromTheTopDigitAndSkipsThatFramesLayOut) {
  T2DScreen::Mgr_tuning* screen = load("digits.blo");
  std::uint32_t value = 0;
  Delvane::TCounterRV* c = Delvane::newCounterRV(screen, Q2DTag("Pdig1"), Q2DTag("Pdig2"), Q2DTag("Pdig4"), &value,
                                                 5, 1, archive_);
  ASSERT_NE(c, nullptr);
  EXPECT_FALSE(c->mScaleUpMode);
  c->mColour = 0xFF0064FF;
  screen->update();
  EXPECT_EQ(c->mDigitRecords[0].mPane->getWhiteColor(), 0xFF0064FFu) << "the tint on every digit";
  EXPECT_EQ(c->mDigitRecords[4].mPane->getWhiteColor(), 0xFF0064FFu);
  // A value of 0 counts one digit: only the units wobble, after 0.05 s.
  c->requestScaleUp();
  screen->update();
  EXPECT_TRUE(c->mScaleUpMode);
  EXPECT_EQ(c->mDigitRecords[0].mScale.mState, ScaleMgr::kDelayed);
  EXPECT_FLOAT_EQ(c->mDigitRecords[0].mScale.mDelay, 0.05f);
  EXPECT_EQ(c->mDigitRecords[1].mScale.mState, ScaleMgr::kIdle);
  // A pending request does not lay out again that frame, even when the
  // digit count changed; the next frame does.
  c->requestScaleUp();
  value = 123;
  screen->update();
  EXPECT_EQ(c->mDigits, 1) << "not laid out";
  EXPECT_FLOAT_EQ(c->mDigitRecords[0].mScale.mDelay, 0.05f) << "the units of 0 again (one digit shown)";
  screen->update();
  EXPECT_EQ(c->mDigits, 3);
  EXPECT_EQ(c->mDigitRecords[2].mGlyph, 1);
  // On 123 a request staggers 0.05, 0.10 and 0.15 s from the top digit.
  for (auto& d : c->mDigitRecords) d.mScale = ScaleMgr();
  c->requestScaleUp();
  screen->update();
  EXPECT_FLOAT_EQ(c->mDigitRecords[2].mScale.mDelay, 0.05f);
  EXPECT_FLOAT_EQ(c->mDigitRecords[1].mScale.mDelay, 0.10f);
  EXPECT_FLOAT_EQ(c->mDigitRecords[0].mScale.mDelay, 0.15f);
  EXPECT_EQ(c->mDigitRecords[3].mScale.mState, ScaleMgr::kIdle);
}

TEST_F(DvCounter, ResetFadesRunningSparklesAndFadingNoneDoesNothing) {
  T2DScreen::Mgr_tuning* screen = load("digits.blo");
  std::uint32_t value = 42;
  Delvane::TCounterRV* c = Delvane::newCounterRV(screen, Q2DTag("Pdig1"), Q2DTag("Pdig2"), Q2DTag("Pdig4"), &value,
                                                 4, 1, archive_);
  screen->update();
  c->fadeKira();  // none were made
  for (int i = 0; i < 4; ++i) EXPECT_EQ(c->mKira[i].mEmitter, nullptr);
  c->startKira(1.5f, 2);
  ASSERT_NE(c->mKira[0].mEmitter, nullptr);
  ASSERT_NE(c->mKira[1].mEmitter, nullptr);
  EXPECT_EQ(c->mKira[2].mEmitter, nullptr);
  EXPECT_FLOAT_EQ(c->mKira[1].mScale, 1.5f);
  QPAEmitter* e0 = c->mKira[0].mEmitter;
  // The sparkle sits at the digit's centre.
  const Q2DPoint3 corner = c->mDigitRecords[0].mPane->getGlobalCorner(0);
  EXPECT_FLOAT_EQ(e0->mGlobalTranslate[0], corner.x + 20.0f);
  c->mScaleUpRequest = 1;
  c->mScaledUp = 1;
  c->reset();
  EXPECT_EQ(c->mScaleUpRequest, 0);
  EXPECT_EQ(c->mScaledUp, 0);
  EXPECT_FALSE(c->mScaleUpMode);
  EXPECT_EQ(c->mKira[0].mEmitter, nullptr);
  EXPECT_NE(e0->mFlags & QPAEmitter::kStopEmit, 0u) << "the sparkle dies out";
}

}  // namespace

namespace {

TEST_F(DvUtil, TheWarpQuadNeedsBothTexturesAndTakesItsMatrix) {
  Delvane::TIndPane pane("red.bti", 64.0f, 32.0f);
  ASSERT_NE(pane.mTexture, nullptr);
  EXPECT_STREQ(pane.getName(), "indpane");
  EXPECT_FLOAT_EQ(pane.mRight, 64.0f);
  EXPECT_FLOAT_EQ(pane.mBottom, 32.0f);
  pane.draw();
  EXPECT_EQ(takeStops(), "dvUtil:262 T2Assert\n") << "no warp texture";
  Delvane::TIndPane none("nothing.bti", 8.0f, 8.0f);
  none.setIndTexture("green.bti");
  none.draw();
  EXPECT_EQ(takeStops(), "dvUtil:261 T2Assert\n");
  // Scaled, then turned: a turn of 90 degrees puts half its sine off the
  // diagonal.
  pane.setIndTexture("green.bti");
  ASSERT_NE(pane.mIndTexture, nullptr);
  pane.mIndScaleS = 0.25f;
  pane.mIndScaleT = 0.125f;
  {
    q2d_test::DecodedVX vx;
    ASSERT_TRUE(vx.run([&] { pane.draw(); }));
    const auto& scaled = vx.state().ind_mtx[0];
    EXPECT_NEAR(scaled.m[0][0], 0.25f, 1e-3f);
    EXPECT_NEAR(scaled.m[1][1], 0.125f, 1e-3f);
    EXPECT_NEAR(scaled.m[0][1] + scaled.m[1][0], 0.0f, 1e-3f);
  }
  pane.mUseScale = false;
  pane.mAngle = 90.0f;
  {
    q2d_test::DecodedVX vx;
    ASSERT_TRUE(vx.run([&] { pane.draw(); }));
    const auto& turned = vx.state().ind_mtx[0];
    EXPECT_NEAR(turned.m[0][0], 0.0f, 1e-2f);
    EXPECT_NEAR(std::fabs(turned.m[0][1]) + std::fabs(turned.m[1][0]), 1.0f, 1e-2f);
  }
  EXPECT_EQ(takeStops(), "");
  pane.createCaptureTexture(6);
  ASSERT_NE(pane.mCaptureTexture, nullptr);
  EXPECT_EQ(pane.mCaptureTexture->getWidth(), 64);
  EXPECT_EQ(pane.mCaptureTexture->getHeight(), 32);
}

}  // namespace

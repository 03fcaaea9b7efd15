// The game section's screen faders as its frame loop draws them: a fader
// started by an update is drawn at the end of every following frame until
// it stops, the section's dark query follows it, a section whose faders
// never started draws none, and only a fader that still changes the
// picture holds back the frames between ticks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/BaseGameSection.h"
#include "Quarto/QKernel/QKRHeap.h"
#include "plugProjectArvellU/WorldFixture.h"
#include "sysVTU/SectionHooks.h"
#include "sysVTU/System.h"
#include "sysVTU/Wipe.h"

namespace {

struct Fill {
  std::uint8_t r, g, b, a;
};

// The fills of each frame, in frame order.
std::vector<std::vector<Fill>> gFrames;
// The dark query as each update saw it.
std::vector<bool> gDark;

// A game section whose first update starts a fader (by the caller's
// choice) and whose main phase lasts `mainFrames` updates.
class FadingSection : public Game::BaseGameSection {
 public:
  FadingSection(QKRHeap* heap, void (*start)(FadingSection&), int mainFrames)
      : BaseGameSection(heap, false), start_(start), mainFrames_(mainFrames) {}
  void drawInit(Graphics&, int) override {}
  bool doUpdate() override {
    if (updates_ == 0 && start_ != nullptr) start_(*this);
    gDark.push_back(isFaderDark());
    if (++updates_ >= mainFrames_) mIsMainActive = 0;
    return true;
  }
  void doDraw(Graphics&) override {}

 private:
  void (*start_)(FadingSection&);
  int mainFrames_;
  int updates_ = 0;
};

class SectionFader : public world_test::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    gFrames.clear();
    gDark.clear();
    sys->mDeltaTime = 2.0f / 60.0f;
    previous_ = WipeBase::setFillFunction([](std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
      if (gFrames.empty()) gFrames.emplace_back();
      gFrames.back().push_back(Fill{r, g, b, a});
    });
    SectionHooks& hooks = SectionHooks::get();
    hooks.beginFrame = [] { gFrames.emplace_back(); };
  }
  void TearDown() override {
    WipeBase::setFillFunction(previous_);
    WorldTest::TearDown();
  }
  // Runs the section's loop with a display pointer the test's frame
  // helpers never touch; fade-in and fade-out take one frame each.
  static void run(FadingSection& section) {
    alignas(8) static char displayStandIn[64];
    section.mDisplay = reinterpret_cast<QFWDisplay*>(displayStandIn);
    section.mFadeTime = 1.0f / 60.0f;
    section.run();
    section.mDisplay = nullptr;
  }
  // The alphas of the frames from `first` on; -1 for a frame without a
  // fill. Every fill must be black, one per frame.
  static std::vector<int> alphas(std::size_t first) {
    std::vector<int> out;
    for (std::size_t i = first; i < gFrames.size(); ++i) {
      const std::vector<Fill>& frame = gFrames[i];
      EXPECT_LE(frame.size(), 1u) << "frame " << i;
      if (frame.empty()) {
        out.push_back(-1);
        continue;
      }
      const Fill& f = frame.front();
      EXPECT_EQ(f.r + f.g + f.b, 0) << "frame " << i;
      out.push_back(f.a);
    }
    return out;
  }
  WipeBase::FillFunction previous_ = nullptr;
};

TEST_F(SectionFader, AFaderThatNeverStartedDrawsNothing) {
  FadingSection section(QKRHeap::getCurrentHeap(), nullptr, 6);
  ASSERT_NE(section.mFadeObject, nullptr) << "the section's frame has its fader slot";
  run(section);
  ASSERT_GE(gFrames.size(), 8u) << "loading, fade-in, six main frames, fade-out";
  for (const std::vector<Fill>& frame : gFrames) EXPECT_TRUE(frame.empty());
  EXPECT_EQ(section.mCurrentFader, nullptr);
  ASSERT_GE(gDark.size(), 6u);
  for (const bool dark : gDark) EXPECT_FALSE(dark);
  EXPECT_FALSE(section.mFadeObject->isRunning());
  EXPECT_EQ(section.mWipeOutFader.getProgress(), 0.0f) << "not advanced";
}

// A one-second wipe-in at 30 frames a second, started by the first update:
// black for the first fifth, then lighter every frame down to 0, drawn once
// at progress 1 and then no more.
TEST_F(SectionFader, AWipeInStartedByAnUpdateUncoversTheFollowingFrames) {
  FadingSection section(
      QKRHeap::getCurrentHeap(), [](FadingSection& s) { s.startWipeInFader(1.0f); }, 40);
  run(section);
  EXPECT_EQ(section.mCurrentFader, &section.mWipeInFader);
  EXPECT_FLOAT_EQ(section.mWipeInFader.mDuration, 1.0f) << "the caller's duration";
  // The first main frame's update started the fader after that frame's
  // end-render: its first fill is in the next frame.
  std::size_t firstFill = 0;
  while (firstFill < gFrames.size() && gFrames[firstFill].empty()) ++firstFill;
  EXPECT_EQ(firstFill, 3u) << "after the loading, fade-in and first main frames";
  const std::vector<int> a = alphas(firstFill);
  ASSERT_GE(a.size(), 32u);
  // Progress 0 to 5/30 is below a fifth; the float sum of six steps lands
  // on either side of 0.2.
  for (int i = 0; i < 6; ++i) EXPECT_EQ(a[i], 255) << i;
  EXPECT_LT(a[7], 255);
  int last = 0;
  while (last + 1 < static_cast<int>(a.size()) && a[last + 1] >= 0) ++last;
  for (int i = 1; i <= last; ++i) EXPECT_LE(a[i], a[i - 1]) << i;
  EXPECT_EQ(a[last], 0) << "the last step is drawn at progress 1";
  EXPECT_GE(last, 30);
  EXPECT_LE(last, 31);
  for (std::size_t i = last + 1; i < a.size(); ++i) EXPECT_EQ(a[i], -1) << "stopped: frame " << i;
  EXPECT_FALSE(section.mWipeInFader.isActive());
  // The dark query: covered until half the wipe, shown after.
  ASSERT_GE(gDark.size(), 40u) << "main and fade-out updates";
  EXPECT_TRUE(gDark[0]);
  EXPECT_TRUE(gDark[14]);
  EXPECT_FALSE(gDark[17]);
  EXPECT_FALSE(gDark.back());
}

// Each start makes its fader the drawn one; a fader holds back the frames
// between ticks while it still changes the picture, which a transparent
// black fader does not.
TEST_F(SectionFader, EachStartDrawsItsOwnFaderAndRunsWhileItChangesThePicture) {
  FadingSection section(QKRHeap::getCurrentHeap(), nullptr, 1);
  const struct {
    const char* name;
    void (*start)(Game::BaseGameSection&);
    WipeBase& (*fader)(Game::BaseGameSection&);
    int firstAlpha;  // -1: the first frame draws nothing
    bool dark, running;
  } cases[] = {
      {"wipe out 2.5", [](Game::BaseGameSection& s) { s.startWipeOutFader(2.5f); },
       [](Game::BaseGameSection& s) -> WipeBase& { return s.mWipeOutFader; }, 0, false, true},
      {"wipe in 0.5", [](Game::BaseGameSection& s) { s.startWipeInFader(0.5f); },
       [](Game::BaseGameSection& s) -> WipeBase& { return s.mWipeInFader; }, 255, true, true},
      {"wipe out-in 1.1", [](Game::BaseGameSection& s) { s.startWipeOutInFader(1.1f); },
       [](Game::BaseGameSection& s) -> WipeBase& { return s.mWipeOutInFader; }, 0, false, true},
      {"black wipe 1.0, covering as made", [](Game::BaseGameSection& s) { s.startBlackWipe(1.0f); },
       [](Game::BaseGameSection& s) -> WipeBase& { return s.mBlackFader; }, 255, true, true},
      {"black opaque", [](Game::BaseGameSection& s) { s.setBlackFaderOpaque(999.0f); },
       [](Game::BaseGameSection& s) -> WipeBase& { return s.mBlackFader; }, 255, true, true},
      {"black transparent", [](Game::BaseGameSection& s) { s.setBlackFaderTransparent(999.0f); },
       [](Game::BaseGameSection& s) -> WipeBase& { return s.mBlackFader; }, 0, false, false},
      {"black wipe 4.0 keeps the direction", [](Game::BaseGameSection& s) { s.startBlackWipe(4.0f); },
       [](Game::BaseGameSection& s) -> WipeBase& { return s.mBlackFader; }, 0, false, false},
  };
  Graphics& graphics = *section.mGraphics;
  for (const auto& c : cases) {
    gFrames.assign(1, {});
    c.start(section);
    WipeBase& fader = c.fader(section);
    EXPECT_EQ(section.mCurrentFader, &fader) << c.name;
    EXPECT_TRUE(fader.isActive()) << c.name;
    EXPECT_EQ(section.isFaderDark(), c.dark) << c.name;
    EXPECT_EQ(section.mFadeObject->isRunning(), c.running) << c.name;
    section.mFadeObject->draw(graphics);
    ASSERT_EQ(gFrames[0].size(), 1u) << c.name;
    EXPECT_EQ(gFrames[0][0].a, c.firstAlpha) << c.name;
    EXPECT_GT(fader.getProgress(), 0.0f) << c.name << ": advanced by the frame";
  }
  // A wipe that has drawn its last step no longer runs.
  section.startWipeOutFader(0.1f);
  for (int i = 0; i < 5; ++i) section.mFadeObject->draw(graphics);
  EXPECT_FALSE(section.mFadeObject->isRunning());
  EXPECT_TRUE(section.isFaderDark()) << "a finished wipe-out still answers covered";
}

}  // namespace

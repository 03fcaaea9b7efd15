// The section frame loop, phase by phase, as a golden trace; fades in
// frames; the game flow's section choice and its section-info table.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "qstl/os/thread.h"

#include "Game/GameSystem.h"
#include "Game/SingleGameSection.h"
#include "Game/VsGameSection.h"
#include "Quarto/QKernel/QKRExpHeap.h"
#include "Quarto/QUtility/QUTFader.h"
#include "support/game_boot_files.h"
#include "support/sound_disc.h"
#include "sysVTU/DvdStatus.h"
#include "sysVTU/GameFlow.h"
#include "sysVTU/BootSection.h"
#include "sysVTU/Delegate.h"
#include "sysVTU/DvdThread.h"
#include "sysVTU/StandInSections.h"
#include "sysVTU/TitleSection.h"
#include "sysVTU/SysTimers.h"
#include "sysVTU/Tufflet2MemoryCardMgr.h"
#include "sysVTU/SystemFixture.h"

namespace {

using system_test::SystemTest;

// A section that writes each of its slot calls to the trace.
class TracedSection : public Section {
 public:
  TracedSection(QKRHeap* heap, int loadingPolls, int mainFrames)
      : Section(nullptr, heap, false), loadingPolls_(loadingPolls), mainFrames_(mainFrames) {}
  void startLoading() override { log("startLoading"); }
  bool isLoading() override {
    log("isLoading");
    return loadingPolls_-- > 0;
  }
  void drawInit(Graphics&, int phase) override { log("drawInit " + std::to_string(phase)); }
  bool doUpdate() override {
    log("update");
    if (++updates_ >= mainFrames_) {
      if (requestsReset) {
        mIsResetRequested = 1;
      } else {
        mIsMainActive = 0;
      }
    }
    return false;
  }
  void doDraw(Graphics&) override { log("draw"); }
  bool canExit() override {
    log("canExit");
    return true;
  }

  // The last main frame asks for a reset instead of ending the section.
  bool requestsReset = false;

 private:
  static void log(const std::string& line) { system_test::SystemTest::trace().push_back(line); }
  int loadingPolls_;
  int mainFrames_;
  int updates_ = 0;
};

// Runs `section` with a display pointer the traced helpers never touch.
void runTraced(Section& section) {
  alignas(8) static char displayStandIn[64];
  section.mDisplay = reinterpret_cast<QFWDisplay*>(displayStandIn);
  section.run();
}

class SectionLoop : public SystemTest {};

TEST_F(SectionLoop, PhasesRunTheirFramesInOrder) {
  TracedSection section(QKRHeap::getCurrentHeap(), 1, 2);
  section.mFadeTime = 1.0f / 60.0f;
  trace().clear();
  runTraced(section);
  const char* expected =
      "waitFrames\n"
      // Loading: frames without draw or update until isLoading answers false.
      "startLoading\n"
      "beginFrame\nbeginRender\nendRender\nisLoading\nendFrame\n"
      "beginFrame\nbeginRender\nendRender\nisLoading\nendFrame\n"
      // Fade-in: one frame with draw.
      "drawInit 0\n"
      "beginFrame\nbeginRender\ndraw\nendRender\nendFrame\n"
      // Main: draw then update, until the section clears main-active.
      "drawInit 1\n"
      "beginFrame\nbeginRender\ndraw\nendRender\nupdate\nendFrame\n"
      "beginFrame\nbeginRender\ndraw\nendRender\nupdate\nendFrame\n"
      "stopScene 1\n"
      // Fade-out: draw and update, then frames until the section may exit.
      "drawInit 2\n"
      "beginFrame\nbeginRender\ndraw\nendRender\nupdate\nendFrame\n"
      "beginFrame\nbeginRender\nendRender\ncanExit\nendFrame\n";
  EXPECT_EQ(joined(), expected);
  EXPECT_EQ(sys->mTimers->mFrameCount, 2u) << "one count per main-phase frame";

  // A reset request ends the main phase as well; the section then runs
  // frames until no disc job is pending and no movie reads the disc.
  static int movieReads = 0;
  static DvdThreadRequest* job = nullptr;
  static int framesToJob = 0;
  struct NoJob {
    void run() {}
  };
  static NoJob noJob;
  SectionHooks::get().movieReading = [] {
    trace().emplace_back("movieReading");
    return movieReads-- > 0;
  };
  // A disc job sent before the run is done at the end of the wait's first
  // frame (the worker runs only when the section's thread waits for it).
  SectionHooks::get().endFrame = [] {
    trace().emplace_back("endFrame");
    if (job != nullptr && --framesToJob == 0) sys->mDvdThread->isDone(job, false);
  };
  const std::string waitFrame = "beginFrame\nbeginRender\nendRender\nendFrame\n";
  const std::string pollFrame = "beginFrame\nbeginRender\nendRender\nmovieReading\nendFrame\n";
  const struct {
    const char* what;
    bool discJob;
    int movieReads;
    std::string waits;
  } resets[] = {
      {"nothing pending", false, 0, pollFrame},
      {"a movie reading in two polls", false, 2, pollFrame + pollFrame + pollFrame},
      {"a disc job", true, 0, waitFrame + pollFrame},
      {"a disc job, then a movie reading", true, 1, waitFrame + pollFrame + pollFrame},
  };
  for (const auto& c : resets) {
    TracedSection reset(QKRHeap::getCurrentHeap(), 1, 2);
    reset.mFadeTime = 1.0f / 60.0f;
    reset.requestsReset = true;
    movieReads = c.movieReads;
    DvdThreadRequest request;
    job = nullptr;
    if (c.discJob) {
      request.setFunction(new Delegate<NoJob>(&noJob, &NoJob::run));
      sys->mDvdThread->sendCommand(&request);
      job = &request;
      framesToJob = 8;  // two loading frames, one fade-in, two main, two fade-out, the wait's first
    }
    trace().clear();
    runTraced(reset);
    EXPECT_EQ(joined(), expected + c.waits) << c.what;
    EXPECT_EQ(sys->mDvdThread->countPending(true), 0) << c.what;
    if (job != nullptr && sys->mDvdThread->countPending(true) != 0) sys->mDvdThread->isDone(job, false);
    job = nullptr;
  }
}

TEST_F(SectionLoop, FramesWithADiscErrorDoNotCountTowardsAFade) {
  TracedSection section(QKRHeap::getCurrentHeap(), 0, 1);
  section.mFadeTime = 2.0f / 60.0f;
  static QUTFader heldFader(0, 0, 1, 1, QUTFader::Color{0, 0, 0, 0});
  static int frame = 0;
  frame = 0;
  // The second and third frames of the fade-in show a disc error.
  SectionHooks::get().beginFrame = [] {
    ++frame;
    sys->mDvdStatus->mFader = (frame == 3 || frame == 4) ? &heldFader : nullptr;
    trace().emplace_back("beginFrame");
  };
  trace().clear();
  runTraced(section);
  sys->mDvdStatus->mFader = nullptr;
  int draws = 0;
  for (const std::string& line : trace()) draws += line == "draw";
  // Two fade-in frames count, two with the error do not (nothing is drawn
  // in them), one main frame, two fade-out frames.
  EXPECT_EQ(draws, 1 + 1 + 1 + 2) << joined();
}

TEST_F(SectionLoop, FadeFramesRoundHalfAwayFromZero) {
  TracedSection section(QKRHeap::getCurrentHeap(), 0, 1);
  const struct {
    float seconds;
    int frames;
  } cases[] = {{0.5f, 30}, {0.0f, 0}, {0.025f, 2}, {0.0249f, 1}, {1.0f, 60}};
  for (const auto& c : cases) {
    section.mFadeTime = c.seconds;
    EXPECT_EQ(section.fadeFrames(), c.frames) << c.seconds;
  }
}

TEST_F(SectionLoop, ASectionWithoutADisplayStops) {
  TracedSection section(QKRHeap::getCurrentHeap(), 0, 1);
  section.run();
  EXPECT_EQ(panics_.only(), "no Display manager.\n");
}

TEST_F(SectionLoop, TheFlowMakesTheSectionItsFlagNames) {
  const struct {
    std::int32_t flag;
    const char* kind;
  } cases[] = {{SectionFlag::kSingleGame, "single"}, {SectionFlag::kChallengeGame, "challenge"},
               {SectionFlag::kDemo, "demo"},         {SectionFlag::kVsGame, "versus"},
               {SectionFlag::kMainTitle, "title"},   {7, "title"}};
  for (const auto& c : cases) {
    GameFlow::mActiveSectionFlag = c.flag;
    QKRHeap* previous = QKRHeap::getCurrentHeap();
    QKRExpHeap* heap = QKRExpHeap::create(4u << 20, previous, true);
    QKRHeap::makeCurrent(heap);
    Section* section = GameFlow::createSection(heap);
    std::string kind = "?";
    if (auto* vs = dynamic_cast<Game::VsGameSection*>(section)) {
      kind = vs->mIsVersus ? "versus" : "challenge";
    } else if (dynamic_cast<Game::SingleGameSection*>(section) != nullptr) {
      kind = "single";
    } else if (dynamic_cast<Demo::Section*>(section) != nullptr) {
      kind = "demo";
    } else if (dynamic_cast<Title::Section*>(section) != nullptr) {
      kind = "title";
    }
    EXPECT_EQ(kind, c.kind) << c.flag;
    EXPECT_EQ(GameFlow::mActiveSectionFlag, SectionFlag::kMainTitle) << c.flag;
    delete section;
    heap->destroy();
    QKRHeap::makeCurrent(previous);
  }
}

TEST_F(SectionLoop, TheBootFlagMakesTheBootSectionThenTheRootMenu) {
  GameFlow& flow = *sys->mGameFlow;
  EXPECT_EQ(GameFlow::mActiveSectionFlag, SectionFlag::kBoot);
  QKRHeap* previous = QKRHeap::getCurrentHeap();
  QKRExpHeap* heap = QKRExpHeap::create(4u << 20, previous, true);
  QKRHeap::makeCurrent(heap);
  flow.setSection();
  EXPECT_NE(dynamic_cast<BootSection*>(flow.mSection), nullptr);
  EXPECT_EQ(GameFlow::mActiveSectionFlag, SectionFlag::kRootMenu);
  delete flow.mSection;
  flow.setSection();
  EXPECT_NE(dynamic_cast<RootMenuSection*>(flow.mSection), nullptr);
  EXPECT_EQ(GameFlow::mActiveSectionFlag, SectionFlag::kMainTitle);
  delete flow.mSection;
  flow.mSection = nullptr;
  GameFlow::mActiveSectionFlag = 5;
  flow.setSection();
  EXPECT_EQ(panics_.only(), "Unknown SectionFlag. 5 \n");
  EXPECT_EQ(flow.mSection, nullptr);
  heap->destroy();
  QKRHeap::makeCurrent(previous);
}

TEST_F(SectionLoop, SectionInfoRowsAreFoundById) {
  for (int id = 0; id <= 34; ++id) {
    const SectionInfo* info = GameFlow::getSectionInfo(id);
    ASSERT_NE(info, nullptr) << id;
    EXPECT_EQ(info->mId, id);
  }
  EXPECT_STREQ(GameFlow::getSectionInfo(24)->mName, "Message Previewer");
  EXPECT_STREQ(GameFlow::getSectionInfo(28)->mName, "Corwent Screen Test");
  int tests = 0;
  for (const SectionInfo& info : GameFlow::sSectionInfo) tests += info.mIsTest;
  EXPECT_EQ(tests, 4) << "ids 4, 24, 26 and 32";
  EXPECT_EQ(GameFlow::sSectionInfo[10].mId, 28) << "stored in table order, not by id";
  EXPECT_TRUE(panics_.messages().empty());
  EXPECT_EQ(GameFlow::getSectionInfo(35), nullptr);
  EXPECT_EQ(panics_.only(), "T2Assert");
}

}  // namespace

namespace {

// The flow's golden run: what section each frame belongs to and the flag
// then, as the section loop calls the frame helpers.
struct FlowScript {
  int frame = 0;
  std::vector<std::string> sections;
  std::string last;
  // The game mode each versus-section run played in.
  std::vector<int> modes;
  bool wantMode = false;
};
FlowScript gFlow;

std::string kindOf(Section* section) {
  if (dynamic_cast<BootSection*>(section) != nullptr) return "boot";
  if (dynamic_cast<Title::Section*>(section) != nullptr) return "title";
  if (dynamic_cast<Game::SingleGameSection*>(section) != nullptr) return "single";
  if (dynamic_cast<Game::VsGameSection*>(section) != nullptr) return "vs";
  if (dynamic_cast<Demo::Section*>(section) != nullptr) return "demo";
  return "?";
}

TEST_F(SectionLoop, TheFlowRunsBootOnceThenTheRootMenusChildrenByFlag) {
  // With the scene lists the challenge's sound scene reads.
  auto disc = test_support::game_boot_files_with(test_support::sound_scene_files());
  kit().insertDisc(disc);
  gFlow = {};
  SectionHooks& hooks = SectionHooks::get();
  // The frame wait is where the disc thread and the card task get the
  // processor: here the frame runs the queued card command and waits for
  // the oldest disc job.
  hooks.beginRender = [] {
    sys->mCardMgr->runQueuedCommand();
    if (QSUPtrLink* link = sys->mDvdThread->mPending.getFirst()) {
      sys->mDvdThread->isDone(static_cast<DvdThreadRequest*>(link->getObject()), false);
    }
  };
  hooks.beginFrame = [] {};
  hooks.endRender = [] {};
  hooks.endFrame = [] {
    // A flow that never reaches its end fails here instead of running on.
    if (++gFlow.frame > 5000) {
      std::string seen;
      for (const std::string& s : gFlow.sections) seen += s + ", ";
      std::fprintf(stderr, "the flow did not end: %s\n", seen.c_str());
      std::abort();
    }
    Section* section = sys->mGameFlow->getCurrentSection();
    const std::string kind = section != nullptr ? kindOf(section) : "none";
    if (kind != gFlow.last) {
      gFlow.sections.push_back(kind + " " + std::to_string(GameFlow::mActiveSectionFlag));
      gFlow.last = kind;
      gFlow.wantMode = kind == "vs";
    }
    // The versus section runs its world until it is left.
    if (kind == "vs") {
      static int versusFrames = 0;
      if (++versusFrames == 40) {
        versusFrames = 0;
        if (Game::gameSystem != nullptr && gFlow.wantMode) {
          gFlow.modes.push_back(static_cast<int>(Game::gameSystem->mMode));
          gFlow.wantMode = false;
        }
        section->mIsMainActive = 0;
      }
    }
    // The story section runs its file screen (the card check) until it
    // is left.
    if (kind == "single") {
      static int storyFrames = 0;
      if (++storyFrames == 40) {
        storyFrames = 0;
        section->mIsMainActive = 0;
      }
    }
    // The title answers: first a single game, then versus, then the
    // root menu is told to stop.
    if (kind == "title") {
      static int titles = 0;
      auto* root = static_cast<MenuSection*>(sys->mGameFlow->mSection);
      if (++titles == 40) {
        GameFlow::mActiveSectionFlag = SectionFlag::kSingleGame;
        section->mIsMainActive = 0;
      } else if (titles == 120) {
        GameFlow::mActiveSectionFlag = SectionFlag::kVsGame;
        section->mIsMainActive = 0;
      } else if (titles == 200) {
        GameFlow::mActiveSectionFlag = SectionFlag::kChallengeGame;
        section->mIsMainActive = 0;
      } else if (titles == 280) {
        root->mIsFinished = 1;
        section->mIsMainActive = 0;
        titles = 0;
      }
    }
  };
  GameFlow& flow = *sys->mGameFlow;
  flow.runOnce();  // the boot section
  EXPECT_EQ(GameFlow::mActiveSectionFlag, SectionFlag::kRootMenu);
  flow.runOnce();  // the root menu and its children
  const std::vector<std::string> expected = {
      "boot 0", "title 22", "single 22", "title 22", "vs 22", "title 22", "vs 22", "title 22",
  };
  EXPECT_EQ(gFlow.sections, expected);
  // Flag 30 made the versus game (mode 1), flag 3 the challenge (mode 2).
  EXPECT_EQ(gFlow.modes, (std::vector<int>{1, 2}));
  EXPECT_EQ(GameFlow::mActiveSectionFlag, SectionFlag::kMainTitle);
  EXPECT_EQ(QKRHeap::getCurrentHeap(), QKRHeap::getRootHeap()) << "every section heap is gone";
  EXPECT_EQ(sys->countPendingDvdRequests(), 0) << "the boot preload ran";
  EXPECT_TRUE(panics_.messages().empty()) << panics_.only();
}

}  // namespace

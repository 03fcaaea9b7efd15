// The boot section on the boot disc through the game flow: the default run
// that skips the logos, the drawn run with a scripted pad (warning,
// maker logo, sound-format logo), the warning's time-out, and the logo
// pieces' layout and motion on a fixed seed.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "Quarto/QUtility/QUTFader.h"
#include "Quarto/framework/QFWDisplay.h"
#include "TSSystem/SceneMgr.h"
#include "TSSystem/SoundRequest.h"
#include "TSSystem/SysIF.h"
#include "qstl/bindings/game_config.h"
#include "qstl/os/rng.h"
#include "support/game_boot_files.h"
#include "sysVTU/BootLogoPieces.h"
#include "sysVTU/BootSection.h"
#include "sysVTU/Controller.h"
#include "sysVTU/Tufflet2MemoryCardMgr.h"
#include "sysVTU/SystemFixture.h"

namespace {

struct Run {
  std::vector<int> states;  // one a frame
  std::vector<BootSection::DrawCall> draws;
  std::vector<int> drawFrames;
  std::vector<std::uint32_t> systemSe;
  std::vector<int> pressFrames;  // frames (counted from the first) with a press
  int frames = 0;
};
Run gRun;

// The global sound scene's jingle stream.
const TSSystem::StreamBgm* jingle() {
  const TSSystem::Scene* global = TSSystem::SceneMgr::sInstance->getGlobalScene();
  return static_cast<const TSSystem::StreamBgm*>(global->mSeqMgr.getSeq(1));
}

BootSection* runningBoot() {
  return dynamic_cast<BootSection*>(sys->mGameFlow != nullptr ? sys->mGameFlow->getCurrentSection() : nullptr);
}

class Boot : public system_test::SystemTest {
 protected:
  void SetUp() override {
    SystemTest::SetUp();
    gRun = {};
    kit().insertDisc(test_support::game_boot_files());
    TSSystem::setSoundObserver([](const TSSystem::SoundRequest& r) {
      if (r.kind == TSSystem::SoundRequest::kSystemSe) gRun.systemSe.push_back(r.id);
    });
    SectionHooks& hooks = SectionHooks::get();
    // The frame wait is where the disc thread and the card task work: here
    // each frame runs the queued card command and waits for the oldest job.
    hooks.beginRender = [] {
      // The card task's turn: the queued card command, if any.
      sys->mCardMgr->runQueuedCommand();
      if (QSUPtrLink* link = sys->mDvdThread->mPending.getFirst()) {
        sys->mDvdThread->isDone(static_cast<DvdThreadRequest*>(link->getObject()), false);
      }
    };
    hooks.beginFrame = [] {
      BootSection* boot = runningBoot();
      if (boot == nullptr) return;
      const bool press = std::find(gRun.pressFrames.begin(), gRun.pressFrames.end(), gRun.frames) !=
                         gRun.pressFrames.end();
      boot->mController->mButton.mTrigger = press ? 0x0100u : 0u;
    };
    hooks.endRender = [] {
      if (sys->mDisplay != nullptr && sys->mDisplay->mFader != nullptr) sys->mDisplay->mFader->control();
    };
    hooks.endFrame = [] {
      BootSection* boot = runningBoot();
      gRun.states.push_back(boot != nullptr ? boot->mState : -100);
      ++gRun.frames;
    };
    BootSection::sDrawHook = [](const BootSection::DrawCall& call) {
      gRun.draws.push_back(call);
      gRun.drawFrames.push_back(gRun.frames);
    };
  }
  void TearDown() override {
    BootSection::sDrawHook = nullptr;
    qstl::game_config().skip_boot_logos = true;
    SystemTest::TearDown();
  }
  // The states in the order they came, each once.
  static std::vector<int> stateOrder() {
    std::vector<int> order;
    for (int s : gRun.states) {
      if (s != -100 && (order.empty() || order.back() != s)) order.push_back(s);
    }
    return order;
  }
  static int framesIn(int state) {
    int n = 0;
    for (int s : gRun.states) n += s == state ? 1 : 0;
    return n;
  }
};

TEST_F(Boot, TheDefaultRunSkipsTheLogosButLoadsEverythingResident) {
  GameFlow& flow = *sys->mGameFlow;
  flow.runOnce();
  ASSERT_EQ(panics_.only(), "");
  EXPECT_EQ(stateOrder(), (std::vector<int>{-1, 0, 1, 2, 10}));
  EXPECT_TRUE(gRun.draws.empty()) << gRun.draws.front().what;
  // The resident data in its order, after the sound system.
  EXPECT_NE(joined().find("T2QME::Mgr\nPelletList::Mgr\nStageList\nPlayData\nMovieList\n"), std::string::npos)
      << joined();
  ASSERT_NE(TSSystem::SysIF::sInstance, nullptr) << "the boot builds the sound system";
  ASSERT_NE(TSSystem::SceneMgr::sInstance->getGlobalScene(), nullptr);
  EXPECT_EQ(jingle()->getStreamId(), 0xC0011011u) << "no jingle was started";
  EXPECT_EQ(sys->countPendingDvdRequests(), 0) << "the preload ran";
  EXPECT_NE(sys->mResetManager->mFlags & ResetManager::kPermitted, 0u);
  // The main phase ends once the preload is queued: its last frame, 30
  // frames of fade-out, then the frames that wait for the preload.
  EXPECT_GE(framesIn(10), 1 + 30);
  EXPECT_LE(framesIn(10), 1 + 30 + 3);
  EXPECT_EQ(GameFlow::mActiveSectionFlag, SectionFlag::kRootMenu);
}

// The drawn boot: a press before 1.5 s on the warning does nothing, one
// after it confirms (0x1800) and fades out; the maker logo shows 1.5 s with
// its sound; the sound-format logo more than 1 s.
TEST_F(Boot, TheDrawnBootShowsTheWarningTheMakerLogoAndTheSoundLogo) {
  qstl::game_config().skip_boot_logos = false;
  // Frame 0 is the first of the boot; the warning's clock starts once the
  // fade-in is over (about frame 32): a press at ~1 s and one at ~2 s.
  gRun.pressFrames = {32 + 60, 32 + 120};
  sys->mGameFlow->runOnce();
  ASSERT_EQ(panics_.only(), "");
  EXPECT_EQ(stateOrder(), (std::vector<int>{-1, 0, 1, 2, 3, 4, 9, 10}));
  EXPECT_EQ(gRun.systemSe, (std::vector<std::uint32_t>{0x1800}));
  EXPECT_EQ(jingle()->getStreamId(), 0xC001101Fu) << "the maker logo's jingle";
  EXPECT_GE(framesIn(4), 90);
  EXPECT_GT(framesIn(9), 60);
  bool warning = false, pressStart = false, logo = false, dolby = false, piece = false;
  for (const BootSection::DrawCall& d : gRun.draws) {
    const std::string what = d.what;
    if (what == "warning") {
      warning = true;
      EXPECT_EQ(d.x, 0.0f);
      EXPECT_EQ(d.y, 0.0f);
      EXPECT_EQ(d.width, 608.0f);
      EXPECT_EQ(d.height, 448.0f);
    } else if (what == "press start") {
      pressStart = true;
      EXPECT_EQ(d.y, 360.0f);
      EXPECT_EQ(d.width, 608.0f);
      EXPECT_EQ(d.height, 48.0f);
      EXPECT_EQ(d.colour & 0xFFFFFF00u, 0xFFFFFF00u);
    } else if (what == "maker logo") {
      logo = true;
      EXPECT_EQ(d.colour, 0xDC0000FFu) << "red outside Japanese";
      EXPECT_NEAR(d.x, 117.0f, 7.5f);
      EXPECT_NEAR(d.y, 154.0f, 7.5f);
      EXPECT_EQ(d.width, 376.0f);
      EXPECT_EQ(d.height, 104.0f);
    } else if (what == "dolby") {
      dolby = true;
      EXPECT_EQ(d.x, 189.0f);
      EXPECT_EQ(d.y, 150.0f);
      EXPECT_EQ(d.width, 232.0f);
      EXPECT_EQ(d.height, 112.0f);
    } else if (what.rfind("piece ", 0) == 0) {
      piece = true;
    }
  }
  EXPECT_TRUE(warning && pressStart && logo && dolby && piece);
}

TEST_F(Boot, WithoutAPressTheWarningStaysSixtySeconds) {
  qstl::game_config().skip_boot_logos = false;
  sys->mGameFlow->runOnce();
  ASSERT_EQ(panics_.only(), "");
  EXPECT_GE(framesIn(2), 60 * 60);
  EXPECT_LT(framesIn(2), 60 * 60 + 40);
  EXPECT_TRUE(gRun.systemSe.empty());
}

// The pieces on a fixed seed: ten pieces in slots of 27.4 pixels shifted
// by 188.7, delays within 0.15-wide slots, jumps between -8.5 and -15.5,
// gravity 0.55 a frame.
TEST_F(Boot, TheLogoPiecesLayOutAndMoveOnAFixedSeed) {
  qstl::rng::srand(12345);
  BootLogoPieces pieces;
  ASSERT_EQ(pieces.mCount, 10);
  const float slot = 274.0f / 10.0f;
  for (int i = 0; i < pieces.mCount; ++i) {
    const BootLogoPieces::Piece& p = pieces.mPieces[i];
    EXPECT_GE(p.mBaseX, 175.0f + slot * 0.5f - slot * 0.375f - 0.001f);
    EXPECT_LE(p.mBaseX, 175.0f + slot * 0.5f + 9.0f * slot + slot * 0.375f + 0.001f);
    EXPECT_EQ(p.mBaseY, 166.0f);
    EXPECT_GE(p.mDelay, i * 0.15f - 0.0001f);
    EXPECT_LT(p.mDelay, (i + 1) * 0.15f + 0.0001f);
    EXPECT_EQ(p.mState, BootLogoPieces::kWaiting);
  }
  EXPECT_EQ(pieces.mPieces[0].mDelay, 0.0f);
  float shake = 0.0f;
  pieces.step(1.0f / 60.0f, shake);
  const BootLogoPieces::Piece& first = pieces.mPieces[0];
  ASSERT_EQ(first.mState, BootLogoPieces::kBouncing);
  EXPECT_LE(first.mVelocityY, -8.5f);
  EXPECT_GE(first.mVelocityY, -15.5f);
  const float height = first.mHeight;
  const float velocity = first.mVelocityY;
  pieces.step(1.0f / 60.0f, shake);
  EXPECT_FLOAT_EQ(first.mVelocityY, velocity + 0.55f);
  EXPECT_FLOAT_EQ(first.mHeight, height + velocity + 0.55f);
  // The same seed lays the pieces out the same way.
  qstl::rng::srand(12345);
  BootLogoPieces again;
  for (int i = 0; i < pieces.mCount; ++i) {
    EXPECT_EQ(again.mPieces[i].mBaseX, pieces.mPieces[i].mBaseX);
    EXPECT_EQ(again.mPieces[i].mKind, pieces.mPieces[i].mKind);
  }
}

// A violet landing faster than 10 knocks the pieces within 300 pixels away
// (force 20 x (1 - d / 300), away from it) and shakes the logo by 15; a
// slower one knocks nothing.
TEST_F(Boot, AHardVioletLandingKnocksItsNeighboursAway) {
  qstl::rng::srand(1);
  BootLogoPieces pieces;
  pieces.mVioletLast = 1;
  for (float speed : {9.9f, 10.1f, 12.0f}) {
    SCOPED_TRACE(speed);
    for (int i = 0; i < pieces.mCount; ++i) {
      BootLogoPieces::Piece& p = pieces.mPieces[i];
      p = BootLogoPieces::Piece{};
      p.mBaseX = 100.0f + 50.0f * i;
      p.mState = i == 0 ? BootLogoPieces::kWaiting : BootLogoPieces::kBouncing;
      p.mHeight = 0.0f;
      p.mDelay = 100.0f;
    }
    BootLogoPieces::Piece& lander = pieces.mPieces[3];
    lander.mKind = BootLogoPieces::kViolet;
    lander.mHeight = -0.1f;
    lander.mVelocityY = speed - 0.55f;
    float shake = 0.0f;
    pieces.step(0.0f, shake);
    const bool hard = speed > 10.0f;
    EXPECT_EQ(shake, hard ? 15.0f : 0.0f);
    EXPECT_EQ(pieces.mPieces[0].mState, BootLogoPieces::kWaiting) << "waiting pieces stay";
    const BootLogoPieces::Piece& left = pieces.mPieces[2];   // 50 px to the left
    const BootLogoPieces::Piece& right = pieces.mPieces[8];  // 250 px to the right
    const BootLogoPieces::Piece& far = pieces.mPieces[9];    // 300 px: out of reach
    EXPECT_EQ(left.mState == BootLogoPieces::kKnocked, hard);
    EXPECT_EQ(right.mState == BootLogoPieces::kKnocked, hard);
    EXPECT_NE(far.mState, BootLogoPieces::kKnocked);
    if (hard) {
      // The pieces after the lander already moved once this frame (x 0.98).
      EXPECT_NEAR(left.mVelocityX, -20.0f * (1.0f - 50.0f / 300.0f), 0.001f);
      EXPECT_NEAR(right.mVelocityX, 20.0f * (1.0f - 250.0f / 300.0f) * 0.98f, 0.001f);
    }
  }
}

}  // namespace

namespace {

// The whole animation on one seed as a golden table: where every piece is
// drawn (bottom centre, to a hundredth of a pixel) and its state at seven
// frames of five seconds at 60 frames a second, and a digest of every
// frame's placements and states. A change to the layout, the jumps, the
// bounces, the hops or the knocks shows here.
TEST_F(Boot, TheLogoAnimationFollowsItsGoldenTable) {
  qstl::rng::srand(12345);
  BootLogoPieces pieces;
  ASSERT_EQ(pieces.mCount, 10);
  std::string table;
  std::uint64_t digest = 1469598103934665603ull;
  auto mix = [&digest](std::uint32_t word) {
    for (int b = 0; b < 4; ++b) {
      digest ^= (word >> (8 * b)) & 0xFFu;
      digest *= 1099511628211ull;
    }
  };
  float shake = 0.0f;
  for (int frame = 0; frame < 300; ++frame) {
    pieces.step(1.0f / 60.0f, shake);
    const bool kept = frame == 0 || frame == 20 || frame == 45 || frame == 90 || frame == 150 || frame == 220 ||
                      frame == 299;
    if (kept) table += "frame " + std::to_string(frame) + ":";
    for (int i = 0; i < pieces.mCount; ++i) {
      const BootLogoPieces::Placement at = BootLogoPieces::placement(pieces.mPieces[i]);
      mix(std::bit_cast<std::uint32_t>(at.x));
      mix(std::bit_cast<std::uint32_t>(at.y));
      mix(static_cast<std::uint32_t>(pieces.mPieces[i].mState));
      if (kept) {
        char cell[64];
        std::snprintf(cell, sizeof cell, " %d(%.2f,%.2f)", pieces.mPieces[i].mState, at.x, at.y);
        table += cell;
      }
    }
    if (kept) table += "\n";
  }
  char digest_text[32];
  std::snprintf(digest_text, sizeof digest_text, "%016llx", static_cast<unsigned long long>(digest));
  const char* const golden =
      "frame 0: 3(373.77,236.00) 1(189.04,236.00) 1(359.79,236.00) 1(403.74,236.00) 1(268.23,236.00)"
      " 1(438.25,236.00) 1(323.11,236.00) 1(215.89,236.00) 1(293.30,236.00) 1(245.61,-34.00)\n"
      "frame 20: 3(373.77,104.62) 3(189.04,176.02) 1(359.79,236.00) 1(403.74,236.00) 1(268.23,236.00)"
      " 1(438.25,236.00) 1(323.11,236.00) 1(215.89,236.00) 1(293.30,236.00) 1(245.61,-34.00)\n"
      "frame 45: 3(373.77,166.00) 3(189.04,139.21) 3(359.79,131.73) 3(403.74,164.01) 3(268.23,162.41)"
      " 1(438.25,236.00) 1(323.11,236.00) 1(215.89,236.00) 1(293.30,236.00) 1(245.61,-34.00)\n"
      "frame 90: 3(373.77,154.32) 3(189.04,166.00) 3(359.79,153.21) 3(403.74,165.94) 3(268.23,162.00)"
      " 3(438.25,137.38) 3(323.11,144.59) 3(215.89,72.52) 3(293.30,138.54) 3(245.61,-62.09)\n"
      "frame 150: 3(373.77,155.44) 3(189.04,166.00) 3(359.79,166.00) 3(403.74,163.75) 3(268.23,154.62)"
      " 3(438.25,158.80) 3(323.11,162.33) 3(215.89,138.93) 3(293.30,166.00) 3(245.61,118.17)\n"
      "frame 220: 4(790.09,240.28) 4(-400.77,73.13) 4(809.99,156.26) 4(747.45,360.92) 0(935.49,631.09)"
      " 4(698.36,213.85) 4(862.18,-64.13) 4(-438.96,-61.94) 0(891.29,624.22) 3(245.61,165.79)\n"
      "frame 299: 0(830.14,626.25) 0(-479.69,640.47) 0(862.11,633.03) 0(771.30,629.81) 0(935.49,631.09)"
      " 0(724.69,618.69) 0(947.51,638.17) 0(-540.09,623.01) 0(891.29,624.22) 3(245.61,166.00)\n";
  EXPECT_EQ(table, golden);
  EXPECT_STREQ(digest_text, "fb8065844d59512a");
}

}  // namespace

// The cut-scene trace: what the scene does frame by frame, the same trace
// twice in this process and from the player and scene objects built
// without optimisation.
#include <gtest/gtest.h>

#include <sstream>

#include "support/process.h"
#include "sysVTU/CutScene/determinism/CutSceneTraceScene.h"

namespace {

using cutscene_trace::CutSceneTraceTest;
using Game::MoviePlayer;

std::string sceneLines(const std::string& out) {
  std::istringstream in(out);
  std::string text;
  for (std::string l; std::getline(in, l);) {
    if (l.rfind("scene ", 0) == 0) text += l + "\n";
  }
  return text;
}

TEST_F(CutSceneTraceTest, TheSceneRunsTheSameFrameByFrameOptimisedOrNot) {
  const std::vector<std::string> lines = runScene();
  ASSERT_GT(lines.size(), 100u);
  // Loaded in the first frame (no fade before it), two first frames, play
  // until the skip at frame 100, then the ending's timeline back to idle.
  std::string states;
  for (const std::string& l : lines) {
    if (l[0] == ' ') continue;
    const char state = l[5];
    if (states.empty() || states.back() != state) states += state;
  }
  EXPECT_EQ(states, "34560");
  auto frame = [&](const char* number) {
    for (const std::string& l : lines) {
      if (l.rfind(number, 0) == 0) return l;
    }
    return std::string();
  };
  EXPECT_EQ(frame("100 ").substr(0, 13), "100 s6 n100 h") << "skipped at frame 100";
  EXPECT_STREQ(Game::gameSystem->mPauseReason, "moviePl:donecall");
  // The actor and the camera move while the scene plays; the game camera
  // takes the studio's view and gets its own back at the end.
  auto field = [](const std::string& l, const char* label) {
    const std::size_t at = l.find(label);
    return at == std::string::npos ? std::string() : l.substr(at, 30);
  };
  const std::string early = frame("020 ");
  const std::string later = frame("060 ");
  EXPECT_NE(field(early, " a "), field(later, " a "));
  EXPECT_NE(field(early, " c "), field(later, " c "));
  EXPECT_NE(field(lines.back(), " c "), field(later, " c "));
  EXPECT_EQ(field(lines.back(), " c "), " c 3f800000 00000000 00000000 ") << "the world's own view at the end";
  // Nothing in a cut scene draws from the simulation stream.
  for (const std::string& l : lines) {
    if (l[0] != ' ') {
      EXPECT_EQ(field(l, " rng "), " rng 00000007") << l.substr(0, 3);
    }
  }

  const std::string text = joinedLines(lines);
  const test_support::ProcessResult run = test_support::run_process({QUISTAL_CUTSCENE_TRACE_O0});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(sceneLines(run.out), text);
}

}  // namespace

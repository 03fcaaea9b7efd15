// Prints the cut-scene trace, one "scene " line a frame, for the test that
// compares it with the optimised build's.
#include <cstdio>

#include "sysVTU/CutScene/determinism/CutSceneTraceScene.h"

namespace {

class CutSceneTracePrint : public cutscene_trace::CutSceneTraceTest {};

TEST_F(CutSceneTracePrint, Scene) {
  const std::string text = joinedLines(runScene());
  std::fputs(text.c_str(), stdout);
  std::fflush(stdout);
}

}  // namespace

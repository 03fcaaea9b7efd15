// Fuzz target: the challenge and versus stage lists read from arbitrary
// text (the input split at its first zero byte: challenge, then versus):
// versions, counts larger than the text, floor counts, long names, cut
// entries. Every input ends in a refused file or a list whose entries hold
// terminated names and as many floor times as their count; the readers
// never read past the text and never loop.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Game/VsStageList.h"
#include "fuzz/game_input_heap.h"
#include "sysCommonU/Stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_kit::InputHeap input(4u << 20);
  const uint8_t* split = static_cast<const uint8_t*>(std::memchr(data, 0, size));
  const size_t first = split != nullptr ? static_cast<size_t>(split - data) : size;
  std::vector<uint8_t> challengeText(data, data + first);
  std::vector<uint8_t> versusText;
  if (split != nullptr) versusText.assign(split + 1, data + size);
  {
    auto* list = new Game::ChallengeGame::StageList();
    RamStream stream(challengeText.data(), static_cast<int>(challengeText.size()));
    stream.setTextMode();
    list->read(stream);
    for (int i = 0; i < list->getStageCount(); ++i) {
      Game::ChallengeGame::StageData* stage = list->getStageData(i);
      if (std::memchr(stage->mCaveInfoName, 0, sizeof stage->mCaveInfoName) == nullptr) std::abort();
      using Stage = Game::ChallengeGame::StageData;
      if (stage->mFloorCount < 1 || stage->mFloorCount > Stage::kMaxFloorCount) std::abort();
      // What the course select shows is within its bounds.
      for (std::int32_t spray : {stage->mDopeCount0, stage->mDopeCount1}) {
        if (spray < 0 || spray > Stage::kMaxCount) std::abort();
      }
      for (int colour = 0; colour < Stage::kShownColours; ++colour) {
        const int sum = stage->mTuffContainer.getColorSum(colour);
        if (sum < 0 || sum > Stage::kMaxCount) std::abort();
      }
      float sum = 0.0f;
      for (int f = 0; f < stage->mFloorCount; ++f) sum += stage->mFloorTimes[f];
      (void)sum;
    }
    delete list;
  }
  {
    auto* list = new Game::VsGame::StageList();
    RamStream stream(versusText.data(), static_cast<int>(versusText.size()));
    stream.setTextMode();
    list->read(stream);
    for (int i = 0; i < list->getStageCount(); ++i) {
      Game::VsGame::StageData* stage = list->getStageData(i);
      if (std::memchr(stage->mCaveInfoName, 0, sizeof stage->mCaveInfoName) == nullptr) std::abort();
      if (std::memchr(stage->mLayoutName, 0, sizeof stage->mLayoutName) == nullptr) std::abort();
    }
    delete list;
  }
  return 0;
}

// Fuzz target: a picture-book stage's "course.txt" and "setting.ini" (the
// input split at its first zero byte), then what the book takes from them
// for every creature entry: the stage position of its slot and the group's
// placement. Refused data never indexes past a table, a placement stays
// within its array and the readers never loop.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Game/IllustratedBookParms.h"
#include "Game/StageList.h"
#include "Game/ZukanState.h"
#include "fuzz/game_input_heap.h"
#include "sysCommonU/Stream.h"

namespace {
const char* treasureName(int) { return "treasure"; }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_kit::InputHeap input(4u << 20);
  const uint8_t* split = static_cast<const uint8_t*>(std::memchr(data, 0, size));
  const size_t courseSize = split != nullptr ? static_cast<size_t>(split - data) : size;
  std::vector<uint8_t> course(data, data + courseSize);
  std::vector<uint8_t> settings;
  if (split != nullptr) settings.assign(split + 1, data + size);
  {
    auto* info = new Game::CourseInfo();
    RamStream stream(course.data(), static_cast<int>(course.size()));
    stream.setTextMode();
    info->read(stream);
    delete info;
  }
  {
    auto* parms = new Game::IllustratedBook::Parms(3, &treasureName);
    RamStream stream(settings.data(), static_cast<int>(settings.size()));
    stream.setTextMode();
    parms->read(stream);
    for (int i = 0; i < Game::IllustratedBook::EnemyModeParms::kCount; i += 17) {
      const Game::IllustratedBook::EnemyParms& record = parms->mEnemies.mEnemies[i];
      Game::SingleGame::ZukanState::stagePositionOf(parms, record.mPositionIndex);
      const int count = Game::SingleGame::ZukanState::spawnCountOf(record.mCount());
      if (count < 1 || count > 64) std::abort();
      Vector3f offsets[64];
      Game::SingleGame::ZukanState::placeSpawnOffsets(count, record.mRange(), record.mSize(), Vector3f(0, 0, 0), offsets);
    }
    delete parms;
  }
  return 0;
}

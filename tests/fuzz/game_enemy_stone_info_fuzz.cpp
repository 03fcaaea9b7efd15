// Fuzz target: "enemyStoneInfo.txt", the petrification layout, from text of
// any shape (counts beyond the pieces given, cut pieces, kinds other than
// 0 and 1, names longer than the field, numbers of any size). A layout the
// reader takes is then lent pieces from a pool and run through growth,
// fit, crumble and a forced death, on joints the model stand-in has for
// some names; nothing loops and nothing reads outside the layout.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Game/EnemyStone.h"
#include "fuzz/game_input_heap.h"
#include "plugProjectGorvathU/EnemyProbe.h"
#include "sysCommonU/Stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fuzz_kit::InputHeap input_heap(1u << 21);
  std::vector<uint8_t> bytes(data, data + size);
  RamStream stream(bytes.data(), static_cast<int>(bytes.size()));
  stream.setTextMode();
  auto* info = new Game::EnemyStone::StoneInfo();
  if (info->read(stream, "enemyStoneInfo.txt") && info->mCount > 0) {
    Probe::config().mJoints.clear();
    Probe::config().mJoints["j0"] = Matrix34{{{1, 0, 0, 1}, {0, 1, 0, 2}, {0, 0, 1, 3}}};
    auto* mgr = new Game::EnemyStone::Mgr();
    mgr->loadResource();
    Game::EnemyStone::stoneMgr = mgr;
    auto* enemy = new Probe::Obj();
    auto* stone = new Game::EnemyStone::Obj(enemy, info);
    if (stone->start()) {
      for (int i = 0; i < 40; ++i) stone->update();
      stone->startShake();
      for (int i = 0; i < 20; ++i) stone->update();
      mgr->draw(nullptr);
      stone->forceDead();
    }
    Game::EnemyStone::stoneMgr = nullptr;
    Probe::config().mJoints.clear();
  }
  return 0;
}

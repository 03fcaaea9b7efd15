// Fuzz target: the statistics block of a play-data body (the enemy
// statistics, then the birth and the death counters) in binary form (the
// first input byte even) or as text. A stored enemy count other than the
// kind count is refused before an entry is read; every read stops at the
// end of the input; what was read answers every index within its table
// and writes back to a block that reads again the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "Game/BirthMgr.h"
#include "Game/TekiStat.h"
#include "fuzz/game_input_heap.h"
#include "sysCommonU/Stream.h"
#include "sysCommonU/SysPanic.h"

namespace {

void ignorePanic(const char*, int, const char*) {}

std::vector<int> counters() {
  std::vector<int> values;
  for (int i = 0; i < Game::BirthMgr::kCount; ++i) {
    values.push_back(Game::BirthMgr::getCave(i));
    values.push_back(Game::BirthMgr::getDay(i));
    values.push_back(Game::BirthMgr::getTotal(i));
  }
  for (int i = 0; i < Game::DeathMgr::kCount; ++i) {
    values.push_back(Game::DeathMgr::getCave(i));
    values.push_back(Game::DeathMgr::getDay(i));
    values.push_back(Game::DeathMgr::getTotal(i));
  }
  return values;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const fuzz_kit::InputHeap heap(1u << 20);
  Sys::PanicHook previous = Sys::setPanicHook(&ignorePanic);
  const bool text = (data[0] & 1) != 0;
  std::vector<std::uint8_t> block(data + 1, data + size);
  block.push_back(0);
  Game::BirthMgr::clear();
  Game::DeathMgr::clear();

  auto* teki = new Game::TekiStat::Mgr();
  RamStream in(block.data(), static_cast<int>(block.size() - 1));
  if (text) in.setTextMode();
  const bool taken = teki->read(in);
  if (!taken && in.mPosition > 4 && !text) std::abort();
  if (taken) {
    Game::BirthMgr::read(in);
    Game::DeathMgr::read(in);
  }
  if (!in.hasFailed() && taken) {
    for (int kind = 0; kind < Game::TekiStat::Mgr::kCount; ++kind) (void)teki->getTekiInfo(kind)->isMet();
    (void)teki->findNewlyMet();
    const std::vector<int> before = counters();
    std::vector<std::uint8_t> out(4 + Game::TekiStat::Mgr::kCount * 9 + 42 * 4);
    RamStream written(out.data(), static_cast<int>(out.size()));
    teki->write(written);
    Game::BirthMgr::write(written);
    Game::DeathMgr::write(written);
    if (written.hasFailed()) std::abort();
    Game::BirthMgr::clear();
    Game::DeathMgr::clear();
    auto* again = new Game::TekiStat::Mgr();
    RamStream back(out.data(), written.mPosition);
    if (!again->read(back)) std::abort();
    Game::BirthMgr::read(back);
    Game::DeathMgr::read(back);
    if (back.hasFailed() || counters() != before) std::abort();
    delete again;
  }
  delete teki;
  Game::BirthMgr::clear();
  Game::DeathMgr::clear();
  Sys::setPanicHook(previous);
  return 0;
}

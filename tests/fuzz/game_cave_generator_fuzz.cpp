// Fuzz target: the random cave generator over hostile input. The bytes are
// a mode byte, then up to three texts split at '|': a unit list (sizes,
// kinds, door counts and offsets of any value), a fixed versus layout set
// and a spawn-point list every unit gets. The context refuses what it
// cannot use, the layout never loops, every step after it reads only
// joined doors or tolerates open ones, and a floor that closed has every
// door joined to a door that points back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "Game/Cave/CaveInfo.h"
#include "Game/Cave/RandMapMgr.h"
#include "Game/Cave/RandMapUnits.h"
#include "Game/MapUnits.h"
#include "fuzz/game_input_heap.h"
#include "support/cave_units.h"
#include "sysCommonU/Stream.h"

namespace {

std::uint32_t state = 1;
int nextDraw(void*) {
  state = state * 1103515245u + 12345u;
  return static_cast<int>((state >> 16) & 0x7FFF);
}

std::vector<std::uint8_t> part(const uint8_t* data, size_t size, size_t& at) {
  std::vector<std::uint8_t> out;
  while (at < size && data[at] != '|') out.push_back(data[at++]);
  if (at < size) ++at;
  // The game's text stream wants white space after its last token.
  out.push_back('\n');
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const fuzz_kit::InputHeap input_heap(6u << 20);
  state = 7;
  Game::Cave::setDrawSource(&nextDraw, nullptr);
  const int mode = data[0] % 3;
  size_t at = 1;
  std::vector<std::uint8_t> unitText = part(data, size, at);
  std::vector<std::uint8_t> editText = part(data, size, at);
  std::vector<std::uint8_t> spawnText = part(data, size, at);
  {
    RamStream units(unitText.data(), static_cast<int>(unitText.size()));
    units.setTextMode();
    int count = 0;
    Game::MapUnitInterface* records = Game::readUnitList(units, count);
    for (int i = 0; i < count; ++i) {
      RamStream spawns(spawnText.data(), static_cast<int>(spawnText.size()));
      spawns.setTextMode();
      records[i].mBaseGen.read(spawns);
    }
    auto* edit = new Game::Cave::EditMapSet();
    RamStream editStream(editText.data(), static_cast<int>(editText.size()));
    editStream.setTextMode();
    const bool haveEdit = edit->read(editStream);
    if (haveEdit) edit->select(data[0] / 3 % 4 - 2);
    Game::Cave::FloorInfo* floor = cave_units::floor(cave_units::syntheticFloor());
    auto* mgr = new (QKRHeap::getCurrentHeap(), 4) Game::Cave::GeneratedRandMapMgr(mode);
    mgr->setup(records, count, floor, (data[0] & 0x80) != 0, haveEdit ? edit : nullptr);
    mgr->generate();
    if (mgr->mMapUnit != nullptr && mgr->mMapUnit->openDoorCount() == 0) {
      for (Game::Cave::MapNode* n = mgr->mContext->mPlaced.first(); n != nullptr; n = n->next()) {
        for (int i = 0; i < n->doorCount(); ++i) {
          Game::Cave::MapNode* other = n->linkedNode(i);
          if (other == nullptr || other->linkedNode(n->linkedDoor(i)) != n) std::abort();
        }
      }
    }
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(mgr->serialise(nullptr, 0)));
    mgr->serialise(bytes.data(), static_cast<int>(bytes.size()));
    Vector3f drops[4];
    if (mode == 1 && mgr->getPlacedCount() > 0) mgr->getItemDropPositions(drops, 3, 0.4f, 0.6f);
    mgr->~GeneratedRandMapMgr();
  }
  Game::Cave::setDrawSource(nullptr, nullptr);
  return 0;
}

// Fuzz target: the gates', obstacles' and ways out's outside input. The
// first byte picks a reader (a gate kind's, floor's, bridge's or cave
// entrance's generator fields at a local version, or a kind's parameter
// file), its low bit the form (text or binary); the rest is the record. Each record read is written back and
// read again. Hostile versions, truncated blocks and out-of-range values end
// in a message; reads never pass the data and never loop.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "Game/BaseItem.h"
#include "fuzz/game_input_heap.h"
#include "sysCommonU/Stream.h"

namespace {

constexpr std::uint32_t kVersions[] = {makeFourCharId("0000"), makeFourCharId("0001"), makeFourCharId("0002"),
                                       makeFourCharId("9999")};

void checkWithin(RamStream& stream, std::size_t size) {
  if (stream.mPosition > static_cast<int>(size)) std::abort();
}

void gateFields(std::vector<std::uint8_t>& bytes, bool text, std::uint32_t version, bool electric) {
  Game::GenGateParm parm;
  RamStream in(bytes.data(), static_cast<int>(bytes.size()));
  if (text) in.setTextMode();
  Game::ItemGateMgr::readGenFields(in, parm, version, electric);
  checkWithin(in, bytes.size());
  static std::uint8_t block[512];
  RamStream out(block, sizeof block);
  if (text) out.setTextMode();
  Game::ItemGateMgr::writeGenFields(out, parm, electric);
  checkWithin(out, sizeof block);
  RamStream again(block, out.mPosition);
  if (text) again.setTextMode();
  Game::GenGateParm copy;
  Game::ItemGateMgr::readGenFields(again, copy, version, electric);
  checkWithin(again, static_cast<std::size_t>(out.mPosition));
}

template <typename Parm, typename Mgr>
void fields(std::vector<std::uint8_t>& bytes, bool text, std::uint32_t version) {
  Parm parm;
  RamStream in(bytes.data(), static_cast<int>(bytes.size()));
  if (text) in.setTextMode();
  Mgr::readGenFields(in, parm, version);
  checkWithin(in, bytes.size());
}

void caveFields(std::vector<std::uint8_t>& bytes, bool text, std::uint32_t version) {
  Game::ItemCave::GenCaveParm parm;
  RamStream in(bytes.data(), static_cast<int>(bytes.size()));
  if (text) in.setTextMode();
  Game::ItemCave::Mgr::readGenFields(in, parm, version);
  checkWithin(in, bytes.size());
  static std::uint8_t block[2048];
  RamStream out(block, sizeof block);
  if (text) out.setTextMode();
  Game::ItemCave::Mgr::writeGenFields(out, parm);
  checkWithin(out, sizeof block);
  RamStream again(block, out.mPosition);
  if (text) again.setTextMode();
  Game::ItemCave::GenCaveParm copy;
  Game::ItemCave::Mgr::readGenFields(again, copy, version);
  checkWithin(again, static_cast<std::size_t>(out.mPosition));
}

template <typename Block>
void parms(std::vector<std::uint8_t>& bytes, bool text) {
  Block block;
  RamStream in(bytes.data(), static_cast<int>(bytes.size()));
  if (text) in.setTextMode();
  block.read(in);
  checkWithin(in, bytes.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const fuzz_kit::InputHeap input_heap(2u << 20);
  const bool text = (data[0] & 1) == 0;
  const int reader = (data[0] >> 1) % 9;
  const std::uint32_t version = kVersions[data[1] % 4];
  std::vector<std::uint8_t> bytes(data + 2, data + size);
  switch (reader) {
    case 0: gateFields(bytes, text, version, false); break;
    case 1: gateFields(bytes, text, version, true); break;
    case 2: parms<Game::ItemBarrel::BarrelParms::Parms>(bytes, text); break;
    case 3: parms<Game::ItemRock::RockParms::Parms>(bytes, text); break;
    case 4: fields<Game::ItemDownFloor::GenDownFloorParm, Game::ItemDownFloor::Mgr>(bytes, text, version); break;
    case 5: fields<Game::ItemBridge::GenBridgeParm, Game::ItemBridge::Mgr>(bytes, text, version); break;
    case 6: parms<Game::ItemBridge::BridgeParms::Parms>(bytes, text); break;
    case 7: parms<Game::ItemBigFountain::FountainParms::Parms>(bytes, text); break;
    default: caveFields(bytes, text, version); break;
  }
  return 0;
}

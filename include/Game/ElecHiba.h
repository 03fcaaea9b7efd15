// File: Game/ElecHiba.h
//
// The ElecHiba (enemy type 22): an electric gate of two posts, placed as a
// pair by one birth, that discharges an arc between them on a timer. Here:
// the settings a generator keeps for each placement
// (`Game::ElecHiba::Generator`), read and written with the generator file.
// Game thread only.
#pragma once

#include <cstdint>

#include "Game/EnemyMgrBase.h"

namespace Game::ElecHiba {

// The placement's value as the posts receive it at birth.
struct InitialSetting {
  float mDistance = 100.0f;
};

// Version "0000": the distance.
class Generator : public EnemyGeneratorBase {
 public:
  Generator() : EnemyGeneratorBase("電撃ヒバジェネレータ") { mVersion.setID(makeFourCharId("0000")); }
  void write(Stream& stream) override;
  void read(Stream& stream) override;
  std::uint32_t getVersion() override { return makeFourCharId("0000"); }
  void* getInitialSetting() override { return &mSetting; }

  InitialSetting mSetting;
};

}  // namespace Game::ElecHiba

// File: Game/Rock.h
//
// The rock family: the falling rock (enemy type 19), which waits unseen
// above a spot, grows in the air and falls on what comes near, and the
// rolling stone (type 74) that other enemies spit. Here: the settings a
// generator keeps for each placement of a falling rock
// (`Game::Rock::Generator`), read and written with the generator file.
// Game thread only.
#pragma once

#include <cstdint>

#include "Game/EnemyMgrBase.h"

namespace Game::Rock {

// The placement's values as the rock receives them at birth.
struct InitialSetting {
  float mVelocity = 100.0f;
  float mOffset = 500.0f;
  float mScale = 0.4f;
};

// Version "0000": velocity, offset and scale.
class Generator : public EnemyGeneratorBase {
 public:
  Generator() : EnemyGeneratorBase("落石ジェネレータ") { mVersion.setID(makeFourCharId("0000")); }
  void write(Stream& stream) override;
  void read(Stream& stream) override;
  std::uint32_t getVersion() override { return makeFourCharId("0000"); }
  void* getInitialSetting() override { return &mSetting; }

  InitialSetting mSetting;
};

}  // namespace Game::Rock

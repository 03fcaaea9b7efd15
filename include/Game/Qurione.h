// File: Game/Qurione.h
//
// The Qurione (enemy type 16): a small glowing flyer carrying an egg that
// flies its lane back and forth once a captain or a Tufflet is in view.
// Here: the settings a generator keeps for each placement
// (`Game::Qurione::Generator`), read and written with the generator file.
// Game thread only.
#pragma once

#include <cstdint>

#include "Game/EnemyMgrBase.h"

namespace Game::Qurione {

// The placement's values as the Qurione receives them at birth: the
// length of one flight and the distance between its two lanes.
struct InitialSetting {
  float mFly = 200.0f;
  float mSlide = 30.0f;
};

// Version "0000": fly and slide.
class Generator : public EnemyGeneratorBase {
 public:
  Generator() : EnemyGeneratorBase("クリオネジェネレータ") { mVersion.setID(makeFourCharId("0000")); }
  void write(Stream& stream) override;
  void read(Stream& stream) override;
  std::uint32_t getVersion() override { return makeFourCharId("0000"); }
  void* getInitialSetting() override { return &mSetting; }

  InitialSetting mSetting;
};

}  // namespace Game::Qurione

// File: Game/GameStateSound.h
//
// What the game states of play (the story's day and cave states, the
// versus and challenge state) tell the sound layer each frame: the
// tufflet-number layer of the current music, and the random voice of a
// plant creature that the current game scene allows now and then. Sound
// only: nothing here draws from the simulation's generator or changes
// the game. Game thread.
#pragma once

#include <cstdint>

namespace TSSystem {
class DirectorBase;
}  // namespace TSSystem

namespace Game {

// A run with the tick trace prints a "music tick T <name> on" (or "off")
// line when `director` was switched on (or off) by the call just made;
// `wasOn` is whether it was on before that call. Nothing for no director.
void traceMusicSwitch(const char* name, const TSSystem::DirectorBase* director, bool wasOn);

// The current music's tufflet-number director on while a tufflet has died
// since the death counter was last cleared (the state's start) and at most
// nine are alive on the field, off otherwise. Nothing without a sound
// scene or where the music has no such director. Traced as "number".
void directTuffletNumberMusic();

// The random voice: every kInterval frames of running play the current
// game sound scene is asked (`allowRandomVoice`); on a yes the next living
// plant creature after the one that spoke last, in the plant-creature
// manager's order, starts voice 10302. A run with the tick trace prints a
// "voice tick T 10302 tuff I S" line for each start (the creature's slot,
// 1 when a sound resulted).
class RandomVoice {
 public:
  static constexpr std::int32_t kInterval = 60;
  static constexpr std::int32_t kVoice = 10302;

  // One frame; `playing` is false while a pause, a cut scene or a menu
  // holds play, which holds the count too. Answers the slot of the plant
  // creature that was asked to speak, or -1.
  int update(bool playing);
  void reset() {
    mFrames = 0;
    mLast = -1;
  }

  std::int32_t mFrames = 0;
  // The slot that spoke last (-1: none yet).
  std::int32_t mLast = -1;
};

}  // namespace Game

// File: cw/ScreenSound.h
//
// The screens' interface sound cues: each starts one system sound effect
// by its id and forgets the handle; the versus jingles play on the global
// scene's jingle stream instead. Stateless; one global instance. Game
// thread.
#pragma once

#include <cstdint>

namespace cw::Screen {

class ScreenSound {
 public:
  void play(std::uint32_t id);
  void lifeAlarm() { play(6169); }
  void sunTick() { play(6165); }
  // Also the current sound scene's noon change of its ambience.
  void sunNoon();
  void cursor() { play(6144); }
  void pageChange() { play(6145); }
  void choiceCursor() { play(6146); }
  void windowOpen() { play(6147); }
  void windowClose() { play(6148); }
  void containerMove(bool in) { play(in ? 4128 : 6150); }
  void decide() { play(6151); }
  void mapScroll() { play(4106); }
  void caveEntryOpen() { play(6161); }
  void saveNotice() { play(16390); }
  void infoWindowOpen() { play(6161); }
  void pokoCounterIn() { play(6163); }
  void pokoCounterOut() { play(6173); }
  void pokoCount() { play(6164); }
  void finalMessageOpen() { play(6161); }
  void sprayCountUp() { play(6194); }
  void challengeTick() { play(6185); }
  void sensorGet() { play(6270); }
  void sensorLamp() { play(6278); }
  void sensorComplete() { play(6273); }
  void sprayAppear() { play(6272); }
  void titleClash() { play(4235); }
  void vsMarble() { play(6281); }
  // The jingle, then the current scene's sequences stopped (2 frames) and
  // the system sounds muted.
  void vsJingleA() { vsJingle(0xC0011043); }
  void vsJingleB() { vsJingle(0xC0011044); }
  void vsJingleAB() { vsJingle(0xC0011045); }
  void menuTimer() { play(6291); }
  // The falling title letters and the life gauge's flip have no sound.
  void titleFall() {}
  void lifeFlip() {}

 private:
  void vsJingle(std::uint32_t streamId);
};

extern ScreenSound screenSound;

}  // namespace cw::Screen

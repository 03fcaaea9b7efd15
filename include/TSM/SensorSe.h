// File: TSM/SensorSe.h
//
// The treasure sensor's sounds: a beep whose volume, pitch and port follow
// the signal strength (0..1), and the pings of the sensor's searching
// states at their own random cadence; both are quieter while a boss theme
// plays. The ping's cadence is program-wide. Game thread.
#pragma once

#include <cstdint>

class QAISound;

namespace TSM {

struct SensorBeep {
  float volume;
  std::uint16_t port;  // port 12
  bool highPitch;      // pitch 1.04
};
// The beep at signal x before the boss-theme duck.
SensorBeep sensorBeepAt(float x);
// The duck while a boss theme plays at volume v > 0: 1 - 0.7 v; else 1.
float bossThemeDuck();

// System sound 6260 at signal x; null when it does not start.
QAISound* startSensorBeep(float x);
// Once a frame: pings (system sound 6279) in the sensor's states 3 and 4
// every 53 to 68 and 10 or 11 frames; x is the signal strength.
QAISound* updateSensorPing(int state, float lampBlend, float x);

// The program-wide ping cadence.
struct SensorPing {
  std::uint16_t mCounter = 0;
  std::uint16_t mInterval = 0;
};
SensorPing& sensorPing();

}  // namespace TSM

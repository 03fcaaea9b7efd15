// File: TSM/SensorSe.h
//
// The treasure sensor's sounds: a beep whose pitch follows the closeness,
// and the ping that follows the sensor's state and lamp every frame. This
// first version counts the beeps and keeps the last values for the HUD's
// tests and traces; the positional sound helpers play them. Game thread.
#pragma once

namespace TSM {

struct SensorSeLog {
  int mBeeps = 0;
  float mLastCloseness = 0.0f;
  int mPingState = 0;
  float mPingBlend = 0.0f;
  float mPingCloseness = 0.0f;
};
SensorSeLog& sensorSeLog();

void startSensorBeep(float closeness);
void updateSensorPing(int state, float lampBlend, float closeness);

}  // namespace TSM

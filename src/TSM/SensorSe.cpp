// The treasure sensor's sounds (counted).
#include "TSM/SensorSe.h"

namespace TSM {

SensorSeLog& sensorSeLog() {
  static SensorSeLog log;
  return log;
}

void startSensorBeep(float closeness) {
  SensorSeLog& log = sensorSeLog();
  ++log.mBeeps;
  log.mLastCloseness = closeness;
}

void updateSensorPing(int state, float lampBlend, float closeness) {
  SensorSeLog& log = sensorSeLog();
  log.mPingState = state;
  log.mPingBlend = lampBlend;
  log.mPingCloseness = closeness;
}

}  // namespace TSM

// File: Game/GameLightMgr.h
//
// The game world's light settings as an area's light file gives them: a
// version ("0001", or the older "0000" without the flashlight-off set), the
// flashlight flag, then for a sun area the sun's move block and, per time
// of day (night, morning, day, evening, demo), the main, sub, specular,
// ambient and fog colours, the fog range and the shadow colour; for a
// flashlight area (caves) the flashlight-on set (move block, two spots
// with their colours and cut-offs, specular, ambient, fog and shadow) and
// in "0001" the flashlight-off set. Driving the lights from them each
// frame comes with the lights of the game sections. Game thread only.
#pragma once

#include <cstdint>

#include "Quarto/QKernel/QKRHeap.h"
#include "sysCommonU/Parameters.h"

class Stream;

namespace Game {

struct GameLightColor : public Parameters {
  GameLightColor(int r, int g, int b, int a);
  Parm<int> mRed, mGreen, mBlue, mAlpha;
};

struct GameLightFog : public Parameters {
  GameLightFog();
  Parm<float> mStart, mEnd;
};

struct GameLightMove : public Parameters {
  explicit GameLightMove(float distance);
  Parm<float> mDistance, mSunrise, mSunset;
};

struct GameLightSpot : public Parameters {
  GameLightSpot();
  Parm<float> mCutoff;
};

struct GameLightTimeSetting {
  GameLightTimeSetting();
  void read(Stream& stream);
  GameLightColor mMain, mSub, mSpecular, mAmbient, mFogColor;
  GameLightFog mFog;
  GameLightColor mShadow;
};

struct GameLightSpotSetting {
  GameLightSpotSetting();
  void read(Stream& stream);
  GameLightMove mMove;
  GameLightColor mSpot1;
  GameLightSpot mSpot1Parms;
  GameLightColor mSpot2;
  GameLightSpot mSpot2Parms;
  GameLightColor mSpecular, mAmbient, mFogColor;
  GameLightFog mFog;
  GameLightColor mShadow;
};

class GameLightMgr : public QKRHeapObject {
 public:
  static constexpr int kTimeSettings = 5;

  // A version other than "0000" and "0001" stops with "Unknown version
  // [%08x]".
  void read(Stream& stream);

  std::uint32_t mVersion = 0;
  std::uint8_t mIsFlashlightArea = 0;
  GameLightMove mSunMove{20000.0f};
  GameLightTimeSetting mTimes[kTimeSettings];
  GameLightSpotSetting mFlashlightOn;
  GameLightSpotSetting mFlashlightOff;
  int mReadCount = 0;
  // The colours the lights show this frame (r, g, b, a): the ambient
  // light and the main light; particles tinted by the light read them.
  std::uint8_t mAmbientColor[4] = {0, 0, 0, 255};
  std::uint8_t mMainLightColor[4] = {0, 0, 0, 255};
};

}  // namespace Game

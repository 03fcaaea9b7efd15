// File: Game/GameLightMgr.h
//
// The game world's light settings as an area's light file gives them: a
// version ("0001", or the older "0000" without the flashlight-off set), the
// flashlight flag, then for a sun area the sun's move block and, per time
// of day (night, morning, day, evening, demo), the main, sub, specular,
// ambient and fog colours, the fog range and the shadow colour; for a
// flashlight area (caves) the flashlight-on set (move block, two spots
// with their colours and cut-offs, specular, ambient, fog and shadow) and
// in "0001" the flashlight-off set. The manager drives its main, sub and
// specular lights, the ambient colour, the fog and the shadow colour from
// them each frame: sun areas by the time of day, flashlight areas by
// whether the first captain owns the flashlight; short event lights (a
// pool of ten) brighten or tint chosen colours for a while. Game thread.
#pragma once

#include <cstdint>

#include "Quarto/QKernel/QKRHeap.h"
#include "sysCommonU/BoundBox.h"
#include "sysCommonU/Parameters.h"
#include "sysCommonU/Vector3.h"
#include "sysVTU/FogMgr.h"
#include "sysVTU/Light.h"

class Stream;
class Viewport;

class Camera;

namespace Game {

class TimeMgr;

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

// An event light's request: mode (0x01 released, 0x02 the colour is a
// factor of the current colours, 0x08 the strength falls off with the
// camera's distance from the position within the radius), the targets
// (0x01 main, 0x02 sub, 0x04 specular, 0x08 ambient, 0x10 fog colour and
// range, 0x20 shadow), the colour (0..255 or factors), the fade times in
// seconds and the fog range it moves to.
struct GameLightEventArg {
  std::uint8_t mMode = 0;
  std::uint8_t mTargets = 0;
  float mColour[3] = {0.0f, 0.0f, 0.0f};
  float mFadeIn = 1.0f;
  float mFadeOut = 1.0f;
  float mFogStart = 1000.0f;
  float mFogEnd = 15000.0f;
  const Vector3f* mPosition = nullptr;
  float mRadius = 0.0f;
};

struct GameLightEventNode : public GameLightEventArg {
  enum State : std::int32_t { kFinished = 0, kFadeIn = 1, kHeld = 2, kFadeOut = 3 };
  float mTimer = 0.0f;
  float mLevel = 0.0f;
  float mReleaseLevel = 0.0f;
  std::int32_t mState = kFinished;
  // Raised each time the record is handed out.
  std::uint32_t mGeneration = 0;
  GameLightEventNode* mNext = nullptr;
};

// What an event light's owner keeps: the record and the generation it was
// handed out with. A handle whose record was recycled since reaches
// nothing.
struct GameLightEventHandle {
  GameLightEventNode* mNode = nullptr;
  std::uint32_t mGeneration = 0;
  explicit operator bool() const { return mNode != nullptr; }
};

class GameLightMgr : public LightMgr {
 public:
  static constexpr int kTimeSettings = 5;
  static constexpr int kEventLights = 10;
  static constexpr std::uint8_t kEventReleased = 0x01;
  static constexpr std::uint8_t kEventFactor = 0x02;
  static constexpr std::uint8_t kEventDistance = 0x08;
  enum Target : std::uint8_t {
    kTargetMain = 0x01,
    kTargetSub = 0x02,
    kTargetSpecular = 0x04,
    kTargetAmbient = 0x08,
    kTargetFog = 0x10,
    kTargetShadow = 0x20,
  };

  explicit GameLightMgr(const char* name = "ゲームライトマネージャ");
  ~GameLightMgr() override;

  // A version other than "0000" and "0001" stops with "Unknown version
  // [%08x]".
  void read(Stream& stream);
  // The light file in text mode.
  void loadSettings(Stream& stream);

  // Once a frame: the colours, the fog and the shadow colour from the
  // settings, then the event lights.
  void update() override;
  // The lights for the viewport's camera, then the VX lights and fog.
  void setViewport(Viewport* viewport);

  // The first free record, or an empty handle when all ten are in use.
  GameLightEventHandle startEventLight(const GameLightEventArg& arg);
  // Ends a held light; nothing when the handle's record has been handed
  // out again since, or has finished.
  void releaseEventLight(const GameLightEventHandle& handle);
  bool isEventLightLive(const GameLightEventHandle& handle) const;
  int getActiveEventCount() const;

  // The settings.
  std::uint32_t mVersion = 0;
  std::uint8_t mIsFlashlightArea = 0;
  GameLightMove mSunMove{20000.0f};
  GameLightTimeSetting mTimes[kTimeSettings];
  GameLightSpotSetting mFlashlightOn;
  GameLightSpotSetting mFlashlightOff;
  int mReadCount = 0;

  // The lights.
  LightObj mMainLight;
  LightObj mSubLight;
  LightObj mSpecLight;
  FogMgr mFog;
  // Where the time of day and the camera come from (the section's).
  TimeMgr* mTimeMgr = nullptr;
  Camera* mCamera = nullptr;

  // This frame's colours (r, g, b, a): the ambient light and the main
  // light (particles tinted by the light read these two), the sub and
  // specular lights, the fog and the shadow; the fog range and the main
  // and sub lights' cut-offs.
  std::uint8_t mAmbientColor[4] = {0, 0, 0, 255};
  std::uint8_t mMainLightColor[4] = {0, 0, 0, 255};
  std::uint8_t mSubLightColor[4] = {255, 64, 64, 128};
  std::uint8_t mSpecLightColor[4] = {255, 255, 255, 255};
  std::uint8_t mFogColor[4] = {127, 127, 127, 255};
  Color4 mShadowColor{0, 0, 0, 160};
  float mFogStart = 1000.0f;
  float mFogEnd = 15000.0f;
  float mMainCutoff = 60.0f;
  float mSubCutoff = 60.0f;

  float mBlendFactor = 0.0f;
  // Bit 0 set at construction, bit 1 once the afternoon pulse ran.
  std::uint8_t mDayFlags = 1;
  float mFlashlightFactor = 0.0f;
  float mFlashlightEased = 0.0f;
  GameLightEventNode mEventPool[kEventLights];
  GameLightEventNode* mActiveEvents = nullptr;
  GameLightEventNode* mFreeEvents = nullptr;
  Vector3f mCameraPositions[2] = {};

 private:
  void updateFlashlight();
  void updateSun();
  void updateEvents();
  void applyTime(const GameLightTimeSetting& a, const GameLightTimeSetting& b, float t);
  void blend(const GameLightTimeSetting& a, const GameLightTimeSetting& b, const GameLightTimeSetting& c, float r);
};

// The halves-away-from-zero rounding of the light blends.
int roundHalfAway(float value);

}  // namespace Game

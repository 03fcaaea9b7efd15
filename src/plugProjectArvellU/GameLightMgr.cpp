// The light settings of an area read from its light file.
#include "Game/GameLightMgr.h"

#include "sysCommonU/Stream.h"
#include "sysCommonU/SysPanic.h"

namespace Game {

GameLightColor::GameLightColor(int r, int g, int b, int a)
    : Parameters("ColorParms"),
      mRed(this, makeFourCharId("u800"), "赤", r, 0, 255),
      mGreen(this, makeFourCharId("u801"), "緑", g, 0, 255),
      mBlue(this, makeFourCharId("u802"), "青", b, 0, 255),
      mAlpha(this, makeFourCharId("u803"), "アルファ", a, 0, 255) {}

GameLightFog::GameLightFog()
    : Parameters("GameFogParms"),
      mStart(this, makeFourCharId("f000"), "開始z値", 1000.0f, 0.0f, 15000.0f),
      mEnd(this, makeFourCharId("f001"), "終了z値", 15000.0f, 0.0f, 15000.0f) {}

GameLightMove::GameLightMove(float distance)
    : Parameters("MoveParms"),
      mDistance(this, makeFourCharId("f000"), "光源までの距離", distance, 0.0f, 30000.0f),
      mSunrise(this, makeFourCharId("f001"), "日の出角度", 20.0f, 0.0f, 360.0f),
      mSunset(this, makeFourCharId("f002"), "日の入角度", 160.0f, 0.0f, 360.0f) {}

GameLightSpot::GameLightSpot()
    : Parameters("SpotParms"), mCutoff(this, makeFourCharId("f000"), "カットオフ", 60.0f, 0.0f, 90.0f) {}

GameLightTimeSetting::GameLightTimeSetting()
    : mMain(200, 200, 200, 255),
      mSub(200, 200, 200, 255),
      mSpecular(255, 255, 255, 255),
      mAmbient(32, 32, 32, 255),
      mFogColor(127, 127, 127, 255),
      mShadow(32, 32, 32, 128) {}

void GameLightTimeSetting::read(Stream& stream) {
  Parameters* blocks[] = {&mMain, &mSub, &mSpecular, &mAmbient, &mFogColor, &mFog, &mShadow};
  for (Parameters* block : blocks) block->read(stream);
}

GameLightSpotSetting::GameLightSpotSetting()
    : mMove(1000.0f),
      mSpot1(155, 155, 155, 255),
      mSpot2(155, 155, 155, 255),
      mSpecular(255, 255, 255, 255),
      mAmbient(32, 32, 32, 255),
      mFogColor(127, 127, 127, 255),
      mShadow(32, 32, 32, 128) {}

void GameLightSpotSetting::read(Stream& stream) {
  Parameters* blocks[] = {&mMove,     &mSpot1,   &mSpot1Parms, &mSpot2, &mSpot2Parms,
                          &mSpecular, &mAmbient, &mFogColor,   &mFog,   &mShadow};
  for (Parameters* block : blocks) block->read(stream);
}

void GameLightMgr::read(Stream& stream) {
  FourCharId version;
  version.read(stream);
  mVersion = version.mId;
  if (mVersion != makeFourCharId("0000") && mVersion != makeFourCharId("0001")) {
    Sys::panic("gameLightMgr", __LINE__, "Unknown version [%08x]", mVersion);
    return;
  }
  mIsFlashlightArea = stream.readByte();
  if (mIsFlashlightArea != 0) {
    mFlashlightOn.read(stream);
    if (mVersion == makeFourCharId("0001")) mFlashlightOff.read(stream);
  } else {
    mSunMove.read(stream);
    for (GameLightTimeSetting& time : mTimes) time.read(stream);
  }
  ++mReadCount;
}

}  // namespace Game

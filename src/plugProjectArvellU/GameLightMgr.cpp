// The light settings of an area read from its light file.
#include "Game/GameLightMgr.h"

#include <cmath>

#include "Game/GameSystem.h"
#include "Game/PlayData.h"
#include "Game/TimeMgr.h"
#include "qstl/os/report.h"
#include "sysCommonU/Camera.h"
#include "sysCommonU/Stream.h"
#include "sysCommonU/SysMath.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/System.h"
#include "sysVTU/Viewport.h"

namespace Game {

namespace {

constexpr const char* kFile = "gameLightMgr";
constexpr float kPi = 3.1415927f;

// Clamps each channel, as a value held by a parameter may lie outside a byte.
void colourOf(const GameLightColor& c, std::uint8_t out[4]) {
  const int values[4] = {c.mRed(), c.mGreen(), c.mBlue(), c.mAlpha()};
  for (int i = 0; i < 4; ++i) out[i] = static_cast<std::uint8_t>(values[i] < 0 ? 0 : (values[i] > 255 ? 255 : values[i]));
}

std::uint8_t clampByte(int v) { return static_cast<std::uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v)); }

// Each channel is read before it is written, so out may be the same array as from, which
// updateEvents relies on. From 100 to 200 at t 0.25 gives 125; a t outside 0..1 is caught by the
// clamp.
void lerpColour(const std::uint8_t from[4], const std::uint8_t to[4], float t, std::uint8_t out[4]) {
  for (int i = 0; i < 4; ++i) {
    out[i] = clampByte(roundHalfAway(static_cast<float>(from[i]) + static_cast<float>(to[i] - from[i]) * t));
  }
}

// Clamps both settings to bytes before the blend, not just its result.
void lerpSetting(const GameLightColor& from, const GameLightColor& to, float t, std::uint8_t out[4]) {
  std::uint8_t a[4];
  std::uint8_t b[4];
  colourOf(from, a);
  colourOf(to, b);
  lerpColour(a, b, t, out);
}

float lerpFloat(float from, float to, float t) { return from + (to - from) * t; }

// (1 - cos(x pi)) / 2 with the table cosine.
float ease(float x) { return (1.0f - cosByTable(x * kPi)) * 0.5f; }

// Reads one block of the file. A distance, angle or fog range read as
// infinite or not a number (a text value past the float range, "inf",
// "nan", or such bits in a binary file) would carry into every blend; it
// is refused with one report line and the value keeps what it held.
void readBlock(Parameters& block, Stream& stream) {
  constexpr int kMostFloats = 4;
  float before[kMostFloats] = {};
  int count = 0;
  // Saves the float values in list order. The loop after the read counts in the same way, so
  // before[n] belongs to the nth float parameter.
  for (BaseParm* p = block.mHead; p != nullptr && count < kMostFloats; p = p->mNext) {
    if (auto* value = dynamic_cast<Parm<float>*>(p)) before[count++] = value->mValue;
  }
  block.read(stream);
  int index = 0;
  for (BaseParm* p = block.mHead; p != nullptr && index < count; p = p->mNext) {
    auto* value = dynamic_cast<Parm<float>*>(p);
    if (value == nullptr) continue;
    if (!std::isfinite(value->mValue)) {
      qstl::os::report("%s: the {%s} value of %s is not a finite number; %g is kept\n", kFile, value->mId.mStr, block.mName,
                       static_cast<double>(before[index]));
      value->mValue = before[index];
    }
    ++index;
  }
}

}  // namespace

int roundHalfAway(float value) {
  return value >= 0.0f ? static_cast<int>(value + 0.5f) : -static_cast<int>(-value + 0.5f);
}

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

// The ids are distinct only within a block; f000 also names the fog start and the spot cutoff.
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
  // The order is the order of the blocks in the file. They are read one after another from the
  // same stream, so a swap here would put one block's values into another.
  Parameters* blocks[] = {&mMain, &mSub, &mSpecular, &mAmbient, &mFogColor, &mFog, &mShadow};
  for (Parameters* block : blocks) readBlock(*block, stream);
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
  // Follows the file as well, with the movement first and each spot colour followed by its cutoff
  // block.
  Parameters* blocks[] = {&mMove,     &mSpot1,   &mSpot1Parms, &mSpot2, &mSpot2Parms,
                          &mSpecular, &mAmbient, &mFogColor,   &mFog,   &mShadow};
  for (Parameters* block : blocks) readBlock(*block, stream);
}

void GameLightMgr::read(Stream& stream) {
  FourCharId version;
  version.read(stream);
  mVersion = version.mId;
  // An unknown version stops the read before a setting is touched, and mReadCount does not rise.
  if (mVersion != makeFourCharId("0000") && mVersion != makeFourCharId("0001")) {
    Sys::panic("gameLightMgr", __LINE__, "Unknown version [%08x]", mVersion);
    return;
  }
  // This byte decides the layout of the rest of the file and, later, which branch update and
  // setViewport take.
  mIsFlashlightArea = stream.readByte();
  if (mIsFlashlightArea != 0) {
    mFlashlightOn.read(stream);
    // Version 0000 holds just the one flashlight setting, so mFlashlightOff keeps the values it
    // had.
    if (mVersion == makeFourCharId("0001")) mFlashlightOff.read(stream);
  } else {
    readBlock(mSunMove, stream);
    // The order in the file is the order updateSun expects: night, morning, day, evening.
    for (GameLightTimeSetting& time : mTimes) time.read(stream);
  }
  ++mReadCount;
}

}  // namespace Game

namespace Game {

GameLightMgr::GameLightMgr(const char* name)
    : LightMgr(name),
      // VX lights 0, 1 and 7 (the ids are light masks).
      mMainLight("メインライト", 0x01, LightObj::kSpot, 0xFFFFFFFFu),
      mSubLight("サブライト", 0x02, LightObj::kSpot, 0xFF404080u),
      mSpecLight("スペキュラ-ライト", 0x80, LightObj::kSpecular, 0xFFFFFFFFu) {
  mMainLight.mDirection = Vector3f(0.0f, -1.0f, 0.0f);
  mMainLight.mSpotFunction = 0;
  mSubLight.mDirection = Vector3f(0.0f, 1.0f, 0.0f);
  mSubLight.mSpotFunction = 0;
  mSpecLight.mShininess = 40.0f;
  addLight(&mMainLight);
  addLight(&mSubLight);
  addLight(&mSpecLight);
  mFog.mType = 2;
  add(&mFog);
  // Chains the pool into a free list, so starting an event allocates nothing and at most
  // kEventLights events run at once.
  for (int i = 0; i < kEventLights; ++i) mEventPool[i].mNext = i + 1 < kEventLights ? &mEventPool[i + 1] : nullptr;
  mFreeEvents = &mEventPool[0];
}

// The fog and the lights are members of this object, so they are taken out of the lists they were
// added to before they are destroyed.
GameLightMgr::~GameLightMgr() {
  mFog.remove();
  mMainLight.remove();
  mSubLight.remove();
  mSpecLight.remove();
}

void GameLightMgr::loadSettings(Stream& stream) {
  stream.setTextMode();
  read(stream);
}

// The order matters: the base values are worked out anew from the settings, the events are blended
// on top, and the result then goes to the light objects. Starting afresh on every call keeps the
// event blends from piling up.
void GameLightMgr::update() {
  if (mIsFlashlightArea != 0) {
    updateFlashlight();
  } else {
    updateSun();
  }
  updateEvents();
  // Packs red into the lowest byte and alpha into the highest, so 32, 32, 32, 255 becomes
  // 0xFF202020.
  mAmbient.mColour = std::uint32_t{mAmbientColor[0]} | (std::uint32_t{mAmbientColor[1]} << 8) |
                     (std::uint32_t{mAmbientColor[2]} << 16) | (std::uint32_t{mAmbientColor[3]} << 24);
  auto toLight = [](LightObj& light, const std::uint8_t c[4]) {
    light.mColour = {c[0], c[1], c[2], c[3]};
  };
  toLight(mMainLight, mMainLightColor);
  toLight(mSubLight, mSubLightColor);
  toLight(mSpecLight, mSpecLightColor);
  mMainLight.mCutoffAngle = mMainCutoff;
  mSubLight.mCutoffAngle = mSubCutoff;
  mFog.setColor(mFogColor);
  mFog.mStartZ = mFogStart;
  mFog.mEndZ = mFogEnd;
}

// Fades between the two flashlight settings as the item is gained or lost. The factor moves 0.01 a
// call, so a full change takes about 100 calls and can turn back halfway.
void GameLightMgr::updateFlashlight() {
  const bool owned = playData != nullptr && playData->hasNaviItem(0, 4);
  mFlashlightFactor += owned ? 0.01f : -0.01f;
  if (mFlashlightFactor < 0.0f) mFlashlightFactor = 0.0f;
  if (mFlashlightFactor > 1.0f) mFlashlightFactor = 1.0f;
  // Slows the change at both ends: a factor of 0.25 gives about 0.146, and 0.5 stays 0.5.
  const float q = ease(mFlashlightFactor);
  // Kept for setViewport, which blends the light distance by the same amount.
  mFlashlightEased = q;
  const GameLightSpotSetting& off = mFlashlightOff;
  const GameLightSpotSetting& on = mFlashlightOn;
  lerpSetting(off.mSpot1, on.mSpot1, q, mMainLightColor);
  mMainCutoff = lerpFloat(off.mSpot1Parms.mCutoff(), on.mSpot1Parms.mCutoff(), q);
  lerpSetting(off.mSpot2, on.mSpot2, q, mSubLightColor);
  mSubCutoff = lerpFloat(off.mSpot2Parms.mCutoff(), on.mSpot2Parms.mCutoff(), q);
  lerpSetting(off.mSpecular, on.mSpecular, q, mSpecLightColor);
  lerpSetting(off.mAmbient, on.mAmbient, q, mAmbientColor);
  lerpSetting(off.mFogColor, on.mFogColor, q, mFogColor);
  mFogStart = lerpFloat(off.mFog.mStart(), on.mFog.mStart(), q);
  mFogEnd = lerpFloat(off.mFog.mEnd(), on.mFog.mEnd(), q);
  std::uint8_t shadow[4];
  // The shadow is taken from the "on" setting alone and is not blended.
  colourOf(on.mShadow, shadow);
  mShadowColor = {shadow[0], shadow[1], shadow[2], shadow[3]};
}

// Writes the base colours, shadow and fog range between two settings, but not the cutoffs, which
// the time settings do not have.
void GameLightMgr::applyTime(const GameLightTimeSetting& a, const GameLightTimeSetting& b, float t) {
  lerpSetting(a.mMain, b.mMain, t, mMainLightColor);
  lerpSetting(a.mSub, b.mSub, t, mSubLightColor);
  lerpSetting(a.mSpecular, b.mSpecular, t, mSpecLightColor);
  lerpSetting(a.mAmbient, b.mAmbient, t, mAmbientColor);
  lerpSetting(a.mFogColor, b.mFogColor, t, mFogColor);
  std::uint8_t shadow[4];
  lerpSetting(a.mShadow, b.mShadow, t, shadow);
  mShadowColor = {shadow[0], shadow[1], shadow[2], shadow[3]};
  mFogStart = lerpFloat(a.mFog.mStart(), b.mFog.mStart(), t);
  mFogEnd = lerpFloat(a.mFog.mEnd(), b.mFog.mEnd(), t);
}

void GameLightMgr::blend(const GameLightTimeSetting& a, const GameLightTimeSetting& b, const GameLightTimeSetting& c,
                         float r) {
  // Splits the period into two halves that meet at b. A ratio of 0.25 gives halfway from a to b,
  // 0.75 halfway from b to c, and 0.5 gives b itself.
  if (r < 0.5f) {
    mBlendFactor = 2.0f * r;
    applyTime(a, b, mBlendFactor);
  } else {
    mBlendFactor = 2.0f * (r - 0.5f);
    applyTime(b, c, mBlendFactor);
  }
}

void GameLightMgr::updateSun() {
  // The manager's own clock goes before the game system's. With neither, the period counts as
  // night.
  TimeMgr* time = mTimeMgr != nullptr ? mTimeMgr : (gameSystem != nullptr ? gameSystem->mTimeMgr : nullptr);
  const int period = time != nullptr ? time->mPeriod : TimeMgr::kNight;
  const float r = time != nullptr ? time->mPeriodRatio : 0.0f;
  const GameLightTimeSetting& night = mTimes[0];
  const GameLightTimeSetting& morning = mTimes[1];
  const GameLightTimeSetting& day = mTimes[2];
  const GameLightTimeSetting& evening = mTimes[3];
  // Each period ends on the setting the next one starts with, so there is no jump between them:
  // morning runs from night to day, the day setting holds, and evening runs from day back to
  // night.
  switch (period) {
    case TimeMgr::kMorning: blend(night, morning, day, r); break;
    case TimeMgr::kDay:
      applyTime(day, day, 0.0f);
      // The flag bit is set along with the start, so the pulse does not start again on the
      // following calls.
      if ((mDayFlags & 2) == 0 && time != nullptr && time->mHour > 13.0f) {
        mDayFlags |= 2;
        GameLightEventArg pulse;
        // Being released from the start, the event turns to its fade-out as soon as the fade-in is
        // done. As a factor, 1.25 takes a main channel of 200 to 250 at the peak.
        pulse.mMode = kEventReleased | kEventFactor;
        pulse.mTargets = kTargetMain;
        pulse.mColour[0] = pulse.mColour[1] = pulse.mColour[2] = 1.25f;
        pulse.mFadeIn = 3.0f;
        pulse.mFadeOut = 3.0f;
        startEventLight(pulse);
      }
      break;
    case TimeMgr::kEvening: blend(day, evening, night, r); break;
    default: applyTime(night, night, 0.0f); break;
  }
}

// Takes a record from the free list and returns a handle to it. When the pool is used up the
// handle is empty, which isEventLightLive reports as not live.
GameLightEventHandle GameLightMgr::startEventLight(const GameLightEventArg& arg) {
  GameLightEventNode* node = mFreeEvents;
  if (node == nullptr) return {};
  mFreeEvents = node->mNext;
  // Assigns just the argument part of the record, so its link and generation survive.
  static_cast<GameLightEventArg&>(*node) = arg;
  node->mTimer = 0.0f;
  node->mLevel = 0.0f;
  node->mReleaseLevel = 0.0f;
  node->mState = GameLightEventNode::kFadeIn;
  // A new generation makes handles from the record's earlier use stale.
  ++node->mGeneration;
  // Appended, so the active list runs in start order.
  node->mNext = nullptr;
  GameLightEventNode** tail = &mActiveEvents;
  while (*tail != nullptr) tail = &(*tail)->mNext;
  *tail = node;
  return {node, node->mGeneration};
}

// A record that has ended fails the state test until it is reused, and from then on an old handle
// fails the generation test.
bool GameLightMgr::isEventLightLive(const GameLightEventHandle& handle) const {
  return handle.mNode != nullptr && handle.mNode->mGeneration == handle.mGeneration &&
         handle.mNode->mState != GameLightEventNode::kFinished;
}

// Only sets a bit, which the held state looks at, so an event released during its fade-in still
// completes that first. Stale handles do nothing.
void GameLightMgr::releaseEventLight(const GameLightEventHandle& handle) {
  if (isEventLightLive(handle)) handle.mNode->mMode |= kEventReleased;
}

int GameLightMgr::getActiveEventCount() const {
  int n = 0;
  for (const GameLightEventNode* node = mActiveEvents; node != nullptr; node = node->mNext) ++n;
  return n;
}

void GameLightMgr::updateEvents() {
  // Without the system object a frame is taken as a sixtieth of a second.
  const float dt = sys != nullptr ? sys->mDeltaTime : 1.0f / 60.0f;
  for (GameLightEventNode* e = mActiveEvents; e != nullptr; e = e->mNext) {
    // The level eased (and weakened by the distance) in states 1 and 2.
    auto eased = [&](float level) {
      float v = ease(level);
      if ((e->mMode & kEventDistance) != 0 && e->mPosition != nullptr && e->mRadius > 0.0f && mCamera != nullptr) {
        // Falls off in a straight line with the camera's distance: half the radius halves the
        // level, and beyond the radius it is 0.
        const float f = 1.0f - length(mCamera->getPosition() - *e->mPosition) / e->mRadius;
        v *= f > 0.0f ? f : 0.0f;
      }
      return v;
    };
    switch (e->mState) {
      case GameLightEventNode::kFadeIn:
        e->mTimer += dt;
        // A fade-in time of zero gives the full level at once and avoids the division. The raw
        // level is worked out from the timer each time, so storing the eased value over it below
        // does no harm.
        e->mLevel = e->mFadeIn > 0.0f ? e->mTimer / e->mFadeIn : 1.0f;
        if (e->mTimer > e->mFadeIn) {
          e->mLevel = 1.0f;
          e->mTimer = 0.0f;
          e->mState = GameLightEventNode::kHeld;
        }
        e->mLevel = eased(e->mLevel);
        break;
      case GameLightEventNode::kHeld:
        e->mTimer += dt;
        if (e->mTimer > 4.0f) e->mTimer = 0.0f;
        // Swings between 0.8 and 1.0 before easing, about 0.90 to 1 after it, once every four
        // seconds. The timer starts at 0, where the cosine is 1, so the swing joins the end of the
        // fade-in without a step.
        e->mLevel = eased(0.9f + 0.1f * cosByTable(e->mTimer * 2.0f * kPi / 4.0f));
        if ((e->mMode & kEventReleased) != 0) {
          // Remembers the level reached, so the fade-out starts from there and not from 1.
          e->mReleaseLevel = e->mLevel;
          e->mTimer = 0.0f;
          e->mState = GameLightEventNode::kFadeOut;
        }
        break;
      case GameLightEventNode::kFadeOut:
        e->mTimer += dt;
        if (e->mTimer > e->mFadeOut) {
          e->mTimer = e->mFadeOut;
          e->mLevel = 0.0f;
        } else {
          // Falls in a straight line, without easing or a fresh distance test: after 1.5 of 3
          // seconds, a release level of 0.9 is down to 0.45.
          e->mLevel = (1.0f - e->mTimer / e->mFadeOut) * e->mReleaseLevel;
        }
        if (e->mLevel <= 0.0f) e->mState = GameLightEventNode::kFinished;
        break;
      default: break;
    }
    const float level = e->mLevel;
    // Blends a colour towards the event's target by its level. It works on what earlier events in
    // the list left behind, so the start order affects the result.
    auto apply = [&](std::uint8_t colour[4]) {
      std::uint8_t target[4];
      for (int c = 0; c < 3; ++c) {
        const float want = (e->mMode & kEventFactor) != 0 ? static_cast<float>(colour[c]) * e->mColour[c] : e->mColour[c];
        // The upper limit is applied while the value is still a float, before the conversion to
        // int.
        target[c] = clampByte(roundHalfAway(want > 255.0f ? 255.0f : want));
      }
      target[3] = 0;
      lerpColour(colour, target, level, colour);
    };
    if ((e->mTargets & kTargetMain) != 0) apply(mMainLightColor);
    if ((e->mTargets & kTargetSub) != 0) apply(mSubLightColor);
    if ((e->mTargets & kTargetSpecular) != 0) apply(mSpecLightColor);
    if ((e->mTargets & kTargetAmbient) != 0) apply(mAmbientColor);
    if ((e->mTargets & kTargetFog) != 0) {
      apply(mFogColor);
      mFogStart = lerpFloat(mFogStart, e->mFogStart, level);
      mFogEnd = lerpFloat(mFogEnd, e->mFogEnd, level);
    }
    if ((e->mTargets & kTargetShadow) != 0) {
      // The shadow is held as a struct, so it goes through an array for the blend and back.
      std::uint8_t shadow[4] = {mShadowColor.r, mShadowColor.g, mShadowColor.b, mShadowColor.a};
      apply(shadow);
      mShadowColor = {shadow[0], shadow[1], shadow[2], shadow[3]};
    }
  }
  // Finished records go back to the free list.
  GameLightEventNode** link = &mActiveEvents;
  // Runs after all events are applied, as unlinking inside the loop above would change the mNext
  // it follows. After a removal, link stays put because it already leads to the next record.
  while (*link != nullptr) {
    GameLightEventNode* e = *link;
    if (e->mState != GameLightEventNode::kFinished) {
      link = &e->mNext;
      continue;
    }
    *link = e->mNext;
    e->mNext = mFreeEvents;
    // Records return to the front, so the one that ended last is the first to be reused.
    mFreeEvents = e;
  }
}

// Places the lights for one viewport. It uses the cutoffs and the eased factor left by update, so
// update should have run first.
void GameLightMgr::setViewport(Viewport* viewport) {
  if (viewport == nullptr) return;
  if (mIsFlashlightArea != 0) {
    const int vp = viewport->mIndex;
    // The index picks one of the remembered camera positions, so just 0 and 1 are accepted.
    if (vp < 0 || vp > 1) {
      Sys::panic(kFile, __LINE__, "illegal vp-id (%d)\n", vp);
      return;
    }
    mMainLight.mSpotFunction = 3;
    mSubLight.mSpotFunction = 3;
    mMainLight.mCutoffAngle = mMainCutoff;
    mSubLight.mCutoffAngle = mSubCutoff;
    const float d = lerpFloat(mFlashlightOff.mMove.mDistance(), mFlashlightOn.mMove.mDistance(), mFlashlightEased);
    // The lights use the position stored by the previous call for this viewport; the camera's
    // present one is stored afterwards for the next.
    const Vector3f p = mCameraPositions[vp];
    // The main and specular lights sit d above that position and the second light d below it.
    mMainLight.mPosition = Vector3f(p.x, p.y + d, p.z);
    mSpecLight.mPosition = mMainLight.mPosition;
    mSubLight.mPosition = Vector3f(p.x, p.y - d, p.z);
    if (viewport->mCamera != nullptr) mCameraPositions[vp] = viewport->mCamera->getPosition();
  } else {
    mMainLight.mSpotFunction = 0;
    mSubLight.mSpotFunction = 0;
    TimeMgr* time = mTimeMgr != nullptr ? mTimeMgr : (gameSystem != nullptr ? gameSystem->mTimeMgr : nullptr);
    const float s = time != nullptr ? time->getSunGaugeRatio() : 0.0f;
    const float rise = mSunMove.mSunrise();
    const float set = mSunMove.mSunset();
    // Turns the gauge into an angle in radians. With sunrise 20 and sunset 160, a gauge of 0 gives
    // 160 degrees, 0.5 gives 90 (straight up) and 1 gives 20.
    const float theta = (180.0f - (rise + s * (set - rise))) * kPi / 180.0f;
    const float distance = mSunMove.mDistance();
    Vector3f sun(distance * cosByTable(theta), distance * sinByTable(theta), 0.0f);
    if (gameSystem != nullptr && gameSystem->isMode(kModePictureBook)) {
      // In this mode the sun is also turned about the x axis by this angle in radians, about 50
      // degrees. As its z was 0, part of its height becomes depth while x and the distance stay.
      const float a = 0.87266463f;
      const float c = cosByTable(a);
      const float n = sinByTable(a);
      sun = Vector3f(sun.x, sun.y * c - sun.z * n, sun.y * n + sun.z * c);
    }
    mMainLight.mPosition = sun;
    mSpecLight.mPosition = sun;
    // The second light stands opposite the sun, seen from the origin.
    mSubLight.mPosition = Vector3f(-sun.x, -sun.y, -sun.z);
  }
  // The positions above are set with or without a camera, but the view matrix is passed on only
  // when there is both a camera and a matrix.
  if (viewport->mCamera != nullptr) {
    if (Matrix34* view = viewport->getMatrix(false)) set(*view);
  }
}

}  // namespace Game

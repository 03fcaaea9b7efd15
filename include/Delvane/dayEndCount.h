// File: Delvane/dayEndCount.h
//
// The big countdown from 10 to 0 at the end of a day or a challenge: each
// digit fades and grows in, holds with a tick, then fades out as it zooms,
// following the sun from its start value to sunset. The one-player
// challenge's count tints its digits pink-red at a lower alpha; the
// two-player challenge shows one count on each half, only the first
// ticking. Game thread.
#pragma once

#include <cstdint>

#include "Delvane/dvUtil.h"

namespace cw::Screen {
class DispMemberDayEndCount;
}

namespace Delvane {

class TDayEndCount : public TTestBase {
 public:
  static constexpr int kDigits = 11;

  TDayEndCount() : TDayEndCount("DayEndCount") {}
  cw::Screen::DispMemberBase* getDispMemberRecord() override { return getDispMember(); }

  // Every digit hidden at its centre, "gath" white and clear.
  void resetCount();

  cw::Screen::DispMemberDayEndCount* mCountMember = nullptr;
  T2DScreen::Mgr_tuning* mScreen = nullptr;
  Q2DPane* mCurrentDigitPane = nullptr;
  Q2DPane* mDigitPanes[kDigits] = {};
  Q2DPane* mGathPane = nullptr;
  std::int32_t mCurrentDigit = -1;
  std::int16_t mTexCoords[4][2] = {};
  std::int16_t mBaseTexCoords[4][2] = {};
  float mDigitCentre[2] = {};
  float mGathPos[2] = {};
  bool mSoundArmed = false;
  bool mPlaySound = true;
  bool mTintDigits = false;
  float mScaleFactor = 1.0f;
  float mYOffset = 0.0f;

  // Shared by every count.
  static std::uint8_t sMaxAlpha;
  static std::uint32_t sTargetColour;
  static const std::uint32_t kDigitTint;

 protected:
  explicit TDayEndCount(const char* name) : TTestBase(name) {}
  void onCreate(QKRArchive* archive) override;
  bool onStart(const ::Screen::StartSceneArg* arg) override;
  // True once less than 1 % of the count is left.
  bool updateMain() override;
  // Nothing before the count begins.
  void onDraw(Graphics& graphics) override;

 private:
  bool mReady = false;
};

class TChallengeEndCount : public TDayEndCount {
 public:
  TChallengeEndCount() : TChallengeEndCount("challengeEndCount") {}

 protected:
  explicit TChallengeEndCount(const char* name) : TDayEndCount(name) { mTintDigits = true; }
  void onCreate(QKRArchive* archive) override;
};

// The upper half of the two-player challenge.
class TChallengeEndCount1p : public TChallengeEndCount {
 public:
  TChallengeEndCount1p() : TChallengeEndCount("challengeEndCount1p") { placeHalf(); }

 protected:
  bool updateMain() override {
    placeHalf();
    return TChallengeEndCount::updateMain();
  }

 private:
  void placeHalf() {
    mScaleFactor = 0.75f;
    mYOffset = -170.0f;
  }
};

// The lower half: silent.
class TChallengeEndCount2p : public TChallengeEndCount {
 public:
  TChallengeEndCount2p() : TChallengeEndCount("challengeEndCount2p") {
    placeHalf();
    mPlaySound = false;
  }

 protected:
  bool updateMain() override {
    placeHalf();
    return TChallengeEndCount::updateMain();
  }

 private:
  void placeHalf() {
    mScaleFactor = 0.75f;
    mYOffset = 170.0f;
  }
};

}  // namespace Delvane

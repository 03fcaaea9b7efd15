// File: hd/CaveResult.h
//
// The cave result (scene 20000): the treasures and pellets brought out of
// a cave scroll into a six-row window one by one with their pokos and the
// treasure count, the rows lost in the cave spill their icons, which
// tumble and fade among smoke puffs while their value shrinks, then the
// poko total and the tufflets lost show; a cave just completed plays its
// completion animation with its effects. A skips the tally; afterwards A
// opens the save prompt, whose answer ends the screen. Game thread (the
// object is made on the loading thread).
#pragma once

#include <cstdint>

#include "Screen/screenObj.h"
#include "T2DScreen/T2DScreen.h"
#include "cw/ScreenAnimators.h"
#include "cw/ScreenCounters.h"
#include "efx2d/T2DEffects.h"
#include "hd/DayEndResult.h"
#include "hd/DispMembers.h"
#include "hd/ResultList.h"

namespace bos::Save {
class TMgr;
}

namespace hd::Screen {

// The icons a lost row spills: each falls with its own speed, spin and
// fade after its own delay.
struct DropAnimation : public QKRHeapObject {
  static constexpr std::uint8_t kActive = 1u << 0;
  static constexpr std::uint8_t kDropped = 1u << 1;

  struct Particle {
    float mX = 0.0f, mY = 0.0f;
    float mVelocityX = 0.0f, mVelocityY = 0.0f;
    float mGravity = 0.0f;
    std::int32_t mAlphaStep = -40;
    std::uint16_t mAngle = 0;
    std::int16_t mSpin = 0;
    std::uint8_t mAlpha = 255;
    std::uint8_t mDelay = 0;
  };

  // `count` particles on the current heap.
  explicit DropAnimation(int count);
  // Spills from (x, y), 60 further right for an odd row: five draws per
  // particle, five smoke puffs, sound 6186. Nothing without particles.
  void start(float x, float y, bool odd);
  // One frame of every particle; inactive once all have faded.
  void update();
  bool isActive() const { return (mFlags & kActive) != 0; }
  bool isDropped() const { return (mFlags & kDropped) != 0; }

  Particle* mParticles = nullptr;
  std::int32_t mCount = 0;
  std::uint8_t mFlags = 0;
};

class ObjCaveResult : public ::Screen::ObjBase, public ResultListWindow {
 public:
  enum State : int {
    kBrowse = 0,
    kStepUp = 1,
    kStepDown = 2,
    kTally = 3,
    kDrops = 5,
    kLosses = 6,
    kComplete = 7,
    kTotal = 8,
  };
  enum CaveFlag : std::uint8_t {
    kLongList = 1u << 0,
    kSkip = 1u << 1,
    kSavePromptOpen = 1u << 2,
    kTallyDone = 1u << 3,
    kCompleting = 1u << 4,
    kEffectsLaunched = 1u << 5,
  };

  ObjCaveResult() { setName("ObjCaveResult"); }

  bool has(std::uint8_t flag) const { return (mCaveFlags & flag) != 0; }
  // The row's drop at a list position (null past the list).
  DropAnimation* dropAt(int index) const { return index >= 0 && index < mDropCount ? mDrops[index] : nullptr; }

  bos::Save::TMgr* mSave = nullptr;
  T2DScreen::Mgr_tuning* mMain = nullptr;
  hdFrameAnm mMainBck, mMainBpk, mMainBtk, mMainBrk;
  T2DScreen::Mgr_tuning* mDropScreen = nullptr;
  T2DScreen::Mgr_tuning* mComplete = nullptr;
  hdFrameAnm mCompleteBck, mCompleteBpk;
  efx2d::T2DCavecompLoop mLoopEffect;
  cw::Screen::ScaleMgr mBadgeScale;
  hdUtilFadePane* mMainMenuFade = nullptr;
  cw::Screen::CallBack_CounterRV* mCaveTotalCounter = nullptr;
  cw::Screen::CallBack_CounterRV* mLossCounter = nullptr;
  cw::Screen::CallBack_CounterRV* mRowCounters[2] = {};
  cw::Screen::CallBack_CounterRV* mTreasureCounter = nullptr;
  cw::Screen::CallBack_CounterRV* mTreasureTotalCounter = nullptr;
  cw::Screen::CallBack_CounterRV* mTotalCounter = nullptr;
  std::int32_t mCaveTotal = 0;
  std::int32_t mLossShown = 0;
  std::int32_t mRowValue[2] = {};
  std::int32_t mTreasureShown = 0;
  std::int32_t mTreasureTotalShown = 0;
  std::int32_t mTotalShown = 0;
  std::int32_t mState = kTally;
  std::int32_t mWait = 0;
  float mDropOrigin[2] = {};
  std::uint8_t mCaveFlags = 0;
  std::uint8_t mShade = 255;
  DropAnimation** mDrops = nullptr;
  std::int32_t mDropCount = 0;

 protected:
  void onCreate(QKRArchive* archive) override;
  bool updateFadeIn() override;
  void finishFadeIn() override;
  bool updateMain() override;
  bool updateFadeOut() override;
  void onDraw(Graphics& graphics) override;

 private:
  void frameAnimation();
  void tallyStep();
  void dropsStep();
  void skip();
  void lossSounds();
  // The completion badge and the treasure counts shown or hidden by
  // whether the collection counts are to show.
  void showCounts(bool show);
  void drawRows(Graphics& graphics);
  void drawDrops(Graphics& graphics);
  Game::Result::TNode* rowAt(int index) const;

  DispCaveResult* mRecord = nullptr;
  Q2DPane* mBadgeComplete = nullptr;
  Q2DPane* mBadgeNormal = nullptr;
  Q2DPane* mAll2 = nullptr;
  Q2DPane* m3dAll = nullptr;
};

}  // namespace hd::Screen

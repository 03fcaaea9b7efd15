// File: hd/FinalResult.h
//
// The final result (scene 20006): sixteen record categories two to a page
// on eight pages, each with this play's value and the high-score table's
// three best, the place reached picked out in a cycling colour; an intro
// slides through the pages by itself and stops on the last (with the play
// times as minutes and seconds), then Up and Down leaf and A on the last
// page opens the save prompt, whose answer ends the screen. Game thread
// (the object is made on the loading thread).
#pragma once

#include <cstdint>

#include "Screen/screenObj.h"
#include "T2DScreen/T2DScreen.h"
#include "cw/ScreenCounters.h"
#include "cw/ScreenWidgets.h"
#include "hd/DayEndResult.h"
#include "hd/DispMembers.h"

namespace bos::Save {
class TMgr;
}
namespace Game {
class Highscore;
}

namespace hd::Screen {

// The category shown at each display position.
inline constexpr int kFinalResultOrder[FinalResultImage::kCount] = {0, 8, 1, 2, 3, 4, 5, 6, 7, 14, 10, 11, 9, 13, 12, 15};

// The image records of the sixteen categories in display order, from
// "/new_screen/cmn/result_final_image.szs" ("failed" when it does not
// mount): position i shows category kFinalResultOrder[i] with its value,
// rank and the first three entries of its high-score table (-1 without a
// table). Null when stopped.
FinalResultImage* makeFinalResultImages(const std::int32_t values[FinalResultImage::kCount],
                                        const std::int32_t ranks[FinalResultImage::kCount],
                                        const Game::Highscore* const tables[FinalResultImage::kCount]);

class ObjFinalResult : public ::Screen::ObjBase {
 public:
  enum State : int { kBrowse = 0, kSlideUp = 1, kSlideDown = 2, kIntro = 3 };
  static constexpr std::uint8_t kSavePromptOpen = 1u << 2;
  static constexpr std::uint8_t kSlideSound = 1u << 3;
  static constexpr int kLastPage = 7;
  static constexpr std::uint32_t kPlain = 0x00FFFF00;

  ObjFinalResult() { setName("ObjFinalResult"); }

  // The cycling colour at a phase in [0, 4), as 0xRRGGBBAA.
  static std::uint32_t highlightAt(float phase);
  // The page's two categories into the counters, titles and colours.
  void fillPage(int page);

  bos::Save::TMgr* mSave = nullptr;
  T2DScreen::Mgr_tuning* mScreen = nullptr;
  // On 'Nstar', 'Ntitle', 'Nmain', 'NICON', 'Nmeter', 'Nabtn'.
  hdFrameAnm mBck[6];
  // Over 'Nstar', 'Nselect', 'Nabtn'.
  hdFrameAnm mBpk[3];
  hdFrameAnm mBtk, mBrk;
  cw::Screen::CallBack_Picture* mTreasure = nullptr;
  cw::Screen::TreasurePicture mTreasurePlay;
  hdUtilFadePane* mTreasureFade = nullptr;
  hdUtilFadePane* mArrowUp = nullptr;
  hdUtilFadePane* mArrowDown = nullptr;
  hdUtilFadePane* mButton = nullptr;
  // This play, first, second and third, for the page's two categories.
  std::int32_t mValues[2][4] = {};
  cw::Screen::CallBack_CounterRV* mValueCounters[2][4] = {};
  // Minutes and seconds of this play and the three places.
  std::int32_t mMinutes[4] = {};
  std::int32_t mSeconds[4] = {};
  cw::Screen::CallBack_CounterRV* mMinuteCounters[4] = {};
  cw::Screen::CallBack_CounterRV* mSecondCounters[4] = {};
  float mColourPhase = 0.0f;
  std::uint32_t mHighlight = 0;
  float mSlideOffset = 0.0f;
  float mPagePitch = 0.0f;
  std::int32_t mPage = 1;
  std::int32_t mSlideFrames = 16;
  std::int32_t mStepCount = 0;
  std::int32_t mWait = 90;
  std::int32_t mClipTop = 0;
  std::int32_t mClipHeight = 0;
  std::int32_t mState = kIntro;
  std::uint8_t mTitleDelay = 255;
  std::uint8_t mMainDelay = 255;
  std::uint8_t mResultFlags = kSlideSound;
  std::uint8_t mShade = 255;

 protected:
  void onCreate(QKRArchive* archive) override;
  bool updateFadeIn() override;
  bool updateMain() override;
  bool updateFadeOut() override;
  void onDraw(Graphics& graphics) override;

 private:
  void frameAnimation();
  void intro();
  void browse(std::uint32_t held);
  void slide();
  void selectPage(int from, int to);
  void drawPage(Graphics& graphics, int page);
  void tint(const char* tag, std::uint32_t colour);
  FinalResultImage* image(int position) const;

  DispFinalResult* mRecord = nullptr;
  Q2DPane* mMainPane = nullptr;
  Q2DPane* mMask = nullptr;
};

}  // namespace hd::Screen

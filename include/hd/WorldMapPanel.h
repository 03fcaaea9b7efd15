// File: hd/WorldMapPanel.h
//
// The world map's course panel ("world_map_info.blo"): the selected
// course's name, the pokos owned, the treasures of the course collected
// out of its total and the same for each of its caves, with a marked,
// colour-cycling and sparkling row for everything complete. When the
// selection changes the panel fades out, is refilled while invisible and
// fades back in; the first refill after the map opens also shows what
// changed since the map was last shown (counters pop, smoke puffs along
// the name of a cave entered since, one sound summing it up). Game thread.
#pragma once

#include <cstdint>

#include "T2DScreen/T2DScreen.h"
#include "cw/ScreenCounters.h"
#include "efx2d/T2DEffects.h"
#include "hd/ScreenUtil.h"

class QKRArchive;

namespace Game {
struct CourseInfo;
}  // namespace Game

namespace hd::Screen {

class WorldMapPanel;

// The panel's fader: each time it has faded out it refills the panel and
// fades in again, once the panel is enabled (the ship is placed); until
// then it waits, invisible.
class hdUtilFadePaneWM : public hdUtilFadePane {
 public:
  hdUtilFadePaneWM() : hdUtilFadePane(16) {}
  void onHidden() override;

  WorldMapPanel* mOwner = nullptr;
  std::uint8_t mEnabled = 0;
};
// A fader on the screen's pane with the tag, that pane in its list; null
// for a null screen.
hdUtilFadePaneWM* makeFadePaneWM(T2DScreen::Mgr* screen, std::uint64_t tag);

// A row's colour cycle: the row's text takes the colour; while the row is
// complete its two counters pop every 100 frames and sparkle once.
class hdUtilColorAnmWM : public hdUtilColorAnm {
 public:
  hdUtilColorAnmWM(T2DScreen::Mgr* screen, std::uint64_t tag);
  void bindDigits(Q2DPane* const digits[4], cw::Screen::CallBack_CounterRV* collected,
                  cw::Screen::CallBack_CounterRV* total);
  void startComplete(std::uint32_t value);
  void stopComplete();
  void applyColour() override;

  Q2DPane* mText = nullptr;
  Q2DPane* mDigits[4] = {};
  efx2d::T2DCountKira mSparkles[4];
  cw::Screen::CallBack_CounterRV* mCollected = nullptr;
  cw::Screen::CallBack_CounterRV* mTotal = nullptr;
};

class WorldMapPanel {
 public:
  static constexpr int kRows = 4;
  // The system sounds of the news, by what changed.
  enum News : std::uint32_t {
    kNewCaveComplete = 0x1843,
    kNewCaveChanged = 0x1842,
    kNewCavePokos = 0x1841,
    kNewCave = 0x1840,
    kComplete = 0x183F,
    kChanged = 0x183E,
    kPokos = 0x183D,
  };

  // The counters, the fader (invisible, waiting) and the row cyclers on
  // the loaded panel screen.
  void setup(T2DScreen::Mgr* screen, QKRArchive* archive);
  // The selected course's rows from the play data.
  void refreshCourse();
  // What changed since the map was last shown; once per visit.
  void showNews();
  // The panel may refill and show itself (the ship is placed).
  void enable() {
    if (mFader != nullptr) mFader->mEnabled = 1;
  }
  // A new selection: fade out, refilled once invisible.
  void fadeOut() {
    if (mFader != nullptr) mFader->fadeOut();
  }
  // The row's cave name id for the course, 'no_data' for a row it lacks.
  static std::uint64_t caveNameId(int course, int row);

  T2DScreen::Mgr* mScreen = nullptr;
  int mCourse = 0;
  Game::CourseInfo* mCourseInfo = nullptr;
  bool mNewsPending = true;
  std::uint32_t mPokos = 0;
  std::uint32_t mCourseCollected = 0, mCourseTotal = 0;
  std::uint32_t mRowCollected[kRows] = {}, mRowTotal[kRows] = {};
  cw::Screen::CallBack_CounterRV* mPokoCounter = nullptr;
  cw::Screen::CallBack_CounterRV* mCourseCounters[2] = {};  // collected, total
  cw::Screen::CallBack_CounterRV* mRowCounters[kRows][2] = {};
  hdUtilColorAnmWM* mCyclers[1 + kRows] = {};
  hdUtilFadePaneWM* mFader = nullptr;
  // The last news sound (0 none), for the screen's record.
  std::uint32_t mLastNews = 0;

 private:
  Q2DPane* pane(const char* tag) const;
  void show(const char* tag, bool shown) const;
  std::uint32_t caveId(int row) const;
  void puffAlong(Q2DPane* name);
};

}  // namespace hd::Screen

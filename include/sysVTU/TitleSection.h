// File: sysVTU/TitleSection.h
//
// The title section, the root menu's default child: the title screens with
// press start and the main menu, the options, the extras with their
// movies and the high scores. A choice on the menu (or the harness's
// auto-start) sets the section flag for the next child; 43 idle seconds
// start the attract demo. It loads its scenes and, once per run, the
// resident tuff and onyon archives. Game thread (its jobs on the disc
// thread).
#pragma once

#include <cstdint>

#include "Screen/Game2DMgr.h"
#include "sysVTU/Delegate.h"
#include "sysVTU/DvdThread.h"
#include "sysVTU/StandInSections.h"

class Controller;
class Menu;
class QKRArchive;
namespace Game {
class VMFPlayer;
}
namespace bos::title {
class TMainTitleMgr;
}
namespace bos::Option {
class TMgr;
}
namespace bos {
class TOmakeMgr;
}

namespace Title {

class Section : public Game::BaseHIOSection {
 public:
  enum Mode : std::int32_t { kStart = 0, kMenu = 1, kOptions = 2, kExtras = 3, kHighScores = 4, kWait = 5 };
  static constexpr float kIdleDemoSeconds = 43.0f;
  // The extras' movie rows by extras choice.
  static const int kExtrasMovies[7];
  // The season of the month (0 January).
  static const std::uint8_t kMonthSeasons[12];

  explicit Section(QKRHeap* heap);
  ~Section() override;

  void init() override;
  void run() override;
  void startLoading() override;
  bool isLoading() override;
  bool doUpdate() override;
  void doDraw(Graphics& graphics) override;
  bool canExit() override;
  void onExit() override;
  bool isPlaySection() override { return false; }
  void backToTitle(int page);

  // Disc thread: the sound scene, the 2D particles, the screens and the
  // high-score archive.
  void loadResource();
  // Disc thread: the resident archives (once), then the preload.
  void loadResident();

  // The season for this entry: the first time by the month, later the next
  // one; the port's setting (0-3) or the Jolvex switch fix it.
  static int nextSeason(int month);

  std::int32_t mMode = kStart;
  DvdThreadRequest mRequest;
  Delegate<Section> mResourceJob{this, &Section::loadResource};
  Delegate<Section> mResidentJob{this, &Section::loadResident};
  bool mResidentQueued = false;
  Controller* mController = nullptr;
  Controller* mController2 = nullptr;
  bos::title::TMainTitleMgr* mTitleMgr = nullptr;
  bos::Option::TMgr* mOption = nullptr;
  bos::TOmakeMgr* mOmake = nullptr;
  float mIdleTime = 0.0f;
  Game::VMFPlayer* mPlayer = nullptr;
  std::int32_t mMovieRow = -1;
  QKRArchive* mHighScoreArchive = nullptr;
  std::uint8_t mDebug = 0;
  std::uint8_t mSavedOption = 0;
  Menu* mMenu = nullptr;
  Delvane::DispMemberHiScore mHighScore;

  // Process-wide: the season shown last (255 before the first title).
  static std::uint8_t sSeason;

 private:
  void updateMenu();
  void updateExtras();
  void debugShortcuts();
};

}  // namespace Title

namespace Demo {

class Section : public Game::BaseHIOSection {
 public:
  // The demo movies in the order they play.
  static const int kDemoRows[8];

  explicit Section(QKRHeap* heap);
  ~Section() override;

  void init() override;
  void startLoading() override;
  bool isLoading() override;
  bool doUpdate() override;
  void doDraw(Graphics& graphics) override;
  void onExit() override;
  bool isPlaySection() override { return false; }

  // Disc thread: the logo archive and its picture.
  void loadLogo();

  DvdThreadRequest mRequest;
  Delegate<Section> mLogoJob{this, &Section::loadLogo};
  float mElapsed = 0.0f;
  Game::VMFPlayer* mPlayer = nullptr;
  Controller* mController = nullptr;
  class Q2DPicture* mLogo = nullptr;
  bool mStarted = false;

  // Process-wide: the demo played last (-1 before the first).
  static std::int8_t sDemoIndex;
};

}  // namespace Demo

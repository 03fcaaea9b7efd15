// File: hd/ResultScenes.h
//
// The scenes of the result and event screens (scene types 20000 to 20010,
// owner 'HD'), made by the game screen manager's result factory. While the
// ready-go or final-floor screen is current the above-ground pause page
// (10010) may not be set. The final-floor object has the movie hooks, the
// reason scene its halves' done flags. Game thread.
#pragma once

#include "Screen/TableScene.h"
#include "hd/Banners.h"
#include "hd/MailTable.h"

class QKRArchive;

namespace cw::Screen {
class DispMemberBase;
}

namespace hd::Screen {

constexpr std::uint32_t kAboveGroundPauseType = 10010;

// "Ready, go!": the banner screen (hd/Banners.h).
class SceneReadyGo : public ::Screen::TableScene {
 public:
  SceneReadyGo() : TableScene(*::Screen::findSceneEntry(20001)) {}
  bool onConfirmSetScene(const ::Screen::SceneArgBase* arg) override {
    return arg->getSceneType() != kAboveGroundPauseType;
  }
  void doCreateObj(QKRArchive* archive) override;
};

// The battle's or time-up's outcome (hd/WinLose.h).
class SceneWinLose : public ::Screen::TableScene {
 public:
  SceneWinLose() : TableScene(*::Screen::findSceneEntry(20008)) {}
  void doCreateObj(QKRArchive* archive) override;
};

class SceneFinalFloor : public ::Screen::TableScene {
 public:
  SceneFinalFloor() : TableScene(*::Screen::findSceneEntry(20002)) {}
  bool onConfirmSetScene(const ::Screen::SceneArgBase* arg) override {
    return arg->getSceneType() != kAboveGroundPauseType;
  }
  void doCreateObj(QKRArchive* archive) override;
  // The banner object the movie hooks reach (null before it is made).
  ObjFinalFloor* getFinalFloor() const { return mFinalFloor; }

  ObjFinalFloor* mFinalFloor = nullptr;
};

// The cave result's scene: "result_doukutu.szs" and its screen.
class SceneCaveResult : public ::Screen::TableScene {
 public:
  SceneCaveResult() : TableScene(*::Screen::findSceneEntry(20000)) {}
  const char* getResName() const override { return "result_doukutu.szs"; }
  void doCreateObj(QKRArchive* archive) override;
};

// The final result's scene: checks the record, "result_final.szs" and
// its screen.
class SceneFinalResult : public ::Screen::TableScene {
 public:
  SceneFinalResult() : TableScene(*::Screen::findSceneEntry(20006)) {}
  const char* getResName() const override { return "result_final.szs"; }
  void doCreateObj(QKRArchive* archive) override;
};

// The day-end title, items and increase pages' scenes: each makes its
// page.
class SceneDayEndResultTitl : public ::Screen::TableScene {
 public:
  SceneDayEndResultTitl() : TableScene(*::Screen::findSceneEntry(20010)) {}
  void doCreateObj(QKRArchive* archive) override;
};

class SceneDayEndResultItem : public ::Screen::TableScene {
 public:
  SceneDayEndResultItem() : TableScene(*::Screen::findSceneEntry(20003)) {}
  void doCreateObj(QKRArchive* archive) override;
};

class SceneDayEndResultIncP : public ::Screen::TableScene {
 public:
  SceneDayEndResultIncP() : TableScene(*::Screen::findSceneEntry(20004)) {}
  void doCreateObj(QKRArchive* archive) override;
};

// The day-end mail page's scene: before its page's archive is queued it
// reads the mail table, chooses the day's mail (on the game thread, so the
// draws keep their order), records it in the play data and mounts the
// mail icons; then it loads "result_mail.szs" and makes the page.
class SceneDayEndResultMail : public ::Screen::TableScene {
 public:
  SceneDayEndResultMail();
  ~SceneDayEndResultMail() override;
  // "" until the load begins, then the page's archive.
  const char* getResName() const override { return mLoadPage ? "result_mail.szs" : TableScene::getResName(); }
  void prepareLoad() override;
  void doCreateObj(QKRArchive* archive) override;

  MailTable mTable;
  QKRArchive* mTableArchive = nullptr;
  QKRArchive* mIconArchive = nullptr;
  std::int8_t mRecent[MailTable::kRecent] = {};
  bool mLoadPage = false;
  bool mStopped = false;
};

// The debt payment's scene: the archive of the record's kind.
class ScenePayDept : public ::Screen::TableScene {
 public:
  ScenePayDept() : TableScene(*::Screen::findSceneEntry(20007)) {}
  // "" until the load begins, then the kind's archive.
  const char* getResName() const override { return mArchiveName != nullptr ? mArchiveName : TableScene::getResName(); }
  void prepareLoad() override;
  void doCreateObj(QKRArchive* archive) override;

  const char* mArchiveName = nullptr;
};

// Why the battle ended, in each player's half (hd/WinLose.h): done once
// both halves are.
class SceneWinLoseReason : public ::Screen::TableScene {
 public:
  static constexpr int kRetractFrame = 100;
  static constexpr int kDoneAfter = 125;
  SceneWinLoseReason() : TableScene(*::Screen::findSceneEntry(20009)) {}
  // Each half's screen by its reason (1 captain down, 2 all tufflets lost,
  // 3 treasure, nothing for any other), the jingle of the two reasons,
  // the battle's music stopped and the system sounds muted.
  void doCreateObj(QKRArchive* archive) override;
  // A game-over half retracts at frame 100 and is done after 125.
  void doUpdate() override;

  ::Screen::ObjBase* mHalfObjects[2] = {};
  std::int32_t mReason[2] = {-1, -1};
  bool mDone[2] = {};
  std::int32_t mFrameCount = 0;
};

}  // namespace hd::Screen

// File: hd/ResultScenes.h
//
// The scenes of the result and event screens (scene types 20000 to 20010,
// owner 'HD'), made by the game screen manager's result factory. While the
// ready-go or final-floor screen is current the above-ground pause page
// (10010) may not be set. The final-floor object has the movie hooks, the
// reason scene its decided result. Game thread.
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

// The first version of the win/lose and reason screens' timing:
// the object shows for its frames, then gives the screen's answer once
// and finishes kLinger frames later (time for the game to read it).
class ObjTimedAnswer : public ::Screen::TableObj {
 public:
  static constexpr int kLinger = 15;
  using Answer = void (*)(::Screen::TableScene& scene, cw::Screen::DispMemberBase* member);
  ObjTimedAnswer(const char* name, ::Screen::TableScene& scene, int frames, Answer answer)
      : TableObj(name), mScene(scene), mAnswerFrame(frames), mAnswer(answer) {}

  int mFrames = 0;

 protected:
  bool updateMain() override;

 private:
  ::Screen::TableScene& mScene;
  int mAnswerFrame;
  Answer mAnswer;
};

// "Ready, go!": the banner screen (hd/Banners.h).
class SceneReadyGo : public ::Screen::TableScene {
 public:
  SceneReadyGo() : TableScene(*::Screen::findSceneEntry(20001)) {}
  bool onConfirmSetScene(const ::Screen::SceneArgBase* arg) override {
    return arg->getSceneType() != kAboveGroundPauseType;
  }
  void doCreateObj(QKRArchive* archive) override;
};

// The battle's or time-up's outcome: state 3 (done) after 3 s.
class SceneWinLose : public ::Screen::TableScene {
 public:
  static constexpr int kAnswerFrames = 90;
  SceneWinLose() : TableScene(*::Screen::findSceneEntry(20008)) {}

 protected:
  ::Screen::TableObj* makeObject() override;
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

class SceneWinLoseReason : public ::Screen::TableScene {
 public:
  SceneWinLoseReason() : TableScene(*::Screen::findSceneEntry(20009)) {}
  // Also the first half's captain-down (reason 1) or tufflets-down
  // (reason 2) picture over the upper half.
  // Decided (result 1) after 3 s.
  static constexpr int kAnswerFrames = 90;
  void doCreateObj(QKRArchive* archive) override;
  bool mDecided = false;
  int mDecidedResult = 0;

 protected:
  ::Screen::TableObj* makeObject() override;
};

}  // namespace hd::Screen

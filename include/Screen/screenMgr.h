// File: Screen/screenMgr.h
//
// Shows one 2D scene at a time over the game: callers set a scene by type,
// start it and end it; the manager queues those requests (ten commands,
// run one a frame in order), creates scenes through the factory on a scene
// heap of 0x880 bytes wiped for every new scene, lets each scene load its
// archive, keeps a history of three earlier scenes for a scene to hand
// control back, and updates and draws the current scene inside the port's
// presentation scope. Game thread only (each command's lock guards it
// against the loading callback).
#pragma once

#include <cstdint>

#include "Quarto/QKernel/QKRHeap.h"
#include "Screen/screenArg.h"
#include "qstl/os/sync.h"
#include "sysCommonU/CNode.h"

class Controller;
class Graphics;
class QKRSolidHeap;

namespace cw::Screen {
class DispMemberBase;
}

namespace Screen {

class SceneBase;

class MgrCommand : public CNode, public QKRHeapObject {
 public:
  enum Type : int { kNone = -1, kSet = 0, kStart = 1, kEnd = 2 };
  static constexpr std::uint32_t kArgSize = 64;
  static constexpr std::uint32_t kDispMemberSize = 1024;

  MgrCommand();
  ~MgrCommand() override;
  // Copies the argument (by its class size) and the display member.
  void set(Type type, const SceneArgBase* arg, const cw::Screen::DispMemberBase* member);
  void clear();

  int mType = kNone;
  SceneArgBase* mArg = nullptr;
  cw::Screen::DispMemberBase* mDispMember = nullptr;
  qstl::os::Mutex mLock;

 private:
  alignas(8) std::uint8_t mArgBuffer[kArgSize];
  alignas(8) std::uint8_t mDispMemberBuffer[kDispMemberSize];
};

class SceneInfoList : public CNode, public QKRHeapObject {
 public:
  SceneInfoList();
  std::uint32_t mSceneType = 0;
  alignas(8) std::uint8_t mDispMember[1024];
};

class MgrBase {
 public:
  virtual ~MgrBase() = default;
  virtual bool setScene(SetSceneArg* arg) = 0;
  virtual bool startScene(StartSceneArg* arg) = 0;
  virtual bool endScene(EndSceneArg* arg) = 0;
};

class Mgr : public MgrBase, public QKRDisposer {
 public:
  static constexpr std::uint32_t kSceneHeapSize = 0x880;
  static constexpr int kCommandCount = 10;
  static constexpr int kHistoryCount = 3;

  Mgr();
  ~Mgr() override;

  bool setScene(SetSceneArg* arg) override;
  bool startScene(StartSceneArg* arg) override;
  bool endScene(EndSceneArg* arg) override;
  virtual bool reset();
  // For the owner's end: a scene still loading waits for its archive and
  // lets it go, so that `reset` can follow.
  void dropLoadingScene();
  virtual void setColorBG(std::uint8_t, std::uint8_t, std::uint8_t, std::uint8_t) {}
  virtual void setBGMode(int) {}
  // The factory of the game's scenes; none here.
  virtual SceneBase* createScene(std::uint32_t /*sceneType*/) { return nullptr; }
  virtual void drawBG(Graphics&) {}
  virtual void drawAfter(Graphics&) {}

  void update();
  void draw(Graphics& graphics);
  void createHeap();
  void setGamePad(Controller* controller);
  std::uint32_t getSceneType() const;
  cw::Screen::DispMemberBase* getDispMember() const;
  bool isSceneLoading() const;
  bool isSceneFinished() const;
  int getSceneResult() const;
  bool isSetOrStartPending() const;
  bool setDispMember(cw::Screen::DispMemberBase* member);
  bool setChildScene();

  SceneBase* getCurrentScene() const { return mScene; }
  int getActiveCount() { return mActive.getChildCount(); }
  QKRSolidHeap* getSceneHeap() const { return mSceneHeap; }
  CNode& getHistory() { return mHistory; }
  CNode& getFreeHistory() { return mFreeHistory; }

  std::uint32_t mWord = 0;
  SceneBase* mScene = nullptr;
  Controller* mController = nullptr;
  std::uint32_t mHeapFree = 0;
  std::uint32_t mResourceFree = 0;
  CNode mActive;
  CNode mFree;
  QKRSolidHeap* mSceneHeap = nullptr;
  CNode mHistory;
  CNode mFreeHistory;

  static Mgr* sInstance;

 private:
  MgrCommand* takeCommand();
  void giveBack(MgrCommand* command);
  void createNewScene(const SetSceneArg* arg, const cw::Screen::DispMemberBase* member);

  MgrCommand mCommands[kCommandCount];
  SceneInfoList mHistoryEntries[kHistoryCount];
};

}  // namespace Screen

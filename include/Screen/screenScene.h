// File: Screen/screenScene.h
//
// The base of every 2D scene: it loads its screen archive through the 2D
// resource manager, creates its objects from it, passes start and end to
// them and answers whether it may be left. States: new, loading, loaded,
// running, ended (0 to 4). The scene's objects are made in the resource
// node's group while the archive is in use, so they go with the archive.
// Game thread only.
#pragma once

#include <cstdint>

#include "Screen/screenArg.h"
#include "Screen/screenObj.h"
#include "sysVTU/Delegate.h"
#include "sysVTU/ResourceMgr.h"

namespace Screen {

class Mgr;

class SceneBase : public QKRHeapObject {
 public:
  enum State : int { kNew = 0, kLoading = 1, kLoaded = 2, kRunning = 3, kEnded = 4 };
  static constexpr std::uint32_t kDispMemberSize = 1024;

  SceneBase();
  virtual ~SceneBase();

  virtual std::uint32_t getSceneType() const = 0;
  virtual std::uint32_t getOwnerID() const = 0;
  virtual std::uint32_t getMemberID() const = 0;
  virtual bool keepHistory() { return false; }
  virtual bool drawDuringMovie(Graphics&) { return true; }
  // The archive name, "" for none.
  virtual const char* getResName() const = 0;
  // Runs first when the load is issued (before the archive is queued).
  virtual void prepareLoad() {}
  virtual void doCreateObj(QKRArchive* archive) = 0;
  virtual void onArchiveLoaded() {}
  virtual void setPort(Graphics& graphics);
  virtual void doUpdate() {}
  virtual bool onConfirmSetScene(const SceneArgBase*) { return true; }
  virtual bool onConfirmStartScene(const StartSceneArg*) { return true; }
  virtual bool onConfirmEndScene(const EndSceneArg*) { return true; }
  virtual bool doStart(const StartSceneArg* arg) { return mObjects.start(arg); }
  virtual bool doEnd(const EndSceneArg* arg) { return mObjects.end(arg); }
  virtual bool setDefaultDispMember();
  virtual void prepareBack(SetSceneArg*) {}
  virtual int getResult() { return -3; }

  void addObject(ObjBase* object, QKRArchive* archive);
  // The objects leave the scene's list. The manager drops a scene by
  // emptying its heap without running its destructor, while its objects
  // (on their archive's heap) may live on and later unlink themselves.
  void forgetObjects();
  ObjBase* searchObj(const char* name);
  bool setScene(SetSceneArg* arg);
  bool startScene(StartSceneArg* arg);
  bool endScene(EndSceneArg* arg);
  void setColorBG(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a);
  Controller* getGamePad() const;
  bool setChildScene();
  bool setDispMember(cw::Screen::DispMemberBase* member);
  cw::Screen::DispMemberBase* getDispMember() const { return mDispMember; }

  // Issues the archive load.
  void load();
  void update();
  bool start(const StartSceneArg* arg);
  bool end(const EndSceneArg* arg);
  void draw(Graphics& graphics);
  bool confirmSetScene(const SceneArgBase* arg);
  bool confirmStartScene(const StartSceneArg* arg);
  bool confirmEndScene(const EndSceneArg* arg);
  int getState() const { return mState; }

  char mArchivePath[128] = "???";
  Controller* mController = nullptr;
  Mgr* mOwner = nullptr;
  Delegate1<SceneBase, Resource::MgrCommand*> mLoadCallback{this, &SceneBase::loaded};
  int mState = kNew;
  float mLoadStart = 0.0f;
  Resource::MgrCommand mCommand{"no name"};
  ObjList mObjects;
  cw::Screen::DispMemberBase* mDispMember = nullptr;

 private:
  void loaded(Resource::MgrCommand*) { onArchiveLoaded(); }
  alignas(8) std::uint8_t mDispMemberBuffer[kDispMemberSize];
};

}  // namespace Screen

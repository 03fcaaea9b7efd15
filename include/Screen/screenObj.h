// File: Screen/screenObj.h
//
// The objects a 2D scene shows (a counter, a menu, a message window): each
// runs its own small state machine of idle, fading in, main and fading out,
// and answers the scene's questions whether a scene change may happen now.
// Derived objects fill in the hooks. Objects live on the heap they were
// made on and go with it. Game thread only.
#pragma once

#include "Quarto/QKernel/QKRHeap.h"
#include "sysCommonU/CNode.h"

class Controller;
class Graphics;
class QKRArchive;

namespace cw::Screen {
class DispMemberBase;
}

namespace Screen {

class SceneBase;
class SceneArgBase;
class StartSceneArg;
class EndSceneArg;

class IObjBase : public CNode, public QKRDisposer {
 public:
  ~IObjBase() override;

  virtual bool update() = 0;
  virtual void draw(Graphics& graphics) = 0;
  virtual bool start(const StartSceneArg* arg) = 0;
  virtual bool end(const EndSceneArg* arg) = 0;
  virtual void setOwner(SceneBase* owner) = 0;
  virtual SceneBase* getOwner() const = 0;
  virtual void create(QKRArchive* archive) = 0;
  virtual bool confirmSetScene(const SceneArgBase* arg) = 0;
  virtual bool confirmStartScene(const StartSceneArg* arg) = 0;
  virtual bool confirmEndScene(const EndSceneArg* arg) = 0;
};

class ObjBase : public IObjBase {
 public:
  enum State : int { kIdle = 0, kFadeIn = 1, kMain = 2, kFadeOut = 3 };

  ObjBase();
  ~ObjBase() override;

  // True only while idle.
  bool update() override;
  // Nothing while idle.
  void draw(Graphics& graphics) override;
  bool start(const StartSceneArg* arg) override;
  bool end(const EndSceneArg* arg) override;
  // Set once; a second owner stops the game.
  void setOwner(SceneBase* owner) override;
  SceneBase* getOwner() const override { return mOwner; }
  void create(QKRArchive* archive) override { onCreate(archive); }
  bool confirmSetScene(const SceneArgBase* arg) override { return onConfirmSetScene(arg); }
  bool confirmStartScene(const StartSceneArg* arg) override { return onConfirmStartScene(arg); }
  bool confirmEndScene(const EndSceneArg* arg) override { return onConfirmEndScene(arg); }

  int getState() const { return mState; }
  // The owner scene's display member and its manager's controller.
  cw::Screen::DispMemberBase* getDispMember() const;
  Controller* getGamePad() const;

 protected:
  virtual bool onStart(const StartSceneArg*) { return true; }
  virtual bool onEnd(const EndSceneArg*) { return true; }
  virtual void onCreate(QKRArchive*) {}
  virtual bool updateFadeIn() { return true; }
  virtual void finishFadeIn() {}
  virtual bool updateMain() { return false; }
  virtual void finishMain() {}
  virtual bool updateFadeOut() { return true; }
  virtual void finishFadeOut() {}
  // Prints the object's name at (100, 100) with the system font.
  virtual void onDraw(Graphics& graphics);
  virtual bool onConfirmSetScene(const SceneArgBase*) { return true; }
  virtual bool onConfirmStartScene(const StartSceneArg*) { return true; }
  virtual bool onConfirmEndScene(const EndSceneArg*) { return true; }

  int mState = kIdle;
  SceneBase* mOwner = nullptr;
};

// The object list of a scene: a node whose children are its objects.
class ObjList : public CNode {
 public:
  ObjList() : CNode("ObjList") {}

  // Gives the object its owner and appends it.
  void add(ObjBase* object, SceneBase* owner);
  // Every object is updated; true only when all are idle.
  bool update();
  void draw(Graphics& graphics);
  // Every object is asked; true only when all accept.
  bool start(const StartSceneArg* arg);
  bool end(const EndSceneArg* arg);
  // Objects are asked in order up to the first refusal.
  bool confirmSetScene(const SceneArgBase* arg);
  bool confirmStartScene(const StartSceneArg* arg);
  bool confirmEndScene(const EndSceneArg* arg);
  // The first object of that owner with that name, or null.
  ObjBase* search(const SceneBase* owner, const char* name);
};

}  // namespace Screen

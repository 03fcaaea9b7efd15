// File: Screen/TableScene.h
//
// The game's 2D scenes as the scene table gives them: each scene type has
// its class, the owner and member ids of its display member, the archive
// it loads, whether it keeps the saved scene infos and whether it is drawn
// while a cut scene plays. `TableObj` is the first version of the object
// a table scene creates: it keeps the archive it was made with, runs until
// it is told to finish with a state (the scene's finish state) and draws
// nothing; the screens' own objects replace it as they are built. Game
// thread.
#pragma once

#include <cstdint>

#include "Screen/screenScene.h"

namespace Screen {

struct SceneEntry {
  std::uint32_t mType;
  std::uint32_t mOwner;
  std::uint32_t mMember;
  const char* mArchive;  // "" for none
  bool mKeepsSceneInfo;
  const char* mObjectName;
};

class TableObj : public ObjBase {
 public:
  explicit TableObj(const char* name) { setName(name); }
  // Leaves the main state on the next frame; the scene then reports the
  // state once the object is idle.
  void finish(int state) {
    mFinishState = state;
    mFinishing = true;
  }

  QKRArchive* mArchive = nullptr;
  int mCreates = 0;
  int mFinishState = -3;
  bool mFinishing = false;

 protected:
  void onCreate(QKRArchive* archive) override {
    mArchive = archive;
    ++mCreates;
  }
  bool updateMain() override { return mFinishing; }
  void onDraw(Graphics&) override {}
};

class TableScene : public SceneBase {
 public:
  explicit TableScene(const SceneEntry& entry) : mEntry(entry) {}

  std::uint32_t getSceneType() const override { return mEntry.mType; }
  std::uint32_t getOwnerID() const override { return mEntry.mOwner; }
  std::uint32_t getMemberID() const override { return mEntry.mMember; }
  const char* getResName() const override { return mEntry.mArchive; }
  bool keepHistory() override { return mEntry.mKeepsSceneInfo; }
  // The field HUDs and the versus HUD hide during cut scenes.
  bool drawDuringMovie(Graphics&) override;
  void doCreateObj(QKRArchive* archive) override;
  int getResult() override { return mObject != nullptr ? mObject->mFinishState : -3; }

  // The table entry the scene was made from (its type is the one set).
  const SceneEntry& getEntry() const { return mEntry; }
  // The object the scene created (null before).
  TableObj* getObject() const { return mObject; }

 protected:
  virtual TableObj* makeObject() { return new TableObj(mEntry.mObjectName); }

  SceneEntry mEntry;
  TableObj* mObject = nullptr;
};

// The entry of a scene type, or null for a type no factory knows.
const SceneEntry* findSceneEntry(std::uint32_t type);

}  // namespace Screen

// File: cw/SavePrompt.h
//
// The in-game save prompt: a scene without a layout that drives the
// game's save manager (its questions, card messages and writing). It
// waits a tenth of a second, starts the manager at its card check, draws
// it while it runs and ends once the manager is finished; the manager
// owns its retries, so the prompt waits as long as the save takes. The
// save manager is made on first use and reused by every later prompt.
// Game thread.
#pragma once

#include "Screen/TableScene.h"
#include "cw/DispMembers.h"

namespace bos::Save {
class TMgr;
}

namespace cw::newScreen {

class ObjSave : public ::Screen::ObjBase {
 public:
  enum State : int { kWaiting = 0, kSaving = 1, kDone = 2 };
  static constexpr float kStartDelay = 0.1f;

  explicit ObjSave(const char* name, bos::Save::TMgr* saveMgr) : mSaveMgr(saveMgr) { setName(name); }

  cw::Screen::DispMemberSave* mRecord = nullptr;
  bos::Save::TMgr* mSaveMgr = nullptr;
  int mSaveState = kWaiting;
  float mClock = 0.0f;

  void onCreate(QKRArchive* archive) override;
  bool updateMain() override;
  void finishFadeOut() override;
  void onDraw(Graphics& graphics) override;
};

class Save : public ::Screen::TableScene {
 public:
  Save() : TableScene(*::Screen::findSceneEntry(10021)) {}
  // Gets the save manager (and, when it is new, loads its screens'
  // resources) and makes the prompt's object (there is no archive); asks
  // for an opaque blue background.
  void doCreateObj(QKRArchive* archive) override;

  bos::Save::TMgr* mSaveMgr = nullptr;
};

}  // namespace cw::newScreen

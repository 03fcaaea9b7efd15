// File: Screen/Game2DMgr.h
//
// The game's 2D screen manager as the title section uses it: created by the
// title, given controller 0, opens the high-score screen with its display
// member, reports when that screen closed, and resets its screens when the
// title ends. Until the result screens are built an opened screen stays
// open until `close` (tests) and reset always succeeds. Also the
// high-score screen's display member. Game thread.
#pragma once

#include <cstdint>

#include "Quarto/QKernel/QKRHeap.h"
#include "cw/DispMember.h"
#include "cw/Lib2D.h"

class Controller;
class Graphics;
class QKRArchive;

namespace Screen {

class Game2DMgr : public QKRDisposer {
 public:
  // Made on the current heap the first time; goes with that heap.
  static Game2DMgr* create();
  ~Game2DMgr() override;

  void setController(Controller* controller) { mController = controller; }
  virtual void update() {}
  virtual void draw(Graphics&) {}
  // Opens the screen the member names; false when one is open.
  virtual bool open(cw::Screen::DispMemberBase* member);
  void close() { mOpen = nullptr; }
  bool isClosed() const { return mOpen == nullptr; }
  // Resets the screens; false when that failed.
  virtual bool reset();

  Controller* mController = nullptr;
  cw::Screen::DispMemberBase* mOpen = nullptr;
  int mResets = 0;
  bool mResetFails = false;

  static Game2DMgr* sInstance;
};

}  // namespace Screen

namespace Delvane {

// The high-score screen's member: the archive of its pictures.
class DispMemberHighScore : public cw::Screen::DispMemberBase {
 public:
  static constexpr std::uint32_t kOwner = cw::Screen::fourCC("DLDL");
  static constexpr std::uint32_t kMember = 0x48494843;  // "HIHC"
  std::uint32_t getSize() const override { return 32; }
  std::uint32_t getOwnerID() const override { return kOwner; }
  std::uint32_t getMemberID() const override { return kMember; }
  QKRArchive* mArchive = nullptr;
};

}  // namespace Delvane

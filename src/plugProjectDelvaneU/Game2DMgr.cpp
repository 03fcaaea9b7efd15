// The game's 2D screen manager as the title uses it, and the 2D helper.
#include "Screen/Game2DMgr.h"

namespace Screen {

Game2DMgr* Game2DMgr::sInstance = nullptr;

Game2DMgr* Game2DMgr::create() {
  if (sInstance == nullptr) sInstance = new Game2DMgr();
  return sInstance;
}

Game2DMgr::~Game2DMgr() {
  if (sInstance == this) sInstance = nullptr;
}

bool Game2DMgr::open(cw::Screen::DispMemberBase* member) {
  if (mOpen != nullptr) return false;
  mOpen = member;
  return true;
}

bool Game2DMgr::reset() {
  ++mResets;
  mOpen = nullptr;
  return !mResetFails;
}

}  // namespace Screen

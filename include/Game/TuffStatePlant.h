// File: Game/TuffStatePlant.h
//
// The plant creature's states of its life as a plant: plucked by a captain
// (NUKARE), pulling itself out of the ground (AUTONUKI), falling in from
// the sky (TANE), taking the spray (DOPE), drinking honey (ABSORB) and
// blooming (GROWUP). A creature that lands in a formation with a colour
// not met yet tells the game state through `Game::tuffColourMetHook`.
// Game thread only.
#pragma once

#include "Game/TuffState.h"

namespace Game {

namespace ItemHoney {
class Item;
}

// The current game state's new-colour hook (none: nothing is told).
extern void (*tuffColourMetHook)(Tuff* tuff);

struct NukareStateArg : public StateArg {
  NukareStateArg(int kind, Navi* navi) : mKind(kind), mNavi(navi) {}
  // 0 a single pluck, 1 plucking in a row.
  int mKind;
  Navi* mNavi;
};

struct DopeStateArg : public StateArg {
  explicit DopeStateArg(int kind) : mKind(kind) {}
  int mKind;
};

struct AbsorbStateArg : public StateArg {
  explicit AbsorbStateArg(ItemHoney::Item* item) : mItem(item) {}
  ItemHoney::Item* mItem;
};

class TuffNukareState : public TuffState, public SysShape::MotionListener {
 public:
  TuffNukareState() : TuffState(TUFF_Nukare, "NUKARE") {}
  void init(Tuff* tuff, StateArg* arg) override;
  void exec(Tuff* tuff) override;
  void cleanup(Tuff* tuff) override;
  void onKeyEvent(Tuff* tuff, const SysShape::KeyEvent& event) override;
  void onKeyEvent(const SysShape::KeyEvent& event) override { onKeyEvent(mTuff, event); }
  bool acceptsTransit(int id) override { return id == TUFF_Walk; }

  Navi* mNavi = nullptr;
  std::int16_t mPhase = 0;
  std::int16_t mAnimation = 44;
  Tuff* mTuff = nullptr;
};

class TuffAbsorbState : public TuffState, public SysShape::MotionListener {
 public:
  TuffAbsorbState() : TuffState(TUFF_Absorb, "ABSORB") {}
  void init(Tuff* tuff, StateArg* arg) override;
  void exec(Tuff* tuff) override;
  void onKeyEvent(Tuff* tuff, const SysShape::KeyEvent& event) override;
  void onKeyEvent(const SysShape::KeyEvent& event) override { onKeyEvent(mTuff, event); }

  ItemHoney::Item* mItem = nullptr;
  std::uint8_t mPhase = 0;
  std::uint8_t mDrunk = 0;
  std::uint8_t mTicks = 0;
  Tuff* mTuff = nullptr;
};

class TuffGrowupState : public TuffState, public SysShape::MotionListener {
 public:
  TuffGrowupState() : TuffState(TUFF_Growup, "GROWUP") {}
  void init(Tuff* tuff, StateArg* arg) override;
  void exec(Tuff* tuff) override;
  void onKeyEvent(Tuff* tuff, const SysShape::KeyEvent& event) override;
  void onKeyEvent(const SysShape::KeyEvent& event) override { onKeyEvent(mTuff, event); }

  int mAnimation = 18;
  Tuff* mTuff = nullptr;
};

class TuffTaneState : public TuffState {
 public:
  TuffTaneState() : TuffState(TUFF_Tane, "TANE") {}
  void init(Tuff* tuff, StateArg* arg) override;
  void exec(Tuff* tuff) override;
  void cleanup(Tuff* tuff) override;
  void onBounce(Tuff* tuff, Sys::Triangle* triangle) override;

  float mHorizontalDrag = 0.0f;
  float mVerticalDrag = 0.0f;
};

class TuffDopeState : public TuffState, public SysShape::MotionListener {
 public:
  TuffDopeState() : TuffState(TUFF_Dope, "DOPE") {}
  void init(Tuff* tuff, StateArg* arg) override;
  void exec(Tuff* tuff) override;
  void onKeyEvent(Tuff* tuff, const SysShape::KeyEvent& event) override;
  void onKeyEvent(const SysShape::KeyEvent& event) override { onKeyEvent(mTuff, event); }
  void onWhistle(Tuff* tuff, Navi* navi) override;

  std::int16_t mKind = 0;
  std::int16_t mAnimation = 18;
  float mDelay = 0.0f;
  std::uint8_t mStarted = 0;
  Navi* mWhistler = nullptr;
  Tuff* mTuff = nullptr;

 private:
  void finish(Tuff* tuff);
};

class TuffAutoNukiState : public TuffState, public SysShape::MotionListener {
 public:
  TuffAutoNukiState() : TuffState(TUFF_AutoNuki, "AUTONUKI") {}
  void init(Tuff* tuff, StateArg* arg) override;
  void exec(Tuff* tuff) override;
  void onKeyEvent(Tuff* tuff, const SysShape::KeyEvent& event) override;
  void onKeyEvent(const SysShape::KeyEvent& event) override { onKeyEvent(mTuff, event); }

  std::int16_t mPhase = 1;
  Tuff* mTuff = nullptr;
};

}  // namespace Game

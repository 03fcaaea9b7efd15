// File: bos/bosScreenTitle.h
//
// The title's 2D screens: the title menu with its six entries, the
// press-start prompt in four variants, the half-transparent backdrop and
// the maker logo, with their open and close arguments. Each follows the
// screen base's life cycle; the title manager owns them. Game thread.
#pragma once

#include <cstdint>

#include "bos/bos2DCallBack.h"
#include "bos/bos2DGraph.h"
#include "bos/bosScreenBase.h"

class Controller;
class Q2DPane;

namespace T2DScreen {
class Mgr_tuning;
}

namespace bos::Screen {

struct ArgOpenTMBack : public ArgOpen {
  explicit ArgOpenTMBack(float seconds) : mFadeInSeconds(seconds) {}
  float mFadeInSeconds;
};

// No argument kind in this header overrides getName: this one still answers "ArgClose" and both
// open arguments answer "ArgOpen", so the name cannot tell them apart.
struct ArgCloseTMBack : public ArgClose {};

struct ArgOpenTitleMenu : public ArgOpen {
  // Both values are stored unchecked; a cursor used as an entry index has to lie in 0-5.
  ArgOpenTitleMenu(int variant, int cursor) : mVariant(variant), mCursor(cursor) {}
  std::int32_t mVariant;
  std::int32_t mCursor;
};

class TTitleMenu : public TScreenBase {
 public:
  static constexpr int kItems = 6;
  // Fixed capacity per entry, 6 x 100 pointers in all; an entry's count in mPictureCounts must not
  // pass 100, or indexing runs into the next entry's row.
  static constexpr int kMaxPictures = 100;
  enum IconState : int { kIconIdle = 0, kIconIntro = 1, kIconLoop = 2, kIconBack = 3 };

  const char* getName() override { return "TTitleMenu"; }
  void onSetArchive(QKRArchive* archive) override;
  void onOpen(ArgOpen* arg) override;
  void onOpened() override;
  bool updateOpening() override;
  bool updateOpen() override;
  void onClose(ArgClose* arg) override;
  bool updateClosing() override;
  void onDraw() override;

  bool isDecided() const { return mDecided; }
  bool isCancelled() const { return mCancelled; }
  int getCursor() const { return mCursor; }

  // Null at first and without a setter here, unlike TOmake, so it is assigned directly.
  Controller* mController = nullptr;
  TPadCursor mPadCursor;
  std::int32_t mCursor = 0;
  bool mDecided = false;
  bool mCancelled = false;
  std::uint32_t mIdleFramesLeft = 0;
  std::uint32_t mFramesLeft = 0;
  std::uint32_t mFramesTotal = 0;
  std::int32_t mVariant = 0;
  // A plain pointer with no destructor declared for it: destroying the menu does not free the
  // layout.
  T2DScreen::Mgr_tuning* mLayout = nullptr;
  Q2DPane* mItems[kItems] = {};
  Q2DPane* mPictures[kItems][kMaxPictures] = {};
  std::int32_t mPictureCounts[kItems] = {};
  Q2DPane* mIcons[kItems][2] = {};
  // The entry is the second index here but the first in the icon arrays below: mItemPlayers[1][5]
  // is the last element, while mItemPlayers[5][1] lies outside the array.
  E2DCallBack_AnmBase mItemPlayers[2][kItems];
  E2DCallBack_AnmBase mIconIntro[kItems][2];
  E2DCallBack_AnmBase mIconLoop[kItems][2];
  E2DCallBack_AnmBase mOpening[2];
  E2DCallBack_CalcAnimation mCalc;
  // Holds IconState values; zero initialisation means every icon starts as kIconIdle.
  int mIconStates[kItems][2] = {};

 private:
  void setPictures(int item, bool visible);
  void iconsTo(int item, int state);
};

// updateOpening is not overridden and the base's answers true, so there is no opening wait: the
// prompt counts as open after its first update.
class TPressStart : public TScreenBase {
 public:
  static constexpr int kVariants = 4;

  const char* getName() override { return "TPressStart"; }
  void onSetArchive(QKRArchive* archive) override;
  void onOpen(ArgOpen* arg) override;
  bool updateOpen() override;
  void onClose(ArgClose* arg) override;
  bool updateClosing() override;
  void onDraw() override;

  Controller* mController = nullptr;
  bool mAcceptInput = false;
  // Index 0-3, shared by the four per-variant arrays below.
  std::int32_t mVariantIndex = 0;
  T2DScreen::Mgr_tuning* mLayouts[kVariants] = {};
  E2DCallBack_AnmBase mBody[kVariants];
  E2DCallBack_AnmBase mColour[kVariants];
  E2DCallBack_CalcAnimation mCalc[kVariants];
  std::uint32_t mFadeFramesLeft = 0;
  std::uint32_t mFadeFramesTotal = 0;

 private:
  void pickVariant();
  void setRootAlpha(int variant, std::uint8_t alpha);
};

// Leaves getName to the base, so it reports "NoNameScreen".
class TTMBack : public TScreenBase {
 public:
  void onSetArchive(QKRArchive* archive) override;
  void onOpen(ArgOpen* arg) override;
  bool updateOpening() override;
  bool updateOpen() override;
  void onClose(ArgClose* arg) override;
  bool updateClosing() override;
  void onDraw() override;

  T2DScreen::Mgr_tuning* mLayout = nullptr;
  std::uint32_t mFadeFramesLeft = 0;
  std::uint32_t mFadeFramesTotal = 0;
};

class TKorrinoLogo : public TScreenBase {
 public:
  const char* getName() override { return "TKorrinoLogo"; }
  void onSetArchive(QKRArchive* archive) override;
  // The base's version answers true, which asks to close, so a screen meant to stay up needs its
  // own.
  bool updateOpen() override;
  void onDraw() override;

  T2DScreen::Mgr_tuning* mLayout = nullptr;
};

}  // namespace bos::Screen

// File: cw/FloorTitle.h
//
// The floor title (scene 10003): while a cave floor, a challenge stage or
// a versus stage loads it covers the picture with black and shows the
// place's name in animated letters with the floor number; versus stages
// show one of six rule tips and, once loading has finished, a blinking
// A-button prompt. The game pokes the record: loaded, reveal (the black
// cover fades out in 0.3 s) and close (the cover fades too and the main
// step ends 3 s later). The scene loads no archive of its own: it takes
// the floor-name archive the game loaded beforehand from the 2D resource
// manager. Game thread.
#pragma once

#include <cstdint>

#include "Screen/TableScene.h"
#include "T2DScreen/T2DScreen.h"
#include "cw/CaveNames.h"
#include "cw/DispMembers.h"
#include "cw/ScreenAnimators.h"
#include "cw/ScreenAnims.h"
#include "cw/TitleMsg.h"

class QKRArchive;

namespace cw::newScreen {

class ObjFloor : public ::Screen::ObjBase {
 public:
  static constexpr float kFadeInSeconds = 1.0f;
  static constexpr float kFadeOutSeconds = 0.2f;
  static constexpr float kCloseDelay = 3.0f;
  static constexpr int kTips = 6;

  explicit ObjFloor(const char* name) { setName(name); }
  ~ObjFloor() override;

  // The step every phase runs; true once the close delay has run out.
  bool updateFloor();
  bool isVsStage() const { return mCave.mKind == cw::Screen::kVsStage; }

  cw::Screen::DispMemberFloor mOwnRecord;
  cw::Screen::DispMemberFloor* mRecord = nullptr;
  cw::Screen::CaveInfo mCave{};
  T2DScreen::Mgr* mFontScreen = nullptr;
  T2DScreen::Mgr_tuning* mNameScreen = nullptr;
  T2DScreen::Mgr_tuning* mRuleWindow = nullptr;
  cw::Screen::AnimGroup* mRuleAnim = nullptr;
  cw::Screen::FadeAlpha mRuleFade;
  TitleMsg* mTitle = nullptr;
  TitleMsg* mSecondTitle = nullptr;
  Q2DPane* mKaisuu = nullptr;
  float mKaisuuX = 0.0f, mKaisuuY = 0.0f;
  int mTip = -1;
  float mFadeTime = 0.0f;
  float mFadeRatio = 0.0f;
  float mCloseDelay = kCloseDelay;
  bool mClosing = false;
  // Fades out in 0.3 s once revealed.
  cw::Screen::CoverFade mCover{0.3f};
  bool mAButtonShown = false;
  float mLoadingFactor = 1.0f;
  char mTitleMessage[8] = {};

 protected:
  void onCreate(QKRArchive* archive) override;
  bool onStart(const ::Screen::StartSceneArg* arg) override;
  bool onEnd(const ::Screen::EndSceneArg* arg) override;
  bool updateFadeIn() override;
  bool updateMain() override { return updateFloor(); }
  void finishMain() override;
  bool updateFadeOut() override;
  void onDraw(Graphics& graphics) override;

 private:
  void setupRuleWindow(QKRArchive* archive);
};

// The floor title's scene: its object is made from the floor-name archive
// of the game's language ("node is NULL!!\n" when it was not loaded,
// "arc is NULL!!\n" when it is no archive); a record of another member
// stops the game with "DispMember is not 'FLOOR'!".
class Floor : public ::Screen::TableScene {
 public:
  Floor() : TableScene(*::Screen::findSceneEntry(10003)) {}
  ~Floor() override;
  void doCreateObj(QKRArchive* archive) override;

  // The archive's file name for the game's language.
  static const char* getArchiveName();

  QKRArchive* mArchive = nullptr;
  ObjFloor* mFloorObject = nullptr;
};

}  // namespace cw::newScreen

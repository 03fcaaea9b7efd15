// File: cw/SpecialItem.h
//
// The special item backdrop (scene 10019): a full-screen layout with a
// marked area in which the game draws the item itself; on its first draw
// the screen hands the area's rectangle to the record's place callback.
// It fades in over 0.3 s and out over 0.2 s and runs until the game
// returns to the previous scene; a second open while it runs is refused.
// Game thread.
#pragma once

#include <cstdint>

#include "Screen/TableScene.h"
#include "T2DScreen/T2DScreen.h"
#include "cw/DispMembers.h"
#include "sysVTU/Viewport.h"

class QKRArchive;

namespace cw::newScreen {

class ObjSpecialItem : public ::Screen::ObjBase {
 public:
  static constexpr float kFadeInSeconds = 0.3f;
  static constexpr float kFadeOutSeconds = 0.2f;

  explicit ObjSpecialItem(const char* name) { setName(name); }

  cw::Screen::DispMemberSpecialItem* mRecord = nullptr;
  cw::Screen::DispMemberSpecialItem mOwnRecord;
  T2DScreen::Mgr_tuning* mScreen = nullptr;
  Q2DPane* mArea = nullptr;
  Rectf mAreaRect;
  bool mFirstDraw = true;
  float mFadeTime = 0.0f;
  float mFadeRatio = 0.0f;

 protected:
  void onCreate(QKRArchive* archive) override;
  bool onStart(const ::Screen::StartSceneArg*) override;
  bool onEnd(const ::Screen::EndSceneArg*) override;
  bool updateFadeIn() override;
  bool updateMain() override;
  void finishMain() override { mFadeTime = 0.0f; }
  bool updateFadeOut() override;
  void onDraw(Graphics& graphics) override;
};

class SpecialItem : public ::Screen::TableScene {
 public:
  SpecialItem() : TableScene(*::Screen::findSceneEntry(10019)) {}
  void doCreateObj(QKRArchive* archive) override;
  bool onConfirmSetScene(const ::Screen::SceneArgBase* arg) override;
};

// The main sequence of the sound scene hung under the current sound scene
// (the screens' own music), when there is one.
void startScreenSceneSeq();
// The pane's global rectangle.
Rectf paneGlobalRect(const Q2DPane* pane);

}  // namespace cw::newScreen

// File: cw/FinalMsg.h
//
// The final message (scene 10022): a yes/no question window that slides
// in from the right over the darkened game; up and down move between yes
// and no, A answers the choice under the cursor and B answers no; then it
// slides out to the left and the scene ends with the answer (1 yes, 2 no)
// as its finish state. Without a final-message record the answer goes to
// a record of the object's own and the finish state stays 0. Game
// thread.
#pragma once

#include <cstdint>

#include "Screen/TableScene.h"
#include "T2DScreen/T2DScreen.h"
#include "cw/DispMembers.h"
#include "cw/ScreenWidgets.h"

class QKRArchive;

namespace cw::newScreen {

class ObjFinalMsg : public ::Screen::ObjBase {
 public:
  static constexpr float kSlideSeconds = 0.3f;
  static constexpr float kSlideDistance = 800.0f;

  explicit ObjFinalMsg(const char* name) { setName(name); }

  cw::Screen::DispMemberFinalMessage* mRecord = nullptr;
  cw::Screen::DispMemberFinalMessage mOwnRecord;
  T2DScreen::Mgr_tuning* mScreen = nullptr;
  cw::Screen::ChoiceCursor mCursor;
  cw::Screen::AnimText_Screen* mTexts[3] = {};  // question, yes, no
  int mChoice = 0;                              // 0 yes, 1 no
  float mSlideOffset = 0.0f;
  float mSlideTime = 0.0f;

 protected:
  void onCreate(QKRArchive* archive) override;
  bool onStart(const ::Screen::StartSceneArg* arg) override;
  bool updateFadeIn() override;
  void finishFadeIn() override;
  bool updateMain() override;
  void finishMain() override;
  bool updateFadeOut() override;
  void finishFadeOut() override;
  void onDraw(Graphics& graphics) override;

 private:
  void place();
  void highlight();
};

class FinalMsg : public ::Screen::TableScene {
 public:
  FinalMsg() : TableScene(*::Screen::findSceneEntry(10022)) {}
  void doCreateObj(QKRArchive* archive) override;
  // The record's answer, 0 without a final-message record.
  int getResult() override;
};

}  // namespace cw::newScreen

// File: cw/AnaDemo.h
//
// The cave prompts: entering a cave from the surface (scene 10015,
// 'DEMO'), leaving the cave or ending the challenge (10016, 'KETU') and
// going down to the next floor (10017, 'MORE'). The prompt slides in from
// the right over the darkened game, the player chooses with up/down and
// A/B, and it slides out to the left; a yes ends the scene, a no returns to
// the HUD it came from. With tufflets left behind the exit and go-deeper
// prompts warn (the cursor starts on no) or, with all of them left, only
// let the player acknowledge. An entry with no tufflets shows the error
// panel instead of going in. Game thread.
#pragma once

#include <cstdint>

#include "Screen/TableScene.h"
#include "T2DScreen/T2DScreen.h"
#include "cw/DispMembers.h"
#include "cw/ScreenAnims.h"
#include "cw/ScreenWidgets.h"

class QKRArchive;

namespace cw::newScreen {

class ObjAnaDemo : public ::Screen::ObjBase {
 public:
  enum Kind : int { kEntry = 0, kExit = 1, kDown = 2, kExitChallenge = 3 };
  enum State : int { kIdle = 0, kCreated = 1, kWaiting = 2, kChoosing = 3, kClosing = 4, kError = 5, kAcknowledge = 6 };
  static constexpr float kSlideSeconds = 0.3f;
  static constexpr float kSlideDistance = 800.0f;

  explicit ObjAnaDemo(const char* name) { setName(name); }

  // The warning a prompt of that kind shows for the record: every tufflet
  // left behind first, then some; the entry prompt never warns.
  static int warningFor(int kind, const cw::Screen::AnaDemoRecord& record);

  cw::Screen::AnaDemoRecord* mRecord = nullptr;
  cw::Screen::DispMemberAnaDemo mOwnRecord;
  int mKind = kEntry;
  // 0 none, 1 some tufflets left behind, 2 all of them.
  int mWarning = 0;
  T2DScreen::Mgr_tuning* mScreen = nullptr;
  cw::Screen::ChoiceCursor mCursor;
  cw::Screen::AnimText_Screen* mTexts[3] = {};  // title, yes, no
  cw::Screen::AnimGroup* mAnims = nullptr;
  Q2DPane* mErrorPane = nullptr;
  std::uint8_t mErrorAlpha = 0;
  int mPromptState = kIdle;
  int mChoice = 0;  // 0 yes, 1 no
  float mInputDelay = 0.0f;
  float mSoundDelay = 0.0f;
  float mErrorFade = 0.0f;
  float mErrorDelay = 0.0f;
  float mSlideTime = 0.0f;
  float mSlideOffset = 0.0f;

 protected:
  void onCreate(QKRArchive* archive) override;
  bool onStart(const ::Screen::StartSceneArg* arg) override;
  bool updateFadeIn() override;
  bool updateMain() override;
  void finishMain() override { mSlideTime = 0.0f; }
  bool updateFadeOut() override;
  void finishFadeOut() override;
  void onDraw(Graphics& graphics) override;

 private:
  void setupEntry(QKRArchive* archive);
  void setupTexts(QKRArchive* archive);
  void frameWork();
  void highlight();
  void startClosing();
};

// The scene of the three prompts; any other type stops the game
// ("洞窟メニューではありません！\n").
class AnaDemo : public ::Screen::TableScene {
 public:
  explicit AnaDemo(std::uint32_t type);
  void doCreateObj(QKRArchive* archive) override;
};

}  // namespace cw::newScreen

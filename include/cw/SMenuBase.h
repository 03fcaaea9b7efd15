// File: cw/SMenuBase.h
//
// The pause menu's ring of pages. Every page is a scene of its own that
// holds one page object: the page slides in from one side, rests while the
// player uses it and slides out to the other; L and R leave it for its
// left or right neighbour (a new page scene each time), B or Start close
// the menu and hand control back to the HUD scene saved under it, and the
// page's own choices end the menu with a finish code that the game 2D
// manager turns into a result. Two arrows above the page name the
// neighbours. Game thread.
#pragma once

#include <cstdint>

#include "Screen/TableScene.h"
#include "T2DScreen/T2DScreen.h"
#include "cw/DispMemberSMenu.h"
#include "cw/ScreenAnimators.h"
#include "cw/ScreenAnims.h"

class Graphics;
class QKRArchive;

namespace cw::newScreen {

// Whether the controller page takes part in the ring (a build-time byte,
// off: the ring is pause page, item page, map page).
extern std::uint8_t gControllerPageOn;

// The start argument of a page reached by a page change: its scene and
// the side it enters from (1 the right, 0 the left).
class StartSceneArgSMenu : public ::Screen::StartSceneArg {
 public:
  StartSceneArgSMenu(std::uint32_t sceneType, std::uint8_t fromRight)
      : mSceneType(sceneType), mFromRight(fromRight) {}
  std::uint32_t getSceneType() const override { return mSceneType; }
  std::uint32_t getClassSize() const override { return 16; }

  std::uint32_t mSceneType;
  std::uint8_t mFromRight;
};
static_assert(sizeof(StartSceneArgSMenu) <= 16, "copied by its class size");

// The scene of a ring page: its finish code (1, a page change under way,
// until the page sets another) is the scene's result.
class SceneSMenuBase : public ::Screen::TableScene {
 public:
  explicit SceneSMenuBase(std::uint32_t type);

  int getResult() override { return mFinishCode; }
  // Only the HUD scenes and the other pages may follow a page.
  bool onConfirmSetScene(const ::Screen::SceneArgBase* arg) override;
  // The item, map and controller pages return to the HUD without keeping
  // their own scene info.
  void prepareBack(::Screen::SetSceneArg* arg) override;
  void doCreateObj(QKRArchive* archive) override;

  int mFinishCode = 1;

 protected:
  virtual ::Screen::ObjBase* makePage() = 0;
};

class ObjSMenuBase : public ::Screen::ObjBase {
 public:
  enum SlideMode : int { kInFromRight = 0, kInFromLeft = 1, kOutToLeft = 2, kOutToRight = 3, kResting = 4 };
  enum ExitRequest : int { kNoExit = 0, kCancel = 1, kLeftPage = 2, kRightPage = 3 };
  static constexpr float kSlideSeconds = 0.3f;
  static constexpr float kSlideDistance = 800.0f;
  static constexpr std::uint32_t kLoadOptions = 0x1040000;

  explicit ObjSMenuBase(const char* name);

  virtual void slideInFromRight() { mSlideMode = kInFromRight; }
  virtual void slideInFromLeft() { mSlideMode = kInFromLeft; }
  virtual void stopSlide() { mSlideMode = kResting; }
  // Both play the page sound (6150).
  virtual void slideOutToLeft();
  virtual void slideOutToRight();
  // Runs when B or Start closes the menu.
  virtual void onCancel() {}
  virtual void goToRightPage() {}
  virtual void goToLeftPage() {}
  // One frame of the slide; true once it is over ("FadeIn ERR!\n" and
  // "FadeOut ERR!\n" in a mode of the other direction).
  virtual bool stepSlideIn();
  virtual bool stepSlideOut();
  // The page's screens for this frame.
  virtual void updateScreens() {}

  // The page screen (loaded by the page) with the arrows over it.
  void setupPage(QKRArchive* archive, T2DScreen::Mgr_tuning* screen);
  // Enters from the right unless a page change says otherwise.
  bool startSlideIn(const ::Screen::StartSceneArg* arg);
  void setYajiName(std::uint64_t left, std::uint64_t right);
  // Asks for the page `target`; a refused set leaves this page finished.
  void changePage(std::uint32_t target, std::uint8_t fromRight);
  void returnToHud();
  void setFinishCode(int code);
  // The end of a fade-out that leaves this page: cancel back to the HUD
  // (finish code 2) or a page turn to the left or right (finish code 1);
  // false for any other exit request.
  bool finishPageExit();
  void setSizeScale(float x, float y);
  void updateArrows();
  void hideArrows() { mArrowsShown = false; }
  void drawArrows(Graphics& graphics);
  // The page screen at the slide offset, updated.
  void placePage();
  // The ring page start: animations from frame 0, the arrow labels, the
  // slide.
  bool startRingPage(const ::Screen::StartSceneArg* arg, cw::Screen::AnimGroup* anims, const char* left,
                     const char* right);
  // The buttons pressed this frame on the scene's pad.
  std::uint32_t triggered() const;
  // The shared record's in-cave flag (0 without a shared record).
  bool inCave() const;
  // The pause page of the ring: 10011 in a cave, else 10010.
  std::uint32_t pausePage() const { return inCave() ? 10011 : 10010; }
  // The scene's shared record, or null.
  cw::Screen::DispMemberSMenuAll* sharedRecord() const;

  int mSlideMode = kResting;
  int mExitRequest = kNoExit;
  float mSlideOffset = 0.0f;
  float mSlideClock = 0.0f;
  bool mChained = false;
  bool mChoicesDisabled = false;
  std::uint32_t mLeftMask = 0x40;
  std::uint32_t mRightMask = 0x20;
  T2DScreen::Mgr_tuning* mPageScreen = nullptr;
  Q2DPane* mSizePane = nullptr;
  T2DScreen::Mgr_tuning* mArrowScreen = nullptr;
  Q2DPane* mArrows[2] = {};  // 'Nyaji_l', 'Nyaji_r'
  float mArrowHome[2][2] = {};
  Q2DPane* mArrowTexts[2] = {};  // 'Tyaji_l', 'Tyaji_r'
  bool mArrowsShown = false;
  std::uint8_t mArrowAlpha = 0;
  cw::Screen::Pulse mArrowPulse{0.0f, 0.1f, 0.7f, 0.3f};

  bool updateFadeIn() override;
  void finishFadeIn() override;
  bool updateMain() override;
  void finishMain() override;
  bool updateFadeOut() override;
  void finishFadeOut() override;
};

}  // namespace cw::newScreen

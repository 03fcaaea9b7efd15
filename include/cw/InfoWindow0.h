// File: cw/InfoWindow0.h
//
// The yes/no information window ("info_window.blo"): a page that slides
// in on its own timer, marks the choice under its cursor and shows two
// texts on "Tm01y" and "Tm01n". It takes its record from the scene's
// display member, or from inside the Delvane selection and picture-book
// members. This first version keeps the texts' message ids and their
// restart delays; the balloon animation of the texts joins with the
// pause-menu pages. Game thread.
#pragma once

#include <cstdint>

#include "Screen/screenObj.h"
#include "T2DScreen/T2DScreen.h"

class QKRArchive;

namespace cw::Screen {
class DispMemberWorldMapInfoWin0;
}

namespace cw::newScreen {

// A text of the window: its pane's message id and when it starts again.
struct InfoWindowText {
  void setMessageId(std::uint64_t id);
  // Frame 0, playing after `seconds`.
  void restartAfter(float seconds) {
    mDelay = seconds;
    mPlaying = true;
  }
  void resetText() {
    mDelay = 0.0f;
    mPlaying = false;
  }

  Q2DPane* mPane = nullptr;
  std::uint64_t mMessageId = 0;
  float mDelay = 0.0f;
  bool mPlaying = false;
};

// A menu page of two choices that slides in and out.
class ObjSMenuPauseVS : public ::Screen::ObjBase {
 public:
  static constexpr float kSlideSeconds = 0.25f;

  explicit ObjSMenuPauseVS(const char* name) { setName(name); }

  void markChoice(int choice) { mChoice = choice == 0 ? 0 : 1; }

  T2DScreen::Mgr_tuning* mScreen = nullptr;
  int mChoice = 0;
  float mSlideTime = 0.0f;

 protected:
  bool updateFadeIn() override;
  void finishFadeIn() override {}
  bool updateFadeOut() override;
  void onDraw(Graphics& graphics) override;
  // The slide's offset of the page (0 when in place).
  void placePage(float progress);
};

class ObjWorldMapInfoWindow0 : public ObjSMenuPauseVS {
 public:
  explicit ObjWorldMapInfoWindow0(const char* name) : ObjSMenuPauseVS(name) {}

  // The record: the scene's own, or the one inside a Delvane member.
  cw::Screen::DispMemberWorldMapInfoWin0* findRecord() const;

  InfoWindowText mTexts[2];

 protected:
  // "info_window.blo" and its two text panes ("T2Assert" when missing).
  void onCreate(QKRArchive* archive) override;
  // Takes the initial cursor.
  bool onStart(const ::Screen::StartSceneArg* arg) override;
};

}  // namespace cw::newScreen

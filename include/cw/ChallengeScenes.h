// File: cw/ChallengeScenes.h
//
// The challenge HUDs for one player (scene 10023) and two players (scene
// 10020): the time left with its bonus and warning colours, the pokos
// collected and the tufflets lost on a poko panel that slides in from the
// right, and the captains' status; both open their end-of-time countdown
// when 11 seconds or less remain. The game sends a fresh record every
// frame. Game thread.
#pragma once

#include <cstdint>

#include "cw/ChallengeHud.h"
#include "cw/DispMembers.h"
#include "cw/HudScreens.h"
#include "cw/VsHud.h"

namespace cw::newScreen {

// The poko panel both HUDs share ("2P_challenge_poko.blo"): pokos, lost
// tufflets and the timer's whole seconds.
struct ChallengePokoPanel {
  // The three counters over the record's values and the object's seconds.
  void setup(T2DScreen::Mgr_tuning* screen, QKRArchive* archive, const std::int32_t* pokos,
             const std::int32_t* dead, const std::uint32_t* seconds);

  T2DScreen::Mgr_tuning* mScreen = nullptr;
  cw::Screen::CallBack_CounterRV* mTime = nullptr;
  Q2DPane* mMenu[3] = {};  // "Nmenu00", "Nmenu01", "Nmenu02"
  float mMenuHomeX[3] = {}, mMenuHomeY[3] = {};
};

class ObjChallenge1P : public ObjChallengeBase {
 public:
  ObjChallenge1P() { setName("challenge1P screen"); }
  std::uint32_t getChallengeType() const override { return 10023; }

  cw::Screen::DispMemberChallenge1P* mMember = nullptr;
  cw::Screen::DispMemberChallenge1P mOwnMember;
  cw::Screen::HudScreenList mList{5};
  cw::Screen::DopingScreen* mDoping = nullptr;
  cw::Screen::NaviLifeGauge* mGauges[2] = {};
  cw::Screen::TuffletCounterChallenge1P* mCounter = nullptr;
  ChallengePokoPanel mPoko;

 protected:
  void onCreate(QKRArchive* archive) override;
  bool updateFadeIn() override;
  bool updateMain() override;
  bool updateFadeOut() override;
  void onDraw(Graphics& graphics) override;
  // The frame's update at the fade ratio.
  void updateHud();
};

// Two players: the versus HUD's two captain panels (both showing the
// tufflets on the field), the poko panel and the timer.
class ObjChallenge2P : public ObjChallengeBase {
 public:
  ObjChallenge2P() { setName("challenge2P screen"); }
  std::uint32_t getChallengeType() const override { return 10020; }

  cw::Screen::DispMemberChallenge2P* mMember = nullptr;
  cw::Screen::DispMemberChallenge2P mOwnMember;
  cw::Screen::HudScreenList mList{3};
  VsCaptainPanel mPanels[2];
  ChallengePokoPanel mPoko;

 protected:
  void onCreate(QKRArchive* archive) override;
  bool updateFadeIn() override;
  bool updateMain() override;
  bool updateFadeOut() override;
  void onDraw(Graphics& graphics) override;
  void updateHud();
};

class Challenge1P : public ChallengeBase {
 public:
  Challenge1P() : ChallengeBase(*::Screen::findSceneEntry(10023)) {}
  void doCreateObj(QKRArchive* archive) override;
  // Only the HUD starts; the countdown starts when little time is left.
  bool doStart(const ::Screen::StartSceneArg* arg) override;
  void doUpdate() override;
  void openEndCount() override;
};

class Challenge2P : public ChallengeBase {
 public:
  Challenge2P() : ChallengeBase(*::Screen::findSceneEntry(10020)) {}
  void doCreateObj(QKRArchive* archive) override;
  bool doStart(const ::Screen::StartSceneArg* arg) override;
  void doUpdate() override;
  void openEndCount() override;
};

}  // namespace cw::newScreen

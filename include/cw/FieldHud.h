// File: cw/FieldHud.h
//
// The field HUDs: the ground HUD (scene 10000) with both captains' life
// gauges, the creature counters, the held-creature icon, the sun meter,
// the spray display and the treasure sensor, which also watches the day
// clock for the hurry-up and day-end countdown screens and the music
// around the hurry-up time; and the cave HUD (scene 10001) with the floor
// counter, the money total that slides in while the money changes and the
// sensor's fly-in. Both are fed their record every frame. Game thread.
#pragma once

#include <cstdint>

#include "Screen/TableScene.h"
#include "Screen/screenObj.h"
#include "cw/ChallengeHud.h"
#include "cw/DispMembers.h"
#include "cw/HudScreens.h"
#include "cw/TreasureSensor.h"

namespace cw::newScreen {

// The zoom and fade shared by the two field HUDs.
class ObjFieldHud : public ::Screen::ObjBase {
 protected:
  bool onStart(const ::Screen::StartSceneArg*) override;
  bool onEnd(const ::Screen::EndSceneArg*) override;
  bool updateFadeIn() override;
  bool updateMain() override;
  void finishMain() override { mFadeTime = 0.0f; }
  bool updateFadeOut() override;
  // The HUD's own frame (numbers, sensor, sprays), then the list.
  virtual void updateHud() = 0;
  // The screens turned about the frame's centre, the open zoom, the list.
  void updateList();
  void setupSensor(T2DScreen::Mgr_tuning* screen, int state);

 public:
  cw::Screen::HudScreenList mList{6};
  cw::Screen::OtakaraSensor mSensor;
  float mFadeTime = 0.0f;
  float mRatio = 0.0f;
};

class ObjGround : public ObjFieldHud {
 public:
  ObjGround() { setName("ground screen"); }

  cw::Screen::DispMemberGround* mMember = nullptr;
  cw::Screen::DispMemberGround mOwnMember;
  cw::Screen::SunMeter* mSunMeter = nullptr;
  cw::Screen::DopingScreen* mDoping = nullptr;
  cw::Screen::NaviLifeGauge* mGauges[2] = {};
  cw::Screen::TuffletCounter* mCounter = nullptr;
  T2DScreen::Mgr_tuning* mSensorScreen = nullptr;

 protected:
  void onCreate(QKRArchive* archive) override;
  void onDraw(Graphics& graphics) override;
  void updateHud() override;
};

class Ground : public ::Screen::TableScene {
 public:
  Ground() : TableScene(*::Screen::findSceneEntry(10000)) {}
  void doCreateObj(QKRArchive* archive) override;
  // Only the HUD itself starts; the day-clock screens start by the clock.
  bool doStart(const ::Screen::StartSceneArg* arg) override;
  void doUpdate() override;

  bool mDayEndCountStarted = false;
  bool mHurryUpStarted = false;
  bool mFadeDownDone = false;
  bool mFadeUpDone = false;
  bool mDayEndFadeDone = false;
};

class ObjCave : public ObjFieldHud {
 public:
  ObjCave() { setName("cave screen"); }

  cw::Screen::DispMemberCave* mMember = nullptr;
  cw::Screen::DispMemberCave mOwnMember;
  cw::Screen::DopingScreen* mDoping = nullptr;
  cw::Screen::NaviLifeGauge* mGauges[2] = {};
  cw::Screen::TuffletCounterCave* mCounter = nullptr;
  cw::Screen::TotalPokoScreen* mPoko = nullptr;
  T2DScreen::Mgr_tuning* mSensorScreen = nullptr;
  bool mPokoShowing = false;
  std::int32_t mLastPokos = 0;
  float mPokoTimer = 0.0f;
  Q2DPane* mFloorLabel = nullptr;  // "Pchika"
  Q2DPane* mFinalLabel = nullptr;  // "Nfinal"
  bool mSensorIntroPending = true;

 protected:
  void onCreate(QKRArchive* archive) override;
  void onDraw(Graphics& graphics) override;
  void updateHud() override;
};

class Cave : public ::Screen::TableScene {
 public:
  Cave() : TableScene(*::Screen::findSceneEntry(10001)) {}
  void doCreateObj(QKRArchive* archive) override;
};

}  // namespace cw::newScreen

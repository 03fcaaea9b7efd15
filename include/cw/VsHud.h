// File: cw/VsHud.h
//
// The two-player versus HUD (scene 10002): player 1's panel slides in from
// the top and player 2's from the bottom, each with its captain's life
// gauge, squad, held creature, sprays and colour total, four marble slots
// and the ghost icon. From the marble counts of the record it decides when
// a player has won, plays the celebration and the jingle, and writes the
// finish state back (2 once the celebration is over). The captain panel is
// shared with the two-player challenge HUD. Game thread.
#pragma once

#include <cstdint>

#include "Screen/TableScene.h"
#include "Screen/screenObj.h"
#include "cw/DispMembers.h"
#include "cw/HudScreens.h"
#include "efx2d/T2DEffects.h"

class Q2DPicture;

namespace cw::newScreen {

// One captain's widgets on a panel ("challenge_1P.blo" or
// "challenge_2P.blo"): held creature, squad, colour total, both sprays with
// their rise watch, the life gauge on "back" and "mete" drawn after it.
struct VsCaptainPanel {
  // `navi` and `colourTotal` are watched where they are (the record).
  void setup(T2DScreen::Mgr_tuning* screen, const cw::Screen::NaviStatus* navi, const std::int32_t* colourTotal,
             QKRArchive* archive);
  // The captain's block into the spray watch, which plays a rise.
  void update(const cw::Screen::NaviStatus& navi);

  T2DScreen::Mgr_tuning* mScreen = nullptr;
  cw::Screen::CallBack_LifeGauge* mGauge = nullptr;
  cw::Screen::SprayWatch mWatch;
  cw::Screen::ScaleMgr mSprayScales[2];
  Q2DPane* mSprayIcons[2] = {};  // "toyo_01", "toyo_00"
};

class ObjVs : public ::Screen::ObjBase {
 public:
  static constexpr int kSlots = 4;
  static constexpr float kFinishDelay = 241.0f / 60.0f;

  ObjVs() { setName("Vs screen"); }

  cw::Screen::DispMemberVs* mMember = nullptr;
  cw::Screen::DispMemberVs mOwnMember;
  cw::Screen::HudScreenList mList{2};
  VsCaptainPanel mPanels[2];
  T2DScreen::Mgr* mGhostSource = nullptr;  // "obake_icon.blo", not drawn
  T2DScreen::Mgr* mMarbleSource = nullptr;  // "b_dama.blo", not drawn
  // Per player and slot: the yellow marble, the empty cup, the own colour.
  Q2DPicture* mYellow[2][kSlots] = {};
  Q2DPicture* mCup[2][kSlots] = {};
  Q2DPicture* mColour[2][kSlots] = {};
  cw::Screen::ScaleMgr mYellowScale[2][kSlots];
  cw::Screen::ScaleMgr mColourScale[2][kSlots];
  Q2DPicture* mGhost[2] = {};  // "obake1P", "obake2P"
  float mFadeTime = 0.0f;
  float mFadeRatio = 0.0f;
  bool mYellowShown[2][kSlots] = {};
  bool mFourYellows[2] = {};
  bool mOwnShown[2] = {};
  float mCelebration = 0.05f;
  float mFinishDelay = kFinishDelay;
  std::uint32_t mFinish = 0;
  bool mFirstFrame = true;
  bool mJinglePlayed = false;
  bool mGhostOn[2] = {};
  float mGhostAlpha[2] = {};
  float mGhostPhase = 0.0f;
  efx2d::T2DSprayset_forVS mSpray;
  efx2d::T2DSensorGet_forVS mSensorGet;

 protected:
  bool onStart(const ::Screen::StartSceneArg*) override;
  bool onEnd(const ::Screen::EndSceneArg*) override;
  void onCreate(QKRArchive* archive) override;
  bool updateFadeIn() override;
  bool updateMain() override;
  void finishMain() override { mFadeTime = 0.0f; }
  bool updateFadeOut() override;
  void onDraw(Graphics& graphics) override;

  void updatePanels();
  void updateMarbles(bool effects);
  void updateGhosts();
  // The yellow marble's gain: nothing once a win is celebrated.
  void yellowGain(Q2DPane* pane);
};

class Vs : public ::Screen::TableScene {
 public:
  Vs() : TableScene(*::Screen::findSceneEntry(10002)) {}
  void doCreateObj(QKRArchive* archive) override;
};

}  // namespace cw::newScreen

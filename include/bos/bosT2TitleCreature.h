// File: bos/bosT2TitleCreature.h
//
// The two creatures that visit the title scene: the Vodizo, which wanders,
// turns, walks and bites the Tufflets in front of its mouth, and the
// Ruzoze, which wanders and which the Tufflets follow. Each comes on from
// the placement circle, walks in until it is wholly inside the visible box,
// wanders until the scene sends it away, then walks out and hides; the
// player can steer either with the C stick (and bite with Z). This version
// moves them and plays their animation entries; their models are not drawn
// yet. Game thread.
#pragma once

#include <cstdint>

#include "bos/TitleParms.h"
#include "bos/bosT2TitleUnit.h"
#include "sysCommonU/CNode.h"

class Controller;
class Q3DModelData;
class QKRArchive;

namespace bos::title {

class TTitleMgr;

namespace Vodizo {

struct Parms : public Parameters {
  Parms();
  ClampedParm<float> b000, b001, b002, b003, ch20, ch21, ch00, ch01, ch23, ch10, ch11, ch12, ch13, ch22;
};

class TUnit : public TObjBase {
 public:
  enum State : std::int32_t { kHidden = 0, kWait, kTurn, kWalk, kBite, kEnter, kLeave, kControl };
  enum Anim : std::int32_t { kNone = -1, kRest = 0, kTurning = 1, kBiting = 2, kMiss = 3, kWalking = 4 };

  int kind() override { return 6; }
  bool isActive() override { return mState != kHidden; }
  void appear(float x, float y);
  void leave();
  void hide() { setState(kHidden); }
  bool isControlled() const { return mState == kControl; }
  void setState(int state);
  void update();

  float mDestination[2] = {0.0f, 0.0f};
  float mGoalDirection[2] = {0.0f, -1.0f};
  std::uint32_t mTimer = 0, mTimerStart = 0;
  Controller* mController = nullptr;
  TTitleMgr* mScene = nullptr;
  const Parms* mParms = nullptr;
  TAnimPlayer mPlayer;
  float mBaseMatrix[3][4] = {};
  std::int32_t mState = kHidden;
  bool mPending = false;
  std::int32_t mBiteCount = 0;
  std::int32_t mAnimState = kNone;

 private:
  void startAnim(int anim);
  void biteCircle(float* x, float* y) const;
};

class TMgr : public CNode {
 public:
  TMgr() : CNode("VodizoMgr") { mUnit.mParms = &mParms; }
  // "param/param_vodizo.txt" (missing: defaults) and the four animations
  // (missing: "T2Assert").
  void loadResource(QKRArchive* archive);
  void initUnit(TTitleMgr* scene);

  Q3DModelData* mModelData = nullptr;
  Parms mParms;
  TAnimEntry mEntries[4];
  TAnimFolder mFolder{mEntries, 4};
  TUnit mUnit;
};

}  // namespace Vodizo

namespace Ruzoze {

struct Parms : public Parameters {
  Parms();
  ClampedParm<float> b000, b001, b002, b003, kg00, kg01, kg15, kg10, kg11, kg12, kg13, kg14;
};

class TUnit : public TObjBase {
 public:
  enum State : std::int32_t { kHidden = 0, kWait, kTurn, kWalk, kEnter, kLeave, kControl };

  int kind() override { return 5; }
  bool isActive() override { return mState != kHidden; }
  void appear(float x, float y);
  void leave();
  void hide() { setState(kHidden); }
  bool isControlled() const { return mState == kControl; }
  void setState(int state);
  void update();

  float mDestination[2] = {0.0f, 0.0f};
  float mGoalDirection[2] = {0.0f, -1.0f};
  std::uint32_t mTimer = 0, mTimerStart = 0;
  Controller* mController = nullptr;
  TTitleMgr* mScene = nullptr;
  const Parms* mParms = nullptr;
  TAnimPlayer mPlayer;
  float mBaseMatrix[3][4] = {};
  std::int32_t mState = kHidden;
  std::int32_t mAnimIndex = -1;
};

class TMgr : public CNode {
 public:
  TMgr() : CNode("RuzozeMgr") { mUnit.mParms = &mParms; }
  void loadResource(QKRArchive* archive);
  void initUnit(TTitleMgr* scene);

  Q3DModelData* mModelData = nullptr;
  Parms mParms;
  TAnimEntry mEntries[2];
  TAnimFolder mFolder{mEntries, 2};
  TUnit mUnit;
};

}  // namespace Ruzoze
}  // namespace bos::title

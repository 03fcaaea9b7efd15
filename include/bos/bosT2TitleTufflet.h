// File: bos/bosT2TitleTufflet.h
//
// The title scene's flock: 500 Tufflets in five colours that walk to their
// destinations, settle, flock with their neighbours over five blended
// parameter sets, are blown over by the wind, run from the Vodizo or follow
// the Ruzoze, and can be eaten. The neighbour pass and the creature
// assignment each visit a tenth of the flock a frame. Each unit draws its
// colour's model posed by the shared wait animation, blended with the wave
// animation in the wind. Game thread.
#pragma once

#include <cstdint>

#include "bos/TitleParms.h"
#include "bos/bos2DGraph.h"
#include "bos/bosT2TitleUnit.h"
#include "sysCommonU/CNode.h"

class Q3DAnmTransform;
class Q3DModelData;
class Q3DMtxCalc;
class QKRArchive;

namespace bos::title {

struct TTitleParameters;

namespace Tufflet {

struct Parms : public Parameters {
  Parms();
  ClampedParm<float> pk00, pk99, pk01, pk02, pk05, pk06, pk07, pk08, pk10, pk09, pk12, pk13, pk14, pk11, pk04;
};

struct TTitleStateParameters : public Parameters {
  TTitleStateParameters();
  ClampedParm<float> tsp0, tsp1, tsp2, tsp5, tsp6, tsp7, tsp8, tsp9;
};

// The five flocking sets and the values blended between two of them.
class TBoidParamMgr : public CNode {
 public:
  enum Value : int { kSteerMax = 0, kSteerLength, kTopSpeed, kSeparation, kMatching, kCohesion, kRadius, kCentreShare };
  static constexpr int kSets = 5;

  TBoidParamMgr();
  void blendTo(int set, float seconds);
  // Sets the set at once.
  void jumpTo(int set);
  void update();
  float get(int value) const { return mCurrent[value]; }
  static float valueOf(const TTitleStateParameters& set, int value);

  std::int32_t mNextSet = 0;
  std::int32_t mPrevSet = 0;
  TTitleStateParameters mSets[kSets];
  float mCurrent[8] = {};
  std::uint32_t mBlendTimer = 0, mBlendTimerStart = 0;
};

class TMgr;

class TUnit : public TObjBase {
 public:
  enum State : std::int32_t { kHidden = 0, kSettled = 1, kWalking = 2, kWind = 3, kFlocking = 4, kCreature = 5 };

  int kind() override { return 0; }
  bool isActive() override { return mState != kHidden; }
  void setState(int state);
  void goToDestination();
  void update();
  // Hidden and parked until the scene starts again; false when already
  // eaten.
  bool eat(float parkX, float parkY);

  float mDestination[2] = {0.0f, 0.0f};
  TMgr* mMgr = nullptr;
  float mFrameA = 0.0f, mRateA = 0.0f;
  float mFrameB = 0.0f, mRateB = 0.0f;
  float mWaitSpeed = 1.0f;
  float mRandomFactor = 1.0f;
  TObjBase* mTarget = nullptr;
  float mGoal[2] = {0.0f, 0.0f};
  float mNeighbourVelocity[2] = {0.0f, 0.0f};
  float mSeparation[2] = {0.0f, 0.0f};
  std::int32_t mState = kHidden;
  std::int32_t mPreviousState = kHidden;
  std::uint32_t mWindTimer = 0, mWindTimerStart = 0;
  bool mEaten = false;
  // The wave animation's weight this frame (wind state).
  float mWaveWeight = 0.0f;
  float mBaseMatrix[3][4] = {};

 private:
  void steer(float vx, float vy);
  void creatureCheck();
  void pose();
};

class TMgr : public CNode {
 public:
  static constexpr int kUnits = 500;

  TMgr();
  // The scene's visible box and ring radius.
  void setScene(const TTitleParameters* scene) { mScene = scene; }
  static constexpr int kColours = 5;
  static const char* const kModelFiles[kColours];

  // The five colour models and the wait and wave animations (missing:
  // "T2Assert"), "param/param_tufflet.txt" and the five blocks of
  // "param/param_boid.txt" (missing files keep the defaults).
  void loadResource(QKRArchive* archive);
  void initUnits();
  void update();
  void setPositions(const float (*points)[2]);
  void setDestinations(const float (*points)[2]);
  void walkIn();
  void reviveAndWalkIn();
  void regroup();
  void placeAtDestinations();
  void startFlocking(int set, float seconds);
  void blowWind(const bos::TBox& box);
  bool isAllSettled() const;
  TUnit* getUnit(int i) { return i >= 0 && i < kUnits ? &mUnits[i] : nullptr; }
  void pushOut(TObjBase& creature);
  // This frame's tenth of the flock takes the nearer active creature.
  void assignTargets(TObjBase* ruzoze, TObjBase* vodizo);
  // Outside the visible box, strictly beyond an edge.
  bool isOutsideBox(float x, float y) const;

  Q3DModelData* mModelData[kColours] = {};
  Q3DAnmTransform* mWaitAnm = nullptr;
  Q3DAnmTransform* mWaveAnm = nullptr;
  Q3DMtxCalc* mWaitCalc = nullptr;
  Q3DMtxCalc* mBlendCalc = nullptr;
  // The joint "shadow1" of the colour models, or -1.
  int mShadowJoint[kColours] = {-1, -1, -1, -1, -1};
  Parms mParms;
  TUnit mUnits[kUnits];
  TBoidParamMgr mBoidParams;
  float mCentre[2] = {0.0f, 0.0f};
  int mNeighbourStep = 0;
  int mAssignStep = 0;
  const TTitleParameters* mScene = nullptr;

 private:
  void neighbourPass();
};

}  // namespace Tufflet
}  // namespace bos::title

// File: bos/bosT2TitleUnit.h
//
// The title scene's objects: the base every scene object shares (position,
// direction, speed, scale, radii, model and its base matrix on the scene
// plane), the floor map with its wind, the background creature and the
// camera rig, and the animation entry and player the creatures use. This
// version keeps the objects' frame controls, timers and weights; their
// models and joint animations are not loaded yet. Game thread.
#pragma once

#include <cstdint>

#include "Quarto/Q3D/Q3DAnm.h"

class Q3DAnmBase;
class Q3DModel;
class QKRArchive;

namespace bos::title {

class TObjBase {
 public:
  virtual int kind() { return -1; }
  virtual bool isActive() { return true; }
  // [−b 0 a x; 0 1 0 0; −a 0 −b −y] · diag(s, s, s) for position (x, y),
  // direction (a, b) and scale s.
  void buildBaseMatrix(float out[3][4]) const;

  float mPosition[2] = {0.0f, 0.0f};
  float mDirection[2] = {0.0f, -1.0f};
  float mSpeed = 0.0f;
  float mScale = 1.0f;
  float mCollisionRadius = 0.0f;
  float mReactionRadius = 0.0f;
  float mVisibilityRadius = 0.0f;
  Q3DModel* mModel = nullptr;
};

// The factor that widens the floor and the background creature for a
// widescreen scale `w` of the 608 × 448 picture: max(1, w / 1.45).
float widescreenStretch(float w);
// The rotation part's first and third columns multiplied by `k`.
void stretchBaseMatrix(float m[3][4], float k);
// The frame step of every scene animation: frame time × 60 × 0.5.
float sceneRate();

class TMapBase : public TObjBase {
 public:
  // Both animations from the start, repeating, ending at their lengths.
  void init(std::int16_t waitLength, std::int16_t windLength);
  void startWind(float seconds);
  void update();
  // The wind animation's weight for the share `w` of the wind done: in over
  // the first fifth, held to four fifths, out over the last fifth.
  static float windWeight(float w);

  Q3DFrameCtrl mWaitCtrl;
  Q3DFrameCtrl mWindCtrl;
  std::int32_t mWindOn = 0;
  std::uint32_t mWindTimer = 0, mWindTimerStart = 0;
  // The weights of the blend this frame (wait, wind).
  float mWeights[2] = {1.0f, 0.0f};
  float mBaseMatrix[3][4] = {};
};

class TBGEnemyBase : public TObjBase {
 public:
  void resetAnimation(std::int16_t length);
  void update();

  Q3DFrameCtrl mCtrl;
  float mBaseMatrix[3][4] = {};
};

class TBlackPlane : public TObjBase {
 public:
  // Both controls end two frames before their animation's length, once.
  void resetAnimations(std::int16_t jointLength, std::int16_t colourLength);
  void update();
  void jumpToEnd();

  Q3DFrameCtrl mJointCtrl;
  Q3DFrameCtrl mColourCtrl;
};

// One animation of a creature's folder.
struct TAnimEntry {
  // Frames from 0 to length − 2, looping over the same span, not looping.
  void init(float length);
  // The joint animation from the archive (missing: "T2Assert"), then init
  // over its length.
  void loadEntry(QKRArchive* archive, const char* file);

  Q3DAnmBase* mAnimation = nullptr;
  float mStart = 0.0f;
  float mEnd = 0.0f;
  float mLoopStart = 0.0f;
  float mLoopEnd = 0.0f;
  float mRate = 0.0f;
  std::int32_t mLoop = 0;
};

struct TAnimFolder {
  TAnimEntry* mEntries = nullptr;
  int mCount = 0;
};

class TAnimPlayer {
 public:
  enum Mode : std::int32_t { kStopped = 0, kLooping = 1, kToEnd = 2, kFinished = 3 };

  // A null folder stops the game ("T2Assert").
  void bind(TAnimFolder* folder);
  void startAnim(int index, float rate);
  void play();
  // A looping animation plays on to its end frame.
  void finish();
  void advance();

  float mFrame = 0.0f;
  float mRateFactor = 1.0f;
  std::int32_t mMode = kStopped;
  TAnimEntry* mEntry = nullptr;
  TAnimFolder* mFolder = nullptr;
};

}  // namespace bos::title

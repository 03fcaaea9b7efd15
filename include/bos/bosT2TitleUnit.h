// File: bos/bosT2TitleUnit.h
//
// The title scene's objects: the base every scene object shares (position,
// direction, speed, scale, radii, model and its base matrix on the scene
// plane), the floor map with its wind, the background creature and the
// camera rig, and the animation entry and player the creatures use. The
// objects load their models and joint animations from the title's
// archives, pose them each frame and enter them into the kit's current
// draw buffers. Game thread.
#pragma once

#include <cstdint>

#include "Quarto/Q3D/Q3DAnm.h"

class Q3DAnmBase;
class Q3DAnmTevRegKey;
class Q3DAnmTransform;
class Q3DModel;
class Q3DModelData;
class Q3DMtxCalc;
class QKRArchive;
namespace Sys {
class MatTevRegAnimation;
}

namespace bos::title {

// The model file from the archive, its shared display lists made and
// built (single-buffered); a missing or unreadable file stops the game
// ("T2Assert" naming `source`) and gives null.
Q3DModelData* loadModelData(QKRArchive* archive, const char* file, std::uint32_t flags, const char* source);
// A joint animation from the archive; missing: "T2Assert" naming `source`.
Q3DAnmTransform* loadJointAnimation(QKRArchive* archive, const char* file, const char* source);
// The data's joint-scaling rule (0 Basic, 1 Softimage, 2 Maya).
std::uint32_t scalingRule(const Q3DModelData* data);
// A model instance of the data (model flags 0x20000, one view) on the
// current heap; null without data.
Q3DModel* newModel(Q3DModelData* data);
// The joint calculator of the model's root joint.
void setRootCalc(Q3DModel* model, Q3DMtxCalc* calc);
// The base matrix into the model, then its joints.
void calcModel(Q3DModel* model, const float base[3][4]);
// The model's packets into the current draw buffers and its view matrices.
void entryModel(Q3DModel* model);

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
  // "opening.bmd", "opening_wait.bck" and "opening_kaze.bck" from the
  // season's archive (missing: "T2Assert"), then init over their lengths.
  void load(QKRArchive* archive);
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
  Q3DModelData* mModelData = nullptr;
  Q3DAnmTransform* mWaitAnm = nullptr;
  Q3DAnmTransform* mWindAnm = nullptr;
  Q3DMtxCalc* mWaitCalc = nullptr;
  Q3DMtxCalc* mBlendCalc = nullptr;
};

class TBGEnemyBase : public TObjBase {
 public:
  // "enemy.bmd" and "enemy.bck" from the season's archive (missing:
  // "T2Assert").
  void load(QKRArchive* archive);
  // Once over the loaded animation's length.
  void resetAnimation();
  void resetAnimation(std::int16_t length);
  void update();

  Q3DFrameCtrl mCtrl;
  float mBaseMatrix[3][4] = {};
  Q3DModelData* mModelData = nullptr;
  Q3DAnmTransform* mAnm = nullptr;
  Q3DMtxCalc* mCalc = nullptr;
};

class TBlackPlane : public TObjBase {
 public:
  // "cam.bmd", "cam.bck" and "cam.brk" from the season's archive
  // (missing: "T2Assert"); the colour animation is bound to the model's
  // materials.
  void load(QKRArchive* archive);
  // Over the loaded animations' lengths.
  void resetAnimations();
  // Both controls end two frames before their animation's length, once.
  void resetAnimations(std::int16_t jointLength, std::int16_t colourLength);
  void update();
  void drawEntry();
  void jumpToEnd();
  // The world position of the joint "black_plane"; false (and the origin)
  // without a model or such a joint.
  bool getCameraPoint(float out[3]) const;

  Q3DFrameCtrl mJointCtrl;
  Q3DFrameCtrl mColourCtrl;
  Q3DModelData* mModelData = nullptr;
  Q3DAnmTransform* mJointAnm = nullptr;
  Q3DMtxCalc* mJointCalc = nullptr;
  Sys::MatTevRegAnimation* mColourAnm = nullptr;
  int mCameraJoint = -1;
  float mBaseMatrix[3][4] = {};
};

// One animation of a creature's folder.
struct TAnimEntry {
  // Frames from 0 to length − 2, looping over the same span, not looping.
  void init(float length);
  // The joint animation from the archive (missing: "T2Assert"), its joint
  // calculator for the data's scaling rule, then init over its length.
  void loadEntry(QKRArchive* archive, const char* file, const Q3DModelData* data = nullptr);

  Q3DAnmBase* mAnimation = nullptr;
  Q3DMtxCalc* mCalc = nullptr;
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

  // A null folder stops the game ("T2Assert"). The model, when given,
  // takes the played frame and the entry's calculator at each advance.
  void bind(TAnimFolder* folder, Q3DModel* model = nullptr);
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
  Q3DModel* mModel = nullptr;
};

}  // namespace bos::title

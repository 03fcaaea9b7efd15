// File: Game/CameraMgr.h
//
// The play cameras and their manager. Each player's `PlayCamera` orbits the
// weighted centre of his captain and the captain's party at one of three
// levels (near, middle, far) and two heights (low, high); it turns while
// the left trigger is held, swings behind the captain on L, zooms while R
// is held for a second, keeps above the map by probing it along the view
// line, and shakes on request (roll, height and distance channels).
// `CameraMgr` owns the parameter blocks (single view, split view and the
// vibrations, read from "/user/Eskelin/Camera/groundCameraParms.txt" or the
// cave file), the cameras of every player (two, or one per captain with
// more than two), the single/split switch and the world's camera shakes.
// Null outside a game section. Game thread only.
#pragma once

#include <cstdint>

#include "Quarto/QKernel/QKRHeap.h"
#include "sysCommonU/CNode.h"
#include "sysCommonU/Camera.h"
#include "sysCommonU/Parameters.h"
#include "sysCommonU/Vector3.h"
#include "sysVTU/Delegate.h"
#include "vesper/input/pad_types.h"

class Viewport;

namespace Game {

class Navi;

// The eight values of one view (a level at a height).
struct CameraViewParms {
  CameraViewParms(Parameters* parms, int view);
  Parm<float> mDistance;   // c?? d
  Parm<float> mAngle;      // c?? a, degrees
  Parm<float> mFov;        // c?? f
  Parm<float> mOffset;     // c?? o
  Parm<float> mWeight;     // c?? w
  Parm<float> mDetached;   // ?? dt
  Parm<float> mNear;       // ?? nc
  Parm<float> mFar;        // ?? fc
};

struct CameraParms : public Parameters {
  static constexpr int kLevelCount = 3;   // Near, Mid, Far
  static constexpr int kHeightCount = 2;  // Low, High
  static constexpr int kViewCount = kLevelCount * kHeightCount;

  CameraParms();
  // View of a level at a height: the block keeps the Low views first.
  CameraViewParms& view(int level, int height) { return mViews[height * kLevelCount + level]; }

  CameraViewParms mViews[kViewCount];
  Parm<float> mZoomDistance;        // zmdt
  Parm<float> mZoomAngle;           // zman
  Parm<float> mZoomFov;             // zmfv
  Parm<float> mCollisionRadius;     // clcr
  Parm<float> mCollisionSpeed;      // clms
  Parm<float> mCollisionClearance;  // clmh
  Parm<float> mNoFloorClearance;    // clnh
  Parm<float> mApproach;            // cpmd
  Parm<float> mYawApproach;         // cmmt
  Parm<float> mFollowTime;          // cmft
  Parm<float> mTurnAcceleration;    // cmta
  Parm<float> mTurnMaxSpeed;        // cmtm
  Parm<float> mTurnDamping;         // cmtb
};

struct VibrationParms : public Parameters {
  VibrationParms();
  Parm<float> mLightAmplitude;   // celv
  Parm<float> mMiddleAmplitude;  // cemv
  Parm<float> mHardAmplitude;    // cehv
  Parm<float> mSlowSpeed;        // cess
  Parm<float> mMiddleSpeed;      // cems
  Parm<float> mFastSpeed;        // cefs
  Parm<float> mShortTime;        // cest
  Parm<float> mMiddleTime;       // cemt
  Parm<float> mLongTime;         // celt
  Parm<float> mQuakeAmplitude;   // ceqv
  Parm<float> mQuakeSpeed;       // ceqs
  Parm<float> mQuakeTime;        // ceqt
  Parm<float> mZoomAmplitude;    // czsv
  Parm<float> mZoomSpeed;        // czss
  Parm<float> mZoomTime;         // czst
  Parm<float> mAzimuthAmplitude; // casv
  Parm<float> mAzimuthSpeed;     // cass
  Parm<float> mAzimuthTime;      // cast
  Parm<float> mMaxDistance;      // cmdm
};

// One shake channel: 0 roll, 1 height, 2 distance.
struct CameraVibration {
  // Phase and time move on; the output fades over the second half
  // second past the duration and the channel stops once faded.
  void update(float frameTime);
  void stop();

  std::uint8_t mActive = 0;
  float mSpeed = 0.0f;
  float mOutput = 0.0f;
  float mPhase = 0.0f;
  float mElapsed = 0.0f;
  float mDuration = 0.0f;
  float mStrength = 0.0f;
  float mAmplitude = 0.0f;
};

// What one camera hands another when the view changes hands.
struct PlayCameraState {
  float mDistance = 0.0f;
  float mYaw = 0.0f;
  float mElevation = 0.0f;
  float mFov = 0.0f;
  float mNear = 0.0f;
  float mFar = 0.0f;
  Vector3f mLookAt{0.0f, 0.0f, 0.0f};
  int mLevel = 0;
  int mHeight = 0;
};

class PlayCamera : public LookAtCamera {
 public:
  // Input flags of one frame.
  static constexpr std::uint32_t kNextLevel = 0x01;
  static constexpr std::uint32_t kToggleHeight = 0x02;
  static constexpr std::uint32_t kFollow = 0x04;
  static constexpr std::uint32_t kTurn = 0x08;
  static constexpr std::uint32_t kEnterZoom = 0x10;
  static constexpr std::uint32_t kZoom = 0x20;
  static constexpr std::uint32_t kLeaveZoom = 0x40;
  // The console's button bits.
  static constexpr std::uint32_t kButtonZ = vesper::input::kButtonZ;
  static constexpr std::uint32_t kButtonR = vesper::input::kButtonR;
  static constexpr std::uint32_t kButtonL = vesper::input::kButtonL;
  static constexpr std::uint32_t kSoundLevel = 0x180F;
  static constexpr std::uint32_t kSoundZoom = 0x1888;
  static constexpr int kCollisionSteps = 15;

  explicit PlayCamera(Navi* captain = nullptr);
  ~PlayCamera() override;

  Vector3f getLookAtPosition() override { return mTarget; }
  bool isZoomMode() override;
  void updateMatrix() override;
  void doUpdate() override;
  void startEffect(int) override {}
  virtual void init();

  void setParms(CameraParms* parms) { mParms = parms; }
  void setVibrationParms(VibrationParms* parms) { mVibrationParms = parms; }
  void applyLevelParms();
  void getState(PlayCameraState& state) const;
  void setState(const PlayCameraState& state);
  void reset(bool behindCaptain);
  void setAngle(float yaw);
  // Kind 1: the zoom values; other kinds: the Near Low values.
  void applyCloseView(int kind);
  void startVibration(int type, float strength);
  bool isVibrating() const;

  // Parts of the frame (public for the manager and tests).
  std::uint32_t readInput();
  void updateTarget();
  // The elevation (radians) that keeps the view line above the map over a
  // probe of the given length, starting from the given elevation (degrees).
  float getCollisionAngle(float elevationDegrees, float length);

  Navi* mCaptain = nullptr;
  int mTransition = 0;
  int mLevel = 1;
  int mHeight = 0;
  float mDistance = 600.0f;
  float mTargetDistance = 600.0f;
  float mYaw = 0.0f;
  float mTargetYaw = 0.0f;
  float mElevation = 0.0f;
  float mTargetElevation = 0.0f;
  float mTargetFov = 30.0f;
  float mTargetNear = 1.0f;
  float mTargetFar = 12800.0f;
  float mOffset = 0.0f;
  float mWeight = 1000.0f;
  float mDetached = 0.0f;
  float mYawSpeed = 0.0f;
  float mFollowTime = 0.0f;
  float mZoomTime = 0.0f;
  Vector3f mTargetLookAt{0.0f, 0.0f, 0.0f};
  CameraVibration mVibrations[3];
  std::uint8_t mControllerEnabled = 1;
  std::uint8_t mCollisionSettled = 0;
  CameraParms* mParms = nullptr;
  VibrationParms* mVibrationParms = nullptr;
  // The flags of the last frame.
  std::uint32_t mLastInput = 0;
  // Whether this view dims the music of its listener (the sound scene asks
  // each frame).
  std::uint8_t mDimsMusic = 0;
  bool dimsMusic() const { return mDimsMusic != 0; }

 private:
  void approach(std::uint32_t flags);
  void settle();
  float yawBehindCaptain() const;
};

class CameraMgr : public CNode, public QKRHeapObject {
 public:
  static constexpr int kMaxCameras = 4;
  static constexpr int kModeFirst = 0;
  static constexpr int kModeSecond = 1;
  static constexpr int kModeSplit = 2;
  static constexpr int kSelectFirst = 0;
  static constexpr int kSelectSecond = 1;
  static constexpr int kSelectAll = 2;

  CameraMgr();
  ~CameraMgr() override;

  // The blocks and the parameter file (cave or ground); fatal without it.
  void init();
  void setViewport(Viewport* viewport, int index);
  void initCameras(int mode);
  void setCameraAngle(float angle, int selector);
  void update();
  void startVibration(int type, const Vector3f& position, int selector);
  void startVibration(int type, int selector);
  void controllerLock(int selector);
  void controllerUnLock(int selector);
  void applyCloseView(int selector, int kind);
  void applyLevelView(int selector);
  // Starts the change to the view mode; the callback (not owned: the
  // caller keeps it alive) is called with the mode once no camera is in
  // its transition.
  void changePlayerMode(int mode, IDelegate1<int>* callback);
  bool isBusy();
  // The picture book's camera: every camera shake goes to it (its own
  // shake, the type as the strength) while it is set.
  void setZukanCamera(LookAtCamera* camera);

  int getCameraCount() const { return mCameraCount; }
  PlayCamera* getCamera(int index) const { return index >= 0 && index < mCameraCount ? mCameras[index] : nullptr; }
  // The cameras a selector names, [first, end).
  void selectRange(int selector, int& first, int& end) const;

  int mMode = -1;
  int mCameraCount = 2;
  int mVibrationTypes[kMaxCameras] = {};
  Viewport* mViewports[kMaxCameras] = {};
  PlayCamera* mCameras[kMaxCameras] = {};
  CameraParms* mSingleParms = nullptr;
  CameraParms* mSplitParms = nullptr;
  VibrationParms* mVibrationParms = nullptr;
  IDelegate1<int>* mModeCallback = nullptr;
  LookAtCamera* mZukanCamera = nullptr;

 private:
  bool viewportActive(int index) const;
  bool acceptsVibration(int index, int type);
};

extern CameraMgr* cameraMgr;

}  // namespace Game

// File: bos/TTitleMgr.h
//
// The live title scene behind the title's 2D screens, one global instance:
// its parameter block, the seasonal light and fog parameters, the two logo
// tables, the 500 scene points its flock walks between, the scene states
// with their timers and the event timeline, and the two start timers that
// tell the title manager when the press-start prompt may show and when keys
// are taken. The scene is seen from straight above through its own camera
// and viewport; its models go into two draw buffers of its own, drawn under
// its lights and fog. Game thread.
#pragma once

#include <cstdint>

#include "Quarto/QKernel/QKRHeap.h"
#include "bos/TCoordMgr.h"
#include "bos/TitleParms.h"
#include "bos/bosT2TitleCreature.h"
#include "bos/bosT2TitleTufflet.h"
#include "bos/bosT2TitleUnit.h"
#include "sysCommonU/CNode.h"
#include "sysCommonU/Camera.h"
#include "sysVTU/FogMgr.h"
#include "sysVTU/Light.h"
#include "sysVTU/Viewport.h"

class Controller;
class Graphics;
class Q3DDrawBuffer;
class QKRArchive;

// The game's particle manager, made when none exists yet.
void createParticleMgr();

namespace bos::title {

struct TTitleParameters : public Parameters {
  TTitleParameters();

  ClampedParm<float> tp04, tp05, tp06, tp07, tp08, tp09, tp10, tp11, tp50, tp15, tp16, tp17, tp19, tp20, tp21,
      tp22;
};

struct TAmbParms : public Parameters {
  TAmbParms();
  ClampedParm<int> tl00, tl01, tl02, tl03;
};

struct TMainParms : public Parameters {
  TMainParms();
  ClampedParm<int> tl04, tl05, tl06, tl07;
  ClampedParm<float> tl50, tl51, tl52, tl53, tl54, tl55, tl56, tl57, tl58;
};

struct TSpecParms : public Parameters {
  TSpecParms();
  ClampedParm<int> sp04, sp05, sp06, sp07;
  ClampedParm<float> sp53, sp54, sp55, sp56;
};

struct TTitleFogParameters : public Parameters {
  TTitleFogParameters();
  ClampedParm<bool> fg10;
  ClampedParm<float> fg00, fg01;
  ClampedParm<int> fg02, fg03, fg04, fg05;
};

struct TTitleCameraParameters : public Parameters {
  TTitleCameraParameters();
  ClampedParm<float> cam1, cam4;
};

// The camera straight above the scene: its position comes from the camera
// rig, raised by cam1; its field of view is cam4, widened on a wide screen
// above the height 939 so that it shows the extent it shows there.
class TTitleCameraMgr : public LookAtCamera {
 public:
  // At (0, 1, 0) over the origin, world −Z up on the screen.
  TTitleCameraMgr();
  // The vertical field of view in degrees for aspect `aspect` at height
  // `height`: cam4 when the aspect is 608:448 or narrower or the height is
  // 939 or less.
  static float fieldOfView(float cam4, float aspect, float height);
  // The camera over the rig's point, for the camera's aspect, then its view.
  void update(float rigX, float rigY, float rigZ);

  TTitleCameraParameters mParms;
};

// The scene's two lights, their parameters read from the season's light
// file: the main spot light and the specular light.
class TTitleLightMgr : public LightMgr {
 public:
  TTitleLightMgr();
  ~TTitleLightMgr() override;
  // The ambient colour and both lights from the parameters.
  void update() override;

  LightObj mMainLight;
  LightObj mSpecLight;
  TAmbParms mAmb;
  TMainParms mMain;
  TSpecParms mSpec;
};

class TTitleFogMgr : public FogMgr {
 public:
  // Off when fg10 is false, else perspective linear fog from fg00 to fg01
  // in the colour (fg02, fg03, fg04) for the camera's planes and
  // projection.
  void apply(Camera& camera);

  TTitleFogParameters mParms;
};

class TTitleMgr : public CNode, public QKRDisposer {
 public:
  enum SceneState : std::int32_t {
    kIdle = 0, kNormal = 1, kWind = 2, kCreature = 3, kFlock1 = 4, kFlock2 = 5, kFlock3 = 6
  };
  static constexpr int kPoints = 500;

  // The one scene, made when there is none; otherwise the one there is.
  static TTitleMgr* createInstance();
  static void deleteInstance();
  static TTitleMgr* getInstance() { return sInstance; }

  void setup();
  // "user/Bostrin/title/title.szs" with its parameter texts and logo
  // tables, then the season's background archive; a missing archive stops
  // the game ("T2Assert").
  void loadResource();
  void initUnits() {
    mFlock.initUnits();
    mRuzoze.initUnit(this);
    mVodizo.initUnit(this);
  }
  void setController(Controller* controller) {
    mController = controller;
    mRuzoze.mUnit.mController = controller;
    mVodizo.mUnit.mController = controller;
  }
  void start();
  void skipOpening();
  void update();
  // The frame fill, then the draw buffers through the scene's viewport and
  // camera under its lights and fog; the buffers are empty afterwards.
  void draw(Graphics& graphics);
  // The ambient colour and both lights for the camera's view, and the fog.
  void loadLightsAndFog();
  bool isPressStartReady() const { return mPressStartTimer == 0; }
  bool isKeyAcceptReady() const { return mKeyAcceptTimer == 0; }
  void breakUpLogo();
  // Calm: every Tufflet settled or hidden and no creature on stage.
  bool isCalm();
  // Where hidden objects wait: (2 tp04, 2 tp06).
  float parkX() const { return 2.0f * mParms.tp04(); }
  float parkY() const { return 2.0f * mParms.tp06(); }
  // A circle against the visible box.
  bool isWhollyInside(float x, float y, float r) const;
  bool isWhollyOutside(float x, float y, float r) const;
  void clampInside(float* x, float* y, float r) const;
  // A creature comes on from the placement circle when the scene is calm.
  bool callCreature(TObjBase& creature);

  // The draw buffers the scene's models enter (0 opaque, 1 translucent).
  Q3DDrawBuffer* mDrawBuffers[2] = {};
  Viewport mViewport;

  std::int32_t mSceneState = kIdle;
  std::int32_t mSeason = 1;
  std::uint32_t mStateTimer = 0, mStateTimerStart = 0;
  std::uint32_t mEventTimer = 0, mEventTimerStart = 0;
  bool mWindDone = false;
  bool mCalmSeen = false;
  std::uint32_t mKeyAcceptTimer = 0, mKeyAcceptTimerStart = 0;
  std::uint32_t mPressStartTimer = 0, mPressStartTimerStart = 0;
  float mPoints[kPoints][2] = {};
  TMapBase mMap;
  Tufflet::TMgr mFlock;
  Ruzoze::TMgr mRuzoze;
  Vodizo::TMgr mVodizo;
  TBGEnemyBase mBgEnemy;
  TBlackPlane mRig;
  TCoordMgr mCoordMain;
  TCoordMgr mCoordSub;
  Controller* mController = nullptr;
  TTitleCameraMgr mCamera;
  TTitleLightMgr mLightMgr;
  TTitleFogMgr mFogMgr;
  TTitleParameters mParms;
  QKRArchive* mArchive = nullptr;
  QKRArchive* mBgArchive = nullptr;
  // The main table's file, by language.
  const char* mMainCoordName = nullptr;

 private:
  TTitleMgr();
  ~TTitleMgr() override;
  void scatterRing();
  void formLogo(int table);
  void setSceneState(int state);
  void updateScene();
  void updateCamera();
  void chooseEvent();
  void clearDrawBuffers();

  static TTitleMgr* sInstance;
};

// Seconds as whole ticks of the system's frame time (single precision).
std::uint32_t ticks(float seconds);

}  // namespace bos::title

// The title scene: parameters, loading, the scene points, the scene states
// and the event timeline.
#include "bos/TTitleMgr.h"

#include <cstdio>

#include <new>

#include "Game/ParticleMgr.h"
#include "Quarto/Q2D/Q2DGrafContext.h"
#include "Quarto/Q3D/Q3DDrawBuffer.h"
#include "Quarto/Q3D/Q3DDrawPass.h"
#include "Quarto/Q3D/Q3DSys.h"
#include "Quarto/QKernel/QKRArchive.h"
#include "qstl/os/rng.h"
#include "qstl/runtime/widescreen.h"
#include "musl_math.h"
#include "sysCommonU/SysMath.h"
#include "sysVTU/Controller.h"
#include "sysVTU/Graphics.h"
#include "sysVTU/System.h"
#include "vesper/vi/vi.h"

// Creates the particle manager only if there is none, so repeated calls do no harm.
void createParticleMgr() {
  if (ParticleMgr::sInstance == nullptr) ParticleMgr::createInstance();
}

namespace bos::title {
namespace {

constexpr const char* kFile = "src/plugProjectBostrinU/bosT2Title";
constexpr const char* kTitleArchive = "user/Bostrin/title/title.szs";
constexpr const char* kSeasonNames[4] = {"spring", "summer", "autumn", "winter"};
using vesper::input::kButtonL;
using vesper::input::kButtonR;
using vesper::input::kButtonX;
using vesper::input::kButtonY;

constexpr std::uint32_t kDrawBufferBuckets = 1024;

// Scales the random number by 32767, so the result can reach 1.0 itself, not just approach it.
float random01() { return static_cast<float>(qstl::rng::rand()) / 32767.0f; }

std::uint8_t byteOf(int v) { return static_cast<std::uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v); }

// A direction normalised, (0, −1, 0) when it has no length.
Vector3f unitOr(float x, float y, float z) {
  // The length is tested before dividing, so three zero parameters give a light pointing straight
  // down instead of a division by zero.
  const float l = musl_sqrtf(x * x + y * y + z * z);
  return l > 0.0f ? Vector3f(x / l, y / l, z / l) : Vector3f(0.0f, -1.0f, 0.0f);
}

}  // namespace


// Converts seconds into a count of updates, cutting off the fraction: a quotient of 209.9 gives
// 209. Zero or negative times give 0, which the timers here treat as already run out.
std::uint32_t ticks(float seconds) {
  const float frame = sys != nullptr ? sys->mDeltaTime : 1.0f / 60.0f;
  const float t = seconds / frame;
  return t > 0.0f ? static_cast<std::uint32_t>(t) : 0u;
}

// The member's name is also turned into its four-character id, so renaming a member changes the id
// it is constructed with. The arguments after the label are default, minimum and maximum.
#define TP(id, label, value, min, max) id(this, makeFourCharId(#id), label, value, min, max)

// Defaults that hold until loadResource reads param_title.txt over them. tp04 to tp07 are the
// edges of the visible box used by the inside and outside tests, tp08 to tp11 the centre and radii
// of the ring in scatterRing, and the rest are times in seconds that pass through ticks.
TTitleParameters::TTitleParameters()
    : Parameters("TTitleParameters"),
      TP(tp04, "可視範囲X最小", -400.0f, -2000.0f, 2000.0f),
      TP(tp05, "可視範囲X最大", 400.0f, -2000.0f, 2000.0f),
      TP(tp06, "可視範囲Y最小", -250.0f, -2000.0f, 2000.0f),
      TP(tp07, "可視範囲Y最大", 340.0f, -2000.0f, 2000.0f),
      TP(tp08, "タフレット解散中心座標X", 0.0f, -640.0f, 640.0f),
      TP(tp09, "タフレット解散中心座標Y", 0.0f, -480.0f, 480.0f),
      TP(tp10, "タフレット解散半径最小", 500.0f, 0.0f, 1000.0f),
      TP(tp11, "タフレット解散半径最大(オブジェクト配置限界半径)", 600.0f, 0.0f, 1000.0f),
      TP(tp50, "BG風状態時間(秒)", 8.0f, 0.0f, 100.0f),
      TP(tp15, "BOID1状態時間(秒)", 3.0f, 0.0f, 60.0f),
      TP(tp16, "BOID2状態時間(秒)", 3.0f, 0.0f, 60.0f),
      TP(tp17, "BOID3状態時間(秒)", 10.0f, 0.0f, 60.0f),
      TP(tp19, "風状態時間(秒)", 3.0f, 0.0f, 60.0f),
      TP(tp20, "敵状態時間(秒)", 10.0f, 0.0f, 60.0f),
      TP(tp21, "PressStart開始時間(秒)", 2.0f, 0.0f, 60.0f),
      TP(tp22, "キー受けつけ開始時間(秒)", 3.5f, 0.0f, 60.0f) {}

TAmbParms::TAmbParms()
    : Parameters("TAmbParms"),
      TP(tl00, "アンビエント色R", 0, 0, 255),
      TP(tl01, "アンビエント色G", 0, 0, 255),
      TP(tl02, "アンビエント色B", 0, 0, 255),
      TP(tl03, "アンビエント色A", 0, 0, 255) {}

// The defaults put a white spot light 1000 units up, pointing down. The direction need not have
// unit length, since TTitleLightMgr::update normalises it.
TMainParms::TMainParms()
    : Parameters("TMainParms"),
      TP(tl04, "ライト色R", 255, 0, 255),
      TP(tl05, "ライト色G", 255, 0, 255),
      TP(tl06, "ライト色B", 255, 0, 255),
      TP(tl07, "ライト色A", 255, 0, 255),
      TP(tl50, "位置X", 0.0f, -10000.0f, 10000.0f),
      TP(tl51, "位置Y", 1000.0f, -10000.0f, 50000.0f),
      TP(tl52, "位置Z", 0.0f, -10000.0f, 10000.0f),
      TP(tl53, "向きX", 0.0f, -1.0f, 1.0f),
      TP(tl54, "向きY", -1.0f, -1.0f, 1.0f),
      TP(tl55, "向きZ", 0.0f, -1.0f, 1.0f),
      TP(tl56, "距離減衰-距離", 10000.0f, 1.0f, 50000.0f),
      TP(tl57, "距離減衰-明るさ", 1.0f, 0.0f, 1.0f),
      TP(tl58, "カットオフ角度", 25.0f, 1.0f, 180.0f) {}

TSpecParms::TSpecParms()
    : Parameters("TSpecParms"),
      TP(sp04, "ライト色R", 255, 0, 255),
      TP(sp05, "ライト色G", 255, 0, 255),
      TP(sp06, "ライト色B", 255, 0, 255),
      TP(sp07, "ライト色A", 255, 0, 255),
      TP(sp53, "向きX", 0.0f, -1.0f, 1.0f),
      TP(sp54, "向きY", -1.0f, -1.0f, 1.0f),
      TP(sp55, "向きZ", 0.0f, -1.0f, 1.0f),
      TP(sp56, "光沢", 64.0f, 0.0f, 512.0f) {}

TTitleFogParameters::TTitleFogParameters()
    : Parameters("TTitleFogParameters"),
      TP(fg10, "フォグ有効無効", true, false, true),
      TP(fg00, "start z", 100.0f, 0.0f, 1024.0f),
      TP(fg01, "end z", 2000.0f, 0.0f, 12800.0f),
      TP(fg02, "色　R", 255, 0, 255),
      TP(fg03, "色　G", 255, 0, 255),
      TP(fg04, "色　B", 255, 0, 255),
      TP(fg05, "色　A", 255, 0, 255) {}

TTitleCameraParameters::TTitleCameraParameters()
    : Parameters("TTitleCameraParameters"),
      TP(cam1, "カメラ距離ロゴ", 15.0f, -1000.0f, 10000.0f),
      TP(cam4, "Fovy", 35.0f, 1.0f, 180.0f) {}

#undef TP

// Keeps framing steady on wide screens seen from high up. a/aspect keeps the width a 608:448
// picture would show, b/aspect keeps the height seen from 939 units, and the larger angle wins.
// With cam4 35, aspect 16:9 and height 1000, d is 0.315, a 0.428 and b 0.526, so b gives about
// 33.0 degrees. From a height of about 1230 on, a takes over.
float TTitleCameraMgr::fieldOfView(float cam4, float aspect, float height) {
  constexpr float kNarrow = 1.3571428f;  // 608:448
  if (aspect <= kNarrow || height <= 939.0f) return cam4;
  const float d = musl_tanf(cam4 * kPi / 360.0f);
  const float a = kNarrow * d;
  const float b = 939.0f * aspect * d / height;
  return 2.0f * atan2ByTable(a > b ? a : b, aspect) * 180.0f / kPi;
}

TTitleCameraMgr::TTitleCameraMgr() {
  mPosition = Vector3f(0.0f, 1.0f, 0.0f);
  mTarget = Vector3f(0.0f, 0.0f, 0.0f);
  mUp = Vector3f(0.0f, 0.0f, -1.0f);
  mFieldOfView = mParms.cam4();
}

// Places the camera cam1 above the rig's point, looking straight down. Up is -Z because the view
// runs along Y, and an up vector parallel to the view would give no usable matrix. The field of
// view depends on the new height, so it is computed after the position.
void TTitleCameraMgr::update(float rigX, float rigY, float rigZ) {
  mPosition = Vector3f(rigX, rigY + mParms.cam1(), rigZ);
  mUp = Vector3f(0.0f, 0.0f, -1.0f);
  mTarget = Vector3f(mPosition.x, mPosition.y - 1.0f, mPosition.z);
  mFieldOfView = fieldOfView(mParms.cam4(), mAspect, mPosition.y);
  Camera::update();
}

TTitleLightMgr::TTitleLightMgr()
    : LightMgr("LightMgr"),
      mMainLight("メインライト", 1, LightObj::kSpot, 0xFFFFFFFFu),
      mSpecLight("スペキュラライト", 128, LightObj::kSpecular, 0xFFFFFFFFu) {
  // The lights are members registered by address, so they live exactly as long as this manager.
  addLight(&mMainLight);
  addLight(&mSpecLight);
}

TTitleLightMgr::~TTitleLightMgr() = default;

// Copies the parameters into the light objects on every update, so a changed parameter shows in
// the next one. Colours are clamped to bytes first; ambient values 1, 2, 3, 4 pack to 0x04030201.
void TTitleLightMgr::update() {
  // The bytes r, g, b, a in memory order.
  mAmbient.mColour = std::uint32_t{byteOf(mAmb.tl00())} | std::uint32_t{byteOf(mAmb.tl01())} << 8 |
                     std::uint32_t{byteOf(mAmb.tl02())} << 16 | std::uint32_t{byteOf(mAmb.tl03())} << 24;
  mMainLight.mColour = {byteOf(mMain.tl04()), byteOf(mMain.tl05()), byteOf(mMain.tl06()), byteOf(mMain.tl07())};
  mMainLight.mPosition = Vector3f(mMain.tl50(), mMain.tl51(), mMain.tl52());
  mMainLight.mDirection = unitOr(mMain.tl53(), mMain.tl54(), mMain.tl55());
  mMainLight.mRefDistance = mMain.tl56();
  mMainLight.mRefBrightness = mMain.tl57();
  mMainLight.mDistanceFunction = 1;
  mMainLight.mCutoffAngle = mMain.tl58();
  mMainLight.mSpotFunction = 3;
  mSpecLight.mColour = {byteOf(mSpec.sp04()), byteOf(mSpec.sp05()), byteOf(mSpec.sp06()), byteOf(mSpec.sp07())};
  mSpecLight.mDirection = unitOr(mSpec.sp53(), mSpec.sp54(), mSpec.sp55());
  mSpecLight.mShininess = mSpec.sp56();
}

// Takes the near and far planes and the projection from the camera, so the camera has to be up to
// date first; draw calls updateCamera on the viewport before it gets here.
void TTitleFogMgr::apply(Camera& camera) {
  if (!mParms.fg10()) {
    off();
    return;
  }
  mType = 2;
  mStartZ = mParms.fg00();
  mEndZ = mParms.fg01();
  mColor[0] = byteOf(mParms.fg02());
  mColor[1] = byteOf(mParms.fg03());
  mColor[2] = byteOf(mParms.fg04());
  set(camera.getNear(), camera.getFar(), camera.mProjectionMatrix);
}

TTitleMgr* TTitleMgr::sInstance = nullptr;

TTitleMgr::TTitleMgr() : CNode("TTitleMgr") {}

TTitleMgr::~TTitleMgr() {
  if (sInstance == this) sInstance = nullptr;
  // Nothing keeps drawing into the scene's buffers or through its viewport.
  for (int i = 0; i < 2; ++i) {
    // A slot is cleared only while it still holds this scene's buffer, so a buffer installed by
    // someone else since then stays in place.
    if (mDrawBuffers[i] != nullptr && q3dSys.mDrawBuffer[i] == mDrawBuffers[i]) q3dSys.mDrawBuffer[i] = nullptr;
  }
  if (sys != nullptr && sys->mCurrentGraphics != nullptr) {
    Graphics& graphics = *sys->mCurrentGraphics;
    for (int i = 0; i < graphics.mViewportCount; ++i) {
      if (graphics.mViewports[i] == &mViewport) graphics.mViewports[i] = nullptr;
    }
    if (graphics.mCurrentViewport == &mViewport) graphics.mCurrentViewport = nullptr;
  }
}

// Returns the existing manager if there is one, so a second call neither builds another scene nor
// resets the first.
TTitleMgr* TTitleMgr::createInstance() {
  if (sInstance == nullptr) sInstance = new TTitleMgr();
  return sInstance;
}

void TTitleMgr::deleteInstance() {
  delete sInstance;
  sInstance = nullptr;
}

// Prepares everything that needs no archive: draw buffers, camera, viewport and the child nodes.
// loadResource and start come after it, since they rely on the buffers and on the scene parameters
// given to the flock.
void TTitleMgr::setup() {
  for (int i = 0; i < 2; ++i) {
    if (mDrawBuffers[i] == nullptr) {
      void* block = QKRHeap::alloc(sizeof(Q3DDrawBuffer), 4, nullptr);
      if (block == nullptr) {
        Sys::panic(kFile, __LINE__, "T2Assert");
        // Without memory this buffer stays null and its slot in q3dSys is left alone; the code
        // that uses mDrawBuffers tests for null.
        continue;
      }
      mDrawBuffers[i] = new (block) Q3DDrawBuffer();
      mDrawBuffers[i]->allocBuffer(kDrawBufferBuckets);
    }
    // Outside the null test on purpose of reuse: a buffer kept from an earlier call is installed
    // again without being allocated again.
    q3dSys.mDrawBuffer[i] = mDrawBuffers[i];
  }
  // Only the second buffer sorts by depth; draw issues it after the first.
  if (mDrawBuffers[1] != nullptr) mDrawBuffers[1]->mSortMode = Q3DDrawBuffer::kSortZ;
  clearDrawBuffers();
  mCamera.mPosition = Vector3f(0.0f, 1.0f, 0.0f);
  mCamera.mTarget = Vector3f(0.0f, 0.0f, 0.0f);
  mCamera.mUp = Vector3f(0.0f, 0.0f, -1.0f);
  mCamera.mFieldOfView = mCamera.mParms.cam4();
  mCamera.updateMatrix();
  Graphics* graphics = sys != nullptr ? sys->mCurrentGraphics : nullptr;
  if (graphics != nullptr) graphics->allocViewports(1);
  // The viewport needs its camera before the aspect can be passed on to it, and fieldOfView later
  // depends on that aspect.
  mViewport.setCamera(&mCamera);
  mViewport.updateCameraAspect();
  const auto* mode = System::getRenderModeObj();
  mViewport.setBounds(0.0f, 0.0f, mode != nullptr ? static_cast<float>(mode->fb_width) : 640.0f,
                      mode != nullptr ? static_cast<float>(mode->efb_height) : 480.0f);
  mViewport.update();
  if (graphics != nullptr) graphics->addViewport(&mViewport);
  mCoordMain.mName = "TCoordMgr Main";
  mCoordSub.mName = "TCoordMgr Sub";
  add(&mLightMgr);
  add(&mFogMgr);
  add(&mCoordMain);
  add(&mCoordSub);
  add(&mFlock);
  add(&mRuzoze);
  add(&mVodizo);
  mFlock.setScene(&mParms);
}

// Loads the scene in two stages. Without the title archive nothing else is loaded; without the
// background archive the map is initialised empty, and the rig and the background enemy stay
// unloaded.
void TTitleMgr::loadResource() {
  mArchive = QKRArchive::mount(kTitleArchive, QKRArchive::kMountMem, nullptr, 1);
  if (mArchive == nullptr) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return;
  }
  Parameters* title[] = {&mParms};
  readParmFile(mArchive, "param/param_title.txt", title, 1);
  mMainCoordName = sys != nullptr && sys->mLanguage == 5 ? "logo/coordinate_jpn" : "logo/coordinate_eng";
  mCoordMain.load(mArchive, mMainCoordName);
  mCoordSub.load(mArchive, "logo/coordinate_Korrino");
  // A season outside 0 to 3 falls back to 1, summer, which keeps the index into kSeasonNames
  // valid. The same index picks the light, fog and background files.
  const int season = mSeason >= 0 && mSeason <= 3 ? mSeason : 1;
  char path[64];
  std::snprintf(path, sizeof path, "param/param_light_%s.txt", kSeasonNames[season]);
  Parameters* light[] = {&mLightMgr.mAmb, &mLightMgr.mMain, &mLightMgr.mSpec};
  readParmFile(mArchive, path, light, 3);
  std::snprintf(path, sizeof path, "param/param_fog_%s.txt", kSeasonNames[season]);
  Parameters* fog[] = {&mFogMgr.mParms};
  readParmFile(mArchive, path, fog, 1);
  mFlock.loadResource(mArchive);
  mRuzoze.loadResource(mArchive);
  mVodizo.loadResource(mArchive);
  std::snprintf(path, sizeof path, "user/Bostrin/title/bg_%s.szs", kSeasonNames[season]);
  mBgArchive = QKRArchive::mount(path, QKRArchive::kMountMem, nullptr, 1);
  if (mBgArchive == nullptr) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    mMap.init(0, 0);
    return;
  }
  mRig.load(mBgArchive);
  mMap.load(mBgArchive);
  mBgEnemy.load(mBgArchive);
}

void TTitleMgr::clearDrawBuffers() {
  for (Q3DDrawBuffer* buffer : mDrawBuffers) {
    if (buffer != nullptr) buffer->frameInit();
  }
}

void TTitleMgr::updateCamera() {
  float point[3];
  mRig.getCameraPoint(point);
  mCamera.update(point[0], point[1], point[2]);
}

void TTitleMgr::scatterRing() {
  const float inner = mParms.tp10(), outer = mParms.tp11();
  for (auto& p : mPoints) {
    const float a = random01() * (3.0f * kPi / 2.0f) - kPi / 4.0f;
    const float d = random01() * (outer - inner) + inner;
    p[0] = mParms.tp08() + d * cosByTable(a);
    p[1] = mParms.tp09() + d * sinByTable(a);
  }
}

// Puts the scene at its beginning: the flock starts on the ring with the logo as its destination,
// both creatures are hidden and all timers are refilled. It needs the loaded coordinates and
// parameters.
void TTitleMgr::start() {
  q3dSys.reinitGraphics();
  clearDrawBuffers();
  scatterRing();
  mFlock.setPositions(mPoints);
  // The points are scattered anew before the logo table is copied over them, so a point the table
  // does not fill has a ring position as its destination instead of a stale one.
  scatterRing();
  mCoordMain.copyTo(mPoints);
  mFlock.setDestinations(mPoints);
  mRuzoze.mUnit.hide();
  mVodizo.mUnit.hide();
  mRig.resetAnimations();
  // The rig is updated before the camera, which reads its point, so the camera stands right before
  // the first frame. The rig is rewound again further down.
  mRig.update();
  updateCamera();
  mEventTimer = mEventTimerStart = ticks(10.0f);
  mWindDone = false;
  mCalmSeen = false;
  mKeyAcceptTimer = mKeyAcceptTimerStart = ticks(mParms.tp22());
  mPressStartTimer = mPressStartTimerStart = ticks(mParms.tp21());
  mFlock.reviveAndWalkIn();
  mRig.resetAnimations();
  mBgEnemy.resetAnimation();
  setSceneState(kNormal);
}

// Jumps to the state the opening would end in: flock on its destinations, rig at its end, no
// creatures. The event, key and Press Start timers are left as they are.
void TTitleMgr::skipOpening() {
  mFlock.placeAtDestinations();
  mRuzoze.mUnit.hide();
  mVodizo.mUnit.hide();
  mRig.jumpToEnd();
  mSceneState = kNormal;
}

// Sends the flock from the logo back to fresh places on the ring and the creatures off the stage.
// The state is normal at once; nothing waits here for the units to arrive.
void TTitleMgr::breakUpLogo() {
  scatterRing();
  mFlock.setDestinations(mPoints);
  mFlock.walkIn();
  mRuzoze.mUnit.leave();
  mVodizo.mUnit.leave();
  mSceneState = kNormal;
}

// True when the flock has settled and neither creature is active. Creatures and wind wait for
// this, so they meet a finished logo and not one still forming.
bool TTitleMgr::isCalm() {
  return mFlock.isAllSettled() && !mRuzoze.mUnit.isActive() && !mVodizo.mUnit.isActive();
}

// A circle across an edge is neither inside nor outside. With the default right edge of 400 and r
// = 100, x = 300 is inside, 450 is neither and 501 is outside.
bool TTitleMgr::isWhollyInside(float x, float y, float r) const {
  return mParms.tp04() <= x - r && x + r <= mParms.tp05() && mParms.tp06() <= y - r && y + r <= mParms.tp07();
}

bool TTitleMgr::isWhollyOutside(float x, float y, float r) const {
  return x + r < mParms.tp04() || x - r > mParms.tp05() || y + r < mParms.tp06() || y - r > mParms.tp07();
}

// Moves the centre so that the circle just touches the edge it crossed: x = 350 with r = 100 and a
// right edge of 400 becomes 300. The box must be at least 2r wide and high for both edges to hold.
void TTitleMgr::clampInside(float* x, float* y, float r) const {
  if (*x < mParms.tp04() + r) {
    *x = mParms.tp04() + r;
  } else if (*x > mParms.tp05() - r) {
    *x = mParms.tp05() - r;
  }
  if (*y < mParms.tp06() + r) {
    *y = mParms.tp06() + r;
  } else if (*y > mParms.tp07() - r) {
    *y = mParms.tp07() - r;
  }
}

// Brings one creature in from a random point tp11 away from the origin. Returns false and changes
// nothing unless the scene is calm, which also means the two creatures are never called in
// together.
bool TTitleMgr::callCreature(TObjBase& creature) {
  if (!isCalm()) return false;
  const float a = random01() * kTwoPi;
  const float x = mParms.tp11() * cosByTable(a), y = mParms.tp11() * sinByTable(a);
  if (&creature == &mRuzoze.mUnit) {
    mRuzoze.mUnit.appear(x, y);
  } else {
    mVodizo.mUnit.appear(x, y);
  }
  setSceneState(kCreature);
  return true;
}

// Gives the flock new destinations, from the main table for 0 and the other one otherwise, then
// starts the three flocking states that run one after another. Clearing mWindDone makes wind the
// next timed event.
void TTitleMgr::formLogo(int table) {
  mRuzoze.mUnit.leave();
  mVodizo.mUnit.leave();
  scatterRing();
  (table == 0 ? mCoordMain : mCoordSub).copyTo(mPoints);
  mFlock.setDestinations(mPoints);
  setSceneState(kFlock1);
  mWindDone = false;
}

// Enters a state and starts what belongs to it. The value -1 marks states without a duration,
// whose entry leaves the state timer untouched; a duration of 0 does set it, and the state then
// ends at its next update.
void TTitleMgr::setSceneState(int state) {
  mSceneState = state;
  float seconds = -1.0f;
  switch (state) {
    case kWind:
      seconds = mParms.tp19();
      // The map's wind has its own length, so with the defaults it blows 8 seconds while the state
      // lasts 3.
      mMap.startWind(mParms.tp50());
      break;
    case kCreature: seconds = mParms.tp20(); break;
    case kFlock1:
      seconds = mParms.tp15();
      mFlock.startFlocking(2, seconds);
      break;
    case kFlock2:
      seconds = mParms.tp16();
      mFlock.startFlocking(3, seconds);
      break;
    case kFlock3:
      seconds = mParms.tp17();
      mFlock.startFlocking(4, seconds);
      break;
    default: break;
  }
  if (seconds >= 0.0f) mStateTimer = mStateTimerStart = ticks(seconds);
}

// Picks the next timed event. Until a first wind has blown, wind is the only choice. After that a
// random value below 0.2 calls the Ruzoze, below 0.4 the Vodizo, below 0.6 starts flocking, and
// the rest is wind. A choice the scene cannot take yet is retried after about 3 seconds, a
// successful one leaves about 10.
void TTitleMgr::chooseEvent() {
  std::uint32_t next;
  if (mWindDone) {
    const float r = random01();
    if (r < 0.4f) {
      const bool came = callCreature(r < 0.2f ? static_cast<TObjBase&>(mRuzoze.mUnit) : mVodizo.mUnit);
      next = ticks(came ? 10.0f : 3.0f);
    } else if (r < 0.6f) {
      if (mSceneState != kCreature) {
        setSceneState(kFlock3);
        // After flocking the cycle begins anew, so the next event is wind.
        mWindDone = false;
        next = ticks(10.0f);
      } else {
        next = ticks(3.0f);
      }
    } else if (isCalm()) {
      setSceneState(kWind);
      next = ticks(10.0f);
    } else {
      next = ticks(3.0f);
    }
  } else if (isCalm()) {
    setSceneState(kWind);
    mWindDone = true;
    next = ticks(10.0f);
  } else {
    next = ticks(3.0f);
  }
  mEventTimer = mEventTimerStart = next;
}

void TTitleMgr::update() {
  if (mSceneState == kIdle) return;
  if (mEventTimer > 0) --mEventTimer;
  if (mKeyAcceptTimer > 0) --mKeyAcceptTimer;
  if (mPressStartTimer > 0) --mPressStartTimer;
  const bool calm = isCalm();
  // Once the scene has been calm, the buttons stay enabled until start clears the flag, even while
  // the flock is moving again.
  if (calm) mCalmSeen = true;
  if ((calm || mCalmSeen) && mController != nullptr) {
    const std::uint32_t pressed = mController->mButton.mTrigger;
    if ((pressed & kButtonL) != 0) {
      formLogo(0);
    } else if ((pressed & kButtonR) != 0) {
      formLogo(1);
    }
    // Separate from the L and R test, so both can act in one update. callCreature checks for calm
    // itself, so a press at the wrong moment does nothing.
    if ((pressed & kButtonX) != 0) {
      callCreature(mVodizo.mUnit);
    } else if ((pressed & kButtonY) != 0) {
      callCreature(mRuzoze.mUnit);
    }
  }
  if (mEventTimer == 0) chooseEvent();
  updateScene();
}

void TTitleMgr::updateScene() {
  switch (mSceneState) {
    case kWind: {
      if (mStateTimer > 0) --mStateTimer;
      const float width = mParms.tp05() - mParms.tp04();
      const float done = mStateTimerStart == 0
                             ? 1.0f
                             : 1.0f - static_cast<float>(mStateTimer) / static_cast<float>(mStateTimerStart);
      bos::TBox front;
      // The wind front is a narrow strip moving from left to right. With a width of 800 and 160
      // ticks it is 5 wide: the first update leaves 159 ticks and covers x from -395 to -390.
      front.mLeft = mParms.tp04() + width * done;
      front.mRight = front.mLeft + (mStateTimerStart == 0 ? width : width / static_cast<float>(mStateTimerStart));
      front.mTop = mParms.tp06();
      front.mBottom = mParms.tp07();
      mFlock.blowWind(front);
      if (mStateTimer == 0) setSceneState(kNormal);
      break;
    }
    case kCreature:
      if (mStateTimer > 0) --mStateTimer;
      if (mRuzoze.mUnit.isControlled() || mVodizo.mUnit.isControlled()) {
        // While a player steers a creature its time is refilled, so it is not sent away in the
        // middle of being controlled.
        mStateTimer = ticks(10.0f);
      } else if (mStateTimer == 0) {
        mRuzoze.mUnit.leave();
        mVodizo.mUnit.leave();
      }
      // The state lasts until both creatures are really off the stage, not just told to leave;
      // only then does the flock regroup.
      if (!mRuzoze.mUnit.isActive() && !mVodizo.mUnit.isActive()) {
        mFlock.regroup();
        setSceneState(kNormal);
      }
      break;
    case kFlock1:
    case kFlock2:
      if (mStateTimer > 0) --mStateTimer;
      // Relies on kFlock1, kFlock2 and kFlock3 having consecutive values.
      if (mStateTimer == 0) setSceneState(mSceneState + 1);
      break;
    case kFlock3:
      if (mStateTimer > 0) --mStateTimer;
      if (mStateTimer == 0) {
        mFlock.regroup();
        setSceneState(kNormal);
      }
      break;
    default:
      break;
  }
  // A frame updated without being drawn leaves no packets behind.
  clearDrawBuffers();
  mLightMgr.update();
  mRig.update();
  updateCamera();
  // The view matrix is copied before the rig and the units are entered for drawing below, so they
  // work with this update's camera and not the last one's.
  if (Matrix34* view = mCamera.getViewMatrix(false)) {
    for (int r = 0; r < 3; ++r) {
      for (int c = 0; c < 4; ++c) q3dSys.mViewMtx[r][c] = view->mMatrix[r][c];
    }
  }
  mRig.drawEntry();
  mFlock.update();
  mRuzoze.mUnit.update();
  mVodizo.mUnit.update();
  mMap.update();
  mBgEnemy.update();
  // Targets and collisions come after all units have moved, so they compare positions from the
  // same update.
  mFlock.assignTargets(&mRuzoze.mUnit, &mVodizo.mUnit);
  mFlock.pushOut(mRuzoze.mUnit);
  mFlock.pushOut(mVodizo.mUnit);
}

void TTitleMgr::loadLightsAndFog() {
  if (Matrix34* view = mCamera.getViewMatrix(false)) mLightMgr.set(*view);
  mFogMgr.apply(mCamera);
}

void TTitleMgr::draw(Graphics& graphics) {
  if (mSceneState == kIdle) return;
  // The frame behind the scene: white in winter, black otherwise.
  const auto* mode = System::getRenderModeObj();
  Q2DBox box;
  box.x1 = mode != nullptr ? static_cast<float>(mode->fb_width) : 640.0f;
  box.y1 = mode != nullptr ? static_cast<float>(mode->efb_height) : 480.0f;
  graphics.mOrthoGraph.setPort();
  graphics.mOrthoGraph.setColor(mSeason == 3 ? 0xFFFFFFFFu : 0x000000FFu);
  graphics.mOrthoGraph.fillBox(box);
  // Filling the background used the 2D port, so the scene's own viewport is set again before the
  // lights, the fog and the buffers.
  mViewport.setViewport();
  mViewport.updateCamera();
  loadLightsAndFog();
  q3dSys.initDrawState();
  for (int i = 0; i < 2; ++i) {
    if (mDrawBuffers[i] == nullptr) continue;
    q3dDrawPass = i == 0 ? 3 : 4;
    mDrawBuffers[i]->draw();
  }
  q3dSys.reinitGraphics();
  // Empties the buffers once drawn, so the same packets are not drawn a second time.
  clearDrawBuffers();
}

}  // namespace bos::title

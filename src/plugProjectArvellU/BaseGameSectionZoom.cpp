// The treasure-appraisal zoom view: the zoom camera, the appraisal record
// handed to the screen, the start of the view inside the screen's window
// and the subject drawn enlarged in a viewport of its own.
#include "Game/ZoomCamera.h"

#include "Game/Creature.h"
#include "Game/GameSystem.h"
#include "Game/MoviePlayer.h"
#include "Game/Pellet.h"
#include "Game/PelletMgr.h"
#include "Game/PlayData.h"
#include "Quarto/Q3D/Q3DModel.h"
#include "Quarto/Q3D/Q3DSys.h"
#include "Quarto/math/QMath.h"
#include "Screen/Game2DMgr.h"
#include "TSSystem/SysIF.h"
#include "cw/DispMembers.h"
#include "musl_math.h"
#include "sysCommonU/SysMath.h"
#include "sysVTU/Controller.h"
#include "sysVTU/DrawBuffer.h"
#include "sysVTU/Graphics.h"
#include "sysVTU/ShapeModel.h"
#include "sysVTU/System.h"
#include "sysVTU/Viewport.h"
#include "vesper/vi/vi.h"

namespace Game {

namespace {

constexpr int kPelletType = 1025;
// drawViewport3D draws no buffer of this index, so the enlarged subject stays out of the ordinary
// 3D pass and appears where doDrawZoom draws it.
constexpr int kZoomBuffer = 5;

// Falls back to a sixtieth of a second when there is no system or its step is not positive, so the
// growth in doDrawZoom cannot stall.
float zoomFrameTime() { return sys != nullptr && sys->mDeltaTime > 0.0f ? sys->mDeltaTime : 1.0f / 60.0f; }

bool inMode(std::uint32_t mode) { return gameSystem != nullptr && gameSystem->mMode == mode; }

}  // namespace

// ---- The zoom camera ----

BaseGameSection::ZoomCamera::~ZoomCamera() = default;

// Height over distance is the sine of the starting pitch, so height must not exceed distance in
// size. startZoomView passes about 0.7071 of the distance, which gives 45 degrees. The orbit is
// closer than the distance given: 100 becomes a radius of 75.
void BaseGameSection::ZoomCamera::start(float distance, float height, const Vector3f& lookAt, Controller* pad) {
  mPad = pad;
  mYaw = kPi / 2.0f;
  const float s = distance != 0.0f ? height / distance : 1.0f;
  mPitch = QMath::asinByTable(s);
  mBasePitch = mPitch;
  mDistance = distance;
  mOrbitRadius = 0.75f * distance;
  mTarget = lookAt;
  updatePosition();
}

// Pitch is measured from straight above: 0 looks down on the target and a quarter turn is level
// with it. With yaw at a quarter turn, pitch at 45 degrees and radius 75, the camera sits about 53
// above the target and 53 along positive z.
void BaseGameSection::ZoomCamera::updatePosition() {
  const float sp = sinByTable(mPitch);
  const float cp = cosByTable(mPitch);
  const float sy = sinByTable(mYaw);
  const float cy = cosByTable(mYaw);
  mPosition = Vector3f(mTarget.x + mOrbitRadius * sp * cy, mTarget.y + mOrbitRadius * cp,
                       mTarget.z + mOrbitRadius * sp * sy);
  // This is a unit vector at right angles to the line of sight at every pitch, so the view stays
  // defined even when looking straight down.
  mUp = Vector3f(-cp * cy, sp, -cp * sy);
}

void BaseGameSection::ZoomCamera::doUpdate() {
  const float x = mPad != nullptr ? mPad->mSubStick.mX : 0.0f;
  const float y = mPad != nullptr ? mPad->mSubStick.mY : 0.0f;
  const bool turned = x >= kDeadZone || x <= -kDeadZone;
  if (turned) {
    mYaw -= kYawStep * x;
    if (mYaw < 0.0f) {
      mYaw += kTwoPi;
    } else if (mYaw >= kTwoPi) {
      mYaw -= kTwoPi;
    }
  }
  bool pitched = false;
  if (y >= kDeadZone || y <= -kDeadZone) {
    mPitch -= kPitchStep * y;
    pitched = true;
    if (mPitch < mBasePitch - kPitchRange) {
      mPitch = mBasePitch - kPitchRange;
      // A pitch stopped at its limit does not count as a move, so holding the stick against the
      // limit makes no sound unless the yaw turns too.
      pitched = false;
    } else if (mPitch > mBasePitch + kPitchRange) {
      mPitch = mBasePitch + kPitchRange;
      pitched = false;
    }
  }
  if (turned || pitched) {
    ++mTurnSounds;
    TSSystem::playSystemSe(kTurnSound, 0);
  }
  updatePosition();
}

// Gives the distance at which the radius fills the given percentage of the half view. With radius
// 10, 20 percent and a 60 degree field, it is 10 / (0.577 * 0.2), about 87. A radius under 0.01,
// as from a subject without a model, counts as 100, and a percentage of zero or less counts as the
// full view.
float BaseGameSection::ZoomCamera::calcProperDistance(float percent, float radius) const {
  const float r = radius < 0.01f ? 100.0f : radius;
  const float share = percent > 0.0f ? percent / 100.0f : 1.0f;
  const float halfView = musl_tanf(mFieldOfView * 0.5f * (kPi / 180.0f));
  return halfView > 0.0f ? r / (halfView * share) : r;
}

// ---- The appraisal ----

void BaseGameSection::openAppraisalDisplay() {
  Creature* subject = mAppraisalCreature;
  if (subject == nullptr || subject->mObjectTypeID != kPelletType) return;
  auto* pellet = static_cast<Pellet*>(subject);
  if (pellet->getKind() != 3 && pellet->getKind() != 4) return;
  // The delegate and the record are made once and reused by later appraisals until
  // destroyZoomView.
  if (mZoomDelegate == nullptr) mZoomDelegate = new Delegate1<BaseGameSection, Rectf&>(this, &BaseGameSection::openZoomView);
  if (mKanteiRecord == nullptr) mKanteiRecord = new cw::Screen::DispMemberKantei();
  cw::Screen::DispMemberKantei& record = *mKanteiRecord;
  // Starts from a blank record, so nothing from the previous appraisal carries over.
  record = cw::Screen::DispMemberKantei();
  PelletConfig* config = pellet->getConfig();
  record.mValue = config != nullptr ? config->mParms.mMoney() : 0;
  const int banked = playData != nullptr ? playData->mMoney : 0;
  const int expedition = playData != nullptr ? playData->mCaveMoney : 0;
  record.mTotal = banked + expedition;
  record.mDrawDelegate = mZoomDelegate;
  record.mMessage = config != nullptr ? config->mParms.mMessage() : 0;
  // The configured dictionary number counts from one, the lookup from zero.
  record.mDictionaryIndex = config != nullptr ? PelletList::getDictionaryIndex(config->mParms.mDictionary() - 1) : 0;
  record.mExpeditionMoney = expedition;
  record.mSecondPad = inMode(kModeVersus) || inMode(kModeChallenge2P) ? mControllers[1] : nullptr;
  if (Screen::Game2DMgr* screens = Screen::Game2DMgr::sInstance) {
    screens->setGamePad(mControllers[0]);
    screens->openKantei(record);
  }
}

// Centres a full-size viewport vertically on the window instead of shrinking it to fit. With a
// height of 480 and a window from 100 to 300, the offset is 200 - 240 = -40, so the view runs from
// -40 to 440.
void BaseGameSection::openZoomView(Rectf& window) {
  // Must come first: it creates the camera that the viewport is given below.
  startZoomView();
  const vesper::vi::VideoMode* mode = System::getRenderModeObj();
  const float width = mode != nullptr ? static_cast<float>(mode->fb_width) : 640.0f;
  const float height = mode != nullptr ? static_cast<float>(mode->efb_height) : 480.0f;
  const float a = (window.y0 + window.y1) * 0.5f - height * 0.5f;
  if (mZoomViewport == nullptr) mZoomViewport = new Viewport();
  mZoomViewport->setBounds(0.0f, a, width, height + a);
  mZoomViewport->setCamera(mZoomCamera);
}

void BaseGameSection::startZoomView() {
  mAppraisalState = kZoomGrowing;
  mZoomScale = 0.0f;
  if (mZoomCamera == nullptr) mZoomCamera = new ZoomCamera();
  float radius = 0.0f;
  Vector3f centre(0.0f, 0.0f, 0.0f);
  if (mAppraisalCreature != nullptr && mAppraisalCreature->mModel != nullptr) {
    radius = mAppraisalCreature->mModel->getRoughBoundRadius();
    mAppraisalCreature->mModel->getRoughCenter(centre);
  }
  const float distance = mZoomCamera->calcProperDistance(20.0f, radius);
  // The subject is drawn at the origin, so the camera aims up the y axis by the length of the
  // centre's offset, which is never negative.
  const Vector3f lookAt(0.0f, length(centre), 0.0f);
  mZoomCamera->start(distance, sinByTable(kPi / 4.0f) * distance, lookAt, mControllers[0]);
}

// Clearing each pointer lets the next appraisal create its objects anew, and makes a second call
// harmless. The viewport goes before the camera it refers to.
void BaseGameSection::destroyZoomView() {
  delete mZoomDelegate;
  mZoomDelegate = nullptr;
  delete mKanteiRecord;
  mKanteiRecord = nullptr;
  delete mZoomViewport;
  mZoomViewport = nullptr;
  delete mZoomCamera;
  mZoomCamera = nullptr;
}

void BaseGameSection::finishZoomView() {
  if (mAppraisalCreature != nullptr) {
    // A number pellet or carcass went at the end of its suction: a pellet
    // is killed only while its manager still holds it.
    bool held = true;
    if (mAppraisalCreature->mObjectTypeID == kPelletType) {
      auto* pellet = static_cast<Pellet*>(mAppraisalCreature);
      // A pellet without a manager counts as still held and is killed here.
      held = pellet->mPelletMgr == nullptr || pellet->mPelletMgr->getObjectState(pellet) == 0;
    }
    if (held) mAppraisalCreature->kill(nullptr);
    // With no subject, drawZoomView returns at once.
    mAppraisalCreature = nullptr;
  }
  if (Screen::Game2DMgr* screens = Screen::Game2DMgr::sInstance) {
    if (screens->getSceneType() == 10018u) screens->closeKantei();
  }
  mAppraisalState = kZoomOff;
}

void BaseGameSection::drawZoomView(Graphics& graphics) {
  if (mAppraisalCreature == nullptr) return;
  trace("zoom view");
  q3dSys.reinitGraphics();
  q3dSys.initDrawState();
  doDrawZoom(graphics);
}

void BaseGameSection::doDrawZoom(Graphics& graphics) {
  if (inMode(kModePictureBook)) return;
  Screen::Game2DMgr* screens = Screen::Game2DMgr::sInstance;
  if (mAppraisalState == kZoomShown && screens != nullptr && screens->getSceneType() == 10018u && !screens->isKanteiRunning()) {
    // The state changes with the release, so the movie's message hold is let go once and not on
    // every later frame. The subject is still drawn until finishZoomView.
    mAppraisalState = kZoomReleased;
    if (moviePlayer != nullptr) moviePlayer->releaseMessageHold(1, false);
  }
  if (mAppraisalState == kZoomOff) return;
  if (mAppraisalState == kZoomGrowing) {
    // Full size takes half a second: at a sixtieth per frame, the scale gains about 0.033 and
    // arrives after some 30 frames.
    mZoomScale += 2.0f * zoomFrameTime();
    if (mZoomScale >= 1.0f) {
      mAppraisalState = kZoomShown;
      mZoomScale = 1.0f;
    }
  }
  if (mZoomCamera == nullptr) return;
  mZoomCamera->update();
  graphics.initPrimDraw(nullptr);
  // The view matrix is shared by all drawing, so it is kept here and put back at the end. The
  // returns above come before it is changed.
  float saved[3][4];
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 4; ++c) saved[r][c] = q3dSys.mViewMtx[r][c];
  }
  Creature* subject = mAppraisalCreature;
  if (subject != nullptr && mZoomViewport != nullptr) {
    mZoomViewport->getMatrix(false);
    mZoomCamera->setProjection();
    if (Matrix34* view = mZoomCamera->getViewMatrix(false)) {
      for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 4; ++c) q3dSys.mViewMtx[r][c] = view->mMatrix[r][c];
      }
    }
    subject->mLod |= 0x04 | 0x10 | 0x20;
    // The zoom camera orbits a point above the origin, so the subject is moved there from its
    // place in the world.
    subject->mBaseTrMatrix.makeT(Vector3f(0.0f, 0.0f, 0.0f));
    subject->doSetView(0);
    if (subject->mModel != nullptr && subject->mModel->mModel != nullptr) {
      Q3DModel* model = subject->mModel->mModel;
      for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 4; ++c) model->mBaseMtx[r][c] = r == c ? 1.0f : 0.0f;
      }
      const float s = getZoomDisplayScale();
      model->mBaseScale[0] = model->mBaseScale[1] = model->mBaseScale[2] = s;
      // The calculation has to follow the new base matrix and scale, or the model would be drawn
      // with its earlier ones.
      model->calc();
    }
    SysShape::Model::setViewCalcModeImm();
    subject->doViewCalc();
    // The mode is shared by all models, so it must not stay immediate for the next one calculated.
    SysShape::Model::resetViewCalcMode();
    subject->doViewCalc();
    setDrawBuffer(kZoomBuffer);
    subject->doEntry();
    // Later entries go to buffer 0 again. Left on the zoom buffer, other objects would be drawn in
    // the zoom view.
    setDrawBuffer(0);
  }
  if (mZoomViewport != nullptr) {
    mZoomViewport->setViewport();
    mZoomViewport->updateCamera();
  }
  if (mOpaBuffers != nullptr && mXluBuffers != nullptr) {
    mOpaBuffers->get(kZoomBuffer)->draw();
    mXluBuffers->get(kZoomBuffer)->draw();
    // Emptied right after drawing, because draw3D skips its own clearing on a replayed frame and
    // the subject's entries would pile up.
    mOpaBuffers->get(kZoomBuffer)->frameInit();
    mXluBuffers->get(kZoomBuffer)->frameInit();
  }
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 4; ++c) q3dSys.mViewMtx[r][c] = saved[r][c];
  }
  q3dSys.reinitGraphics();
}

}  // namespace Game

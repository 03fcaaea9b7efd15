// The section's 3D pass: each visible viewport draws the draw buffers in
// their fixed order with the light and fog changes between them, its
// direct step, its shadows and the frame capture; then the buffers are
// cleared, the particles drawn per viewport (the single-view group only
// where one player watches, the movie groups only while a movie plays)
// and the post direct step run.
#include "Game/BaseGameSection.h"

#include <initializer_list>

#include "Game/CarryInfoMgr.h"
#include "Game/GameLightMgr.h"
#include "Game/GameSystem.h"
#include "Game/LifeGaugeMgr.h"
#include "Game/MoviePlayer.h"
#include "Game/ParticleMgr.h"
#include "Game/ShadowMgr.h"
#include "Game/TexCaster.h"
#include "Quarto/Q3D/Q3DSys.h"
#include "Quarto/QUtility/QUTTexture.h"
#include "qstl/present.h"
#include "sysVTU/DrawBuffer.h"
#include "sysVTU/Graphics.h"
#include "sysVTU/ShapeModel.h"
#include "sysVTU/Viewport.h"

namespace Game {

namespace {

// The named stages of the pass; the system's stage marks do nothing.
void markStage(const char*) {}

}  // namespace

void BaseGameSection::draw3D(Graphics& graphics) {
  if (mOpaBuffers == nullptr || mXluBuffers == nullptr) return;
  graphics.forEachVisibleViewport([&](Viewport* viewport) { drawViewport3D(graphics, viewport); });
  // A frame redrawn from the tick's captured state draws the same buffers
  // again: only a tick's own frame empties them.
  if (qstl::present::is_replaying() == 0) {
    mOpaBuffers->frameInitAll();
    mXluBuffers->frameInitAll();
  }
  const bool twoPlayers = gameSystem != nullptr && gameSystem->isMultiplayerMode();
  if (!twoPlayers && ParticleMgr::sInstance != nullptr && mFbTexture != nullptr) {
    ParticleMgr::sInstance->setDummyTexture(mFbTexture->getHeader());
  }
  markStage("part-draw");
  drawParticle(graphics, 0);
  drawParticle(graphics, 1);
  markStage("drct-post");
  for (int i = 0; i < 2; ++i) {
    Viewport* viewport = graphics.getViewport(i);
    if (mLightMgr != nullptr) mLightMgr->setViewport(viewport);
    if (viewport == nullptr || !viewport->isVisible()) continue;
    graphics.mCurrentViewport = viewport;
    doDirectDrawPost(graphics, viewport);
  }
}

void BaseGameSection::drawViewport3D(Graphics& graphics, Viewport* viewport) {
  // The models' view calculation runs in the tick (the draw changes no
  // simulation state); the pass loads the camera's view.
  markStage("draw_calc");
  // The model effects draw this viewport's matrices and only where it sees
  // them: the tick left them set for the last viewport it calculated.
  if (ParticleMgr::sInstance != nullptr) ParticleMgr::sInstance->doSetView(viewport->mIndex);
  viewport->getMatrixCopy(false);
  SysShape::Model::resetViewCalcMode();
  viewport->setViewport();
  viewport->updateCamera();
  q3dSys.initDrawState();

  // The light manager's set covers its fog.
  auto setLights = [&] {
    if (mLightMgr == nullptr) return;
    mLightMgr->setViewport(viewport);
    mLightMgr->mFog.set(graphics);
  };
  auto fogOff = [&] {
    if (mLightMgr != nullptr) mLightMgr->mFog.off();
  };
  auto fogOn = [&] {
    if (mLightMgr != nullptr) mLightMgr->mFog.set(graphics);
  };
  auto opaque = [&](int index) { mOpaBuffers->get(index)->draw(); };
  auto translucent = [&](int index) { mXluBuffers->get(index)->draw(); };

  markStage("jdraw");
  setLights();
  for (const int index : {6, 2, 9, 3, 0}) opaque(index);
  doSimpleDraw(viewport);
  setLights();
  translucent(3);
  translucent(0);
  fogOff();
  opaque(1);
  translucent(1);
  fogOn();

  markStage("direct");
  graphics.setLabel("direct");
  q3dSys.initDrawState();
  doDirectDraw(graphics, viewport);
  if (shadowMgr != nullptr) shadowMgr->draw(graphics, viewport->mIndex);
  viewport->setViewport();
  viewport->updateCamera();

  markStage("q3d-etc");
  opaque(7);
  translucent(7);
  const bool captureTaken = mExtraCaptureTexture != nullptr || (mCaptureFlags & 3) != 0;
  if (!captureTaken && mFbTexture != nullptr) mFbTexture->capture(mFbCapturePos[0], mFbCapturePos[1], 4, true, false);
  setLights();
  fogOff();
  opaque(8);
  translucent(8);
  viewport->getMatrixCopy(false);
  fogOff();
  opaque(4);
  translucent(4);
  fogOn();
  viewport->getMatrixCopy(false);
  translucent(2);
  viewport->getMatrixCopy(true);
}

void BaseGameSection::doDirectDraw(Graphics& graphics, Viewport* viewport) {
  Matrix34* view = nullptr;
  if (viewport != nullptr) {
    viewport->setViewport();
    viewport->updateCamera();
    if (viewport->mCamera != nullptr) view = viewport->getMatrix(false);
  }
  graphics.initPrimDraw(view);
  if (TexCaster::mgr == nullptr) return;
  graphics.initPrimDraw(view);
  TexCaster::mgr->draw();
}

void BaseGameSection::doDirectDrawPost(Graphics& graphics, Viewport* viewport) {
  Matrix34* view = nullptr;
  if (viewport != nullptr) {
    viewport->setViewport();
    viewport->updateCamera();
    if (viewport->mCamera != nullptr) view = viewport->getMatrix(false);
  }
  graphics.initPrimDraw(view);
  if (lifeGaugeMgr != nullptr) lifeGaugeMgr->draw(graphics);
  if (carryNumberMgr != nullptr) carryNumberMgr->draw(graphics);
}

void BaseGameSection::doSimpleDraw(Viewport* viewport) {
  if (gameSystem != nullptr) gameSystem->doViewportDraw(viewport);
}

void BaseGameSection::drawParticle(Graphics& graphics, int viewport) {
  if (ParticleMgr::sInstance == nullptr) return;
  Viewport* target = graphics.getViewport(viewport);
  if (target == nullptr || !target->isVisible()) return;
  // The view's own camera and rectangle: the 3D pass left the last view's.
  target->updateCamera();
  target->setViewport();
  ParticleMgr& particles = *ParticleMgr::sInstance;
  auto fogOff = [&] {
    if (mLightMgr != nullptr) mLightMgr->mFog.off();
  };
  auto fogOn = [&] {
    if (mLightMgr != nullptr) mLightMgr->mFog.set(graphics);
  };
  const int mode = gameSystem != nullptr ? gameSystem->mMode : kModeStory;
  const bool movie = moviePlayer != nullptr && moviePlayer->isPlaying();
  // The single-view effects (group 0) show only where one player watches.
  if (mode != kModeVersus && mode != kModeChallenge2P && mPlayerViewMode != kViewSplit) {
    fogOff();
    particles.draw(target, 0);
    fogOn();
  }
  if (movie) {
    for (std::uint8_t group = 3; group <= 5; ++group) particles.draw(target, group);
  }
  particles.draw(target, 1);
  fogOff();
  if (movie) {
    for (std::uint8_t group = 6; group <= 8; ++group) particles.draw(target, group);
  }
  particles.draw(target, 2);
}

}  // namespace Game

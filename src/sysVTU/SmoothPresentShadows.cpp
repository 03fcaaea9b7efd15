// Shadows and lights in frames between ticks: the simple shadows (their
// volume in world space) and the joint shadows of visible creatures are
// captured with the tick; a presented frame keeps the shadow manager's and
// the lights' state aside, lets the manager update against the frame's
// cameras and then writes every shadow between its two captured places
// into the per-viewport matrices the draw reads.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "Game/Creature.h"
#include "Game/GameLightMgr.h"
#include "Game/ShadowMgr.h"
#include "sysCommonU/Camera.h"
#include "sysVTU/SmoothPresent.h"
#include "vesper/mtx/mtx.h"

namespace SmoothPresent {
namespace {

constexpr float kFarSquared = 90000.0f;  // 300 units
constexpr std::size_t kFirstCapacity = 256;
// The views whose shadow matrices a presented frame writes.
constexpr int kShadowViews = 2;

void append(std::vector<ShadowEntry>& list, const ShadowEntry& entry) {
  if (list.capacity() == 0) list.reserve(kFirstCapacity);
  if (list.size() == list.capacity()) list.reserve(list.capacity() * 2);
  list.push_back(entry);
}

void sortByKey(std::vector<ShadowEntry>& list) {
  std::sort(list.begin(), list.end(), [](const ShadowEntry& a, const ShadowEntry& b) { return a.key < b.key; });
}

const ShadowEntry* pairOf(const std::vector<ShadowEntry>& previous, const ShadowEntry& c) {
  const auto it = std::lower_bound(previous.begin(), previous.end(), c.key,
                                   [](const ShadowEntry& e, const void* key) { return e.key < key; });
  if (it == previous.end() || it->key != c.key || it->owner != c.owner) return nullptr;
  return &*it;
}

template <typename F>
void forEachChild(CNode& list, F&& f) {
  for (CNode* node = list.getChild(); node != nullptr; node = node->getNext()) f(node);
}

bool viewportActive(const Game::ShadowMgr& mgr, int index) {
  Viewport* viewport = index >= 0 && index < mgr.mViewportCount ? mgr.mViewports[index] : nullptr;
  return viewport != nullptr && viewport->mCamera != nullptr && (viewport->mFlags & Viewport::kDisabled) == 0;
}

// The view of the manager's first viewport turned round: false when that
// viewport is hidden or its view cannot be inverted.
bool firstViewInverse(Game::ShadowMgr& mgr, Mtx out) {
  if (mgr.mViewportCount < 1 || mgr.mViewports == nullptr) return false;
  Viewport* viewport = mgr.mViewports[0];
  if (viewport == nullptr || !viewport->isVisible() || viewport->mCamera == nullptr) return false;
  const Matrix34* view = viewport->mCamera->getViewMatrix(false);
  if (view == nullptr) return false;
  const auto& m = view->mMatrix;
  const float det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                    m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                    m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
  if (std::fabs(det) < 1e-12f) return false;
  return vesper::mtx::inverse(m, out) != 0;
}

bool near(const float* p, const float* c) {
  const float x = c[3] - p[3], y = c[7] - p[7], z = c[11] - p[11];
  return x * x + y * y + z * z <= kFarSquared;
}

// The world matrix between the two, times each of the first views.
void writeViews(Game::ShadowMgr& mgr, const float* p, const float* c, float alpha, Matrix34* views, int viewCount) {
  Mtx world;
  float* w = &world[0][0];
  for (int i = 0; i < 12; ++i) w[i] = p[i] + (c[i] - p[i]) * alpha;
  for (int i = 0; i < viewCount && i < kShadowViews; ++i) {
    if (!viewportActive(mgr, i)) continue;
    const Matrix34& view = *mgr.mViewports[i]->mCamera->getViewMatrix(false);
    vesper::mtx::concat(view.mMatrix, world, views[i].mMatrix);
  }
}

}  // namespace

void captureShadows(Snapshot& snapshot) {
  Game::ShadowMgr* mgr = Game::shadowMgr;
  if (mgr == nullptr || mgr->mEnabled == 0 || mgr->mViewportCount < 1) return;
  Mtx inverse;
  if (firstViewInverse(*mgr, inverse)) {
    forEachChild(mgr->mActive, [&](CNode* node) {
      auto* shadow = static_cast<Game::ShadowNode*>(node);
      if (shadow->mCreature == nullptr || !shadow->mCreature->needShadow()) return;
      if (shadow->mViewMatrices == nullptr || shadow->mViewportCount < 1) return;
      ShadowEntry e{shadow, shadow->mCreature, {}};
      Mtx world;
      vesper::mtx::concat(inverse, shadow->mViewMatrices[0].mMatrix, world);
      std::memcpy(e.matrix, world, sizeof(e.matrix));
      append(snapshot.shadows, e);
    });
  }
  forEachChild(mgr->mJointActive, [&](CNode* node) {
    auto* root = static_cast<Game::JointShadowRootNode*>(node);
    if (root->mCreature == nullptr || !root->mCreature->needShadow()) return;
    forEachChild(*root, [&](CNode* child) {
      auto* joint = static_cast<Game::JointShadowNode*>(child);
      ShadowEntry e{joint, root->mCreature, {}};
      std::memcpy(e.matrix, joint->mWorldMatrix.mMatrix, sizeof(e.matrix));
      append(snapshot.jointShadows, e);
    });
  });
  sortByKey(snapshot.shadows);
  sortByKey(snapshot.jointShadows);
}

void saveShadowState(RestoreLog& log) {
  Game::ShadowMgr* mgr = Game::shadowMgr;
  if (mgr == nullptr) return;
  forEachChild(mgr->mActive, [&](CNode* node) {
    auto* shadow = static_cast<Game::ShadowNode*>(node);
    log.save(&shadow->mFlags, sizeof(shadow->mFlags));
    if (shadow->mViewMatrices != nullptr && shadow->mViewportCount > 0) {
      log.save(shadow->mViewMatrices, sizeof(Matrix34) * static_cast<std::size_t>(shadow->mViewportCount));
    }
  });
  forEachChild(mgr->mJointActive, [&](CNode* node) {
    forEachChild(*node, [&](CNode* child) {
      auto* joint = static_cast<Game::JointShadowNode*>(child);
      if (joint->mViewMatrices != nullptr && joint->mViewportCount > 0) {
        log.save(joint->mViewMatrices, sizeof(Matrix34) * static_cast<std::size_t>(joint->mViewportCount));
      }
    });
  });
  // The cameras' data the update hands the renderers.
  for (Game::CylinderBase* renderer : mgr->mRenderers) {
    if (renderer == nullptr) continue;
    log.save(renderer->mCameraPosition, sizeof(renderer->mCameraPosition));
    log.save(renderer->mViewDirection, sizeof(renderer->mViewDirection));
    log.save(renderer->mProjectionScale, sizeof(renderer->mProjectionScale));
  }
}

void interpolateShadows(const Snapshot& previous, const Snapshot& current, float alpha, Counters& counters) {
  Game::ShadowMgr* mgr = Game::shadowMgr;
  if (mgr == nullptr || mgr->mEnabled == 0) return;
  for (const ShadowEntry& c : current.shadows) {
    const ShadowEntry* p = pairOf(previous.shadows, c);
    if (p == nullptr || !near(p->matrix, c.matrix)) continue;
    auto* shadow = static_cast<Game::ShadowNode*>(const_cast<void*>(c.key));
    if (shadow->mCreature != c.owner || !shadow->mCreature->needShadow() || shadow->mViewMatrices == nullptr) continue;
    writeViews(*mgr, p->matrix, c.matrix, alpha, shadow->mViewMatrices, shadow->mViewportCount);
    ++counters.direct;
  }
  for (const ShadowEntry& c : current.jointShadows) {
    const ShadowEntry* p = pairOf(previous.jointShadows, c);
    if (p == nullptr || !near(p->matrix, c.matrix)) continue;
    auto* joint = static_cast<Game::JointShadowNode*>(const_cast<void*>(c.key));
    auto* creature = static_cast<Game::Creature*>(const_cast<void*>(c.owner));
    if (!creature->needShadow() || joint->mViewMatrices == nullptr) continue;
    writeViews(*mgr, p->matrix, c.matrix, alpha, joint->mViewMatrices, joint->mViewportCount);
    ++counters.direct;
  }
}

void saveLights(RestoreLog& log, Game::GameLightMgr* lights) {
  if (lights == nullptr) return;
  // Each light's position and direction (the frame's viewports place
  // them), the spot settings the flashlight sets with them, and the
  // camera places a flashlight area remembers for the next frame.
  forEachChild(lights->mLightList, [&](CNode* node) {
    auto* light = static_cast<LightObj*>(node);
    log.save(&light->mPosition, sizeof(light->mPosition));
    log.save(&light->mDirection, sizeof(light->mDirection));
    log.save(&light->mCutoffAngle, sizeof(light->mCutoffAngle));
    log.save(&light->mSpotFunction, sizeof(light->mSpotFunction));
  });
  log.save(lights->mCameraPositions, sizeof(lights->mCameraPositions));
}

}  // namespace SmoothPresent

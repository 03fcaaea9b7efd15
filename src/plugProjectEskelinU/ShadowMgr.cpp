// The shadow manager: the simple and joint shadow nodes of the creatures,
// their per-viewport matrices and levels of detail, the shadow file, and
// the draw pass that hands the volumes to the chosen renderer.
#include "Game/ShadowMgr.h"

#include "Game/Creature.h"
#include "Game/GameSystem.h"
#include "Quarto/QKernel/QKRDvdFile.h"
#include "sysCommonU/Camera.h"
#include "sysCommonU/Stream.h"
#include "sysVTU/Graphics.h"
#include "vesper/mtx/mtx.h"
#include "vesper/vx/primitive.h"
#include "vesper/vx/transform.h"

namespace Game {

ShadowMgr* shadowMgr = nullptr;

namespace {

constexpr const char* kShadowFile = "/user/Eskelin/Shadow/shadowParms.txt";

void setIdentity(Matrix34& m) { vesper::mtx::identity(m.mMatrix); }

// Gives null for a count of 0 or less and when allocation fails, so loops that fill the matrices
// test the pointer as well as the count.
Matrix34* makeMatrices(int count) {
  if (count <= 0) return nullptr;
  auto* matrices =
      static_cast<Matrix34*>(QKRHeap::alloc(static_cast<std::uint32_t>(sizeof(Matrix34) * count), 4, nullptr));
  if (matrices != nullptr) {
    for (int i = 0; i < count; ++i) setIdentity(matrices[i]);
  }
  return matrices;
}

// The next pointer is read before f runs, so f may unlink, move or delete the node it is given. It
// must leave the following node in the list.
template <typename F>
void forEachChild(CNode& list, F&& f) {
  CNode* node = list.getChild();
  while (node != nullptr) {
    CNode* next = node->getNext();
    f(node);
    node = next;
  }
}

}  // namespace

// Level 1 is reached only while near stays above far, since estimateLevel tests near first.
ShadowParms::ShadowParms()
    : Parameters("ShadowParms"),
      mLodNear(this, makeFourCharId("lodn"), "LOD Near：", 0.1f, 0.0f, 0.2f),
      mLodFar(this, makeFourCharId("lodf"), "LOD Far：", 0.02f, 0.0f, 0.2f) {}

ShadowNode::ShadowNode(Creature* creature, int viewports)
    : CNode("ShadowNode"), mCreature(creature), mViewportCount(viewports), mViewMatrices(makeMatrices(viewports)) {}

ShadowNode::~ShadowNode() { QKRHeap::freeFromAnyHeap(mViewMatrices); }

void ShadowNode::reset() {
  mFlags = 0;
  for (int i = 0; i < mViewportCount && mViewMatrices != nullptr; ++i) setIdentity(mViewMatrices[i]);
}

JointShadowNode::JointShadowNode(int viewports)
    : CNode("JointShadowNode"), mViewportCount(viewports), mViewMatrices(makeMatrices(viewports)) {
  setIdentity(mWorldMatrix);
}

JointShadowNode::~JointShadowNode() { QKRHeap::freeFromAnyHeap(mViewMatrices); }

void JointShadowNode::reset() {
  for (int i = 0; i < mViewportCount && mViewMatrices != nullptr; ++i) setIdentity(mViewMatrices[i]);
}

// A new root starts on the idle list and is not drawn until enableJointShadow moves it. With a
// null manager it joins no list.
JointShadowRootNode::JointShadowRootNode(ShadowMgr* mgr, Creature* creature)
    : CNode("JointShadowRootNode"), mCreature(creature) {
  if (mgr != nullptr) mgr->mJointIdle.add(this);
}

void JointShadowRootNode::reset() {
  mForceVisible = 0;
  forEachChild(*this, [](CNode* node) { static_cast<JointShadowNode*>(node)->reset(); });
}

// The renderers hold pointers to this object's own parameters and colour, so values that read
// loads afterwards reach them directly. If the file cannot be loaded, the defaults stay in place.
ShadowMgr::ShadowMgr(int viewportCount) : CNode("ShadowMgr"), mViewportCount(viewportCount < 0 ? 0 : viewportCount) {
  const bool twoPlayer = gameSystem != nullptr && gameSystem->isMultiplayerMode();
  mRenderers[0] = new ShadowCylinder2(&mParms, &mColour, twoPlayer ? 2 : 1);
  mRenderers[1] = new ShadowCylinder3(&mParms, &mColour);
  if (mViewportCount > 0) {
    mViewports = static_cast<Viewport**>(
        QKRHeap::alloc(static_cast<std::uint32_t>(sizeof(Viewport*) * mViewportCount), 4, nullptr));
    // With the count at 0 every viewport index is rejected, so a failed allocation means that no
    // viewport is active.
    if (mViewports == nullptr) {
      mViewportCount = 0;
    } else {
      for (int i = 0; i < mViewportCount; ++i) mViewports[i] = nullptr;
    }
  }
  std::uint32_t size = 0;
  void* text = QKRDvdRipper::loadToMainRam(kShadowFile, nullptr, 1, 0, nullptr, 1, 0, nullptr, &size);
  if (text != nullptr) {
    RamStream stream(text, static_cast<int>(size));
    stream.setTextMode();
    read(stream);
    QKRHeap::freeFromAnyHeap(text);
  }
}

// The manager owns the simple nodes and the renderers; joint roots are not deleted here. The
// global pointer is cleared only if it still names this object.
ShadowMgr::~ShadowMgr() {
  forEachChild(mActive, [](CNode* node) { delete static_cast<ShadowNode*>(node); });
  forEachChild(mIdle, [](CNode* node) { delete static_cast<ShadowNode*>(node); });
  delete mRenderers[0];
  delete mRenderers[1];
  QKRHeap::freeFromAnyHeap(mViewports);
  if (shadowMgr == this) shadowMgr = nullptr;
}

// The order and widths must mirror write: two shorts, two ints, the colour, then the parameters.
void ShadowMgr::read(Stream& stream) {
  mEnabled = static_cast<std::uint8_t>(stream.readShort() != 0);
  mLodEnabled = static_cast<std::uint8_t>(stream.readShort() != 0);
  mRendererKind = stream.readInt();
  mSpare = stream.readInt();
  mColour.read(stream);
  mParms.read(stream);
}

void ShadowMgr::write(Stream& stream) {
  stream.writeShort(mEnabled);
  stream.writeShort(mLodEnabled);
  stream.writeInt(mRendererKind);
  stream.writeInt(mSpare);
  mColour.write(stream);
  mParms.write(stream);
}

void ShadowMgr::setViewport(Viewport* viewport, int index) {
  if (index >= 0 && index < mViewportCount) mViewports[index] = viewport;
}

// Null returns the renderers to the manager's own colour. The pointer is kept, so the colour must
// live as long as it is in use.
void ShadowMgr::setShadowColourSource(Color4* colour) {
  for (CylinderBase* renderer : mRenderers) renderer->mColour = colour != nullptr ? colour : &mColour;
}

ShadowNode* ShadowMgr::findSimple(CNode& list, Creature* creature) {
  for (CNode* node = list.getChild(); node != nullptr; node = node->getNext()) {
    auto* shadow = static_cast<ShadowNode*>(node);
    if (shadow->mCreature == creature) return shadow;
  }
  return nullptr;
}

// A creature gets at most one simple node across the two lists. It starts idle, so
// enableSimpleShadow must follow before it is drawn.
void ShadowMgr::addShadow(Creature* creature) {
  if (findSimple(mActive, creature) != nullptr || findSimple(mIdle, creature) != nullptr) return;
  mIdle.add(new ShadowNode(creature, mViewportCount));
  ++mCreatedCount;
}

void ShadowMgr::delShadow(Creature* creature) {
  forEachChild(mJointActive, [creature](CNode* node) {
    if (static_cast<JointShadowRootNode*>(node)->mCreature == creature) node->remove();
  });
  forEachChild(mJointIdle, [creature](CNode* node) {
    if (static_cast<JointShadowRootNode*>(node)->mCreature == creature) node->remove();
  });
  if (ShadowNode* node = findSimple(mActive, creature)) node->remove();
  if (ShadowNode* node = findSimple(mIdle, creature)) node->remove();
}

void ShadowMgr::moveRoots(CNode& from, CNode& to, Creature* creature, bool reset) {
  // Putting a root back into the list being walked could make the walk meet it again, so equal
  // lists are refused.
  if (&from == &to) return;
  forEachChild(from, [&](CNode* node) {
    auto* root = static_cast<JointShadowRootNode*>(node);
    if (root->mCreature != creature) return;
    root->remove();
    if (reset) root->reset();
    to.add(root);
  });
}

void ShadowMgr::enableShadow(Creature* creature) {
  enableJointShadow(creature);
  enableSimpleShadow(creature);
}

void ShadowMgr::enableJointShadow(Creature* creature) { moveRoots(mJointIdle, mJointActive, creature, true); }

// An active node is not found in the idle list, so a repeated call does not reset it.
void ShadowMgr::enableSimpleShadow(Creature* creature) {
  if (ShadowNode* node = findSimple(mIdle, creature)) {
    node->remove();
    node->reset();
    mActive.add(node);
  }
}

void ShadowMgr::disableShadow(Creature* creature) {
  disableJointShadow(creature);
  disableSimpleShadow(creature);
}

void ShadowMgr::disableJointShadow(Creature* creature) { moveRoots(mJointActive, mJointIdle, creature, false); }

void ShadowMgr::disableSimpleShadow(Creature* creature) {
  if (ShadowNode* node = findSimple(mActive, creature)) {
    node->remove();
    mIdle.add(node);
  }
}

// Idle nodes are marked too, but enabling a shadow resets its nodes and drops the mark. To last,
// the call has to come after enableShadow.
void ShadowMgr::setForceVisible(Creature* creature, bool on) {
  for (CNode* list : {&mActive, &mIdle}) {
    if (ShadowNode* node = findSimple(*list, creature)) {
      node->mFlags = on ? (node->mFlags | ShadowNode::kForceVisible) : (node->mFlags & ~ShadowNode::kForceVisible);
    }
  }
  for (CNode* list : {&mJointActive, &mJointIdle}) {
    forEachChild(*list, [&](CNode* node) {
      auto* root = static_cast<JointShadowRootNode*>(node);
      if (root->mCreature == creature) root->mForceVisible = on ? 1 : 0;
    });
  }
}

void ShadowMgr::forgetAll() {
  for (CNode* list : {&mActive, &mIdle, &mJointActive, &mJointIdle}) {
    forEachChild(*list, [](CNode* node) { node->remove(); });
  }
}

Creature* ShadowMgr::getActiveCreature(int index) {
  CNode* node = index >= 0 && index < getActiveCount() ? mActive.getChildAt(index) : nullptr;
  return node != nullptr ? static_cast<ShadowNode*>(node)->mCreature : nullptr;
}

// This must hold before the camera behind an index is followed: it rejects slots that are still
// null, viewports without a camera and disabled ones.
bool ShadowMgr::viewportActive(int index) const {
  Viewport* viewport = index >= 0 && index < mViewportCount ? mViewports[index] : nullptr;
  return viewport != nullptr && viewport->mCamera != nullptr && (viewport->mFlags & Viewport::kDisabled) == 0;
}

// Camera data goes to the renderer first because estimateLevel reads it for the nodes that follow.
// Run this before draw, which only uses the matrices and levels stored here.
void ShadowMgr::update() {
  if (mEnabled == 0) return;
  CylinderBase& r = *renderer();
  const int views = mViewportCount < kShadowViewports ? mViewportCount : kShadowViewports;
  for (int i = 0; i < views; ++i) {
    if (!viewportActive(i)) continue;
    Camera& camera = *mViewports[i]->mCamera;
    const Matrix34& view = *camera.getViewMatrix(false);
    // The third row of the view matrix is the axis pointing back from the camera, so its negation
    // is the direction of view.
    const Vector3f direction(-view.mMatrix[2][0], -view.mMatrix[2][1], -view.mMatrix[2][2]);
    r.setCameraData(i, camera.getPosition(), direction, camera.mCotHalfFieldOfView);
  }
  forEachChild(mActive, [&](CNode* node) {
    auto* shadow = static_cast<ShadowNode*>(node);
    Creature* creature = shadow->mCreature;
    if (creature == nullptr || !creature->needShadow()) return;
    ShadowParam param;
    creature->getShadowParam(param);
    // Only the top four bits survive, so the force-visible mark must lie there. The bits below are
    // rebuilt as four per viewport.
    shadow->mFlags &= 0xF0000000u;
    const float r0 = param.mRadius;
    float kx = 0.0f;
    float kz = 0.0f;
    // Shears the volume so that its cap follows the ground plane. A normal of (0.6, 0.8, 0) with
    // radius 10 gives kx = -7.5, so 10 units along x the cap is 7.5 lower. A y of 1 needs no tilt,
    // and 0 or less is kept from the division.
    if (param.mNormal.y > 0.0f && param.mNormal.y < 1.0f) {
      kx = -param.mNormal.x / param.mNormal.y * r0;
      kz = -param.mNormal.z / param.mNormal.y * r0;
    }
    // The mesh spans y 0 to -1, so the position marks the top: at y 50 with height 20 the volume
    // reaches down to 30.
    const Matrix34 volume = {{{r0, 0.0f, 0.0f, param.mPosition.x},
                              {kx, param.mHeight, kz, param.mPosition.y},
                              {0.0f, 0.0f, r0, param.mPosition.z}}};
    for (int i = 0; i < shadow->mViewportCount && shadow->mViewMatrices != nullptr; ++i) {
      if (!viewportActive(i)) continue;
      const Matrix34& view = *mViewports[i]->mCamera->getViewMatrix(false);
      vesper::mtx::concat(view.mMatrix, volume.mMatrix, shadow->mViewMatrices[i].mMatrix);
      const int level = mLodEnabled != 0 && i < kShadowViewports ? r.estimateLevel(i, param.mPosition, r0) : 0;
      // Level 2 in viewport 1 is stored as 2 << 4 = 0x20. Viewports skipped above are left at
      // level 0.
      shadow->mFlags |= static_cast<std::uint32_t>(level & 0xF) << (4 * i);
    }
  });
  // Joint volumes use their world matrix as it stands, and no level is estimated for them; draw
  // takes mLevel instead.
  forEachChild(mJointActive, [&](CNode* node) {
    auto* root = static_cast<JointShadowRootNode*>(node);
    if (root->mCreature == nullptr || !root->mCreature->needShadow()) return;
    forEachChild(*root, [&](CNode* child) {
      auto* joint = static_cast<JointShadowNode*>(child);
      for (int i = 0; i < joint->mViewportCount && joint->mViewMatrices != nullptr; ++i) {
        if (!viewportActive(i)) continue;
        const Matrix34& view = *mViewports[i]->mCamera->getViewMatrix(false);
        vesper::mtx::concat(view.mMatrix, joint->mWorldMatrix.mMatrix, joint->mViewMatrices[i].mMatrix);
      }
    });
  });
}

// The creature's bit for a viewport is 0x10 shifted by its index: 0x10 for viewport 0, 0x20 for
// viewport 1. Forcing skips that test.
bool ShadowMgr::drawnIn(Creature* creature, bool forced, int viewport) {
  return forced || (creature->mLod & (0x10u << viewport)) != 0;
}

void ShadowMgr::draw(Graphics&, int index) {
  if (mEnabled == 0 || !viewportActive(index)) return;
  Viewport& viewport = *mViewports[index];
  CylinderBase& r = *renderer();
  vesper::vx::push_debug_group("shadow");
  // The rectangle and viewport come before begin, which clears that rectangle, and end, which may
  // pick its buffer by viewport.
  r.setRect(viewport.mActual);
  r.selectViewport(index);
  r.begin();
  // begin leaves a screen-space projection and viewport behind, so the camera's are loaded before
  // the volumes, whose matrices lead into view space.
  viewport.setViewport();
  vesper::vx::set_projection(viewport.mCamera->mProjectionMatrix, 0);
  forEachChild(mActive, [&](CNode* node) {
    auto* shadow = static_cast<ShadowNode*>(node);
    Creature* creature = shadow->mCreature;
    // This is the same need test as in update, which leaves the matrices of such creatures
    // unrefreshed.
    if (creature == nullptr || !creature->needShadow() || index >= shadow->mViewportCount) return;
    if (!drawnIn(creature, (shadow->mFlags & ShadowNode::kForceVisible) != 0, index)) return;
    r.drawVolume(shadow->mViewMatrices[index], shadow->levelOf(index));
  });
  forEachChild(mJointActive, [&](CNode* node) {
    auto* root = static_cast<JointShadowRootNode*>(node);
    if (root->mCreature == nullptr || !root->mCreature->needShadow()) return;
    if (!drawnIn(root->mCreature, root->mForceVisible != 0, index)) return;
    forEachChild(*root, [&](CNode* child) {
      auto* joint = static_cast<JointShadowNode*>(child);
      if (index < joint->mViewportCount) r.drawVolume(joint->mViewMatrices[index], joint->mLevel);
    });
  });
  // Needed even when no volume was drawn, because begin switched colour writes off.
  r.end();
  vesper::vx::pop_debug_group();
}

}  // namespace Game

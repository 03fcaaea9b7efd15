// The treasure lights' placement.
#include "Game/TreasureLight.h"

#include "sysCommonU/SysMath.h"

namespace TreasureLight {

Mgr::Mgr()
    : LightMgr("お宝ライト"),
      mMainLight("メインライト", 2, 1, 0xFFFFFFFFu),
      mSpecLight("スペキュラ-ライト", 4, 128, 0xFFFFFFFFu) {
  mMainLight.mDirection = Vector3f(0.0f, -1.0f, 0.0f);
  mSpecLight.mShininess = 40.0f;
  addLight(&mMainLight);
  addLight(&mSpecLight);
  // r, g, b, a in memory order.
  mAmbient.mColour = 0xFF323232u;
}

// The lights are members and die before the LightMgr base does, so they are taken out first.
Mgr::~Mgr() {
  mMainLight.remove();
  mSpecLight.remove();
}

// Places both lights on a sphere of kRadius around the origin, facing its centre. Yaw and pitch
// are in degrees; with both at 0 the position is (0, 0, kRadius) and the direction (0, 0, -1).
void Mgr::updateLights() {
  const float a = mYaw * (3.1415927f / 180.0f);
  const float b = mPitch * (3.1415927f / 180.0f);
  const Vector3f p(kRadius * sinByTable(a) * cosByTable(b), -kRadius * sinByTable(b),
                   kRadius * cosByTable(a) * cosByTable(b));
  const float len = length(p);
  // The length test avoids a division by zero.
  const Vector3f d = len > 0.0f ? p * (-1.0f / len) : Vector3f(-p.x, -p.y, -p.z);
  mMainLight.mPosition = p;
  mMainLight.mDirection = d;
  mMainLight.mRefBrightness = 0.85f;
  mSpecLight.mPosition = p;
  mSpecLight.mDirection = d;
}

// The placement is worked out again at each set, so a changed yaw or pitch shows at once.
void Mgr::set(const Matrix34& viewMatrix) {
  updateLights();
  LightMgr::set(viewMatrix);
}

void Mgr::setFor(Graphics& graphics) {
  updateLights();
  LightMgr::setFor(graphics);
}

}  // namespace TreasureLight

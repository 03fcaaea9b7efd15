// The creature base: placement, life and the cell registration.
#include "Game/Creature.h"

#include "sysCommonU/Stream.h"

namespace Game {

Creature::Creature() = default;

Creature::~Creature() = default;

void Creature::getBoundingSphere(Sys::Sphere& sphere) {
  sphere.mPosition = getPosition();
  sphere.mRadius = 10.0f;
}

void Creature::init(CreatureInitArg* arg) {
  mFlags = kCollisionActive | kAlive | kPushable;
  mBounceTriangle = nullptr;
  mBounceNormal = Vector3f(0.0f, 1.0f, 0.0f);
  onInit(arg);
}

void Creature::kill(CreatureKillArg* arg) {
  mFlags &= ~kAlive;
  exitCell();
  onKill(arg);
}

void Creature::setPosition(const Vector3f& position, bool skipPostProc) {
  mBaseTrMatrix.mMatrix[0][3] = position.x;
  mBaseTrMatrix.mMatrix[1][3] = position.y;
  mBaseTrMatrix.mMatrix[2][3] = position.z;
  if (!skipPostProc) onSetPosition(position);
}

void Creature::updateCell() {
  if (cellMgr == nullptr) return;
  Sys::Sphere sphere;
  getBoundingSphere(sphere);
  cellMgr->enterLegs(this, sphere, mCellLayer, mCellRect);
}

void Creature::save(Stream& stream, bool withPosition) {
  if (withPosition) {
    const Vector3f position = getPosition();
    stream.writeFloat(position.x);
    stream.writeFloat(position.y);
    stream.writeFloat(position.z);
  }
  doSave(stream);
}

void Creature::load(Stream& stream, bool withPosition) {
  if (withPosition) {
    Vector3f position;
    stream.readVector3(position);
    setPosition(position, false);
  }
  doLoad(stream);
}

}  // namespace Game

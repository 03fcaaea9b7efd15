// The element runners: each kind's name, texture, discharge effect and
// the interaction its discharge sends.
#include "Game/Bomb.h"
#include "Game/Interaction.h"
#include "Game/Otakara.h"
#include "musl_math.h"

namespace Game {

namespace {

// Fills in what differs between five runners that share one base: four element kinds and one that
// holds a bomb. An element runner starts its discharge effect at its own position and counts it in
// mDischarges, while attackTarget builds the element's interaction from the general attack damage
// and hands it to the target through stimulate. The electric kind adds a push away from the
// runner. The bomb kind instead passes hits and earthquakes on to the bomb it holds.
float damageOf(OtakaraBase::Obj* o) { return o->parms()->mGeneral.mAttackDamage(); }

}  // namespace

// Aims the push along the ground from the runner to the target, ignoring their heights. With
// offsets of 3 and 4 the length is 5, so a mSearchDistance of 100 gives 60 in x and 80 in z.
Vector3f ElecOtakara::knockBack(OtakaraBase::Obj* o, Creature* creature) {
  const EnemyParmsBase::Parms& g = o->parms()->mGeneral;
  const Vector3f p = creature->getPosition();
  float dx = p.x - o->mPosition.x;
  float dz = p.z - o->mPosition.z;
  const float len = musl_sqrtf(dx * dx + dz * dz);
  // A target straight above or below has no ground direction; its offsets stay zero, which avoids
  // a division by zero.
  if (len > 0.0f) {
    dx /= len;
    dz /= len;
  }
  // Tuffs alone get an upward part; other creatures are pushed level.
  const float up = creature->isTuff() ? g.mSearchHeight() : 0.0f;
  return Vector3f(dx * g.mSearchDistance(), up, dz * g.mSearchDistance());
}

namespace ElecOtakara {
Obj::Obj() : OtakaraElementObj(0x12C, 0x12D, 0x5166) {}
void Obj::createDischargeEffect() {
  efx::Arg at(mPosition);
  efx::TSimple3(0x134, 0x135, 0x136).create(&at);
  ++mDischarges;
}
void Obj::attackTarget(Creature* creature) {
  InteractDenki hit(this, damageOf(this), knockBack(this, creature));
  creature->stimulate(hit);
}
Mgr::Mgr(int objects, std::uint8_t modelType) : OtakaraBase::Mgr(objects, modelType) {
  setName("電気オタカラムシマネージャ");
}
void Mgr::loadTexData() {
  loadSkin("/enemy/data/ElecOtakara/otakara_yellow_s3tc.bti", "plugProjectEskelinU/ElecOtakaraMgr");
}
}  // namespace ElecOtakara

namespace GasOtakara {
Obj::Obj() : OtakaraElementObj(0x130, 0x131, 0x5164) {}
void Obj::createDischargeEffect() {
  efx::Arg at(mPosition);
  efx::TSimple2(0x13C, 0x13D).create(&at);
  ++mDischarges;
}
void Obj::attackTarget(Creature* creature) {
  InteractGas hit(this, damageOf(this));
  creature->stimulate(hit);
}
Mgr::Mgr(int objects, std::uint8_t modelType) : OtakaraBase::Mgr(objects, modelType) {
  setName("ガスオタカラムシマネージャ");
}
void Mgr::loadTexData() {
  loadSkin("/enemy/data/GasOtakara/otakara_purple_s3tc.bti", "plugProjectEskelinU/GasOtakaraMgr");
}
}  // namespace GasOtakara

namespace WaterOtakara {
Obj::Obj() : OtakaraElementObj(0x132, 0x133, 0x5165) {}
void Obj::createDischargeEffect() {
  efx::Arg at(mPosition);
  efx::TSimple4(0x13E, 0x13F, 0x140, 0x141).create(&at);
  ++mDischarges;
}
void Obj::attackTarget(Creature* creature) {
  InteractBubble hit(this, damageOf(this));
  creature->stimulate(hit);
}
Mgr::Mgr(int objects, std::uint8_t modelType) : OtakaraBase::Mgr(objects, modelType) {
  setName("水オタカラムシマネージャ");
}
void Mgr::loadTexData() {
  loadSkin("/enemy/data/WaterOtakara/otakara_blue_s3tc.bti", "plugProjectEskelinU/WaterOtakaraMgr");
}
}  // namespace WaterOtakara

namespace FireOtakara {
Obj::Obj() : OtakaraElementObj(0x12E, 0x12F, 0x50F3) {}
void Obj::createDischargeEffect() {
  efx::Arg at(mPosition);
  efx::TSimple5(0x137, 0x138, 0x139, 0x13A, 0x13B).create(&at);
  ++mDischarges;
}
void Obj::attackTarget(Creature* creature) {
  InteractFire hit(this, damageOf(this));
  creature->stimulate(hit);
}
Mgr::Mgr(int objects, std::uint8_t modelType) : OtakaraBase::Mgr(objects, modelType) {
  setName("火オタカラムシマネージャ");
}
void Mgr::loadTexData() {
  loadSkin("/enemy/data/FireOtakara/otakara_red_s3tc.bti", "plugProjectEskelinU/FireOtakaraMgr");
}
}  // namespace FireOtakara

namespace BombOtakara {
Bomb::Obj* Obj::liveBomb() {
  Creature* held = mHeldItem;
  // The order matters: the item must be known to be an enemy before the cast below, and its type
  // must match before the cast to a bomb.
  if (held == nullptr || !held->isAlive() || !held->isTeki()) return nullptr;
  auto* enemy = static_cast<EnemyBase*>(held);
  return enemy->getEnemyTypeID() == Bomb::kType ? static_cast<Bomb::Obj*>(enemy) : nullptr;
}
// Returns false without a live bomb. Otherwise the bomb answers for the hit and the runner's own
// life is not changed here: a petrified runner passes the damage on, while any other hit, however
// small, ignites the bomb.
bool Obj::damageCallback(Creature* source, float damage, CollPart* part) {
  Bomb::Obj* bomb = liveBomb();
  if (bomb == nullptr) return false;
  if ((mFlagsA & EnemyFlagA::kPetrified) != 0) {
    bomb->damageCallback(source, damage, part);
  } else {
    bomb->ignite();
  }
  return true;
}
bool Obj::earthquakeCallback(Creature* source, float strength) {
  // The base reaction follows with or without a bomb.
  if (Bomb::Obj* bomb = liveBomb()) bomb->ignite();
  return EnemyBase::earthquakeCallback(source, strength);
}
void Obj::updateWalkSound() {
  // The timer is read before this frame's time is added, and the frame that plays the sound
  // restarts it from zero.
  if (mWalkSoundTimer > 2.5f) {
    startSe(OtakaraBase::kWalkSe);
    mWalkSoundTimer = 0.0f;
  } else {
    mWalkSoundTimer += frameTime();
  }
}
Mgr::Mgr(int objects, std::uint8_t modelType) : OtakaraBase::Mgr(objects, modelType) {
  setName("バクダンオタカラムシマネージャ");
}
void Mgr::loadTexData() {
  loadSkin("/enemy/data/BombOtakara/otakara_bomb_s3tc.bti", "plugProjectEskelinU/BombOtakaraMgr");
}
}  // namespace BombOtakara

}  // namespace Game

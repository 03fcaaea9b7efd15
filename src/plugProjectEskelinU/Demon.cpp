// The Demon: the Sarai's captain hunt, catch, weight and search wait.
#include "Game/Demon.h"

#include "Game/Interaction.h"
#include "Game/Navi.h"
#include "Game/Tyre.h"
#include "Quarto/Q3D/Q3DModelLoader.h"
#include "musl_math.h"
#include "sysCommonU/SysMath.h"
#include "sysVTU/System.h"

namespace Game::Demon {

namespace {

constexpr std::uint32_t kBmdFlags = 0x240030u;

// Squared distance on the ground plane, with height ignored. Callers compare it with a squared
// range, which spares the square root.
float flatSquare(const Vector3f& a, const Vector3f& b) {
  const float dx = a.x - b.x;
  const float dz = a.z - b.z;
  return dx * dx + dz * dz;
}

// A captain the Demon may hunt or catch.
bool isFree(Navi* navi) { return navi != nullptr && navi->isAlive() && !navi->isStickToMouth(); }

}  // namespace

int Obj::getClingNum() { return mStuckCount; }

// Returns the first free captain in manager order who passes both tests, not the nearest one. Null
// also covers the timer not having run out, a Demon outside its territory and a missing manager.
// The timer is not reset here, so once past kSearchWait each further call searches.
Creature* Obj::searchTarget() {
  mSearchTimer += frameTime();
  if (!(mSearchTimer > kSearchWait)) return nullptr;
  const EnemyParmsBase::Parms& g = parms()->mGeneral;
  const float territory = g.mTerritory();
  if (!(flatSquare(mPosition, mHomePosition) < territory * territory) || naviMgr == nullptr) return nullptr;
  // Degrees to radians. The angle is a half-width: 90 gives about 1.57 to either side of the
  // facing, a half circle in all.
  const float angle = g.mSightAngle() * 0.0055555557f * 3.1415927f;
  const float sight = g.mSightDistance();
  for (int i = 0; i < naviMgr->getCapacity(); ++i) {
    Navi* navi = naviMgr->getAt(i);
    if (!isFree(navi)) continue;
    const Vector3f to = navi->getPosition();
    const float heading = atan2ByTable(to.x - mPosition.x, to.z - mPosition.z);
    if (!(musl_fabsf(angleDifference(heading, mFaceDir)) <= angle)) continue;
    if (flatSquare(to, mPosition) < sight * sight) return navi;
  }
  return nullptr;
}

// Offers each free captain at most one mouth: the first empty slot whose radius holds his
// position, measured in all three axes. Filled slots are passed over, so one mouth is not offered
// over a captain it already holds.
int Obj::catchTarget() {
  int caught = 0;
  if (naviMgr == nullptr) return caught;
  for (int i = 0; i < naviMgr->getCapacity(); ++i) {
    Navi* navi = naviMgr->getAt(i);
    if (!isFree(navi)) continue;
    for (int k = 0; k < mMouthSlots.mMax; ++k) {
      MouthCollPart* slot = mMouthSlots.getSlot(k);
      if (slot == nullptr || slot->mStuckCreature != nullptr) continue;
      Vector3f at;
      slot->getPosition(at);
      const Vector3f d = navi->getPosition() - at;
      if (!(slot->mRadius > musl_sqrtf(d.x * d.x + d.y * d.y + d.z * d.z))) continue;
      // Each captain offered a mouth counts, whether he takes it or not
      // (one who refuses stays free, and the dive fails by his state).
      InteractSarai snatch(this, 1.0f, slot);
      navi->stimulate(snatch);
      ++caught;
      break;
    }
  }
  return caught;
}

Mgr::Mgr(int objects, std::uint8_t modelType) : EnemyMgrBase(objects, modelType) { setName("オニサライマネージャ"); }

void Mgr::loadModelData() {
  EnemyMgrBase::loadModelData();
  Tyre::setShapesMode2(mModelData);
}

// An empty resource gives a null model and never reaches the loader.
Q3DModelData* Mgr::loadBmd(void* resource, std::uint32_t size) {
  return size > 0 ? Q3DModelLoader::loadModel(resource, size, kBmdFlags) : nullptr;
}

}  // namespace Game::Demon

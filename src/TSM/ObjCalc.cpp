// The listener choice for positions and sound objects.
#include "TSM/ObjCalc.h"

#include "Game/Creature.h"
#include "Game/Navi.h"
#include "TSM/ObjBase.h"

namespace TSM {

namespace {

// Decides which listener, and so which camera, a sound is heard from. listenerFor asks the current
// ObjCalcBase; in a two-player game a bare position is judged by its distance to the captains,
// while a sound object uses the camera number its creature already carries. Cut scenes use
// listener 0 for both.
constexpr const char* kFile = "src/TSM/TSMObjCalc";
// 1000 units, squared.
constexpr float kOneCaptainFar = 1000000.0f;

// Left squared to save the root, so it may only be compared with other squared values.
float squaredDistance(const Vec& p, const Vector3f& q) {
  const float dx = p.x - q.x;
  const float dy = p.y - q.y;
  const float dz = p.z - q.z;
  return dx * dx + dy * dy + dz * dz;
}

}  // namespace

ObjCalcBase* ObjCalcBase::get() {
  TS_ASSERT(kFile, sInstance != nullptr);
  return sInstance;
}

void ObjCalc_2PGame::calcListener(const Vec& position, std::uint8_t* listener) {
  if (mMode == kCutScene) {
    *listener = 0;
    return;
  }
  TS_ASSERT(kFile, mMode == kNormal);
  // The first two captains in the manager's order; further ones are not
  // asked.
  float d[2] = {0.0f, 0.0f};
  int found = 0;
  if (Game::naviMgr != nullptr) {
    for (int i = 0; i < Game::naviMgr->getCapacity(); ++i) {
      Game::Navi* navi = Game::naviMgr->getAt(i);
      // Stopping at two also keeps the index inside d.
      if (navi == nullptr || found == 2) continue;
      d[found++] = squaredDistance(position, navi->getPosition());
    }
  }
  // A lone captain 999 units away gives 998001 and listener 0; at 1000 units it is listener 1.
  // With two captains the nearer wins and a tie goes to listener 1.
  if (found == 0) {
    *listener = 0;
  } else if (found == 1) {
    *listener = d[0] >= kOneCaptainFar ? 1 : 0;
  } else {
    *listener = d[1] <= d[0] ? 1 : 0;
  }
}

void ObjCalc_2PGame::calcListener(ObjBase* object, std::uint8_t* listener) {
  TS_ASSERT(kFile, object != nullptr);
  if (mMode == kCutScene || object == nullptr) {
    *listener = 0;
    return;
  }
  TS_ASSERT(kFile, mMode == kNormal);
  // The creature's own listener number: the nearest camera of its level
  // of detail.
  auto* creature = static_cast<Creature*>(object);
  *listener = creature->getCreature() != nullptr ? creature->getCreature()->mNearestCamera : 0;
}

// Listener 0 is the answer unless the calculator writes another.
std::uint8_t listenerFor(const Vec& position) {
  std::uint8_t listener = 0;
  if (ObjCalcBase* calc = ObjCalcBase::get()) calc->calcListener(position, &listener);
  return listener;
}

std::uint8_t listenerFor(ObjBase* object) {
  std::uint8_t listener = 0;
  if (ObjCalcBase* calc = ObjCalcBase::get()) calc->calcListener(object, &listener);
  return listener;
}

}  // namespace TSM

// The guns' shells: their vector helpers and positional sound.
#include "Game/ShellFlight.h"

#include "TSM/PositionalSe.h"
#include "TSSystem/SceneMgr.h"
#include "musl_math.h"

namespace Game::ShellFlight {

// Measures and normalises vectors for the shells and starts their sounds at a world position.
float lengthOf(const Vector3f& v) { return musl_sqrtf(v.x * v.x + v.y * v.y + v.z * v.z); }

Vector3f unit(const Vector3f& v) {
  const float l = lengthOf(v);
  // A zero vector comes back unchanged, which avoids dividing by zero.
  return l > 0.0f ? v * (1.0f / l) : v;
}

QAISound* startSe(std::uint32_t id, const Vector3f& p) {
  TSSystem::SceneMgr* scenes = TSSystem::SceneMgr::sInstance;
  // Without a current scene no sound starts and the caller gets null.
  if (scenes == nullptr || scenes->getCurrentScene() == nullptr) return nullptr;
  const float at[3] = {p.x, p.y, p.z};
  return TSGame::startSeAtPosition(id, at);
}

}  // namespace Game::ShellFlight

// File: Game/ShellFlight.h
//
// What the guns' shells share in flight (`Game::ShellFlight`): the vector
// helpers of their sweep and the positional sound of their launches and
// bursts. Game thread only.
#pragma once

#include <cstdint>

#include "sysCommonU/Vector3.h"

class QAISound;

namespace Game::ShellFlight {

// |v| through the portable square root.
float lengthOf(const Vector3f& v);
// v at unit length; v itself when it has none.
Vector3f unit(const Vector3f& v);
// A positional sound at p while a sound scene plays; null when none plays
// or the sound does not start.
QAISound* startSe(std::uint32_t id, const Vector3f& p);

}  // namespace Game::ShellFlight
